#pragma once
// The program's wrappers around the styled-text control
// (platform/ui/styled_text_control.h):
//
// - CPaigeEdit: a child control; the record editor keeps one per workform
//   field, other forms use it for styled fields.
// - CPaigeView: a view whose window is the control, with the Edit commands
//   and the process's one modeless Find/Replace dialog (paige_view.h).
//
// Both take the Edit commands (Undo, Cut, Copy, Paste, Clear, Select All,
// Find, Replace) through their command maps; an edit control has nothing to
// do for Find and Replace. Every control they make moves styled strings
// through the clipboard (InstallStyledTextClipboard).

#include <QRect>

#include "platform/core/cmd_target.h"
#include "platform/ui/styled_text_control.h"

// Style bits of the control's window style that matter here.
enum : unsigned {
    kPaigeStyleMultiLine = 0x0004,
};

// Command ids of the Edit menu that the wrappers handle besides those of
// resources/commands.h.
enum : UINT {
    kPaigeEditFind = 57636,
    kPaigeEditRepeat = 57640,
    kPaigeEditReplace = 57641,
};

// The Edit commands both wrappers share.
class CPaigeCommands : public CCmdTarget {
    DECLARE_MESSAGE_MAP()

public:
    explicit CPaigeCommands(CStyledTextControl& control) : m_control(control) {}

    void OnEditUndo();
    void OnEditCut();
    void OnEditCopy();
    void OnEditPaste();
    void OnEditClear();
    void OnEditSelectAll();
    virtual void OnEditFind() {}
    virtual void OnEditReplace() {}
    void OnEditRepeat() {}
    void OnUpdateEditUndo(CCmdUI* pCmdUI);
    void OnUpdateEditCut(CCmdUI* pCmdUI);
    void OnUpdateEditCopy(CCmdUI* pCmdUI);
    void OnUpdateEditPaste(CCmdUI* pCmdUI);
    void OnUpdateNeedsText(CCmdUI* pCmdUI);
    void OnUpdateEditRepeat(CCmdUI* pCmdUI);

protected:
    CStyledTextControl& m_control;
};

class CPaigeEdit : public CStyledTextControl, public CPaigeCommands {
    Q_OBJECT

public:
    explicit CPaigeEdit(QWidget* parent = nullptr);

    // Makes the control a child of parent at rect with control id id;
    // style bit kPaigeStyleMultiLine makes it multi-line (the others are the
    // window's: it is shown as created).
    bool Create(unsigned style, const QRect& rect, QWidget* parent, int id);
    int GetDlgCtrlID() const { return m_nID; }
    void SetDlgCtrlID(int id) { m_nID = id; }

    // The option flags and the document attribute flags are kept for the
    // callers that pass them on; the control needs none of them.
    void SetControlFlags(unsigned flags, bool redraw = false);
    unsigned GetControlFlags() const { return m_controlFlags; }
    void SetDocumentFlags(unsigned flags) { m_documentFlags = flags; }

    // A page break is a paragraph break in this control.
    void InsertPageBreak(bool redraw = true);

private:
    int m_nID = 0;
    unsigned m_controlFlags = 0;
    unsigned m_documentFlags = 0;
};

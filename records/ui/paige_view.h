#pragma once
// CPaigeView: a view whose window is a styled-text control, with the Edit
// commands (paige_edit.h) and Find/Replace; the base of the views that show
// styled text (the record preview, the import window, web-page text).
//
// Find/Replace is one modeless dialog for the whole process
// (CFindReplaceDialog, shared by every view): opening it in the mode it
// already has brings it forward; opening it in the other mode closes it and
// opens the new one. It always opens with empty texts, searching down, case
// ignored, and has no whole-word box; while its find text is empty its
// buttons do nothing. Its texts go through UnescapeFindText ("^t", "^l",
// "^p"). The search runs over the view's program text, across paragraph
// breaks, with the program's case tables (records/styled_text_find.h).
//
//   Find Next    from the selection's end (down) or start (up); a beep when
//                nothing is found, else the match is selected and shown.
//   Replace      replaces the selection, whatever it holds, then Find Next.
//   Replace All  from the start of the text under a progress window
//                ("Replacing..."): each match is replaced and the search
//                goes on after the inserted text (so a replacement that
//                contains the find text is not found again); Cancel keeps
//                what was replaced. The old selection offsets are put back,
//                clamped to the new text.

#include <QDialog>
#include <QPointer>

#include "platform/core/document.h"
#include "records/ui/paige_edit.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class CPaigeView;
class CFile;

class CFindReplaceDialog : public QDialog {
    Q_OBJECT

public:
    enum Mode { kReplace = 0, kFind = 1 };

    CFindReplaceDialog(Mode mode, CPaigeView& owner);

    Mode GetMode() const { return m_mode; }
    CString GetFindString() const;
    CString GetReplaceString() const;
    bool MatchCase() const;
    bool SearchDown() const;

    QLineEdit& FindEdit() { return *m_find; }
    QLineEdit* ReplaceEdit() { return m_replace; }
    QCheckBox& MatchCaseBox() { return *m_matchCase; }
    QRadioButton* UpButton() { return m_up; }
    QPushButton& FindNextButton() { return *m_findNext; }
    QPushButton* ReplaceButton() { return m_replaceOne; }
    QPushButton* ReplaceAllButton() { return m_replaceAll; }

private:
    void UpdateButtons();

    Mode m_mode;
    QPointer<CPaigeView> m_owner;
    QLineEdit* m_find = nullptr;
    QLineEdit* m_replace = nullptr;
    QCheckBox* m_matchCase = nullptr;
    QRadioButton* m_up = nullptr;
    QRadioButton* m_down = nullptr;
    QPushButton* m_findNext = nullptr;
    QPushButton* m_replaceOne = nullptr;
    QPushButton* m_replaceAll = nullptr;
};

// The process's Find/Replace state.
struct FindReplaceState {
    QPointer<CFindReplaceDialog> dialog;
    int mode = CFindReplaceDialog::kFind;
    CString findText;
    CString replaceText;
    bool matchCase = false;
    bool searchDown = true;
};
FindReplaceState& GetFindReplaceState();

class CPaigeView : public CStyledTextControl, public CPaigeCommands, public CView {
    Q_OBJECT

public:
    explicit CPaigeView(QWidget* parent = nullptr);
    ~CPaigeView() override;

    // The view's first showing of its document.
    virtual void OnInitialUpdate();
    void OnUpdate(CView* pSender, long lHint, CObject* pHint) override;
    void CloseFrame() override;

    void SetDocumentFlags(unsigned flags) { m_documentFlags = flags; }
    unsigned GetControlFlags() const { return m_controlFlags; }
    // Writes the text's bytes into file at its position.
    void WriteToFile(CFile& file) const;

    // Find/Replace (see the top of this file).
    void ShowFindReplaceDialog(int mode);
    void OnEditFind() override { ShowFindReplaceDialog(CFindReplaceDialog::kFind); }
    void OnEditReplace() override { ShowFindReplaceDialog(CFindReplaceDialog::kReplace); }
    // The dialog's buttons.
    enum class FindRequest { kFindNext, kReplace, kReplaceAll, kClosing };
    void OnFindReplace(FindRequest request);
    // True when found.
    bool FindNext(const CString& what, bool down, bool matchCase);
    void ReplaceCurrent(const CString& with);
    void ReplaceAll(const CString& what, const CString& with, bool matchCase);

protected:
    // A search that finds nothing beeps.
    virtual void Beep();

private:
    unsigned m_documentFlags = 0;
    unsigned m_controlFlags = 0;
};

#pragma once
// The workform editor: the document window of a workform document
// (framework/workform_doc.h), frame kind 8.
//
// CWorkformFrame holds the dialog bar (id 0xE811, at the top): "Workform
// Title:" and the title edit 2285 (at most 63 characters), the button 2117
// "Set Fields...", a rule and the headings "Default Field Name:" and
// "Workform Specific Field Name:". Below it CWorkformView, a scrolling form
// with one row per used field: the label "(%.2d) %s: " with the field's
// standard name and a bordered edit with the workform's own name for it.
//
// Exchange (CWorkformView::DoDataExchange):
//   1 the title edit with the document's title text (more than 63
//     characters refuses the exchange with message 61716);
//   2 saving: every name edit the user changed gives its text to its
//     field's name; when any did, the document's other views get hint 0;
//   3 loading: a row is made for each used field that lacks one and filled
//     with the name; the row of a field no longer used goes (its name stays
//     in the document). The rows are laid out when any came or went.
// Layout, with T the text height of the view font ("MS Sans Serif" 8): the
// label at (8, y) 150 wide and T high, the edit from x 158 to the client
// width - 8, both grown by 2 pixels on every side for the edit; each row
// T + 8 below the one before, starting at y 8. Tab follows the field order.
//
// Hint 0x8100 (file properties) writes the title text into the edit; any
// other hint loads the rows. Typing into a name or the title marks the
// document modified. Focus into a name selects its text and brings it into
// view. The edit commands (Undo, Cut, Copy, Paste, Clear, Select All) act on
// the focused line edit; the context menu is 3185. Closing the frame while
// it is the only document window records whether it was maximised ("Default
// to Maximized").

#include <QFont>
#include <QPointer>
#include <array>
#include <memory>

#include "framework/ui/mdi_child_frame.h"
#include "platform/core/cmd_target.h"
#include "records/ui/extended_scroll_view.h"

class CBibrexWinApp;
class CCommandRouter;
class CWorkformDoc;
class CWorkformFrame;
class QLabel;
class QLineEdit;
class QPushButton;

// The edit commands of a form of line edits, on the focused one.
class CLineEditCommands : public CCmdTarget {
    DECLARE_MESSAGE_MAP()

public:
    explicit CLineEditCommands(QWidget& owner) : m_owner(owner) {}

    // The focused line edit inside the owner (or its window's dialog bar),
    // nullptr when the focus is elsewhere.
    QLineEdit* FocusedEdit() const;

    void OnUndo();
    void OnCut();
    void OnCopy();
    void OnPaste();
    void OnClear();
    void OnSelectAll();
    void OnUpdateUndo(CCmdUI* pCmdUI);
    void OnUpdateSelection(CCmdUI* pCmdUI);
    void OnUpdatePaste(CCmdUI* pCmdUI);
    void OnUpdateSelectAll(CCmdUI* pCmdUI);

private:
    QWidget& m_owner;
};

class CWorkformView : public CExtendedScrollView {
    Q_OBJECT

public:
    static constexpr int kMaxTitle = 63;
    static constexpr int kNameEditId = 128;  // the control id every name edit has

    explicit CWorkformView(CWorkformFrame& frame, QWidget* parent = nullptr);
    ~CWorkformView() override;

    CWorkformDoc* GetWorkformDoc() const;

    void OnInitialUpdate() override;
    void OnUpdate(CView* pSender, long lHint, CObject* pHint) override;
    void DoDataExchange(CDataExchange& dx) override;
    void CloseFrame() override;

    // Field n's row (1..45); nullptr when the field has none.
    QLineEdit* NameEdit(int n) const;
    QLabel* NameLabel(int n) const;
    int RowCount() const;
    // Lays the rows out (also on resizing).
    void RecalcLayout();

    CLineEditCommands& Commands() { return m_commands; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void MakeRow(int n);
    void DestroyRow(int n);
    void MarkModified();

    CWorkformFrame& m_frame;
    QFont m_font;
    std::array<QPointer<QLabel>, 45> m_labels{};
    std::array<QPointer<QLineEdit>, 45> m_edits{};
    CLineEditCommands m_commands;
    int m_lastLayoutWidth = -1;
};

class CWorkformFrame : public SECMDIChildWndX {
public:
    CWorkformFrame(CCommandRouter& router, CWorkformDoc& doc, QWidget* parent = nullptr);
    ~CWorkformFrame() override;

    CWorkformView& View() { return *m_pView; }
    QLineEdit& TitleEdit() { return *m_title; }
    QPushButton& SetFieldsButton() { return *m_setFields; }
    QWidget& DialogBar() { return *m_bar; }

    void AppendCommandRoute(std::vector<CCmdTarget*>& route) override;
    // Runs command id on this frame's route, then the main window's.
    BOOL RouteCommand(UINT id);
    CCommandRouter& Router() { return m_router; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void CreateDialogBar();

    CCommandRouter& m_router;
    QWidget* m_bar = nullptr;
    QLineEdit* m_title = nullptr;
    QPushButton* m_setFields = nullptr;
    CWorkformView* m_pView;
    bool m_bInitialised = false;
};

// Makes the frame with its view for doc; nullptr when doc is no workform.
CWorkformFrame* MakeWorkformFrame(CCommandRouter& router, CDocument& doc);
// Registers frame kind 8 with the application.
void InstallWorkformWindows(CBibrexWinApp& app);

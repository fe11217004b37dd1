/*
 * Connects the Edit menu to a styled text control and supplies the child control used in forms.
 * CPaigeCommands keeps a reference to a control; its message map sends each command to a handler
 * that acts on that control, and each update request to one that reads its state. CPaigeEdit
 * inherits from both the control and the commands, passing itself as the control to work on.
 */
#include "records/ui/paige_edit.h"

#include "platform/core/app_core.h"
#include "resources/commands.h"
#include "platform/ui/styled_text_shortcut.h"
#include "storage/ui/styled_text_exchange.h"

// Cut and Clear share one update handler, as both need CanCut. Select All, Find and Replace share
// another, which asks for a text that is not empty.
BEGIN_MESSAGE_MAP(CPaigeCommands, CCmdTarget)
    ON_COMMAND(cmd::ID_EDIT_UNDO, &CPaigeCommands::OnEditUndo)
    ON_COMMAND(cmd::ID_EDIT_CUT, &CPaigeCommands::OnEditCut)
    ON_COMMAND(cmd::ID_EDIT_COPY, &CPaigeCommands::OnEditCopy)
    ON_COMMAND(cmd::ID_EDIT_PASTE, &CPaigeCommands::OnEditPaste)
    ON_COMMAND(cmd::ID_EDIT_CLEAR, &CPaigeCommands::OnEditClear)
    ON_COMMAND(cmd::ID_EDIT_SELECT_ALL, &CPaigeCommands::OnEditSelectAll)
    ON_COMMAND(kPaigeEditFind, &CPaigeCommands::OnEditFind)
    ON_COMMAND(kPaigeEditReplace, &CPaigeCommands::OnEditReplace)
    ON_COMMAND(kPaigeEditRepeat, &CPaigeCommands::OnEditRepeat)
    ON_UPDATE_COMMAND_UI(cmd::ID_EDIT_UNDO, &CPaigeCommands::OnUpdateEditUndo)
    ON_UPDATE_COMMAND_UI(cmd::ID_EDIT_CUT, &CPaigeCommands::OnUpdateEditCut)
    ON_UPDATE_COMMAND_UI(cmd::ID_EDIT_CLEAR, &CPaigeCommands::OnUpdateEditCut)
    ON_UPDATE_COMMAND_UI(cmd::ID_EDIT_COPY, &CPaigeCommands::OnUpdateEditCopy)
    ON_UPDATE_COMMAND_UI(cmd::ID_EDIT_PASTE, &CPaigeCommands::OnUpdateEditPaste)
    ON_UPDATE_COMMAND_UI(cmd::ID_EDIT_SELECT_ALL, &CPaigeCommands::OnUpdateNeedsText)
    ON_UPDATE_COMMAND_UI(kPaigeEditFind, &CPaigeCommands::OnUpdateNeedsText)
    ON_UPDATE_COMMAND_UI(kPaigeEditReplace, &CPaigeCommands::OnUpdateNeedsText)
    ON_UPDATE_COMMAND_UI(kPaigeEditRepeat, &CPaigeCommands::OnUpdateEditRepeat)
END_MESSAGE_MAP()

void CPaigeCommands::OnEditUndo() {
    CWaitCursor wait;
    m_control.Undo();
}

void CPaigeCommands::OnEditCut() {
    CWaitCursor wait;
    // The state is tested again here, so a command that arrives without its menu item having been
    // updated does nothing when cutting is impossible.
    if (m_control.CanCut()) m_control.cut();
}

void CPaigeCommands::OnEditCopy() {
    m_control.copy();
}

void CPaigeCommands::OnEditPaste() {
    CWaitCursor wait;
    if (m_control.CanPaste()) m_control.paste();
}

void CPaigeCommands::OnEditClear() {
    CWaitCursor wait;
    if (m_control.CanCut()) m_control.DeleteSelection(true);
}

void CPaigeCommands::OnEditSelectAll() {
    m_control.SelectAll(true);
}

void CPaigeCommands::OnUpdateEditUndo(CCmdUI* pCmdUI) {
    pCmdUI->Enable(m_control.CanUndo());
}

void CPaigeCommands::OnUpdateEditCut(CCmdUI* pCmdUI) {
    pCmdUI->Enable(m_control.CanCut());
}

void CPaigeCommands::OnUpdateEditCopy(CCmdUI* pCmdUI) {
    // Copying leaves the text alone, so a selection is enough and CanCut is not asked.
    pCmdUI->Enable(m_control.textCursor().hasSelection());
}

void CPaigeCommands::OnUpdateEditPaste(CCmdUI* pCmdUI) {
    pCmdUI->Enable(m_control.CanPaste());
}

void CPaigeCommands::OnUpdateNeedsText(CCmdUI* pCmdUI) {
    pCmdUI->Enable(m_control.GetTextLength() != 0);
}

// Repeat is left as the menu has it.
void CPaigeCommands::OnUpdateEditRepeat(CCmdUI*) {}

// The control base comes first in the class and is therefore built before CPaigeCommands stores a
// reference to it.
CPaigeEdit::CPaigeEdit(QWidget* parent) : CStyledTextControl(parent), CPaigeCommands(static_cast<CStyledTextControl&>(*this)) {
    InstallStyledTextClipboard();
    InstallStyledTextShortcuts();
}

// Only the multi-line bit of style is read: 0x0005 & 0x0004 is not zero, so that style gives a
// multi-line control. The result is true in every case. Qt hides a widget when its parent changes,
// hence the show at the end.
bool CPaigeEdit::Create(unsigned style, const QRect& rect, QWidget* parent, int id) {
    setParent(parent);
    setGeometry(rect);
    SetMultiLine((style & kPaigeStyleMultiLine) != 0);
    m_nID = id;
    show();
    return true;
}

// The flags are only stored. With redraw the viewport is repainted, since that is where a
// scrolling text widget draws its contents.
void CPaigeEdit::SetControlFlags(unsigned flags, bool redraw) {
    m_controlFlags = flags;
    if (redraw) viewport()->update();
}

// The break goes in through ReplaceSel, so selected text is replaced by it.
void CPaigeEdit::InsertPageBreak(bool redraw) {
    ReplaceSel("\r", redraw);
}

/*
 * Builds and runs the scrolling form of a record: a styled edit for each shown field, a label
 * painted beside it and, for some fields, a list button. LoadForm creates or reuses the controls,
 * fills them and lays them out; SaveForm writes the modified ones back to the record. Text
 * commands act on the edit of m_current, the field that last had the focus, and report changes
 * through OnContentChanged, which refits the rows. m_bLoading keeps a load from counting as
 * typing. The slots of m_fields are indexed by field number, starting at 1.
 */
#include "records/ui/record_edit_window.h"

#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QToolButton>
#include <algorithm>
#include <charconv>
#include <cstdio>

#include "base/option_settings.h"
#include "framework/ui/qt_text.h"
#include "platform/core/app_core.h"
#include "platform/core/ui_services.h"
#include "platform/ui/styled_text_control.h"
#include "records/styled_text_find.h"
#include "records/ui/insert_symbol_dlg.h"
#include "records/ui/text_style_commands.h"
#include "framework/ui/font_dlg.h"
#include "platform/ui/property_sheet.h"
#include "resources/commands.h"
#include "storage/db/db_database.h"
#include "storage/db/db_record.h"
#include "storage/db/workform.h"
#include "storage/ui/styled_text_exchange.h"

namespace {

// The list buttons: authors, titles, journal and keywords.
bool HasListButton(int field) {
    switch (field) {
    case 1:
    case 7:
    case 16:
    case 30:
    case 4:
    case 9:
    case 11:
    case 32:
    case 10:
    case 45: return true;
    default: return false;
    }
}

// Built from width and height because QRect::right() is left plus width minus one: left 10 and
// width 100 give 109. Passing a right edge as a corner would make the rectangle a pixel too wide.
QRect ToQRect(const layout::Rect& r) { return QRect(r.left, r.top, r.Width(), r.Height()); }

// The canvas of the form: it paints the labels; the edits and buttons are
// its children.
class FormCanvas : public QWidget {
public:
    // The canvas keeps a reference to its window and asks it for everything it paints or hits, so
    // it must not outlive the window; as a child widget it does not.
    FormCanvas(RecordEditWindow& window, QWidget* parent) : QWidget(parent), m_window(window) {
        setObjectName(QStringLiteral("RecordEditCanvas"));
        setAutoFillBackground(true);
        setBackgroundRole(QPalette::Base);
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        QPainter painter(this);
        m_window.PaintLabels(painter, event->rect());
    }
    void mousePressEvent(QMouseEvent* event) override {
        // Field 0 stands for no label. Other mouse buttons, clicks between labels and a window
        // without a labelClicked handler all fall through to the default handling.
        const int field = event->button() == Qt::LeftButton ? m_window.FieldOfLabelAt(event->position().toPoint()) : 0;
        if (field != 0 && m_window.labelClicked) {
            m_window.labelClicked(field);
            return;
        }
        QWidget::mousePressEvent(event);
    }

private:
    RecordEditWindow& m_window;
};

}  // namespace

// ---- the window's text commands ---------------------------------------------------------

BEGIN_MESSAGE_MAP(RecordEditTextCommands, CCmdTarget)
    ON_COMMAND(cmd::ID_EDIT_UNDO, &RecordEditTextCommands::OnUndo)
    ON_UPDATE_COMMAND_UI(cmd::ID_EDIT_UNDO, &RecordEditTextCommands::OnUpdateUndo)
    ON_COMMAND(cmd::ID_EDIT_CUT, &RecordEditTextCommands::OnCut)
    ON_UPDATE_COMMAND_UI(cmd::ID_EDIT_CUT, &RecordEditTextCommands::OnUpdateCutClear)
    ON_COMMAND(cmd::ID_EDIT_COPY, &RecordEditTextCommands::OnCopy)
    ON_UPDATE_COMMAND_UI(cmd::ID_EDIT_COPY, &RecordEditTextCommands::OnUpdateCopy)
    ON_COMMAND(cmd::ID_EDIT_PASTE, &RecordEditTextCommands::OnPaste)
    ON_UPDATE_COMMAND_UI(cmd::ID_EDIT_PASTE, &RecordEditTextCommands::OnUpdatePaste)
    ON_COMMAND(cmd::ID_EDIT_CLEAR, &RecordEditTextCommands::OnClear)
    ON_UPDATE_COMMAND_UI(cmd::ID_EDIT_CLEAR, &RecordEditTextCommands::OnUpdateCutClear)
    ON_COMMAND(cmd::ID_EDIT_SELECT_ALL, &RecordEditTextCommands::OnSelectAll)
    ON_UPDATE_COMMAND_UI(cmd::ID_EDIT_SELECT_ALL, &RecordEditTextCommands::OnUpdateSelectAll)
    ON_COMMAND(cmd::ID_TEXT_BOLD, &RecordEditTextCommands::OnStyle)
    ON_COMMAND(cmd::ID_TEXT_ITALIC, &RecordEditTextCommands::OnStyle)
    ON_COMMAND(cmd::ID_TEXT_UNDERLINE, &RecordEditTextCommands::OnStyle)
    ON_COMMAND(cmd::ID_TEXT_SUPERSCRIPT, &RecordEditTextCommands::OnStyle)
    ON_COMMAND(cmd::ID_TEXT_SUBSCRIPT, &RecordEditTextCommands::OnStyle)
    ON_UPDATE_COMMAND_UI(cmd::ID_TEXT_BOLD, &RecordEditTextCommands::OnUpdateStyle)
    ON_UPDATE_COMMAND_UI(cmd::ID_TEXT_ITALIC, &RecordEditTextCommands::OnUpdateStyle)
    ON_UPDATE_COMMAND_UI(cmd::ID_TEXT_UNDERLINE, &RecordEditTextCommands::OnUpdateStyle)
    ON_UPDATE_COMMAND_UI(cmd::ID_TEXT_SUPERSCRIPT, &RecordEditTextCommands::OnUpdateStyle)
    ON_UPDATE_COMMAND_UI(cmd::ID_TEXT_SUBSCRIPT, &RecordEditTextCommands::OnUpdateStyle)
    ON_COMMAND(cmd::ID_TEXT_FONT, &RecordEditTextCommands::OnFontBox)
    ON_UPDATE_COMMAND_UI(cmd::ID_TEXT_FONT, &RecordEditTextCommands::OnUpdateFontBox)
    ON_COMMAND(cmd::ID_TEXT_FONT_SIZE, &RecordEditTextCommands::OnSizeBox)
    ON_UPDATE_COMMAND_UI(cmd::ID_TEXT_FONT_SIZE, &RecordEditTextCommands::OnUpdateSizeBox)
    ON_COMMAND(cmd::ID_TEXT_SHOW_INVISIBLES, &RecordEditTextCommands::OnShowInvisibles)
    ON_UPDATE_COMMAND_UI(cmd::ID_TEXT_SHOW_INVISIBLES, &RecordEditTextCommands::OnUpdateShowInvisibles)
    ON_COMMAND(cmd::ID_INSERT_SYMBOL, &RecordEditTextCommands::OnInsertSymbol)
    ON_COMMAND(cmd::ID_EDIT_RECORD_FONT, &RecordEditTextCommands::OnFontSheet)
    ON_UPDATE_COMMAND_UI(cmd::ID_EDIT_RECORD_FONT, &RecordEditTextCommands::OnUpdateNeedsEdit)
    ON_UPDATE_COMMAND_UI(cmd::ID_INSERT_SYMBOL, &RecordEditTextCommands::OnUpdateNeedsEdit)
END_MESSAGE_MAP()

namespace {

// "Font Properties".
constexpr UINT kFontSheetCaption = 5330;

}  // namespace

// Runs a command of the map above, but first asks its update handler whether it is enabled. A
// command that is not in the map returns FALSE, so the route can offer it to the next target. A
// disabled one returns TRUE without doing anything, which keeps it from travelling on.
BOOL RecordEditTextCommands::OnCommand(UINT id) {
    if (!HasCommand(id))
        return FALSE;
    CCmdUI state(id);
    OnUpdateCommand(&state);
    // A handler that never calls Enable leaves m_bEnableChanged unset and so does not block its
    // command. Show Invisibles relies on this and works on a read-only record too.
    if (state.m_bEnableChanged && !state.m_bEnabled)
        return TRUE;
    // Five style commands share OnStyle, which has no id argument and reads the one stored here.
    m_nCommand = id;
    return CCmdTarget::OnCommand(id);
}

// Gives the edit the commands work on, or nullptr when there is no current field. With modify set
// it also gives nullptr for a record that may not be changed, so handlers that change text ask
// with true, while Copy and Select All ask with false.
CStyledTextControl* RecordEditTextCommands::Edit(bool modify) const {
    if (modify && !m_window.View().IsModifiable())
        return nullptr;
    return m_window.GetEdit(m_window.GetCurrentField());
}

// As in the other editing handlers, OnContentChanged follows the change, because the row can be
// refitted only once the new text is in the control.
void RecordEditTextCommands::OnUndo() {
    if (CStyledTextControl* e = Edit(true)) {
        e->Undo();
        m_window.OnContentChanged(m_window.GetCurrentField());
    }
}
void RecordEditTextCommands::OnCut() {
    if (CStyledTextControl* e = Edit(true)) {
        e->cut();
        m_window.OnContentChanged(m_window.GetCurrentField());
    }
}
void RecordEditTextCommands::OnCopy() {
    if (CStyledTextControl* e = Edit(false))
        e->copy();
}
void RecordEditTextCommands::OnPaste() {
    if (CStyledTextControl* e = Edit(true)) {
        e->PrepareUndo(5);
        e->paste();
        m_window.OnContentChanged(m_window.GetCurrentField());
    }
}
void RecordEditTextCommands::OnClear() {
    if (CStyledTextControl* e = Edit(true)) {
        e->DeleteSelection();
        m_window.OnContentChanged(m_window.GetCurrentField());
    }
}
void RecordEditTextCommands::OnSelectAll() {
    if (CStyledTextControl* e = Edit(false))
        e->SelectAll();
}

// Toggles the style of m_nCommand on the selection. The mask limits which style bits are touched,
// so the others stay as they are.
void RecordEditTextCommands::OnStyle() {
    const TextStyleCommand* style = FindTextStyleCommand(m_nCommand);
    CStyledTextControl* e = Edit(true);
    if (style == nullptr || e == nullptr)
        return;
    // Set unless the whole selection has it; clear when it does.
    const bool whole = e->GetSelStyleCheck(style->bit) == 1;
    e->PrepareUndo(6);
    e->SetSelStyleBits(whole ? 0 : style->bit, style->mask);
    // Two separate flags: SetModify makes SaveForm write this field back, and MarkModified flags
    // the record itself. Without the first, the new style would be skipped on saving.
    e->SetModify(true);
    m_window.MarkModified();
    m_window.OnContentChanged(m_window.GetCurrentField());
}

// Takes the face from the toolbar box. An empty name, or one longer than a style run can hold, is
// ignored without a message; in either case the focus returns to the edit so that typing can go
// on.
void RecordEditTextCommands::OnFontBox() {
    CStyledTextControl* e = Edit(true);
    if (e == nullptr)
        return;
    const CString face = FromQString(ToolbarBoxText(m_window, cmd::ID_TEXT_FONT));
    if (!face.empty() && face.size() <= static_cast<std::size_t>(CStyleRun::kMaxFaceLength)) {
        e->SetSelFace(face, true);
        e->SetModify(true);
        m_window.MarkModified();
        m_window.OnContentChanged(m_window.GetCurrentField());
    }
    e->setFocus();
}

// Takes the point size from the toolbar box, blanks around it allowed. " 12 " sets 12 points;
// "12.5" stops at the point and beeps, as does "0".
void RecordEditTextCommands::OnSizeBox() {
    CStyledTextControl* e = Edit(true);
    if (e == nullptr)
        return;
    const std::string text = FromQString(ToolbarBoxText(m_window, cmd::ID_TEXT_FONT_SIZE).trimmed());
    int points = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), points);
    // A size the stored runs cannot hold (1..255) is refused; an empty box
    // changes nothing.
    if (!text.empty() && ec == std::errc() && end == text.data() + text.size() && points >= 1 &&
        points <= CStyleRun::kMaxPointSize) {
        e->SetSelPointSize(points, true);
        e->SetModify(true);
        m_window.MarkModified();
        m_window.OnContentChanged(m_window.GetCurrentField());
    } else if (!text.empty()) {
        m_window.Beep();
    }
    e->setFocus();
}

// Flips the shared option and applies it to this window's edits at once. An editor in another
// window takes the new value when its form is next loaded.
void RecordEditTextCommands::OnShowInvisibles() {
    g_ShowInvisibles.Set(g_ShowInvisibles.Get() != 0 ? 0 : 1);
    for (int n = 1; n <= kRecordFieldCount; ++n)
        if (CStyledTextControl* e = m_window.GetEdit(n))
            e->ShowInvisibles(g_ShowInvisibles.Get() != 0);
}

void RecordEditTextCommands::OnInsertSymbol() {
    CStyledTextControl* e = Edit(true);
    if (e == nullptr)
        return;
    // The dialog starts with the selection's font, or the edit's default face when the selection
    // reports none.
    CString face = e->GetSelFontName();
    if (face.empty())
        face = e->GetDefaultFace();
    CInsertSymbolDlg dialog(
        face, [this](const CString& character, const CString& chosen, void*) { InsertSymbol(character, chosen); },
        nullptr, &m_window);
    dialog.exec();
}

// Called back by the symbol dialog with the chosen character. The edit is looked up afresh for
// each call instead of being held by the dialog, so a form that has changed meanwhile is handled.
void RecordEditTextCommands::InsertSymbol(const CString& character, const CString& face) {
    CStyledTextControl* e = Edit(true);
    if (e == nullptr || character.empty())
        return;
    // The face is set before the text is replaced, so that the character goes in with it. A face
    // that is too long is left out and the character is inserted all the same.
    if (!face.empty() && face.size() <= static_cast<std::size_t>(CStyleRun::kMaxFaceLength))
        e->SetSelFace(face, false);
    e->ReplaceSel(character, true);
    e->SetModify(true);
    m_window.MarkModified();
    m_window.OnContentChanged(m_window.GetCurrentField());
}

// Opens the font sheet with the selection's attributes and the shared default font. The changes
// are made in ApplyFontSheet, which the page calls back, and not after DoModal returns.
void RecordEditTextCommands::OnFontSheet() {
    CStyledTextControl* e = Edit(true);
    if (e == nullptr)
        return;
    CFontDlg page([this](CFontDlg& p, std::uintptr_t) { ApplyFontSheet(p); });
    page.m_strDefaultFaceName = g_EditFontName.Get();
    page.m_nDefaultSize = g_EditFontSize.Get();
    FillFontPageFromSelection(page, *e);
    CPropertySheet sheet(kFontSheetCaption, &m_window);
    sheet.AddPage(&page);
    sheet.DoModal();
}

// Applies the page in two parts: face, size and styles to the selection, then the default font if
// it was changed. The default is shared by the record editors, so changing it means a reload; a
// change to the selection alone needs just a new layout of this row.
void RecordEditTextCommands::ApplyFontSheet(CFontDlg& page) {
    CStyledTextControl* e = Edit(true);
    if (e == nullptr)
        return;
    if (!page.m_strFaceName.empty() && page.m_strFaceName.size() <= static_cast<std::size_t>(CStyleRun::kMaxFaceLength))
        e->SetSelFace(page.m_strFaceName, false);
    if (page.m_nSize >= 1 && page.m_nSize <= CStyleRun::kMaxPointSize)
        e->SetSelPointSize(page.m_nSize, false);
    ApplyFontPageStyles(page, *e);
    e->SetModify(true);
    m_window.MarkModified();
    const int points = page.m_nDefaultSize;
    // One valid difference is enough. With a default of 12 points and the page at 14, the size
    // differs and the branch is taken even though the face is the same; an empty face or a size
    // outside the range never triggers it.
    if ((page.m_strDefaultFaceName != g_EditFontName.Get() && !page.m_strDefaultFaceName.empty()) ||
        (points != g_EditFontSize.Get() && points >= 1 && points <= CStyleRun::kMaxPointSize)) {
        // The editor's font for every record editor: the fields go into the
        // record first, then every editor reloads in the new font.
        const int field = m_window.GetCurrentField();
        // The selection is noted now because the reload refills the control.
        long start = 0, end = 0;
        e->GetSel(start, end);
        // If the record does not accept the fields, the default font stays unchanged and nothing
        // is reloaded, so text not yet stored is not overwritten. The change already made to the
        // selection remains in the edit.
        if (!m_window.View().UpdateData(TRUE))
            return;
        if (!page.m_strDefaultFaceName.empty())
            g_EditFontName.Set(page.m_strDefaultFaceName);
        if (points >= 1 && points <= CStyleRun::kMaxPointSize)
            g_EditFontSize.Set(points);
        m_window.View().ReloadAllEditors();
        // Looked up again by number, since a reload can destroy the control: a field that is now
        // empty goes away when empty fields are hidden. The old pointer e must not be used after
        // the reload.
        if (CStyledTextControl* again = m_window.GetEdit(field)) {
            m_window.FocusField(field);
            again->SetSel(start, end);
        }
        return;
    }
    m_window.OnContentChanged(m_window.GetCurrentField());
    e->viewport()->update();
}

void RecordEditTextCommands::OnUpdateNeedsEdit(CCmdUI* pCmdUI) { pCmdUI->Enable(Edit(true) != nullptr ? TRUE : FALSE); }

// The update handlers do more than grey out menu items: OnCommand runs them before each command,
// so a condition here also decides whether the command is carried out.
void RecordEditTextCommands::OnUpdateUndo(CCmdUI* pCmdUI) {
    CStyledTextControl* e = Edit(true);
    pCmdUI->Enable(e != nullptr && e->CanUndo() ? TRUE : FALSE);
}
void RecordEditTextCommands::OnUpdateCutClear(CCmdUI* pCmdUI) {
    CStyledTextControl* e = Edit(true);
    pCmdUI->Enable(e != nullptr && e->textCursor().hasSelection() ? TRUE : FALSE);
}
void RecordEditTextCommands::OnUpdateCopy(CCmdUI* pCmdUI) {
    CStyledTextControl* e = Edit(false);
    pCmdUI->Enable(e != nullptr && e->textCursor().hasSelection() ? TRUE : FALSE);
}
void RecordEditTextCommands::OnUpdatePaste(CCmdUI* pCmdUI) {
    CStyledTextControl* e = Edit(true);
    pCmdUI->Enable(e != nullptr && e->CanPaste() ? TRUE : FALSE);
}
void RecordEditTextCommands::OnUpdateSelectAll(CCmdUI* pCmdUI) {
    CStyledTextControl* e = Edit(false);
    pCmdUI->Enable(e != nullptr && e->GetTextLength() > 0 ? TRUE : FALSE);
}
// Enabling depends on whether the record may be changed, but the check is read with Edit(false),
// so a read-only record still shows the style of its selection.
void RecordEditTextCommands::OnUpdateStyle(CCmdUI* pCmdUI) {
    const TextStyleCommand* style = FindTextStyleCommand(pCmdUI->m_nID);
    CStyledTextControl* e = Edit(false);
    pCmdUI->Enable(m_window.View().IsModifiable() ? TRUE : FALSE);
    pCmdUI->SetCheck(style != nullptr && e != nullptr ? e->GetSelStyleCheck(style->bit) : 0);
}
void RecordEditTextCommands::OnUpdateFontBox(CCmdUI* pCmdUI) {
    pCmdUI->Enable(m_window.View().IsModifiable() ? TRUE : FALSE);
    CStyledTextControl* e = Edit(false);
    // The box is left alone while a combo box has the focus; otherwise the update would overwrite
    // what the user is typing there.
    if (e != nullptr && !FocusInComboBox())
        pCmdUI->SetText(e->GetSelFontName());
}
void RecordEditTextCommands::OnUpdateSizeBox(CCmdUI* pCmdUI) {
    pCmdUI->Enable(m_window.View().IsModifiable() ? TRUE : FALSE);
    CStyledTextControl* e = Edit(false);
    if (e != nullptr && !FocusInComboBox()) {
        const int points = e->GetSelPointSize();
        // A size of zero or less is shown as an empty box, and OnSizeBox in turn takes an empty
        // box as no change.
        pCmdUI->SetText(points > 0 ? std::to_string(points) : CString());
    }
}
void RecordEditTextCommands::OnUpdateShowInvisibles(CCmdUI* pCmdUI) {
    pCmdUI->SetCheck(g_ShowInvisibles.Get() != 0 ? 1 : 0);
}

// ---- the window --------------------------------------------------------------------------

RecordEditWindow::RecordEditWindow(RecordEditView& view, IRecordEditFrame& frame, IRecordToolbarValues* toolbar,
                                   QWidget* parent)
    : QScrollArea(parent), m_view(view), m_frame(frame), m_pToolbar(toolbar), m_textCommands(*this) {
    setObjectName(QStringLiteral("RecordEditView"));
    // The canvas is sized by ApplyRows. Were it resizable, the scroll area would fit it to the
    // viewport and compete with that height.
    setWidgetResizable(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    m_canvas = new FormCanvas(*this, this);
    setWidget(m_canvas);
    verticalScrollBar()->setSingleStep(12);
    ApplyEditorFont();
}

RecordEditWindow::~RecordEditWindow() = default;

// The label font is copied from the text font once its size is set, so the two differ in weight
// alone. The clamp is needed because QFont does not accept a point size of zero or less.
void RecordEditWindow::ApplyEditorFont() {
    const int points = std::clamp(g_EditFontSize.Get(), 1, CStyleRun::kMaxPointSize);
    m_textFont = QFont(ToQString(g_EditFontName.Get()));
    m_textFont.setPointSize(points);
    m_labelFont = m_textFont;
    m_labelFont.setBold(true);
}

// Any number outside 1 to kRecordFieldCount gives nullptr, so callers may pass m_current even when
// it is 0 for no current field.
CStyledTextControl* RecordEditWindow::GetEdit(int field) const {
    if (field < 1 || field > kRecordFieldCount)
        return nullptr;
    return m_fields[static_cast<std::size_t>(field)].edit.data();
}

QToolButton* RecordEditWindow::GetListButton(int field) const {
    if (field < 1 || field > kRecordFieldCount)
        return nullptr;
    return m_fields[static_cast<std::size_t>(field)].button.data();
}

QString RecordEditWindow::GetLabelText(int field) const {
    if (field < 1 || field > kRecordFieldCount)
        return {};
    return m_fields[static_cast<std::size_t>(field)].label;
}

// The result points into m_fields, so what it shows changes with the next layout; copy the row if
// it has to be kept.
const layout::Row* RecordEditWindow::GetRow(int field) const {
    if (GetEdit(field) == nullptr)
        return nullptr;
    return &m_fields[static_cast<std::size_t>(field)].row;
}

// Removes the controls of one field but keeps its slot. f.edit is not reset by hand, though later
// code tests it for null, so it has to be a pointer that clears itself when its widget is deleted.
void RecordEditWindow::DestroyField(int n) {
    Field& f = m_fields[static_cast<std::size_t>(n)];
    // Cleared so that CreateFieldControls picks a new current field instead of keeping one without
    // an edit.
    if (m_current == n)
        m_current = 0;
    delete f.edit.data();
    delete f.button.data();
    f.label.clear();
    f.hasRow = false;
}

// Brings the set of controls in line with the record. Edits that are still needed are kept with
// their connections, new ones are made and those no longer shown are destroyed. It does not fill
// in text; LoadForm does that next.
void RecordEditWindow::CreateFieldControls(DBRecord& record) {
    const CWorkform& wf = GetWorkformList().FindByID(record.GetWorkformID());
    // A record with the id -1 shows all the fields of its workform whatever the option says, since
    // otherwise an empty one would offer nothing to type in.
    const bool showAll = g_ShowEmptyFields.Get() != 0 || record.GetRecordID() == -1;
    DBDatabase* db = record.GetDatabase();
    m_bReadOnly = db == nullptr || !db->CanModify();
    m_bButtons = g_ShowListButtons.Get() != 0 && !m_bReadOnly;
    CStyledTextControl* previous = nullptr;
    for (int n = 1; n <= kRecordFieldCount; ++n) {
        Field& f = m_fields[static_cast<std::size_t>(n)];
        // Content always wins: a filled field appears even if the workform lacks it. An empty
        // field needs both the workform and showAll, so with empty fields hidden a record holding
        // just fields 1 and 7 shows two rows.
        const bool shown = !record.GetField(n).IsEmpty() || (wf.HasField(n) && showAll);
        if (!shown) {
            if (f.edit)
                DestroyField(n);
            continue;
        }
        if (!f.edit) {
            auto* edit = new CStyledTextControl(m_canvas);
            edit->setObjectName(QStringLiteral("Field%1").arg(n));
            edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            edit->setLineWrapMode(QTextEdit::WidgetWidth);
            edit->setFocusPolicy(Qt::StrongFocus);
            // Lets eventFilter catch Page Up and Page Down before the edit uses them.
            edit->installEventFilter(this);
            edit->setContextMenuPolicy(Qt::CustomContextMenu);
            QObject::connect(edit, &QWidget::customContextMenuRequested, this, [this, edit](const QPoint& at) {
                edit->setFocus();
                if (contextMenu)
                    contextMenu(edit->mapToGlobal(at));
            });
            // Filling the control raises the same signals as typing. Without the loading test,
            // opening a record would refit rows in the middle of a load, and the handler below
            // would mark the record modified.
            QObject::connect(edit, &CStyledTextControl::ContentAboutToChange, this, [this, n]() {
                if (!m_bLoading)
                    OnContentChanged(n);
            });
            QObject::connect(edit, &CStyledTextControl::ChangeDone, this, [this]() {
                if (!m_bLoading)
                    MarkModified();
            });
            // A caret moved by code in some other field must not scroll the form away from the
            // current one.
            QObject::connect(edit, &CStyledTextControl::CaretMoved, this, [this, n]() {
                if (m_current == n)
                    EnsureCaretVisible();
            });
            QObject::connect(edit, &CStyledTextControl::FocusGained, this, [this, n]() {
                // The highlight moves with the focus: the old edit loses it before m_current
                // changes, as its number is lost afterwards. For 0 GetEdit gives nullptr and
                // nothing is switched off.
                if (m_current != n)
                    if (CStyledTextControl* old = GetEdit(m_current))
                        old->ShowHighlight(false);
                m_current = n;
                if (CStyledTextControl* now = GetEdit(n))
                    now->ShowHighlight(true);
                EnsureCaretVisible();
            });
            edit->show();
            f.edit = edit;
        }
        if (m_bButtons && HasListButton(n) && !f.button) {
            auto* button = new QToolButton(m_canvas);
            button->setObjectName(QStringLiteral("ListButton%1").arg(n));
            button->setText(QStringLiteral("\u2026"));
            button->setToolTip(QStringLiteral("Insert Term"));
            // Clicking the button leaves the focus, and so the caret and selection, in the edit.
            button->setFocusPolicy(Qt::NoFocus);
            // The list button's own source: not the font box, whose command
            // shares field 9's number.
            QObject::connect(button, &QToolButton::clicked, this, [this, n]() { m_view.OnListButton(n); });
            button->show();
            f.button = button;
        } else if (!m_bButtons && f.button) {
            delete f.button.data();
        }
        // Tab follows the field numbers.
        if (previous != nullptr)
            QWidget::setTabOrder(previous, f.edit);
        previous = f.edit;
    }
    // A current field that survived is kept, so a reload does not throw the user back to the top.
    // Otherwise the lowest shown field becomes current; with no field shown it stays 0.
    if (m_current == 0)
        for (int n = 1; n <= kRecordFieldCount; ++n)
            if (GetEdit(n) != nullptr) {
                m_current = n;
                break;
            }
}

// Fills the form from record. The order matters: the font comes first because controls and labels
// use it, then the controls, then their text, and the layout last because row heights depend on
// the text. Painting is held back during the fill to avoid flicker.
void RecordEditWindow::LoadForm(DBRecord& record) {
    m_bLoading = true;
    ApplyEditorFont();
    setUpdatesEnabled(false);
    CreateFieldControls(record);
    {
        // The same face and size are put in scope here, in SaveForm and in InsertStyledText, so
        // that styled text is converted in both directions against one default font.
        const CDefaultEditFontScope font(g_EditFontName.Get().c_str(), g_EditFontSize.Get());
        for (int n = 1; n <= kRecordFieldCount; ++n) {
            CStyledTextControl* e = GetEdit(n);
            if (e == nullptr)
                continue;
            e->SetDefaultFont(g_EditFontName.Get(), std::clamp(g_EditFontSize.Get(), 1, CStyleRun::kMaxPointSize));
            // A reused control may still be read-only from the previous load, so it is opened for
            // the fill and then given the state of this record.
            e->SetReadOnly(false);
            SetControlStyledText(*e, record.GetField(n));
            e->SetReadOnly(m_bReadOnly);
            e->ShowInvisibles(g_ShowInvisibles.Get() != 0);
            e->ShowHighlight(n == m_current);
        }
    }
    if (m_pToolbar != nullptr)
        m_pToolbar->ShowRecordValues(record.GetWorkformID(), record.GetRecordNumber());
    setUpdatesEnabled(true);
    RecalcLayout();
    // Cleared after the layout, so that signals raised by resizing the edits are still ignored.
    m_bLoading = false;
}

// Pulls the toolbar values and the modified fields into record. With validate set, a bad record
// number ends the save at once with FALSE and no field is stored; without it the fields are still
// stored, and FALSE just reports that the number was not taken.
BOOL RecordEditWindow::SaveForm(DBRecord& record, bool validate) {
    BOOL accepted = TRUE;
    if (m_pToolbar != nullptr && !m_bReadOnly) {
        const std::string text = FromQString(ToQString(m_pToolbar->GetRecordNumberText()).trimmed());
        long number = 0;
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), number);
        // The whole text has to be a number that fits 32 bits. The explicit limits matter where
        // long has 64 bits: 3000000000 would parse there and then be cut by the cast to LONG.
        if (text.empty() || ec != std::errc() || end != text.data() + text.size() || number < INT32_MIN ||
            number > INT32_MAX) {
            // A save stops here, before the fields, and says why. A pull on
            // deactivation shows nothing: it takes the fields and leaves the
            // number as it was.
            if (validate) {
                AfxMessageBox("Please enter an integer.", MB_OK | MB_ICONEXCLAMATION);
                return FALSE;
            }
            accepted = FALSE;
        } else if (number != record.GetRecordNumber()) {
            record.SetRecordNumber(static_cast<LONG>(number));
        }
        // -1 means that no workform is chosen and leaves the record's own in place. The comparison
        // avoids setting a value that is already there, as it does for the number above.
        const int workform = m_pToolbar->GetChosenWorkform();
        if (workform != -1 && workform != record.GetWorkformID())
            record.SetWorkformID(workform);
    }
    bool changed = false;
    {
        const CDefaultEditFontScope font(g_EditFontName.Get().c_str(), g_EditFontSize.Get());
        for (int n = 1; n <= kRecordFieldCount; ++n) {
            CStyledTextControl* e = GetEdit(n);
            // Unmodified edits are skipped, so a field that was merely shown is not rewritten from
            // its control. Clearing the flag after storing keeps the next save from storing it
            // again.
            if (e == nullptr || !e->GetModify())
                continue;
            CStyledString value;
            GetControlStyledText(*e, value);
            record.SetField(n, value);
            e->SetModify(false);
            changed = true;
        }
    }
    // Sent once after the loop, so other views see all the new fields together. This view is
    // passed as the sender, which by the MFC convention leaves it out: its controls already hold
    // the text.
    if (changed)
        record.UpdateAllViews(&m_view, 0);
    return accepted;
}

// Destroys the controls and leaves no current field, so GetEdit(m_current) gives nullptr and the
// text commands have nothing to work on until the next load.
void RecordEditWindow::ClearForm() {
    setUpdatesEnabled(false);
    for (int n = 1; n <= kRecordFieldCount; ++n)
        if (m_fields[static_cast<std::size_t>(n)].edit)
            DestroyField(n);
    m_current = 0;
    setUpdatesEnabled(true);
}

// Both ends are 0 when there is no current edit, which a caller cannot tell from a caret at the
// start of the text.
void RecordEditWindow::GetSelection(int& start, int& end) const {
    start = end = 0;
    if (CStyledTextControl* e = GetEdit(m_current)) {
        long s = 0, t = 0;
        e->GetSel(s, t);
        start = static_cast<int>(s);
        end = static_cast<int>(t);
    }
}

CString RecordEditWindow::GetFieldControlText(int field) const {
    CStyledTextControl* e = GetEdit(field);
    return e != nullptr ? e->GetText() : CString();
}

// Inserts into the given field, which need not be the current one, and does nothing if that field
// is not shown. The modify flag is set explicitly so that SaveForm picks up the insertion.
void RecordEditWindow::InsertStyledText(int field, const CStyledString& text) {
    CStyledTextControl* e = GetEdit(field);
    if (e == nullptr)
        return;
    {
        const CDefaultEditFontScope font(g_EditFontName.Get().c_str(), g_EditFontSize.Get());
        InsertControlStyledText(*e, text);
    }
    e->SetModify(true);
    OnContentChanged(field);
}

void RecordEditWindow::FocusField(int field) {
    if (CStyledTextControl* e = GetEdit(field)) {
        // Set directly, because the focus signal may not arrive at once, for instance while the
        // window is inactive; commands then already go to the right field.
        m_current = field;
        e->setFocus();
    }
}

bool RecordEditWindow::IsControlKeyDown() const {
    // Asks for the state of the keys at this moment, not the state at the last event Qt delivered.
    return (QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier) != 0;
}

void RecordEditWindow::Beep() { QApplication::beep(); }

void RecordEditWindow::MarkModified() {
    if (DBRecord* record = m_view.GetRecord())
        record->SetModifiedFlag(TRUE);
}

// ---- layout ------------------------------------------------------------------------------

void RecordEditWindow::RecalcLayout() {
    DBRecord* record = m_view.GetRecord();
    const CWorkform& wf = GetWorkformList().FindByID(record != nullptr ? record->GetWorkformID() : -1);
    const bool numbers = g_ShowFieldNumbers.Get() != 0;
    const QFontMetrics metrics(m_labelFont);
    int w = 0;
    std::vector<layout::RowInput> inputs;
    for (int n = 1; n <= kRecordFieldCount; ++n) {
        Field& f = m_fields[static_cast<std::size_t>(n)];
        if (!f.edit)
            continue;
        // A field shown only because it has content has no name in this workform and gets dashes.
        const CString name = wf.HasField(n) ? wf.GetFieldName(n) : CString("---");
        char buffer[96];
        // With numbers on, a field 1 named "Authors" becomes "Authors (01):", otherwise
        // "Authors:". snprintf cuts a very long name to fit the buffer, at the cost of its ending.
        if (numbers)
            std::snprintf(buffer, sizeof buffer, "%s (%.2d):", name.c_str(), n);
        else
            std::snprintf(buffer, sizeof buffer, "%s:", name.c_str());
        f.label = ToQString(buffer);
        // The widest label sets one label width for all rows.
        w = std::max(w, metrics.horizontalAdvance(f.label));
        inputs.push_back({n, 0});
    }
    // Worked out again here because a resize comes without a load, and without a record the form
    // counts as read-only.
    m_bReadOnly = record == nullptr || record->GetDatabase() == nullptr || !record->GetDatabase()->CanModify();
    m_bButtons = g_ShowListButtons.Get() != 0 && !m_bReadOnly;
    const layout::Params params{viewport()->width(), w, metrics.height(), m_bButtons};
    // The edits take their width first: their content height follows it.
    std::vector<layout::Row> rows = layout::layoutRows(params, inputs);
    // rows[i] and inputs[i] have to describe the same field, so layoutRows must return its rows in
    // input order. The edit is resized before it is measured because its text wraps to the width:
    // a narrower edit needs more lines and a taller row.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        CStyledTextControl* e = GetEdit(rows[i].field);
        e->resize(std::max(rows[i].edit.Width(), 1), e->height());
        inputs[i].contentHeight = e->GetContentHeight();
    }
    rows = layout::layoutRows(params, inputs);
    for (const layout::Row& row : rows) {
        Field& f = m_fields[static_cast<std::size_t>(row.field)];
        f.row = row;
        f.hasRow = true;
    }
    // Remembered so that resizeEvent can tell a change of width from a change of height.
    m_lastLayoutWidth = viewport()->width();
    ApplyRows();
}

// Moves the controls to their stored rows without measuring any text, then sizes the canvas and
// the page step. It can be called whenever the rows are up to date.
void RecordEditWindow::ApplyRows() {
    int bottom = 0;
    for (int n = 1; n <= kRecordFieldCount; ++n) {
        Field& f = m_fields[static_cast<std::size_t>(n)];
        if (!f.edit || !f.hasRow)
            continue;
        f.edit->setGeometry(ToQRect(f.row.edit));
        if (f.button) {
            f.button->setGeometry(ToQRect(f.row.button));
            f.button->setVisible(m_bButtons);
        }
        bottom = std::max(bottom, f.row.edit.bottom);
    }
    // The canvas is never shorter than the viewport, so a form with few fields still fills the
    // window with its background.
    m_canvas->resize(viewport()->width(), std::max(layout::TotalHeight(bottom, 0), viewport()->height()));
    verticalScrollBar()->setPageStep(std::max(layout::PageHeight(viewport()->height()), 12));
    m_canvas->update();
}

// Fits the row of one field to its new content height and moves the rows accordingly, without
// measuring the other fields. A field without a row yet is ignored; its height is settled by
// RecalcLayout.
void RecordEditWindow::OnContentChanged(int field) {
    CStyledTextControl* e = GetEdit(field);
    if (e == nullptr || !m_fields[static_cast<std::size_t>(field)].hasRow)
        return;
    std::vector<layout::Row> rows;
    std::size_t index = 0;
    for (int n = 1; n <= kRecordFieldCount; ++n) {
        const Field& f = m_fields[static_cast<std::size_t>(n)];
        if (!f.edit || !f.hasRow)
            continue;
        // ResizeRow wants a position among the shown rows, not a field number. With fields 1, 3
        // and 7 shown, a change in field 7 gives index 2.
        if (n == field)
            index = rows.size();
        rows.push_back(f.row);
    }
    const int before = rows[index].edit.Height();
    layout::ResizeRow(rows, index, e->GetContentHeight());
    // Most typing stays on its line, and stopping here spares it a new layout and repaint.
    if (rows[index].edit.Height() == before)
        return;
    for (const layout::Row& row : rows) m_fields[static_cast<std::size_t>(row.field)].row = row;
    ApplyRows();
    EnsureCaretVisible();
}

// Scrolls the form itself, since the edits have no scroll bars and are as tall as their text. The
// caret is mapped to viewport coordinates, so a negative y lies above the visible part and one
// beyond the height lies below it.
void RecordEditWindow::EnsureCaretVisible() {
    CStyledTextControl* e = GetEdit(m_current);
    if (e == nullptr)
        return;
    const int y = e->mapTo(viewport(), e->cursorRect().topLeft()).y();
    const int shift = EnsureVisibleShift(y, viewport()->height());
    if (shift != 0)
        verticalScrollBar()->setValue(verticalScrollBar()->value() + shift);
}

void RecordEditWindow::PaintLabels(QPainter& painter, const QRect& exposed) {
    painter.setFont(m_labelFont);
    painter.setPen(palette().color(QPalette::WindowText));
    const QFontMetrics normal(m_textFont);
    for (int n = 1; n <= kRecordFieldCount; ++n) {
        const Field& f = m_fields[static_cast<std::size_t>(n)];
        if (!f.edit || !f.hasRow)
            continue;
        const QRect r = ToQRect(f.row.label);
        // Labels outside the exposed area are skipped, so scrolling repaints just the strip that
        // came into view.
        if (!r.intersects(exposed))
            continue;
        // On the baseline of the edit's first line.
        const int baseline = f.row.edit.top + f.edit->frameWidth() + 4 + normal.ascent();
        // drawText starts at the left end, so subtracting the label's width aligns its right edge
        // with the label rectangle.
        painter.drawText(QPoint(r.right() - painter.fontMetrics().horizontalAdvance(f.label), baseline), f.label);
    }
}

// The point is in canvas coordinates, the same as the rows, so scrolling needs no correction.
// Fields without an edit or a row cannot be hit.
int RecordEditWindow::FieldOfLabelAt(const QPoint& point) const {
    for (int n = 1; n <= kRecordFieldCount; ++n) {
        const Field& f = m_fields[static_cast<std::size_t>(n)];
        if (f.edit && f.hasRow && ToQRect(f.row.label).contains(point)) return n;
    }
    return 0;
}

// A change of height alone still needs ApplyRows, because the least canvas height and the page
// step follow the viewport. A viewport without width or height is not laid out anew, which avoids
// wrapping the text to nothing.
void RecordEditWindow::resizeEvent(QResizeEvent* event) {
    QScrollArea::resizeEvent(event);
    // Only a change of width moves the rows.
    if (viewport()->width() > 0 && viewport()->height() > 0 && viewport()->width() != m_lastLayoutWidth)
        RecalcLayout();
    else
        ApplyRows();
}

void RecordEditWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_PageUp || event->key() == Qt::Key_PageDown) {
        // Goes through the scroll bar's own page action, so the distance is the page step set in
        // ApplyRows and the bar keeps it within its range.
        verticalScrollBar()->triggerAction(event->key() == Qt::Key_PageUp ? QAbstractSlider::SliderPageStepSub
                                                                          : QAbstractSlider::SliderPageStepAdd);
        return;
    }
    QScrollArea::keyPressEvent(event);
}

bool RecordEditWindow::eventFilter(QObject* watched, QEvent* event) {
    // Page Up and Page Down scroll the form whatever field has the focus.
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_PageUp || key->key() == Qt::Key_PageDown) {
            // Called directly and then reported as handled; passed on, the key would also move the
            // caret inside the edit.
            keyPressEvent(key);
            return true;
        }
    }
    return QScrollArea::eventFilter(watched, event);
}

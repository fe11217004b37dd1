/*
 * Implements the pages of the output style editor: one template per workform, the in-text citation
 * template with its punctuation, and the layout of the reference list. Each page finds the
 * document through the view that encloses it and uses DoDataExchange both to load its controls and
 * to save them. User edits only flag the document as modified; the values themselves arrive when
 * the page is saved. A template that was stored is then announced to the document's views and by
 * SendStyleChanged. Commands for the template pages pass through OnCommand, which records the id
 * that their handlers read.
 */
#include "formatting/ui/output_style_pages.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QVBoxLayout>
#include <charconv>

#include "formatting/insert_field.h"
#include "formatting/output_style_doc.h"
#include "formatting/style_template_exchange.h"
#include "formatting/ui/output_style_view.h"
#include "formatting/field_format_commands.h"
#include "formatting/ui/insert_field_dialog.h"
#include "formatting/ui/style_field_format.h"
#include "framework/exchange.h"
#include "framework/ui/qt_text.h"
#include "platform/core/charset.h"
#include "platform/core/string_resource.h"
#include "platform/core/ui_services.h"
#include "resources/commands.h"
#include "storage/db/workform.h"
#include "storage/ui/sort_order_exchange.h"
#include "storage/ui/styled_text_exchange.h"

namespace {

// Limit for the short styled texts: delimiters, separators, prefix and suffix. The reference list
// title has its own, larger limit.
constexpr int kMaxPunctuation = 63;
constexpr int kMaxTitle = 255;
constexpr UINT kMsgIntegerRange = 61714;  // "Please enter an integer between %1 and %2."

// A template control as the core exchange sees it.
class PaigeTemplateControl : public IStyleTemplateControl {
public:
    // Only a reference is kept, so the adapter must not outlive the control. The pages make one on
    // the stack for each exchange.
    explicit PaigeTemplateControl(CPaigeEdit& edit) : m_edit(edit) {}
    bool GetModify() const override { return m_edit.GetModify(); }
    void SetModify(bool modified) override { m_edit.SetModify(modified); }
    bool HoldsText() const override { return m_edit.GetTextLength() > 0; }
    void GetTemplate(CStyledString& text) const override { GetControlStyledText(m_edit, text); }
    void SetTemplate(const CStyledString& text) override { SetControlStyledText(m_edit, text); }
    // Puts the user at the place where the template is wrong: the control gets the focus and one
    // character is selected, so position 4 selects from 4 to 5.
    void SelectErrorPosition(int position) override {
        m_edit.setFocus(Qt::OtherFocusReason);
        m_edit.SetSel(position, position + 1, true);
    }

private:
    CPaigeEdit& m_edit;
};

// The exchange's default font for template text: the editor's shared one.
class TemplateFontScope : public CDefaultEditFontScope {
public:
    TemplateFontScope() : CDefaultEditFontScope(GetStyleDefaultFont().face.c_str(), GetStyleDefaultFont().points) {}
};

// A label whose mnemonic gives buddy the focus.
QLabel* BuddyLabel(const char* text, QWidget* buddy, QWidget* parent) {
    auto* label = new QLabel(QString::fromLatin1(text), parent);
    label->setBuddy(buddy);
    return label;
}

QComboBox* MakeList(QWidget* parent, std::initializer_list<const char*> items) {
    auto* combo = new QComboBox(parent);
    for (const char* item : items) combo->addItem(QString::fromLatin1(item));
    return combo;
}

// A drop-down list's index.
void ExchangeIndex(CDataExchange& dx, QComboBox& combo, int& index) {
    // An index outside the list loads as no selection, and no selection saves as -1. Unlike
    // ExchangeFormatList this does not turn -1 into 0; the in-text page replaces it itself for the
    // sort order.
    if (dx.m_bSaveAndValidate)
        index = combo.currentIndex();
    else
        combo.setCurrentIndex(index >= 0 && index < combo.count() ? index : -1);
}

void ExchangeCheck(CDataExchange& dx, QCheckBox& box, int& value) {
    if (dx.m_bSaveAndValidate)
        value = box.isChecked() ? 1 : 0;
    else
        box.setChecked(value != 0);
}

// A single-line styled text of at most maxChars characters.
void ExchangeStyledText(CDataExchange& dx, int id, CStyledString& value, int maxChars) {
    // Works on a copy so that value is assigned only after the length check has run. On loading
    // value is not written at all.
    CStyledString local = value;
    DDX_StyledText(dx, id, local);
    if (dx.m_bSaveAndValidate) {
        DDV_MaxChars(dx, local.GetText(), maxChars);
        value = local;
    }
}

// Decimal text within [low, high]; otherwise 61714 and the exchange fails.
void ExchangeBoundedInt(CDataExchange& dx, int id, int& value, int low, int high) {
    std::int32_t read = value;
    DDX_Text(dx, id, read);
    // Both bounds are allowed, and they are checked only on saving. With 1 and 32767 an entered 0
    // brings up the message with those two numbers filled in.
    if (dx.m_bSaveAndValidate && (read < low || read > high)) {
        CString message;
        AfxFormatString2(message, kMsgIntegerRange, std::to_string(low), std::to_string(high));
        AfxMessageBox(message, MB_ICONEXCLAMATION, kMsgIntegerRange);
        dx.Fail();
    }
    value = read;
}

// Paints the entries of the workform list, bold where a template exists.
class WorkformItemDelegate : public QStyledItemDelegate {
public:
    // The list is the delegate's parent and so deletes it.
    explicit WorkformItemDelegate(CWorkformListBox& list) : QStyledItemDelegate(&list), m_list(list) {}
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        // The base call comes first because it fills in the font and palette that the next lines
        // adjust.
        QStyledItemDelegate::initStyleOption(option, index);
        // Whether an entry is bold is asked at paint time and stored nowhere, so a repaint of the
        // list is enough after a template appears or goes.
        if (QListWidgetItem* item = m_list.item(index.row()); item != nullptr && m_list.IsBold(*item))
            option->font.setWeight(QFont::Bold);
        if (!m_list.isEnabled()) option->palette.setColor(QPalette::Text, QColor(128, 128, 128));
    }

private:
    CWorkformListBox& m_list;
};

}  // namespace

// ---- CStylePage ------------------------------------------------------------------------

COutputStyleView* CStylePage::GetView() const {
    // The page may sit several widgets below its view, so all ancestors are tried. A page that is
    // not inside a view gets null, and callers then skip their work.
    for (QWidget* w = parentWidget(); w != nullptr; w = w->parentWidget())
        if (auto* view = dynamic_cast<COutputStyleView*>(w)) return view;
    return nullptr;
}

COutputStyleDoc* CStylePage::GetDoc() const {
    COutputStyleView* view = GetView();
    return view != nullptr ? view->GetStyleDoc() : nullptr;
}

void CStylePage::ApplyInvisibles(bool show) {
    for (CPaigeEdit* edit : m_styled) edit->ShowInvisibles(show);
}

BOOL CStylePage::OnInitDialog() {
    // Applies the view's present setting, so a page first opened after the invisibles were
    // switched on shows them too.
    if (COutputStyleView* view = GetView()) ApplyInvisibles(view->InvisiblesShown());
    return CPropertyPage::OnInitDialog();
}

CPaigeEdit* CStylePage::MakeStyledControl(int id, bool multiLine) {
    // The page is the first parent. Adding the control to the layout of a group box later moves it
    // under that box, but it stays registered with the page.
    auto* edit = new CPaigeEdit(this);
    edit->SetDlgCtrlID(id);
    edit->SetMultiLine(multiLine);
    edit->setObjectName(QString::number(id));
    // A single-line control is still a text edit underneath, so wrapping and both scroll bars are
    // turned off and the height is fixed to one line of the font plus 10 pixels.
    if (!multiLine) {
        edit->setFixedHeight(edit->fontMetrics().height() + 10);
        edit->setLineWrapMode(QTextEdit::NoWrap);
        edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }
    AddControl(id, *edit);
    // Everything in this list follows ApplyInvisibles, so styled controls should be made here and
    // not directly.
    m_styled.push_back(edit);
    // Only what changes the text the user edits (a new default font or the
    // invisibles re-render the document without modifying it).
    QObject::connect(edit, &CStyledTextControl::ChangeDone, edit, [this, edit] {
        if (edit->GetModify()) MarkModified();
    });
    // Keeps the view informed of which styled control was last entered.
    QObject::connect(edit, &CStyledTextControl::FocusGained, edit, [this, edit] {
        if (COutputStyleView* view = GetView()) view->SetCurrentControl(edit);
    });
    return edit;
}

// Uses the signals Qt sends for user actions only: activated, clicked and textEdited. Signals such
// as currentIndexChanged or textChanged also fire when an exchange fills the controls, and merely
// loading a style would then mark it modified. Widgets of other kinds are ignored.
void CStylePage::WatchChanges(QWidget& widget) {
    if (auto* combo = qobject_cast<QComboBox*>(&widget))
        QObject::connect(combo, &QComboBox::activated, combo, [this] { MarkModified(); });
    else if (auto* button = qobject_cast<QAbstractButton*>(&widget))
        QObject::connect(button, &QAbstractButton::clicked, button, [this] { MarkModified(); });
    else if (auto* line = qobject_cast<QLineEdit*>(&widget))
        QObject::connect(line, &QLineEdit::textEdited, line, [this] { MarkModified(); });
}

// Sets the flag only. The document does not yet hold the new value, which stays in the control
// until the page is saved.
void CStylePage::MarkModified() {
    if (COutputStyleDoc* doc = GetDoc()) doc->SetModifiedFlag(TRUE);
}

// ---- CStyleTemplatePage ------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CStyleTemplatePage, CCmdTarget)
    ON_COMMAND(cmd::ID_STYLE_INSERT_FIELD, &CStyleTemplatePage::OnInsertField)
    ON_UPDATE_COMMAND_UI(cmd::ID_STYLE_INSERT_FIELD, &CStyleTemplatePage::OnUpdateInsert)
    ON_COMMAND(cmd::ID_STYLE_BEGIN_GROUP, &CStyleTemplatePage::OnInsertMark)
    ON_UPDATE_COMMAND_UI(cmd::ID_STYLE_BEGIN_GROUP, &CStyleTemplatePage::OnUpdateInsert)
    ON_COMMAND(cmd::ID_STYLE_END_GROUP, &CStyleTemplatePage::OnInsertMark)
    ON_UPDATE_COMMAND_UI(cmd::ID_STYLE_END_GROUP, &CStyleTemplatePage::OnUpdateInsert)
    ON_COMMAND(cmd::ID_STYLE_FIELD_SEPARATOR, &CStyleTemplatePage::OnInsertMark)
    ON_COMMAND(cmd::ID_STYLE_TAB, &CStyleTemplatePage::OnInsertMark)
    ON_COMMAND(cmd::ID_STYLE_LINE_BREAK, &CStyleTemplatePage::OnInsertMark)
    ON_COMMAND(cmd::ID_STYLE_PARAGRAPH_BREAK, &CStyleTemplatePage::OnInsertMark)
    ON_COMMAND(cmd::ID_STYLE_PAGE_BREAK, &CStyleTemplatePage::OnPageBreak)
    ON_COMMAND_RANGE(cmd::ID_STYLE_AUTHORS_01, cmd::ID_STYLE_DATES_21, &CStyleTemplatePage::OnFieldFormat)
    ON_COMMAND_RANGE(cmd::ID_STYLE_KEYWORDS_45, cmd::ID_STYLE_TITLES_04, &CStyleTemplatePage::OnFieldFormat)
    ON_COMMAND_RANGE(cmd::ID_STYLE_TITLES_09, cmd::ID_STYLE_JOURNALS_10, &CStyleTemplatePage::OnFieldFormat)
END_MESSAGE_MAP()

CStyleTemplatePage::CStyleTemplatePage(UINT nIDTemplate, const CString& caption, int templateId)
    : CStylePage(nIDTemplate, caption) {
    m_pTemplate = MakeStyledControl(templateId, true);
    m_pTemplate->SetControlFlags(kPaigeStyleMultiLine);
}

BOOL CStyleTemplatePage::OnCommand(UINT id) {
    // An id that is not in this page's map is turned down before the focus moves, so a foreign
    // command has no side effect here.
    if (!HasCommand(id)) return FALSE;
    // The handlers take no argument, and several ids share one handler. They read the id from this
    // member, so it must be set before the dispatch below.
    m_nCommand = id;
    m_pTemplate->setFocus(Qt::OtherFocusReason);
    // The view is told directly as well, so that it does not depend on a focus signal arriving
    // before the command runs.
    if (COutputStyleView* view = GetView()) view->SetCurrentControl(m_pTemplate);
    return CCmdTarget::OnCommand(id);
}

void CStyleTemplatePage::OnUpdateInsert(CCmdUI* pCmdUI) { pCmdUI->Enable(CanInsertFields() ? TRUE : FALSE); }

void CStyleTemplatePage::OnInsertField() {
    const CWorkform* workform = nullptr;
    bool citationNumber = false;
    // The page decides which workform's fields are offered and whether a citation number is among
    // them. A false return means there is nothing to insert into, for example no workform
    // selected.
    if (!InsertFieldChoice(workform, citationNumber) || workform == nullptr) return;
    CInsertFieldDlg dialog(*workform, citationNumber);
    if (!RunInsertFieldDialog(this, dialog)) return;
    const CString code = dialog.GetDisplayCode();
    // An empty code is skipped, since replacing the selection with it would put nothing in place
    // of the selected text.
    if (!code.empty()) m_pTemplate->ReplaceSel(code, true);
}

void CStyleTemplatePage::OnInsertMark() {
    const char* text = "";
    // The group marks are the single bytes AB and BB, which are the angle quotation marks in
    // Latin-1. A line break is a newline and a paragraph break a carriage return, so the two must
    // not be swapped. Ids not listed insert nothing and leave the selection alone.
    switch (m_nCommand) {
    case cmd::ID_STYLE_BEGIN_GROUP: text = "\xAB"; break;
    case cmd::ID_STYLE_END_GROUP: text = "\xBB"; break;
    case cmd::ID_STYLE_FIELD_SEPARATOR: text = "|"; break;
    case cmd::ID_STYLE_TAB: text = "\t"; break;
    case cmd::ID_STYLE_LINE_BREAK: text = "\n"; break;
    case cmd::ID_STYLE_PARAGRAPH_BREAK: text = "\r"; break;
    default: return;
    }
    m_pTemplate->ReplaceSel(text, true);
}

void CStyleTemplatePage::OnPageBreak() { m_pTemplate->InsertPageBreak(true); }

// Serves all three ranges of format commands. The page's RunFieldFormat receives the id and works
// out the field from it, so a new field needs its id in the ranges but no new handler.
void CStyleTemplatePage::OnFieldFormat() {
    // On OK the record is kept in the style, which is marked modified, and
    // the style-changed notice goes out once (style_field_format.h).
    RunFieldFormat(m_nCommand);
}

// ---- CWorkformListBox ------------------------------------------------------------------------

CWorkformListBox::CWorkformListBox(COutputStyleView_Workform& page) : QListWidget(&page), m_page(page) {
    setObjectName(QString::number(COutputStyleView_Workform::kListId));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformItemSizes(true);
    setItemDelegate(new WorkformItemDelegate(*this));
}

QListWidgetItem* CWorkformListBox::AddEntry(const CString& title, std::uint16_t number) {
    // Finds the sorted place by walking past every title that is not greater. With A and C
    // present, B goes to row 1; an equal title goes after the one already there, so duplicates
    // keep the order in which they were added.
    int row = 0;
    while (row < count() && charset::Collate(FromQString(item(row)->text()), title) <= 0) ++row;
    auto* entry = new QListWidgetItem(ToQString(title));
    entry->setData(kNumberRole, static_cast<int>(number));
    insertItem(row, entry);
    return entry;
}

// The role stores a plain int. The cast back keeps 0xFFFF, the default workform's number, as 65535
// and not as -1.
std::uint16_t CWorkformListBox::NumberOf(const QListWidgetItem& item) {
    return static_cast<std::uint16_t>(item.data(kNumberRole).toInt());
}

// Returns the first match in row order, or null when no entry has the number.
QListWidgetItem* CWorkformListBox::FindNumber(std::uint16_t number) const {
    for (int row = 0; row < count(); ++row)
        if (NumberOf(*item(row)) == number) return item(row);
    return nullptr;
}

bool CWorkformListBox::IsBold(const QListWidgetItem& item) const {
    // Without a document no entry is bold.
    COutputStyleDoc* doc = m_page.GetDoc();
    if (doc == nullptr) return false;
    // The current workform and the state of the edit control go along because the text being typed
    // may not be in the document yet.
    return HasWorkformTemplate(*doc, NumberOf(item), m_page.GetCurrentWorkform(),
                               m_page.TemplateControl().GetTextLength() > 0);
}

// ---- COutputStyleView_Workform ------------------------------------------------------------

COutputStyleView_Workform::COutputStyleView_Workform()
    : CStyleTemplatePage(kDialogId, "Workforms", kTemplateId), m_pList(new CWorkformListBox(*this)) {
    setObjectName(QStringLiteral("Page%1").arg(kDialogId));
    AddControl(kListId, *m_pList);
    m_pList->setFixedWidth(180);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(m_pList);
    layout->addWidget(m_pTemplate, 1);
    // Runs for the mouse and the keyboard alike, and also for changes made by code; those places
    // block the list's signals when they do not want a switch.
    QObject::connect(m_pList, &QListWidget::itemSelectionChanged, m_pList, [this] { OnSelChange(); });
    // An edit can make the current template empty or give it its first text, and that changes how
    // its entry is painted.
    QObject::connect(m_pTemplate, &CStyledTextControl::ChangeDone, m_pList, [this] { m_pList->viewport()->update(); });
}

BOOL COutputStyleView_Workform::OnInitDialog() {
    m_pTemplate->SetDefaultFont(GetStyleDefaultFont().face, GetStyleDefaultFont().points);
    // Clearing and selecting would otherwise emit itemSelectionChanged, and OnSelChange would try
    // to save a template before any was loaded.
    const QSignalBlocker block(m_pList);
    m_pList->clear();
    const CWorkformList& list = GetWorkformList();
    // 0xFFFF is the number under which the default workform is listed. The pointer is kept because
    // the entries added next may push it to another row.
    QListWidgetItem* first = m_pList->AddEntry(list.GetDefault().GetTitle(), 0xFFFF);
    for (int i = 0; i < list.GetCount(); ++i) {
        const CWorkform& w = list.GetAt(i);
        m_pList->AddEntry(w.GetTitle(), static_cast<std::uint16_t>(w.GetID()));
    }
    // The "<Default>" workform is the one shown first, wherever it sorts.
    m_pList->setCurrentItem(first);
    CStylePage::OnInitDialog();
    return TRUE;
}

BOOL COutputStyleView_Workform::OnSetActive() {
    if (!CStylePage::OnSetActive()) return FALSE;
    // Entries are drawn from the document's present state, so this repaint is all the list needs
    // when the page comes back.
    m_pList->viewport()->update();
    return TRUE;
}

// The number is unsigned here but is looked up as a signed 16-bit id, so 0xFFFF becomes -1.
const CWorkform& COutputStyleView_Workform::CurrentWorkform() const { return GetWorkformList().FindByID(static_cast<std::int16_t>(m_nCurrent)); }

void COutputStyleView_Workform::DoDataExchange(CDataExchange& dx) {
    COutputStyleDoc* doc = GetDoc();
    // Leaving early counts as success, so without a document UpdateData has nothing that could
    // fail.
    if (doc == nullptr) return;
    TemplateFontScope font;
    PaigeTemplateControl control(*m_pTemplate);
    dx.PrepareCtrl(kTemplateId);
    if (dx.m_bSaveAndValidate) {
        // Saves under m_nCurrent, so that member must still name the old workform when a switch is
        // under way.
        const TemplateSave result = SaveWorkformTemplate(*doc, m_nCurrent, CurrentWorkform(), control);
        // A failed exchange makes UpdateData return false, and OnSelChange then puts the old
        // selection back.
        if (result == TemplateSave::kFailed) dx.Fail();
        if (result == TemplateSave::kStored) {
            // This page's view is passed as the sender, which by the MFC convention is left out of
            // the update, and the others reload. A template that was not stored causes no notice
            // at all.
            doc->UpdateAllViews(GetView(), kHintReloadWorkforms, nullptr);
            SendStyleChanged(*doc);
        }
        m_pList->viewport()->update();
        return;
    }
    LoadWorkformTemplate(*doc, m_nCurrent, CurrentWorkform(), control);
    m_pList->viewport()->update();
}

void COutputStyleView_Workform::OnSelChange() {
    QListWidgetItem* chosen = m_pList->currentItem();
    // The current item can be null, as in an empty list. Returning before the wait cursor is set
    // keeps its set and restore calls paired.
    if (chosen == nullptr) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The entry's own number: two entries of one title, or a one-letter
    // title, still name their own workforms.
    const std::uint16_t number = CWorkformListBox::NumberOf(*chosen);
    // Choosing the entry already shown neither saves nor reloads.
    if (number != m_nCurrent) {
        // The order matters: save the old template, change the number, then load the new one.
        // Going from 0xFFFF to 5, the text is stored under 0xFFFF before m_nCurrent becomes 5;
        // changed earlier, the old text would be saved as workform 5. If the save fails, the
        // number stays 0xFFFF and that entry is selected again.
        if (UpdateData(TRUE)) {
            m_nCurrent = number;
            UpdateData(FALSE);
            // The new template starts with the caret at its beginning and the view at the top, not
            // where the previous one was left.
            m_pTemplate->SetSel(0, 0, false);
            m_pTemplate->verticalScrollBar()->setValue(0);
        } else if (QListWidgetItem* back = m_pList->FindNumber(m_nCurrent)) {
            // Blocked so that putting the selection back does not call this method again.
            const QSignalBlocker block(m_pList);
            m_pList->setCurrentItem(back);
        }
    }
    QApplication::restoreOverrideCursor();
}

void COutputStyleView_Workform::Reload() {
    // A page that has not been initialized has nothing to refresh and is skipped.
    if (IsInitialized()) UpdateData(FALSE);
}

bool COutputStyleView_Workform::InsertFieldChoice(const CWorkform*& workform, bool& citationNumber) const {
    if (m_pList->currentItem() == nullptr) return false;
    // Points at the workform itself, not at a copy, so the caller must not delete it.
    workform = &CurrentWorkform();
    citationNumber = false;
    return true;
}

bool COutputStyleView_Workform::CanInsertFields() const { return m_pList->currentItem() != nullptr; }

bool COutputStyleView_Workform::RunFieldFormat(UINT command) {
    COutputStyleDoc* doc = GetDoc();
    // False covers a missing document as well as an edit that changed nothing, and in both cases
    // the list needs no repaint.
    if (doc == nullptr || !EditWorkformFieldFormat(this, *doc, m_nCurrent, FieldOfFormatCommand(command))) return false;
    m_pList->viewport()->update();
    return true;
}

// ---- COutputStyleView_Intext ------------------------------------------------------------------

COutputStyleView_Intext::COutputStyleView_Intext() : CStyleTemplatePage(kDialogId, "In-Text Citations", kTemplateId) {
    setObjectName(QStringLiteral("Page%1").arg(kDialogId));
    auto* left = new QWidget(this);
    auto* column = new QVBoxLayout(left);
    column->setContentsMargins(0, 0, 0, 0);
    auto* delimiters = new QGroupBox(QStringLiteral("Delimiters"), left);
    auto* d = new QGridLayout(delimiters);
    // The order of the entries is the order of the rows. MakeStyledControl registers each control,
    // so they need no AddControl call here.
    const std::pair<int, const char*> punctuation[] = {
        {kLeftDelimiterId, "&Left Delimiter:"}, {kRightDelimiterId, "&Right Delimiter:"}, {kSeparatorId, "&Citation Separator:"}};
    int row = 0;
    for (const auto& [id, label] : punctuation) {
        CPaigeEdit* edit = MakeStyledControl(id, false);
        auto* text = new QLabel(QString::fromLatin1(label), delimiters);
        text->setBuddy(edit);
        d->addWidget(text, row, 0);
        d->addWidget(edit, row, 1);
        ++row;
    }
    auto* numeric = new QGroupBox(QStringLiteral("Numeric Citations"), left);
    auto* n = new QGridLayout(numeric);
    m_pNumberRanges = new QCheckBox(QStringLiteral("&Use Number Ranges"), numeric);
    m_pNumberRanges->setObjectName(QString::number(kNumberRangesId));
    AddControl(kNumberRangesId, *m_pNumberRanges);
    WatchChanges(*m_pNumberRanges);
    CPaigeEdit* range = MakeStyledControl(kRangeSeparatorId, false);
    auto* rangeLabel = new QLabel(QStringLiteral("Range &Separator:"), numeric);
    rangeLabel->setBuddy(range);
    n->addWidget(m_pNumberRanges, 0, 0, 1, 2);
    n->addWidget(rangeLabel, 1, 0);
    n->addWidget(range, 1, 1);
    auto* full = new QGroupBox(QStringLiteral("Full Citations"), left);
    auto* f = new QGridLayout(full);
    // The position is stored directly as the sort order: choosing "Date (Ascending)" saves 2.
    // Reordering or inserting items would change the meaning of styles already saved.
    m_pSortOrder = MakeList(full, {"Citation Order", "Author/Date", "Date (Ascending)", "Date (Descending)"});
    m_pSortOrder->setObjectName(QString::number(kSortOrderId));
    AddControl(kSortOrderId, *m_pSortOrder);
    WatchChanges(*m_pSortOrder);
    auto* sortLabel = new QLabel(QStringLiteral("Sorted &By:"), full);
    sortLabel->setBuddy(m_pSortOrder);
    f->addWidget(sortLabel, 0, 0);
    f->addWidget(m_pSortOrder, 0, 1);
    column->addWidget(delimiters);
    column->addWidget(numeric);
    column->addWidget(full);
    column->addStretch(1);
    // The settings keep a fixed width, and the template takes all the remaining room through its
    // stretch of 1.
    left->setFixedWidth(260);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(left);
    layout->addWidget(m_pTemplate, 1);
}

BOOL COutputStyleView_Intext::OnInitDialog() {
    m_pTemplate->SetDefaultFont(GetStyleDefaultFont().face, GetStyleDefaultFont().points);
    CStylePage::OnInitDialog();
    m_pTemplate->setFocus(Qt::OtherFocusReason);
    // FALSE follows the dialog convention for a handler that has set the focus itself; TRUE would
    // let the framework choose the control.
    return FALSE;
}

void COutputStyleView_Intext::DoDataExchange(CDataExchange& dx) {
    COutputStyleDoc* doc = GetDoc();
    if (doc == nullptr) return;
    // This is the document's own section, not a copy. On saving, each value is in the document as
    // soon as its line has run, unlike on the layout page.
    CInTextSection& d = doc->m_inTextSection;
    // The punctuation first, in the exchange's previous default font.
    ExchangeStyledText(dx, kLeftDelimiterId, d.m_leftDelimiter, kMaxPunctuation);
    ExchangeStyledText(dx, kRightDelimiterId, d.m_rightDelimiter, kMaxPunctuation);
    ExchangeStyledText(dx, kSeparatorId, d.m_separator, kMaxPunctuation);
    ExchangeCheck(dx, *m_pNumberRanges, d.m_bNumberRanges);
    ExchangeStyledText(dx, kRangeSeparatorId, d.m_rangeSeparator, kMaxPunctuation);
    ExchangeIndex(dx, *m_pSortOrder, d.m_nSortOrder);
    // With nothing selected ExchangeIndex saves -1, which names no order, so citation order is
    // used in its place.
    if (dx.m_bSaveAndValidate && d.m_nSortOrder < 0) d.m_nSortOrder = CInTextSection::kCitationOrder;

    // The template font applies from here to the end of the method. Moved up, it would also become
    // the default font of the punctuation texts.
    TemplateFontScope font;
    PaigeTemplateControl control(*m_pTemplate);
    dx.PrepareCtrl(kTemplateId);
    if (dx.m_bSaveAndValidate) {
        const TemplateSave result = SaveInTextTemplate(*doc, control);
        if (result == TemplateSave::kFailed) dx.Fail();
        if (result == TemplateSave::kStored) {
            doc->UpdateAllViews(GetView(), kHintReloadInText, nullptr);
            SendStyleChanged(*doc);
        }
        return;
    }
    LoadInTextTemplate(*doc, control);
}

void COutputStyleView_Intext::Reload() {
    if (IsInitialized()) UpdateData(FALSE);
}

bool COutputStyleView_Intext::InsertFieldChoice(const CWorkform*& workform, bool& citationNumber) const {
    // Citations are not tied to one workform, so the default workform's fields are offered,
    // together with the citation number that the workform page leaves out. This page has no list,
    // so the answer is always yes.
    workform = &GetWorkformList().GetDefault();
    citationNumber = true;
    return true;
}

bool COutputStyleView_Intext::RunFieldFormat(UINT command) {
    COutputStyleDoc* doc = GetDoc();
    return doc != nullptr && EditInTextFieldFormat(this, *doc, FieldOfFormatCommand(command));
}

// ---- COutputStyleLayoutView ----------------------------------------------------------------------

COutputStyleLayoutView::COutputStyleLayoutView() : CStylePage(kDialogId, "Reference List") {
    setObjectName(QStringLiteral("Page%1").arg(kDialogId));
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(8, 8, 8, 8);
    // The title may run over several lines, so it is made as a multi-line control, though only 48
    // pixels of it show.
    CPaigeEdit* title = MakeStyledControl(kTitleId, true);
    title->setFixedHeight(48);
    auto* titleLabel = new QLabel(QStringLiteral("Reference List &Title:"), this);
    titleLabel->setBuddy(title);
    grid->addWidget(titleLabel, 0, 0);
    grid->addWidget(title, 0, 1, 1, 3);

    m_pOrder = MakeList(this, {"Author/Title/Date", "Author/Date/Title", "Author-Title/Title/Date", "Title/Date",
                               "Date/Author/Title", "Call Number/Author/Title", "Record Number", "Custom"});
    auto* orderLabel = new QLabel(QStringLiteral("R&eference List Order:"), this);
    orderLabel->setBuddy(m_pOrder);
    // Qt makes radio buttons with the same parent exclusive. Both belong to the page and no others
    // do, so no button group is needed; moving one into a group box would let both be checked.
    m_pAscending = new QRadioButton(QStringLiteral("&Ascending"), this);
    m_pDescending = new QRadioButton(QStringLiteral("&Descending"), this);
    grid->addWidget(orderLabel, 1, 0);
    grid->addWidget(m_pOrder, 1, 1);
    grid->addWidget(m_pAscending, 1, 2);
    grid->addWidget(m_pDescending, 1, 3);

    auto* numbering = new QGroupBox(QStringLiteral("Numbering"), this);
    auto* n = new QGridLayout(numbering);
    m_pNumbering = new QCheckBox(QStringLiteral("&Number References, Beginning With:"), numbering);
    auto* start = new QLineEdit(numbering);
    // The validator only limits what can be typed, to five digits. The real range is checked on
    // saving: 40000 can be entered but then brings up the message for 1 to 32767.
    start->setValidator(new QIntValidator(0, 99999, start));
    start->setMaxLength(5);
    CPaigeEdit* prefix = MakeStyledControl(kPrefixId, false);
    CPaigeEdit* suffix = MakeStyledControl(kSuffixId, false);
    m_pAlignment = MakeList(numbering, {"Left", "Right", "None"});
    n->addWidget(m_pNumbering, 0, 0, 1, 2);
    n->addWidget(start, 0, 2);
    n->addWidget(BuddyLabel("Prefi&x:", prefix, numbering), 1, 0);
    n->addWidget(prefix, 1, 1, 1, 2);
    n->addWidget(BuddyLabel("S&uffix:", suffix, numbering), 2, 0);
    n->addWidget(suffix, 2, 1, 1, 2);
    n->addWidget(BuddyLabel("Align&ment:", m_pAlignment, numbering), 3, 0);
    n->addWidget(m_pAlignment, 3, 1, 1, 2);
    grid->addWidget(numbering, 2, 0, 1, 2);

    auto* indentation = new QGroupBox(QStringLiteral("Indentation"), this);
    auto* i = new QGridLayout(indentation);
    auto* first = new QLineEdit(indentation);
    auto* hanging = new QLineEdit(indentation);
    i->addWidget(BuddyLabel("&First Line:", first, indentation), 0, 0);
    i->addWidget(first, 0, 1);
    i->addWidget(BuddyLabel("&Hanging:", hanging, indentation), 1, 0);
    i->addWidget(hanging, 1, 1);
    auto* spacing = new QGroupBox(QStringLiteral("Spacing"), this);
    auto* s = new QGridLayout(spacing);
    m_pLineSpacing = MakeList(spacing, {"Single", "1.5 Lines", "Double"});
    // Positions are stored here too, and they do not match the line spacing list: "Double" is 2
    // there but 3 here, because this list begins with "None".
    m_pSpaceAfter = MakeList(spacing, {"None", "Single", "1.5 Lines", "Double", "Page Break"});
    s->addWidget(BuddyLabel("&Line Spacing:", m_pLineSpacing, spacing), 0, 0);
    s->addWidget(m_pLineSpacing, 0, 1);
    s->addWidget(BuddyLabel("&Space After:", m_pSpaceAfter, spacing), 1, 0);
    s->addWidget(m_pSpaceAfter, 1, 1);
    auto* right = new QVBoxLayout;
    right->addWidget(indentation);
    right->addWidget(spacing);
    // Stands in row 2 beside the numbering box, which takes columns 0 and 1, and fills the two
    // columns under the radio buttons.
    grid->addLayout(right, 2, 2, 1, 2);
    grid->setRowStretch(3, 1);

    const std::pair<int, QWidget*> controls[] = {
        {kOrderId, m_pOrder},         {kAscendingId, m_pAscending},      {kDescendingId, m_pDescending},
        {kNumberingId, m_pNumbering}, {kStartId, start},                 {kAlignmentId, m_pAlignment},
        {kFirstIndentId, first},      {kHangingIndentId, hanging},       {kLineSpacingId, m_pLineSpacing},
        {kSpaceAfterId, m_pSpaceAfter},
    };
    // Gives each plain control its object name, its id for the exchange and its modified signal in
    // one place. The title, prefix and suffix are absent because MakeStyledControl has done this
    // for them; a new plain control belongs in the table.
    for (const auto& [id, widget] : controls) {
        widget->setObjectName(QString::number(id));
        AddControl(id, *widget);
        WatchChanges(*widget);
    }
}

void COutputStyleLayoutView::DoDataExchange(CDataExchange& dx) {
    COutputStyleDoc* doc = GetDoc();
    if (doc == nullptr) return;
    CRefListSettings& L = doc->m_refListSettings;
    // The exchange runs on members of the page, filled from the document on loading and copied
    // back at the very end of a save. Settings are thus written only after every range check has
    // run.
    if (!dx.m_bSaveAndValidate) {
        m_title = L.m_title;
        m_nOrder = L.m_nOrder;
        // The stored flag and the radio position run opposite ways: ascending is 1 in the style
        // but choice 0 here. Any stored value other than 1 shows as descending.
        m_nAscendingChoice = L.m_bAscending == 1 ? 0 : 1;
        m_bNumbering = L.m_bNumbering;
        m_nStart = L.m_nStart;
        m_prefix = L.m_prefix;
        m_suffix = L.m_suffix;
        m_nAlignment = L.m_nAlignment;
        m_nFirstIndent = L.m_nFirstIndent;
        m_nHangingIndent = L.m_nHangingIndent;
        m_nLineSpacing = L.m_nLineSpacing;
        m_nSpaceAfter = L.m_nSpaceAfter;
    }
    // The title is read back only when it was edited, so a style saved
    // unchanged keeps its title's runs as stored.
    dx.PrepareCtrl(kTitleId);
    auto* title = GetDlgItemAs<CPaigeEdit>(kTitleId);
    // Loading always fills the title. On a save without edits this block is skipped, and m_title
    // still holds what the last load or save left there.
    if (!dx.m_bSaveAndValidate || (title != nullptr && title->GetModify())) {
        CStyledString local = m_title;
        DDX_StyledText(dx, kTitleId, local);
        if (dx.m_bSaveAndValidate) {
            DDV_MaxChars(dx, local.GetText(), kMaxTitle);
            m_title = local;
        }
    }
    dx.PrepareCtrl(kOrderId);
    // This list goes through its own exchange routine, which gets the direction as a flag and not
    // the exchange object, so the control is prepared separately just before.
    DDX_SortOrder(dx.m_bSaveAndValidate, *m_pOrder, m_nOrder);
    dx.PrepareCtrl(kAscendingId);
    // Neither button checked gives -1, which is written to the style below as not ascending.
    if (dx.m_bSaveAndValidate)
        m_nAscendingChoice = m_pAscending->isChecked() ? 0 : (m_pDescending->isChecked() ? 1 : -1);
    else
        (m_nAscendingChoice == 0 ? m_pAscending : m_pDescending)->setChecked(true);
    ExchangeCheck(dx, *m_pNumbering, m_bNumbering);
    ExchangeBoundedInt(dx, kStartId, m_nStart, 1, 32767);
    ExchangeStyledText(dx, kPrefixId, m_prefix, kMaxPunctuation);
    ExchangeStyledText(dx, kSuffixId, m_suffix, kMaxPunctuation);
    ExchangeIndex(dx, *m_pAlignment, m_nAlignment);
    DDX_Twips(dx, kFirstIndentId, m_nFirstIndent);
    // A twip is 1/1440 inch, so 11520 is 8 inches. The first line indent cannot be negative, while
    // the hanging indent may go 8 inches either way.
    DDV_MinMaxTwips(dx, m_nFirstIndent, 0, 11520);
    DDX_Twips(dx, kHangingIndentId, m_nHangingIndent);
    DDV_MinMaxTwips(dx, m_nHangingIndent, -11520, 11520);
    ExchangeIndex(dx, *m_pLineSpacing, m_nLineSpacing);
    ExchangeIndex(dx, *m_pSpaceAfter, m_nSpaceAfter);
    if (!dx.m_bSaveAndValidate) {
        // Filling the control is not an edit. With the flag left set, the next save would read the
        // title back although the user had not touched it.
        if (title != nullptr) title->SetModify(false);
        return;
    }
    // The title has now been taken over, so later saves leave it alone until it is edited again.
    if (title != nullptr) title->SetModify(false);
    L.m_title = m_title;
    L.m_nOrder = m_nOrder;
    // Turns the radio position back into the flag: 0 becomes 1, and 1 or -1 becomes 0.
    L.m_bAscending = m_nAscendingChoice == 0 ? 1 : 0;
    L.m_bNumbering = m_bNumbering;
    L.m_nStart = m_nStart;
    L.m_prefix = m_prefix;
    L.m_suffix = m_suffix;
    L.m_nAlignment = m_nAlignment;
    L.m_nFirstIndent = m_nFirstIndent;
    L.m_nHangingIndent = m_nHangingIndent;
    L.m_nLineSpacing = m_nLineSpacing;
    L.m_nSpaceAfter = m_nSpaceAfter;
}

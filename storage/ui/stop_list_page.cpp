/*
 * Edits two stop lists through one list box, with m_nShown telling which member list the box
 * stands for at the moment. Each change reads the box's items, alters that copy, stores it through
 * Shown() and rebuilds the box with FillList, so box and member agree again afterwards. The list
 * not shown lives only in its member, which is why switching must store the box before m_nShown
 * changes.
 */
#include "storage/ui/stop_list_page.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/core/string_resource.h"
#include "platform/core/ui_services.h"
#include "platform/core/utf8.h"
#include "storage/value/stop_list.h"
#include "storage/ui/edit_stop_list_term_dlg.h"

namespace {
QString ToQ(const CString& text) { return QString::fromUtf8(ToUtf8(text).c_str()); }
CString FromQ(const QString& text) { return FromUtf8(text.toUtf8().toStdString()); }

constexpr UINT kMsgConfirmDelete = 5131;
constexpr UINT kCaptionNewTerm = 5321;
}  // namespace

CStopListPage::CStopListPage() : CPropertyPage(IDD, "Stop Lists") {
    m_which = new QComboBox(this);
    m_which->addItem(QStringLiteral("Author"));
    m_which->addItem(QStringLiteral("Generic"));
    m_list = new QListWidget(this);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_add = new QPushButton(QStringLiteral("&Add"), this);
    m_edit = new QPushButton(QStringLiteral("&Edit"), this);
    m_delete = new QPushButton(QStringLiteral("&Delete"), this);
    AddControl(IDC_WHICH, *m_which);
    AddControl(IDC_LIST, *m_list);
    AddControl(IDC_ADD, *m_add);
    AddControl(IDC_EDIT, *m_edit);
    AddControl(IDC_DELETE, *m_delete);

    auto* label = new QLabel(QStringLiteral("Stop &List:"), this);
    label->setBuddy(m_which);
    auto* top = new QHBoxLayout;
    top->addWidget(label);
    top->addWidget(m_which, 1);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(m_add);
    buttons->addWidget(m_edit);
    buttons->addWidget(m_delete);
    buttons->addStretch(1);
    auto* middle = new QHBoxLayout;
    middle->addWidget(m_list, 1);
    middle->addLayout(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(middle);

    m_runTermDialog = [](CEditStopListTermDlg& dlg) { return dlg.exec() == QDialog::Accepted; };
    // activated fires for the user's choice only, so the setCurrentIndex calls elsewhere do not
    // lead back into OnSelectList.
    connect(m_which, qOverload<int>(&QComboBox::activated), this, [this](int which) { OnSelectList(which); });
    connect(m_add, &QPushButton::clicked, this, [this]() { OnAdd(); });
    connect(m_edit, &QPushButton::clicked, this, [this]() { OnEdit(); });
    connect(m_delete, &QPushButton::clicked, this, [this]() { OnDelete(); });
    connect(m_list, &QListWidget::itemDoubleClicked, this, [this]() { OnEdit(); });
    connect(m_list, &QListWidget::currentRowChanged, this, [this]() { UpdateButtons(); });
    connect(m_list, &QListWidget::itemSelectionChanged, this, [this]() { UpdateButtons(); });
}

BOOL CStopListPage::OnInitDialog() {
    // Must be set before the base call, because DoDataExchange picks its list through Shown().
    m_nShown = kGenericList;
    // Both lists are sorted up front, since OnEdit finds the place for a term by scanning a list
    // that is already in order.
    SortStopList(m_authorList);
    SortStopList(m_genericList);
    m_which->setCurrentIndex(kGenericList);
    BOOL result = CPropertyPage::OnInitDialog();
    FillList(m_list->count() > 0 ? 0 : -1);
    return result;
}

void CStopListPage::DoDataExchange(CDataExchange& dx) {
    // The list box is bound to the list shown.
    if (dx.m_bSaveAndValidate) {
        Shown() = dx.m_pControls->GetListItems(IDC_LIST);
        return;
    }
    // The current row is read before FillList clears the box, so a reload keeps the selection
    // where it can.
    FillList(m_list->currentRow());
}

// Rebuilds the box and limits the selection to the rows that exist. After deleting row 4 of five
// entries, select is 4 and the count 4, so row 3 is chosen; with an empty list, select 0 becomes
// -1.
void CStopListPage::FillList(int select) {
    const CStringArray& shown = Shown();
    m_list->clear();
    for (const CString& entry : shown) m_list->addItem(ToQ(entry));
    if (select >= m_list->count())
        select = m_list->count() - 1;
    m_list->setCurrentRow(select);
    if (select < 0)
        m_list->clearSelection();
    // If the current row was -1 and stays so, no row signal comes, so the buttons are updated
    // explicitly.
    UpdateButtons();
}

void CStopListPage::UpdateButtons() {
    // A row can be current without being selected, so both are checked.
    const bool selected = m_list->currentRow() >= 0 && !m_list->selectedItems().isEmpty();
    m_add->setEnabled(!m_bReadOnly);
    m_edit->setEnabled(!m_bReadOnly && selected);
    m_delete->setEnabled(!m_bReadOnly && selected);
}

void CStopListPage::OnSelectList(int which) {
    if (which != kAuthorList && which != kGenericList)
        return;
    // Has to precede the change of m_nShown; afterwards Shown() would name the other list and the
    // old items would overwrite it.
    Shown() = GetListItems(IDC_LIST);
    m_nShown = which;
    m_which->setCurrentIndex(which);
    FillList(m_list->count() > 0 ? 0 : -1);
}

void CStopListPage::AddTerm(const CString& term) {
    CStringArray items = GetListItems(IDC_LIST);
    // The returned position serves as the row to select, so it must refer to the list after the
    // insertion.
    int at = AddStopListEntry(items, term);
    Shown() = items;
    FillList(at);
}

void CStopListPage::OnAdd() {
    if (m_bReadOnly)
        return;
    CEditStopListTermDlg dlg(this);
    dlg.m_strCaption = LoadStringResource(kCaptionNewTerm);
    if (!m_runTermDialog(dlg))
        return;
    AddTerm(dlg.m_strTerm);
    SetModified();
}

void CStopListPage::OnEdit() {
    const int row = m_list->currentRow();
    // A double click comes here whatever the state of the Edit button, so the read-only check is
    // repeated.
    if (m_bReadOnly || row < 0)
        return;
    CEditStopListTermDlg dlg(this);
    dlg.m_strTerm = FromQ(m_list->item(row)->text());
    if (!m_runTermDialog(dlg))
        return;
    // The old entry goes; the new text is added as typed. An entry that
    // already held the new word stays beside it.
    CStringArray items = GetListItems(IDC_LIST);
    // The old entry is removed before the search, so the position found below already fits the
    // shortened list.
    items.erase(items.begin() + row);
    // m_runTermDialog can be replaced, so the length limit is applied here as well as in the
    // dialog.
    CString term = dlg.m_strTerm.substr(0, kStopListTermMax);
    // An empty term amounts to deleting the entry, and the selection moves to the one that
    // followed it.
    if (term.empty()) {
        Shown() = items;
        FillList(row);
    } else {
        // At its place in the order, without removing an equal entry.
        std::size_t at = 0;
        while (at < items.size() && CompareStopListOrder(items[at], term) <= 0) ++at;
        // The scan passes equal entries too, so the term lands behind them. Changing "of" to
        // "then" in "and", "of", "the" leaves "and", "the", and the term goes in at index 2.
        items.insert(items.begin() + static_cast<long>(at), term);
        Shown() = items;
        FillList(static_cast<int>(at));
    }
    SetModified();
}

void CStopListPage::OnDelete() {
    const int row = m_list->currentRow();
    if (m_bReadOnly || row < 0)
        return;
    CString entry = FromQ(m_list->item(row)->text());
    // Only an explicit Yes deletes; any other result leaves the list untouched.
    if (AfxMessageBox(FormatMessageId(kMsgConfirmDelete, entry), MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    CStringArray items = GetListItems(IDC_LIST);
    items.erase(items.begin() + row);
    Shown() = items;
    FillList(row);  // the entry now at its place, or the new last one
    SetModified();
}

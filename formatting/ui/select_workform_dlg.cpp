/*
 * Offers the workforms in a drop-down and hands back the chosen one as a title and number. The
 * constructor fills the list from a sorted snapshot and stores each number as item data, so a
 * row's position carries no meaning. DoDataExchange later reads both values from the current row
 * into the public members, and the run function copies them out once DoModal has returned IDOK.
 */
#include "formatting/ui/select_workform_dlg.h"

#include <QComboBox>
#include <QLabel>
#include <QVBoxLayout>
#include <algorithm>
#include <vector>

#include "framework/ui/qt_text.h"
#include "platform/core/charset.h"
#include "platform/core/ui_services.h"
#include "storage/db/workform.h"

namespace {

struct Entry {
    CString title;
    std::int16_t number;
};

// Every workform of the program's list, in the order the sorted list shows
// them (the program's collation; equal titles keep their list order).
std::vector<Entry> SortedWorkforms() {
    const CWorkformList& list = GetWorkformList();
    std::vector<Entry> entries;
    for (int i = 0; i < list.GetCount(); ++i) entries.push_back({list.GetAt(i).GetTitle(), list.GetAt(i).GetID()});
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry& a, const Entry& b) { return charset::Collate(a.title, b.title) < 0; });
    return entries;
}

}  // namespace

CSelectWorkformDlg::CSelectWorkformDlg(QWidget* parent)
    : CFormatDialog(kDialogId, "Select Workform", parent), m_list(new QComboBox(&Body())) {
    m_list->setObjectName(QString::number(kListId));
    m_list->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    Body().AddControl(kListId, *m_list);
    for (const Entry& entry : SortedWorkforms()) m_list->addItem(ToQString(entry.title), int{entry.number});
    // An empty workform list leaves no row selected, which DoDataExchange turns into an empty
    // title and number -1.
    m_list->setCurrentIndex(m_list->count() > 0 ? 0 : -1);
    auto* layout = new QVBoxLayout(&Body());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(FormatLabel(Body(), "&Select a Workform for this Style:", m_list));
    layout->addWidget(m_list);
    AddHelpButton();
}

void CSelectWorkformDlg::DoDataExchange(CDataExchange& dx) {
    // Only the saving direction does work, because the constructor has already filled the list.
    if (!dx.m_bSaveAndValidate) return;
    const int index = m_list->currentIndex();
    if (index < 0) {
        m_strTitle.clear();
        m_nWorkform = -1;
        return;
    }
    // The entry's own number: the title is not looked up again.
    m_strTitle = FromQString(m_list->itemText(index));
    m_nWorkform = static_cast<std::int16_t>(m_list->itemData(index).toInt());
}

bool RunSelectWorkformDialog(QWidget* parent, CString& title, std::int16_t& workform) {
    CSelectWorkformDlg dialog(parent);
    // OK with an empty title counts as Cancel, which covers the empty list; title and workform
    // then keep the caller's values.
    if (dialog.DoModal() != IDOK || dialog.m_strTitle.empty()) return false;
    title = dialog.m_strTitle;
    workform = dialog.m_nWorkform;
    return true;
}

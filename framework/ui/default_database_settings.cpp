/*
 * Edits the default database settings in one modal property sheet. The stored settings are copied
 * into the pages first, the sheet runs, and the pages are copied back to the settings only when it
 * ends with IDOK. The custom sort pages come from a maker registered through SetCustomSortPages;
 * with none registered the sheet simply lacks those tabs.
 */
#include "framework/ui/default_database_settings.h"

#include <QTabWidget>

#include "base/option_settings.h"
#include "framework/ui/record_numbers_page.h"
#include "platform/core/ui_services.h"
#include "platform/ui/property_sheet.h"
#include "storage/db/dupe_criteria.h"
#include "storage/ui/duplicates_page.h"
#include "storage/ui/stop_list_page.h"

namespace {
constexpr UINT kDefaultDatabaseSettingsCaption = 5322;
ICustomSortPages* g_customSortPages = nullptr;
}  // namespace

namespace ui {
ICustomSortPages* CustomSortPages() { return g_customSortPages; }
// Returns the maker it replaces, so that a caller can put it back later. Only the pointer is kept:
// the maker must outlive its registration, and nullptr clears it.
ICustomSortPages* SetCustomSortPages(ICustomSortPages* impl) {
    ICustomSortPages* previous = g_customSortPages;
    g_customSortPages = impl;
    return previous;
}
}  // namespace ui

int RunDefaultDatabaseSettings(QWidget* parent,
                               const std::function<int(CPropertySheet&, CDefaultDatabaseSettingsPages&)>& drive) {
    CRecordNumbersPage numbers;
    numbers.m_nStart = g_StartingRecordNumber.Get();
    numbers.m_nIncrement = g_RecordNumberIncrement.Get();
    CDuplicatesPage duplicates;
    duplicates.SetCriteria(GetDupeDetectionSetting().Get());
    duplicates.m_bDiscard = g_DiscardDuplicates.Get() != 0 ? TRUE : FALSE;
    duplicates.m_bWarn = g_WarnDuplicates.Get() != 0 ? TRUE : FALSE;
    const DBSortSpec storedSort = GetCustomSortSetting().Get();
    ICustomSortPages* sortMaker = ui::CustomSortPages();
    // Owns the sort pages; declared before the sheet, it is destroyed after it, so the sheet's
    // page pointers stay valid.
    std::vector<std::unique_ptr<CPropertyPage>> sortPages;
    if (sortMaker != nullptr) sortPages = sortMaker->MakePages(storedSort);
    CStopListPage stopLists;
    stopLists.m_authorList = g_AuthorStopList.Get();
    stopLists.m_genericList = g_GenericStopList.Get();

    CPropertySheet sheet(kDefaultDatabaseSettingsCaption, parent);
    sheet.ShowApplyButton(false);
    // Five tabs: the sheet is as wide as their captions, with no scrolling.
    sheet.GetTabControl().setUsesScrollButtons(false);
    sheet.AddPage(&numbers);
    sheet.AddPage(&duplicates);
    for (const auto& page : sortPages) sheet.AddPage(page.get());
    sheet.AddPage(&stopLists);
    CDefaultDatabaseSettingsPages pages{numbers, duplicates, stopLists, {}};
    for (const auto& page : sortPages) pages.sortPages.push_back(page.get());
    const int result =
        drive ? sheet.DoModalOr([&](CPropertySheet& s) { return drive(s, pages); }) : sheet.DoModal();
    // Any other result leaves before the first write, so a cancelled sheet changes no setting.
    if (result != IDOK) return result;

    g_StartingRecordNumber.Set(numbers.m_nStart);
    g_RecordNumberIncrement.Set(numbers.m_nIncrement);
    GetDupeDetectionSetting().Write(duplicates.GetCriteria());
    g_DiscardDuplicates.Set(duplicates.m_bDiscard ? 1 : 0);
    g_WarnDuplicates.Set(duplicates.m_bWarn ? 1 : 0);
    // Starts from the sort read at the beginning, so without a maker the same value is written
    // back.
    DBSortSpec sort = storedSort;
    if (sortMaker != nullptr) sortMaker->ReadPages(sortPages, sort);
    GetCustomSortSetting().Write(sort);
    g_AuthorStopList.Write(stopLists.m_authorList);
    g_GenericStopList.Write(stopLists.m_genericList);
    return result;
}

/*
 * Runs the two configuration sheets and connects them to the commands that ask for them. Each run
 * copies the caller's choice into pages, shows the sheet and copies the pages back only after
 * IDOK, so a cancelled sheet leaves the choice as it was. InstallDatabaseSheets wraps both runs in
 * prompts that receive a document but work on the choice alone.
 */
#include "records/ui/database_sheets.h"

#include <QApplication>

#include "records/ui/custom_sort_pages.h"
#include "storage/db/duplicate_index.h"
#include "storage/ui/duplicates_page.h"
#include "storage/ui/stop_list_page.h"

namespace {

// An empty exec means a normal modal run; otherwise exec drives the sheet and supplies the result.
int Run(CPropertySheet& sheet, const SheetExec& exec) { return exec ? sheet.DoModalOr(exec) : sheet.DoModal(); }

}  // namespace

bool RunConfigureSortsSheet(ConfigureSortsChoice& choice, QWidget* parent, const SheetExec& exec) {
    // The pages are locals declared before the sheet, which gets their addresses. They are
    // therefore destroyed after it and can still be read once it has closed.
    CCustomSortPage keys;
    CCustomSortOptionsPage options;
    CStopListPage stops;
    keys.SetSortKeys(choice.customSort);
    options.SetSortOptions(choice.customSort);
    stops.m_authorList = choice.authorStops;
    stops.m_genericList = choice.genericStops;
    stops.m_bReadOnly = choice.readOnly ? TRUE : FALSE;
    CPropertySheet sheet(kCaptionConfigureSorts, parent);
    sheet.ShowApplyButton(false);
    sheet.AddPage(&keys);
    sheet.AddPage(&options);
    sheet.AddPage(&stops);
    if (Run(sheet, exec) != IDOK)
        return false;
    // Keys first, then the options, into one new definition.
    DBSortIndex custom;
    keys.GetSortKeys(custom);
    options.GetSortOptions(custom);
    // The choice holds a sort specification, so the new index serves only to collect the values of
    // both pages.
    choice.customSort = custom.GetSortSpec();
    choice.authorStops = stops.m_authorList;
    choice.genericStops = stops.m_genericList;
    return true;
}

bool RunConfigureDuplicatesSheet(ConfigureDuplicatesChoice& choice, QWidget* parent, const SheetExec& exec) {
    CDuplicatesPage page;
    page.SetCriteria(choice.criteria);
    page.m_bDiscard = choice.discard;
    page.m_bWarn = choice.warn;
    CPropertySheet sheet(kCaptionConfigureDuplicates, parent);
    sheet.ShowApplyButton(false);
    sheet.AddPage(&page);
    if (Run(sheet, exec) != IDOK)
        return false;
    choice.criteria = page.GetCriteria();
    choice.discard = page.m_bDiscard;
    choice.warn = page.m_bWarn;
    return true;
}

void InstallDatabaseSheets(SheetExec exec) {
    // exec is captured by value because the parameter is gone when the prompt runs. The active
    // window is looked up at each prompt, and is null when no window of the application is active.
    SetConfigureSortsPrompt([exec](DBDocument&, ConfigureSortsChoice& choice) {
        return RunConfigureSortsSheet(choice, QApplication::activeWindow(), exec);
    });
    SetConfigureDuplicatesPrompt([exec](DBDocument&, ConfigureDuplicatesChoice& choice) {
        return RunConfigureDuplicatesSheet(choice, QApplication::activeWindow(), exec);
    });
}

#pragma once
// The configuration sheets of a database document:
//   Configure Sorts (string 5220, no Apply): CCustomSortPage and
//     CCustomSortOptionsPage on the custom sort, then CStopListPage on the
//     Author and Generic stop lists (read-only for a read-only database);
//   Configure Duplicates (string 5228, no Apply): CDuplicatesPage on the
//     duplicate criteria with the "Warn Duplicates" and "Discard
//     Duplicates" boxes.
// Each fills its pages from a choice (records/configure_sorts.h,
// records/configure_duplicates.h) and reads the choice back on OK;
// InstallDatabaseSheets makes them the prompts of the two commands.
//
// exec (tests) replaces the modal run: it gets the sheet shown without a
// modal loop and returns IDOK or IDCANCEL after driving it.

#include <functional>

#include "platform/ui/property_sheet.h"
#include "records/configure_duplicates.h"
#include "records/configure_sorts.h"

using SheetExec = std::function<int(CPropertySheet&)>;

bool RunConfigureSortsSheet(ConfigureSortsChoice& choice, QWidget* parent, const SheetExec& exec = {});
bool RunConfigureDuplicatesSheet(ConfigureDuplicatesChoice& choice, QWidget* parent, const SheetExec& exec = {});

void InstallDatabaseSheets(SheetExec exec = {});

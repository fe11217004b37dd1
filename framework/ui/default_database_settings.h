#pragma once
// The "Default Database Settings" sheet (5322, no Apply button) of the
// General page's Edit Defaults: the values new databases take. Pages in
// order: Record Numbers (CRecordNumbersPage), Duplicate Detection
// (CDuplicatesPage), the custom sort's keys and options (the two pages the
// installed ICustomSortPages makes; none while nothing is installed) and
// Stop Lists (CStopListPage), each filled from the settings of "Database
// Settings".
//
// Cancel changes nothing. OK, in this order: "Starting Record Number" and
// "Record Number Increment" (integers, written only when changed); the
// duplicate criteria as the binary "Duplicate Detection"; "Discard
// Duplicates" and "Warn Duplicates" (written only when changed); the custom
// sort definition as the binary "Custom Sort" (the stored definition with
// what the sort pages hold; as stored when there are no sort pages); the
// author and generic stop lists as the binary "Author Stop List" and
// "Generic Stop List". The four binary values are written at every OK,
// changed or not. Open databases keep their own values.

#include <functional>
#include <memory>
#include <vector>

#include "storage/db/sort_index_def.h"

class CPropertyPage;
class CPropertySheet;
class CRecordNumbersPage;
class CDuplicatesPage;
class CStopListPage;
class QWidget;

// The custom sort's two pages, from the layer that owns them.
class ICustomSortPages {
public:
    virtual ~ICustomSortPages() = default;
    // The pages (keys, then options) loaded from spec.
    virtual std::vector<std::unique_ptr<CPropertyPage>> MakePages(const DBSortSpec& spec) = 0;
    // Puts what pages (as MakePages made them) hold into spec.
    virtual void ReadPages(const std::vector<std::unique_ptr<CPropertyPage>>& pages, DBSortSpec& spec) = 0;
};

namespace ui {
// The installed pages (nullptr: the sheet has no sort pages).
ICustomSortPages* CustomSortPages();
ICustomSortPages* SetCustomSortPages(ICustomSortPages* impl);
}  // namespace ui

// What a test's drive is given: the sheet and the pages it holds.
struct CDefaultDatabaseSettingsPages {
    CRecordNumbersPage& numbers;
    CDuplicatesPage& duplicates;
    CStopListPage& stopLists;
    std::vector<CPropertyPage*> sortPages;
};

// Runs the sheet over parent; drive (tests) runs in place of the modal
// loop and returns the result. IDOK or IDCANCEL.
int RunDefaultDatabaseSettings(
    QWidget* parent, const std::function<int(CPropertySheet&, CDefaultDatabaseSettingsPages&)>& drive = {});

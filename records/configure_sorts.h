#pragma once
// Configure Sorts (command 33217) of a database document, apart from its
// window: the sheet (caption 5220 "Configure Sorts", no Apply) shows the
// custom sort of slot 7 on its two sort pages and copies of the database's
// Author and Generic stop lists on its stop list page; the window layer
// installs it as the prompt. What OK then does:
//
//   custom sort  slot 7  stop lists  question 5200   then
//   changed      built   changed
//   no           -       no          -               nothing
//   yes          no      no          -               definition into slot 7
//   yes          no      yes         asked           definition into slot 7
//                                                    first (Cancel keeps it);
//                                                    OK: lists replaced, key
//                                                    file rebuilt (5151)
//   no           -       yes         asked           OK: lists replaced, key
//                                                    file rebuilt (5151)
//   yes          yes     no          asked           OK: slot 7 emptied, the
//                                                    definition copied, slot 7
//                                                    built again (5150)
//   yes          yes     yes         asked           OK: lists replaced,
//                                                    definition copied, key
//                                                    file rebuilt (5151)
//
// Cancel at 5200 leaves the stop lists and a built slot 7 as they were.
// After a build or rebuild (also one that failed or was cancelled, which
// puts the database back to its last commit, stop lists and slot 7
// included) the current sort falls back to slot 0 when its slot is no longer
// built, and the views and open records get hint 0x8007 and, because every
// key of the rebuilt trees moved, hint 0x8000 so that lists read their rows
// again.
//
// Stop lists are compared as the page shows them: entry by entry, case-
// sensitive, both in the page's order (alphabetical without regard to
// case), so that a list stored in another order (the default generic list
// is) does not count as changed when the user changed nothing.

#include <functional>

#include "platform/core/types.h"
#include "storage/db/sort_index_def.h"

class DBDocument;

// What the sheet edits.
struct ConfigureSortsChoice {
    DBSortSpec customSort;      // the two sort pages (keys, then options)
    CStringArray authorStops;   // the stop list page
    CStringArray genericStops;
    bool readOnly = false;      // the stop lists cannot be changed
};

// The custom sort slot, the question and the captions.
inline constexpr int kCustomSortSlot = 7;
inline constexpr UINT kCaptionConfigureSorts = 5220;
inline constexpr UINT kMsgUpdateSorts = 5200;
inline constexpr UINT kCaptionUpdatingDatabase = 5151;

// Shows the sheet on choice; true (choice read back) on OK.
using ConfigureSortsPrompt = std::function<bool(DBDocument& doc, ConfigureSortsChoice& choice)>;
// Installs the prompt; returns the one installed before. Without one the
// command does nothing.
ConfigureSortsPrompt SetConfigureSortsPrompt(ConfigureSortsPrompt prompt);

// The sheet's starting values: slot 7's definition, the database's lists,
// the document's read-only state.
ConfigureSortsChoice MakeConfigureSortsChoice(DBDocument& doc);
// What OK does with choice (the table above).
void ApplyConfigureSorts(DBDocument& doc, const ConfigureSortsChoice& choice);
// The command: the sheet, then ApplyConfigureSorts on OK. Failures are
// shown.
void RunConfigureSorts(DBDocument& doc);

// The page's list equals the database's list (see the top of this file).
bool IsSameStopList(const CStringArray& shown, const CStringArray& stored);

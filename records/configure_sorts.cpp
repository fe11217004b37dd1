#include "records/configure_sorts.h"

#include <utility>

#include "platform/core/app_core.h"
#include "platform/core/report.h"
#include "platform/core/ui_services.h"
#include "records/db_document.h"
#include "storage/db/db_record.h"
#include "storage/value/stop_list.h"

namespace {

ConfigureSortsPrompt& InstalledPrompt() {
    static ConfigureSortsPrompt prompt;
    return prompt;
}

// Commits a change that asks for no rebuild, when the database can be
// written (a read-only one keeps it while it stays open).
void CommitIfWritable(DBDatabase& db) {
    if (db.IsOpen() && db.CanModify())
        db.Commit();
}

}  // namespace

ConfigureSortsPrompt SetConfigureSortsPrompt(ConfigureSortsPrompt prompt) {
    return std::exchange(InstalledPrompt(), std::move(prompt));
}

bool IsSameStopList(const CStringArray& shown, const CStringArray& stored) {
    CStringArray a(shown);
    CStringArray b(stored);
    SortStopList(a);
    SortStopList(b);
    return a == b;
}

ConfigureSortsChoice MakeConfigureSortsChoice(DBDocument& doc) {
    DBDatabase& db = doc.GetDatabase();
    ConfigureSortsChoice choice;
    choice.customSort = db.GetSortIndex(kCustomSortSlot).GetSortSpec();
    choice.authorStops = db.GetAuthorStopList();
    choice.genericStops = db.GetGenericStopList();
    choice.readOnly = doc.IsReadOnly() != FALSE || !db.CanModify();
    return choice;
}

void ApplyConfigureSorts(DBDocument& doc, const ConfigureSortsChoice& choice) {
    DBDatabase& db = doc.GetDatabase();
    DBSortIndex& custom = db.GetSortIndex(kCustomSortSlot);
    bool sortChanged = !choice.customSort.IsSame(custom.GetSortSpec());
    const bool stopsChanged = !IsSameStopList(choice.authorStops, db.GetAuthorStopList()) ||
                              !IsSameStopList(choice.genericStops, db.GetGenericStopList());
    if (!sortChanged && !stopsChanged)
        return;

    // An unbuilt slot holds no keys: its definition changes at once.
    if (sortChanged && !custom.IsBuilt()) {
        custom.SetSortSpec(choice.customSort);
        sortChanged = false;
        CommitIfWritable(db);
        if (!stopsChanged)
            return;
    }
    if (AfxMessageBox(kMsgUpdateSorts, MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
        return;

    if (stopsChanged) {
        db.GetAuthorStopList() = choice.authorStops;
        db.GetGenericStopList() = choice.genericStops;
        if (sortChanged)
            custom.SetSortSpec(choice.customSort);
        // Every index and built slot anew, under the new lists; a failure or
        // Cancel puts the database back to its last commit.
        CWaitCursor wait;
        db.RebuildKeyFile(kCaptionUpdatingDatabase);
    } else {
        doc.EmptySortSlot(kCustomSortSlot);
        custom.SetSortSpec(choice.customSort);
        doc.BuildSort(kCustomSortSlot);
    }

    if (!doc.IsSortBuilt(doc.GetCurrentSort()))
        doc.SetCurrentSort(0);
    doc.UpdateSortViews();
    // The keys of the trees were made anew: lists read their rows again.
    doc.UpdateAllViews(nullptr, kHintRecordsChanged);
}

void RunConfigureSorts(DBDocument& doc) {
    const ConfigureSortsPrompt& prompt = InstalledPrompt();
    if (!prompt)
        return;
    try {
        ConfigureSortsChoice choice = MakeConfigureSortsChoice(doc);
        if (!prompt(doc, choice))
            return;
        ApplyConfigureSorts(doc, choice);
    } catch (...) {
        ReportCurrentException();
    }
}

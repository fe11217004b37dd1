#include "storage/search/search_database.h"

#include <memory>

#include "platform/core/exceptions.h"
#include "platform/core/report.h"
#include "platform/core/string_resource.h"
#include "platform/core/ui_services.h"
#include "storage/db/db_database.h"
#include "storage/db/db_record.h"
#include "storage/search/query_node.h"
#include "storage/db/record_operation.h"

namespace {

// Ends the progress dialog on every path out of the testing phase.
struct ProgressGuard {
    std::unique_ptr<IProgress> progress;
    ~ProgressGuard() {
        if (progress) progress->End();
    }
};

// Phase 2: tests each member of found against root, removing those that
// fail. FALSE when a record did not load (it has been reported).
bool TestCandidates(const CQueryNode& root, DBDatabase& database, DBRecordSet& found, CSearchStats& stats) {
    stats.verified = true;
    ProgressGuard guard{ui::Progress().Create()};
    guard.progress->Begin(LoadStringResource(kMsgSearchingDatabase), found.GetCount());
    DBQueryRecordWalk walk(&database, found);
    long position = 0;
    // Each record is tested in its stored image, read in place.
    while (const DBRecordView* record = walk.NextView()) {
        ++stats.loaded;
        if (!guard.progress->Step(++position)) {
            stats.cancelled = true;
            return true;
        }
        if (!root.Test(*record)) found.Remove(record->GetRecordID());
    }
    return walk.HadFailure() == FALSE;
}

}  // namespace

BOOL SearchDatabase(std::string_view text, DBDatabase& database, const DBRecordSet& scope, DBRecordSet& result,
                    CSearchStats* pStats) {
    CSearchStats local;
    CSearchStats& stats = pStats != nullptr ? *pStats : local;
    stats = CSearchStats();
    try {
        std::unique_ptr<CQueryNode> root = ParseSearchExpression(text, &database, &stats.parseError);
        if (!root) return FALSE;

        int verify = 0;
        DBRecordSet found = root->Evaluate(database, verify);
        found &= scope;
        found.SetFlags(0);
        stats.candidates = found.GetCount();

        if (verify != 0 && found.GetCount() > 0 && !TestCandidates(*root, database, found, stats)) return FALSE;
        result = found;
        result.SetFlags(0);
        return TRUE;
    } catch (const CUserException&) {
        return FALSE;
    } catch (...) {
        ReportCurrentException();
        return FALSE;
    }
}

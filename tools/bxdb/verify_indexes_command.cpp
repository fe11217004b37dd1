// bxdb verify-indexes FILE
//
// Recomputes every index of the database from its stored records (the
// workform index, the authors, journal, titles, date, keywords and word
// indexes, every built sort slot and the duplicate index; storage/
// index_check.h, storage/db/duplicate_index.h) and compares them with the key
// file. Prints "ok" and exits 0 when they agree, else one
// line per difference and exits 1; 2 for usage or open errors.

#include <ostream>

#include "platform/core/report.h"
#include "platform/core/utf8.h"
#include "storage/db/db_database.h"
#include "storage/db/duplicate_index.h"
#include "storage/db/index_check.h"
#include "tools/bxdb/db_commands.h"

namespace bxdb {

int VerifyIndexesCommand(const Args& args, std::ostream& out, std::ostream& err) {
    if (args.size() != 1 || args[0].empty() || args[0][0] == '-') {
        err << "usage: bxdb verify-indexes FILE\n";
        return 2;
    }
    std::unique_ptr<DBDatabase> db = OpenDatabase(args[0], false, err);
    if (!db)
        return 2;
    try {
        std::vector<CString> differences = VerifyIndexes(*db);
        for (CString& line : VerifyDuplicateIndex(*db)) differences.push_back(std::move(line));
        db->Close();
        if (differences.empty()) {
            out << "ok\n";
            return 0;
        }
        for (const CString& line : differences) out << Printable(line) << "\n";
        return 1;
    } catch (const CException& e) {
        err << "bxdb: " << ToUtf8(GetReportText(e)) << "\n";
        return 1;
    }
}

}  // namespace bxdb

// bxdb dupes FILE [--mark-by-date | --mark-by-size]
//
// The duplicate index of the database FILE (opened read-only), as the
// duplicates window shows it:
//
//   duplicates: N    the records of the duplicates set
//   groups: G        the keys that hold two or more records
//   group: A B ...   one line per such key, in key order, its record
//                    numbers ascending
//
// With an option, what Mark by Date (the oldest of each group stays
// unmarked) or Mark by Size (the largest stays) would mark:
//
//   marked: M
//   mark: A B ...    the record numbers, ascending
//
// Exit 0; 2 for usage or open errors; 1 when a record cannot be read.

#include <algorithm>
#include <ostream>
#include <vector>

#include "platform/core/exceptions.h"
#include "storage/db/db_database.h"
#include "storage/db/db_record.h"
#include "storage/db/duplicate_index.h"
#include "storage/db/record_operation.h"
#include "tools/bxdb/db_commands.h"

namespace bxdb {

namespace {

LONG RecordNumberOf(DBDatabase& db, int id) {
    DBRecord record;
    record.m_bAutoDelete = false;
    db.LoadRecord(record, id);
    return record.GetRecordNumber();
}

void PrintNumbers(std::ostream& out, const char* label, std::vector<LONG> numbers) {
    std::sort(numbers.begin(), numbers.end());
    out << label;
    for (std::size_t i = 0; i < numbers.size(); ++i) out << (i == 0 ? "" : " ") << numbers[i];
    out << "\n";
}

}  // namespace

int DupesCommand(const Args& args, std::ostream& out, std::ostream& err) {
    std::vector<std::string> positional;
    int mark = 0;  // 1 by date, 2 by size
    bool usage = false;
    for (const std::string& a : args) {
        if (a == "--mark-by-date" || a == "--mark-by-size") {
            usage = usage || mark != 0;
            mark = a == "--mark-by-date" ? 1 : 2;
        } else {
            positional.push_back(a);
        }
    }
    if (usage || positional.size() != 1) {
        err << "usage: bxdb dupes FILE [--mark-by-date | --mark-by-size]\n";
        return 2;
    }
    std::unique_ptr<DBDatabase> db = OpenDatabase(positional[0], false, err);
    if (!db) return 2;
    try {
        DBDupeIndex& index = GetDupeIndex(*db);
        std::vector<std::vector<LONG>> groups;
        for (const auto& [key, ids] : index.GetEntries()) {
            if (ids.size() < 2) continue;
            std::vector<LONG> numbers;
            for (int id : ids) numbers.push_back(RecordNumberOf(*db, id));
            groups.push_back(std::move(numbers));
        }
        out << "duplicates: " << db->GetDuplicateRecords().GetCount() << "\n";
        out << "groups: " << groups.size() << "\n";
        for (const std::vector<LONG>& numbers : groups) PrintNumbers(out, "group: ", numbers);
        if (mark != 0) {
            DBDatabaseRecordSource source(*db);
            DBRecordSet result;
            const BOOL done =
                mark == 1 ? index.MarkAllButOldest(&source, result) : index.MarkAllButLargest(&source, result);
            if (!done) {
                err << "bxdb: the duplicates could not be marked\n";
                return 1;
            }
            std::vector<LONG> numbers;
            for (int id = result.GetNext(-1); id >= 0; id = result.GetNext(id))
                numbers.push_back(RecordNumberOf(*db, id));
            out << "marked: " << numbers.size() << "\n";
            PrintNumbers(out, "mark: ", numbers);
        }
    } catch (const CException&) {
        err << "bxdb: a record could not be read\n";
        return 1;
    }
    db->Close();
    return 0;
}

}  // namespace bxdb

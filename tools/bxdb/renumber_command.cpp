// bxdb renumber FILE --start N --increment K (--sort 0-7 | --custom CODES):
// Renumber Database without its window. The values are checked as the
// dialog checks them (the increment 0..32767, then the start so that the
// last number fits in 31 bits); a refused value prints "error: <range
// message>" and exits 2 with nothing changed. Otherwise the values become
// the database's, the sort slot is built when it is not, every record is
// numbered in the slot's ascending order, and the tool prints
// "sort: <name of the slot's sort>" and "renumbered: <n>".
//
// --custom CODES sets the keys of slot 7 (the custom sort) as Configure
// Sorts does, and renumbers by it: decimal field codes separated by commas,
// "-" before one that sorts descending (0 record number, 1..45 fields, 250
// author-title, 252 workform, 253 date, 254 title, 255 author; at most six).
// The slot's options stay; a built slot whose keys change is emptied and
// built again.

#include <sstream>

#include "platform/core/report.h"
#include "platform/core/utf8.h"
#include "records/global_ops_commands.h"
#include "storage/db/db_database.h"
#include "storage/db/key_file_rebuild.h"
#include "storage/db/sort_index_def.h"
#include "tools/bxdb/db_commands.h"

namespace bxdb {

namespace {

constexpr int kCustomSlot = 7;

bool IsSortCode(long long code) {
    return (code >= 0 && code <= 45) || code == kSortCodeAuthorTitle || code == kSortCodeWorkform ||
           code == kSortCodeDate || code == kSortCodeTitle || code == kSortCodeAuthor;
}

// The keys of CODES into spec (its options kept); false for a code that is
// no sort key, an empty list or more than six keys.
bool ParseCustomKeys(const std::string& codes, DBSortSpec& spec) {
    spec.keyCount = 0;
    spec.keys = {};
    std::istringstream in(codes);
    std::string item;
    int count = 0;
    while (std::getline(in, item, ',')) {
        bool descending = false;
        if (!item.empty() && item.front() == '-') {
            descending = true;
            item.erase(0, 1);
        }
        long long code = 0;
        if (!ParseNumber(item, code) || !IsSortCode(code) || ++count > DBSortSpec::kMaxKeys)
            return false;
        spec.AddSortKey(static_cast<int>(code), !descending);
    }
    return count > 0;
}

int Usage(std::ostream& err) {
    err << "usage: bxdb renumber FILE --start N --increment K (--sort 0-7 | --custom CODES)\n";
    return 2;
}

}  // namespace

int RenumberCommand(const Args& args, std::ostream& out, std::ostream& err) {
    if (args.empty())
        return Usage(err);
    std::string start, increment, sort, custom;
    for (std::size_t i = 1; i < args.size(); i += 2) {
        if (i + 1 >= args.size())
            return Usage(err);
        const std::string& value = args[i + 1];
        if (args[i] == "--start")
            start = value;
        else if (args[i] == "--increment")
            increment = value;
        else if (args[i] == "--sort")
            sort = value;
        else if (args[i] == "--custom")
            custom = value;
        else
            return Usage(err);
    }
    long long sortId = kCustomSlot;
    if (start.empty() || increment.empty() || sort.empty() == custom.empty())
        return Usage(err);
    if (!sort.empty() && (!ParseNumber(sort, sortId) || sortId < 0 || sortId > 7))
        return Usage(err);

    std::unique_ptr<DBDatabase> db = OpenDatabase(args[0], true, err);
    if (!db)
        return 2;
    try {
        DBSortSpec customSpec = db->GetSortIndex(kCustomSlot).GetSortSpec();
        if (!custom.empty() && !ParseCustomKeys(custom, customSpec)) {
            err << "error: --custom takes up to six sort codes (0-45, 250, 252-255), \"-\" before a descending one\n";
            return 2;
        }
        const int records = db->GetAllRecords().GetCount();
        const CRenumberDlg dlg(static_cast<int>(sortId), db->GetStartingRecordNumber(),
                               db->GetRecordNumberIncrement(), records);
        const CString refused = dlg.Check(start, increment);
        if (!refused.empty()) {
            err << "error: " << ToUtf8(refused) << "\n";
            return 2;
        }
        long long startValue = 0, incrementValue = 0;
        ParseNumber(start, startValue);
        ParseNumber(increment, incrementValue);

        const int slot = static_cast<int>(sortId);
        DBSortIndex& index = db->GetSortIndex(slot);
        if (!custom.empty() && !customSpec.IsSame(index.GetSortSpec())) {
            if (index.IsBuilt()) {
                index.RemoveAllKeys();
                index.SetBuilt(FALSE);
            }
            index.SetSortSpec(customSpec);
        }
        db->SetRenumberOrder(static_cast<std::int16_t>(slot));
        db->SetStartingRecordNumber(static_cast<LONG>(startValue));
        db->SetRecordNumberIncrement(static_cast<LONG>(incrementValue));
        db->Commit();
        if (!index.IsBuilt()) {
            index.SetBuilt(TRUE);
            DBIndexBuildOperation build(db.get());
            if (!build.Run() || !db->GetSortIndex(slot).IsBuilt()) {
                err << "error: the sort could not be built\n";
                return 2;
            }
        }
        DBDatabaseRecordSource source(*db);
        const int renumbered = RenumberAllRecords(source, db->GetSortIndex(slot), static_cast<LONG>(startValue),
                                                  static_cast<LONG>(incrementValue), FALSE);
        out << "sort: " << ToUtf8(GetSortSpecName(db->GetSortIndex(slot).GetSortSpec())) << "\n";
        out << "renumbered: " << renumbered << "\n";
        db->Close();
        return renumbered == records ? 0 : 1;
    } catch (const CException& e) {
        err << "error: " << ToUtf8(GetReportText(e)) << "\n";
        return 2;
    }
}

}  // namespace bxdb

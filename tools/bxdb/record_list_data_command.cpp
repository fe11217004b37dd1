// bxdb record-list-data: the payload that carries records between lists
// and databases (records/record_list_data.h).
//
//   bxdb record-list-data write OUT DBPATH [ID...]   writes the payload of
//                                                     DBPATH and the ids
//   bxdb record-list-data read FILE                  prints "path: P",
//                                                     "records: N" and
//                                                     "ids: ..." (the first
//                                                     20, then "...")
//
// A malformed payload prints "error: <what>" and exits 2.

#include <charconv>
#include <fstream>
#include <iostream>
#include <iterator>

#include "platform/core/exceptions.h"
#include "records/record_list_data.h"
#include "tools/bxdb/commands.h"

namespace bxdb {
namespace {

// Limits only the ids that Read prints; its "records:" line still gives the full count.
constexpr int kShownIds = 20;

// Here args[0] is still the word "write", so OUT is args[1], DBPATH is args[2] and the ids start
// at args[3]. With no ids the payload carries an empty set. Every id is checked before OUT is
// opened, so a bad one leaves an existing file untouched.
int Write(const Args& args, std::ostream& out, std::ostream& err) {
    if (args.size() < 3) {
        err << "usage: bxdb record-list-data write OUT DBPATH [ID...]\n";
        return 2;
    }
    DBRecordSet set;
    for (std::size_t i = 3; i < args.size(); ++i) {
        int id = -1;
        const std::string& text = args[i];
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), id);
        // The whole argument must be a number: "12x" stops at the x and is refused, "-5" parses
        // but is negative, and a value too big for int sets ec. The upper bound is the number of
        // ids that the archived blocks can hold.
        if (ec != std::errc() || end != text.data() + text.size() || id < 0 ||
            id >= DBRecordSet::kMaxArchivedBlocks * DBRecordSet::kIdsPerBlock) {
            err << "error: not a record id: " << text << "\n";
            return 2;
        }
        set.Add(id);
    }
    const std::vector<BYTE> bytes = CRecordListData(args[2], set).ToBytes();
    std::ofstream file(args[1], std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    file.close();
    // Closing first flushes the buffer, so this one test catches a failed open, write or flush.
    if (!file) {
        err << "error: cannot write " << args[1] << "\n";
        return 2;
    }
    out << "wrote " << bytes.size() << " bytes\n";
    return 0;
}

int Read(const Args& args, std::ostream& out, std::ostream& err) {
    if (args.size() != 2) {
        err << "usage: bxdb record-list-data read FILE\n";
        return 2;
    }
    std::ifstream file(args[1], std::ios::binary);
    if (!file) {
        err << "error: cannot open " << args[1] << "\n";
        return 2;
    }
    // The extra parentheses keep this from being parsed as a function declaration.
    const std::vector<BYTE> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    CRecordListData data;
    try {
        data = CRecordListData::FromBytes(bytes);
    } catch (const CException& e) {
        CString what;
        e.GetErrorMessage(what);
        err << "error: " << (what.empty() ? CString("damaged record list data") : what) << "\n";
        return 2;
    }
    out << "path: " << data.m_path << "\n";
    out << "records: " << data.m_records.GetCount() << "\n";
    out << "ids:";
    int shown = 0;
    // Passing -1 asks for the first id, and a negative result ends the walk.
    for (int id = data.m_records.GetNext(-1); id >= 0; id = data.m_records.GetNext(id)) {
        // The test uses the count before this id: ids 1 to 20 see 0 to 19 and are printed, while a
        // 21st sees 20 and becomes "...". Exactly 20 ids therefore print without the dots.
        if (shown++ == kShownIds) {
            out << " ...";
            break;
        }
        out << " " << id;
    }
    out << "\n";
    return 0;
}

}  // namespace

int RecordListDataCommand(const Args& args, std::ostream& out, std::ostream& err) {
    if (!args.empty() && args[0] == "write") return Write(args, out, err);
    if (!args.empty() && args[0] == "read") return Read(args, out, err);
    err << "usage: bxdb record-list-data write OUT DBPATH [ID...] | read FILE\n";
    return 2;
}

}  // namespace bxdb

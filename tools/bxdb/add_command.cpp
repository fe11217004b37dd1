// bxdb add FILE.bdt RECORDS.txt: creates FILE when missing and adds the
// records of RECORDS (UTF-8) in order, each numbered as a new record is,
// then commits and prints "added <n>".
//
// RECORDS: records separated by blank lines; in a record, "form: N" sets the
// workform (default 0) and "NN: text" field NN, with the escapes \\ \t \r
// \n in the text. A line that is neither is an error (exit 2, nothing added).

#include <fstream>
#include <iterator>
#include <sstream>
#include <vector>

#include "platform/core/file.h"
#include "platform/core/report.h"
#include "platform/core/utf8.h"
#include "storage/db/db_database.h"
#include "storage/db/db_record.h"
#include "tools/bxdb/db_commands.h"

namespace bxdb {

namespace {

struct RecordText {
    int form = 0;
    std::vector<std::pair<int, CString>> fields;
};

std::string Unescape(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        switch (text[++i]) {
        case 't': out += '\t'; break;
        case 'r': out += '\r'; break;
        case 'n': out += '\n'; break;
        case '\\': out += '\\'; break;
        default:
            out += '\\';
            out += text[i];
        }
    }
    return out;
}

// False with error set ("line N: what") for a line that is neither.
bool ParseRecords(const std::string& text, std::vector<RecordText>& records, std::string& error) {
    std::istringstream in(text);
    std::string line;
    bool open = false;
    for (int number = 1; std::getline(in, line); ++number) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) {
            open = false;
            continue;
        }
        if (!open) {
            records.emplace_back();
            open = true;
        }
        const std::size_t colon = line.find(": ");
        const std::string key = line.substr(0, colon);
        const std::string value = colon == std::string::npos ? "" : line.substr(colon + 2);
        long long n = 0;
        if (colon != std::string::npos && key == "form" && ParseNumber(value, n) && n >= -32768 && n <= 32767) {
            records.back().form = static_cast<int>(n);
        } else if (colon != std::string::npos && ParseNumber(key, n) && n >= 1 && n <= kRecordFieldCount) {
            records.back().fields.emplace_back(static_cast<int>(n), FromUtf8(Unescape(value)));
        } else {
            error = "line " + std::to_string(number) + ": expected \"form: N\" or \"NN: text\"";
            return false;
        }
    }
    return true;
}

}  // namespace

int AddCommand(const Args& args, std::ostream& out, std::ostream& err) {
    if (args.size() != 2) {
        err << "usage: bxdb add FILE.bdt RECORDS.txt\n";
        return 2;
    }
    std::ifstream in(args[1], std::ios::binary);
    if (!in) {
        err << "error: cannot read " << args[1] << "\n";
        return 2;
    }
    const std::string text{std::istreambuf_iterator<char>(in), {}};
    std::vector<RecordText> records;
    std::string error;
    if (!ParseRecords(text, records, error)) {
        err << "error: " << error << "\n";
        return 2;
    }
    const std::string& path = args[0];
    if (!CreateDatabaseIfMissing(path, err)) return 2;
    std::unique_ptr<DBDatabase> db = OpenDatabase(path, true, err);
    if (!db) return 2;
    try {
        for (const RecordText& r : records) {
            DBRecord record;
            record.m_bAutoDelete = false;
            record.SetDatabase(db.get());
            if (!record.InitNew()) return 2;
            record.SetWorkformID(r.form);
            for (const auto& [field, value] : r.fields) record.SetField(field, CStyledString(value));
            if (!record.Save(-1, 0)) {
                err << "error: a record was not saved\n";
                return 2;
            }
        }
        db->Commit();
        db->Close();
    } catch (const CException& e) {
        err << "error: " << ToUtf8(GetReportText(e)) << "\n";
        return 2;
    }
    out << "added " << records.size() << "\n";
    return 0;
}

}  // namespace bxdb

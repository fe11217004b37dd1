// bxdb rtf: the styled-string RTF reader and writer from the command line.
//
//   bxdb rtf FILE|- [--default FACE SIZE]
//       reads FILE (- : standard input) as RTF and prints
//         text: "<text>"
//         run L flags 0xH size S face "F"     (one line per run)
//       quoted as dump --records prints fields, neighbours of one style
//       merged; with --default, runs in that face and size first get face ""
//       and size 0, as the control shows text in its default font.
//       Not RTF: "error: not RTF", exit 2.
//   bxdb rtf --field DB ID F [--default FACE SIZE]
//       writes field F of record ID (the id dump prints) as RTF, as copying
//       it from the record editor does: runs of face "" and size 0 in the
//       default font, "Times New Roman" 10 unless --default names another.

#include <fstream>
#include <iostream>
#include <iterator>
#include <ostream>

#include "storage/db/db_database.h"
#include "storage/db/db_record.h"
#include "storage/value/styled_string_rtf.h"
#include "tools/bxdb/db_commands.h"

namespace bxdb {

namespace {

constexpr const char* kUsage =
    "usage: bxdb rtf FILE|- [--default FACE SIZE]\n"
    "       bxdb rtf --field DB ID F [--default FACE SIZE]\n";

bool ReadInput(const std::string& path, std::string& bytes) {
    if (path == "-") {
        bytes.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
        return !std::cin.bad();
    }
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

int PrintRtf(const std::string& path, bool mapDefault, const std::string& face, int size, std::ostream& out,
             std::ostream& err) {
    std::string bytes;
    if (!ReadInput(path, bytes)) {
        err << "bxdb: cannot read " << path << "\n";
        return 2;
    }
    CStyledString s;
    switch (ReadStyledStringRtf(bytes, s)) {
    case RtfReadStatus::kNotRtf: err << "error: not RTF\n"; return 2;
    case RtfReadStatus::kTooLarge: err << "error: RTF over 64 MB\n"; return 2;
    case RtfReadStatus::kOk: break;
    }
    s = mapDefault ? MapDefaultFont(s, face, size) : MergeSameStyleRuns(s);
    out << "text: " << QuotedText(s.GetText()) << "\n";
    for (int i = 0; i < s.GetRuns().GetSize(); ++i) out << RunLine(s.GetRuns()[i]) << "\n";
    return 0;
}

int WriteField(const std::string& dbPath, long long id, long long field, const std::string& face, int size,
               std::ostream& out, std::ostream& err) {
    if (field < 1 || field > kRecordFieldCount) {
        err << "bxdb: field numbers are 1.." << kRecordFieldCount << "\n";
        return 2;
    }
    std::unique_ptr<DBDatabase> db = OpenDatabase(dbPath, false, err);
    if (!db)
        return 2;
    try {
        if (id < 0 || id > 0x7FFFFFFF || !db->GetAllRecords().Contains(static_cast<int>(id))) {
            err << "bxdb: no record " << id << " in " << dbPath << "\n";
            db->Close();
            return 2;
        }
        DBRecord r;
        r.m_bAutoDelete = false;
        db->LoadRecord(r, static_cast<LONG>(id));
        out << WriteStyledStringRtf(r.GetField(static_cast<int>(field)), face, size);
    } catch (const CException&) {
        err << "bxdb: " << dbPath << " is damaged\n";
        return 1;
    }
    db->Close();
    return 0;
}

}  // namespace

int RtfCommand(const Args& args, std::ostream& out, std::ostream& err) {
    std::vector<std::string> words;
    bool field = false;
    bool mapDefault = false;
    std::string face = "Times New Roman";
    long long size = 10;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--field") {
            field = true;
        } else if (args[i] == "--default") {
            if (i + 2 >= args.size() || !ParseNumber(args[i + 2], size) || size < 0 || size > 255) {
                err << kUsage;
                return 2;
            }
            face = args[i + 1];
            mapDefault = true;
            i += 2;
        } else if (args[i] != "-" && !args[i].empty() && args[i][0] == '-') {
            err << kUsage;
            return 2;
        } else {
            words.push_back(args[i]);
        }
    }
    if (field) {
        long long id = 0;
        long long code = 0;
        if (words.size() != 3 || !ParseNumber(words[1], id) || !ParseNumber(words[2], code)) {
            err << kUsage;
            return 2;
        }
        return WriteField(words[0], id, code, face, static_cast<int>(size), out, err);
    }
    if (words.size() != 1) {
        err << kUsage;
        return 2;
    }
    return PrintRtf(words[0], mapDefault, face, static_cast<int>(size), out, err);
}

}  // namespace bxdb

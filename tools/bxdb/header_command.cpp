// bxdb header FILE: the fields of the common header record.

#include <ostream>

#include "platform/core/utf8.h"
#include "storage/file/paged_file.h"
#include "tools/bxdb/commands.h"
#include "tools/bxdb/file_access.h"

namespace bxdb {

namespace {
// One line per field: line breaks inside a text are shown as \n.
std::string OneLine(const CString& text) {
    std::string out;
    // The text becomes UTF-8 before the escaping; bytes of multi-byte characters are all 0x80 or
    // above, so none can match the three characters tested here. Backslashes are doubled so that a
    // typed backslash followed by n prints as \\n and stays distinct from a real line break.
    for (char c : ToUtf8(text)) {
        if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else if (c == '\\')
            out += "\\\\";
        else
            out += c;
    }
    return out;
}
}  // namespace

int HeaderCommand(const Args& args, std::ostream& out, std::ostream& err) {
    if (args.size() != 1) {
        err << "usage: bxdb header FILE\n";
        return 2;
    }
    std::vector<BYTE> area;
    // Works from the raw bytes without opening a paged file, so the fields print even for a kind
    // or version that such an open would reject.
    if (!ReadHeaderArea(args[0], area, err))
        return 2;
    BTHeaderRecord r;
    // The raw read accepts short files, so a truncated record is first noticed here.
    if (!ParseHeaderRecord(area, r)) {
        err << "bxdb: " << args[0] << ": the file ends inside its header record\n";
        return 2;
    }
    out << "magic 1: " << r.m_magic1 << "\n";
    out << "magic 2: " << r.m_magic2 << "\n";
    out << "tag 1: " << r.m_tag1 << "\n";
    out << "tag 2: " << r.m_tag2 << "\n";
    out << "kind: " << r.m_kind << "\n";
    out << "version: " << r.m_version << "\n";
    out << "title: " << OneLine(r.m_strTitle) << "\n";
    out << "comments: " << OneLine(r.m_strComments) << "\n";
    out << "free-page count: " << r.m_nFreePages << "\n";
    out << "first free page: " << r.m_nFirstFree << "\n";
    return 0;
}

}  // namespace bxdb

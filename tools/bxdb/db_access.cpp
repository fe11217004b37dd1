// Opening a database for the database subcommands.

#include <charconv>
#include <sstream>

#include "platform/core/report.h"
#include "platform/core/ui_services.h"
#include "platform/core/utf8.h"
#include "base/path_parts.h"
#include "platform/core/file.h"
#include "platform/core/file_system.h"
#include "storage/db/db_database.h"
#include "storage/db/workform.h"
#include "tools/bxdb/db_commands.h"

namespace bxdb {

namespace {

// Prints every message and answers as the silent default does (the button
// that abandons least): the tool never upgrades or rebuilds a file unasked.
class PrintingMessageBox : public IMessageBox {
public:
    explicit PrintingMessageBox(std::ostream& err) : m_err(err) {}
    int Show(const CString& text, UINT style, UINT) override {
        m_err << "bxdb: " << ToUtf8(text) << "\n";
        return ui::DefaultAnswer(style);
    }

private:
    // The stream must outlive this box, which stays installed after OpenDatabase returns and can
    // still be written to by later messages.
    std::ostream& m_err;
};

struct LoadedForms {
    std::string folder;
    int count = 0;
};

// One instance for the whole process: LoadWorkforms fills it and the two getters below read it, so
// before that call they give an empty folder and 0.
LoadedForms& Forms() {
    static LoadedForms forms;
    return forms;
}

}  // namespace

// Takes the first --forms and its folder out of args, so that the caller sees only its own
// arguments; a second --forms would stay in the list.
bool LoadWorkforms(Args& args, std::ostream& err) {
    std::string folder = GetProgramFolder() + kProgramWorkformFolder;
    bool given = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] != "--forms")
            continue;
        if (i + 1 >= args.size()) {
            err << "bxdb: --forms needs a folder\n";
            return false;
        }
        folder = args[i + 1];
        given = true;
        // The folder is copied before this erase shifts the strings: {"a.bdt", "--forms", "dir"}
        // with i = 1 becomes {"a.bdt"}.
        args.erase(args.begin() + static_cast<std::ptrdiff_t>(i), args.begin() + static_cast<std::ptrdiff_t>(i) + 2);
        break;
    }
    CStringArray names;
    // Only a folder named on the command line has to be readable; the listing serves as a probe,
    // and its names are not used.
    if (given && GetFileSystem().ListFolder(folder, names) != 0) {
        err << "bxdb: cannot read the workform folder " << folder << "\n";
        return false;
    }
    CStringArray skipped;
    Forms().folder = folder;
    Forms().count = GetWorkformList().LoadFolder(folder, &skipped);
    for (const CString& path : skipped) err << "bxdb: skipped the workform file " << ToUtf8(path) << "\n";
    return true;
}

const std::string& GetWorkformFolder() { return Forms().folder; }
int GetWorkformCount() { return Forms().count; }

// The caller owns the result; null means that a line saying why has already gone to err.
std::unique_ptr<DBDatabase> OpenDatabase(const std::string& path, bool writable, std::ostream& err) {
    // Static because the installed pointer is used beyond this call; each open replaces the box,
    // so messages follow the latest err.
    static std::unique_ptr<PrintingMessageBox> box;
    box = std::make_unique<PrintingMessageBox>(err);
    ui::SetMessageBox(box.get());
    auto db = std::make_unique<DBDatabase>();
    db->SetPathName(path);
    try {
        CFileException error;
        // A writer shuts out every other user of the file, while a reader shuts out only writers.
        UINT flags = writable ? (CFile::modeReadWrite | CFile::shareExclusive) : (CFile::modeRead | CFile::shareDenyWrite);
        if (!db->Open(flags, &error)) {
            error.m_strFileName = path;
            err << "bxdb: cannot open " << path << ": " << ToUtf8(GetReportText(error)) << "\n";
            return nullptr;
        }
    } catch (const CUserException&) {
        err << "bxdb: " << path << " was not opened\n";
        return nullptr;
    } catch (const CException& e) {
        err << "bxdb: " << path << ": " << ToUtf8(GetReportText(e)) << "\n";
        return nullptr;
    }
    return db;
}

// The whole text must be a decimal number: "12x" fails because parsing stops at the x, though
// value is then already 12. Overflow, a leading "+" or a space fails too.
bool ParseNumber(const std::string& text, long long& value) {
    const char* end = text.data() + text.size();
    auto r = std::from_chars(text.data(), end, value);
    return r.ec == std::errc() && r.ptr == end && !text.empty();
}

std::string Printable(const std::string& text) {
    std::string out;
    // Unsigned, so that bytes from 0x80 up don't turn negative and pass for control characters.
    for (unsigned char c : text) {
        if (c == '\n') out += "\\n";
        else if (c == '\r') out += "\\r";
        else if (c == '\t') out += "\\t";
        else if (c < 0x20 || c == 0x7F) {
            const char* hex = "0123456789ABCDEF";
            out += "\\x";
            // High digit first: 0x1B gives "\x1B".
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    return ToUtf8(out);
}

// Quotes and backslashes are escaped before Printable adds its own backslashes, which would
// otherwise be doubled: a newline comes out as \n, a typed backslash and n as \\n.
std::string QuotedText(const std::string& text) {
    std::string escaped;
    for (char c : text) {
        if (c == '"' || c == '\\')
            escaped += '\\';
        escaped += c;
    }
    return '"' + Printable(escaped) + '"';
}

std::string RunLine(const CStyleRun& run) {
    std::ostringstream line;
    // std::hex sticks to the stream, so without std::dec a point size of 12 would print as c.
    line << "run " << run.length << " flags 0x" << std::hex << run.flags << std::dec << " size " << run.pointSize
         << " face " << QuotedText(std::string(run.GetFace()));
    return line.str();
}

// An existing file counts as success without being opened or examined.
bool CreateDatabaseIfMissing(const std::string& path, std::ostream& err) {
    try {
        if (!CFile::Exists(path)) {
            DBDatabase fresh;
            fresh.SetPathName(path);
            fresh.Create();
        }
    } catch (const CException& e) {
        err << "bxdb: cannot create " << path << ": " << ToUtf8(GetReportText(e)) << "\n";
        return false;
    }
    return true;
}

}  // namespace bxdb

// bxdb export and bxdb import: delimited text (interchange/delimited_*.h).
//
//   bxdb export FILE OUT [--all] [--format comma|tab] [--fields 1,4,...]
//       [--no-definitions] [format options]
//       the marked records of FILE (every record with --all) written to
//       OUT; prints "exported: N" (record lines), exit 0.
//   bxdb import FILE IN [--format comma|tab] [format options] [--forms DIR]
//       [--map U=A ...]
//       FILE (made when missing) gets the records of IN; prints
//       "workforms created: N", "imported: N", "discarded: N", exit 0. When
//       the import stops: "error <id>: <text>" (or "stopped: cancelled" for
//       a letter without --map) and "at: line <n>" first, exit 1. Nothing
//       found: "message 4113: <text>" before the counts, exit 0.
//
// Format options replace members of the preset: --separator C,
// --terminator C, --quote C|none, --replacement C|none,
// --workform-column on|off, --record-numbers on|off, --all-fields on|off
// (C one character, or tab, cr, comma). New workforms are saved in the
// --forms folder, which is loaded after the program's own workforms.
// Usage and open errors: exit 2.

#include <algorithm>
#include <iostream>
#include <map>

#include "base/path_parts.h"
#include "framework/file_locations.h"
#include "interchange/delimited_export.h"
#include "interchange/delimited_import.h"
#include "platform/core/charset.h"
#include "platform/core/file.h"
#include "platform/core/file_system.h"
#include "platform/core/report.h"
#include "platform/core/string_resource.h"
#include "platform/core/ui_services.h"
#include "platform/core/utf8.h"
#include "storage/db/db_database.h"
#include "storage/db/workform.h"
#include "tools/bxdb/db_commands.h"

namespace bxdb {

namespace {

// Keeps the messages quiet: the commands print what the importer reached.
class QuietMessages : public IMessageBox {
public:
    QuietMessages() : m_previous(ui::SetMessageBox(this)) {}
    ~QuietMessages() override { ui::SetMessageBox(m_previous); }
    int Show(const CString& text, UINT style, UINT) override {
        shown.push_back(text);
        return ui::DefaultAnswer(style);
    }
    CStringArray shown;

private:
    IMessageBox* m_previous;
};

// --map U=A: the answers of Choose Workform by letter.
class MappedChooser : public IChooseWorkformPrompt {
public:
    MappedChooser() : m_previous(SetChooseWorkformPrompt(this)) {}
    ~MappedChooser() override { SetChooseWorkformPrompt(m_previous); }
    bool ChooseWorkform(const CString& label, const CStringArray&, CString& chosen) override {
        // The label ends "letter U to:".
        const std::size_t at = label.rfind(" to:");
        if (at == CString::npos || at == 0) return false;
        auto it = map.find(charset::ToUpper(static_cast<BYTE>(label[at - 1])));
        if (it == map.end()) return false;
        chosen = it->second;
        return true;
    }
    std::map<BYTE, CString> map;

private:
    IChooseWorkformPrompt* m_previous;
};

bool ParseChar(const std::string& text, char& out) {
    if (text == "tab") out = '\t';
    else if (text == "cr") out = '\r';
    else if (text == "comma") out = ',';
    else if (text.size() == 1) out = text[0];
    else return false;
    return true;
}

bool ParseOnOff(const std::string& text, BOOL& out) {
    if (text == "on") out = TRUE;
    else if (text == "off") out = FALSE;
    else return false;
    return true;
}

// Takes one format option at args[i] (and its value); false when args[i]
// is not one. bad is set when the value does not read.
bool TakeFormatOption(const Args& args, std::size_t& i, CDelimitedFormat& f, bool& bad) {
    const std::string& name = args[i];
    static const char* const kNames[] = {"--separator", "--terminator", "--quote", "--replacement",
                                         "--workform-column", "--record-numbers", "--all-fields"};
    if (std::find(std::begin(kNames), std::end(kNames), name) == std::end(kNames)) return false;
    if (i + 1 >= args.size()) {
        bad = true;
        return true;
    }
    const std::string& v = args[++i];
    if (name == "--separator") bad = !ParseChar(v, f.fieldSeparator);
    else if (name == "--terminator") bad = !ParseChar(v, f.recordTerminator);
    else if (name == "--quote") {
        if (v == "none") {
            f.quoteFields = FALSE;
            f.quoteChar = 0;
        } else {
            f.quoteFields = TRUE;
            bad = !ParseChar(v, f.quoteChar);
        }
    } else if (name == "--replacement") {
        if (v == "none") f.replacementChar = 0;
        else bad = !ParseChar(v, f.replacementChar);
    } else if (name == "--workform-column") bad = !ParseOnOff(v, f.includeWorkform);
    else if (name == "--record-numbers") bad = !ParseOnOff(v, f.includeRecordNumber);
    else bad = !ParseOnOff(v, f.allFields);
    return true;
}

bool TakePreset(const Args& args, std::size_t& i, CDelimitedFormat& f, bool& bad) {
    if (args[i] != "--format") return false;
    if (i + 1 >= args.size()) {
        bad = true;
        return true;
    }
    const std::string& v = args[++i];
    if (v == "comma") f = kCommaDelimited;
    else if (v == "tab") f = kTabDelimited;
    else bad = true;
    return true;
}

int UsageError(std::ostream& err, const char* usage) {
    err << "usage: bxdb " << usage << "\n";
    return 2;
}

constexpr char kExportUsage[] =
    "export FILE OUT [--all] [--format comma|tab] [--fields 1,4,...] [--no-definitions] [format options]";
constexpr char kImportUsage[] =
    "import FILE IN [--format comma|tab] [format options] [--forms DIR] [--map U=A ...]";

}  // namespace

int ExportCommand(const Args& args, std::ostream& out, std::ostream& err) {
    if (args.size() < 2) return UsageError(err, kExportUsage);
    // The preset comes first, whatever its place; options then replace its members.
    CDelimitedFormat format = kTabDelimited;
    bool bad = false;
    for (std::size_t i = 2; i < args.size(); ++i)
        if (TakePreset(args, i, format, bad) && bad) return UsageError(err, kExportUsage);
    CDelimitedExportOptions options;
    bool all = false;
    for (std::size_t i = 2; i < args.size(); ++i) {
        if (args[i] == "--format") {
            ++i;
        } else if (args[i] == "--all") {
            all = true;
        } else if (args[i] == "--no-definitions") {
            options.exportWorkformDefinitions = FALSE;
        } else if (args[i] == "--fields" && i + 1 < args.size()) {
            options.selectedFieldsOnly = TRUE;
            std::string list = args[++i] + ",";
            for (std::size_t start = 0, comma; (comma = list.find(',', start)) != std::string::npos; start = comma + 1) {
                long long n = 0;
                if (!ParseNumber(list.substr(start, comma - start), n) || n < 1 || n > 45)
                    return UsageError(err, kExportUsage);
                options.fields.Add(static_cast<int>(n));
            }
        } else if (!TakeFormatOption(args, i, format, bad) || bad) {
            return UsageError(err, kExportUsage);
        }
    }
    std::unique_ptr<DBDatabase> db = OpenDatabase(args[0], false, err);
    if (!db) return 2;
    QuietMessages messages;
    DBDatabaseRecordSource source(*db);
    DBRecordSet records = all ? db->GetAllRecords() : db->GetMarkedRecords();
    const int lines = WriteDelimitedFile(source, records, args[1], format, options);
    db->Close();
    if (lines < 0) {
        for (const CString& m : messages.shown) err << "error: " << ToUtf8(m) << "\n";
        return 2;
    }
    out << "exported: " << lines << "\n";
    return 0;
}

int ImportCommand(const Args& args, std::ostream& out, std::ostream& err) {
    if (args.size() < 2) return UsageError(err, kImportUsage);
    CDelimitedFormat format = kTabDelimited;
    bool bad = false;
    for (std::size_t i = 2; i < args.size(); ++i)
        if (TakePreset(args, i, format, bad) && bad) return UsageError(err, kImportUsage);
    MappedChooser chooser;
    std::string forms;
    for (std::size_t i = 2; i < args.size(); ++i) {
        if (args[i] == "--format") {
            ++i;
        } else if (args[i] == "--forms" && i + 1 < args.size()) {
            forms = args[++i];
        } else if (args[i] == "--map" && i + 1 < args.size()) {
            const std::string& m = args[++i];
            const std::size_t eq = m.find('=');
            if (eq != 1 || m.size() < 3) return UsageError(err, kImportUsage);
            chooser.map[charset::ToUpper(static_cast<BYTE>(m[0]))] = FromUtf8(m.substr(2));
        } else if (!TakeFormatOption(args, i, format, bad) || bad) {
            return UsageError(err, kImportUsage);
        }
    }
    // The program's workforms, then the --forms folder, where new ones go.
    const std::string own = GetProgramFolder() + kProgramWorkformFolder;
    GetWorkformList().LoadFolder(own);
    if (!forms.empty()) {
        CStringArray names;
        if (GetFileSystem().ListFolder(forms, names) != 0) {
            err << "bxdb: cannot read the workform folder " << forms << "\n";
            return 2;
        }
        GetWorkformList().LoadFolder(forms);
        GetWorkformSearchPath().SetDirectories(forms);
    } else {
        GetWorkformSearchPath().SetDirectories(own);
    }
    {
        CFile probe;
        CFileException error;
        if (!probe.Open(args[1], CFile::modeRead | CFile::shareDenyWrite, &error)) {
            error.m_strFileName = args[1];
            err << "bxdb: cannot open " << args[1] << ": " << ToUtf8(GetReportText(error)) << "\n";
            return 2;
        }
    }
    if (!CreateDatabaseIfMissing(args[0], err)) return 2;
    std::unique_ptr<DBDatabase> db = OpenDatabase(args[0], true, err);
    if (!db) return 2;
    QuietMessages messages;
    CDatabaseImportTarget target(*db, FromUtf8(CPathParts(args[0]).m_name));
    CDelimitedImporter importer;
    ImportDelimitedFile(target, args[1], format, importer);
    db->Close();
    int code = 0;
    if (importer.GetErrorId() != 0) {
        out << "error " << importer.GetErrorId() << ": " << ToUtf8(importer.GetErrorText()) << "\n";
        out << "at: line " << importer.GetStopLine() << "\n";
        code = 1;
    } else if (importer.IsStopped()) {
        out << "stopped: cancelled\n";
        out << "at: line " << importer.GetStopLine() << "\n";
        code = 1;
    } else if (importer.GetImportedCount() == 0 && importer.GetDiscardedCount() == 0) {
        out << "message 4113: " << ToUtf8(LoadStringResource(kMsgNoRecordsFound)) << "\n";
    }
    out << "workforms created: " << importer.GetWorkformsCreated() << "\n";
    out << "imported: " << importer.GetImportedCount() << "\n";
    out << "discarded: " << importer.GetDiscardedCount() << "\n";
    return code;
}

}  // namespace bxdb

// bxauto: a client of the program's automation objects on the session bus.
//
//   bxauto workforms
//       count: N, then "<number>\t<title>" lines
//   bxauto find TEXT [--database PATH]
//       more: 0|1, matches: N, then "<id>\t<database>\t<author>\t<title>\t<date>"
//   bxauto cite --database PATH --id N [--options TEXT]
//       marker: <text>
//   bxauto generate --style PATH --kind rtf|wp|html|text --citations FILE [--out FILE]
//       FILE: "path TAB id TAB joined(0/1) TAB options" a line;
//       "citation <n>: <text>" (n from 1), "reference list: <n> bytes"
//   bxauto add-record --database PATH [--discard-duplicates] --workform W --field N=TEXT ...
//       record id: N (-1 when the record was discarded as a duplicate)
//   bxauto transfer --file F --format CFG --database PATH
//       through /TransferTaggedFile: "done"; a step that returns FALSE is
//       "error step: <step> returned FALSE: <its reason>"
//
// Arguments are passed as given. Exit 0, or 1 with
// "error <D-Bus error name>: <message>".
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QFile>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "bibliography/bibliography_settings.h"
#include "interchange/automation_wire.h"
#include "platform/core/utf8.h"
#include "storage/db/db_record.h"

namespace {

const QString kService = QStringLiteral("org.halvern.Bibrex4");

// The one error type thrown on purpose here. The name is either the D-Bus error name of a reply or
// a short local word such as "usage", "file" or "step"; main prints both parts and exits with 1.
struct Failure {
    std::string name;
    std::string message;
};

// Being noreturn, it can end a branch with no return after it; Need relies on this before it
// dereferences its iterator.
[[noreturn]] void Usage(const std::string& message) {
    throw Failure{"usage", message};
}

// Sends one blocking method call on the session bus, waiting at most 60000 ms, and turns an error
// reply into a Failure. Callers therefore handle only successful replies. They read results with
// value(n), which gives an invalid QVariant for a missing argument, so a missing boolean reads as
// false and a missing number as 0.
QList<QVariant> Call(const QString& path, const QString& interface, const QString& member,
                     const QList<QVariant>& args = {}) {
    QDBusMessage message = QDBusMessage::createMethodCall(kService, path, interface, member);
    message.setArguments(args);
    const QDBusMessage reply = QDBusConnection::sessionBus().call(message, QDBus::Block, 60000);
    if (reply.type() == QDBusMessage::ErrorMessage)
        throw Failure{reply.errorName().toStdString(), reply.errorMessage().toStdString()};
    return reply.arguments();
}

std::vector<BYTE> Bytes(const QVariant& v) {
    const QByteArray a = v.toByteArray();
    return std::vector<BYTE>(a.begin(), a.end());
}

QByteArray Bus(const std::vector<BYTE>& image) {
    // This QByteArray constructor copies the bytes, so the result outlives a temporary image such
    // as the one WriteImage returns.
    return QByteArray(reinterpret_cast<const char*>(image.data()), static_cast<qsizetype>(image.size()));
}

std::string Plain(const CStyledString& text) {
    return ToUtf8(text.GetText());
}

// --name value options after the positional arguments (the last value of
// a repeated name in named, every one in order in repeated); the flags
// (options without a value) in flags.
struct Options {
    std::vector<std::string> positional;
    std::map<std::string, std::string> named;
    std::vector<std::pair<std::string, std::string>> repeated;
    std::vector<std::string> flags;
    // The returned reference points into named, so it is valid only as long as this Options
    // object.
    const std::string& Need(const std::string& name) const {
        const auto it = named.find(name);
        if (it == named.end()) Usage("missing --" + name);
        return it->second;
    }
    // Gives the values in command-line order, which named cannot do because it keeps just the last
    // one.
    std::vector<std::string> All(const std::string& name) const {
        std::vector<std::string> values;
        for (const auto& [n, v] : repeated)
            if (n == name) values.push_back(v);
        return values;
    }
    bool Has(const std::string& flag) const {
        return std::find(flags.begin(), flags.end(), flag) != flags.end();
    }
};

// Options that take no value. A new flag must be added here, or Parse takes the argument after it
// as its value.
const char* const kFlags[] = {"discard-duplicates"};

// Sorts the arguments from index first onwards. For "find Smith --database a.db", called with
// first 2, positional becomes {"Smith"} and named["database"] becomes "a.db".
Options Parse(int argc, char** argv, int first) {
    Options o;
    for (int i = first; i < argc; ++i) {
        const std::string a = argv[i];
        if (a.rfind("--", 0) == 0) {
            const std::string name = a.substr(2);
            if (std::find(std::begin(kFlags), std::end(kFlags), name) != std::end(kFlags)) {
                o.flags.push_back(name);
                continue;
            }
            if (i + 1 >= argc) Usage("no value for " + a);
            // The next argument is taken as the value whatever it looks like, so a text that
            // starts with "--" can be passed. Advancing i keeps the loop from reading it again as
            // an option.
            o.named[name] = argv[++i];
            o.repeated.emplace_back(name, o.named[name]);
        } else {
            o.positional.push_back(a);
        }
    }
    return o;
}

const QString kWorkformInterface = QStringLiteral("org.halvern.Bibrex4.WorkformServer");

// Asks the application object for the path of a workform server, then queries that server by
// position and releases it at the end.
void Workforms() {
    const QString server =
        Call("/Application", "org.halvern.Bibrex4.Application", "GetWorkformServer").value(0).value<QDBusObjectPath>().path();
    const int count = Call(server, kWorkformInterface, "GetWorkformCount").value(0).toInt();
    std::printf("count: %d\n", count);
    for (int n = 0; n < count; ++n) {
        // A short travels as a D-Bus 16-bit integer, while a plain int would be sent as a 32-bit
        // one and change the call's signature.
        const QVariant pos = QVariant::fromValue(static_cast<short>(n));
        const int id = Call(server, kWorkformInterface, "GetNthWorkformID", {pos}).value(0).toInt();
        const QString title = Call(server, kWorkformInterface, "GetNthWorkformTitle", {pos}).value(0).toString();
        std::printf("%d\t%s\n", id, title.toStdString().c_str());
    }
    Call(server, kWorkformInterface, "Release");
}

// Takes exactly one search text, so a text with spaces must be quoted in the shell; unquoted words
// would arrive as several positional arguments and be refused.
void Find(const Options& o) {
    if (o.positional.size() != 1) Usage("find TEXT [--database PATH]");
    const auto db = o.named.find("database");
    // Without --database an empty path is sent rather than leaving the argument out, so the call
    // always has two arguments.
    const QString path = db == o.named.end() ? QString() : QString::fromStdString(db->second);
    const auto reply = Call("/MatchCitation", "org.halvern.Bibrex4.MatchCitation", "FindMatchingRecords",
                            {QString::fromStdString(o.positional[0]), path});
    CRecordMatchList list;
    // The reply holds one serialized match list, which is unpacked here before any of it is
    // printed.
    ReadImage(Bytes(reply.value(0)), list);
    std::printf("more: %d\nmatches: %zu\n", list.m_more, list.m_matches.size());
    for (const CRecordMatch& m : list.m_matches)
        std::printf("%d\t%s\t%s\n", m.m_reference.m_id, m.m_reference.m_path.c_str(), Plain(m.m_display).c_str());
}

// Packs the record id and database path into a serialized reference, sends it with the options
// text, and prints the text of the marker that comes back.
void Cite(const Options& o) {
    CRecordReference ref(std::stoi(o.Need("id")), o.Need("database"));
    const auto options = o.named.find("options");
    const QString text = options == o.named.end() ? QString() : QString::fromStdString(options->second);
    const auto reply = Call("/MatchCitation", "org.halvern.Bibrex4.MatchCitation", "GetUnformattedCitation",
                            {Bus(WriteImage(ref)), text});
    CStyledString marker;
    ReadImage(Bytes(reply.value(0)), marker);
    std::printf("marker: %s\n", Plain(marker).c_str());
}

void Generate(const Options& o) {
    // The number for each kind is sent to the program as it stands, as a short, so these values
    // are part of the call's contract.
    static const std::map<std::string, short> kinds = {{"rtf", 0}, {"wp", 1}, {"html", 2}, {"text", 3}};
    const auto kind = kinds.find(o.Need("kind"));
    if (kind == kinds.end()) Usage("--kind rtf|wp|html|text");
    // The citations file is opened before the remote object is created, so an unreadable file
    // leaves nothing to release.
    std::ifstream in(o.Need("citations"));
    if (!in) Usage("cannot read " + o.Need("citations"));
    const QString iface = QStringLiteral("org.halvern.Bibrex4.GenerateBibliography");
    const QString object = Call("/GenerateBibliography", "org.halvern.Bibrex4.GenerateBibliographyFactory", "Create")
                               .value(0).value<QDBusObjectPath>().path();
    // From here on the remote object exists, so a failure has to pass through the handler below,
    // which releases it and rethrows.
    try {
        const auto layouts = Call(object, iface, "GetDefaultLayouts", {QString::fromStdString(o.Need("style"))});
        CCitationSettings settings;
        CRefListSettings refList;
        // The reply carries two images in a fixed order: the reference list layout first, then the
        // citation layout.
        ReadImage(Bytes(layouts.value(0)), refList);
        ReadImage(Bytes(layouts.value(1)), settings.m_citation);
        settings.m_refList = refList;
        settings.m_strStylePath = o.Need("style");
        std::string line;
        while (std::getline(in, line)) {
            // getline removes only the line feed, so a file with CRLF line ends would otherwise
            // leave a carriage return in the last field.
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (line.empty()) continue;
            std::vector<std::string> parts;
            std::stringstream ss(line);
            for (std::string part; std::getline(ss, part, '\t');) parts.push_back(part);
            // Makes parts[0] to parts[3] exist even on a short line. "a.db", a tab and "7" give
            // two parts; the joined and options fields then become empty, which means not joined
            // and no options.
            parts.resize(4);
            CRecordReference ref(std::stoi(parts[1]), parts[0]);
            // Only the exact text "1" counts as joined.
            Call(object, iface, "AddCitation",
                 {Bus(WriteImage(ref)), QString::fromStdString(parts[3]), parts[2] == "1"});
        }
        Call(object, iface, "SpecifyReferenceListFormat",
             {Bus(WriteImage(settings)), QVariant::fromValue(kind->second)});
        // Runs after all citations and the output format have been sent; the formatted citations
        // and the list file are fetched afterwards.
        Call(object, iface, "GenerateCitationsAndList");
        // The number of citations is not asked for; the loop counts up from 0 until a call fails.
        for (short n = 0;; ++n) {
            QList<QVariant> reply;
            try {
                reply = Call(object, iface, "GetFormattedCitation", {QVariant::fromValue(n)});
            } catch (const Failure&) {
                break;  // past the last citation
            }
            CStyledString text;
            ReadImage(Bytes(reply.value(0)), text);
            const std::string plain = Plain(text);
            // Positions are 0-based on the bus and 1-based in the output. An empty citation prints
            // as "citation 1:" with no space after the colon.
            std::printf("citation %d:%s%s\n", n + 1, plain.empty() ? "" : " ", plain.c_str());
        }
        const QString file = Call(object, iface, "GetReferenceListFilename").value(0).toString();
        QFile list(file);
        if (!list.open(QIODevice::ReadOnly)) throw Failure{"file", "cannot read " + file.toStdString()};
        // Read in full while the object is still held; the same bytes serve the optional copy and
        // the size printed at the end.
        const QByteArray bytes = list.readAll();
        const auto out = o.named.find("out");
        if (out != o.named.end()) {
            QFile copy(QString::fromStdString(out->second));
            if (!copy.open(QIODevice::WriteOnly) || copy.write(bytes) != bytes.size())
                throw Failure{"file", "cannot write " + out->second};
        }
        std::printf("reference list: %lld bytes\n", static_cast<long long>(bytes.size()));
    } catch (...) {
        Call(object, iface, "Release");
        throw;
    }
    Call(object, iface, "Release");
}

// A number given on the command line, within [low, high].
int Number(const std::string& text, int low, int high, const std::string& what) {
    // Counts the characters stoi used. For "12x" it is 2 while the text has 3, so the value is
    // refused instead of being read as 12.
    std::size_t used = 0;
    int n = 0;
    try {
        n = std::stoi(text, &used);
    } catch (const std::exception&) {
        // Text without a number and values too large for an int both end up here, and 0 sends them
        // to the same usage message as a value out of range.
        used = 0;
    }
    if (used == 0 || used != text.size() || n < low || n > high)
        Usage(what + " must be a number from " + std::to_string(low) + " to " + std::to_string(high));
    return n;
}

// The record as the records library stores it: workform W, number 0 (the
// program gives the next one), the fields given (UTF-8 here, the program's
// text inside).
std::vector<BYTE> RecordImage(const Options& o) {
    DBRecord record;
    record.m_bAutoDelete = false;
    // The accepted range is that of a signed 16-bit integer.
    record.SetWorkformID(Number(o.Need("workform"), -32768, 32767, "--workform"));
    record.SetRecordNumber(0);
    for (const std::string& field : o.All("field")) {
        // Splits at the first equals sign, so the text may contain more of them: "3=a=b" sets
        // field 3 to "a=b".
        const std::size_t eq = field.find('=');
        if (eq == std::string::npos) Usage("--field N=TEXT");
        // Field numbers start at 1, and 0 is refused.
        const int n = Number(field.substr(0, eq), 1, kRecordFieldCount, "a field");
        record.SetField(n, CStyledString(TextFromBus(std::string_view(field).substr(eq + 1))));
    }
    return WriteImage(record);
}

void AddRecord(const Options& o) {
    if (!o.positional.empty()) Usage("add-record --database PATH [--discard-duplicates] --workform W --field N=TEXT ...");
    // Built before the first bus call, so a bad workform or field number is reported before an
    // import object is requested.
    const std::vector<BYTE> image = RecordImage(o);
    const std::string& database = o.Need("database");
    const QString iface = QStringLiteral("org.halvern.Bibrex4.Import");
    const QString object = Call("/Application", "org.halvern.Bibrex4.Application", "GetImportInterface",
                                {QString::fromStdString(database)})
                               .value(0).value<QDBusObjectPath>().path();
    // The root path is the reply for a database that did not open; there is no import object to
    // release in that case.
    if (object == "/") throw Failure{"open", "the program could not open " + database};
    int id = -1;
    try {
        Call(object, iface, "BeginImport", {o.Has("discard-duplicates")});
        const auto reply = Call(object, iface, "AddRecord", {Bus(image)});
        // The first value tells whether the call succeeded and the second carries the record id,
        // so the id is read only after this check.
        if (!reply.value(0).toBool()) throw Failure{"save", "the program could not store the record"};
        id = reply.value(1).toInt();
        Call(object, iface, "EndImport");
    } catch (...) {
        Call(object, iface, "Release");
        throw;
    }
    Call(object, iface, "Release");
    // Printed only once EndImport and Release have returned without an error, so this line means
    // the whole sequence went through.
    std::printf("record id: %d\n", id);
}

// Create, the steps in order, ProcessFile until FALSE, EndImport, Release
// (also on the way out of a failure).
void Transfer(const Options& o) {
    const QString iface = QStringLiteral("org.halvern.Bibrex4.TransferTaggedFile");
    const QString file = QString::fromStdString(o.Need("file"));
    const QString format = QString::fromStdString(o.Need("format"));
    const QString database = QString::fromStdString(o.Need("database"));
    const QString object =
        Call("/TransferTaggedFile", "org.halvern.Bibrex4.TransferTaggedFileFactory", "Create")
            .value(0).value<QDBusObjectPath>().path();
    // Calls a method that answers TRUE or FALSE and turns FALSE into a Failure. The reason is
    // fetched at once, before another method is called on the object; an empty reason leaves the
    // message at "<step> returned FALSE".
    auto step = [&](const char* name, const QList<QVariant>& args = {}) {
        if (Call(object, iface, name, args).value(0).toBool()) return;
        const std::string why = Call(object, iface, "LastError").value(0).toString().toStdString();
        throw Failure{"step", std::string(name) + " returned FALSE" + (why.empty() ? "" : ": " + why)};
    };
    // True while an import is open, which tells the handler whether EndImport is still owed.
    bool begun = false;
    try {
        step("Initialize");
        step("SetImportFile", {file});
        step("SetImportFormat", {format});
        step("SetTargetDatabase", {database});
        step("BeginImport");
        begun = true;
        // The calls in the condition do all the work, so the body is empty.
        while (Call(object, iface, "ProcessFile").value(0).toBool()) {
        }
        // FALSE from ProcessFile ends the loop both at the end of the file and on an error; only a
        // non-empty LastError tells the two apart.
        const std::string why = Call(object, iface, "LastError").value(0).toString().toStdString();
        if (!why.empty()) throw Failure{"step", "ProcessFile failed: " + why};
        // Cleared before the call, so that if EndImport itself fails, the handler does not call it
        // a second time.
        begun = false;
        Call(object, iface, "EndImport");
    } catch (...) {
        // A failure during cleanup is swallowed here, so the rethrow below still passes on the
        // exception that started it.
        try {
            if (begun) Call(object, iface, "EndImport");
            Call(object, iface, "Release");
        } catch (const Failure&) {
            // The first failure is the one to tell.
        }
        throw;
    }
    Call(object, iface, "Release");
    std::printf("done\n");
}

}  // namespace

int main(int argc, char** argv) {
    // Qt's D-Bus classes need an application object, so it is made before the session bus is
    // touched.
    QCoreApplication app(argc, argv);
    try {
        // Checked first because argv[1] is read as the command below.
        if (argc < 2) Usage("bxauto workforms|find|cite|generate|add-record ...");
        if (!QDBusConnection::sessionBus().isConnected()) throw Failure{"bus", "no session bus"};
        const std::string command = argv[1];
        // Parsed inside the try block, so a missing option value is reported like other failures.
        const Options o = Parse(argc, argv, 2);
        if (command == "workforms")
            Workforms();
        else if (command == "find")
            Find(o);
        else if (command == "cite")
            Cite(o);
        else if (command == "generate")
            Generate(o);
        else if (command == "add-record")
            AddRecord(o);
        else if (command == "transfer")
            Transfer(o);
        else
            Usage("unknown command " + command);
    } catch (const Failure& f) {
        // Errors go to standard output like the results, so a caller has to use the exit code or
        // the "error" prefix to tell them apart.
        std::printf("error %s: %s\n", f.name.c_str(), f.message.c_str());
        return 1;
    } catch (const CException& e) {
        CString text;
        e.GetErrorMessage(text);
        std::printf("error data: %s\n", text.c_str());
        return 1;
    } catch (const std::exception& e) {
        // Reached, for example, when std::stoi rejects an --id that is not a number.
        std::printf("error usage: %s\n", e.what());
        return 1;
    }
    return 0;
}

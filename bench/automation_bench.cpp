// automation_bench: the automation objects as a client meets them: the
// program itself (bibrex /Automation, offscreen, beside this benchmark in
// bin/) on a private session bus that the benchmark starts, driven over
// QtDBus from this process.
//
//   automation_bench [--records=N] [--adds=N] [--calls=N] [benchmark flags]
//       automation/round_trip     GetWorkformCount on a workform server of
//                                 ours, --calls=N (5,000) calls a run
//       automation/find_200       FindMatchingRecords of a word that 200 of
//                                 --records=N (100,000) generated records
//                                 hold in their titles (the database opened
//                                 by a first, untimed search)
//       automation/add_record     BeginImport, --adds=N (10,000) AddRecord
//                                 calls of generated records and EndImport,
//                                 into a new database each run, each call
//                                 waiting for its reply
//       automation/add_record_pipelined  the same with 32 calls in flight
//       delimited/import          the same records as a Tab file (all
//                                 fields) through ImportDelimitedFile into a
//                                 new database, in this process, beside it
//       automation/cite_1000      1,000 AddCitation calls (records of the
//                                 search database) and GenerateCitationsAndList
//                                 (plain text, "Author-Date.bos")
// and a closing table of the figures against their budgets: a round trip
// p50 < 1 ms and p99 < 5 ms, the search < 50 ms, at least 2,000 added
// records a second (with the ratio to the delimited import), 1,000
// citations added and generated < 1 s.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QProcess>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <deque>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "base/path_parts.h"
#include "bench/bench_common.h"
#include "bench/generated_records.h"
#include "bibliography/bibliography_settings.h"
#include "framework/file_locations.h"
#include "interchange/automation_wire.h"
#include "interchange/delimited_export.h"
#include "interchange/delimited_import.h"
#include "platform/core/ui_services.h"
#include "storage/db/record_operation.h"
#include "storage/db/workform.h"

namespace {

using Clock = std::chrono::steady_clock;

// The three counts are defaults: main hands their addresses to the option reader before any data
// is made, and the workloads read them afterwards.
long g_records = 100000;
long g_adds = 10000;
long g_calls = 5000;
// Set once in main, before MakeData. The paths of the databases, the Tab file and the program's
// log are built from it.
std::string g_folder;
// The name that Start waits for on the bus and the destination of the method calls.
const QString kService = QStringLiteral("org.halvern.Bibrex4");
// MakeData writes this word into titles and BM_Find searches for it, so both must use the same
// constant.
const char* const kSearchWord = "Quokka";
// MakeData marks at most this many titles and BM_Find reports an error for any other number of
// hits. A run with fewer than 200 records therefore cannot satisfy the search benchmark.
constexpr long kSearchHits = 200;

// Not cleared between runs: three runs of 5,000 calls leave 15,000 samples for the percentiles.
std::vector<double> g_roundTrips;   // ms, every call of every run
// The keys are texts that the workloads and PrintBudgets must spell alike. A missing key means
// that the workload recorded no run, for example because a benchmark flag filtered it out.
std::map<std::string, double> g_best;  // seconds, the best run of each workload
std::vector<std::vector<BYTE>> g_images;  // the records to add
std::vector<std::int32_t> g_citedIds;     // records of the search database to cite

// Keeps the smaller of the stored and the new time, so one slow run does not decide a budget.
void Record(const std::string& workload, double seconds) {
    auto it = g_best.find(workload);
    if (it == g_best.end() || seconds < it->second) g_best[workload] = seconds;
}

double Seconds(Clock::time_point since) {
    return std::chrono::duration<double>(Clock::now() - since).count();
}

// Answers every message silently (the delimited import's closing message).
class Silent : public IMessageBox {
public:
    int Show(const CString&, UINT style, UINT) override { return ui::DefaultAnswer(style); }
};

// ---- the bus and the program ----------------------------------------------------

struct CallFailed {
    // Call throws this with the method's name and the bus's error text; main catches it and ends
    // with exit code 1.
    std::string what;
};

// Qt connects to the session bus at the first call and keeps that connection. The first use must
// therefore come after PrivateProgram::Start has set the address, or the calls would go to the
// user's own bus.
QDBusConnection Bus() { return QDBusConnection::sessionBus(); }

// Sends one method call and blocks for its reply, for at most 120 seconds. An error reply, which
// is also how Qt reports a timeout or an absent service, becomes CallFailed, so callers handle
// only the output arguments. That list may be empty.
QList<QVariant> Call(const QString& path, const char* interface, const char* member, const QList<QVariant>& args = {}) {
    QDBusMessage message = QDBusMessage::createMethodCall(kService, path, QString::fromLatin1(interface),
                                                          QString::fromLatin1(member));
    message.setArguments(args);
    const QDBusMessage reply = Bus().call(message, QDBus::Block, 120000);
    if (reply.type() == QDBusMessage::ErrorMessage)
        throw CallFailed{std::string(member) + ": " + reply.errorMessage().toStdString()};
    return reply.arguments();
}

// value(0) gives an invalid QVariant for an empty list, so a reply without arguments yields an
// empty path instead of an access out of bounds.
QString ObjectOf(const QList<QVariant>& reply) { return reply.value(0).value<QDBusObjectPath>().path(); }

// QByteArray copies the bytes here, so the message does not depend on the vector staying alive.
QByteArray ToBus(const std::vector<BYTE>& image) {
    return QByteArray(reinterpret_cast<const char*>(image.data()), static_cast<qsizetype>(image.size()));
}

std::vector<BYTE> FromBus(const QVariant& value) {
    const QByteArray bytes = value.toByteArray();
    return std::vector<BYTE>(bytes.begin(), bytes.end());
}

// A private bus daemon and the program on it, both ended with the object.
class PrivateProgram {
public:
    // The order matters: the daemon comes first because it chooses the address, then this process
    // takes that address, and last the program is started with the same one. Any step that fails
    // or times out returns false, and the destructor ends whatever was already running.
    bool Start(const QString& folder) {
        m_daemon.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                                       QStringLiteral("--print-address=1"), QStringLiteral("--nosyslog")});
        if (!m_daemon.waitForStarted(10000)) return false;
        // The daemon prints its address as one line, which may arrive in pieces, so output is
        // gathered up to the line feed. The wait gives up after ten seconds without new output.
        QByteArray address;
        while (!address.contains('\n') && m_daemon.waitForReadyRead(10000)) address += m_daemon.readAllStandardOutput();
        // The line feed is not part of the address. A daemon that printed nothing leaves an empty
        // text, which counts as failure.
        address = address.trimmed();
        if (address.isEmpty()) return false;
        // For this process's own connection; the program gets the address through its separate
        // environment below.
        qputenv("DBUS_SESSION_BUS_ADDRESS", address);

        // The program's home, profile and runtime folder are the run's own.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* sub : {"home", "home/config", "home/data", "runtime"})
            std::filesystem::create_directories((folder + "/" + sub).toStdString());
        // A runtime folder is meant to be open to its owner alone, and Qt warns about one with
        // wider permissions.
        std::filesystem::permissions((folder + "/runtime").toStdString(), std::filesystem::perms::owner_all);
        env.insert(QStringLiteral("HOME"), folder + "/home");
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), folder + "/home/config");
        env.insert(QStringLiteral("XDG_DATA_HOME"), folder + "/home/data");
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), folder + "/runtime");
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QString::fromLatin1(address));
        m_program.setProcessEnvironment(env);
        m_program.setStandardOutputFile(folder + "/bibrex.log");
        // Both streams share one log. The output stream opens it anew, so the error stream has to
        // append or it would cut off what is already there.
        m_program.setStandardErrorFile(folder + "/bibrex.log", QIODevice::Append);
        const CString program = GetProgramFolder() + "bibrex";
        m_program.start(QString::fromLocal8Bit(program.c_str()), {QStringLiteral("/Automation")});
        if (!m_program.waitForStarted(10000)) return false;
        // A started process does not yet answer calls; it can be reached once its name is
        // registered. 600 polls with pauses of 50 ms wait about 30 seconds.
        for (int i = 0; i < 600; ++i) {
            if (Bus().interface()->isServiceRegistered(kService)) return true;
            QThread::msleep(50);
        }
        return false;
    }
    ~PrivateProgram() {
        // The program goes first, while its bus still exists. A process that does not end within
        // ten seconds of terminate is killed, and the last wait lets QProcess see the end before
        // the object is destroyed.
        for (QProcess* p : {&m_program, &m_daemon}) {
            if (p->state() == QProcess::NotRunning) continue;
            p->terminate();
            if (!p->waitForFinished(10000)) p->kill();
            p->waitForFinished(2000);
        }
    }

private:
    QProcess m_daemon;
    QProcess m_program;
};

// ---- the data --------------------------------------------------------------------

void RemoveDatabase(const std::string& path) {
    // The results are ignored, since the files need not exist: BM_DelimitedImport calls this
    // before its first run too. The ".bdx" file goes as well, so that no old one lies beside a new
    // database of the same name.
    std::remove(path.c_str());
    std::remove(ChangeFileExtension(path, ".bdx").c_str());
}

// Creates the database at path and adds n generated records to it. The caller's seed and its
// optional adjust function are handed on to the generator; MakeData uses adjust to mark titles.
bool MakeDatabase(const std::string& path, long n, std::uint64_t seed,
                  const std::function<void(DBRecord&, long)>& adjust = {}) {
    DBDatabase db;
    db.SetPathName(path);
    db.Create();
    if (!db.Open(CFile::modeReadWrite | CFile::shareExclusive)) return false;
    bench::AddGeneratedRecords(db, n, seed, adjust);
    db.Close();
    return true;
}

// The search database (every 500th record's title holding the word, which
// the generator never writes), the ids to cite, and the records to add:
// their images and a Tab file of the same records.
bool MakeData() {
    // 100,000 records give a step of 500, so records 0, 500 and so on up to 99,500 are marked. The
    // lower bound of 1 avoids a division by zero below when there are fewer than 200 records.
    const long every = std::max<long>(1, g_records / kSearchHits);
    if (!MakeDatabase(g_folder + "/search.bdt", g_records, 42, [every](DBRecord& record, long i) {
            // The second test stops surplus marks when the count does not divide evenly: 100,500
            // records give a step of 502, and record 100,400 would be the 201st.
            if (i % every != 0 || i / every >= kSearchHits) return;
            CStyledString title = record.GetField(4);
            title += CStyledString(CString(" ") + kSearchWord);
            record.SetField(4, title);
        }))
        return false;
    // Spreads the citations over the database instead of taking neighbours. With 100,000 records
    // the ids run from 0 to 96,903 without a repeat; with fewer they wrap round and may repeat.
    for (long k = 0; k < 1000; ++k) g_citedIds.push_back(static_cast<std::int32_t>((k * 97) % g_records));

    const std::string source = g_folder + "/added.bdt";
    if (!MakeDatabase(source, g_adds, 11)) return false;
    DBDatabase db;
    db.SetPathName(source);
    if (!db.Open(CFile::modeRead | CFile::shareDenyWrite)) return false;
    DBRecordSet all = db.GetAllRecords();
    // -1 both starts the walk and marks its end.
    for (int id = all.GetNext(-1); id != -1; id = all.GetNext(id)) {
        DBRecord record;
        record.m_bAutoDelete = false;
        db.LoadRecord(record, id);
        record.SetRecordNumber(0);  // numbered by the database they go into
        g_images.push_back(WriteImage(record));
    }
    DBDatabaseRecordSource records(db);
    CDelimitedExportOptions options;
    options.exportWorkformDefinitions = FALSE;
    // BM_DelimitedImport reads the file with these same values; a change here must be made there
    // as well.
    const CDelimitedFormat tabAll('\t', '\r', FALSE, 0, 0, TRUE, TRUE, TRUE);
    const int lines = WriteDelimitedFile(records, all, g_folder + "/added.txt", tabAll, options);
    db.Close();
    // The later workloads need only the images and the text file, so the source database can go
    // once it is closed.
    RemoveDatabase(source);
    // Both copies must be complete, since the add and import workloads measure their results
    // against g_adds.
    return lines == g_adds && static_cast<long>(g_images.size()) == g_adds;
}

// ---- workloads ---------------------------------------------------------------------

void BM_RoundTrip(benchmark::State& state, QString server) {
    for (auto _ : state) {
        // Two clocks run: c0 times each call for the percentiles, t0 the whole loop for the
        // benchmark's own figure. The second includes the small cost of storing the samples.
        const auto t0 = Clock::now();
        for (long i = 0; i < g_calls; ++i) {
            const auto c0 = Clock::now();
            Call(server, "org.halvern.Bibrex4.WorkformServer", "GetWorkformCount");
            g_roundTrips.push_back(Seconds(c0) * 1000);
        }
        state.SetIterationTime(Seconds(t0));
    }
    // This counter kind takes the amount of work in one iteration and multiplies it by the
    // iterations itself, so the count is passed without a factor for the runs.
    state.counters["calls/s"] = benchmark::Counter(static_cast<double>(g_calls), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_Find(benchmark::State& state) {
    const QList<QVariant> args{QString::fromLatin1(kSearchWord), QString::fromStdString(g_folder + "/search.bdt")};
    Call("/MatchCitation", "org.halvern.Bibrex4.MatchCitation", "FindMatchingRecords", args);  // opens it
    std::size_t hits = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        const auto reply = Call("/MatchCitation", "org.halvern.Bibrex4.MatchCitation", "FindMatchingRecords", args);
        // Decoding the reply belongs to the timed part, as a client has no matches to work with
        // before it.
        CRecordMatchList found;
        ReadImage(FromBus(reply.value(0)), found);
        const double s = Seconds(t0);
        hits = found.m_matches.size();
        state.SetIterationTime(s);
        Record("automation/find_200", s);
    }
    state.counters["hits"] = static_cast<double>(hits);
    // Checked after the loop, on the hits of the last run. A quick search that found the wrong
    // number is thus not reported as a valid result.
    if (hits != static_cast<std::size_t>(kSearchHits)) state.SkipWithError("the search did not give 200 hits");
}

// Whether an AddRecord reply stored its record.
bool Stored(const QDBusMessage& reply) {
    // An error reply counts as not stored instead of throwing as Call does, so the run goes on and
    // the total shows the loss. Missing arguments read as false and 0, so an empty reply fails as
    // well.
    return reply.type() == QDBusMessage::ReplyMessage && reply.arguments().value(0).toBool() &&
           reply.arguments().value(1).toInt() >= 0;
}

// window: the calls a client keeps in flight (1: each waits for its reply,
// as a simple client does; more: the program serves them one after the
// other while the client sends on).
void BM_AddRecord(benchmark::State& state, std::size_t window) {
    // These are the registered names, and PrintBudgets looks the times up under them.
    const std::string name = window == 1 ? "automation/add_record" : "automation/add_record_pipelined";
    int run = 0;
    for (auto _ : state) {
        // The run number gives each run a file of its own, and the two prefixes keep the waiting
        // and the pipelined databases apart.
        const std::string path = g_folder + "/" + (window == 1 ? "import" : "piped") + std::to_string(run++) + ".bdt";
        // The clock starts before the import object is requested, so the cost of obtaining it is
        // part of the figure.
        const auto t0 = Clock::now();
        const QString import = ObjectOf(Call("/Application", "org.halvern.Bibrex4.Application", "GetImportInterface",
                                             {QString::fromStdString(path)}));
        Call(import, "org.halvern.Bibrex4.Import", "BeginImport", {false});
        long stored = 0;
        std::deque<QDBusPendingCall> flying;
        for (const std::vector<BYTE>& image : g_images) {
            QDBusMessage call = QDBusMessage::createMethodCall(kService, import, QStringLiteral("org.halvern.Bibrex4.Import"),
                                                               QStringLiteral("AddRecord"));
            call.setArguments({ToBus(image)});
            flying.push_back(Bus().asyncCall(call, 120000));
            // Sending goes on until window calls are out; after that, each new call is followed by
            // a wait for the oldest. With 32, the first wait comes after the 32nd call; with 1,
            // after each call.
            if (flying.size() < window) continue;
            // The reply must have arrived before it is read, because reply() on an unfinished call
            // gives no valid answer.
            flying.front().waitForFinished();
            stored += Stored(flying.front().reply()) ? 1 : 0;
            flying.pop_front();
        }
        // Up to window - 1 calls are still out when the images run out. They are collected before
        // EndImport, so that the import is not ended with replies outstanding and the count is
        // complete.
        for (QDBusPendingCall& pending : flying) {
            pending.waitForFinished();
            stored += Stored(pending.reply()) ? 1 : 0;
        }
        Call(import, "org.halvern.Bibrex4.Import", "EndImport");
        // EndImport is inside the time, since the import is not finished without it; Release is
        // outside.
        const double s = Seconds(t0);
        Call(import, "org.halvern.Bibrex4.Import", "Release");
        state.SetIterationTime(s);
        Record(name, s);
        if (stored != g_adds) state.SkipWithError("not every record was stored");
    }
    state.counters["records/s"] = benchmark::Counter(static_cast<double>(g_adds), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_DelimitedImport(benchmark::State& state) {
    const std::string path = g_folder + "/delimited.bdt";
    const CDelimitedFormat tabAll('\t', '\r', FALSE, 0, 0, TRUE, TRUE, TRUE);
    Silent silent;
    // silent is a local object, so the earlier message box must be put back before this function
    // returns. That is why a failed open leaves the loop with break and not with return.
    IMessageBox* previous = ui::SetMessageBox(&silent);
    int imported = 0;
    for (auto _ : state) {
        // Each run starts from an empty database, so the previous run's file is removed first.
        RemoveDatabase(path);
        DBDatabase db;
        db.SetPathName(path);
        db.Create();
        if (!db.Open(CFile::modeReadWrite | CFile::shareExclusive)) {
            state.SkipWithError("no new database");
            break;
        }
        CDatabaseImportTarget target(db, "delimited");
        CDelimitedImporter importer;
        // Only the import itself is timed; creating, opening and closing the database stay
        // outside.
        const auto t0 = Clock::now();
        ImportDelimitedFile(target, g_folder + "/added.txt", tabAll, importer);
        const double s = Seconds(t0);
        imported = importer.GetImportedCount();
        db.Close();
        state.SetIterationTime(s);
        Record("delimited/import", s);
    }
    ui::SetMessageBox(previous);
    RemoveDatabase(path);
    state.counters["records/s"] = benchmark::Counter(static_cast<double>(imported), benchmark::Counter::kIsIterationInvariantRate);
    // imported keeps the count of the last run that got as far as importing.
    if (imported != g_adds) state.SkipWithError("the import did not take every record");
}

void BM_Cite(benchmark::State& state) {
    const char* const iface = "org.halvern.Bibrex4.GenerateBibliography";
    const QString style = QString::fromLocal8Bit((GetProgramFolder() + "Styles/Author-Date.bos").c_str());
    const QString database = QString::fromStdString(g_folder + "/search.bdt");
    for (auto _ : state) {
        // Each run asks for a new object and releases it at the end, so citations do not pile up
        // from run to run.
        const QString object = ObjectOf(Call("/GenerateBibliography", "org.halvern.Bibrex4.GenerateBibliographyFactory", "Create"));
        const auto layouts = Call(object, iface, "GetDefaultLayouts", {style});
        CCitationSettings settings;
        CRefListSettings refList;
        // The reply holds the reference-list layout first and the citation layout second. The
        // layouts are fetched and decoded before the clock starts, as they are preparation and not
        // part of the budgeted work.
        ReadImage(FromBus(layouts.value(0)), refList);
        ReadImage(FromBus(layouts.value(1)), settings.m_citation);
        settings.m_refList = refList;
        settings.m_strStylePath = style.toStdString();
        const auto t0 = Clock::now();
        for (std::int32_t id : g_citedIds) {
            CRecordReference reference(id, database.toStdString());
            // Building and encoding the reference is timed together with the call, since a client
            // has to do both for each citation.
            Call(object, iface, "AddCitation", {ToBus(WriteImage(reference)), QString(), false});
        }
        // fromValue keeps the type short, which travels over the bus as a 16-bit integer; a plain
        // int would travel as a 32-bit one, a different type in the call's signature.
        Call(object, iface, "SpecifyReferenceListFormat", {ToBus(WriteImage(settings)), QVariant::fromValue(short{3})});
        Call(object, iface, "GenerateCitationsAndList");
        const double s = Seconds(t0);
        Call(object, iface, "Release");  // its reference-list file goes with it
        state.SetIterationTime(s);
        Record("automation/cite_1000", s);
    }
    // The 1000 matches the number of ids that MakeData puts in g_citedIds, whatever the number of
    // records; change both together.
    state.counters["citations/s"] = benchmark::Counter(1000.0, benchmark::Counter::kIsIterationInvariantRate);
}

void PrintBudgets() {
    // The percentiles are taken over every call, whereas the other figures below use the best run
    // of their workload.
    const double p50 = bench::Percentile(g_roundTrips, 0.5);
    const double p99 = bench::Percentile(g_roundTrips, 0.99);
    auto verdict = [](bool met) { return met ? "met" : "MISSED"; };
    std::printf("\n  %-34s %14s %14s  %s\n", "figure", "measured", "budget", "");
    std::printf("  %-34s %11.3f ms %11s ms  %s\n", "round trip p50", p50, "< 1", verdict(p50 < 1));
    std::printf("  %-34s %11.3f ms %11s ms  %s\n", "round trip p99", p99, "< 5", verdict(p99 < 5));
    // The key is tested first because operator[] would insert a time of zero for a workload that
    // did not run.
    if (g_best.count("automation/find_200")) {
        const double ms = g_best["automation/find_200"] * 1000;
        std::printf("  %-34s %11.2f ms %11s ms  %s\n", "FindMatchingRecords, 200 hits", ms, "< 50", verdict(ms < 50));
    }
    // 0 stands for an import that did not run; it suppresses both the ratios and the closing line.
    const double delimited = g_best.count("delimited/import") ? static_cast<double>(g_adds) / g_best["delimited/import"] : 0;
    for (const char* workload : {"automation/add_record", "automation/add_record_pipelined"}) {
        if (!g_best.count(workload)) continue;
        // A best run of 4 seconds for 10,000 records gives 2,500 records a second, which meets the
        // budget.
        const double rate = static_cast<double>(g_adds) / g_best[workload];
        // The 11 skips "automation/", which both names begin with.
        std::printf("  %-34s %9.0f rec/s %9s rec/s  %s", workload + 11, rate, ">= 2000", verdict(rate >= 2000));
        if (delimited > 0) std::printf("  (%.2fx the delimited import)", rate / delimited);
        std::printf("\n");
    }
    if (delimited > 0)
        std::printf("  %-34s %9.0f rec/s\n", "delimited import, same records", delimited);
    if (g_best.count("automation/cite_1000")) {
        const double ms = g_best["automation/cite_1000"] * 1000;
        std::printf("  %-34s %11.1f ms %11s ms  %s\n", "1,000 citations added and generated", ms, "< 1000",
                    verdict(ms < 1000));
    }
}

}  // namespace

// Prepares the data, starts the program, runs the chosen benchmarks and prints the budgets. The
// exit code is 2 when the options, the folder, the data or the program's start fail, 1 when a bus
// call fails, and otherwise 0; a missed budget does not change it.
int main(int argc, char** argv) {
    std::vector<char*> args;
    // Takes the three count options and leaves the other arguments in args, which the benchmark
    // library reads further down.
    if (!bench::TakeCountOptions(argc, argv, {{"--records", &g_records}, {"--adds", &g_adds}, {"--calls", &g_calls}},
                                 args))
        return 2;
    // Qt is shown only the program name, so it does not touch the benchmark flags. It keeps a
    // reference to the count, so qtArgc must be declared before qt and outlive it.
    int qtArgc = 1;
    QCoreApplication qt(qtArgc, argv);
    // This process handles records too, in MakeData and in the delimited import, so it loads the
    // workforms for itself before either runs.
    GetWorkformList().LoadFolder(GetProgramFolder() + kProgramWorkformFolder);
    int rc = 0;
    bench::RunFolder folder("automation_bench");
    if (!folder.IsMade()) return 2;
    g_folder = folder.GetPath();
    {
        if (!MakeData()) {
            std::fprintf(stderr, "automation_bench: cannot make the databases in %s\n", g_folder.c_str());
            rc = 2;
        }
        // Also built when the data failed; nothing is started then, and the destructor passes over
        // processes that are not running.
        PrivateProgram program;
        if (rc == 0 && !program.Start(QString::fromStdString(g_folder))) {
            std::fprintf(stderr, "automation_bench: the program did not come up on a private bus (%s/bibrex.log)\n",
                         g_folder.c_str());
            rc = 2;
        }
        if (rc == 0) {
            try {
                // Held for the whole run: a program a client started ends
                // when its last object goes and no window is open.
                const QString server =
                    ObjectOf(Call("/Application", "org.halvern.Bibrex4.Application", "GetWorkformServer"));
                const std::string date = bench::UtcNow("%Y-%m-%d %H:%M UTC");
                std::printf("automation_bench: Bibrex %s | %s | build %s | %ld records searched | %ld added\n",
                            BX_VERSION, date.c_str(), BX_BUILD_TYPE, g_records, g_adds);
                bench::WarnIfNotOptimised();
                // Manual time makes the library report what each workload passes to
                // SetIterationTime, which keeps preparation and release out of the figures. The
                // fixed iteration counts also limit how many databases a run creates.
                benchmark::RegisterBenchmark("automation/round_trip", BM_RoundTrip, server)
                    ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
                benchmark::RegisterBenchmark("automation/find_200", BM_Find)
                    ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);
                // The window is the only difference between the two registrations of BM_AddRecord:
                // 1 waits for each reply, 32 keeps calls in flight.
                benchmark::RegisterBenchmark("automation/add_record", BM_AddRecord, std::size_t{1})
                    ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
                benchmark::RegisterBenchmark("automation/add_record_pipelined", BM_AddRecord, std::size_t{32})
                    ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
                benchmark::RegisterBenchmark("delimited/import", BM_DelimitedImport)
                    ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
                benchmark::RegisterBenchmark("automation/cite_1000", BM_Cite)
                    ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
                // Initialize removes the flags it knows and lowers count to match, so it needs a
                // variable that it can change.
                int count = static_cast<int>(args.size());
                benchmark::Initialize(&count, args.data());
                benchmark::RunSpecifiedBenchmarks();
                // Comes after the last benchmark, because the server object is what keeps the
                // program running between workloads.
                Call(server, "org.halvern.Bibrex4.WorkformServer", "Release");
                PrintBudgets();
            } catch (const CallFailed& e) {
                // A failed call ends the run without the table of budgets. The program is then
                // still stopped by its destructor at the end of the block.
                std::fprintf(stderr, "automation_bench: %s\n", e.what.c_str());
                rc = 1;
            }
        }
    }
    // The block above has ended the program and its bus, so neither is still writing to the
    // folder. Errors are ignored because a leftover file should not change the exit code.
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(g_folder, ignored))
        std::filesystem::remove_all(entry.path(), ignored);
    return rc;
}

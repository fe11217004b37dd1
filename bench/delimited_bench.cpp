// delimited_bench: delimited export and import of 100,000 generated records
// (--records=N), Tab and Comma, beside in the same run the sqlite3 command
// line (.import of the same Tab file into a table of 47 text columns, then
// CREATE INDEX on author, title, date and keywords, as ours keeps indexes;
// .mode tabs export of the table) and Python's csv reader and writer over
// the same files.
//
// Workloads (records per second for each):
//   bibrex/export_tab, bibrex/export_comma   WriteDelimitedFile over all records
//   bibrex/import_tab, bibrex/import_comma   ImportDelimitedFile into a new database
//   sqlite3/import_tab                       .import + the four indexes
//   sqlite3/export_tab                       .mode tabs, SELECT * to a file
//   python/csv_read_tab, _comma; python/csv_write_tab, _comma
// The Tab file is the Tab preset with "All 45 Fields" on, so that SQLite's
// columns are the fields (the preset's own lines carry each workform's
// fields, a different number of columns per line). Duplicates are not
// discarded, so every line becomes a record on both sides.
//
// The sqlite3 program and python3 run as child processes (scripts/setup
// installs sqlite3 for this benchmark only); the workforms come from
// bin/Forms beside the program.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>

#include "base/option_settings.h"
#include "base/path_parts.h"
#include "bench/bench_common.h"
#include "framework/file_locations.h"
#include "interchange/delimited_export.h"
#include "interchange/delimited_import.h"
#include "platform/core/file.h"
#include "platform/core/ui_services.h"
#include "storage/db/bulk_add.h"
#include "storage/db/db_database.h"
#include "storage/db/db_record.h"
#include "storage/db/db_record_generator.h"
#include "storage/db/workform.h"

// Times the same delimited text files through the program's own code, the sqlite3 shell and
// Python, and prints the rates side by side. The workloads depend on each other through files in
// g_folder: main builds source.bdt, the exports turn it into the text files, and the imports,
// SQLite and Python read those files. The SQLite export in turn reads the database that the SQLite
// import leaves behind. Times go through Record into g_seconds, which Rate and the closing table
// of main read. Registration order in main is therefore part of the design, and a filter that
// drops an export also takes away the input of later workloads.
extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

long g_records = 100000;
// Set once in main before any path is built. The paths add their own leading slash, so it is used
// without one at its end.
std::string g_folder;
std::map<std::string, double> g_seconds;  // best time per workload

const CDelimitedFormat kTabAll('\t', '\r', FALSE, 0, 0, TRUE, TRUE, TRUE);

const CDelimitedFormat& FormatOf(bool comma) { return comma ? kCommaDelimited : kTabAll; }
// Part of the file names and of the workload keys. main looks up keys such as "bibrex/export_tab"
// literally, so a change here has to be made there too.
std::string Name(bool comma) { return comma ? "comma" : "tab"; }
std::string TextPath(bool comma) { return g_folder + "/records_" + Name(comma) + ".txt"; }

// Answers every message silently (the import's closing message).
class Silent : public IMessageBox {
public:
    int Show(const CString&, UINT style, UINT) override { return ui::DefaultAnswer(style); }
};

// Keeps the smallest time: repetitions of 1.9 s and then 1.7 s leave 1.7, and a later 1.8 changes
// nothing.
void Record(const std::string& workload, double seconds) {
    auto it = g_seconds.find(workload);
    if (it == g_seconds.end() || seconds < it->second) g_seconds[workload] = seconds;
}

// Removes the database and the .bdx file of the same base name. The results are ignored, so it may
// be called when neither file exists, as on the first import.
void RemoveDatabase(const std::string& path) {
    std::remove(path.c_str());
    std::remove(ChangeFileExtension(path, ".bdx").c_str());
}

// Builds the source of both exports, untimed. The fixed generator seed keeps the records the same
// from run to run, so rates of different runs can be compared. Returns false when the database
// cannot be opened or a record cannot be started, and main then stops.
bool MakeSource(const std::string& path) {
    DBDatabase db;
    db.SetPathName(path);
    db.Create();
    if (!db.Open(CFile::modeReadWrite | CFile::shareExclusive)) return false;
    DBRecordGenerator generator(11);
    DBBulkAdd adder(db);
    adder.Begin();
    for (long i = 0; i < g_records; ++i) {
        DBRecord record;
        // The record is a local of the loop body, so it must not delete itself.
        record.m_bAutoDelete = false;
        record.SetDatabase(&db);
        if (!record.InitNew()) return false;
        generator.Fill(record);
        adder.Add(record);
    }
    // Ends the bulk add opened by Begin, and has to come before the database is closed.
    adder.Commit();
    db.Close();
    return true;
}

// Each repetition enters this function anew and opens the source read-only. Only
// WriteDelimitedFile is timed; opening the database and collecting its record set stay outside the
// clock. The text file is left in place for the workloads that read it.
void BM_Export(benchmark::State& state, bool comma) {
    DBDatabase db;
    db.SetPathName(g_folder + "/source.bdt");
    if (!db.Open(CFile::modeRead | CFile::shareDenyWrite)) {
        state.SkipWithError("no source database");
        return;
    }
    CDelimitedExportOptions options;
    options.exportWorkformDefinitions = FALSE;
    int lines = 0;
    for (auto _ : state) {
        DBDatabaseRecordSource source(db);
        DBRecordSet all = db.GetAllRecords();
        const auto t0 = Clock::now();
        lines = WriteDelimitedFile(source, all, TextPath(comma), FormatOf(comma), options);
        const double s = std::chrono::duration<double>(Clock::now() - t0).count();
        state.SetIterationTime(s);
        Record("bibrex/export_" + Name(comma), s);
    }
    db.Close();
    // The counter is a count per iteration that the library divides by the time: 100,000 lines in
    // 2 s show as 50,000 records/s.
    state.counters["records/s"] = benchmark::Counter(static_cast<double>(lines), benchmark::Counter::kIsIterationInvariantRate);
}

// Needs the text file from BM_Export for the same delimiter. Every iteration starts from a newly
// created database, so that no import meets the records of the one before. Creating, opening and
// closing it are not part of the measured time.
void BM_Import(benchmark::State& state, bool comma) {
    const std::string path = g_folder + "/imported.bdt";
    int imported = 0;
    for (auto _ : state) {
        RemoveDatabase(path);
        DBDatabase db;
        db.SetPathName(path);
        db.Create();
        if (!db.Open(CFile::modeReadWrite | CFile::shareExclusive)) {
            state.SkipWithError("no new database");
            return;
        }
        CDatabaseImportTarget target(db, "imported");
        CDelimitedImporter importer;
        const auto t0 = Clock::now();
        ImportDelimitedFile(target, TextPath(comma), FormatOf(comma), importer);
        const double s = std::chrono::duration<double>(Clock::now() - t0).count();
        imported = importer.GetImportedCount();
        db.Close();
        state.SetIterationTime(s);
        Record("bibrex/import_" + Name(comma), s);
        if (importer.GetErrorId() != 0) state.SkipWithError("the import stopped");
    }
    RemoveDatabase(path);
    state.counters["records/s"] = benchmark::Counter(static_cast<double>(imported), benchmark::Counter::kIsIterationInvariantRate);
}

// Runs a program with its standard input from a file; the seconds it took,
// or -1 when it could not run or failed.
double Run(std::vector<std::string> args, const std::string& input) {
    // The pointers refer to the strings in args, which is taken by value and so lives until the
    // child has been waited for. posix_spawnp needs the list to end with a null pointer.
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, input.c_str(), O_RDONLY, 0);
    // Error output of the child is dropped, so a failure shows only through its exit status.
    // Standard output is still inherited.
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    // Started before the spawn, so the result includes the start-up of the program.
    const auto t0 = Clock::now();
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    // Released before rc is looked at, so that the failure path frees the actions too.
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return -1;
    int status = 0;
    // A child ended by a signal has not exited normally and counts as a failure, just like a
    // nonzero exit status.
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

// The stream is closed when the function returns, so a child started afterwards finds the script
// written out. An existing file is replaced.
void WriteFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

// Gives "CREATE TABLE records(c1 TEXT, c2 TEXT, ... c47 TEXT);". The table must exist before
// .import runs, because the shell would otherwise take the first line of the file as column names
// and lose one record.
std::string SqliteTable() {
    std::string sql = "CREATE TABLE records(";
    for (int c = 1; c <= 47; ++c) sql += (c > 1 ? ", c" : "c") + std::to_string(c) + " TEXT";
    return sql + ");\n";
}

// Times the whole sqlite3 process, indexes included. It reads the Tab file and leaves
// records.sqlite for BM_SqliteExport, so the database is not removed here.
void BM_SqliteImport(benchmark::State& state) {
    const std::string db = g_folder + "/records.sqlite";
    const std::string script = g_folder + "/import.sql";
    WriteFile(script, SqliteTable() + ".mode tabs\n.import " + TextPath(false) +
                          " records\n"
                          "CREATE INDEX by_author ON records(c3);\nCREATE INDEX by_title ON records(c6);\n"
                          "CREATE INDEX by_date ON records(c22);\nCREATE INDEX by_keywords ON records(c47);\n");
    for (auto _ : state) {
        // Without this the second repetition would find the table already there and CREATE TABLE
        // would fail.
        std::remove(db.c_str());
        const double s = Run({"sqlite3", db}, script);
        if (s < 0) {
            state.SkipWithError("sqlite3 did not run (install the sqlite3 package)");
            return;
        }
        state.SetIterationTime(s);
        Record("sqlite3/import_tab", s);
    }
    state.counters["records/s"] = benchmark::Counter(static_cast<double>(g_records), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_SqliteExport(benchmark::State& state) {
    const std::string script = g_folder + "/export.sql";
    WriteFile(script, ".mode tabs\n.output " + g_folder + "/sqlite_out.txt\nSELECT * FROM records;\n");
    for (auto _ : state) {
        const double s = Run({"sqlite3", g_folder + "/records.sqlite"}, script);
        if (s < 0) {
            state.SkipWithError("sqlite3 did not run");
            return;
        }
        state.SetIterationTime(s);
        Record("sqlite3/export_tab", s);
    }
    std::remove((g_folder + "/sqlite_out.txt").c_str());
    state.counters["records/s"] = benchmark::Counter(static_cast<double>(g_records), benchmark::Counter::kIsIterationInvariantRate);
}

// Python's csv module: the read and the write of the same file timed inside
// one process (its start-up left out); the times come back in a file.
void BM_Python(benchmark::State& state, bool comma) {
    const std::string script = g_folder + "/csv_" + Name(comma) + ".py";
    const std::string times = g_folder + "/csv_times.txt";
    // Tab lines are read with QUOTE_NONE, so quote characters are plain data, while Comma keeps
    // the usual quoting. Writing with QUOTE_NONE needs an escapechar, or a field that holds a
    // delimiter raises an error. Backslashes pass through two languages: the four in the C++
    // literal are two in the script and one in Python.
    WriteFile(script, "import csv, time\n"
                      "t0 = time.perf_counter()\n"
                      "with open('" + TextPath(comma) + "', newline='', encoding='cp1252', errors='replace') as f:\n"
                      "    rows = list(csv.reader(f, delimiter='" + std::string(comma ? "," : "\\t") +
                          "'" + (comma ? "" : ", quoting=csv.QUOTE_NONE") + "))\n"
                      "t1 = time.perf_counter()\n"
                      "with open('" + g_folder + "/py_out.txt', 'w', newline='', encoding='cp1252', errors='replace') as f:\n"
                      "    csv.writer(f, delimiter='" + std::string(comma ? "," : "\\t") + "'" +
                          (comma ? "" : ", quoting=csv.QUOTE_NONE, escapechar='\\\\'") + ").writerows(rows)\n"
                      "t2 = time.perf_counter()\n"
                      "open('" + times + "', 'w').write('%f %f %d' % (t1 - t0, t2 - t1, len(rows)))\n");
    for (auto _ : state) {
        // The elapsed time from Run is used only as a sign of success; the script measures its own
        // times.
        if (Run({"python3", script}, "/dev/null") < 0) {
            state.SkipWithError("python3 did not run");
            return;
        }
        double read = 0, write = 0;
        long rows = 0;
        std::ifstream in(times);
        in >> read >> write >> rows;
        // The library gets the sum, while g_seconds keeps reading and writing apart, so the best
        // of each may come from different repetitions.
        state.SetIterationTime(read + write);
        Record("python/csv_read_" + Name(comma), read);
        Record("python/csv_write_" + Name(comma), write);
    }
    std::remove((g_folder + "/py_out.txt").c_str());
}

// 100,000 records with a best time of 2 s give 50,000. A workload that did not run, or has no
// positive time, gives 0, which main tests before dividing. It uses find and not [], so main can
// call it while looping over g_seconds.
double Rate(const std::string& workload) {
    auto it = g_seconds.find(workload);
    return it == g_seconds.end() || it->second <= 0 ? 0 : static_cast<double>(g_records) / it->second;
}

}  // namespace

int main(int argc, char** argv) {
    // Receives the arguments that are left for the benchmark library.
    std::vector<char*> rest;
    if (!bench::TakeCountOptions(argc, argv, {{"--records", &g_records}}, rest)) return 2;
    int n = static_cast<int>(rest.size());
    const std::string date = bench::UtcNow("%Y-%m-%d %H:%M UTC");
    std::printf("delimited_bench: Bibrex %s | %s | build %s | %ld records\n", BX_VERSION, date.c_str(), BX_BUILD_TYPE,
                g_records);
    bench::WarnIfNotOptimised();
    bench::RunFolder folder("bxdelim");
    if (!folder.IsMade()) return 2;
    g_folder = folder.GetPath();
    Silent silent;
    // The box is a local of main, so the previous one is put back before main returns normally.
    IMessageBox* previousBox = ui::SetMessageBox(&silent);
    GetWorkformList().LoadFolder(GetProgramFolder() + kProgramWorkformFolder);
    GetWorkformSearchPath().SetDirectories(g_folder);
    g_DiscardDuplicates.Set(0);
    if (!MakeSource(g_folder + "/source.bdt")) return 2;

    // One iteration and two repetitions mean each body runs twice, and Record keeps the better
    // run. UseManualTime makes the library report what SetIterationTime was given.
    auto reg = [](const char* name, auto fn) {
        benchmark::RegisterBenchmark(name, fn)->Iterations(1)->Repetitions(2)->UseManualTime()->Unit(benchmark::kMillisecond);
    };
    // The export comes first because the import and Python read its file. The lambdas capture
    // comma by value, since they run after this loop has ended.
    for (bool comma : {false, true}) {
        reg(("bibrex/export_" + Name(comma)).c_str(), [comma](benchmark::State& s) { BM_Export(s, comma); });
        reg(("bibrex/import_" + Name(comma)).c_str(), [comma](benchmark::State& s) { BM_Import(s, comma); });
        reg(("python/csv_" + Name(comma)).c_str(), [comma](benchmark::State& s) { BM_Python(s, comma); });
    }
    // Registered before the export, which selects from the table this one creates.
    reg("sqlite3/import_tab", BM_SqliteImport);
    reg("sqlite3/export_tab", BM_SqliteExport);
    benchmark::Initialize(&n, rest.data());
    benchmark::RunSpecifiedBenchmarks();

    std::printf("\n%-24s %12s %14s\n", "workload", "best s", "records/s");
    for (const auto& [name, s] : g_seconds) std::printf("%-24s %12.3f %14.0f\n", name.c_str(), s, Rate(name));
    const double sqlExport = Rate("sqlite3/export_tab"), sqlImport = Rate("sqlite3/import_tab");
    // Both rates are divisors, and either is 0 when a filter left its workload out. As an example,
    // 60,000 against 50,000 records/s prints 1.20x.
    if (sqlExport > 0 && sqlImport > 0) {
        std::printf("\nexport_tab / sqlite3 export: %.2fx (goal >= 1x)\n", Rate("bibrex/export_tab") / sqlExport);
        std::printf("import_tab / sqlite3 import with indexes: %.2fx (goal >= 0.2x)\n", Rate("bibrex/import_tab") / sqlImport);
    }
    // Here [] adds a zero entry for an import that did not run, which prints as 0.0 s. Coming
    // after the table, it cannot add a row there.
    std::printf("import_tab %.1f s, import_comma %.1f s (goal under 60 s)\n", g_seconds["bibrex/import_tab"],
                g_seconds["bibrex/import_comma"]);
    ui::SetMessageBox(previousBox);
    std::remove((g_folder + "/records.sqlite").c_str());
    for (const char* f : {"/import.sql", "/export.sql", "/csv_tab.py", "/csv_comma.py", "/csv_times.txt"})
        std::remove((g_folder + f).c_str());
    // The text files are shared between workloads, so they are removed only once all have run.
    for (bool comma : {false, true}) std::remove(TextPath(comma).c_str());
    RemoveDatabase(g_folder + "/source.bdt");
    return 0;
}

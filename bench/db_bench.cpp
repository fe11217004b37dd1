// The database beside SQLite doing the same work in the same run: add
// generated records (storage/db/db_record_generator.h) committing after every
// record and after every 1,000, then load them all warm. Each workload
// reports records per second and the bytes on disk per record; a table at
// the end gives both systems and the ratio.
//
//   db_bench [--records=N] [--each-records=M] [--benchmark_filter=REGEX]
//
// Workloads: bibrex/add_commit_each (M records, default 2,000, one commit
// each), bibrex/add_commit_1000 (N records, default 100,000),
// bibrex/load_all and the same under sqlite/; nojournal/add_commit_each is
// the database's per-record commit with its rollback journal switched off
// (BTJournal::TEST_SetEnabled, used by nothing but this program), to show
// what the journal costs. Fair terms: both sides start each record from
// its stored image (decoded into a record, then archived again), both sync
// every commit to disk (the database's Commit syncs its journal, its two
// files, and the journal again once its header is zeroed, which ends the
// transaction; SQLite runs with synchronous=FULL and its default rollback
// journal, which it syncs and deletes at every commit), SQLite keeps
// one table (id INTEGER PRIMARY KEY, image BLOB) and inserts one row per
// record; "load" reads every record by id and decodes its image into a
// record on both sides, after one untimed pass that warms the caches.

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_common.h"
#include "platform/core/archive.h"
#include "platform/core/file.h"
#include "platform/core/file_system.h"
#include "platform/core/mem_file.h"
#include "platform/core/temp_file.h"
#include "storage/db/db_database.h"
#include "storage/db/db_record.h"
#include "storage/db/db_record_generator.h"
#include "storage/file/journal.h"

namespace {

long g_records = 100000;
long g_eachRecords = 2000;

// A commit interval of 1 selects the smaller per-record workload; any other interval uses the full
// count. The divisor for bytes per record comes from here too.
long CountFor(long commitEvery) { return commitEvery == 1 ? g_eachRecords : g_records; }
std::string g_dir;

using Bytes = std::vector<BYTE>;

// The records as images, numbered 10, 20, ... as a new database numbers them.
const std::vector<Bytes>& Images() {
    // Built on the first call and unchanged afterwards, so the counts must be parsed before that
    // call and the returned reference stays valid. Workloads call this ahead of their timed loop,
    // which keeps generation out of the figures.
    static std::vector<Bytes> images;
    if (images.empty()) {
        DBRecordGenerator gen(42);
        // Both add workloads index the same vector, so it has to cover the larger count: with 500
        // records and 2,000 single commits, 2,000 images are made.
        const long n = std::max(g_records, g_eachRecords);
        images.reserve(static_cast<std::size_t>(n));
        for (long i = 0; i < n; ++i) {
            DBRecord r;
            r.m_bAutoDelete = false;
            gen.Fill(r);
            r.SetRecordNumber(10 + 10 * i);
            // Constant times instead of the clock, so the images do not change with the moment of
            // the run.
            r.SetCreated(1700000000);
            r.SetModified(1700000000);
            images.push_back(BTObjectStore::ArchiveImage(r));
        }
    }
    return images;
}

// The callers reuse one record for a whole loop, so its old contents are dropped before the next
// image is loaded.
void Decode(DBRecord& r, const Bytes& image) {
    r.DeleteContents();
    BTObjectStore::LoadImage(r, image);
}

// One system's result for one workload, filled from two places: the add workloads set
// bytesPerRecord, Reporter sets perSec. Zero means not measured, and the load workloads leave
// bytesPerRecord at zero.
struct Figure {
    double perSec = 0;
    double bytesPerRecord = 0;
};
// Keyed by system and workload, such as "sqlite/load_all". The keys must equal the registered
// benchmark names once Reporter has cut their suffixes, or speed and size land in different
// entries.
std::map<std::string, Figure> g_figures;

// A file whose status cannot be read counts as 0 bytes.
double FileBytes(const std::string& path) {
    CFileStatus st;
    return CFile::GetStatus(path, st) ? static_cast<double>(st.m_size) : 0.0;
}

std::string DbPath(const char* name) { return g_dir + "/" + name; }

// Expects a path ending in a dot and three letters: "each.bdt" also removes "each.bdx" and
// "each.bdt-journal". Files that do not exist are ignored.
void RemoveDb(const std::string& path) {
    std::remove(path.c_str());
    std::remove((path.substr(0, path.size() - 4) + ".bdx").c_str());
    std::remove((path + "-journal").c_str());
}

// ---- bibrex ---------------------------------------------------------------------------

void BibrexAdd(benchmark::State& state, long commitEvery, const char* name, const char* system = "bibrex/") {
    const auto& images = Images();
    const long records = CountFor(commitEvery);
    // The journal and no-journal runs share each.bdt, so each iteration starts by removing it. The
    // batch file stays behind after the run for the load workload to read.
    std::string path = DbPath(commitEvery == 1 ? "each.bdt" : "batch.bdt");
    for (auto _ : state) {
        // Removing old files and creating the database are setup, kept off the clock.
        state.PauseTiming();
        RemoveDb(path);
        DBDatabase db;
        db.SetPathName(path);
        db.Create();
        db.Open(CFile::modeReadWrite | CFile::shareExclusive);
        state.ResumeTiming();
        DBRecord r;
        r.m_bAutoDelete = false;
        for (long i = 0; i < records; ++i) {
            Decode(r, images[static_cast<std::size_t>(i)]);
            // Replaces the number held in the image with the one this database hands out next.
            r.SetRecordNumber(db.GetNextRecordNumber());
            db.AddRecord(r, db.GetFreeRecordNumber());
            // With 2,500 records and an interval of 1,000 this commits after records 1,000 and
            // 2,000; the last 500 are followed only by Close, which is timed as well.
            if ((i + 1) % commitEvery == 0)
                db.Commit();
        }
        db.Close();
    }
    // Measured after Close and over both files, for the database left by the last iteration.
    double bytes = FileBytes(path) + FileBytes(path.substr(0, path.size() - 4) + ".bdx");
    // The library derives items_per_second from this total, and Reporter picks that counter up for
    // the closing table.
    state.SetItemsProcessed(state.iterations() * records);
    state.counters["bytes_per_record"] = bytes / static_cast<double>(records);
    g_figures[std::string(system) + name].bytesPerRecord = bytes / static_cast<double>(records);
}

void BM_BibrexAddCommitEach(benchmark::State& state) { BibrexAdd(state, 1, "add_commit_each"); }
void BM_NoJournalAddCommitEach(benchmark::State& state) {
    // The switch is static and so affects every database in the process; it is turned back on
    // afterwards so that later workloads run with the journal.
    BTJournal::TEST_SetEnabled(false);
    BibrexAdd(state, 1, "add_commit_each", "nojournal/");
    BTJournal::TEST_SetEnabled(true);
}
void BM_BibrexAddCommit1000(benchmark::State& state) { BibrexAdd(state, 1000, "add_commit_1000"); }

void BM_BibrexLoadAll(benchmark::State& state) {
    std::string path = DbPath("batch.bdt");
    // Normally add_commit_1000 has left this file. A benchmark filter can leave that workload out,
    // and then the load has to make its own input.
    if (!CFile::Exists(path)) {
        // Build it untimed when the add workload did not run.
        const auto& images = Images();
        DBDatabase db;
        db.SetPathName(path);
        db.Create();
        db.Open(CFile::modeReadWrite | CFile::shareExclusive);
        DBRecord r;
        r.m_bAutoDelete = false;
        for (long i = 0; i < g_records; ++i) {
            Decode(r, images[static_cast<std::size_t>(i)]);
            r.SetRecordNumber(db.GetNextRecordNumber());
            db.AddRecord(r, db.GetFreeRecordNumber());
            if ((i + 1) % 1000 == 0)
                db.Commit();
        }
        db.Close();
    }
    DBDatabase db;
    db.SetPathName(path);
    db.Open(CFile::modeReadWrite | CFile::shareExclusive);
    DBRecord r;
    r.m_bAutoDelete = false;
    for (long id = 0; id < g_records; ++id) db.LoadRecord(r, id);  // warm
    for (auto _ : state) {
        long total = 0;
        // Reads ids 0 to g_records - 1, so the file must hold that many records under consecutive
        // ids from 0.
        for (long id = 0; id < g_records; ++id) {
            r.DeleteContents();
            db.LoadRecord(r, id);
            total += r.GetRecordNumber();
        }
        // Marks the sum as used, so the compiler cannot discard the work that leads to it.
        benchmark::DoNotOptimize(total);
    }
    db.Close();
    state.SetItemsProcessed(state.iterations() * g_records);
}

// ---- sqlite ---------------------------------------------------------------------------

void Exec(sqlite3* db, const char* sql) {
    char* msg = nullptr;
    // A failed statement ends the program, so it cannot pass as a fast result. The message can be
    // null, hence the fallback text.
    if (sqlite3_exec(db, sql, nullptr, nullptr, &msg) != SQLITE_OK) {
        std::cerr << "sqlite: " << (msg ? msg : "?") << "\n";
        sqlite3_free(msg);
        std::abort();
    }
}

sqlite3* OpenSqlite(const std::string& path) {
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    // This setting belongs to the connection and is not stored in the file, so it is issued at
    // every open.
    Exec(db, "PRAGMA synchronous=FULL");
    // Must come before the table is created: SQLite fixes the page size when it first writes the
    // database, and on an existing file this statement changes nothing here.
    Exec(db, "PRAGMA page_size=2048");
    Exec(db, "CREATE TABLE IF NOT EXISTS records(id INTEGER PRIMARY KEY, image BLOB)");
    return db;
}

void SqliteAdd(benchmark::State& state, long commitEvery, const char* name) {
    const auto& images = Images();
    const long records = CountFor(commitEvery);
    std::string path = DbPath(commitEvery == 1 ? "each.sqlite" : "batch.sqlite");
    for (auto _ : state) {
        state.PauseTiming();
        std::remove(path.c_str());
        sqlite3* db = OpenSqlite(path);
        sqlite3_stmt* insert = nullptr;
        sqlite3_prepare_v2(db, "INSERT INTO records(id, image) VALUES(?, ?)", -1, &insert, nullptr);
        state.ResumeTiming();
        DBRecord r;
        r.m_bAutoDelete = false;
        // With an interval of 1 no transaction is opened, and SQLite's autocommit makes each
        // INSERT a transaction of its own.
        if (commitEvery > 1)
            Exec(db, "BEGIN");
        for (long i = 0; i < records; ++i) {
            Decode(r, images[static_cast<std::size_t>(i)]);
            Bytes image = BTObjectStore::ArchiveImage(r);
            // Explicit ids from 0, the same range that the load workload asks for.
            sqlite3_bind_int64(insert, 1, i);
            // SQLITE_TRANSIENT makes SQLite take its own copy, because image is destroyed at the
            // end of this pass while the binding stays on the statement.
            sqlite3_bind_blob(insert, 2, image.data(), static_cast<int>(image.size()), SQLITE_TRANSIENT);
            if (sqlite3_step(insert) != SQLITE_DONE)
                std::abort();
            // A stepped statement must be reset before new values can be bound to it.
            sqlite3_reset(insert);
            if (commitEvery > 1 && (i + 1) % commitEvery == 0) {
                Exec(db, "COMMIT");
                // A new transaction is opened only if records remain. With 2,000 records the
                // second COMMIT is the last statement; with 2,500 the final 500 are committed
                // after the loop.
                if (i + 1 < records)
                    Exec(db, "BEGIN");
            }
        }
        if (commitEvery > 1 && records % commitEvery != 0)
            Exec(db, "COMMIT");
        // The statement is finalized first, since sqlite3_close refuses to close a connection that
        // still has prepared statements.
        sqlite3_finalize(insert);
        sqlite3_close(db);
    }
    double bytes = FileBytes(path);
    state.SetItemsProcessed(state.iterations() * records);
    state.counters["bytes_per_record"] = bytes / static_cast<double>(records);
    g_figures[std::string("sqlite/") + name].bytesPerRecord = bytes / static_cast<double>(records);
}

void BM_SqliteAddCommitEach(benchmark::State& state) { SqliteAdd(state, 1, "add_commit_each"); }
void BM_SqliteAddCommit1000(benchmark::State& state) { SqliteAdd(state, 1000, "add_commit_1000"); }

void BM_SqliteLoadAll(benchmark::State& state) {
    std::string path = DbPath("batch.sqlite");
    if (!CFile::Exists(path)) {
        const auto& images = Images();
        sqlite3* db = OpenSqlite(path);
        sqlite3_stmt* insert = nullptr;
        sqlite3_prepare_v2(db, "INSERT INTO records(id, image) VALUES(?, ?)", -1, &insert, nullptr);
        // One transaction for the whole fill is enough here, as this part is not timed.
        Exec(db, "BEGIN");
        for (long i = 0; i < g_records; ++i) {
            const Bytes& image = images[static_cast<std::size_t>(i)];
            sqlite3_bind_int64(insert, 1, i);
            // SQLITE_STATIC avoids a copy: the images live in a static vector and outlast the
            // statement.
            sqlite3_bind_blob(insert, 2, image.data(), static_cast<int>(image.size()), SQLITE_STATIC);
            sqlite3_step(insert);
            sqlite3_reset(insert);
        }
        Exec(db, "COMMIT");
        sqlite3_finalize(insert);
        sqlite3_close(db);
    }
    sqlite3* db = OpenSqlite(path);
    sqlite3_stmt* select = nullptr;
    sqlite3_prepare_v2(db, "SELECT image FROM records WHERE id = ?", -1, &select, nullptr);
    DBRecord r;
    r.m_bAutoDelete = false;
    auto loadAll = [&]() {
        long total = 0;
        for (long id = 0; id < g_records; ++id) {
            sqlite3_bind_int64(select, 1, id);
            // A missing row aborts the run, so an incomplete file cannot yield a flattering load
            // time.
            if (sqlite3_step(select) != SQLITE_ROW)
                std::abort();
            const BYTE* p = static_cast<const BYTE*>(sqlite3_column_blob(select, 0));
            // SQLite's pointer is valid only until the next step, reset or finalize, so the bytes
            // are copied before the reset below. The copy is part of the timed work.
            Bytes image(p, p + sqlite3_column_bytes(select, 0));
            Decode(r, image);
            total += r.GetRecordNumber();
            sqlite3_reset(select);
        }
        return total;
    };
    loadAll();  // warm
    for (auto _ : state) benchmark::DoNotOptimize(loadAll());
    sqlite3_finalize(select);
    sqlite3_close(db);
    state.SetItemsProcessed(state.iterations() * g_records);
}

// ---- reporting ------------------------------------------------------------------------

class Reporter : public benchmark::ConsoleReporter {
public:
    // Prints the usual console lines through the base class, then keeps each run's rate for
    // PrintTable.
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            std::string name = run.benchmark_name();
            // The library appends run options to the name:
            // "bibrex/add_commit_each/iterations:1/real_time" is cut at "/iterations", while
            // "bibrex/load_all/real_time" has no such part and is cut at "/real_time".
            std::size_t cut = name.find("/iterations");
            if (cut == std::string::npos)
                cut = name.find("/real_time");
            if (cut != std::string::npos)
                name.resize(cut);
            auto it = run.counters.find("items_per_second");
            if (it != run.counters.end())
                g_figures[name].perSec = it->second;
        }
    }
};

// Looks figures up with operator[], so a workload that was filtered out reads as zeros and needs
// the checks below.
void PrintTable() {
    const Figure off = g_figures["nojournal/add_commit_each"];
    const Figure on = g_figures["bibrex/add_commit_each"];
    // Needs both runs. For example, 500 rec/s with the journal and 750 without gives a cost of
    // 1.50x.
    if (off.perSec > 0 && on.perSec > 0)
        std::printf("\nper-record commit: %.0f rec/s with the journal, %.0f without: the journal costs %.2fx "
                    "(goal: at most 2x)\n",
                    on.perSec, off.perSec, off.perSec / on.perSec);
    std::printf("\n%-18s %16s %16s %8s %12s %12s\n", "workload", "bibrex rec/s", "sqlite rec/s", "ratio",
                "bibrex B/rec", "sqlite B/rec");
    for (const char* w : {"add_commit_each", "add_commit_1000", "load_all"}) {
        Figure b = g_figures[std::string("bibrex/") + w];
        Figure s = g_figures[std::string("sqlite/") + w];
        // Drops a row only when neither system ran; if just SQLite is missing, the row is printed
        // with a ratio of 0.00.
        if (b.perSec == 0 && s.perSec == 0)
            continue;
        std::printf("%-18s %16.0f %16.0f %8.2f %12.1f %12.1f\n", w, b.perSec, s.perSec,
                    s.perSec > 0 ? b.perSec / s.perSec : 0.0, b.bytesPerRecord, s.bytesPerRecord);
    }
    std::printf("ratio = bibrex / sqlite (above 1: faster here); goals: add_commit_each >= 0.8, add_commit_1000\n"
                "at least 10,000 rec/s, bytes <= 1.5x sqlite\n");
    const Figure load = g_figures["bibrex/load_all"];
    // Turns a rate into microseconds per record: 2,000,000 rec/s is 0.50 us.
    if (load.perSec > 0)
        std::printf("load one record warm: %.2f us (goal: at most 1 us)\n", 1e6 / load.perSec);
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<char*> rest;
    // Takes out this program's own options and leaves the remaining arguments in rest for the
    // benchmark library.
    if (!bench::TakeCountOptions(argc, argv, {{"--records", &g_records}, {"--each-records", &g_eachRecords}}, rest))
        return 2;
    int n = static_cast<int>(rest.size());
    const std::string buildDate = bench::UtcNow("%Y-%m-%d");
    std::printf("db_bench %s, %s, build %s, sqlite %s, %ld records (%ld with a commit each)\n", BX_VERSION,
                buildDate.c_str(), BX_BUILD_TYPE, sqlite3_libversion(), g_records, g_eachRecords);
    bench::WarnIfNotOptimised();
    bench::RunFolder folder("bxbench");
    if (!folder.IsMade())
        return 2;
    // Must be set before any workload runs, because DbPath builds every file name from it.
    g_dir = folder.GetPath();

    // The add workloads run one iteration each, since a single pass already fills a whole
    // database. They are registered ahead of the loads, which reuse the batch files. Real time is
    // used so that waiting for the disk counts.
    benchmark::RegisterBenchmark("bibrex/add_commit_each", BM_BibrexAddCommitEach)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("nojournal/add_commit_each", BM_NoJournalAddCommitEach)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("sqlite/add_commit_each", BM_SqliteAddCommitEach)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("bibrex/add_commit_1000", BM_BibrexAddCommit1000)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("sqlite/add_commit_1000", BM_SqliteAddCommit1000)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("bibrex/load_all", BM_BibrexLoadAll)->UseRealTime()->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("sqlite/load_all", BM_SqliteLoadAll)->UseRealTime()->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&n, rest.data());
    Reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Has to follow the run, which fills g_figures.
    PrintTable();
    // The files are kept until now because workloads share them; names that were never created are
    // skipped silently.
    for (const char* f : {"each.bdt", "each.bdx", "batch.bdt", "batch.bdx", "each.sqlite", "batch.sqlite"})
        std::remove(DbPath(f).c_str());
    return 0;
}

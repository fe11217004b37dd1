// The global record operations over every record of a generated database,
// beside SQLite's UPDATE of the same rows in a table with nine indexes, in
// the same run, at 10,000 and 100,000 records.
//
//   global_ops_bench [--small=N] [--large=N] [--benchmark_filter=REGEX]
//
// Workloads (each once per size, on a database built untimed with every
// record marked; they run in this order on the same files):
//   bibrex/global_edit/N    Global Edit, mode 1: " x" added to the end of
//                           the title field (4) of every marked record
//                           (DBGlobalEditOperation: each record opened,
//                           changed, saved with all its indexes).
//   bibrex/find_replace/N   Global Find/Replace of "a" by "e" in the title
//                           field, any case (DBGlobalReplaceOperation).
//   bibrex/renumber/N       Renumber by record number from 10 by 10
//                           (DBRenumberOperation over a copy of slot 0).
//   sqlite/global_edit/N    UPDATE records SET title = title || ' x'
//   sqlite/find_replace/N   UPDATE records SET title = replace(title, 'a', 'e')
//                           (SQLite's replace matches case: it does less)
//   sqlite/renumber/N       UPDATE ... FROM a ROW_NUMBER() over number, id
// The SQLite table holds one row per record with an index per comparable
// key (workform, author, journal, title, date, keywords, record number,
// sort key, duplicate key); each UPDATE is one transaction with
// synchronous=FULL. A Bibrex pass commits (synced, journalled) at most a
// second apart and once at its end, so a kill loses at most the last
// second's records and never half of one.
//
// The table at the end gives records per second, the ratio to SQLite, the
// seconds of the pass and, for the large size, how its rate compares with
// the small one's. Goals: 100,000 records under 60 s each, and the 100,000
// pass within 12x the time of the 10,000 pass.

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "bench/bench_common.h"
#include "bench/sqlite_records.h"
#include "platform/core/file.h"
#include "records/global_ops.h"
#include "records/global_ops_commands.h"
#include "storage/db/bulk_add.h"
#include "storage/db/db_database.h"
#include "storage/db/db_record.h"
#include "storage/db/db_record_generator.h"

namespace {

long g_small = 10000;
long g_large = 100000;
std::string g_dir;
std::map<std::string, double> g_perSec;

constexpr UINT kOpenRW = CFile::modeReadWrite | CFile::shareExclusive;

std::string DbPath(long records, const char* ext) { return g_dir + "/ops" + std::to_string(records) + ext; }

// The database of records generated records, every one marked (untimed).
const std::string& BibrexDatabase(long records) {
    static std::map<long, std::string> made;
    auto it = made.find(records);
    if (it != made.end())
        return it->second;
    const std::string path = DbPath(records, ".bdt");
    DBRecordGenerator gen(42);
    DBDatabase db;
    db.SetPathName(path);
    db.Create();
    db.Open(kOpenRW);
    {
        DBBulkAdd bulk(db);
        bulk.Begin();
        DBRecord r;
        r.m_bAutoDelete = false;
        r.SetDatabase(&db);
        for (long i = 0; i < records; ++i) {
            r.DeleteContents();
            r.InitNew();
            gen.Fill(r);
            bulk.Add(r);
        }
        bulk.Commit();
    }
    db.GetMarkedRecords() = db.GetAllRecords();
    db.Commit();
    db.Close();
    return made[records] = path;
}

// Opens the size's database for one pass.
struct OpenDatabase {
    explicit OpenDatabase(long records) {
        db.SetPathName(BibrexDatabase(records));
        db.Open(kOpenRW);
    }
    ~OpenDatabase() { db.Close(); }
    DBDatabase db;
};

void BM_BibrexGlobalEdit(benchmark::State& state) {
    const long records = state.range(0);
    OpenDatabase open(records);
    DBDatabaseRecordSource source(open.db);
    for (auto _ : state) {
        CGlobalEditSettings settings;
        settings.fields.Add(4);
        settings.mode = CGlobalEditSettings::kAddToEnd;
        settings.text = "x";
        DBRecordSet marked(open.db.GetMarkedRecords());
        DBGlobalEditOperation op(&source, &marked, &settings);
        op.Run(FALSE, kCaptionScanningDatabase);
        if (settings.changed != records)
            state.SkipWithError("records were not changed");
    }
    state.SetItemsProcessed(state.iterations() * records);
}

void BM_BibrexFindReplace(benchmark::State& state) {
    const long records = state.range(0);
    OpenDatabase open(records);
    DBDatabaseRecordSource source(open.db);
    for (auto _ : state) {
        CGlobalReplaceSettings settings;
        settings.fields.Add(4);
        settings.findText = "a";
        settings.replaceText = "e";
        DBRecordSet marked(open.db.GetMarkedRecords());
        DBGlobalReplaceOperation op(&source, &marked, &settings);
        op.Run(FALSE, kCaptionScanningDatabase);
        if (settings.changed == 0)
            state.SkipWithError("nothing was replaced");
    }
    state.SetItemsProcessed(state.iterations() * records);
}

void BM_BibrexRenumber(benchmark::State& state) {
    const long records = state.range(0);
    OpenDatabase open(records);
    DBDatabaseRecordSource source(open.db);
    for (auto _ : state) {
        if (RenumberAllRecords(source, open.db.GetSortIndex(0), 10, 10, FALSE) != records)
            state.SkipWithError("records were not renumbered");
    }
    state.SetItemsProcessed(state.iterations() * records);
}

// ---- sqlite ---------------------------------------------------------------------------

void Exec(sqlite3* db, const char* sql) { bench::SqliteExec(db, sql); }

// The same records in one table with the nine indexes (untimed).
const std::string& SqliteDatabase(long records) {
    static std::map<long, std::string> made;
    auto it = made.find(records);
    if (it != made.end())
        return it->second;
    const std::string path = DbPath(records, ".sqlite");
    DBDatabase source;
    source.SetPathName(BibrexDatabase(records));
    source.Open(kOpenRW);
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    Exec(db, "PRAGMA synchronous=FULL");
    Exec(db, "PRAGMA page_size=2048");
    bench::FillRecordTable(db, source, [](const DBRecord& r) { return r.GetField(1).GetText() + "|" + r.GetField(4).GetText(); });
    sqlite3_close(db);
    source.Close();
    return made[records] = path;
}

void SqliteUpdate(benchmark::State& state, const char* sql) {
    const long records = state.range(0);
    sqlite3* db = nullptr;
    sqlite3_open(SqliteDatabase(records).c_str(), &db);
    Exec(db, "PRAGMA synchronous=FULL");
    for (auto _ : state) {
        Exec(db, "BEGIN");
        Exec(db, sql);
        Exec(db, "COMMIT");
    }
    sqlite3_close(db);
    state.SetItemsProcessed(state.iterations() * records);
}

void BM_SqliteGlobalEdit(benchmark::State& state) { SqliteUpdate(state, "UPDATE records SET title = title || ' x'"); }
void BM_SqliteFindReplace(benchmark::State& state) {
    SqliteUpdate(state, "UPDATE records SET title = replace(title, 'a', 'e')");
}
void BM_SqliteRenumber(benchmark::State& state) {
    SqliteUpdate(state,
                 "UPDATE records SET number = 10 * o.rn FROM (SELECT id, ROW_NUMBER() OVER (ORDER BY number, id) AS rn "
                 "FROM records) AS o WHERE records.id = o.id");
}

// ---- reporting ------------------------------------------------------------------------

class Reporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            // "bibrex/global_edit/10000/iterations:1/real_time" -> up to the size.
            std::string name = run.benchmark_name();
            std::size_t cut = name.find('/', name.find('/', name.find('/') + 1) + 1);
            if (cut != std::string::npos)
                name.resize(cut);
            auto it = run.counters.find("items_per_second");
            if (it != run.counters.end())
                g_perSec[name] = it->second;
        }
    }
};

void PrintTable() {
    std::printf("\n%-13s %8s %14s %14s %8s %10s %12s\n", "workload", "records", "bibrex rec/s", "sqlite rec/s", "ratio",
                "bibrex s", "time x small");
    for (const char* work : {"global_edit", "find_replace", "renumber"}) {
        double smallSeconds = 0;
        for (long records : {g_small, g_large}) {
            const std::string size = std::to_string(records);
            const double b = g_perSec["bibrex/" + std::string(work) + "/" + size];
            const double s = g_perSec["sqlite/" + std::string(work) + "/" + size];
            if (b == 0 && s == 0)
                continue;
            const double seconds = b > 0 ? static_cast<double>(records) / b : 0.0;
            if (records == g_small)
                smallSeconds = seconds;
            std::printf("%-13s %8ld %14.0f %14.0f %8.2f %10.2f", work, records, b, s, s > 0 ? b / s : 0.0, seconds);
            if (records == g_large && smallSeconds > 0)
                std::printf(" %12.1f", seconds / smallSeconds);
            std::printf("\n");
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<char*> rest;
    if (!bench::TakeCountOptions(argc, argv, {{"--small", &g_small}, {"--large", &g_large}}, rest))
        return 2;
    int n = static_cast<int>(rest.size());
    const std::string date = bench::UtcNow("%Y-%m-%d %H:%M UTC");
    std::printf("global_ops_bench %s, %s, build %s, sqlite %s, %ld and %ld records\n", BX_VERSION, date.c_str(),
                BX_BUILD_TYPE, sqlite3_libversion(), g_small, g_large);
    bench::WarnIfNotOptimised();
    bench::RunFolder folder("bxbench");
    if (!folder.IsMade())
        return 2;
    g_dir = folder.GetPath();
    // Both sides' files from the same records before any pass changes them.
    for (long records : {g_small, g_large}) {
        BibrexDatabase(records);
        SqliteDatabase(records);
    }
    for (long records : {g_small, g_large}) {
        auto reg = [records](const char* name, void (*fn)(benchmark::State&)) {
            benchmark::RegisterBenchmark(name, fn)
                ->Arg(records)
                ->Iterations(1)
                ->UseRealTime()
                ->Unit(benchmark::kMillisecond);
        };
        reg("bibrex/global_edit", BM_BibrexGlobalEdit);
        reg("sqlite/global_edit", BM_SqliteGlobalEdit);
        reg("bibrex/find_replace", BM_BibrexFindReplace);
        reg("sqlite/find_replace", BM_SqliteFindReplace);
        reg("bibrex/renumber", BM_BibrexRenumber);
        reg("sqlite/renumber", BM_SqliteRenumber);
    }
    benchmark::Initialize(&n, rest.data());
    Reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    PrintTable();
    for (long records : {g_small, g_large})
        for (const char* ext : {".bdt", ".bdx", ".bdt-journal", ".sqlite"})
            std::remove(DbPath(records, ext).c_str());
    return 0;
}

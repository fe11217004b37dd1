// The key-file rebuild and the duplicate-index rebuild beside SQLite's
// REINDEX of comparable indexes, in the same run.
//
//   rebuild_bench [--records=N] [--benchmark_filter=REGEX] [benchmark flags]
//
// Workloads:
//   bibrex/full_rebuild   DBRebuildOperation over every record: the key file
//                         emptied and every index built again (workform,
//                         authors, journal, titles, dates, keywords, words,
//                         sort slots 0 and 1, duplicates), then committed.
//   bibrex/dupe_rebuild   DBFindDuplicatesOperation: the duplicate index
//                         built again and committed.
//   sqlite/reindex        REINDEX of a table with one row per record and an
//                         index per comparable key (workform, author,
//                         journal, title, date, keywords, record number,
//                         author-title-date sort key, duplicate key), in one
//                         transaction.
//   sqlite/dupe_reindex   REINDEX of the duplicate-key index alone.
//   bibrex/copy_rebuild   Rebuild Database's copy (DBCopyRecords): every
//                         record read from the source's record store with
//                         the recovering reader and added to a new database
//                         under its id (DBBulkAdd), all its indexes built,
//                         committed once. Goal: under 30 s for 100,000.
//   sqlite/insert_select  INSERT INTO a new table with the nine indexes
//                         SELECT * FROM the records table, one transaction.
// Both sides start from a database built untimed from the same generated
// records and sync their commit to disk (synchronous=FULL for SQLite). The
// SQLite side indexes one key per record and index, so it does less than
// the key file, whose term and word indexes hold one key per term. The
// table at the end gives records per second and the ratio.

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <ctime>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "bench/bench_common.h"
#include "bench/sqlite_records.h"
#include "platform/core/file.h"
#include "platform/core/file_system.h"
#include "platform/core/temp_file.h"
#include "storage/db/database_copy.h"
#include "storage/db/db_database.h"
#include "storage/db/db_record.h"
#include "storage/db/db_record_generator.h"
#include "storage/db/duplicate_index.h"
#include "storage/db/key_file_rebuild.h"

namespace {

long g_records = 100000;
std::string g_dir;
std::map<std::string, double> g_perSec;

std::string DbPath(const char* name) { return g_dir + "/" + name; }

constexpr UINT kOpenRW = CFile::modeReadWrite | CFile::shareExclusive;

// The database, built once (untimed).
const std::string& BibrexDatabase() {
    static std::string path;
    if (!path.empty())
        return path;
    path = DbPath("rebuild.bdt");
    DBRecordGenerator gen(42);
    DBDatabase db;
    db.SetPathName(path);
    db.Create();
    db.Open(kOpenRW);
    DBRecord r;
    r.m_bAutoDelete = false;
    for (long i = 0; i < g_records; ++i) {
        r.DeleteContents();
        gen.Fill(r);
        r.SetRecordNumber(10 + 10 * i);
        db.AddRecord(r, db.GetFreeRecordNumber());
        if ((i + 1) % 1000 == 0)
            db.Commit();
    }
    db.Close();
    return path;
}

void BM_BibrexFullRebuild(benchmark::State& state) {
    DBDatabase db;
    db.SetPathName(BibrexDatabase());
    db.Open(kOpenRW);
    for (auto _ : state) {
        if (!RunKeyFileRebuild(db, DBDatabase::kCaptionRebuildingKeys))
            state.SkipWithError("rebuild failed");
    }
    db.Close();
    state.SetItemsProcessed(state.iterations() * g_records);
}

void BM_BibrexDupeRebuild(benchmark::State& state) {
    DBDatabase db;
    db.SetPathName(BibrexDatabase());
    db.Open(kOpenRW);
    for (auto _ : state) {
        DBFindDuplicatesOperation op(&db);
        if (!op.Run())
            state.SkipWithError("rebuild failed");
    }
    db.Close();
    state.SetItemsProcessed(state.iterations() * g_records);
}

void BM_BibrexCopyRebuild(benchmark::State& state) {
    const std::string dest = DbPath("copy.bdt");
    for (auto _ : state) {
        state.PauseTiming();
        for (const char* f : {"copy.bdt", "copy.bdx"}) std::remove(DbPath(f).c_str());
        state.ResumeTiming();
        DBCopySourceFile source;
        if (!source.OpenSource(BibrexDatabase())) {
            state.SkipWithError("source did not open");
            return;
        }
        DBDatabase target;
        target.SetPathName(dest);
        target.Create();
        target.Open(kOpenRW);
        const DBCopyOutcome outcome = DBCopyRecords(source, target, {});
        target.Close();
        if (outcome.copied != g_records)
            state.SkipWithError("records were lost");
    }
    state.SetItemsProcessed(state.iterations() * g_records);
}

// ---- sqlite ---------------------------------------------------------------------------

void Exec(sqlite3* db, const char* sql) { bench::SqliteExec(db, sql); }

const std::string& SqliteDatabase() {
    static std::string path;
    if (!path.empty())
        return path;
    path = DbPath("rebuild.sqlite");
    // The same records, their keys taken from the database built above.
    DBDatabase source;
    source.SetPathName(BibrexDatabase());
    source.Open(kOpenRW);
    DBDupeIndex& dupes = GetDupeIndex(source);
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    Exec(db, "PRAGMA synchronous=FULL");
    Exec(db, "PRAGMA page_size=2048");
    bench::FillRecordTable(db, source, [&dupes](const DBRecord& r) {
        CString key;
        dupes.MakeKey(key, r);
        return key;
    });
    sqlite3_close(db);
    source.Close();
    return path;
}

void SqliteReindex(benchmark::State& state, const char* sql) {
    sqlite3* db = nullptr;
    sqlite3_open(SqliteDatabase().c_str(), &db);
    Exec(db, "PRAGMA synchronous=FULL");
    for (auto _ : state) {
        Exec(db, "BEGIN");
        Exec(db, sql);
        Exec(db, "COMMIT");
    }
    sqlite3_close(db);
    state.SetItemsProcessed(state.iterations() * g_records);
}

void BM_SqliteReindex(benchmark::State& state) { SqliteReindex(state, "REINDEX records"); }

void BM_SqliteInsertSelect(benchmark::State& state) {
    sqlite3* db = nullptr;
    sqlite3_open(SqliteDatabase().c_str(), &db);
    Exec(db, "PRAGMA synchronous=FULL");
    for (auto _ : state) {
        Exec(db, "BEGIN");
        Exec(db, "DROP TABLE IF EXISTS copy");
        Exec(db, (std::string("CREATE TABLE copy") + bench::kRecordColumns).c_str());
        bench::CreateRecordIndexes(db, "copy", "c_");
        Exec(db, "INSERT INTO copy SELECT * FROM records");
        Exec(db, "COMMIT");
    }
    Exec(db, "DROP TABLE IF EXISTS copy");
    sqlite3_close(db);
    state.SetItemsProcessed(state.iterations() * g_records);
}
void BM_SqliteDupeReindex(benchmark::State& state) { SqliteReindex(state, "REINDEX i_dupkey"); }

// ---- reporting ------------------------------------------------------------------------

class Reporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            std::string name = run.benchmark_name();
            std::size_t cut = name.find('/', name.find('/') + 1);
            if (cut != std::string::npos)
                name.resize(cut);
            auto it = run.counters.find("items_per_second");
            if (it != run.counters.end())
                g_perSec[name] = it->second;
        }
    }
};

void PrintTable() {
    std::printf("\n%-14s %16s %16s %8s %14s\n", "workload", "bibrex rec/s", "sqlite rec/s", "ratio", "bibrex total s");
    const std::pair<const char*, const char*> rows[] = {
        {"full_rebuild", "reindex"}, {"dupe_rebuild", "dupe_reindex"}, {"copy_rebuild", "insert_select"}};
    for (const auto& [mine, theirs] : rows) {
        double b = g_perSec[std::string("bibrex/") + mine];
        double s = g_perSec[std::string("sqlite/") + theirs];
        if (b == 0 && s == 0)
            continue;
        std::printf("%-14s %16.0f %16.0f %8.2f %14.2f\n", mine, b, s, s > 0 ? b / s : 0.0,
                    b > 0 ? static_cast<double>(g_records) / b : 0.0);
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<char*> rest;
    if (!bench::TakeCountOptions(argc, argv, {{"--records", &g_records}}, rest))
        return 2;
    int n = static_cast<int>(rest.size());
    const std::string date = bench::UtcNow("%Y-%m-%d");
    std::printf("rebuild_bench %s, %s, build %s, sqlite %s, %ld records\n", BX_VERSION, date.c_str(), BX_BUILD_TYPE,
                sqlite3_libversion(), g_records);
    bench::WarnIfNotOptimised();
    bench::RunFolder folder("bxbench");
    if (!folder.IsMade())
        return 2;
    g_dir = folder.GetPath();
    auto reg = [](const char* name, void (*fn)(benchmark::State&)) {
        benchmark::RegisterBenchmark(name, fn)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
    };
    reg("bibrex/full_rebuild", BM_BibrexFullRebuild);
    reg("sqlite/reindex", BM_SqliteReindex);
    reg("bibrex/dupe_rebuild", BM_BibrexDupeRebuild);
    reg("sqlite/dupe_reindex", BM_SqliteDupeReindex);
    reg("bibrex/copy_rebuild", BM_BibrexCopyRebuild);
    reg("sqlite/insert_select", BM_SqliteInsertSelect);
    benchmark::Initialize(&n, rest.data());
    Reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    PrintTable();
    for (const char* f : {"rebuild.bdt", "rebuild.bdx", "rebuild.bdt-journal", "rebuild.sqlite", "copy.bdt", "copy.bdx",
                          "copy.bdt-journal"})
        std::remove(DbPath(f).c_str());
    return 0;
}

// Term and sort indexes beside SQLite doing the same lookups and walks over
// the same generated records (storage/db/db_record_generator.h), in one run:
//
//   term_lookup      one author term looked up (its record set read)
//   prefix_lookup    the records of every author key that begins with a
//                    five-letter prefix
//   build_slot       sort slot 4 (title, date) built from the records:
//                    records read, keys made, sorted and inserted
//   walk_slot        slot 4 walked end to end, each record tested against
//                    the all-records set as a record list does
//   row_seeks_1000   1,000 random row seeks in slot 4 with one cursor
//
//   index_bench [--records=N] [--benchmark_filter=REGEX] [benchmark flags]
//
// Fair terms: SQLite keeps terms(term TEXT, id INTEGER) with an index on
// (term, id) holding the same author keys, and sortkeys(key BLOB, id
// INTEGER) with an index on (key, id) holding the same sort keys (it
// compares them as bytes, which is cheaper than the collation the slot
// uses). Lookups collect the ids into a record set on both sides. Row seeks
// on SQLite are ORDER BY key LIMIT 1 OFFSET n, its way of fetching row n.
// Both files are built untimed first and read warm.

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <iostream>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_common.h"
#include "platform/core/file.h"
#include "platform/core/file_system.h"
#include "platform/core/temp_file.h"
#include "storage/db/db_database.h"
#include "storage/db/db_indexes.h"
#include "storage/db/db_record.h"
#include "storage/db/db_record_generator.h"
#include "storage/db/index_check.h"
#include "storage/db/sort_cursor.h"
#include "storage/value/text_utils.h"

namespace {

// Record count from --records. Setup adds this many records, the walks abort unless they count
// exactly this many, and SeekRows draws its row numbers below it.
long g_records = 100000;
std::string g_dir;
constexpr int kSlot = 4;

// Both databases stay null until the first benchmark calls Setup, so a filter that selects nothing
// leaves them null, and main tests them before closing.
std::unique_ptr<DBDatabase> g_db;
sqlite3* g_sqlite = nullptr;
// Filled side by side in Setup: g_prefixes[i] is the beginning of g_terms[i]. Nothing changes them
// afterwards, which the SQLite term lookup relies on when it binds their bytes without a copy.
std::vector<CString> g_terms;     // author keys that are stored
std::vector<CString> g_prefixes;  // five-letter beginnings of them
// Items per second by workload name, such as "bibrex/term_lookup". Reporter fills it during the
// runs and PrintTable reads it afterwards.
std::map<std::string, double> g_perSec;

// Runs SQL that returns no rows and aborts the program on failure, so no timing is taken over a
// half-made database. SQLite may leave msg null, hence the "?".
void Exec(const char* sql) {
    char* msg = nullptr;
    if (sqlite3_exec(g_sqlite, sql, nullptr, nullptr, &msg) != SQLITE_OK) {
        std::cerr << "sqlite: " << (msg ? msg : "?") << "\n";
        std::abort();
    }
}

// The slot's key of a record, without its record id (SQLite keeps the id in
// its own column).
std::string SlotKey(DBSortIndex& slot, const DBRecord& r) {
    // The result leaves out key[0] and the last four of the n bytes. With n = 30 it holds key[1]
    // to key[25], 25 bytes, and drops key[26] to key[29]. A key must therefore be at least five
    // bytes long.
    BYTE key[kSortKeyMaxLength];
    int n = slot.MakeSortKey(r, key);
    return std::string(reinterpret_cast<const char*>(key + 1), static_cast<std::size_t>(n - 5));
}

void BuildSqliteSlot() {
    // Empties the table but keeps it, so the function can run again; IF EXISTS covers the first
    // call, when there is no index yet. With the index gone, the inserts below need not maintain
    // it, and it is built in one go at the end.
    Exec("DROP INDEX IF EXISTS sortkeys_key");
    Exec("DELETE FROM sortkeys");
    Exec("BEGIN");
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(g_sqlite, "INSERT INTO sortkeys(key, id) VALUES(?, ?)", -1, &insert, nullptr);
    // The keys come from the Bibrex slot itself, so both sides sort the same bytes. It also means
    // the SQLite build spends time loading records through g_db and making keys, as a build from
    // records must.
    DBSortIndex& slot = g_db->GetSortIndex(kSlot);
    DBRecord r;
    r.m_bAutoDelete = false;
    const DBRecordSet& all = g_db->GetAllRecords();
    for (int id = all.GetNext(-1); id >= 0; id = all.GetNext(id)) {
        // One record object serves the whole loop, so it is emptied before each load to keep
        // fields of the previous record out of the next key.
        r.DeleteContents();
        g_db->LoadRecord(r, id);
        std::string key = SlotKey(slot, r);
        // SQLITE_TRANSIENT makes SQLite take its own copy, since key is destroyed at the end of
        // this pass while the binding lasts until the next one.
        sqlite3_bind_blob(insert, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int64(insert, 2, id);
        sqlite3_step(insert);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    // Created before the COMMIT, so rows and index are written in one transaction.
    Exec("CREATE INDEX sortkeys_key ON sortkeys(key, id)");
    Exec("COMMIT");
}

// Builds both databases once, on the first call. Every workload calls it before its timed loop,
// and the library may enter a workload several times while it settles the iteration count; the
// test on g_db makes those later calls free.
void Setup() {
    if (g_db)
        return;
    std::string path = g_dir + "/index.bdt";
    g_db = std::make_unique<DBDatabase>();
    g_db->SetPathName(path);
    g_db->Create();
    g_db->Open(CFile::modeReadWrite | CFile::shareExclusive);
    // Only the indexes under test follow the load.
    for (int i = 0; i < DBDatabase::kFieldIndexCount; ++i)
        if (i != DBDatabase::kIndexAuthors)
            g_db->SetFieldIndex(static_cast<DBDatabase::FieldIndex>(i), nullptr);
    sqlite3_open((g_dir + "/index.sqlite").c_str(), &g_sqlite);
    // The page size has to be set before the first table is made, because it does not change in a
    // database that already has content outside of a VACUUM. With synchronous off, SQLite does not
    // wait for the disk at a commit.
    Exec("PRAGMA page_size=2048");
    Exec("PRAGMA synchronous=OFF");
    Exec("CREATE TABLE terms(term TEXT, id INTEGER)");
    Exec("CREATE TABLE sortkeys(key BLOB, id INTEGER)");
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(g_sqlite, "INSERT INTO terms(term, id) VALUES(?, ?)", -1, &insert, nullptr);
    Exec("BEGIN");
    DBRecordGenerator gen(42);
    DBTermIndex& authors = g_db->GetIndexes().GetAuthorsIndex();
    for (long i = 0; i < g_records; ++i) {
        DBRecord r;
        r.m_bAutoDelete = false;
        gen.Fill(r);
        r.SetRecordNumber(g_db->GetNextRecordNumber());
        LONG id = g_db->GetFreeRecordNumber();
        g_db->AddRecord(r, id);
        // The terms are taken from the author index's own collector and stored with the id the
        // record was added under, so lookups on both sides search for the same keys and yield the
        // same ids.
        for (const auto& term : authors.CollectTerms(r)) {
            sqlite3_bind_text(insert, 1, term.first.data(), static_cast<int>(term.first.size()), SQLITE_TRANSIENT);
            sqlite3_bind_int64(insert, 2, id);
            sqlite3_step(insert);
            sqlite3_reset(insert);
            // Samples the authors of every 97th record: 1,031 of the default 100,000, from record
            // 0 to record 99,910. Record 0 passes the test, so a very small run also samples one.
            // The same author may be listed more than once.
            if (i % 97 == 0) {
                g_terms.push_back(term.first);
                g_prefixes.push_back(term.first.substr(0, 5));
            }
        }
        // Commits the Bibrex side in batches of 5,000 records; the Commit after the loop takes
        // what is left over. The SQLite inserts stay in one transaction throughout.
        if ((i + 1) % 5000 == 0)
            g_db->Commit();
    }
    sqlite3_finalize(insert);
    Exec("CREATE INDEX terms_term ON terms(term, id)");
    Exec("COMMIT");
    g_db->Commit();
    FillSortSlot(*g_db, kSlot);
    g_db->Commit();
    // Has to come after the COMMIT above, as it begins a transaction of its own and SQLite does
    // not nest them. It also reads the records back from g_db, so they must all be loaded by now.
    BuildSqliteSlot();
}

// ---- workloads ----------------------------------------------------------------------------

void BM_BibrexTermLookup(benchmark::State& state) {
    Setup();
    DBTermIndex& authors = g_db->GetIndexes().GetAuthorsIndex();
    std::size_t i = 0;
    for (auto _ : state) {
        DBRecordSet set = authors.GetRecordSet(g_terms[i++ % g_terms.size()]);
        benchmark::DoNotOptimize(set.GetCount());
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_SqliteTermLookup(benchmark::State& state) {
    Setup();
    sqlite3_stmt* select = nullptr;
    sqlite3_prepare_v2(g_sqlite, "SELECT id FROM terms WHERE term = ?", -1, &select, nullptr);
    std::size_t i = 0;
    for (auto _ : state) {
        const CString& t = g_terms[i++ % g_terms.size()];
        // SQLITE_STATIC skips the copy: t refers to an element of g_terms, which stays in place
        // through the steps below.
        sqlite3_bind_text(select, 1, t.data(), static_cast<int>(t.size()), SQLITE_STATIC);
        DBRecordSet set;
        while (sqlite3_step(select) == SQLITE_ROW) set.Add(static_cast<int>(sqlite3_column_int64(select, 0)));
        sqlite3_reset(select);
        benchmark::DoNotOptimize(set.GetCount());
    }
    sqlite3_finalize(select);
    state.SetItemsProcessed(state.iterations());
}

void BM_BibrexPrefixLookup(benchmark::State& state) {
    Setup();
    DBTermIndex& authors = g_db->GetIndexes().GetAuthorsIndex();
    std::size_t i = 0;
    for (auto _ : state) {
        DBRecordSet set = authors.UnitePrefix(g_prefixes[i++ % g_prefixes.size()]);
        benchmark::DoNotOptimize(set.GetCount());
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_SqlitePrefixLookup(benchmark::State& state) {
    Setup();
    sqlite3_stmt* select = nullptr;
    sqlite3_prepare_v2(g_sqlite, "SELECT id FROM terms WHERE term >= ?1 AND term < ?2", -1, &select, nullptr);
    std::size_t i = 0;
    for (auto _ : state) {
        CString lo = g_prefixes[i++ % g_prefixes.size()];
        CString hi = lo;
        // Turns the prefix into a half-open range that the index on term can serve: "SMITH"
        // becomes term >= "SMITH" and term < "SMITI". This relies on SQLite's default byte order
        // for text and on a prefix that is not empty.
        hi.back() = static_cast<char>(hi.back() + 1);
        sqlite3_bind_text(select, 1, lo.data(), static_cast<int>(lo.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(select, 2, hi.data(), static_cast<int>(hi.size()), SQLITE_TRANSIENT);
        DBRecordSet set;
        while (sqlite3_step(select) == SQLITE_ROW) set.Add(static_cast<int>(sqlite3_column_int64(select, 0)));
        sqlite3_reset(select);
        benchmark::DoNotOptimize(set.GetCount());
    }
    sqlite3_finalize(select);
    state.SetItemsProcessed(state.iterations());
}

void BM_BibrexBuildSlot(benchmark::State& state) {
    Setup();
    for (auto _ : state) {
        FillSortSlot(*g_db, kSlot);
        // The commit is timed too, because the SQLite build also ends with one.
        g_db->Commit();
    }
    state.SetItemsProcessed(state.iterations() * g_records);
}

void BM_SqliteBuildSlot(benchmark::State& state) {
    Setup();
    for (auto _ : state) BuildSqliteSlot();
    state.SetItemsProcessed(state.iterations() * g_records);
}

void BM_BibrexWalkSlot(benchmark::State& state) {
    Setup();
    DBSortIndex& slot = g_db->GetSortIndex(kSlot);
    const DBRecordSet& all = g_db->GetAllRecords();
    for (auto _ : state) {
        DBSortCursor cursor(&slot);
        long n = 0;
        for (LONG id = cursor.MoveNext(all, true); id >= 0; id = cursor.MoveNext(all, true)) ++n;
        // A walk that loses or repeats a record stops the program instead of reporting a speed for
        // wrong work.
        if (n != g_records)
            std::abort();
    }
    state.SetItemsProcessed(state.iterations() * g_records);
}

void BM_SqliteWalkSlot(benchmark::State& state) {
    Setup();
    const DBRecordSet& all = g_db->GetAllRecords();
    sqlite3_stmt* select = nullptr;
    // The order matches the index on (key, id), which also holds the id, so SQLite can walk the
    // index without a sort or a visit to the table.
    sqlite3_prepare_v2(g_sqlite, "SELECT id FROM sortkeys ORDER BY key, id", -1, &select, nullptr);
    for (auto _ : state) {
        long n = 0;
        while (sqlite3_step(select) == SQLITE_ROW)
            if (all.Contains(static_cast<int>(sqlite3_column_int64(select, 0))))
                ++n;
        sqlite3_reset(select);
        if (n != g_records)
            std::abort();
    }
    sqlite3_finalize(select);
    state.SetItemsProcessed(state.iterations() * g_records);
}

// The generator has a fixed seed, so both sides seek the same rows in the same order. Rows run
// from 0 to g_records - 1 and may repeat; g_records must not be 0.
std::vector<LONG> SeekRows() {
    std::vector<LONG> rows;
    std::mt19937 rng(3);
    for (int i = 0; i < 1000; ++i) rows.push_back(static_cast<LONG>(rng() % static_cast<unsigned>(g_records)));
    return rows;
}

void BM_BibrexRowSeeks(benchmark::State& state) {
    Setup();
    DBSortIndex& slot = g_db->GetSortIndex(kSlot);
    const DBRecordSet& all = g_db->GetAllRecords();
    const std::vector<LONG> rows = SeekRows();
    for (auto _ : state) {
        DBSortCursor cursor(&slot);  // a new cursor: its row marks are made in the run
        for (LONG n : rows) benchmark::DoNotOptimize(cursor.SeekRow(n, all, true));
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}

void BM_SqliteRowSeeks(benchmark::State& state) {
    Setup();
    sqlite3_stmt* select = nullptr;
    // SQLite reaches row n by stepping over the n rows before it, so a seek to row 50,000 passes
    // 50,000 entries. That cost is why main registers this workload for a single iteration.
    sqlite3_prepare_v2(g_sqlite, "SELECT id FROM sortkeys ORDER BY key, id LIMIT 1 OFFSET ?", -1, &select, nullptr);
    const std::vector<LONG> rows = SeekRows();
    for (auto _ : state) {
        for (LONG n : rows) {
            sqlite3_bind_int64(select, 1, n);
            if (sqlite3_step(select) == SQLITE_ROW)
                benchmark::DoNotOptimize(sqlite3_column_int64(select, 0));
            sqlite3_reset(select);
        }
    }
    sqlite3_finalize(select);
    state.SetItemsProcessed(state.iterations() * 1000);
}

// Prints the usual console lines and also keeps each run's rate for the closing table.
class Reporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            std::string name = run.benchmark_name();
            // The library adds its settings to the name, so it is cut at the second slash:
            // "bibrex/build_slot/iterations:1/real_time" becomes "bibrex/build_slot", the key
            // PrintTable looks up. A name without a second slash is kept whole.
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
    std::printf("\n%-16s %16s %16s %8s %8s\n", "workload", "bibrex items/s", "sqlite items/s", "ratio", "goal");
    const std::pair<const char*, const char*> rows[] = {{"term_lookup", ">= 2"},  {"prefix_lookup", ">= 1"},
                                                        {"build_slot", "-"},      {"walk_slot", ">= 1"},
                                                        {"row_seeks_1000", "-"}};
    for (const auto& [w, goal] : rows) {
        // A workload that did not run reads as 0 here. The row is skipped if neither side ran; if
        // SQLite alone is absent, the ratio prints as 0.00 rather than dividing by zero.
        double b = g_perSec[std::string("bibrex/") + w];
        double s = g_perSec[std::string("sqlite/") + w];
        if (b == 0 && s == 0)
            continue;
        std::printf("%-16s %16.0f %16.0f %8.2f %8s\n", w, b, s, s > 0 ? b / s : 0.0, goal);
    }
    std::printf("ratio = bibrex / sqlite (above 1: faster here); items: lookups, records, or seeks\n");
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<char*> rest;
    // Takes --records out of the arguments and leaves the others in rest for the benchmark
    // library.
    if (!bench::TakeCountOptions(argc, argv, {{"--records", &g_records}}, rest))
        return 2;
    int n = static_cast<int>(rest.size());
    const std::string date = bench::UtcNow("%Y-%m-%d");
    std::printf("index_bench %s, %s, build %s, sqlite %s, %ld records\n", BX_VERSION, date.c_str(), BX_BUILD_TYPE,
                sqlite3_libversion(), g_records);
    bench::WarnIfNotOptimised();
    bench::RunFolder folder("bxbench");
    if (!folder.IsMade())
        return 2;
    g_dir = folder.GetPath();
    auto reg = [](const char* name, void (*fn)(benchmark::State&)) {
        // Rates are taken from wall-clock time, so waiting on files counts as well as processor
        // time.
        return benchmark::RegisterBenchmark(name, fn)->UseRealTime();
    };
    reg("bibrex/term_lookup", BM_BibrexTermLookup);
    reg("sqlite/term_lookup", BM_SqliteTermLookup);
    reg("bibrex/prefix_lookup", BM_BibrexPrefixLookup);
    reg("sqlite/prefix_lookup", BM_SqlitePrefixLookup);
    reg("bibrex/build_slot", BM_BibrexBuildSlot)->Iterations(1)->Unit(benchmark::kMillisecond);
    reg("sqlite/build_slot", BM_SqliteBuildSlot)->Iterations(1)->Unit(benchmark::kMillisecond);
    reg("bibrex/walk_slot", BM_BibrexWalkSlot)->Unit(benchmark::kMillisecond);
    reg("sqlite/walk_slot", BM_SqliteWalkSlot)->Unit(benchmark::kMillisecond);
    reg("bibrex/row_seeks_1000", BM_BibrexRowSeeks)->Unit(benchmark::kMillisecond);
    reg("sqlite/row_seeks_1000", BM_SqliteRowSeeks)->Iterations(1)->Unit(benchmark::kMillisecond);
    // Must come before the run, since it reads the filter and other flags from the remaining
    // arguments.
    benchmark::Initialize(&n, rest.data());
    Reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    PrintTable();
    if (g_db)
        g_db->Close();
    g_db.reset();
    if (g_sqlite)
        sqlite3_close(g_sqlite);
    // Done after both databases are closed. The result of remove is ignored, so a file that was
    // not made, such as a journal, does no harm.
    for (const char* f : {"/index.bdt", "/index.bdx", "/index.sqlite", "/index.bdt-journal"})
        std::remove((g_dir + f).c_str());
    return 0;
}

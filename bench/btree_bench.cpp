// The B+-tree in a paged file beside SQLite (one table WITHOUT ROWID), doing
// the same work in the same run: insert, find and an in-order walk of
// 1,000,000 entries with 16-64 byte keys and 0-200 byte values, in random
// key order. Each workload reports operations per second and the file's
// bytes per entry; a table at the end gives both systems and the ratio.
//
//   btree_bench [--entries=N] [--benchmark_filter=REGEX] [benchmark flags]
//
// Workloads are named SYSTEM/WORK (bibrex/insert, sqlite/find, ...); find
// and walk build their file first (untimed) when insert did not run.
// Neither system syncs or keeps a journal here: SQLite runs with
// journal_mode=OFF and synchronous=OFF, and both have a 4 MB page cache
// (2047 pages of 2 KB here, cache_size=-4096 there).

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/core/archive.h"
#include "platform/core/file.h"
#include "platform/core/temp_file.h"
#include "storage/tree/btree.h"
#include "storage/file/paged_file.h"

namespace {

// Set from --entries before the first GetData() call. The data are built once at this size, and
// the rates and bytes per entry are worked out from it, so it must not change afterwards.
long g_entries = 1000000;
std::string g_dir;

// keys[i] goes with values[i]. probe holds each index once in a shuffled order, so the find
// workloads visit the entries in a different order from the one they were inserted in.
struct Data {
    std::vector<std::string> keys;    // in insertion (random) order
    std::vector<std::string> values;
    std::vector<std::uint32_t> probe;  // find order
};

// Builds the data on the first call and returns the same object after that. The generator has a
// fixed seed and both systems read this one copy, so they store and look up identical bytes in the
// same order.
const Data& GetData() {
    static Data d;
    if (d.keys.empty()) {
        std::mt19937_64 rng(1);
        d.keys.reserve(static_cast<std::size_t>(g_entries));
        for (long i = 0; i < g_entries; ++i) {
            // rng() % 49 is 0 to 48, which gives key lengths of 16 to 64. The minimum of 16 leaves
            // room for the 8 index bytes written below.
            std::string k(16 + rng() % 49, '\0');
            for (char& c : k)
                c = static_cast<char>(rng() & 0xFF);
            // 8 bytes of the index make every key distinct.
            for (int b = 0; b < 8; ++b)
                k[static_cast<std::size_t>(b)] = static_cast<char>((static_cast<std::uint64_t>(i) * 0x9E3779B97F4A7C15ull) >> (56 - 8 * b));
            d.keys.push_back(std::move(k));
            // Lengths run from 0 to 200, so some values are empty. The fill letter repeats every
            // 26 entries.
            d.values.emplace_back(rng() % 201, static_cast<char>('a' + i % 26));
        }
        d.probe.resize(static_cast<std::size_t>(g_entries));
        for (long i = 0; i < g_entries; ++i)
            d.probe[static_cast<std::size_t>(i)] = static_cast<std::uint32_t>(i);
        // Uses the same generator after the keys and values have been drawn, so a change to the
        // draws above also changes the find order.
        std::shuffle(d.probe.begin(), d.probe.end(), rng);
    }
    return d;
}

struct Figure {
    double opsPerSec = 0;
    double bytesPerEntry = 0;
};
// Filled by TableReporter as the runs finish and read by PrintTable. The keys must match the names
// registered in main.
std::map<std::string, Figure> g_figures;  // "bibrex/insert" -> figure

// The file's size on disk, or 0 when its status cannot be read. The build functions close their
// file before returning, so the size is taken from a finished file.
double FileBytes(const std::string& path) {
    CFileStatus st;
    return CFile::GetStatus(path, st) ? static_cast<double>(st.m_size) : 0.0;
}

// ---- this system ----------------------------------------------------------

class BenchFile : public BTPagedFile {
public:
    BenchFile() : BTPagedFile(pagedfile::kKindDatabaseKey, pagedfile::kVersionDatabaseKey), m_tree(this) {}
    // The tree's own state follows the base class's header in the archive, so this order is part
    // of the file's layout. The find and walk workloads open an existing file with a new BenchFile
    // and depend on the tree being restored from it.
    void SerializeHeader(CArchive& ar) override {
        BTPagedFile::SerializeHeader(ar);
        m_tree.Serialize(ar);
    }
    BTByteKeyTree m_tree;
};

std::string OurPath() { return g_dir + "/bench.bdx"; }
bool g_ourBuilt = false;

// Writes the file from nothing: the old one is removed first, so a repeated insert run does not
// start with entries already present. Opening and closing are part of the time BM_OurInsert
// measures. A refused insert aborts, since figures from a partial file would not be comparable.
void OurBuild() {
    const Data& d = GetData();
    std::remove(OurPath().c_str());
    BenchFile f;
    f.SetPathName(OurPath());
    f.Create();
    f.Open(CFile::modeReadWrite | CFile::shareExclusive);
    std::vector<BYTE> e;
    for (std::size_t i = 0; i < d.keys.size(); ++i) {
        // Packs key and value into the single byte string the tree stores. The buffer e is reused
        // from one entry to the next.
        BTByteKeyTree::MakeEntry(d.keys[i].data(), static_cast<int>(d.keys[i].size()), d.values[i].data(),
                                 static_cast<int>(d.values[i].size()), e);
        if (f.m_tree.Insert(e.data(), static_cast<int>(e.size())) != 0)
            std::abort();
    }
    f.Close();
    g_ourBuilt = true;
}

void BM_OurInsert(benchmark::State& state) {
    for (auto _ : state)
        OurBuild();
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * g_entries);
    state.counters["bytes_per_entry"] = FileBytes(OurPath()) / static_cast<double>(g_entries);
}

// Looks up each key once per iteration in probe order. Building the file, opening it and fetching
// the data happen before the state loop and so are not timed.
void BM_OurFind(benchmark::State& state) {
    if (!g_ourBuilt)
        OurBuild();
    const Data& d = GetData();
    BenchFile f;
    f.SetPathName(OurPath());
    f.Open(CFile::modeRead | CFile::shareDenyWrite);
    std::vector<BYTE> k;
    std::size_t bytes = 0;
    for (auto _ : state) {
        BTreeCursor c(&f.m_tree);
        BYTE buf[btree::kMaxEntryLength];
        for (std::uint32_t i : d.probe) {
            BTByteKeyTree::MakeKey(d.keys[i].data(), static_cast<int>(d.keys[i].size()), k);
            // Each probed key was inserted by OurBuild, so a miss means the tree or its file is
            // broken and the run stops.
            if (!f.m_tree.Seek(c, k.data(), static_cast<int>(k.size())))
                std::abort();
            // Fetching the entry makes the lookup include reading the data, as the SQLite side
            // does with its value column. The sum gives the result a use.
            bytes += static_cast<std::size_t>(c.GetEntry(buf));
        }
    }
    benchmark::DoNotOptimize(bytes);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * g_entries);
    state.counters["bytes_per_entry"] = FileBytes(OurPath()) / static_cast<double>(g_entries);
}

// Steps from the first entry to the last through the cursor, reading each entry on the way, with a
// fresh cursor for each iteration.
void BM_OurWalk(benchmark::State& state) {
    if (!g_ourBuilt)
        OurBuild();
    BenchFile f;
    f.SetPathName(OurPath());
    f.Open(CFile::modeRead | CFile::shareDenyWrite);
    std::size_t n = 0, bytes = 0;
    for (auto _ : state) {
        BTreeCursor c(&f.m_tree);
        BYTE buf[btree::kMaxEntryLength];
        for (BOOL ok = c.First(); ok; ok = c.Next()) {
            bytes += static_cast<std::size_t>(c.GetEntry(buf));
            ++n;
        }
    }
    // n adds up over all iterations, so one iteration over 1,000,000 entries must give exactly
    // 1,000,000. A walk that skips or repeats entries aborts instead of reporting a rate.
    if (n != static_cast<std::size_t>(state.iterations() * g_entries))
        std::abort();
    benchmark::DoNotOptimize(bytes);
    state.SetItemsProcessed(static_cast<std::int64_t>(n));
    state.counters["bytes_per_entry"] = FileBytes(OurPath()) / static_cast<double>(g_entries);
}

// ---- SQLite ---------------------------------------------------------------

std::string SqlPath() { return g_dir + "/bench.sqlite"; }
bool g_sqlBuilt = false;

// Runs one or more statements separated by semicolons. Any error prints SQLite's message and
// aborts, so callers need no check of their own.
void Exec(sqlite3* db, const char* sql) {
    char* err = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
        std::cerr << "sqlite: " << (err ? err : "?") << "\n";
        std::abort();
    }
}

// These settings belong to the connection and are not kept in the file, so each open has to make
// them again. Find and walk would otherwise run with other settings than insert.
sqlite3* SqlOpen() {
    sqlite3* db = nullptr;
    if (sqlite3_open(SqlPath().c_str(), &db) != SQLITE_OK)
        std::abort();
    Exec(db, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; PRAGMA cache_size=-4096;");
    return db;
}

void SqlBuild() {
    const Data& d = GetData();
    std::remove(SqlPath().c_str());
    sqlite3* db = SqlOpen();
    // WITHOUT ROWID keeps the rows in the primary key's own B-tree, the closest match to a tree of
    // key and value entries. The single transaction around the inserts avoids a commit for each
    // row.
    Exec(db, "CREATE TABLE t(k BLOB PRIMARY KEY, v BLOB) WITHOUT ROWID; BEGIN;");
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO t(k, v) VALUES(?, ?)", -1, &st, nullptr);
    for (std::size_t i = 0; i < d.keys.size(); ++i) {
        // SQLITE_STATIC makes SQLite use the bytes in place without copying them. That holds here
        // because the strings belong to the static Data object and outlive the statement.
        sqlite3_bind_blob(st, 1, d.keys[i].data(), static_cast<int>(d.keys[i].size()), SQLITE_STATIC);
        sqlite3_bind_blob(st, 2, d.values[i].data(), static_cast<int>(d.values[i].size()), SQLITE_STATIC);
        if (sqlite3_step(st) != SQLITE_DONE)
            std::abort();
        // A statement that has been stepped must be reset before new values can be bound to it.
        sqlite3_reset(st);
    }
    // The statement is finalized before the connection closes, because sqlite3_close refuses to
    // close a connection that still has open statements.
    sqlite3_finalize(st);
    Exec(db, "COMMIT;");
    sqlite3_close(db);
    g_sqlBuilt = true;
}

void BM_SqlInsert(benchmark::State& state) {
    for (auto _ : state)
        SqlBuild();
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * g_entries);
    state.counters["bytes_per_entry"] = FileBytes(SqlPath()) / static_cast<double>(g_entries);
}

// The counterpart of BM_OurFind: the same keys in the same probe order, through one prepared
// statement that is bound again for each key.
void BM_SqlFind(benchmark::State& state) {
    if (!g_sqlBuilt)
        SqlBuild();
    const Data& d = GetData();
    sqlite3* db = SqlOpen();
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT v FROM t WHERE k = ?", -1, &st, nullptr);
    std::size_t bytes = 0;
    for (auto _ : state) {
        for (std::uint32_t i : d.probe) {
            sqlite3_bind_blob(st, 1, d.keys[i].data(), static_cast<int>(d.keys[i].size()), SQLITE_STATIC);
            if (sqlite3_step(st) != SQLITE_ROW)
                std::abort();
            bytes += static_cast<std::size_t>(sqlite3_column_bytes(st, 0));
            // The column pointer is valid only until the statement is stepped or reset, so the
            // value is used before the reset below.
            benchmark::DoNotOptimize(sqlite3_column_blob(st, 0));
            sqlite3_reset(st);
        }
    }
    benchmark::DoNotOptimize(bytes);
    sqlite3_finalize(st);
    sqlite3_close(db);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * g_entries);
    state.counters["bytes_per_entry"] = FileBytes(SqlPath()) / static_cast<double>(g_entries);
}

void BM_SqlWalk(benchmark::State& state) {
    if (!g_sqlBuilt)
        SqlBuild();
    sqlite3* db = SqlOpen();
    sqlite3_stmt* st = nullptr;
    // k is the primary key of a WITHOUT ROWID table, so ORDER BY k can follow the table's own
    // order without a separate sort.
    sqlite3_prepare_v2(db, "SELECT k, v FROM t ORDER BY k", -1, &st, nullptr);
    std::size_t n = 0, bytes = 0;
    for (auto _ : state) {
        while (sqlite3_step(st) == SQLITE_ROW) {
            benchmark::DoNotOptimize(sqlite3_column_blob(st, 0));
            benchmark::DoNotOptimize(sqlite3_column_blob(st, 1));
            bytes += static_cast<std::size_t>(sqlite3_column_bytes(st, 0) + sqlite3_column_bytes(st, 1));
            ++n;
        }
        // Takes the statement back to its start, so a further iteration walks from the first row
        // again.
        sqlite3_reset(st);
    }
    if (n != static_cast<std::size_t>(state.iterations() * g_entries))
        std::abort();
    benchmark::DoNotOptimize(bytes);
    sqlite3_finalize(st);
    sqlite3_close(db);
    state.SetItemsProcessed(static_cast<std::int64_t>(n));
    state.counters["bytes_per_entry"] = FileBytes(SqlPath()) / static_cast<double>(g_entries);
}

// Collects items per second and bytes per entry for the closing table.
class TableReporter : public benchmark::ConsoleReporter {
public:
    // The base class prints its usual lines first, then the figures are kept for PrintTable.
    // items_per_second is the rate the library derives from SetItemsProcessed. A counter that is
    // absent leaves its figure at 0.
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            Figure fig;
            auto it = r.counters.find("items_per_second");
            if (it != r.counters.end())
                fig.opsPerSec = it->second.value;
            it = r.counters.find("bytes_per_entry");
            if (it != r.counters.end())
                fig.bytesPerEntry = it->second.value;
            // function_name is the registered name without the suffixes the library adds for
            // iterations and real time, so "bibrex/insert" can be looked up as it stands.
            g_figures[r.run_name.function_name] = fig;
        }
    }
};

// Takes the first "model name" line of Linux's /proc/cpuinfo and skips the colon and the space
// after it. Without such a file or line the answer is "unknown CPU".
std::string CpuName() {
    std::ifstream in("/proc/cpuinfo");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("model name", 0) == 0) {
            auto pos = line.find(':');
            return pos == std::string::npos ? line : line.substr(pos + 2);
        }
    return "unknown CPU";
}

void PrintHeader() {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    char date[32];
    std::strftime(date, sizeof date, "%Y-%m-%d %H:%M UTC", &tm);
    std::cout << "btree_bench: Bibrex " << BX_VERSION << " | SQLite " << sqlite3_libversion() << " | " << date
              << " | " << CpuName() << " | build " << BX_BUILD_TYPE << " | " << g_entries << " entries\n";
#if !defined(__OPTIMIZE__) || !defined(NDEBUG)
    std::cout << "WARNING: this build is not optimised (use -DCMAKE_BUILD_TYPE=Release): the figures mean little.\n";
#endif
}

void PrintTable() {
    std::printf("\n%-8s %16s %16s %8s %14s %14s\n", "work", "bibrex ops/s", "sqlite ops/s", "ratio", "bibrex B/entry",
                "sqlite B/entry");
    // A row needs the figures of both systems, so a filter that leaves out either one drops that
    // row.
    for (const char* work : {"insert", "find", "walk"}) {
        auto a = g_figures.find(std::string("bibrex/") + work);
        auto b = g_figures.find(std::string("sqlite/") + work);
        if (a == g_figures.end() || b == g_figures.end())
            continue;
        // For example, 500,000 against 250,000 operations per second prints 2.00x. A SQLite rate
        // of 0 gives a ratio of 0 instead of a division by zero.
        const double ratio = b->second.opsPerSec > 0 ? a->second.opsPerSec / b->second.opsPerSec : 0;
        std::printf("%-8s %16.0f %16.0f %7.2fx %14.1f %14.1f\n", work, a->second.opsPerSec, b->second.opsPerSec, ratio,
                    a->second.bytesPerEntry, b->second.bytesPerEntry);
    }
    std::printf("(ratio = bibrex / sqlite; above 1 means this system is faster)\n");
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<char*> rest;
    for (int i = 0; i < argc; ++i) {
        // --entries is taken out here and the other arguments, program name included, go on to the
        // benchmark library. The 10 is the length of "--entries=".
        if (std::strncmp(argv[i], "--entries=", 10) == 0)
            g_entries = std::strtol(argv[i] + 10, nullptr, 10);
        else
            rest.push_back(argv[i]);
    }
    int n = static_cast<int>(rest.size());
    benchmark::Initialize(&n, rest.data());
    g_dir = GetTempFolder();
    PrintHeader();
    // Generates the data now, so that the first insert workload does not have this time counted
    // against it.
    GetData();
    // The inserts come first, so that find and walk can use the files they leave behind. The two
    // systems alternate within each kind of work.
    const struct {
        const char* name;
        void (*fn)(benchmark::State&);
    } marks[] = {
        {"bibrex/insert", BM_OurInsert}, {"sqlite/insert", BM_SqlInsert}, {"bibrex/find", BM_OurFind},
        {"sqlite/find", BM_SqlFind},     {"bibrex/walk", BM_OurWalk},     {"sqlite/walk", BM_SqlWalk},
    };
    // One iteration already covers all the entries, so the library need not repeat it to get a
    // usable time. Real time counts waiting for the disk, which CPU time would leave out.
    for (const auto& m : marks)
        benchmark::RegisterBenchmark(m.name, m.fn)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
    TableReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    PrintTable();
    // The files stay in place between workloads because find and walk share them, so they are
    // removed only after the last run.
    std::remove(OurPath().c_str());
    std::remove(SqlPath().c_str());
    benchmark::Shutdown();
    return 0;
}

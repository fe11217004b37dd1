// Searching beside SQLite in the same run: five searches over a database of
// generated records (storage/db/db_record_generator.h), each timed as the median
// of several runs, and the same searches in SQLite over the same records.
//
//   search_bench [--records=N] [--benchmark_filter=REGEX] [benchmark flags]
//
// Workloads (bibrex/NAME runs SearchDatabase over all records, with the
// testing phase where the expression needs it; sqlite/NAME collects the
// matching rowids):
//   term      auth = 'SURNAME, FIRST'          FTS5  authors : "surname first"
//   word      titl = WORD                      FTS5  title : word
//   dates     date >= 1990 and date <= 1995    index on the start year, BETWEEN
//   contains  titl contains 'TEXT'             LIKE '%text%' (a full scan both sides)
//   mix       (auth = SURNAME or titl = WORD) and not date < 1950
//                                              FTS5 OR, NOT IN the date index
// The terms are taken from the generated records so that each search finds
// something; the header prints them. Both sides run warm (the database and
// SQLite's file are read once before timing). SQLite keeps one row per
// record (authors, title, keywords, notes, start and end year) with an FTS5
// table over authors, title and keywords and an index on the start year.
//
// Goals (100,000 records): term (indexed) under 20 ms, word and dates under
// 5 ms, the full scan under 50 ms.
//
// Sample run (Release, 100,000 records, 15 shared cores of an AMD EPYC at
// 2.6 GHz, load average about 10):
//
//   search        bibrex ms    sqlite ms    ratio   bibrex n   sqlite n  goal ms
//   term               0.09         0.05     0.61          1          1       20
//   word              59.34         0.80     0.01       9035       9035       50
//   dates             37.04         0.29     0.01       4466       4466        -
//   contains         262.54        32.25     0.12        454        454     1000
//   mix               71.85        16.79     0.23       5868       5868        -
//
// How to read it: every search here but "term" needs its testing phase. The
// word index keys words of the author, title, journal and keyword fields
// together, so "titl = dor" loads and tests the 9,035 records holding the
// word anywhere (about 6.5 microseconds a record, nearly all of it reading
// and decoding the record); a date comparison tests the candidates of its
// years (the index keys keep no day, the test compares at the term's own
// precision); "contains" tests every record.

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <ctime>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_common.h"
#include "platform/core/file.h"
#include "platform/core/file_system.h"
#include "platform/core/temp_file.h"
#include "storage/value/date_value.h"
#include "storage/db/db_database.h"
#include "storage/db/db_record.h"
#include "storage/db/db_record_generator.h"
#include "storage/search/search_database.h"
#include "storage/value/text_utils.h"

namespace {

long g_records = 100000;
std::string g_dir;
DBDatabase* g_db = nullptr;
sqlite3* g_sqlite = nullptr;

struct Workload {
    const char* name;
    std::string bibrex;  // the search expression
    std::string sqlite;  // the SQL that returns the matching rowids
    double goalMs;       // 0: none
};
std::vector<Workload> g_workloads;

struct Figure {
    double medianMs = 0;
    long matches = 0;
};
std::map<std::string, Figure> g_figures;

std::string LowerAscii(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

void Exec(const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(g_sqlite, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        std::fprintf(stderr, "sqlite: %s: %s\n", sql, error ? error : "?");
        sqlite3_free(error);
        std::exit(2);
    }
}

// Builds both stores from the same generated records and picks the terms.
void Build() {
    const std::string path = g_dir + "/search.bdt";
    g_db = new DBDatabase;
    g_db->SetPathName(path);
    g_db->Create();
    g_db->Open(CFile::modeReadWrite | CFile::shareExclusive);

    const std::string sqlPath = g_dir + "/search.sqlite";
    sqlite3_open(sqlPath.c_str(), &g_sqlite);
    Exec("PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; PRAGMA cache_size=-65536;");
    Exec("CREATE TABLE records(id INTEGER PRIMARY KEY, authors TEXT, title TEXT, keywords TEXT, notes TEXT,"
         " date_start INT, date_end INT)");
    Exec("CREATE VIRTUAL TABLE fts USING fts5(authors, title, keywords, content='records', content_rowid='id')");
    Exec("BEGIN");
    sqlite3_stmt* row = nullptr;
    sqlite3_prepare_v2(g_sqlite, "INSERT INTO records VALUES(?,?,?,?,?,?,?)", -1, &row, nullptr);
    sqlite3_stmt* fts = nullptr;
    sqlite3_prepare_v2(g_sqlite, "INSERT INTO fts(rowid, authors, title, keywords) VALUES(?,?,?,?)", -1, &fts,
                       nullptr);

    DBRecordGenerator gen(42);
    CString surname, author, word, piece;
    DBRecord r;
    r.m_bAutoDelete = false;
    for (long i = 0; i < g_records; ++i) {
        gen.Fill(r);
        r.SetRecordNumber(g_db->GetNextRecordNumber());
        const LONG id = g_db->GetFreeRecordNumber();
        g_db->AddRecord(r, id);
        if ((i + 1) % 5000 == 0) g_db->Commit();

        const CString authors = r.GetField(1).GetText() + r.GetField(7).GetText();
        const CString title = r.GetField(4).GetText() + r.GetField(9).GetText();
        const CDateValue date(r.GetField(20).GetText());
        // The terms: an author and a title word of early records.
        if (i == 123) {
            const std::size_t item = authors.find("//");
            author = authors.substr(0, item);
            while (!author.empty() && author.back() == '.') author.pop_back();
            author = author.substr(0, author.rfind(' '));  // "Surname, First"
            surname = author.substr(0, author.find(','));
        }
        if (i == 7) {
            const TextSpan w = FindFirstWord(title, title.find(' '));
            word = title.substr(w.start, w.Length());
        }
        if (i == 11) piece = title.substr(2, 5);

        sqlite3_bind_int64(row, 1, id);
        sqlite3_bind_text(row, 2, authors.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(row, 3, title.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(row, 4, r.GetField(45).GetText().c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(row, 5, r.GetField(42).GetText().c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(row, 6, date.HasYear() ? date.Start().year : 0);
        sqlite3_bind_int(row, 7, date.HasYear() ? date.Last().year : 0);
        sqlite3_step(row);
        sqlite3_reset(row);
        sqlite3_bind_int64(fts, 1, id);
        sqlite3_bind_text(fts, 2, authors.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(fts, 3, title.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(fts, 4, r.GetField(45).GetText().c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_step(fts);
        sqlite3_reset(fts);
    }
    g_db->Commit();
    sqlite3_finalize(row);
    sqlite3_finalize(fts);
    Exec("CREATE INDEX records_start ON records(date_start)");
    Exec("COMMIT");
    Exec("ANALYZE");

    const std::string authorWords = LowerAscii(author);
    std::string ftsAuthor = authorWords;
    for (char& c : ftsAuthor)
        if (c == ',') c = ' ';
    const std::string lowerWord = LowerAscii(word);
    g_workloads = {
        {"term", "auth = '" + author + "'", "SELECT rowid FROM fts WHERE fts MATCH 'authors : \"" + ftsAuthor + "\"'",
         20},
        {"word", "titl = " + word, "SELECT rowid FROM fts WHERE fts MATCH 'title : " + lowerWord + "'", 5},
        {"dates", "date >= 1990 and date <= 1995", "SELECT id FROM records WHERE date_start BETWEEN 1990 AND 1995",
         5},
        {"contains", "titl contains '" + piece + "'",
         "SELECT id FROM records WHERE title LIKE '%" + LowerAscii(piece) + "%'", 50},
        {"mix", "(auth = " + surname + " or titl = " + word + ") and not date < 1950",
         "SELECT rowid FROM fts WHERE fts MATCH 'authors : " + LowerAscii(surname) + " OR title : " + lowerWord +
             "' AND rowid NOT IN (SELECT id FROM records WHERE date_start < 1950)",
         0},
    };
}

long RunBibrex(const Workload& w) {
    DBRecordSet result;
    if (!SearchDatabase(w.bibrex, *g_db, g_db->GetAllRecords(), result)) {
        std::fprintf(stderr, "search failed: %s\n", w.bibrex.c_str());
        std::exit(2);
    }
    return result.GetCount();
}

long RunSqlite(const Workload& w) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(g_sqlite, w.sqlite.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "sqlite: %s: %s\n", w.sqlite.c_str(), sqlite3_errmsg(g_sqlite));
        std::exit(2);
    }
    std::vector<sqlite3_int64> ids;
    while (sqlite3_step(stmt) == SQLITE_ROW) ids.push_back(sqlite3_column_int64(stmt, 0));
    sqlite3_finalize(stmt);
    return static_cast<long>(ids.size());
}

void BM_Search(benchmark::State& state, std::size_t index, bool sqlite) {
    const Workload& w = g_workloads[index];
    long matches = 0;
    for (auto _ : state) {
        matches = sqlite ? RunSqlite(w) : RunBibrex(w);
        benchmark::DoNotOptimize(matches);
    }
    state.counters["matches"] = static_cast<double>(matches);
    g_figures[std::string(sqlite ? "sqlite/" : "bibrex/") + w.name].matches = matches;
}

class Reporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Aggregate || run.aggregate_name != "median") continue;
            std::string name = run.run_name.function_name;
            g_figures[name].medianMs = run.GetAdjustedRealTime();  // in the run's unit, ms
        }
    }
};

void PrintTable() {
    std::printf("\n%-10s %12s %12s %8s %10s %10s %8s\n", "search", "bibrex ms", "sqlite ms", "ratio", "bibrex n",
                "sqlite n", "goal ms");
    for (const Workload& w : g_workloads) {
        const Figure b = g_figures[std::string("bibrex/") + w.name];
        const Figure s = g_figures[std::string("sqlite/") + w.name];
        if (b.medianMs == 0 && s.medianMs == 0) continue;
        char goal[16] = "-";
        if (w.goalMs > 0) std::snprintf(goal, sizeof goal, "%.0f", w.goalMs);
        std::printf("%-10s %12.2f %12.2f %8.2f %10ld %10ld %8s\n", w.name, b.medianMs, s.medianMs,
                    b.medianMs > 0 ? s.medianMs / b.medianMs : 0.0, b.matches, s.matches, goal);
    }
    std::printf("ratio = sqlite time / bibrex time (above 1: faster here); n = records found (the languages\n"
                "differ in detail: words at word boundaries here, tokens in FTS5)\n");
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<char*> rest;
    if (!bench::TakeCountOptions(argc, argv, {{"--records", &g_records}}, rest))
        return 2;
    int n = static_cast<int>(rest.size());
    const std::string date = bench::UtcNow("%Y-%m-%d %H:%M UTC");
    std::printf("search_bench: Bibrex %s | SQLite %s | %s | build %s | %ld records\n", BX_VERSION,
                sqlite3_libversion(), date.c_str(), BX_BUILD_TYPE, g_records);
    bench::WarnIfNotOptimised();
    bench::RunFolder folder("bxsearch");
    if (!folder.IsMade())
        return 2;
    g_dir = folder.GetPath();

    Build();
    for (const Workload& w : g_workloads) {
        // Warm both sides.
        RunBibrex(w);
        RunSqlite(w);
        std::printf("  %-9s %s\n  %-9s %s\n", w.name, w.bibrex.c_str(), "", w.sqlite.c_str());
    }
    for (std::size_t i = 0; i < g_workloads.size(); ++i) {
        for (bool sqlite : {false, true}) {
            const std::string name = std::string(sqlite ? "sqlite/" : "bibrex/") + g_workloads[i].name;
            benchmark::RegisterBenchmark(name.c_str(), BM_Search, i, sqlite)
                ->Repetitions(7)
                ->ReportAggregatesOnly(true)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
        }
    }
    benchmark::Initialize(&n, rest.data());
    Reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    PrintTable();

    sqlite3_close(g_sqlite);
    g_db->Close();
    delete g_db;
    for (const char* f : {"/search.bdt", "/search.bdx", "/search.sqlite"}) std::remove((g_dir + f).c_str());
    return 0;
}

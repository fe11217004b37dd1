// The search and duplicates windows on a large database: what a user waits
// for when opening them, searching, and marking duplicates. The windows are
// the real frames (records/ui/search_frame.h) on the offscreen platform.
//
//   search_window_bench [--records=N] [--duplicates=N] [benchmark flags]
//
// Workloads (each sample is one action; the table gives the median, the
// 95th percentile and the worst sample, against its goal):
//   open_search     a new search window made and painted             100 ms
//   indexed_search  "author = <a name>" searched, the result's first
//                   page painted                                      50 ms
//   contains_scan   "title contains zq" (every record tested)       1000 ms
//   open_dupes      a new duplicates window on the duplicates set
//                   made and painted                                  100 ms
//   mark_by_date    Mark by Date over the duplicates                 1000 ms
// Beside Mark by Date, SQLite computes the lowest creation time of each key
// over the same (key, id, created) rows in the same run (an indexed table,
// GROUP BY key); the table prints both rates and the ratio (goal: at least
// 0.1x SQLite's rate).
//
// The database: --records generated records (default 100,000), duplicate
// criteria Title; then --duplicates / 2 (default 10,000 / 2) records copy
// the title of an earlier one, so the duplicates set holds --duplicates
// records in pairs.

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QApplication>
#include <QTableView>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_common.h"
#include "bench/window_bench.h"
#include "base/option_settings.h"
#include "framework/document_ptr.h"
#include "framework/open_files.h"
#include "platform/core/report.h"
#include "platform/core/utf8.h"
#include "platform/ui/command_routing.h"
#include "records/db_document.h"
#include "records/dupe_view.h"
#include "records/record_list_view.h"
#include "records/ui/search_frame.h"
#include "storage/db/bulk_add.h"
#include "storage/db/db_database.h"
#include "storage/db/db_record.h"
#include "storage/db/db_record_generator.h"
#include "storage/db/duplicate_index.h"

namespace {

long g_records = 100000;
long g_duplicates = 10000;
DBDocument* g_doc = nullptr;
CCommandRouter* g_router = nullptr;
CString g_author;
std::map<std::string, std::vector<double>> g_samples;
std::vector<std::string> g_order;
std::map<std::string, int> g_goals;
double g_sqliteMs = 0;
using Clock = std::chrono::steady_clock;

using bench::Paint;
using bench::Time;

void Note(const std::string& name, double ms, benchmark::State& state) {
    bench::NoteSample(g_samples, g_order, name, ms);
    state.SetIterationTime(ms / 1000.0);
}

void BM_OpenSearch(benchmark::State& state) {
    for (auto _ : state) {
        DBSearchFrame* frame = nullptr;
        Note("open_search", Time([&] {
                 frame = MakeSearchFrame(*g_router, *g_doc);
                 frame->resize(900, 640);
                 Paint(*frame);
             }),
             state);
        frame->CloseFromDocument();
        delete frame;
    }
}

void SearchIn(DBSearchFrame& frame, const CString& text) {
    frame.GetForm()->SetExpression(text);
    frame.GetForm()->View().OnCommand(searchcmd::kSearch);
    Paint(*frame.GetListWindow());
}

void BM_Search(benchmark::State& state, const char* name, bool indexed) {
    DBSearchFrame* frame = MakeSearchFrame(*g_router, *g_doc);
    frame->resize(900, 640);
    Paint(*frame);
    const CString text = indexed ? "author = \"" + g_author + "\"" : CString("title contains zq");
    for (auto _ : state) {
        frame->GetForm()->View().OnCommand(searchcmd::kNewSearch);
        Note(name, Time([&] { SearchIn(*frame, text); }), state);
    }
    frame->CloseFromDocument();
    delete frame;
}

void BM_OpenDupes(benchmark::State& state) {
    for (auto _ : state) {
        DBDupeFrame* frame = nullptr;
        Note("open_dupes", Time([&] {
                 frame = MakeDupeFrame(*g_router, *g_doc);
                 frame->resize(900, 640);
                 Paint(*frame);
             }),
             state);
        frame->CloseFromDocument();
        delete frame;
    }
}

void BM_MarkByDate(benchmark::State& state) {
    DBDupeFrame* frame = MakeDupeFrame(*g_router, *g_doc);
    for (auto _ : state) {
        g_doc->GetDatabase().GetMarkedRecords().RemoveAll();
        Note("mark_by_date", Time([&] { frame->RouteCommand(kCmdMarkByDate); }), state);
    }
    frame->CloseFromDocument();
    delete frame;
}

// SQLite's lowest created per key over the same rows, timed the same way.
void SQLiteMinimum(const CString& folder) {
    DBDupeIndex& index = GetDupeIndex(g_doc->GetDatabase());
    sqlite3* db = nullptr;
    const std::string file = ToUtf8(folder) + "/dupes.sqlite";
    sqlite3_open(file.c_str(), &db);
    sqlite3_exec(db, "CREATE TABLE d(key TEXT, id INTEGER, created INTEGER); CREATE INDEX dk ON d(key, created);",
                 nullptr, nullptr, nullptr);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO d VALUES(?, ?, ?)", -1, &insert, nullptr);
    for (const auto& [key, ids] : index.GetEntries()) {
        if (ids.size() < 2) continue;
        for (int id : ids) {
            DBRecord r;
            r.m_bAutoDelete = false;
            g_doc->GetDatabase().LoadRecord(r, id);
            sqlite3_bind_text(insert, 1, key.c_str(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
            sqlite3_bind_int(insert, 2, id);
            sqlite3_bind_int(insert, 3, r.GetCreated());
            sqlite3_step(insert);
            sqlite3_reset(insert);
        }
    }
    sqlite3_finalize(insert);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    std::vector<double> runs;
    for (int i = 0; i < 5; ++i) {
        runs.push_back(Time([&] {
            sqlite3_stmt* q = nullptr;
            sqlite3_prepare_v2(db, "SELECT key, MIN(created) FROM d GROUP BY key", -1, &q, nullptr);
            long n = 0;
            while (sqlite3_step(q) == SQLITE_ROW) n += sqlite3_column_int(q, 1) != 0 ? 1 : 0;
            benchmark::DoNotOptimize(n);
            sqlite3_finalize(q);
        }));
    }
    std::sort(runs.begin(), runs.end());
    g_sqliteMs = runs[runs.size() / 2];
    sqlite3_close(db);
    std::remove(file.c_str());
}

void PrintTable() {
    bench::PrintSampleTable(g_order, g_samples, g_goals, 100, 15);
    const double ours = bench::Percentile(g_samples["mark_by_date"], 0.5);
    const long rows = g_doc->GetDatabase().GetDuplicateRecords().GetCount();
    if (ours > 0 && g_sqliteMs > 0) {
        const double ratio = g_sqliteMs / ours;
        std::printf("\n  Mark by Date over %ld duplicates: %.0f rows/s; SQLite's MIN(created) GROUP BY key: %.0f rows/s; "
                    "ratio %.3fx (goal 0.1x)%s\n",
                    rows, rows / (ours / 1000.0), rows / (g_sqliteMs / 1000.0), ratio, ratio >= 0.1 ? "" : "  UNDER");
    }
}

void Build(const CString& path) {
    {
        DBDatabase fresh;
        fresh.SetPathName(path);
        fresh.Create();
    }
    DBDatabase db;
    db.SetPathName(path);
    CFileException error;
    if (!db.Open(CFile::modeReadWrite | CFile::shareExclusive, &error)) throw error;
    db.GetDupeCriteria() = DBDupeCriteria{254};
    DBRecordGenerator generator(23, DBGeneratorPools{0, 0, 0, false});
    DBBulkAdd adder(db);
    adder.Begin();
    std::vector<CStyledString> titles;
    const long pairs = g_duplicates / 2;
    for (long i = 0; i < g_records; ++i) {
        DBRecord record;
        record.m_bAutoDelete = false;
        record.SetDatabase(&db);
        if (!record.InitNew()) throw CUserException();
        generator.Fill(record);
        if (i < pairs) {
            // A title no generated record shares.
            record.SetField(4, CStyledString("Pair title " + std::to_string(i) + " of the duplicates"));
            titles.push_back(record.GetField(4));
        } else if (i < 2 * pairs) {
            record.SetField(4, titles[static_cast<std::size_t>(i - pairs)]);
        }
        record.SetCreated(static_cast<std::int32_t>(1000000 + (i * 7919) % 100003));
        if (i == 0) g_author = record.GetField(1).GetText().substr(0, record.GetField(1).GetText().find('/'));
        adder.Add(record);
    }
    adder.Commit();
    db.Close();
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<char*> rest;
    if (!bench::TakeCountOptions(argc, argv, {{"--records", &g_records}, {"--duplicates", &g_duplicates}}, rest))
        return 2;
    g_duplicates = std::min(g_duplicates, g_records);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int qargc = 1;
    QApplication qapp(qargc, argv);
    int n = static_cast<int>(rest.size());
    const std::string date = bench::UtcNow("%Y-%m-%d %H:%M UTC");
    std::printf("search_window_bench: Bibrex %s | %s | build %s | %ld records | %ld duplicates\n", BX_VERSION,
                date.c_str(), BX_BUILD_TYPE, g_records, g_duplicates);
    bench::WarnIfNotOptimised();
    bench::RunFolder folder("bxsearchwin");
    if (!folder.IsMade()) return 2;
    const CString path = folder.GetPath() + "/search.bdt";
    ResetOptionSettings();
    const auto t0 = Clock::now();
    try {
        Build(path);
    } catch (const CException& e) {
        std::fprintf(stderr, "the database could not be made: %s\n", ToUtf8(GetReportText(e)).c_str());
        return 2;
    }
    std::printf("generated in %.1f s\n", std::chrono::duration<double>(Clock::now() - t0).count());
    g_goals = {{"open_search", 100}, {"indexed_search", 50}, {"contains_scan", 1000}, {"open_dupes", 100},
               {"mark_by_date", 1000}};
    {
        CBibrexApp app;
        app.InitDocManager();
        CAppTemplateClasses classes;
        classes.database = RUNTIME_CLASS(DBDocument);
        app.RegisterDocTemplates(classes);
        CDocumentPtr held(app.OpenDatabase(path, kOpenNoWindow));
        g_doc = dynamic_cast<DBDocument*>(held.Get());
        if (g_doc == nullptr || !g_doc->BuildSort(1)) {
            std::fprintf(stderr, "the database could not be opened and sorted\n");
            return 2;
        }
        g_doc->SetCurrentSort(1);
        CCommandRouter router;
        g_router = &router;
        SQLiteMinimum(folder.GetPath());
        auto reg = [](const char* name, auto fn, int iterations) {
            benchmark::RegisterBenchmark(name, fn)->Iterations(iterations)->UseManualTime()->Unit(
                benchmark::kMillisecond);
        };
        reg("open_search", BM_OpenSearch, 20);
        reg("indexed_search", [](benchmark::State& s) { BM_Search(s, "indexed_search", true); }, 20);
        reg("contains_scan", [](benchmark::State& s) { BM_Search(s, "contains_scan", false); }, 5);
        reg("open_dupes", BM_OpenDupes, 20);
        reg("mark_by_date", BM_MarkByDate, 5);
        benchmark::Initialize(&n, rest.data());
        benchmark::RunSpecifiedBenchmarks();
        PrintTable();
        g_router = nullptr;
        g_doc = nullptr;
        held = CDocumentPtr();
        app.CloseAllDocuments(FALSE);
    }
    for (const char* f : {"/search.bdt", "/search.bdx"}) std::remove((folder.GetPath() + f).c_str());
    return 0;
}

// The record list on a large database: what a user waits for when browsing
// a million records. The list is the record grid (records/record_grid.h)
// on a recording grid kit of 40 rows a page and 800 pixels, with the
// default columns (Author, Title, Date) in slot 1 (Author/Title/Date);
// every action ends with painting the visible page (each visible cell's
// text and mark asked of the grid, as the window asks).
//
//   record_list_bench [--records=N] [--benchmark_filter=REGEX] [benchmark flags]
//
// Workloads (each sample is one action; the table gives the median, the
// 95th percentile and the worst sample):
//   first_page     show the all-records set from scratch (SetRecordSet)
//   page_down      100 page-downs from the top, one after another
//   random_jump    1,000 jumps to random rows (current row, then the page)
//   end            the last row from a freshly shown list (End)
//   reverse        reverse the sort from the first page (heading click on
//                  the first key), rows re-read and the current record kept
//   select_mark    Select All, then Mark All (marked := marked + listed),
//                  then the page repainted
//   group_first_page  a group window's view (records/group_view.h) shows a
//                  group of 100,000 members (every tenth record) from a
//                  list that held another group, and paints its first page
//   copy           Copy of the all-records set: the record list data of
//                  1,000,000 ids built and put on the clipboard
//   prune          pruning that clipboard after a deletion (the database's
//                  records less 1,000): read, checked, intersected, put back
//   copy_marked_10k  Copy Marked Records of 10,000 records (every hundredth)
//                  into another database (CopyRecordsFrom)
//   paste_group_10k  the same 10,000 records pasted into a group of a third
//                  database (the group view's cross-database drop: the copy,
//                  the copies into the marked set and the group, saved)
//                  The two run in rounds, each into two new empty databases,
//                  the first of the two alternating.
// Goals: every list action under 100 ms at the 95th percentile; copy and
// prune under 50 ms; paste_group_10k within 10% of copy_marked_10k.
//
// The database is generated first (storage/db/db_record_generator.h) with the
// record store and the sort slots only (the term, word and duplicate
// indexes of a million generated records would take the key file past its
// 2 GB; the list never reads them), and opened as a database document;
// slot 1 is built before anything is timed.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_common.h"
#include "base/option_settings.h"
#include "framework/file_document.h"
#include "framework/open_files.h"
#include "platform/core/file_system.h"
#include "platform/core/report.h"
#include "platform/core/utf8.h"
#include "platform/core/temp_file.h"
#include "records/db_column_layout.h"
#include "records/db_document.h"
#include "records/db_hints.h"
#include "records/group_view.h"
#include "records/record_list_data.h"
#include "records/record_grid.h"
#include "storage/db/index_check.h"
#include "storage/db/db_database.h"
#include "storage/db/db_record.h"
#include "storage/db/db_record_generator.h"
#include "tests/support/fake_grid_kit.h"

namespace {

long g_records = 1000000;
constexpr int kRowsPerPage = 40;

DBDocument* g_doc = nullptr;
std::unique_ptr<FakeGridKit> g_kit;
std::unique_ptr<CRecordGridListBox> g_grid;
std::map<std::string, std::vector<double>> g_samples;  // milliseconds
std::vector<std::string> g_order;

using Clock = std::chrono::steady_clock;

void PaintGrid(CRecordGridListBox& grid, FakeGridKit& kit) {
    for (long r = kit.m_top; r < kit.m_top + kit.GetRowsPerPage() && r < kit.m_rows; ++r) {
        for (int c = 0; c < grid.GetShownColumnCount(); ++c) {
            GridNotify n;
            n.row = r;
            n.column = c;
            grid.OnGetCellText(n);
            benchmark::DoNotOptimize(n.text);
        }
        GridNotify side;
        side.row = r;
        benchmark::DoNotOptimize(grid.OnGetSideImage(side));
    }
}

void Paint() { PaintGrid(*g_grid, *g_kit); }

void ShowList() {
    g_grid->SetSort(1, TRUE);
    g_grid->SetRecordSet(g_doc->GetDatabase().GetAllRecords());
    g_kit->SetTopRow(0);
    Paint();
}

using bench::Time;

// One sample of an action, in milliseconds.
void Sample(const std::string& name, double ms) {
    bench::NoteSample(g_samples, g_order, name, ms);
}

void Record(const std::string& name, double ms, benchmark::State& state) {
    Sample(name, ms);
    state.SetIterationTime(ms / 1000.0);
}

void BM_FirstPage(benchmark::State& state) {
    for (auto _ : state) {
        g_grid->SetRecordSet(DBRecordSet());  // a list that held something else
        Record("first_page", Time(ShowList), state);
    }
}

void BM_PageDown(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        ShowList();
        state.ResumeTiming();
        double total = 0;
        for (int i = 0; i < 100; ++i) {
            const double ms = Time([] {
                g_kit->SetCurrentRow(std::min<long>(g_kit->GetCurrentRow() + kRowsPerPage, g_kit->m_rows - 1));
                Paint();
            });
            total += ms;
            Sample("page_down", ms);
        }
        state.SetIterationTime(total / 1000.0);
    }
}

void BM_RandomJump(benchmark::State& state) {
    std::mt19937 rng(17);
    for (auto _ : state) {
        state.PauseTiming();
        ShowList();
        state.ResumeTiming();
        double total = 0;
        for (int i = 0; i < 1000; ++i) {
            const long row = static_cast<long>(rng() % static_cast<unsigned long>(g_kit->m_rows));
            const double ms = Time([row] {
                g_kit->SetCurrentRow(row);
                Paint();
            });
            total += ms;
            Sample("random_jump", ms);
        }
        state.SetIterationTime(total / 1000.0);
    }
}

void BM_End(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        ShowList();
        state.ResumeTiming();
        Record("end", Time([] {
                   GridNotify n;
                   n.ch = kGridKeyEnd;
                   g_grid->OnKey(n);
                   Paint();
               }),
               state);
    }
}

void BM_Reverse(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        ShowList();
        state.ResumeTiming();
        Record("reverse", Time([] {
                   GridNotify n;
                   n.column = 0;  // Author, the slot's first key
                   g_grid->OnHeadingClick(n);
                   Paint();
               }),
               state);
    }
}

void BM_SelectMark(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        ShowList();
        g_doc->GetDatabase().GetMarkedRecords().RemoveAll();
        state.ResumeTiming();
        Record("select_mark", Time([] {
                   g_grid->SelectAll();
                   g_doc->GetDatabase().GetMarkedRecords() |= g_grid->GetListedSet();
                   g_doc->UpdateAllViews(nullptr, kHintMarkedSetChanged);
                   Paint();
               }),
               state);
    }
}

// ---- groups, the clipboard and copies between databases ---------------------------

DBRecordSet* g_bigGroup = nullptr;    // 100,000 members
DBRecordSet* g_smallGroup = nullptr;  // what the group window showed before
DBRecordSet g_copied;                 // the 10,000 records copied
CBibrexApp* g_app = nullptr;
CString g_folder;

// A list window's view (a plain list, a group's) of doc showing set, on a
// grid kit of its own.
struct ListWindow {
    ListWindow(DBDocument& d, std::unique_ptr<DBRecordListView> v, const DBRecordSet* set)
        : doc(d), view(std::move(v)) {
        doc.AddView(view.get());
        kit.Bind(view->GetGrid());
        view->SetRecordSet(set);
        view->OnInitialUpdate();
    }
    ~ListWindow() { doc.RemoveView(view.get()); }
    ListWindow(const ListWindow&) = delete;
    ListWindow& operator=(const ListWindow&) = delete;

    DBDocument& doc;
    FakeGridKit kit{800, kRowsPerPage};  // outlives the view, which reads its widths as it goes
    std::unique_ptr<DBRecordListView> view;
};

std::unique_ptr<DBRecordListView> MakeGroupView(DBRecordSet* group) {
    auto view = std::make_unique<DBGroupView>();
    view->SetGroup(group);
    return view;
}

void BM_GroupFirstPage(benchmark::State& state) {
    ListWindow window(*g_doc, MakeGroupView(g_smallGroup), g_smallGroup);
    auto& view = static_cast<DBGroupView&>(*window.view);
    FakeGridKit& kit = window.kit;
    for (auto _ : state) {
        state.PauseTiming();
        view.ShowGroup(g_smallGroup);
        state.ResumeTiming();
        Record("group_first_page", Time([&] {
                   view.ShowGroup(g_bigGroup);
                   kit.SetTopRow(0);
                   PaintGrid(view.GetGrid(), kit);
               }),
               state);
    }
}

void BM_Copy(benchmark::State& state) {
    const CString path = g_doc->GetPathName();
    const DBRecordSet& all = g_doc->GetDatabase().GetAllRecords();
    for (auto _ : state) Record("copy", Time([&] { PutRecordListOnClipboard(path, all); }), state);
}

void BM_Prune(benchmark::State& state) {
    const CString path = g_doc->GetPathName();
    const DBRecordSet& all = g_doc->GetDatabase().GetAllRecords();
    // The database after a deletion of 1,000 records spread over it.
    DBRecordSet left(all);
    for (long id = 0; id < g_records; id += std::max(1L, g_records / 1000)) left.Remove(static_cast<int>(id));
    for (auto _ : state) {
        state.PauseTiming();
        PutRecordListOnClipboard(path, all);
        state.ResumeTiming();
        Record("prune", Time([&] { PruneClipboardRecordList(path, left); }), state);
    }
}

// One round: two empty databases beside the source; Copy Marked Records
// into one and the paste into a group of the other, timed one after the
// other, the first of the two alternating from round to round.
void BM_Transfers(benchmark::State& state) {
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const UINT create = kOpenNoWindow | kOpenCreateIfMissing;
        const CString copyPath = g_folder + "/copy" + std::to_string(round) + ".bdt";
        const CString pastePath = g_folder + "/paste" + std::to_string(round) + ".bdt";
        double total = 0;
        {
            CDocumentPtr copyHeld(g_app->OpenDatabase(copyPath, create));
            CDocumentPtr pasteHeld(g_app->OpenDatabase(pastePath, create));
            auto* copyTarget = dynamic_cast<DBDocument*>(copyHeld.Get());
            auto* pasteTarget = dynamic_cast<DBDocument*>(pasteHeld.Get());
            if (copyTarget == nullptr || pasteTarget == nullptr) {
                state.SkipWithError("the target databases could not be made");
                break;
            }
            // Each target shows a window: the copy's its records, the paste's
            // the group.
            DBRecordSet* group = pasteTarget->GetDatabase().AddGroup("Pasted");
            ListWindow pasteWindow(*pasteTarget, MakeGroupView(group), group);
            ListWindow copyWindow(*copyTarget, std::make_unique<DBRecordListView>(),
                                  &copyTarget->GetDatabase().GetAllRecords());
            const CRecordListData data(g_doc->GetPathName(), g_copied);
            auto copyMarked = [&] {
                const double ms = Time([&] {
                    copyTarget->CopyRecordsFrom(g_doc->GetPathName(), g_copied,
                                                copyTarget->GetDatabase().GetMarkedRecords(),
                                                DBRecordListView::kCaptionCopying);
                });
                Sample("copy_marked_10k", ms);
                total += ms;
            };
            auto paste = [&] {
                const double ms = Time([&] { pasteWindow.view->DropRecords(data); });
                Sample("paste_group_10k", ms);
                total += ms;
            };
            state.ResumeTiming();
            if (round % 2 == 0) {
                copyMarked();
                paste();
            } else {
                paste();
                copyMarked();
            }
            state.PauseTiming();
        }
        // Both targets closed as their holds went.
        for (const CString& path : {copyPath, pastePath}) {
            std::remove(path.c_str());
            std::remove((path.substr(0, path.size() - 4) + ".bdx").c_str());
        }
        state.SetIterationTime(total / 1000.0);
        ++round;
        state.ResumeTiming();
    }
}

void PrintTable() {
    bench::PrintSampleTable(g_order, g_samples, {{"copy", 50}, {"prune", 50}, {"copy_marked_10k", 0},
                                                 {"paste_group_10k", 0}},
                            100, 16);
    const auto copy = g_samples.find("copy_marked_10k");
    const auto paste = g_samples.find("paste_group_10k");
    if (copy != g_samples.end() && paste != g_samples.end() && !copy->second.empty() && !paste->second.empty()) {
        const double c = bench::Percentile(copy->second, 0.5);
        const double p = bench::Percentile(paste->second, 0.5);
        std::printf("\n  paste_group_10k / copy_marked_10k (medians): %.3f (goal: within 10%%)%s\n", p / c,
                    p <= c * 1.1 ? "" : "  OVER");
    }
}

bool Build(const CString& path) {
    DBDatabase db;
    db.SetPathName(path);
    db.Create();
    if (!db.Open(CFile::modeReadWrite | CFile::shareExclusive))
        return false;
    // The list reads the record store and the sort slots only. The term,
    // word and duplicate indexes stay out: with them the key file of a
    // million generated records passes the file's 2 GB.
    for (int i = 0; i < DBDatabase::kFieldIndexCount; ++i)
        db.SetFieldIndex(static_cast<DBDatabase::FieldIndex>(i), nullptr);
    db.SetDuplicateIndex(nullptr);
    DBRecordGenerator gen(42);
    DBRecord r;
    r.m_bAutoDelete = false;
    for (long i = 0; i < g_records; ++i) {
        gen.Fill(r);
        r.SetRecordNumber(db.GetNextRecordNumber());
        db.AddRecord(r, db.GetFreeRecordNumber());
        if ((i + 1) % 20000 == 0)
            db.Commit();
    }
    db.Commit();
    if (!db.GetSortIndex(1).IsBuilt())
        FillSortSlot(db, 1);
    db.Close();
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<char*> rest;
    if (!bench::TakeCountOptions(argc, argv, {{"--records", &g_records}}, rest))
        return 2;
    int n = static_cast<int>(rest.size());
    const std::string date = bench::UtcNow("%Y-%m-%d %H:%M UTC");
    std::printf("record_list_bench: Bibrex %s | %s | build %s | %ld records | %d rows a page\n", BX_VERSION, date.c_str(),
                BX_BUILD_TYPE, g_records, kRowsPerPage);
    bench::WarnIfNotOptimised();
    bench::RunFolder folder("bxlist");
    if (!folder.IsMade())
        return 2;
    const CString& dir = folder.GetPath();
    const CString path = dir + "/list.bdt";
    const auto t0 = Clock::now();
    try {
        if (!Build(path)) {
            std::fprintf(stderr, "the database could not be made\n");
            return 2;
        }
    } catch (const CException& e) {
        std::fprintf(stderr, "the database could not be made: %s\n", ToUtf8(GetReportText(e)).c_str());
        return 2;
    }
    std::printf("generated in %.1f s\n", std::chrono::duration<double>(Clock::now() - t0).count());

    ResetOptionSettings();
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
        g_kit = std::make_unique<FakeGridKit>(800, kRowsPerPage);
        g_grid = std::make_unique<CRecordGridListBox>();
        g_kit->Bind(*g_grid);
        g_grid->SetDocument(g_doc);
        g_grid->ApplyLayout(DBColumnLayout::Default());

        auto reg = [](const char* name, void (*fn)(benchmark::State&), int iterations) {
            benchmark::RegisterBenchmark(name, fn)->Iterations(iterations)->UseManualTime()->Unit(
                benchmark::kMillisecond);
        };
        reg("first_page", BM_FirstPage, 20);
        reg("page_down_x100", BM_PageDown, 1);
        reg("random_jump_x1000", BM_RandomJump, 1);
        reg("end", BM_End, 20);
        reg("reverse", BM_Reverse, 20);
        reg("select_mark", BM_SelectMark, 20);

        // Groups and transfers.
        DBDatabase& db = g_doc->GetDatabase();
        g_smallGroup = db.AddGroup("Small");
        g_smallGroup->Add(0);
        g_bigGroup = db.AddGroup("Every Tenth");
        for (long id = 0; id < g_records && g_bigGroup->GetCount() < 100000; id += 10)
            g_bigGroup->Add(static_cast<int>(id));
        db.SaveGroup(g_smallGroup);
        db.SaveGroup(g_bigGroup);
        for (long id = 0; id < g_records && g_copied.GetCount() < 10000; id += std::max(1L, g_records / 10000))
            g_copied.Add(static_cast<int>(id));
        g_app = &app;
        g_folder = dir;
        reg("group_first_page", BM_GroupFirstPage, 20);
        reg("copy", BM_Copy, 20);
        reg("prune", BM_Prune, 20);
        reg("copy_marked_vs_paste_10k", BM_Transfers, 10);
        benchmark::Initialize(&n, rest.data());
        benchmark::RunSpecifiedBenchmarks();
        PrintTable();

        g_grid.reset();
        g_kit.reset();
        g_doc = nullptr;
        g_app = nullptr;
        held = CDocumentPtr();
        app.CloseAllDocuments(FALSE);
    }
    for (const char* f : {"/list.bdt", "/list.bdx"}) std::remove((dir + f).c_str());
    return 0;
}

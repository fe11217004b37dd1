// The journal list window on a large list: what a user waits for when
// opening it, paging, jumping to the end, adding, editing and deleting. The
// window is the real frame (interchange/ui/list_frame.h) on the offscreen
// platform; the dialogs and the delete question answer at once.
//
//   list_window_bench [--entries=N] [benchmark flags]
//
// Workloads (each sample is one action, painted; goals at the p95):
//   first_page   a new window made and its first page painted       50 ms
//   page_down    the current row one page on                         50 ms
//   end          End: the last row current                           50 ms
//   add          Add of a new entry (dialog answered, list committed) 50 ms
//   edit         Edit of the highlighted entry's abbreviation         50 ms
//   delete_1000  Delete of 1,000 highlighted rows                   2000 ms
//
// The list: --entries generated journal entries (default 100,000), titles
// "Journal of <word> <number>" with an abbreviation and a note.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDialog>
#include <QTableView>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "base/option_settings.h"
#include "bench/bench_common.h"
#include "bench/window_bench.h"
#include "framework/file_document.h"
#include "interchange/list_doc.h"
#include "interchange/ui/list_dialogs.h"
#include "interchange/ui/list_frame.h"
#include "interchange/ui/list_view.h"
#include "platform/core/report.h"
#include "platform/core/ui_services.h"
#include "platform/core/utf8.h"
#include "platform/ui/command_routing.h"
#include "platform/ui/styled_text_control.h"
#include "storage/ui/styled_text_exchange.h"

namespace {

// Read by Build for the list's length and by BM_Edit for its middle row. main settles the value
// before the document is built, so it must not change afterwards.
long g_entries = 100000;
// Valid only while the benchmarks run: main points it at its own local document and clears it
// before closing that. NewFrame dereferences it, and g_router, without a check.
CJournalListDoc* g_doc = nullptr;
CCommandRouter* g_router = nullptr;
std::map<std::string, std::vector<double>> g_samples;
std::vector<std::string> g_order;
// The keys must be spelled like the names handed to Note, since main passes goals and samples to
// the same table.
std::map<std::string, int> g_goals;
// Kept outside BM_Add so that the numbering goes on, and titles stay different, if the benchmark
// is entered again by a repetition.
long g_added = 0;
using Clock = std::chrono::steady_clock;

// Every question is answered with its first choice (OK, Yes).
class AnswerFirst : public IMessageBox {
public:
    int Show(const CString&, UINT style, UINT) override {
        // The low four bits hold the button set, the higher ones the icon and default button.
        // MB_YESNO | MB_ICONQUESTION is 0x24, which masks to 4, MB_YESNO, and gives IDYES.
        switch (style & 0x0F) {
            case MB_YESNOCANCEL:
            case MB_YESNO: return IDYES;
            default: return IDOK;
        }
    }
};

using bench::Paint;
using bench::Time;

void Note(const std::string& name, double ms, benchmark::State& state) {
    bench::NoteSample(g_samples, g_order, name, ms);
    // The library wants seconds: a sample of 25 ms is passed as 0.025. The benchmarks are
    // registered with manual time, so this call is what gives an iteration its duration.
    state.SetIterationTime(ms / 1000.0);
}

// The caller owns the frame and hands it to Close. All frames show the one shared document, so
// rows added or deleted by one benchmark are there for the next.
CListFrame* NewFrame() {
    CListFrame* frame = MakeListFrame(*g_router, *g_doc);
    frame->resize(900, 640);
    return frame;
}

void Close(CListFrame* frame) {
    // The list file belongs to the document, which outlives the frame, so the grid lets go of it
    // before the frame is deleted.
    frame->GetListView()->Grid().SetFile(nullptr);
    delete frame;
}

void SetField(QDialog& dialog, int index, const CString& text) {
    // The reference cast throws std::bad_cast if the command opened any dialog other than the
    // entry dialog.
    CStyledTextControl& field = dynamic_cast<CListEntryDlg&>(dialog).Field(index);
    SetControlStyledText(field, CStyledString(text));
    // Text set by code is not typing, so the modified mark is set by hand, and after the text so
    // that filling the control cannot clear it.
    field.document()->setModified(true);
}

void BM_FirstPage(benchmark::State& state) {
    for (auto _ : state) {
        CListFrame* frame = nullptr;
        Note("first_page", Time([&] {
                 frame = NewFrame();
                 Paint(*frame);
             }),
             state);
        // Outside the timed call, so taking the window down is not charged to the first page.
        Close(frame);
    }
}

// One frame serves all iterations. page_down carries on from the row the last iteration reached:
// with 25 rows a page, 40 iterations end 1,000 rows further down. end goes back to the top each
// time.
void BM_Move(benchmark::State& state, const char* name) {
    CListFrame* frame = NewFrame();
    Paint(*frame);
    CListGridWindow& grid = *frame->GetGridWindow();
    const bool end = std::string(name) == "end";
    for (auto _ : state) {
        // Without the return to row 0, every End after the first would start on the last row and
        // have nowhere to go. This and the paint below stay untimed, so the sample holds only its
        // own repaint.
        if (end) grid.SetCurrentRow(0);
        Paint(grid);
        Note(name, Time([&] {
                 if (end) {
                     GridNotify n;
                     n.ch = kGridKeyEnd;
                     frame->GetListView()->Grid().OnKey(n);
                 } else {
                     grid.SetCurrentRow(grid.GetCurrentRow() + grid.GetRowsPerPage());
                 }
                 Paint(grid);
             }),
             state);
    }
    Close(frame);
}

void BM_Add(benchmark::State& state) {
    CListFrame* frame = NewFrame();
    Paint(*frame);
    // The handler stands in for running the dialog: it fills the fields, accepts and returns the
    // result without waiting for a user. It runs inside the command, so its work is part of the
    // sample.
    SetListDialogExec([](QDialog& d) {
        SetField(d, 0, "Added Journal " + std::to_string(++g_added));
        SetField(d, 1, "Add. J.");
        d.accept();
        return d.result();
    });
    for (auto _ : state) {
        Note("add", Time([&] {
                 frame->GetListView()->OnCommand(33029);
                 Paint(*frame->GetGridWindow());
             }),
             state);
    }
    // The handler is shared by all list dialogs, so it is taken out before another benchmark runs.
    SetListDialogExec({});
    Close(frame);
}

void BM_Edit(benchmark::State& state) {
    CListFrame* frame = NewFrame();
    Paint(*frame);
    long round = 0;
    // The counter makes each abbreviation new ("Ed. 1", "Ed. 2"), so each edit changes the entry.
    // The lambda refers to a local variable, so it must be removed before this function returns.
    SetListDialogExec([&round](QDialog& d) {
        SetField(d, 1, "Ed. " + std::to_string(++round));
        d.accept();
        return d.result();
    });
    CListGrid& grid = frame->GetListView()->Grid();
    for (auto _ : state) {
        grid.HighlightOnly(g_entries / 2);
        Note("edit", Time([&] {
                 frame->GetListView()->OnCommand(33031);
                 Paint(*frame->GetGridWindow());
             }),
             state);
    }
    SetListDialogExec({});
    Close(frame);
}

// Each iteration really removes its rows, so five of them shorten the list by 5,000. It is
// registered last so that the other workloads meet the list at its full length.
void BM_Delete(benchmark::State& state) {
    CListFrame* frame = NewFrame();
    Paint(*frame);
    CListGrid& grid = frame->GetListView()->Grid();
    for (auto _ : state) {
        // Every tenth row of a stretch in the middle.
        grid.ClearHighlight();
        grid.HighlightOnly(1000);
        // Row 1000 is already highlighted; i from 1 to 999 adds 1010, 1020 and so on up to 10990,
        // which makes 1,000 rows.
        for (long i = 1; i < 1000; ++i) grid.ToggleRow(1000 + i * 10);
        Note("delete_1000", Time([&] {
                 frame->GetListView()->OnCommand(33030);
                 Paint(*frame->GetGridWindow());
             }),
             state);
    }
    Close(frame);
}

void Build(CJournalListDoc& doc) {
    static const char* words[] = {"Biology", "Chemistry", "Physics", "Medicine", "Botany", "Zoology", "Geology",
                                  "Ecology"};
    CListFile& file = doc.GetFile();
    for (long i = 0; i < g_entries; ++i) {
        const CString word = words[i % 8];
        // For i = 9 this gives "Journal of Chemistry 9", "J. Chem. 9" and the note "monthly", as 9
        // % 8 is 1 and 9 divides by 3. The number keeps titles distinct although there are only
        // eight words.
        CListEntry entry(CStyledString("Journal of " + word + " " + std::to_string(i)),
                         CStyledString("J. " + word.substr(0, 4) + ". " + std::to_string(i)),
                         CStyledString(i % 3 == 0 ? "monthly" : ""));
        file.AddEntry(entry);
        // Commits after entries 9999, 19999 and so on; the commit after the loop takes the
        // remainder, such as the last 5,000 of 25,000.
        if (i % 10000 == 9999) file.Commit();
    }
    file.Commit();
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<char*> rest;
    if (!bench::TakeCountOptions(argc, argv, {{"--entries", &g_entries}}, rest)) return 2;
    // BM_Delete reaches row 10990 and has removed 4,000 rows before its fifth iteration, so 20,000
    // entries still leave it enough rows.
    g_entries = std::max(g_entries, 20000L);
    // Qt reads this when the application object is made, so it has to be set first.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // A count of 1 shows Qt only the program name, not the benchmark flags. QApplication keeps a
    // reference to it, so it must live as long as qapp.
    int qargc = 1;
    QApplication qapp(qargc, argv);
    int n = static_cast<int>(rest.size());
    const std::string date = bench::UtcNow("%Y-%m-%d %H:%M UTC");
    std::printf("list_window_bench: Bibrex %s | %s | build %s | %ld entries\n", BX_VERSION, date.c_str(),
                BX_BUILD_TYPE, g_entries);
    bench::WarnIfNotOptimised();
    bench::RunFolder folder("bxlistwin");
    if (!folder.IsMade()) return 2;
    const CString path = folder.GetPath() + "/journals.bjl";
    ResetOptionSettings();
    AnswerFirst answers;
    IMessageBox* previous = ui::SetMessageBox(&answers);
    g_goals = {{"first_page", 50}, {"page_down", 50}, {"end", 50},
               {"add", 50},        {"edit", 50},      {"delete_1000", 2000}};
    {
        CJournalListDoc doc;
        // The document is a local variable, so closing it must not also delete it.
        doc.m_bAutoDelete = false;
        const auto t0 = Clock::now();
        if (!doc.OpenFile(path, kOpenCreateIfMissing)) {
            std::fprintf(stderr, "the list could not be made\n");
            return 2;
        }
        try {
            Build(doc);
        } catch (const CException& e) {
            std::fprintf(stderr, "the list could not be made: %s\n", ToUtf8(GetReportText(e)).c_str());
            return 2;
        }
        std::printf("generated in %.1f s\n", std::chrono::duration<double>(Clock::now() - t0).count());
        g_doc = &doc;
        CCommandRouter router;
        g_router = &router;
        // Iteration counts are fixed because the actions change the list or the current row; the
        // library must not choose its own number of rounds.
        auto reg = [](const char* name, auto fn, int iterations) {
            benchmark::RegisterBenchmark(name, fn)->Iterations(iterations)->UseManualTime()->Unit(
                benchmark::kMillisecond);
        };
        reg("first_page", BM_FirstPage, 20);
        reg("page_down", [](benchmark::State& s) { BM_Move(s, "page_down"); }, 40);
        reg("end", [](benchmark::State& s) { BM_Move(s, "end"); }, 20);
        reg("add", BM_Add, 20);
        reg("edit", BM_Edit, 20);
        reg("delete_1000", BM_Delete, 5);
        benchmark::Initialize(&n, rest.data());
        benchmark::RunSpecifiedBenchmarks();
        bench::PrintSampleTable(g_order, g_samples, g_goals, 50, 13);
        g_router = nullptr;
        g_doc = nullptr;
        doc.OnCloseDocument();
    }
    ui::SetMessageBox(previous);
    // Comes after the inner block, where the document is closed and destroyed, so the file is no
    // longer in use.
    std::remove(path.c_str());
    return 0;
}

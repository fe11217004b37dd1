// The output style editor on a style of 20 sections: what a user waits for
// when opening the window, switching workforms and changing the default
// font with several style windows open. The windows are the real frames
// (formatting/ui/output_style_view.h) on the offscreen platform.
//
//   style_editor_bench [benchmark flags]
//
// Workloads (each sample is one action, painted; goals at the p95):
//   open_first_page   a new window on the style, its first page painted  300 ms
//   workform_switch   the next workform chosen in the list (the template
//                     shown is saved, the next one loaded), painted        30 ms
//   font_properties_5 Font Properties with a new default face while five
//                     style windows are open (every one re-renders)       300 ms
//
// The style: 20 sections (workforms 0..18 and "<Default>"), each a template
// of eight field codes with group marks and punctuation, styled runs.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "base/option_settings.h"
#include "bench/bench_common.h"
#include "bench/window_bench.h"
#include "formatting/output_style_doc.h"
#include "formatting/output_style_options.h"
#include "formatting/ui/output_style_view.h"
#include "framework/ui/font_dlg.h"
#include "platform/core/ui_services.h"
#include "platform/ui/command_routing.h"
#include "storage/db/workform.h"

namespace {

COutputStyleDoc* g_doc = nullptr;
CCommandRouter* g_router = nullptr;
std::map<std::string, std::vector<double>> g_samples;
std::vector<std::string> g_order;

class AnswerFirst : public IMessageBox {
public:
    int Show(const CString&, UINT, UINT) override { return IDOK; }
};

using bench::Paint;
using bench::Time;

void Note(const std::string& name, double ms, benchmark::State& state) {
    bench::NoteSample(g_samples, g_order, name, ms);
    state.SetIterationTime(ms / 1000.0);
}

COutputStyleFrame* NewFrame() {
    COutputStyleFrame* frame = MakeOutputStyleFrame(*g_router, *g_doc);
    frame->resize(900, 600);
    return frame;
}

void BM_Open(benchmark::State& state) {
    for (auto _ : state) {
        COutputStyleFrame* frame = nullptr;
        Note("open_first_page", Time([&] {
                 frame = NewFrame();
                 Paint(*frame);
             }),
             state);
        delete frame;
    }
}

void BM_Switch(benchmark::State& state) {
    COutputStyleFrame* frame = NewFrame();
    Paint(*frame);
    CWorkformListBox& list = frame->View().WorkformPage().WorkformList();
    int row = 0;
    for (auto _ : state) {
        row = (row + 1) % list.count();
        Note("workform_switch", Time([&] {
                 list.setCurrentRow(row);
                 Paint(frame->View().WorkformPage());
             }),
             state);
    }
    delete frame;
}

void BM_FontProperties(benchmark::State& state) {
    std::vector<COutputStyleFrame*> frames;
    for (int i = 0; i < 5; ++i) {
        frames.push_back(NewFrame());
        Paint(*frames.back());
    }
    COutputStyleView& view = frames.front()->View();
    CPaigeEdit& edit = view.WorkformPage().TemplateControl();
    view.SetCurrentControl(&edit);
    long round = 0;
    for (auto _ : state) {
        CFontDlg page;
        page.m_strDefaultFaceName = ++round % 2 == 0 ? "Times New Roman" : "Arial";
        page.m_nDefaultSize = 10;
        page.m_nBold = page.m_nItalic = page.m_nUnderline = 2;
        Note("font_properties_5", Time([&] {
                 view.ApplyFontProperties(page);
                 for (COutputStyleFrame* f : frames) Paint(*f);
             }),
             state);
    }
    for (COutputStyleFrame* f : frames) delete f;
}

void Build(COutputStyleDoc& doc) {
    CWorkformNames names;
    for (int n = 1; n <= kWorkformFieldCount; ++n) names[n - 1] = GetWorkformList().GetDefault().GetFieldName(n);
    for (int w = 0; w < 19; ++w) {
        CWorkformDefinition def;
        def.title = "Workform " + std::to_string(w);
        def.number = static_cast<std::int16_t>(w);
        for (int f = 1; f <= kWorkformFieldCount; ++f) def.fields.Add(f);
        def.names = names;
        GetWorkformList().AddFromDefinition(def);
    }
    auto code = [](int c) { return CString{'\x3C', '\x01', static_cast<char>(c), '\x3E'}; };
    for (int w = 0; w <= 19; ++w) {
        COutputStyleSection section;
        CStyledString t;
        t.AppendText(code(1) + ". ");
        CStyleRun bold;
        bold.flags = 1;
        t.AppendRun("In: ", 4, bold);
        t.AppendText(code(4) + ". \xAB" + code(9) + ", \xBB" + code(10) + " " + code(20) + ";" + code(22) + "|(" +
                     code(24) + ")|:" + code(25) + ".");
        section.m_template = t;
        doc.StoreSection(w == 19 ? COutputStyleDoc::kDefaultSection : static_cast<std::uint16_t>(w), section);
    }
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int qargc = 1;
    QApplication qapp(qargc, argv);
    int n = argc;
    const std::string date = bench::UtcNow("%Y-%m-%d %H:%M UTC");
    std::printf("style_editor_bench: Bibrex %s | %s | build %s | 20 sections\n", BX_VERSION, date.c_str(),
                BX_BUILD_TYPE);
    bench::WarnIfNotOptimised();
    ResetOptionSettings();
    AnswerFirst answers;
    IMessageBox* previous = ui::SetMessageBox(&answers);
    const std::map<std::string, int> goals = {{"open_first_page", 300}, {"workform_switch", 30}, {"font_properties_5", 300}};
    {
        COutputStyleDoc doc;
        doc.m_bAutoDelete = false;
        Build(doc);
        g_doc = &doc;
        CCommandRouter router;
        g_router = &router;
        auto reg = [](const char* name, auto fn, int iterations) {
            benchmark::RegisterBenchmark(name, fn)->Iterations(iterations)->UseManualTime()->Unit(
                benchmark::kMillisecond);
        };
        reg("open_first_page", BM_Open, 20);
        reg("workform_switch", BM_Switch, 60);
        reg("font_properties_5", BM_FontProperties, 20);
        benchmark::Initialize(&n, argv);
        benchmark::RunSpecifiedBenchmarks();
        bench::PrintSampleTable(g_order, g_samples, goals, 300, 18);
        g_router = nullptr;
        g_doc = nullptr;
    }
    ui::SetMessageBox(previous);
    return 0;
}

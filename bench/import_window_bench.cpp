// The import window on a large text file: what a user waits for between
// Import Text File and the text on screen. The window is the real frame
// (interchange/ui/import_file_frame.h) on the offscreen platform; the file is
// read through the document's open as the program reads it.
//
//   import_window_bench [--megabytes=N] [benchmark flags]
//
// Workloads (each sample one action, painted; goals at the p95):
//   open           a new window made, the file read into it and painted  3000 ms
//   invisibles     Show Invisibles switched on and painted                 -
//   font_size      the whole text given another size and painted          -
//
// The file: --megabytes of generated tagged records (default 60), lines of
// up to 80 characters ending in CR LF.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "base/option_settings.h"
#include "bench/bench_common.h"
#include "bench/window_bench.h"
#include "interchange/ui/import_file_doc.h"
#include "interchange/ui/import_file_frame.h"
#include "interchange/ui/import_file_view.h"
#include "platform/ui/command_routing.h"

namespace {

long g_megabytes = 60;
CString g_path;
CCommandRouter* g_router = nullptr;
std::map<std::string, std::vector<double>> g_samples;
std::vector<std::string> g_order;
using bench::Paint;
using bench::Time;

void Note(const std::string& name, double ms, benchmark::State& state) {
    bench::NoteSample(g_samples, g_order, name, ms);
    state.SetIterationTime(ms / 1000.0);
}

// A window with the file read into it, or nullptr.
CImportFileFrame* OpenWindow(CImportFileDoc& doc) {
    auto* frame = new CImportFileFrame(*g_router, doc);
    frame->resize(1000, 700);
    if (!frame->Create() || !doc.OnOpenDocument(g_path)) {
        delete frame;
        return nullptr;
    }
    return frame;
}

void BM_Open(benchmark::State& state) {
    for (auto _ : state) {
        CImportFileDoc doc;
        doc.m_bAutoDelete = false;
        CImportFileFrame* frame = nullptr;
        Note("open", Time([&] {
                 frame = OpenWindow(doc);
                 if (frame != nullptr) Paint(*frame);
             }),
             state);
        if (frame == nullptr) {
            state.SkipWithError("the file did not open");
            return;
        }
        delete frame;
    }
}

void BM_OnOpenWindow(benchmark::State& state, const char* name) {
    CImportFileDoc doc;
    doc.m_bAutoDelete = false;
    CImportFileFrame* frame = OpenWindow(doc);
    if (frame == nullptr) {
        state.SkipWithError("the file did not open");
        return;
    }
    Paint(*frame);
    const bool invisibles = std::string(name) == "invisibles";
    int round = 0;
    for (auto _ : state) {
        ++round;
        Note(name, Time([&] {
                 if (invisibles) {
                     frame->View().ShowInvisibles(round % 2 == 1);
                 } else {
                     frame->View().SetRangePointSize(0, frame->View().GetTextLength(), round % 2 == 1 ? 12 : 10);
                 }
                 Paint(*frame);
             }),
             state);
    }
    delete frame;
}

bool WriteFile(const CString& path, long megabytes) {
    std::ofstream out(path, std::ios::binary);
    const std::size_t target = static_cast<std::size_t>(megabytes) * 1024 * 1024;
    std::size_t written = 0;
    for (long n = 0; written < target && out; ++n) {
        const std::string record = "TY  - JOUR\r\nAU  - Author " + std::to_string(n) +
                                   ", Anne\r\nTI  - A study of old maps and the rivers they show, part " +
                                   std::to_string(n) + "\r\nJO  - Journal of Cartography\r\nPY  - 1999\r\nER  - \r\n";
        out << record;
        written += record.size();
    }
    return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<char*> rest;
    if (!bench::TakeCountOptions(argc, argv, {{"--megabytes", &g_megabytes}}, rest)) return 2;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int qargc = 1;
    QApplication qapp(qargc, argv);
    int n = static_cast<int>(rest.size());
    const std::string date = bench::UtcNow("%Y-%m-%d %H:%M UTC");
    std::printf("import_window_bench: Bibrex %s | %s | build %s | %ld MiB\n", BX_VERSION, date.c_str(),
                BX_BUILD_TYPE, g_megabytes);
    bench::WarnIfNotOptimised();
    bench::RunFolder folder("bximportwin");
    if (!folder.IsMade()) return 2;
    g_path = folder.GetPath() + "/records.txt";
    if (!WriteFile(g_path, g_megabytes)) {
        std::fprintf(stderr, "the text file could not be written\n");
        return 2;
    }
    ResetOptionSettings();
    {
        CCommandRouter router;
        g_router = &router;
        auto reg = [](const char* name, auto fn, int iterations) {
            benchmark::RegisterBenchmark(name, fn)->Iterations(iterations)->UseManualTime()->Unit(
                benchmark::kMillisecond);
        };
        reg("open", BM_Open, 5);
        reg("invisibles", [](benchmark::State& s) { BM_OnOpenWindow(s, "invisibles"); }, 4);
        reg("font_size", [](benchmark::State& s) { BM_OnOpenWindow(s, "font_size"); }, 4);
        benchmark::Initialize(&n, rest.data());
        benchmark::RunSpecifiedBenchmarks();
        bench::PrintSampleTable(g_order, g_samples, {{"open", 3000}, {"invisibles", 0}, {"font_size", 0}}, 0, 11);
        g_router = nullptr;
    }
    std::remove(g_path.c_str());
    return 0;
}

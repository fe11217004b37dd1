// A keystroke into a record editor field holding 20 KB of styled text: the
// key press through the control, the content height read as the editor
// reads it after each change (growing the field when the text needs more
// room), and the repaint, on the offscreen platform. Each sample is one
// keystroke; the table gives the median and the 95th percentile against
// the goal of 16 ms (one frame at 60 Hz). load_field times loading the same
// field with its content height, the share of one field in opening a record.
//
//     styled_text_bench [--kilobytes=N] [--keys=N] [--paragraph=N] [--styled-every=N]

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QKeyEvent>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <vector>

#include "bench/bench_common.h"
#include "records/ui/paige_edit.h"
#include "storage/ui/styled_text_exchange.h"

namespace {

using Clock = std::chrono::steady_clock;

long g_kilobytes = 20;
long g_keys = 400;
long g_paragraph = 600;
long g_styledEvery = 7;
std::vector<double> g_samples;

// Words in paragraphs of about --paragraph characters (600), every
// --styled-every-th word bold (7) and every (N + 4)-th italic, as an abstract
// with emphasised terms.
CStyledString MakeField(std::size_t bytes) {
    static const char* words[] = {"the", "protein", "binding", "of", "structures", "in", "vivo", "analysis",
                                  "results", "suggest", "that", "membrane", "transport", "\xE9tude", "model"};
    std::mt19937 rng(5);
    CStyledString field;
    std::size_t paragraph = 0;
    for (int i = 0; field.GetText().size() < bytes; ++i) {
        const char* word = words[rng() % (sizeof words / sizeof words[0])];
        std::uint16_t flags = 0;
        if (i % g_styledEvery == 3 % g_styledEvery) flags = kStyleBold;
        if (i % (g_styledEvery + 4) == 5 % (g_styledEvery + 4)) flags = kStyleItalic;
        field.AppendRun(word, static_cast<int>(std::strlen(word)), CStyleRun(flags, 0, "", 0));
        paragraph += std::strlen(word) + 1;
        const char* gap = paragraph > static_cast<std::size_t>(g_paragraph) ? "\r" : " ";
        if (paragraph > static_cast<std::size_t>(g_paragraph)) paragraph = 0;
        field.AppendRun(gap, 1, CStyleRun(0, 0, "", 0));
    }
    return field;
}

void BM_Keystroke(benchmark::State& state) {
    CPaigeEdit edit;
    edit.SetDefaultFont("Times New Roman", 10);
    {
        CDefaultEditFontScope font("Times New Roman", 10);
        SetControlStyledText(edit, MakeField(static_cast<std::size_t>(g_kilobytes) * 1024));
    }
    edit.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    edit.resize(500, 100);
    edit.show();
    edit.resize(500, edit.GetContentHeight());
    QApplication::processEvents();
    // What the editor does on each change: the field takes its content
    // height when that grew.
    QObject::connect(&edit, &CStyledTextControl::ChangeDone, &edit, [&edit] {
        const int height = std::max(15, edit.GetContentHeight());
        if (height > edit.height()) edit.resize(edit.width(), height);
    });
    edit.setFocus();
    edit.SetSel(edit.GetTextLength(), edit.GetTextLength());
    const QString letters = QStringLiteral("abcdefghij klmnop ");
    for (auto _ : state) {
        for (long k = 0; k < g_keys; ++k) {
            const QChar ch = letters[static_cast<int>(k % letters.size())];
            const auto t0 = Clock::now();
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(&edit, &press);
            edit.repaint();
            QApplication::processEvents();
            g_samples.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        }
    }
    state.counters["bytes"] = static_cast<double>(edit.GetTextLength());
}

// Loading the field into a control: what opening a record costs per field.
void BM_LoadField(benchmark::State& state) {
    const CStyledString field = MakeField(static_cast<std::size_t>(g_kilobytes) * 1024);
    CPaigeEdit edit;
    edit.resize(500, 100);
    edit.show();
    CDefaultEditFontScope font("Times New Roman", 10);
    for (auto _ : state) {
        SetControlStyledText(edit, field);
        benchmark::DoNotOptimize(edit.GetContentHeight());
    }
    state.counters["runs"] = static_cast<double>(field.GetRuns().GetSize());
}

double Percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const std::size_t i = std::min(v.size() - 1, static_cast<std::size_t>(p * static_cast<double>(v.size() - 1) + 0.5));
    return v[i];
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<char*> rest;
    if (!bench::TakeCountOptions(argc, argv, {{"--kilobytes", &g_kilobytes},
                                                    {"--keys", &g_keys},
                                                    {"--paragraph", &g_paragraph},
                                                    {"--styled-every", &g_styledEvery}}, rest)) return 2;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    int n = static_cast<int>(rest.size());
    const std::string date = bench::UtcNow("%Y-%m-%d %H:%M UTC");
    std::printf("styled_text_bench: Bibrex %s | %s | build %s | %ld KB field, paragraphs of %ld, every %ld-th word bold | "
                "%ld keys\n",
                BX_VERSION, date.c_str(), BX_BUILD_TYPE, g_kilobytes, g_paragraph, g_styledEvery, g_keys);
    bench::WarnIfNotOptimised();
    benchmark::RegisterBenchmark("keystroke_into_field", BM_Keystroke)->Iterations(1)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("load_field", BM_LoadField)->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&n, rest.data());
    benchmark::RunSpecifiedBenchmarks();
    std::printf("\n%-22s %10s %10s %10s\n", "workload", "median ms", "p95 ms", "goal");
    std::printf("%-22s %10.3f %10.3f %10s\n", "keystroke_into_field", Percentile(g_samples, 0.5),
                Percentile(g_samples, 0.95), "< 16");
    return 0;
}

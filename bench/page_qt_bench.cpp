// page_bench's Qt-measurer part: the workloads of page_bench.cpp measured
// with the Qt measurer (fonts-liberation2's Times New Roman), and one
// composed page read back and drawn on a Letter-sized image at 96 dpi
// through the QPainter canvas, as the preview draws it.

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include "bench/page_bench.h"
#include "output/ui/qt_page_canvas.h"
#include "output/ui/qt_text_measurer.h"

namespace {

void BM_DrawPage(benchmark::State& state, const ComposePageEntries& compose) {
    QtTextMeasurer measurer;
    CPageWriter writer;
    const int pages = compose(writer, measurer);
    QImage image(816, 1056, QImage::Format_RGB32);  // Letter at 96 dpi
    int page = 1;
    for (auto _ : state) {
        QPainter painter(&image);
        QtPageCanvas canvas(painter, measurer, QPointF(0, 0), 96.0 / 1440, 96.0 / 1440);
        writer.DrawPage(page, canvas);
        page = page % pages + 1;
    }
    state.counters["pages_per_s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    writer.EndPrinting();
}

}  // namespace

void RegisterQtMeasurerWorkloads(const RegisterPageWorkloads& registerWorkloads, const ComposePageEntries& compose) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "page_bench";
    static char* argv[] = {name, nullptr};
    static QGuiApplication app(argc, argv);
    registerWorkloads("qt", [] { return std::make_unique<QtTextMeasurer>(); });
    benchmark::RegisterBenchmark("draw_page/qt", BM_DrawPage, compose)->Unit(benchmark::kMillisecond);
}

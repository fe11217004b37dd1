// Page composition with the Qt measurer, as printing and the preview run
// it: 10,000 three-line entries composed into pages (goal: at least 200
// pages a second), the first preview page of a 100,000-entry document fed
// entry by entry (goal: under 100 ms whatever the length), and drawing a
// composed page on a preview-sized image through the QPainter canvas.
// The fixed measurer's figures are in page_bench.
//
//   page_qt_bench [--entries=N] [--long=N] [--benchmark_filter=REGEX]

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include "bench/bench_common.h"
#include "output/page_writer.h"
#include "output/ui/qt_page_canvas.h"
#include "output/ui/qt_text_measurer.h"

namespace {

long g_entries = 10000;
long g_long = 100000;

struct Piece {
    CFontSpec font;
    std::string text;
};

// One entry of about three lines at 12 points between 1800-twip margins.
std::vector<Piece> Entry(long i) {
    const CFontSpec plain("Times New Roman", 0, 12);
    const CFontSpec italic("Times New Roman", kFontItalic, 12);
    const CFontSpec bold("Times New Roman", kFontBold, 12);
    const std::string n = std::to_string(i + 1);
    return {
        {plain, "M\xfcller, J. A., Smith, B. and Jones, C. (" + std::to_string(1950 + i % 70) + "). "},
        {italic, "A study of the composition of printed references in long bibliographies, number " + n},
        {plain, ". Journal of Caf\xe9 and Library Studies, "},
        {bold, std::to_string(i % 90 + 1)},
        {plain, ", 101-" + std::to_string(110 + i % 50) + ". Reprinted with corrections and an index.\r"},
    };
}

void Write(COutputWriter& writer, const std::vector<Piece>& pieces) {
    for (const Piece& piece : pieces) {
        writer.font = piece.font;
        writer.Write(piece.text.data(), static_cast<int>(piece.text.size()));
    }
}

// Default margins, a line of space after each entry.
void Begin(CPageWriter& writer, ITextMeasurer& measurer) {
    writer.page.para.spaceAfter = 1;
    writer.BeginPrinting(measurer, VirtualDefaultPrinter());
    writer.BeginDocument();
    writer.para = writer.page.para;
    writer.BeginBody();
}

// The whole document composed: pages a second.
void BM_ComposeQt(benchmark::State& state) {
    QtTextMeasurer measurer;
    long pages = 0;
    for (auto _ : state) {
        CPageWriter writer;
        Begin(writer, measurer);
        for (long i = 0; i < g_entries; ++i) Write(writer, Entry(i));
        writer.EndBody();
        writer.EndDocument();
        pages = writer.PageCount();
        writer.EndPrinting();
    }
    state.counters["pages"] = static_cast<double>(pages);
    state.counters["pages/s"] =
        benchmark::Counter(static_cast<double>(pages) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate);
}

// Feeds the entries one at a time, as the bibliography job does.
class EntryFeed : public IPageFeed {
public:
    EntryFeed(CPageWriter& writer, long count) : m_writer(writer), m_count(count) {}
    bool Next() override {
        if (m_next >= m_count) {
            if (!m_ended) {
                m_ended = true;
                m_writer.EndBody();
                m_writer.EndDocument();
            }
            return false;
        }
        Write(m_writer, Entry(m_next++));
        return true;
    }
    long Fed() const { return m_next; }

private:
    CPageWriter& m_writer;
    long m_count;
    long m_next = 0;
    bool m_ended = false;
};

// Opening the preview of a long document: page 1 made final and drawn.
void BM_FirstPreviewPageQt(benchmark::State& state) {
    QtTextMeasurer measurer;
    QImage image(816, 1056, QImage::Format_RGB32);  // Letter at 96 dpi
    long fed = 0;
    for (auto _ : state) {
        CPageWriter writer;
        Begin(writer, measurer);
        EntryFeed feed(writer, g_long);
        writer.SetFeed(&feed);
        writer.MakePageFinal(1);
        {
            QPainter painter(&image);
            QtPageCanvas canvas(painter, measurer, QPointF(0, 0), 96.0 / 1440, 96.0 / 1440);
            writer.DrawPage(1, canvas);
        }
        fed = feed.Fed();
        writer.EndPrinting();
    }
    state.counters["entries fed"] = static_cast<double>(fed);
}

// One composed page drawn on a preview image (read back from the page file).
void BM_DrawPageQt(benchmark::State& state) {
    QtTextMeasurer measurer;
    CPageWriter writer;
    Begin(writer, measurer);
    for (long i = 0; i < 200; ++i) Write(writer, Entry(i));
    writer.EndBody();
    writer.EndDocument();
    QImage image(816, 1056, QImage::Format_RGB32);
    int page = 1;
    for (auto _ : state) {
        QPainter painter(&image);
        QtPageCanvas canvas(painter, measurer, QPointF(0, 0), 96.0 / 1440, 96.0 / 1440);
        writer.DrawPage(page, canvas);
        page = page % writer.PageCount() + 1;
    }
    state.SetItemsProcessed(state.iterations());
    writer.EndPrinting();
}

BENCHMARK(BM_ComposeQt)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_FirstPreviewPageQt)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawPageQt)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    std::vector<char*> rest;
    if (!bench::TakeCountOptions(argc, argv, {{"--entries", &g_entries}, {"--long", &g_long}}, rest)) return 2;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int qargc = 1;
    QGuiApplication app(qargc, argv);
    const std::string date = bench::UtcNow("%Y-%m-%d %H:%M UTC");
    std::printf("page_qt_bench: Bibrex %s | %s | build %s | %ld entries | first page of %ld\n", BX_VERSION,
                date.c_str(), BX_BUILD_TYPE, g_entries, g_long);
    bench::WarnIfNotOptimised();
    int n = static_cast<int>(rest.size());
    benchmark::Initialize(&n, rest.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

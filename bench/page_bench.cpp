// Page composition: 10,000 entries of three lines each (a right-aligned
// number, authors, an italic title, a bold volume, a superscript note)
// composed into pages through the page writer and its temporary page file
// (pages per second); the first page of a 100,000-paragraph document asked
// for through the page source as the preview asks (it composes two pages,
// whatever the length); and every page of the composed document read back
// from the file. Goals: the first preview page under 100 ms whatever the
// length; at least 200 pages a second with the window layer's measurer.
//
// The workloads take the measurer as a parameter; this program runs them
// with the fixed metrics of tests and bxdb (every character h / 2 wide), which
// shows what composition itself costs.
//
//   page_bench [--entries=N] [--paragraphs=N] [--benchmark_filter=REGEX]

#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_common.h"
#include "output/page_composer.h"
#include "output/page_writer.h"

namespace {

long g_entries = 10000;
long g_paragraphs = 100000;

using MeasurerMaker = std::function<std::unique_ptr<ITextMeasurer>()>;

struct Piece {
    CFontSpec font;
    std::string text;
};

// The pieces of one entry numbered n: three lines on the default text area.
std::vector<Piece> EntryPieces(long n) {
    const CFontSpec plain("Times New Roman", 0, 12);
    const CFontSpec italic("Times New Roman", kFontItalic, 12);
    const CFontSpec bold("Times New Roman", kFontBold, 12);
    const CFontSpec super("Times New Roman", kFontSuperscript, 12);
    const std::string number = std::to_string(n);
    return {
        {plain, "\t"},
        {plain, number + ".\t"},
        {plain, "M\xfcller, J. A., Smith, B. & Jones, C. (" + std::to_string(1950 + n % 70) + "). "},
        {italic, "A study of the composition of formatted references into pages, number " + number},
        {plain, ". Journal of Caf\xe9 Studies and Page Layout, "},
        {bold, std::to_string(n % 90 + 1)},
        {plain, ", 101-" + std::to_string(110 + n % 50) + "."},
        {super, "a"},
        {plain, " {Note}\r"},
    };
}

void SetUpEntries(CPageWriter& writer) {
    writer.page.para.leftIndent = 720;
    writer.page.para.firstIndent = -720;
    writer.page.para.tabCount = 2;
    writer.page.para.tabs[0] = {540, 2};
    writer.page.para.tabs[1] = {720, 0};
}

void WriteEntry(CPageWriter& writer, long n) {
    for (const Piece& piece : EntryPieces(n)) {
        writer.font = piece.font;
        writer.Write(piece.text.data(), static_cast<int>(piece.text.size()));
    }
}

// Composes g_entries entries into pages; returns the page count.
int ComposeEntries(CPageWriter& writer, ITextMeasurer& measurer) {
    SetUpEntries(writer);
    writer.BeginPrinting(measurer, VirtualDefaultPrinter());
    writer.BeginDocument();
    writer.para = writer.page.para;
    writer.BeginBody();
    for (long n = 1; n <= g_entries; ++n) WriteEntry(writer, n);
    writer.EndBody();
    writer.EndDocument();
    return writer.PageCount();
}

void BM_Compose(benchmark::State& state, const MeasurerMaker& make) {
    int pages = 0;
    int lines = 0;
    for (auto _ : state) {
        std::unique_ptr<ITextMeasurer> measurer = make();
        CPageWriter writer;
        pages = ComposeEntries(writer, *measurer);
        state.PauseTiming();
        lines = 0;
        for (int i = 0; i < pages; ++i) lines += writer.Composer().GetPage(i).lines.GetCount();
        state.ResumeTiming();
        writer.EndPrinting();
    }
    state.counters["pages"] = pages;
    state.counters["lines_per_entry"] = static_cast<double>(lines) / static_cast<double>(g_entries);
    state.counters["pages_per_s"] =
        benchmark::Counter(static_cast<double>(pages) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate);
}

// One paragraph (a whole entry) a Next, as the bibliography job writes.
class EntryFeed : public IPageFeed {
public:
    EntryFeed(CPageWriter& writer, long count) : m_writer(writer), m_count(count) {}
    bool Next() override {
        if (m_next == 0) {
            m_writer.BeginDocument();
            m_writer.para = m_writer.page.para;
            m_writer.BeginBody();
        }
        if (m_next >= m_count) {
            m_writer.EndBody();
            m_writer.EndDocument();
            return false;
        }
        WriteEntry(m_writer, ++m_next);
        return true;
    }
    long Written() const { return m_next; }

private:
    CPageWriter& m_writer;
    long m_count;
    long m_next = 0;
};

void BM_FirstPreviewPage(benchmark::State& state, const MeasurerMaker& make) {
    long written = 0;
    for (auto _ : state) {
        std::unique_ptr<ITextMeasurer> measurer = make();
        CPageWriter writer;
        SetUpEntries(writer);
        writer.BeginPrinting(*measurer, VirtualDefaultPrinter());
        EntryFeed feed(writer, g_paragraphs);
        writer.SetFeed(&feed);
        writer.MakePageFinal(1);
        CRecordingCanvas canvas;
        writer.DrawPage(1, canvas);
        benchmark::DoNotOptimize(canvas.Items().size());
        written = feed.Written();
        writer.EndPrinting();
    }
    state.counters["entries_formatted"] = static_cast<double>(written);
}

// 200 paragraphs of about 3,000 characters in one run each (an abstract
// printed whole): word wrap must cost a few measurements a line, not one
// for every break of the paragraph.
void BM_LongParagraphs(benchmark::State& state, const MeasurerMaker& make) {
    std::string paragraph;
    for (int w = 0; paragraph.size() < 3000; ++w) paragraph += "word" + std::to_string(w % 97) + (w % 9 == 8 ? "/" : " ");
    paragraph += "end.\r";
    int pages = 0;
    for (auto _ : state) {
        std::unique_ptr<ITextMeasurer> measurer = make();
        CPageWriter writer;
        writer.BeginPrinting(*measurer, VirtualDefaultPrinter());
        writer.BeginDocument();
        writer.para = writer.page.para;
        writer.BeginBody();
        for (int i = 0; i < 200; ++i) writer.Write(paragraph.data(), static_cast<int>(paragraph.size()));
        writer.EndBody();
        writer.EndDocument();
        pages = writer.PageCount();
        writer.EndPrinting();
    }
    state.counters["pages"] = pages;
    state.counters["pages_per_s"] =
        benchmark::Counter(static_cast<double>(pages) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate);
}

void BM_ReadBack(benchmark::State& state, const MeasurerMaker& make) {
    std::unique_ptr<ITextMeasurer> measurer = make();
    CPageWriter writer;
    const int pages = ComposeEntries(writer, *measurer);
    std::size_t linesRead = 0;
    for (auto _ : state) {
        for (int i = 0; i < pages; ++i) linesRead += writer.Composer().GetPage(i).lines.GetCount();
    }
    benchmark::DoNotOptimize(linesRead);
    state.counters["pages"] = pages;
    state.counters["pages_per_s"] =
        benchmark::Counter(static_cast<double>(pages) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate);
    writer.EndPrinting();
}

// The workloads with one measurer, named "WORKLOAD/MEASURER".
void RegisterWorkloads(const std::string& measurerName, const MeasurerMaker& make) {
    benchmark::RegisterBenchmark(("compose/" + measurerName).c_str(), BM_Compose, make)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("first_page/" + measurerName).c_str(), BM_FirstPreviewPage, make)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("long_paragraphs/" + measurerName).c_str(), BM_LongParagraphs, make)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("read_back/" + measurerName).c_str(), BM_ReadBack, make)
        ->Unit(benchmark::kMillisecond);
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<char*> rest;
    if (!bench::TakeCountOptions(argc, argv, {{"--entries", &g_entries}, {"--paragraphs", &g_paragraphs}}, rest)) {
        return 2;
    }
    int n = static_cast<int>(rest.size());
    const std::string date = bench::UtcNow("%Y-%m-%d %H:%M UTC");
    std::printf("page_bench: Bibrex %s | %s | build %s | %ld entries, first page of %ld "
                "(goals: first page < 100 ms, >= 200 pages/s with the window measurer)\n",
                BX_VERSION, date.c_str(), BX_BUILD_TYPE, g_entries, g_paragraphs);
    bench::WarnIfNotOptimised();
    RegisterWorkloads("fixed", [] { return std::make_unique<CFixedTextMeasurer>(); });
    benchmark::Initialize(&n, rest.data());
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}

// The output writers over the pieces of 10,000 formatted entries (a number
// column, authors, an italic title, a journal, a bold volume, a superscript
// note, accented letters) into a memory file: RTF in both dialects, HTML,
// plain text, and the styled string. Goal: every writer at least 100 MB/s
// of what it writes, so that formatting, not writing, bounds a bibliography.
//
//   output_bench [--entries=N] [--benchmark_filter=REGEX]

#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_common.h"
#include "output/font_table.h"
#include "output/html_writer.h"
#include "output/rtf_writer.h"
#include "output/styled_string_writer.h"
#include "output/text_writer.h"
#include "platform/core/mem_file.h"

namespace {

long g_entries = 10000;

struct Piece {
    CFontSpec font;
    std::string text;
};

// Filled once before any timing and then only read, so every writer gets the same input. Each
// entry gives nine pieces, 90,000 for the default 10,000 entries.
std::vector<Piece> g_pieces;

// Appends to g_pieces without clearing it, so a second call would double the input.
void MakePieces() {
    const CFontSpec plain("Times New Roman", 0, 12);
    const CFontSpec italic("Times New Roman", kFontItalic, 12);
    const CFontSpec bold("Times New Roman", kFontBold, 12);
    const CFontSpec super("Times New Roman", kFontSuperscript, 8);
    for (long i = 0; i < g_entries; ++i) {
        const std::string n = std::to_string(i + 1);
        g_pieces.push_back({plain, "\t"});
        g_pieces.push_back({plain, n + ".\t"});
        // The accented letter is a single byte above 0x7F, not UTF-8. Its hex escape ends at the
        // "l", which is no hex digit. Years run from 1950 to 2019 and then repeat.
        g_pieces.push_back({plain, "M\xfcller, J. A., Smith, B. & Jones, C. (" + std::to_string(1950 + i % 70) + "). "});
        g_pieces.push_back({italic, "A study of the writing of formatted references number " + n});
        g_pieces.push_back({plain, ". Journal of Caf\xe9 Studies, "});
        g_pieces.push_back({bold, std::to_string(i % 90 + 1)});
        g_pieces.push_back({plain, ", 101-" + std::to_string(110 + i % 50) + "."});
        g_pieces.push_back({super, "a"});
        // Braces delimit groups in RTF, so the RTF writers have to escape them here. The "\r" ends
        // the entry's paragraph.
        g_pieces.push_back({plain, " {Note}\r"});
    }
}

// The RTF writers are given the address of this table, so it has to outlive them. It lists the
// Times New Roman that the pieces use.
CFixedFontTable g_fonts({MakeFontTableEntry("Arial", kFontFamilySwiss),
                         MakeFontTableEntry("Times New Roman", kFontFamilyRoman)});

// Writes every piece through writer; returns the bytes it wrote.
std::size_t Drive(COutputWriter& writer) {
    // The file grows in steps of 64 KB, which keeps reallocation rare. Its growth still counts in
    // the measured time.
    CMemFile file(64 * 1024);
    // Tells the two kinds of writer apart: one that writes to a file gets the memory file attached
    // before BeginDocument; null means the writer collects its output in itself.
    auto* fileWriter = dynamic_cast<CFileOutputWriter*>(&writer);
    if (fileWriter != nullptr) fileWriter->AttachFile(&file);
    // The two stops serve the two tabs that open each entry, one before the number and one after
    // it. They are set on the page before the document begins.
    writer.page.para.tabCount = 2;
    writer.page.para.tabs[0] = {360, 2};
    writer.page.para.tabs[1] = {540, 0};
    writer.BeginDocument();
    // Body text is written with the writer's current paragraph, so the page's settings, tabs
    // included, are put there before the body begins.
    writer.para = writer.page.para;
    writer.BeginBody();
    for (const Piece& piece : g_pieces) {
        // Write takes only text and length, so the font must be set before each call.
        writer.font = piece.font;
        writer.Write(piece.text.data(), static_cast<int>(piece.text.size()));
    }
    writer.EndBody();
    writer.EndDocument();
    if (fileWriter != nullptr) return static_cast<std::size_t>(file.GetLength());
    // Reached only when the cast above gave null. The static cast is unchecked, so a new kind of
    // writer that has no file must be a CStyledStringWriter or get its own branch.
    return static_cast<std::size_t>(static_cast<CStyledStringWriter&>(writer).result.GetLength());
}

// Each iteration makes a new writer, so no output carries over, and making and destroying it is
// part of the time.
void BM_Writer(benchmark::State& state, const std::function<std::unique_ptr<COutputWriter>()>& make) {
    std::size_t bytes = 0;
    for (auto _ : state) {
        std::unique_ptr<COutputWriter> writer = make();
        bytes = Drive(*writer);
        benchmark::DoNotOptimize(bytes);
    }
    // The last iteration's size stands for all, as each writes the same pieces: 2 MB over 50
    // iterations counts as 100 MB.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(bytes));
    state.counters["bytes_written"] = static_cast<double>(bytes);
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<char*> rest;
    if (!bench::TakeCountOptions(argc, argv, {{"--entries", &g_entries}}, rest)) return 2;
    int n = static_cast<int>(rest.size());
    // Has to follow the option parsing, which sets g_entries, and precede the banner, which prints
    // the number of pieces.
    MakePieces();
    const std::string date = bench::UtcNow("%Y-%m-%d %H:%M UTC");
    std::printf("output_bench: Bibrex %s | %s | build %s | %ld entries, %zu pieces (goal: every writer >= 100 MB/s)\n",
                BX_VERSION, date.c_str(), BX_BUILD_TYPE, g_entries, g_pieces.size());
    bench::WarnIfNotOptimised();
    benchmark::RegisterBenchmark("rtf/dialect0", BM_Writer, [] { return std::make_unique<CRTFWriter>(0, &g_fonts); })
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("rtf/dialect1", BM_Writer, [] { return std::make_unique<CRTFWriter>(1, &g_fonts); })
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("html", BM_Writer, [] { return std::make_unique<CHTMLWriter>(); })
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("text", BM_Writer, [] { return std::make_unique<CTextWriter>(); })
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("styled_string", BM_Writer, [] { return std::make_unique<CStyledStringWriter>(); })
        ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&n, rest.data());
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}

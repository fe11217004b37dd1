// html_bench: HTML pages converted into styled text, beside libxml2's HTML
// parser on the same bytes in the same run.
//
// Workloads (bytes per second for each):
//   bibrex/fixtures     every page of tests/fixtures/html through
//                       ConvertHTMLPage into a styled-string writer
//   bibrex/page         one page of --megabytes=N (16) MiB: copies of the
//                       fixtures' current page, early page and CR LF page
//                       (all valid UTF-8), in turn
//   bibrex/lex_page     the lexer alone over the same page (tokens counted):
//                       how much of the conversion is cutting tokens
//   bibrex/pane_1m      a 1 MiB page of the same copies through a
//                       CPaigeWriter into a page pane (the styled-text view,
//                       offscreen), as the web-page window fills it; goal
//                       under 1 s
//   libxml2/fixtures, libxml2/page
//                       htmlReadMemory (recover, no network, no messages)
//                       and an iterative walk over the tree that adds up
//                       the bytes of its text nodes (the content of script
//                       and style included), then xmlFreeDoc
//
// Fair terms: both sides start from the bytes in memory and end with the
// page's text in memory (our styled string with its runs; libxml2's tree,
// whose text nodes the walk reads). libxml2 is told the pages are UTF-8 and
// so converts nothing; ours reads them as program text. The goal is a ratio
// (ours / libxml2, bytes per second) of at least 1.0.
//
//     html_bench [--megabytes=N] [--benchmark_filter=REGEX]

#include <benchmark/benchmark.h>

#include <QApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "bench/bench_common.h"
#include "interchange/html_lexer.h"
#include "interchange/html_parser.h"
#include "output/styled_string_writer.h"
#include "records/ui/paige_view.h"
#include "records/ui/paige_writer.h"

#ifdef BX_HAVE_LIBXML2
#include <libxml/HTMLparser.h>
#include <libxml/tree.h>
#endif

namespace {

using Clock = std::chrono::steady_clock;

long g_megabytes = 16;
std::vector<std::string> g_fixtures;
std::string g_page;
std::string g_panePage;
std::map<std::string, double> g_bestMs;

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream whole;
    whole << in.rdbuf();
    return whole.str();
}

bool LoadPages() {
    const std::filesystem::path folder = BX_FIXTURES_DIR "/html";
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
        if (entry.path().extension() == ".html") g_fixtures.push_back(ReadFile(entry.path()));
    if (ec || g_fixtures.empty()) return false;
    const std::string pieces[] = {ReadFile(folder / "modern_page.html"), ReadFile(folder / "early_page.html"),
                                  ReadFile(folder / "crlf_page.html")};
    const std::size_t target = static_cast<std::size_t>(g_megabytes) << 20;
    g_page.reserve(target + 4096);
    for (std::size_t i = 0; g_page.size() < target; ++i) g_page += pieces[i % 3];
    for (std::size_t i = 0; g_panePage.size() < (std::size_t{1} << 20); ++i) g_panePage += pieces[i % 3];
    return true;
}

std::size_t Bytes(const std::vector<std::string>& pages) {
    std::size_t total = 0;
    for (const std::string& p : pages) total += p.size();
    return total;
}

// Times passes over pages; text_bytes is what one pass produced.
template <class Pass>
void Run(benchmark::State& state, const std::string& name, const std::vector<const std::string*>& pages,
         Pass pass) {
    std::size_t text = 0;
    std::size_t bytes = 0;
    for (const std::string* p : pages) bytes += p->size();
    double totalMs = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        text = 0;
        for (const std::string* p : pages) text += pass(*p);
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        state.SetIterationTime(ms / 1000.0);
        totalMs += ms;
    }
    // The mean pass of this repetition; the table keeps the best repetition.
    const double ms = totalMs / static_cast<double>(state.iterations());
    double& best = g_bestMs[name];
    best = best == 0 ? ms : std::min(best, ms);
    state.counters["text_bytes"] = static_cast<double>(text);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(bytes));
}

std::size_t ConvertOurs(const std::string& page) {
    CStyledStringWriter writer;
    writer.font = CFontSpec("Times New Roman", 0, 10);
    CString title;
    CString error;
    ConvertHTMLPage(page, writer, title, error);
    benchmark::DoNotOptimize(writer.result);
    return writer.result.GetText().size();
}

std::size_t LexOnly(const std::string& page) {
    CHTMLLexer lexer(page);
    std::size_t tokens = 0;
    while (lexer.Next().kind != HtmlTokenKind::kEnd) ++tokens;
    return tokens;
}

std::size_t FillPane(const std::string& page) {
    CPaigeView view;
    CPaigeWriter writer(view);
    writer.page.font = CFontSpec("Times New Roman", 0, 10);
    writer.font = writer.page.font;
    CString title;
    CString error;
    ConvertHTMLPage(page, writer, title, error);
    return static_cast<std::size_t>(view.GetTextLength());
}

#ifdef BX_HAVE_LIBXML2
std::size_t ParseLibxml2(const std::string& page) {
    htmlDocPtr doc = htmlReadMemory(page.data(), static_cast<int>(page.size()), nullptr, "UTF-8",
                                    HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING |
                                        HTML_PARSE_NONET);
    std::size_t text = 0;
    if (doc == nullptr) return 0;
    // Depth first without recursion: down to the first child, else on to
    // the next sibling of the nearest node that has one.
    const xmlNodePtr top = reinterpret_cast<xmlNodePtr>(doc);
    xmlNodePtr node = doc->children;
    while (node != nullptr) {
        if ((node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE) && node->content != nullptr)
            text += xmlStrlen(node->content);
        if (node->type == XML_ELEMENT_NODE && node->children != nullptr) {
            node = node->children;
            continue;
        }
        while (node != nullptr && node->next == nullptr) node = node->parent == top ? nullptr : node->parent;
        if (node != nullptr) node = node->next;
    }
    xmlFreeDoc(doc);
    return text;
}
#endif

std::vector<const std::string*> FixturePages() {
    std::vector<const std::string*> pages;
    for (const std::string& p : g_fixtures) pages.push_back(&p);
    return pages;
}

double MegabytesPerSecond(const std::string& name, std::size_t bytes) {
    const auto found = g_bestMs.find(name);
    if (found == g_bestMs.end() || found->second <= 0) return 0;
    return static_cast<double>(bytes) / (1 << 20) / (found->second / 1000.0);
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<char*> rest;
    if (!bench::TakeCountOptions(argc, argv, {{"--megabytes", &g_megabytes}}, rest)) return 2;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    int n = static_cast<int>(rest.size());
    if (!LoadPages()) {
        std::fprintf(stderr, "the pages of tests/fixtures/html could not be read\n");
        return 2;
    }
    const std::string date = bench::UtcNow("%Y-%m-%d %H:%M UTC");
#ifdef BX_HAVE_LIBXML2
    const char* peer = "libxml2 " LIBXML_DOTTED_VERSION;
    xmlInitParser();
#else
    const char* peer = "libxml2 not built in";
#endif
    std::printf("html_bench: Bibrex %s | %s | %s | build %s | %zu fixture bytes, page of %zu bytes\n", BX_VERSION,
                date.c_str(), peer, BX_BUILD_TYPE, Bytes(g_fixtures), g_page.size());
    bench::WarnIfNotOptimised();

    const auto fixtures = FixturePages();
    const std::vector<const std::string*> page = {&g_page};
    const auto add = [](const char* name, auto fn, int iterations) {
        benchmark::RegisterBenchmark(name, fn)->Iterations(iterations)->Repetitions(3)->UseManualTime()->Unit(
            benchmark::kMillisecond);
    };
    add("bibrex/fixtures", [&](benchmark::State& s) { Run(s, "bibrex/fixtures", fixtures, ConvertOurs); }, 2000);
    add("bibrex/page", [&](benchmark::State& s) { Run(s, "bibrex/page", page, ConvertOurs); }, 3);
    add("bibrex/lex_page", [&](benchmark::State& s) { Run(s, "bibrex/lex_page", page, LexOnly); }, 3);
    const std::vector<const std::string*> panePage = {&g_panePage};
    add("bibrex/pane_1m", [&](benchmark::State& s) { Run(s, "bibrex/pane_1m", panePage, FillPane); }, 1);
#ifdef BX_HAVE_LIBXML2
    add("libxml2/fixtures", [&](benchmark::State& s) { Run(s, "libxml2/fixtures", fixtures, ParseLibxml2); }, 2000);
    add("libxml2/page", [&](benchmark::State& s) { Run(s, "libxml2/page", page, ParseLibxml2); }, 3);
#endif
    benchmark::Initialize(&n, rest.data());
    benchmark::RunSpecifiedBenchmarks();

    std::printf("\n%-10s %14s %14s %8s\n", "workload", "bibrex MB/s", "libxml2 MB/s", "ratio");
    for (const auto& [work, bytes] : {std::pair<const char*, std::size_t>{"fixtures", Bytes(g_fixtures)},
                                      {"page", g_page.size()}}) {
        const double ours = MegabytesPerSecond(std::string("bibrex/") + work, bytes);
        const double theirs = MegabytesPerSecond(std::string("libxml2/") + work, bytes);
        if (ours > 0 && theirs > 0)
            std::printf("%-10s %14.1f %14.1f %7.2fx  (goal >= 1.0x)\n", work, ours, theirs, ours / theirs);
        else if (ours > 0)
            std::printf("%-10s %14.1f %14s %8s\n", work, ours, "-", "-");
    }
    const double lexed = MegabytesPerSecond("bibrex/lex_page", g_page.size());
    if (lexed > 0) std::printf("lex_page   %14.1f  (the lexer alone)\n", lexed);
    const auto pane = g_bestMs.find("bibrex/pane_1m");
    if (pane != g_bestMs.end())
        std::printf("pane_1m    %.0f ms for %zu bytes  (goal < 1000 ms)\n", pane->second, g_panePage.size());
#ifdef BX_HAVE_LIBXML2
    xmlCleanupParser();
#endif
    return 0;
}

// Reading RTF as LibreOffice writes it: a 2 MB document (the header of
// tests/fixtures/text/libreoffice_styled.rtf - font table, colour table,
// style sheet, document info, page styles - then its styled paragraphs,
// repeated) read into a styled string, beside pandoc reading the same file
// (`pandoc -f rtf -t plain`) in the same run. pandoc runs as a child process
// (started directly, no shell), so its figure includes its start-up; the
// goal is a ratio of at least 10.
//
//     rtf_bench [--kilobytes=N] [--benchmark_filter=REGEX]

#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "bench/bench_common.h"
#include "storage/value/styled_string_rtf.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

long g_kilobytes = 2048;
std::string g_rtf;
std::string g_path;
double g_ourMs = 0;
double g_pandocMs = 0;
bool g_pandocRan = false;

// The fixture split at its first paragraph: the header and the body.
bool MakeDocument() {
    std::ifstream in(BX_FIXTURES_DIR "/text/libreoffice_styled.rtf", std::ios::binary);
    std::stringstream whole;
    whole << in.rdbuf();
    const std::string fixture = whole.str();
    const std::size_t body = fixture.find("\\pgndec\\pard\\plain");
    const std::size_t end = fixture.rfind('}');
    if (body == std::string::npos || end == std::string::npos || end < body) return false;
    const std::string header = fixture.substr(0, body);
    const std::string paragraphs = fixture.substr(body, end - body);
    g_rtf = header;
    const std::size_t target = static_cast<std::size_t>(g_kilobytes) * 1024;
    while (g_rtf.size() < target) g_rtf += paragraphs;
    g_rtf += "}";
    return true;
}

void BM_Read(benchmark::State& state) {
    std::size_t characters = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        CStyledString out;
        if (ReadStyledStringRtf(g_rtf, out) != RtfReadStatus::kOk) state.SkipWithError("not read");
        characters = out.GetText().size();
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        state.SetIterationTime(ms / 1000.0);
        g_ourMs = g_ourMs == 0 ? ms : std::min(g_ourMs, ms);
        benchmark::DoNotOptimize(out);
    }
    state.counters["characters"] = static_cast<double>(characters);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(g_rtf.size()));
}

// Runs pandoc on the file; false when it cannot be started or fails.
bool RunPandoc() {
    const char* args[] = {"pandoc", "-f", "rtf", "-t", "plain", g_path.c_str(), "-o", "/dev/null", nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, "pandoc", nullptr, nullptr, const_cast<char* const*>(args), environ) != 0) return false;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void BM_Pandoc(benchmark::State& state) {
    for (auto _ : state) {
        const auto t0 = Clock::now();
        if (!RunPandoc()) {
            state.SkipWithError("pandoc did not run (install the pandoc package)");
            return;
        }
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        state.SetIterationTime(ms / 1000.0);
        g_pandocMs = g_pandocMs == 0 ? ms : std::min(g_pandocMs, ms);
        g_pandocRan = true;
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(g_rtf.size()));
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<char*> rest;
    if (!bench::TakeCountOptions(argc, argv, {{"--kilobytes", &g_kilobytes}}, rest)) return 2;
    int n = static_cast<int>(rest.size());
    if (!MakeDocument()) {
        std::fprintf(stderr, "the fixture could not be read\n");
        return 2;
    }
    const std::string date = bench::UtcNow("%Y-%m-%d %H:%M UTC");
    std::printf("rtf_bench: Bibrex %s | %s | build %s | %zu bytes of RTF\n", BX_VERSION, date.c_str(), BX_BUILD_TYPE,
                g_rtf.size());
    bench::WarnIfNotOptimised();
    bench::RunFolder folder("bxrtf");
    if (!folder.IsMade()) return 2;
    g_path = folder.GetPath() + "/document.rtf";
    {
        std::ofstream out(g_path, std::ios::binary);
        out << g_rtf;
    }
    benchmark::RegisterBenchmark("bibrex/read_rtf", BM_Read)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("pandoc/read_rtf", BM_Pandoc)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&n, rest.data());
    benchmark::RunSpecifiedBenchmarks();
    std::remove(g_path.c_str());
    std::printf("\n%-12s %12s %12s %8s\n", "workload", "bibrex ms", "pandoc ms", "ratio");
    if (g_pandocRan && g_ourMs > 0) {
        std::printf("%-12s %12.2f %12.2f %7.1fx  (goal >= 10x)\n", "read_rtf", g_ourMs, g_pandocMs, g_pandocMs / g_ourMs);
    } else {
        std::printf("%-12s %12.2f %12s %8s  (pandoc did not run)\n", "read_rtf", g_ourMs, "-", "-");
    }
    return 0;
}

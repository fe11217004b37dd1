// Formatting records by the shipped "Author-Date.bos": generated records
// (storage/db/db_record_generator.h, in memory) through a
// CBibliographyFormatter to a writer that drops the text and to the
// plain-text writer into memory.
//
//   format_bench [benchmark flags]
//       format/null/N   N = 1,000, 10,000 and 100,000 records: records/s
//       format/text/N   N = 10,000
//   format_bench --csl-json=PATH [--records=N]
//       writes the N records (default 10,000) as CSL-JSON to PATH for the
//       citeproc side (bench/citeproc), formats them by the style for about
//       two seconds and prints "bibrex <records/s> records/s"
//
// The style and the workforms come from bin/Styles and bin/Forms beside the
// program (the build makes them).
//
// Goals: at least 100 times the records per second of the citeproc side on
// the same references (bench/format_vs_citeproc); time per record at
// 100,000 records within 1.5 times that at 1,000.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "base/path_parts.h"
#include "bench/bench_common.h"
#include "bench/csl_json.h"
#include "formatting/output_style_doc.h"
#include "formatting/record_formatter.h"
#include "output/text_writer.h"
#include "platform/core/mem_file.h"
#include "platform/core/utf8.h"
#include "storage/db/db_record.h"
#include "storage/db/db_record_generator.h"
#include "storage/db/workform.h"
#include "storage/value/text_utils.h"

namespace {

long g_records = 10000;
COutputStyleDoc* g_style = nullptr;
std::vector<std::unique_ptr<DBRecord>> g_pool;

class NullWriter : public COutputWriter {
public:
    void Write(const char* text, int length) override { benchmark::DoNotOptimize(text + length); }
};

// The first n generated records (made once, for the largest n asked).
const std::vector<std::unique_ptr<DBRecord>>& Records(std::size_t n) {
    static DBRecordGenerator generator(42);
    while (g_pool.size() < n) {
        auto record = std::make_unique<DBRecord>();
        record->m_bAutoDelete = false;
        generator.Fill(*record);
        record->SetRecordNumber(static_cast<LONG>(g_pool.size() + 1));
        g_pool.push_back(std::move(record));
    }
    return g_pool;
}

// Formats the first n records through writer as a run of its own.
void FormatRun(COutputWriter& writer, std::size_t n) {
    const auto& records = Records(n);
    CBibliographyFormatter formatter(g_style, nullptr, g_style->m_refListSettings.m_nStart);
    formatter.SetWriter(&writer);
    const CRefListSettings& layout = g_style->m_refListSettings;
    formatter.SetNumberingFlag(layout.m_bNumbering);
    formatter.GetNumbering().Set(layout.m_bNumbering, layout.m_nAlignment, layout.m_prefix, layout.m_suffix);
    formatter.Begin("");
    for (std::size_t i = 0; i < n; ++i) formatter.FormatRecord(*records[i]);
    formatter.End();
}

void BM_FormatNull(benchmark::State& state) {
    const auto n = static_cast<std::size_t>(state.range(0));
    Records(n);
    for (auto _ : state) {
        NullWriter writer;
        FormatRun(writer, n);
    }
    state.counters["records/s"] = benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["us/record"] = benchmark::Counter(static_cast<double>(n) * 1e-6,
                                                     benchmark::Counter::kIsIterationInvariantRate |
                                                         benchmark::Counter::kInvert);
}

void BM_FormatText(benchmark::State& state) {
    const auto n = static_cast<std::size_t>(state.range(0));
    Records(n);
    std::size_t bytes = 0;
    for (auto _ : state) {
        CMemFile file;
        CTextWriter writer;
        writer.AttachFile(&file);
        FormatRun(writer, n);
        bytes = file.GetBytes().size();
    }
    state.counters["records/s"] = benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["bytes"] = static_cast<double>(bytes);
}

int CompareRun(const std::string& path) {
    const auto n = static_cast<std::size_t>(g_records);
    bench::WriteCslJson(path, Records(n), n);
    NullWriter warm;
    FormatRun(warm, n);
    std::size_t formatted = 0;
    const auto start = std::chrono::steady_clock::now();
    double seconds = 0;
    while (seconds < 2.0) {
        NullWriter writer;
        FormatRun(writer, n);
        formatted += n;
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    std::printf("bibrex %.0f records/s\n", static_cast<double>(formatted) / seconds);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<char*> rest;
    if (!bench::TakeCountOptions(argc, argv, {{"--records", &g_records}}, rest)) return 2;
    std::string cslPath;
    std::vector<char*> args;
    for (char* arg : rest) {
        const std::string a = arg;
        if (a.rfind("--csl-json=", 0) == 0) {
            cslPath = a.substr(11);
        } else {
            args.push_back(arg);
        }
    }
    GetWorkformList().LoadFolder(GetProgramFolder() + kProgramWorkformFolder);
    COutputStyleDoc style;
    style.m_bAutoDelete = false;
    const CString stylePath = GetProgramFolder() + "Styles/Author-Date.bos";
    if (!style.OpenFile(stylePath, kOpenReadOnly)) {
        std::fprintf(stderr, "format_bench: cannot open %s\n", stylePath.c_str());
        return 2;
    }
    g_style = &style;
    if (!cslPath.empty()) {
        const int code = CompareRun(cslPath);
        style.OnCloseDocument();
        return code;
    }
    const std::string date = bench::UtcNow("%Y-%m-%d %H:%M UTC");
    std::printf("format_bench: Bibrex %s | %s | build %s | style %s\n", BX_VERSION, date.c_str(), BX_BUILD_TYPE,
                stylePath.c_str());
    bench::WarnIfNotOptimised();
    for (long n : {1000L, 10000L, 100000L})
        benchmark::RegisterBenchmark("format/null", BM_FormatNull)->Arg(n)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("format/text", BM_FormatText)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();
    int n = static_cast<int>(args.size());
    benchmark::Initialize(&n, args.data());
    benchmark::RunSpecifiedBenchmarks();
    style.OnCloseDocument();
    return 0;
}

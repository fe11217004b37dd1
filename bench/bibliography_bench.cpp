// The bibliography job over a database of generated records
// (storage/db/db_record_generator.h, seed 42, the same records as
// format_bench) by the shipped "Author-Date.bos", the sort of the reference
// list built before the timing starts:
//
//   bibliography_bench [--records=N] [--preview-records=M] [benchmark flags]
//       bibliography/rtf|html|text/N   N records (default 10,000) by the job
//                                      into a CMemFile: records/s
//       bibliography/first-page/M      M records (default 100,000): a
//                                      preview's first page (open the job,
//                                      begin printing, page 1 final) on the
//                                      page writer with fixed metrics
//   then the same N records as CSL-JSON through bench/citeproc/format.js
//   with setOutputFormat("rtf") (timed inside Node), and the closing line
//   "ratio: R" (our RTF records/s over citeproc's).
//
// Goals: R >= 100; the first preview page under 0.3 s.

#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "base/path_parts.h"
#include "bench/bench_common.h"
#include "bench/bibliography_bench_db.h"
#include "bench/csl_json.h"
#include "bench/generated_records.h"
#include "bibliography/bibliography_job.h"
#include "bibliography/bibliography_settings.h"
#include "bibliography/database_bibliography_document.h"
#include "formatting/output_style_doc.h"
#include "framework/file_document.h"
#include "output/page_writer.h"
#include "output/printer_geometry.h"
#include "output/text_measurer.h"
#include "output/writer_factory.h"
#include "platform/core/mem_file.h"
#include "storage/db/bulk_add.h"
#include "storage/db/db_database.h"
#include "storage/db/db_record.h"
#include "storage/db/db_record_generator.h"
#include "storage/db/workform.h"

namespace {

long g_records = 10000;
long g_previewRecords = 100000;
CBibliographySettings g_settings;
CFixedTextMeasurer g_measurer;

// A database of n generated records with the reference list's sort built.
struct BenchDatabase : bench::BibliographyDatabase {
    BenchDatabase(const CString& path, long n) : BibliographyDatabase(path, n, g_settings.m_refList.m_nOrder) {}
};

BenchDatabase* g_small = nullptr;
BenchDatabase* g_large = nullptr;

// The whole bibliography of the database into writer; the entries made.
int RunJob(BenchDatabase& base, COutputWriter& writer) {
    CBibliographyJob job(&writer);
    if (!job.Open(*base.document, base.db.GetAllRecords(), g_settings, &g_measurer)) return 0;
    job.Begin();
    while (job.Next()) {
    }
    job.End();
    return job.GetDoneCount();
}

void BM_Job(benchmark::State& state, int kind) {
    std::size_t bytes = 0;
    for (auto _ : state) {
        CMemFile file;
        std::unique_ptr<CFileOutputWriter> writer = CreateFileWriter(kind);
        writer->AttachFile(&file);
        RunJob(*g_small, *writer);
        bytes = file.GetBytes().size();
    }
    state.counters["records/s"] =
        benchmark::Counter(static_cast<double>(g_records), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["bytes"] = static_cast<double>(bytes);
}

void BM_FirstPreviewPage(benchmark::State& state) {
    int formatted = 0;
    for (auto _ : state) {
        CPageWriter writer;
        CBibliographyJob job(&writer);
        job.Open(*g_large->document, g_large->db.GetAllRecords(), g_settings, &g_measurer);
        writer.BeginPrinting(g_measurer, VirtualDefaultPrinter());
        CBibliographyPageFeed feed(job);
        writer.SetFeed(&feed);
        job.Begin();
        writer.MakePageFinal(1);
        formatted = job.GetDoneCount();
        job.End();
        writer.EndPrinting();
    }
    state.counters["records formatted"] = formatted;
}

// Our RTF records per second over the bibliography, about two seconds.
double OurRtfRate() {
    long formatted = 0;
    const auto start = std::chrono::steady_clock::now();
    double seconds = 0;
    while (seconds < 2.0) {
        CMemFile file;
        std::unique_ptr<CFileOutputWriter> writer = CreateFileWriter(kWordProcessorMicrosoftWord);
        writer->AttachFile(&file);
        formatted += RunJob(*g_small, *writer);
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    return static_cast<double>(formatted) / seconds;
}

// citeproc's records per second in RTF on the same records; 0 when Node or
// the package is missing.
double CiteprocRtfRate(const CString& folder) {
    const CString json = folder + "/refs.json";
    const std::vector<std::unique_ptr<DBRecord>> records = bench::MakeGeneratedRecords(g_records);
    bench::WriteCslJson(json, records, records.size());
    const std::string command = "node '" + std::string(BX_BENCH_DIR) + "/citeproc/format.js' '" + json +
                                "' --format rtf 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return 0;
    std::array<char, 512> line{};
    double rate = 0;
    while (std::fgets(line.data(), static_cast<int>(line.size()), pipe) != nullptr) {
        if (std::sscanf(line.data(), "citeproc %lf records/s", &rate) != 1) std::fputs(line.data(), stderr);
    }
    pclose(pipe);
    return rate;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<char*> args;
    if (!bench::TakeCountOptions(argc, argv, {{"--records", &g_records}, {"--preview-records", &g_previewRecords}},
                                 args))
        return 2;
    CString stylePath;
    if (!bench::LoadBenchStyle("bibliography_bench", stylePath, g_settings.m_refList)) return 2;
    g_settings.m_strStylePath = stylePath;

    bench::RunFolder folder("bibliography_bench");
    if (!folder.IsMade()) return 2;
    const std::string date = bench::UtcNow("%Y-%m-%d %H:%M UTC");
    std::printf("bibliography_bench: Bibrex %s | %s | build %s | style %s\n", BX_VERSION, date.c_str(),
                BX_BUILD_TYPE, stylePath.c_str());
    bench::WarnIfNotOptimised();
    int rc = 0;
    {
        BenchDatabase small(folder.GetPath() + "/small.bdt", g_records);
        BenchDatabase large(folder.GetPath() + "/large.bdt", g_previewRecords);
        g_small = &small;
        g_large = &large;
        const std::string n = "/" + std::to_string(g_records);
        benchmark::RegisterBenchmark(("bibliography/rtf" + n).c_str(), BM_Job, kWordProcessorMicrosoftWord)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark(("bibliography/html" + n).c_str(), BM_Job, kWordProcessorHtml)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark(("bibliography/text" + n).c_str(), BM_Job, kWordProcessorText)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark(("bibliography/first-page/" + std::to_string(g_previewRecords)).c_str(),
                                     BM_FirstPreviewPage)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        int count = static_cast<int>(args.size());
        benchmark::Initialize(&count, args.data());
        benchmark::RunSpecifiedBenchmarks();

        const double ours = OurRtfRate();
        const double theirs = CiteprocRtfRate(folder.GetPath());
        std::printf("bibrex:   %.0f records/s (RTF, %ld records)\n", ours, g_records);
        if (theirs <= 0) {
            std::printf("citeproc: not run (node or bench/citeproc/node_modules missing)\n");
            rc = 1;
        } else {
            std::printf("citeproc: %.0f records/s (RTF)\n", theirs);
            std::printf("ratio: %.1f\n", ours / theirs);
        }
        g_small = g_large = nullptr;
    }
    return rc;
}

// The subject bibliography over databases of generated records
// (bench/bibliography_bench_db.h: seed 42, 10,000 and 100,000 records by
// default) by the shipped "Author-Date.bos", every term selected, the
// reference list under each term (the default subject settings):
//
//   subject_bench [--records=N] [--large-records=M] [benchmark flags]
//       subject/index/N         the term index over the authors (fields 1,
//                               7, 16, 30, one term per name) and keywords
//                               (45) of every record: records/s, terms
//       subject/first-page/N    a preview's first page on an index built
//                               before (open the job, begin printing, page
//                               1 final) on the page writer, fixed metrics
//       subject/rtf/N           the whole subject bibliography into RTF in
//                               a CMemFile: references/s, bytes
//   each for N and M. The reference list's sort is built before timing.
//
// Goals: the index of 10,000 records under 1 s and linear in the records
// (the records/s of both sizes alike); the first preview page under 0.3 s.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/path_parts.h"
#include "bench/bench_common.h"
#include "bench/bibliography_bench_db.h"
#include "bibliography/bibliography_job.h"
#include "bibliography/bibliography_settings.h"
#include "bibliography/subject_index.h"
#include "bibliography/subject_job.h"
#include "formatting/output_style_doc.h"
#include "framework/file_document.h"
#include "output/page_writer.h"
#include "output/printer_geometry.h"
#include "output/rtf_writer.h"
#include "output/text_measurer.h"
#include "platform/core/mem_file.h"
#include "storage/db/workform.h"

namespace {

long g_records = 10000;
long g_largeRecords = 100000;
CSubjectBibliographySettings g_settings;
CFixedTextMeasurer g_measurer;

CSubjectFieldChoice AuthorsAndKeywords() {
    CSubjectFieldChoice choice;
    for (int field : {1, 7, 16, 30, 45}) choice.fields.Add(CSubjectFieldChoice::FieldBit(field));
    return choice;
}

// A database with its term index built and every term selected.
struct SubjectBase {
    SubjectBase(const CString& path, long n) : base(path, n, g_settings.m_refList.m_nOrder), records(n) {
        index = BuildSubjectTermIndex(base.db, base.db.GetAllRecords(), AuthorsAndKeywords());
        if (index)
            for (LONG t = 0; t < index->GetTermCount(); ++t) selection.Add(static_cast<int>(t));
    }
    bench::BibliographyDatabase base;
    long records;
    std::unique_ptr<CSubjectTermIndex> index;
    DBRecordSet selection;
};

void BM_Index(benchmark::State& state, SubjectBase* subject) {
    LONG terms = 0;
    for (auto _ : state) {
        std::unique_ptr<CSubjectTermIndex> index =
            BuildSubjectTermIndex(subject->base.db, subject->base.db.GetAllRecords(), AuthorsAndKeywords());
        terms = index ? index->GetTermCount() : -1;
    }
    state.counters["records/s"] =
        benchmark::Counter(static_cast<double>(subject->records), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["terms"] = static_cast<double>(terms);
}

void BM_FirstPage(benchmark::State& state, SubjectBase* subject) {
    int terms = 0;
    for (auto _ : state) {
        CPageWriter writer;
        CSubjectBibliographyJob job(&writer);
        job.Open(*subject->base.document, *subject->index, subject->selection, g_settings, &g_measurer);
        writer.BeginPrinting(g_measurer, VirtualDefaultPrinter());
        CBibliographyPageFeed feed(job);
        writer.SetFeed(&feed);
        job.Begin();
        writer.MakePageFinal(1);
        terms = job.GetBuilder()->GetTermsWritten();
        job.End();
        writer.EndPrinting();
    }
    state.counters["terms begun"] = terms;
}

void BM_Rtf(benchmark::State& state, SubjectBase* subject) {
    int references = 0;
    std::size_t bytes = 0;
    for (auto _ : state) {
        CMemFile file;
        CRTFWriter writer(0);
        writer.AttachFile(&file);
        CSubjectBibliographyJob job(&writer);
        job.Open(*subject->base.document, *subject->index, subject->selection, g_settings, &g_measurer);
        job.Begin();
        while (job.Next()) {
        }
        job.End();
        references = job.GetBuilder()->GetReferencesWritten();
        bytes = file.GetBytes().size();
    }
    state.counters["references/s"] =
        benchmark::Counter(static_cast<double>(references), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["references"] = references;
    state.counters["bytes"] = static_cast<double>(bytes);
}

void Register(SubjectBase& subject) {
    const std::string n = "/" + std::to_string(subject.records);
    benchmark::RegisterBenchmark(("subject/index" + n).c_str(), BM_Index, &subject)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark(("subject/first-page" + n).c_str(), BM_FirstPage, &subject)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark(("subject/rtf" + n).c_str(), BM_Rtf, &subject)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(1);
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<char*> args;
    if (!bench::TakeCountOptions(argc, argv, {{"--records", &g_records}, {"--large-records", &g_largeRecords}},
                                 args))
        return 2;
    CString stylePath;
    if (!bench::LoadBenchStyle("subject_bench", stylePath, g_settings.m_refList)) return 2;
    g_settings.m_strStylePath = stylePath;

    bench::RunFolder folder("subject_bench");
    if (!folder.IsMade()) return 2;
    const std::string date = bench::UtcNow("%Y-%m-%d %H:%M UTC");
    std::printf("subject_bench: Bibrex %s | %s | build %s | style %s\n", BX_VERSION, date.c_str(), BX_BUILD_TYPE,
                stylePath.c_str());
    bench::WarnIfNotOptimised();
    SubjectBase small(folder.GetPath() + "/small.bdt", g_records);
    SubjectBase large(folder.GetPath() + "/large.bdt", g_largeRecords);
    if (!small.index || !large.index) {
        std::fprintf(stderr, "subject_bench: the term index was not built\n");
        return 2;
    }
    Register(small);
    Register(large);
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}

// The citing run (citations/citing_run.h) over a database of 10,000
// generated records (storage/db/db_record_generator.h, seed 42, the records
// of format_bench) by the shipped "Author-Date.bos", plain-text kind:
//
//   citing_bench [--records=N] [benchmark flags]
//       citing/text/1000, citing/text/10000   a document of that many
//           citations (groups of 1-4 citations; every fifth citation names a
//           record cited before), reference list and in-text citations,
//           settings as an add-in makes them (reference list order 2)
//   then the same documents through bench/citeproc/citing.js (npm
//   "citeproc" with our author-date CSL style and en-US locale:
//   rebuildProcessorState with every citation, then makeBibliography, on
//   CSL-JSON of the same records; timed inside Node), and a closing table
//   with both times and their ratio, or a line saying citeproc was skipped.
//
// Goals: at least citeproc's speed at both sizes; 10,000 citations under 2 s.

#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "base/path_parts.h"
#include "bench/bench_common.h"
#include "bench/csl_json.h"
#include "bench/generated_records.h"
#include "bibliography/bibliography_settings.h"
#include "citations/citation_item.h"
#include "citations/citing_run.h"
#include "formatting/output_style_doc.h"
#include "framework/document_ptr.h"
#include "framework/file_document.h"
#include "framework/open_files.h"
#include "platform/core/file.h"
#include "records/db_document.h"
#include "records/stored_settings.h"
#include "storage/db/bulk_add.h"
#include "storage/db/db_database.h"
#include "storage/db/db_record.h"
#include "storage/db/db_record_generator.h"
#include "storage/db/workform.h"
#include "storage/value/styled_string_array.h"

namespace {

long g_records = 10000;
DBDocument* g_document = nullptr;
CCitationSettings g_settings;
std::vector<LONG> g_ids;  // record id of record number i + 1

// The database of n generated records, record numbers 1..n.
void MakeDatabase(const CString& path, long n) {
    DBDatabase db;
    db.SetPathName(path);
    db.Create();
    db.Open(CFile::modeReadWrite | CFile::shareExclusive);
    bench::AddGeneratedRecords(db, n);
    db.Close();
}

// A document of n citations as groups of record numbers (from 1): groups of
// 1-4, every fifth citation a record cited before.
std::vector<std::vector<long>> MakeDocument(long n) {
    std::mt19937 random(7);
    std::vector<std::vector<long>> groups;
    std::vector<long> cited;
    long made = 0;
    while (made < n) {
        const long size = std::min<long>(1 + static_cast<long>(random() % 4), n - made);
        std::vector<long> group;
        for (long k = 0; k < size; ++k, ++made) {
            long number = 0;
            if (made % 5 == 4 && !cited.empty())
                number = cited[random() % cited.size()];
            else
                number = 1 + static_cast<long>(random() % static_cast<unsigned long>(g_records));
            cited.push_back(number);
            group.push_back(number);
        }
        groups.push_back(std::move(group));
    }
    return groups;
}

CCitationItemArray Citations(const std::vector<std::vector<long>>& groups) {
    CCitationItemArray citations;
    for (const auto& group : groups)
        for (std::size_t k = 0; k < group.size(); ++k)
            citations.emplace_back(g_document, g_ids[static_cast<std::size_t>(group[k] - 1)], 0, k > 0 ? TRUE : FALSE,
                                   CCitationOptions());
    return citations;
}

// One run; the reference list's file removed.
void RunOnce(const CCitationItemArray& document) {
    CCitationItemArray citations = document;
    CStyledStringArray formatted;
    CString list;
    GenerateCitationOutput(citations, g_settings, kCitationOutputText, formatted, list);
    CFile::Remove(list);
}

void BM_Citing(benchmark::State& state, long n) {
    const CCitationItemArray document = Citations(MakeDocument(n));
    for (auto _ : state) RunOnce(document);
    state.counters["citations/s"] =
        benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate);
}

// Our milliseconds per run over about two seconds (at least one run).
double OurMilliseconds(long n) {
    const CCitationItemArray document = Citations(MakeDocument(n));
    RunOnce(document);
    int runs = 0;
    const auto start = std::chrono::steady_clock::now();
    double ms = 0;
    while (runs == 0 || ms < 2000) {
        RunOnce(document);
        ++runs;
        ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }
    return ms / runs;
}

// citeproc's milliseconds per run of the same document; 0 when Node or the
// package is missing or the run fails.
double CiteprocMilliseconds(const CString& folder, long n) {
    const CString refs = folder + "/refs.json";
    const CString cites = folder + "/citations.json";
    {
        std::ofstream out(cites, std::ios::binary);
        out << "[";
        bool firstGroup = true;
        for (const auto& group : MakeDocument(n)) {
            out << (firstGroup ? "" : ",") << "[";
            for (std::size_t k = 0; k < group.size(); ++k) out << (k ? "," : "") << "\"r" << group[k] << "\"";
            out << "]";
            firstGroup = false;
        }
        out << "]\n";
    }
    const std::vector<std::unique_ptr<DBRecord>> records = bench::MakeGeneratedRecords(g_records);
    bench::WriteCslJson(refs, records, records.size());
    const std::string command =
        "node '" + std::string(BX_BENCH_DIR) + "/citeproc/citing.js' '" + refs + "' '" + cites + "' 2>&1";
    double ms = 0;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        std::array<char, 512> line{};
        while (std::fgets(line.data(), static_cast<int>(line.size()), pipe) != nullptr)
            if (std::sscanf(line.data(), "citeproc %lf ms per run", &ms) != 1) std::fputs(line.data(), stderr);
        if (pclose(pipe) != 0) ms = 0;
    }
    CFile::Remove(refs);
    CFile::Remove(cites);
    return ms;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<char*> args;
    if (!bench::TakeCountOptions(argc, argv, {{"--records", &g_records}}, args)) return 2;
    GetWorkformList().LoadFolder(GetProgramFolder() + kProgramWorkformFolder);
    const CString stylePath = GetProgramFolder() + "Styles/Author-Date.bos";

    bench::RunFolder folder("citing_bench");
    if (!folder.IsMade()) return 2;
    const CString dbPath = folder.GetPath() + "/cited.bdt";
    MakeDatabase(dbPath, g_records);

    int rc = 0;
    {
        CBibrexApp app;
        app.InitDocManager();
        CAppTemplateClasses classes;
        classes.database = RUNTIME_CLASS(DBDocument);
        classes.outputStyle = RUNTIME_CLASS(COutputStyleDoc);
        app.RegisterDocTemplates(classes);
        CDocumentPtr database(app.OpenDatabase(dbPath, kOpenNoWindow | kOpenReadOnly));
        CDocumentPtr styleRef(app.OpenOutputStyle(stylePath, kOpenNoWindow | kOpenReadOnly));
        g_document = database.As<DBDocument>();
        auto* style = styleRef.As<COutputStyleDoc>();
        if (g_document == nullptr || style == nullptr) {
            std::fprintf(stderr, "citing_bench: cannot open %s or %s\n", dbPath.c_str(), stylePath.c_str());
            return 2;
        }
        // Record numbers 1..n to their ids.
        const DBRecordSet& all = g_document->GetDatabase().GetAllRecords();
        g_ids.assign(static_cast<std::size_t>(g_records), -1);
        for (int id = all.GetNext(-1); id != -1; id = all.GetNext(id)) {
            DBRecord record;
            record.m_bAutoDelete = false;
            g_document->GetDatabase().LoadRecord(record, id);
            const long number = record.GetRecordNumber();
            if (number >= 1 && number <= g_records) g_ids[static_cast<std::size_t>(number - 1)] = id;
        }
        g_settings.m_strStylePath = stylePath;
        const CStyleLayout layout = LayoutOfStyle(*style);
        g_settings.m_refList = layout.refList;
        g_settings.m_refList.m_nOrder = 2;
        g_settings.m_citation = layout.citation;

        const std::string date = bench::UtcNow("%Y-%m-%d %H:%M UTC");
        std::printf("citing_bench: Bibrex %s | %s | build %s | %ld records | style %s\n", BX_VERSION, date.c_str(),
                    BX_BUILD_TYPE, g_records, stylePath.c_str());
        bench::WarnIfNotOptimised();
        const long sizes[] = {1000, 10000};
        for (long n : sizes)
            benchmark::RegisterBenchmark(("citing/text/" + std::to_string(n)).c_str(), BM_Citing, n)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
        int count = static_cast<int>(args.size());
        benchmark::Initialize(&count, args.data());
        benchmark::RunSpecifiedBenchmarks();

        std::printf("\n  %-10s %12s %12s %8s\n", "citations", "bibrex ms", "citeproc ms", "ratio");
        for (long n : sizes) {
            const double ours = OurMilliseconds(n);
            const double theirs = CiteprocMilliseconds(folder.GetPath(), n);
            if (theirs <= 0) {
                std::printf("  %-10ld %12.1f %12s %8s\n", n, ours, "skipped", "-");
                rc = 1;
            } else {
                std::printf("  %-10ld %12.1f %12.1f %7.1fx\n", n, ours, theirs, theirs / ours);
            }
        }
        if (rc != 0) std::printf("citeproc: skipped (node or bench/citeproc/node_modules missing)\n");
        std::printf("goals: at least citeproc's speed at both sizes; 10000 citations under 2000 ms\n");
        g_document = nullptr;
    }
    CFile::Remove(dbPath);
    try {
        CFile::Remove(dbPath.substr(0, dbPath.size() - 4) + ".bdx");
    } catch (const CException&) {
    }
    return rc;
}

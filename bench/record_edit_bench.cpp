// The record editor on a large database: what a user waits for when opening
// a record in the editor and stepping through a list with Next. The editor
// is the real form (records/ui/record_edit_window.h: one styled-text control
// per field, laid out) of a RecordEditView, on the offscreen platform.
//
//   record_edit_bench [--records=N] [--steps=N] [benchmark flags]
//
// Workloads (each sample is one action; the table gives the median, the
// 95th percentile and the worst sample):
//   open_big     load a record with all 45 fields filled and a 20 KB
//                abstract into a fresh form (controls made, filled, laid out)
//   next         Next from the first record of the all-records list in
//                slot 1 (Author/Title/Date), --steps times (default 1,000):
//                the record found by the sort cursor, the old one let go,
//                the new one loaded and laid out
// Goals: open_big under 100 ms; next under 100 ms at the 95th percentile.
//
// The database (--records, default 100,000 generated records without
// abstracts, every index kept) is made first as one bulk transaction.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_common.h"
#include "base/option_settings.h"
#include "framework/document_ptr.h"
#include "framework/open_files.h"
#include "platform/core/report.h"
#include "platform/core/utf8.h"
#include "records/db_document.h"
#include "records/record_edit_view.h"
#include "records/ui/record_edit_window.h"
#include "resources/commands.h"
#include "storage/db/bulk_add.h"
#include "storage/db/db_database.h"
#include "storage/db/db_record.h"
#include "storage/db/db_record_generator.h"
#include "storage/db/workform.h"

namespace {

long g_records = 100000;
long g_steps = 1000;
DBDocument* g_doc = nullptr;
std::map<std::string, std::vector<double>> g_samples;
std::vector<std::string> g_order;
using Clock = std::chrono::steady_clock;

using bench::Time;

void Note(const std::string& name, double ms) {
    bench::NoteSample(g_samples, g_order, name, ms);
}

// An editor without a frame: the view reuses itself as its frame.
struct Editor : IRecordEditFrame {
    RecordEditView view;
    std::unique_ptr<RecordEditWindow> form;
    Editor() {
        form = std::make_unique<RecordEditWindow>(view, *this, nullptr);
        form->resize(760, 620);
        view.SetForm(form.get());
    }
    ~Editor() {
        if (view.GetDocument() != nullptr)
            view.GetDocument()->RemoveView(&view);
    }
    CView* GetActiveRecordView() override { return &view; }
};

LONG g_bigId = -1;

void BM_OpenBig(benchmark::State& state) {
    for (auto _ : state) {
        DBRecord* record = g_doc->OpenRecord(g_bigId, FALSE);
        const DBRecordReference hold(record);
        Editor editor;
        record->AddView(&editor.view);
        const double ms = Time([&] { editor.view.OnInitialUpdate(); });
        Note("open_big", ms);
        state.SetIterationTime(ms / 1000.0);
        record->RemoveView(&editor.view);
    }
}

void BM_Next(benchmark::State& state) {
    for (auto _ : state) {
        const DBRecordSet& all = g_doc->GetDatabase().GetAllRecords();
        const LONG first = FindNavigationRecord(*g_doc, 1, all, -1, RecordMove::First, false);
        DBRecord* record = g_doc->OpenRecord(first, FALSE);
        Editor editor;
        record->AddView(&editor.view);
        editor.view.SetNavigation(all, 0);
        editor.view.OnInitialUpdate();
        double total = 0;
        for (long i = 0; i < g_steps; ++i) {
            const double ms = Time([&] { editor.view.OnCommand(cmd::ID_RECORD_NEXT); });
            Note("next", ms);
            total += ms;
        }
        state.SetIterationTime(total / 1000.0);
        if (CDocument* doc = editor.view.GetDocument()) {
            doc->RemoveView(&editor.view);
            if (auto* r = dynamic_cast<DBRecord*>(doc))
                r->OnCloseDocument();
        }
    }
}

void PrintTable() {
    bench::PrintSampleTable(g_order, g_samples, {}, 100, 10);
}

void Build(const CString& path) {
    {
        DBDatabase fresh;
        fresh.SetPathName(path);
        fresh.Create();
    }
    DBDatabase db;
    db.SetPathName(path);
    CFileException error;
    if (!db.Open(CFile::modeReadWrite | CFile::shareExclusive, &error))
        throw error;
    DBRecordGenerator generator(11, DBGeneratorPools{0, 0, 0, false});
    DBBulkAdd adder(db);
    adder.Begin();
    for (long i = 0; i < g_records; ++i) {
        DBRecord record;
        record.m_bAutoDelete = false;
        record.SetDatabase(&db);
        if (!record.InitNew())
            throw CUserException();
        generator.Fill(record);
        adder.Add(record);
    }
    adder.Commit();
    // The big record: every field filled, a 20 KB abstract.
    DBRecord big;
    big.m_bAutoDelete = false;
    big.SetDatabase(&db);
    big.SetWorkformID(0);
    for (int n = 1; n <= kRecordFieldCount; ++n)
        big.SetField(n, CStyledString("Field " + std::to_string(n) + " of the big record, some words of text"));
    CString abstract;
    while (abstract.size() < 20 * 1024) abstract += "An abstract sentence of ordinary words, repeated to length. ";
    big.SetField(43, CStyledString(abstract));
    big.SetRecordNumber(db.GetNextRecordNumber());
    g_bigId = db.GetFreeRecordNumber();
    db.AddRecord(big, g_bigId);
    db.Commit();
    db.Close();
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<char*> rest;
    if (!bench::TakeCountOptions(argc, argv, {{"--records", &g_records}, {"--steps", &g_steps}}, rest))
        return 2;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int qargc = 1;
    QApplication qapp(qargc, argv);
    int n = static_cast<int>(rest.size());
    const std::string date = bench::UtcNow("%Y-%m-%d %H:%M UTC");
    std::printf("record_edit_bench: Bibrex %s | %s | build %s | %ld records | %ld steps\n", BX_VERSION, date.c_str(),
                BX_BUILD_TYPE, g_records, g_steps);
    bench::WarnIfNotOptimised();
    bench::RunFolder folder("bxedit");
    if (!folder.IsMade())
        return 2;
    const CString path = folder.GetPath() + "/edit.bdt";
    ResetOptionSettings();
    // The standard workforms, as the program loads them.
    GetWorkformList().RemoveAll();
    {
        CWorkformDefinition def;
        def.title = "Journal, Article";
        def.number = 0;
        def.names = StandardFieldNames();
        for (int f : {1, 2, 3, 4, 10, 20, 22, 24, 25, 38, 39, 40, 42, 43, 44, 45}) def.fields.Add(f);
        GetWorkformList().UpdateFromDefinition(def);
    }
    const auto t0 = Clock::now();
    try {
        Build(path);
    } catch (const CException& e) {
        std::fprintf(stderr, "the database could not be made: %s\n", ToUtf8(GetReportText(e)).c_str());
        return 2;
    }
    std::printf("generated in %.1f s\n", std::chrono::duration<double>(Clock::now() - t0).count());
    {
        CBibrexApp app;
        app.InitDocManager();
        CAppTemplateClasses classes;
        classes.database = RUNTIME_CLASS(DBDocument);
        app.RegisterDocTemplates(classes);
        CDocumentPtr held(app.OpenDatabase(path, kOpenNoWindow));
        g_doc = dynamic_cast<DBDocument*>(held.Get());
        if (g_doc == nullptr || !g_doc->BuildSort(1)) {
            std::fprintf(stderr, "the database could not be opened and sorted\n");
            return 2;
        }
        g_doc->SetCurrentSort(1);
        auto reg = [](const char* name, void (*fn)(benchmark::State&), int iterations) {
            benchmark::RegisterBenchmark(name, fn)->Iterations(iterations)->UseManualTime()->Unit(
                benchmark::kMillisecond);
        };
        reg("open_big", BM_OpenBig, 20);
        reg("next_x_steps", BM_Next, 1);
        benchmark::Initialize(&n, rest.data());
        benchmark::RunSpecifiedBenchmarks();
        PrintTable();
        g_doc = nullptr;
        held = CDocumentPtr();
        app.CloseAllDocuments(FALSE);
    }
    for (const char* f : {"/edit.bdt", "/edit.bdx"}) std::remove((folder.GetPath() + f).c_str());
    return 0;
}

// bxdb bib DB STYLE [--format rtf|rtf-wp|rtf-wp6|html|text|pages] [--out FILE]
//          [--records all|marked|ID,...] [--descending] [--cancel-at N]
//
// A bibliography of the database (opened read-only) by the bibliography
// job, as a save writes it: STYLE is read as the preview's style combo
// reads its text (a name below the Styles folder beside bxdb, ".bos" added;
// an absolute path as it is); the settings are the defaults with the
// style's reference-list layout (descending with --descending). The sort is
// built first and timed on its own. Formats: the five kinds of saved
// bibliography (default rtf), or pages: composed with fixed metrics on the
// virtual Letter printer (the page count is printed; nothing is written).
// With FILE the bibliography is saved as the program saves it (RTF with
// page numbers; --cancel-at N presses Cancel after the N-th entry).
// Records: all (default), the marked set, or the listed record ids.
//
// Prints "sort: N ms", "format: N ms" (for pages also "pages: N"), last
// "entries: N" (the records formatted). The bytes go to FILE, else to
// stdout before the figures. Errors: "error: TEXT", exit 2.

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>

#include "base/path_parts.h"
#include "bibliography/bibliography_job.h"
#include "bibliography/bibliography_save.h"
#include "bibliography/bibliography_settings.h"
#include "bibliography/database_bibliography_document.h"
#include "formatting/output_style_doc.h"
#include "framework/file_document.h"
#include "framework/file_locations_display.h"
#include "interchange/list_doc.h"
#include "output/page_writer.h"
#include "output/printer_geometry.h"
#include "output/rtf_writer.h"
#include "output/text_measurer.h"
#include "output/writer_factory.h"
#include "platform/core/exceptions.h"
#include "platform/core/mem_file.h"
#include "platform/core/ui_services.h"
#include "storage/db/db_database.h"
#include "tools/bxdb/bib_document.h"
#include "tools/bxdb/db_commands.h"
#include "tools/bxdb/print_messages.h"

namespace bxdb {

namespace {

// A progress window that answers Cancel once the position passes cancelAt
// (-1: never); the save steps to k + 1 after its k-th entry.
class CancellingProgress : public IProgressFactory, public IProgress {
public:
    explicit CancellingProgress(int cancelAt) : m_cancelAt(cancelAt) {}
    std::unique_ptr<IProgress> Create() override { return std::make_unique<Forward>(*this); }
    void Begin(const CString&, long) override {}
    void SetText(const CString&) override {}
    void SetTotal(long) override {}
    bool Step(long pos) override { return m_cancelAt < 0 || pos <= m_cancelAt; }
    void End() override {}

private:
    struct Forward : IProgress {
        explicit Forward(IProgress& to) : target(to) {}
        void Begin(const CString& c, long t) override { target.Begin(c, t); }
        void SetText(const CString& t) override { target.SetText(t); }
        void SetTotal(long t) override { target.SetTotal(t); }
        bool Step(long pos) override { return target.Step(pos); }
        void End() override { target.End(); }
        IProgress& target;
    };
    int m_cancelAt;
};

long long MillisecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int BibCommand(const Args& args, std::ostream& out, std::ostream& err) {
    std::vector<std::string> positional;
    std::string format = "rtf", outPath, records = "all";
    bool descending = false;
    int cancelAt = -1;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--format" && i + 1 < args.size()) {
            format = args[++i];
        } else if (args[i] == "--out" && i + 1 < args.size()) {
            outPath = args[++i];
        } else if (args[i] == "--records" && i + 1 < args.size()) {
            records = args[++i];
        } else if (args[i] == "--cancel-at" && i + 1 < args.size()) {
            cancelAt = std::atoi(args[++i].c_str());
        } else if (args[i] == "--descending") {
            descending = true;
        } else {
            positional.push_back(args[i]);
        }
    }
    std::map<std::string, int> kinds = SavedBibliographyKinds();
    kinds["pages"] = -1;
    if (positional.size() != 2 || kinds.count(format) == 0) {
        err << "usage: bxdb bib DB STYLE [--format rtf|rtf-wp|rtf-wp6|html|text|pages] [--out FILE]"
               " [--records all|marked|ID,...] [--descending]\n";
        return 2;
    }
    std::unique_ptr<DBDatabase> db = OpenDatabaseForReading(positional[0], err);
    if (!db) return 2;
    PrintMessages messages(err);

    DBRecordSet set;
    if (records == "all") {
        set = db->GetAllRecords();
    } else if (records == "marked") {
        set = db->GetMarkedRecords();
    } else {
        std::stringstream list(records);
        for (std::string item; std::getline(list, item, ',');) {
            try {
                set.Add(std::stoi(item));
            } catch (const std::exception&) {
                return Error(err, "not a record id: " + item);
            }
        }
    }

    CBibliographySettings settings;
    const std::string styleError = ReadCommandLineStyle(positional[1], settings, messages);
    if (!styleError.empty()) return Error(err, styleError);
    if (descending) settings.m_refList.m_bAscending = 0;

    ToolBibliographyDocument document(*db);
    CFixedTextMeasurer measurer;
    std::string bytes;
    int entries = 0;
    int pages = 0;
    try {
        const auto sortStart = std::chrono::steady_clock::now();
        if (!document.BuildSort(settings.m_refList.m_nOrder)) return Error(err, "the sort was not built");
        const long long sortMs = MillisecondsSince(sortStart);

        const auto formatStart = std::chrono::steady_clock::now();
        if (format == "pages") {
            CPageWriter writer;
            CBibliographyJob job(&writer);
            if (!job.Open(document, set, settings, &measurer)) return Error(err, "the job did not open");
            writer.BeginPrinting(measurer, VirtualDefaultPrinter());
            CBibliographyPageFeed feed(job);
            writer.SetFeed(&feed);
            job.Begin();
            for (int n = 1; !writer.IsComplete() || n <= writer.PageCount(); ++n) writer.MakePageFinal(n);
            job.End();
            pages = writer.PageCount();
            entries = job.GetDoneCount() - job.GetIterator()->GetFailedCount();
            writer.EndPrinting();
        } else if (!outPath.empty()) {
            // As a save writes it, Cancel included.
            std::unique_ptr<CFileOutputWriter> writer = CreateFileWriter(kinds.at(format));
            writer->OpenFile(outPath.c_str());
            CancellingProgress progress(cancelAt);
            IProgressFactory* previous = ui::SetProgress(&progress);
            const SaveResult result = SaveBibliography(document, set, settings, std::move(writer), outPath, &measurer,
                                                       &entries);
            ui::SetProgress(previous);
            if (result == SaveResult::kFailed || result == SaveResult::kNotOpened)
                return Error(err, messages.last.empty() ? "the bibliography was not saved" : ToUtf8(messages.last));
        } else {
            CMemFile file;
            std::unique_ptr<CFileOutputWriter> writer = CreateFileWriter(kinds.at(format));
            if (auto* rtf = dynamic_cast<CRTFWriter*>(writer.get())) rtf->pageNumbersWanted = TRUE;
            writer->AttachFile(&file);
            CBibliographyJob job(writer.get());
            if (!job.Open(document, set, settings, &measurer)) return Error(err, "the job did not open");
            job.Begin();
            while (job.Next()) {
            }
            job.End();
            entries = job.GetDoneCount() - job.GetIterator()->GetFailedCount();
            bytes.assign(file.GetBytes().begin(), file.GetBytes().end());
        }
        const long long formatMs = MillisecondsSince(formatStart);

        if (format != "pages" && outPath.empty()) out << bytes;
        out << "sort: " << sortMs << " ms\n";
        out << "format: " << formatMs << " ms\n";
        if (format == "pages") out << "pages: " << pages << "\n";
        out << "entries: " << entries << "\n";
    } catch (const CException& e) {
        return CommandError(err, e, messages);
    }
    db->Close();
    return 0;
}

}  // namespace bxdb

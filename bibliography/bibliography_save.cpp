#include "bibliography/bibliography_save.h"

#include <functional>

#include "bibliography/bibliography_job.h"
#include "bibliography/bibliography_settings.h"
#include "bibliography/subject_job.h"
#include "output/rtf_writer.h"
#include "output/writer_factory.h"
#include "platform/core/exceptions.h"
#include "platform/core/file.h"
#include "platform/core/mem_file.h"
#include "platform/core/report.h"
#include "platform/core/string_resource.h"
#include "platform/core/ui_services.h"

namespace {

// A progress window over count records, ended on every path.
class JobProgress {
public:
    JobProgress(UINT captionId, int count) : m_progress(ui::Progress().Create()) {
        m_progress->Begin(LoadStringResource(captionId), count);
    }
    ~JobProgress() { m_progress->End(); }
    JobProgress(const JobProgress&) = delete;
    JobProgress& operator=(const JobProgress&) = delete;
    bool Step(long pos) { return m_progress->Step(pos); }

private:
    std::unique_ptr<IProgress> m_progress;
};

// Begin, then Next until the walk ends or the progress reports Cancel.
// TRUE when the walk ran to its end.
BOOL RunJob(CBibliographyJob& job, JobProgress& progress) {
    BOOL complete = FALSE;
    if (job.Begin()) {
        progress.Step(1);
        for (;;) {
            if (!job.Next()) {
                complete = TRUE;
                break;
            }
            if (!progress.Step(job.GetDoneCount() + 1))
                break;
        }
    }
    job.End();
    return complete;
}

void RemoveQuietly(const CString& path) {
    try {
        CFile::Remove(path);
    } catch (const CException&) {
    }
}

// What the walk of one save did.
struct SaveWalk {
    bool opened = false;    // the job opened
    bool complete = false;  // the walk ran to its end
    bool begun = true;      // the writer's document was begun
    CString partialText;    // what a cancelled save tells the user
    std::unique_ptr<CBibliographySource> job;  // kept until the file is ended
};

// A save into writer (its file open at path) by walk: a walk that stopped
// early ends the body and the document over what it wrote and tells the
// user; any error removes the file and is shown. RTF carries page numbers.
SaveResult RunSave(std::unique_ptr<CFileOutputWriter> writer, const CString& path,
                   const std::function<SaveWalk(CFileOutputWriter&)>& run) {
    if (auto* rtf = dynamic_cast<CRTFWriter*>(writer.get()))
        rtf->pageNumbersWanted = TRUE;
    try {
        SaveWalk walk = run(*writer);
        if (!walk.opened)
            return SaveResult::kNotOpened;
        if (!walk.complete && walk.begun) {
            // The entries so far as a whole document.
            writer->EndBody();
            writer->EndDocument();
        }
        walk.job.reset();
        writer.reset();  // closes the file; a late write error throws here
        if (!walk.complete) {
            AfxMessageBox(walk.partialText, MB_ICONINFORMATION);
            return SaveResult::kCancelled;
        }
        return SaveResult::kSaved;
    } catch (const CException& e) {
        writer.reset();
        RemoveQuietly(path);
        ReportException(e);
        return SaveResult::kFailed;
    }
}

}  // namespace

CString FormatPartialSaveText(int done, int total) {
    return "The bibliography was cancelled: the file holds " + std::to_string(done) + " of " +
           std::to_string(total) + " records.";
}

SaveResult SaveBibliography(IBibliographyDocument& document, const DBRecordSet& records,
                            const CBibliographySettings& settings, std::unique_ptr<CFileOutputWriter> writer,
                            const CString& path, ITextMeasurer* measurer, int* doneCount) {
    return RunSave(std::move(writer), path, [&](CFileOutputWriter& into) {
        SaveWalk walk;
        auto job = std::make_unique<CBibliographyJob>(&into);
        if (!job->Open(document, records, settings, measurer))
            return walk;
        walk.opened = true;
        const int total = records.GetCount();
        {
            JobProgress progress(kCaptionSavingBibliography, total);
            walk.complete = RunJob(*job, progress) != FALSE;
        }
        const int done = job->GetDoneCount();
        if (doneCount != nullptr)
            *doneCount = done - job->GetIterator()->GetFailedCount();
        walk.partialText = FormatPartialSaveText(done, total);
        walk.job = std::move(job);
        return walk;
    });
}

std::unique_ptr<CFileOutputWriter> OpenWriterFromSaveDialog(SaveResult& result, CString& path) {
    std::unique_ptr<CFileOutputWriter> writer;
    try {
        writer = CreateWriterFromSaveDialog();
    } catch (const CException& e) {
        ReportException(e);
        result = SaveResult::kFailed;
        return nullptr;
    }
    if (writer == nullptr) {
        result = SaveResult::kCancelled;
        return nullptr;
    }
    path = writer->file != nullptr ? writer->file->GetFilePath() : CString();
    result = SaveResult::kSaved;
    return writer;
}

void DiscardSaveFile(std::unique_ptr<CFileOutputWriter> writer, const CString& path) {
    try {
        writer.reset();
    } catch (const CException&) {
        // The file goes anyway.
    }
    RemoveQuietly(path);
}

SaveResult SaveBibliographyWithDialog(IBibliographyDocument& document, const DBRecordSet& records,
                                      const CBibliographySettings& settings) {
    SaveResult result = SaveResult::kSaved;
    CString path;
    std::unique_ptr<CFileOutputWriter> writer = OpenWriterFromSaveDialog(result, path);
    if (writer == nullptr)
        return result;
    return SaveBibliography(document, records, settings, std::move(writer), path);
}

CString FormatPartialSubjectSaveText(int done, int total) {
    return "The subject bibliography was cancelled: the file holds " + std::to_string(done) + " of " +
           std::to_string(total) + " selected terms.";
}

SaveResult SaveSubjectBibliography(IBibliographyDocument& document, CSubjectTermIndex& index,
                                   const DBRecordSet& selection, const CSubjectBibliographySettings& settings,
                                   std::unique_ptr<CFileOutputWriter> writer, const CString& path,
                                   ITextMeasurer* measurer, int* doneCount) {
    return RunSave(std::move(writer), path, [&](CFileOutputWriter& into) {
        SaveWalk walk;
        auto job = std::make_unique<CSubjectBibliographyJob>(&into);
        if (!job->Open(document, index, selection, settings, measurer))
            return walk;
        walk.opened = true;
        const int total = selection.GetCount();
        CSubjectTermBuilder& terms = *job->GetBuilder();
        {
            // Terms passed include terms not selected: the bar may reach
            // its end before the walk does.
            JobProgress progress(kCaptionSavingSubjectBibliography, total);
            if (job->Begin()) {
                progress.Step(terms.GetPosition());
                for (;;) {
                    if (!job->Next()) {
                        walk.complete = true;
                        break;
                    }
                    if (!progress.Step(terms.GetPosition()))
                        break;
                }
            }
            job->End();
        }
        const int done = terms.GetTermsWritten();
        if (doneCount != nullptr)
            *doneCount = done;
        // A walk that never began wrote nothing to end.
        walk.begun = terms.GetState() != CSubjectTermBuilder::kNotStarted;
        walk.partialText = FormatPartialSubjectSaveText(done, total);
        walk.job = std::move(job);
        return walk;
    });
}

BOOL CopyFormattedRecords(IBibliographyDocument& document, const DBRecordSet& records,
                          const CBibliographySettings& settings, ITextMeasurer* measurer) {
    try {
        CMemFile file(4096);
        CRTFWriter writer(0);
        writer.AttachFile(&file);
        CBibliographyJob job(&writer);
        if (!job.Open(document, records, settings, measurer))
            return FALSE;
        {
            JobProgress progress(kCaptionCopyingToClipboard, records.GetCount());
            if (!RunJob(job, progress))
                return FALSE;  // the clipboard keeps what it held
        }
        CClipboardGuard clipboard;
        clipboard.Open();
        clipboard.Empty();
        clipboard.SetData(kRichTextFormat, file.GetBytes());
        clipboard.Close();
        return TRUE;
    } catch (const CUserException&) {
        return FALSE;  // a clipboard failure, already shown
    } catch (const CException& e) {
        ReportException(e);
        return FALSE;
    }
}

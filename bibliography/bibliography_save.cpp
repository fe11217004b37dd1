/*
 * Walks a bibliography job from Begin to End over an output writer, into a file or into memory for
 * the clipboard. The two save functions give RunSave a callback that opens their kind of job and
 * packs it with its counters and message text into a SaveJob; RunSave does the rest: the walk, the
 * count, the end of a cancelled document, closing and reporting. RunSave owns the writer and keeps
 * it alive longer than the job that writes into it. CopyFormattedRecords uses the walk directly,
 * because a cancelled copy is dropped and needs no ending.
 */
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

// Begin, then Next until the walk ends or the progress reports Cancel; the
// progress is stepped to position() after each entry. TRUE when the walk ran
// to its end.
BOOL RunJob(CBibliographySource& job, JobProgress& progress, const std::function<long()>& position) {
    // Also stays FALSE when Begin returns false, so callers treat that like a cancelled walk.
    BOOL complete = FALSE;
    if (job.Begin()) {
        // The progress stands at 1 before the first entry and at the done count plus 1 afterwards:
        // after 3 entries it shows 4.
        progress.Step(1);
        for (;;) {
            if (!job.Next()) {
                complete = TRUE;
                break;
            }
            // Cancel is looked at only after Next has returned, so it takes effect between
            // entries.
            if (!progress.Step(position()))
                break;
        }
    }
    // Reached from both ways out of the loop and when Begin returned false, but not when an
    // exception passes through.
    job.End();
    return complete;
}

BOOL RunJob(CBibliographyJob& job, JobProgress& progress) {
    return RunJob(job, progress, [&job] { return static_cast<long>(job.GetDoneCount() + 1); });
}

// What a save needs of its job, made on the writer.
struct SaveJob {
    // The position and done callbacks read counters through raw pointers taken from this job, so
    // they may be called only while it lives.
    std::unique_ptr<CBibliographySource> job;
    int total = 0;                     // entries the progress counts to
    std::function<long()> position;    // the progress position after an entry
    std::function<int()> done;         // entries in the file (for the message)
    CString (*partialText)(int done, int total) = nullptr;
    UINT caption = kCaptionSavingBibliography;  // of the progress window
};

// A file that cannot be removed raises no second error, so the caller can go on to report the
// first one.
void RemoveQuietly(const CString& path) {
    try {
        CFile::Remove(path);
    } catch (const CException&) {
    }
}

}  // namespace

CString FormatPartialSaveText(int done, int total) {
    return "The bibliography was cancelled: the file holds " + std::to_string(done) + " of " +
           std::to_string(total) + " records.";
}

namespace {

// The save of every job: opened (nullptr: not opened) on the writer, run
// under a progress window; a cancelled walk still ends body and document,
// a failure removes the file. doneCount receives the entries in the file.
SaveResult RunSave(const std::function<std::unique_ptr<SaveJob>(COutputWriter&)>& open,
                   std::unique_ptr<CFileOutputWriter> writer, const CString& path, int* doneCount) {
    // The cast gives null for other kinds of writer, which are left as they are. The flag is set
    // before open hands the writer to a job.
    if (auto* rtf = dynamic_cast<CRTFWriter*>(writer.get()))
        rtf->pageNumbersWanted = TRUE;
    try {
        std::unique_ptr<SaveJob> save = open(*writer);
        if (save == nullptr)
            return SaveResult::kNotOpened;
        BOOL complete = FALSE;
        {
            // The block closes the progress window before the message box can come up; an
            // exception closes it too, before the handler runs.
            JobProgress progress(save->caption, save->total);
            complete = RunJob(*save->job, progress, save->position);
        }
        // Read here because the callback goes through the job, which save.reset() destroys below.
        const int done = save->done();
        if (doneCount != nullptr)
            *doneCount = done;
        if (!complete) {
            // The entries so far as a whole document.
            writer->EndBody();
            writer->EndDocument();
        }
        const CString partial = save->partialText(done, save->total);
        // The job points at the writer, so it has to go first.
        save.reset();
        writer.reset();  // closes the file; a late write error throws here
        if (!complete) {
            AfxMessageBox(partial, MB_ICONINFORMATION);
            return SaveResult::kCancelled;
        }
        return SaveResult::kSaved;
    } catch (const CException& e) {
        // The file must be closed before it is removed, as Windows may refuse to delete an open
        // one. The job is already gone: save was local to the try block.
        writer.reset();
        RemoveQuietly(path);
        ReportException(e);
        return SaveResult::kFailed;
    }
}

}  // namespace

SaveResult SaveBibliography(IBibliographyDocument& document, const DBRecordSet& records,
                            const CBibliographySettings& settings, std::unique_ptr<CFileOutputWriter> writer,
                            const CString& path, ITextMeasurer* measurer, int* doneCount) {
    // Capturing by reference works because RunSave calls this before it returns and does not keep
    // it.
    return RunSave(
        [&](COutputWriter& out) -> std::unique_ptr<SaveJob> {
            auto job = std::make_unique<CBibliographyJob>(&out);
            if (!job->Open(document, records, settings, measurer))
                return nullptr;
            auto save = std::make_unique<SaveJob>();
            // Stays valid after the move below, which passes on ownership but leaves the job at
            // its address.
            CBibliographyJob* raw = job.get();
            save->total = records.GetCount();
            save->position = [raw] { return static_cast<long>(raw->GetDoneCount() + 1); };
            // Failed records are taken off here but still move the progress: 10 records gone
            // through with 2 failed give 8 for the message and doneCount, while the position is
            // 11.
            save->done = [raw] { return raw->GetDoneCount() - raw->GetIterator()->GetFailedCount(); };
            save->partialText = FormatPartialSaveText;
            save->job = std::move(job);
            return save;
        },
        std::move(writer), path, doneCount);
}

CString FormatPartialSubjectSaveText(int done, int total) {
    return "The subject bibliography was cancelled: the file holds " + std::to_string(done) + " of " +
           std::to_string(total) + " selected terms.";
}

SaveResult SaveSubjectBibliography(IBibliographyDocument& document, CSubjectTermIndex& index,
                                   const DBRecordSet& selection, const CSubjectBibliographySettings& settings,
                                   std::unique_ptr<CFileOutputWriter> writer, const CString& path,
                                   ITextMeasurer* measurer, CSubjectSaveCounts* counts) {
    // Filled by the done callback after the walk. Both counts stay 0 when the job does not open or
    // an exception comes before that.
    CSubjectSaveCounts done;
    const SaveResult result = RunSave(
        [&](COutputWriter& out) -> std::unique_ptr<SaveJob> {
            auto job = std::make_unique<CSubjectBibliographyJob>(&out);
            if (!job->Open(document, index, selection, settings, measurer))
                return nullptr;
            auto save = std::make_unique<SaveJob>();
            CSubjectTermBuilder* builder = job->GetBuilder();
            save->total = job->GetSelectedCount();
            save->position = [builder] { return static_cast<long>(builder->GetTermsWritten() + 1); };
            // Sets both counts as a side effect but returns only the terms, which the message
            // compares with the selected total. RunSave calls it once.
            save->done = [builder, &done] {
                done.references = builder->GetReferencesWritten();
                return done.terms = builder->GetTermsWritten();
            };
            save->partialText = FormatPartialSubjectSaveText;
            save->caption = kCaptionSavingSubjectBibliography;
            save->job = std::move(job);
            return save;
        },
        std::move(writer), path, nullptr);
    if (counts != nullptr) *counts = done;
    return result;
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
    // Nothing is saved yet; the value only tells the caller to go on with the writer.
    result = SaveResult::kSaved;
    return writer;
}

// The writer is released first, so that its file is closed by the time it is removed.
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

// Windows needs this order: the clipboard is opened, then emptied, which makes the opener its
// owner, and only then given data.
void PutRichTextOnClipboard(const std::vector<BYTE>& bytes) {
    CClipboardGuard clipboard;
    clipboard.Open();
    clipboard.Empty();
    clipboard.SetData(kRichTextFormat, bytes);
    clipboard.Close();
}

BOOL CopyFormattedRecords(IBibliographyDocument& document, const DBRecordSet& records,
                          const CBibliographySettings& settings, ITextMeasurer* measurer) {
    try {
        // Declared before the writer and the job so that it outlives both, as locals are destroyed
        // in reverse order.
        CMemFile file(4096);
        CRTFWriter writer(0);
        writer.AttachFile(&file);
        CBibliographyJob job(&writer);
        if (!job.Open(document, records, settings, measurer))
            return FALSE;
        {
            // Its block ends the progress window before the clipboard is touched.
            JobProgress progress(kCaptionCopyingToClipboard, records.GetCount());
            if (!RunJob(job, progress))
                return FALSE;  // the clipboard keeps what it held
        }
        PutRichTextOnClipboard(file.GetBytes());
        return TRUE;
    } catch (const CUserException&) {
        return FALSE;  // a clipboard failure, already shown
    } catch (const CException& e) {
        // This handler has to stay below the one for CUserException, which is itself a CException
        // and would otherwise be reported a second time.
        ReportException(e);
        return FALSE;
    }
}

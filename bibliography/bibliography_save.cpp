#include "bibliography/bibliography_save.h"

#include "bibliography/bibliography_job.h"
#include "bibliography/bibliography_settings.h"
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

}  // namespace

CString FormatPartialSaveText(int done, int total) {
    return "The bibliography was cancelled: the file holds " + std::to_string(done) + " of " +
           std::to_string(total) + " records.";
}

SaveResult SaveBibliography(IBibliographyDocument& document, const DBRecordSet& records,
                            const CBibliographySettings& settings, std::unique_ptr<CFileOutputWriter> writer,
                            const CString& path, ITextMeasurer* measurer, int* doneCount) {
    if (auto* rtf = dynamic_cast<CRTFWriter*>(writer.get()))
        rtf->pageNumbersWanted = TRUE;
    try {
        auto job = std::make_unique<CBibliographyJob>(writer.get());
        if (!job->Open(document, records, settings, measurer))
            return SaveResult::kNotOpened;
        const int total = records.GetCount();
        BOOL complete = FALSE;
        {
            JobProgress progress(kCaptionSavingBibliography, total);
            complete = RunJob(*job, progress);
        }
        const int done = job->GetDoneCount();
        if (doneCount != nullptr)
            *doneCount = done - job->GetIterator()->GetFailedCount();
        if (!complete) {
            // The entries so far as a whole document.
            writer->EndBody();
            writer->EndDocument();
        }
        job.reset();
        writer.reset();  // closes the file; a late write error throws here
        if (!complete) {
            AfxMessageBox(FormatPartialSaveText(done, total), MB_ICONINFORMATION);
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

SaveResult SaveBibliographyWithDialog(IBibliographyDocument& document, const DBRecordSet& records,
                                      const CBibliographySettings& settings) {
    std::unique_ptr<CFileOutputWriter> writer;
    try {
        writer = CreateWriterFromSaveDialog();
    } catch (const CException& e) {
        ReportException(e);
        return SaveResult::kFailed;
    }
    if (writer == nullptr)
        return SaveResult::kCancelled;
    const CString path = writer->file != nullptr ? writer->file->GetFilePath() : CString();
    return SaveBibliography(document, records, settings, std::move(writer), path);
}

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
        PutRichTextOnClipboard(file.GetBytes());
        return TRUE;
    } catch (const CUserException&) {
        return FALSE;  // a clipboard failure, already shown
    } catch (const CException& e) {
        ReportException(e);
        return FALSE;
    }
}

/*
 * Formats the records of a set as one in-text citation and puts it on the clipboard as rich text.
 * CopyInTextCitations builds its own citation items, lets FormatInTextCitations turn them into
 * styled strings and writes these through an RTF writer into memory. The clipboard is touched only
 * as the last step, so a failure before that leaves its content alone.
 */
#include "citations/copy_in_text_citations.h"

#include "bibliography/bibliography_job.h"
#include "bibliography/bibliography_save.h"
#include "bibliography/bibliography_settings.h"
#include "citations/citation_item.h"
#include "citations/citing_run.h"
#include "citations/styled_runs.h"
#include "formatting/output_style_doc.h"
#include "framework/document_ptr.h"
#include "framework/file_document.h"
#include "framework/open_files.h"
#include "output/rtf_writer.h"
#include "platform/core/app_core.h"
#include "platform/core/exceptions.h"
#include "platform/core/mem_file.h"
#include "platform/core/report.h"
#include "records/db_document.h"
#include "records/list_bibliography.h"
#include "storage/value/record_set.h"
#include "storage/value/styled_string_array.h"

BOOL CopyInTextCitations(DBDocument& document, const DBRecordSet& records, const CCitationSettings& settings) {
    if (records.GetCount() == 0)
        return FALSE;
    try {
        auto* app = dynamic_cast<CBibrexApp*>(AfxGetApp());
        CDocumentPtr styleRef(app != nullptr ? app->OpenOutputStyle(settings.m_strStylePath,
                                                                    kOpenNoWindow | kOpenReadOnly)
                                             : nullptr);
        auto* style = styleRef.As<COutputStyleDoc>();
        if (style == nullptr)
            return FALSE;

        CCitationItemArray citations;
        // No reference list is written that could supply numbers, so they are counted here: start
        // 5 with records 2, 8 and 11 gives 5, 6 and 7.
        std::int32_t number = settings.m_refList.m_nStart;
        for (int id = records.GetNext(-1); id != -1; id = records.GetNext(id))
            citations.emplace_back(&document, id, number++, TRUE, CCitationOptions());
        // All items were made as joined, but the first has none before it. The set is not empty
        // here, so front() is valid.
        citations.front().m_bJoined = FALSE;
        CStyledStringArray formatted;
        FormatInTextCitations(citations, settings, *style, nullptr, formatted);

        CMemFile file(4096);
        CRTFWriter writer(0);
        ApplyPageLayout(writer, settings, records.GetCount(), NumberColumnMeasurer());
        writer.AttachFile(&file);
        writer.BeginDocument();
        // Copied before the body begins, so that its text starts with the page's paragraph
        // settings.
        writer.para = writer.page.para;
        writer.BeginBody();
        for (int i = 0; i < formatted.GetSize(); ++i) WriteStyledRuns(writer, formatted.GetAt(i));
        writer.EndBody();
        writer.EndDocument();

        // Taken after EndDocument, when the RTF is complete.
        PutRichTextOnClipboard(file.GetBytes());
        return TRUE;
    } catch (const CUserException&) {
        return FALSE;  // already shown
    } catch (const CException& e) {
        ReportException(e);
        return FALSE;
    }
}

void InstallCopyInTextCitations() { SetCopyInTextCitationsHook(&CopyInTextCitations); }

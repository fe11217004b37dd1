/*
 * Builds a job and its page writer as a pair, swaps the pair as a whole and keeps the pagination
 * in step with the swap. PrepareJob does the building, and SetRecordSet and SetStylePath both go
 * through it. While printing, a swap only raises a flag; GetPageSource sees it and calls
 * BeginPrinting again before it hands out the writer.
 */
#include "bibliography/bibliography_print_view.h"

#include "formatting/output_style_doc.h"
#include "framework/document_ptr.h"

CBibliographyPrintView::CBibliographyPrintView(IBibliographyDocument& document, ITextMeasurer& measurer,
                                               CPrinterGeometry printer)
    : m_document(document), m_measurer(measurer), m_printer(printer) {}

CBibliographyPrintView::~CBibliographyPrintView() { DropJob(); }

void CBibliographyPrintView::DropJob() {
    // Has to come before the resets, since it calls into both the job and the writer.
    EndPrinting();
    // The job writes into the writer and the feed reads the job.
    m_feed.reset();
    m_job.reset();
    m_writer.reset();
}

std::unique_ptr<CBibliographySource> CBibliographyPrintView::OpenJob(CPageWriter& writer, const DBRecordSet& records,
                                                                     const CBibliographySettings& settings) {
    auto job = std::make_unique<CBibliographyJob>(&writer);
    if (!job->Open(m_document, records, settings, &m_measurer))
        return nullptr;
    return job;
}

void CBibliographyPrintView::StoreSettings() {
    if (storeSettings)
        storeSettings(m_settings);
}

BOOL CBibliographyPrintView::PrepareJob(const DBRecordSet& records, const CBibliographySettings& settings) {
    auto writer = std::make_unique<CPageWriter>();
    std::unique_ptr<CBibliographySource> job = OpenJob(*writer, records, settings);
    if (job == nullptr)
        return FALSE;
    if (m_bPrinting && m_writer != nullptr)
        m_writer->EndPrinting();
    // Each object goes before the one it points at: the feed, then the old job, then the old
    // writer.
    m_feed.reset();
    m_job = std::move(job);
    m_writer = std::move(writer);
    m_feed = std::make_unique<CBibliographyPageFeed>(*m_job);
    m_writer->SetFeed(m_feed.get());
    // SetStylePath passes m_records itself, so this can be a self-assignment, as the settings are
    // when SetRecordSet calls.
    m_records = records;
    m_settings = settings;
    if (m_bPrinting)
        m_bRepaginate = TRUE;
    return TRUE;
}

BOOL CBibliographyPrintView::SetRecordSet(const DBRecordSet& records) { return PrepareJob(records, m_settings); }

BOOL CBibliographyPrintView::SetStylePath(const CString& path) {
    if (path == m_settings.m_strStylePath)
        return FALSE;
    CDocumentPtr style(m_document.OpenOutputStyle(path));
    auto* styleDoc = style.As<COutputStyleDoc>();
    if (styleDoc == nullptr)
        return FALSE;
    // The change is made on a copy; PrepareJob installs it in m_settings on success, so
    // StoreSettings then passes on the new path.
    CBibliographySettings changed = m_settings;
    changed.m_strStylePath = path;
    changed.m_refList = styleDoc->m_refListSettings;
    if (!PrepareJob(m_records, changed))
        return FALSE;
    StoreSettings();
    return TRUE;
}

void CBibliographyPrintView::BeginPrinting() {
    if (m_job == nullptr)
        return;
    m_writer->BeginPrinting(m_measurer, m_printer);
    m_job->Begin();
    m_bPrinting = TRUE;
    m_bRepaginate = FALSE;
}

IPageSource* CBibliographyPrintView::GetPageSource() {
    if (m_job == nullptr)
        return nullptr;
    // BeginPrinting clears the flag, so each replacement restarts the pages once.
    if (m_bRepaginate)
        BeginPrinting();
    return m_writer.get();
}

void CBibliographyPrintView::EndPrinting() {
    if (m_job == nullptr || !m_bPrinting)
        return;
    m_job->End();
    m_writer->EndPrinting();
    m_bPrinting = FALSE;
}

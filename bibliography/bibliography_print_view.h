#pragma once
// The hidden print view of a record list's bibliography, without a window:
// it owns a job and the page writer it feeds, keeps its own copy of the
// records and the settings, and is the page source that the preview and the
// print loop draw from. Pages are composed only as far as the page asked
// for (the writer drives the job through its feed).
//
//   CBibliographyPrintView view(document, measurer, printer);
//   if (view.PrepareJob(records, settings)) { view.BeginPrinting(); ...
//       view.GetPageSource().MakePageFinal(n); ... }
//
// A replacement of the job (other records, another style, new settings)
// while pages are shown starts the pagination again over the new pair
// (repaginate), at the next page asked for.
//
// SetStylePath that cannot prepare a job with the new style keeps the old
// settings, so Print and Save from the preview use the style it shows.
//
// The subject bibliography's view (subject_print_view.h) derives from this
// one: it opens another kind of job (OpenJob), replaces records its own way
// (SetRecordSet) and stores its own settings object (StoreSettings).

#include <functional>
#include <memory>

#include "bibliography/bibliography_job.h"
#include "bibliography/bibliography_settings.h"
#include "output/page_writer.h"
#include "output/printer_geometry.h"
#include "storage/value/record_set.h"

class CBibliographyPrintView {
public:
    CBibliographyPrintView(IBibliographyDocument& document, ITextMeasurer& measurer, CPrinterGeometry printer);
    virtual ~CBibliographyPrintView();
    CBibliographyPrintView(const CBibliographyPrintView&) = delete;
    CBibliographyPrintView& operator=(const CBibliographyPrintView&) = delete;

    // A new page writer and job opened over records and settings; on success
    // they replace the old pair, the records and settings are kept, TRUE.
    // On failure the old pair, records and settings stay.
    BOOL PrepareJob(const DBRecordSet& records, const CBibliographySettings& settings);
    virtual BOOL SetRecordSet(const DBRecordSet& records);
    const CString& GetStylePath() const { return m_settings.m_strStylePath; }
    // The same path (exact comparison): FALSE, nothing done. Otherwise the
    // style's reference-list layout with the rest of the settings; FALSE,
    // with every setting as it was, when the style does not open or the job
    // cannot be prepared. On success the settings are stored (storeSettings).
    BOOL SetStylePath(const CString& path);

    // Starts the pagination of the current pair (and again after a
    // replacement, before the next page).
    void BeginPrinting();
    // The page writer as page source, the pagination restarted first when
    // the pair was replaced; nullptr without a job.
    IPageSource* GetPageSource();
    // The end of printing: the job's End and the writer's EndPrinting.
    void EndPrinting();

    const DBRecordSet& GetRecordSet() const { return m_records; }
    const CBibliographySettings& GetSettings() const { return m_settings; }
    // The plain bibliography's job (nullptr for another kind), the job.
    CBibliographyJob* GetJob() const { return dynamic_cast<CBibliographyJob*>(m_job.get()); }
    CBibliographySource* GetSource() const { return m_job.get(); }
    BOOL IsRepaginationDue() const { return m_bRepaginate; }

    // Stores the settings of a successful style change (object 2000 of the
    // database); by default nothing is stored.
    std::function<void(const CBibliographySettings&)> storeSettings;

protected:
    // A job on writer, opened over records and settings; nullptr when it
    // cannot be opened. By default the plain bibliography's job.
    virtual std::unique_ptr<CBibliographySource> OpenJob(CPageWriter& writer, const DBRecordSet& records,
                                                         const CBibliographySettings& settings);
    // After a successful style change: storeSettings of the settings.
    virtual void StoreSettings();
    // Ends printing and lets the job and its writer go (a derived view
    // whose job uses its members calls it first in its destructor).
    void DropJob();

    IBibliographyDocument& m_document;
    ITextMeasurer& m_measurer;

private:
    CPrinterGeometry m_printer;
    std::unique_ptr<CPageWriter> m_writer;
    std::unique_ptr<CBibliographySource> m_job;
    std::unique_ptr<CBibliographyPageFeed> m_feed;
    DBRecordSet m_records;
    CBibliographySettings m_settings;
    BOOL m_bPrinting = FALSE;
    BOOL m_bRepaginate = FALSE;
};

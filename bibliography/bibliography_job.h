#pragma once
// The bibliography job: a set of records of one database turned into a
// reference list, one formatted entry per call, into whatever writer the
// caller gives it (the page writer of print and preview, a file writer of a
// save, an RTF writer on a memory file for the clipboard, a styled-string
// writer for the preview pane).
//
//   CBibliographyJob job(&writer);
//   if (job.Open(document, records, settings)) {
//       job.Begin();
//       while (job.Next()) { ... stop early when enough was written ... }
//       job.End();
//   }
//
// Open opens the settings' output style (and the journal list it names when
// that file exists), lays out the writer's page and the reference-number
// column (ApplyPageLayout), makes the formatter, has the reference list's
// sort built and places a reference-list iterator on it. Next formats one
// record; the first Next also begins the formatter's run (and with it the
// writer's document) and writes the list's title. The Next that finds no
// record left ends the formatter's run, which ends the writer's body and
// document, and returns FALSE. A caller that stops earlier has not ended
// the writer's document.
//
// A record of the set that cannot be opened (deleted meanwhile) is passed
// over, and the records that were passed over are reported once when the
// walk ends; the document still ends, so a preview learns its page count
// and a save writes a whole file.

#include <memory>

#include "formatting/record_formatter.h"
#include "framework/document_ptr.h"
#include "output/page_source.h"
#include "platform/core/types.h"
#include "storage/db/record_operation.h"
#include "storage/value/record_set.h"

class CBibliographySettings;
class COutputWriter;
class DBSortIndex;
class ITextMeasurer;

// What a job needs of the database document it prints from.
class IBibliographyDocument : public DBRecordDocumentSource {
public:
    // The database's path (the formatter finds the alternate-text table in
    // its folder).
    virtual CString GetBibliographyPathName() = 0;
    // Builds sort slot when it is not built; TRUE when it is built then.
    virtual BOOL BuildSort(int slot) = 0;
    virtual DBSortIndex& GetSortIndex(int slot) = 0;
    // Opens an output style or a journal list read-only and without a window
    // (an open one is reused); nullptr when it does not open (reported by the
    // open). By default through the application object.
    virtual CDocument* OpenOutputStyle(const CString& path);
    virtual CDocument* OpenJournalList(const CString& path);
};

// The abstract job: Begin once, Next until FALSE or the caller stops, End.
class CBibliographySource {
public:
    virtual ~CBibliographySource() = default;
    virtual BOOL Begin() = 0;
    virtual BOOL Next() = 0;
    virtual void End() = 0;
};

// The walk over the records of a set in the order of a sort slot that
// formats each record and writes the reference-list title before the first.
class CReferenceListIterator : public DBSortedRecordOperation {
public:
    CReferenceListIterator(IBibliographyDocument* document, DBSortIndex* sortIndex, const DBRecordSet& records,
                           BOOL ascending, BOOL finishFormatter);

    void SetFormatter(CRecordFormatter* formatter) { m_pFormatter = formatter; }
    // Writes the title once, centred, followed by two paragraph ends;
    // nothing when the title is empty.
    void WriteTitle();

    void Begin() override;
    void End() override;
    BOOL ProcessRecord(DBRecord* record) override;

    // The settings the title comes from (the formatter's copy of them).
    void SetTitle(const CStyledString& title) { m_title = title; }

private:
    IBibliographyDocument* m_pBibDocument;
    CRecordFormatter* m_pFormatter = nullptr;
    BOOL m_bTitlePending = TRUE;
    BOOL m_bFinishFormatter;
    CStyledString m_title;
};

class CBibliographyJob : public CBibliographySource {
public:
    explicit CBibliographyJob(COutputWriter* writer);
    ~CBibliographyJob() override;
    CBibliographyJob(const CBibliographyJob&) = delete;
    CBibliographyJob& operator=(const CBibliographyJob&) = delete;

    // Called once, before Begin. FALSE when the style does not open or the
    // sort cannot be built. measurer lays out the number column; nullptr
    // takes the installed one (NumberColumnMeasurer).
    BOOL Open(IBibliographyDocument& document, const DBRecordSet& records, const CBibliographySettings& settings,
              ITextMeasurer* measurer = nullptr);

    BOOL Begin() override { return TRUE; }
    // Formats the next record; FALSE (the writer's document ended) when none
    // is left.
    BOOL Next() override;
    void End() override {}

    CRecordFormatter* GetFormatter() const { return m_pFormatter.get(); }
    CReferenceListIterator* GetIterator() const { return m_pIterator.get(); }
    // Records formatted so far.
    int GetDoneCount() const;

private:
    COutputWriter* m_pWriter;
    std::unique_ptr<CRecordFormatter> m_pFormatter;
    std::unique_ptr<CReferenceListIterator> m_pIterator;
};

// Copies the settings' page layout, default font, line spacing and space
// after into the writer's page setup, lays out the number column for
// entryCount entries and makes the result the writer's paragraph format.
void ApplyPageLayout(COutputWriter& writer, const CBibliographySettings& settings, int entryCount,
                     ITextMeasurer& measurer);
// The number-column part: the indents and, where numbers are aligned, the
// tab stops of the page setup's paragraph. Widths are measured in twips in
// the settings' default face and size.
void LayoutNumberColumn(const CBibliographySettings& settings, COutputWriter& writer, int entryCount,
                        ITextMeasurer& measurer);

// The opening steps every job shares: the settings' output style opened
// (and the journal list it names when that file exists), the writer's page
// and number column laid out for entryCount entries, and a formatter made on
// them with the settings and writer. nullptr when the style does not open.
// measurer: as for CBibliographyJob::Open.
std::unique_ptr<CRecordFormatter> MakeJobFormatter(IBibliographyDocument& document,
                                                   const CBibliographySettings& settings, COutputWriter& writer,
                                                   int entryCount, ITextMeasurer* measurer);
// Writes a reference list's title centred, followed by two paragraph ends,
// through the formatter's sink (unchanged, no style override), then puts the
// writer's paragraph format back to its page setup's.
void WriteCentredTitle(CRecordFormatter& formatter, const CStyledString& title);

// Copies the settings into the formatter: the printed fields, numbering,
// alternate text and the numbering's alignment, prefix and suffix.
void SetFormatterSettings(CRecordFormatter& formatter, const CBibliographySettings& settings);

// The measurer the number column is laid out with (the printer's or the
// screen's fonts once the window layer installs one; fixed metrics until
// then) and its installer, which returns the one installed before.
ITextMeasurer& NumberColumnMeasurer();
ITextMeasurer* SetNumberColumnMeasurer(ITextMeasurer* measurer);

// Feeds a page writer from a job (one record per piece), so that print and
// preview compose only as far as the page asked for.
class CBibliographyPageFeed : public IPageFeed {
public:
    explicit CBibliographyPageFeed(CBibliographySource& job) : m_job(job) {}
    bool Next() override { return m_job.Next() != FALSE; }

private:
    CBibliographySource& m_job;
};

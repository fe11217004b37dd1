#pragma once
// The record formatter: one formatting run turns records into entries of
// styled text through an output style.
//
//   CRecordFormatter        the engine: settings, counters, the sink, the
//                           pending group texts; construct, configure,
//                           SetWriter, Begin, FormatRecord per record, End
//   CBibliographyFormatter  the engine bound to a style document and an
//                           optional journal list (both held while it lives)
//   CElementList            the elements of one entry, built anew per record
//   BuildElementList        a workform's reference-list section as elements
//   CCitationTemplate       the style's in-text template, parsed once, as
//                           elements per citation
//
// An entry: the entry number (when numbering is on and not in-text mode),
// the elements in order, the sink's Reset, then a paragraph end (and a page
// break when the default paragraph's space after is 4). A workform without a
// section, or whose section gives no element, is formatted by the default
// section; without one the record prints nothing at all.
//
// Reports: a section whose template does not parse is reported (5315) and
// one whose image does not read whole (5325) is used as far as it reads;
// each is reported once per run and workform.
#include <cstdint>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "formatting/template_parse.h"
#include "formatting/style_elements.h"
#include "framework/document_ptr.h"
#include "platform/core/object.h"
#include "storage/value/alternate_text.h"
#include "storage/value/field_set.h"
#include "storage/value/styled_string.h"

class CAuthorList;
class COutputSink;
class COutputWriter;
class COutputStyleDoc;
class IListDocument;
class CRecordFormatter;
class DBRecord;

// The messages of a section that cannot be used as stored.
inline constexpr UINT kMsgStyleSyntaxError = 5315;
inline constexpr UINT kMsgStyleSectionDamaged = 5325;

class CElementList : public CObject {
public:
    ~CElementList() override;
    void Add(std::unique_ptr<CStyleElement> element) { m_elements.push_back(std::move(element)); }
    int GetSize() const { return static_cast<int>(m_elements.size()); }
    CStyleElement& GetAt(int index) const { return *m_elements.at(static_cast<std::size_t>(index)); }
    void FormatEntry(CRecordFormatter& formatter, const DBRecord& record);

private:
    std::vector<std::unique_ptr<CStyleElement>> m_elements;
};

class CReferenceNumbering : public CObject {
public:
    void Set(int numbered, int alignment, const CStyledString& prefix, const CStyledString& suffix);
    // Appends tab/prefix/number/suffix/tab as the alignment says (0: number
    // then tab; 1: tab, number, tab; 2: no tab).
    void Write(CRecordFormatter& formatter, const DBRecord& record);

    int m_bNumbered = 1;
    int m_nAlignment = 1;
    CStyledString m_prefix;
    CStyledString m_suffix;
};

class CCitationPunctuation : public CObject {
public:
    void Set(const CStyledString& left, const CStyledString& right, const CStyledString& separator,
             const CStyledString& range, BYTE useRanges);
    CStyledString m_left, m_right, m_separator, m_range;
    BYTE m_bUseRanges = 0;
};

// A heading written before the next entry (subject bibliographies).
struct CHeadingFields {
    BOOL pending = FALSE;
    CStyledString lead;
    CStyledString term;
    CStyleRun termStyle;
    BOOL count = FALSE;
    CStyleRun countStyle;
    BOOL recordNumber = FALSE;
    CStyleRun recordNumberStyle;
    int separatorChoice = 0;  // 1: "\r"; else three blanks
    CStyledString closing;
    BOOL restartNumbering = FALSE;
};

// Which workforms a run has already warned about, and the messages it shows.
class CStyleReports {
public:
    // Shows the message for the workform unless this run has shown it.
    void Report(UINT message, int workform);

private:
    std::set<std::pair<UINT, int>> m_shown;
};

class CRecordFormatter {
public:
    CRecordFormatter();
    virtual ~CRecordFormatter();
    CRecordFormatter(const CRecordFormatter&) = delete;
    CRecordFormatter& operator=(const CRecordFormatter&) = delete;

    // ---- configuration, before Begin ---------------------------------------
    void SetWriter(COutputWriter* writer) { m_pWriter = writer; }
    void SetPrintedFields(const CFieldSet& fields) { m_printedFields = fields; }
    // The settings values the formatter reads.
    void SetNumberingFlag(BOOL numbered) { m_bSettingsNumbered = numbered; }
    void SetAlternateTextFlag(BOOL enabled) { m_bSettingsAlternateText = enabled; }
    void SetStartNumber(int start) { m_nStartNumber = m_nEntryCounter = start; }
    CReferenceNumbering& GetNumbering() { return m_numbering; }
    // Tests and the in-text formatters: the alternate texts without a file.
    void SetAlternateTexts(const AlternateTextMap& map) { m_alternateTexts = map; }

    // ---- the run ------------------------------------------------------------
    int Begin(const CString& path);
    void FormatRecord(const DBRecord& record);
    void End();
    void Restart(BOOL resetCounter);

    // ---- what the elements use ----------------------------------------------
    COutputSink& GetSink() { return *m_pSink; }
    COutputWriter* GetWriter() const { return m_pWriter; }
    const CFieldSet& GetPrintedFields() const { return m_printedFields; }
    const AlternateTextMap& GetAlternateTexts() const { return m_alternateTexts; }
    bool IsAlternateTextOn() const { return m_bAlternateTextOn; }
    COutputStyleDoc* GetStyleDocument() const { return m_pStyleDoc; }
    IListDocument* GetJournalList() const { return m_pJournalList; }
    // Group openings waiting for a field that prints.
    std::vector<CStyledString>& PendingTexts() { return m_pendingTexts; }
    // Writes and forgets the pending texts, first queued first.
    void WritePendingTexts();
    CHeadingFields& Heading() { return m_heading; }
    CStyleReports& Reports() { return m_reports; }
    // The in-text formatters make the sink themselves, without Begin.
    void CreateSink();

    int m_nStartNumber = 1;
    int m_nEntryCounter = 1;
    BOOL m_bFirstFieldPending = TRUE;
    BOOL m_bInTextMode = FALSE;
    BOOL m_bSettingsNumbered = TRUE;
    BOOL m_bSettingsAlternateText = FALSE;
    // The author list of the previous entry whose first printed field it was.
    std::unique_ptr<CAuthorList> m_pPreviousAuthors;
    // Citation controls, set by the in-text formatters before each citation.
    UINT m_nMinimumNames = 0;
    int m_nYearLetter = 0;  // n > 0: years get the n-th letter
    BOOL m_bSubsequentCitation = FALSE;
    BOOL m_bHideAuthor = FALSE;
    // A title whose text an empty author field may print in its place: the
    // title element (not owned) and its field, skipped when it comes.
    BYTE m_nMovedField = kNoFieldNumber;
    const CTitleElement* m_pMovedTitle = nullptr;

protected:
    CFieldSet m_printedFields{CFieldSet::kAllFields};
    CReferenceNumbering m_numbering;
    COutputWriter* m_pWriter = nullptr;
    COutputStyleDoc* m_pStyleDoc = nullptr;
    IListDocument* m_pJournalList = nullptr;
    std::unique_ptr<COutputSink> m_pSink;
    std::vector<CStyledString> m_pendingTexts;
    bool m_bAlternateTextOn = false;
    AlternateTextMap m_alternateTexts;
    CHeadingFields m_heading;
    BOOL m_bBegun = FALSE;
    CStyleReports m_reports;
    CCitationPunctuation* m_pCitationPunctuation = nullptr;
};

class CBibliographyFormatter : public CRecordFormatter {
public:
    // journalList may be null; both documents are held while this lives.
    CBibliographyFormatter(COutputStyleDoc* style, CDocument* journalList, int startNumber);
    ~CBibliographyFormatter() override;

private:
    CDocumentPtr m_styleRef;
    CDocumentPtr m_journalRef;
};

// The elements of the workform's section of style for record; null when the
// style has no such section or its template does not parse (reported through
// reports when given, else every time).
std::unique_ptr<CElementList> BuildElementList(COutputStyleDoc& style, const DBRecord& record,
                                               std::uint16_t workform, CStyleReports* reports = nullptr);

class CCitationTemplate {
public:
    explicit CCitationTemplate(COutputStyleDoc& style);
    // The in-text elements for record (a parse error is ignored: whatever
    // items the parser made are built).
    std::unique_ptr<CElementList> BuildElementList(const DBRecord& record, BOOL authorTitleAsAuthor) const;

private:
    COutputStyleDoc& m_style;
    CTemplateParse m_parse;
};

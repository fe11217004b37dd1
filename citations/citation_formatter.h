#pragma once
// In-text citations: the base of the formatters that turn a document's
// citations (CCitationItemArray, document order) into one styled string per
// citation (CStyledStringArray, same index).
//
//   CInTextRecordFormatter  the record formatter of in-text output: on a
//                           style, in in-text mode, writing through its own
//                           sink into a styled-string collector whose page
//                           font is empty (face "", size 0), so a citation
//                           takes the font of the text around it
//   CCitationFormatter      owns a copy of the settings, the collector, the
//                           formatter and the citation punctuation (from the
//                           style's in-text section); walks the citations:
//                           Begin, FormatCitations, End, then destroy
//
// The walk: every entry starts empty; a style whose in-text template is
// empty leaves them all empty. Otherwise, from i = 0: a citation followed by
// a joined one starts a group (FormatGroup, whose size it returns), any
// other is formatted alone (FormatCitation); the text goes to entry i, the
// entries of the other members of a group stay empty. After each, the sink
// is reset (a pausing mark it holds back, such as the comma of a right
// delimiter "],", is written), the collected text becomes the entry and the
// collector is emptied.
//
// Default style: a run with the flags of the in-text template's first run,
// size 0 and no face. The derived formatters append the texts they make
// themselves (numbers, preceding and following texts, separators) with it
// as the sink's override; the delimiters go without one, and the template's
// elements carry the template's own styles.
//
// An exception of a derived formatter (a record that cannot be loaded:
// CUserException) leaves FormatCitations at once: the entries already made
// keep their text, the others stay empty.

#include <memory>

#include "bibliography/bibliography_settings.h"
#include "citations/citation_item.h"
#include "formatting/record_formatter.h"
#include "output/styled_string_writer.h"
#include "storage/value/style_run.h"
#include "storage/value/styled_string_array.h"

class COutputStyleDoc;

class CInTextRecordFormatter : public CRecordFormatter {
public:
    // The punctuation is filled from the style's in-text section. The style
    // is not held: the caller keeps it open while this lives.
    CInTextRecordFormatter(COutputStyleDoc& style, BOOL alternateText);
    ~CInTextRecordFormatter() override;

    CStyledStringWriter& GetCollector() { return *m_pCollector; }
    const CCitationPunctuation& GetPunctuation() const { return *m_pCitationPunctuation; }
    // Fills the alternate-text map from the table beside path (else in the
    // program's folder); the setting decides whether it is applied.
    void LoadAlternateTexts(const CString& path);

private:
    std::unique_ptr<CStyledStringWriter> m_pCollector;
    std::unique_ptr<CCitationPunctuation> m_pPunctuation;
};

class CCitationFormatter {
public:
    CCitationFormatter(COutputStyleDoc& style, const CCitationSettings& settings);
    virtual ~CCitationFormatter();
    CCitationFormatter(const CCitationFormatter&) = delete;
    CCitationFormatter& operator=(const CCitationFormatter&) = delete;

    virtual void Begin() {}
    // The walk of the header; result gets one entry per citation.
    virtual void FormatCitations(const CCitationItemArray& citations, CStyledStringArray& result);
    virtual void End() {}

    // The run of the header's default style.
    static CStyleRun MakeDefaultStyle(const COutputStyleDoc& style);

protected:
    // Writes the group that starts at first; returns its size (at least 1).
    virtual int FormatGroup(const CCitationItemArray& citations, int first, const CStyleRun& style) = 0;
    virtual void FormatCitation(const CCitationItem& citation, const CStyleRun& style) = 0;

    COutputSink& Sink() { return m_formatter.GetSink(); }
    const CCitationPunctuation& Punctuation() const { return m_formatter.GetPunctuation(); }

    CCitationSettings m_settings;
    COutputStyleDoc& m_style;
    CInTextRecordFormatter m_formatter;
};

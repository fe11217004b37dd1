#pragma once
// CSortedCitationFormatter: in-text citations of every style whose in-text
// template is not made of citation numbers alone. Each citation is its
// record formatted through the in-text template, with its preceding and
// following texts around it, between the style's delimiters; the citations
// of a group are ordered by the sort order of the settings' citation format
// and joined by the citation separator.
//
//   sort order   key                       direction
//   0            none (document order)     -
//   1            author-date key           ascending
//   2            date key                  ascending
//   3            date key                  descending
//   other        none (document order)     -
// Keys compare as unsigned bytes; the sort is stable, so equal keys keep
// document order.
//
// For every citation, hidden ones included, in the order written:
//   subsequent citation = its reference number was cited before in the run
//   (the number then enters the cited set); the entry counter = its number,
//   so a citation-number field prints it. A hidden citation writes nothing
//   (a group of hidden citations, or a hidden single one, gives ""). Else
//   its record is loaded (CUserException when it does not load); when the
//   folder of its database differs from the folder the alternate texts were
//   last loaded from, they are loaded again from beside that database; then
//   the opening text (the left delimiter, or in a group after the first
//   written citation the separator with the default style), the preceding
//   text, the template's elements (with hide author, minimum names and year
//   letter set for the citation and cleared after), the following text and,
//   for a single citation, the right delimiter; a group gets its right
//   delimiter once after its last written citation.

#include <set>

#include "citations/citation_formatter.h"
#include "citations/citation_keys.h"

class CSortedCitationFormatter : public CCitationFormatter {
public:
    CSortedCitationFormatter(COutputStyleDoc& style, const CCitationSettings& settings);

    // The key function of a sort order and whether it sorts descending;
    // orders outside 0-3 are citation order.
    static CCitationKeyFunction KeyFunctionOf(int sortOrder, bool* descending);

    // How often the alternate texts were loaded (tests).
    int TEST_AlternateTextLoads() const { return m_nAlternateLoads; }

protected:
    int FormatGroup(const CCitationItemArray& citations, int first, const CStyleRun& style) override;
    void FormatCitation(const CCitationItem& citation, const CStyleRun& style) override;

private:
    // Marks the citation as cited and sets the counter; FALSE when it is
    // hidden (nothing to write).
    bool Prepare(const CCitationItem& citation);
    // The citation between opening and closing (either may be null).
    void Write(const CCitationItem& citation, const CStyleRun& style, const CStyledString* opening,
               const CStyleRun* openingStyle, const CStyledString* closing);

    CCitationTemplate m_template;
    std::set<std::int32_t> m_cited;
    CCitationKeyBuilder m_keys;
    CString m_strAlternateFolder;
    bool m_bAlternateLoaded = false;
    int m_nAlternateLoads = 0;
};

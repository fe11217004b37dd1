/*
 * Prints citations as reference numbers between the style's delimiters, without touching their
 * records. FormatGroup sorts a copy, so the caller's array keeps its order, and returns the size
 * of the group.
 */
#include "citations/numbered_citation_formatter.h"

#include <algorithm>
#include <vector>

#include "base/string_utils.h"
#include "formatting/output_sink.h"

namespace {

void AppendNumbered(CStyledString& text, const CCitationItem& c) {
    text.AppendText(c.m_options.m_strPreceding);
    text.AppendText(IntToString(c.m_nReferenceNumber));
    text.AppendText(c.m_options.m_strFollowing);
}

bool HasNoTexts(const CCitationItem& c) {
    return c.m_options.m_strPreceding.empty() && c.m_options.m_strFollowing.empty();
}

}  // namespace

void CNumberedCitationFormatter::FormatCitation(const CCitationItem& citation, const CStyleRun& style) {
    Sink().Append(Punctuation().m_left, nullptr);
    CStyledString text;
    AppendNumbered(text, citation);
    Sink().Append(text, &style);
    Sink().Append(Punctuation().m_right, nullptr);
}

int CNumberedCitationFormatter::FormatGroup(const CCitationItemArray& citations, int first, const CStyleRun& style) {
    const int size = CitationGroupSize(citations, first);
    std::vector<CCitationItem> list(citations.begin() + first, citations.begin() + first + size);
    std::stable_sort(list.begin(), list.end(), [](const CCitationItem& a, const CCitationItem& b) {
        return a.m_nReferenceNumber < b.m_nReferenceNumber;
    });
    const CCitationPunctuation& p = Punctuation();
    Sink().Append(p.m_left, nullptr);
    CStyledString text;
    for (std::size_t i = 0; i < list.size(); ++i) {
        const CCitationItem& e = list[i];
        if (i != 0) text += p.m_separator;
        AppendNumbered(text, e);
        // A range prints only its two end numbers, so a citation with texts must stay outside it
        // or they would be lost.
        if (!p.m_bUseRanges || !HasNoTexts(e)) continue;
        std::size_t run = 0;
        while (i + run + 1 < list.size()) {
            const CCitationItem& next = list[i + run + 1];
            // A repeated number breaks the run as a gap does: in 1, 1, 2, 3 the first 1 stands
            // alone and the second starts the range.
            if (!HasNoTexts(next) ||
                next.m_nReferenceNumber != e.m_nReferenceNumber + static_cast<std::int32_t>(run + 1))
                break;
            ++run;
        }
        // run counts the numbers after the first, so 2 means three in a row.
        if (run >= 2) {
            text += p.m_range;
            text.AppendText(IntToString(list[i + run].m_nReferenceNumber));
            // Stops on the last number of the range, and the loop's own step moves past it: for 3,
            // 4, 5, 9, i goes from 0 to 2 and then to 9's place.
            i += run;
        }
    }
    Sink().Append(text, &style);
    Sink().Append(p.m_right, nullptr);
    return size;
}

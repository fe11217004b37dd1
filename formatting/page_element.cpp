/*
 * Prints the page field: Format strips a leading '=', applies the alternate texts, has
 * CPageRangeList split the result at commas and CPageRange look for a range in each item, then
 * joins the pieces again with the second number of a range cut to what PrintedSecondLength allows.
 * A literal field goes through the same parse, but only to choose between the single-page and the
 * range texts around it; its own text is not rebuilt from the pieces.
 */
#include "formatting/page_element.h"

#include <algorithm>

#include "formatting/field_format.h"
#include "formatting/output_sink.h"
#include "formatting/record_formatter.h"
#include "storage/db/db_record.h"
#include "storage/value/alternate_text_subst.h"
#include "storage/value/text_utils.h"

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// One past the alphanumeric run at from.
std::size_t AlnumEnd(const CString& s, std::size_t from) {
    while (from < s.size() && IsAlphaNumericChar(s[from])) ++from;
    return from;
}

std::size_t SkipBlanks(const CString& s, std::size_t from) {
    while (from < s.size() && s[from] == ' ') ++from;
    return from;
}

CStyledString Plain(const CString& s, std::size_t from, std::size_t to) {
    return CStyledString(CString(s.substr(from, to - from)));
}

}  // namespace

// A range needs the alphanumeric run at the first digit, then '-' or '/', then a run that also
// begins with a digit, with blanks allowed around the sign. "pp. 12a - 15b ff" gives "pp. ",
// "12a", "15b" and " ff"; "S12-S15" is no range, since 'S' follows the hyphen.
void CPageRange::Parse(const CStyledString& item) {
    const CString copy = item.GetText().substr(0, kMaxItem);
    if (copy.empty() || copy[0] != '=') {
        const std::size_t digit = std::find_if(copy.begin(), copy.end(), IsDigit) - copy.begin();
        if (digit < copy.size()) {
            const std::size_t firstEnd = AlnumEnd(copy, digit);
            std::size_t at = SkipBlanks(copy, firstEnd);
            if (at < copy.size() && (copy[at] == '-' || copy[at] == '/')) {
                at = SkipBlanks(copy, at + 1);
                if (at < copy.size() && IsDigit(copy[at])) {
                    const std::size_t secondEnd = AlnumEnd(copy, at);
                    m_prefix = Plain(copy, 0, digit);
                    m_first = Plain(copy, digit, firstEnd);
                    m_second = Plain(copy, at, secondEnd);
                    m_suffix = Plain(copy, secondEnd, copy.size());
                    m_bRange = TRUE;
                    return;
                }
            }
        }
    }
    // Taken from item rather than from copy, so a long item is not cut. The other parts stay
    // untouched; m_bRange tells whether they count.
    m_prefix = !item.IsEmpty() && item.GetText()[0] == '=' ? item.Mid(1) : item;
    m_bRange = FALSE;
}

void CPageRangeList::Parse(const CStyledString& text) {
    const CString& s = text.GetText();
    auto add = [&](std::size_t from, std::size_t to) {
        auto range = std::make_unique<CPageRange>();
        range->Parse(text.Mid(static_cast<int>(from), static_cast<int>(to - from)));
        m_items.push_back(std::move(range));
    };
    std::size_t from = 0;
    if (s.empty() || s[0] != '=') {
        // Stopping before the last character keeps a final comma in its item: "12,15," gives "12"
        // and "15,". The form i + 1 < size also holds for an empty text, where size - 1 would wrap
        // around.
        for (std::size_t i = 0; i + 1 < s.size(); ++i) {
            if (s[i] != ',') continue;
            add(from, i);
            from = i + 1;
        }
    }
    // Runs for an empty text too, so a parsed list has at least one item and GetAt(0) is valid.
    add(from, s.size());
}

int PrintedSecondLength(const CString& first, const CString& second, int format) {
    if (format == kPageRangeStartOnly) return 0;
    const int length = static_cast<int>(second.size());
    // Numbers of different length are not shortened: 98-102 keeps all three digits.
    if (first.size() != second.size()) return length;
    int common = 0;
    while (common < length && first[static_cast<std::size_t>(common)] == second[static_cast<std::size_t>(common)])
        ++common;
    switch (format) {
    case kPageRangeAbbreviated: return length - common;
    // 123-125 gives 2 (123-25), 107-108 gives 1 (107-8), 100-104 gives 3, and 1496-1500 gives 3
    // (1496-500). The length test also keeps the index length - 2 from going below zero.
    case kPageRangeChicago: {
        if (length <= 2) return length;
        const char tens = first[static_cast<std::size_t>(length) - 2];
        const char units = first[static_cast<std::size_t>(length) - 1];
        if (units == '0') return length;
        if (tens == '0') return length - common;
        return std::max(length - common, 2);
    }
    case kPageRangeMLA: return std::max(length - common, 2);
    default: return length;
    }
}

CPageElement::Options CPageElement::OptionsOf(const CPageNumberFormatDlg& dialog) {
    Options o;
    o.singlePreceding = dialog.m_strSinglePreceding;
    o.singleFollowing = dialog.m_strSingleFollowing;
    o.rangePreceding = dialog.m_strRangePreceding;
    o.rangeFollowing = dialog.m_strRangeFollowing;
    o.rangeFormat = dialog.m_nRangeFormat;
    return o;
}

void CPageElement::Format(CRecordFormatter& formatter, const DBRecord& record) {
    const CStyledString& field = record.GetField(m_nField);
    const bool literal = !field.IsEmpty() && field.GetText()[0] == '=';
    const CStyledString text =
        ApplyAlternateText(formatter.GetAlternateTexts(), formatter.IsAlternateTextOn(), literal ? field.Mid(1) : field);
    // Leaving here keeps the queued group texts and m_bFirstFieldPending for a later field that
    // prints.
    if (text.IsEmpty()) return;
    formatter.WritePendingTexts();
    CPageRangeList list;
    list.Parse(text);
    COutputSink& sink = formatter.GetSink();
    WriteBefore(sink);
    const bool rangeForm = list.GetSize() > 1 || list.GetAt(0).m_bRange;
    sink.Write(rangeForm ? m_options.rangePreceding : m_options.singlePreceding);
    if (literal) {
        sink.Append(text, &m_style);
    } else {
        CStyledString out;
        for (int i = 0; i < list.GetSize(); ++i) {
            const CPageRange& item = list.GetAt(i);
            out += item.m_prefix;
            if (item.m_bRange) {
                out += item.m_first;
                const int shown = PrintedSecondLength(item.m_first.GetText(), item.m_second.GetText(), m_options.rangeFormat);
                // Start page only drops the hyphen as well: 12-15 prints 12.
                if (m_options.rangeFormat != kPageRangeStartOnly) {
                    out.AppendText("-");
                    out += item.m_second.Right(shown);
                }
                out += item.m_suffix;
            }
            if (i + 1 < list.GetSize()) out.AppendText(",");
        }
        sink.Append(out, &m_style);
    }
    sink.Write(rangeForm ? m_options.rangeFollowing : m_options.singleFollowing);
    WriteAfter(sink);
    formatter.m_bFirstFieldPending = FALSE;
}

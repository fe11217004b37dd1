#include "formatting/style_elements.h"

#include <string>
#include <string_view>

#include "formatting/output_sink.h"
#include "formatting/record_formatter.h"
#include "framework/term_grid_list_box.h"
#include "storage/db/db_record.h"
#include "storage/value/alternate_text_subst.h"
#include "storage/value/text_utils.h"

namespace {

// Words that headline mode leaves in lower case, each between blanks.
constexpr std::string_view kStopWords = " a an at the in to of and or but nor for on by into ";

CStyledString NumberText(long number) { return CStyledString(CString(std::to_string(number))); }

// Only raises first letters and never lowers anything, so capitals already typed survive: "rise of
// DNA" becomes "Rise of DNA".
void Headline(CString& text) {
    const int length = static_cast<int>(text.size());
    int start = 0;
    while (true) {
        const WordRange word = FindWordInRange(text, length, start);
        if (word.first < 0) break;
        // The blanks around the lower-case copy make the search match whole words: " int " is not
        // found although "into" is listed. The list therefore needs its own leading and trailing
        // blank.
        std::string form = " ";
        for (int i = word.first; i <= word.last; ++i) form += ToLowerChar(text[static_cast<std::size_t>(i)]);
        form += ' ';
        bool capitalize = kStopWords.find(form) == std::string_view::npos;
        // A one-character word is raised only at the start of the text or after a blank, and only
        // if a non-blank character follows it directly. A letter standing alone, as in "vitamin
        // c", stays as typed.
        if (capitalize && word.first == word.last) {
            const int i = word.first;
            capitalize = (i == 0 || text[static_cast<std::size_t>(i - 1)] == ' ') && i != length - 1 &&
                         text[static_cast<std::size_t>(i + 1)] != ' ';
        }
        if (capitalize) text[static_cast<std::size_t>(word.first)] = ToUpperChar(text[static_cast<std::size_t>(word.first)]);
        start = word.last + 1;
    }
}

// Raises the first letter or digit of the text and the first one after a colon: "the cat: a tale"
// becomes "The cat: A tale". A digit uses up the turn, so in "3 mice" the m stays small.
void FirstLetters(CString& text) {
    const int length = static_cast<int>(text.size());
    int i = 0;
    while (i < length && !IsAlphaNumericChar(text[static_cast<std::size_t>(i)])) ++i;
    if (i == length) return;
    text[static_cast<std::size_t>(i)] = ToUpperChar(text[static_cast<std::size_t>(i)]);
    // The search starts after the first letter or digit, so an earlier colon does not count, and
    // only one colon is handled: "a: b: c" gives "A: B: c".
    const std::size_t colon = text.find(':', static_cast<std::size_t>(i) + 1);
    if (colon == CString::npos) return;
    for (std::size_t j = colon + 1; j < text.size(); ++j) {
        if (IsAlphaNumericChar(text[j])) {
            text[j] = ToUpperChar(text[j]);
            return;
        }
    }
}

}  // namespace

CStyledString UnescapeTemplateText(const CStyledString& text) {
    if (text.GetText().find('\\') == CString::npos) return text;
    CStyledString result = text;
    // The length is read again on each pass because every replacement shortens the text by one.
    // The loop then steps past the character just put in, so an unescaped backslash cannot start
    // another escape: two backslashes and a « become one backslash and the «.
    for (int i = 0; i + 1 < result.GetLength(); ++i) {
        if (result.GetText()[static_cast<std::size_t>(i)] != '\\') continue;
        const char next = result.GetText()[static_cast<std::size_t>(i) + 1];
        if (next == '\\' || next == '\xAB' || next == '\xBB') {
            result.ReplaceText(i, i + 2, &next, 1);
        } else {
            ++i;  // the backslash stays with the character after it
        }
    }
    return result;
}

CStyledString CapitalizeText(const CStyledString& text, int mode) {
    // Tested before the mode, so "=pH" gives "pH" even in upper case mode.
    if (!text.IsEmpty() && text.GetText()[0] == '=') return text.Mid(1);
    CString chars = text.GetText();
    switch (mode) {
    case kCaseUnchanged: return text;
    case kCaseUpper:
        for (char& c : chars) c = ToUpperChar(c);
        break;
    case kCaseLower:
        for (char& c : chars) c = ToLowerChar(c);
        break;
    case kCaseHeadline: Headline(chars); break;
    case kCaseFirstLetters: FirstLetters(chars); break;
    default: return {};
    }
    CStyledString result;
    // The old runs still fit because each mode changes characters in place. A mode that inserted
    // or removed characters would have to adjust the runs too.
    result.Set(chars, text.GetRuns());
    return result;
}

// ---- text elements ----------------------------------------------------------

void CLiteralElement::Format(CRecordFormatter& formatter, const DBRecord&) {
    formatter.WritePendingTexts();
    formatter.GetSink().Write(m_text);
}

void CLeadingTextElement::Format(CRecordFormatter& formatter, const DBRecord&) {
    formatter.PendingTexts().push_back(m_text);
}

// Openings are taken back from the end of the queue, so with nested groups an empty inner group
// drops its own opening and leaves the outer one waiting. An empty queue means the opening has
// been written, and the closing must follow it.
void CTrailingTextElement::Format(CRecordFormatter& formatter, const DBRecord&) {
    auto& pending = formatter.PendingTexts();
    if (!pending.empty()) {
        pending.pop_back();
    } else {
        formatter.GetSink().Write(m_text);
    }
}

// ---- field elements ---------------------------------------------------------

BOOL CFieldElement::IsEmpty(const DBRecord& record, const CRecordFormatter&) const {
    if (m_nField == 0) return FALSE;
    if (m_nField > kRecordFieldCount) return TRUE;
    return record.GetField(m_nField).IsEmpty() ? TRUE : FALSE;
}

BOOL CFieldElement::IsEnabled(const CRecordFormatter& formatter) const {
    // The range test comes first, so the set is not asked about a field past the last one.
    return m_nField <= kRecordFieldCount && formatter.GetPrintedFields().Contains(m_nField) ? TRUE : FALSE;
}

CStyledString CFieldElement::FieldText(const CRecordFormatter& formatter, const DBRecord& record) const {
    return ApplyAlternateText(formatter.GetAlternateTexts(), formatter.IsAlternateTextOn(), record.GetField(m_nField));
}

void CFieldElement::WriteBefore(COutputSink& sink) { sink.Write(m_before); }
void CFieldElement::WriteAfter(COutputSink& sink) { sink.Write(m_after); }

void CFieldElement::WriteContent(CRecordFormatter& formatter, const DBRecord& record) {
    if (m_nField == 0) {
        formatter.GetSink().Append(NumberText(record.GetRecordNumber()), &m_style);
    } else if (m_nField <= kRecordFieldCount) {
        formatter.GetSink().Append(FieldText(formatter, record), &m_style);
    }
}

void CFieldElement::Format(CRecordFormatter& formatter, const DBRecord& record) {
    if (IsEmpty(record, formatter)) return;
    formatter.WritePendingTexts();
    WriteBefore(formatter.GetSink());
    WriteContent(formatter, record);
    WriteAfter(formatter.GetSink());
    // The record number does not count as a first field, so the flag stays set for the next field
    // that prints.
    if (m_nField != 0) formatter.m_bFirstFieldPending = FALSE;
}

CStyledString CTitleElement::Prepare(CRecordFormatter&, const CStyledString& text) { return text; }

void CTitleElement::Format(CRecordFormatter& formatter, const DBRecord& record) {
    if (IsEmpty(record, formatter)) return;
    const CStyledString text = FieldText(formatter, record);
    // IsEmpty looked at the stored field; the substitution can still leave nothing, and this test
    // comes before the queue is flushed so that an enclosing group can stay empty.
    if (text.IsEmpty()) return;
    formatter.WritePendingTexts();
    WriteBefore(formatter.GetSink());
    formatter.GetSink().Append(CapitalizeText(Prepare(formatter, text), m_nCase), &m_style);
    WriteAfter(formatter.GetSink());
    formatter.m_bFirstFieldPending = FALSE;
}

// Runs before CapitalizeText, so the capitalization mode, and the exemption for a leading '=',
// apply to the abbreviation when one is found.
CStyledString CJournalElement::Prepare(CRecordFormatter& formatter, const CStyledString& text) {
    IListDocument* list = formatter.GetJournalList();
    if (list == nullptr) return text;
    CStyledString result;
    list->LookupEntry(text, result);
    return result.IsEmpty() ? text : result;
}

void CKeywordElement::Format(CRecordFormatter& formatter, const DBRecord& record) {
    const CStyledString text = FieldText(formatter, record);
    if (text.IsEmpty()) return;
    formatter.WritePendingTexts();
    WriteBefore(formatter.GetSink());
    CStyledString joined;
    std::size_t from = 0;
    while (true) {
        const TextSpan item = FindNextSlashItem(text.GetText(), from);
        if (item.Empty()) break;
        // The separator goes in only once something has been joined, so it stands between items
        // and not at the ends: "cats" and "dogs" with "; " give "cats; dogs".
        if (!joined.IsEmpty()) joined += m_separator;
        joined += text.Mid(static_cast<int>(item.start), static_cast<int>(item.Length()));
        from = item.end;
    }
    formatter.GetSink().Append(joined, &m_style);
    WriteAfter(formatter.GetSink());
    formatter.m_bFirstFieldPending = FALSE;
}

// With the counter at 4 this prints 3. Like the record number, it leaves the first-field flag
// alone.
void CCitationNumberElement::Format(CRecordFormatter& formatter, const DBRecord&) {
    formatter.WritePendingTexts();
    WriteBefore(formatter.GetSink());
    // FormatEntry has counted this entry already: its number is one less.
    formatter.GetSink().Append(NumberText(formatter.m_nEntryCounter - 1), &m_style);
    WriteAfter(formatter.GetSink());
}

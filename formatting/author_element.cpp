/*
 * Turns the text of an author field into a list of names and prints that list by a style's
 * options. SourceText picks the field or its substitute, CAuthorList::Parse splits it, and
 * WriteNames puts the surrounding texts around what BuildNameList joins from FormatName's results.
 * The reference-list element also compares the list with the one kept in the formatter, and relies
 * on m_bFirstFieldPending to know whether this is the field to compare and keep. The in-text
 * element shares these steps but chooses between two sets of abbreviation options and leaves the
 * kept list alone.
 */
#include "formatting/author_element.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "formatting/author_format.h"
#include "formatting/output_sink.h"
#include "formatting/record_formatter.h"
#include "storage/db/db_record.h"
#include "storage/value/alternate_text_subst.h"
#include "storage/value/text_utils.h"

namespace {

// Name characters: set A is "#$%&'*+<>@" and the alphanumeric characters
// (accented letters included); set B adds '-'.
struct NameChars {
    std::array<bool, 256> a{};
    std::array<bool, 256> b{};
    NameChars() {
        // Starts at 1, so a null character belongs to neither set and ends a run.
        for (int c = 1; c < 256; ++c) a[static_cast<std::size_t>(c)] = IsAlphaNumericChar(static_cast<char>(c));
        for (char c : std::string_view("#$%&'*+<>@")) a[static_cast<unsigned char>(c)] = true;
        // Copied after set A is complete, so B contains all of A; CAuthorName::Parse depends on
        // that to move forward.
        b = a;
        b[static_cast<unsigned char>('-')] = true;
    }
};

// The tables are filled on the first call and shared by later ones.
const NameChars& Chars() {
    static const NameChars chars;
    return chars;
}

// The cast keeps accented letters, which are negative where char is signed, inside the 256
// entries.
bool InA(char c) { return Chars().a[static_cast<unsigned char>(c)]; }
bool InB(char c) { return Chars().b[static_cast<unsigned char>(c)]; }

// One past the run of set-B characters at from (never past n).
int RunEnd(const CString& s, int from, int n) {
    while (from < n && InB(s[static_cast<std::size_t>(from)])) ++from;
    return from;
}

void TrimHyphens(CStyledString& text) { text.TrimRight("-"); }

// Upper case through the character table, runs kept.
CStyledString Upper(const CStyledString& text) {
    // One character replaces one character, so the length stays the same and the old runs still
    // fit.
    CString chars = text.GetText();
    for (char& c : chars) c = ToUpperChar(c);
    CStyledString result;
    result.Set(chars, text.GetRuns());
    return result;
}

// The given-name part of name under initials value v.
CStyledString GivenNames(const CAuthorName& name, int v) {
    // The text put after a name part, by initials value. "John Paul" gives "John Paul" for 0,
    // "John P." for 1, "J. P." for 2, "J.P." for 3, "J P" for 4 and "JP" for 5.
    static constexpr std::array<const char*, 6> kAfter = {" ", " ", ". ", ".", " ", ""};
    // A value outside 0 to 5 is treated as 0, full names.
    const std::size_t row = v >= 0 && v < 6 ? static_cast<std::size_t>(v) : 0;
    CStyledString given;
    if (!name.m_first.IsEmpty()) {
        if (row <= 1) {
            given += name.m_first;
        } else {
            const CStyledString initials = MakeInitials(name.m_first, row <= 3 ? TRUE : FALSE);
            // MakeInitials returns nothing for a name such as "jean-paul", which has no capital at
            // its start or after the hyphen; the whole first name is used then.
            given += initials.IsEmpty() ? name.m_first : initials;
        }
        given.AppendText(kAfter[row]);
    }
    for (const CStyledString& middle : name.m_middle) {
        if (row == 0) {
            given += middle;
            given.AppendText(" ");
        } else {
            given += MakeInitials(middle, row <= 3 ? TRUE : FALSE);
            // Value 1 needs its own text here, because its table entry is the plain space that
            // follows a full first name.
            given.AppendText(row == 1 ? ". " : kAfter[row]);
        }
    }
    // Drops the space left by the last part, so that a suffix such as ", Jr." follows the name
    // directly.
    given.TrimRight(" ");
    return given;
}

CStyledString FormatName(const CAuthorName& name, int order, int initials, int capitals) {
    const CStyledString given = GivenNames(name, initials);
    // Capitals value 1 raises the last name alone ("SMITH, John"), value 2 the finished name with
    // its suffix ("SMITH, JOHN"); other values change nothing.
    const CStyledString last = capitals == 1 ? Upper(name.m_last) : name.m_last;
    CStyledString result;
    // Without given names the order does not matter, and no space or comma is left hanging after
    // the last name.
    if (given.IsEmpty()) {
        result = last + name.m_suffix;
    } else {
        switch (order) {
        case kNameOrderFirstMiddleLast:
            result = given;
            result.AppendText(" ");
            result += last + name.m_suffix;
            break;
        case kNameOrderLastFirstMiddle:
            result = last;
            result.AppendText(" ");
            result += given + name.m_suffix;
            break;
        case kNameOrderLast: result = last; break;
        default:
            result = last;
            result.AppendText(", ");
            result += given + name.m_suffix;
            break;
        }
    }
    return capitals == 2 ? Upper(result) : result;
}

// The list is made on the heap because CAuthorElement::Format may hand it over to the formatter as
// the previous authors.
std::unique_ptr<CAuthorList> ParseList(const CStyledString& text) {
    auto list = std::make_unique<CAuthorList>();
    list->Parse(text);
    return list;
}

}  // namespace

// ---- names --------------------------------------------------------------------

void CAuthorName::Parse(const CStyledString& item) {
    const CString& s = item.GetText();
    int n = item.GetLength();
    // A literal name goes whole into m_last, commas included, and BuildNameList prints it without
    // FormatName.
    if (n > 0 && s[0] == '=') {
        m_bLiteral = TRUE;
        m_last = item.Mid(1);
        return;
    }
    m_bLiteral = FALSE;
    const std::size_t comma = s.find(',');
    if (comma == CString::npos) {
        m_last = item;
        return;
    }
    const int c = static_cast<int>(comma);
    m_last = item.Left(c);
    // The search begins after the comma, so an '=' within the last name starts no suffix. In
    // "Smith, John=, Jr." the sign is at 11: the suffix is ", Jr." and n becomes 11, which keeps
    // the scans below within the given names.
    if (const std::size_t eq = s.find('=', comma + 1); eq != CString::npos) {
        m_suffix = item.Mid(static_cast<int>(eq) + 1);
        n = static_cast<int>(eq);
    }
    auto at = [&](int i) { return s[static_cast<std::size_t>(i)]; };
    int b = c + 1;
    while (b < n && !InA(at(b))) ++b;
    const int end = RunEnd(s, b, n);
    if (end > b) m_first = item.Mid(b, end - b);
    b = end;
    // Joins a hyphenated pair of initials. For "J.-P." the first run is "J"; this adds ".-P", and
    // the period step below completes "J.-P.". The test on b + 2 keeps the three reads before n.
    // "Jean-Paul" needs none of this, since '-' belongs to set B and the name is one run.
    if (b + 2 < n && at(b) == '.' && at(b + 1) == '-' && at(b + 2) != ' ') {
        const int compoundEnd = RunEnd(s, b + 2, n);
        m_first += item.Mid(b, compoundEnd - b);
        b = compoundEnd;
    } else if (b > 0 && at(b - 1) == '-') {
        // A hyphen at the end of the run joins nothing, so "Jean- " is stored as "Jean".
        TrimHyphens(m_first);
    }
    if (b < n && at(b) == '.') {
        m_first += item.Mid(b, 1);
        ++b;
    }
    while (b < n) {
        while (b < n && !InA(at(b))) ++b;
        // Only separators were left; going on would store an empty middle name.
        if (b == n) break;
        // The character at b is in set A and so in set B, which makes the run at least one long
        // and lets the loop end.
        const int runEnd = RunEnd(s, b, n);
        CStyledString middle = item.Mid(b, runEnd - b);
        TrimHyphens(middle);
        b = runEnd;
        if (b < n && at(b) == '.') {
            middle += item.Mid(b, 1);
            ++b;
        }
        m_middle.push_back(middle);
    }
}

void CAuthorList::Parse(const CStyledString& field) {
    CStyledString text = field;
    bool etal = false;
    // The mark is cut off before the text is split, and remembered so that its entry can be added
    // after the names.
    if (text.GetLength() >= 4 && text.GetText().ends_with("////")) {
        text = text.Left(text.GetLength() - 4);
        etal = true;
    }
    std::size_t from = 0;
    while (true) {
        const TextSpan span = FindNextAuthorItem(text.GetText(), from);
        // An empty span means that no further item was found; otherwise the next search starts
        // where this one ended.
        if (span.Empty()) break;
        auto name = std::make_unique<CAuthorName>();
        name->Parse(text.Mid(static_cast<int>(span.start), static_cast<int>(span.Length())));
        m_names.push_back(std::move(name));
        from = span.end;
    }
    if (etal) {
        // The marker must be the last entry, as GetNameCount looks for it there. It also counts in
        // GetSize: "Smith////" has size 2 but a name count of 32000.
        auto marker = std::make_unique<CAuthorName>();
        marker->m_bEtAl = TRUE;
        m_names.push_back(std::move(marker));
    }
}

int CAuthorList::GetNameCount() const {
    if (!m_names.empty() && m_names.back()->m_bEtAl) return kEtAlNameCount;
    return GetSize();
}

BOOL CAuthorList::IsSameAs(const CAuthorList& other) const {
    // Equal sizes keep GetAt in range for both lists, and the middle-name counts are compared
    // below before the names are indexed.
    if (other.GetSize() != GetSize()) return FALSE;
    for (int i = 0; i < GetSize(); ++i) {
        const CAuthorName& a = GetAt(i);
        const CAuthorName& b = other.GetAt(i);
        // Flags are compared as zero or nonzero. Names are compared by their characters alone, so
        // a difference in style does not make two lists differ.
        if ((a.m_bLiteral != 0) != (b.m_bLiteral != 0) || a.m_middle.size() != b.m_middle.size() ||
            a.m_last.GetText() != b.m_last.GetText() || a.m_first.GetText() != b.m_first.GetText())
            return FALSE;
        for (std::size_t j = 0; j < a.m_middle.size(); ++j)
            if (a.m_middle[j].GetText() != b.m_middle[j].GetText()) return FALSE;
    }
    return TRUE;
}

CStyledString MakeInitials(const CStyledString& name, BOOL periods) {
    const CString& s = name.GetText();
    const int n = name.GetLength();
    if (n == 3 && s[2] == '.') return name.Left(2);
    // Without a hyphen the first character is enough; an empty name gives an empty result.
    if (n < 2 || s.find('-') == CString::npos) return name.Left(1);
    CStyledString result;
    if (IsUpperCaseChar(s[0])) result = name.Left(1);
    // Stops one short of the end because a hyphen needs a character after it. In "Jean-Paul" the
    // hyphen at 4 is followed by a capital, so ".-P" joins the "J". The period after the last
    // initial is left to GivenNames.
    for (int i = 0; i + 1 < n; ++i) {
        if (s[static_cast<std::size_t>(i)] != '-' || !IsUpperCaseChar(s[static_cast<std::size_t>(i) + 1])) continue;
        // With nothing before it the capital stands alone, without period or hyphen: "al-Din"
        // gives "D".
        if (!result.IsEmpty()) {
            if (periods) result.AppendText(".");
            result += name.Mid(i, 1);
        }
        result += name.Mid(i + 1, 1);
        ++i;
    }
    return result;
}

int CorrespondingTitleField(int authorField) {
    switch (authorField) {
    case 1: return 4;
    case 7: return 9;
    case 16: return 11;
    case 30: return 32;
    default: return 0;
    }
}

CStyledString GetCorrespondingTitle(const DBRecord& record, int authorField) {
    const int title = CorrespondingTitleField(authorField);
    // Field number 0 stands for no title, so the record is not asked for it.
    return title == 0 ? CStyledString() : record.GetField(title);
}

// ---- the reference-list element -------------------------------------------------

CAuthorElement::Options CAuthorElement::OptionsOf(const CAuthorFormatSheet& sheet) {
    Options o;
    const CAuthorListPage& list = sheet.m_listPage;
    // The page stores whether to abbreviate and the options store whether to list all, so the flag
    // is turned round.
    o.listAll = list.m_bAbbreviated ? FALSE : TRUE;
    o.ifAtLeast = list.m_nIfAtLeast;
    o.listFirst = list.m_nListFirst;
    o.abbreviation = list.m_strAbbreviation;
    o.emptyAuthor = list.m_nEmptyAuthor;
    o.substitute = list.m_strSubstitute;
    o.repeated = list.m_nRepeatedAuthors;
    o.replacement = list.m_strReplacement;
    const CAuthorTextPage& text = sheet.m_textPage;
    o.singlePreceding = text.m_strSinglePreceding;
    o.singleFollowing = text.m_strSingleFollowing;
    o.multiplePreceding = text.m_strMultiplePreceding;
    o.multipleFollowing = text.m_strMultipleFollowing;
    const CAuthorSeparatorsPage& sep = sheet.m_separatorsPage;
    o.twoSeparator = sep.m_strBetweenTwo;
    o.separator = sep.m_strBetweenEach;
    o.lastSeparator = sep.m_strBeforeLast;
    const CAuthorNamesPage& names = sheet.m_namesPage;
    o.firstOrder = names.m_nFirstOrder;
    o.firstInitials = names.m_nFirstInitials;
    o.firstCapitals = names.m_nFirstCapitals;
    o.otherOrder = names.m_nOtherOrder;
    o.otherInitials = names.m_nOtherInitials;
    o.otherCapitals = names.m_nOtherCapitals;
    return o;
}

void CAuthorElement::BuildNameList(CStyledString& out, const CAuthorList& list, BOOL listAll, int count,
                                   const CStyledString& separator, const CStyledString& etal) const {
    int n = list.GetSize();
    // A negative count prints no names. The size includes an et-al marker, so a cut may drop the
    // marker too; the abbreviation is then added after the last printed name.
    if (!listAll && count < n) n = std::max(count, 0);
    for (int i = 0; i < n; ++i) {
        const CAuthorName& name = list.GetAt(i);
        if (name.m_bEtAl) {
            // The marker prints as the abbreviation text, which is why the last-name step below
            // does not add it again.
            out += etal;
        } else if (name.m_bLiteral) {
            out += name.m_last;
        } else if (i == 0) {
            out += FormatName(name, m_options.firstOrder, m_options.firstInitials, m_options.firstCapitals);
        } else {
            out += FormatName(name, m_options.otherOrder, m_options.otherInitials, m_options.otherCapitals);
        }
        if (i == n - 1) {
            if (!listAll && !name.m_bEtAl) out += etal;
        } else if (i == n - 2) {
            // No separator goes before a marker, since the abbreviation follows the name directly.
            // With the default separators three names listed in full give "A, B, and C"; in a
            // shortened list the ordinary separator stands before the last printed name too.
            if (!list.GetAt(i + 1).m_bEtAl) out += listAll && n > 2 ? m_options.lastSeparator : separator;
        } else {
            out += separator;
        }
    }
}

BOOL CAuthorElement::IsEmptyField(const DBRecord& record) const {
    switch (m_options.emptyAuthor) {
    case kEmptyAuthorPrintText: return FALSE;
    // When the title moves into the author's place, the element is empty only if that title is
    // empty as well.
    case kEmptyAuthorMoveTitle: return GetCorrespondingTitle(record, m_nField).IsEmpty() ? TRUE : FALSE;
    default: return TRUE;
    }
}

BOOL CAuthorElement::IsEmpty(const DBRecord& record, const CRecordFormatter& formatter) const {
    const CStyledString& field = record.GetField(m_nField);
    if (field.IsEmpty()) return IsEmptyField(record);
    const CAuthorList* previous = formatter.m_pPreviousAuthors.get();
    // A filled field still counts as empty when its names repeat the previous list and repeats are
    // suppressed. The replace setting does not count, because Format then prints the replacement
    // text.
    return previous != nullptr && m_options.repeated == kRepeatedAuthorsSuppress &&
                   previous->IsSameAs(*ParseList(field))
               ? TRUE
               : FALSE;
}

CStyledString CAuthorElement::SourceText(CRecordFormatter& formatter, const DBRecord& record, bool& substituted) const {
    CStyledString text = record.GetField(m_nField);
    // Set before the choice below, so it can be true while the result is empty; callers test the
    // text first.
    substituted = text.IsEmpty();
    if (substituted) {
        switch (m_options.emptyAuthor) {
        case kEmptyAuthorMoveTitle: text = GetCorrespondingTitle(record, m_nField); break;
        case kEmptyAuthorPrintText:
            text = m_options.substitute;
            // The text comes from the options and not from a title field, so no moved field is
            // recorded.
            formatter.m_nMovedField = kNoFieldNumber;
            break;
        default: return {};
        }
    }
    // Works on the whole text before it is parsed, so the names are read from the altered text;
    // substitutes pass through it as well.
    return ApplyAlternateText(formatter.GetAlternateTexts(), formatter.IsAlternateTextOn(), text);
}

void CAuthorElement::WriteSubstitute(CRecordFormatter& formatter, const CStyledString& text) {
    COutputSink& sink = formatter.GetSink();
    // Text the formatter still holds back has to come out before this element's own.
    formatter.WritePendingTexts();
    WriteBefore(sink);
    const CTitleElement* title = formatter.m_pMovedTitle;
    // A moved title takes the case and style of its title element; without such an element, or for
    // the substitute text, it is written as it stands.
    if (m_options.emptyAuthor == kEmptyAuthorMoveTitle && title != nullptr) {
        sink.Append(CapitalizeText(text, title->GetCase()), &title->GetStyle());
    } else {
        sink.Write(text);
    }
    WriteAfter(sink);
}

void CAuthorElement::WriteNames(CRecordFormatter& formatter, const CAuthorList& list, int c, BOOL all, int count,
                                const CStyledString& etal) {
    COutputSink& sink = formatter.GetSink();
    formatter.WritePendingTexts();
    WriteBefore(sink);
    // The texts and separator follow c, not the size of the list. One name with an et-al marker
    // has c 32000 in a reference list and so gets the texts for multiple authors.
    const bool single = c == 1;
    sink.Write(single ? m_options.singlePreceding : m_options.multiplePreceding);
    if (list.GetSize() > 0) {
        CStyledString names;
        BuildNameList(names, list, all, count, c > 2 ? m_options.separator : m_options.twoSeparator, etal);
        sink.Append(names, &m_style);
    }
    sink.Write(single ? m_options.singleFollowing : m_options.multipleFollowing);
    WriteAfter(sink);
}

void CAuthorElement::Format(CRecordFormatter& formatter, const DBRecord& record) {
    bool substituted = false;
    const CStyledString text = SourceText(formatter, record, substituted);
    if (text.IsEmpty()) return;
    if (substituted) {
        WriteSubstitute(formatter, text);
        formatter.m_bFirstFieldPending = FALSE;
        return;
    }
    std::unique_ptr<CAuthorList> list = ParseList(text);
    const int c = list->GetNameCount();
    if (c == 0) return;
    // The formatter can ask for more names than the style lists, never for fewer. The cast gives
    // std::max two arguments of one type.
    const int k = std::max(m_options.listFirst, static_cast<int>(formatter.m_nMinimumNames));
    const CAuthorList* previous = formatter.m_pPreviousAuthors.get();
    // Repeats are looked for only while the first field is pending, so a later author field of the
    // same record is not compared.
    const bool repeated = formatter.m_bFirstFieldPending && previous != nullptr && previous->IsSameAs(*list) &&
                          m_options.repeated != kRepeatedAuthorsPrint;
    // Abbreviating to no names at all prints nothing, and it takes precedence over the replacement
    // text below.
    const bool noneListed = !m_options.listAll && c > m_options.ifAtLeast && k < 1;
    if (repeated || noneListed) {
        if (!noneListed && m_options.repeated == kRepeatedAuthorsReplace) {
            COutputSink& sink = formatter.GetSink();
            formatter.WritePendingTexts();
            WriteBefore(sink);
            sink.Append(m_options.replacement, &m_style);
            WriteAfter(sink);
        }
        // The kept list is not touched here; after a repeat it already holds the same names, so a
        // third record in a row still matches.
        formatter.m_bFirstFieldPending = FALSE;
        return;
    }
    // With ifAtLeast 4 and listFirst 1, three names are listed in full, while six give the first
    // name and the abbreviation. If k reaches c there is nothing to cut, so the full form is used.
    const BOOL all = m_options.listAll || c < m_options.ifAtLeast || k >= c ? TRUE : FALSE;
    WriteNames(formatter, *list, c, all, k, m_options.abbreviation);
    // Must follow WriteNames, which still reads the list. The assignment frees the old list, so
    // previous may not be used after it.
    if (formatter.m_bFirstFieldPending) formatter.m_pPreviousAuthors = std::move(list);
    formatter.m_bFirstFieldPending = FALSE;
}

// ---- the in-text element -----------------------------------------------------

void CCitationAuthorElement::OptionsOf(const CInTextAuthorFormatSheet& sheet, Options& options, LaterOptions& later) {
    // A temporary reference-list sheet carries the three pages both kinds share, so the base
    // conversion can be reused. What it takes from the unset list page is overwritten below.
    CAuthorFormatSheet shared;
    shared.m_separatorsPage = sheet.m_separatorsPage;
    shared.m_namesPage = sheet.m_namesPage;
    shared.m_textPage = sheet.m_textPage;
    options = CAuthorElement::OptionsOf(shared);
    const CInTextAuthorListPage& list = sheet.m_listPage;
    options.listAll = list.m_bFirstAbbreviated ? FALSE : TRUE;
    options.ifAtLeast = list.m_nFirstIfAtLeast;
    options.listFirst = list.m_nFirstListFirst;
    options.abbreviation = list.m_strFirstAbbreviation;
    options.emptyAuthor = list.m_nEmptyAuthor;
    options.substitute = list.m_strSubstitute;
    options.repeated = kRepeatedAuthorsPrint;
    options.replacement = CStyledString();
    later.listAll = list.m_bLaterAbbreviated ? FALSE : TRUE;
    later.ifAtLeast = list.m_nLaterIfAtLeast;
    later.listFirst = list.m_nLaterListFirst;
    later.abbreviation = list.m_strLaterAbbreviation;
}

// Unlike the base version this ignores the previous authors, so a repeated list is not empty.
BOOL CCitationAuthorElement::IsEmpty(const DBRecord& record, const CRecordFormatter&) const {
    return record.GetField(m_nField).IsEmpty() ? IsEmptyField(record) : FALSE;
}

void CCitationAuthorElement::Format(CRecordFormatter& formatter, const DBRecord& record) {
    // Returns before pending texts are written, so they remain with the formatter.
    if (formatter.m_bHideAuthor) return;
    bool substituted = false;
    const CStyledString text = SourceText(formatter, record, substituted);
    if (text.IsEmpty()) return;
    if (substituted) {
        WriteSubstitute(formatter, text);
        return;
    }
    // The four abbreviation values are switched together; the separators, orders and surrounding
    // texts are the same for first and later citations.
    const bool later = formatter.m_bSubsequentCitation != FALSE;
    const int listAll = later ? m_later.listAll : m_options.listAll;
    const int ifAtLeast = later ? m_later.ifAtLeast : m_options.ifAtLeast;
    const int listFirst = later ? m_later.listFirst : m_options.listFirst;
    const CStyledString& etal = later ? m_later.abbreviation : m_options.abbreviation;
    std::unique_ptr<CAuthorList> list = ParseList(text);
    // Counts entries, so a marker adds one and not 32000. "Smith////" has c 2: with ifAtLeast 4 it
    // is listed in full, and the marker itself prints the abbreviation.
    const int c = list->GetSize();
    if (c == 0) {
        // Separators only: the texts of a longer list, no names.
        WriteNames(formatter, *list, 3, TRUE, 0, etal);
        return;
    }
    const int k = std::max(listFirst, static_cast<int>(formatter.m_nMinimumNames));
    // An abbreviation to no names leaves out the surrounding texts as well.
    if (!listAll && c > ifAtLeast && k == 0) return;
    const BOOL all = listAll || c < ifAtLeast || k >= c ? TRUE : FALSE;
    WriteNames(formatter, *list, c, all, k, etal);
}

// The text form of an output style (style_text.h). Keys of each line, in
// archive order:
//
//   layout       title order ascending numbering start prefix suffix alignment
//                first-indent hanging-indent line-spacing space-after
//   punctuation  left right separator ranges range-separator sort
//   author       abbreviated list-first if-at-least abbreviation empty-author
//                substitute repeated-authors replacement, then the shared
//                between-two between-each before-last first-order
//                first-initials first-capitals other-order other-initials
//                other-capitals single-preceding single-following
//                multiple-preceding multiple-following
//   author (in-text) first-abbreviated first-list-first first-if-at-least
//                first-abbreviation later-abbreviated later-list-first
//                later-if-at-least later-abbreviation empty-author substitute,
//                then the shared keys
//   date         enabled first first-separator second second-separator third
//                month-format day-format year-format pad
//   pages        single-preceding single-following range-preceding
//                range-following format
//
// Integers must fit what the archive keeps of them (a byte 0..255, a word
// 0..65535, else 32 bits).

#include "formatting/style_text.h"

#include <charconv>
#include <optional>
#include <vector>

#include "formatting/output_style_doc.h"
#include "formatting/template_field_table.h"
#include "platform/core/exceptions.h"
#include "platform/core/utf8.h"
#include "storage/db/workform.h"

namespace {

// ---- Entries: a line's keys bound to the members they stand for ----------------

enum class Kind { Byte, Word, Int, Styled, Text, Path };

// The kind says which of the three pointers is set: number for Byte, Word and Int, styled for
// Styled, text for Text and Path. The pointers refer to members or locals owned elsewhere, so an
// entry must not outlive the object it was made from.
struct Entry {
    const char* key;
    Kind kind;
    int* number = nullptr;
    CStyledString* styled = nullptr;
    CString* text = nullptr;
};

using Entries = std::vector<Entry>;

Entry B(const char* key, int& v) { return {key, Kind::Byte, &v}; }
Entry W(const char* key, int& v) { return {key, Kind::Word, &v}; }
Entry I(const char* key, int& v) { return {key, Kind::Int, &v}; }
Entry S(const char* key, CStyledString& v) { return {key, Kind::Styled, nullptr, &v}; }

// The order of a list is the order in which its keys are written and the order in which the reader
// demands them. Moving an entry makes existing texts fail as out of order.
Entries LayoutEntries(CRefListSettings& l) {
    return {S("title", l.m_title),           I("order", l.m_nOrder),
            I("ascending", l.m_bAscending),  I("numbering", l.m_bNumbering),
            I("start", l.m_nStart),          S("prefix", l.m_prefix),
            S("suffix", l.m_suffix),         I("alignment", l.m_nAlignment),
            I("first-indent", l.m_nFirstIndent), I("hanging-indent", l.m_nHangingIndent),
            I("line-spacing", l.m_nLineSpacing), I("space-after", l.m_nSpaceAfter)};
}

// Flags such as ranges are bound as bytes, so the reader takes 0 to 255 for them and does not
// narrow them to 0 or 1.
Entries PunctuationEntries(CInTextSection& t) {
    return {S("left", t.m_leftDelimiter),   S("right", t.m_rightDelimiter),     S("separator", t.m_separator),
            B("ranges", t.m_bNumberRanges), S("range-separator", t.m_rangeSeparator), B("sort", t.m_nSortOrder)};
}

// Appends instead of returning a list, so that both AuthorEntries overloads put their own keys
// first and end with this common tail.
void AddSharedAuthorEntries(Entries& e, CAuthorFormatSheetBase& a) {
    CAuthorSeparatorsPage& s = a.m_separatorsPage;
    CAuthorNamesPage& n = a.m_namesPage;
    CAuthorTextPage& t = a.m_textPage;
    e.insert(e.end(), {S("between-two", s.m_strBetweenTwo), S("between-each", s.m_strBetweenEach),
                       S("before-last", s.m_strBeforeLast), B("first-order", n.m_nFirstOrder),
                       B("first-initials", n.m_nFirstInitials), B("first-capitals", n.m_nFirstCapitals),
                       B("other-order", n.m_nOtherOrder), B("other-initials", n.m_nOtherInitials),
                       B("other-capitals", n.m_nOtherCapitals), S("single-preceding", t.m_strSinglePreceding),
                       S("single-following", t.m_strSingleFollowing),
                       S("multiple-preceding", t.m_strMultiplePreceding),
                       S("multiple-following", t.m_strMultipleFollowing)});
}

// The overloads are chosen by the sheet's type. WriteFormats relies on this to serve both kinds of
// section with one template.
Entries AuthorEntries(CAuthorFormatSheet& a) {
    CAuthorListPage& p = a.m_listPage;
    Entries e{B("abbreviated", p.m_bAbbreviated),        W("list-first", p.m_nListFirst),
              W("if-at-least", p.m_nIfAtLeast),          S("abbreviation", p.m_strAbbreviation),
              B("empty-author", p.m_nEmptyAuthor),       S("substitute", p.m_strSubstitute),
              B("repeated-authors", p.m_nRepeatedAuthors), S("replacement", p.m_strReplacement)};
    AddSharedAuthorEntries(e, a);
    return e;
}

// The in-text sheet has one abbreviation group for the first citation and one for later ones. It
// has no repeated-authors or replacement key, so those two are unknown keys on an in-text author
// line.
Entries AuthorEntries(CInTextAuthorFormatSheet& a) {
    CInTextAuthorListPage& p = a.m_listPage;
    Entries e{B("first-abbreviated", p.m_bFirstAbbreviated), W("first-list-first", p.m_nFirstListFirst),
              W("first-if-at-least", p.m_nFirstIfAtLeast),   S("first-abbreviation", p.m_strFirstAbbreviation),
              B("later-abbreviated", p.m_bLaterAbbreviated), W("later-list-first", p.m_nLaterListFirst),
              W("later-if-at-least", p.m_nLaterIfAtLeast),   S("later-abbreviation", p.m_strLaterAbbreviation),
              B("empty-author", p.m_nEmptyAuthor),           S("substitute", p.m_strSubstitute)};
    AddSharedAuthorEntries(e, a);
    return e;
}

Entries DateEntries(CDateFormatDlg& d) {
    return {B("enabled", d.m_bEnabled),          B("first", d.m_nFirstComponent),
            S("first-separator", d.m_strFirstSeparator), B("second", d.m_nSecondComponent),
            S("second-separator", d.m_strSecondSeparator), B("third", d.m_nThirdComponent),
            B("month-format", d.m_nMonthFormat), B("day-format", d.m_nDayFormat),
            B("year-format", d.m_nYearFormat),   B("pad", d.m_bPadWithZeros)};
}

Entries PagesEntries(CPageNumberFormatDlg& p) {
    return {S("single-preceding", p.m_strSinglePreceding), S("single-following", p.m_strSingleFollowing),
            S("range-preceding", p.m_strRangePreceding),   S("range-following", p.m_strRangeFollowing),
            B("format", p.m_nRangeFormat)};
}

// ---- Writing --------------------------------------------------------------------

bool IsUnassigned1252(BYTE b) { return b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D; }

// Writes two digits even for small values, because the reader takes exactly two. 0x9D gives 9 and
// 13, hence \x9D; 0x07 gives \x07.
void AppendHex(CString& out, BYTE b) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    out += "\\x";
    out += kHex[b >> 4];
    out += kHex[b & 15];
}

// bytes: a path, written as its bytes; else program text, as UTF-8.
// extra: further characters written as \xHH.
CString Escape(std::string_view s, bool bytes, std::string_view extra = {}) {
    CString out;
    for (char ch : s) {
        const BYTE b = static_cast<BYTE>(ch);
        // The extra characters are tested first so that they win over the rules below. In a face
        // name ';' would otherwise end the run: "A;B" becomes A\x3BB, which reads back correctly
        // because the reader stops after the two digits 3B.
        if (extra.find(ch) != std::string_view::npos) AppendHex(out, b);
        else if (ch == '"') out += "\\\"";
        else if (ch == '\\') out += "\\\\";
        else if (ch == '\t') out += "\\t";
        else if (ch == '\r') out += "\\r";
        else if (ch == '\n') out += "\\n";
        else if (b < 0x20 || b == 0x7F || (!bytes && IsUnassigned1252(b))) AppendHex(out, b);
        else if (bytes || b < 0x80) out += ch;
        else out += ToUtf8(std::string_view(&ch, 1));
    }
    return out;
}

CString Quote(std::string_view s, bool bytes) { return "\"" + Escape(s, bytes) + "\""; }

// Runs are written unless the text has one default run over it, or is empty
// without runs.
bool RunsImplied(const CStyledString& s) {
    const CStyleRunArray& runs = s.GetRuns();
    if (runs.GetSize() == 0) return s.IsEmpty();
    return runs.GetSize() == 1 && runs[0].IsDefaultStyle() && runs[0].length == s.GetLength() && !s.IsEmpty();
}

// The runs follow the closing quote with no blank between, since the reader looks for '[' right
// there. Five characters in one run with flags 1, size 12 and face Arial give
// "Title"[5/1/12/Arial].
CString StyledValue(const CStyledString& s) {
    CString out = Quote(s.GetText(), false);
    if (RunsImplied(s)) return out;
    out += '[';
    const CStyleRunArray& runs = s.GetRuns();
    for (int i = 0; i < runs.GetSize(); ++i) {
        const CStyleRun& r = runs[i];
        if (i != 0) out += ';';
        // The face comes last and has ';', ']' and '/' escaped, so the separators of the run list
        // stay unambiguous. It is written without quotes.
        out += std::to_string(r.length) + "/" + std::to_string(r.flags) + "/" + std::to_string(r.pointSize) + "/" +
               Escape(r.GetFace(), false, ";]/");
    }
    out += ']';
    return out;
}

CString EntryValue(const Entry& e) {
    switch (e.kind) {
    case Kind::Byte:
    case Kind::Word:
    case Kind::Int:
        return std::to_string(*e.number);
    case Kind::Styled:
        return StyledValue(*e.styled);
    case Kind::Text:
        return Quote(*e.text, false);
    case Kind::Path:
        return Quote(*e.text, true);
    }
    // Reached only if kind holds a value outside the enum, as the switch returns for all six
    // kinds.
    return {};
}

// The head already holds the line's name and, where there is one, its field number. Every entry is
// written, defaults included, so the output shows the full set of keys.
void WriteLine(CString& out, const CString& head, const Entries& entries) {
    out += head;
    for (const Entry& e : entries) out += CString(" ") + e.key + "=" + EntryValue(e);
    out += '\n';
}

const CWorkform& DisplayWorkform() { return GetWorkformList().GetDefault(); }

// The conversion works in place, so it runs on a copy and the document keeps its stored form. The
// flag and the workform must match those in Reader::ToStored, or a written template would be read
// with a different set of field names.
CString TemplateLine(const CStyledString& stored) {
    CStyledString display = stored;
    CTemplateParse parse;
    ConvertTemplateToDisplay(display, true, DisplayWorkform(), parse);
    return "template " + StyledValue(display) + "\n";
}

// The order of these lines must follow the Stage enum, since Reader::Item refuses a line that
// steps back. Within a kind, records go out in the order of the field table.
template <class Sheet>
void WriteFormats(CString& out, CSectionFormats<Sheet>& f) {
    // The loop is bounded by the sheets but also indexes the field table, so the table needs at
    // least as many entries as there are sheets. The number written is the field's, not the index.
    for (std::size_t i = 0; i < f.m_authorFormat.size(); ++i)
        WriteLine(out, "author " + std::to_string(kAuthorFormatFields[i]), AuthorEntries(f.m_authorFormat[i]));
    for (std::size_t i = 0; i < f.m_titleFormat.size(); ++i)
        WriteLine(out, "title " + std::to_string(kTitleFormatFields[i]), {B("case", f.m_titleFormat[i].m_nTitleCase)});
    WriteLine(out, "journal", {B("case", f.m_journalFormat.m_nTitleCase)});
    for (std::size_t i = 0; i < f.m_dateFormat.size(); ++i)
        WriteLine(out, "date " + std::to_string(kDateFormatFields[i]), DateEntries(f.m_dateFormat[i]));
    WriteLine(out, "keywords", {S("separator", f.m_keywordFormat.m_strSeparator)});
    WriteLine(out, "pages", PagesEntries(f.m_pageNumberFormat));
}

}  // namespace

CString WriteStyleText(COutputStyleDoc& doc) {
    CString out = "bibrex-style 1\n";
    CString title = doc.GetTitleText(), comments = doc.GetComments();
    // The title and comments are copied into locals because an entry needs a CString to point at.
    // The entries are used up within this call, while the locals still live.
    WriteLine(out, "header", {{"title", Kind::Text, nullptr, nullptr, &title}, {"comments", Kind::Text, nullptr, nullptr, &comments}});
    out += "journal-list " + Quote(doc.m_strJournalListPath, true) + "\n";
    WriteLine(out, "layout", LayoutEntries(doc.m_refListSettings));
    out += "section in-text\n";
    CInTextSection& inText = doc.m_inTextSection;
    out += TemplateLine(inText.m_template);
    WriteLine(out, "punctuation", PunctuationEntries(inText));
    WriteFormats(out, inText);
    // The reader demands ascending numbers, so the order of GetSectionNumbers matters here. The
    // default section, 0xFFFF, is the highest number and belongs last.
    for (std::uint16_t number : doc.GetSectionNumbers()) {
        out += number == COutputStyleDoc::kDefaultSection ? CString("section default\n")
                                                          : "section " + std::to_string(number) + "\n";
        COutputStyleSection section;
        // The template and record lines follow even when loading fails, with whatever the section
        // object then holds. The reader skips the word damaged and reads those lines as usual.
        if (!doc.LoadSection(number, section)) out += "damaged\n";
        out += TemplateLine(section.m_template);
        WriteFormats(out, section);
    }
    return out;
}

// Checks the in-text template first, then the sections in the order of GetSectionNumbers, and
// stops at the first failure. It complements ReadStyleText, which accepts a template without
// looking at its parse result.
CString FindTemplateThatDoesNotParse(COutputStyleDoc& doc) {
    CFieldCodeTable stored;
    // Templates in the document are in stored form, so they are parsed against the stored field
    // table and not the display one. One table serves all of the sections.
    BuildStoredFieldTable(stored);
    const auto parses = [&](const CStyledString& t) {
        CTemplateParse parse;
        ParseTemplate(stored, t.GetText(), parse);
        return parse.m_nError == kTemplateOK;
    };
    if (!parses(doc.m_inTextSection.m_template)) return "the in-text template";
    for (std::uint16_t number : doc.GetSectionNumbers()) {
        COutputStyleSection section;
        doc.LoadSection(number, section);
        if (parses(section.m_template)) continue;
        return number == COutputStyleDoc::kDefaultSection ? CString("the default template")
                                                          : "the template of section " + std::to_string(number);
    }
    return {};
}

// ---- Reading --------------------------------------------------------------------

namespace {

// Thrown by the scanner and the reader, which do not know the line number. ReadStyleText catches
// it and puts the number in front.
struct LineError {
    CString what;
};

// Being noreturn, it lets callers such as RecordIndex and Scanner::Until end on a failure without
// a return value.
[[noreturn]] void Fail(const CString& what) { throw LineError{what}; }

// A cursor over one line. The methods move m_i forward past what they accept, and it never passes
// the end of m_s. The scanner does not own the text, so the line must outlive it and the views
// Word returns.
class Scanner {
public:
    explicit Scanner(std::string_view s) : m_s(s) {}

    // Skips blanks as a side effect, so a Peek right after it sees the first character that is not
    // a blank.
    bool AtEnd() {
        SkipBlanks();
        return m_i >= m_s.size();
    }
    // A word up to a blank or '='.
    std::string_view Word() {
        // The '=' is left for the caller to take. The result is empty when the line is at its end
        // or when '=' comes first.
        SkipBlanks();
        const std::size_t start = m_i;
        while (m_i < m_s.size() && m_s[m_i] != ' ' && m_s[m_i] != '\t' && m_s[m_i] != '=') ++m_i;
        return m_s.substr(start, m_i - start);
    }
    // Does not skip blanks. This makes "key =1" an error, while "key= 1" is accepted because
    // Integer and Quoted skip blanks themselves.
    bool Take(char ch) {
        if (m_i < m_s.size() && m_s[m_i] == ch) {
            ++m_i;
            return true;
        }
        return false;
    }
    // Gives a zero character at the end of the line, so callers need no bounds check of their own.
    char Peek() const { return m_i < m_s.size() ? m_s[m_i] : '\0'; }

    // Stops at the first character that is not a digit and leaves it to the caller. A lone '-', an
    // empty number or a value too large for long long fails; a leading '+' is not accepted.
    long long Integer() {
        SkipBlanks();
        const std::size_t start = m_i;
        if (Peek() == '-') ++m_i;
        while (m_i < m_s.size() && m_s[m_i] >= '0' && m_s[m_i] <= '9') ++m_i;
        long long v = 0;
        const auto [p, ec] = std::from_chars(m_s.data() + start, m_s.data() + m_i, v);
        if (ec != std::errc() || p != m_s.data() + m_i || m_i == start) Fail("a number was expected");
        return v;
    }

    // A quoted text: program text (UTF-8 made Windows-1252) or bytes.
    CString Quoted(bool bytes) {
        SkipBlanks();
        if (!Take('"')) Fail("a text in double quotes was expected");
        return Until('"', bytes, "the text has no closing quote");
    }

    // Text up to the unescaped character end (consumed) or one of alsoEnds
    // (left in place).
    CString Until(char end, bool bytes, const char* unterminated, std::string_view alsoEnds = {}) {
        // Plain characters gather in pending and are converted as a group, because one character
        // may take several UTF-8 bytes. Escaped characters go straight to out and skip the
        // conversion, so \x81 gives the byte 0x81.
        CString out;
        std::string pending;  // UTF-8 bytes still to convert
        auto flush = [&] {
            if (pending.empty()) return;
            if (bytes) {
                out += pending;
            } else {
                const CString converted = FromUtf8(pending);
                // '?' stands for what Windows-1252 lacks (or a bad sequence).
                std::size_t asked = 0;
                // Question marks the text itself contains must not count as failures, so the marks
                // before and after conversion are compared. "a?" has one on both sides and passes;
                // a character that is not in Windows-1252 adds one, and the text is refused.
                for (char c : pending) asked += c == '?';
                std::size_t got = 0;
                for (char c : converted) got += c == '?';
                if (got != asked) Fail("the text holds a character Windows-1252 does not have");
                out += converted;
            }
            pending.clear();
        };
        for (;;) {
            if (m_i >= m_s.size()) Fail(unterminated);
            const char ch = m_s[m_i++];
            if (ch == end || alsoEnds.find(ch) != std::string_view::npos) {
                // A character in alsoEnds wins even if it is also the end character. For a face
                // name ']' is both, so it stays in place and Styled can tell it from ';'.
                if (alsoEnds.find(ch) != std::string_view::npos) --m_i;  // left for the caller
                flush();
                return out;
            }
            if (ch != '\\') {
                pending += ch;
                continue;
            }
            // What came before the escape must reach out first, or the characters would change
            // order. It also means that an escape cannot stand inside a multi-byte UTF-8 sequence.
            flush();
            if (m_i >= m_s.size()) Fail(unterminated);
            const char e = m_s[m_i++];
            switch (e) {
            case '"': out += '"'; break;
            case '\\': out += '\\'; break;
            case 't': out += '\t'; break;
            case 'r': out += '\r'; break;
            case 'n': out += '\n'; break;
            case 'x': {
                // The length is checked before the pointers are formed, so from_chars never gets
                // an end beyond the line.
                if (m_i + 2 > m_s.size()) Fail("\\x needs two hex digits");
                unsigned v = 0;
                const auto [p, ec] = std::from_chars(m_s.data() + m_i, m_s.data() + m_i + 2, v, 16);
                // A single digit followed by something else leaves p short of the end. In \x4" the
                // parse stops at the quote, and the line is refused.
                if (ec != std::errc() || p != m_s.data() + m_i + 2) Fail("\\x needs two hex digits");
                m_i += 2;
                out += static_cast<char>(v);
                break;
            }
            default:
                Fail(CString("unknown escape \\") + e);
            }
        }
    }

    CStyledString Styled() {
        const CString text = Quoted(false);
        // With no run list the styled text is built from the text alone, the counterpart of
        // RunsImplied in the writer.
        if (!Take('[')) return CStyledString(text);
        CStyleRunArray runs;
        // Wide enough that adding up run lengths, each at most 0x7FFFFFFF, does not overflow for a
        // line of realistic size.
        long long total = 0;
        if (!Take(']')) {
            for (;;) {
                const long long length = Integer();
                if (!Take('/')) Fail("a run is length/flags/size/face");
                const long long flags = Integer();
                if (!Take('/')) Fail("a run is length/flags/size/face");
                const long long size = Integer();
                if (!Take('/')) Fail("a run is length/flags/size/face");
                // No blanks are skipped here, so a blank after the last '/' becomes part of the
                // face name. An empty face is accepted.
                const CString face = Until(']', false, "the runs have no closing ]", ";]");
                // The ranges are checked on the wide values before the casts below, which would
                // otherwise cut a large number down to a wrong one without notice.
                if (length < 0 || length > 0x7FFFFFFF) Fail("a run length is out of range");
                if (flags < 0 || flags > 0xFFFF) Fail("run flags are out of range");
                if (size < -32768 || size > 32767) Fail("a run size is out of range");
                if (face.size() > static_cast<std::size_t>(CStyleRun::kMaxFaceLength)) Fail("a face name is too long");
                runs.Add(CStyleRun(static_cast<std::uint16_t>(flags), static_cast<int>(size), face,
                                   static_cast<int>(length)));
                total += length;
                if (Take(';')) continue;
                if (Take(']')) break;
                Fail("the runs have no closing ]");
            }
        }
        // Lengths count characters after conversion to Windows-1252, not bytes of the file. An
        // accented letter that takes two bytes in UTF-8 counts as 1 in its run.
        if (total != static_cast<long long>(text.size())) Fail("the run lengths do not add up to the text");
        CStyledString s;
        s.Set(text, runs);
        return s;
    }

private:
    void SkipBlanks() {
        while (m_i < m_s.size() && (m_s[m_i] == ' ' || m_s[m_i] == '\t')) ++m_i;
    }

    std::string_view m_s;
    std::size_t m_i = 0;
};

// Reads the line's keys, in order, into entries.
void ReadEntries(Scanner& sc, const Entries& entries) {
    // The index of the first entry that may still come. Searching from here lets a line leave out
    // keys but not go back.
    std::size_t next = 0;
    while (!sc.AtEnd()) {
        const std::string_view key = sc.Word();
        if (!sc.Take('=')) Fail("key=value expected after \"" + CString(key) + "\"");
        std::size_t at = next;
        while (at < entries.size() && key != entries[at].key) ++at;
        // A second search over the whole list just picks the message. In "layout start=1 order=2",
        // start is entry 4, so the search goes on from 5; order is entry 1 and is reported as out
        // of order. A repeated key ends up here too.
        if (at == entries.size()) {
            for (const Entry& e : entries)
                if (key == e.key) Fail("key \"" + CString(key) + "\" is out of order");
            Fail("unknown key \"" + CString(key) + "\"");
        }
        const Entry& e = entries[at];
        next = at + 1;
        switch (e.kind) {
        case Kind::Byte:
        case Kind::Word:
        case Kind::Int: {
            const long long v = sc.Integer();
            // Byte and Word start at 0, Int covers the signed 32-bit range. A first-order of 256
            // fails with the message that it must be 0 to 255.
            const long long lo = e.kind == Kind::Int ? -2147483648LL : 0;
            const long long hi = e.kind == Kind::Byte ? 255 : e.kind == Kind::Word ? 65535 : 2147483647LL;
            if (v < lo || v > hi)
                Fail("\"" + CString(e.key) + "\" must be " + std::to_string(lo) + " to " + std::to_string(hi));
            *e.number = static_cast<int>(v);
            break;
        }
        case Kind::Styled:
            *e.styled = sc.Styled();
            break;
        case Kind::Text:
            *e.text = sc.Quoted(false);
            break;
        case Kind::Path:
            *e.text = sc.Quoted(true);
            break;
        }
    }
}

// Checks the range alone. Whether a section has a record for the field is decided by RecordIndex.
int FieldNumber(Scanner& sc) {
    const long long v = sc.Integer();
    if (v < 0 || v > 255) Fail("a field number was expected");
    return static_cast<int>(v);
}

// Turns the field number in the text into the position in the field table, which is also the
// position of the sheet in the section's array.
template <std::size_t N>
std::size_t RecordIndex(const std::array<int, N>& fields, int field, const char* what) {
    for (std::size_t i = 0; i < N; ++i)
        if (fields[i] == field) return i;
    Fail("a section has no " + CString(what) + " record for field " + std::to_string(field));
}

// Where a line stands in the order of a section's lines.
enum Stage : int { kTemplate = 1, kPunctuation, kAuthor, kTitle, kJournal, kDate, kKeywords, kPages };

// Reads one line at a time and keeps its place in two levels: m_top for the parts of the document,
// m_stage and m_index for the lines within a section. In-text lines write straight into the
// document, while a workform section is built up in m_section and stored when it is complete.
class Reader {
public:
    explicit Reader(COutputStyleDoc& doc) : m_doc(doc) {}

    void Line(std::string_view line) {
        Scanner sc(line);
        // Blank and comment lines are passed over before the version check, so they may stand
        // above the first line. A '#' starts a comment only as the first character after blanks.
        if (sc.AtEnd() || sc.Peek() == '#') return;
        const std::string_view head = sc.Word();
        if (m_top == 0) {
            if (head != "bibrex-style") Fail("the first line must be \"bibrex-style 1\"");
            if (sc.Integer() != 1 || !sc.AtEnd()) Fail("this reads version 1 of the text form only");
            m_top = 1;
            return;
        }
        // The lines are read inside lambdas so that Top and Item can check the order before
        // anything is changed. They run at once, which is why capturing locals by reference works.
        if (head == "header") return Top(2, [&] {
            // Starts from the present values, so a key missing from the line leaves its text as it
            // was.
            CString title = m_doc.GetTitleText(), comments = m_doc.GetComments();
            ReadEntries(sc, {{"title", Kind::Text, nullptr, nullptr, &title},
                             {"comments", Kind::Text, nullptr, nullptr, &comments}});
            m_doc.SetTitleText(title);
            m_doc.SetComments(comments);
        });
        if (head == "journal-list") return Top(3, [&] {
            m_doc.m_strJournalListPath = sc.Quoted(true);
            if (!sc.AtEnd()) Fail("one text after journal-list");
        });
        if (head == "layout") return Top(4, [&] { ReadEntries(sc, LayoutEntries(m_doc.m_refListSettings)); });
        if (head == "section") return Section(sc);
        // Accepted anywhere after the version line, and without effect on the order of the lines
        // around it.
        if (head == "damaged") return;
        // Before the first section this also catches misspelt names, which therefore get this
        // message and not the one for an unknown line.
        if (m_top < 5) Fail("\"" + CString(head) + "\" belongs in a section");
        if (head == "template") return Item(kTemplate, 0, [&] {
            CStyledString display = sc.Styled();
            if (!sc.AtEnd()) Fail("one text after template");
            // Converted on the way in, because the document holds templates in stored form. The
            // parse result is not reported; FindTemplateThatDoesNotParse is there for that.
            Template() = ToStored(display);
        });
        if (head == "punctuation") {
            if (!InText()) Fail("only the in-text section has punctuation");
            return Item(kPunctuation, 0, [&] { ReadEntries(sc, PunctuationEntries(m_doc.m_inTextSection)); });
        }
        if (head == "author") {
            const int field = FieldNumber(sc);
            const std::size_t i = RecordIndex(kAuthorFormatFields, field, "author");
            return Item(kAuthor, static_cast<int>(i), [&] {
                // The two sheets have different types, so the choice is made between two finished
                // lists. For dates and pages the sheet type is shared and the choice can sit
                // inside the call.
                ReadEntries(sc, InText() ? AuthorEntries(m_doc.m_inTextSection.m_authorFormat[i])
                                         : AuthorEntries(m_section.m_authorFormat[i]));
            });
        }
        if (head == "title") {
            const int field = FieldNumber(sc);
            const std::size_t i = RecordIndex(kTitleFormatFields, field, "title");
            return Item(kTitle, static_cast<int>(i), [&] {
                ReadEntries(sc, {B("case", InText() ? m_doc.m_inTextSection.m_titleFormat[i].m_nTitleCase
                                                    : m_section.m_titleFormat[i].m_nTitleCase)});
            });
        }
        if (head == "journal") return Item(kJournal, 0, [&] {
            ReadEntries(sc, {B("case", InText() ? m_doc.m_inTextSection.m_journalFormat.m_nTitleCase
                                                : m_section.m_journalFormat.m_nTitleCase)});
        });
        if (head == "date") {
            const int field = FieldNumber(sc);
            const std::size_t i = RecordIndex(kDateFormatFields, field, "date");
            return Item(kDate, static_cast<int>(i), [&] {
                ReadEntries(sc, DateEntries(InText() ? m_doc.m_inTextSection.m_dateFormat[i] : m_section.m_dateFormat[i]));
            });
        }
        if (head == "keywords") return Item(kKeywords, 0, [&] {
            ReadEntries(sc, {S("separator", InText() ? m_doc.m_inTextSection.m_keywordFormat.m_strSeparator
                                                     : m_section.m_keywordFormat.m_strSeparator)});
        });
        if (head == "pages") return Item(kPages, 0, [&] {
            ReadEntries(sc, PagesEntries(InText() ? m_doc.m_inTextSection.m_pageNumberFormat
                                                  : m_section.m_pageNumberFormat));
        });
        Fail("unknown line \"" + CString(head) + "\"");
    }

    // Must be called after the last line: the last workform section is still waiting in m_section
    // and would be lost without it.
    void End() {
        if (m_top == 0) Fail("the first line must be \"bibrex-style 1\"");
        FlushSection();
    }

private:
    template <class F>
    void Top(int stage, F&& read) {
        // Stages must rise but may be skipped. A layout line right after the version takes m_top
        // from 1 to 4, and a header after that is refused, as is a second layout.
        if (m_top >= stage) Fail("this line is out of order");
        m_top = stage;
        read();
    }

    template <class F>
    void Item(int stage, int index, F&& read) {
        // Compares stage first, then index, and demands a strict rise. A second template has stage
        // 1 and index 0 again and fails; a title after a date fails because its stage is lower.
        if (stage < m_stage || (stage == m_stage && index <= m_index)) Fail("this line is out of order");
        m_stage = stage;
        m_index = index;
        read();
    }

    void Section(Scanner& sc) {
        const std::string_view which = sc.Word();
        if (which == "in-text") {
            if (m_top >= 5) Fail("the in-text section comes once, before the workform sections");
            m_top = 5;
        } else {
            long n = 0;
            if (which == "default") n = COutputStyleDoc::kDefaultSection;
            else {
                const auto [p, ec] = std::from_chars(which.data(), which.data() + which.size(), n);
                if (ec != std::errc() || p != which.data() + which.size() || n < 0 || n > 0xFFFF)
                    Fail("a section is \"in-text\", \"default\" or a number 0 to 65535");
            }
            // Tested just when a workform section came before, so the first one may have any
            // number. Equal numbers fail too, which keeps a section from being given twice.
            // Because default is 65535, no section can follow it.
            if (m_top == 6 && n <= m_number) Fail("sections must be in ascending order");
            // The previous section has to be stored before its number and contents are overwritten
            // below.
            FlushSection();
            m_top = 6;
            m_number = n;
            // A fresh object, so that lines left out of this section get defaults and not the
            // values of the one before.
            m_section = COutputStyleSection();
            m_pending = true;
        }
        if (!sc.AtEnd()) Fail("nothing follows the section's name");
        // Stage 0 lies below all stages, so the new section may start with any of its lines.
        m_stage = 0;
        m_index = -1;
    }

    void FlushSection() {
        if (!m_pending) return;
        // Cleared before storing, so the section is handed over once even if StoreSection throws.
        m_pending = false;
        m_doc.StoreSection(static_cast<std::uint16_t>(m_number), m_section);
    }

    // True from the in-text line up to the next section line. It decides whether the record lines
    // go to the document or to m_section.
    bool InText() const { return m_top == 5; }
    CStyledString& Template() { return InText() ? m_doc.m_inTextSection.m_template : m_section.m_template; }

    // Display form to stored form, also for a template that does not parse.
    static CStyledString ToStored(CStyledString text) {
        CFieldCodeTable display, stored;
        BuildDisplayFieldTable(display, true, DisplayWorkform());
        BuildStoredFieldTable(stored);
        CTemplateParse parse;
        // Finds the codes by their display names; ReplaceFieldCodes then uses that parse to put in
        // the stored codes. The parse belongs to this exact text, so the text must not change
        // between the two calls.
        ParseTemplate(display, text.GetText(), parse);
        ReplaceFieldCodes(text, parse, stored);
        return text;
    }

    COutputStyleDoc& m_doc;
    int m_top = 0;  // 0 nothing, 1 version, 2 header, 3 journal list, 4 layout, 5 in-text, 6 a section
    int m_stage = 0;
    int m_index = -1;
    // Holds -1 to 65535, hence wider than the 16-bit number it is cast to in FlushSection.
    long m_number = -1;
    bool m_pending = false;
    COutputStyleSection m_section;
};

}  // namespace

bool ReadStyleText(std::string_view text, COutputStyleDoc& doc, CString& error) {
    Reader reader(doc);
    int lineNumber = 0;
    std::size_t at = 0;
    try {
        while (at <= text.size()) {
            const std::size_t nl = text.find('\n', at);
            std::string_view line = text.substr(at, nl == std::string_view::npos ? std::string_view::npos : nl - at);
            // Lets files with CR LF line ends through; the CR would otherwise count as part of the
            // last word or value.
            if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
            ++lineNumber;
            reader.Line(line);
            if (nl == std::string_view::npos) break;
            at = nl + 1;
        }
        reader.End();
    } catch (const LineError& e) {
        error = "line " + std::to_string(lineNumber) + ": " + e.what;
        return false;
    } catch (const CUserException&) {
        // StoreSection refused the section and said why.
        error = "line " + std::to_string(lineNumber) + ": the section does not fit in a style file";
        return false;
    }
    // error is written on failure alone, so it keeps its old content here.
    return true;
}

/*
 * Turns the text of a marker into a query and runs it on a document. The lexer drops the marker's
 * own syntax and hands out search terms, and the parser joins them into one tree as they arrive.
 * FindCitationRecords evaluates that tree on the database and, when the evaluation asks for it,
 * tests the candidate records against the same tree. Where a number or noise form and a plain word
 * start at the same place, the lexer compares their lengths to choose.
 */
#include "citations/citation_search.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "citations/citation_options_parser.h"
#include "platform/core/charset.h"
#include "records/db_document.h"
#include "storage/db/db_record.h"
#include "storage/value/field_set.h"

namespace {

// Unlike in the options grammar, a comma separates here, so "Smith, Jones" gives Smith and Jones
// without the comma.
bool IsSeparator(char c) { return c == ' ' || c == '\t' || c == '\n' || c == ','; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsQuote(char c) { return ClosingQuoteOf(c) != '\0'; }

// at must not exceed the text size, or the unsigned subtraction would wrap round.
bool HasPrefixNoCase(std::string_view text, std::size_t at, std::string_view prefix) {
    return text.size() - at >= prefix.size() && charset::CompareNoCase(text.substr(at, prefix.size()), prefix) == 0;
}

// The end of the run of term bytes (not separators, not "=") from at.
std::size_t RunEnd(std::string_view text, std::size_t at) {
    while (at < text.size() && !IsSeparator(text[at]) && text[at] != '=') ++at;
    return at;
}

// The end of the quoted text that opens at at (past its closing quote), and
// where its contents end.
std::size_t QuotedEnd(std::string_view text, std::size_t at, std::size_t* contentEnd = nullptr) {
    // The byte at at must be an opening quote. Without a closing mark, both the contents and the
    // quoted text end at the end of the text.
    const char close = ClosingQuoteOf(text[at]);
    const std::size_t end = std::min(text.find(close, at + 1), text.size());
    if (contentEnd != nullptr) *contentEnd = end;
    return end < text.size() ? end + 1 : end;
}

// The length of a record-number token at at; 0 when none starts there.
std::size_t RecordNumberLength(std::string_view text, std::size_t at) {
    std::size_t p = at;
    const bool hash = text[p] == '#';
    if (hash) ++p;
    const std::size_t digits = p;
    while (p < text.size() && IsDigit(text[p])) ++p;
    if (p == digits) return 0;
    std::size_t q = p;
    while (q < text.size() && (text[q] == ' ' || text[q] == '\t')) ++q;
    // Digits alone are not enough: "1997" gives 0 and stays a word, while "12 /id" gives 6. With
    // "#" the suffix is optional, so "#12 /pt" gives 3.
    if (HasPrefixNoCase(text, q, "/id")) return q + 3 - at;
    return hash ? p - at : 0;
}

// The length of an "et al" form at at; 0 when none starts there.
std::size_t EtAlLength(std::string_view text, std::size_t at) {
    // "et al." gives 6 and "et. al." gives 7; "etc" gives 0 because a space must follow the dots.
    if (!HasPrefixNoCase(text, at, "et")) return 0;
    std::size_t p = at + 2;
    for (int i = 0; i < 2 && p < text.size() && text[p] == '.'; ++i) ++p;
    if (p >= text.size() || text[p] != ' ') return 0;
    ++p;
    if (!HasPrefixNoCase(text, p, "al")) return 0;
    p += 2;
    for (int i = 0; i < 2 && p < text.size() && (text[p] == '.' || text[p] == ' '); ++i) ++p;
    return p - at;
}

bool EqualsNoCase(std::string_view a, std::string_view b) { return charset::CompareNoCase(a, b) == 0; }

// "/pt" or "/ft" at at as an option (the word is the option alone, or a
// quoted text follows it directly).
bool IsTextOption(std::string_view text, std::size_t at, std::size_t runEnd) {
    if (!HasPrefixNoCase(text, at, "/pt") && !HasPrefixNoCase(text, at, "/ft")) return false;
    // The option's three bytes hold no separator or "=", so runEnd is at least at + 3, and when it
    // is greater the byte at at + 3 exists. /pt"see" is an option, "/ptx" a search term.
    return runEnd == at + 3 || IsQuote(text[at + 3]);
}

// Past the item that follows a text option ending at at.
std::size_t SkipOptionItem(std::string_view text, std::size_t at) {
    std::size_t p = at;
    while (p < text.size() && IsSeparator(text[p])) ++p;
    // Returning at means that nothing was taken. A "=" is left for Next, which drops it with the
    // rest of its line.
    if (p >= text.size() || text[p] == '=') return at;
    if (IsQuote(text[p])) {
        const bool doubleQuote = text[p] == '"';
        std::size_t end = QuotedEnd(text, p);
        // In /pt "see "" Jones the second closing '"' would otherwise open a new quoted text and
        // swallow Jones.
        if (doubleQuote && end < text.size() && text[end] == '"' && text[end - 1] == '"') ++end;
        return end;
    }
    return RunEnd(text, p);
}

}  // namespace

CCiteSearchLexeme CCiteSearchLexer::Next() {
    for (;;) {
        while (m_pos < m_text.size() && IsSeparator(m_text[m_pos])) ++m_pos;
        CCiteSearchLexeme t;
        t.offset = t.end = m_pos;
        if (m_pos >= m_text.size()) return t;
        const char c = m_text[m_pos];
        if (c == '=') {
            // The position stops on the line feed, which the next round skips as a separator, so
            // terms on the following line are still read.
            m_pos = std::min(m_text.find('\n', m_pos), m_text.size());
            continue;
        }
        if (IsQuote(c)) {
            std::size_t contentEnd = 0;
            const std::size_t end = QuotedEnd(m_text, m_pos, &contentEnd);
            t.text = CString(m_text.substr(m_pos + 1, contentEnd - m_pos - 1));
            m_pos = t.end = end;
            // An empty string would become the bare pattern "*" in the parser. The position is
            // already past the quotes, so the loop goes on from there.
            if (t.text.empty()) continue;
            t.token = kCiteSrchString;
            return t;
        }
        const std::size_t runEnd = RunEnd(m_text, m_pos);
        const std::string_view word = m_text.substr(m_pos, runEnd - m_pos);
        const std::size_t stringLength = word.size();
        const std::size_t numberLength = RecordNumberLength(m_text, m_pos);
        // A number shorter than the word does not count: "#12a" gives 3 against 4 and stays a
        // string, while "12 /id" gives 6 against 2 and takes in the suffix beyond the word.
        if (numberLength != 0 && numberLength >= stringLength) {
            t.token = kCiteSrchRecordNumber;
            t.text = CString(m_text.substr(m_pos, numberLength));
            m_pos = t.end = m_pos + numberLength;
            return t;
        }
        if (const std::size_t etAl = EtAlLength(m_text, m_pos); etAl != 0 && etAl >= stringLength) {
            m_pos += etAl;
            continue;
        }
        // The whole word is compared, so names such as Anderson are kept.
        if (EqualsNoCase(word, "and") || word == "&" || EqualsNoCase(word, "/d") || EqualsNoCase(word, "/h")) {
            m_pos = runEnd;
            continue;
        }
        // The text after such an option is wording to print around the citation. As a term, "see "
        // would have to be found in the record too.
        if (IsTextOption(m_text, m_pos, runEnd)) {
            m_pos = SkipOptionItem(m_text, m_pos + 3);
            continue;
        }
        t.token = kCiteSrchString;
        t.text = CString(word);
        m_pos = t.end = runEnd;
        return t;
    }
}

long CitationRecordNumber(std::string_view lexeme) {
    std::size_t p = !lexeme.empty() && lexeme[0] == '#' ? 1 : 0;
    long long value = 0;
    // Reading stops at the first other byte, so "12 /id" gives 12. The limit is tested after each
    // digit, so value stays far below overflow of long long: 2147483647 passes and 2147483648
    // gives -1.
    for (; p < lexeme.size() && IsDigit(lexeme[p]); ++p) {
        value = value * 10 + (lexeme[p] - '0');
        if (value > std::numeric_limits<std::int32_t>::max()) return -1;
    }
    return static_cast<long>(value);
}

std::unique_ptr<CQueryNode> CCiteSearchParser::Parse() {
    static constexpr CFieldSet kWordFields = AuthorFieldSet | TitleFieldSet | JournalFieldSet | KeywordFieldSet;
    CCiteSearchLexer lexer(m_text);
    // The stack of the grammar's actions never holds more than one node: each
    // new term is joined to the top by AND.
    std::unique_ptr<CQueryNode> top;
    for (CCiteSearchLexeme t = lexer.Next(); t.token != kCiteSrchEof; t = lexer.Next()) {
        std::unique_ptr<CQueryNode> node;
        if (t.token == kCiteSrchRecordNumber) {
            const long number = CitationRecordNumber(t.text);
            // The number is not simply ignored: joined by AND, the empty node makes the whole
            // query match nothing, where a dropped term would widen it.
            if (number < 0)
                node = std::make_unique<CEmptyQueryNode>();
            else
                node = std::make_unique<CQueryRecordNumberNode>(static_cast<std::int32_t>(number));
        } else {
            // Either side may match: "1997" is looked up as "1997*" in the word fields and as
            // "1997" in the date fields.
            node = std::make_unique<CQueryOrNode>(std::make_unique<CQueryFieldWordNode>(kWordFields, t.text + "*"),
                                                  std::make_unique<CQueryFieldWordNode>(DateFieldSet, t.text));
        }
        // The tree grows to the left: terms a, b, c give ((a AND b) AND c).
        top = top ? std::make_unique<CQueryAndNode>(std::move(top), std::move(node)) : std::move(node);
    }
    // The caller uses the result without a null test, so a text of nothing but noise must still
    // give a node.
    if (!top) top = std::make_unique<CEmptyQueryNode>();
    return top;
}

// The document must not be null and must outlive the context, which keeps a plain pointer to it.
CQueryContext::CQueryContext(DBDocument* document, const DBRecordSet& records)
    : m_pDocument(document), m_walk(&document->GetDatabase(), records) {}

void FindCitationRecords(const char* text, DBDocument* document, DBRecordSet& result) {
    // A null text is read as an empty one, so it finds no records.
    std::unique_ptr<CQueryNode> node = CCiteSearchParser(text != nullptr ? text : "").Parse();
    int verify = 0;
    DBRecordSet found = node->Evaluate(document->GetDatabase(), verify);
    found.SetFlags(0);
    // verify starts at 0 and is passed by reference to Evaluate; a value other than 0 afterwards
    // means that the set may hold records that do not match.
    if (verify != 0 && found.GetCount() > 0) {
        CQueryContext context(document, found);
        while (DBRecord* record = context.NextRecord())
            if (!node->Test(DBRecordView(*record))) found.Remove(record->GetRecordID());
    }
    // The assignment replaces the whole set, so the caller's name for it is saved and put back.
    // result is first changed here, so an exception thrown earlier leaves it as it was.
    const CStyledString name = result.GetName();
    result = found;
    result.SetName(name);
}

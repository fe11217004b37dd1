/*
 * Cuts a search expression into tokens on demand: each call of Next moves one cursor, m_pos,
 * forward over the text and hands back what it crossed. White space and quotes are dealt with
 * first, then operators by their first byte, and what remains is measured both as a keyword from
 * the table and as a plain term. The one piece of state besides the cursor is a flag set by '#',
 * which sends the following call to ReadFieldNumber, so the same bytes can give different tokens
 * depending on the token before them.
 */
#include "storage/search/search_lexer.h"

#include <array>
#include <charconv>

namespace {

// Several spellings may share one token. The order of the entries does not matter, because Next
// compares lengths over the whole table.
struct Keyword {
    std::string_view text;  // lower case; multi-word keywords with one space
    int token;
};

// Every spelling the lexer accepts as a keyword.
constexpr Keyword kKeywords[] = {
    {"begins with", kSearchTokenBeginsWith},
    {"ends with", kSearchTokenEndsWith},
    {"exactly", kSearchTokenExactly},
    {"contains", kSearchTokenContains},
    {"abst", kSearchTokenAbst},
    {"abstract", kSearchTokenAbst},
    {"auth", kSearchTokenAuth},
    {"author", kSearchTokenAuth},
    {"call", kSearchTokenCall},
    {"codn", kSearchTokenCodn},
    {"ctno", kSearchTokenCtno},
    {"desc", kSearchTokenDesc},
    {"dtmt", kSearchTokenDtmt},
    {"edit", kSearchTokenEdit},
    {"isbn", kSearchTokenIsbn},
    {"isid", kSearchTokenIsid},
    {"issn", kSearchTokenIssn},
    {"jrnl", kSearchTokenJrnl},
    {"key", kSearchTokenKey},
    {"keyword", kSearchTokenKey},
    {"keywords", kSearchTokenKey},
    {"medm", kSearchTokenMedm},
    {"note", kSearchTokenNote},
    {"plpu", kSearchTokenPlpu},
    {"publ", kSearchTokenPubl},
    {"prid", kSearchTokenPrid},
    {"sred", kSearchTokenSred},
    {"sris", kSearchTokenSris},
    {"srti", kSearchTokenSrti},
    {"srvo", kSearchTokenSrvo},
    {"titl", kSearchTokenTitl},
    {"title", kSearchTokenTitl},
    {"jour", kSearchTokenJour},
    {"journal", kSearchTokenJour},
    {"void", kSearchTokenVoid},
    {"rec#", kSearchTokenRecNo},
    {"recno", kSearchTokenRecNo},
    {"record#", kSearchTokenRecNo},
    {"record number", kSearchTokenRecNo},
    {"date", kSearchTokenDate},
    {"form", kSearchTokenForm},
    {"workform", kSearchTokenForm},
    {"rs", kSearchTokenRset},
    {"group", kSearchTokenRset},
    {"result set", kSearchTokenRset},
    {"and", kSearchTokenAnd},
    {"or", kSearchTokenOr},
    {"not", kSearchTokenNot},
    {"empty", kSearchTokenEmpty},
    {"not empty", kSearchTokenNotEmpty},
};

// Takes unsigned char because 0x93 would be negative in a signed char and miss its case. The
// closing quote 0x94 is not listed, so outside quotes it is an ordinary part of a term.
bool IsTermByte(unsigned char c) {
    switch (c) {
    case '\t':
    case '\n':
    case ' ':
    case '"':
    case '#':
    case '\'':
    case '(':
    case ')':
    case ',':
    case '<':
    case '=':
    case '>':
    case 0x93:
        return false;
    default:
        return true;
    }
}

// Lacks the line feed that IsSkipped accepts: a comma absorbs blanks around it but no line break.
bool IsBlank(unsigned char c) { return c == ' ' || c == '\t'; }
bool IsSkipped(unsigned char c) { return c == ' ' || c == '\t' || c == '\n'; }
bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }

// ASCII case only: every keyword is ASCII, and no other Windows-1252 byte
// has an ASCII letter as its case partner.
unsigned char AsciiLower(unsigned char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c - 'A' + 'a') : c;
}

// A prefix test only: it also succeeds for "author" inside "authors", and Next settles that by
// length. Only the text is lowered, so a table entry with a capital would never match. pos must
// not exceed text.size(), or the unsigned subtraction wraps.
bool KeywordAt(std::string_view text, std::size_t pos, std::string_view keyword) {
    if (keyword.empty() || text.size() - pos < keyword.size()) return false;
    for (std::size_t i = 0; i < keyword.size(); ++i) {
        if (AsciiLower(static_cast<unsigned char>(text[pos + i])) != static_cast<unsigned char>(keyword[i]))
            return false;
    }
    return true;
}

// Turns a zero-based offset into the one-based position shown to the user. to_chars writes no
// terminator, so r.ptr marks the end.
CString PositionText(std::size_t offset) {
    std::array<char, 24> buf{};
    auto r = std::to_chars(buf.data(), buf.data() + buf.size(), offset + 1);
    return CString(buf.data(), r.ptr);
}

}  // namespace

// These names are not all spellings that can be typed: "bw", "rset" and "nempty" would be read as
// terms. kSearchTokenFirstTag and kSearchTokenLastTag share their numbers with "abst" and "void"
// and so need no case.
const char* GetSearchTokenName(int token) {
    switch (token) {
    case kSearchTokenString: return "string";
    case kSearchTokenEqual: return "=";
    case kSearchTokenNotEqual: return "<>";
    case kSearchTokenLess: return "<";
    case kSearchTokenLessEqual: return "<=";
    case kSearchTokenGreater: return ">";
    case kSearchTokenGreaterEqual: return ">=";
    case kSearchTokenBeginsWith: return "bw";
    case kSearchTokenEndsWith: return "ew";
    case kSearchTokenExactly: return "exactly";
    case kSearchTokenContains: return "contains";
    case kSearchTokenOpen: return "(";
    case kSearchTokenClose: return ")";
    case kSearchTokenComma: return ",";
    case kSearchTokenAbst: return "abst";
    case kSearchTokenAuth: return "auth";
    case kSearchTokenCall: return "call";
    case kSearchTokenCodn: return "codn";
    case kSearchTokenCtno: return "ctno";
    case kSearchTokenDesc: return "desc";
    case kSearchTokenDtmt: return "dtmt";
    case kSearchTokenEdit: return "edit";
    case kSearchTokenIsbn: return "isbn";
    case kSearchTokenIsid: return "isid";
    case kSearchTokenIssn: return "issn";
    case kSearchTokenJrnl: return "jrnl";
    case kSearchTokenKey: return "key";
    case kSearchTokenMedm: return "medm";
    case kSearchTokenNote: return "note";
    case kSearchTokenPlpu: return "plpu";
    case kSearchTokenPubl: return "publ";
    case kSearchTokenPrid: return "prid";
    case kSearchTokenSred: return "sred";
    case kSearchTokenSris: return "sris";
    case kSearchTokenSrti: return "srti";
    case kSearchTokenSrvo: return "srvo";
    case kSearchTokenTitl: return "titl";
    case kSearchTokenJour: return "jour";
    case kSearchTokenVoid: return "void";
    case kSearchTokenRecNo: return "rec#";
    case kSearchTokenDate: return "date";
    case kSearchTokenHash: return "#";
    case kSearchTokenForm: return "form";
    case kSearchTokenRset: return "rset";
    case kSearchTokenAnd: return "and";
    case kSearchTokenOr: return "or";
    case kSearchTokenNot: return "not";
    case kSearchTokenEmpty: return "empty";
    case kSearchTokenNotEmpty: return "nempty";
    case kSearchTokenFieldNumber: return "fld#";
    case kSearchTokenEnd: return "eof";
    case kSearchTokenError: return "%error";
    default: return "SSLexTokenNotFound";
    }
}

// Overwrites text even when it returns false for an empty message.
bool CSearchLexerException::GetErrorMessage(CString& text) const {
    text = m_strMessage;
    return !text.empty();
}

// Builds the token for bytes start up to, not including, end, and moves the cursor to end. A
// caller that must skip more, such as a closing quote, sets m_pos again afterwards.
CSearchTokenValue CSearchLexer::Make(int token, std::size_t start, std::size_t end) {
    CSearchTokenValue v;
    v.token = token;
    v.text = CString(m_text.substr(start, end - start));
    v.offset = start;
    m_pos = end;
    return v;
}

CSearchTokenValue CSearchLexer::ReadFieldNumber() {
    // Cleared before anything else: the call of Next below would otherwise come straight back here
    // without end, and after a throw the next call reads the offending byte by the normal rules.
    m_bFieldNumberNext = false;
    const std::size_t n = m_text.size();
    const std::size_t start = m_pos;
    if (start >= n) return Next();  // the end token
    const auto c0 = static_cast<unsigned char>(m_text[start]);
    const bool second = start + 1 < n && IsDigit(static_cast<unsigned char>(m_text[start + 1]));
    const auto c1 = second ? static_cast<unsigned char>(m_text[start + 1]) : 0;
    std::size_t length = 0;
    if (IsDigit(c0)) {
        // Two digits are taken only up to 45: "45" is one number, while "46" falls through to
        // length 1 and leaves the 6 unread. A single "0" keeps length 0 and is rejected.
        if (second && (c0 == '0' || c0 == '1' || c0 == '2' || c0 == '3' || (c0 == '4' && c1 <= '5')))
            length = 2;
        else if (c0 != '0')
            length = 1;
    }
    if (length == 0) {
        CString shown(m_text.substr(start, 1));
        throw CSearchLexerException("A field number from 1 to 45 must follow \"#\" (found \"" + shown +
                                    "\" at position " + PositionText(start) + ").");
    }
    return Make(kSearchTokenFieldNumber, start, start + length);
}

CSearchTokenValue CSearchLexer::Next() {
    if (m_bFieldNumberNext) return ReadFieldNumber();

    const std::size_t n = m_text.size();
    for (;;) {
        // The cursor stays put, so further calls give the same end token.
        if (m_pos >= n) {
            CSearchTokenValue end;
            end.token = kSearchTokenEnd;
            end.text = "eof";
            end.offset = n;
            return end;
        }
        const std::size_t start = m_pos;
        const auto c = static_cast<unsigned char>(m_text[start]);

        if (IsSkipped(c)) {
            // Spaces and tabs that run up to a comma belong to the comma.
            std::size_t q = start;
            while (q < n && IsBlank(static_cast<unsigned char>(m_text[q]))) ++q;
            // Leaves the cursor on the first blank, so that the comma case below can start its
            // lexeme there.
            if (q < n && m_text[q] == ',') break;
            while (m_pos < n && IsSkipped(static_cast<unsigned char>(m_text[m_pos]))) ++m_pos;
            continue;
        }

        unsigned char close = 0;
        if (c == '"')
            close = '"';
        else if (c == '\'')
            close = '\'';
        else if (c == 0x93)
            close = 0x94;
        if (close != 0) {
            const std::size_t body = start + 1;
            std::size_t end = m_text.find(static_cast<char>(close), body);
            const std::size_t next = end == std::string_view::npos ? n : end + 1;
            if (end == std::string_view::npos) end = n;
            // An unclosed quote as the last byte also lands here, since body and end are then both
            // n.
            if (end == body) {  // an empty pair (or a lone quote at the end): no token
                m_pos = next;
                continue;
            }
            // The offset is that of the first byte inside the quotes, not of the quote itself.
            CSearchTokenValue v = Make(kSearchTokenString, body, end);
            m_pos = next;
            return v;
        }
        break;
    }

    const std::size_t start = m_pos;
    const auto c = static_cast<unsigned char>(m_text[start]);
    switch (c) {
    // A blank gets this far only when the loop above found a comma after its run. In "a , b" the
    // lexeme is bytes 1 to 3 and the offset 1, that of the blank.
    case ' ':
    case '\t':
    case ',': {
        std::size_t q = start;
        while (m_text[q] != ',') ++q;  // the blanks before it were checked above
        ++q;
        while (q < n && IsBlank(static_cast<unsigned char>(m_text[q]))) ++q;
        return Make(kSearchTokenComma, start, q);
    }
    case '=':
        return Make(kSearchTokenEqual, start, start + 1);
    case '<':
        // The two-byte operators are tried before "<" alone. They must be adjacent: "< =" gives
        // two tokens.
        if (start + 1 < n && m_text[start + 1] == '>') return Make(kSearchTokenNotEqual, start, start + 2);
        if (start + 1 < n && m_text[start + 1] == '=') return Make(kSearchTokenLessEqual, start, start + 2);
        return Make(kSearchTokenLess, start, start + 1);
    case '>':
        if (start + 1 < n && m_text[start + 1] == '=') return Make(kSearchTokenGreaterEqual, start, start + 2);
        return Make(kSearchTokenGreater, start, start + 1);
    case '(':
        return Make(kSearchTokenOpen, start, start + 1);
    case ')':
        return Make(kSearchTokenClose, start, start + 1);
    case '#':
        // Reached only by a '#' that starts a token; the one in "rec#" is consumed with its
        // keyword.
        m_bFieldNumberNext = true;
        return Make(kSearchTokenHash, start, start + 1);
    default:
        break;
    }

    // A term or a keyword, whichever is longer; a keyword on a tie.
    std::size_t termEnd = start;
    while (termEnd < n && IsTermByte(static_cast<unsigned char>(m_text[termEnd]))) ++termEnd;
    std::size_t bestLength = 0;
    int bestToken = 0;
    for (const Keyword& k : kKeywords) {
        // The longer match replaces the shorter, so "not empty" beats "not" wherever they stand in
        // the table.
        if (k.text.size() > bestLength && KeywordAt(m_text, start, k.text)) {
            bestLength = k.text.size();
            bestToken = k.token;
        }
    }
    // For "authors" the keyword has 6 bytes against 7 and loses; for "rec#5" the term stops at '#'
    // with 3 and the keyword wins with 4.
    if (bestLength >= termEnd - start && bestLength > 0) return Make(bestToken, start, start + bestLength);
    // Bytes that cannot belong to a term were all handled earlier, so the term has at least one
    // byte and the cursor advances.
    return Make(kSearchTokenString, start, termEnd);
}

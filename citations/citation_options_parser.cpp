/*
 * Converts citation options between marker text and CCitationOptions. For reading, the parser
 * pulls one token at a time from the lexer, sets the matching field, and pulls a second token
 * where an option needs a text. The lexer carries its position and one flag from call to call, so
 * what a token means can depend on the one before it. Writing picks a quote mark that the lexer's
 * scan for the closing mark can undo.
 */
#include "citations/citation_options_parser.h"

#include <algorithm>

#include "platform/core/charset.h"

namespace {

// A comma is not a blank here, so "/pt," is a single stray word and not an option.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n'; }

bool EqualsNoCase(std::string_view a, std::string_view b) { return charset::CompareNoCase(a, b) == 0; }

// The option a whole bare word stands for; kCiteOptString for any other word.
int OptionOfWord(std::string_view word) {
    if (EqualsNoCase(word, "/pt")) return kCiteOptPreceding;
    if (EqualsNoCase(word, "/ft")) return kCiteOptFollowing;
    if (EqualsNoCase(word, "/h")) return kCiteOptHideAll;
    if (EqualsNoCase(word, "/d")) return kCiteOptHideAuthor;
    return kCiteOptString;
}

// How a token is named in an error message.
CString DescribeToken(const CCiteOptionsLexeme& t) {
    if (t.token == kCiteOptEof) return "the end of the text";
    return "\"" + t.text + "\"";
}

}  // namespace

// The '\0' result doubles as the test for "not a quote", which the citation search relies on. The
// right curly quote opens nothing, so a text that starts with it is a bare word.
char ClosingQuoteOf(char opening) {
    switch (opening) {
        case '"': return '"';
        case '\'': return '\'';
        case kLeftCurlyQuote: return kRightCurlyQuote;
        default: return '\0';
    }
}

CCiteOptionsLexeme CCiteOptionsLexer::Next() {
    CCiteOptionsLexeme t;
    // This comes before the blank skipping and the end test, so that leading blanks are kept and a
    // "=" at the very end still yields an empty string, which the parser accepts, instead of eof.
    if (m_bRestOfLine) {
        m_bRestOfLine = false;
        // A failed find gives npos, the largest value, so min turns "not found" into the end of
        // the text.
        const std::size_t end = std::min(m_text.find('\n', m_pos), m_text.size());
        t.token = kCiteOptString;
        t.offset = m_pos;
        t.text = CString(m_text.substr(m_pos, end - m_pos));
        m_pos = end;
        return t;
    }
    while (m_pos < m_text.size() && IsBlank(m_text[m_pos])) ++m_pos;
    t.offset = m_pos;
    if (m_pos >= m_text.size()) return t;
    const char c = m_text[m_pos];
    if (c == '=') {
        ++m_pos;
        m_bRestOfLine = true;
        t.token = kCiteOptFollowing;
        t.text = "=";
        return t;
    }
    if (const char close = ClosingQuoteOf(c); close != '\0') {
        const std::size_t start = m_pos + 1;
        // When the quote is the last byte, start equals the text size; the find fails and the
        // contents are empty.
        const std::size_t end = std::min(m_text.find(close, start), m_text.size());
        t.token = kCiteOptString;
        t.text = CString(m_text.substr(start, end - start));
        m_pos = end < m_text.size() ? end + 1 : end;
        return t;
    }
    // The first byte is no blank, "=" or quote here, so the word has at least one byte and the
    // lexer moves on. Since "=" ends a word, "/ft=see" gives two following tokens and the parser
    // reports a syntax error.
    std::size_t end = m_pos;
    while (end < m_text.size() && !IsBlank(m_text[end]) && m_text[end] != '=') ++end;
    t.text = CString(m_text.substr(m_pos, end - m_pos));
    t.token = OptionOfWord(t.text);
    m_pos = end;
    return t;
}

void CCiteOptionsParser::Parse() {
    CCiteOptionsLexer lexer(m_text);
    for (CCiteOptionsLexeme t = lexer.Next(); t.token != kCiteOptEof; t = lexer.Next()) {
        switch (t.token) {
            case kCiteOptHideAll: m_options.m_bHideAll = 1; break;
            case kCiteOptHideAuthor: m_options.m_bHideAuthor = 1; break;
            case kCiteOptPreceding:
            case kCiteOptFollowing: {
                // Quoted text does not pass through OptionOfWord, so /pt "/h" stores the text /h,
                // while a bare /h in that place is an error.
                const CCiteOptionsLexeme value = lexer.Next();
                if (value.token != kCiteOptString)
                    throw CCitationSyntaxError("Citation options: \"" + t.text + "\" needs a text, but " +
                                               DescribeToken(value) + " follows it.");
                (t.token == kCiteOptPreceding ? m_options.m_strPreceding : m_options.m_strFollowing) = value.text;
                break;
            }
            default: break;  // a stray word
        }
    }
}

CCitationOptions ParseCitationOptions(std::string_view text) {
    CCitationOptions options;
    CCiteOptionsParser(text, options).Parse();
    return options;
}

CString QuoteCitationText(std::string_view text) {
    char open = '"';
    char close = '"';
    // An apostrophe alone does not matter between double quotes. For example, say "hi" goes
    // between single quotes, and it's "hi" goes between curly ones.
    if (text.find('"') != std::string_view::npos) {
        if (text.find('\'') == std::string_view::npos) {
            open = close = '\'';
        } else if (text.find(kRightCurlyQuote) == std::string_view::npos) {
            open = kLeftCurlyQuote;
            close = kRightCurlyQuote;
        }
    }
    CString out;
    out.reserve(text.size() + 2);
    out += open;
    out.append(text);
    out += close;
    return out;
}

CString FormatCitationOptions(const CCitationOptions& options) {
    CString out;
    if (!options.m_strPreceding.empty()) out += " /pt " + QuoteCitationText(options.m_strPreceding);
    if (!options.m_strFollowing.empty()) out += " /ft " + QuoteCitationText(options.m_strFollowing);
    if (options.m_bHideAuthor) out += " /d";
    if (options.m_bHideAll) out += " /h";
    return out;
}

#pragma once
// The options part of an unformatted citation marker, in both directions.
//
// A marker is "{", the label, " #" and the record number, the options, "}";
// the options are written (FormatCitationOptions) as
//
//   " /pt " quoted preceding text     when the preceding text is not empty
//   " /ft " quoted following text     when the following text is not empty
//   " /d"                             hide author
//   " /h"                             hide all
//
// and read (CCiteOptionsParser) by the options grammar below.
//
// Tokens (longest match; the numbers are the grammar's own):
//   2  string      a bare word, or the contents of a quoted text
//   6  following   "/ft" in any case, or "="
//   7  hideall     "/h" in any case
//   8  hideauthor  "/d" in any case
//   9  preceding   "/pt" in any case
//  -1  eof
// Space, tab and line feed separate tokens. A bare word is a run of bytes
// other than those three and "=" that does not start with a quote; a word
// that only begins like an option ("/ptx", "/p") is a string. A quoted text
// starts with '"', '\'' or the left curly quote 0x93 and runs to the
// matching '"', '\'' or right curly quote 0x94, or to the end of the text;
// there is no escape. "=" is a following token and the rest of its line
// (up to the next line feed, leading blanks and quotes included, possibly
// empty) is one string token.
//
// Productions: list -> list option | (empty); option -> hideall (hide all =
// 1) | hideauthor (hide author = 1) | preceding string (the preceding text)
// | following string (the following text) | string (a stray word: ignored).
// A later text replaces an earlier one. "/pt" or "/ft" (or "=") not followed
// by a string is a syntax error: CCitationSyntaxError, whose message names
// the option and the token found in its place.
//
// Quoting on write: a text is written between double quotes unless it holds
// one; then between single quotes unless it also holds an apostrophe; then
// between 0x93 and 0x94 unless it also holds 0x94. So every text reads back
// as written except one that holds all three closing marks, which is
// written between double quotes as it stands (and reads back cut).

#include <cstddef>
#include <string_view>
#include <utility>

#include "citations/citation_item.h"
#include "platform/core/exceptions.h"
#include "platform/core/types.h"

enum CCiteOptionsToken : int {
    kCiteOptString = 2,
    kCiteOptFollowing = 6,
    kCiteOptHideAll = 7,
    kCiteOptHideAuthor = 8,
    kCiteOptPreceding = 9,
    kCiteOptEof = -1,
};

inline constexpr char kLeftCurlyQuote = '\x93';
inline constexpr char kRightCurlyQuote = '\x94';

// The closing mark of a quote that opens a quoted text ('"', '\'', 0x93);
// '\0' for any other byte.
char ClosingQuoteOf(char opening);

struct CCiteOptionsLexeme {
    int token = kCiteOptEof;
    CString text;             // the string's text (quotes dropped); the option as typed
    std::size_t offset = 0;   // where the token starts in the text
};

class CCiteOptionsLexer {
public:
    explicit CCiteOptionsLexer(std::string_view text) : m_text(text) {}
    // The next token; kCiteOptEof (again and again) at the end.
    CCiteOptionsLexeme Next();

private:
    std::string_view m_text;
    std::size_t m_pos = 0;
    bool m_bRestOfLine = false;  // the token after "=" is the rest of its line
};

// A syntax error of the options text; the message says what was wrong.
class CCitationSyntaxError : public CException {
public:
    explicit CCitationSyntaxError(CString message) : m_strMessage(std::move(message)) {}
    bool GetErrorMessage(CString& text) const override {
        text = m_strMessage;
        return true;
    }
    CString m_strMessage;
};

class CCiteOptionsParser {
public:
    // The parser keeps its own copy of text.
    CCiteOptionsParser(std::string_view text, CCitationOptions& options) : m_text(text), m_options(options) {}
    // Runs the productions' actions on the options; throws
    // CCitationSyntaxError on a syntax error (the options then hold what was
    // read before it).
    void Parse();

private:
    CString m_text;
    CCitationOptions& m_options;
};

// A new CCitationOptions read from text (throws as Parse).
CCitationOptions ParseCitationOptions(std::string_view text);

// The text quoted as the header says.
CString QuoteCitationText(std::string_view text);
// The options as a marker writes them (the header's table), "" for none.
CString FormatCitationOptions(const CCitationOptions& options);

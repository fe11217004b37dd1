#pragma once
// The lexer of the search expression language: turns the text the user typed
// (Windows-1252 bytes) into the tokens the search grammar reads.
//
// Rules, in the order the lexer applies them at each position:
//
//  1. Longest match; keywords are matched in any case, and on a tie a keyword
//     wins over a term. So "author" is a tag but "authors" a term, "rec#5"
//     is the tag "rec#" and the term "5", and "record numbers" is the tag
//     "record number" followed by the term "s" (the term run stops at the
//     space, the keyword does not).
//  2. A term is a run of bytes other than tab, line feed, space, '"', '#',
//     apostrophe, '(', ')', ',', '<', '=', '>' and 0x93 (the left curly
//     double quote). Carriage return, the other control bytes and every byte
//     from 0x94 up belong to terms.
//  3. Spaces, tabs and line feeds between tokens are skipped. The two words
//     of "begins with", "ends with", "not empty", "result set" and
//     "record number" are one keyword only when one space (0x20) separates
//     them.
//  4. '"' opens a term that runs to the next '"', an apostrophe one that runs
//     to the next apostrophe, 0x93 one that runs to 0x94. The quotes are
//     dropped; a quote never closed runs to the end of the input; an empty
//     pair gives no token at all.
//  5. After '#' only a field number is read, with no space before it: one
//     digit 1-9, or two digits 10-39, 40-45 or 00-09 (the longest of these),
//     and then the normal rules again ("#46" is field 4 and the term "6").
//     Anything else there matches no token and raises
//     CSearchLexerException; the end of the input gives the end token.
//  6. A comma takes the spaces and tabs before and after it into its lexeme.
//
// Token numbers are those the grammar and its messages use (GetSearchTokenName
// gives their names); the ones the lexer consumes itself (white space and
// quotes) never leave it.

#include <cstddef>
#include <string_view>
#include <utility>

#include "platform/core/exceptions.h"
#include "platform/core/types.h"

// Token numbers of the search language.
enum SearchToken : int {
    kSearchTokenEnd = -1,      // "eof"
    kSearchTokenError = -2,    // "%error": the parser's error token, never read
    kSearchTokenString = 2,
    kSearchTokenEqual = 3,
    kSearchTokenNotEqual = 4,
    kSearchTokenLess = 5,
    kSearchTokenLessEqual = 6,
    kSearchTokenGreater = 7,
    kSearchTokenGreaterEqual = 8,
    kSearchTokenBeginsWith = 9,
    kSearchTokenEndsWith = 10,
    kSearchTokenExactly = 11,
    kSearchTokenContains = 12,
    kSearchTokenOpen = 13,
    kSearchTokenClose = 14,
    kSearchTokenComma = 15,
    kSearchTokenFirstTag = 19,  // "abst"; the field tags run to 43 "void"
    kSearchTokenAbst = 19,
    kSearchTokenAuth = 20,
    kSearchTokenCall = 21,
    kSearchTokenCodn = 22,
    kSearchTokenCtno = 23,
    kSearchTokenDesc = 24,
    kSearchTokenDtmt = 25,
    kSearchTokenEdit = 26,
    kSearchTokenIsbn = 27,
    kSearchTokenIsid = 28,
    kSearchTokenIssn = 29,
    kSearchTokenJrnl = 30,
    kSearchTokenKey = 31,
    kSearchTokenMedm = 32,
    kSearchTokenNote = 33,
    kSearchTokenPlpu = 34,
    kSearchTokenPubl = 35,
    kSearchTokenPrid = 36,
    kSearchTokenSred = 37,
    kSearchTokenSris = 38,
    kSearchTokenSrti = 39,
    kSearchTokenSrvo = 40,
    kSearchTokenTitl = 41,
    kSearchTokenJour = 42,
    kSearchTokenVoid = 43,
    kSearchTokenLastTag = 43,
    kSearchTokenRecNo = 44,
    kSearchTokenDate = 45,
    kSearchTokenHash = 46,
    kSearchTokenForm = 47,
    kSearchTokenRset = 48,
    kSearchTokenAnd = 49,
    kSearchTokenOr = 50,
    kSearchTokenNot = 51,
    kSearchTokenEmpty = 52,
    kSearchTokenNotEmpty = 53,
    kSearchTokenFieldNumber = 57,  // "fld#": the digits after '#'
};

// The name of a token as messages show it ("string", "=", "bw", "eof", ...);
// "SSLexTokenNotFound" for a number that is no token.
const char* GetSearchTokenName(int token);

// Input that matches no token (after '#'). The text says where.
class CSearchLexerException : public CException {
public:
    explicit CSearchLexerException(CString message) : m_strMessage(std::move(message)) {}
    bool GetErrorMessage(CString& text) const override;

    CString m_strMessage;
};

struct CSearchTokenValue {
    int token = kSearchTokenEnd;
    CString text;             // the lexeme: a term without its quotes, a keyword as typed, "eof" at the end
    std::size_t offset = 0;   // where the lexeme starts in the input
};

class CSearchLexer {
public:
    // The lexer keeps a view of text, which must outlive it.
    explicit CSearchLexer(std::string_view text) : m_text(text) {}

    // The next token; kSearchTokenEnd (again and again) at the end.
    // Throws CSearchLexerException for input that matches no token.
    CSearchTokenValue Next();

private:
    CSearchTokenValue ReadFieldNumber();
    CSearchTokenValue Make(int token, std::size_t start, std::size_t end);

    std::string_view m_text;
    std::size_t m_pos = 0;
    bool m_bFieldNumberNext = false;  // the previous token was '#'
};

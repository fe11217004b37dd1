#pragma once
// Call-number sort keys: the text of a library call number (field 44) turned
// into a key whose parts compare in library order, so that QA76.9.C55 1990
// and 973.2 SMI do not sort letter by letter.
//
// The key is one text part of a record's sort key, stored in the sort
// indexes of the key file, and is compared byte by byte.
//
// Key layout (every character is a byte of the folded text or one of the
// pads '0' and ' '; at most 255 characters):
//
//   kind  body
//   "C"   Library of Congress:
//           class letters   as written            (a space when none)
//           class number    '0'-padded left to 4
//           class decimal   '0'-padded right to 8 (00000000 when none)
//           first cutter    letters, then digits '0'-padded right to 8
//                           (a space instead when the cutter is absent)
//           second cutter   letters, digits padded right to 8, a space,
//                           then any work-mark letters
//           year            '0'-padded left to 4 (a space when none)
//           rest            the folded text from the first token not used
//   "D"   Dewey:
//           class number    '0'-padded left to 3
//           decimal         '0'-padded right to 8
//           cutter          letters, digits padded right to 8, a space,
//                           work mark
//           year            padded left to 4
//           rest            as above
//   "O"   anything else: the folded text as written.
//   ""    for an empty text.
//
// Each part ends where the text ends: nothing is appended after the last
// token but the pads that part itself gives.
//
// Worked examples:
//   QA76.9 .C55 1990  -> "CQA007690000000 C55000000 1990"
//   QA76.9.C55 1990   -> "CQA007690000000C55000000 1990"   (sorts after the spaced form)
//   KF 8742           -> "CKF874200000000"
//   973.2 SMI 1990    -> "D97320000000SMI19900000 "
//   A book            -> "OA BOOK"
//
// FROZEN: keys of this form are stored in the sort indexes of every
// database; a change to any rule or width changes the order of existing
// indexes and needs a file-format version step and an index rebuild.
//
// Character classes here are plain ASCII on the folded text (A-Z, 0-9): a
// byte above 127 that the folding leaves alone (such as 0xDF) is neither a
// letter nor a digit, so it separates tokens and is kept only in the rest
// and "O" texts.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/core/types.h"

// Token types, as the scanner reports them.
enum CallNumberTokenType : std::int32_t {
    kCallNumberNone = 0,           // not a token (a character the tokenizer skips)
    kCallNumberNumber = 1,         // a run of digits: 8742
    kCallNumberDecimal = 2,        // digits, a point, any digits (973.2, 76.), or .9
    kCallNumberLettersDigits = 3,  // letters directly followed by digits: QA76
    kCallNumberLonePoint = 4,      // a point followed by neither a letter nor a digit
    kCallNumberCutter = 5,         // .C55, .A1b, .C; or letters, digits, letters: C55A
    kCallNumberLetters = 6,        // letters only: SMI
};

struct CCallNumberToken {
    std::int32_t type = kCallNumberNone;
    std::size_t first = 0;  // index of the first character in the folded text
    std::size_t last = 0;   // index of the last character (inclusive)
};

constexpr std::size_t kMaxCallNumberTokens = 20;
constexpr std::size_t kMaxCallNumberKey = 255;

// A call number cut into tokens: the folded text (with the '/' inside digit
// runs removed), up to 20 tokens into it, and the token that decided the
// kind of number.
struct CCallNumberTokenList {
    CString text;
    std::size_t count = 0;
    std::size_t decidingIndex = 0;
    std::array<CCallNumberToken, kMaxCallNumberTokens> tokens{};

    std::string_view TokenText(std::size_t i) const {
        return std::string_view(text).substr(tokens[i].first, tokens[i].last - tokens[i].first + 1);
    }
};

// The sort key of a call number, at most 255 characters; "" for "".
CString MakeCallNumberSortKey(std::string_view text);

// Folds the text through SortFoldTable and cuts it into at most 20 tokens
// (characters that are neither letters, digits nor points lie between
// tokens).
void TokenizeCallNumber(std::string_view text, CCallNumberTokenList& list);

// Scans one token of the folded text from position, which must be at a
// letter, digit or point, and moves position past it. A '/' between digits of
// a number or decimal is deleted from text (330.9/73 reads as 330.973). At
// any other character the result has type kCallNumberNone and position moves
// one on.
CCallNumberToken ScanCallNumberToken(CString& text, std::size_t& position);

// The Library of Congress test and the Dewey test; each sets
// list.decidingIndex when it holds.
bool IsLCCallNumber(CCallNumberTokenList& list);
bool IsDeweyCallNumber(CCallNumberTokenList& list);

// Append the key body from list.decidingIndex to out.
void MakeLCKey(const CCallNumberTokenList& list, CString& out);
void MakeDeweyKey(const CCallNumberTokenList& list, CString& out);

// text with ch added on the left (right) up to width; a longer text is
// returned unchanged, never cut.
CString PadLeftString(std::string_view text, std::size_t width, char ch);
CString PadRightString(std::string_view text, std::size_t width, char ch);

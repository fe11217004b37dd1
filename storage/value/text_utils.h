#pragma once
// Small text routines shared by the indexes, the search, the sort and
// duplicate keys and the formatter: the sort folding table, the character
// class and case wrappers, the scanners that find words and list items in
// field text, replace-all on plain strings, the two code-page tables used for
// text from the previous version's DOS and Macintosh files, and
// CStringArrayEx.
//
// Text is Windows-1252 bytes. Classes and case come from platform/core/
// charset.h (fixed tables, never the C locale).
//
// FROZEN: SortFoldTable decides the word-index keys, term keys, duplicate
// keys and call-number keys stored in database files; the DOS and Macintosh
// tables decide how old files are converted. Changing an entry needs a file
// format version step.

#include <cstddef>
#include <string_view>

#include "platform/core/types.h"

// ---------------------------------------------------------------------------
// The sort folding table: letters become unaccented capitals, curly quotes
// straight ones; every other byte stays. Constant data, so it is ready before
// main() runs.
extern const unsigned char SortFoldTable[256];

// Kept for the start-up sequence: the table is literal data and needs no
// filling, so this only checks it in debug builds.
void InitSortFoldTable();

// Folds every byte of text through SortFoldTable, in place / as a copy.
void SortFoldString(CString& text);
CString SortFolded(std::string_view text);

// ---------------------------------------------------------------------------
// Character class and case of one character, and case of strings.
char ToUpperChar(char c);
char ToLowerChar(char c);
void UpperCaseString(CString& s);
void LowerCaseBuffer(char* s, std::size_t n);
bool IsAlphaChar(char c);
bool IsAlphaNumericChar(char c);
bool IsUpperCaseChar(char c);

// ---------------------------------------------------------------------------
// Scanners. Offsets are byte offsets into the text given.

// A run found by FindWordInRange: first and last index, both inclusive;
// (-1, -1) when there is none.
struct WordRange {
    int first = -1;
    int last = -1;
    bool operator==(const WordRange&) const = default;
};

// A half-open span [start, end).
struct TextSpan {
    std::size_t start = 0;
    std::size_t end = 0;
    std::size_t Length() const { return end - start; }
    bool Empty() const { return start == end; }
    bool operator==(const TextSpan&) const = default;
};

// The first maximal run of alphanumeric characters that starts at or after
// start and lies before count (count is cut to the text's length; a negative
// start counts as 0). The run ends at count even when the text goes on.
WordRange FindWordInRange(std::string_view text, int count, int start);

// From the first alphanumeric character to one past the last one;
// (length, length) when there is none.
TextSpan FindAlnumSpan(std::string_view text);
// The same cut as a string ("  J. Am. Chem. Soc.  " -> "J. Am. Chem. Soc").
CString TrimToAlnum(std::string_view text);

// The first maximal run of alphanumeric characters at or after from;
// (length, length) when there is none.
TextSpan FindFirstWord(std::string_view text, std::size_t from = 0);

// The next author item at or after from: CR, LF, space, '/' and ';' are
// skipped, then the item runs up to (not including) the first "//", CR, LF,
// ';' or the end. An empty span (start == end) when nothing is left.
// "Smith, J.//Jones, K." gives "Smith, J." then, from its end, "Jones, K.".
TextSpan FindNextAuthorItem(std::string_view text, std::size_t from = 0);

// The next '/'-separated item at or after from: CR, LF, space and '/' are
// skipped, the item runs up to the first CR, LF, '/' or the end.
TextSpan FindNextSlashItem(std::string_view text, std::size_t from = 0);

// ---------------------------------------------------------------------------
// Replaces occurrences of find in s until none is left, searching again from
// the start after every replacement, so "a    b" with find "  " and
// replacement " " becomes "a b". An empty find leaves s alone; when the
// replacement itself contains find, each occurrence of the original text is
// replaced once, left to right (the repeated search would never end).
// Returns the number of replacements made.
std::size_t ReplaceAllSubstrings(CString& s, std::string_view find, std::string_view replacement);

// ---------------------------------------------------------------------------
// Code pages of the previous version's files.

// Every byte of s through the DOS table (code page 437 to Windows-1252).
void DosToAnsiString(CString& s);
// Every byte of s through the Macintosh table (Mac Roman to Windows-1252).
void MacToAnsiString(CString& s);
// The bytes of the NUL-terminated source through the Macintosh table into
// target, which must hold strlen(source) bytes and may be source itself; the
// terminating NUL is not written.
void MacToAnsiBuffer(const char* source, char* target);

// One byte through either table.
unsigned char DosToAnsiChar(unsigned char c);
unsigned char MacToAnsiChar(unsigned char c);

// ---------------------------------------------------------------------------
// A CStringArray that can also be made from newline-separated text: one
// element per line, lines separated by '\n'. A null text gives an empty
// array, "" one empty element, a text ending in '\n' a last empty element
// ("a\nb\n" gives "a", "b", ""). A '\r' before the '\n' stays in its element.
class CStringArrayEx : public CStringArray {
public:
    CStringArrayEx() = default;
    explicit CStringArrayEx(const char* text);
    explicit CStringArrayEx(std::string_view text);
    explicit CStringArrayEx(const CString& text) : CStringArrayEx(std::string_view(text)) {}
    CStringArrayEx(const CStringArray& other) : CStringArray(other) {}  // NOLINT: a copy
    CStringArrayEx(const CStringArrayEx& other) = default;
    CStringArrayEx& operator=(const CStringArrayEx& other) = default;
    CStringArrayEx& operator=(const CStringArray& other) {
        CStringArray::operator=(other);
        return *this;
    }
};

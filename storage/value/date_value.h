#pragma once
// Date values: the free text of a date field ("May 1990", "Spring 1987",
// "12/5/90", "1990-1992", "c1850", "50 B.C.", "In Press") read into a start
// and an end date that sort and compare.
//
// The reader is a small pattern recogniser. It cuts the text into word and
// separator tokens, gives each word a class of role bits (could be a year, a
// month, a day, an era mark), finds the separator that divides a range,
// narrows the roles until each token has one, and reads the values. Nothing
// is ever reported: text that cannot be read gives a date with year 0, which
// callers treat as "no date".
//
// Two-digit years are read as 19xx ("12/5/90" is 1990, "50" is 1950); only
// an era ("50 B.C.", "AD 50") keeps a year below 100 as written.
//
// Character tests are plain ASCII on the upper-cased text: every word the
// reader knows is ASCII, and an accented letter is simply not part of a date.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/core/types.h"

// One end of a date value.
struct CDatePart {
    BYTE month = 0;        // 1-12; 13-17 a season (kSpring...) when seasons are not expanded; 0 none
    BYTE day = 0;          // 1-31; 0 none
    std::int16_t year = 0; // 0 none; kYearInPress... for the status words
    BYTE suffix = 0;       // letter written directly after the year: 1 for A ... 26 for Z; 0 none
    BYTE uncertainty = 0;  // from '?' digits: 1 a questioned year; 2, 3, 4 the year scaled by 10, 100, 1000
    BYTE era = 0;          // kEraNone, kEraAD, kEraBC

    bool operator==(const CDatePart&) const = default;
};

// Years of the status words; they sort after every real year.
constexpr std::int16_t kYearInPress = 0x7FFF;  // also the end year of an open range ("1990-")
constexpr std::int16_t kYearForthcoming = 0x7FFE;
constexpr std::int16_t kYearSubmitted = 0x7FFD;
constexpr std::int16_t kYearUnpublished = 0x7FFC;
// The largest year the reader accepts from digits; larger numbers are not
// dates. One below the status years, so that the one-year step of a range
// end ("Winter 32762") cannot reach them.
constexpr std::int16_t kMaxReadYear = 0x7FFA;

constexpr BYTE kEraNone = 0;
constexpr BYTE kEraAD = 1;
constexpr BYTE kEraBC = 2;

constexpr BYTE kSpring = 13;
constexpr BYTE kSummer = 14;
constexpr BYTE kFall = 15;
constexpr BYTE kWinter = 16;
constexpr BYTE kAutumn = 17;

// Token classes: a byte of bits. 0x40 word, 0x80 separator; a word's role
// bits are 0x01 year, 0x02 month, 0x04 day, 0x08 era mark; a separator with
// 0x10 may divide a range.
namespace date_class {
constexpr BYTE kWord = 0x40;          // word with no role (ignored)
constexpr BYTE kSeparator = 0x80;     // any other run of separator characters
constexpr BYTE kRangeSeparator = 0x90;// "-" or "/", alone, spaced, or led by a point
constexpr BYTE kRoleYear = 0x01;
constexpr BYTE kRoleMonth = 0x02;
constexpr BYTE kRoleDay = 0x04;
constexpr BYTE kRoleEra = 0x08;
constexpr BYTE kRoleMask = 0x0F;
constexpr BYTE kYear = 'A';           // 0x41
constexpr BYTE kMonth = 'B';          // 0x42
constexpr BYTE kDay = 'D';            // 0x44
constexpr BYTE kYearOrDay = 'E';      // 0x45: two digits 13 to 31
constexpr BYTE kMonthOrDay = 'F';     // 0x46: one digit
constexpr BYTE kYearMonthOrDay = 'G'; // 0x47: two digits below 13
constexpr BYTE kEra = 'H';            // 0x48: A, B, AD, BC (and D, C of A.D., B.C.)
constexpr BYTE kYearWithEra = 'I';    // 0x49: year carrying a letter or era ending
constexpr BYTE kYYMMDD = '`';         // 0x60: six digits read as YYMMDD
}  // namespace date_class

// The tokens of one date text with their classes, in text order; word and
// separator tokens alternate, starting with a word.
struct CDateTokens {
    CStringArray tokens;
    std::vector<BYTE> classes;
};

// The order of date parts: year (as an unsigned 16-bit number, so the status
// years come last), then suffix, then month, then day. The era is not
// compared: "50 B.C." and "50 A.D." are the same year here, as in the date
// index lookups. Result <0, 0, >0.
int CompareDateParts(const CDatePart& a, const CDatePart& b);
// The same order, but the components that are 0 in searched are not compared
// ("1990" equals every date in 1990).
int CompareDateToSearched(const CDatePart& a, const CDatePart& searched);

class CDateValue {
public:
    // An empty value (all zero, no range).
    explicit CDateValue(bool expandSeasons = true);
    // Seasons expanded, then Parse. (Three overloads so that a string literal
    // never picks the bool constructor.)
    explicit CDateValue(const char* text);
    explicit CDateValue(const CString& text);
    explicit CDateValue(std::string_view text);

    // Reads text into the value, replacing what it held; an empty text leaves
    // it empty.
    void Parse(const char* text, std::size_t length);
    void Parse(std::string_view text);

    const CDatePart& Start() const { return m_start; }
    const CDatePart& End() const { return m_end; }
    // The end of a range, else the start.
    const CDatePart& Last() const { return m_range ? m_end : m_start; }
    bool IsRange() const { return m_range != FALSE; }
    bool ExpandsSeasons() const { return m_expandSeasons != FALSE; }
    // True when the text gave a year (status words included).
    bool HasYear() const { return m_start.year != 0; }

    // Search equality; this value is the one searched for, so its components
    // that are 0 match anything. Neither a range: the start dates are equal.
    // This single, other a range: this start lies within other's start and
    // end. This a range, other single: other's start lies within this range.
    // Both ranges: they overlap. All bounds inclusive.
    bool Matches(const CDateValue& other) const;

    // The start date against a searched date part (its 0 components not
    // compared).
    bool EqualsDate(const CDatePart& part) const;
    bool IsBefore(const CDatePart& part) const;
    bool IsAfter(const CDatePart& part) const;
    bool IsBeforeOrEqual(const CDatePart& part) const;
    // Last() against other.Last(), other's 0 components not compared.
    bool IsEndAfter(const CDateValue& other) const;
    bool IsEndAfterOrEqual(const CDateValue& other) const;

    // A total order for sorting: start dates, then ends (CompareDateParts).
    static int Compare(const CDateValue& a, const CDateValue& b);

    // The first steps of Parse, for tests and tools: cut (at most 255
    // characters, upper-cased) into alternating tokens, then give each token
    // its class.
    static void SplitTokens(std::string_view text, CDateTokens& out);
    static void ClassifyTokens(CDateTokens& tokens);

private:
    void Clear();
    void ParseSingle(const CDateTokens& t);
    void ParseRange(const CDateTokens& t, std::size_t separator);

    CDatePart m_start;
    CDatePart m_end;
    BOOL m_range = FALSE;
    BOOL m_expandSeasons = TRUE;
};

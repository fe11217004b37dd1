#pragma once
// CCitationKeyBuilder: the text keys by which the sorted in-text formatter
// orders the citations of a group. Keys compare byte by byte as unsigned
// characters.
//
//   author-date key   AUTHORS "." DATE SUFFIX
//   date key          DATE SUFFIX
//   empty key         "" (document order)
//
// AUTHORS: every author item of the Author field (first non-empty of fields
// 1, 7), "." between items; of each name its words (alphanumeric runs) with
// one blank between them, the first word dropped when it is in the stop
// list of the name (the generic list for a name written "=...", else the
// author list); upper-cased through the program's Windows-1252 table, never
// the locale. "Smith, J.//Jones, K." gives "SMITH J.JONES K"; "=The Royal
// Society" gives "ROYAL SOCIETY".
//
// DATE: from the Date field (first non-empty of fields 20, 21): nothing
// without a year; else 8 upper-case hex digits of
//   ((era is not B.C. ? 0x8000 : 0) | year & 0x7FFF) << 16 | (year letter & 0xF) << 12
// so 1990 is 87C60000, "In Press" (year 0x7FFF) FFFF0000, and years without
// a date sort first, B.C. years before the others. A range appends 8 digits
// of its end: era and year, year letter, month (4 bits), day (8 bits).
//
// SUFFIX: the citation's letter index as years print it: 3 "c", 27 "a1",
// 52 "z1", 53 "a2"; nothing for 0.
//
// Each key fits in 256 bytes with its terminating NUL (the author part
// stops 3 bytes short of that; the date part and suffix are cut to the
// room left). Making a key loads the citation's record; a record that does
// not load throws CUserException (the record code has reported it).

#include <string_view>

#include "citations/citation_item.h"
#include "platform/core/types.h"

class DBRecord;

class CCitationKeyBuilder {
public:
    static constexpr int kKeySize = 256;  // NUL included

    // Reads the author and generic stop lists of the profile.
    CCitationKeyBuilder();
    // Given lists (tests).
    CCitationKeyBuilder(CStringArray authorStopList, CStringArray genericStopList);

    CString MakeEmptyKey(const CCitationItem& citation) const;
    CString MakeAuthorDateKey(const CCitationItem& citation) const;
    CString MakeDateKey(const CCitationItem& citation) const;

    // The parts, public for the tests of their rules.
    CString AuthorKey(std::string_view authors) const;
    // The date part within room bytes (NUL included).
    static CString DateKey(std::string_view date, int room);
    static CString LetterSuffix(int letterIndex) ;

private:
    // The words of one name within room bytes.
    void AppendNameWords(std::string_view name, int room, CString& out) const;

    CStringArray m_authorStopList;
    CStringArray m_genericStopList;
};

// A key function of the builder: the four sort orders pick one each.
using CCitationKeyFunction = CString (CCitationKeyBuilder::*)(const CCitationItem&) const;

#pragma once
// The pieces the query nodes' Test and Evaluate are made of (query_eval.cpp
// implements every node's two operations with them). Public so that tests
// and tools can check each rule on its own.
//
// Field text is compared folded through SortFoldTable, byte by byte as
// unsigned bytes. A word boundary is a place where the bytes on either side
// are not both alphanumeric.
//
// Candidates and the indexes. Each leaf either answers exactly from an index
// (flag word 0) or returns a superset of the records its Test accepts (flag
// word 1). The superset rule is what makes the two-phase search correct, so
// each lookup below is chosen to contain every record Test can accept:
//   - the word index keys the first four folded letters of every word of the
//     author, title, journal and keyword fields: a record in which the folded
//     text occurs at word boundaries holds every word key of the text;
//   - the date index is read by year only, on both sides of the era mark,
//     because Test compares dates without the era and at the searched date's
//     own precision, while the index keys keep the era and only the low four
//     bits of a year's letter: by year, every record Test accepts is found.

#include <string_view>

#include "platform/core/types.h"
#include "storage/value/record_set.h"

class BTIntKeyStore;
class DBDatabase;

// The word rule: the folded text occurs in the folded field starting a word
// (or leading is set) and ending a word (or trailing is set). Occurrences are
// tried left to right, each search one byte after the previous hit. An empty
// text matches exactly when both star flags are set.
bool MatchesSearchWord(std::string_view field, std::string_view text, bool leading, bool trailing);

// A copy of the database's all-records set with flag word 1, and verify set:
// the answer of a node no index can narrow.
DBRecordSet AllRecordsMarked(DBDatabase& database, int& verify);

// The union of the sets of the date-index tree (start or end dates) whose key
// year lies in lowYear..highYear (years as the keys hold them: 15 bits, the
// status years of "In Press" and the like at the top), B.C. and A.D. keys
// alike.
DBRecordSet UniteDateKeyYears(BTIntKeyStore& tree, unsigned lowYear, unsigned highYear);

// The year of a date part as the date-index keys hold it.
unsigned DateKeyYear(std::int16_t year);
inline constexpr unsigned kDateKeyMaxYear = 0x7FFF;

#pragma once
// Term keys: how the term indexes of a database cut terms from field texts
// and turn each into the key it is stored under (and the display form its
// record set is named by). Group names use the same key rule.
//
// A key is the words of the text (maximal runs of alphanumeric characters)
// joined by one space, upper-cased with the program's case table; the first
// word is left out when it is in the stop list (whole word, case ignored;
// only the first word is tested). Each word is copied as far as 255
// characters allow, and no word is added once the key holds more than 252.
//
//   "The Art of War"        -> "ART OF WAR"       (generic list holds "the")
//   "J. Am. Chem. Soc."     -> "J AM CHEM SOC"
//   "Smith, John"           -> "SMITH JOHN"
//
// The word index keys only the first four characters of each word, folded
// through SortFoldTable ("Évolution" -> "EVOL"), and gives no display form.
//
// FROZEN: these rules decide the keys stored in every key file; a change
// needs a key-file rebuild.

#include <cstddef>
#include <string_view>

#include "platform/core/types.h"

class DBDatabase;

inline constexpr std::size_t kTermKeyMax = 255;
inline constexpr std::size_t kTermKeyWordLimit = 252;
inline constexpr std::size_t kTermDisplayMax = 255;
inline constexpr std::size_t kWordKeyLength = 4;

// The key of text under the stop list (rules above).
CString NormalizeTermKey(std::string_view text, const CStringArray& stopList);
// The same, with the generic list when the text begins with '=' (a name
// entered as written), else the author list.
CString NormalizeAuthorKey(std::string_view text, const CStringArray& authorList, const CStringArray& genericList);

// A term extractor: from position pos of text, the next term. Returns false
// when no term is left. On true, pos is past the term, key holds its key
// (possibly empty: a term made only of a stop word is skipped by the index)
// and display its display form ("" for the word index).
using DBTermExtractor = bool (*)(DBDatabase* database, std::string_view text, std::size_t& pos, CString& key,
                                 CString& display);

// Each author name (items separated by "//", ";", CR or LF). The display
// form loses one leading '=' when longer than one character; the key is
// built from the display form, with the generic stop list for a name that
// was written with '=' and the author list otherwise.
bool ExtractAuthorTerm(DBDatabase* database, std::string_view text, std::size_t& pos, CString& key,
                       CString& display);
// Each '/' item, generic stop list.
bool ExtractKeywordTerm(DBDatabase* database, std::string_view text, std::size_t& pos, CString& key,
                        CString& display);
// The whole text from the first character of its first '/' item (leading CR,
// LF, space and '/' skipped), generic stop list; one term at most.
bool ExtractWholeTextTerm(DBDatabase* database, std::string_view text, std::size_t& pos, CString& key,
                          CString& display);
// Each word: its first four characters through SortFoldTable; no display.
bool ExtractWordTerm(DBDatabase* database, std::string_view text, std::size_t& pos, CString& key,
                     CString& display);

// The first-level collation weights of a term key as comparable bytes:
// letters as their unaccented capitals (the five two-letter ligatures as
// two), spaces as one space, hyphens and apostrophes left out, every other
// byte as itself. Keys whose folded forms begin with the same bytes lie
// together in the collation order, which is what a prefix walk over a
// text-keyed tree needs to know where to stop.
CString CollationPrefixFold(std::string_view text);

#pragma once
// Stop lists: words ignored when they begin a name or a title, so that a
// leading article ("the", "la") does not decide where a title sorts, which
// term-index entry it falls under, or whether two records are duplicates.
//
// Every database has two, kept with its header (typed blocks "STR#" 1000,
// the author list, and "STR#" 1001, the generic list; db_header_format.h).
// A new database copies them from the profile ("Database Settings" /
// "Author Stop List", empty, and "Generic Stop List", "a an the l la le
// les"; base/option_settings.h).
//
// Which list applies (always to the first word of the text only):
//   personal names (author terms, author sort keys, name parts of duplicate
//     keys): the author list; the generic list for a name written with a
//     leading '='
//   titles, journals, keywords, group names, text parts of duplicate keys:
//     the generic list
//
// Matching is by whole word, without regard to case. A list is kept in the
// order of a sorted list box: alphabetical without regard to case; entries
// are at most 63 characters.

#include <string_view>

#include "platform/core/types.h"

inline constexpr std::size_t kStopListTermMax = 63;

// TRUE when word is an entry of the list (whole word, any case).
BOOL IsStopWord(std::string_view word, const CStringArray& list);

// The list for a name: the generic list when the name starts with '=', else
// the author list.
const CStringArray& StopListForName(std::string_view name, const CStringArray& authorList,
                                    const CStringArray& genericList);

// Where the text's words start once a first word found in the list is
// dropped: the offset of the second word (or the text's length when there
// is none) when the first word is a stop word, else the offset of the first
// word. A text whose only word is a stop word thus gives its length.
std::size_t SkipLeadingStopWord(std::string_view text, const CStringArray& list);

// ---- editing a list -------------------------------------------------------------------
// The index of the entry equal to term without regard to case; -1 when none.
int FindStopListEntry(const CStringArray& list, std::string_view term);
// Adds term (cut to 63 characters) at its place in the case-insensitive
// order, after removing an entry equal to it in another case first, so the
// list holds it once, written as given. Returns its index; -1 for an empty
// term (nothing changes).
int AddStopListEntry(CStringArray& list, std::string_view term);
// The list box's order of two entries (<0, 0, >0): without regard to case.
int CompareStopListOrder(std::string_view a, std::string_view b);
// Sorts a list into the list box's order (stable for equal words).
void SortStopList(CStringArray& list);

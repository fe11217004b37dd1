#pragma once
// The alternate-text table: substitutions applied to text marked with
// guillemets (0xAB ... 0xBB) in formatted output, read from the text file
// "ALTERNAT.TXT" in the folder of the database or output style being
// formatted, else in the program's folder.
//
// File format (a plain text file, one entry a line):
//
//   key{value}      the key maps to the value
//   key             the key maps to "" (the marked text vanishes)
//
//   1. Lines end with LF; a CR before the LF is dropped (files written on
//      either system read the same). A last line without a final newline
//      counts in full.
//   2. A line is at most 2047 bytes; the bytes after the 2047th up to the
//      end of that line are ignored.
//   3. In a line with '{' the key is the text before the first '{', the value
//      the text after it up to the first following '}' or the end of the
//      line; anything after that '}' is ignored.
//   4. Key and value are each cut to the span from their first to their last
//      alphanumeric character (Windows-1252 letters and digits); the cut
//      drops blanks and also leading and trailing punctuation.
//   5. A later line with the same key (exact bytes, case counts) replaces
//      the earlier entry. A line whose key is empty after the cut adds
//      nothing (an empty marked text is output as itself anyway).
//   6. Text is Windows-1252. A file that is valid UTF-8 and holds at least
//      one multi-byte character, or starts with the UTF-8 byte-order mark, is
//      taken as UTF-8 and converted (characters Windows-1252 lacks become
//      '?'), so a file written with a Linux editor reads as meant.
//
// Worked example: the line
//     J Am Chem Soc{J. Am. Chem. Soc.}
// maps "J Am Chem Soc" to "J. Am. Chem. Soc" (the final point is cut, rule
// 4); the line "ibid" maps "ibid" to "".

#include <map>
#include <string_view>

#include "platform/core/types.h"

// Key text to its replacement.
using AlternateTextMap = std::map<CString, CString>;

// The file name looked for, matched without regard to case.
inline constexpr const char kAlternateTextFileName[] = "ALTERNAT.TXT";

// Adds the entries of the bytes of one alternate-text file to map (rules
// 1-6). Never fails: any bytes are a valid, if odd, file.
void ParseAlternateText(std::string_view bytes, AlternateTextMap& map);

// Adds the lines of the file to map; false (and map unchanged) when it cannot
// be opened or read.
bool ReadAlternateTextFile(const CString& fileName, AlternateTextMap& map);

// Empties map, then fills it from "ALTERNAT.TXT" (any case) in the folder of
// path when path is not empty and that file can be read, else from the one
// in programFolder. A missing file is no error: the map stays empty.
void LoadAlternateText(const CString& path, AlternateTextMap& map, const CString& programFolder);
// The same with the program's folder (GetProgramFolder).
void LoadAlternateText(const CString& path, AlternateTextMap& map);

// The path of the file named name in folder, its ASCII letters matched
// without regard to case (file names are UTF-8 bytes; other bytes must be
// equal); an exact match wins, else the first match in byte order. "" when
// the folder holds none or cannot be listed.
CString FindCompanionFile(const CString& folder, std::string_view name);

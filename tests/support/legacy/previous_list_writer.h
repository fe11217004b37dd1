#pragma once
// Writers of the previous version's list files, for tests only.
//
// A text list (".lst" without the common header) is lines ending in CR LF,
// its characters in code page 437: each Windows-1252 byte of the text is
// written as the lowest byte that the DOS table (storage/value/text_utils.h,
// DosToAnsiChar) maps to it; a byte that no DOS byte maps to is refused
// (std::invalid_argument), so a test never writes what it cannot read back.
//
// A paged list (".lst" with the common header) is a list file as CListFile
// writes it, its header version then set to the previous version's 768
// (bytes 14-15, little-endian); kind 0x8006 term list or 0x8007 journal list.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace legacytest {

// The bytes of a text list of lines (Windows-1252 text).
std::string WriteDosTextList(const std::vector<std::string>& lines);

// Writes a paged list of kind at path with the entries (text 1 to 3 each),
// then marks it version 768.
void WritePagedOldList(const std::string& path, std::uint16_t kind,
                       const std::vector<std::array<std::string, 3>>& entries);

inline constexpr std::uint16_t kPreviousListVersion = 768;

}  // namespace legacytest

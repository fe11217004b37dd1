#pragma once
// A writer of the previous version's punctuation files (".bnc"), for tests
// only. Each line is given in program text (Windows-1252, the toggle bytes
// 0x87 bold, 0x88 italic, 0x89 underline standing for themselves) and is
// written byte by byte through the inverse of the dialect's table: the
// lowest byte that the reader translates to it (never CR or LF). The
// toggles so become the dialect's own bytes (DOS 0xCC, 0xBA, 0xC0;
// Macintosh 0xB0, 0xA4, 0x5F). DOS lines end in CR LF, Macintosh lines in
// CR. A character that no byte of the dialect gives throws
// std::invalid_argument.

#include <cstdint>
#include <string>
#include <vector>

namespace legacytest {

enum class PunctuationDialect { Dos, Macintosh };

std::vector<std::uint8_t> WritePunctuationFile(const std::vector<std::string>& lines, PunctuationDialect dialect);

}  // namespace legacytest

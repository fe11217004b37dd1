#pragma once
// The one conversion between the program's text (Windows-1252 bytes) and
// UTF-8, used for everything that leaves or enters the program: Qt strings,
// file names shown or typed, and text files exchanged with other programs.
//
// Windows-1252 bytes 0x00-0x7F are ASCII, 0xA0-0xFF are U+00A0-U+00FF, and
// the block 0x80-0x9F follows the Windows-1252 table (0x80 is the euro sign
// U+20AC, 0x93/0x94 the curly double quotes U+201C/U+201D, ...); its five
// unassigned bytes 0x81, 0x8D, 0x8F, 0x90 and 0x9D map to the C1 controls of
// the same number, so every byte converts and converts back unchanged.

#include <string_view>

#include "platform/core/types.h"

// Windows-1252 to UTF-8 (every byte has a code point).
CString ToUtf8(std::string_view cp1252);
// UTF-8 to Windows-1252: a character Windows-1252 lacks, and each byte of a
// malformed sequence, becomes '?'.
CString FromUtf8(std::string_view utf8);

// One character: the code point of a Windows-1252 byte, and the byte of a
// code point ('?' when Windows-1252 has none).
char32_t Cp1252ToCodePoint(BYTE ch);
char Cp1252FromCodePoint(char32_t cp);

// True when bytes are well-formed UTF-8 (no overlong forms, no surrogates,
// nothing above U+10FFFF) and hold at least one multi-byte character: the
// test that takes a text file exchanged with other programs as UTF-8.
bool LooksLikeUtf8(std::string_view bytes);

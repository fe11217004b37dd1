#pragma once
// Character classes, case mapping and the one collation of the program.
//
// Text inside the program is Windows-1252 bytes. Every function here works on
// fixed tables written out in charset.cpp; nothing consults the C locale or
// the user's settings. This matters because the order of every text-keyed
// B-tree is stored in files: a database sorted on one machine must be in the
// same order on every other machine, today and in later versions.
//
// FROZEN: the case tables and the collation (charset.cpp) decide the order of
// stored B-tree keys. Changing any entry changes the order of existing files
// and needs a file-format version step and a rebuild of the indexes.

#include <string>
#include <string_view>

namespace charset {

// Windows-1252 letters, accented ones included (a-z, A-Z, 0x83, 0x8A, 0x8C,
// 0x8E, 0x9A, 0x9C, 0x9E, 0x9F, 0xAA, 0xB5, 0xBA, 0xC0-0xFF except 0xD7, 0xF7).
bool IsAlpha(unsigned char c);
bool IsAlnum(unsigned char c);
bool IsDigit(unsigned char c);   // '0'..'9' only
bool IsSpace(unsigned char c);   // ' ', '\t', '\n', '\v', '\f', '\r'
bool IsUpper(unsigned char c);   // has a lower-case partner (A-Z, 0x8A, 0xC0, ...)
bool IsLower(unsigned char c);   // letter that is not upper case (a-z, 0xDF, 0xB5, ...)
bool IsPunct(unsigned char c);   // printable, not a letter, digit or space
bool IsXDigit(unsigned char c);  // '0'..'9', 'A'..'F', 'a'..'f'

// Windows-1252's own case pairs; bytes without a partner map to themselves
// (0xDF and 0xB5 have no single-byte upper case).
unsigned char ToUpper(unsigned char c);
unsigned char ToLower(unsigned char c);
void MakeUpper(std::string& s);
void MakeLower(std::string& s);
std::string Upper(std::string_view s);
std::string Lower(std::string_view s);

// The one collation of the program (every text-keyed B-tree): <0, 0, >0; 0
// only for equal strings. The rules and a worked example are in charset.cpp.
int Collate(std::string_view a, std::string_view b);
// Case-insensitive byte comparison through ToUpper.
int CompareNoCase(std::string_view a, std::string_view b);

// The letter a byte sorts as at the first level of Collate: letters become
// their unaccented capital (0xE9 'e acute' -> 'E', 0xDF -> 'S'), every other
// byte maps to itself.
unsigned char BaseLetter(unsigned char c);

}  // namespace charset

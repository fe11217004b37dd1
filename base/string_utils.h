#pragma once
// Small text routines over the string table and string arrays.

#include <string_view>

#include "platform/core/types.h"

// Appends each line-feed-separated part of string id to array (nothing when
// the table has no such string).
void LoadStringArray(CStringArray& array, UINT id);

// String id holds a singular and a plural form separated by a line feed
// ("One record changed.\n%ld records changed."). Count 1 gives the first
// part as it is; any other count gives the second part with its number
// conversion ("%ld", "%d", "%u" or "%lu") replaced by the count.
CString LoadCountedString(UINT id, long count);

// The decimal text of value, independent of the C locale.
CString IntToString(long value);

// Index of the first element equal to the first length characters of text,
// compared without regard to case; -1 when none.
int FindStringNoCase(std::string_view text, std::size_t length, const CStringArray& array);

// Eight upper-case hexadecimal digits, most significant first, and a
// terminating zero byte in buffer[8].
void FormatHex8(DWORD value, char buffer[9]);
CString FormatHex8(DWORD value);
// The value of (up to) eight hexadecimal digits as FormatHex8 writes them:
// digits and upper-case letters. The stored forms are read as they always
// were: a character above '@' counts as a letter of value code - 55, any
// other as a digit of value code - 48.
DWORD ParseHex8(std::string_view text);

#pragma once
// The bytes of a downloaded page as program text (Windows-1252), decoded by
// the charset its server named:
//
//   UTF-8         decoded; a character Windows-1252 lacks, and each byte of
//                 a malformed sequence, becomes '?'; a leading byte-order
//                 mark is dropped
//   ISO-8859-1    each byte is the code point of its value (0x80-0x9F are
//                 C1 controls, which Windows-1252 lacks: '?', but for the
//                 five bytes Windows-1252 leaves unassigned)
//   Windows-1252  the bytes as they are
//   US-ASCII      bytes above 0x7F become '?'
//   none named    valid UTF-8 as UTF-8, anything else as Windows-1252
//   any other     as Windows-1252
//
// NUL bytes are dropped from the result whatever the charset: the page file
// is text, and a NUL would end it early for readers of C strings.

#include <string_view>

#include "platform/core/types.h"

enum class PageCharset { kNone, kUtf8, kLatin1, kWindows1252, kAscii, kOther };

// The charset of a name as a server gives it ("UTF-8", "utf8", "latin1",
// "cp1252", "US-ASCII", ...), without regard to case or surrounding blanks
// and quotation marks; kNone for an empty name.
PageCharset PageCharsetOf(std::string_view name);

// The page's bytes decoded by the named charset.
CString DecodePageText(std::string_view body, std::string_view charsetName);
CString DecodePageText(std::string_view body, PageCharset charset);

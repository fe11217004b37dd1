#pragma once
// A converted page as lines of plain ASCII, for bxdb html2text and the
// tests: what the page pane would show, its styles and its title.
//
//   title:[ TITLE]          the title (" " and the title when not empty)
//   |TEXT                   one line per piece of the text ended by "\r"
//                           (without it); the text after the last "\r" is a
//                           last line when not empty
//   end: complete | end: error TEXT
//
// Bytes 0x20-0x7E stand as they are, except "\", "{" and "}" (written "\\",
// "\{", "\}"); every other byte is "\xHH" (upper-case hex). Before each
// character other than "\r" whose style differs from the previous such
// character's (plain at the start) stands "{" + the letters of the styles
// that hold + "}": b bold, i italic, m the face "Courier New". So the text
// "a" plain, "\r", "b" bold and "c" bold italic is the lines "|a" and
// "|{b}b{bi}c".

#include <string>
#include <vector>

#include "storage/value/styled_string.h"

std::vector<std::string> DumpConvertedPage(const CString& title, const CStyledString& text, bool complete,
                                           const CString& errorText);

// One text in the escapes above, without style marks.
std::string EscapePageText(std::string_view text);

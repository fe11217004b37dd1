#pragma once
// Finding text in a styled-text view's text (program text, Windows-1252):
// across paragraph breaks (a carriage return is a byte like any other), with
// the program's own case tables (platform/core/charset.h) when case is
// ignored, and the search and replace texts' escapes.

#include <string_view>

#include "platform/core/types.h"

// "^t" becomes a tab, then "^l" a line feed, then "^p" a carriage return.
CString UnescapeFindText(std::string_view text);

// Down: the first match starting at or after from. Up: the last match that
// ends at or before from. -1 when there is none, when what is empty, and
// (down) when from lies at or past the end of the text.
long FindStyledText(std::string_view text, std::string_view what, long from, bool down, bool matchCase);

// The scroll that brings a caret into view: y is the caret's top in client
// coordinates and height the client height. The shift is y - 10 when the
// caret is above the top (y <= 0), y - height + 26 when it reaches the
// bottom (y + 12 >= height), else 0; a shift that would not show the caret
// line (shift + height <= y + 12, or shift >= y) centres it instead:
// y + (12 - height) / 2, the division truncating toward zero.
int EnsureVisibleShift(int y, int height);

#pragma once
// The list of font families shown in font boxes, and the cycling of the
// keyboard focus through tab stops: the parts of those window routines that
// need no window.

#include <string_view>

#include "platform/core/types.h"

// Appends name unless the list already holds a family of that whole name,
// compared without regard to case ("Arial" is added after "Arial Black").
// Empty names are skipped. True when added.
bool AddFontFamily(CStringArray& families, std::string_view name);

// Index of the tab stop that takes the focus, of count tab stops in order:
// the one after current (the first after the last), or with backwards the
// one before it (the last before the first); the first when current is not
// among them (-1). -1 when there are none.
int NextTabStop(int count, int current, bool backwards);

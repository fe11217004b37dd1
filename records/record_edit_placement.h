#pragma once
// Where a new record editor window goes, from the placement the last one
// left ("Window Placement" of "Edit Record Options"): at the saved
// rectangle, moved by (4, 4) while an existing document window has its
// top-left corner exactly there (looking again from the first window after
// each move), so that editors opened in turn stand 4 pixels apart
// diagonally. When the rectangle does not meet the client area shrunk by 10
// pixels on every side, the default cascade position is used instead. The
// size is always the saved one.

#include <optional>
#include <utility>
#include <vector>

#include "records/layout_rows.h"

// The rectangle of the new window (client coordinates), or nothing for the
// default position.
std::optional<layout::Rect> PlaceNewRecordEditor(const layout::Rect& saved,
                                                 const std::vector<std::pair<int, int>>& windowCorners,
                                                 const layout::Rect& client);

/*
 * Finds the place of a new editor window by stepping the saved rectangle past occupied corners,
 * then testing it against the client area.
 */
#include "records/record_edit_placement.h"

#include <algorithm>

std::optional<layout::Rect> PlaceNewRecordEditor(const layout::Rect& saved,
                                                 const std::vector<std::pair<int, int>>& windowCorners,
                                                 const layout::Rect& client) {
    int x = saved.left, y = saved.top;
    // Each move passes one window at most: no more moves than windows.
    for (std::size_t moves = 0; moves <= windowCorners.size(); ++moves) {
        // With saved corner (20, 20) and windows at (20, 20) and (24, 24), two moves end at (28,
        // 28).
        const bool taken = std::find(windowCorners.begin(), windowCorners.end(), std::make_pair(x, y)) !=
                           windowCorners.end();
        if (!taken)
            break;
        x += 4;
        y += 4;
    }
    const layout::Rect moved{x, y, x + saved.Width(), y + saved.Height()};
    const layout::Rect inner{client.left + 10, client.top + 10, client.right - 10, client.bottom - 10};
    // Both comparisons are strict, so rectangles that only touch along an edge do not meet.
    const bool meets = std::max(moved.left, inner.left) < std::min(moved.right, inner.right) &&
                       std::max(moved.top, inner.top) < std::min(moved.bottom, inner.bottom);
    if (!meets)
        return std::nullopt;
    return moved;
}

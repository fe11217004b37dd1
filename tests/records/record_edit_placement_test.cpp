// Where a new record editor window goes: the saved rectangle, 4 px further
// down and right for each window already standing there, the default when
// it lies outside the client area (less its 10 px margin).

#include <gtest/gtest.h>

#include "records/record_edit_placement.h"

namespace {

TEST(RecordEditPlacement, SavedRectangleMovedPastWindowsOrDefault) {
    const layout::Rect client{0, 0, 1000, 800};
    const layout::Rect saved{50, 60, 450, 360};
    struct Case {
        const char* name;
        layout::Rect saved;
        std::vector<std::pair<int, int>> corners;
        std::optional<layout::Rect> expected;
    };
    const Case cases[] = {
        {"no windows: the saved place", saved, {}, layout::Rect{50, 60, 450, 360}},
        {"one window there: 4 apart", saved, {{50, 60}}, layout::Rect{54, 64, 454, 364}},
        {"three editors in turn, found in any order", saved, {{58, 68}, {50, 60}, {54, 64}},
         layout::Rect{62, 72, 462, 372}},
        {"a window elsewhere does not move it", saved, {{51, 60}}, layout::Rect{50, 60, 450, 360}},
        {"entirely outside: the default", {2000, 2000, 2400, 2300}, {}, std::nullopt},
        {"only in the margin: the default", {-400, 0, 10, 300}, {}, std::nullopt},
        {"partly inside: kept, size and all", {900, 700, 1300, 1000}, {}, layout::Rect{900, 700, 1300, 1000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PlaceNewRecordEditor(c.saved, c.corners, client), c.expected);
    }
}

}  // namespace

/*
 * Runs RebuildMenuItems on a menu kept in a vector and compares the whole item list afterwards, so
 * a disturbed neighbour shows as well as a wrong name or id. The menu is read and changed by
 * position, while the run to replace is found by id, counting up from kFirst. Each case starts
 * from a fresh menu.
 */
#include "records/menu_items.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

class VectorMenu : public IMenuItems {
public:
    std::vector<std::pair<UINT, CString>> items;
    int GetItemCount() const override { return static_cast<int>(items.size()); }
    UINT GetItemId(int pos) const override { return items[static_cast<std::size_t>(pos)].first; }
    void DeleteItem(int pos) override { items.erase(items.begin() + pos); }
    void InsertItem(int pos, UINT id, const CString& text) override {
        items.insert(items.begin() + pos, {id, text});
    }
};

constexpr UINT kFirst = 32915;

TEST(RebuildMenuItems, ReplacesTheRunInPlaceAndKeepsTheItemsAroundIt) {
    struct Case {
        const char* what;
        std::vector<std::pair<UINT, CString>> before;
        CStringArray names;
        std::vector<std::pair<UINT, CString>> after;
        // Counts the names, so the lone placeholder item gives 0.
        int result;
    };
    // New ids count up from kFirst again, so C moves from kFirst + 2 to kFirst + 1. In the last
    // case kFirst + 2 does not follow kFirst, so only A is replaced; Q then takes kFirst + 1 and
    // Stray stays after it.
    const std::vector<Case> cases{
        {"three items, one deleted: the first two ids stay",
         {{100, "New"}, {0, ""}, {kFirst, "A"}, {kFirst + 1, "B"}, {kFirst + 2, "C"}, {200, "After"}},
         {"A", "C"},
         {{100, "New"}, {0, ""}, {kFirst, "A"}, {kFirst + 1, "C"}, {200, "After"}},
         2},
        {"no groups: one item with the empty text",
         {{100, "New"}, {kFirst, "A"}},
         {},
         {{100, "New"}, {kFirst, "<This database does not contain any groups>"}},
         0},
        {"no run yet: appended at the end",
         {{100, "New"}},
         {"X"},
         {{100, "New"}, {kFirst, "X"}},
         1},
        {"a gap in the ids ends the run",
         {{kFirst, "A"}, {kFirst + 2, "Stray"}},
         {"P", "Q"},
         {{kFirst, "P"}, {kFirst + 1, "Q"}, {kFirst + 2, "Stray"}},
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        VectorMenu menu;
        menu.items = c.before;
        EXPECT_EQ(RebuildMenuItems(menu, kFirst, c.names, 5164), c.result);
        EXPECT_EQ(menu.items, c.after);
    }
}

}  // namespace

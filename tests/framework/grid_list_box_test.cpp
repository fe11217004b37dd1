// The grid list's own operations: fitting columns to the client width, and
// font and side-width changes reaching the kit and the list's layout.

#include "framework/grid_list_box.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "tests/support/fake_grid_kit.h"

namespace {

struct FitCase {
    const char* what;
    std::vector<int> widths;
    int n;
    int client;
    std::vector<int> expected;
};

TEST(FitColumnWidths, SharesInWholePercentThenSparePixelsFromTheLeft) {
    const std::vector<int> many(201, 10);
    const FitCase cases[] = {
        // 66 % and 33 % of 301 are 198 and 99; 4 pixels are left: 2 and 2.
        {"two columns", {100, 50}, 0, 301, {200, 101}},
        {"exact fit", {100, 100}, 2, 400, {200, 200}},
        {"a total of 0 gives equal shares", {0, 0, 0}, 0, 300, {100, 100, 100}},
        {"only the first n move", {100, 50, 70}, 2, 300, {200, 100, 70}},
        {"n beyond the count means all", {30, 10}, 9, 80, {60, 20}},
        {"a narrower window shrinks", {300, 100}, 0, 200, {150, 50}},
        {"a zero-width column stays narrow", {0, 100}, 0, 50, {0, 50}},
        {"no width keeps the proportions", {120, 60}, 0, 0, {120, 60}},
        {"no columns", {}, 0, 500, {}},
        {"more than 200 columns: nothing", many, 201, 5000, many},
    };
    for (const FitCase& c : cases) {
        const std::vector<int> got = FitColumnWidths(c.widths, c.n, c.client);
        EXPECT_EQ(got, c.expected) << c.what;
    }
}

TEST(FitColumnWidths, FittedColumnsAlwaysFillTheClientWidth) {
    // Any mix of widths: the fitted columns add up to the client width
    // exactly, and a wider column never comes out narrower than a thinner one.
    const std::vector<std::vector<int>> mixes = {
        {1, 1, 1, 1, 1, 1}, {1000, 1, 1}, {7, 13, 29, 31}, {5000, 5000, 1}, {3}, {10, 0, 10}};
    for (const auto& widths : mixes) {
        for (int client : {1, 7, 99, 301, 1024, 3000}) {
            const std::vector<int> got = FitColumnWidths(widths, 0, client);
            EXPECT_EQ(std::accumulate(got.begin(), got.end(), 0), client) << client;
            for (std::size_t i = 0; i < widths.size(); ++i)
                for (std::size_t j = 0; j < widths.size(); ++j)
                    if (widths[i] > widths[j]) {
                        EXPECT_GE(got[i] + 1, got[j]) << client;
                    }
        }
    }
}

// A list that counts its layouts.
class CountingList : public CGridListBox {
public:
    void InitAppearance() override { ++inits; }
    void RecalcLayout() override { ++layouts; }
    int inits = 0;
    int layouts = 0;
};

TEST(GridListBox, OperationsReachTheKit) {
    CountingList list;
    EXPECT_EQ(list.GetColumnWidth(0), 0);  // no kit yet: nothing to ask
    list.FitColumns();                       // and nothing happens
    FakeGridKit kit(301);
    kit.Bind(list);
    EXPECT_EQ(list.inits, 1);
    EXPECT_EQ(list.GetKit(), &kit);

    kit.SetColumnCount(2);
    kit.SetColumnWidth(0, 100);
    kit.SetColumnWidth(1, 50);
    list.FitColumns();
    EXPECT_EQ(kit.m_widths, (std::vector<int>{200, 101}));
    EXPECT_EQ(list.GetColumnWidth(1), 101);
    EXPECT_EQ(kit.m_fullRedraws, 1);
    list.FitColumns();  // already fitted: no repaint
    EXPECT_EQ(kit.m_fullRedraws, 1);

    const LogFont font{"Arial", -16, kFontWeightBold, false, false};
    list.SetFont(font);
    EXPECT_EQ(kit.m_font, font);
    EXPECT_EQ(list.GetFont(), font);
    EXPECT_EQ(list.layouts, 1);

    list.SetSideWidth(22);
    EXPECT_EQ(kit.GetSideWidth(), 22);
    EXPECT_EQ(list.layouts, 2);
    list.SetSideWidth(-5);
    EXPECT_EQ(kit.GetSideWidth(), 0);
}

}  // namespace

// The record editor's form geometry: rows from content heights (empty edits
// 15 px, rows 4 px apart, edits 21 px narrower with list buttons), rows that
// move when one edit grows or shrinks, and how far the form scrolls to show
// the caret, down to windows shorter than its margins.

#include <gtest/gtest.h>

#include <vector>

#include "records/layout_rows.h"
#include "records/styled_text_find.h"

namespace {

using layout::Rect;
using layout::Row;
using layout::RowInput;

struct LayoutCase {
    const char* name;
    layout::Params params;
    std::vector<RowInput> rows;
    std::vector<Row> expected;
};

TEST(RecordEditLayout, RowsFromContentHeights) {
    const std::vector<LayoutCase> cases = {
        {"one empty edit is 15 high",
         {400, 60, 14, false},
         {{4, 0}},
         {{4, {4, 4, 64, 18}, {68, 3, 398, 18}, {380, 4, 400, 24}}}},
        {"rows 4 apart, content taller than 15 kept",
         {400, 60, 14, false},
         {{1, 15}, {4, 40}, {10, 3}},
         {{1, {4, 4, 64, 18}, {68, 3, 398, 18}, {380, 4, 400, 24}},
          {4, {4, 23, 64, 37}, {68, 22, 398, 62}, {380, 23, 400, 43}},
          {10, {4, 67, 64, 81}, {68, 66, 398, 81}, {380, 67, 400, 87}}}},
        {"buttons make every edit 21 narrower",
         {400, 60, 14, true},
         {{1, 0}, {2, 0}},
         {{1, {4, 4, 64, 18}, {68, 3, 377, 18}, {380, 4, 400, 24}},
          {2, {4, 23, 64, 37}, {68, 22, 377, 37}, {380, 23, 400, 43}}}},
        {"no rows", {400, 60, 14, true}, {}, {}},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<Row> rows = layout::layoutRows(c.params, c.rows);
        ASSERT_EQ(rows.size(), c.expected.size());
        for (std::size_t i = 0; i < rows.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(rows[i].field, c.expected[i].field);
            EXPECT_EQ(rows[i].label, c.expected[i].label);
            EXPECT_EQ(rows[i].edit, c.expected[i].edit);
            EXPECT_EQ(rows[i].button, c.expected[i].button);
        }
    }
}

TEST(RecordEditLayout, GrowingAndShrinkingAnEditMovesTheLaterRows) {
    const std::vector<RowInput> in = {{1, 0}, {4, 0}, {10, 0}};
    std::vector<Row> rows = layout::layoutRows({300, 50, 14, false}, in);
    const std::vector<Row> start = rows;
    // The middle edit grows to 3 lines of 15: the last row moves by 30.
    EXPECT_EQ(layout::ResizeRow(rows, 1, 45), 30);
    EXPECT_EQ(rows[0].edit, start[0].edit);
    EXPECT_EQ(rows[1].edit.Height(), 45);
    EXPECT_EQ(rows[2].edit.top, rows[1].edit.bottom + 4);
    EXPECT_EQ(rows[2].label.top, start[2].label.top + 30);
    EXPECT_EQ(rows[2].button.top, start[2].button.top + 30);
    // Shrinking below 15 gives 15 and puts the rows back where they were.
    EXPECT_EQ(layout::ResizeRow(rows, 1, 2), -30);
    for (std::size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(rows[i].edit, start[i].edit);
    // The last row has nothing after it; an index past the end does nothing.
    EXPECT_EQ(layout::ResizeRow(rows, 2, 100), 0);
    EXPECT_EQ(rows[2].edit.Height(), 100);
    EXPECT_EQ(layout::ResizeRow(rows, 7, 100), 0);
}

TEST(RecordEditLayout, EnsureVisibleShift) {
    struct Case {
        int y, H, shift;
    };
    const Case cases[] = {
        {50, 300, 0},     // visible: no scroll
        {0, 300, -10},    // at the top: 10 px below it
        {-40, 300, -50},  // above the top
        {288, 300, 14},   // within 12 of the bottom: 26 above it
        {400, 300, 126},  // below the bottom
        {10, 20, 6},      // a window too short for the margins centres: 10 + (12 - 20) / 2
        {-5, 20, -9},     // -5 + (-8) / 2
        {15, 25, 9},      // 15 + (-13) / 2: the negative half truncates toward zero (-6)
        {0, 0, 6},        // no height at all: 0 + 12 / 2
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "y " << c.y << " H " << c.H);
        EXPECT_EQ(EnsureVisibleShift(c.y, c.H), c.shift);
    }
}

TEST(RecordEditLayout, ScrollSizes) {
    EXPECT_EQ(layout::TotalHeight(500, 120), 624);
    EXPECT_EQ(layout::PageHeight(400), 388);
}

}  // namespace

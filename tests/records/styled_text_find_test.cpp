#include "records/styled_text_find.h"

#include <gtest/gtest.h>

#include "records/insert_symbol_grid.h"

namespace {

TEST(StyledTextFind, FindsAcrossParagraphsWithTheProgramsCaseTables) {
    struct Case {
        const char* text;
        const char* what;
        long from;
        bool down;
        bool matchCase;
        long expected;
    };
    const Case cases[] = {
        {"one\rtwo", "e\rt", 0, true, false, 2},          // across a paragraph break
        {"ab\tcd", "b\tc", 0, true, true, 1},             // a tab
        {"Abc abc", "abc", 0, true, true, 4},             // case matched
        {"Abc abc", "abc", 0, true, false, 0},            // case ignored
        {"caf\xC9", "caf\xE9", 0, true, false, 0},        // Windows-1252 letters fold
        {"caf\xC9", "caf\xE9", 0, true, true, -1},
        {"\x8A\x9A", "\x9A\x9A", 0, true, false, 0},       // S caron pair
        {"abcabc", "abc", 1, true, false, 3},             // from the selection's end
        {"abc", "abc", 3, true, false, -1},               // at the end: nothing
        {"abc", "abc", 7, true, false, -1},               // past the end
        {"abcabc", "abc", 6, false, false, 3},            // up from the end
        {"abcabc", "abc", 3, false, false, 0},            // up: must end at the start
        {"abcabc", "abc", 2, false, false, -1},
        {"abc", "", 0, true, false, -1},                  // empty find text
        {"ab", "abc", 0, true, false, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FindStyledText(c.text, c.what, c.from, c.down, c.matchCase), c.expected)
            << c.text << " / " << c.what << " from " << c.from;
    }
}

TEST(StyledTextFind, EscapesInFindTexts) {
    EXPECT_EQ(UnescapeFindText("a^tb^lc^pd"), "a\tb\nc\rd");
    EXPECT_EQ(UnescapeFindText("^^t"), "^\t");
    EXPECT_EQ(UnescapeFindText("plain"), "plain");
}

TEST(StyledTextEnsureVisible, ShiftTable) {
    struct Case {
        int y;
        int height;
        int shift;
    };
    const Case cases[] = {
        {50, 200, 0},       // in view
        {0, 200, -10},      // at the top
        {-30, 200, -40},    // above
        {188, 200, 14},     // y + 12 reaches the bottom
        {250, 200, 76},     // below
        {5, 10, 6},         // tiny window: centred, (12 - 10) / 2 = 1
        {0, 20, -4},        // -10 + 20 <= 12: centred, (12 - 20) / 2 = -4
        {0, 21, -4},        // (12 - 21) / 2 = -4.5 truncates to -4, not -5
        {-7, 15, -8},       // -17 + 15 <= 5: centred, (12 - 15) / 2 = -1
        {3, 12, 3},         // shift 17 >= y: centred, (12 - 12) / 2 = 0
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EnsureVisibleShift(c.y, c.height), c.shift) << "y " << c.y << " height " << c.height;
    }
}

TEST(StyledTextInsertSymbol, GridItems) {
    struct Case {
        int column;
        int row;
        int code;
    };
    const Case cases[] = {{0, 0, 32}, {0, 1, 60}, {27, 0, 59}, {0, 7, 228}, {27, 7, 255}, {1, 0, 33}};
    for (const Case& c : cases) EXPECT_EQ(SymbolCodeAt(c.column, c.row), c.code);
    // Items are in column order: item 1 is column 0, row 1.
    EXPECT_EQ(SymbolCodeOfItem(0), 32);
    EXPECT_EQ(SymbolCodeOfItem(1), 60);
    EXPECT_EQ(SymbolCodeOfItem(8), 33);
    EXPECT_EQ(SymbolCodeOfItem(kSymbolCount - 1), 255);
}

}  // namespace

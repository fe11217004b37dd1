/*
 * Checks how a window placement travels between a structure, a line of ten comma-separated numbers
 * and a profile section, together with small helpers for child window cascading, font family lists
 * and tab order. The first group of tests calls plain functions with no shared state. The second
 * installs a profile store in memory, so that reads and writes can be checked against the stored
 * values. Parsing and formatting keep the numbers as given; a minimized state and the flags are
 * changed only when a placement is read from the profile.
 */
#include "base/window_placement.h"

#include <gtest/gtest.h>

#include "base/font_families.h"

namespace {

TEST(ParseWindowPlacement, AcceptsTheWrittenFormAndSpacesAfterCommas) {
    // The flags come first, then showCmd, then minX; left is the seventh number and bottom the
    // tenth.
    const WindowPlacement expected{2, 3, -1, -32000, 4, 5, 10, 20, 810, 620};
    EXPECT_EQ(ParseWindowPlacement("2,3,-1,-32000,4,5,10,20,810,620"), expected);
    EXPECT_EQ(ParseWindowPlacement("2, 3, -1, -32000, 4, 5, 10, 20, 810, 620"), expected);
    EXPECT_EQ(ParseWindowPlacement(" 2,\t3,  -1,-32000,4,5,10,20,810,620"), expected);
    // Parsing stops after the tenth number, so text behind it does no harm.
    EXPECT_EQ(ParseWindowPlacement("2,3,-1,-32000,4,5,10,20,810,620 and more"), expected);
    EXPECT_EQ(ParseWindowPlacement("2,3,+1,-32000,4,5,10,20,810,620")->minX, 1);
}

TEST(ParseWindowPlacement, RefusesWhatDoesNotHoldTenNumbers) {
    for (const char* text : {
             "",
             "2,3,-1,-1,4,5,10,20,810",          // nine numbers
             "2,3,-1,-1,4,5,10,20,810,",         // nine and a comma
             "2,3,-1,-1,4,5,10,20,810,x",
             "2 ,3,-1,-1,4,5,10,20,810,620",     // space before a comma
             "2;3;-1;-1;4;5;10;20;810;620",
             "-2,3,-1,-1,4,5,10,20,810,620",     // the flags are unsigned
             "2,3,-1,-1,4,5,10,20,810,99999999999",  // beyond int
             "4294967296,3,-1,-1,4,5,10,20,810,620", // beyond unsigned
         })
        EXPECT_FALSE(ParseWindowPlacement(text).has_value()) << text;
    // These are the limits that must still fit: the largest 32-bit unsigned flags and both ends of
    // int.
    EXPECT_EQ(ParseWindowPlacement("4294967295,1,-2147483648,2147483647,0,0,0,0,0,0"),
              (WindowPlacement{4294967295u, 1, -2147483648, 2147483647, 0, 0, 0, 0, 0, 0}));
}

TEST(FormatWindowPlacement, TenNumbersWithCommasAndNoSpaces) {
    EXPECT_EQ(FormatWindowPlacement({0, 1, -1, -1, -1, -1, 10, 20, 810, 620}),
              "0,1,-1,-1,-1,-1,10,20,810,620");
    const WindowPlacement wp{2, 3, -32000, -32000, -8, -8, 0, 0, 1024, 768};
    EXPECT_EQ(ParseWindowPlacement(FormatWindowPlacement(wp)), wp);
}

TEST(PositionNewChildWindow, CascadesByCaptionHeightAndKeepsAMinimumSize) {
    struct Case {
        int width, height, children, caption;
        ChildWindowRect rect;
    };
    // With a = (children % 10) x caption, the rectangle starts at 10 + a and its width is the
    // parent's width - 20 - a, so the right edge stays 10 inside the parent. For 9 children a =
    // 180: left 190, width 800 - 20 - 180 = 600.
    const Case cases[] = {
        {800, 600, 0, 20, {10, 10, 780, 580}},
        {800, 600, 1, 20, {30, 30, 760, 560}},
        {800, 600, 9, 20, {190, 190, 600, 400}},
        {800, 600, 10, 20, {10, 10, 780, 580}},   // back to the top-left after ten
        {800, 600, 12, 20, {50, 50, 740, 540}},   // a = 2 x caption height
        {150, 150, 12, 20, {50, 50, 100, 100}},   // at least 100 x 100
        {150, 150, 0, 20, {10, 10, 130, 130}},
        {50, 400, 0, 20, {10, 10, 100, 380}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PositionNewChildWindow(c.width, c.height, c.children, c.caption), c.rect)
            << c.width << 'x' << c.height << " n=" << c.children;
}

TEST(AddFontFamily, DuplicatesCompareWholeNamesWithoutCase) {
    CStringArray families;
    EXPECT_TRUE(AddFontFamily(families, "Arial Black"));
    EXPECT_TRUE(AddFontFamily(families, "Arial"));  // a prefix of a listed name is still new
    EXPECT_FALSE(AddFontFamily(families, "ARIAL"));
    EXPECT_FALSE(AddFontFamily(families, "arial black"));
    EXPECT_TRUE(AddFontFamily(families, "Arial Narrow"));
    EXPECT_FALSE(AddFontFamily(families, ""));
    // Names stay in the order added and in their first spelling; refused ones leave no trace.
    EXPECT_EQ(families, (CStringArray{"Arial Black", "Arial", "Arial Narrow"}));
}

TEST(NextTabStop, WrapsBothWays) {
    // The arguments are the number of stops, the current index and whether to go backwards.
    EXPECT_EQ(NextTabStop(3, 0, false), 1);
    EXPECT_EQ(NextTabStop(3, 2, false), 0);  // last -> first
    EXPECT_EQ(NextTabStop(3, 0, true), 2);   // Shift: first -> last
    EXPECT_EQ(NextTabStop(3, 1, true), 0);
    EXPECT_EQ(NextTabStop(3, -1, false), 0);  // focus elsewhere: the first
    EXPECT_EQ(NextTabStop(3, -1, true), 0);
    EXPECT_EQ(NextTabStop(1, 0, false), 0);
    // With no stops there is no index to return, hence -1.
    EXPECT_EQ(NextTabStop(0, -1, false), -1);
}

}  // namespace

#include "tests/support/scripted_ui.h"

namespace {

class PlacementProfile : public ::testing::Test {
protected:
    // The store must be declared before install, which refers to it: members are built in this
    // order and destroyed in reverse.
    bxtest::MemoryProfileStore store;
    bxtest::ScopedProfile install{store};
};

TEST_F(PlacementProfile, ReadTurnsMinimizedIntoNormalOrMaximizedAndClearsFlags) {
    struct Case {
        const char* stored;
        bool ok;
        UINT showCmd;
    };
    // The flag with value 2 decides what a minimized window (showCmd 2) becomes: flags 2 and 3
    // contain it and give maximized, flags 0 gives normal. Without a minimized showCmd the flag
    // has no effect, as "2,1" shows.
    const Case cases[] = {
        {"0,2,-1,-1,-1,-1,10,20,810,620", true, SW_SHOWNORMAL},     // minimized -> normal
        {"2,2,-1,-1,-1,-1,10,20,810,620", true, SW_SHOWMAXIMIZED},  // restore to maximized
        {"3,2,-1,-1,-1,-1,10,20,810,620", true, SW_SHOWMAXIMIZED},
        {"2,1,-1,-1,-1,-1,10,20,810,620", true, SW_SHOWNORMAL},     // only minimized changes
        {"0,3,-1,-1,-1,-1,10,20,810,620", true, SW_SHOWMAXIMIZED},
        {"2, 2, -1, -1, -1, -1, 10, 20, 810, 620", true, SW_SHOWMAXIMIZED},
        {"0,2,-1,-1,-1,-1,10,20,810", false, 0},                    // nine numbers
        {"", false, 0},
    };
    for (const Case& c : cases) {
        store.WriteString("Record List", "Window Placement", c.stored);
        // The sevens match no stored value, so they reveal both a field left unset by a good read
        // and one changed by a failed read.
        WindowPlacement wp{7, 7, 7, 7, 7, 7, 7, 7, 7, 7};
        EXPECT_EQ(ReadWindowPlacement("Record List", wp), c.ok) << c.stored;
        if (c.ok) {
            EXPECT_EQ(wp.showCmd, c.showCmd) << c.stored;
            EXPECT_EQ(wp.flags, 0u) << c.stored;
            EXPECT_EQ(wp.left, 10);
            EXPECT_EQ(wp.bottom, 620);
        } else {
            EXPECT_EQ(wp, (WindowPlacement{7, 7, 7, 7, 7, 7, 7, 7, 7, 7})) << "untouched";
        }
    }
    WindowPlacement wp;
    EXPECT_FALSE(ReadWindowPlacement("No Such Section", wp));
}

TEST_F(PlacementProfile, WriteStoresTheTenNumbersAsTheyAre) {
    // Flags 2 and showCmd 3 go out unchanged, because the adjustment belongs to reading.
    WriteWindowPlacement("Application Options", {2, 3, -1, -1, -8, -8, 0, 0, 1024, 768});
    EXPECT_EQ(store.GetString("Application Options", "Window Placement"),
              CString("2,3,-1,-1,-8,-8,0,0,1024,768"));
}

TEST_F(PlacementProfile, DefaultToMaximized) {
    // The store is still empty here, so an absent entry counts as off.
    EXPECT_FALSE(GetDefaultToMaximized());
    SetDefaultToMaximized(true);
    EXPECT_EQ(store.GetInt("Application Options", "Default to Maximized"), 1);
    EXPECT_TRUE(GetDefaultToMaximized());
    SetDefaultToMaximized(false);
    EXPECT_FALSE(GetDefaultToMaximized());
}

}  // namespace

#include "base/profile_font.h"

#include <gtest/gtest.h>

#include "base/screen_metrics.h"
#include "tests/support/scripted_ui.h"

namespace {

class ProfileFont : public ::testing::Test {
protected:
    void TearDown() override { SetScreenMetrics(ScreenMetrics{}); }
    bxtest::MemoryProfileStore store;
    bxtest::ScopedProfile install{store};
};

TEST_F(ProfileFont, MakeLogFontHeightFromPointsAndDpi) {
    const LogFont f = MakeLogFont("Times New Roman", 10, true, true, false);
    EXPECT_EQ(f.faceName, "Times New Roman");
    EXPECT_EQ(f.height, -13);  // 10 x 96 / 72 = 13.33
    EXPECT_EQ(f.weight, 700);
    EXPECT_TRUE(f.italic);
    EXPECT_FALSE(f.underline);
    EXPECT_EQ(MakeLogFont("Arial", 9).height, -12);   // 12.0
    EXPECT_EQ(MakeLogFont("Arial", 11).height, -15);  // 14.67
    EXPECT_EQ(MakeLogFont("Arial", 11).weight, 400);
    EXPECT_EQ(MakeLogFont(std::string(40, 'F'), 10).faceName, std::string(31, 'F'));
    ScreenMetrics hi;
    hi.dpiY = 144;
    SetScreenMetrics(hi);
    EXPECT_EQ(MakeLogFont("Arial", 10).height, -20);
}

TEST_F(ProfileFont, WriteAndReadKeepFaceAndSignedSize) {
    WriteProfileFont("Record List Options", MakeLogFont("Arial", 10));
    EXPECT_EQ(store.GetString("Record List Options", "Font Name"), CString("Arial"));
    EXPECT_EQ(store.GetInt("Record List Options", "Font Size"), -10);
    const LogFont f = ReadProfileFont("Record List Options");
    EXPECT_EQ(f.faceName, "Arial");
    EXPECT_EQ(f.height, -13);  // -10 x 96 / 72

    store.WriteInt("Sec", "Font Size", 12);  // a positive size is a cell height
    store.WriteString("Sec", "Font Name", "Courier New");
    EXPECT_EQ(ReadProfileFont("Sec").height, 16);
}

TEST_F(ProfileFont, MissingEmptyOrZeroGivesTheDefaultGuiFont) {
    const LogFont gui = GetDefaultGuiFont();
    EXPECT_EQ(gui.faceName, "MS Sans Serif");
    EXPECT_EQ(gui.height, -11);
    EXPECT_EQ(ReadProfileFont("Nothing Here"), gui);
    store.WriteString("A", "Font Name", "");
    store.WriteInt("A", "Font Size", 10);
    EXPECT_EQ(ReadProfileFont("A"), gui);
    store.WriteString("B", "Font Name", "Arial");
    store.WriteInt("B", "Font Size", 0);
    EXPECT_EQ(ReadProfileFont("B"), gui);
    store.WriteString("C", "Font Name", "Arial");  // no size at all
    EXPECT_EQ(ReadProfileFont("C"), gui);
}

TEST(MulDivRound, RoundsHalvesAwayFromZeroWithoutOverflow) {
    EXPECT_EQ(MulDivRound(10, 96, 72), 13);
    EXPECT_EQ(MulDivRound(-10, 96, 72), -13);
    EXPECT_EQ(MulDivRound(3, 1, 2), 2);
    EXPECT_EQ(MulDivRound(-3, 1, 2), -2);
    EXPECT_EQ(MulDivRound(2000000000, 3, 4), 1500000000);  // 6e9 in between
    EXPECT_EQ(MulDivRound(5, 5, 0), 0);
    EXPECT_EQ(MulDivRound(7, 1, -2), -4);
}

}  // namespace

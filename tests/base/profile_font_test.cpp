/*
 * Checks the conversion between point sizes and pixel heights, and fonts kept in the profile as a
 * face name and a size in points. The sign of a size survives the trip: negative is a character
 * height, positive a cell height. A stored font that is incomplete or out of range reads as the
 * default GUI font as a whole, never as a mix of both. All heights come from a multiply-and-divide
 * that rounds and saturates, which has its own tests at the end.
 */
#include "base/profile_font.h"

#include <gtest/gtest.h>

#include <limits>

#include "base/screen_metrics.h"
#include "tests/support/scripted_ui.h"

namespace {

class ProfileFont : public ::testing::Test {
protected:
    // One test raises the dpi, and the metrics are global; left at 144 they would change the
    // heights the later tests expect.
    void TearDown() override { SetScreenMetrics(ScreenMetrics{}); }
    // Declared before install, which refers to it, so the store outlives the installed profile.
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
    // A face name is cut to 31 bytes, the room LOGFONT leaves beside the closing NUL.
    EXPECT_EQ(MakeLogFont(std::string(40, 'F'), 10).faceName, std::string(31, 'F'));
    ScreenMetrics hi;
    hi.dpiY = 144;
    SetScreenMetrics(hi);
    // 10 x 144 / 72 = 20: the dpi is taken when the font is made.
    EXPECT_EQ(MakeLogFont("Arial", 10).height, -20);
}

TEST_F(ProfileFont, WriteAndReadKeepFaceAndSignedSize) {
    WriteProfileFont("Record List Options", MakeLogFont("Arial", 10));
    EXPECT_EQ(store.GetString("Record List Options", "Font Name"), CString("Arial"));
    // The height -13 goes back to points as -13 x 72 / 96 = -9.75, rounded to -10. Cutting off the
    // fraction would store -9 and shrink the font on each save.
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

// The limits apply to the size without its sign, and both ends, 6 and 72, are still accepted.
// INT_MIN is among the cases because its negation does not fit an int, so a range check that
// simply negates would go wrong there.
TEST_F(ProfileFont, SizesOutsideSixToSeventyTwoPointsReadAsTheDefault) {
    const LogFont gui = GetDefaultGuiFont();
    struct Case {
        int size;    // "Font Size" as stored
        // 0 can serve as the marker because the smallest accepted size, 6 points, already gives 8
        // pixels.
        int height;  // the height read; 0: the default GUI font
    };
    const Case cases[] = {
        {std::numeric_limits<int>::min(), 0},
        {std::numeric_limits<int>::min() + 1, 0},
        {-400, 0},
        {-73, 0},
        {-72, -96},
        {-10, -13},
        {-6, -8},
        {-5, 0},
        {-1, 0},
        {1, 0},
        {5, 0},
        {6, 8},
        {8, 11},
        {72, 96},
        {73, 0},
        {400, 0},
        {std::numeric_limits<int>::max(), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        store.WriteString("Record List Options", "Font Name", "Arial");
        store.WriteInt("Record List Options", "Font Size", c.size);
        const LogFont f = ReadProfileFont("Record List Options");
        if (c.height == 0) {
            EXPECT_EQ(f, gui);
        } else {
            EXPECT_EQ(f.faceName, "Arial");
            EXPECT_EQ(f.height, c.height);
        }
    }
}

TEST(MulDivRound, RoundsHalvesAwayFromZeroWithoutOverflow) {
    EXPECT_EQ(MulDivRound(10, 96, 72), 13);
    EXPECT_EQ(MulDivRound(-10, 96, 72), -13);
    EXPECT_EQ(MulDivRound(3, 1, 2), 2);
    EXPECT_EQ(MulDivRound(-3, 1, 2), -2);
    EXPECT_EQ(MulDivRound(2000000000, 3, 4), 1500000000);  // 6e9 in between
    // A zero denominator gives 0 instead of a division fault.
    EXPECT_EQ(MulDivRound(5, 5, 0), 0);
    // 7 / -2 = -3.5, so the half moves away from zero to -4 with a negative denominator too.
    EXPECT_EQ(MulDivRound(7, 1, -2), -4);
}

// The product needs 64 bits and the quotient is clamped only after the division. INT_MAX x 72 / 96
// passes through about 1.5e11 and still comes back as 1610612735, while 2^62 / (2^31 - 1) is just
// over 2^31 and becomes INT_MAX.
TEST(MulDivRound, AResultBeyondIntSaturates) {
    constexpr int kMax = std::numeric_limits<int>::max();
    constexpr int kMin = std::numeric_limits<int>::min();
    struct Case {
        int value, numerator, denominator, result;
    };
    const Case cases[] = {
        {kMax, 96, 72, kMax},
        {kMin, 96, 72, kMin},
        {kMin, -1, 1, kMax},   // -INT_MIN
        {kMin, 1, -1, kMax},
        {kMin, kMin, 1, kMax},  // 2^62
        {kMin, kMax, -1, kMax},
        {kMax, kMax, -1, kMin},
        {kMin, kMin, kMin, kMin},  // exactly INT_MIN
        {kMin, kMin, kMax, kMax},  // 2^62 / (2^31 - 1) > INT_MAX
        {kMax, 72, 96, 1610612735},  // in range: not clamped
        {-kMax, 72, 96, -1610612735},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MulDivRound(c.value, c.numerator, c.denominator), c.result)
            << c.value << " x " << c.numerator << " / " << c.denominator;
    // The font of a huge point size stays a huge font of the right sign.
    EXPECT_EQ(MakeLogFont("Arial", kMax).height, kMin);
    // The sign has to be turned before the clamp. Negating a clamped INT_MAX would give INT_MIN +
    // 1 above, and negating INT_MIN here would overflow.
    EXPECT_EQ(MakeLogFont("Arial", kMin).height, kMax);
}

}  // namespace

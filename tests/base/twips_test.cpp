#include "base/twips.h"

#include <gtest/gtest.h>

#include <clocale>
#include <optional>
#include <string>

namespace {

struct TwipsCase {
    const char* text;
    std::optional<int> twips;
};

TEST(ParseTwips, UnitsAndUnreadableText) {
    const TwipsCase cases[] = {
        {"1", 1440},          {"0.5 in", 720},    {"0.5in", 720},      {"2.54 cm", 1440},
        {"1 cm", 566},        {"12 pt", 240},     {"1 pi", 240},       {"1 li", 240},
        {"1\"", 1440},        {"1 \"", 1440},     {"1 IN", 1440},      {"1 inches", 1440},
        {"2 Cm", 1133},       {"-0.5", -720},     {"+1", 1440},        {".25", 360},
        {"  1.5 in", 2160},   {"8", 11520},       {"-8 in", -11520},   {"1e1 pt", 200},
        {"0", 0},             {"0.0001", 0},      {"-0.0001", 0},      {"1.9999 pt", 39},
        {"3 mm", std::nullopt},   {"abc", std::nullopt},   {"", std::nullopt},
        {"1 points", std::nullopt}, {"in", std::nullopt},  {"inf", std::nullopt},
        {"nan", std::nullopt},    {"0x10", std::nullopt},  {"1 p", std::nullopt},
        {"1e12", std::nullopt},   {"-1e12", std::nullopt}, {"- 1", std::nullopt},
        {"1,5 in", std::nullopt},
    };
    for (const TwipsCase& c : cases)
        EXPECT_EQ(ParseTwips(c.text), c.twips) << '"' << c.text << '"';
}

TEST(ParseTwips, ReadsOnlyTheFirst63Characters) {
    // The unit lies beyond the 63 characters read, so the text reads as
    // inches; the same text with a unit inside the limit reads as points.
    const std::string padded = "1" + std::string(62, ' ') + "pt";
    EXPECT_EQ(ParseTwips(padded), 1440);
    const std::string inside = "1" + std::string(60, ' ') + "pt";
    EXPECT_EQ(ParseTwips(inside), 20);
}

TEST(FormatTwips, ThreeDecimalsInInches) {
    EXPECT_EQ(FormatTwips(1440), "1.000 in");
    EXPECT_EQ(FormatTwips(0), "0.000 in");
    EXPECT_EQ(FormatTwips(720), "0.500 in");
    EXPECT_EQ(FormatTwips(-11520), "-8.000 in");
    EXPECT_EQ(FormatTwips(566), "0.393 in");
    EXPECT_EQ(FormatTwips(1441), "1.001 in");
    EXPECT_EQ(FormatFixed3(0.0005), "0.001");  // rounds half up like "%.3f"
}

TEST(FormatTwips, RoundTripsThroughParse) {
    // Whatever is shown reads back within one thousandth of an inch.
    for (int twips = -11520; twips <= 11520; twips += 37) {
        const std::optional<int> back = ParseTwips(FormatTwips(twips));
        ASSERT_TRUE(back.has_value()) << twips;
        EXPECT_LE(std::abs(*back - twips), 2) << twips;
    }
}

// Qt sets the C locale from the environment; a comma-decimal locale must not
// change how lengths and placements read or show.
TEST(ParseTwips, IndependentOfTheCLocale) {
    const char* const candidates[] = {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "nl_NL.UTF-8"};
    const std::string before = std::setlocale(LC_ALL, nullptr);
    const char* chosen = nullptr;
    for (const char* name : candidates) {
        if (std::setlocale(LC_ALL, name)) {
            chosen = name;
            break;
        }
    }
    if (!chosen)
        GTEST_SKIP() << "no comma-decimal locale installed";
    EXPECT_EQ(ParseTwips("0.5 in"), 720);
    EXPECT_EQ(ParseTwips("0,5 in"), std::nullopt);
    EXPECT_EQ(FormatTwips(720), "0.500 in");
    std::setlocale(LC_ALL, before.c_str());
}

}  // namespace

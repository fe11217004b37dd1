// The Qt fonts of composed pages: character heights, metrics in twips from
// the installed faces, one cache entry per key whatever the face, and widths
// that add up and scale with the size.

#include "output/ui/qt_page_fonts.h"

#include <gtest/gtest.h>

#include <QFontInfo>

namespace {

TEST(QtPageFonts, CharacterHeightsOfFullAndReducedRuns) {
    struct Case {
        std::uint16_t flags;
        int size;
        int h;
    };
    const Case cases[] = {
        {0, 12, 240}, {1 | 2 | 4, 12, 240}, {0x100, 12, 139}, {0x200, 12, 139}, {0x101, 10, 116}, {0, 1, 20},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(QtPageFontCache::CharacterHeight(c.flags, c.size), c.h) << c.flags << " " << c.size;
    }
}

TEST(QtPageFonts, TimesNewRomanMeasuresWithTheMetricCompatibleFace) {
    QtPageFontCache cache;
    const QtPageFont& font = cache.Find(0, 12, "Times New Roman");
    EXPECT_EQ(font.h, 240);
    EXPECT_EQ(font.font.pixelSize(), 240);
    // Times New Roman's ascent and descent are 1825 and 443 of 2048 units: at
    // 240 twips that is 213.9 and 51.9.
    EXPECT_NEAR(font.ascent, 214, 1);
    EXPECT_NEAR(font.height, 266, 1);
    EXPECT_GE(font.externalLeading, 0);
    // Space is 512 units, "a" 909: 60 and 106.5 twips.
    EXPECT_NEAR(font.Width(" "), 60, 1);
    EXPECT_NEAR(font.Width("a"), 107, 1);
}

TEST(QtPageFonts, AFaceNotInstalledIsSubstitutedAndCachedOnce) {
    QtPageFontCache cache;
    const QtPageFont& missing = cache.Find(0, 12, "No Such Face At All");
    EXPECT_GT(missing.Width("abc"), 0);
    EXPECT_GT(missing.height, 0);
    EXPECT_EQ(cache.Count(), 1u);
    // The same key, also with the face in other letter case, finds it again.
    EXPECT_EQ(&cache.Find(0, 12, "No Such Face At All"), &missing);
    EXPECT_EQ(&cache.Find(0, 12, "NO SUCH FACE AT ALL"), &missing);
    EXPECT_EQ(cache.Count(), 1u);
    // Other flags, size or face are other keys.
    cache.Find(1, 12, "No Such Face At All");
    cache.Find(0, 10, "No Such Face At All");
    cache.Find(0, 12, "Arial");
    cache.Find(0x100, 12, "Arial");
    EXPECT_EQ(cache.Count(), 5u);
    EXPECT_EQ(&cache.Find(0, 12, "No Such Face At All"), &missing);
}

TEST(QtPageFonts, StyleFlagsReachTheFont) {
    QtPageFontCache cache;
    const QtPageFont& plain = cache.Find(0, 12, "Arial");
    const QtPageFont& bold = cache.Find(1, 12, "Arial");
    const QtPageFont& italic = cache.Find(2, 12, "Arial");
    const QtPageFont& underline = cache.Find(4, 12, "Arial");
    const QtPageFont& super = cache.Find(0x100, 12, "Arial");
    EXPECT_FALSE(plain.font.bold() || plain.font.italic() || plain.font.underline());
    EXPECT_TRUE(bold.font.bold());
    EXPECT_TRUE(QFontInfo(bold.font).bold());
    EXPECT_TRUE(italic.font.italic());
    EXPECT_TRUE(underline.font.underline());
    EXPECT_EQ(plain.font.hintingPreference(), QFont::PreferNoHinting);
    const char* text = "Bibliography of the Library";
    EXPECT_GT(bold.Width(text), plain.Width(text));
    EXPECT_EQ(super.h, 139);
    EXPECT_LT(super.Width(text), plain.Width(text));
    EXPECT_NEAR(super.Width(text), plain.Width(text) * 139.0 / 240.0, 2);
}

TEST(QtPageFonts, WidthsAddUpAndScaleWithTheSize) {
    QtPageFontCache cache;
    const QtPageFont& small = cache.Find(0, 12, "Times New Roman");
    const QtPageFont& large = cache.Find(0, 24, "Times New Roman");
    const std::string text = "The Quick Brown Fox, 1998: pp. 12-19 / and/or";
    int pieces = 0;
    for (char c : text) pieces += small.Width(std::string_view(&c, 1));
    // Each piece rounds on its own: at most half a twip each.
    EXPECT_LE(std::abs(small.Width(text) - pieces), static_cast<int>(text.size()) / 2 + 1);
    // Hinting is off: twice the size is twice the width (to rounding).
    EXPECT_NEAR(large.Width(text), 2 * small.Width(text), 2);
    EXPECT_EQ(small.Width(""), 0);
}

}  // namespace

// The Qt measurer of composed pages: metrics in twips from the installed
// faces, one cache entry per key whatever the face, style flags reaching the
// font, and widths that add up and scale with the size.

#include "output/ui/qt_text_measurer.h"

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include <QFontInfo>

namespace {

int Width(QtTextMeasurer& m, const CPageFontKey& key, const std::string& text) {
    return m.MeasureText(key, text.data(), static_cast<int>(text.size()));
}

TEST(QtTextMeasurer, TimesNewRomanMeasuresWithTheMetricCompatibleFace) {
    QtTextMeasurer measurer;
    const CPageFontKey key(0, 12, "Times New Roman");
    const QtPageFont& font = measurer.Find(key);
    EXPECT_EQ(font.h, 240);
    EXPECT_EQ(font.font.pixelSize(), 240);
    const CTextMetrics metrics = measurer.GetMetrics(key);
    // Times New Roman's ascent and descent are 1825 and 443 of 2048 units: at
    // 240 twips that is 213.9 and 51.9.
    EXPECT_NEAR(metrics.ascent, 214, 1);
    EXPECT_NEAR(metrics.height, 266, 1);
    EXPECT_GE(metrics.externalLeading, 0);
    // Space is 512 units, "a" 909: 60 and 106.5 twips.
    EXPECT_NEAR(Width(measurer, key, " "), 60, 1);
    EXPECT_NEAR(Width(measurer, key, "a"), 107, 1);
    EXPECT_EQ(measurer.MeasureText(key, "abc", 0), 0);
    EXPECT_EQ(measurer.MeasureText(key, "abc", -3), 0);
}

TEST(QtTextMeasurer, AFaceNotInstalledIsSubstitutedAndCachedOnce) {
    QtTextMeasurer measurer;
    const CPageFontKey missing(0, 12, "No Such Face At All");
    EXPECT_GT(Width(measurer, missing, "abc"), 0);
    EXPECT_GT(measurer.GetMetrics(missing).height, 0);
    EXPECT_EQ(measurer.Count(), 1u);
    const QtPageFont* entry = &measurer.Find(missing);
    // The same key, also with the face in other letter case, finds it again.
    EXPECT_EQ(&measurer.Find(CPageFontKey(0, 12, "NO SUCH FACE AT ALL")), entry);
    EXPECT_EQ(measurer.Count(), 1u);
    // Other flags, size or face are other keys.
    measurer.Find(CPageFontKey(1, 12, "No Such Face At All"));
    measurer.Find(CPageFontKey(0, 10, "No Such Face At All"));
    measurer.Find(CPageFontKey(0, 12, "Arial"));
    measurer.Find(CPageFontKey(0x100, 12, "Arial"));
    EXPECT_EQ(measurer.Count(), 5u);
    EXPECT_EQ(&measurer.Find(missing), entry);
    EXPECT_EQ(measurer.Count(), 5u);
}

TEST(QtTextMeasurer, StyleFlagsReachTheFont) {
    QtTextMeasurer m;
    const QtPageFont& plain = m.Find(CPageFontKey(0, 12, "Arial"));
    const QtPageFont& bold = m.Find(CPageFontKey(1, 12, "Arial"));
    const QtPageFont& italic = m.Find(CPageFontKey(2, 12, "Arial"));
    const QtPageFont& underline = m.Find(CPageFontKey(4, 12, "Arial"));
    const QtPageFont& super = m.Find(CPageFontKey(0x100, 12, "Arial"));
    const QtPageFont& sub = m.Find(CPageFontKey(0x200, 12, "Arial"));
    EXPECT_FALSE(plain.font.bold() || plain.font.italic() || plain.font.underline());
    EXPECT_TRUE(bold.font.bold());
    EXPECT_TRUE(QFontInfo(bold.font).bold());
    EXPECT_TRUE(italic.font.italic());
    EXPECT_TRUE(underline.font.underline());
    EXPECT_EQ(plain.font.hintingPreference(), QFont::PreferNoHinting);
    const std::string text = "Bibliography of the Library";
    const int n = static_cast<int>(text.size());
    EXPECT_GT(bold.Width(text.data(), n), plain.Width(text.data(), n));
    EXPECT_EQ(super.h, 139);
    EXPECT_EQ(sub.h, 139);
    EXPECT_EQ(super.font.pixelSize(), 139);
    EXPECT_NEAR(super.Width(text.data(), n), plain.Width(text.data(), n) * 139.0 / 240.0, 2);
}

TEST(QtTextMeasurer, WidthsAddUpAndScaleWithTheSize) {
    QtTextMeasurer m;
    const CPageFontKey small(0, 12, "Times New Roman");
    const CPageFontKey large(0, 24, "Times New Roman");
    const std::string text = "The Quick Brown Fox, 1998: pp. 12-19 / and/or \xE9t\xE9";
    int pieces = 0;
    for (char c : text) pieces += m.MeasureText(small, &c, 1);
    // Each piece rounds on its own: at most half a twip each.
    EXPECT_LE(std::abs(Width(m, small, text) - pieces), static_cast<int>(text.size()) / 2 + 1);
    // Hinting is off: twice the size is twice the width (to rounding).
    EXPECT_NEAR(Width(m, large, text), 2 * Width(m, small, text), 2);
    // A Windows-1252 letter is measured as its character, not as nothing.
    EXPECT_GT(m.MeasureText(small, "\xE9", 1), 0);
}

}  // namespace

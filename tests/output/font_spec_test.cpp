// The writer's value types: defaults, font and paragraph comparison (the
// tables the RTF writer decides new groups and paragraph definitions by).

#include "output/font_spec.h"

#include <gtest/gtest.h>

#include <cstring>

#include "output/text_writer.h"

namespace {

// A face matches whatever its letter case, while style and size must agree. Each pair is checked
// in both orders, because the font comparison has to give the same answer whichever side a font
// stands on, unlike the paragraph comparison tested below.
TEST(CFontSpec, FacesCompareWithoutCaseStyleAndSizeExactly) {
    struct Case {
        CFontSpec left;
        CFontSpec right;
        bool equal;
    };
    const Case cases[] = {
        {{"Times New Roman", 0, 12}, {"Times New Roman", 0, 12}, true},
        {{"Times New Roman", 0, 12}, {"TIMES NEW ROMAN", 0, 12}, true},
        {{"\xC9tude", 0, 12}, {"\xE9TUDE", 0, 12}, true},  // Windows-1252 letters fold too
        {{"Times New Roman", 0, 12}, {"Times New Roma", 0, 12}, false},
        {{"Arial", 0, 12}, {"Times New Roman", 0, 12}, false},
        {{"Arial", kFontBold, 12}, {"Arial", 0, 12}, false},
        {{"Arial", kFontSuperscript, 12}, {"Arial", kFontSubscript, 12}, false},
        {{"Arial", 0, 12}, {"Arial", 0, 10}, false},
        // Only the low 16 bits of the style are read.
        {{"Arial", 0x10000 | kFontItalic, 12}, {"Arial", kFontItalic, 12}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.left.face) + " / " + c.right.face);
        EXPECT_EQ(c.left == c.right, c.equal);
        EXPECT_EQ(c.right == c.left, c.equal);
        EXPECT_EQ(c.left != c.right, !c.equal);
    }
}

// A face holds at most 31 characters; a longer name is cut silently and the terminating zero still
// fits, which strlen relies on.
TEST(CFontSpec, FaceIsCutToThirtyOneCharactersAndSelfAssignmentKeepsIt) {
    const char* longName = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    CFontSpec font(longName, kFontItalic, 9);
    EXPECT_EQ(std::strlen(font.face), 31u);
    EXPECT_EQ(std::string(font.face), std::string(longName, 31));
    EXPECT_EQ(font.style, kFontItalic);
    EXPECT_EQ(font.size, 9);

    CFontSpec& same = font;
    font = same;
    EXPECT_EQ(std::string(font.face), std::string(longName, 31));
    // The source lies inside the destination, one character on, so the copy must cope with
    // overlap. Of the 31 characters the first drops out and 30 remain.
    font.SetFace(font.face + 1);  // overlapping copy of its own face
    EXPECT_EQ(std::string(font.face), std::string(longName + 1, 30));
}

TEST(CFontSpec, StyleBitsBecomeRunFlags) {
    struct Case {
        int style;
        int runFlags;
    };
    // Bold, italic and underline together fill the low three bits, 7, while superscript and
    // subscript land in the second byte as 0x100 and 0x200. Bold with subscript therefore gives
    // 0x201.
    const Case cases[] = {
        {0, 0},
        {kFontBold | kFontItalic | kFontUnderline, 7},
        {kFontSuperscript, 0x100},
        {kFontSubscript, 0x200},
        {kFontBold | kFontSubscript, 0x201},
        {0x08 | 0x10 | 0x80, 0},  // other bits are dropped
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FontStyleToRunFlags(c.style), c.runFlags) << "style " << c.style;
    }
}

// Fills the entries from index 0 and raises the count with each one, so the caller must pass no
// more stops than the array has entries. Entries past the count keep the values of a default
// format.
CParaFormat WithTabs(std::initializer_list<CTabStop> stops) {
    CParaFormat format;
    for (const CTabStop& stop : stops) format.tabs[format.tabCount++] = stop;
    return format;
}

// The comparison is not symmetric: the number of stops looked at comes from the left operand, and
// the right operand's own count plays no part. With no stops on the left the six values alone
// decide, so none == three holds, while three == none compares 360 with 0 and fails. Swapping the
// operands in calling code can therefore change the result.
TEST(CParaFormat, ComparesTheSixValuesAndTheLeftFormatsStops) {
    CParaFormat three = WithTabs({{360, 2}, {720, 0}, {1440, 0}});
    CParaFormat none;
    // A format without stops whose stale entries differ from the first
    // entry of another.
    CParaFormat staleNone = three;
    staleNone.tabCount = 0;
    staleNone.tabs[1].position = 999;
    CParaFormat moved = three;
    moved.tabs[2].position = 1441;
    CParaFormat retyped = three;
    retyped.tabs[0].type = 1;
    CParaFormat fewer = three;
    fewer.tabCount = 2;
    CParaFormat staleBeyond = three;
    staleBeyond.tabCount = 2;
    staleBeyond.tabs[2] = {5000, 3};

    struct Case {
        const char* what;
        CParaFormat left;
        CParaFormat right;
        bool equal;
    };
    const Case cases[] = {
        {"no stops against three", none, three, true},
        {"three against no stops (entries all 0)", three, none, false},
        {"three against stale entries, one changed", three, staleNone, false},
        {"no stops, stale entries, against three", staleNone, three, true},
        {"a stop moved", three, moved, false},
        {"a stop of another type", three, retyped, false},
        {"fewer stops that match", fewer, three, true},
        {"three against fewer whose stale third entry differs", three, staleBeyond, false},
        {"fewer against a stale third entry", fewer, staleBeyond, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.left == c.right, c.equal) << c.what;
        EXPECT_EQ(c.left != c.right, !c.equal) << c.what;
    }

    // Each of the six values on its own makes a difference.
    for (int field = 0; field < 6; ++field) {
        CParaFormat changed;
        int* values[] = {&changed.leftIndent, &changed.rightIndent, &changed.firstIndent,
                         &changed.alignment,  &changed.lineSpacing, &changed.spaceAfter};
        *values[field] = 1;
        EXPECT_FALSE(changed == none) << "value " << field;
        EXPECT_FALSE(none == changed) << "value " << field;
    }
}

TEST(CParaFormat, CopiesEveryTabEntryIncludingThoseNotInUse) {
    CParaFormat source = WithTabs({{100, 1}});
    // Entry 19 lies far beyond the count of 1. Because a comparison can read the right operand's
    // entries past its own count, a copy that dropped them could compare differently from its
    // source.
    source.tabs[19] = {7, 3};
    source.spaceAfter = 2;
    CParaFormat copy;
    copy = source;
    EXPECT_EQ(copy.tabCount, 1);
    EXPECT_EQ(copy.tabs[19].position, 7);
    EXPECT_EQ(copy.tabs[19].type, 3);
    EXPECT_EQ(copy.spaceAfter, 2);
    CParaFormat& same = copy;
    copy = same;
    EXPECT_EQ(copy.tabs[0].position, 100);
}

TEST(CPageSetup, AWriterWithoutSetUpHasTheDefaultPage) {
    CTextWriter writer;
    const CPageSetup& page = writer.page;
    EXPECT_EQ(page.leftMargin, 1800);
    EXPECT_EQ(page.rightMargin, 1800);
    EXPECT_EQ(page.topMargin, 1440);
    EXPECT_EQ(page.bottomMargin, 1440);
    EXPECT_FALSE(page.pageNumbers);
    EXPECT_EQ(page.firstPageNumber, 1);
    EXPECT_FALSE(page.titlePage);
    EXPECT_EQ(page.numberPosition, 0);
    EXPECT_EQ(page.numberAlignment, 1);
    EXPECT_STREQ(page.font.face, "Times New Roman");
    EXPECT_EQ(page.font.style, 0);
    EXPECT_EQ(page.font.size, 12);
    // With page.para on the left and no stops in use, this compares just the six values; the stop
    // count needs the check that follows.
    EXPECT_TRUE(page.para == CParaFormat());
    EXPECT_EQ(page.para.tabCount, 0);
    EXPECT_TRUE(writer.font == CFontSpec("Times New Roman", 0, 12));
    EXPECT_EQ(writer.para.spaceAfter, 0);
    // Walks the whole array, not just the entries in use, as a comparison may read unused entries
    // when this format stands on the right.
    for (const CTabStop& stop : writer.para.tabs) {
        EXPECT_EQ(stop.position, 0);
        EXPECT_EQ(stop.type, 0);
    }
}

}  // namespace

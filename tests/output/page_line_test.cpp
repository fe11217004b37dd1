// Lines: word wrap at spaces and slashes, words longer than the line, tab
// stops, right tabs, superscript, spacing and the baseline of mixed sizes,
// composed through the page writer with fixed metrics (72 characters of 12
// points a line, text area left L = 1800, top 1440).

#include <gtest/gtest.h>

#include "output/page_line.h"
#include "page_test_support.h"

namespace {

using pagetest::Composition;

// Positions are in twentieths of a point: a 12-point line is 240 high and a character 120 wide, so
// 72 characters fill the 8640 between the margins.
constexpr int L = 1800;
constexpr int kTop = 1440;

std::string Repeat(char c, int n) { return std::string(static_cast<std::size_t>(n), c); }

TEST(CPageLine, WrapsAtSpacesAndSlashesAndCutsLongWords) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> lines;
    };
    // In the slash case 66 characters and " and/" make 71, but "or" would make 73, so the line
    // breaks behind the slash, which stays. At a space the space goes: 70, the space and bbbb make
    // 75. A word with no earlier break, such as the 150 w, is cut into 72, 72 and 6.
    const Case cases[] = {
        {"100-character word", Repeat('w', 100) + "\r", {Repeat('w', 72), Repeat('w', 28)}},
        {"three lines of one word", Repeat('w', 150) + "\r", {Repeat('w', 72), Repeat('w', 72), Repeat('w', 6)}},
        {"slash keeps its side", Repeat('a', 66) + " and/or\r", {Repeat('a', 66) + " and/", "or"}},
        {"space is dropped", Repeat('a', 70) + " bbbb\r", {Repeat('a', 70), "bbbb"}},
        {"last space run that fits", "one two " + Repeat('c', 70) + "\r", {"one two", Repeat('c', 70)}},
        {"exactly full", Repeat('f', 72) + "\r", {Repeat('f', 72)}},
        {"spaces before the CR are not kept", "end   \r", {"end"}},
        {"LF breaks the line", "first\nsecond\r", {"first", "second"}},
        {"empty paragraph", "\r", {""}},
    };
    for (const Case& c : cases) {
        Composition doc;
        doc.Compose(c.text);
        EXPECT_EQ(doc.AllLines(), c.lines) << c.name;
    }
}

TEST(CPageLine, AWordThatDoesNotFitAfterOtherTextMovesWhole) {
    Composition doc;
    doc.Begin();
    doc.Write(Repeat('a', 70) + " ");  // a run of its own, ending in a space
    doc.writer.font.style = kFontBold;
    // 70 characters, the space and four more make 75, so the bold word moves as a whole. The space
    // stays in the first line here, unlike in the table above, because it ends a run of its own.
    doc.Write("bbbb\r");
    doc.End();
    ASSERT_EQ(doc.AllLines(), (std::vector<std::string>{Repeat('a', 70) + " ", "bbbb"}));
    const CPageLine& second = doc.Composer().GetPage(0).lines[1];
    EXPECT_EQ(second.cells[0].rect.left, L);
    EXPECT_EQ(second.cells[0].text.GetRuns()[0].flags, kStyleBold);
}

// Indents that leave no room: every character takes a line, and the
// paragraph still ends at its CR (the CR is never placed as a character).
TEST(CPageLine, IndentsPastTheRightEdgeStillEndTheParagraph) {
    Composition doc;
    doc.Begin();
    // With an indent of 9000 against a width of 8640 the limit is L - 360, so no character fits.
    // One is placed on each line all the same, or composition would never move on.
    doc.writer.para.rightIndent = 9000;  // the limit lies left of L
    doc.Write("abc\r");
    doc.writer.para.rightIndent = 0;
    doc.Write("next\r");
    doc.End();
    const CStyledPage& page = doc.Composer().GetPage(0);
    EXPECT_EQ(doc.AllLines(), (std::vector<std::string>{"a", "b", "c", "next"}));
    EXPECT_EQ(page.lines[2].endKind, 2);
    EXPECT_EQ(page.lines[3].kind, 2);
}

TEST(CPageLine, TabStopsFromTheParagraphTheIndentAndEvery720) {
    CParaFormat para;
    para.leftIndent = 2160;
    para.tabCount = 2;
    para.tabs[0] = {720, 0};
    para.tabs[1] = {1440, 0};
    const RECT area{L, kTop, L + 8640, kTop + 12960};
    CFixedTextMeasurer measurer;
    CPageFontList fonts(&measurer);
    CPageLine line;
    line.Start(POINT{L + 2160, kTop}, POINT{area.right, area.bottom}, para, 2);
    CStyledString text("x");
    line.LayoutText(text, para, 2, area, fonts);
    std::vector<int> stops(line.tabPositions, line.tabPositions + line.tabCount);
    // Expected in order: the format's own stops, the indent of 2160 as a stop of its own, and then
    // multiples of 720 from 2880 to 8640, the right edge included. The positions are absolute, so
    // L is added to each.
    std::vector<int> expected{L + 720, L + 1440, L + 2160};
    for (int p = 2880; p <= 8640; p += 720) expected.push_back(L + p);
    EXPECT_EQ(stops, expected);

    // No stops and no indent: every 720 to the right edge; a stop past the
    // indent adds none for it.
    CParaFormat plain;
    line.Start(POINT{L, kTop}, POINT{area.right, area.bottom}, plain, 2);
    text = CStyledString("x");
    line.LayoutText(text, plain, 2, area, fonts);
    EXPECT_EQ(line.tabCount, 12);
    EXPECT_EQ(line.tabPositions[0], L + 720);
    CParaFormat wide;
    wide.leftIndent = 360;
    wide.tabCount = 1;
    wide.tabs[0] = {1000, 2};
    line.Start(POINT{L, kTop}, POINT{area.right, area.bottom}, wide, 2);
    text = CStyledString("x");
    line.LayoutText(text, wide, 2, area, fonts);
    // The format's stop at 1000 lies past the indent of 360, so 360 becomes no stop. The next
    // multiple of 720 beyond 1000 is 1440; 720 itself is passed over.
    EXPECT_EQ(line.tabPositions[0], L + 1000);
    EXPECT_EQ(line.tabPositions[1], L + 1440);
}

TEST(CPageLine, RightTabPutsTheNumberAgainstTheStop) {
    Composition doc;
    doc.Begin();
    doc.writer.para.tabCount = 2;
    doc.writer.para.tabs[0] = {540, 2};
    doc.writer.para.tabs[1] = {720, 0};
    doc.Write("\t12.\tAuthor\r");
    doc.End();
    const CPageLine& line = doc.Composer().GetPage(0).lines[0];
    ASSERT_EQ(line.cells.GetCount(), 3);
    EXPECT_EQ(line.cells[1].text.GetText(), "12.");
    // Three characters of 120 make 360, so the number runs from L + 180 to L + 540. A right tab
    // fixes the right edge, and the left edge can be known only after the text is measured.
    EXPECT_EQ(line.cells[1].rect.right, L + 540);
    EXPECT_EQ(line.cells[1].rect.left, L + 540 - 360);
    EXPECT_EQ(line.cells[2].rect.left, L + 720);  // the next stop right of L + 540
    EXPECT_EQ(line.cells[2].text.GetText(), "Author");
}

TEST(CPageLine, SuperscriptIsDrawnSmallerAndRaisedByAThirdOfTheLine) {
    Composition doc;
    doc.Begin();
    doc.Write("E = mc");
    doc.writer.font.style = kFontSuperscript;
    doc.Write("2");
    doc.writer.font.style = 0;
    doc.Write("\r");
    doc.End();
    CRecordingCanvas canvas;
    doc.writer.DrawPage(1, canvas);
    ASSERT_EQ(canvas.Items().size(), 2u);
    const CCanvasItem& base = canvas.Items()[0];
    const CCanvasItem& sup = canvas.Items()[1];
    EXPECT_EQ(base.text, "E = mc");
    EXPECT_EQ(base.y, kTop + 192);
    EXPECT_EQ(PageFontHeight(base.font), 240);
    EXPECT_EQ(sup.text, "2");
    EXPECT_EQ(PageFontHeight(sup.font), 139);  // lfHeight -139
    // The superscript is raised from the line's baseline, 192 below the top, by 240 / 3 = 80: a
    // third of the body height and not of its own 139.
    EXPECT_EQ(sup.y, kTop + 192 - 240 / 3);
    EXPECT_EQ(sup.x, L + 6 * 120);
    // One font a key: the body's, and the superscript's own (its line
    // metrics come from the body's full-size font).
    EXPECT_EQ(doc.Composer().Fonts().GetCount(), 2);
}

TEST(CPageLine, LineSpacingAndSpaceAfterAddBelowTheLine) {
    struct Case {
        int lineSpacing;
        int spaceAfter;
        int secondLineTop;  // of the paragraph's second line
        int nextParagraphTop;
    };
    // Line spacing adds 120 for each unit below a line after which the paragraph goes on, but not
    // below its last one: with 2, the second line starts at 480 and the next paragraph at 720.
    // Space after adds 240 for each unit once, below the last line. With 2 and 1 that makes 480 +
    // 240 + 240 = 960.
    const Case cases[] = {
        {0, 0, kTop + 240, kTop + 480},
        {1, 0, kTop + 360, kTop + 600},
        {2, 0, kTop + 480, kTop + 720},    // double spacing adds 240
        {0, 2, kTop + 240, kTop + 960},    // space after 2 adds 480 at the end
        {2, 1, kTop + 480, kTop + 960},
    };
    for (const Case& c : cases) {
        Composition doc;
        doc.Begin();
        doc.writer.para.lineSpacing = c.lineSpacing;
        doc.writer.para.spaceAfter = c.spaceAfter;
        doc.Write("one\ntwo\rnext\r");
        doc.End();
        const CStyledPage& page = doc.Composer().GetPage(0);
        ASSERT_EQ(page.lines.GetCount(), 3);
        EXPECT_EQ(page.lines[1].rect.top, c.secondLineTop) << c.lineSpacing << " " << c.spaceAfter;
        EXPECT_EQ(page.lines[2].rect.top, c.nextParagraphTop) << c.lineSpacing << " " << c.spaceAfter;
    }
}

TEST(CPageLine, ALaterLargerRunLowersTheBaselineOfTheWholeLine) {
    Composition doc;
    doc.Begin();
    doc.writer.font.size = 10;
    doc.Write("small\t");
    doc.writer.font.size = 14;
    doc.Write("LARGE\r");
    doc.writer.font.size = 12;
    doc.Write("next\r");
    doc.End();
    const CStyledPage& page = doc.Composer().GetPage(0);
    const CPageLine& line = page.lines[0];
    EXPECT_EQ(line.baseline, kTop + 224);  // 4 / 5 of 280
    EXPECT_EQ(line.Height(), 280);
    for (const CPageCell& cell : line.cells) {
        EXPECT_EQ(cell.baseline, kTop + 224);
        EXPECT_EQ(cell.rect.bottom, kTop + 280);
    }
    EXPECT_EQ(page.lines[1].rect.top, kTop + 280);
}

TEST(CPageLine, CentredAndRightAlignedLinesShiftTheirCells) {
    struct Case {
        int alignment;
        int left;
    };
    // Ten characters of 120 are 1200 wide. Centred text starts (8640 - 1200) / 2 = 3720 right of L
    // and right-aligned text 7440, both measured over the full width with the indent of 720 left
    // out.
    const Case cases[] = {{0, L}, {1, L + (8640 - 1200) / 2}, {2, L + 8640 - 1200}, {3, L}};
    for (const Case& c : cases) {
        Composition doc;
        doc.Begin();
        doc.writer.para.alignment = c.alignment;
        // The indent moves left-aligned text only (justified lines start
        // at L like centred ones and are not stretched).
        doc.writer.para.leftIndent = 720;
        doc.Write("ten chars.\r");
        doc.End();
        const CPageLine& line = doc.Composer().GetPage(0).lines[0];
        int expected = c.alignment == 0 ? L + 720 : c.left;
        EXPECT_EQ(line.cells[0].rect.left, expected) << c.alignment;
    }
}

TEST(CPageLine, ArchiveKeepsEverythingButTheLayoutScratch) {
    Composition doc;
    doc.Begin();
    doc.writer.para.tabCount = 1;
    doc.writer.para.tabs[0] = {540, 2};
    doc.Write("\t1.\tSome text that is long enough to wrap onto a second line of the page, with a/b.\r");
    doc.End();
    const CPageLine& line = doc.Composer().GetPage(0).lines[0];
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        // Serialize also loads, so it cannot be called on the const line; a copy is stored
        // instead.
        CPageLine copy = line;
        copy.Serialize(ar);
    }
    // Storing left the file position at the end; without going back the load would find no bytes.
    // The storing archive is closed by then, as its block has ended.
    file.SeekToBegin();
    CPageLine back;
    {
        CArchive ar(&file, CArchive::load);
        back.Serialize(ar);
    }
    EXPECT_EQ(pagetest::LineText(back), pagetest::LineText(line));
    EXPECT_EQ(back.rect, line.rect);
    EXPECT_EQ(back.tabCount, line.tabCount);
    EXPECT_EQ(back.cells[1].rect, line.cells[1].rect);
    EXPECT_EQ(back.cells[2].text, line.cells[2].text);
    EXPECT_EQ(back.baseline, line.baseline);
}

}  // namespace

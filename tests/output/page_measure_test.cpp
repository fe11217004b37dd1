// The measuring, drawing and printer values page composition stands on: the
// font heights of run keys, the fixed metrics, the recording canvas's
// placement of text in a rectangle and the printer's areas in twips.

#include <gtest/gtest.h>

#include "output/page_canvas.h"
#include "output/printer_geometry.h"
#include "output/text_measurer.h"

namespace {

// Checks the arithmetic that turns point sizes and printer dots into twips, 1440 to the inch and
// 20 to the point. Each test builds its values directly and compares them with figures worked by
// hand. The measurer takes its height from the font key, and the recording canvas uses that
// measurer to place text, so a wrong height also shows up in the placement test. Divisions drop
// the remainder, so reduced sizes come out slightly small.
TEST(PageFontHeight, FullAndReducedSizes) {
    struct Case {
        std::uint16_t flags;
        int points;
        int height;
    };
    const Case cases[] = {
        {0, 12, 240},
        {kStyleBold | kStyleItalic, 12, 240},
        {kStyleSuperscript, 12, 139},  // (583 * 240 - 500) / 1000
        {kStyleSubscript, 12, 139},
        {kStyleSuperscript, 10, 116},  // 116100 / 1000
        {kStyleSubscript | kStyleBold, 1, 11},
        {0, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PageFontHeight(CPageFontKey(c.flags, c.points, "Arial")), c.height)
            << c.flags << " " << c.points;
    }
}

TEST(CPageFontKey, ComparesFacesWithoutCaseAndKeepsFlagsAndSize) {
    // Equality covers flags, size and face, with only the case of the face ignored. FullSize drops
    // the superscript flag but keeps bold, and a face of 40 characters is cut to 31.
    CPageFontKey key(kStyleSuperscript | kStyleBold, 12, "Times New Roman");
    EXPECT_EQ(key, CPageFontKey(kStyleSuperscript | kStyleBold, 12, "TIMES NEW ROMAN"));
    EXPECT_NE(key, CPageFontKey(kStyleBold, 12, "Times New Roman"));
    EXPECT_NE(key, CPageFontKey(kStyleSuperscript | kStyleBold, 11, "Times New Roman"));
    EXPECT_EQ(key.FullSize(), CPageFontKey(kStyleBold, 12, "Times New Roman"));
    CPageFontKey longFace(0, 12, std::string(40, 'x'));
    EXPECT_EQ(longFace.GetFace().size(), 31u);
    EXPECT_EQ(CPageFontKey(CStyleRun(kStyleItalic, 9, "Arial", 4)), CPageFontKey(kStyleItalic, 9, "arial"));
}

TEST(CFixedTextMeasurer, HalfHeightAdvanceAndFourFifthsAscent) {
    CFixedTextMeasurer measurer;
    CPageFontKey body(0, 12, "Times New Roman");
    CTextMetrics metrics = measurer.GetMetrics(body);
    EXPECT_EQ(metrics.height, 240);
    EXPECT_EQ(metrics.ascent, 192);
    EXPECT_EQ(metrics.externalLeading, 0);
    EXPECT_EQ(measurer.MeasureText(body, "abc", 3), 360);
    EXPECT_EQ(measurer.MeasureText(body, "abc", 0), 0);
    // The advance is halved per character before it is multiplied: 139 / 2 gives 69, and two
    // characters give 138. Halving the total instead would give 139.
    EXPECT_EQ(measurer.MeasureText(CPageFontKey(kStyleSuperscript, 12, "Arial"), "ab", 2), 138);
    EXPECT_EQ(8640 / measurer.MeasureText(body, "a", 1), 72);
}

TEST(CRecordingCanvas, PlacesTextInARectangleByAlignmentAndSide) {
    CFixedTextMeasurer measurer;
    CRecordingCanvas canvas(&measurer);
    CPageFontKey number(0, 12, "Arial");
    // SelectFont hands back the font that was selected before, which on a new canvas equals a
    // default key.
    EXPECT_EQ(canvas.SelectFont(number), CPageFontKey());
    const RECT rect{1800, 720, 10440, 15120};
    struct Case {
        int alignment;
        bool atBottom;
        RECT placed;
    };
    const Case cases[] = {
        {0, false, {1800, 720, 2040, 960}},
        {1, false, {6000, 720, 6240, 960}},  // 1800 + (8640 - 240) / 2
        {2, true, {10200, 14880, 10440, 15120}},
    };
    for (const Case& c : cases) {
        canvas.DrawTextInRect(rect, "12", 2, c.alignment, c.atBottom);
        EXPECT_EQ(canvas.Items().back().placed, c.placed) << c.alignment;
        EXPECT_EQ(canvas.Items().back().text, "12");
        EXPECT_EQ(canvas.Items().back().font, number);
    }
    canvas.DrawTextAtBaseline(1800, 1632, "word", 4);
    EXPECT_EQ(canvas.Items().back().kind, CCanvasItem::kText);
    EXPECT_EQ(canvas.Items().back().y, 1632);
    // Three numbers and one word make four, so selecting a font records no item.
    EXPECT_EQ(canvas.Items().size(), 4u);
}

TEST(CPrinterGeometry, VirtualPrinterIsLetterWithoutGaps) {
    CPrinterGeometry printer = VirtualDefaultPrinter();
    EXPECT_TRUE(printer.isPdf);
    EXPECT_EQ(printer.paperName, "Letter");
    EXPECT_EQ(printer.PrintableTwips(), (RECT{0, 0, 12240, 15840}));
    EXPECT_EQ(printer.GapsTwips(), CPrinterGaps{});
    EXPECT_EQ(printer.PaperTwips(), printer.PrintableTwips());
}

TEST(CPrinterGeometry, GapsComeFromTheOffsetAndThePhysicalSize) {
    CPrinterGeometry printer;
    printer.dpiX = 600;
    printer.dpiY = 300;
    printer.physWidth = 5100;   // 8.5 inches at 600 dpi
    printer.physHeight = 3300;  // 11 inches at 300 dpi
    printer.offsetX = 100;
    printer.offsetY = 50;
    printer.horzRes = 4900;     // 100 left, 100 right
    printer.vertRes = 3150;     // 50 top, 100 bottom
    // A dot is 2.4 twips across and 4.8 down. The far gaps are what remains of the sheet: 5100 -
    // 100 - 4900 = 100 dots or 240 twips at the right, 3300 - 50 - 3150 = 100 dots or 480 twips at
    // the bottom.
    EXPECT_EQ(printer.GapsTwips(), (CPrinterGaps{240, 240, 240, 480}));
    EXPECT_EQ(printer.PrintableTwips(), (RECT{0, 0, 11760, 15120}));
    // The origin is the printable corner, so the paper starts at negative coordinates and ends one
    // far gap past the printable area: 11760 + 240 and 15120 + 480.
    EXPECT_EQ(printer.PaperTwips(), (RECT{-240, -240, 12000, 15600}));
}

}  // namespace

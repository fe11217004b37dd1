// The page writer: the text area from the margins, page numbers where the
// page setup puts them, line-break mode, pending text, the refused text
// area, and lazy composition driven through the page source.

#include <gtest/gtest.h>

#include "page_test_support.h"
#include "platform/core/exceptions.h"
#include "tests/support/scripted_ui.h"

namespace {

using pagetest::Composition;

// Runs text through the page writer and checks the stored pages and what is drawn from them. Most
// tests use the Composition fixture, whose Begin, Write and End must come in that order, with page
// settings made before Begin because the text area is measured there. The last test turns control
// round: the writer pulls paragraphs from a feed until the page asked for can no longer change.
// Short paragraphs of one line each make page counts predictable, at 54 lines to a page with the
// default margins.
std::string OneLiners(int n) {
    std::string text;
    for (int i = 1; i <= n; ++i) text += "entry " + std::to_string(i) + "\r";
    return text;
}

// Tells a page number from body text by the kind of its item and returns the first match, or null
// when the page has none. The pointer leads into the canvas's own list, so it is good only until
// the canvas is drawn on or cleared again.
const CCanvasItem* NumberOf(const CRecordingCanvas& canvas) {
    for (const CCanvasItem& item : canvas.Items()) {
        if (item.kind == CCanvasItem::kTextInRect) return &item;
    }
    return nullptr;
}

TEST(CPageWriter, TextAreaIsMeasuredFromThePaperEdges) {
    Composition doc;
    doc.Begin();
    EXPECT_EQ(doc.writer.TextArea(), (RECT{1800, 1440, 10440, 14400}));
    EXPECT_EQ(doc.writer.PaperRect(), (RECT{0, 0, 12240, 15840}));

    // A printer with unprintable strips: page coordinates start at the
    // printable corner, margins still count from the paper's edge.
    CPrinterGeometry printer = VirtualDefaultPrinter();
    printer.offsetX = 300;   // 360 twips
    printer.offsetY = 150;   // 180 twips
    printer.horzRes -= 600;  // 360 right
    // At 1.2 twips a dot, the 450 dots taken off the height are 540 twips: 180 lie above the
    // printable area, which leaves 360 below it.
    printer.vertRes -= 450;  // 360 bottom
    Composition gaps;
    // BeginPrinting alone fixes both rectangles; no document has to be started.
    gaps.writer.BeginPrinting(gaps.measurer, printer);
    EXPECT_EQ(gaps.writer.TextArea(), (RECT{1800 - 360, 1440 - 180, 10440 - 360, 14400 - 180}));
    EXPECT_EQ(gaps.writer.PaperRect(), (RECT{-360, -180, 12240 - 360, 15840 - 180}));
}

TEST(CPageWriter, PageNumbersWhereThePageSetupPutsThem) {
    struct Case {
        const char* name;
        int topMargin, bottomMargin;
        int position;  // 0 header, 1 footer
        int alignment;
        BOOL titlePage;
        int firstNumber;
        int page;
        const char* text;  // nullptr: no number
        RECT placed;
    };
    // A number normally keeps 720 twips from the paper's edge. Where the margin is too small for
    // that, it moves to touch the text area: under a 600 margin it ends at 600, and over a 500
    // margin it starts at 15840 - 500 = 15340. One digit is 120 wide, so centring gives 1800 +
    // (8640 - 120) / 2 = 6060.
    const Case cases[] = {
        {"header under a 1440 margin", 1440, 1440, 0, 1, FALSE, 1, 1, "1", {6060, 720, 6180, 960}},
        {"header under a 600 margin", 600, 1440, 0, 0, FALSE, 1, 1, "1", {1800, 600 - 240, 1920, 600}},
        {"footer, right", 1440, 1440, 1, 2, FALSE, 1, 2, "2", {10320, 15120 - 240, 10440, 15120}},
        {"footer above a small margin", 1440, 500, 1, 0, FALSE, 1, 1, "1", {1800, 15840 - 260 - 240, 1920, 15840 - 260}},
        {"title page has none", 1440, 1440, 1, 1, TRUE, 1, 1, nullptr, {}},
        {"title page: page 2 shows first + 1", 1440, 1440, 1, 1, TRUE, 1, 2, "2", {6060, 14880, 6180, 15120}},
        {"first 5: page 3 shows 7", 1440, 1440, 0, 1, FALSE, 5, 3, "7", {6060, 720, 6180, 960}},
    };
    for (const Case& c : cases) {
        Composition doc;
        doc.writer.page.pageNumbers = TRUE;
        doc.writer.page.topMargin = c.topMargin;
        doc.writer.page.bottomMargin = c.bottomMargin;
        doc.writer.page.numberPosition = c.position;
        doc.writer.page.numberAlignment = c.alignment;
        doc.writer.page.titlePage = c.titlePage;
        doc.writer.page.firstPageNumber = c.firstNumber;
        doc.Begin();
        // Even with the smaller margins a page holds 57 lines, so 150 entries still reach the
        // third page that one of the cases draws.
        doc.Write(OneLiners(150));
        doc.End();
        ASSERT_GE(doc.writer.PageCount(), 3) << c.name;
        CRecordingCanvas canvas(&doc.measurer);
        // DrawPage counts pages from 1, while the composer's GetPage counts from 0.
        doc.writer.DrawPage(c.page, canvas);
        const CCanvasItem* number = NumberOf(canvas);
        if (c.text == nullptr) {
            EXPECT_EQ(number, nullptr) << c.name;
            continue;
        }
        ASSERT_NE(number, nullptr) << c.name;
        EXPECT_EQ(number->text, c.text) << c.name;
        EXPECT_EQ(number->placed, c.placed) << c.name;
        EXPECT_EQ(number->atBottom, c.position == 1) << c.name;
        EXPECT_EQ(number->font, CPageFontKey(0, 12, "Times New Roman")) << c.name;
        // The header is drawn before the page's lines, the footer after.
        EXPECT_EQ(&canvas.Items().front() == number, c.position == 0) << c.name;
    }
}

TEST(CPageWriter, AfterALineFeedTheFirstIndentIsZeroUntilTheCarriageReturn) {
    Composition doc;
    doc.Begin();
    // Set after Begin, which copies the page's paragraph format over the writer's own and would
    // undo these values.
    doc.writer.para.leftIndent = 720;
    doc.writer.para.firstIndent = -720;
    doc.Write("first line\n");
    EXPECT_EQ(doc.writer.para.firstIndent, 0);
    doc.Write("second\n");
    // A second line feed must not save the zero as the indent to restore; the carriage return
    // below still brings back -720.
    EXPECT_EQ(doc.writer.para.firstIndent, 0);
    doc.Write("third\r");
    EXPECT_EQ(doc.writer.para.firstIndent, -720);
    doc.Write("next\r");
    doc.End();
    const CStyledPage& page = doc.Composer().GetPage(0);
    ASSERT_EQ(page.lines.GetCount(), 4);
    EXPECT_EQ(page.lines[0].cells[0].rect.left, 1800);  // 720 - 720
    // Only the left indent applies after a line feed: 1800 + 720 = 2520.
    EXPECT_EQ(page.lines[1].cells[0].rect.left, 2520);
    EXPECT_EQ(page.lines[2].cells[0].rect.left, 2520);
    EXPECT_EQ(page.lines[3].cells[0].rect.left, 1800);
}

TEST(CPageWriter, PiecesWithoutAControlCharacterWaitForEndBody) {
    Composition doc;
    doc.Begin();
    // Leaves room for exactly one more line, so the pending text ends the first page and does not
    // open a second.
    doc.Write(OneLiners(53));
    doc.Write("pending ");
    doc.writer.font.style = kFontBold;
    doc.Write("bold");
    CPageComposer& composer = doc.Composer();
    EXPECT_EQ(composer.PageCount(), 0);
    // The page is still open and no feed is set to supply more text, so it cannot be made final
    // yet.
    EXPECT_EQ(doc.writer.MakePageFinal(1), false);
    doc.End();
    EXPECT_EQ(doc.writer.PageCount(), 1);
    EXPECT_TRUE(doc.writer.MakePageFinal(1));
    const CPageLine& last = composer.GetPage(0).lines.GetTail();
    EXPECT_EQ(pagetest::LineText(last), "pending bold");
    // The style changed between the two pieces, so they share one cell as two runs.
    EXPECT_EQ(last.cells[0].text.GetRuns().GetSize(), 2);
}

TEST(CPageWriter, MarginsThatLeaveNoTextAreaAreRefusedBeforeComposing) {
    struct Case {
        int left, right, top, bottom;
    };
    // The first two cases leave a width of exactly zero, since left and right add up to 12240. The
    // third leaves a negative height: 15840 - 23040 = -7200.
    const Case cases[] = {{11520, 720, 1440, 1440}, {6120, 6120, 1440, 1440}, {1800, 1800, 11520, 11520}};
    for (const Case& c : cases) {
        Composition doc;
        bxtest::ScriptedUi ui;
        doc.writer.page.leftMargin = c.left;
        doc.writer.page.rightMargin = c.right;
        doc.writer.page.topMargin = c.top;
        doc.writer.page.bottomMargin = c.bottom;
        EXPECT_THROW(doc.writer.BeginPrinting(doc.measurer, VirtualDefaultPrinter()), CUserException);
        const CString& text = ui.messages.Single().text;
        EXPECT_NE(text.find("left " + std::to_string(c.left)), CString::npos) << text;
        EXPECT_NE(text.find("bottom " + std::to_string(c.bottom)), CString::npos) << text;
        EXPECT_NE(text.find("Letter"), CString::npos) << text;
        EXPECT_NE(text.find("12240 x 15840"), CString::npos) << text;
        // No temporary file and no path may remain, so the refusal has to come before the page
        // file is opened.
        EXPECT_TRUE(pagetest::Composition::TempFiles().empty());
        EXPECT_EQ(doc.Composer().GetPath(), "");
    }
}

// A feed that writes one paragraph per Next, as the bibliography job writes
// one entry, and counts what it was asked for.
class CountingFeed : public IPageFeed {
public:
    CountingFeed(CPageWriter& writer, int paragraphs) : m_writer(writer), m_paragraphs(paragraphs) {}
    // The first call opens the document and the call after the last paragraph closes it. With no
    // paragraphs, one call does both. The counter stays put on closing, so a caller has to stop at
    // the first false or the document would be ended twice.
    bool Next() override {
        if (m_next == 0) {
            m_writer.BeginDocument();
            m_writer.para = m_writer.page.para;
            m_writer.BeginBody();
        }
        if (m_next >= m_paragraphs) {
            m_writer.EndBody();
            m_writer.EndDocument();
            return false;
        }
        ++m_next;
        // Even with a five-digit number this stays far below 72 characters, so each paragraph is
        // one line and paragraphs can be counted as lines.
        std::string text = "Paragraph " + std::to_string(m_next) + " of the long document.\r";
        m_writer.Write(text.data(), static_cast<int>(text.size()));
        return true;
    }
    int Written() const { return m_next; }

private:
    CPageWriter& m_writer;
    int m_paragraphs;
    int m_next = 0;
};

TEST(CPageWriter, ComposesOnlyThePagesThePreviewShows) {
    Composition doc;
    // Only printing is begun here, because the feed starts the document itself on its first call.
    doc.writer.BeginPrinting(doc.measurer, VirtualDefaultPrinter());
    CountingFeed feed(doc.writer, 10000);
    doc.writer.SetFeed(&feed);
    IPageSource& source = doc.writer;

    ASSERT_TRUE(source.MakePageFinal(1));
    EXPECT_LE(source.PageCount(), 2);
    // Page 1 can lose lines to a widow until page 2 is stored, with the
    // 108th paragraph.
    EXPECT_EQ(feed.Written(), 108);
    EXPECT_FALSE(source.IsComplete());
    CRecordingCanvas canvas;
    source.DrawPage(1, canvas);
    EXPECT_EQ(canvas.Items().front().text, "Paragraph 1 of the long document.");

    // Next, Previous, back to page 1: nothing is composed or read twice.
    ASSERT_TRUE(source.MakePageFinal(2));
    int afterNext = feed.Written();
    canvas.Clear();
    source.DrawPage(2, canvas);
    EXPECT_EQ(canvas.Items().front().text, "Paragraph 55 of the long document.");
    // Page 2 was drawn last, so going back to page 1 costs one read; the MakePageFinal calls
    // around it must cost none.
    int reads = doc.Composer().TEST_PageReads();
    ASSERT_TRUE(source.MakePageFinal(1));
    source.DrawPage(1, canvas);
    ASSERT_TRUE(source.MakePageFinal(2));
    ASSERT_TRUE(source.MakePageFinal(1));
    EXPECT_EQ(feed.Written(), afterNext);
    EXPECT_EQ(doc.Composer().TEST_PageReads(), reads + 1);  // page 1 again, cached after

    // The print loop: page by page until the document is complete and the
    // page is past the count.
    int printed = 0;
    for (int n = 1;; ++n) {
        bool exists = source.MakePageFinal(n);
        // Both conditions are needed: until the document is complete, the page count covers only
        // what has been composed so far, and a page past it may still come.
        if (source.IsComplete() && n > source.PageCount()) {
            EXPECT_FALSE(exists);
            break;
        }
        ASSERT_TRUE(exists) << n;
        ++printed;
    }
    EXPECT_TRUE(source.IsComplete());
    // Rounds up: 185 full pages hold 9990 paragraphs and the last 10 need one more, which makes
    // 186.
    EXPECT_EQ(printed, (10000 + 53) / 54);
    EXPECT_EQ(source.PageCount(), printed);
    // Ending the printing removes the temporary page file, which the next check relies on.
    doc.writer.EndPrinting();
    EXPECT_TRUE(pagetest::Composition::TempFiles().empty());
}

}  // namespace

// The preview over a page source: it composes only the pages it shows and
// never a page twice, Previous and Next follow the count and completeness in
// one-page and two-page mode and by key, the three zoom states scale the
// sheets, and an error is reported once and stops composing.

#include "output/ui/page_preview.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QScrollArea>
#include <QTest>

#include "output/ui/qt_text_measurer.h"
#include "tests/output/ui/counting_page_source.h"
#include "tests/support/scripted_ui.h"

namespace {

struct PagePreview : ::testing::Test {
    QtTextMeasurer measurer;
    bxtest::ScriptedMessageBox messages;
    bxtest::ScopedMessageBox messageScope{messages};

    std::unique_ptr<CPagePreviewWidget> Open(IPageSource& source) {
        auto preview = std::make_unique<CPagePreviewWidget>(source, measurer);
        preview->resize(1000, 760);
        preview->show();
        QCoreApplication::processEvents();
        return preview;
    }
    // Paints the preview as the screen would (the sheets draw their pages).
    static QPixmap Paint(CPagePreviewWidget& preview) {
        QCoreApplication::processEvents();
        return preview.grab();
    }
    // The pages drawn, a page painted again in a row counted once.
    static std::vector<int> Drawn(const CCountingPageSource& source) {
        std::vector<int> pages;
        for (int page : source.drawn) {
            if (pages.empty() || pages.back() != page) pages.push_back(page);
        }
        return pages;
    }
    static void Expect(const CPagePreviewWidget& p, int page, int shown, bool prev, bool next) {
        EXPECT_EQ(p.CurrentPage(), page);
        EXPECT_EQ(p.PagesShown(), shown);
        EXPECT_EQ(p.PreviousButton()->isEnabled(), prev) << "page " << page;
        EXPECT_EQ(p.NextButton()->isEnabled(), next) << "page " << page;
    }
};

TEST_F(PagePreview, ShowsPageOneOfALongDocumentHavingComposedTwoPages) {
    CCountingPageSource source(10000);
    auto preview = Open(source);
    Paint(*preview);
    EXPECT_LE(source.ComposedPages(), 2);
    EXPECT_EQ(Drawn(source), (std::vector<int>{1}));
    Expect(*preview, 1, 1, false, true);

    // Next, Next, Previous, back to page 1: drawn again from what was
    // composed, nothing composed twice, nothing composed past page 4.
    for (QPushButton* button : {preview->NextButton(), preview->NextButton(), preview->PreviousButton(),
                                preview->PreviousButton()}) {
        QTest::mouseClick(button, Qt::LeftButton);
        Paint(*preview);
    }
    Expect(*preview, 1, 1, false, true);
    EXPECT_EQ(Drawn(source), (std::vector<int>{1, 2, 3, 2, 1}));
    EXPECT_EQ(source.ComposedPages(), 4);
    EXPECT_FALSE(source.AnyComposedTwice());
    EXPECT_FALSE(source.IsComplete());
    EXPECT_TRUE(messages.Messages().empty());
}

TEST_F(PagePreview, PreviousAndNextFollowTheCountAndCompleteness) {
    {
        // One page (an empty document keeps its page): nowhere to go.
        CCountingPageSource source(1);
        auto preview = Open(source);
        Expect(*preview, 1, 1, false, false);
        preview->NextPage();
        Expect(*preview, 1, 1, false, false);
    }
    {
        CCountingPageSource source(2);
        auto preview = Open(source);
        Expect(*preview, 1, 1, false, true);
        preview->NextPage();
        Expect(*preview, 2, 1, true, false);
        // Asking past the end shows the last page.
        preview->GoToPage(9);
        Expect(*preview, 2, 1, true, false);
    }
    {
        // Two pages side by side: Next while a page after the second shown
        // may exist.
        CCountingPageSource source(3);
        auto preview = Open(source);
        QTest::mouseClick(preview->PagesButton(), Qt::LeftButton);
        EXPECT_TRUE(preview->TwoPages());
        Expect(*preview, 1, 2, false, true);
        preview->NextPage();
        Expect(*preview, 2, 2, true, false);
        Paint(*preview);
        EXPECT_EQ(std::vector<int>(source.drawn.end() - 2, source.drawn.end()), (std::vector<int>{2, 3}));
        // Back to one page on the last page.
        preview->SetTwoPages(false);
        preview->NextPage();
        Expect(*preview, 3, 1, true, false);
        EXPECT_FALSE(source.AnyComposedTwice());
    }
    {
        // The keys page and zoom; starting again shows page 1.
        CCountingPageSource source(5);
        auto preview = Open(source);
        QTest::keyClick(preview.get(), Qt::Key_PageDown);
        QTest::keyClick(preview.get(), Qt::Key_PageDown);
        Expect(*preview, 3, 1, true, true);
        QTest::keyClick(preview.get(), Qt::Key_PageUp);
        Expect(*preview, 2, 1, true, true);
        QTest::keyClick(preview.get(), Qt::Key_Plus);
        EXPECT_EQ(preview->ZoomState(), CPagePreviewWidget::kHalfWay);
        QTest::keyClick(preview.get(), Qt::Key_Minus);
        EXPECT_EQ(preview->ZoomState(), CPagePreviewWidget::kWholePage);
        preview->Restart();
        Expect(*preview, 1, 1, false, true);
        EXPECT_FALSE(source.AnyComposedTwice());
    }
}

TEST_F(PagePreview, ThreeZoomStatesScaleTheSheets) {
    CCountingPageSource source(40);
    auto preview = Open(source);
    preview->SetTwoPages(true);
    double lastScale = 0;
    for (int zoom : {CPagePreviewWidget::kWholePage, CPagePreviewWidget::kHalfWay, CPagePreviewWidget::kActualSize}) {
        preview->SetZoomState(zoom);
        EXPECT_EQ(preview->ZoomState(), zoom);
        EXPECT_GT(preview->Scale(), lastScale);
        lastScale = preview->Scale();
        EXPECT_EQ(preview->ZoomInButton()->isEnabled(), zoom < 2);
        EXPECT_EQ(preview->ZoomOutButton()->isEnabled(), zoom > 0);
        // The sheets grow with the zoom; the scroll area scrolls over them.
        const QWidget* sheets = preview->ScrollArea()->widget();
        const RECT paper = source.PaperRect();
        EXPECT_GE(sheets->width(), static_cast<int>(2 * paper.Width() * lastScale)) << zoom;
        EXPECT_GE(sheets->height(), static_cast<int>(paper.Height() * lastScale)) << zoom;
        Paint(*preview);
    }
    // Actual size is the screen's inch; the whole page fits the window.
    EXPECT_DOUBLE_EQ(lastScale, preview->logicalDpiX() / 1440.0);
    preview->SetZoomState(CPagePreviewWidget::kWholePage);
    const QSize area = preview->ScrollArea()->viewport()->size();
    const RECT paper = source.PaperRect();
    EXPECT_LE(paper.Height() * preview->Scale(), area.height());
    EXPECT_LE(2 * paper.Width() * preview->Scale(), area.width());
    // Zooming composes nothing.
    EXPECT_EQ(source.ComposedPages(), 3);
    preview->ZoomIn();
    preview->ZoomIn();
    preview->ZoomIn();
    EXPECT_EQ(preview->ZoomState(), CPagePreviewWidget::kActualSize);
    EXPECT_EQ(source.ComposedPages(), 3);
}

TEST_F(PagePreview, AnErrorDrawingAPageIsReportedOnceAfterThePaint) {
    CCountingPageSource source(10);
    source.failDrawPage = 2;
    auto preview = Open(source);
    Paint(*preview);
    preview->NextPage();
    preview->grab();  // the paint that fails: no message box inside it
    EXPECT_TRUE(messages.Messages().empty());
    QCoreApplication::processEvents();
    Paint(*preview);
    ASSERT_EQ(messages.Messages().size(), 1u);
    EXPECT_NE(messages.Messages()[0].text.find("bxpages"), CString::npos);
    EXPECT_FALSE(preview->NextButton()->isEnabled());
    const int calls = source.makeFinalCalls;
    preview->NextPage();
    EXPECT_EQ(source.makeFinalCalls, calls);
}

TEST_F(PagePreview, AnErrorIsReportedOnceAndStopsComposing) {
    CCountingPageSource source(10);
    source.failAtPage = 3;  // page 2 cannot be made final
    auto preview = Open(source);
    Expect(*preview, 1, 1, false, true);
    preview->NextPage();
    ASSERT_EQ(messages.Messages().size(), 1u);
    // Page 1 stays; nothing more is asked of the source.
    Expect(*preview, 1, 1, false, false);
    const int calls = source.makeFinalCalls;
    preview->NextPage();
    preview->GoToPage(5);
    Paint(*preview);
    EXPECT_EQ(source.makeFinalCalls, calls);
    EXPECT_EQ(messages.Messages().size(), 1u);
}

}  // namespace

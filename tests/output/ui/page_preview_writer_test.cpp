// The preview over the page writer, composing with the Qt measurer and fed
// one paragraph at a time as the bibliography job feeds entries: page 1 of
// 10,000 paragraphs shows having composed at most two pages, and paging on
// and back draws composed pages again without feeding or composing more.
// Screenshots of a composed bibliography: two pages in each zoom state.

#include <gtest/gtest.h>

#include <QDir>
#include <QPushButton>
#include <QTest>

#include "output/page_writer.h"
#include "output/ui/page_preview.h"
#include "output/ui/qt_text_measurer.h"
#include "tests/framework/ui/app_test_fixture.h"
#include "tests/output/ui/paragraph_feed.h"
#include "tests/support/scripted_ui.h"

namespace {

TEST(PagePreviewOverThePageWriter, TenThousandParagraphsShowPageOneFromTwoComposedPages) {
    bxtest::ScriptedMessageBox messages;
    bxtest::ScopedMessageBox messageScope(messages);
    QtTextMeasurer measurer;
    CPageWriter writer;
    writer.BeginPrinting(measurer, VirtualDefaultPrinter());
    writer.BeginDocument();
    writer.para = writer.page.para;
    writer.BeginBody();
    CParagraphFeed feed(writer, 10000);
    writer.SetFeed(&feed);

    CPagePreviewWidget preview(writer, measurer);
    preview.resize(1000, 760);
    preview.show();
    QCoreApplication::processEvents();
    const QImage first = preview.grab().toImage();
    EXPECT_EQ(preview.CurrentPage(), 1);
    EXPECT_LE(writer.PageCount(), 2);
    EXPECT_GE(writer.PageCount(), 2);  // page 1 is final once page 2 is stored
    EXPECT_FALSE(writer.IsComplete());
    const int fedForPageOne = feed.Fed();
    EXPECT_LT(fedForPageOne, 200);
    EXPECT_TRUE(preview.NextButton()->isEnabled());
    EXPECT_FALSE(preview.PreviousButton()->isEnabled());

    QTest::mouseClick(preview.NextButton(), Qt::LeftButton);
    QTest::mouseClick(preview.NextButton(), Qt::LeftButton);
    preview.grab();
    EXPECT_EQ(preview.CurrentPage(), 3);
    EXPECT_EQ(writer.PageCount(), 4);
    const int fedForPageThree = feed.Fed();

    // Back to page 1: nothing is fed or composed again, and the page read
    // back from the page file looks as it did.
    QTest::mouseClick(preview.PreviousButton(), Qt::LeftButton);
    preview.grab();
    QTest::mouseClick(preview.PreviousButton(), Qt::LeftButton);
    const QImage again = preview.grab().toImage();
    EXPECT_EQ(preview.CurrentPage(), 1);
    EXPECT_EQ(writer.PageCount(), 4);
    EXPECT_EQ(feed.Fed(), fedForPageThree);
    EXPECT_TRUE(again == first);
    EXPECT_TRUE(messages.Messages().empty());
    writer.EndPrinting();
}

// Numbered entries with a hanging indent, italic titles, bold volumes and
// superscript notes, page numbers centred in the footer.
TEST(PagePreviewOverThePageWriter, ScreenshotsOfTwoPagesInEachZoomState) {
    QtTextMeasurer measurer;
    CPageWriter writer;
    writer.page.pageNumbers = TRUE;
    writer.page.numberPosition = 1;
    writer.page.para.leftIndent = 720;
    writer.page.para.firstIndent = -720;
    writer.page.para.spaceAfter = 1;
    writer.page.para.tabCount = 2;
    writer.page.para.tabs[0] = {540, 2};
    writer.page.para.tabs[1] = {720, 0};
    writer.BeginPrinting(measurer, VirtualDefaultPrinter());
    writer.BeginDocument();
    writer.para = writer.page.para;
    writer.BeginBody();
    auto write = [&](int style, const std::string& text) {
        writer.font = CFontSpec("Times New Roman", style, 12);
        writer.Write(text.data(), static_cast<int>(text.size()));
    };
    for (int n = 1; n <= 40; ++n) {
        write(0, "\t" + std::to_string(n) + ".\t");
        write(0, "M\xfcller, J. A., Smith, B. and Jones, C. (" + std::to_string(1960 + n) + "). ");
        write(kFontItalic, "On the composition of printed references, part " + std::to_string(n));
        write(0, ". Journal of Library Studies, ");
        write(kFontBold, std::to_string(n + 10));
        write(0, ", 101-" + std::to_string(110 + n) + ".");
        write(kFontSuperscript, "a");
        write(0, "\r");
    }
    writer.EndBody();
    writer.EndDocument();

    CPagePreviewWidget preview(writer, measurer);
    preview.resize(1000, 760);
    preview.SetTwoPages(true);
    preview.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(preview.PagesShown(), 2);
    const QString folder = apptest::BuildFolder() + QStringLiteral("/screenshots");
    QDir().mkpath(folder);
    const char* const files[] = {"page_preview_whole_page.png", "page_preview_half_way.png",
                                 "page_preview_actual_size.png"};
    for (int zoom = 0; zoom < 3; ++zoom) {
        preview.SetZoomState(zoom);
        QCoreApplication::processEvents();
        const QImage shot = preview.grab().toImage();
        // Text is drawn on the sheets: dark pixels inside the window.
        int dark = 0;
        for (int y = 40; y < shot.height(); y += 2) {
            for (int x = 0; x < shot.width(); x += 2) dark += qGray(shot.pixel(x, y)) < 100 ? 1 : 0;
        }
        EXPECT_GT(dark, 100) << zoom;
        ASSERT_TRUE(shot.save(folder + "/" + files[zoom]));
    }
    writer.EndPrinting();
}

}  // namespace

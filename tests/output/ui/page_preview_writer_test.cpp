// The preview over the page writer, composing with the Qt measurer and fed
// one paragraph at a time as the bibliography job feeds entries: page 1 of
// 10,000 paragraphs shows having composed at most two pages, and paging on
// and back draws composed pages again without feeding or composing more.

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>

#include "output/page_writer.h"
#include "output/ui/page_preview.h"
#include "output/ui/qt_text_measurer.h"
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

}  // namespace

// The QPainter page canvas: twips scaled to the device with the page's
// origin where it is asked for, text at its baseline, text in a rectangle
// aligned and placed by the measurer's widths and metrics, the clip box in
// page coordinates, and the font it replaces.

#include "output/ui/qt_page_canvas.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "output/ui/qt_text_measurer.h"

namespace {

// The bounding box of the dark pixels of an image (left, top, right,
// bottom, inclusive); all -1 when there are none.
QRect Ink(const QImage& image) {
    int left = image.width(), top = image.height(), right = -1, bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (qGray(line[x]) < 128) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

struct QtCanvas : ::testing::Test {
    // Letter at 144 dots an inch: a tenth of a pixel a twip.
    QImage image{1224, 1584, QImage::Format_RGB32};
    QtTextMeasurer measurer;
    const CPageFontKey font{0, 24, "Arial"};

    template <class F>
    QRect Draw(F&& draw, QPointF origin = QPointF(0, 0)) {
        image.fill(Qt::white);
        QPainter painter(&image);
        QtPageCanvas canvas(painter, measurer, origin, 0.1, 0.1);
        canvas.SelectFont(font);
        draw(canvas);
        painter.end();
        return Ink(image);
    }
};

TEST_F(QtCanvas, TextSitsOnItsBaselineAtTheScaledPoint) {
    const QRect ink = Draw([](IPageCanvas& c) { c.DrawTextAtBaseline(1440, 2880, "HHH", 3); });
    ASSERT_FALSE(ink.isNull());
    // "H" has no descender: its ink ends on the baseline (288 px) and starts
    // a side bearing right of x (144 px).
    EXPECT_NEAR(ink.bottom(), 287, 1);
    EXPECT_NEAR(ink.left(), 144, 6);
    // As wide as measured (less the side bearings).
    const int width = measurer.MeasureText(font, "HHH", 3);
    EXPECT_NEAR(ink.width(), width * 0.1, 8);

    // The page origin moves everything by the same pixels.
    const QRect moved = Draw([](IPageCanvas& c) { c.DrawTextAtBaseline(1440, 2880, "HHH", 3); }, QPointF(50, 30));
    EXPECT_EQ(moved.translated(-50, -30), ink);
    // Nothing for no text.
    EXPECT_TRUE(Draw([](IPageCanvas& c) { c.DrawTextAtBaseline(1440, 2880, "HHH", 0); }).isNull());
}

TEST_F(QtCanvas, TextInARectangleIsAlignedAndPlacedByTheMeasurer) {
    const RECT rect{1440, 1440, 10800, 4000};
    const int width = measurer.MeasureText(font, "HHH", 3);
    const CTextMetrics metrics = measurer.GetMetrics(font);
    struct Case {
        int alignment;
        bool atBottom;
        double left;  // where the text's advance starts, in pixels
    };
    const Case cases[] = {
        {0, false, 144},
        {1, false, (1440 + (rect.Width() - width) / 2) * 0.1},
        {2, false, (10800 - width) * 0.1},
        {2, true, (10800 - width) * 0.1},
    };
    for (const Case& c : cases) {
        const QRect ink = Draw([&](IPageCanvas& canvas) { canvas.DrawTextInRect(rect, "HHH", 3, c.alignment, c.atBottom); });
        ASSERT_FALSE(ink.isNull()) << c.alignment;
        EXPECT_NEAR(ink.left(), c.left, 6) << c.alignment;
        EXPECT_LE(ink.right(), c.left + width * 0.1 + 1) << c.alignment;
        // Baseline at the top plus the ascent, or at the bottom less the
        // descent.
        const int baseline = c.atBottom ? rect.bottom - metrics.height + metrics.ascent : rect.top + metrics.ascent;
        EXPECT_NEAR(ink.bottom(), baseline * 0.1, 1.5) << c.alignment << c.atBottom;
    }
}

TEST_F(QtCanvas, TheClipBoxIsInPageCoordinates) {
    image.fill(Qt::white);
    QPainter painter(&image);
    {
        QtPageCanvas canvas(painter, measurer, QPointF(0, 0), 0.1, 0.1);
        EXPECT_EQ(canvas.GetClipBox(), (RECT{0, 0, 12240, 15840}));
    }
    {
        // A preview sheet whose page corner lies at (20, 10) pixels.
        QtPageCanvas canvas(painter, measurer, QPointF(20, 10), 0.1, 0.1);
        EXPECT_EQ(canvas.GetClipBox(), (RECT{-200, -100, 12040, 15740}));
    }
    painter.setClipRect(QRect(100, 200, 300, 400));
    {
        QtPageCanvas canvas(painter, measurer, QPointF(0, 0), 0.1, 0.1);
        EXPECT_EQ(canvas.GetClipBox(), (RECT{1000, 2000, 4000, 6000}));
        // The canvas hands the painter back as it found it.
    }
    EXPECT_TRUE(painter.transform().isIdentity());
}

TEST_F(QtCanvas, SelectFontReturnsTheFontItReplaces) {
    image.fill(Qt::white);
    QPainter painter(&image);
    QtPageCanvas canvas(painter, measurer, QPointF(0, 0), 0.1, 0.1);
    EXPECT_EQ(canvas.SelectFont(font), CPageFontKey());
    const CPageFontKey bold(1, 12, "Times New Roman");
    EXPECT_EQ(canvas.SelectFont(bold), font);
    EXPECT_EQ(canvas.SelectFont(font), bold);
    EXPECT_TRUE(painter.font().bold() == false);
    EXPECT_EQ(painter.font().pixelSize(), 480);
}

}  // namespace

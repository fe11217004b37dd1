/*
 * Draws page text with a QPainter while callers work in twips. The constructor saves the painter's
 * state and sets the transform, and the destructor restores it, so the canvas must be destroyed
 * before the painter ends. SelectFont both sets the painter's font and keeps its key, which
 * DrawTextInRect needs to place text by its measured width.
 */
#include "output/ui/qt_page_canvas.h"

#include <cmath>

#include <QPaintDevice>
#include <QPainter>

#include "framework/ui/qt_text.h"
#include "output/ui/qt_text_measurer.h"

namespace {

// A length of zero or less gives an empty string; cast to size_t, a negative one would become a
// huge count.
QString PageText(const char* text, int length) {
    return length > 0 ? ToQString(CString(text, static_cast<std::size_t>(length))) : QString();
}

}  // namespace

QtPageCanvas::QtPageCanvas(QPainter& painter, QtTextMeasurer& fonts, QPointF origin, double unitsPerTwipX,
                           double unitsPerTwipY)
    : m_painter(painter), m_fonts(fonts) {
    m_painter.save();
    // Translating before scaling keeps origin in device pixels; the other way round it would be
    // multiplied by the scale.
    m_painter.translate(origin);
    m_painter.scale(unitsPerTwipX, unitsPerTwipY);
    m_painter.setPen(Qt::black);
}

// At 600 dots an inch the scale is 600 / 1440, so 1440 twips come out as 600 pixels.
QtPageCanvas::QtPageCanvas(QPainter& painter, QtTextMeasurer& fonts, int dpiX, int dpiY)
    : QtPageCanvas(painter, fonts, QPointF(0, 0), dpiX / 1440.0, dpiY / 1440.0) {}

QtPageCanvas::~QtPageCanvas() { m_painter.restore(); }

// The key returned lets the caller put the former font back. The font's pixel size is in twips,
// and the painter's scale brings it to device size.
CPageFontKey QtPageCanvas::SelectFont(const CPageFontKey& key) {
    CPageFontKey previous = m_font;
    m_font = key;
    m_painter.setFont(m_fonts.Find(key).font);
    return previous;
}

void QtPageCanvas::DrawTextAtBaseline(int x, int y, const char* text, int length) {
    if (length <= 0) return;
    m_painter.drawText(QPointF(x, y), PageText(text, length));
}

void QtPageCanvas::DrawTextInRect(const RECT& rect, const char* text, int length, int alignment, bool atBottom) {
    if (length <= 0) return;
    // Placed by the measurer's width and metrics, as the page was measured,
    // then drawn at its baseline.
    const QtPageFont& font = m_fonts.Find(m_font);
    const int width = font.Width(text, length);
    int left = rect.left;
    // For a rect from 200 to 1200 and a text 400 wide, centring starts at 200 + (1000 - 400) / 2 =
    // 500 and right alignment at 1200 - 400 = 800. Other alignment values keep the left edge.
    if (alignment == 1) {
        left = rect.left + (rect.Width() - width) / 2;
    } else if (alignment == 2) {
        left = rect.right - width;
    }
    // This is the top of the character cell; adding the ascent gives the baseline that drawText
    // expects. With bottom 2000, height 276 and ascent 220 the baseline is 1724 + 220 = 1944.
    const int top = atBottom ? rect.bottom - font.metrics.height : rect.top;
    m_painter.drawText(QPointF(left, top + font.metrics.ascent), PageText(text, length));
}

RECT QtPageCanvas::GetClipBox() const {
    QRectF area;
    if (m_painter.hasClipping()) {
        area = m_painter.clipBoundingRect();  // in the painter's (page) coordinates
    } else {
        const QPaintDevice* device = m_painter.device();
        const QRectF deviceRect(0, 0, device->width(), device->height());
        // The inverse transform takes device pixels back to twips: 5100 pixels at 600 dots an inch
        // become 12240.
        area = m_painter.worldTransform().inverted().mapRect(deviceRect);
    }
    // Rounding outwards keeps partly covered twips inside the box: 10.2 to 99.1 becomes 10 to 100.
    return RECT{static_cast<int>(std::floor(area.left())), static_cast<int>(std::floor(area.top())),
                static_cast<int>(std::ceil(area.right())), static_cast<int>(std::ceil(area.bottom()))};
}

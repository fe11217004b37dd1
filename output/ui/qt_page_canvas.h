#pragma once
// A page canvas on a QPainter: page coordinates (twips from the printable
// area's corner) scaled to the painter's device, dpi / 1440 on a printer,
// the zoom's scale in the preview. Fonts come from the Qt measurer that
// composed the page, so text is drawn with the fonts it was measured with.
//
// The canvas saves the painter's state when made and restores it when
// destroyed; in between the painter's transform maps twips to the device.

#include <QPointF>

#include "output/page_canvas.h"

class QPainter;
class QtTextMeasurer;

class QtPageCanvas : public IPageCanvas {
public:
    // Page point (0, 0) lands on origin (device pixels); one twip is
    // unitsPerTwipX x unitsPerTwipY device pixels.
    QtPageCanvas(QPainter& painter, QtTextMeasurer& fonts, QPointF origin, double unitsPerTwipX,
                 double unitsPerTwipY);
    // A printer's canvas: origin at the printable area's corner, scaled
    // dpi / 1440.
    QtPageCanvas(QPainter& painter, QtTextMeasurer& fonts, int dpiX, int dpiY);
    ~QtPageCanvas() override;
    QtPageCanvas(const QtPageCanvas&) = delete;
    QtPageCanvas& operator=(const QtPageCanvas&) = delete;

    CPageFontKey SelectFont(const CPageFontKey& key) override;
    void DrawTextAtBaseline(int x, int y, const char* text, int length) override;
    void DrawTextInRect(const RECT& rect, const char* text, int length, int alignment, bool atBottom) override;
    // The painter's clip (or its whole device) in page coordinates.
    RECT GetClipBox() const override;

private:
    QPainter& m_painter;
    QtTextMeasurer& m_fonts;
    CPageFontKey m_font;
};

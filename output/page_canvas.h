#pragma once
// The surface pages are drawn on, in twips (1440 to the inch) from the top
// left corner of the printable area, y growing downwards. A printer or
// preview canvas (output/ui) scales twips to its device (dpi / 1440); the
// recording canvas below keeps what was drawn, for tests and bxdb.
//
// Text is Windows-1252 bytes; the canvas converts it for its device.

#include <vector>

#include "output/page_rect.h"
#include "output/text_measurer.h"
#include "platform/core/types.h"

class IPageCanvas {
public:
    virtual ~IPageCanvas() = default;
    // Makes the font of key the one following text is drawn with; returns
    // the font it replaces (a default key before the first call).
    virtual CPageFontKey SelectFont(const CPageFontKey& key) = 0;
    // Draws length bytes of text in the selected font with its left end at
    // x and its baseline at y.
    virtual void DrawTextAtBaseline(int x, int y, const char* text, int length) = 0;
    // Draws length bytes of text as one line (no prefix characters, no wrap)
    // inside rect: aligned left, centred or right for alignment 0, 1 or 2;
    // its top on the rectangle's top, or its bottom on the rectangle's
    // bottom when atBottom.
    virtual void DrawTextInRect(const RECT& rect, const char* text, int length, int alignment,
                                bool atBottom) = 0;
    // The part of the surface that drawing can change; lines outside it
    // need not be drawn.
    virtual RECT GetClipBox() const = 0;
};

// One thing a CRecordingCanvas was asked to draw.
struct CCanvasItem {
    enum Kind { kText, kTextInRect };
    Kind kind = kText;
    CPageFontKey font;  // selected when it was drawn
    CString text;
    // kText: the left end and baseline. kTextInRect: the rectangle, the
    // alignment and the vertical side; placed is where the text lands when
    // the canvas has a measurer (its width measured, its height that of the
    // font's metrics), else the rectangle.
    int x = 0;
    int y = 0;
    RECT rect;
    int alignment = 0;
    bool atBottom = false;
    RECT placed;
};

// Records every text drawn, in order. The clip box is the whole plane until
// SetClipBox.
class CRecordingCanvas : public IPageCanvas {
public:
    // measurer (optional, kept by the caller) places text drawn in a
    // rectangle.
    explicit CRecordingCanvas(ITextMeasurer* measurer = nullptr) : m_measurer(measurer) {}

    CPageFontKey SelectFont(const CPageFontKey& key) override;
    void DrawTextAtBaseline(int x, int y, const char* text, int length) override;
    void DrawTextInRect(const RECT& rect, const char* text, int length, int alignment,
                        bool atBottom) override;
    RECT GetClipBox() const override { return m_clip; }

    void SetClipBox(const RECT& clip) { m_clip = clip; }
    const std::vector<CCanvasItem>& Items() const { return m_items; }
    void Clear() { m_items.clear(); }
    const CPageFontKey& CurrentFont() const { return m_font; }

private:
    ITextMeasurer* m_measurer;
    CPageFontKey m_font;
    RECT m_clip{-(1 << 30), -(1 << 30), 1 << 30, 1 << 30};
    std::vector<CCanvasItem> m_items;
};

/*
 * Records drawing calls instead of painting them. SelectFont sets the font that later items carry,
 * and each draw call appends one item in calling order. With a measurer, text drawn in a rectangle
 * also gets the place it would cover.
 */
#include "output/page_canvas.h"

CPageFontKey CRecordingCanvas::SelectFont(const CPageFontKey& key) {
    CPageFontKey previous = m_font;
    m_font = key;
    return previous;
}

namespace {

CCanvasItem MakeItem(CCanvasItem::Kind kind, const CPageFontKey& font, const char* text, int length) {
    CCanvasItem item;
    item.kind = kind;
    item.font = font;
    // A negative length is recorded as empty text.
    item.text.assign(text, length > 0 ? static_cast<std::size_t>(length) : 0);
    return item;
}

}  // namespace

void CRecordingCanvas::DrawTextAtBaseline(int x, int y, const char* text, int length) {
    CCanvasItem item = MakeItem(CCanvasItem::kText, m_font, text, length);
    item.x = x;
    item.y = y;
    m_items.push_back(std::move(item));
}

void CRecordingCanvas::DrawTextInRect(const RECT& rect, const char* text, int length, int alignment,
                                      bool atBottom) {
    CCanvasItem item = MakeItem(CCanvasItem::kTextInRect, m_font, text, length);
    item.rect = rect;
    item.alignment = alignment;
    item.atBottom = atBottom;
    // Stands when there is no measurer to work out a closer place.
    item.placed = rect;
    if (m_measurer != nullptr) {
        int width = m_measurer->MeasureText(m_font, text, length);
        int height = m_measurer->GetMetrics(m_font).height;
        int left = rect.left;
        if (alignment == 1) {
            // In a rectangle from 1000 to 4000, a text 600 wide starts at 2200. A text wider than
            // the rectangle sticks out on both sides.
            left = rect.left + (rect.Width() - width) / 2;
        } else if (alignment == 2) {
            left = rect.right - width;
        }
        int top = atBottom ? rect.bottom - height : rect.top;
        item.placed = RECT{left, top, left + width, top + height};
    }
    m_items.push_back(std::move(item));
}

/*
 * Lays text out line by line and keeps the finished lines of one page. LayoutText and
 * FinishOpenLine both end in AfterLineStep, which takes the position and state over from the line;
 * that state decides whether the next call starts a line or goes on with the open one. Draw and
 * Serialize then work on the result.
 */
#include "output/styled_page.h"

#include <cstdint>

#include "platform/core/archive.h"

IMPLEMENT_SERIAL(CStyledPage, CObject, 1)

void CStyledPage::Empty() { *this = CStyledPage(); }

void CStyledPage::Reset(const RECT& area, int nextState) {
    Empty();
    rect = area;
    x = area.left;
    y = area.top;
    state = nextState;
}

int CStyledPage::LayoutText(CStyledString& text, const CParaFormat& para, CPageFontList& fonts) {
    if (state == 1 || state == 2) {
        // From x 1800 with leftIndent 720 and firstIndent -360, a paragraph's first line starts at
        // 2160 and its later lines at 2520.
        if (para.alignment == 0) x += para.leftIndent + (state == 2 ? para.firstIndent : 0);
        line.Start(POINT{x, y}, POINT{rect.right, rect.bottom}, para, state);
    }
    int result = line.LayoutText(text, para, state, rect, fonts);
    return AfterLineStep(result, line.endKind);
}

int CStyledPage::FinishOpenLine(const CParaFormat& para) {
    if ((state != 0 && state != 3) || (!line.HasCells() && line.cell.text.IsEmpty())) return kLayoutOpen;
    int result = line.Finish(para, rect, 2);
    // Passing 2 makes the next text open a new paragraph.
    return AfterLineStep(result, 2);
}

// The state is taken from how the line ended before a line that did not fit
// is moved to lastLine (which empties it).
int CStyledPage::AfterLineStep(int result, int endKind) {
    x = line.x;
    y = line.y;
    if (result == kLayoutPageFull && line.overflow) {
        lastLine = line;
        line.Empty();
    } else {
        lastLine.Empty();
    }
    state = endKind;
    // On a full page only a line that still has cells is added, so one just moved to lastLine
    // stays off this page.
    if ((state == 1 || state == 2) && (result != kLayoutPageFull || line.HasCells())) lines.AddTail(line);
    return result;
}

void CStyledPage::Draw(IPageCanvas& canvas, CPageFontList& fonts) const {
    RECT clip = canvas.GetClipBox();
    // A line still open is not in the list and is not drawn.
    for (const CPageLine& l : lines) {
        if (RectsIntersect(l.rect, clip)) l.Draw(canvas, fonts);
    }
}

void CStyledPage::Serialize(CArchive& ar) {
    lines.Serialize(ar);
    SerializeRect(ar, rect);
    if (ar.IsStoring()) {
        ar << static_cast<std::int32_t>(x) << static_cast<std::int32_t>(y) << static_cast<std::int32_t>(state);
    } else {
        std::int32_t vx = 0, vy = 0, vs = 0;
        ar >> vx >> vy >> vs;
        x = vx;
        y = vy;
        state = vs;
        // A line left from before loading must not open the next page.
        lastLine.Empty();
    }
    line.Serialize(ar);
}

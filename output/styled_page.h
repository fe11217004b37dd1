#pragma once
// CStyledPage: one composed page, its lines in twips, and the form in which
// pages are kept in the temporary page file.
//
// The temporary page file holds the stored pages one after another with no
// header and no padding; their start offsets exist only in the composer's
// memory, and the file is removed when the composition ends, so nothing
// outside one print or preview run ever reads it. All integers are 32-bit
// little-endian.
//
//   page:  lines      32-bit count, then each line
//          rect       left, top, right, bottom (the text area)
//          x, y       where the next line starts
//          state      how the next text continues (see below)
//          line       the page's current line
//   line:  kind, endKind, cells (32-bit count, then each cell), x, y,
//          rightLimit, bottomLimit, the current cell, rect (4 integers),
//          baseline, maxLeading, extraSpace, tabCount (0..20), 20 tab
//          positions, 20 tab types
//   cell:  rect (4 integers), baseline, alignment, the text in the styled
//          string form (storage/value/styled_string.cpp)
//
// Example: an empty page over the text area (1800, 1440, 10440, 14400)
// begins 00 00 00 00 (no lines), 08 07 00 00, A0 05 00 00, C8 28 00 00,
// 40 38 00 00 (the rect), then x 1800 and y 1440 and state 2.
//
// lastLine is not stored. Counts are checked against the bytes left before
// anything is allocated; a damaged page is CArchiveException.
//
// State: 0 the next text goes on on the current line, 1 on a new line of the
// same paragraph, 2 on the first line of a new paragraph, 3 after a tab.

#include "output/page_line.h"

class CStyledPage : public CObject {
    DECLARE_SERIAL(CStyledPage)
public:
    CStyledPage() = default;
    CStyledPage(const CStyledPage&) = default;
    CStyledPage& operator=(const CStyledPage&) = default;

    // Back to the state of construction.
    void Empty();
    // Emptied; rect the text area, x and y its left and top, and state.
    void Reset(const RECT& area, int nextState);

    // One step of layout: starts a line when the state is 1 or 2 (x moved
    // by the indents of a left-aligned paragraph), lays text out on it and
    // adds it to the page when it ended. A line that did not fit goes to
    // lastLine. Returns the layout result (page_line.h).
    int LayoutText(CStyledString& text, const CParaFormat& para, CPageFontList& fonts);
    // Ends an open line (state 0 or 3 with text on it) as a paragraph end,
    // as LayoutText ends one; returns the result, or kLayoutOpen when no
    // line was open.
    int FinishOpenLine(const CParaFormat& para);
    // Draws each line whose rect meets the canvas's clip box.
    void Draw(IPageCanvas& canvas, CPageFontList& fonts) const;

    void Serialize(CArchive& ar) override;

    CPageLineList lines;
    RECT rect;
    int x = -1, y = -1;
    int state = 2;
    CPageLine line;
    CPageLine lastLine;  // did not fit (overflow); opens the next page

private:
    int AfterLineStep(int result, int endKind);
};

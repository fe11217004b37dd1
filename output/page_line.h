#pragma once
// CPageLine: one composed line of a page, made of CPageCells (page_cell.h),
// and CPageLineList, the lines of a page.
//
// A line is filled by LayoutText, one piece of styled text at a time, and
// ended by Finish. Text wraps at spaces and slashes: a space where the line
// breaks is dropped, a slash stays at the end of the line; a word longer
// than the line is cut after the last character that fits. Tab stops come
// from the paragraph, then a stop at the left indent (the hanging indent of a
// reference list), then every 720 twips; right stops put the text before the
// TAB against the stop, centred and decimal stops act as left ones. The line
// is as high as its tallest full-size font; the paragraph's line spacing or,
// at its end, its space after is added below it.
//
// Layout results (LayoutText, Finish, and CStyledPage::LayoutText):
//   0 the text is used up and the line is still open
//   1 the line was broken (wrap or LF); text may remain
//   2 the paragraph ended (CR)
//   3 the text ended with a TAB; the next text goes on after the tab
//   4 the page is full; the line may or may not have fitted (overflow)
//
// The archive form of a line is part of the temporary page file
// (styled_page.h).

#include <deque>

#include "output/font_spec.h"
#include "output/page_cell.h"

enum : int {
    kLayoutOpen = 0,
    kLayoutBroken = 1,
    kLayoutParagraphEnd = 2,
    kLayoutTab = 3,
    kLayoutPageFull = 4,
};

class CPageLine : public CObject {
    DECLARE_SERIAL(CPageLine)
public:
    static constexpr int kMaxTabs = 20;

    CPageLine() = default;
    // Copies every field but overflow, activeTab and tabStartX (which take
    // their values at construction).
    CPageLine(const CPageLine& other);
    CPageLine& operator=(const CPageLine& other);

    // Back to the state of construction.
    void Empty();
    // Starts the line at start with limit {right, bottom}: no cells, x and y
    // at start, kind = state when it is 1 or 2, the right limit less the
    // paragraph's right indent, an empty cell at start.
    void Start(POINT start, POINT limit, const CParaFormat& para, int state);
    // Lays text out on the line until it is used up, the line ends or a tab
    // is met; text becomes what remains of it. area is the text area (its
    // left and right are L and R of the tab stops and the alignment).
    int LayoutText(CStyledString& text, const CParaFormat& para, int state, const RECT& area,
                   CPageFontList& fonts);
    // Ends the line (alignment, spacing, the next line's start); returns
    // endKind, or 4 when the next line would start at or below the area's
    // bottom.
    int Finish(const CParaFormat& para, const RECT& area, int endKind);
    // Draws the finished cells in order.
    void Draw(IPageCanvas& canvas, CPageFontList& fonts) const;
    // Moves the line down by dy: its rect and baseline and every cell's
    // top, bottom and baseline (not x, y or the current cell).
    void OffsetY(int dy);
    bool HasCells() const { return !cells.IsEmpty(); }
    int Height() const { return rect.bottom - rect.top; }

    // kind, endKind, the cells, x, y, rightLimit, bottomLimit, the current
    // cell, rect, baseline, maxLeading, extraSpace, tabCount, 20 positions,
    // 20 types (overflow, activeTab and tabStartX are not stored).
    void Serialize(CArchive& ar) override;

    int kind = 2;     // 2 first line of a paragraph, 1 a later one
    int endKind = 0;  // 0 open, 1 broken, 2 paragraph end, 3 at a TAB
    CPageCellList cells;
    int x = -1, y = -1;  // where the next text starts
    int rightLimit = -1, bottomLimit = -1;
    CPageCell cell;   // the cell being filled
    RECT rect;        // the line's extent
    int baseline = 0;
    int maxLeading = 0;
    int extraSpace = 0;  // added below the line
    int tabCount = 0;
    int tabPositions[kMaxTabs] = {};  // absolute x
    int tabTypes[kMaxTabs] = {};      // 0 left, 1 centred, 2 right, 3 decimal
    BOOL overflow = FALSE;  // some text reaches below bottomLimit
    int activeTab = -1;     // the stop the current cell started at
    int tabStartX = 0;      // x where that tab was entered

private:
    void SetTabStops(const CParaFormat& para, int left, int right);
    void StartCell(int alignment);
    void AppendToCell(const CStyledString& piece, int width, int height);
    // Appends the chunk text[pos, trimmed) whole; its last character
    // (text[chunkEnd - 1]) decides how the line goes on. Returns the layout
    // result, or -1 when the line stays open for the next chunk.
    int PlaceChunk(CStyledString& text, int pos, int trimmed, int chunkEnd, int width, int height,
                   const CParaFormat& para, const RECT& area);
};

// The texts of the line's cells joined by '|' (bxdb and tests show lines so).
CString JoinedCellTexts(const CPageLine& line);

// The lines of a page, top to bottom, held by value.
class CPageLineList {
public:
    int GetCount() const { return static_cast<int>(m_lines.size()); }
    bool IsEmpty() const { return m_lines.empty(); }
    void AddTail(const CPageLine& line) { m_lines.push_back(line); }
    void AddHead(const CPageLine& line) { m_lines.push_front(line); }
    void RemoveTail() { m_lines.pop_back(); }
    void RemoveAll() { m_lines.clear(); }
    CPageLine& GetHead() { return m_lines.front(); }
    const CPageLine& GetHead() const { return m_lines.front(); }
    CPageLine& GetTail() { return m_lines.back(); }
    const CPageLine& GetTail() const { return m_lines.back(); }
    CPageLine& operator[](int i) { return m_lines[static_cast<std::size_t>(i)]; }
    const CPageLine& operator[](int i) const { return m_lines[static_cast<std::size_t>(i)]; }
    std::deque<CPageLine>::iterator begin() { return m_lines.begin(); }
    std::deque<CPageLine>::iterator end() { return m_lines.end(); }
    std::deque<CPageLine>::const_iterator begin() const { return m_lines.begin(); }
    std::deque<CPageLine>::const_iterator end() const { return m_lines.end(); }

    // Sum of the lines' heights and their extra space.
    int TotalHeight() const;
    // The top of the first line (0 for an empty list).
    int TopOfFirst() const { return m_lines.empty() ? 0 : m_lines.front().rect.top; }
    // Every line down by dy (CPageLine::OffsetY).
    void OffsetY(int dy);
    // other's lines, in their order, in front of this list's.
    void InsertHead(const CPageLineList& other);
    // Moves the last n lines (all when n is larger) to the front of other,
    // in their order.
    void MoveTailTo(int n, CPageLineList& other);

    // A 32-bit count, then each line.
    void Serialize(CArchive& ar);

private:
    std::deque<CPageLine> m_lines;
};

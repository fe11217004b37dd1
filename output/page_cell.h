#pragma once
// CPageCell: a stretch of styled text of one composed line, between tab
// stops, with its rectangle and baseline; CPageCellList, the cells of a line;
// CPageFont and CPageFontList, the fonts measuring and drawing share.
//
// All coordinates are twips of the page (page_rect.h), y growing downwards.
// The archive form of a cell is part of the temporary page file
// (styled_page.h describes it whole).

#include <deque>
#include <vector>

#include "output/page_canvas.h"
#include "output/page_rect.h"
#include "output/text_measurer.h"
#include "platform/core/object.h"
#include "storage/value/styled_string.h"

class CArchive;

// One font of the composer's list: its key and its metrics, measured once.
struct CPageFont {
    CPageFontKey key;
    CTextMetrics metrics;
};

// The fonts a composition has used, one entry per key (the measurer
// substitutes a face it does not have, so every key gives a font). Widths
// are asked of the measurer, which caches them as it likes.
class CPageFontList {
public:
    CPageFontList() = default;
    explicit CPageFontList(ITextMeasurer* measurer) : m_measurer(measurer) {}

    void SetMeasurer(ITextMeasurer* measurer) { m_measurer = measurer; }
    ITextMeasurer* GetMeasurer() const { return m_measurer; }

    // The font of key, created (its metrics measured) and appended when the
    // list does not hold it yet. The reference stays valid until RemoveAll.
    const CPageFont& Lookup(const CPageFontKey& key);
    // The advance of text in the font of key.
    int Measure(const CPageFontKey& key, const char* text, int length);
    int GetCount() const { return static_cast<int>(m_fonts.size()); }
    // Deletes the fonts.
    void RemoveAll() { m_fonts.clear(); }

private:
    ITextMeasurer* m_measurer = nullptr;
    std::deque<CPageFont> m_fonts;  // references stay valid as fonts are added
    int m_last = -1;  // index of the font found last
};

class CPageCell : public CObject {
    DECLARE_SERIAL(CPageCell)
public:
    CPageCell() = default;
    CPageCell(const CPageCell&) = default;
    CPageCell& operator=(const CPageCell&) = default;

    // rect (left, top, right, bottom), baseline, alignment, then the text in
    // the styled-string form; all integers 32-bit little-endian.
    void Serialize(CArchive& ar) override;
    // Draws the runs left to right from the cell's left at the baseline;
    // superscript is raised by a third of the cell's height, subscript
    // lowered by a sixth. An error drawing one run is dropped and the next
    // run is drawn.
    void Draw(IPageCanvas& canvas, CPageFontList& fonts) const;

    RECT rect;          // empty at construction
    int baseline = 0;   // y of the text's baseline
    int alignment = 0;  // 0 left, 1 centred, 2 right, 3 justified (as left)
    CStyledString text;
};

// The cells of a line, left to right, held by value.
class CPageCellList {
public:
    int GetCount() const { return static_cast<int>(m_cells.size()); }
    bool IsEmpty() const { return m_cells.empty(); }
    void AddTail(const CPageCell& cell) { m_cells.push_back(cell); }
    void RemoveAll() { m_cells.clear(); }
    CPageCell& operator[](int i) { return m_cells[static_cast<std::size_t>(i)]; }
    const CPageCell& operator[](int i) const { return m_cells[static_cast<std::size_t>(i)]; }
    std::vector<CPageCell>::iterator begin() { return m_cells.begin(); }
    std::vector<CPageCell>::iterator end() { return m_cells.end(); }
    std::vector<CPageCell>::const_iterator begin() const { return m_cells.begin(); }
    std::vector<CPageCell>::const_iterator end() const { return m_cells.end(); }

    // A 32-bit count, then each cell. Loading checks the count against the
    // bytes left in the file.
    void Serialize(CArchive& ar);

private:
    std::vector<CPageCell> m_cells;
};

// Reads a 32-bit count of items stored in at least minBytesEach bytes each,
// throwing CArchiveException endOfFile when the count is negative or the
// file has fewer bytes left than the count needs.
int ReadCheckedCount(CArchive& ar, int minBytesEach);
// A rectangle as four 32-bit integers: left, top, right, bottom.
void SerializeRect(CArchive& ar, RECT& rect);

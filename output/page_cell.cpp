/*
 * Stores, loads and draws the text cells of a page. Drawing goes through a cell's style runs from
 * left to right: each run selects its font on the canvas, is measured through the font list, and
 * moves x on for the next. Loading reads fields in the same order as storing writes them, so both
 * branches must change together. Counts read from an archive pass through ReadCheckedCount before
 * memory is sized by them.
 */
#include "output/page_cell.h"

#include <cstdint>

#include "platform/core/archive.h"
#include "platform/core/exceptions.h"

IMPLEMENT_SERIAL(CPageCell, CObject, 1)

const CPageFont& CPageFontList::Lookup(const CPageFontKey& key) {
    // The entry found last is tried before the search; a negative m_last means there is none yet.
    if (m_last >= 0 && m_fonts[static_cast<std::size_t>(m_last)].key == key) {
        return m_fonts[static_cast<std::size_t>(m_last)];
    }
    for (std::size_t i = 0; i < m_fonts.size(); ++i) {
        if (m_fonts[i].key == key) {
            m_last = static_cast<int>(i);
            return m_fonts[i];
        }
    }
    CPageFont font;
    font.key = key;
    // Without a measurer the entry is still added, with its metrics left as constructed.
    if (m_measurer != nullptr) font.metrics = m_measurer->GetMetrics(key);
    m_fonts.push_back(font);
    m_last = static_cast<int>(m_fonts.size()) - 1;
    return m_fonts.back();
}

int CPageFontList::Measure(const CPageFontKey& key, const char* text, int length) {
    if (m_measurer == nullptr || length <= 0) return 0;
    return m_measurer->MeasureText(key, text, length);
}

int ReadCheckedCount(CArchive& ar, int minBytesEach) {
    std::int32_t count = 0;
    ar >> count;
    if (count < 0) CArchiveException::Throw(CArchiveException::endOfFile, ar.GetFileName());
    // Multiplied in 64 bits: 200,000,000 entries of 24 bytes make 4,800,000,000, which would wrap
    // in 32.
    ar.EnsureAvailable(static_cast<std::uint64_t>(count) * static_cast<std::uint64_t>(minBytesEach));
    return count;
}

void SerializeRect(CArchive& ar, RECT& rect) {
    if (ar.IsStoring()) {
        ar << static_cast<std::int32_t>(rect.left) << static_cast<std::int32_t>(rect.top)
           << static_cast<std::int32_t>(rect.right) << static_cast<std::int32_t>(rect.bottom);
    } else {
        // Read as 32-bit values, the width they are stored in, whatever type the rectangle's
        // fields have.
        std::int32_t v[4];
        ar >> v[0] >> v[1] >> v[2] >> v[3];
        rect = RECT{v[0], v[1], v[2], v[3]};
    }
}

void CPageCell::Serialize(CArchive& ar) {
    SerializeRect(ar, rect);
    if (ar.IsStoring()) {
        ar << static_cast<std::int32_t>(baseline) << static_cast<std::int32_t>(alignment);
        WriteStyledString(ar, text);
    } else {
        std::int32_t b = 0, a = 0;
        ar >> b >> a;
        baseline = b;
        alignment = a;
        ReadStyledString(ar, text);
    }
}

void CPageCell::Draw(IPageCanvas& canvas, CPageFontList& fonts) const {
    const CString& chars = text.GetText();
    const CStyleRunArray& runs = text.GetRuns();
    int x = rect.left;
    int start = 0;
    const int height = rect.bottom - rect.top;
    for (int i = 0; i < runs.GetSize(); ++i) {
        const CStyleRun& run = runs[i];
        int length = run.length;
        if (length <= 0) continue;
        // Run lengths may add up to more than the text holds. With 10 characters and runs of 6 and
        // 8, the second is cut to 4 and a third ends the loop.
        if (start + length > static_cast<int>(chars.size())) length = static_cast<int>(chars.size()) - start;
        if (length <= 0) break;
        const char* piece = chars.data() + start;
        // Moved on before the drawing, so that a run that fails does not make the next one draw
        // its characters.
        start += length;
        try {
            CPageFontKey key(run);
            CPageFontKey previous = canvas.SelectFont(key);
            int width = fonts.Measure(key, piece, length);
            int y = baseline;
            if ((run.flags & kStyleSuperscript) != 0) {
                // y grows downwards, so a superscript is raised by subtracting. In a cell 240 high
                // it sits 80 above the baseline, and a subscript 40 below.
                y = baseline - height / 3;
            } else if ((run.flags & kStyleSubscript) != 0) {
                y = baseline + height / 6;
            }
            canvas.DrawTextAtBaseline(x, y, piece, length);
            x += width;
            canvas.SelectFont(previous);
        } catch (const CException&) {
            // This run is not drawn; the next one is.
        }
    }
}

void CPageCellList::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        ar << static_cast<std::int32_t>(m_cells.size());
        for (CPageCell& cell : m_cells) cell.Serialize(ar);
    } else {
        // A cell takes at least 16 + 8 bytes and its text's length.
        int count = ReadCheckedCount(ar, 24);
        m_cells.assign(static_cast<std::size_t>(count), CPageCell());
        for (CPageCell& cell : m_cells) cell.Serialize(ar);
    }
}

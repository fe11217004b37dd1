#include "output/page_line.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/core/archive.h"
#include "platform/core/exceptions.h"

IMPLEMENT_SERIAL(CPageLine, CObject, 1)

namespace {

bool IsControl(char c) { return c == '\t' || c == '\n' || c == '\f' || c == '\r'; }
bool IsBreak(char c) { return c == ' ' || c == '/'; }
bool EndsChunk(char c) { return IsControl(c) || IsBreak(c); }

// The runs of text over [start, end), as (key, start, length) steps.
template <class F>
void ForEachRunPiece(const CStyledString& text, int start, int end, F&& f) {
    const CStyleRunArray& runs = text.GetRuns();
    int runStart = 0;
    for (int i = 0; i < runs.GetSize() && runStart < end; ++i) {
        int runEnd = runStart + std::max(0, runs[i].length);
        int from = std::max(start, runStart);
        int to = std::min(end, runEnd);
        if (from < to) f(runs[i], from, to - from);
        runStart = runEnd;
    }
}

// The advance of text's characters [start, end), each run in its own font.
int MeasureRange(const CStyledString& text, int start, int end, CPageFontList& fonts) {
    int width = 0;
    const char* chars = text.GetText().data();
    ForEachRunPiece(text, start, end, [&](const CStyleRun& run, int from, int length) {
        width += fonts.Measure(CPageFontKey(run), chars + from, length);
    });
    return width;
}

// The tallest of the fonts (their own sizes) over [start, end).
int MeasureHeight(const CStyledString& text, int start, int end, CPageFontList& fonts) {
    int height = 0;
    ForEachRunPiece(text, start, end, [&](const CStyleRun& run, int, int) {
        height = std::max(height, fonts.Lookup(CPageFontKey(run)).metrics.height);
    });
    return height;
}

int FloorDiv(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

}  // namespace

CPageLine::CPageLine(const CPageLine& other) : CObject(other) { *this = other; }

CPageLine& CPageLine::operator=(const CPageLine& other) {
    if (this == &other) return *this;
    kind = other.kind;
    endKind = other.endKind;
    cells = other.cells;
    x = other.x;
    y = other.y;
    rightLimit = other.rightLimit;
    bottomLimit = other.bottomLimit;
    cell = other.cell;
    rect = other.rect;
    baseline = other.baseline;
    maxLeading = other.maxLeading;
    extraSpace = other.extraSpace;
    tabCount = other.tabCount;
    std::copy(other.tabPositions, other.tabPositions + kMaxTabs, tabPositions);
    std::copy(other.tabTypes, other.tabTypes + kMaxTabs, tabTypes);
    overflow = FALSE;
    activeTab = -1;
    tabStartX = 0;
    return *this;
}

void CPageLine::Empty() { *this = CPageLine(); }

void CPageLine::Start(POINT start, POINT limit, const CParaFormat& para, int state) {
    cells.RemoveAll();
    overflow = FALSE;
    x = start.x;
    y = start.y;
    if (state == 1 || state == 2) kind = state;
    // Open until it ends: text that leaves it open (no control character
    // at its end) makes the page's state 0, so the next text, or EndBody,
    // goes on on this line.
    endKind = 0;
    rightLimit = limit.x - para.rightIndent;
    bottomLimit = limit.y;
    StartCell(0);
    rect = RECT{x, y, x, y};
    baseline = y;
    maxLeading = 0;
    extraSpace = 0;
    activeTab = -1;
    tabStartX = 0;
}

void CPageLine::StartCell(int alignment) {
    cell = CPageCell();
    cell.rect = RECT{x, y, x, y};
    cell.baseline = y;
    cell.alignment = alignment;
}

void CPageLine::SetTabStops(const CParaFormat& para, int left, int right) {
    tabCount = 0;
    int given = std::clamp(para.tabCount, 0, kMaxTabs);
    for (int i = 0; i < given; ++i) {
        tabPositions[tabCount] = left + para.tabs[static_cast<std::size_t>(i)].position;
        tabTypes[tabCount] = para.tabs[static_cast<std::size_t>(i)].type;
        ++tabCount;
    }
    if (para.leftIndent > 0 && tabCount < kMaxTabs &&
        (tabCount == 0 || tabPositions[tabCount - 1] < left + para.leftIndent)) {
        tabPositions[tabCount] = left + para.leftIndent;
        tabTypes[tabCount] = 0;
        ++tabCount;
    }
    int stop = tabCount == 0 ? 720 : (FloorDiv(tabPositions[tabCount - 1] - left, 720) + 1) * 720;
    for (; left + stop <= right && tabCount < kMaxTabs; stop += 720) {
        tabPositions[tabCount] = left + stop;
        tabTypes[tabCount] = 0;
        ++tabCount;
    }
}

void CPageLine::AppendToCell(const CStyledString& piece, int width, int height) {
    cell.text += piece;
    cell.rect.right += width;
    cell.rect.bottom = std::max(cell.rect.bottom, cell.rect.top + height);
}

int CPageLine::LayoutText(CStyledString& text, const CParaFormat& para, int state, const RECT& area,
                          CPageFontList& fonts) {
    if (state == 1 || state == 2) {
        SetTabStops(para, area.left, area.right);
        cell.rect.left = x;
        cell.rect.right = std::max(cell.rect.right, x);
        cell.rect.top = y;
        cell.baseline = y;
        cell.alignment = para.alignment;
    } else if (state == 3) {
        activeTab = -1;
        for (int i = 0; i < tabCount; ++i) {
            if (tabPositions[i] > x) {
                activeTab = i;
                break;
            }
        }
        tabStartX = x;
        if (activeTab >= 0 && tabTypes[activeTab] != 2) x = tabPositions[activeTab];
        cell.rect.left = cell.rect.right = x;
        cell.alignment = para.alignment;
    }

    const CString& chars = text.GetText();
    const CStyleRunArray& runs = text.GetRuns();
    const int length = text.GetLength();
    int pos = 0;      // start of the next chunk
    int runIndex = 0;  // the first run not yet taken
    int runStart = 0;
    while (true) {
        // The chunk: whole runs up to the first that ends with a break or
        // control character.
        int chunkEnd = pos;
        int chunkHeight = 0;
        while (runIndex < runs.GetSize() && runStart < length) {
            const CStyleRun& run = runs[runIndex];
            int runEnd = std::min(length, runStart + std::max(0, run.length));
            ++runIndex;
            if (runEnd <= runStart) continue;
            runStart = runEnd;
            chunkEnd = runEnd;
            const CTextMetrics& metrics = fonts.Lookup(CPageFontKey(run).FullSize()).metrics;
            if (y + metrics.height > bottomLimit) overflow = TRUE;
            if (baseline - rect.top < metrics.ascent) {
                baseline = rect.top + metrics.ascent;
                rect.bottom = std::max(rect.bottom, rect.top + metrics.height);
                cell.baseline = baseline;
                cell.rect.bottom = std::max(cell.rect.bottom, rect.bottom);
            }
            maxLeading = std::max(maxLeading, metrics.externalLeading);
            if (EndsChunk(chars[static_cast<std::size_t>(runEnd - 1)])) break;
        }
        if (chunkEnd <= pos) {
            text.Empty();
            return kLayoutOpen;
        }
        // Trailing control characters, and the spaces before them, are
        // not measured or kept.
        int trimmed = chunkEnd;
        while (trimmed > pos && IsControl(chars[static_cast<std::size_t>(trimmed - 1)])) --trimmed;
        if (trimmed < chunkEnd) {
            while (trimmed > pos && chars[static_cast<std::size_t>(trimmed - 1)] == ' ') --trimmed;
        }
        int width = MeasureRange(text, pos, trimmed, fonts);
        chunkHeight = MeasureHeight(text, pos, trimmed, fonts);
        bool lineEmpty = cells.IsEmpty() && cell.text.IsEmpty();
        if (x + width <= rightLimit) {
            int result = PlaceChunk(text, pos, trimmed, chunkEnd, width, chunkHeight, para, area);
            if (result >= 0) return result;
            pos = chunkEnd;
            continue;
        }
        // The chunk does not fit: break it at the last run of spaces and
        // slashes whose text up to and including its first character fits.
        // The runs are found from the end; since a longer prefix is never
        // narrower, the last one that fits is found by halving the list, so
        // a long paragraph costs a few measurements a line, not one for
        // every break in it.
        std::vector<std::pair<int, int>> breaks;  // (g, break end), from the end
        for (int scan = trimmed;;) {
            int breakEnd = scan;
            while (breakEnd > pos && !IsBreak(chars[static_cast<std::size_t>(breakEnd - 1)])) --breakEnd;
            if (breakEnd <= pos) break;
            int g = breakEnd;
            while (g > pos && IsBreak(chars[static_cast<std::size_t>(g - 1)])) --g;
            breaks.emplace_back(g, breakEnd);
            scan = g;
        }
        auto fits = [&](std::size_t i) { return x + MeasureRange(text, pos, breaks[i].first + 1, fonts) <= rightLimit; };
        // breaks[lo..hi) holds the first that fits, if any: every one before
        // it (nearer the end) does not.
        std::size_t lo = 0, hi = breaks.size();
        while (lo < hi) {
            std::size_t mid = lo + (hi - lo) / 2;
            if (fits(mid)) {
                hi = mid;
            } else {
                lo = mid + 1;
            }
        }
        if (lo < breaks.size()) {
            const auto [g, breakEnd] = breaks[lo];
            CStyledString kept = text.Mid(pos, g - pos);
            for (int k = g; k < breakEnd; ++k) {
                if (chars[static_cast<std::size_t>(k)] == '/') kept += text.Mid(k, 1);
            }
            int keptWidth = 0;
            int keptHeight = 0;
            if (!kept.IsEmpty()) {
                keptWidth = MeasureRange(kept, 0, kept.GetLength(), fonts);
                keptHeight = MeasureHeight(kept, 0, kept.GetLength(), fonts);
            }
            AppendToCell(kept, keptWidth, keptHeight);
            int result = Finish(para, area, 1);
            text = text.Mid(breakEnd);
            return result;
        }
        // The two ends below report a full page like every other end of a
        // line: a line that fills the page must close it, or the lines
        // after it would be placed below the text area.
        if (!lineEmpty) {
            int result = Finish(para, area, 1);
            text = text.Mid(pos);
            return result;
        }
        // A word longer than the line: as many characters as fit, each
        // measured alone, at least one.
        int count = 0;
        int used = 0;
        for (int k = pos; k < trimmed; ++k) {
            int w = MeasureRange(text, k, k + 1, fonts);
            if (x + used + w > rightLimit) break;
            used += w;
            ++count;
        }
        if (count == 0 && trimmed > pos) {
            count = 1;
            used = MeasureRange(text, pos, pos + 1, fonts);
        }
        if (pos + count >= trimmed) {
            // That is the whole chunk (a line whose limit lies left of its
            // start, or a chunk of nothing but control characters): it is
            // placed as one that fits, so its CR still ends the paragraph
            // and an empty chunk cannot be given up for ever.
            int result = PlaceChunk(text, pos, trimmed, chunkEnd, used, chunkHeight, para, area);
            if (result >= 0) return result;
            pos = chunkEnd;
            continue;
        }
        AppendToCell(text.Mid(pos, count), used, MeasureHeight(text, pos, pos + count, fonts));
        int result = Finish(para, area, 1);
        text = text.Mid(pos + count);
        return result;
    }
}

int CPageLine::PlaceChunk(CStyledString& text, int pos, int trimmed, int chunkEnd, int width, int height,
                          const CParaFormat& para, const RECT& area) {
    AppendToCell(text.Mid(pos, trimmed - pos), width, height);
    switch (text.GetText()[static_cast<std::size_t>(chunkEnd - 1)]) {
        case '\n':
            text.Empty();
            return Finish(para, area, 1);
        case '\r':
            text.Empty();
            return Finish(para, area, 2);
        case '\f':
            text.Empty();
            Finish(para, area, 2);
            return kLayoutPageFull;
        case '\t':
            endKind = 3;
            if (activeTab >= 0 && tabTypes[activeTab] == 2 &&
                tabPositions[activeTab] - tabStartX >= cell.rect.Width()) {
                cell.rect.Offset(tabPositions[activeTab] - cell.rect.right, 0);
            }
            x = cell.rect.right;
            cells.AddTail(cell);
            StartCell(0);
            text.Empty();
            return kLayoutTab;
        default:
            x += width;
            return -1;
    }
}

int CPageLine::Finish(const CParaFormat& para, const RECT& area, int kindOfEnd) {
    const int areaWidth = area.right - area.left;
    int contentLeft = cells.IsEmpty() ? cell.rect.left : cells[0].rect.left;
    int width = cell.rect.right - contentLeft;
    if (width <= areaWidth) {
        int shift = 0;
        if (cell.alignment == 1) {
            shift = (areaWidth - width) / 2;
        } else if (cell.alignment == 2) {
            shift = areaWidth - width;
        }
        if (shift != 0) {
            for (CPageCell& c : cells) c.rect.Offset(shift, 0);
            cell.rect.Offset(shift, 0);
        }
    }
    cells.AddTail(cell);
    x = area.left;
    endKind = kindOfEnd;
    int height = rect.bottom - rect.top;
    extraSpace = maxLeading + (kindOfEnd == 2 ? height * para.spaceAfter : (height / 2) * para.lineSpacing);
    y += height + extraSpace;
    rect.right = cell.rect.right;
    for (CPageCell& c : cells) {
        c.baseline = baseline;
        c.rect.bottom = rect.bottom;
    }
    cell.baseline = baseline;
    cell.rect.bottom = rect.bottom;
    if (y >= area.bottom) return kLayoutPageFull;
    StartCell(0);
    return kindOfEnd;
}

void CPageLine::Draw(IPageCanvas& canvas, CPageFontList& fonts) const {
    for (const CPageCell& c : cells) c.Draw(canvas, fonts);
}

void CPageLine::OffsetY(int dy) {
    rect.top += dy;
    rect.bottom += dy;
    baseline += dy;
    for (CPageCell& c : cells) {
        c.rect.top += dy;
        c.rect.bottom += dy;
        c.baseline += dy;
    }
}

void CPageLine::Serialize(CArchive& ar) {
    auto io = [&ar](int& value) {
        if (ar.IsStoring()) {
            ar << static_cast<std::int32_t>(value);
        } else {
            std::int32_t v = 0;
            ar >> v;
            value = v;
        }
    };
    io(kind);
    io(endKind);
    cells.Serialize(ar);
    io(x);
    io(y);
    io(rightLimit);
    io(bottomLimit);
    cell.Serialize(ar);
    SerializeRect(ar, rect);
    io(baseline);
    io(maxLeading);
    io(extraSpace);
    io(tabCount);
    if (ar.IsLoading() && (tabCount < 0 || tabCount > kMaxTabs)) {
        CArchiveException::Throw(CArchiveException::generic, ar.GetFileName());
    }
    for (int& p : tabPositions) io(p);
    for (int& t : tabTypes) io(t);
    if (ar.IsLoading()) {
        overflow = FALSE;
        activeTab = -1;
        tabStartX = 0;
    }
}

CString JoinedCellTexts(const CPageLine& line) {
    CString text;
    for (int i = 0; i < line.cells.GetCount(); ++i) {
        if (i > 0) text += '|';
        text += line.cells[i].text.GetText();
    }
    return text;
}

int CPageLineList::TotalHeight() const {
    int total = 0;
    for (const CPageLine& line : m_lines) total += line.Height() + line.extraSpace;
    return total;
}

void CPageLineList::OffsetY(int dy) {
    for (CPageLine& line : m_lines) line.OffsetY(dy);
}

void CPageLineList::InsertHead(const CPageLineList& other) {
    m_lines.insert(m_lines.begin(), other.m_lines.begin(), other.m_lines.end());
}

void CPageLineList::MoveTailTo(int n, CPageLineList& other) {
    n = std::clamp(n, 0, GetCount());
    auto first = m_lines.end() - n;
    other.m_lines.insert(other.m_lines.begin(), first, m_lines.end());
    m_lines.erase(first, m_lines.end());
}

void CPageLineList::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        ar << static_cast<std::int32_t>(m_lines.size());
        for (CPageLine& line : m_lines) line.Serialize(ar);
    } else {
        // A line takes at least 14 + 40 integers and two cells.
        int count = ReadCheckedCount(ar, 4 * (14 + 40));
        m_lines.assign(static_cast<std::size_t>(count), CPageLine());
        for (CPageLine& line : m_lines) line.Serialize(ar);
    }
}

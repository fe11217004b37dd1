/*
 * Shows a list file's entries as grid rows and keeps a multi-row highlight separate from the
 * grid's single current row. Mouse and key notifications end in Click, DragTo or the key rules of
 * OnRowChange, which change m_highlight around m_anchor. The highlight holds row numbers, not
 * entries, so SetFile and RowsChanged reset it when the rows behind those numbers change. FillRow
 * caches the texts that OnGetCellText paints. Column widths are held as shares and become pixels
 * only against a client width.
 */
#include "interchange/list_grid.h"

#include <algorithm>

#include "interchange/list_file.h"
#include "resources/commands.h"

namespace {
// The limit applies to display only; the cached text and the stored entry keep their full length.
constexpr std::size_t kMaxCellText = 255;
}  // namespace

CListGrid::CListGrid() = default;
CListGrid::~CListGrid() = default;

void CListGrid::SetHeadings(const CString& headings) {
    for (CString& h : m_headings) h.clear();
    m_nColumns = 0;
    std::size_t start = 0;
    while (m_nColumns < kMaxListColumns) {
        const std::size_t lf = headings.find('\n', start);
        // After the last LF, lf is npos and the huge count makes substr run to the end. An empty
        // string therefore gives one column with an empty heading, and a fourth heading is
        // dropped.
        m_headings[static_cast<std::size_t>(m_nColumns++)] = headings.substr(start, lf - start);
        if (lf == CString::npos) break;
        start = lf + 1;
    }
    if (m_pKit != nullptr) m_pKit->SetColumnCount(m_nColumns);
}

const CString& CListGrid::GetHeading(int column) const {
    static const CString kEmpty;
    return column >= 0 && column < m_nColumns ? m_headings[static_cast<std::size_t>(column)] : kEmpty;
}

void CListGrid::SetFile(CListFile* file) {
    m_pFile = file;
    m_highlight.RemoveAll();
    m_anchor = m_lastTouched = -1;
    if (file == nullptr) {
        ClearTree();
        return;
    }
    m_bQuiet = true;  // SetTree's row change highlights nothing
    SetTree(&file->GetTree());
    m_bQuiet = false;
}

// ---- widths -----------------------------------------------------------------------------

void CListGrid::SetWidthShares(const ListColumnWidths& shares) {
    m_shares = shares;
    // ApplyColumnWidths divides by the sum of all three shares, so an unused third would leave a
    // gap. Call SetHeadings first: while m_nColumns is still 0, a three-column list would lose its
    // third share here.
    if (m_nColumns < 3) m_shares[2] = 0;
}

void CListGrid::ApplyColumnWidths() {
    if (m_pKit == nullptr) return;
    const int client = m_pKit->GetClientWidth();
    int sum = 0;
    for (int w : m_shares) sum += std::max(w, 0);
    int used = 0;
    for (int c = 0; c < m_nColumns; ++c) {
        // Shares 5, 5, 5 in a client width of 101 each round to 34; the first two use 68, so the
        // last is cut to 33.
        int width = ScaleColumnWidth(std::max(m_shares[static_cast<std::size_t>(c)], 0), client, sum);
        // Rounding each share up can give the columns a pixel more than the
        // client area, which would show a scroll bar: the last one gives it back.
        if (c == m_nColumns - 1 && client > 0) width = std::max(0, std::min(width, client - used));
        m_pKit->SetColumnWidth(c, width);
        used += width;
    }
    // Set only for a real client width, because SaveColumnWidths relies on it to avoid overwriting
    // the saved widths with those of a window that never had any.
    if (client > 0) m_bLaidOut = true;
}

ListColumnWidths CListGrid::GetPixelWidths() const {
    ListColumnWidths out{};
    if (m_pKit == nullptr) return out;
    for (int c = 0; c < m_nColumns; ++c) out[static_cast<std::size_t>(c)] = m_pKit->GetColumnWidth(c);
    return out;
}

void CListGrid::SaveColumnWidths() {
    if (m_bLaidOut && !m_widthsKey.empty()) SaveListColumnWidths(m_widthsKey, GetPixelWidths());
}

void CListGrid::OnColumnResized(GridNotify& n, int width) {
    (void)n;
    (void)width;
    // Without a client area the widths say nothing about the user's wishes, so the old shares
    // stay.
    if (m_pKit == nullptr || m_pKit->GetClientWidth() <= 0) return;
    const ListColumnWidths now = GetPixelWidths();
    int sum = 0;
    for (int w : now) sum += w;
    // Only proportions count, so pixels can serve as shares: 120 and 80 become 180 and 120 when
    // the client width grows to 300.
    if (sum > 0) m_shares = now;
}

void CListGrid::InitAppearance() {
    if (m_pKit == nullptr) return;
    // The kit gets at least one column even when no headings have been set yet.
    m_pKit->SetColumnCount(std::max(m_nColumns, 1));
    m_pKit->SetLastColumnFixed(false);
}

void CListGrid::RecalcLayout() {
    // The columns keep their shares as the window's width changes; a user's
    // resize becomes the new shares.
    ApplyColumnWidths();
}

// ---- highlight --------------------------------------------------------------------------

long CListGrid::LastRow() const { return m_pKit != nullptr ? m_pKit->GetRowCount() - 1 : -1; }

std::vector<long> CListGrid::GetHighlightedRows() const {
    std::vector<long> rows;
    rows.reserve(static_cast<std::size_t>(m_highlight.GetCount()));
    for (int r = m_highlight.GetNext(-1); r >= 0; r = m_highlight.GetNext(r)) rows.push_back(r);
    return rows;
}

void CListGrid::RedrawHighlight() {
    if (m_pKit != nullptr) m_pKit->RedrawAll();
}

void CListGrid::HighlightOnly(long row) {
    m_highlight.RemoveAll();
    // A row out of range leaves the highlight empty, which also covers an empty grid, where
    // LastRow is -1.
    if (row >= 0 && row <= LastRow()) m_highlight.Add(static_cast<int>(row));
    RedrawHighlight();
}

void CListGrid::ToggleRow(long row) {
    if (row < 0 || row > LastRow()) return;
    if (IsRowHighlighted(row))
        m_highlight.Remove(static_cast<int>(row));
    else
        m_highlight.Add(static_cast<int>(row));
    RedrawHighlight();
}

void CListGrid::HighlightRange(long from, long to) {
    m_highlight.RemoveAll();
    if (from > to) std::swap(from, to);
    // The ends are swapped before they are clamped. In an empty grid this gives 0 to -1, so the
    // loop adds nothing.
    from = std::max(from, 0L);
    to = std::min(to, LastRow());
    for (long r = from; r <= to; ++r) m_highlight.Add(static_cast<int>(r));
    RedrawHighlight();
}

void CListGrid::SelectAll() {
    const long last = LastRow();
    if (last < 0) return;
    HighlightRange(0, last);
}

void CListGrid::ClearHighlight() {
    m_highlight.RemoveAll();
    RedrawHighlight();
}

void CListGrid::RowsChanged(long shown) {
    m_highlight.RemoveAll();
    m_dragBase.RemoveAll();
    // A drag or press begun before the change refers to old row numbers and must not continue on
    // the new ones.
    m_bDragging = m_bPressPending = false;
    m_bQuiet = true;  // Reload's own row change highlights nothing
    Reload();
    m_bQuiet = false;
    const long last = LastRow();
    if (last < 0) {
        m_anchor = m_lastTouched = -1;
        RedrawHighlight();
        return;
    }
    if (shown >= 0) {
        // When the last of ten rows was deleted, a shown value of 9 becomes 8, the new last row.
        shown = std::min(shown, last);
        m_highlight.Add(static_cast<int>(shown));
        m_anchor = m_lastTouched = shown;
        m_bQuiet = true;
        m_pKit->SetCurrentRow(shown);
        m_bQuiet = false;
    } else {
        // With no row to show, the range ends are only pulled back inside the list; -1 stays -1.
        m_anchor = std::min(m_anchor, last);
        m_lastTouched = std::min(m_lastTouched, last);
    }
    RedrawHighlight();
}

void CListGrid::Click(long row, UINT keys) {
    // std::clamp needs a last row of at least 0; OnCellClick and OnRowChange return early for an
    // empty grid before calling here or DragTo.
    row = std::clamp(row, 0L, LastRow());
    m_dragBase.RemoveAll();
    if ((keys & kGridKeyShift) != 0 && m_lastTouched >= 0) {
        // The range starts at the last clicked row, not the old anchor. A click on 2 and
        // Shift+click on 5 highlight 2 to 5; Shift+click on 3 then highlights 3 to 5.
        m_anchor = std::min(m_lastTouched, LastRow());
        HighlightRange(m_anchor, row);
    } else if ((keys & kGridKeyCtrl) != 0) {
        ToggleRow(row);
        // The base is taken after the toggle and without the pressed row, so it holds just the
        // other highlighted rows for DragTo to build on.
        m_dragBase = m_highlight;
        m_dragBase.Remove(static_cast<int>(row));
        m_anchor = row;
    } else {
        HighlightOnly(row);
        m_anchor = row;
    }
    m_lastTouched = row;
    m_bDragging = true;
}

void CListGrid::DragTo(long row) {
    row = std::clamp(row, 0L, LastRow());
    // Starting from the base each time lets the range shrink as well as grow. With 1 and 8 lit and
    // Ctrl pressed on 4, dragging to 6 lights 1, 4, 5, 6, 8; going back to 5 drops 6 again.
    m_highlight = m_dragBase;
    const long from = std::min(m_anchor, row);
    const long to = std::max(m_anchor, row);
    for (long r = from; r <= to; ++r) m_highlight.Add(static_cast<int>(r));
    RedrawHighlight();
}

void CListGrid::OnCellClick(GridNotify& n) {
    if (LastRow() < 0) return;
    if (!n.buttonDown) {
        m_bDragging = m_bPressPending = false;
        return;
    }
    Click(n.row, n.keys);
}

void CListGrid::OnOtherCellClick(GridNotify& n) {
    if (LastRow() < 0) return;
    if (!n.buttonDown) {
        m_bDragging = m_bPressPending = false;
        return;
    }
    // The row change to the pressed row follows: it makes the click.
    m_bPressPending = true;
    // Click runs later, from OnRowChange, so the keys held at the moment of the press are kept for
    // it.
    m_pressKeys = n.keys;
}

void CListGrid::OnRowChange(GridNotify& n) {
    CTermGridListBox::OnRowChange(n);
    if (LastRow() < 0 || n.row < 0) return;
    if (m_bQuiet) return;  // a change the grid makes itself
    // This test must come before the drag test: the first row change after a press is the click
    // itself, and Click then sets m_bDragging so that later ones extend the range.
    if (m_bPressPending) {
        m_bPressPending = false;
        Click(n.row, m_pressKeys);
        return;
    }
    if (m_bDragging) {
        DragTo(n.row);
        return;
    }
    // The keys.
    if ((n.keys & kGridKeyShift) != 0) {
        // Unlike Shift+click, the anchor stays put, so two Shift+Down moves from an anchor at 3
        // highlight 3 to 5. Key moves do not touch m_lastTouched.
        if (m_anchor < 0) m_anchor = n.row;
        HighlightRange(m_anchor, n.row);
    } else if ((n.keys & kGridKeyCtrl) == 0) {
        HighlightOnly(n.row);
        m_anchor = n.row;
    }
}

void CListGrid::OnEnterKey(GridNotify& n) {
    (void)n;
    if (m_pKit != nullptr) m_pKit->SendCommand(kEditTermCommand);
}

void CListGrid::OnKey(GridNotify& n) {
    // The key only sends the command; the grid does not change the tree itself.
    if (n.ch == kGridKeyDelete) {
        if (m_pKit != nullptr) m_pKit->SendCommand(cmd::ID_LIST_DELETE);
        return;
    }
    CTermGridListBox::OnKey(n);
}

// ---- cells ------------------------------------------------------------------------------

BOOL CListGrid::OnGetCellText(GridNotify& n) {
    if (m_pKit == nullptr || n.row < 0 || n.row >= m_pKit->GetRowCount()) return FALSE;
    if (n.column < 0 || n.column >= m_nColumns) return FALSE;
    const RowEntry& e = GetRow(n.row);
    n.text = e.texts[static_cast<std::size_t>(n.column)].substr(0, kMaxCellText);
    const bool lit = IsRowHighlighted(n.row);
    n.textColor = lit ? GridColor::HighlightText : GridColor::WindowText;
    n.backColor = lit ? GridColor::Highlight : GridColor::Window;
    return TRUE;
}

BOOL CListGrid::OnGetHeadingText(GridNotify& n) {
    if (n.column < 0 || n.column >= m_nColumns) return FALSE;
    n.text = GetHeading(n.column);
    return TRUE;
}

BOOL CListGrid::GetCurrentTerm(CStyledString& term) {
    const RowEntry* e = CurrentReachedRow();
    if (e == nullptr) return FALSE;
    CListEntry item;
    try {
        // Reads the entry again because the row cache holds plain text, while the caller wants the
        // style runs too.
        if (!m_pTree->ReadObject(item, CursorAt(*e))) return FALSE;
    } catch (const CException&) {
        return FALSE;
    }
    term = item.m_texts[0];
    return TRUE;
}

void CListGrid::FillRow(RowEntry& entry) {
    if (m_pTree == nullptr) return;
    CListEntry item;
    // Reads at m_cursor, which must already stand on the row's entry; when the read fails, the
    // texts stay as they were.
    if (!m_pTree->ReadObject(item, m_cursor)) return;
    for (int c = 0; c < kMaxListColumns; ++c)
        entry.texts[static_cast<std::size_t>(c)] = item.m_texts[static_cast<std::size_t>(c)].GetText();
}

#pragma once
// CListGrid: the grid of a term or journal list window. Its rows are the
// entries of the list file's tree in key order (read through the row cache
// of CTermGridListBox); its columns are the list's headings (two or three).
//
// Highlight. The highlighted rows are a bit set of row indexes (a
// DBRecordSet), not the grid kit's current row:
//   - a plain click highlights only the clicked row;
//   - Ctrl+click toggles the clicked row;
//   - Shift+click highlights every row between the last row touched and
//     the clicked one (the others are cleared);
//   - while the button is held, moving over rows extends or shrinks the
//     highlight between the anchor (the pressed row) and the row under the
//     pointer, on top of what was highlighted before a Ctrl press;
//   - the keys: a move highlights only the new current row, Shift+move
//     extends from the anchor, Ctrl+move leaves the highlight alone.
// The last row touched is remembered after every click.
//
// Rows change under the highlight (an Add, Edit, Delete or import, in this
// window or another one on the list). Row indexes then name other entries,
// so RowsChanged keeps at most one highlighted row: the shown one.
//
// Column widths. Three proportional widths (ListColumnWidths, list_view_rules.h);
// column i gets width i x client width / sum of the three, rounded as 64-bit
// integer arithmetic rounds to the nearest.

#include <array>
#include <vector>

#include "framework/term_grid_list_box.h"
#include "interchange/list_view_rules.h"
#include "storage/value/record_set.h"

class CListFile;

class CListGrid : public CTermGridListBox {
public:
    static constexpr int kMaxListColumns = 3;

    CListGrid();
    ~CListGrid() override;

    // The headings (LF separated, at most three are used).
    void SetHeadings(const CString& headings);
    int GetListColumnCount() const { return m_nColumns; }
    const CString& GetHeading(int column) const;

    // Shows file's entries (nullptr: none). The file must outlive its showing.
    void SetFile(CListFile* file);
    CListFile* GetFile() const { return m_pFile; }

    // ---- widths ----------------------------------------------------------------
    void SetWidthShares(const ListColumnWidths& shares);
    const ListColumnWidths& GetWidthShares() const { return m_shares; }
    // Gives the columns their shares of the client width.
    void ApplyColumnWidths();
    // The pixel widths of the three columns now (0 for a missing third).
    ListColumnWidths GetPixelWidths() const;
    // Whether the columns were ever given a width from a client area wider
    // than 0 (a window that never had a width keeps nothing).
    bool HasLaidOut() const { return m_bLaidOut; }
    // The "Term List Options" entry of the widths; SaveColumnWidths writes
    // the pixel widths there when the grid ever laid out its columns.
    void SetWidthsKey(const CString& key) { m_widthsKey = key; }
    void SaveColumnWidths() override;

    // ---- highlight -------------------------------------------------------------
    bool IsRowHighlighted(long row) const { return m_highlight.Contains(static_cast<int>(row)); }
    long GetHighlightCount() const { return m_highlight.GetCount(); }
    // The highlighted rows in ascending order.
    std::vector<long> GetHighlightedRows() const;
    void HighlightOnly(long row);
    void ToggleRow(long row);
    // Highlights exactly the rows between from and to (either order).
    void HighlightRange(long from, long to);
    void SelectAll();
    void ClearHighlight();
    long GetAnchorRow() const { return m_anchor; }
    long GetLastTouchedRow() const { return m_lastTouched; }

    // The tree changed: cache emptied and row count reloaded; the highlight
    // keeps at most row shown (-1: none), which becomes current.
    void RowsChanged(long shown = -1);

    // Text 1 of the current row's entry with its style runs; FALSE when
    // there is no current row or its entry cannot be read.
    BOOL GetCurrentTerm(CStyledString& term) override;

    // ---- grid notifications ----------------------------------------------------
    void InitAppearance() override;
    void RecalcLayout() override;
    BOOL OnGetCellText(GridNotify& n) override;
    BOOL OnGetHeadingText(GridNotify& n) override;
    void OnCellClick(GridNotify& n) override;
    void OnOtherCellClick(GridNotify& n) override;
    void OnRowChange(GridNotify& n) override;
    void OnEnterKey(GridNotify& n) override;
    void OnKey(GridNotify& n) override;
    // A column the user resized: the widths now become the shares.
    void OnColumnResized(GridNotify& n, int width) override;

protected:
    void FillRow(RowEntry& entry) override;

private:
    // A click on row with keys (the rules above), and the drag it starts.
    void Click(long row, UINT keys);
    void DragTo(long row);
    void RedrawHighlight();
    long LastRow() const;

    CListFile* m_pFile = nullptr;
    std::array<CString, kMaxListColumns> m_headings;
    int m_nColumns = 0;
    ListColumnWidths m_shares = kDefaultListColumnWidths;
    bool m_bLaidOut = false;
    CString m_widthsKey;
    DBRecordSet m_highlight;
    DBRecordSet m_dragBase;  // what a drag adds its range to
    long m_anchor = -1;
    long m_lastTouched = -1;
    bool m_bDragging = false;
    bool m_bPressPending = false;  // a press on another row: its row change follows
    UINT m_pressKeys = 0;
    bool m_bQuiet = false;  // row changes made by the list itself
};

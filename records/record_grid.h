#pragma once
// CRecordGridListBox: the record list on a grid list (framework/
// grid_list_box.h). One row per record of the listed set, in the order of
// one sort slot of the database, ascending or descending, with up to six
// text columns, the mark column at the left (membership of the database's
// marked set, toggled by a click), a multiple selection (the highlighted
// set, a record set, never the grid's own selection), type-ahead Go To,
// sorting by a column-heading click, and the start of a drag.
//
// Rows are computed on demand through a sort cursor and kept in a row
// cache: row r lives in entry r mod the cache size. A row whose neighbour
// is cached costs one cursor step; a jump seeks by row (the cursor's row
// marks make that cheap after the first walk); the last row is found from
// the far end.
//
// This is the declaration the list views build on; the members after
// "private:" belong to the implementation.

#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "framework/grid_list_box.h"
#include "records/db_column_layout.h"
#include "storage/record_set.h"
#include "storage/sort_cursor.h"

class DBDocument;

class CRecordGridListBox : public CGridListBox {
public:
    // The Part's cache holds 50 rows; a tall window needs two screens.
    static constexpr int kMinCacheRows = 50;

    struct RowEntry {
        long row = -1;                   // -1: empty
        std::array<CString, 6> texts;    // one per shown column
        LONG recordId = -1;              // -1: none (the row could not be read)
        DBSortCursor::Position position; // where the row's record sits in the slot
    };

    CRecordGridListBox();
    ~CRecordGridListBox() override;

    // The document the rows come from (not owned).
    void SetDocument(DBDocument* pDoc);
    DBDocument* GetDocument() const { return m_pDoc; }

    // ---- the list --------------------------------------------------------------
    // Shows a new list: cache emptied, the set copied, highlighted emptied,
    // row count set, row 0 current and (when there are rows) the only
    // highlighted row. Drawing is suspended meanwhile.
    void SetRecordSet(const DBRecordSet& set);
    // The listed records changed: listed := set, highlighted := highlighted
    // n set, then as Resort with the row count set anew.
    void RefreshRecordSet(const DBRecordSet& set);
    // Stores slot and direction and points the cursor at the slot's index;
    // rows are not re-read.
    void SetSort(int slot, BOOL ascending);
    // Re-reads the rows in the present order, keeping the anchor record (or
    // the first highlighted record) current and the highlighted set.
    void Resort();
    const DBRecordSet& GetListedSet() const { return m_listed; }
    const DBRecordSet& GetHighlightedSet() const { return m_highlighted; }
    int GetSortSlot() const { return m_nSortSlot; }
    BOOL IsAscending() const { return m_bAscending; }
    long GetListCount() const { return m_listed.GetCount(); }

    // ---- columns ---------------------------------------------------------------
    // Font from "Record List Options", shown columns' titles, codes and
    // widths scaled to the client width.
    void ApplyLayout(const DBColumnLayout& layout);
    // The grid columns' present widths into the layout's shown columns.
    void ReadColumnWidths(DBColumnLayout& layout) const;
    int GetShownColumnCount() const { return m_nColumns; }

    // ---- rows ------------------------------------------------------------------
    // The cache entry of row r, filled on demand.
    const RowEntry& GetRow(long r);
    // Record id of the current row; -1 when there is none.
    LONG GetCurrentRecord();
    // The Go To dialog with initialText, then the jump.
    void GoTo(const CString& initialText);
    // The list view sets this around its navigation commands: the new
    // current row becomes the only highlighted row whatever keys are held.
    void SetNavigation(BOOL on) { m_bNavigation = on; }

    // ---- selection (each repaints what changed) --------------------------------
    virtual void SelectOnlyRow(long row);
    virtual void AddRow(long row);
    virtual void RemoveRow(long row);
    virtual void ToggleRow(long row);
    virtual void ClearSelection();
    virtual void SelectAll();
    virtual BOOL IsRowSelected(long row);
    virtual long GetSelectedCount() const;

    // ---- what the list asks of its surroundings --------------------------------
    // The Go To dialog: text and slot in and out; FALSE on Cancel. The
    // window layer installs the real dialog (records/go_to_dialog.h).
    using GoToPrompt = std::function<BOOL(DBDocument& doc, CString& text, int& slot)>;
    static void SetGoToPrompt(GoToPrompt prompt);
    // Starts a drag of the highlighted records: the drop effect, 0 when
    // nothing was dropped. Without a drag service (not built yet) no drag
    // starts.
    virtual int BeginDrag();

    // Counters for tests and benchmarks: cursor calls made by GetRow.
    struct Counters {
        long steps = 0;  // one-record moves from a cached neighbour
        long seeks = 0;  // SeekRow calls
        long fills = 0;  // rows filled from their records
    };
    const Counters& GetCounters() const { return m_counters; }
    void ResetCounters() { m_counters = {}; }

    // ---- grid notifications ----------------------------------------------------
    void InitAppearance() override;
    void RecalcLayout() override;
    BOOL OnGetCellText(GridNotify& n) override;
    BOOL OnGetHeadingText(GridNotify& n) override;
    void OnHeadingClick(GridNotify& n) override;
    BOOL OnColumnResizing(GridNotify& n, int width) override;
    void OnColumnResized(GridNotify& n, int width) override;
    void OnSideClick(GridNotify& n) override;
    BOOL OnGetSideImage(GridNotify& n) override;
    void OnKey(GridNotify& n) override;
    void OnCellDoubleClick(GridNotify& n) override;
    void OnEnterKey(GridNotify& n) override;
    void OnRowChange(GridNotify& n) override;
    void OnOtherCellClick(GridNotify& n) override;
    void OnCellClick(GridNotify& n) override;

private:
    // Implementation members (row cache, cursor, anchor, mouse state) are
    // declared by the implementation below this line.
    DBDocument* m_pDoc = nullptr;
    DBRecordSet m_listed;
    DBRecordSet m_highlighted;
    int m_nColumns = 0;
    int m_nSortSlot = 0;
    BOOL m_bAscending = TRUE;
    BOOL m_bNavigation = FALSE;
    Counters m_counters;
};

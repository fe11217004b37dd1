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
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "framework/grid_list_box.h"
#include "records/db_column_layout.h"
#include "storage/value/record_set.h"
#include "storage/db/sort_cursor.h"

class DBDocument;
class DBRecord;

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
    // The prompt installed (empty when none); the record editor's Find asks it.
    static const GoToPrompt& GetGoToPrompt();
    // Starts a drag of the highlighted records: the drop effect, 0 when
    // nothing was dropped. No drag starts while Shift, Ctrl or Alt is held,
    // with nothing highlighted, or without an installed drag service. The
    // service gets the record list data (the document's path and the
    // highlighted set), this grid's drag source block and whether a move
    // may be offered (the database can be modified); it runs the drag and
    // returns the effect. The source never deletes what it dragged.
    virtual int BeginDrag();
    using DragService =
        std::function<int(const std::vector<BYTE>& listData, const std::vector<BYTE>& sourceBlock, bool canMove)>;
    // Installs the service; returns the one installed before.
    static DragService SetDragService(DragService service);
    // Names this grid in the drag source block (record_list_data.h).
    std::uint32_t GetDragSerial() const { return m_nDragSerial; }

    // A failure met while reading rows (a row the cursor could not reach, a
    // record that could not be read) is never shown from inside painting:
    // it is held, at most one per refresh (every emptying of the row cache
    // starts a refresh), and shown at the end of the next call into the
    // grid that is not painting (a row change, a key, a click, a layout,
    // Resort and the other list operations), or when the window layer calls
    // this after it painted.
    void ShowPendingReport();
    bool HasPendingReport() const { return !m_pendingReport.empty(); }
    // Rows the cache holds: max(kMinCacheRows, 2 x rows per page + 2).
    std::size_t GetCacheSize() const { return m_cache.size(); }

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
    // Mouse states: idle; pressed on a row that was not highlighted; the
    // button is held and the current row follows the mouse; a drag has just
    // ended in a drop (the next row change keeps the highlighted set).
    enum MouseState { kMouseIdle = 0, kMousePressed = 1, kMouseDragSelect = 2, kMouseDropped = 3 };

    // The cursor that seeks rows in one direction: each keeps the row marks
    // of its direction, so that reaching the last row from the far end, or
    // reversing the list, does not throw the other direction's marks away.
    DBSortCursor* Cursor(bool ascending);
    void MakeCursors();
    void EnsureCacheSize();
    void EmptyCache();
    // Reads row r into e (the rules of GetRow).
    void ReadRow(long r, RowEntry& e);
    void FillRow(LONG id, RowEntry& e);
    CString CellText(const DBRecord& record, int code) const;
    // A failure while reading rows: held for ShowPendingReport, once per
    // refresh.
    void NoteFailure(const CString& text);
    // Shows a held failure unless a paint is under way.
    void ReportIfSafe();
    // Calls f(row, record id) for the rows from..to (from <= to), without
    // filling rows that are far from the cache.
    template <class F> void ForEachRowId(long from, long to, F f);
    void Reread(bool setRowCount);
    void DragSelectToRow(long row);
    void ExtendToRow(long row);
    void ResizeColumn(int column, int width);
    BOOL IsListed() const { return m_listed.GetCount() > 0 ? TRUE : FALSE; }

    DBDocument* m_pDoc = nullptr;
    std::uint32_t m_nDragSerial;
    DBRecordSet m_listed;
    DBRecordSet m_highlighted;
    int m_nColumns = 0;
    int m_nSortSlot = 0;
    BOOL m_bAscending = TRUE;
    BOOL m_bNavigation = FALSE;
    Counters m_counters;

    std::array<CString, 6> m_titles;
    std::array<int, 6> m_codes{};
    std::vector<RowEntry> m_cache;
    // Index order (ascending) and reverse index order.
    std::unique_ptr<DBSortCursor> m_pForward;
    std::unique_ptr<DBSortCursor> m_pBackward;
    DBSortIndex* m_pCursorIndex = nullptr;
    long m_nAnchorRow = 0;
    LONG m_nAnchorRecord = -1;
    int m_nMouseState = kMouseIdle;
    UINT m_nPressKeys = 0;
    long m_nPressRow = -1;
    int m_nPaintDepth = 0;
    bool m_bReportedThisRefresh = false;
    CString m_pendingReport;
};

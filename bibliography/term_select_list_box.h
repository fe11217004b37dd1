#pragma once
// CTermSelectListBox: the term list of the Subject Terms dialog. A term
// count list (framework/term_grid_list_box.h: the terms of a text-keyed
// tree with the record count of each) in which any number of rows may be
// selected. The selection is the list's own: a set of row ordinals (0 for
// the first term in key order), never the grid's; the grid is told which
// rows to highlight through the cell colours (highlight text on highlight
// when selected, window text on window otherwise).
//
// Gestures (the usual multiple-selection conventions):
//
//   gesture                          operation
//   click                            SelectOnly(row)
//   Ctrl+click                       Toggle(row)
//   Shift+click                      SelectRange(row)
//   drag with the button held        DragSelect(row) for every row reached,
//                                    from the row of the press
//   Shift+Up/Down/Page/Home/End      SelectRange(new current row)
//   Up/Down/Page/Home/End alone      move the current row only
//   Space                            Select(current row)
//   letters and digits               the base's type-ahead search
//
// Mouse states (m_mouse): idle -> pressed (OnOtherCellClick with the button
// down: the press's operation waits for the row change that follows it) ->
// dragging (after the press's operation; OnCellClick on the current row goes
// there directly) -> idle (the release, OnCellClick or OnOtherCellClick with
// the button up).
//
// Every operation but SelectAll and the queries posts the selection-change
// notification (IGridKit::PostRowChangeNotification) to the window holding
// the list, which reads the count when it arrives.

#include "framework/term_grid_list_box.h"
#include "storage/value/record_set.h"

class CTermSelectListBox : public CTermCountListBox {
public:
    // Clears the selection and selects row. Redraws only the rows that
    // change when one row was selected before, else the whole list.
    void SelectOnly(long row);
    // A row inside the list changes its state.
    void Toggle(long row);
    void Select(long row);
    void Deselect(long row);
    void SelectNone();
    // Every row, without a notification.
    void SelectAll();
    BOOL IsSelected(long row) const;
    long GetSelectedCount() const;
    // Selects the rows from the current row to row; the current row itself
    // only when it is row.
    void SelectRange(long row);
    // While dragging from the anchor row: rows between the anchor and row
    // that were not between the anchor and the row reached before are
    // selected, rows no longer between them are cleared; the others keep
    // their state.
    void DragSelect(long row);

    // The selection as a set of row ordinals. SetSelection keeps the rows
    // inside the list, posts nothing and repaints.
    const DBRecordSet& GetSelection() const { return m_selected; }
    void SetSelection(const DBRecordSet& rows);

    // ---- grid notifications ------------------------------------------------
    BOOL OnGetCellText(GridNotify& n) override;
    void OnKey(GridNotify& n) override;
    void OnRowChange(GridNotify& n) override;
    void OnCellClick(GridNotify& n) override;
    void OnOtherCellClick(GridNotify& n) override;

private:
    enum class Mouse { kIdle, kPressed, kDragging };

    long RowCount() const;
    bool Inside(long row) const { return row >= 0 && row < RowCount(); }
    // Sets one row's state; true when it changed (the row is redrawn).
    bool SetRow(long row, bool on);
    // The operation of a press with keys on row.
    void Press(long row, UINT keys);
    // The release: idle, no anchor.
    void EndDrag();
    void Post();

    DBRecordSet m_selected;
    long m_focusRow = -1;   // the current row as the list last saw it
    long m_anchorRow = -1;  // the row a drag started from
    long m_dragRow = -1;    // the row the drag reached last
    Mouse m_mouse = Mouse::kIdle;
    UINT m_pressKeys = 0;
};

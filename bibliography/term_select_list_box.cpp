/*
 * Keeps a multiple selection as a set of row ordinals and turns grid notifications into changes of
 * that set. A press on a row other than the current one is only noted at first; OnRowChange
 * carries it out through Press, and later row changes go to DragSelect. The set is changed before
 * rows are redrawn, because OnGetCellText colours a row from it. OnRowChange updates m_focusRow
 * last, since SelectRange extends from the row that was current before.
 */
#include "bibliography/term_select_list_box.h"

#include <algorithm>

namespace {

bool Between(long x, long a, long b) { return x >= std::min(a, b) && x <= std::max(a, b); }

}  // namespace

long CTermSelectListBox::RowCount() const { return m_pKit != nullptr ? m_pKit->GetRowCount() : 0; }

bool CTermSelectListBox::SetRow(long row, bool on) {
    const int ordinal = static_cast<int>(row);
    if (m_selected.Contains(ordinal) == on) return false;
    if (on)
        m_selected.Add(ordinal);
    else
        m_selected.Remove(ordinal);
    return true;
}

void CTermSelectListBox::Post() {
    if (m_pKit != nullptr) m_pKit->PostRowChangeNotification();
}

void CTermSelectListBox::SelectOnly(long row) {
    // Without a grid RowCount is 0 and no row is inside, so this test also guards the uses of
    // m_pKit below. The other row operations rely on it in the same way.
    if (!Inside(row)) return;
    // With one row selected, only that row and the new one can change their look, so two redraws
    // are enough. Selecting the same row again redraws nothing but still posts.
    if (m_selected.GetCount() == 1) {
        const int before = m_selected.GetNext(-1);
        if (before != row) {
            m_selected.RemoveAll();
            m_selected.Add(static_cast<int>(row));
            m_pKit->RedrawRow(before);
            m_pKit->RedrawRow(row);
        }
    } else {
        m_selected.RemoveAll();
        m_selected.Add(static_cast<int>(row));
        m_pKit->RedrawAll();
    }
    Post();
}

void CTermSelectListBox::Toggle(long row) {
    if (!Inside(row)) return;
    SetRow(row, !m_selected.Contains(static_cast<int>(row)));
    m_pKit->RedrawRow(row);
    Post();
}

void CTermSelectListBox::Select(long row) {
    if (!Inside(row)) return;
    if (SetRow(row, true)) m_pKit->RedrawRow(row);
    Post();
}

void CTermSelectListBox::Deselect(long row) {
    if (!Inside(row)) return;
    if (SetRow(row, false)) m_pKit->RedrawRow(row);
    Post();
}

void CTermSelectListBox::SelectNone() {
    m_selected.RemoveAll();
    if (m_pKit != nullptr) m_pKit->RedrawAll();
    Post();
}

void CTermSelectListBox::SelectAll() {
    const long rows = RowCount();
    for (long r = 0; r < rows; ++r) m_selected.Add(static_cast<int>(r));
    if (m_pKit != nullptr) m_pKit->RedrawAll();
}

BOOL CTermSelectListBox::IsSelected(long row) const {
    return row >= 0 && m_selected.Contains(static_cast<int>(row)) ? TRUE : FALSE;
}

long CTermSelectListBox::GetSelectedCount() const { return m_selected.GetCount(); }

void CTermSelectListBox::SelectRange(long row) {
    if (!Inside(row)) return;
    // The range leaves out the row it starts from: from row 5 to row 8 it is 6 to 8, from 5 to 3
    // it is 3 and 4. Rows selected elsewhere stay selected.
    const long from = Inside(m_focusRow) ? m_focusRow : row;
    long lo = row;
    long hi = row;
    if (row > from)
        lo = from + 1;
    else if (row < from)
        hi = from - 1;
    // hi - lo is one less than the number of rows: with 10 rows per page, 10 rows are redrawn one
    // by one and 11 as a whole list.
    const bool many = hi - lo >= m_pKit->GetRowsPerPage();
    for (long r = lo; r <= hi; ++r)
        if (SetRow(r, true) && !many) m_pKit->RedrawRow(r);
    if (many) m_pKit->RedrawAll();
    Post();
}

void CTermSelectListBox::DragSelect(long row) {
    if (!Inside(row)) return;
    const long anchor = Inside(m_anchorRow) ? m_anchorRow : row;
    // Without a row reached before, nothing was covered yet.
    const bool reached = Inside(m_dragRow);
    const long before = reached ? m_dragRow : anchor;
    const long lo = std::min({anchor, before, row});
    const long hi = std::max({anchor, before, row});
    const bool many = hi - lo >= m_pKit->GetRowsPerPage();
    for (long r = lo; r <= hi; ++r) {
        const bool now = Between(r, anchor, row);
        const bool was = reached && Between(r, anchor, before);
        // With anchor 5, a drag back from row 8 to row 6 clears 7 and 8 and skips 5 and 6. Once a
        // row was reached the anchor lies in both ranges, so it keeps the state the press gave it,
        // even when Ctrl+click cleared it.
        if (now == was) continue;
        if (SetRow(r, now) && !many) m_pKit->RedrawRow(r);
    }
    if (many) m_pKit->RedrawAll();
    m_anchorRow = anchor;
    m_dragRow = row;
    Post();
}

void CTermSelectListBox::SetSelection(const DBRecordSet& rows) {
    // A new selection ends any drag.
    m_anchorRow = -1;
    m_dragRow = -1;
    m_selected.RemoveAll();
    const long count = RowCount();
    // Ends at the first ordinal outside the list, which relies on GetNext going upwards.
    for (int r = rows.GetNext(-1); r >= 0 && r < count; r = rows.GetNext(r)) m_selected.Add(r);
    if (m_pKit != nullptr) m_pKit->RedrawAll();
}

BOOL CTermSelectListBox::OnGetCellText(GridNotify& n) {
    if (!CTermCountListBox::OnGetCellText(n)) return FALSE;
    // The base lights the current row; here the selected rows are lit.
    const bool selected = m_selected.Contains(static_cast<int>(n.row));
    n.textColor = selected ? GridColor::HighlightText : GridColor::WindowText;
    n.backColor = selected ? GridColor::Highlight : GridColor::Window;
    return TRUE;
}

void CTermSelectListBox::OnKey(GridNotify& n) {
    if (n.ch == ' ') {
        if (m_pKit != nullptr) Select(m_pKit->GetCurrentRow());
        return;
    }
    CTermCountListBox::OnKey(n);
}

void CTermSelectListBox::EndDrag() {
    m_mouse = Mouse::kIdle;
    m_anchorRow = -1;
    m_dragRow = -1;
}

void CTermSelectListBox::Press(long row, UINT keys) {
    if ((keys & kGridKeyShift) != 0)
        SelectRange(row);
    else if ((keys & kGridKeyCtrl) != 0)
        Toggle(row);
    else
        SelectOnly(row);
    // Both start at the pressed row, so the first DragSelect counts that row as covered already.
    m_anchorRow = row;
    m_dragRow = row;
    m_mouse = Mouse::kDragging;
}

void CTermSelectListBox::OnRowChange(GridNotify& n) {
    if (m_pKit == nullptr) return;
    const long row = n.row;
    // The keys are those saved at the press, not the ones that come with the row change.
    if (m_mouse == Mouse::kPressed) {
        Press(row, m_pressKeys);
    } else if (m_mouse == Mouse::kDragging && n.buttonDown) {
        DragSelect(row);
    } else if ((n.keys & kGridKeyShift) != 0) {
        SelectRange(row);
    }
    m_focusRow = row;
    NotifyParent(1);
}

void CTermSelectListBox::OnOtherCellClick(GridNotify& n) {
    if (!n.buttonDown) {
        EndDrag();
        return;
    }
    // The row change to n.row follows; the press acts then, when the
    // current row it extends from is still the old one.
    m_mouse = Mouse::kPressed;
    m_pressKeys = n.keys;
}

void CTermSelectListBox::OnCellClick(GridNotify& n) {
    if (!n.buttonDown) {
        EndDrag();
        return;
    }
    if (!Inside(n.row)) return;
    Press(n.row, n.keys);
}

/*
 * Stands in for the real grid behind CGridListBox, so list logic can be tested without a window.
 * Bind connects the two sides: the list calls the IGridKit methods, which change plain public
 * members, and SetCurrentRow and FireTypeAheadTimer call back into the list. A test binds first,
 * sets keys or sizes, acts on the list, then reads the members. Before Bind the kit works alone
 * and sends no callbacks.
 */
#pragma once
// A grid kit for tests: keeps rows, columns, widths, the current and top
// rows as plain numbers, records what was redrawn, sent and beeped, and
// forwards current-row changes to the list as the real grid does. Tests
// drive the list's notifications themselves (or through Press/Key below).

#include <string>
#include <vector>

#include "framework/grid_list_box.h"

class FakeGridKit : public IGridKit {
public:
    explicit FakeGridKit(int clientWidth = 600, int rowsPerPage = 20)
        : m_clientWidth(clientWidth), m_rowsPerPage(rowsPerPage) {}

    // Binds list to this kit (CGridListBox::Attach).
    void Bind(CGridListBox& list) {
        // The pointer is set before Attach so that a row change made during Attach already reaches
        // the list. The kit does not own the list, which must stay alive while callbacks can
        // occur.
        m_pList = &list;
        list.Attach(this);
    }

    // Shrinking pulls the current and top rows back to the last row: with current row 8, a count
    // of 5 leaves 4. An empty grid has current row -1 and top row 0. The list is not notified of
    // this move.
    void SetRowCount(long rows) override {
        m_rows = rows;
        if (m_current >= rows) m_current = rows > 0 ? rows - 1 : -1;
        if (m_top >= rows) m_top = rows > 0 ? rows - 1 : 0;
    }
    long GetRowCount() const override { return m_rows; }
    void SetColumnCount(int columns) override { m_widths.resize(static_cast<std::size_t>(columns), 0); }
    int GetColumnCount() const override { return static_cast<int>(m_widths.size()); }
    void SetColumnWidth(int column, int width) override {
        if (column >= 0 && column < GetColumnCount()) m_widths[static_cast<std::size_t>(column)] = width;
    }
    int GetColumnWidth(int column) const override {
        return column >= 0 && column < GetColumnCount() ? m_widths[static_cast<std::size_t>(column)] : 0;
    }
    // The row is clamped first, so any request on an empty grid ends as -1. The top row then moves
    // just far enough to show it: with 20 rows per page and top 0, row 25 gives top 6.
    void SetCurrentRow(long row) override {
        if (row >= m_rows) row = m_rows - 1;
        if (row < -1) row = -1;
        m_current = row;
        if (row >= 0) {
            if (row < m_top) m_top = row;
            if (row >= m_top + m_rowsPerPage) m_top = row - m_rowsPerPage + 1;
        }
        // The new row is stored before the list is told, so GetCurrentRow already agrees inside
        // OnRowChange. The call is made even if the row did not change, but not for -1.
        if (m_pList != nullptr && row >= 0) {
            GridNotify n;
            n.code = 1145;
            n.row = row;
            n.keys = m_keys;
            m_pList->OnRowChange(n);
        }
    }
    long GetCurrentRow() const override { return m_current; }
    int GetRowsPerPage() const override { return m_rowsPerPage; }
    void SetTopRow(long row) override { m_top = row < 0 ? 0 : row; }
    long GetTopRow() const override { return m_top; }
    // Switching redraw back on counts as a full redraw, in the same counter that RedrawAll raises.
    void SetRedraw(bool on) override {
        m_redraw = on;
        if (on) ++m_fullRedraws;
    }
    void RedrawRow(long row) override { m_redrawnRows.push_back(row); }
    void RedrawAll() override { ++m_fullRedraws; }
    void RedrawSide() override { ++m_sideRedraws; }
    int GetClientWidth() const override { return m_clientWidth; }
    // Every character is 7 pixels wide.
    int GetTextWidth(std::string_view text) const override { return static_cast<int>(text.size()) * 7; }
    void SetFont(const LogFont& font) override { m_font = font; }
    void SetRowHeight(int pixels) override { m_rowHeight = pixels; }
    void SetSideWidth(int pixels) override { m_sideWidth = pixels; }
    int GetSideWidth() const override { return m_sideWidth; }
    void SetLastColumnFixed(bool fixed) override { m_lastFixed = fixed; }
    void SendCommand(UINT id) override { m_commands.push_back(id); }
    // The request is merely counted. A test that needs the notification must deliver it to the
    // list itself.
    void PostRowChangeNotification() override { ++m_rowNotifications; }
    void StartTypeAheadTimer(int milliseconds) override {
        m_timerRunning = true;
        m_timerMs = milliseconds;
    }
    void StopTypeAheadTimer() override { m_timerRunning = false; }
    bool IsTypeAheadTimerRunning() const override { return m_timerRunning; }
    // Fires the type-ahead timer as the event loop would.
    void FireTypeAheadTimer() {
        // Cleared before the callback, so that a list which restarts the timer inside
        // OnTypeAheadTimer leaves it marked as running.
        m_timerRunning = false;
        if (m_pList != nullptr) m_pList->OnTypeAheadTimer();
    }
    UINT GetKeyState() const override { return m_keys; }
    void Beep() override { ++m_beeps; }

    // Modifier keys the next events carry.
    void HoldKeys(UINT keys) { m_keys = keys; }
    void SetClientWidth(int width) { m_clientWidth = width; }
    void SetRowsPerPage(int rows) { m_rowsPerPage = rows; }

    // Recorded state.
    long m_rows = 0;
    long m_current = -1;
    long m_top = 0;
    std::vector<int> m_widths;
    bool m_redraw = true;
    int m_fullRedraws = 0;
    int m_sideRedraws = 0;
    std::vector<long> m_redrawnRows;
    LogFont m_font;
    int m_rowHeight = 0;
    int m_sideWidth = 0;
    bool m_lastFixed = false;
    std::vector<UINT> m_commands;
    int m_rowNotifications = 0;
    bool m_timerRunning = false;
    int m_timerMs = 0;
    UINT m_keys = 0;
    int m_beeps = 0;

private:
    CGridListBox* m_pList = nullptr;
    int m_clientWidth;
    int m_rowsPerPage;
};

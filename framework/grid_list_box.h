#pragma once
// CGridListBox: a list box made of a grid, without windows. The grid that
// draws the cells is the grid kit (IGridKit below); the window layer gives
// one (framework/ui/grid_list_window.h, a QTableView), the tests give a fake
// one (tests/support/fake_grid_kit.h). The kit asks the list for every
// cell's text and tells it of clicks, keys, heading clicks, column resizes
// and current-row changes through the virtual operations of CGridListBox;
// the lists of the program (term lists, the record grid) override them.
//
// Rows, columns and the side column:
//   - rows 0 .. GetRowCount()-1; the current row (the row with the focus),
//     -1 when there is none;
//   - data columns 0 .. GetColumnCount()-1, with a heading strip above them
//     when the kit was made with one;
//   - a side column at the left (the row headings), when the kit has one;
//     the record grid draws its mark images there;
//   - the corner cell where the heading strip and the side column meet.
//
// The kit never keeps a selection of its own: a list says which rows are
// highlighted through OnGetCellText's colours.

#include <string_view>
#include <vector>

#include "base/profile_font.h"
#include "platform/core/types.h"

// Modifier key bits of notifications.
enum : UINT {
    kGridKeyCtrl = 0x1,
    kGridKeyShift = 0x2,
    kGridKeyAlt = 0x4,
};

// Keys a grid passes to OnKey as negative numbers (printable characters are
// passed as their Windows-1252 code, positive).
enum : int {
    kGridKeyHome = -0x24,
    kGridKeyEnd = -0x23,
    kGridKeyDelete = -0x2E,
};

// Cell formats (the alignment of a cell's text).
enum : int {
    kCellFormatLeft = 0,
    kCellFormatRight = 2,
};

// Colour roles of a cell (the window layer maps them to the palette).
enum class GridColor { WindowText, Window, HighlightText, Highlight };

// The notification record: what the kit tells the list of one event. The
// list fills text, colours and format in OnGetCellText / OnGetHeadingText.
struct GridNotify {
    int code = 0;
    UINT keys = 0;   // kGridKey* bits held during the event
    int ch = 0;      // the typed character, or a negative key (OnKey)
    bool buttonDown = false;
    int column = -1;
    long row = -1;
    GridColor textColor = GridColor::WindowText;
    GridColor backColor = GridColor::Window;
    int cellFormat = kCellFormatLeft;
    CString text;    // at most 255 characters are shown
};

class CGridListBox;

// The grid control under a list. Every call acts at once; Redraw* only
// schedule painting. Changing the current row through SetCurrentRow calls
// the list's OnRowChange, as a change by the user does.
class IGridKit {
public:
    virtual ~IGridKit() = default;

    virtual void SetRowCount(long rows) = 0;
    virtual long GetRowCount() const = 0;
    virtual void SetColumnCount(int columns) = 0;
    virtual int GetColumnCount() const = 0;
    virtual void SetColumnWidth(int column, int width) = 0;
    virtual int GetColumnWidth(int column) const = 0;
    // Makes row current and scrolls it into view; -1 leaves no current row.
    virtual void SetCurrentRow(long row) = 0;
    virtual long GetCurrentRow() const = 0;
    // Rows that fit in the visible area (at least 1).
    virtual int GetRowsPerPage() const = 0;
    virtual void SetTopRow(long row) = 0;
    virtual long GetTopRow() const = 0;
    // Suspends (false) or resumes (true) drawing; resuming repaints.
    virtual void SetRedraw(bool on) = 0;
    virtual void RedrawRow(long row) = 0;
    // The grid, both headings and the side column.
    virtual void RedrawAll() = 0;
    // The side column only.
    virtual void RedrawSide() = 0;
    // Width of the data area in pixels.
    virtual int GetClientWidth() const = 0;
    // Pixel width of text in the grid's font.
    virtual int GetTextWidth(std::string_view text) const = 0;
    virtual void SetFont(const LogFont& font) = 0;
    virtual void SetRowHeight(int pixels) = 0;
    // Width of the side column; 0 when the kit has none.
    virtual void SetSideWidth(int pixels) = 0;
    virtual int GetSideWidth() const = 0;
    // The last data column may not be resized by the user.
    virtual void SetLastColumnFixed(bool fixed) = 0;
    // Sends command id to the window that holds the grid (its view).
    virtual void SendCommand(UINT id) = 0;
    // Posts the grid's selection-change notification (control 120, code 1)
    // to the window that holds the grid; it arrives after the current event.
    virtual void PostRowChangeNotification() = 0;
    // Starts (or restarts) the one-shot type-ahead timer; when it fires the
    // kit calls CGridListBox::OnTypeAheadTimer.
    virtual void StartTypeAheadTimer(int milliseconds) = 0;
    virtual void StopTypeAheadTimer() = 0;
    virtual bool IsTypeAheadTimerRunning() const = 0;
    // The modifier keys held now (kGridKey* bits).
    virtual UINT GetKeyState() const = 0;
    virtual void Beep() = 0;
};

class CGridListBox {
public:
    // Control ids of the grid and its headings, as notifications carry them.
    static constexpr UINT kGridId = 120;
    static constexpr UINT kColumnHeadingId = 121;
    static constexpr UINT kRowHeadingId = 122;

    CGridListBox() = default;
    virtual ~CGridListBox() = default;
    CGridListBox(const CGridListBox&) = delete;
    CGridListBox& operator=(const CGridListBox&) = delete;

    // Binds the list to its kit (the kit outlives the binding; nullptr
    // unbinds) and runs InitAppearance.
    void Attach(IGridKit* kit);
    IGridKit* GetKit() const { return m_pKit; }

    int GetColumnWidth(int column) const;
    // Each of the first n columns (0 or more than the count: all) takes its
    // share of the client width in whole percent of the present total (equal
    // shares when the total is 0); spare pixels go one at a time from the
    // first column on. Above 200 columns nothing happens.
    void FitColumns(int n = 0);
    void SetFont(const LogFont& font);
    const LogFont& GetFont() const { return m_font; }
    void SetSideWidth(int width);

    // ---- operations the kit calls (defaults do nothing) --------------------
    virtual void InitAppearance() {}
    virtual void SaveColumnWidths() {}
    // The left button on a row: OnCellClick when the row was the current
    // one at the press, else OnOtherCellClick, which is followed by the
    // change of the current row to it. The release (buttonDown false) goes
    // to the operation that had the press; while the button is held, moving
    // over other rows changes the current row (OnRowChange).
    virtual void OnCellClick(GridNotify& n) { (void)n; }
    virtual void OnOtherCellClick(GridNotify& n) { (void)n; }
    virtual void OnCellRightClick(GridNotify& n) { (void)n; }
    virtual void OnCellDoubleClick(GridNotify& n) { (void)n; }
    virtual void OnEnterKey(GridNotify& n) { (void)n; }
    virtual void OnKey(GridNotify& n) { (void)n; }
    // The current row changed to n.row (by the user or SetCurrentRow).
    virtual void OnRowChange(GridNotify& n) { (void)n; }
    // Fills n.text, colours and format of cell (n.row, n.column); FALSE
    // leaves the cell empty.
    virtual BOOL OnGetCellText(GridNotify& n) {
        (void)n;
        return FALSE;
    }
    virtual void OnHeadingDoubleClick(GridNotify& n) { (void)n; }
    virtual void OnHeadingClick(GridNotify& n) { (void)n; }
    virtual void OnHeadingRightClick(GridNotify& n) { (void)n; }
    virtual BOOL OnGetHeadingText(GridNotify& n) {
        (void)n;
        return FALSE;
    }
    // A column is about to take width (n.column, width): FALSE refuses.
    virtual BOOL OnColumnResizing(GridNotify& n, int width) {
        (void)n;
        (void)width;
        return TRUE;
    }
    // The user resized n.column to width.
    virtual void OnColumnResized(GridNotify& n, int width) {
        (void)n;
        (void)width;
    }
    virtual void OnSideDoubleClick(GridNotify& n) { (void)n; }
    virtual void OnSideClick(GridNotify& n) { (void)n; }
    virtual void OnSideRightClick(GridNotify& n) { (void)n; }
    // Whether row n.row's side cell shows the "on" image (the record grid:
    // the record is marked); FALSE by default.
    virtual BOOL OnGetSideImage(GridNotify& n) {
        (void)n;
        return FALSE;
    }
    virtual void OnCornerDoubleClick(GridNotify& n) { (void)n; }
    virtual void OnCornerClick(GridNotify& n) { (void)n; }
    virtual void OnCornerRightClick(GridNotify& n) { (void)n; }
    // The window was resized or its font changed (after the kit's layout).
    virtual void RecalcLayout() {}
    // A character typed into the window that holds the grid; TRUE when
    // consumed.
    virtual BOOL OnChar(int ch, UINT keys) {
        (void)ch;
        (void)keys;
        return FALSE;
    }
    // The type-ahead timer fired.
    virtual void OnTypeAheadTimer() {}

protected:
    IGridKit* m_pKit = nullptr;
    LogFont m_font;
};

// The width arithmetic of FitColumns, apart from any grid: the new widths
// of the first n of widths for clientWidth pixels.
std::vector<int> FitColumnWidths(const std::vector<int>& widths, int n, int clientWidth);

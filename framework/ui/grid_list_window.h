#pragma once
// CGridListWindow: the grid kit of the window layer. A QWidget holding a
// QTableView over a table model that asks one CGridListBox
// (framework/grid_list_box.h) for every cell it paints; the widget is the
// list's IGridKit.
//
//   - Rows are never fetched by the model: it reports the row count the list
//     set and asks the list for the cells of the rows being painted. Rows
//     have one fixed height, so neither the view nor its headers measure
//     rows, and a count of a million costs what a count of ten does.
//   - Qt keeps no selection (NoSelection): which rows are highlighted is the
//     list's business, told through the colours of OnGetCellText.
//   - The current row is the view's current index; every change of it, by a
//     key, the mouse or SetCurrentRow, calls OnRowChange with the modifier
//     keys of the event. Up, Down, Page Up and Page Down move it; Home, End,
//     Delete, letters, digits and the space go to OnKey (Home, End and
//     Delete as kGridKeyHome, kGridKeyEnd, kGridKeyDelete); Enter to
//     OnEnterKey.
//   - The side column is the view's vertical header, painted with one of two
//     images per row (OnGetSideImage); the heading strip is its horizontal
//     header; the corner cell is the view's corner button.
//
// The list must outlive the window or be detached from it (SetList(nullptr))
// before it goes; the window's destruction calls the list's
// SaveColumnWidths.

#include <QFont>
#include <QPixmap>
#include <QTimer>
#include <QWidget>
#include <functional>

#include "framework/grid_list_box.h"

class QTableView;
class GridListModel;
class GridTableView;
class GridSideHeader;

class CGridListWindow : public QWidget, public IGridKit {
    Q_OBJECT

public:
    // columnHeading: the heading strip above the columns; sideColumn: the
    // side column at the left (row headings, the record grid's marks).
    explicit CGridListWindow(QWidget* parent = nullptr, bool columnHeading = true, bool sideColumn = false);
    ~CGridListWindow() override;

    // Binds list to this window (CGridListBox::Attach); nullptr unbinds.
    void SetList(CGridListBox* list);
    CGridListBox* GetList() const { return m_pList; }
    // The side cell images: off (for the record grid: unmarked) and on
    // (marked), drawn centred.
    void SetSideImages(const QPixmap& off, const QPixmap& on);
    // Where SendCommand's commands go (the view that holds the grid).
    void SetCommandSink(std::function<void(UINT)> sink) { m_commandSink = std::move(sink); }
    // Where the posted row-change notification arrives, after the event
    // that changed the row.
    void SetRowChangeSink(std::function<void()> sink) { m_rowChangeSink = std::move(sink); }
    QTableView* GetView() const;
    const QTimer& GetTypeAheadTimer() const { return m_typeAhead; }
    bool HasSideColumn() const { return m_bSide; }

    // ---- IGridKit ------------------------------------------------------------------
    void SetRowCount(long rows) override;
    long GetRowCount() const override;
    void SetColumnCount(int columns) override;
    int GetColumnCount() const override;
    void SetColumnWidth(int column, int width) override;
    int GetColumnWidth(int column) const override;
    void SetCurrentRow(long row) override;
    long GetCurrentRow() const override { return m_current; }
    int GetRowsPerPage() const override;
    void SetTopRow(long row) override;
    long GetTopRow() const override;
    void SetRedraw(bool on) override;
    void RedrawRow(long row) override;
    void RedrawAll() override;
    void RedrawSide() override;
    int GetClientWidth() const override;
    int GetTextWidth(std::string_view text) const override;
    void SetFont(const LogFont& font) override;
    void SetRowHeight(int pixels) override;
    void SetSideWidth(int pixels) override;
    int GetSideWidth() const override;
    void SetLastColumnFixed(bool fixed) override;
    void SendCommand(UINT id) override;
    void PostRowChangeNotification() override;
    void StartTypeAheadTimer(int milliseconds) override;
    void StopTypeAheadTimer() override;
    bool IsTypeAheadTimerRunning() const override { return m_typeAhead.isActive(); }
    UINT GetKeyState() const override;
    void Beep() override;

    int GetRowHeight() const { return m_rowHeight; }

private:
    friend class GridTableView;
    friend class GridListModel;
    friend class GridSideHeader;

    // From the view's events.
    void MousePress(const QPoint& pos, Qt::MouseButton button, UINT keys);
    void MouseMove(const QPoint& pos, UINT keys);
    void MouseRelease(const QPoint& pos, Qt::MouseButton button, UINT keys);
    void MouseDoubleClick(const QPoint& pos, Qt::MouseButton button, UINT keys);
    bool KeyPress(int key, const QString& text, UINT keys);
    void ViewportResized();
    bool eventFilter(QObject* watched, QEvent* event) override;

    // Makes row current (clamped) and tells the list with keys.
    void ChangeCurrentRow(long row, UINT keys, bool buttonDown);
    // Shows m_current as the view's current index, scrolling it into view.
    void SyncCurrentIndex(bool scroll);
    void OnSectionResized(int column, int oldSize, int newSize);
    void ApplyLastColumnMode();
    GridNotify Notify(long row, int column, UINT keys) const;

    GridTableView* m_pView = nullptr;
    GridListModel* m_pModel = nullptr;
    CGridListBox* m_pList = nullptr;
    bool m_bHeading;
    bool m_bSide;
    long m_current = -1;
    int m_rowHeight = 0;
    int m_sideWidth = 0;
    bool m_bLastFixed = false;
    bool m_bSettingWidth = false;
    bool m_bSyncing = false;
    // The mouse: the press went to OnCellClick (1) or OnOtherCellClick (2).
    int m_press = 0;
    QPixmap m_sideOff;
    QPixmap m_sideOn;
    QTimer m_typeAhead;
    std::function<void(UINT)> m_commandSink;
    std::function<void()> m_rowChangeSink;
};

// The Qt font of a program font (face, pixel height, weight, italic,
// underline).
QFont ToQFont(const LogFont& font);

#pragma once
// DBRecordListWindow: the window of a record list view. It is the grid kit
// (framework/ui/grid_list_window.h, with a column-heading strip and the side
// column of mark images) of the DBRecordListView it owns, whose record grid
// draws the rows, and it shows the view's context menu (3181) on a right
// click or the menu key.
//
// Lifetime: the window makes its view and deletes it. When the view goes
// it stores the column widths it reads from the grid, so the window first
// unbinds the grid from its painting and key handling and only then lets the
// view go, while the header that holds the widths still exists.
//
// InstallRecordListContextMenu gives every record list view its context
// menu (records/ui/record_list_menus.h) on a command router.

#include <QPointer>
#include <functional>
#include <memory>

#include "framework/ui/grid_list_window.h"

class CCommandRouter;
class DBRecordListView;
class QContextMenuEvent;
class QMenu;

class DBRecordListWindow : public CGridListWindow {
public:
    explicit DBRecordListWindow(QWidget* parent = nullptr);
    // A window of a view of a class derived from the list view (the
    // duplicates list, a group's).
    explicit DBRecordListWindow(std::unique_ptr<DBRecordListView> view, QWidget* parent = nullptr);
    ~DBRecordListWindow() override;

    DBRecordListView& View() { return *m_view; }
    // The window of a live view; nullptr when view has none.
    static DBRecordListWindow* WindowOf(const DBRecordListView* view);

    // The grid's commands (Enter, a double click ...) go to the view; one
    // the view has no handler for goes to fallback (the frame's route).
    void SetCommandFallback(std::function<void(UINT)> fallback) { m_fallback = std::move(fallback); }

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    std::unique_ptr<DBRecordListView> m_view;
    std::function<void(UINT)> m_fallback;
    QObject* m_pPaintReport = nullptr;  // shows a row failure after painting
    QObject* m_pDropTarget = nullptr;   // drops of records: the view answers and copies
};

// Replaces the group list items of menu (the record list menu's "Add to
// Group" submenu, as it opens) by the names of the view's database's groups,
// or by the one disabled text of a database without groups.
void FillRecordListGroupItems(QMenu& menu, DBRecordListView& view, CCommandRouter& router);

// Shows menu 3181 for a view (at a screen point; -1, -1 for the keyboard's
// menu key) with router's actions: installed once by the program.
void InstallRecordListContextMenu(CCommandRouter& router);

// Drags of records out of a list run Qt's drag loop (platform/ui/qt_drag.h).
void InstallRecordDragService();

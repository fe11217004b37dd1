#pragma once
// Context menus of the program's windows.

class QAction;
class QMenu;
class QPoint;
class QWidget;

// The screen point where a context menu for window opens: (x, y) as given,
// or, for (-1, -1) (the keyboard's menu key), the window's top-left corner
// plus 5 pixels in each direction.
QPoint ContextMenuPoint(const QWidget& window, int x, int y);
// The window that owns the menu, so that its commands reach the frame: the
// top-level window of window.
QWidget* ContextMenuOwner(QWidget& window);
// Shows menu as a popup at ContextMenuPoint, owned by ContextMenuOwner, and
// returns the action chosen (nullptr when none). The menu's actions trigger
// their commands as menu commands do.
QAction* ShowContextMenu(QWidget& window, int x, int y, QMenu& menu);

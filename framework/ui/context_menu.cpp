/*
 * Pops up a menu and waits in exec until the user picks an action or dismisses it.
 */
#include "framework/ui/context_menu.h"

#include <QMenu>
#include <QPoint>
#include <QWidget>

QPoint ContextMenuPoint(const QWidget& window, int x, int y) {
    if (x == -1 && y == -1)
        return window.mapToGlobal(QPoint(5, 5));
    return QPoint(x, y);
}

QWidget* ContextMenuOwner(QWidget& window) { return window.window(); }

QAction* ShowContextMenu(QWidget& window, int x, int y, QMenu& menu) {
    const QPoint at = ContextMenuPoint(window, x, y);
    QWidget* owner = ContextMenuOwner(window);
    // setParent without flags would reset them, and the menu would no longer be a popup.
    if (menu.parentWidget() != owner)
        menu.setParent(owner, menu.windowFlags());
    return menu.exec(at);
}

/*
 * Translates between Qt's window state and the stored placement record, and places new MDI
 * children. Saving reads the state and normal geometry into a record and writes it to a profile
 * section; applying sets the geometry first and then shows the window.
 */
#include "framework/ui/window_placement_ui.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStyle>
#include <QWidget>

WindowPlacement GetWindowPlacement(const QWidget& window) {
    WindowPlacement wp;
    const Qt::WindowStates state = window.windowState();
    // Set even when the window is also minimized. The show command then says minimized, and this
    // flag is what lets ApplyWindowPlacement bring the window back maximized.
    wp.flags = (state & Qt::WindowMaximized) ? WPF_RESTORETOMAXIMIZED : 0;
    if (state & Qt::WindowMinimized)
        wp.showCmd = SW_SHOWMINIMIZED;
    else if (state & Qt::WindowMaximized)
        wp.showCmd = SW_SHOWMAXIMIZED;
    else
        wp.showCmd = SW_SHOWNORMAL;
    wp.minX = wp.minY = wp.maxX = wp.maxY = -1;
    // normalGeometry is empty for a window that is not maximized or minimized
    // on some platforms: its geometry then is the normal one.
    QRect normal = window.normalGeometry();
    if (normal.isEmpty())
        normal = window.geometry();
    wp.left = normal.left();
    wp.top = normal.top();
    // QRect::right() would be one less: left 100 and width 640 give 740 here, but 739 there.
    wp.right = normal.left() + normal.width();
    wp.bottom = normal.top() + normal.height();
    return wp;
}

bool SaveWindowPlacement(const QWidget& window, std::string_view section) {
    if (!window.testAttribute(Qt::WA_WState_Created))
        return false;
    WriteWindowPlacement(section, GetWindowPlacement(window));
    return true;
}

void ApplyWindowPlacement(QWidget& window, const WindowPlacement& wp) {
    // An empty or reversed rectangle leaves the geometry alone. Set before showMaximized, so that
    // it serves as the size to restore to.
    if (wp.right > wp.left && wp.bottom > wp.top)
        window.setGeometry(wp.left, wp.top, wp.right - wp.left, wp.bottom - wp.top);
    const bool maximized = wp.showCmd == SW_SHOWMAXIMIZED ||
                           (wp.showCmd == SW_SHOWMINIMIZED && (wp.flags & WPF_RESTORETOMAXIMIZED));
    if (maximized)
        window.showMaximized();
    else
        window.showNormal();
}

int CountChildWindows(const QWidget& window) {
    return static_cast<int>(window.findChildren<QWidget*>(Qt::FindDirectChildrenOnly).size());
}

int CountChildWindows(const QMdiArea& area) { return static_cast<int>(area.subWindowList().size()); }

void PositionNewChildWindow(QMdiArea& area, QMdiSubWindow& child) {
    int others = 0;
    // The new child may already be in the area's list, so it is left out to keep it from shifting
    // its own cascade position.
    for (const QMdiSubWindow* w : area.subWindowList()) {
        if (w != &child)
            ++others;
    }
    const int caption = child.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &child);
    const QSize client = area.viewport()->size();
    // This is the overload of base/window_placement.h, which works on plain numbers: the client
    // size, the count of other children and the title bar height.
    const ChildWindowRect r = PositionNewChildWindow(client.width(), client.height(), others, caption);
    child.setGeometry(r.x, r.y, r.cx, r.cy);
}

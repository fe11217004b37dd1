/*
 * Moves the focus by Tab among the widgets of a container. Each key press collects the tab stops
 * afresh, so widgets hidden or disabled since the last one drop out.
 */
#include "framework/ui/tab_focus.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include "base/font_families.h"

QList<QWidget*> CollectTabStops(QWidget& container) {
    QList<QWidget*> stops;
    for (QWidget* w : container.findChildren<QWidget*>()) {
        // Qt::TabFocus is one bit of the policy; the mask also accepts StrongFocus and WheelFocus,
        // which contain it.
        if ((w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && w->isVisible() && w->isEnabled())
            stops.append(w);
    }
    return stops;
}

bool PreTranslateTabKey(const QKeyEvent& event, QWidget& container) {
    if (event.type() != QEvent::KeyPress)
        return false;
    const bool isTab = event.key() == Qt::Key_Tab || event.key() == Qt::Key_Backtab;
    if (!isTab || (event.modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
        return false;
    const bool backwards =
        event.key() == Qt::Key_Backtab || (event.modifiers() & Qt::ShiftModifier);

    const QList<QWidget*> stops = CollectTabStops(container);
    // The position is -1 when the focus is on no tab stop, or nowhere.
    const int current = static_cast<int>(stops.indexOf(QApplication::focusWidget()));
    const int next = NextTabStop(static_cast<int>(stops.size()), current, backwards);
    // No stop to go to: the key still counts as handled.
    if (next < 0)
        return true;
    stops[next]->setFocus(backwards ? Qt::BacktabFocusReason : Qt::TabFocusReason);
    return true;
}

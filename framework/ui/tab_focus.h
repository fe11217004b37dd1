#pragma once
// Tab and Shift+Tab inside a container that is not a dialog (a form view, a
// property sheet inside a view): the focus cycles through the container's
// tab stops and wraps at both ends.

#include <QList>

class QKeyEvent;
class QWidget;

// The descendants of container (children of children too, in creation
// order) that take the focus by Tab, are visible and are enabled (a widget
// is enabled only when its parents are).
QList<QWidget*> CollectTabStops(QWidget& container);

// Handles a Tab key press without Ctrl or Alt: moves the focus to the next
// tab stop (Shift: the previous one), wrapping; to the first when the focus
// is elsewhere. True when the event was such a key press (also when there
// is no tab stop: nothing else happens then); false for every other event.
bool PreTranslateTabKey(const QKeyEvent& event, QWidget& container);

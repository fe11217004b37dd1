#pragma once
// Window placements of real windows, kept in the profile in the text form of
// base/window_placement.h.

#include <string_view>

#include "base/window_placement.h"

class QMdiArea;
class QMdiSubWindow;
class QWidget;

// The placement of a top-level window: its normal geometry (right and
// bottom exclusive), its show command (minimized, maximized or normal) and
// the flags WPF_RESTORETOMAXIMIZED when it is maximized, else 0. Qt knows
// no minimized or maximized positions: they are -1.
WindowPlacement GetWindowPlacement(const QWidget& window);
// Writes the window's placement under section; false when the window has
// no native placement yet (never shown).
bool SaveWindowPlacement(const QWidget& window, std::string_view section);
// Gives the window its normal geometry and shows it as the placement says
// (maximized, or normal; a minimized show command reads as one of them).
void ApplyWindowPlacement(QWidget& window, const WindowPlacement& wp);

// The number of direct child widgets of window. For an MDI area, the number
// of its document windows.
int CountChildWindows(const QWidget& window);
int CountChildWindows(const QMdiArea& area);

// Sets the cascade position and size of a new document window (see
// base/window_placement.h) in area, counting the document windows
// other than child that exist.
void PositionNewChildWindow(QMdiArea& area, QMdiSubWindow& child);

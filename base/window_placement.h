#pragma once
// Window placements in the profile, the default-to-maximized option and the
// cascade position of new document windows.
//
// Stored form (value "Window Placement" under a section the caller names):
// the ten numbers flags, show command, minimized x, minimized y, maximized x,
// maximized y, normal left, normal top, normal right, normal bottom, as
// "%u,%u,%d,%d,%d,%d,%d,%d,%d,%d": flags and show command unsigned, the
// rest signed decimal, separated by commas without spaces.
// Example: a normal window at (10,20)-(810,620): "0,1,-1,-1,-1,-1,10,20,810,620".
// Reading also accepts white space before each number (so "0, 1, -1, ..."
// reads the same), ignores text after the tenth number, and refuses any text
// that does not begin with ten numbers. FROZEN: stored profiles hold it.

#include <optional>
#include <string_view>

#include "platform/core/types.h"

inline constexpr UINT SW_SHOWNORMAL = 1;
inline constexpr UINT SW_SHOWMINIMIZED = 2;
inline constexpr UINT SW_SHOWMAXIMIZED = 3;
inline constexpr UINT WPF_RESTORETOMAXIMIZED = 2;

struct WindowPlacement {
    UINT flags = 0;
    UINT showCmd = SW_SHOWNORMAL;
    int minX = -1, minY = -1;   // minimized position
    int maxX = -1, maxY = -1;   // maximized position
    int left = 0, top = 0, right = 0, bottom = 0;  // normal position

    bool operator==(const WindowPlacement&) const = default;
};

CString FormatWindowPlacement(const WindowPlacement& wp);
// The ten numbers as stored; nothing when the text does not hold them.
std::optional<WindowPlacement> ParseWindowPlacement(std::string_view text);

// The placement stored under section, ready to apply: a minimized show
// command becomes maximized when the flags ask to restore to maximized, else
// normal, and the flags are cleared. False when the value is missing or does
// not hold ten numbers.
bool ReadWindowPlacement(std::string_view section, WindowPlacement& wp);
// Writes the ten numbers as they are in wp.
void WriteWindowPlacement(std::string_view section, const WindowPlacement& wp);

// "Application Options"/"Default to Maximized" (default 0): whether new
// document windows open maximized.
bool GetDefaultToMaximized();
void SetDefaultToMaximized(bool maximized);

// Position and size of a new document window inside the main window's
// client area: each new window is moved one caption height further down
// and right, returning to the top-left after ten windows.
struct ChildWindowRect {
    int x = 0, y = 0, cx = 0, cy = 0;
    bool operator==(const ChildWindowRect&) const = default;
};
// childCount: the document windows that exist already. a = captionHeight x
// (childCount mod 10); x = y = a + 10; width and height = client size - a -
// 20, each at least 100.
ChildWindowRect PositionNewChildWindow(int clientWidth, int clientHeight, int childCount,
                                       int captionHeight);

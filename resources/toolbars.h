#pragma once
// Toolbars as data: the main window's four default toolbars, and the button
// maps that make some buttons special (two-state buttons, combo boxes, edit
// fields, push and menu buttons).
//
// A button map is an array of entries of eight numbers, ended by an entry
// whose class is kButtonMapEnd:
//
//   1 class        kButtonMap... below
//   2 command id   of the button
//   3 style        0 for the program's classes; 2 makes a two-state button
//   4 control id   of the button's window; a text button's caption string id
//   5 window style of the control (0x50010000: child, visible, tab stop;
//                  combo type in the low two bits, 0x100 sorted, 0x800000 border)
//   6 size         width in the low 16 bits, height in the high 16 bits
//   7 extent       a further size (22 push and menu buttons, 300 combo boxes)
//   8 data         push button: string id of its caption; menu button: menu
//                  resource id (low 16 bits) and submenu index (high 16 bits);
//                  combo box: drop-down height
//
// When two entries name the same command, the later one decides.

#include <span>
#include <string_view>

namespace resources {

enum : unsigned {
    kButtonMapEnd = 0,
    kButtonMapStandard = 1,  // an image button (style 2: two-state)
    kButtonMapText = 2,      // a button showing a caption
    kButtonMapPush = 3,      // a push button control
    kButtonMapEdit = 4,      // an edit field
    kButtonMapCombo = 5,     // a combo box
    kButtonMapMenu = 6,      // a button that drops a menu
};

inline constexpr unsigned kButtonStyleTwoState = 2;

struct ButtonMapEntry {
    unsigned buttonClass;
    unsigned command;
    unsigned style;
    unsigned controlId;
    unsigned windowStyle;
    unsigned size;  // width | height << 16
    unsigned extent;
    unsigned data;
};

constexpr unsigned MakeButtonSize(unsigned width, unsigned height) { return width | (height << 16); }
constexpr unsigned ButtonWidth(unsigned size) { return size & 0xFFFF; }
constexpr unsigned ButtonHeight(unsigned size) { return size >> 16; }

// The sides a bar may dock on and where it docks first.
enum class DockSide { Top, Bottom, Left, Right };

struct ToolBarDef {
    unsigned barId;
    std::string_view title;
    std::span<const unsigned> buttons;  // command ids; 0 is a separator
    DockSide dock;                      // where it is docked when first defined
    unsigned nextTo;                    // the bar it docks beside (0: a row of its own)
    bool visibleAtFirst;
};

// The main window's default toolbars, in the order they are defined:
// "File" 59392 and "Text" 59397 shown, "Bibliography" 59398 and "Copy
// Special" 59400 hidden, all docked at the top.
std::span<const ToolBarDef> MainFrameToolBars();
// The main window's button map (ended by a kButtonMapEnd entry).
std::span<const ButtonMapEntry> MainFrameButtonMap();

// The output style editor's toolbar (resource 9): Insert Field as a text
// button, then the "Insert Special" and "Configure Fields" drop-downs
// (menu 34, its first and second popups), and its button map.
std::span<const unsigned> OutputStyleToolBarButtons();
std::span<const ButtonMapEntry> OutputStyleButtonMap();
// The entries of map up to its end marker.
std::span<const ButtonMapEntry> ButtonMapEntries(std::span<const ButtonMapEntry> map);
// The entry that decides the button of command: the last with that id.
const ButtonMapEntry* FindButtonMapEntry(std::span<const ButtonMapEntry> map, unsigned command);

}  // namespace resources

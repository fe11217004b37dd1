#pragma once
// Menus as data: each menu resource is a flat list of items in which a
// popup opens a submenu that runs to its matching end marker. The window
// layer builds its menu bars from these lists (framework/ui/main_frame.h),
// and the status-bar and tooltip texts of every command come from
// FindCommandPrompt.
//
// Menu 1 is the main window's menu while no document window is active:
//
//   &File   New, Open, Close, Save, Save As | Delete, Rename, Properties |
//           Print Setup, Print | recent files | Exit
//   &Edit   Undo | Cut, Copy, Paste, Clear | Select All
//   &View   &Toolbars > (&Standard, &Text, &Bibliography, &Copy Special), &Status Bar
//           (here the active document window's own menus are shown)
//   &Tools  Convert File, Rebuild Database | Options
//   &Window New Window, Cascade, Tile, Arrange Icons (the open windows follow)
//   &Help   Contents and Index, What's This? | Technical Support | About
//
// Menu 2 is what a database window adds while it is active:
//
//   &Database  New Record, Edit Record, Delete Record, Open File/URL, Find |
//              Mark and Unmark Highlighted Records, Clear and Exchange
//              Marked Set | Copy, Delete and Export Marked Records |
//              Search, Search Duplicates, Configure Duplicates |
//              Configure Sorts, S&ort > (the eight slots | Ascending,
//              Descending), Configure Record List | Edit &Marked Records >
//              (the four global operations), Renumber Database | Import Text
//              File, Import Web Page
//   &Groups    New... | the database's groups (32915 onward; one disabled
//              item when there are none) | Remove Record(s), Rename,
//              Delete (the group shown: a group window, Groups mode)
//
// Menu 6 is what the import window adds while it is active: Im&port with
// Transfer | Show Invisibles.
//
// Menus 3181 and 3182 are the context menus of the record list (Edit,
// Delete, Open File/URL | Mark, Unmark, Select All | Copy, Paste | the Sort
// submenu, Add to Group > (groups | New Group...) | Find, Configure Record
// List) and of the quick search term list (the list modes).
//
// Menu 3185 is the context menu of the workform editor's names (Cut, Copy,
// Paste, Clear | Select All | Properties).
//
// Item texts carry '&' before the mnemonic letter and, after a tab, the
// accelerator the menu shows.

#include <optional>
#include <span>
#include <string_view>

namespace resources {

enum class MenuItemKind {
    Popup,        // opens a submenu; text is its title
    EndPopup,     // closes the innermost open submenu
    Command,      // id is the command
    Separator,
    RecentFiles,  // the place of the File menu's recent-file entries (id the first)
    WindowList,   // the place of the Window menu's list of open windows
    DocumentMenus,  // in a menu bar: where the active document window's menus go
};

struct MenuItem {
    MenuItemKind kind;
    unsigned id;
    std::string_view text;
};

// The items of menu resource id; empty when there is no such menu.
std::span<const MenuItem> FindMenu(unsigned id);

// What the status bar and the tooltip of a command say: the status text,
// "\n", the tooltip (either may be empty). Nothing when the command has none.
std::optional<std::string_view> FindCommandPrompt(unsigned id);

// The two halves of a prompt.
std::string_view PromptStatusText(std::string_view prompt);
std::string_view PromptToolTip(std::string_view prompt);

}  // namespace resources

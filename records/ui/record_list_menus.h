#pragma once
// The context menus of a database's windows (menu resources of
// resources/menus.h), and the popup built from one:
//
//   3181 the record list:   Edit Record, Delete Record, Open File/URL |
//                           Mark and Unmark Highlighted Records, Select All |
//                           Copy, Paste | Sort > (the eight slots |
//                           Ascending, Descending), Add to Group > (the
//                           database's groups | New Group...) | Find...,
//                           Configure Record List...
//   3182 the quick search   All Records, Marked Records, Groups | Authors,
//        term list:         Journals, Titles, Keywords | Workforms
//   3187 a record editor's  Undo | Cut, Copy, Paste, Clear | Select All |
//        fields:            Font..., Insert Previous Field and Record,
//                           Insert Symbol..., Insert Term...
//
// The items are the main window's command actions, so a choice is routed
// as a menu command is, and each item shows the state its update handler
// gives it when the menu opens.

#include <QMenu>
#include <functional>
#include <span>

#include "resources/menus.h"

class CCommandRouter;

// The items of context menu id (3181, 3182, 3187 or the duplicates list's
// 3189); empty for another id.
std::span<const resources::MenuItem> RecordContextMenu(unsigned id);

// Fills menu from items: popups become submenus, commands the router's
// actions (the item text, without its "\t..." part, becomes the action's
// text when it has none yet). Every menu's actions are updated before it
// shows; onAboutToShow then runs with the menu (the group list is filled
// that way).
void BuildPopupMenu(QMenu& menu, std::span<const resources::MenuItem> items, CCommandRouter& router,
                    std::function<void(QMenu&)> onAboutToShow = {});

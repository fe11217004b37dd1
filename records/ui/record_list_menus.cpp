/*
 * Turns a flat list of menu items into a popup menu whose actions belong to the command router.
 * Nested menus are marked in the list by begin and end items, and a stack follows them. Each menu
 * refreshes its actions just before it opens.
 */
#include "records/ui/record_list_menus.h"

#include <vector>

#include "framework/ui/qt_text.h"
#include "platform/ui/command_routing.h"
#include "resources/commands.h"

namespace {

using K = resources::MenuItemKind;
constexpr unsigned kDuplicatesContextMenu = 3189;

QString ItemText(std::string_view text) {
    // Only the part before the tab is kept: "Find\tCtrl+F" becomes "Find".
    const std::size_t tab = text.find('\t');
    return ToQString(CString(tab == std::string_view::npos ? text : text.substr(0, tab)));
}

}  // namespace

std::span<const resources::MenuItem> RecordContextMenu(unsigned id) {
    if (id != cmd::IDR_RECORD_LIST_CONTEXT && id != cmd::IDR_QUICK_SEARCH_CONTEXT &&
        id != cmd::IDR_RECORD_EDIT_CONTEXT && id != kDuplicatesContextMenu)
        return {};
    return resources::FindMenu(id);
}

void BuildPopupMenu(QMenu& menu, std::span<const resources::MenuItem> items, CCommandRouter& router,
                    std::function<void(QMenu&)> onAboutToShow) {
    // The router is held by reference and must outlive the menus. The callback runs after the
    // update, so it sees the actions in their current state.
    auto watch = [&router, onAboutToShow](QMenu& m) {
        QObject::connect(&m, &QMenu::aboutToShow, &m, [&router, &m, onAboutToShow]() {
            router.UpdateActions(m.actions());
            if (onAboutToShow) onAboutToShow(m);
        });
    };
    std::vector<QMenu*> stack{&menu};
    watch(menu);
    for (const resources::MenuItem& item : items) {
        QMenu* current = stack.back();
        switch (item.kind) {
        case K::Popup: {
            QMenu* sub = current->addMenu(ItemText(item.text));
            watch(*sub);
            stack.push_back(sub);
            break;
        }
        case K::EndPopup:
            // The bottom entry is the caller's menu and stays, so a surplus end item cannot empty
            // the stack.
            if (stack.size() > 1) stack.pop_back();
            break;
        case K::Separator:
            current->addSeparator();
            break;
        case K::Command: {
            QAction* action = router.Action(item.id);
            // A text the router's action already has is kept; the menu's text only fills an empty
            // one.
            if (action->text().isEmpty()) action->setText(ItemText(item.text));
            current->addAction(action);
            break;
        }
        default:
            break;
        }
    }
}

#include "records/ui/record_list_menus.h"

#include <vector>

#include "framework/ui/qt_text.h"
#include "platform/ui/command_routing.h"
#include "resources/commands.h"

namespace {

using K = resources::MenuItemKind;
using resources::MenuItem;

constexpr MenuItem kRecordListMenu[] = {
    {K::Command, cmd::ID_RECORD_EDIT, "&Edit Record\tEnter"},
    {K::Command, cmd::ID_RECORD_DELETE, "&Delete Record\tCtrl+D"},
    {K::Command, cmd::ID_RECORD_OPEN_URL, "Open File/&URL\tCtrl+L"},
    {K::Separator, 0, ""},
    {K::Command, cmd::ID_RECORD_MARK, "&Mark Highlighted Records\tCtrl+M"},
    {K::Command, cmd::ID_RECORD_UNMARK, "&Unmark Highlighted Records\tCtrl+K"},
    {K::Command, cmd::ID_EDIT_SELECT_ALL, "Select A&ll\tCtrl+A"},
    {K::Separator, 0, ""},
    {K::Command, cmd::ID_EDIT_COPY, "&Copy\tCtrl+C"},
    {K::Command, cmd::ID_EDIT_PASTE, "&Paste\tCtrl+V"},
    {K::Separator, 0, ""},
    {K::Popup, 0, "S&ort"},
    {K::Command, cmd::ID_RECORD_SORT_FIRST + 0, "&Record Number"},
    {K::Command, cmd::ID_RECORD_SORT_FIRST + 1, "&Author/Title/Date"},
    {K::Command, cmd::ID_RECORD_SORT_FIRST + 2, "A&uthor/Date/Title"},
    {K::Command, cmd::ID_RECORD_SORT_FIRST + 3, "Aut&hor-Title/Title/Date"},
    {K::Command, cmd::ID_RECORD_SORT_FIRST + 4, "&Title/Date"},
    {K::Command, cmd::ID_RECORD_SORT_FIRST + 5, "&Date/Author/Title"},
    {K::Command, cmd::ID_RECORD_SORT_FIRST + 6, "Call &Number/Author/Title"},
    {K::Command, cmd::ID_RECORD_SORT_FIRST + 7, "Custo&m"},
    {K::Separator, 0, ""},
    {K::Command, cmd::ID_RECORD_SORT_ASCENDING, "A&scending"},
    {K::Command, cmd::ID_RECORD_SORT_DESCENDING, "D&escending"},
    {K::EndPopup, 0, ""},
    {K::Popup, 0, "Add to &Group"},
    {K::Command, cmd::ID_RECORD_GROUP_FIRST, "<Group List>"},
    {K::Separator, 0, ""},
    {K::Command, cmd::ID_RECORD_NEW_GROUP, "New Group..."},
    {K::EndPopup, 0, ""},
    {K::Separator, 0, ""},
    {K::Command, cmd::ID_RECORD_FIND, "&Find...\tCtrl+R"},
    {K::Command, cmd::ID_CONFIGURE_RECORD_LIST, "&Configure Record List..."},
};

constexpr MenuItem kQuickSearchMenu[] = {
    {K::Command, cmd::ID_QUICK_ALL_RECORDS, "&All Records"},
    {K::Command, cmd::ID_QUICK_MARKED_RECORDS, "&Marked Record"},
    {K::Command, cmd::ID_QUICK_GROUPS, "&Groups"},
    {K::Separator, 0, ""},
    {K::Command, cmd::ID_QUICK_AUTHORS, "A&uthors"},
    {K::Command, cmd::ID_QUICK_JOURNALS, "&Journals"},
    {K::Command, cmd::ID_QUICK_TITLES, "&Titles"},
    {K::Command, cmd::ID_QUICK_KEYWORDS, "&Keywords"},
    {K::Separator, 0, ""},
    {K::Command, cmd::ID_QUICK_WORKFORMS, "&Workforms"},
};

QString ItemText(std::string_view text) {
    const std::size_t tab = text.find('\t');
    return ToQString(CString(tab == std::string_view::npos ? text : text.substr(0, tab)));
}

}  // namespace

std::span<const resources::MenuItem> RecordContextMenu(unsigned id) {
    if (id == cmd::IDR_RECORD_LIST_CONTEXT) return kRecordListMenu;
    if (id == cmd::IDR_QUICK_SEARCH_CONTEXT) return kQuickSearchMenu;
    return {};
}

void BuildPopupMenu(QMenu& menu, std::span<const resources::MenuItem> items, CCommandRouter& router,
                    std::function<void(QMenu&)> onAboutToShow) {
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
            if (stack.size() > 1) stack.pop_back();
            break;
        case K::Separator:
            current->addSeparator();
            break;
        case K::Command: {
            QAction* action = router.Action(item.id);
            if (action->text().isEmpty()) action->setText(ItemText(item.text));
            current->addAction(action);
            break;
        }
        default:
            break;
        }
    }
}

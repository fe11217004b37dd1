/*
 * Ties command numbers to shared QActions and asks a list of targets to run each command or
 * describe its state. Menus and shortcuts built from resource tables take their actions from one
 * map, so a state change shows wherever the action appears. A triggered action enters OnCommand,
 * which stops at the first target that has the command and then refreshes all mapped actions;
 * opening a menu refreshes the actions in that menu. Entries filled at run time are held in place
 * by hidden marker actions.
 */
#include "platform/ui/command_routing.h"

#include <QMenu>
#include <QMenuBar>
#include <QString>
#include <QWidget>

#include "platform/core/report.h"
#include "platform/core/utf8.h"

namespace {

constexpr const char* kCommandProperty = "bx_command_id";

QString FromProgramText(std::string_view text) {
    const CString utf8 = ToUtf8(text);
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

}  // namespace

// ---- CActionCmdUI ----------------------------------------------------------------------

CActionCmdUI::CActionCmdUI(QAction& action, UINT id) : CCmdUI(id), m_action(action) {}

void CActionCmdUI::Enable(BOOL bOn) {
    CCmdUI::Enable(bOn);
    // UpdateAll runs after each command, so an action whose state already fits is left untouched.
    if (m_action.isEnabled() != (bOn != 0)) m_action.setEnabled(bOn != 0);
}

void CActionCmdUI::SetCheck(int nCheck) {
    CCmdUI::SetCheck(nCheck);
    // Qt ignores setChecked on an action that is not checkable. The first SetCheck therefore makes
    // it checkable, even for 0, and it stays so; any nonzero nCheck, 2 as well as 1, shows as
    // checked.
    if (!m_action.isCheckable()) m_action.setCheckable(true);
    if (m_action.isChecked() != (nCheck != 0)) m_action.setChecked(nCheck != 0);
}

void CActionCmdUI::SetText(const CString& text) {
    CCmdUI::SetText(text);
    const QString q = FromProgramText(text);
    // Controls on toolbars show the text their update handler sets.
    m_action.setProperty("bx_text_set", true);
    if (m_action.text() != q) m_action.setText(q);
}

// ---- CCommandRouter ----------------------------------------------------------------------

CCommandRouter::CCommandRouter(QObject* parent) : QObject(parent) {}

CCommandRouter::~CCommandRouter() = default;

std::vector<CCmdTarget*> CCommandRouter::Route() const {
    std::vector<CCmdTarget*> route;
    // Without a route function the list stays empty, and UpdateOne then disables every command it
    // is given. Null entries are dropped below, so users of the result need no test: frame, view,
    // null, frame becomes frame, view.
    if (m_route) m_route(route);
    // A target listed twice (a frame that is also the active view's
    // owner) is asked once, where it first appears.
    std::vector<CCmdTarget*> unique;
    for (CCmdTarget* target : route) {
        if (target == nullptr) continue;
        bool seen = false;
        for (CCmdTarget* u : unique) seen = seen || u == target;
        if (!seen) unique.push_back(target);
    }
    return unique;
}

QAction* CCommandRouter::Action(UINT id) {
    if (QAction* existing = FindAction(id)) return existing;
    auto* action = new QAction(this);
    // The number stored here lets CommandId lead from an action back to its command.
    action->setProperty(kCommandProperty, id);
    if (auto prompt = resources::FindCommandPrompt(id)) {
        action->setStatusTip(FromProgramText(resources::PromptStatusText(*prompt)));
        const QString tip = FromProgramText(resources::PromptToolTip(*prompt));
        action->setToolTip(tip);
        // Serves as the text until BuildMenuBar or an update handler sets another.
        action->setText(tip);
    }
    connect(action, &QAction::triggered, this, [this, id]() { OnCommand(id); });
    m_actions[id] = action;
    return action;
}

QAction* CCommandRouter::FindAction(UINT id) const {
    auto it = m_actions.find(id);
    return it == m_actions.end() ? nullptr : it->second;
}

std::vector<UINT> CCommandRouter::Commands() const {
    std::vector<UINT> ids;
    ids.reserve(m_actions.size());
    for (const auto& [id, action] : m_actions) ids.push_back(id);
    return ids;
}

UINT CCommandRouter::CommandId(const QAction* action) {
    if (action == nullptr) return 0;
    const QVariant v = action->property(kCommandProperty);
    return v.isValid() ? v.toUInt() : 0;
}

bool CCommandRouter::OnCommand(UINT id) {
    bool handled = false;
    {
        // The route is fixed when the command starts: a handler that closes
        // the active window must not make a later target be asked.
        const std::vector<CCmdTarget*> route = Route();
        for (CCmdTarget* target : route) {
            if (!target->HasCommand(id)) continue;
            // Set before the call, so a handler that fails still counts as having handled the
            // command and no later target is tried.
            handled = true;
            CallGuarded([&]() { target->OnCommand(id); });
            break;
        }
    }
    // Builds a fresh route, because the handler may have changed which targets are active.
    UpdateAll();
    return handled;
}

bool CCommandRouter::UpdateOne(UINT id, QAction& action, const std::vector<CCmdTarget*>& route) {
    CActionCmdUI state(action, id);
    bool known = false;
    // A failure inside an update handler leaves known false, so the command ends up disabled even
    // if the handler had enabled it before failing.
    CallGuarded([&]() {
        for (CCmdTarget* target : route) {
            if (target->OnUpdateCommand(&state)) {
                known = true;
                break;
            }
        }
    });
    // A command that an update handler did not enable or disable explicitly
    // is enabled when a target handles it, as the framework does.
    if (!known)
        state.Enable(FALSE);
    else if (!state.m_bEnableChanged)
        state.Enable(TRUE);
    return known;
}

void CCommandRouter::UpdateCommand(UINT id) {
    if (QAction* action = FindAction(id)) UpdateOne(id, *action, Route());
}

void CCommandRouter::UpdateActions(const QList<QAction*>& actions) {
    const std::vector<CCmdTarget*> route = Route();
    for (QAction* action : actions) {
        const UINT id = CommandId(action);
        // Separators, submenus and markers carry no command number and give 0. The comparison also
        // keeps out an action that has a number but is not the one this router holds for it.
        if (id != 0 && FindAction(id) == action) UpdateOne(id, *action, route);
    }
}

void CCommandRouter::UpdateAll() {
    const std::vector<CCmdTarget*> route = Route();
    for (const auto& [id, action] : m_actions) UpdateOne(id, *action, route);
}

QList<QKeySequence> CCommandRouter::ShortcutsFor(std::span<const resources::Accelerator> table, UINT id) {
    QList<QKeySequence> keys;
    for (const resources::Accelerator& accel : table) {
        if (accel.command != id) continue;
        const QKeySequence seq = AcceleratorToKeySequence(accel);
        if (!seq.isEmpty()) keys.push_back(seq);
    }
    return keys;
}

void CCommandRouter::InstallAccelerators(std::span<const resources::Accelerator> table, QWidget& window) {
    for (const resources::Accelerator& accel : table) {
        QAction* action = Action(accel.command);
        // All keys of a command are set at its first row, so its later rows find them present.
        // Shortcuts that the action already had from elsewhere are kept.
        if (action->shortcuts().isEmpty()) {
            action->setShortcuts(ShortcutsFor(table, accel.command));
            action->setShortcutContext(Qt::WindowShortcut);
        }
        // Qt fires a window shortcut only through a widget that holds the action, so the window
        // gets it even when no menu shows the command.
        if (!window.actions().contains(action)) window.addAction(action);
    }
}

// The items form a flat list in which Popup and EndPopup act as brackets, and stack holds the
// menus still open, innermost last. Popup, Command, Popup, Command, EndPopup, EndPopup gives one
// top-level menu with a command and a submenu; only that outer menu is returned. A null before
// appends to the bar.
std::vector<QMenu*> CCommandRouter::BuildMenuBar(QMenuBar& bar, std::span<const resources::MenuItem> items,
                                                 MenuHook onAboutToShow, QAction* before) {
    using resources::MenuItemKind;
    std::vector<QMenu*> topLevel;
    std::vector<QMenu*> stack;
    for (const resources::MenuItem& item : items) {
        switch (item.kind) {
        case MenuItemKind::Popup: {
            QMenu* menu = nullptr;
            if (stack.empty()) {
                menu = new QMenu(FromProgramText(item.text), &bar);
                bar.insertMenu(before, menu);
                topLevel.push_back(menu);
            } else {
                menu = stack.back()->addMenu(FromProgramText(item.text));
            }
            // Connected ahead of the hook's own connection below, so it runs first when the menu
            // opens; actions the hook adds during that opening are not part of this refresh.
            connect(menu, &QMenu::aboutToShow, this, [this, menu]() { UpdateActions(menu->actions()); });
            stack.push_back(menu);
            break;
        }
        case MenuItemKind::EndPopup:
            // A surplus EndPopup is ignored instead of popping an empty vector.
            if (!stack.empty()) stack.pop_back();
            break;
        case MenuItemKind::Separator:
            if (!stack.empty()) stack.back()->addSeparator();
            break;
        case MenuItemKind::Command: {
            if (stack.empty()) break;
            QAction* action = Action(item.id);
            // The action is shared, so a command listed in several menus shows the text of its
            // last item in all of them.
            action->setText(FromProgramText(item.text));
            stack.back()->addAction(action);
            break;
        }
        case MenuItemKind::DocumentMenus: {
            // Has a meaning only between top-level menus; inside a popup the item is skipped. The
            // hidden action keeps the position on the bar for MenuMarker to find.
            if (!stack.empty()) break;
            auto* marker = new QAction(&bar);
            marker->setVisible(false);
            marker->setProperty("bx_menu_marker", static_cast<int>(item.kind));
            bar.insertAction(before, marker);
            break;
        }
        case MenuItemKind::RecentFiles:
        case MenuItemKind::WindowList: {
            if (stack.empty() || !onAboutToShow) break;
            QMenu* menu = stack.back();
            // A marker action the window's hook fills around; it never shows.
            QAction* marker = menu->addSeparator();
            marker->setVisible(false);
            marker->setProperty("bx_menu_marker", static_cast<int>(item.kind));
            // The hook runs long after this loop has ended, so the lambda takes its own copy of
            // the item rather than a reference into items.
            const resources::MenuItem placeholder = item;
            connect(menu, &QMenu::aboutToShow, this,
                    [menu, placeholder, onAboutToShow]() { onAboutToShow(*menu, placeholder); });
            break;
        }
        }
    }
    return topLevel;
}

QAction* CCommandRouter::MenuMarker(const QWidget& owner, resources::MenuItemKind kind) {
    // An unset property converts to 0 and would match a kind numbered 0; the isValid test rules
    // such actions out.
    for (QAction* action : owner.actions())
        if (action->property("bx_menu_marker").toInt() == static_cast<int>(kind) &&
            action->property("bx_menu_marker").isValid())
            return action;
    return nullptr;
}

QKeySequence AcceleratorToKeySequence(const resources::Accelerator& accel) {
    int key = 0;
    const unsigned vk = accel.key;
    if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9')) {
        key = static_cast<int>(vk);  // Qt::Key_A .. Key_Z and Key_0 .. Key_9 share the ASCII codes
    } else if (vk >= resources::VK_F1 && vk < resources::VK_F1 + 24) {
        // The range covers 24 function keys, and Qt numbers its own in sequence: VK_F1 + 11
        // becomes Key_F1 + 11, which is Key_F12.
        key = Qt::Key_F1 + static_cast<int>(vk - resources::VK_F1);
    } else {
        switch (vk) {
        case resources::VK_BACK: key = Qt::Key_Backspace; break;
        case resources::VK_INSERT: key = Qt::Key_Insert; break;
        case resources::VK_DELETE: key = Qt::Key_Delete; break;
        // Qt's key is named after the unshifted character on a US keyboard, so Control with this
        // key becomes Ctrl+=.
        case resources::VK_OEM_PLUS: key = Qt::Key_Equal; break;
        case resources::VK_OEM_COMMA: key = Qt::Key_Comma; break;
        case resources::VK_OEM_PERIOD: key = Qt::Key_Period; break;
        // A key without a counterpart here gives an empty sequence, which ShortcutsFor leaves out.
        default: return {};
        }
    }
    int modifiers = 0;
    if (accel.modifiers & resources::kAccelControl) modifiers |= Qt::CTRL;
    if (accel.modifiers & resources::kAccelShift) modifiers |= Qt::SHIFT;
    if (accel.modifiers & resources::kAccelAlt) modifiers |= Qt::ALT;
    // Qt keeps modifiers in bits that key codes do not use, so they can be joined with OR: 'S'
    // with the control and shift flags gives Ctrl+Shift+S.
    return QKeySequence(key | modifiers);
}

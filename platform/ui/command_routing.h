#pragma once
// Command routing: one QAction per command id, shared by the menus, the
// toolbars and the accelerators of a main window, and a route of command
// targets (platform/core/cmd_target.h) that decides who handles a command.
//
// The route is asked afresh for every command and every update: the active
// view, its document, its frame, then the main frame and the application
// (the window layer supplies the function that lists them). A command runs
// the handler of the first target on the route whose command map has it;
// an update runs the update handler of the first target that has one, or
// that handles the command (then it stays enabled). A command that no
// target on the route knows is disabled, as the framework disables menu
// items without a handler.
//
// Updates run for every action at each idle pass (UpdateAll), for a menu's
// actions just before it opens, and after every command; an update changes
// an action only where its state differs, so idle passes cost little.
// Handlers run through CallGuarded: what they throw is reported and the
// event loop goes on.

#include <QAction>
#include <QKeySequence>
#include <QList>
#include <QObject>
#include <functional>
#include <map>
#include <span>
#include <vector>

#include "platform/core/cmd_target.h"
#include "resources/accelerators.h"
#include "resources/menus.h"

class QMenu;
class QMenuBar;

// The update handlers' side of a command: writes into the command's action.
class CActionCmdUI : public CCmdUI {
public:
    explicit CActionCmdUI(QAction& action, UINT id);

    void Enable(BOOL bOn = TRUE) override;
    // 0 unchecked, 1 checked, 2 indeterminate (shown as checked).
    void SetCheck(int nCheck = 1) override;
    void SetText(const CString& text) override;

private:
    QAction& m_action;
};

// A window that contributes targets to the route (a child frame: its view,
// the view's document and itself).
class ICommandRoute {
public:
    virtual ~ICommandRoute() = default;
    virtual void AppendCommandRoute(std::vector<CCmdTarget*>& route) = 0;
};

class CCommandRouter : public QObject {
public:
    using RouteFunction = std::function<void(std::vector<CCmdTarget*>& route)>;

    explicit CCommandRouter(QObject* parent = nullptr);
    ~CCommandRouter() override;

    void SetRoute(RouteFunction route) { m_route = std::move(route); }
    std::vector<CCmdTarget*> Route() const;

    // The action of command id, made on first use: its status tip and
    // tooltip from the command's prompt, triggering routes the command.
    QAction* Action(UINT id);
    QAction* FindAction(UINT id) const;
    // Every command that has an action, in id order.
    std::vector<UINT> Commands() const;
    // The command id of an action made here (0 for another action).
    static UINT CommandId(const QAction* action);

    // Runs the handler of the first target that has one; true when one ran
    // (also when it threw: the exception was reported). Updates afterwards.
    bool OnCommand(UINT id);
    // Runs the update of one command and gives it to its action.
    void UpdateCommand(UINT id);
    void UpdateActions(const QList<QAction*>& actions);
    void UpdateAll();

    // The key sequences of the accelerators of table entries that name
    // command id (in table order).
    static QList<QKeySequence> ShortcutsFor(std::span<const resources::Accelerator> table, UINT id);
    // Gives every command of the table its shortcuts (the action made when
    // needed) and adds the actions to window, so that the keys work while
    // it or a child has the focus.
    void InstallAccelerators(std::span<const resources::Accelerator> table, QWidget& window);

    // Builds menus from a menu table into bar: popups become menus, commands
    // their actions (the item text, without its "\t..." part, becomes the
    // action's text the first time). A menu's actions are updated just
    // before it shows; onAboutToShow then runs with the menu and the item
    // kinds it holds (recent files, window list) so the window can fill them.
    // A DocumentMenus item of the bar's own level becomes a hidden marker
    // action (MenuMarker finds it). The bar's top-level menus are inserted
    // before `before` (appended when it is null) and returned in order.
    using MenuHook = std::function<void(QMenu& menu, const resources::MenuItem& placeholder)>;
    std::vector<QMenu*> BuildMenuBar(QMenuBar& bar, std::span<const resources::MenuItem> items,
                                     MenuHook onAboutToShow = {}, QAction* before = nullptr);
    // The marker action of item kind in the actions of a bar or a menu.
    static QAction* MenuMarker(const QWidget& owner, resources::MenuItemKind kind);

private:
    bool UpdateOne(UINT id, QAction& action, const std::vector<CCmdTarget*>& route);

    RouteFunction m_route;
    std::map<UINT, QAction*> m_actions;
    bool m_bInCommand = false;
};

// A virtual-key accelerator as a Qt key sequence (an unknown key gives an
// empty sequence).
QKeySequence AcceleratorToKeySequence(const resources::Accelerator& accel);

/*
 * Checks how a command id finds its handler and how menus, actions and shortcuts are tied to that
 * search. A router asks for a route, a list of targets, and gives the command to the first one
 * whose message map has a handler; updates follow the same route to set the state of actions. The
 * targets here write to a shared log, so a test can tell which one ran. The remaining tests build
 * real Qt menus and shortcuts from the resource tables and look at the resulting actions.
 */
#include "platform/ui/command_routing.h"

#include <gtest/gtest.h>

#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

#include "platform/core/exceptions.h"
#include "resources/accelerators.h"
#include "resources/menus.h"
#include "tests/support/scripted_ui.h"

namespace {

// A target that logs which of its handlers ran, by name.
class LogTarget : public CCmdTarget {
    DECLARE_MESSAGE_MAP()

public:
    // The log is held by reference, so several targets can write to one list and the entries show
    // who ran.
    LogTarget(std::string name, std::vector<std::string>& log) : m_name(std::move(name)), m_log(log) {}

    void OnShared() { m_log.push_back(m_name + ":shared"); }
    void OnOwn() { m_log.push_back(m_name + ":own"); }
    void OnThrows() { throw CFileException(CFileException::diskFull, -1, "x"); }
    void OnUpdateChecked(CCmdUI* ui) {
        ui->SetCheck(1);
        ui->SetText("Checked by " + m_name);
    }
    void OnUpdateDisabled(CCmdUI* ui) { ui->Enable(FALSE); }

    std::string m_name;
    std::vector<std::string>& m_log;
};

enum : UINT { kShared = 100, kOwnFirst = 101, kOwnLast = 102, kThrows = 103, kUpdateOnly = 104, kNobody = 105 };

// OnOwn and OnUpdateDisabled are left out of this map. A handler takes part in routing only
// through a map entry, so the derived classes decide which id reaches them.
BEGIN_MESSAGE_MAP(LogTarget, CCmdTarget)
    ON_COMMAND(kShared, &LogTarget::OnShared)
    ON_COMMAND(kThrows, &LogTarget::OnThrows)
    ON_UPDATE_COMMAND_UI(kUpdateOnly, &LogTarget::OnUpdateChecked)
END_MESSAGE_MAP()

// Derived targets add handlers of their own; "last" has kOwnLast only.
class LastTarget : public LogTarget {
    DECLARE_MESSAGE_MAP()
public:
    using LogTarget::LogTarget;
};
// Naming LogTarget as the base makes the search continue in its map. A LastTarget therefore still
// handles kShared as a command, in addition to the update handler entered here.
BEGIN_MESSAGE_MAP(LastTarget, LogTarget)
    ON_COMMAND(kOwnLast, &LastTarget::OnOwn)
    ON_UPDATE_COMMAND_UI(kShared, &LastTarget::OnUpdateDisabled)
END_MESSAGE_MAP()

class FirstTarget : public LogTarget {
    DECLARE_MESSAGE_MAP()
public:
    using LogTarget::LogTarget;
};
BEGIN_MESSAGE_MAP(FirstTarget, LogTarget)
    ON_COMMAND(kOwnFirst, &FirstTarget::OnOwn)
END_MESSAGE_MAP()

class RoutingTest : public ::testing::Test {
protected:
    // The callback reads chain each time the router asks for a route, so a test can change the
    // route just by assigning to chain.
    RoutingTest() {
        router.SetRoute([this](std::vector<CCmdTarget*>& route) {
            for (CCmdTarget* t : chain) route.push_back(t);
        });
    }
    // Must be declared before the targets, which bind a reference to it while the members are
    // being constructed in order.
    std::vector<std::string> log;
    FirstTarget view{"view", log};
    LogTarget document{"document", log};
    LastTarget app{"app", log};
    // The null entry stands for a missing target; the router has to skip it and go on to the
    // document.
    std::vector<CCmdTarget*> chain{&view, nullptr, &document, &app};
    CCommandRouter router;
    bxtest::ScriptedMessageBox box;
    bxtest::ScopedMessageBox boxes{box};
};

TEST_F(RoutingTest, TheFirstTargetOnTheRouteWithAHandlerRunsIt) {
    struct Case {
        UINT id;
        bool handled;
        std::vector<std::string> log;
    };
    const Case cases[] = {
        {kShared, true, {"view:shared"}},     // everyone has it: the view wins
        {kOwnFirst, true, {"view:own"}},
        {kOwnLast, true, {"app:own"}},        // only the end of the route has it
        {kNobody, false, {}},
        {kUpdateOnly, false, {}},             // an update handler is no command
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // Cleared for each case, so that an unhandled command is seen to leave the log empty.
        log.clear();
        EXPECT_EQ(router.OnCommand(c.id), c.handled);
        EXPECT_EQ(log, c.log);
    }
    // With the view gone (another window active), the document is first.
    chain = {&document, &app};
    log.clear();
    router.OnCommand(kShared);
    EXPECT_EQ(log, std::vector<std::string>{"document:shared"});
}

TEST_F(RoutingTest, UpdatesEnableWhatSomeoneHandlesAndDisableTheRest) {
    // Creates the actions first, because UpdateAll can only work on actions that exist.
    for (UINT id : {UINT(kShared), UINT(kOwnLast), UINT(kNobody), UINT(kUpdateOnly)}) router.Action(id);
    // Enabled by hand, so that finding it disabled later proves UpdateAll did it.
    router.Action(kNobody)->setEnabled(true);
    router.UpdateAll();
    // kShared: the view handles it without an update handler (enabled); the
    // app's update handler that would disable it is never reached.
    EXPECT_TRUE(router.FindAction(kShared)->isEnabled());
    EXPECT_TRUE(router.FindAction(kOwnLast)->isEnabled());
    EXPECT_FALSE(router.FindAction(kNobody)->isEnabled());
    QAction* checked = router.FindAction(kUpdateOnly);
    EXPECT_TRUE(checked->isEnabled());
    EXPECT_TRUE(checked->isChecked());
    EXPECT_EQ(checked->text(), QStringLiteral("Checked by view"));

    // Without the view and the document, the app's update handler decides.
    chain = {&app};
    router.UpdateAll();
    // The app has a command handler for kShared through its base and an update handler of its own.
    // On the same target the update handler takes precedence, so the action ends up disabled.
    EXPECT_FALSE(router.FindAction(kShared)->isEnabled());
}

TEST_F(RoutingTest, AHandlerThatThrowsIsReportedAndTheRouterGoesOn) {
    // A command whose handler throws still counts as handled; the exception ends as one message
    // box and does not reach the caller.
    EXPECT_TRUE(router.OnCommand(kThrows));
    ASSERT_EQ(box.Messages().size(), 1u);
    log.clear();
    router.OnCommand(kShared);
    EXPECT_EQ(log, std::vector<std::string>{"view:shared"});
}

TEST_F(RoutingTest, TriggeringAnActionRoutesItsCommand) {
    QAction* action = router.Action(kOwnLast);
    EXPECT_EQ(CCommandRouter::CommandId(action), UINT(kOwnLast));
    // Asking again returns the same object, so a menu entry and a shortcut for one command share
    // their enabled and checked state.
    EXPECT_EQ(router.Action(kOwnLast), action);  // one action per command
    action->trigger();
    EXPECT_EQ(log, std::vector<std::string>{"app:own"});
}

// The plus key maps to Qt's equals key with or without Shift, so the modifiers alone separate
// those two shortcuts. A key that has no mapping gives an empty sequence.
TEST(AcceleratorKeys, VirtualKeysMapToQtKeys) {
    using resources::Accelerator;
    struct Case {
        Accelerator accel;
        QKeySequence expected;
    };
    const Case cases[] = {
        {{resources::kAccelControl, 'N', 1}, QKeySequence(Qt::CTRL | Qt::Key_N)},
        {{resources::kAccelControl, resources::VK_OEM_PLUS, 1}, QKeySequence(Qt::CTRL | Qt::Key_Equal)},
        {{resources::kAccelControl | resources::kAccelShift, resources::VK_OEM_PLUS, 1},
         QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Equal)},
        {{resources::kAccelShift, resources::VK_INSERT, 1}, QKeySequence(Qt::SHIFT | Qt::Key_Insert)},
        {{resources::kAccelAlt, resources::VK_BACK, 1}, QKeySequence(Qt::ALT | Qt::Key_Backspace)},
        {{0, resources::VK_F7, 1}, QKeySequence(Qt::Key_F7)},
        {{0, 0x13, 1}, QKeySequence()},  // a key without a mapping
    };
    for (const Case& c : cases) EXPECT_EQ(AcceleratorToKeySequence(c.accel), c.expected) << c.accel.key;
}

TEST(AcceleratorKeys, TheMainTableGivesEachCommandAllItsKeys) {
    const auto table = resources::FindAccelerators(1);
    ASSERT_FALSE(table.empty());
    // The order matters: Ctrl+C comes before Ctrl+Insert, and Qt treats the first shortcut of an
    // action as its primary one.
    const QList<QKeySequence> copy = CCommandRouter::ShortcutsFor(table, 57634);
    EXPECT_EQ(copy, (QList<QKeySequence>{QKeySequence(Qt::CTRL | Qt::Key_C), QKeySequence(Qt::CTRL | Qt::Key_Insert)}));
    CCommandRouter router;
    QMainWindow window;
    router.InstallAccelerators(table, window);
    EXPECT_EQ(router.FindAction(57643)->shortcuts().size(), 2);  // Ctrl+Z and Alt+Backspace
    // Qt activates an action's shortcut only once the action belongs to a widget, so installing
    // must also add the actions to the window.
    EXPECT_TRUE(window.actions().contains(router.FindAction(33275)));
}

TEST(MenuTables, TheMainMenuBuildsItsPopupsAndUpdatesBeforeShowing) {
    CCommandRouter router;
    std::vector<std::string> log;
    LogTarget target("app", log);
    router.SetRoute([&](std::vector<CCmdTarget*>& route) { route.push_back(&target); });
    QMenuBar bar;
    int hooks = 0;
    // The callback counts how often the builder hands over a place that the caller has to fill;
    // the total is checked at the end.
    router.BuildMenuBar(bar, resources::FindMenu(1), [&](QMenu&, const resources::MenuItem&) { ++hooks; });
    QStringList titles;
    for (QAction* a : bar.actions()) titles << (a->isVisible() ? a->text() : QStringLiteral("(hidden)"));
    // The place of a document window's own menus is a hidden marker.
    EXPECT_EQ(titles, (QStringList{"&File", "&Edit", "&View", "(hidden)", "&Tools", "&Window", "&Help"}));
    // The marker is looked up by kind, so callers need not know its position in the bar.
    QAction* place = CCommandRouter::MenuMarker(bar, resources::MenuItemKind::DocumentMenus);
    ASSERT_EQ(place, bar.actions()[3]);
    // A document window's menus built there come before Tools.
    const std::vector<QMenu*> added = router.BuildMenuBar(bar, resources::FindMenu(2), {}, place);
    ASSERT_EQ(added.size(), 2u);
    EXPECT_EQ(bar.actions()[3], added[0]->menuAction());
    EXPECT_EQ(added[0]->title(), QStringLiteral("&Database"));
    EXPECT_EQ(bar.actions()[4], added[1]->menuAction());
    EXPECT_EQ(added[1]->title(), QStringLiteral("&Groups"));
    QMenu* view = bar.actions()[2]->menu();
    // Fatal checks are used for these pointers, because the following lines dereference them.
    ASSERT_NE(view, nullptr);
    QMenu* toolbars = view->actions()[0]->menu();
    ASSERT_NE(toolbars, nullptr);
    EXPECT_EQ(toolbars->actions().size(), 4);
    EXPECT_EQ(CCommandRouter::CommandId(toolbars->actions()[0]), 33276u);
    // Nobody handles New here: opening the File menu disables it.
    QAction* fileNew = router.FindAction(57600);
    // Enabled beforehand, so the disabled state below must come from the update that runs when the
    // menu is about to show.
    fileNew->setEnabled(true);
    QMenu* file = bar.actions()[0]->menu();
    // Emitting the signal directly runs that update without putting a popup on the screen.
    emit file->aboutToShow();
    EXPECT_FALSE(fileNew->isEnabled());
    EXPECT_EQ(hooks, 1);  // the recent-file place of the File menu
}

TEST(MenuTables, EveryMenuCommandHasAPromptAndPromptsSplit) {
    for (const resources::MenuItem& item : resources::FindMenu(1)) {
        // Separators, popups and places carry no command of their own, so just the command entries
        // need a prompt.
        if (item.kind != resources::MenuItemKind::Command) continue;
        const auto prompt = resources::FindCommandPrompt(item.id);
        ASSERT_TRUE(prompt.has_value()) << item.id;
        EXPECT_FALSE(resources::PromptToolTip(*prompt).empty()) << item.id;
    }
    // A prompt holds two texts divided by a newline: status bar text first, tool tip second.
    // Without a newline the tool tip is empty, which the loop above would report for a menu
    // command.
    EXPECT_EQ(resources::PromptStatusText("Status\nTip"), "Status");
    EXPECT_EQ(resources::PromptToolTip("Status\nTip"), "Tip");
    EXPECT_EQ(resources::PromptToolTip("Status only"), "");
    EXPECT_FALSE(resources::FindCommandPrompt(12345).has_value());
}

}  // namespace

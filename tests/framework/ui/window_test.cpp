/*
 * Checks helpers that work on real, shown windows: moving the focus with Tab inside a container,
 * finding the place and owner of a context menu, saving and applying a window placement, and
 * cascading MDI children. The Tab tests hand key events straight to PreTranslateTabKey and then
 * look at which widget has the focus. The others compare positions and sizes. Focus and geometry
 * settle only after the window system has reacted, so tests that read them first wait for the
 * window to be active or exposed.
 */
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

#include "base/window_placement.h"
#include "framework/ui/context_menu.h"
#include "framework/ui/tab_focus.h"
#include "framework/ui/window_placement_ui.h"
#include "tests/support/scripted_ui.h"

namespace {

// A container with three tab stops, one hidden and one disabled widget, and
// a nested group with a fourth stop.
class TabForm : public ::testing::Test {
protected:
    // Qt's default tab order is the order of creation, so the widgets are created in the order the
    // tests expect.
    void SetUp() override {
        auto* layout = new QVBoxLayout(&container);
        first = new QLineEdit(&container);
        hidden = new QLineEdit(&container);
        second = new QPushButton("b", &container);
        disabled = new QLineEdit(&container);
        // A plain QWidget takes no focus, so the group is no stop itself; only the edit inside it
        // counts.
        auto* group = new QWidget(&container);
        auto* inner = new QVBoxLayout(group);
        last = new QLineEdit(group);
        inner->addWidget(last);
        for (QWidget* w : {static_cast<QWidget*>(first), static_cast<QWidget*>(hidden),
                           static_cast<QWidget*>(second), static_cast<QWidget*>(disabled), group})
            layout->addWidget(w);
        // A push button's default focus policy comes from the platform's style, so it is set here
        // to make the button a tab stop everywhere.
        second->setFocusPolicy(Qt::StrongFocus);
        disabled->setEnabled(false);
        container.show();
        hidden->hide();
        container.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&container));
    }

    // Calls the function directly instead of sending the event, so Qt's own Tab handling cannot
    // move the focus. The result tells whether the key was handled.
    bool Press(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QKeyEvent event(QEvent::KeyPress, key, mods);
        return PreTranslateTabKey(event, container);
    }

    // The container owns the widgets below through their parents, so the raw pointers are never
    // deleted.
    QWidget container;
    QLineEdit* first = nullptr;
    QLineEdit* hidden = nullptr;
    QPushButton* second = nullptr;
    QLineEdit* disabled = nullptr;
    QLineEdit* last = nullptr;
};

TEST_F(TabForm, CollectsVisibleEnabledTabStopsInOrder) {
    EXPECT_EQ(CollectTabStops(container), (QList<QWidget*>{first, second, last}));
}

TEST_F(TabForm, TabWrapsFromLastToFirstAndShiftTabBack) {
    last->setFocus();
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), last);
    EXPECT_TRUE(Press(Qt::Key_Tab));
    EXPECT_EQ(QApplication::focusWidget(), first);
    EXPECT_TRUE(Press(Qt::Key_Tab));
    EXPECT_EQ(QApplication::focusWidget(), second);
    // Qt normally reports Shift+Tab as Key_Backtab, but the key can also arrive as Key_Tab with
    // Shift. Both forms have to move backwards.
    EXPECT_TRUE(Press(Qt::Key_Backtab, Qt::ShiftModifier));
    EXPECT_EQ(QApplication::focusWidget(), first);
    EXPECT_TRUE(Press(Qt::Key_Tab, Qt::ShiftModifier));  // Shift+Tab: first -> last
    EXPECT_EQ(QApplication::focusWidget(), last);
}

TEST_F(TabForm, OtherKeysAndCtrlOrAltAreNotHandled) {
    first->setFocus();
    QApplication::processEvents();
    EXPECT_FALSE(Press(Qt::Key_Tab, Qt::ControlModifier));
    EXPECT_FALSE(Press(Qt::Key_Tab, Qt::AltModifier));
    EXPECT_FALSE(Press(Qt::Key_A));
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Tab, Qt::NoModifier);
    EXPECT_FALSE(PreTranslateTabKey(release, container));
    // Besides returning false, the rejected keys must leave the focus where it was.
    EXPECT_EQ(QApplication::focusWidget(), first);
}

TEST(PreTranslateTabKey, ContainerWithoutTabStopsSwallowsTheKey) {
    QWidget empty;
    empty.show();
    QKeyEvent event(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    // The key counts as handled although there is nothing to give the focus to.
    EXPECT_TRUE(PreTranslateTabKey(event, empty));
}

TEST(ContextMenu, KeyboardPointIsTheWindowCornerPlusFive) {
    QWidget frame;
    auto* child = new QWidget(&frame);
    child->setGeometry(30, 40, 100, 100);
    frame.setGeometry(100, 100, 300, 300);
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    // The point (-1, -1) marks a menu opened from the keyboard. With the frame's contents at (100,
    // 100), the child's corner is at (130, 140) and the menu goes to (135, 145). mapToGlobal is
    // used because the window system may place the frame elsewhere.
    EXPECT_EQ(ContextMenuPoint(*child, -1, -1), child->mapToGlobal(QPoint(5, 5)));
    EXPECT_EQ(ContextMenuPoint(*child, 7, 9), QPoint(7, 9));
    // The owner is the top-level window, not the child that was clicked.
    EXPECT_EQ(ContextMenuOwner(*child), &frame);
}

TEST(WindowPlacementUi, SavedPlacementReadsBack) {
    bxtest::MemoryProfileStore store;
    // Placed after the store it refers to, so it is removed before the store is destroyed.
    bxtest::ScopedProfile install(store);
    QWidget window;
    window.setGeometry(50, 60, 400, 300);
    EXPECT_FALSE(SaveWindowPlacement(window, "Test Window"));  // never shown
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const WindowPlacement wp = GetWindowPlacement(window);
    EXPECT_EQ(wp.flags, 0u);
    EXPECT_EQ(wp.showCmd, SW_SHOWNORMAL);
    // The right and bottom edges are exclusive: their plain difference is the full size, without
    // adding 1.
    EXPECT_EQ(wp.right - wp.left, 400);
    EXPECT_EQ(wp.bottom - wp.top, 300);
    ASSERT_TRUE(SaveWindowPlacement(window, "Test Window"));
    WindowPlacement read;
    ASSERT_TRUE(ReadWindowPlacement("Test Window", read));
    EXPECT_EQ(read, wp);

    window.showMaximized();
    // Lets the change of state reach the window before its placement is read.
    QApplication::processEvents();
    const WindowPlacement maxed = GetWindowPlacement(window);
    EXPECT_EQ(maxed.flags, WPF_RESTORETOMAXIMIZED);
    EXPECT_EQ(maxed.showCmd, SW_SHOWMAXIMIZED);
    // The normal geometry is kept while maximized.
    EXPECT_EQ(maxed.right - maxed.left, 400);

    // Applying a stored placement restores size and state.
    QWidget other;
    // The other window is never shown by the test, so the wait below succeeds only because
    // applying the placement shows it.
    ApplyWindowPlacement(other, wp);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
    EXPECT_EQ(other.size(), QSize(400, 300));
    EXPECT_FALSE(other.isMaximized());
}

TEST(PositionNewChildWindowUi, CascadesInsideTheMdiArea) {
    QMdiArea area;
    area.resize(800, 600);
    area.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&area));
    QList<QMdiSubWindow*> windows;
    for (int i = 0; i < 3; ++i) {
        QMdiSubWindow* w = area.addSubWindow(new QWidget);
        // The window is already in the area here, but must not count itself: the check below
        // expects the first one at index 0.
        PositionNewChildWindow(area, *w);
        w->show();
        windows << w;
    }
    EXPECT_EQ(CountChildWindows(area), 3);
    const int caption = windows[0]->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, windows[0]);
    const QSize client = area.viewport()->size();
    for (int i = 0; i < 3; ++i) {
        // This overload works from plain numbers, so it gives the expected rectangle for each
        // index without any window.
        const ChildWindowRect r = PositionNewChildWindow(client.width(), client.height(), i, caption);
        EXPECT_EQ(windows[i]->geometry(), QRect(r.x, r.y, r.cx, r.cy)) << i;
    }
}

}  // namespace

/*
 * The tests build a real CMainFrame with no document open and check its bars, indicators and
 * stored state through Qt widgets. Each one calls LoadFrame first, because the toolbars, the
 * router's actions and the status bar are looked up after it. Commands go in through the router,
 * an action or a key press, and the result is read from widget visibility and check marks.
 * Settings and window state go to an in-memory profile which the fixture installs, so a test can
 * seed a stored toolbar before the frame loads or read what closing wrote.
 */
#include "framework/ui/main_frame.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QMdiArea>
#include <QMenuBar>
#include <QStatusBar>
#include <QTest>

#include "base/option_settings.h"
#include "base/window_placement.h"
#include "resources/commands.h"
#include "tests/support/scripted_ui.h"

namespace {

// The option settings are global, so they are reset on both sides of a test. Both resets run while
// the memory profile is installed: members are built before the constructor body and destroyed
// after the destructor body. The profile must be declared before the object that installs it, so
// that it outlives it.
class MainFrameTest : public ::testing::Test {
protected:
    MainFrameTest() { ResetOptionSettings(); }
    ~MainFrameTest() override { ResetOptionSettings(); }
    bxtest::MemoryProfileStore profile;
    bxtest::ScopedProfile scoped{profile};
};

TEST_F(MainFrameTest, WithoutAnEditorTheFontBoxesShowTheEditorFontDisabled) {
    CMainFrame frame(nullptr);
    ASSERT_TRUE(frame.LoadFrame());
    CFrameToolBar* text = frame.FindToolBar(cmd::ID_BAR_TEXT);
    auto* font = qobject_cast<QComboBox*>(text->ControlOf(cmd::ID_TEXT_FONT));
    auto* size = qobject_cast<QComboBox*>(text->ControlOf(cmd::ID_TEXT_FONT_SIZE));
    ASSERT_TRUE(font && size);
    EXPECT_EQ(font->currentText(), QStringLiteral("Times New Roman"));
    EXPECT_EQ(size->currentText(), QStringLiteral("10"));
    EXPECT_FALSE(font->isEnabled());
    EXPECT_FALSE(size->isEnabled());
    EXPECT_EQ(size->count(), 16);
    EXPECT_EQ(font->width(), 150);
    // The two-state buttons of the map.
    EXPECT_TRUE(frame.Router().FindAction(cmd::ID_TEXT_BOLD)->isCheckable());
    EXPECT_FALSE(frame.Router().FindAction(cmd::ID_TEXT_BOLD)->isEnabled());  // no editor handles it
    // Another font setting shows at the next update.
    g_EditFontName.Set("Arial");
    // The new setting reaches the box through this update, with no editor and no reload of the
    // frame.
    frame.UpdateCommandUI();
    EXPECT_EQ(font->currentText(), QStringLiteral("Arial"));
}

TEST_F(MainFrameTest, AStoredTextBarRebuildsItsFontBoxesFilledAndAStrangeOneIsIgnored) {
    struct Case {
        const char* buttons;
        std::vector<UINT> shown;
    };
    // The expected result whenever a stored list is refused: the whole standard bar comes back,
    // not the usable part of the stored one. A 0 takes a place in the list just as a button does.
    const std::vector<UINT> standard{1032, 33240, 33110, 33111, 33115, 33113, 33112, 0, 33275, 33114};
    const Case cases[] = {
        {"33240,1032,0,33110", {33240, 1032, 0, 33110}},        // reordered and shorter
        {"1032,33240,1032", standard},                          // a box twice
        {"1032,33240,0,57600", {1032, 33240, 0, 57600}},        // a button of another bar of the window
        {"1032,33240,0,33154", standard},                       // a command this window has no button for
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.buttons);
        // The value must be in the profile before LoadFrame. The first case stores
        // "59397|Text|33240,1032,0,33110|0".
        profile.WriteString("Application", "Toolbars", CString("59397|Text|") + c.buttons + "|0");
        CMainFrame frame(nullptr);
        ASSERT_TRUE(frame.LoadFrame());
        // A widget given to deleteLater stays a child until its deferred delete is delivered.
        // Flushing these events keeps replaced boxes out of the count of two below.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        CFrameToolBar* text = frame.FindToolBar(cmd::ID_BAR_TEXT);
        EXPECT_EQ(text->GetButtons(), c.shown);
        EXPECT_EQ(text->findChildren<QComboBox*>().size(), 2);
        auto* font = qobject_cast<QComboBox*>(text->ControlOf(cmd::ID_TEXT_FONT));
        auto* size = qobject_cast<QComboBox*>(text->ControlOf(cmd::ID_TEXT_FONT_SIZE));
        ASSERT_TRUE(font && size);
        EXPECT_GT(font->count(), 0);
        EXPECT_EQ(size->count(), 16);
        EXPECT_EQ(font->currentText(), QStringLiteral("Times New Roman"));
        EXPECT_EQ(size->currentText(), QStringLiteral("10"));
    }
}

TEST_F(MainFrameTest, InsertTogglesTheOverwriteIndicator) {
    CMainFrame frame(nullptr);
    ASSERT_TRUE(frame.LoadFrame());
    frame.show();
    QWidget* focus = frame.FindToolBar(cmd::AFX_IDW_TOOLBAR);
    // The key clicks go to the application's focus widget, so something in the frame must hold the
    // focus. A toolbar does not take it by default, and the focus set here takes effect once the
    // window is active.
    focus->setFocusPolicy(Qt::StrongFocus);
    focus->setFocus();
    QApplication::setActiveWindow(&frame);
    QLabel* ovr = frame.Indicator(cmd::ID_INDICATOR_OVR);
    ASSERT_NE(ovr, nullptr);
    EXPECT_EQ(ovr->text(), QStringLiteral("OVR"));
    EXPECT_FALSE(ovr->isEnabled());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Insert);
    EXPECT_TRUE(ovr->isEnabled());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Insert);
    EXPECT_FALSE(ovr->isEnabled());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Insert, Qt::ShiftModifier);  // Paste, not the toggle
    EXPECT_FALSE(ovr->isEnabled());
}

TEST_F(MainFrameTest, StatusBarCommandHidesAndShowsIt) {
    CMainFrame frame(nullptr);
    ASSERT_TRUE(frame.LoadFrame());
    frame.show();
    QAction* item = frame.Router().FindAction(cmd::ID_VIEW_STATUS_BAR);
    frame.UpdateCommandUI();
    EXPECT_TRUE(item->isChecked());
    item->trigger();
    EXPECT_FALSE(frame.statusBar()->isVisible());
    // No UpdateCommandUI runs after the trigger, so the command itself must leave the check mark
    // right.
    EXPECT_FALSE(item->isChecked());
    // Hiding the bar must not destroy the labels in it.
    EXPECT_EQ(frame.statusBar()->findChildren<QLabel*>().size() >= 3, true);
}

TEST_F(MainFrameTest, ClosingWritesThePlacementAndTheBarState) {
    struct Case {
        bool maximized;
        UINT flags;
        UINT show;
    };
    // The profile lives across both rounds, so the second close must replace the maximized
    // placement written by the first. The flags only choose the expected start of the stored text:
    // "2," for maximized, "0," for normal.
    for (const Case c : {Case{true, WPF_RESTORETOMAXIMIZED, SW_SHOWMAXIMIZED}, Case{false, 0, SW_SHOWNORMAL}}) {
        SCOPED_TRACE(c.maximized);
        CMainFrame frame(nullptr);
        ASSERT_TRUE(frame.LoadFrame());
        if (c.maximized)
            frame.showMaximized();
        else
            frame.show();
        EXPECT_TRUE(frame.close());
        WindowPlacement wp;
        ASSERT_TRUE(ReadWindowPlacement(profile::kApplicationOptions, wp));
        EXPECT_EQ(wp.showCmd, c.show);
        const auto text = profile.GetString("Application Options", "Window Placement");
        ASSERT_TRUE(text.has_value());
        EXPECT_EQ(text->substr(0, 2), c.flags == 0 ? "0," : "2,");
        EXPECT_TRUE(profile.GetBinary("Application", "Bar State").has_value());
    }
}

TEST_F(MainFrameTest, ViewToolbarsCommandsNameTheirBars) {
    CMainFrame frame(nullptr);
    ASSERT_TRUE(frame.LoadFrame());
    frame.show();
    const std::pair<UINT, UINT> pairs[] = {{cmd::ID_VIEW_TOOLBAR_STANDARD, cmd::AFX_IDW_TOOLBAR},
                                           {cmd::ID_VIEW_TOOLBAR_TEXT, cmd::ID_BAR_TEXT},
                                           {cmd::ID_VIEW_TOOLBAR_BIBLIOGRAPHY, cmd::ID_BAR_BIBLIOGRAPHY},
                                           {cmd::ID_VIEW_TOOLBAR_COPY_SPECIAL, cmd::ID_BAR_COPY_SPECIAL}};
    for (auto [command, bar] : pairs) {
        // A bar may start shown or hidden, so the test compares with the state before the command.
        // A bar that was visible must end hidden with its command unchecked. The frame has to be
        // shown first, since isVisible is false for any child of a hidden window.
        const bool before = frame.FindToolBar(bar)->isVisible();
        frame.Router().OnCommand(command);
        EXPECT_NE(frame.FindToolBar(bar)->isVisible(), before) << command;
        EXPECT_EQ(frame.Router().FindAction(command)->isChecked(), !before) << command;
    }
    EXPECT_EQ(frame.FindToolBar(cmd::ID_BAR_TEXT)->windowTitle(), QStringLiteral("Text"));
}

}  // namespace

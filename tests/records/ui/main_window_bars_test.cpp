// The bars of the database's main window as a user meets them: the list
// keeps its room across mode switches, the toolbar keeps a filled mode
// combo whatever toolbar record the profile holds, and the quick search bar
// follows the mode alone.

#include <QAbstractButton>
#include <QAction>
#include <QDir>
#include <QDockWidget>
#include <QMainWindow>
#include <QMenu>
#include <QPixmap>
#include <QPointer>
#include <memory>

#include "base/string_utils.h"
#include "framework/ui/main_frame.h"
#include "framework/ui/qt_text.h"
#include "platform/core/string_resource.h"
#include "platform/ui/qt_profile_store.h"
#include "records/ui/record_list_window.h"
#include "resources/commands.h"
#include "tests/records/ui/record_window_fixture.h"

namespace {

using rectest::RecordWindowTest;

constexpr long kRecords = 80;
constexpr int kFrameWidth = 1000;
constexpr int kFrameHeight = 600;

class MainWindowBarsTest : public RecordWindowTest {
protected:
    void SetUp() override {
        RecordWindowTest::SetUp();
        if (IsSkipped()) return;
        StartProgram();
        Frame().resize(1300, 900);
        path = dir.File("papers.bdt");
        rectest::MakeDatabase(path, kRecords);
    }

    // Opens the database in a frame of 1000x600, as the active window.
    DBQuickSearchFrame* Open() {
        DBQuickSearchFrame* frame = OpenWindow(path);
        if (frame == nullptr) return nullptr;
        frame->showNormal();
        frame->resize(kFrameWidth, kFrameHeight);
        Frame().MdiArea().setActiveSubWindow(frame);
        Settle();
        return frame;
    }

    // Chooses a combo item as the user does and lets the event loop show
    // or hide the bar.
    static void Choose(DBQuickSearchFrame& frame, int item) {
        frame.OnModeChosen(item);
        Settle();
    }

    CString path;
};

// The widths a user sees: the list, the term bar and the client area.
struct Widths {
    int list = 0;
    int bar = 0;
    int client = 0;
};

Widths Measure(DBQuickSearchFrame& frame) {
    Widths w;
    w.list = frame.GetListWindow()->width();
    w.bar = frame.GetQuickSearchBar()->isVisible() ? frame.GetQuickSearchBar()->width() : 0;
    w.client = frame.Inner().width();
    return w;
}

TEST_F(MainWindowBarsTest, ModeSwitchesKeepTheListWideAndTheBarItsWidth) {
    DBQuickSearchFrame* frame = Open();
    ASSERT_NE(frame, nullptr);
    // All Records, Authors, Titles, Keywords, Keywords again, Authors.
    const int sequence[] = {0, 4, 6, 7, 7, 4};
    int barWidth = 0;
    for (int item : sequence) {
        SCOPED_TRACE(testing::Message() << "mode " << item);
        Choose(*frame, item);
        ASSERT_EQ(frame->GetQuickSearchView()->GetMode(), item);
        const Widths w = Measure(*frame);
        ASSERT_GT(w.client, kFrameWidth / 2);
        EXPECT_GE(w.list, w.client / 2);
        EXPECT_EQ(frame->GetListWindow()->isVisible(), true);
        if (item == 0) {
            EXPECT_EQ(w.bar, 0);
            EXPECT_GE(w.list, w.client - 20);
            continue;
        }
        ASSERT_GT(w.bar, 0);
        if (barWidth == 0) barWidth = w.bar;
        EXPECT_EQ(w.bar, barWidth);
        // The list takes the rest of the client beside the bar.
        EXPECT_GE(w.list + w.bar, w.client - 20);
    }
    const Widths before = Measure(*frame);

    // What closing stores reopens as it was.
    frame->close();
    Settle();
    ASSERT_EQ(app->GetDocManager()->GetOpenDocumentCount(), 0);
    frame = Open();
    ASSERT_NE(frame, nullptr);
    Choose(*frame, 4);
    const Widths after = Measure(*frame);
    EXPECT_EQ(after.bar, before.bar);
    EXPECT_EQ(after.list, before.list);
    EXPECT_GE(after.list, after.client / 2);

    // What the user sees after the sequence: the list at full width beside
    // the term bar.
    Choose(*frame, 6);
    Choose(*frame, 7);
    Choose(*frame, 7);
    frame->UpdateFrameCommandUI();
    Settle();
    const QPixmap shot = frame->grab();
    const QString folder = apptest::BuildFolder() + QStringLiteral("/screenshots");
    QDir().mkpath(folder);
    ASSERT_TRUE(shot.save(folder + QStringLiteral("/quick_search_modes.png")));
}

// The toolbar of the main window as the profile stores it ("Toolbars" of
// section "QuickSearch": "id|title|buttons|user-defined").
TEST_F(MainWindowBarsTest, EveryStoredToolbarLeavesOneFilledModeCombo) {
    const std::vector<UINT> standard{33155, 33154, 0,     33072, 33076, 33080, 0,    32776,
                                     33059, 0,     32805, 33302, 33303, 33304, 33305};
    struct Case {
        const char* what;
        const char* buttons;        // the stored button list of bar 0xE800
        std::vector<UINT> shown;    // the bar's buttons after opening (empty: the default)
    };
    const Case cases[] = {
        {"the default", "33155,33154,0,33072,33076,33080,0,32776,33059,0,32805,33302,33303,33304,33305", {}},
        {"shorter", "33155,33154,0,32776", {33155, 33154, 0, 32776}},
        {"reordered", "32805,0,33154,33155,33072", {32805, 0, 33154, 33155, 33072}},
        {"the combo alone", "33154", {33154}},
        {"the combo twice", "33155,33154,33154,0,33072", {}},
        {"the label twice", "33155,33154,0,33155", {}},
        {"a button twice", "33155,33154,0,33072,33072", {}},
        {"a command of another window", "33155,33154,0,57600", {}},
        {"an unknown id", "33155,33154,0,4242", {}},
    };
    CStringArray modes;
    LoadStringArray(modes, 5145);
    QStringList expected;
    for (const CString& line : modes) expected << ToQString(line);
    ASSERT_EQ(expected.size(), 10);

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QtProfileStore().WriteString("QuickSearch", "Toolbars",
                                     CString("59392|Record List|") + c.buttons + "|0");
        DBQuickSearchFrame* frame = Open();
        ASSERT_NE(frame, nullptr);
        CFrameToolBar* bar = frame->GetToolBar();
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(bar->GetButtons(), c.shown.empty() ? standard : c.shown);
        const QList<QComboBox*> combos = bar->findChildren<QComboBox*>();
        ASSERT_EQ(combos.size(), 1);
        QComboBox* combo = frame->GetModeCombo();
        ASSERT_EQ(combo, combos.front());
        QStringList items;
        for (int i = 0; i < combo->count(); ++i) items << combo->itemText(i);
        EXPECT_EQ(items, expected);
        // It still switches the mode.
        combo->setCurrentIndex(4);
        emit combo->activated(4);
        Settle();
        EXPECT_EQ(frame->GetQuickSearchView()->GetMode(), 4);
        frame->close();
        Settle();
        ASSERT_EQ(app->GetDocManager()->GetOpenDocumentCount(), 0);
    }
}

// Only the mode shows and hides the term bar: it has no close button, the
// window's bar menu does not offer it, and a close is refused.
TEST_F(MainWindowBarsTest, TheTermBarFollowsTheModeAlone) {
    DBQuickSearchFrame* frame = Open();
    ASSERT_NE(frame, nullptr);
    QDockWidget* bar = frame->GetQuickSearchBar();
    EXPECT_FALSE(bar->features().testFlag(QDockWidget::DockWidgetClosable));
    EXPECT_TRUE(bar->features().testFlag(QDockWidget::DockWidgetMovable));
    EXPECT_TRUE(bar->features().testFlag(QDockWidget::DockWidgetFloatable));
    Choose(*frame, 4);
    ASSERT_TRUE(bar->isVisible());
    for (QAbstractButton* button : bar->findChildren<QAbstractButton*>(QStringLiteral("qt_dockwidget_closebutton")))
        EXPECT_FALSE(button->isVisible());
    std::unique_ptr<QMenu> menu(frame->Inner().createPopupMenu());
    if (menu) {
        for (QAction* action : menu->actions()) {
            if (action->isVisible()) {
                EXPECT_NE(action, bar->toggleViewAction());
            }
        }
    }
    bar->close();
    Settle();
    EXPECT_TRUE(bar->isVisible());
    // Floating, it still cannot be closed, and the next mode still decides.
    bar->setFloating(true);
    Settle();
    bar->close();
    Settle();
    EXPECT_TRUE(bar->isVisible());
    Choose(*frame, 0);
    EXPECT_FALSE(bar->isVisible());
    Choose(*frame, 7);
    EXPECT_TRUE(bar->isVisible());
}

}  // namespace

// The Qt grid kit over a list that records what it is asked and told: only
// painted rows are asked for, whatever the row count; keys and mouse reach
// the list's operations with the right rows and modifier keys; column
// resizes, window resizes, the type-ahead timer, posted notifications and
// the redraw calls.

#include "framework/ui/grid_list_window.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QHeaderView>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace {

// One recorded notification. Fields that do not apply keep their defaults, and since equality
// compares every field, an expected event must spell out -1 or 0 for them.
struct Event {
    std::string op;
    long row = -1;
    int column = -1;
    UINT keys = 0;
    bool down = false;
    int ch = 0;
    bool operator==(const Event&) const = default;
};

// Lets gtest print readable events when two vectors differ, instead of raw bytes.
std::ostream& operator<<(std::ostream& os, const Event& e) {
    return os << e.op << "(row " << e.row << " col " << e.column << " keys " << e.keys << (e.down ? " down" : "")
              << " ch " << e.ch << ")";
}

// A grid list that records every notification and answers cells with their
// coordinates.
class RecordingList : public CGridListBox {
public:
    BOOL OnGetCellText(GridNotify& n) override {
        // Noting the row here is how the tests learn which rows a paint really touched.
        asked.insert(n.row);
        n.text = "r" + std::to_string(n.row) + "c" + std::to_string(n.column);
        n.cellFormat = n.column == 1 ? kCellFormatRight : kCellFormatLeft;
        // The colours follow the highlighted set at the moment of asking, so a test changes a
        // row's look by changing the set and then redrawing the row.
        const bool lit = highlighted.count(n.row) != 0;
        n.textColor = lit ? GridColor::HighlightText : GridColor::WindowText;
        n.backColor = lit ? GridColor::Highlight : GridColor::Window;
        return TRUE;
    }
    BOOL OnGetHeadingText(GridNotify& n) override {
        n.text = "H" + std::to_string(n.column);
        return TRUE;
    }
    BOOL OnGetSideImage(GridNotify& n) override {
        // The row is noted before the answer, so even rows count as asked for although they have
        // no image.
        sideAsked.insert(n.row);
        return n.row % 2 == 1 ? TRUE : FALSE;
    }
    void OnRowChange(GridNotify& n) override { Add("row", n); }
    void OnCellClick(GridNotify& n) override { Add("click", n); }
    void OnOtherCellClick(GridNotify& n) override { Add("other", n); }
    void OnCellDoubleClick(GridNotify& n) override { Add("double", n, false); }
    void OnCellRightClick(GridNotify& n) override { Add("right", n, false); }
    // Neither the row nor the column of the notification is recorded for keys; an expected key
    // event has -1 for both.
    void OnKey(GridNotify& n) override { events.push_back({"key", -1, -1, n.keys, false, n.ch}); }
    void OnEnterKey(GridNotify& n) override { events.push_back({"enter", -1, -1, n.keys, false, 0}); }
    void OnHeadingClick(GridNotify& n) override { Heading("heading", n); }
    void OnHeadingDoubleClick(GridNotify& n) override { Heading("headingDouble", n); }
    void OnHeadingRightClick(GridNotify& n) override { Heading("headingRight", n); }
    void OnSideClick(GridNotify& n) override { Add("side", n, false); }
    void OnSideDoubleClick(GridNotify& n) override { Add("sideDouble", n, false); }
    void OnSideRightClick(GridNotify& n) override { Add("sideRight", n, false); }
    void OnCornerClick(GridNotify&) override { events.push_back({"corner"}); }
    BOOL OnColumnResizing(GridNotify& n, int width) override {
        // The new width travels in the ch field, so an expected {"resizing", -1, 0, 0, false, 80}
        // means column 0 going to 80 pixels.
        events.push_back({"resizing", -1, n.column, 0, false, width});
        // The answer decides whether the resize stands; a test clears allowResize to refuse it.
        return allowResize ? TRUE : FALSE;
    }
    void OnColumnResized(GridNotify& n, int width) override {
        events.push_back({"resized", -1, n.column, 0, false, width});
    }
    void RecalcLayout() override { ++layouts; }
    void OnTypeAheadTimer() override { ++timerFires; }
    void SaveColumnWidths() override { ++saves; }

    std::set<long> asked;
    std::set<long> sideAsked;
    std::set<long> highlighted;
    std::vector<Event> events;
    bool allowResize = true;
    int layouts = 0;
    int timerFires = 0;
    int saves = 0;

private:
    // The column is left at -1, so a click in column 1 compares equal to one in column 0. With
    // withDown false the button state is dropped, for notifications where the tests do not compare
    // it.
    void Add(const char* op, const GridNotify& n, bool withDown = true) {
        events.push_back({op, n.row, -1, n.keys, withDown && n.buttonDown, 0});
    }
    void Heading(const char* op, const GridNotify& n) { events.push_back({op, -1, n.column, 0, false, 0}); }
};

class GridWindowTest : public ::testing::Test {
public:
    // The list is attached before the columns are set up, and the events are processed after show
    // so that the geometry is settled. Row points, the page size and painting all depend on that.
    void SetUp() override {
        window = std::make_unique<CGridListWindow>(nullptr, true, true);
        window->resize(400, 300);
        window->SetList(&list);
        window->SetSideWidth(18);
        window->SetColumnCount(2);
        window->SetColumnWidth(0, 150);
        window->SetColumnWidth(1, 150);
        window->show();
        QCoreApplication::processEvents();
    }
    // Destroying the window must detach it from the list, or the list would keep a pointer to a
    // dead kit. The reset is harmless when a test has already destroyed the window itself.
    void TearDown() override {
        window.reset();
        EXPECT_EQ(list.GetKit(), nullptr);
    }

    QTableView* View() const { return window->GetView(); }
    QWidget* Viewport() const { return View()->viewport(); }
    // Gives the centre of a cell in viewport coordinates. It needs a row that is scrolled into
    // view, because Qt returns no useful rectangle for one that is not.
    QPoint RowPoint(int row, int column = 0) const {
        return View()->visualRect(View()->model()->index(row, column)).center();
    }
    static void Send(QWidget* target, QEvent::Type type, QPoint pos, Qt::MouseButton button,
                     Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        // The button is the one that caused the event, the buttons are those held down afterwards.
        // A press therefore has both, a release has no held button, and a drag move has a held
        // button but no causing one.
        QMouseEvent e(type, QPointF(pos), target->mapToGlobal(QPointF(pos)), button, buttons, modifiers);
        // Sending, unlike posting, handles the event before it returns, so the recorded events are
        // complete on the next line.
        QCoreApplication::sendEvent(target, &e);
    }
    static void Click(QWidget* target, QPoint pos, Qt::MouseButton button = Qt::LeftButton,
                      Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        Send(target, QEvent::MouseButtonPress, pos, button, button, modifiers);
        Send(target, QEvent::MouseButtonRelease, pos, button, Qt::NoButton, modifiers);
    }
    // The rows the list was asked for when the window is painted now.
    std::set<long> PaintedRows() {
        // Both sets are cleared first because rows painted earlier, for instance by show, would
        // otherwise be counted. The grab then paints at once, without waiting for the event loop.
        list.asked.clear();
        list.sideAsked.clear();
        (void)window->grab();
        return list.asked;
    }

    // Declared before the window, so it is destroyed after it. The window calls back into the list
    // when it ends, and the list must still be alive then.
    RecordingList list;
    std::unique_ptr<CGridListWindow> window;
};

TEST_F(GridWindowTest, AMillionRowsCostOnlyThePaintedOnes) {
    list.asked.clear();
    window->SetRowCount(1000000);
    EXPECT_TRUE(list.asked.empty());  // the count fetched nothing
    EXPECT_EQ(window->GetRowCount(), 1000000);

    // Depends on the font of the machine, so the limits below are computed from it instead of
    // being written as fixed numbers.
    const long page = window->GetRowsPerPage();
    ASSERT_GT(page, 3);
    std::set<long> rows = PaintedRows();
    ASSERT_FALSE(rows.empty());
    EXPECT_GE(*rows.begin(), 0);
    EXPECT_LE(*rows.rbegin(), page);  // the page and a partly shown row
    EXPECT_FALSE(list.sideAsked.empty());
    EXPECT_LE(*list.sideAsked.rbegin(), page);

    window->SetTopRow(500000);
    EXPECT_EQ(window->GetTopRow(), 500000);
    rows = PaintedRows();
    ASSERT_FALSE(rows.empty());
    EXPECT_GE(*rows.begin(), 500000);
    EXPECT_LE(*rows.rbegin(), 500000 + page);
    // The side column has to follow the scroll as well; a row below 500000 here would mean it
    // still paints the old position.
    EXPECT_GE(*list.sideAsked.begin(), 500000);

    // The last row made current scrolls it into view at the bottom.
    list.events.clear();
    window->SetCurrentRow(999999);
    EXPECT_EQ(window->GetCurrentRow(), 999999);
    EXPECT_EQ(View()->currentIndex().row(), 999999);
    // The last row sits at the bottom of a full page: with 10 rows to a page the top row would be
    // 999990.
    EXPECT_EQ(window->GetTopRow(), 999999 - page + 1);
    // A move made by the program is reported too, once, with no modifier keys and no button.
    EXPECT_EQ(list.events, (std::vector<Event>{{"row", 999999, -1, 0, false, 0}}));
    rows = PaintedRows();
    // One row above the computed top is tolerated, as it may show partly when the view is scrolled
    // to its end.
    EXPECT_GE(*rows.begin(), 999999 - page);
    EXPECT_EQ(*rows.rbegin(), 999999);
}

// One step of input and the exact events it must cause, in order. The action gets the base
// fixture, so a case that needs the key or heading helpers casts it to GridInputTest; that is
// valid because Run passes an object of that class.
struct InputCase {
    const char* what;
    std::function<void(GridWindowTest&)> act;
    std::vector<Event> expected;
};

class GridInputTest : public GridWindowTest {
public:
    void Run(const InputCase& c) {
        // Each case starts from 100 rows with row 0 current, so one that shrinks the list or moves
        // the row does not disturb the next. The events are cleared last, since setting the
        // current row can itself record one.
        window->SetRowCount(100);
        window->SetCurrentRow(0);
        list.events.clear();
        c.act(*this);
        EXPECT_EQ(list.events, c.expected) << c.what;
    }
    void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) { QTest::keyClick(View(), Qt::Key(key), modifiers); }
    void Char(char ch, Qt::KeyboardModifiers modifiers = Qt::NoModifier) { QTest::keyClick(View(), ch, modifiers); }
    QPoint HeadingPoint(int column) const {
        QHeaderView* h = View()->horizontalHeader();
        // The middle of the section is used, well away from the dividers, where a press would
        // start a resize instead of a click.
        return {h->sectionViewportPosition(column) + h->sectionSize(column) / 2, h->height() / 2};
    }
    QPoint SidePoint(int row) const {
        QHeaderView* h = View()->verticalHeader();
        return {h->width() / 2, h->sectionViewportPosition(row) + h->sectionSize(row) / 2};
    }
};

constexpr UINT kNone = 0;

TEST_F(GridInputTest, MouseReachesTheListWithRowsAndKeys) {
    // The kind of a click is settled at the press. Row 3 is not current when pressed, so the press
    // is "other"; the row change follows, and the release is still "other" although row 3 is
    // current by then. On the row that was already current both halves are "click".
    const InputCase cases[] = {
        {"a click on another row: press, row change, release",
         [](GridWindowTest& t) { GridWindowTest::Click(t.Viewport(), t.RowPoint(3)); },
         {{"other", 3, -1, kNone, true, 0}, {"row", 3, -1, kNone, true, 0}, {"other", 3, -1, kNone, false, 0}}},
        {"Ctrl+click",
         [](GridWindowTest& t) { GridWindowTest::Click(t.Viewport(), t.RowPoint(4), Qt::LeftButton, Qt::ControlModifier); },
         {{"other", 4, -1, kGridKeyCtrl, true, 0},
          {"row", 4, -1, kGridKeyCtrl, true, 0},
          {"other", 4, -1, kGridKeyCtrl, false, 0}}},
        {"Shift+click",
         [](GridWindowTest& t) { GridWindowTest::Click(t.Viewport(), t.RowPoint(2), Qt::LeftButton, Qt::ShiftModifier); },
         {{"other", 2, -1, kGridKeyShift, true, 0},
          {"row", 2, -1, kGridKeyShift, true, 0},
          {"other", 2, -1, kGridKeyShift, false, 0}}},
        {"a click on the current row: no row change",
         [](GridWindowTest& t) { GridWindowTest::Click(t.Viewport(), t.RowPoint(0, 1)); },
         {{"click", 0, -1, kNone, true, 0}, {"click", 0, -1, kNone, false, 0}}},
        {"a drag down and back: the current row follows the mouse",
         [](GridWindowTest& t) {
             QWidget* v = t.Viewport();
             GridWindowTest::Send(v, QEvent::MouseButtonPress, t.RowPoint(2), Qt::LeftButton, Qt::LeftButton);
             GridWindowTest::Send(v, QEvent::MouseMove, t.RowPoint(5), Qt::NoButton, Qt::LeftButton);
             // This move stays in row 5 and changes just the column, so it must add no row change.
             // The path 2, 5, 5, 4 therefore gives row events for 2, 5 and 4.
             GridWindowTest::Send(v, QEvent::MouseMove, t.RowPoint(5, 1), Qt::NoButton, Qt::LeftButton);
             GridWindowTest::Send(v, QEvent::MouseMove, t.RowPoint(4), Qt::NoButton, Qt::LeftButton);
             GridWindowTest::Send(v, QEvent::MouseButtonRelease, t.RowPoint(4), Qt::LeftButton, Qt::NoButton);
             // Moving without the button changes nothing.
             GridWindowTest::Send(v, QEvent::MouseMove, t.RowPoint(8), Qt::NoButton, Qt::NoButton);
         },
         {{"other", 2, -1, kNone, true, 0},
          {"row", 2, -1, kNone, true, 0},
          {"row", 5, -1, kNone, true, 0},
          {"row", 4, -1, kNone, true, 0},
          {"other", 4, -1, kNone, false, 0}}},
        {"a double click on the current row",
         [](GridWindowTest& t) {
             QWidget* v = t.Viewport();
             GridWindowTest::Click(v, t.RowPoint(0));
             // Qt sends press, release, double click, release. The second press arrives as the
             // double click, and the release after it must not be reported as one more click.
             GridWindowTest::Send(v, QEvent::MouseButtonDblClick, t.RowPoint(0), Qt::LeftButton, Qt::LeftButton);
             GridWindowTest::Send(v, QEvent::MouseButtonRelease, t.RowPoint(0), Qt::LeftButton, Qt::NoButton);
         },
         {{"click", 0, -1, kNone, true, 0}, {"click", 0, -1, kNone, false, 0}, {"double", 0, -1, kNone, false, 0}}},
        {"a right click leaves the current row",
         [](GridWindowTest& t) { GridWindowTest::Click(t.Viewport(), t.RowPoint(6), Qt::RightButton); },
         {{"right", 6, -1, kNone, false, 0}}},
        {"a click below the last row does nothing",
         [](GridWindowTest& t) {
             t.window->SetRowCount(2);
             t.list.events.clear();
             // With two rows left, a point 100 pixels under the centre of row 1 lies in the empty
             // part of the viewport, where no row can be found.
             GridWindowTest::Click(t.Viewport(), t.RowPoint(1) + QPoint(0, 100));
         },
         {}},
        {"heading click and right click",
         [](GridWindowTest& t) {
             auto& self = static_cast<GridInputTest&>(t);
             QWidget* h = t.View()->horizontalHeader()->viewport();
             GridWindowTest::Click(h, self.HeadingPoint(1));
             GridWindowTest::Click(h, self.HeadingPoint(0), Qt::RightButton);
         },
         {{"heading", -1, 1, 0, false, 0}, {"headingRight", -1, 0, 0, false, 0}}},
        {"side column clicks",
         [](GridWindowTest& t) {
             auto& self = static_cast<GridInputTest&>(t);
             QWidget* s = t.View()->verticalHeader()->viewport();
             GridWindowTest::Click(s, self.SidePoint(2));
             GridWindowTest::Click(s, self.SidePoint(3), Qt::RightButton);
             // The double click is sent without a press before it, so a single event is expected
             // from this line.
             GridWindowTest::Send(s, QEvent::MouseButtonDblClick, self.SidePoint(1), Qt::LeftButton, Qt::LeftButton);
         },
         {{"side", 2, -1, kNone, false, 0}, {"sideRight", 3, -1, kNone, false, 0}, {"sideDouble", 1, -1, kNone, false, 0}}},
    };
    for (const InputCase& c : cases) Run(c);
    // The side clicks changed no row: Qt selects nothing by itself.
    EXPECT_EQ(window->GetCurrentRow(), 0);
}

TEST_F(GridInputTest, KeysMoveTheCurrentRowOrReachTheList) {
    // Page Down moves by the full number of whole rows: from row 0 with 10 rows to a page it lands
    // on row 10, not on row 9.
    const long page = window->GetRowsPerPage();
    const InputCase cases[] = {
        {"Down", [](GridWindowTest& t) { static_cast<GridInputTest&>(t).Key(Qt::Key_Down); },
         {{"row", 1, -1, kNone, false, 0}}},
        {"Shift+Down", [](GridWindowTest& t) { static_cast<GridInputTest&>(t).Key(Qt::Key_Down, Qt::ShiftModifier); },
         {{"row", 1, -1, kGridKeyShift, false, 0}}},
        {"Up at the first row: nothing", [](GridWindowTest& t) { static_cast<GridInputTest&>(t).Key(Qt::Key_Up); }, {}},
        {"Page Down", [](GridWindowTest& t) { static_cast<GridInputTest&>(t).Key(Qt::Key_PageDown); },
         {{"row", page, -1, kNone, false, 0}}},
        {"Page Down then Page Up",
         [](GridWindowTest& t) {
             static_cast<GridInputTest&>(t).Key(Qt::Key_PageDown);
             // From row "page" the way back is exactly one page, to row 0. The Ctrl key does not
             // change the move, but it is passed on with the row change.
             static_cast<GridInputTest&>(t).Key(Qt::Key_PageUp, Qt::ControlModifier);
         },
         {{"row", page, -1, kNone, false, 0}, {"row", 0, -1, kGridKeyCtrl, false, 0}}},
        {"Home, End and Delete go to the list",
         [](GridWindowTest& t) {
             auto& self = static_cast<GridInputTest&>(t);
             self.Key(Qt::Key_Home);
             self.Key(Qt::Key_End, Qt::ShiftModifier);
             self.Key(Qt::Key_Delete);
         },
         {{"key", -1, -1, kNone, false, kGridKeyHome},
          {"key", -1, -1, kGridKeyShift, false, kGridKeyEnd},
          {"key", -1, -1, kNone, false, kGridKeyDelete}}},
        {"letters, digits and the space; not other characters or Ctrl+letters",
         [](GridWindowTest& t) {
             auto& self = static_cast<GridInputTest&>(t);
             self.Char('k');
             self.Char('7');
             self.Char(' ');
             // The bracket and Ctrl+C below must leave no trace in the events, so the expected
             // list ends with the space.
             self.Char('(');
             self.Char('c', Qt::ControlModifier);
         },
         {{"key", -1, -1, kNone, false, 'k'}, {"key", -1, -1, kNone, false, '7'}, {"key", -1, -1, kNone, false, ' '}}},
        {"Enter", [](GridWindowTest& t) { static_cast<GridInputTest&>(t).Key(Qt::Key_Return); },
         {{"enter", -1, -1, kNone, false, 0}}},
    };
    for (const InputCase& c : cases) Run(c);

    // Down at the last row stays there.
    window->SetCurrentRow(99);
    // Drops the event of the move to row 99, so that whatever is found afterwards comes from the
    // key.
    list.events.clear();
    Key(Qt::Key_Down);
    EXPECT_TRUE(list.events.empty());
    // Keys of an empty list still reach it; moves have nowhere to go.
    window->SetRowCount(0);
    EXPECT_EQ(window->GetCurrentRow(), -1);
    Key(Qt::Key_Down);
    Char('a');
    // The single event shows both halves: Down on an empty list added nothing, and the letter
    // still arrived.
    EXPECT_EQ(list.events, (std::vector<Event>{{"key", -1, -1, kNone, false, 'a'}}));
}

TEST_F(GridWindowTest, CornerClickReachesTheList) {
    // QTableView gives no access to its corner button, so it is found as a child by its type.
    auto* corner = View()->findChild<QAbstractButton*>();
    ASSERT_NE(corner, nullptr);
    window->SetRowCount(10);
    list.events.clear();
    corner->click();
    EXPECT_EQ(list.events, (std::vector<Event>{{"corner"}}));
}

TEST_F(GridWindowTest, UserColumnResizesAskTheListAndCanBeRefused) {
    window->SetRowCount(10);
    QHeaderView* heading = View()->horizontalHeader();
    list.events.clear();
    heading->resizeSection(0, 80);  // what a drag of the divider does
    // The question comes before the report, and both carry the new width.
    EXPECT_EQ(list.events, (std::vector<Event>{{"resizing", -1, 0, 0, false, 80}, {"resized", -1, 0, 0, false, 80}}));
    EXPECT_EQ(window->GetColumnWidth(0), 80);

    list.allowResize = false;
    list.events.clear();
    heading->resizeSection(0, 200);
    // After a refusal there is no "resized" event and the column goes back to the 80 pixels it
    // had. Putting the width back must not ask the list a second time either.
    EXPECT_EQ(list.events, (std::vector<Event>{{"resizing", -1, 0, 0, false, 200}}));
    EXPECT_EQ(window->GetColumnWidth(0), 80);

    // The program's own widths are not the user's.
    list.events.clear();
    window->SetColumnWidth(1, 120);
    EXPECT_EQ(window->GetColumnWidth(1), 120);
    EXPECT_TRUE(list.events.empty());

    window->SetLastColumnFixed(true);
    EXPECT_EQ(heading->sectionResizeMode(1), QHeaderView::Fixed);
    EXPECT_EQ(heading->sectionResizeMode(0), QHeaderView::Interactive);
    // The fixed mode belongs to whichever column is last, not to a given index: adding a third
    // column fixes column 2 and frees column 1 again.
    window->SetColumnCount(3);
    EXPECT_EQ(heading->sectionResizeMode(2), QHeaderView::Fixed);
    EXPECT_EQ(heading->sectionResizeMode(1), QHeaderView::Interactive);
    // Rows come and go; the widths stay.
    window->SetRowCount(500);
    window->SetRowCount(3);
    EXPECT_EQ(window->GetColumnWidth(0), 80);
    EXPECT_EQ(window->GetColumnWidth(1), 120);
}

TEST_F(GridWindowTest, WindowResizeLaysTheListOutAgain) {
    window->SetRowCount(1000);
    // Showing the window may already have laid the list out, so the test compares with a starting
    // count instead of zero.
    const int before = list.layouts;
    window->resize(500, 420);
    QCoreApplication::processEvents();
    EXPECT_GT(list.layouts, before);
    EXPECT_EQ(window->GetClientWidth(), View()->viewport()->width());
    // The division drops a partly shown row: a viewport of 385 pixels with rows of 20 holds 19
    // rows to a page.
    EXPECT_EQ(window->GetRowsPerPage(), View()->viewport()->height() / window->GetRowHeight());
}

TEST_F(GridWindowTest, TypeAheadTimerRestartsAndFiresOnce) {
    const QTimer& timer = window->GetTypeAheadTimer();
    window->StartTypeAheadTimer(5000);
    EXPECT_TRUE(window->IsTypeAheadTimerRunning());
    EXPECT_TRUE(timer.isSingleShot());
    // Lets some of the time run off. About 4900 ms are left, so a restart that really begins again
    // shows more than that, while a start ignored on a running timer would show less.
    QTest::qWait(100);
    const int left = timer.remainingTime();
    window->StartTypeAheadTimer(5000);
    EXPECT_GT(timer.remainingTime(), left);
    window->StopTypeAheadTimer();
    EXPECT_FALSE(window->IsTypeAheadTimerRunning());

    window->StartTypeAheadTimer(10);
    QTRY_COMPARE(list.timerFires, 1);
    // Five times the interval, long enough for a repeating timer to fire again and fail the next
    // check.
    QTest::qWait(50);
    EXPECT_EQ(list.timerFires, 1);
    EXPECT_FALSE(window->IsTypeAheadTimerRunning());
}

TEST_F(GridWindowTest, NotificationsArePostedAndCommandsSent) {
    int posted = 0;
    std::vector<UINT> commands;
    window->SetRowChangeSink([&] { ++posted; });
    window->SetCommandSink([&](UINT id) { commands.push_back(id); });
    window->PostRowChangeNotification();
    EXPECT_EQ(posted, 0);  // not inside the event that changed the row
    QCoreApplication::processEvents();
    EXPECT_EQ(posted, 1);
    // Unlike the row change, a command reaches its sink before the call returns, so no events are
    // processed in between.
    window->SendCommand(33068);
    EXPECT_EQ(commands, (std::vector<UINT>{33068}));

    // A notification still queued when the window goes is dropped.
    window->PostRowChangeNotification();
    // The window must go before the events are processed; the other way round the notification
    // would be delivered and the count would be 2.
    window.reset();
    QCoreApplication::processEvents();
    EXPECT_EQ(posted, 1);
    EXPECT_EQ(list.saves, 1);  // the window's end saved the list's widths
}

TEST_F(GridWindowTest, CellsCarryTheListsTextColoursAndAlignment) {
    window->SetRowCount(10);
    list.highlighted = {3};
    QAbstractItemModel* model = View()->model();
    const QPalette& palette = window->palette();
    EXPECT_EQ(model->data(model->index(3, 1), Qt::DisplayRole).toString(), "r3c1");
    // The alignment is a set of flags and may include a vertical one, so the horizontal bit is
    // tested instead of comparing the whole value.
    EXPECT_TRUE(model->data(model->index(3, 1), Qt::TextAlignmentRole).toInt() & Qt::AlignRight);
    EXPECT_TRUE(model->data(model->index(3, 0), Qt::TextAlignmentRole).toInt() & Qt::AlignLeft);
    // The Active group is named on purpose: the colours must not depend on whether the test window
    // has the focus.
    EXPECT_EQ(model->data(model->index(3, 0), Qt::BackgroundRole).value<QBrush>().color(),
              palette.color(QPalette::Active, QPalette::Highlight));
    EXPECT_EQ(model->data(model->index(4, 0), Qt::BackgroundRole).value<QBrush>().color(),
              palette.color(QPalette::Active, QPalette::Base));
    EXPECT_EQ(model->data(model->index(4, 0), Qt::ForegroundRole).value<QBrush>().color(),
              palette.color(QPalette::Active, QPalette::Text));
    EXPECT_EQ(model->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), "H1");
    // The side width set in SetUp reaches the vertical header through its size hint, together with
    // the row height.
    EXPECT_EQ(model->headerData(5, Qt::Vertical, Qt::SizeHintRole).toSize(), QSize(18, window->GetRowHeight()));

    // A highlight that changes is shown once its row is redrawn.
    QSignalSpy changed(model, &QAbstractItemModel::dataChanged);
    list.highlighted = {4};
    window->RedrawRow(4);
    ASSERT_EQ(changed.count(), 1);
    // The signal carries the top left and the bottom right cell. Both are in row 4 and the second
    // is in column 1, the last one, so the whole row is redrawn and no other.
    EXPECT_EQ(changed.at(0).at(0).toModelIndex().row(), 4);
    EXPECT_EQ(changed.at(0).at(1).toModelIndex().row(), 4);
    EXPECT_EQ(changed.at(0).at(1).toModelIndex().column(), 1);
    EXPECT_EQ(model->data(model->index(4, 0), Qt::BackgroundRole).value<QBrush>().color(),
              palette.color(QPalette::Active, QPalette::Highlight));

    // Turning redraw off stops the updates of the view, so a caller has to turn it on again or the
    // list stays as it was last painted.
    window->SetRedraw(false);
    EXPECT_FALSE(View()->updatesEnabled());
    window->SetRedraw(true);
    EXPECT_TRUE(View()->updatesEnabled());
}

TEST_F(GridWindowTest, FontsSetTheRowHeightAndRowsStayFixed) {
    window->SetRowCount(50);
    // A negative height is the character height in pixels, so -20 becomes a pixel size of 20.
    const LogFont font{"Arial", -20, kFontWeightBold, true, false};
    window->SetFont(font);
    const QFont q = View()->font();
    EXPECT_EQ(q.pixelSize(), 20);
    EXPECT_TRUE(q.bold());
    EXPECT_TRUE(q.italic());
    // A row is three pixels taller than its font, and the same height must show up in the window,
    // in the header's default and in the last row.
    const int height = QFontMetrics(q).height() + 3;
    EXPECT_EQ(window->GetRowHeight(), height);
    EXPECT_EQ(View()->verticalHeader()->defaultSectionSize(), height);
    EXPECT_EQ(View()->rowHeight(49), height);
    EXPECT_EQ(View()->verticalHeader()->sectionResizeMode(0), QHeaderView::Fixed);
    EXPECT_EQ(View()->selectionMode(), QAbstractItemView::NoSelection);
    EXPECT_EQ(window->GetTextWidth("00000"), QFontMetrics(q).horizontalAdvance("00000"));

    // Shrinking below the current row moves it without telling the list.
    window->SetCurrentRow(40);
    list.events.clear();
    // Row 40 no longer exists, so the current row becomes the last one left, row 9, both in the
    // window and in the view.
    window->SetRowCount(10);
    EXPECT_EQ(window->GetCurrentRow(), 9);
    EXPECT_EQ(View()->currentIndex().row(), 9);
    EXPECT_TRUE(list.events.empty());
}

TEST(GridWindow, WithoutASideColumnTheVerticalHeaderIsHidden) {
    RecordingList list;
    CGridListWindow window(nullptr, false, false);
    window.SetList(&list);
    // Without a side column the width is ignored and stays 0, so a caller may set it without
    // knowing how the window was made.
    window.SetSideWidth(30);
    EXPECT_EQ(window.GetSideWidth(), 0);
    // The window has not been shown, so plain isVisible would be false for any child. Asking
    // relative to the window tells whether the header itself was hidden.
    EXPECT_FALSE(window.GetView()->verticalHeader()->isVisibleTo(&window));
    EXPECT_FALSE(window.GetView()->horizontalHeader()->isVisibleTo(&window));
    // Detaching by hand must clear the list's pointer while the window is still alive, not just
    // when it is destroyed.
    window.SetList(nullptr);
    EXPECT_EQ(list.GetKit(), nullptr);
}

}  // namespace

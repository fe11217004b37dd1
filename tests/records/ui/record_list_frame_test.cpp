// The database's main window as a user meets it: opening a database, its
// list, status panes and toolbar, command routing, and what closing keeps.

#include <QAction>
#include <QContextMenuEvent>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QStatusBar>
#include <QTest>
#include <QToolButton>

#include "base/window_placement.h"
#include "framework/ui/main_frame.h"
#include "platform/ui/qt_profile_store.h"
#include "records/db_hints.h"
#include "records/ui/record_list_window.h"
#include "resources/commands.h"
#include "tests/records/ui/record_window_fixture.h"

namespace {

using rectest::RecordWindowTest;

// Drives the real main window over a database file made for the test and checks what it shows,
// which commands reach it and what remains after it closes. SetUp starts the program and makes the
// file, and each test then opens it through OpenWindow. From the frame a test reaches the list
// view, its grid, the quick search view and the document, which share one database. Commands go
// through the main frame's router, so a test makes its window the active one first. Closing is
// followed by Settle before a test asks whether the window is gone.
constexpr long kRecords = 60;

// GoogleTest builds a new fixture object for each test, so marks, deleted records and column
// widths from one test do not reach the next through this database.
class MainWindowTest : public RecordWindowTest {
protected:
    // The base runs first because dir comes from it. A skip raised there ends only the base's own
    // SetUp, so it has to be asked for again here, or the program would start for a test that is
    // not going to run.
    void SetUp() override {
        RecordWindowTest::SetUp();
        if (IsSkipped()) return;
        StartProgram();
        path = dir.File("papers.bdt");
        rectest::MakeDatabase(path, kRecords);
    }

    CString path;
};

TEST_F(MainWindowTest, OpeningADatabaseShowsAllRecordsInThreeEqualColumns) {
    DBQuickSearchFrame* frame = OpenWindow(path);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->GetListWindow()->parentWidget(), &frame->ViewArea());
    EXPECT_EQ(frame->Inner().centralWidget(), &frame->ViewArea());
    DBRecordListView& view = *frame->GetListView();
    DBDocument& doc = *frame->GetDBDocument();
    // Compares addresses, not contents: the view has to work on the database's own set, so that
    // later changes to that set are seen without copying.
    EXPECT_EQ(view.GetRecordSet(), &doc.GetDatabase().GetAllRecords());
    EXPECT_EQ(view.GetGrid().GetListCount(), kRecords);
    EXPECT_EQ(frame->GetQuickSearchView()->GetMode(), 0);
    EXPECT_FALSE(frame->GetQuickSearchBar()->isVisible());

    QTableView& table = *frame->GetListWindow()->GetView();
    ASSERT_EQ(table.model()->columnCount(), 3);
    QStringList headings;
    for (int c = 0; c < 3; ++c) headings << table.model()->headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(headings, (QStringList{"Author", "Title", "Date"}));
    // Each column a third of the data area, the spare pixels handed out.
    const int client = frame->GetListWindow()->GetClientWidth();
    // With more than 300 pixels each column gets at least 100, so the tolerance of 2 below still
    // means something. The division drops the remainder: a client width of 500 gives 166, and
    // columns of 167, 167 and 166 pass.
    ASSERT_GT(client, 300);
    int sum = 0;
    for (int c = 0; c < 3; ++c) {
        const int w = frame->GetListWindow()->GetColumnWidth(c);
        EXPECT_NEAR(w, client / 3, 2) << "column " << c;
        sum += w;
    }
    // Needed beside the check on each column: three columns that are each two pixels too narrow
    // would pass that one and still leave six or more pixels uncovered.
    EXPECT_LE(std::abs(sum - client), 2);
    // The rows are the records in the slot's order: row 0 is the first key.
    EXPECT_FALSE(table.model()->data(table.model()->index(0, 0)).toString().isEmpty());
}

// The panes are looked up by id for their text, then compared by position and width. The second
// half changes the marked set and checks that only the pane whose count grew gets wider.
TEST_F(MainWindowTest, StatusPanesShowTheSortAndTheCounts) {
    DBQuickSearchFrame* frame = OpenWindow(path);
    ASSERT_NE(frame, nullptr);
    QStatusBar* bar = frame->GetStatusBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->objectName(), QStringLiteral("Bar59411"));
    EXPECT_EQ(PaneText(*frame, 33141), QStringLiteral("Author/Title/Date (Ascending)"));
    EXPECT_EQ(PaneText(*frame, 33139), QStringLiteral("0 Records Marked"));
    EXPECT_EQ(PaneText(*frame, 33138), QStringLiteral("60 Records in List"));
    EXPECT_EQ(PaneText(*frame, 33140), QStringLiteral("60 Records in Database"));
    // The panes sit in that order, the sort pane taking the spare width.
    QLabel* sort = frame->GetPane(33141);
    QLabel* marked = frame->GetPane(33139);
    QLabel* inList = frame->GetPane(33138);
    QLabel* inDb = frame->GetPane(33140);
    // Gives the bar a known, generous width, so that there is spare room for the sort pane to take
    // before positions are compared.
    frame->resize(900, 500);
    Settle();
    EXPECT_LT(sort->x(), marked->x());
    EXPECT_LT(marked->x(), inList->x());
    EXPECT_LT(inList->x(), inDb->x());
    EXPECT_GT(sort->width(), inDb->width());

    // A count that gains digits widens its pane, the others keep theirs.
    const int narrow = marked->width();
    const int dbWidth = inDb->width();
    DBDatabase& db = frame->GetDBDocument()->GetDatabase();
    // GetNext(-1) gives the first id and a negative id ends the walk. Stopping at n = 12 takes the
    // count from one digit to two. The walk runs over all records while the adding goes to the
    // marked set, so the loop does not change what it walks.
    for (int id = db.GetAllRecords().GetNext(-1), n = 0; id >= 0 && n < 12; id = db.GetAllRecords().GetNext(id), ++n)
        db.GetMarkedRecords().Add(id);
    // The ids went straight into the set, so the test sends the hint to the views itself. As in
    // MFC, nullptr as the sender means that no view is left out.
    frame->GetDBDocument()->UpdateAllViews(nullptr, kHintMarkedSetChanged);
    EXPECT_EQ(PaneText(*frame, 33139), QStringLiteral("12 Records Marked"));
    EXPECT_GT(marked->width(), narrow);
    EXPECT_EQ(inDb->width(), dbWidth);
}

TEST_F(MainWindowTest, ToolbarHoldsTheModeComboAndTheListCommands) {
    DBQuickSearchFrame* frame = OpenWindow(path);
    ASSERT_NE(frame, nullptr);
    CFrameToolBar* bar = frame->GetToolBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->GetBarId(), 0xE800u);
    EXPECT_EQ(bar->GetButtons(), (std::vector<UINT>{33155, 33154, 0, 33072, 33076, 33080, 0, 32776, 33059, 0, 32805,
                                                    33302, 33303, 33304, 33305}));
    // The cast gives null for a control of another type as well as for a missing one, so the
    // assertion below covers both.
    auto* label = qobject_cast<QToolButton*>(bar->ControlOf(cmd::ID_QUICK_MODE_LABEL));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), QStringLiteral("Show: "));
    QComboBox* combo = frame->GetModeCombo();
    ASSERT_NE(combo, nullptr);
    QStringList items;
    for (int i = 0; i < combo->count(); ++i) items << combo->itemText(i);
    EXPECT_EQ(items, (QStringList{"All Records", "Marked Records", "Groups", "--------------------", "Authors",
                                  "Journals", "Titles", "Keywords", "--------------------", "Workforms"}));
    EXPECT_EQ(combo->itemData(4).toUInt(), 33122u);
    // Item 3 is the first dashed line. It names no command, while item 4, Authors, carries its
    // command's id. toUInt also gives 0 when an item has no data, so either form passes.
    EXPECT_EQ(combo->itemData(3).toUInt(), 0u);
    // As wide as its widest item and the arrow's room: every item fits.
    for (int i = 0; i < combo->count(); ++i)
        EXPECT_LT(combo->fontMetrics().horizontalAdvance(combo->itemText(i)), combo->width()) << i;
    EXPECT_TRUE(combo->isEnabled());

    // The preview pane's button is on and checked while the pane shows; the
    // list's own commands follow their rules.
    Frame().MdiArea().setActiveSubWindow(frame);
    // The checks below read the enabled flag stored in each action, so the flags have to be
    // brought up to date by hand, and only after the window has been made active.
    Frame().UpdateCommandUI();
    EXPECT_TRUE(Frame().Router().Action(cmd::ID_VIEW_PREVIEW_PANE)->isEnabled());
    EXPECT_TRUE(Frame().Router().Action(cmd::ID_RECORD_MARK_ALL)->isEnabled());
    EXPECT_TRUE(Frame().Router().Action(cmd::ID_CONFIGURE_RECORD_LIST)->isEnabled());
    // The list opens on row 0 of 60, so there is nothing before the current record, but there are
    // still records after it.
    EXPECT_FALSE(Frame().Router().Action(cmd::ID_RECORD_TOOLBAR_FIRST)->isEnabled());  // on row 0
    EXPECT_TRUE(Frame().Router().Action(cmd::ID_RECORD_TOOLBAR_NEXT)->isEnabled());
}

TEST_F(MainWindowTest, CommandsReachTheListAndTheQuickSearchViewWhereverTheFocusIs) {
    DBQuickSearchFrame* frame = OpenWindow(path);
    ASSERT_NE(frame, nullptr);
    Frame().MdiArea().setActiveSubWindow(frame);
    // The route: the list view first, its document, the quick search view,
    // the frame; then the main window and the application.
    const std::vector<CCmdTarget*> route = Frame().Router().Route();
    // Only entries 0 to 4 are compared below. The sixth, for the application, is covered by this
    // count alone, which also keeps the indexing in range.
    ASSERT_GE(route.size(), 6u);
    EXPECT_EQ(route[0], frame->GetListView());
    EXPECT_EQ(route[1], frame->GetDBDocument());
    EXPECT_EQ(route[2], frame->GetQuickSearchView());
    EXPECT_EQ(route[3], frame);
    EXPECT_EQ(route[4], &Frame());

    // Select All from the toolbar's router reaches the list with the focus
    // in the term list; a mode command reaches the quick search view.
    frame->GetQuickSearchWindow()->GetView()->setFocus();
    EXPECT_TRUE(Frame().Router().OnCommand(cmd::ID_EDIT_SELECT_ALL));
    EXPECT_EQ(frame->GetListView()->GetGrid().GetSelectedCount(), kRecords);
    EXPECT_TRUE(Frame().Router().OnCommand(cmd::ID_QUICK_MARKED_RECORDS));
    EXPECT_EQ(frame->GetQuickSearchView()->GetMode(), 1);
    // The mode was changed in the quick search view, but the list has to follow. It now points to
    // the marked set itself, although no record has been marked and the set is empty.
    EXPECT_EQ(frame->GetListView()->GetRecordSet(), &frame->GetDBDocument()->GetDatabase().GetMarkedRecords());
}

// Puts a recording hook in place of the menu, so nothing pops up and waits for a user, then sends
// one mouse request and one keyboard request and compares what the hook was given.
TEST_F(MainWindowTest, ARightClickInTheListAsksForItsContextMenu) {
    DBQuickSearchFrame* frame = OpenWindow(path);
    ASSERT_NE(frame, nullptr);
    struct Asked {
        DBRecordListView* view;
        UINT menu;
        int x, y;
    };
    std::vector<Asked> asked;
    // The hook belongs to the class, not to one view, so the earlier one is kept for putting back.
    // The lambda holds a reference to the local vector and must not outlive it.
    auto previous = DBRecordListView::SetContextMenuHook(
        [&asked](DBRecordListView& view, UINT menuId, int x, int y) { asked.push_back({&view, menuId, x, y}); });
    QWidget* viewport = frame->GetListWindow()->GetView()->viewport();
    const QPoint at(40, 30);
    // The event goes to the viewport, where Qt delivers mouse requests for a scrolling view. It
    // carries the same point twice, in viewport and in screen coordinates, and the hook is
    // expected to get the screen one.
    QContextMenuEvent mouse(QContextMenuEvent::Mouse, at, viewport->mapToGlobal(at));
    QApplication::sendEvent(viewport, &mouse);
    QContextMenuEvent key(QContextMenuEvent::Keyboard, QPoint(0, 0), viewport->mapToGlobal(QPoint(0, 0)));
    QApplication::sendEvent(viewport, &key);
    // Restored before the first assertion after the events, because a failed ASSERT leaves the
    // test at once and would leave the hook pointing at a vector that no longer exists.
    DBRecordListView::SetContextMenuHook(std::move(previous));
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].view, frame->GetListView());
    EXPECT_EQ(asked[0].menu, 3181u);
    EXPECT_EQ(QPoint(asked[0].x, asked[0].y), viewport->mapToGlobal(at));
    // The menu key opens it at the window's corner.
    EXPECT_EQ(QPoint(asked[1].x, asked[1].y), QPoint(-1, -1));
}

TEST_F(MainWindowTest, TabMovesTheFocusAmongThePanes) {
    DBQuickSearchFrame* frame = OpenWindow(path);
    ASSERT_NE(frame, nullptr);
    // This bar is hidden after opening. Showing it gives Tab another pane to move to.
    frame->GetQuickSearchBar()->show();
    Settle();
    QWidget* list = frame->GetListWindow()->GetView();
    list->setFocus();
    ASSERT_TRUE(list->hasFocus() || QApplication::focusWidget() == list);
    // The grid would take Tab itself; the frame moves the focus on instead.
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    QApplication::sendEvent(list, &tab);
    EXPECT_NE(QApplication::focusWidget(), list);
    EXPECT_TRUE(frame->isAncestorOf(QApplication::focusWidget()));
    QKeyEvent back(QEvent::KeyPress, Qt::Key_Backtab, Qt::ShiftModifier);
    // Sent to whichever widget took the focus, since that is where a real key press would arrive.
    // Qt reports Shift+Tab as Key_Backtab, and it has to undo the step just made.
    QApplication::sendEvent(QApplication::focusWidget(), &back);
    EXPECT_EQ(QApplication::focusWidget(), list);
}

// Follows one window from a maximized state and a changed column width through closing, then reads
// the profile and the reopened database to see what was kept.
TEST_F(MainWindowTest, ClosingTheLastWindowKeepsPlacementBarsAndWidthsAndClosesTheDatabase) {
    DBQuickSearchFrame* frame = OpenWindow(path);
    ASSERT_NE(frame, nullptr);
    frame->showMaximized();
    Settle();
    // The user widens the first column; the list keeps the new widths.
    CGridListWindow* window = frame->GetListWindow();
    const int first = window->GetColumnWidth(0);
    // Resizing the header section sends the same signal as dragging its edge does, so the list
    // sees it as a change of width.
    window->GetView()->horizontalHeader()->resizeSection(0, first + 60);
    Settle();
    // Read back instead of taken as first + 60, so that the later comparison uses the width the
    // list really settled on.
    const int widened = window->GetColumnWidth(0);
    ASSERT_GT(widened, first);

    // The raw pointer must not be used once the window closes. QPointer turns null when the object
    // is destroyed, which makes the check possible.
    QPointer<DBQuickSearchFrame> guarded(frame);
    frame->close();
    Settle();
    EXPECT_EQ(app->GetDocManager()->GetOpenDocumentCount(), 0);
    Settle();
    EXPECT_TRUE(guarded.isNull());

    QtProfileStore profile;
    EXPECT_EQ(profile.GetInt("Application Options", "Default to Maximized"), std::optional<int>(1));
    const std::optional<CString> placement = profile.GetString("QuickSearch", "Window Placement");
    ASSERT_TRUE(placement.has_value());
    const std::optional<WindowPlacement> wp = ParseWindowPlacement(*placement);
    ASSERT_TRUE(wp.has_value());
    EXPECT_EQ(wp->flags, 2u);
    EXPECT_TRUE(profile.GetBinary("QuickSearch", "Bar State").has_value());

    // The widths were stored with the layout while the database was open.
    DBDocument* reopened = dynamic_cast<DBDocument*>(
        app->OpenDatabase(path, kOpenNoWindow));
    // Opened without a window, so no list can refit its columns before the layout is read, and the
    // width below has to come from what was stored.
    ASSERT_NE(reopened, nullptr);
    DBColumnLayout layout;
    ASSERT_TRUE(reopened->GetRecordListLayout(layout));
    // Layout columns are counted with the hidden ones. Column 0 is Record Number, which is not
    // shown by default, so the grid's column 0 is layout column 1.
    EXPECT_EQ(layout.Column(1).width, widened);  // Author: the first shown column
    // There is no window whose closing would close this document, so the test does it.
    reopened->OnCloseDocument();
}

TEST_F(MainWindowTest, ClosingOneOfTwoDatabaseWindowsLeavesDefaultToMaximizedAlone) {
    const CString other = dir.File("other.bdt");
    rectest::MakeDatabase(other, 5, 11);
    DBQuickSearchFrame* first = OpenWindow(path);
    DBQuickSearchFrame* second = OpenWindow(other);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    second->showMaximized();
    Settle();
    second->close();
    Settle();
    // Passes only if the value is missing: storing either 0 or 1 while another database window is
    // still open would fail. The closed window was maximized, so a wrongly stored value would have
    // had something to record.
    EXPECT_FALSE(QtProfileStore().GetInt("Application Options", "Default to Maximized").has_value());
    EXPECT_EQ(app->GetDocManager()->GetOpenDocumentCount(), 1);
    EXPECT_EQ(first->GetListView()->GetGrid().GetListCount(), kRecords);
}

// The opposite direction from closing the window: here the document goes first and has to take its
// window with it.
TEST_F(MainWindowTest, ClosingTheDatabaseClosesItsWindow) {
    DBQuickSearchFrame* frame = OpenWindow(path);
    ASSERT_NE(frame, nullptr);
    QPointer<DBQuickSearchFrame> guarded(frame);
    app->CloseAllDocuments(FALSE);
    EXPECT_EQ(app->GetDocManager()->GetOpenDocumentCount(), 0);
    // The document count is checked before this and the window after it, so the window may be
    // destroyed later than its document.
    Settle();
    EXPECT_TRUE(guarded.isNull());
    EXPECT_TRUE(Frame().MdiArea().subWindowList().isEmpty());
}

}  // namespace

namespace {

TEST_F(MainWindowTest, TheListsOwnKeysWorkInItsWindow) {
    DBQuickSearchFrame* frame = OpenWindow(path);
    ASSERT_NE(frame, nullptr);
    Frame().MdiArea().setActiveSubWindow(frame);
    const struct {
        UINT id;
        QKeySequence keys;
    } table[] = {
        {cmd::ID_RECORD_DELETE, QKeySequence(Qt::CTRL | Qt::Key_D)},
        {cmd::ID_RECORD_UNMARK, QKeySequence(Qt::CTRL | Qt::Key_K)},
        {cmd::ID_RECORD_OPEN_URL, QKeySequence(Qt::CTRL | Qt::Key_L)},
        {cmd::ID_RECORD_MARK, QKeySequence(Qt::CTRL | Qt::Key_M)},
        {cmd::ID_RECORD_FIND, QKeySequence(Qt::CTRL | Qt::Key_R)},
        {cmd::ID_VIEW_PREVIEW_PANE, QKeySequence(Qt::CTRL | Qt::Key_T)},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.id);
        QAction* action = Frame().Router().FindAction(row.id);
        ASSERT_NE(action, nullptr);
        EXPECT_TRUE(action->shortcuts().contains(row.keys));
        // Having the right keys is not enough: Qt matches a shortcut through the widgets that hold
        // its action, so the action must also be among the frame's own.
        EXPECT_TRUE(frame->actions().contains(action));
    }
    // Ctrl+M marks the highlighted record (row 0 after opening), Ctrl+K
    // takes the mark off again.
    const DBRecordSet& marked = frame->GetDBDocument()->GetDatabase().GetMarkedRecords();
    QWidget* grid = frame->GetListWindow()->GetView();
    grid->setFocus();
    // QTest offers a key to the shortcuts before the widget gets it, so this goes through the
    // action checked above and on to the marked set.
    QTest::keyClick(grid, Qt::Key_M, Qt::ControlModifier);
    EXPECT_EQ(marked.GetCount(), 1);
    QTest::keyClick(grid, Qt::Key_K, Qt::ControlModifier);
    EXPECT_EQ(marked.GetCount(), 0);
}

}  // namespace

namespace {

// Breaks one visible record beneath the list, then steps through paint and event loop by hand to
// show when the error message appears.
TEST_F(MainWindowTest, ARowThatCannotBeReadIsReportedOnceAfterThePaint) {
    DBQuickSearchFrame* frame = OpenWindow(path);
    ASSERT_NE(frame, nullptr);
    CRecordGridListBox& grid = frame->GetListView()->GetGrid();
    // The id has to be taken now, while the row is intact. Row 3 is near the top, so the repaint
    // will need it.
    const LONG id = grid.GetRow(3).recordId;
    ASSERT_GE(id, 0);
    // The record's image goes while its index entries stay: the row cannot
    // be filled when the list paints it again.
    ASSERT_TRUE(frame->GetDBDocument()->GetDatabase().GetRecordStore().DeleteObject(static_cast<DWORD>(id)));
    messages.clear();
    // A row keeps its texts once filled, so the grid is made to build its rows again. Otherwise
    // the repaint might not need the deleted record at all.
    grid.Resort();
    QWidget* viewport = frame->GetListWindow()->GetView()->viewport();
    // repaint draws before it returns and does not run the event loop, so the two checks below see
    // the moment between the paint and the message.
    viewport->repaint();
    // Nothing from inside the paint ...
    EXPECT_TRUE(messages.empty());
    EXPECT_TRUE(grid.HasPendingReport());
    // ... the message comes once the paint is over, and only once.
    QCoreApplication::processEvents();
    // The row is still unreadable in this second paint, so a grid that forgot it had reported the
    // error would add a second message here.
    viewport->repaint();
    QCoreApplication::processEvents();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].startsWith(QStringLiteral("An error occurred while accessing or updating this database.")));
    // The row stays in the list with empty texts; a failed read neither removes it nor leaves old
    // text behind.
    EXPECT_TRUE(grid.GetRow(3).texts[0].empty());
}

}  // namespace

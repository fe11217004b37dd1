// The frame around a database window as a user meets it: the title follows
// the document, File > Close, the Database menu with its keys, and the
// commands that wait for a record editor window.

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include "framework/ui/file_document_dialogs.h"
#include "framework/ui/main_frame.h"
#include "platform/ui/command_routing.h"
#include "records/db_record_template.h"
#include "resources/commands.h"
#include "records/ui/search_frame.h"
#include "tests/records/ui/record_window_fixture.h"

namespace {

using rectest::RecordWindowTest;

constexpr long kRecords = 30;


// The texts of the items of a menu as the user sees them, after it opened.
QStringList OpenedItems(QMenu* menu) {
    // The menu is never popped up, so the signal that Qt sends before showing it is emitted by
    // hand. Menus that fill or refresh themselves on opening do so here, before their texts are
    // read.
    emit menu->aboutToShow();
    QStringList texts;
    for (QAction* action : menu->actions())
        if (action->isVisible() && !action->isSeparator()) texts << action->text();
    return texts;
}

// Works on one open database, papers.bdt. Some tests close its window, which destroys the frame;
// from then on the frame member dangles, and they check a QPointer or assign a new window to it.
class DatabaseWindowTest : public RecordWindowTest {
protected:
    void SetUp() override {
        RecordWindowTest::SetUp();
        // Without this test a skip in the base would not stop the rest of this function from
        // running.
        if (IsSkipped()) return;
        frame = StartWithDatabase("papers.bdt", kRecords, path);
        ASSERT_NE(frame, nullptr);
        Settle();
    }

    QMenu* Menu(const char* title) { return Frame().FindMenuBarMenu(QString::fromUtf8(title)); }
    // The menu item of id in the menu bar's menu title, updated as when the
    // menu opens.
    QAction* Item(const char* title, UINT id) {
        QAction* action = rectest::FindMenuItem(Menu(title), id);
        // The action is shared with the menu and keeps its last state, so it is brought up to date
        // before a test reads isEnabled() or triggers it.
        if (action != nullptr) Frame().Router().UpdateCommand(id);
        return action;
    }
    DBDatabase& Database() { return frame->GetDBDocument()->GetDatabase(); }
    QWidget* Grid() { return frame->GetListWindow()->GetView(); }
    // Adds to the marked set without emptying it. A case that needs an exact number of marks must
    // remove the old ones first.
    void Mark(std::initializer_list<int> ids) {
        for (int id : ids) Database().GetMarkedRecords().Add(id);
    }

    CString path;
    DBQuickSearchFrame* frame = nullptr;
};

// ---- the title -------------------------------------------------------------------------

TEST_F(DatabaseWindowTest, TheTitleFollowsSaveAsAndRenameInTheWindowAndTheWindowMenu) {
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("papers"));
    const QString copy = QString::fromStdString(dir.File("copy.bdt"));
    // The hook runs in place of the file dialog's modal loop: it picks the target and reports that
    // the user accepted.
    app->FilePrompts().TEST_exec = [&](QFileDialog& dialog) {
        dialog.selectFile(copy);
        return int(QDialog::Accepted);
    };
    QAction* saveAs = Item("&File", cmd::ID_FILE_SAVE_AS);
    ASSERT_NE(saveAs, nullptr);
    ASSERT_TRUE(saveAs->isEnabled());
    saveAs->trigger();
    Settle();
    // Stops here if the document did not move to the copy, since the titles below follow from its
    // path.
    ASSERT_EQ(frame->GetDBDocument()->GetPathName(), copy.toStdString());
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("copy"));
    EXPECT_TRUE(OpenedItems(Menu("&Window")).contains(QStringLiteral("&1 copy")));

    app->DocumentPrompts().TEST_execRename = [](CRenameFileDialog& dialog) {
        // The name is typed without an extension; the file check at the end shows that .bdt is
        // kept.
        dialog.NewNameEdit().setText(QStringLiteral("renamed"));
        dialog.accept();
        return dialog.result();
    };
    QAction* rename = Item("&File", cmd::ID_FILE_RENAME);
    ASSERT_NE(rename, nullptr);
    rename->trigger();
    Settle();
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("renamed"));
    EXPECT_TRUE(OpenedItems(Menu("&Window")).contains(QStringLiteral("&1 renamed")));
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(dir.File("renamed.bdt"))));
}

TEST_F(DatabaseWindowTest, AReadOnlyDatabaseKeepsItsMarkThroughARename) {
    const CString other = dir.File("other.bdt");
    rectest::MakeDatabase(other, 3, 5);
    DBQuickSearchFrame* ro = OpenWindow(other, kOpenReadOnly);
    ASSERT_NE(ro, nullptr);
    // The rename goes to the active window's document, so the read-only database has to be in
    // front or papers.bdt would be renamed.
    Frame().MdiArea().setActiveSubWindow(ro);
    Settle();
    EXPECT_EQ(ro->windowTitle(), QStringLiteral("other (Read-Only)"));
    app->DocumentPrompts().TEST_execRename = [](CRenameFileDialog& dialog) {
        dialog.NewNameEdit().setText(QStringLiteral("moved"));
        dialog.accept();
        return dialog.result();
    };
    Frame().Router().OnCommand(cmd::ID_FILE_RENAME);
    Settle();
    // The mark is no part of the name that was typed, so it must be added again when the title is
    // made from the new name.
    EXPECT_EQ(ro->windowTitle(), QStringLiteral("moved (Read-Only)"));
    // The other database's window keeps its own name.
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("papers"));
}

// ---- File > Close ----------------------------------------------------------------------

TEST_F(DatabaseWindowTest, CloseFromTheFileMenuClosesTheDatabaseAndWritesItsColumnWidths) {
    CGridListWindow* window = frame->GetListWindow();
    const int first = window->GetColumnWidth(0);
    window->GetView()->horizontalHeader()->resizeSection(0, first + 50);
    Settle();
    // The width is read back from the grid instead of taking first + 50 for granted. This same
    // figure is later compared with the stored layout.
    const int widened = window->GetColumnWidth(0);
    ASSERT_GT(widened, first);

    QAction* close = Item("&File", cmd::ID_FILE_CLOSE);
    ASSERT_NE(close, nullptr);
    ASSERT_TRUE(close->isEnabled());
    // close destroys the frame, and the QPointer then turns null by itself, while the plain member
    // would keep the old address.
    QPointer<DBQuickSearchFrame> guarded(frame);
    close->trigger();
    Settle();
    EXPECT_EQ(app->GetDocManager()->GetOpenDocumentCount(), 0);
    EXPECT_TRUE(guarded.isNull());
    // With no document left there is nothing to close, and the item must be disabled once it is
    // updated again.
    Frame().Router().UpdateCommand(cmd::ID_FILE_CLOSE);
    EXPECT_FALSE(Frame().Router().FindAction(cmd::ID_FILE_CLOSE)->isEnabled());

    // Opened without a window, so no live grid can supply the widths and the layout has to come
    // from what was stored.
    auto* reopened = dynamic_cast<DBDocument*>(app->OpenDatabase(path, kOpenNoWindow));
    ASSERT_NE(reopened, nullptr);
    DBColumnLayout layout;
    ASSERT_TRUE(reopened->GetRecordListLayout(layout));
    EXPECT_EQ(layout.Column(1).width, widened);  // Author, the first shown column
    // This document has no window whose closing would end it, so the test closes it itself.
    reopened->OnCloseDocument();
}

// ---- the Database menu -----------------------------------------------------------------

TEST_F(DatabaseWindowTest, TheDatabaseMenuShowsOnlyWhileADatabaseWindowIsActive) {
    // The pointer is kept to compare it with the menu found after a window has been closed and
    // another opened.
    QMenu* menu = Menu("&Database");
    ASSERT_NE(menu, nullptr);
    // Between View and Tools.
    const QList<QAction*> bar = Frame().menuBar()->actions();
    // Positions are taken from the whole action list, hidden entries included; this does no harm
    // because only their order is compared.
    const auto at = [&](const char* title) {
        for (qsizetype i = 0; i < bar.size(); ++i)
            if (bar[i]->isVisible() && bar[i]->text() == QString::fromUtf8(title)) return i;
        return qsizetype(-1);
    };
    EXPECT_LT(at("&View"), at("&Database"));
    EXPECT_LT(at("&Database"), at("&Tools"));
    // The items with their texts, the keys they show and the keys that work.
    const struct {
        UINT id;
        // What follows the tab is display text only. The working shortcut is set apart from it,
        // which is why key is checked separately.
        const char* text;
        QKeySequence key;
    } items[] = {
        {cmd::ID_DB_NEW_RECORD, "&New Record\tF9", QKeySequence(Qt::Key_F9)},
        {cmd::ID_DB_CLEAR_MARKED, "&Clear Marked Set\tCtrl+Shift+K", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_K)},
        {cmd::ID_DB_EXCHANGE_MARKED, "&Exchange Marked Set", {}},
        {cmd::ID_DB_COPY_MARKED, "&Copy Marked Records...", {}},
        {cmd::ID_DB_DELETE_MARKED, "Delete Mar&ked Records", {}},
        {cmd::ID_DB_SEARCH, "&Search...\tCtrl+F", QKeySequence(Qt::CTRL | Qt::Key_F)},
        {cmd::ID_RECORD_MARK, "&Mark Highlighted Records\tCtrl+M", QKeySequence(Qt::CTRL | Qt::Key_M)},
        {cmd::ID_RECORD_UNMARK, "&Unmark Highlighted Records\tCtrl+K", QKeySequence(Qt::CTRL | Qt::Key_K)},
        {cmd::ID_RECORD_SORT_FIRST + 1, "&Author/Title/Date", {}},
        {cmd::ID_RECORD_SORT_DESCENDING, "D&escending", {}},
    };
    for (const auto& item : items) {
        SCOPED_TRACE(item.text);
        QAction* action = rectest::FindMenuItem(menu, item.id);
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->text(), QString::fromUtf8(item.text));
        if (!item.key.isEmpty()) {
            EXPECT_TRUE(action->shortcuts().contains(item.key));
            // A shortcut fires only through a widget that holds the action, so it is not enough
            // for the action to know its key: the database window must carry it too.
            EXPECT_TRUE(frame->actions().contains(action));
        }
    }
    QAction* sort = nullptr;
    // The sort entry is recognised by having a menu of its own, not by a command id. If several
    // entries had one, the last would be taken.
    for (QAction* action : menu->actions())
        if (action->menu() != nullptr) sort = action;
    ASSERT_NE(sort, nullptr);
    EXPECT_EQ(sort->text(), QStringLiteral("S&ort"));

    // Gone with the last database window, back with the next.
    QPointer<DBQuickSearchFrame> guarded(frame);
    frame->close();
    Settle();
    // The window must be destroyed and not merely hidden before the menu is looked for. The frame
    // member is invalid from here until OpenWindow assigns it again.
    ASSERT_TRUE(guarded.isNull());
    EXPECT_EQ(Menu("&Database"), nullptr);
    frame = OpenWindow(path);
    ASSERT_NE(frame, nullptr);
    Frame().MdiArea().setActiveSubWindow(frame);
    Settle();
    // The very same menu object is expected back, so the menu is taken out of the bar and put in
    // again, not built anew.
    EXPECT_EQ(Menu("&Database"), menu);
}

TEST_F(DatabaseWindowTest, EachBuiltCommandIsReachableByMenuAndKey) {
    // New Record opens a record editor: an editor kind that only notes the
    // new records asked for stands in for it.
    std::vector<LONG> editorsAsked;
    app->Frames().RegisterFrameKind(DBRecordTemplate::kRecordEditorResource,
                                    [&](CDocTemplate&, CDocument& doc) -> SECMDIChildWndX* {
                                        // Only records are noted, by their id. A record that has
                                        // not been stored yet has the id -1, which is what New
                                        // Record has to ask for.
                                        if (auto* record = dynamic_cast<DBRecord*>(&doc))
                                            editorsAsked.push_back(record->GetRecordID());
                                        // No window is made; the case only needs to know that an
                                        // editor was asked for.
                                        return nullptr;
                                    });
    const long all = Database().GetAllRecords().GetCount();
    const struct {
        const char* name;
        UINT id;
        QKeySequence key;  // none: menu only
        // Runs again before every pass. A case with a key is run twice, so this has to set up the
        // starting state each time, whatever the pass before it left behind.
        std::function<void()> before;
        std::function<void()> check;  // where the command's core test starts
    } cases[] = {
        {"New Record", cmd::ID_DB_NEW_RECORD, QKeySequence(Qt::Key_F9), [&] { editorsAsked.clear(); },
         [&] { EXPECT_EQ(editorsAsked, std::vector<LONG>{-1}); }},
        {"Clear Marked Set", cmd::ID_DB_CLEAR_MARKED, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_K),
         [&] { Mark({1, 2, 3}); }, [&] { EXPECT_EQ(Database().GetMarkedRecords().GetCount(), 0); }},
        {"Exchange Marked Set", cmd::ID_DB_EXCHANGE_MARKED, {},
         [&] {
             // Marks left by earlier cases would change the count after the exchange, so the set
             // is emptied before record 4 is added.
             Database().GetMarkedRecords().RemoveAll();
             Mark({4});
         },
         [&] {
             // The exchange swaps marked and unmarked records: with one marked beforehand, all but
             // that one are marked afterwards, and record 4 is out.
             EXPECT_EQ(Database().GetMarkedRecords().GetCount(), all - 1);
             EXPECT_FALSE(Database().GetMarkedRecords().Contains(4));
             Database().GetMarkedRecords().RemoveAll();
         }},
        {"Copy Marked Records", cmd::ID_DB_COPY_MARKED, {},
         [&] {
             Mark({5});
             // Set to zero so that the 1 expected below counts this command's prompt alone.
             openPrompts = 0;
         },
         [&] { EXPECT_EQ(openPrompts, 1); }},  // the target database is asked for
        {"Delete Marked Records", cmd::ID_DB_DELETE_MARKED, {},
         [&] {
             // The question names the number of marks, so the set must hold exactly records 6 and
             // 7 for the text to say 2.
             Database().GetMarkedRecords().RemoveAll();
             Mark({6, 7});
             messages.clear();
         },
         [&] {
             // Leaves the lambda before front() is called on an empty list, which would be
             // undefined.
             ASSERT_FALSE(messages.empty());
             EXPECT_EQ(messages.front(), QStringLiteral("Are you sure you want to delete 2 marked records?"));
         }},
    };
    for (const auto& c : cases) {
        // The menu pass comes first and the key pass second; commands without a key get the menu
        // pass only.
        for (bool byKey : {false, true}) {
            if (byKey && c.key.isEmpty()) continue;
            SCOPED_TRACE(testing::Message() << c.name << (byKey ? " by key" : " by menu"));
            c.before();
            Settle();
            // Looked up and updated after before() has run, since whether a command is enabled can
            // depend on the marks just set.
            QAction* item = Item("&Database", c.id);
            ASSERT_NE(item, nullptr);
            ASSERT_TRUE(item->isEnabled());
            if (byKey) {
                // The key is sent to the list, where the focus is when a user works in the window,
                // and has to find its way to the command from there.
                Grid()->setFocus();
                // keyClick wants the key and its modifiers apart, so the first combination of the
                // sequence is split: Ctrl+Shift+K becomes K plus the two modifiers.
                const QKeyCombination combo = c.key[0];
                QTest::keyClick(Grid(), combo.key(), combo.keyboardModifiers());
            } else {
                item->trigger();
            }
            Settle();
            c.check();
        }
    }
    // Search: shown, enabled, and its key opens the search window.
    QAction* search = Item("&Database", cmd::ID_DB_SEARCH);
    ASSERT_NE(search, nullptr);
    EXPECT_TRUE(search->isEnabled());
    Grid()->setFocus();
    QTest::keyClick(Grid(), Qt::Key_F, Qt::ControlModifier);
    Settle();
    EXPECT_NE(dynamic_cast<DBSearchFrame*>(Frame().MdiArea().activeSubWindow()), nullptr);
}

// ---- commands that open a record editor ------------------------------------------------

// The program registers the record editor's windows: New Record and Edit
// Record are on, Enter opens the highlighted record in an editor and F9 a
// new record, without a message.
TEST_F(DatabaseWindowTest, NewRecordAndEditRecordOpenRecordEditorWindows) {
    Grid()->setFocus();
    // Home puts the highlight on a row. Edit Record and Enter need a highlighted record to act on,
    // and the check below makes sure there is one.
    QTest::keyClick(Grid(), Qt::Key_Home);
    Settle();
    ASSERT_GT(frame->GetListView()->GetGrid().GetSelectedCount(), 0);
    for (UINT id : {UINT(cmd::ID_DB_NEW_RECORD), UINT(cmd::ID_RECORD_EDIT)}) {
        QAction* item = Item("&Database", id);
        ASSERT_NE(item, nullptr) << id;
        EXPECT_TRUE(item->isEnabled()) << id;
    }
    // Emptied once for both keys, so the check after F9 covers messages from Enter as well.
    messages.clear();
    QTest::keyClick(Grid(), Qt::Key_Return);
    Settle();
    ASSERT_EQ(frame->GetDBDocument()->GetOpenRecords().size(), 1u);
    // Any id but -1 means that Enter opened a stored record and not a new one.
    EXPECT_NE(frame->GetDBDocument()->GetOpenRecords()[0]->GetRecordID(), -1);
    // The list is activated and focused again so that F9 is pressed there and not in the editor
    // just opened.
    Frame().MdiArea().setActiveSubWindow(frame);
    Grid()->setFocus();
    QTest::keyClick(Grid(), Qt::Key_F9);
    Settle();
    EXPECT_TRUE(messages.empty());
    // The first editor stays open and the new record is added behind it, so it is found at index
    // 1.
    ASSERT_EQ(frame->GetDBDocument()->GetOpenRecords().size(), 2u);
    EXPECT_EQ(frame->GetDBDocument()->GetOpenRecords()[1]->GetRecordID(), -1);
}

}  // namespace

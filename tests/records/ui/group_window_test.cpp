// Group windows and the main window's Groups mode as a user meets them:
// the Groups menu's commands for the group shown, by menu and by key;
// deleting a group with several windows open on it; a rename reordering
// every View Group combo.

#include <QAction>
#include <QDir>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include "framework/term_grid_list_box.h"
#include "framework/ui/main_frame.h"
#include "platform/ui/command_routing.h"
#include "records/db_hints.h"
#include "records/group_names.h"
#include "records/group_view.h"
#include "records/ui/group_frame.h"
#include "resources/commands.h"
#include "tests/records/ui/record_window_fixture.h"

namespace {

using rectest::RecordWindowTest;

// Drives the main window and its group windows on a database of 30 records. Groups are made
// straight in the database and announced to the views; windows are then opened on them, and
// commands go through the Groups menu or the keyboard to the active window. After each action the
// tests call Settle before they look at lists, combos and windows. Record sets are compared as
// vectors of ids, gathered by walking GetNext from -1 until it returns a negative id.
std::vector<int> Members(const DBRecordSet& set) {
    std::vector<int> ids;
    for (int id = set.GetNext(-1); id >= 0; id = set.GetNext(id)) ids.push_back(id);
    return ids;
}

// Adds to the record window fixture a main window on groups.bdt and helpers that make groups, open
// windows on them and read what they show. The message box hook answers questions at once, so no
// test waits for a user.
class GroupWindowTest : public RecordWindowTest {
protected:
    void SetUp() override {
        RecordWindowTest::SetUp();
        // A skip in the base SetUp only returns from that function, so without this check the code
        // below would run on a fixture that was not set up.
        if (IsSkipped()) return;
        main = StartWithDatabase("groups.bdt", 30, path);
        ASSERT_NE(main, nullptr);
        // Yes to every question (Delete asks 4101); the texts are kept.
        app->Services().MessageBox().TEST_exec = [this](QMessageBox& box) -> QAbstractButton* {
            messages.push_back(box.text());
            if (QAbstractButton* yes = box.button(QMessageBox::Yes)) return yes;
            // A box without a Yes button gets its first button, and one without buttons gets null.
            return box.buttons().isEmpty() ? nullptr : box.buttons().front();
        };
        Settle();
    }

    DBDocument& Doc() { return *main->GetDBDocument(); }
    DBDatabase& Database() { return Doc().GetDatabase(); }
    // The members go in before the group is saved, and the views are told last, so they meet a
    // complete group. An empty list of ids gives an empty group.
    DBRecordSet* MakeGroup(const CString& name, std::initializer_list<int> ids) {
        DBRecordSet* group = Database().AddGroup(name);
        for (int id : ids) group->Add(id);
        Database().SaveGroup(group);
        Doc().UpdateAllViews(nullptr, kHintGroupAdded);
        return group;
    }
    // A new group window on group, made the active window.
    DBGroupFrame* OpenGroupWindow(DBRecordSet* group) {
        // Other group windows may already be open, even on the same group, so the new one is
        // recognised by not being in this earlier list.
        const QList<QMdiSubWindow*> before = Frame().MdiArea().subWindowList();
        Doc().OpenGroupWindow(group);
        Settle();
        for (QMdiSubWindow* sub : Frame().MdiArea().subWindowList())
            if (auto* f = dynamic_cast<DBGroupFrame*>(sub); f != nullptr && !before.contains(sub)) {
                Frame().MdiArea().setActiveSubWindow(f);
                Settle();
                return f;
            }
        // ASSERT cannot be used in a function that returns a value; the failure is recorded here
        // and callers stop on the null.
        ADD_FAILURE() << "no group window opened";
        return nullptr;
    }
    // The main window is also an MDI child, but the cast filters it out, so only group windows are
    // counted.
    std::vector<DBGroupFrame*> GroupFrames() {
        std::vector<DBGroupFrame*> frames;
        for (QMdiSubWindow* sub : Frame().MdiArea().subWindowList())
            if (auto* f = dynamic_cast<DBGroupFrame*>(sub)) frames.push_back(f);
        return frames;
    }
    static QStringList ComboItems(DBGroupFrame& frame) {
        QStringList items;
        QComboBox* combo = frame.GetGroupCombo();
        // A frame without a combo gives an empty list instead of a crash.
        for (int i = 0; combo != nullptr && i < combo->count(); ++i) items << combo->itemText(i);
        return items;
    }
    DBQuickSearchView& Quick() { return *main->GetQuickSearchView(); }
    // Null whenever the main window's list is not a group view, as in All Records mode.
    DBGroupView* MainGroupView() { return dynamic_cast<DBGroupView*>(main->GetListView()); }
    // Rows count from 0 in the order of the group names, so a rename or a delete can change which
    // group a row stands for.
    void ChooseTerm(long row) {
        Quick().GetTermList().GetKit()->SetCurrentRow(row);
        Settle();
    }
    static std::vector<int> Listed(DBRecordListView& view) { return Members(view.GetGrid().GetListedSet()); }
    QAction* GroupsItem(UINT id) {
        QAction* action = rectest::FindMenuItem(Frame().FindMenuBarMenu(QStringLiteral("&Groups")), id);
        // The command's state is brought up to date before the action is returned, so isEnabled
        // speaks for the window active now. A missing item gives null.
        if (action != nullptr) Frame().Router().UpdateCommand(id);
        return action;
    }
    // Home moves to the first listed record, which gives Remove Record(s) a record to work on.
    static void HighlightFirst(DBGroupFrame& frame) {
        QWidget* grid = frame.GetListWindow()->GetView();
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_Home);
        Settle();
    }

    CString path;
    DBQuickSearchFrame* main = nullptr;
};

TEST_F(GroupWindowTest, GroupsModeShowsTheChosenGroupInTheMainWindow) {
    DBRecordSet* alpha = MakeGroup("Alpha", {1, 2, 3});
    DBRecordSet* beta = MakeGroup("Beta", {4});
    // Mode 2 is Groups and mode 0 is All Records. No group has been chosen yet, so the first one,
    // Alpha, is shown.
    main->OnModeChosen(2);
    Settle();
    EXPECT_EQ(Quick().GetMode(), 2);
    EXPECT_EQ(main->GetModeCombo()->currentIndex(), 2);
    EXPECT_TRUE(main->GetQuickSearchBar()->isVisible());
    ASSERT_NE(MainGroupView(), nullptr);
    EXPECT_EQ(MainGroupView()->GetGroup(), alpha);
    EXPECT_EQ(Listed(*MainGroupView()), (std::vector<int>{1, 2, 3}));
    ChooseTerm(1);
    EXPECT_EQ(MainGroupView()->GetGroup(), beta);
    EXPECT_EQ(Listed(*MainGroupView()), (std::vector<int>{4}));
    // The status pane counts the group's records.
    EXPECT_EQ(PaneText(*main, 33138), QStringLiteral("1 Records in List"));

    // The group window of Beta is a window of its own, not the main window.
    DBGroupFrame* window = OpenGroupWindow(beta);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->GetGroupView()->GetGroup(), beta);
    EXPECT_EQ(GroupFrames().size(), 1u);

    // Switching to All Records and back to Groups twice ends where it began.
    for (int pass = 0; pass < 2; ++pass) {
        main->OnModeChosen(0);
        Settle();
        // Leaving Groups mode takes the group view away, so a pointer to it must be fetched again
        // after every change of mode.
        EXPECT_EQ(MainGroupView(), nullptr);
        EXPECT_FALSE(main->GetQuickSearchBar()->isVisible());
        main->OnModeChosen(2);
        Settle();
        ASSERT_NE(MainGroupView(), nullptr);
        // Beta was chosen before the loop, yet coming back shows Alpha: the choice is not kept
        // across modes.
        EXPECT_EQ(MainGroupView()->GetGroup(), alpha);
    }
    const QString folder = apptest::BuildFolder() + QStringLiteral("/screenshots");
    QDir().mkpath(folder);
    EXPECT_TRUE(main->grab().save(folder + QStringLiteral("/groups_mode.png")));
}

// Two windows end up on Alpha, one of them opened on Beta and switched, and a third shows Gamma.
// Deleting Alpha must close the first two whatever they were opened on, and spare the third and
// the main window.
TEST_F(GroupWindowTest, DeleteClosesOnlyTheGroupsWindowsAndTheMainWindowShowsTheGroupNowCurrent) {
    DBRecordSet* alpha = MakeGroup("Alpha", {1, 2, 3});
    DBRecordSet* beta = MakeGroup("Beta", {4});
    DBRecordSet* gamma = MakeGroup("Gamma", {5, 6});
    main->OnModeChosen(2);
    Settle();
    ASSERT_EQ(MainGroupView()->GetGroup(), alpha);

    DBGroupFrame* first = OpenGroupWindow(alpha);
    DBGroupFrame* second = OpenGroupWindow(beta);
    DBGroupFrame* other = OpenGroupWindow(gamma);
    ASSERT_TRUE(first != nullptr && second != nullptr && other != nullptr);
    // The second window turns to Alpha by its combo.
    second->OnGroupChosen(QStringLiteral("alpha"));
    Settle();
    // The name was given in lower case, so the lookup ignores case.
    ASSERT_EQ(second->GetGroupView()->GetGroup(), alpha);

    // Rename Gamma in its window: every combo reorders.
    const CGroupRenameDlg::Prompt previous =
        CGroupRenameDlg::SetPrompt([](CGroupRenameDlg& d) { return d.OnOK("Aardvark"); });
    // Menu commands act on the active window, so Gamma's window has to be in front before Rename
    // is triggered.
    Frame().MdiArea().setActiveSubWindow(other);
    Settle();
    QAction* rename = GroupsItem(cmd::ID_GROUP_RENAME);
    ASSERT_NE(rename, nullptr);
    ASSERT_TRUE(rename->isEnabled());
    rename->trigger();
    Settle();
    // The prompt is static and would go on answering "Aardvark" to later renames, so the former
    // one is put back at once.
    CGroupRenameDlg::SetPrompt(previous);
    // Gamma moves from last place to first. The combos must reorder and still show their own
    // group: Alpha goes from index 0 to 1 and stays selected in the first window.
    for (DBGroupFrame* f : {first, second, other})
        EXPECT_EQ(ComboItems(*f), (QStringList{"Aardvark", "Alpha", "Beta"}));
    EXPECT_EQ(other->GetGroupCombo()->currentText(), QStringLiteral("Aardvark"));
    EXPECT_EQ(first->GetGroupCombo()->currentText(), QStringLiteral("Alpha"));

    // The main window goes back onto Alpha (now row 1).
    ChooseTerm(1);
    ASSERT_EQ(MainGroupView()->GetGroup(), alpha);

    // Delete Alpha from the first window.
    Frame().MdiArea().setActiveSubWindow(first);
    Settle();
    QAction* remove = GroupsItem(cmd::ID_GROUP_DELETE);
    ASSERT_NE(remove, nullptr);
    ASSERT_TRUE(remove->isEnabled());
    // Clears earlier texts so that the count below covers only the delete question.
    messages.clear();
    // A QPointer turns null when its object is destroyed; the raw pointers would dangle and could
    // not be tested after the delete.
    QPointer<DBGroupFrame> firstAlive(first), secondAlive(second), otherAlive(other);
    QPointer<DBQuickSearchFrame> mainAlive(main);
    remove->trigger();
    Settle();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages.front(), QStringLiteral("Are you sure you want to delete the group 'Alpha'?"));
    EXPECT_EQ(Database().FindGroup("Alpha"), nullptr);
    EXPECT_TRUE(firstAlive.isNull());
    EXPECT_TRUE(secondAlive.isNull());
    // The checks below use both frames, so the test has to stop here if either is gone.
    ASSERT_FALSE(otherAlive.isNull());
    ASSERT_FALSE(mainAlive.isNull());
    EXPECT_EQ(ComboItems(*other), (QStringList{"Aardvark", "Beta"}));
    // The main window stays in Groups mode on the group now current: row 1
    // is Beta.
    EXPECT_EQ(Quick().GetMode(), 2);
    ASSERT_NE(MainGroupView(), nullptr);
    EXPECT_EQ(MainGroupView()->GetGroup(), beta);
    EXPECT_EQ(Listed(*MainGroupView()), (std::vector<int>{4}));
    // Of Aardvark, Alpha and Beta, two rows remain.
    EXPECT_EQ(Quick().GetTermList().GetKit()->GetRowCount(), 2);
}

// Runs the same three commands twice on a group of records 1, 2 and 3, first by triggering the
// menu item and then by key, and checks the same effects in both rounds.
TEST_F(GroupWindowTest, TheGroupCommandsRunByMenuAndByKey) {
    DBRecordSet* group = MakeGroup("Reading", {1, 2, 3});
    MakeGroup("Spare", {});
    DBGroupFrame* window = OpenGroupWindow(group);
    ASSERT_NE(window, nullptr);
    // The order matters: Delete takes away the group and its window, so it has to come last in a
    // round.
    const struct {
        const char* name;
        UINT id;
        QKeySequence key;
    } commands[] = {
        {"Remove Record(s)", cmd::ID_GROUP_REMOVE_RECORDS, QKeySequence(Qt::CTRL | Qt::Key_Delete)},
        {"Rename", cmd::ID_GROUP_RENAME, QKeySequence(Qt::Key_F2)},
        {"Delete", cmd::ID_GROUP_DELETE, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Delete)},
    };
    // The menu texts as the user reads them.
    EXPECT_EQ(GroupsItem(cmd::ID_GROUP_REMOVE_RECORDS)->text(), QStringLiteral("&Remove Record(s)\tCtrl+Del"));
    EXPECT_EQ(GroupsItem(cmd::ID_GROUP_RENAME)->text(), QStringLiteral("Rena&me...\tF2"));
    EXPECT_EQ(GroupsItem(cmd::ID_GROUP_DELETE)->text(), QStringLiteral("&Delete\tCtrl+Shift+Del"));

    // The counter gives every rename a new name, "Reading 1" by menu and "Reading 2" by key, and
    // shows how often the prompt was called.
    int renames = 0;
    const CGroupRenameDlg::Prompt previous = CGroupRenameDlg::SetPrompt([&renames](CGroupRenameDlg& d) {
        return d.OnOK(CString("Reading ") + std::to_string(++renames));
    });
    for (bool byKey : {false, true}) {
        SCOPED_TRACE(byKey ? "by key" : "by menu");
        if (byKey) {
            // Delete went by menu: a new group window for the key round.
            group = MakeGroup("Reading", {1, 2, 3});
            window = OpenGroupWindow(group);
            ASSERT_NE(window, nullptr);
        }
        // Made anew in each round, because the second round has a different window.
        QPointer<DBGroupFrame> alive(window);
        for (const auto& c : commands) {
            SCOPED_TRACE(c.name);
            ASSERT_FALSE(alive.isNull());
            Frame().MdiArea().setActiveSubWindow(window);
            HighlightFirst(*window);
            // The checks below compare with these values, so they are taken before the command
            // runs. After Delete the group is no longer read.
            const int groupsBefore = Database().GetGroupCount();
            const int membersBefore = group->GetCount();
            const int renamesBefore = renames;
            // Looked up after the highlight is set, so the enabled state takes the current record
            // into account.
            QAction* item = GroupsItem(c.id);
            ASSERT_NE(item, nullptr);
            ASSERT_TRUE(item->isEnabled());
            messages.clear();
            if (byKey) {
                // Each sequence holds one combination, which is split into key and modifiers
                // because keyClick takes them apart. The key goes to the list, not to the menu.
                const QKeyCombination combo = c.key[0];
                QTest::keyClick(window->GetListWindow()->GetView(), combo.key(), combo.keyboardModifiers());
            } else {
                item->trigger();
            }
            Settle();
            switch (c.id) {
            case cmd::ID_GROUP_REMOVE_RECORDS:
                EXPECT_EQ(group->GetCount(), membersBefore - 1);
                // Home put the highlight on record 1, so that is the one to go, and the count
                // drops from 3 to 2.
                EXPECT_FALSE(group->Contains(1));
                break;
            case cmd::ID_GROUP_RENAME:
                EXPECT_EQ(renames, renamesBefore + 1);
                // The new name must reach both the group and the combo of the window that shows
                // it.
                EXPECT_EQ(group->GetName().GetText(), CString("Reading ") + std::to_string(renames));
                EXPECT_EQ(window->GetGroupCombo()->currentText().toStdString(), group->GetName().GetText());
                break;
            case cmd::ID_GROUP_DELETE:
                EXPECT_EQ(messages.size(), 1u);
                EXPECT_EQ(Database().GetGroupCount(), groupsBefore - 1);
                // The window has to be gone once Settle returns, although the command was given
                // from that window.
                EXPECT_TRUE(alive.isNull());
                break;
            default:
                break;
            }
        }
    }
    // The lambda refers to the local counter, so it must not stay installed after this test
    // returns.
    CGroupRenameDlg::SetPrompt(previous);
    // In the main window (All Records) the three are off.
    Frame().MdiArea().setActiveSubWindow(main);
    Settle();
    // The items are still in the menu when the main window is active, only disabled.
    for (const auto& c : commands) EXPECT_FALSE(GroupsItem(c.id)->isEnabled()) << c.name;
}

}  // namespace

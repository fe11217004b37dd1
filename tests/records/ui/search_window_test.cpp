// The search and duplicates windows in the whole program, offscreen.

#include <QDir>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTest>

#include "framework/ui/qt_text.h"
#include "records/dupe_view.h"
#include "records/search_view.h"
#include "records/ui/search_frame.h"
#include "resources/commands.h"
#include "storage/db/duplicate_index.h"
#include "storage/search/search_database.h"
#include "tests/records/ui/record_window_fixture.h"

namespace rectest {
namespace {

// Drives the search window and the duplicates window inside the running program: each test starts
// it, opens a generated database, sends a command and picks the resulting frame out of the MDI
// subwindows. Results are compared as vectors of record ids, read from a set by GetNext from -1
// until it returns a negative value, so the row order of a list plays no part. The expected ids
// come from calling the search or the duplicate index directly. Settle has to run after a command
// or key press whose effects may be posted.
std::vector<int> Ids(const DBRecordSet& set) {
    std::vector<int> ids;
    for (int id = set.GetNext(-1); id >= 0; id = set.GetNext(id)) ids.push_back(id);
    return ids;
}

// Collects every match instead of stopping at the first, so a test can check that a repeated
// command opened no second window. The cast drops windows of other kinds, the document comparison
// those of other databases.
template <class Frame>
std::vector<Frame*> FramesOf(QMdiArea& area, DBDocument* doc) {
    std::vector<Frame*> found;
    for (QMdiSubWindow* sub : area.subWindowList())
        if (auto* f = dynamic_cast<Frame*>(sub); f != nullptr && f->GetDBDocument() == doc) found.push_back(f);
    return found;
}


class SearchWindowTest : public RecordWindowTest {
protected:
    // Returns null when the database window or the search window is not there, so callers assert
    // on the result. It uses EXPECT, as gtest's ASSERT macros cannot stand in a function that
    // returns a value.
    DBSearchFrame* OpenSearch() {
        main = StartWithDatabase("search.bdt", 300, path);
        if (main == nullptr) return nullptr;
        doc = main->GetDBDocument();
        EXPECT_TRUE(Frame().Router().OnCommand(cmd::ID_DB_SEARCH));
        Settle();
        const auto frames = FramesOf<DBSearchFrame>(Frame().MdiArea(), doc);
        EXPECT_EQ(frames.size(), 1u);
        return frames.empty() ? nullptr : frames.front();
    }
    // Types text into the expression (Ctrl+Enter for "\n") and presses Enter.
    void Search(DBSearchFrame& search, const QString& text) {
        // Selecting everything first makes the typed text replace the former expression. An empty
        // text would type nothing and so leave the old expression in place.
        QPlainTextEdit& edit = search.GetForm()->ExpressionEdit();
        edit.setFocus();
        edit.selectAll();
        const QStringList lines = text.split('\n');
        for (int i = 0; i < lines.size(); ++i) {
            // The break goes between lines only: "date =\nnot empty" gives two lines and one
            // Ctrl+Enter.
            if (i > 0) QTest::keyClick(&edit, Qt::Key_Return, Qt::ControlModifier);
            QTest::keyClicks(&edit, lines[i]);
        }
        QTest::keyClick(&edit, Qt::Key_Return);
        Settle();
    }
    // Searches the whole database and intersects with scope afterwards, so the expected ids do not
    // depend on how the window restricts its own search. It needs doc, hence a successful
    // OpenSearch first.
    std::vector<int> Expected(const CString& text, const DBRecordSet& scope) {
        DBRecordSet all;
        EXPECT_TRUE(SearchDatabase(text, doc->GetDatabase(), doc->GetDatabase().GetAllRecords(), all));
        return Ids(all & scope);
    }
    std::vector<int> Listed(DBSearchFrame& search) { return Ids(search.GetListView()->GetGrid().GetListedSet()); }

    CString path;
    // Both are set by OpenSearch and stay null until then; the program owns what they point to.
    DBQuickSearchFrame* main = nullptr;
    DBDocument* doc = nullptr;
};

TEST_F(SearchWindowTest, OpensWithTheFormOverTheListAndIsActivatedAgain) {
    DBSearchFrame* search = OpenSearch();
    ASSERT_NE(search, nullptr);
    QSplitter* splitter = search->GetSplitter();
    ASSERT_NE(splitter, nullptr);
    ASSERT_EQ(splitter->count(), 2);
    EXPECT_EQ(splitter->widget(0), search->GetForm());
    EXPECT_EQ(splitter->widget(1), search->GetListWindow());
    EXPECT_EQ(splitter->sizes().at(0), DBSearchFrame::kFormHeight);
    EXPECT_EQ(splitter->orientation(), Qt::Vertical);
    // A newly opened window sends commands to the form; once a search has found records the list
    // is the target, which the next test checks.
    EXPECT_EQ(search->GetActiveTarget(), &search->GetForm()->View());
    EXPECT_EQ(search->GetListView()->GetGrid().GetListCount(), 0);
    // Without groups the combo has three fixed entries. Groups follow them, so the first group is
    // at index 3.
    EXPECT_EQ(search->GetForm()->LookInCombo().count(), 3);

    // Back in the main window, Search activates the open search window.
    Frame().MdiArea().setActiveSubWindow(main);
    Settle();
    EXPECT_TRUE(Frame().Router().OnCommand(cmd::ID_DB_SEARCH));
    Settle();
    EXPECT_EQ(FramesOf<DBSearchFrame>(Frame().MdiArea(), doc).size(), 1u);
    EXPECT_EQ(Frame().MdiArea().activeSubWindow(), search);

    // Search Duplicates likewise: one window, activated again.
    EXPECT_TRUE(Frame().Router().OnCommand(cmd::ID_DB_SEARCH_DUPLICATES));
    Settle();
    const auto dupes = FramesOf<DBDupeFrame>(Frame().MdiArea(), doc);
    ASSERT_EQ(dupes.size(), 1u);
    Frame().MdiArea().setActiveSubWindow(main);
    Settle();
    EXPECT_TRUE(Frame().Router().OnCommand(cmd::ID_DB_SEARCH_DUPLICATES));
    Settle();
    EXPECT_EQ(FramesOf<DBDupeFrame>(Frame().MdiArea(), doc).size(), 1u);
    EXPECT_EQ(Frame().MdiArea().activeSubWindow(), dupes.front());
}

TEST_F(SearchWindowTest, FindsTheRecordsOfEachLookIn) {
    DBSearchFrame* search = OpenSearch();
    ASSERT_NE(search, nullptr);
    DBDatabase& db = doc->GetDatabase();
    // A group of the first ten records, the next five marked.
    const std::vector<int> all = Ids(db.GetAllRecords());
    DBRecordSet* group = db.AddGroup("Ten");
    // The ids all[0] to all[9] go into the group and all[10] to all[14] are marked. The two sets
    // do not overlap, so a search in the wrong scope would list other records.
    for (int i = 0; i < 10; ++i) group->Add(all[static_cast<std::size_t>(i)]);
    db.SaveGroup(group);
    // The combo is filled again on this hint; the new entry is expected right after the call,
    // without Settle.
    doc->UpdateAllViews(nullptr, kHintGroupAdded);
    for (int i = 10; i < 15; ++i) db.GetMarkedRecords().Add(all[static_cast<std::size_t>(i)]);
    QComboBox& lookIn = search->GetForm()->LookInCombo();
    ASSERT_EQ(lookIn.count(), 4);
    EXPECT_EQ(lookIn.itemText(3), QStringLiteral("Ten"));

    // Every record has a date, so "date = NOT EMPTY" finds the whole scope.
    const CString any = "date = not empty";
    const DBRecordSet noResult;
    // The order matters: 3, the group, comes last, so its ten records are the last result when
    // index 2 is tried below.
    for (int index : {0, 1, 3}) {
        lookIn.setCurrentIndex(index);
        Search(*search, ToQString(any));
        EXPECT_EQ(Listed(*search), Expected(any, GetSearchScope(db, index, noResult))) << index;
        EXPECT_EQ(search->GetActiveTarget(), search->GetListView()) << index;
    }
    // Within the last result (the group): a narrower search stays inside it.
    lookIn.setCurrentIndex(2);
    const CString narrow = "title contains a";
    // Taken before the search, because a successful search replaces the last result.
    const DBRecordSet last = search->GetForm()->View().GetLastResult();
    Search(*search, ToQString(narrow));
    // With no match in the group the list would keep its former records, and comparing it with an
    // empty set would fail for the wrong reason.
    if (!Expected(narrow, last).empty()) {
        EXPECT_EQ(Listed(*search), Expected(narrow, last));
    }

    // A line break typed with Ctrl+Enter does not join the term.
    lookIn.setCurrentIndex(0);
    Search(*search, QStringLiteral("date =\nnot empty"));
    EXPECT_EQ(search->GetForm()->ExpressionEdit().toPlainText(), QStringLiteral("date =\nnot empty"));
    EXPECT_EQ(Listed(*search), Expected(any, db.GetAllRecords()));
    // No match: the message, and the list and last result stay.
    const std::vector<int> before = Listed(*search);
    // Messages have been gathered since the program started; clearing them lets the whole vector
    // be compared with the one expected.
    messages.clear();
    Search(*search, QStringLiteral("title =\nzzzzqqq"));
    EXPECT_EQ(messages, std::vector<QString>{QStringLiteral("No matching records were found.")});
    EXPECT_EQ(Listed(*search), before);
    EXPECT_EQ(Ids(search->GetForm()->View().GetLastResult()), before);

    // This time the text is set and the button clicked, to show that the button searches as Enter
    // does.
    search->GetForm()->ExpressionEdit().setPlainText(QStringLiteral("title contains ar"));
    search->GetForm()->SearchButton().click();
    Settle();
    // A search without matches leaves the old list standing, so this one must find something to
    // prove anything.
    ASSERT_FALSE(Listed(*search).empty());
    EXPECT_EQ(Listed(*search), Expected("title contains ar", db.GetAllRecords()));
    search->UpdateFrameCommandUI();
    Settle();
    SaveShot(*search, "search_window.png");
}

TEST_F(SearchWindowTest, NewSearchEmptiesTheListAndADeletedGroupLeavesLookIn) {
    DBSearchFrame* search = OpenSearch();
    ASSERT_NE(search, nullptr);
    DBDatabase& db = doc->GetDatabase();
    // One name begins with the other. Deleting "Smith" must take just that entry: the count goes
    // from 3 + 2 = 5 to 4, and a removal by prefix would leave 3.
    db.SaveGroup(db.AddGroup("Smith"));
    db.SaveGroup(db.AddGroup("Smithson"));
    doc->UpdateAllViews(nullptr, kHintGroupAdded);
    QComboBox& lookIn = search->GetForm()->LookInCombo();
    lookIn.setCurrentIndex(3);
    ASSERT_EQ(lookIn.currentText(), QStringLiteral("Smith"));
    db.DeleteGroup("Smith");
    doc->UpdateAllViews(nullptr, kHintGroupDeleted);
    EXPECT_EQ(lookIn.count(), 4);
    // The deleted group was the selected entry, so the selection falls back to the first one.
    EXPECT_EQ(lookIn.currentIndex(), 0);

    Search(*search, QStringLiteral("date = not empty"));
    // The list has to hold records here, or finding it empty after New Search would show nothing.
    EXPECT_GT(search->GetListView()->GetGrid().GetListCount(), 0);
    search->GetForm()->NewSearchButton().click();
    Settle();
    EXPECT_EQ(search->GetListView()->GetGrid().GetListCount(), 0);
    EXPECT_TRUE(search->GetForm()->ExpressionEdit().toPlainText().isEmpty());
    EXPECT_FALSE(search->GetForm()->SearchButton().isEnabled());
}

// ---- the duplicates window -------------------------------------------------------------

class DupeWindowTest : public RecordWindowTest {};

TEST_F(DupeWindowTest, MarkByDateAndSizeMarkAllButOneOfEachGroup) {
    StartProgram();
    const CString path = dir.File("dupes.bdt");
    // Few titles: many records share one.
    MakeDatabase(path, 120, 11, GeneratedPools{0, 25, 0, true});
    {
        // A database object of its own sets the criteria before the program opens the file. It is
        // opened for exclusive use, so it must be closed before OpenWindow.
        DBDatabase db;
        db.SetPathName(path);
        CFileException error;
        ASSERT_TRUE(db.Open(CFile::modeReadWrite | CFile::shareExclusive, &error));
        ASSERT_TRUE(ApplyDupeCriteria(db, DBDupeCriteria{254}));
        db.Close();
    }
    DBQuickSearchFrame* main = OpenWindow(path);
    ASSERT_NE(main, nullptr);
    DBDocument* doc = main->GetDBDocument();
    Frame().MdiArea().setActiveSubWindow(main);
    EXPECT_TRUE(Frame().Router().OnCommand(cmd::ID_DB_SEARCH_DUPLICATES));
    Settle();
    const auto frames = FramesOf<DBDupeFrame>(Frame().MdiArea(), doc);
    ASSERT_EQ(frames.size(), 1u);
    DBDupeFrame& dupes = *frames.front();
    DBDatabase& db = doc->GetDatabase();
    // Without duplicates the loop below would compare empty sets and pass.
    ASSERT_GT(db.GetDuplicateRecords().GetCount(), 0);
    EXPECT_EQ(Ids(dupes.GetListView()->GetGrid().GetListedSet()), Ids(db.GetDuplicateRecords()));

    // A mark made beforehand. The command has to replace the marks, not add to them, since the
    // marked ids are compared with the expected set as a whole.
    db.GetMarkedRecords().Add(Ids(db.GetAllRecords()).front());
    DBDatabaseRecordSource source(db);
    for (UINT command : {kCmdMarkByDate, kCmdMarkBySize}) {
        DBRecordSet expected;
        // The expected set is worked out from the document's own index before the command runs, so
        // both start from the same groups.
        DBDupeIndex& index = GetDupeIndex(db);
        ASSERT_TRUE(command == kCmdMarkByDate ? index.MarkAllButOldest(&source, expected)
                                              : index.MarkAllButLargest(&source, expected));
        EXPECT_TRUE(dupes.RouteCommand(command));
        Settle();
        EXPECT_EQ(Ids(db.GetMarkedRecords()), Ids(expected)) << command;
        // One record of every group stays unmarked.
        int groups = 0;
        // Entries with a single record are no duplicates and are not counted. With groups of 3, 1
        // and 2 records there are 5 duplicates in 2 groups, so 3 records end up marked.
        for (const auto& entry : index.GetEntries()) groups += entry.second.size() > 1 ? 1 : 0;
        EXPECT_EQ(db.GetMarkedRecords().GetCount(), db.GetDuplicateRecords().GetCount() - groups) << command;
    }
    dupes.UpdateFrameCommandUI();
    Settle();
    SaveShot(dupes, "duplicates_window.png");

    // Criteria switched off: the list empties at 0x8002, the commands go off.
    ASSERT_TRUE(ApplyDupeCriteria(db, DBDupeCriteria{}));
    // Applying the criteria changes the database; the window is told by this hint and has to empty
    // its list within the call, as no Settle follows.
    doc->UpdateAllViews(nullptr, kHintDuplicatesChanged);
    EXPECT_EQ(dupes.GetListView()->GetGrid().GetListCount(), 0);
    CCmdUI state(kCmdMarkByDate);
    dupes.GetListView()->OnUpdateCommand(&state);
    EXPECT_FALSE(state.m_bEnabled);
}

}  // namespace
}  // namespace rectest

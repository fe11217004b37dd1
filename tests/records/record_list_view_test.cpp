/*
 * Drives the record list view through its command handlers on fake grids. A test adds records,
 * makes a list, sets highlighted and marked rows, sends a command, and then reads the outcome from
 * the database, the fake grid, the hints a watching view received and the scripted UI. Rows can be
 * marked or highlighted only once the list exists, because row numbers are turned into record ids
 * by its grid. Answers and cancellations are queued before the command that uses them. Prompts and
 * hooks are shared by all lists, so a test that installs one takes it out again at its end.
 */
#include "records/record_list_view.h"
#include "records/list_bibliography.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "base/profile_font.h"
#include "framework/open_url.h"
#include "records/group_names.h"
#include "resources/commands.h"
#include "storage/db/db_record_generator.h"
#include "storage/db/key_file_rebuild.h"
#include "tests/records/record_list_fixture.h"
#include "tests/records/records_fixture.h"
#include "tests/support/fake_grid_kit.h"

namespace rectest {
namespace {

// The fixture: tests/records/record_list_fixture.h.

// ---- enabling --------------------------------------------------------------------------

struct EnablingCase {
    const char* name;
    int records;                  // listed: every record
    std::vector<long> highlight;  // highlighted rows
    // A value of -1 leaves the grid's current row as the initial update set it.
    long current;                 // current row
    std::vector<long> marked;     // marked rows
    bool readOnly;
    // Watched commands missing from this set must be disabled, so a row of the table checks both
    // directions.
    std::set<UINT> enabled;       // of kWatched
};

// The commands whose enabling depends on the list's state.
const UINT kWatched[] = {
    cmd::ID_RECORD_MARK,          cmd::ID_RECORD_UNMARK,          cmd::ID_RECORD_TOGGLE_MARKS,
    cmd::ID_RECORD_MARK_ALL,      cmd::ID_EDIT_SELECT_ALL,        cmd::ID_RECORD_EDIT,
    cmd::ID_RECORD_DELETE,        cmd::ID_EDIT_CLEAR,             cmd::ID_RECORD_OPEN_URL,
    cmd::ID_RECORD_FIND,          cmd::ID_RECORD_FIRST,           cmd::ID_RECORD_PREVIOUS,
    cmd::ID_RECORD_NEXT,          cmd::ID_RECORD_LAST,            cmd::ID_RECORD_FIRST_MARKED,
    cmd::ID_RECORD_PREVIOUS_MARKED, cmd::ID_RECORD_NEXT_MARKED,   cmd::ID_RECORD_LAST_MARKED,
    cmd::ID_RECORD_TOOLBAR_FIRST, cmd::ID_RECORD_TOOLBAR_PREVIOUS, cmd::ID_RECORD_TOOLBAR_NEXT,
    cmd::ID_RECORD_TOOLBAR_LAST,  cmd::ID_RECORD_NEW_GROUP,
};

constexpr UINT kMarkCmds[] = {cmd::ID_RECORD_MARK, cmd::ID_RECORD_UNMARK, cmd::ID_RECORD_TOGGLE_MARKS};

// The groups may overlap; inserting an id twice into the set has no effect.
std::set<UINT> Union(std::initializer_list<std::set<UINT>> parts) {
    std::set<UINT> all;
    for (const auto& p : parts) all.insert(p.begin(), p.end());
    return all;
}

// These need at least one highlighted row. They stay on in a read-only database, including the
// marks and the new group.
const std::set<UINT> kOnHighlight = {cmd::ID_RECORD_MARK, cmd::ID_RECORD_UNMARK, cmd::ID_RECORD_TOGGLE_MARKS,
                                     cmd::ID_RECORD_EDIT, cmd::ID_RECORD_NEW_GROUP};
// Deleting needs a highlighted row and a writable database, which is why it is a group of its own.
const std::set<UINT> kDelete = {cmd::ID_RECORD_DELETE, cmd::ID_EDIT_CLEAR};
// These need a nonempty list but no highlight.
const std::set<UINT> kOnList = {cmd::ID_RECORD_MARK_ALL, cmd::ID_EDIT_SELECT_ALL};
// Moves towards the start, off when the current row is the first.
const std::set<UINT> kBack = {cmd::ID_RECORD_FIRST, cmd::ID_RECORD_PREVIOUS, cmd::ID_RECORD_TOOLBAR_FIRST,
                              cmd::ID_RECORD_TOOLBAR_PREVIOUS};
// Moves towards the end, off when the current row is the last.
const std::set<UINT> kOn = {cmd::ID_RECORD_NEXT, cmd::ID_RECORD_LAST, cmd::ID_RECORD_TOOLBAR_NEXT,
                            cmd::ID_RECORD_TOOLBAR_LAST};
// The marked moves depend on the current row's position and on there being a mark, not on where
// the mark lies. In the last case of the table the sole mark is the current row 2, and both
// directions are still on.
const std::set<UINT> kBackMarked = {cmd::ID_RECORD_FIRST_MARKED, cmd::ID_RECORD_PREVIOUS_MARKED};
const std::set<UINT> kOnMarked = {cmd::ID_RECORD_NEXT_MARKED, cmd::ID_RECORD_LAST_MARKED};
// Opening a URL needs exactly one highlighted row; with rows 1 and 2 highlighted it is off.
const std::set<UINT> kOne = {cmd::ID_RECORD_OPEN_URL};
// Find is on in the lists of five records and off in those of none or one.
const std::set<UINT> kFind = {cmd::ID_RECORD_FIND};

TEST_F(RecordListViewTest, CommandEnablingTable) {
    const EnablingCase cases[] = {
        {"empty list", 0, {}, -1, {}, false, {}},
        {"one record, highlighted", 1, {0}, 0, {}, false, Union({kOnHighlight, kDelete, kOnList, kOne})},
        {"one record, read-only", 1, {0}, 0, {}, true, Union({kOnHighlight, kOnList, kOne})},
        {"nothing highlighted, first row", 5, {}, 0, {}, false, Union({kOnList, kFind, kOn})},
        {"two highlighted, middle row", 5, {1, 2}, 2, {}, false,
         Union({kOnHighlight, kDelete, kOnList, kFind, kBack, kOn})},
        {"last row, a mark", 5, {4}, 4, {0}, false,
         Union({kOnHighlight, kDelete, kOnList, kOne, kFind, kBack, kBackMarked})},
        {"first row, a mark", 5, {0}, 0, {3}, false,
         Union({kOnHighlight, kDelete, kOnList, kOne, kFind, kOn, kOnMarked})},
        {"middle row, read-only, marks", 5, {2}, 2, {2}, true,
         Union({kOnHighlight, kOnList, kOne, kFind, kBack, kOn, kBackMarked, kOnMarked})},
    };
    for (const EnablingCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The index of the case goes into the name, so each case starts with a database of its own
        // and no records or marks carry over from the case before.
        const CString name = CString("enable") + std::to_string(&c - cases) + ".bdt";
        doc = Open(name);
        ASSERT_NE(doc, nullptr);
        doc->SetCurrentSort(0);
        AddRecords(c.records);
        // The records have to be added while the database is writable. It is then closed and
        // opened again read-only, and the sort slot is set anew on the new document.
        if (c.readOnly) {
            Close(doc);
            doc = Open(name, kOpenNoWindow | kOpenReadOnly);
            ASSERT_NE(doc, nullptr);
            doc->SetCurrentSort(0);
        }
        DBRecordListView& view = ListOfAll();
        // The current row and the highlight are set separately, so a case can have a current row
        // with nothing highlighted, as the fourth one does.
        Highlight(view, c.highlight, c.current);
        MarkRows(view, c.marked);
        for (UINT id : kWatched) EXPECT_EQ(Enabled(view, id), c.enabled.count(id) ? TRUE : FALSE) << id;
        // Always enabled, whatever the state.
        for (UINT id : {UINT(cmd::ID_RECORD_SORT_FIRST), UINT(cmd::ID_RECORD_SORT_LAST),
                        UINT(cmd::ID_RECORD_SORT_ASCENDING), UINT(cmd::ID_RECORD_SORT_DESCENDING),
                        UINT(cmd::ID_CONFIGURE_RECORD_LIST)})
            EXPECT_TRUE(Enabled(view, id)) << id;
    }
}

// The subject bibliography's commands are bound; preview and print need the
// window layer's windows, save only records.
TEST_F(RecordListViewTest, SubjectBibliographyCommandsAreBoundAndOnWithRecords) {
    AddRecords(3);
    DBRecordListView& view = ListOfAll();
    // Binding and enabling are checked apart: 33244 and 33245 are bound but off because this test
    // installs no windows, while 33246 needs just the records.
    for (UINT id : {33244u, 33245u, 33246u}) {
        CCmdUI state(id);
        EXPECT_TRUE(view.OnUpdateCommand(&state)) << id;
        EXPECT_EQ(state.m_bEnabled != FALSE, id == 33246u) << id;
        EXPECT_TRUE(view.HasCommand(id)) << id;
    }
}

// Preview and print need the windows the window layer installs and a record
// in the database; Save only the record; Copy Formatted Records a
// highlighted record.
TEST_F(RecordListViewTest, BibliographyCommandsAreEnabledWithRecords) {
    const UINT windowed[] = {57607u, 57608u, 57609u, 33242u, 32770u};
    // Installing an empty hook gives the state without windows, whatever was installed before. The
    // previous hook is kept and put back at the end, since it outlives this test.
    BibliographyWindowsHook previous = SetBibliographyWindowsHook({});
    AddRecords(3);
    DBRecordListView& view = ListOfAll();
    // With no row highlighted, Save being on shows that it goes by the records and not by the
    // highlight.
    view.GetGrid().ClearSelection();
    for (UINT id : windowed) EXPECT_FALSE(Enabled(view, id)) << id;
    EXPECT_TRUE(Enabled(view, cmd::ID_BIBLIOGRAPHY_SAVE));
    EXPECT_FALSE(Enabled(view, cmd::ID_COPY_FORMATTED_RECORDS));
    // The hook does nothing; its presence alone turns the windowed commands on.
    SetBibliographyWindowsHook([](DBRecordListView&, BibliographyWindow, const DBRecordSet&,
                                  const CBibliographySettings&) {});
    for (UINT id : windowed) {
        EXPECT_TRUE(Enabled(view, id)) << id;
        EXPECT_TRUE(view.HasCommand(id)) << id;
    }
    Highlight(view, {1}, 1);
    EXPECT_TRUE(Enabled(view, cmd::ID_COPY_FORMATTED_RECORDS));
    EXPECT_TRUE(view.HasCommand(cmd::ID_COPY_FORMATTED_RECORDS));
    // The bibliography of a list with one highlighted record is the list.
    EXPECT_EQ(ChooseListBibliographyRecords(view), view.GetGrid().GetListedSet());
    // Two highlighted rows narrow the bibliography to those two records, whereas the single
    // highlighted row above stood for the whole list of three.
    Highlight(view, {0, 2}, 2);
    EXPECT_EQ(ChooseListBibliographyRecords(view).GetCount(), 2);
    SetBibliographyWindowsHook(std::move(previous));
}

// Copy In-text Citations: highlighted records and the citations library's
// engine installed.
TEST_F(RecordListViewTest, CopyInTextCitationsNeedsAHighlightAndItsEngine) {
    // The empty hook stands for a missing engine. The two conditions are then tested one at a
    // time: first a highlight without an engine, then both, then an engine without a highlight.
    CopyInTextCitationsHook previous = SetCopyInTextCitationsHook({});
    AddRecords(3);
    DBRecordListView& view = ListOfAll();
    Highlight(view, {0, 2}, 2);
    EXPECT_FALSE(Enabled(view, cmd::ID_COPY_INTEXT_CITATION));
    SetCopyInTextCitationsHook([](DBDocument&, const DBRecordSet&, const CCitationSettings&) { return TRUE; });
    EXPECT_TRUE(Enabled(view, cmd::ID_COPY_INTEXT_CITATION));
    EXPECT_TRUE(view.HasCommand(cmd::ID_COPY_INTEXT_CITATION));
    view.GetGrid().ClearSelection();
    EXPECT_FALSE(Enabled(view, cmd::ID_COPY_INTEXT_CITATION));
    SetCopyInTextCitationsHook(std::move(previous));
}

TEST_F(RecordListViewTest, DisabledCommandsSentByKeysDoNothing) {
    AddRecords(2);
    DBRecordListView& view = ListOfAll();
    // Clearing the highlight is what disables both commands, so the handlers have to check the
    // state for themselves.
    view.GetGrid().ClearSelection();
    // The grid sends Delete and Enter without asking.
    EXPECT_TRUE(view.OnCommand(cmd::ID_RECORD_DELETE));
    // OnCommand returns TRUE because the command is bound, even though it does nothing. The checks
    // below therefore look for side effects: a message, a missing record or an opened window.
    EXPECT_TRUE(view.OnCommand(cmd::ID_RECORD_EDIT));
    EXPECT_TRUE(ui.messages.Messages().empty());
    EXPECT_EQ(doc->GetDatabase().GetAllRecords().GetCount(), 2);
    EXPECT_TRUE(frames.resources.empty());
}

// Without record editor windows Edit Record is disabled, and Enter (which the
// grid sends without asking) opens nothing and says nothing.
TEST_F(RecordListViewTest, EditRecordWaitsForARecordEditorWindow) {
    AddRecords(2);
    DBRecordListView& view = ListOfAll();
    Highlight(view, {0}, 0);
    EXPECT_TRUE(Enabled(view, cmd::ID_RECORD_EDIT));
    // The highlight stays as it was, so the change from enabled to disabled comes from the missing
    // window kind alone.
    frames.missingKinds = {DBRecordTemplate::kRecordEditorResource};
    EXPECT_FALSE(Enabled(view, cmd::ID_RECORD_EDIT));
    EXPECT_TRUE(view.OnCommand(cmd::ID_RECORD_EDIT));
    EXPECT_TRUE(ui.messages.Messages().empty());
    EXPECT_TRUE(frames.resources.empty());
    // A record must not stay open in the document without a window to show it.
    EXPECT_TRUE(doc->GetOpenRecords().empty());
}

// ---- marking ---------------------------------------------------------------------------

TEST_F(RecordListViewTest, MarkingCommandsChangeTheMarkedSetAndTellEveryView) {
    struct Case {
        const char* name;
        UINT command;
        std::vector<long> marked;     // rows marked before
        std::vector<long> highlight;  // rows highlighted
        std::vector<int> expected;    // record ids marked after
    };
    // Marks and highlights are given as rows, results as record ids; they agree here because the
    // list runs in record-number order. Toggle looks at the highlighted rows together: with row 2
    // unmarked, rows 1 and 2 both become marked, and with both marked, both are unmarked while the
    // mark on row 4 stays. Mark all ignores the highlight.
    const Case cases[] = {
        {"mark", cmd::ID_RECORD_MARK, {0}, {2, 3}, {0, 2, 3}},
        {"unmark", cmd::ID_RECORD_UNMARK, {0, 2, 4}, {2, 3, 4}, {0}},
        {"toggle with one unmarked marks", cmd::ID_RECORD_TOGGLE_MARKS, {1}, {1, 2}, {1, 2}},
        {"toggle with all marked unmarks", cmd::ID_RECORD_TOGGLE_MARKS, {1, 2, 4}, {1, 2}, {4}},
        {"mark all", cmd::ID_RECORD_MARK_ALL, {}, {0}, {0, 1, 2, 3, 4}},
    };
    AddRecords(5);
    DBRecordListView& view = ListOfAll();
    DBRecordListView& other = ListOfAll();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new watcher for each case starts its hint count at zero, so exactly one hint can be
        // expected from the command.
        FakeView* watch = Watch(doc);
        MarkRows(view, c.marked);
        Highlight(view, c.highlight);
        // The redraw counters keep running over the cases, so they are read after the setup and
        // compared with their later values.
        const int sideBefore = KitOf(view).m_sideRedraws;
        const int otherBefore = KitOf(other).m_sideRedraws;
        EXPECT_TRUE(view.OnCommand(c.command));
        EXPECT_EQ(Members(doc->GetDatabase().GetMarkedRecords()), c.expected);
        EXPECT_EQ(watch->Count(kHintMarkedSetChanged), 1);
        // Every list repaints its marks, the sender's own included.
        EXPECT_GT(KitOf(view).m_sideRedraws, sideBefore);
        EXPECT_GT(KitOf(other).m_sideRedraws, otherBefore);
        // The watcher has to leave the document before it is deleted, or the next hint would be
        // sent to a dead view.
        doc->RemoveView(watch);
        delete watch;
    }
}

TEST_F(RecordListViewTest, MarkAllMarksOnlyTheListedRecords) {
    AddRecords(6);
    DBRecordSet some;
    // The listed ids 1, 4 and 5 sit in rows 0 to 2, so a mix-up of row numbers and record ids
    // would mark {0, 1, 2} and fail.
    for (int id : {1, 4, 5}) some.Add(id);
    DBRecordListView& view = MakeList(&some);
    EXPECT_TRUE(view.OnCommand(cmd::ID_RECORD_MARK_ALL));
    EXPECT_EQ(Members(doc->GetDatabase().GetMarkedRecords()), (std::vector<int>{1, 4, 5}));
}

TEST_F(RecordListViewTest, SelectAllHighlightsEveryListedRow) {
    AddRecords(4);
    DBRecordListView& view = ListOfAll();
    EXPECT_TRUE(view.OnCommand(cmd::ID_EDIT_SELECT_ALL));
    EXPECT_EQ(HighlightedRows(view), (std::vector<int>{0, 1, 2, 3}));
}

// ---- delete ----------------------------------------------------------------------------

TEST_F(RecordListViewTest, DeleteAsksByCountThenDeletesCommitsAndRefreshesEveryList) {
    AddRecords(6);
    DBRecordListView& view = ListOfAll();
    DBRecordListView& other = ListOfAll();
    FakeView* watch = Watch(doc);

    // One highlighted: the singular question; Cancel deletes nothing.
    Highlight(view, {1}, 1);
    ui.messages.QueueAnswers({IDCANCEL});
    EXPECT_TRUE(view.OnCommand(cmd::ID_RECORD_DELETE));
    EXPECT_EQ(ui.messages.Single().text, "Are you sure you want to delete the one highlighted record?");
    // The mask keeps the button type and drops the other style bits, such as the icon.
    EXPECT_EQ(ui.messages.Single().style & MB_TYPEMASK, MB_OKCANCEL);
    EXPECT_EQ(ui.messages.Single().helpId, 33067u);
    EXPECT_EQ(doc->GetDatabase().GetAllRecords().GetCount(), 6);
    // A cancelled question sends no hint, so lists are not rebuilt for nothing.
    EXPECT_EQ(watch->Count(kHintRecordsChanged), 0);
    // Emptying the log leaves the second question as the one message to be checked below.
    ui.messages.Clear();

    // Three highlighted, an editor open on one of them.
    Highlight(view, {1, 3, 4});
    // The id is taken before the deletion, because row 3 no longer exists in the three rows left
    // afterwards.
    const LONG editedId = view.GetGrid().GetRow(3).recordId;
    ASSERT_NE(doc->OpenRecord(editedId, TRUE), nullptr);
    ui.messages.QueueAnswers({IDOK});
    // The Edit menu's Clear takes the same path as Delete Record, with the same question and
    // progress window.
    EXPECT_TRUE(view.OnCommand(cmd::ID_EDIT_CLEAR));
    EXPECT_EQ(ui.messages.Single().text, "Are you sure you want to delete the 3 highlighted records?");
    EXPECT_EQ(ui.progress.Last().caption, "Deleting Highlighted Records...");
    EXPECT_EQ(ui.progress.Last().totals.front(), 3);
    EXPECT_EQ(Members(doc->GetDatabase().GetAllRecords()), (std::vector<int>{0, 2, 5}));
    // Deleting a record also closes its editor, so no open document is left for a record that is
    // gone.
    EXPECT_EQ(doc->GetRecordTemplate().FindRecordDocument(editedId), nullptr);
    // One hint covers the whole deletion of three records, and both lists have shrunk to three
    // rows by the time the command returns.
    EXPECT_EQ(watch->Count(kHintRecordsChanged), 1);
    EXPECT_EQ(view.GetGrid().GetListCount(), 3);
    EXPECT_EQ(other.GetGrid().GetListCount(), 3);

    // Committed: the database opened afresh holds the same.
    windows.clear();
    // The lists go first, as they refer to the document that is closed here. Reading the file
    // again shows what was committed and not just what was in memory.
    Close(doc);
    doc = Open("list.bdt");
    EXPECT_EQ(Members(doc->GetDatabase().GetAllRecords()), (std::vector<int>{0, 2, 5}));
    ExpectSound(doc->GetDatabase());
}

TEST_F(RecordListViewTest, CancelledDeleteKeepsWhatIsLeftAndCommitsWhatWent) {
    AddRecords(5);
    DBRecordListView& view = ListOfAll();
    FakeView* watch = Watch(doc);
    view.GetGrid().SelectAll();
    ui.messages.QueueAnswers({IDOK});
    // Cancelling at the third step lets two deletions through: records 0 and 1 are gone, 2 to 4
    // remain. The cancel does not bring the two back, so one hint is still due.
    ui.progress.CancelAtStep(3);
    EXPECT_TRUE(view.OnCommand(cmd::ID_RECORD_DELETE));
    EXPECT_EQ(Members(doc->GetDatabase().GetAllRecords()), (std::vector<int>{2, 3, 4}));
    EXPECT_EQ(watch->Count(kHintRecordsChanged), 1);
    EXPECT_EQ(view.GetGrid().GetListCount(), 3);
}

// ---- edit, open ------------------------------------------------------------------------

TEST_F(RecordListViewTest, EditRecordOpensTheSmallestHighlightedIdWithTheList) {
    AddRecords(50);
    DBRecordSet listed;
    for (int id : {3, 7, 12, 20, 33, 40, 45}) listed.Add(id);
    DBRecordListView& view = MakeList(&listed);
    ASSERT_EQ(view.GetGrid().GetRow(5).recordId, 40);
    ASSERT_EQ(view.GetGrid().GetRow(2).recordId, 12);
    // Row 5 current, row 2 added to the highlighted rows.
    KitOf(view).SetCurrentRow(5);
    view.GetGrid().AddRow(2);
    EXPECT_TRUE(view.OnCommand(cmd::ID_RECORD_EDIT));
    DBRecord* opened = doc->GetRecordTemplate().FindRecordDocument(12);
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(doc->GetRecordTemplate().FindRecordDocument(40), nullptr);
    // The editor steps through the same list in the list's slot.
    FakeView* editor = FirstView(opened);
    ASSERT_NE(editor, nullptr);
    // The editor steps through the 7 listed records and not the 50 of the database.
    EXPECT_EQ(editor->navigationCount, 7);
    EXPECT_EQ(editor->navigationPosition, 0);
}

TEST_F(RecordListViewTest, OpenFileOrUrlTakesFieldThirtyEight) {
    std::vector<std::string> opened;
    // The replacement opener just collects the addresses and reports success, so nothing is opened
    // outside the test.
    UrlOpener previous = SetUrlOpener([&](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    // A field of blanks counts as no URL: the user gets the message and the opener is not called.
    const LONG none = AddWithField(38, "  ");
    const LONG web = AddWithField(38, "https://example.org/paper");
    DBRecordListView& view = ListOfAll();
    (void)none;
    Highlight(view, {0}, 0);
    EXPECT_TRUE(view.OnCommand(cmd::ID_RECORD_OPEN_URL));
    EXPECT_EQ(ui.messages.Single().text,
              "The highlighted record does not have a valid URL in the Storage Location/URL field.");
    EXPECT_TRUE(opened.empty());
    ui.messages.Clear();

    Highlight(view, {1}, 1);
    ASSERT_EQ(view.GetGrid().GetRow(1).recordId, web);
    EXPECT_TRUE(view.OnCommand(cmd::ID_RECORD_OPEN_URL));
    EXPECT_EQ(opened, (std::vector<std::string>{"https://example.org/paper"}));
    EXPECT_TRUE(ui.messages.Messages().empty());
    // The record was opened without a window and let go again.
    EXPECT_EQ(doc->GetRecordTemplate().FindRecordDocument(web), nullptr);
    // The opener refers to the local vector, so it has to be taken out before the test returns.
    SetUrlOpener(previous);
}

// ---- navigation ------------------------------------------------------------------------

TEST_F(RecordListViewTest, MovesLeaveOnlyTheNewRowHighlighted) {
    struct Case {
        const char* name;
        UINT command;
        bool ascending;
        long current;
        std::vector<long> marked;
        long expected;
    };
    // Rows are given in the list's own order. MarkRows translates them into record ids, so the
    // same numbers serve both directions: with ten records descending, row r holds record 9 - r,
    // and rows 1, 6 and 8 are records 8, 3 and 1. From row 2 the next marked row is 6 either way.
    // With no mark in the direction of the move, the current row stays.
    const Case cases[] = {
        {"first", cmd::ID_RECORD_FIRST, true, 5, {}, 0},
        {"last", cmd::ID_RECORD_LAST, true, 2, {}, 9},
        {"next", cmd::ID_RECORD_NEXT, true, 2, {}, 3},
        {"previous", cmd::ID_RECORD_PREVIOUS, true, 2, {}, 1},
        {"next marked", cmd::ID_RECORD_NEXT_MARKED, true, 2, {1, 6, 8}, 6},
        {"next marked, none after: stays", cmd::ID_RECORD_NEXT_MARKED, true, 7, {1, 6}, 7},
        {"previous marked", cmd::ID_RECORD_PREVIOUS_MARKED, true, 7, {1, 6, 8}, 6},
        {"previous marked, skipping the current", cmd::ID_RECORD_PREVIOUS_MARKED, true, 6, {1, 6}, 1},
        {"first marked, row 0 marked", cmd::ID_RECORD_FIRST_MARKED, true, 5, {0, 3}, 0},
        {"first marked", cmd::ID_RECORD_FIRST_MARKED, true, 5, {3, 7}, 3},
        {"last marked, last row marked", cmd::ID_RECORD_LAST_MARKED, true, 1, {3, 9}, 9},
        {"last marked", cmd::ID_RECORD_LAST_MARKED, true, 1, {3, 7}, 7},
        {"next marked, descending", cmd::ID_RECORD_NEXT_MARKED, false, 2, {1, 6, 8}, 6},
        {"first marked, descending", cmd::ID_RECORD_FIRST_MARKED, false, 5, {2, 4}, 2},
        {"last marked, descending", cmd::ID_RECORD_LAST_MARKED, false, 0, {2, 4}, 4},
    };
    AddRecords(10);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The direction has to be set before the list is made, because a new list takes it from
        // the document.
        doc->SetSortAscending(c.ascending ? TRUE : FALSE);
        DBRecordListView& view = ListOfAll();
        MarkRows(view, c.marked);
        KitOf(view).SetCurrentRow(c.current);
        // Shift held, as with the accelerators: the move still highlights one
        // row only.
        KitOf(view).HoldKeys(kGridKeyShift);
        EXPECT_TRUE(view.OnCommand(c.command));
        // The fake keys stay held until released, so this keeps Shift from reaching the next case.
        KitOf(view).HoldKeys(0);
        EXPECT_EQ(KitOf(view).m_current, c.expected);
        EXPECT_EQ(HighlightedRows(view), (std::vector<int>{static_cast<int>(c.expected)}));
    }
}

TEST_F(RecordListViewTest, ToolbarMovesTakeTheMarkedFormWithCtrl) {
    AddRecords(10);
    DBRecordListView& view = ListOfAll();
    // With rows 4 and 8 marked, the two forms of a move end on different rows: Next goes from 1 to
    // 2 without Ctrl, and from 2 to 4 with it. First goes to 4 with Ctrl and to 0 without.
    MarkRows(view, {4, 8});
    FakeGridKit& kit = KitOf(view);
    kit.SetCurrentRow(1);
    EXPECT_TRUE(view.OnCommand(cmd::ID_RECORD_TOOLBAR_NEXT));
    EXPECT_EQ(kit.m_current, 2);
    kit.HoldKeys(kGridKeyCtrl);
    EXPECT_TRUE(view.OnCommand(cmd::ID_RECORD_TOOLBAR_NEXT));
    EXPECT_EQ(kit.m_current, 4);
    EXPECT_TRUE(view.OnCommand(cmd::ID_RECORD_TOOLBAR_LAST));
    EXPECT_EQ(kit.m_current, 8);
    EXPECT_TRUE(view.OnCommand(cmd::ID_RECORD_TOOLBAR_FIRST));
    EXPECT_EQ(kit.m_current, 4);
    kit.HoldKeys(0);
    EXPECT_TRUE(view.OnCommand(cmd::ID_RECORD_TOOLBAR_FIRST));
    EXPECT_EQ(kit.m_current, 0);
    EXPECT_EQ(HighlightedRows(view), (std::vector<int>{0}));
}

TEST_F(RecordListViewTest, MarkedMovesVisitExactlyTheMarkedRowsOfAGeneratedList) {
    // Generated records sorted by author, title and date: many equal keys.
    DBDatabase& db = doc->GetDatabase();
    // The fixed seed yields the same 300 records on each run, so a failure can be repeated.
    DBRecordGenerator gen(7);
    for (int i = 0; i < 300; ++i) {
        DBRecord r;
        // The record is a local variable, so it must not delete itself.
        r.m_bAutoDelete = false;
        r.SetDatabase(&db);
        gen.Fill(r);
        r.SetRecordNumber(db.GetNextRecordNumber());
        db.AddRecord(r, db.GetFreeRecordNumber());
    }
    db.Commit();
    doc->SetCurrentSort(1);
    DBRecordSet listed;
    // The list holds the even ids, while the marks below fall on the multiples of 7. Of these 43
    // marked records 22 are listed, the multiples of 14 from 0 to 294; the moves have to pass over
    // the 21 others, which have no row.
    for (int id = 0; id < 300; id += 2) listed.Add(id);
    for (int id = 0; id < 300; id += 7) db.GetMarkedRecords().Add(id);
    for (BOOL ascending : {TRUE, FALSE}) {
        SCOPED_TRACE(ascending ? "ascending" : "descending");
        doc->SetSortAscending(ascending);
        DBRecordListView& view = MakeList(&listed);
        // A failed build would have dropped the list to slot 0, and the test would then run
        // without the equal keys it is meant for.
        ASSERT_EQ(view.GetGrid().GetSortSlot(), 1);
        // The model: the rows whose records are marked, read row by row.
        std::vector<long> model;
        for (long r = 0; r < view.GetGrid().GetListCount(); ++r)
            if (db.GetMarkedRecords().Contains(view.GetGrid().GetRow(r).recordId))
                model.push_back(r);
        ASSERT_GT(model.size(), 10u);
        FakeGridKit& kit = KitOf(view);

        std::vector<long> forward;
        // Starting at the far end makes sure that the move to the first marked row really has a
        // way to go.
        kit.SetCurrentRow(kit.m_rows - 1);
        ASSERT_TRUE(view.OnCommand(cmd::ID_RECORD_FIRST_MARKED));
        forward.push_back(kit.m_current);
        // The command stays enabled on the last marked row when unmarked rows follow it, so the
        // loop also stops when a move leaves the current row unchanged. Without that check it
        // would not end.
        while (Enabled(view, cmd::ID_RECORD_NEXT_MARKED)) {
            const long before = kit.m_current;
            view.OnCommand(cmd::ID_RECORD_NEXT_MARKED);
            if (kit.m_current == before)
                break;
            forward.push_back(kit.m_current);
        }
        EXPECT_EQ(forward, model);

        std::vector<long> backward;
        kit.SetCurrentRow(0);
        ASSERT_TRUE(view.OnCommand(cmd::ID_RECORD_LAST_MARKED));
        backward.push_back(kit.m_current);
        while (Enabled(view, cmd::ID_RECORD_PREVIOUS_MARKED)) {
            const long before = kit.m_current;
            view.OnCommand(cmd::ID_RECORD_PREVIOUS_MARKED);
            if (kit.m_current == before)
                break;
            backward.push_back(kit.m_current);
        }
        // Going back must visit the same rows in reverse, with none left out or visited twice.
        EXPECT_EQ(backward, std::vector<long>(model.rbegin(), model.rend()));
    }
}

TEST_F(RecordListViewTest, FindOpensGoToWithEmptyText) {
    AddRecords(3);
    DBRecordListView& view = ListOfAll();
    std::vector<CString> asked;
    // The prompt notes the text it was offered and returns FALSE, which leaves the Go To without a
    // target.
    CRecordGridListBox::SetGoToPrompt([&](DBDocument&, CString& text, int&) {
        asked.push_back(text);
        return FALSE;
    });
    EXPECT_TRUE(view.OnCommand(cmd::ID_RECORD_FIND));
    EXPECT_EQ(asked, (std::vector<CString>{""}));
    // The prompt writes to a local vector, so it is removed before that vector goes.
    CRecordGridListBox::SetGoToPrompt({});
}

// ---- sorting ---------------------------------------------------------------------------

TEST_F(RecordListViewTest, SortMenuBuildsTheSlotAndACancelledBuildKeepsTheOrder) {
    // Titles in the reverse of record-number order.
    for (int i = 0; i < 5; ++i) AddRecord(doc, "Title " + std::to_string(4 - i));
    DBRecordListView& view = ListOfAll();
    // The sort commands are numbered by slot, so the first id plus 4 selects slot 4.
    const UINT byTitle = cmd::ID_RECORD_SORT_FIRST + 4;
    // The slot must still be unbuilt, or the command would have nothing to build and the cancel
    // below no effect.
    ASSERT_FALSE(doc->IsSortBuilt(4));
    EXPECT_EQ(Checked(view, cmd::ID_RECORD_SORT_FIRST), 1);

    // The cancelled build leaves the grid's slot, the document's slot, the menu check and the row
    // order as they were.
    ui.progress.CancelAtStep(1);
    EXPECT_TRUE(view.OnCommand(byTitle));
    EXPECT_EQ(view.GetGrid().GetSortSlot(), 0);
    EXPECT_EQ(doc->GetCurrentSort(), 0);
    EXPECT_EQ(Checked(view, cmd::ID_RECORD_SORT_FIRST), 1);
    EXPECT_EQ(Checked(view, byTitle), 0);
    EXPECT_EQ(view.GetGrid().GetRow(0).recordId, 0);

    // Step 0 switches the cancelling off, so the same command now runs to its end.
    ui.progress.CancelAtStep(0);
    EXPECT_TRUE(view.OnCommand(byTitle));
    EXPECT_EQ(view.GetGrid().GetSortSlot(), 4);
    EXPECT_EQ(doc->GetCurrentSort(), 4);
    EXPECT_EQ(Checked(view, byTitle), 1);
    // Record 4 has the title "Title 0" and therefore comes first; descending, record 0 with "Title
    // 4" does.
    EXPECT_EQ(view.GetGrid().GetRow(0).recordId, 4);

    // Descending: the grid and the document's direction for new lists.
    EXPECT_TRUE(view.OnCommand(cmd::ID_RECORD_SORT_DESCENDING));
    EXPECT_FALSE(view.GetGrid().IsAscending());
    EXPECT_FALSE(doc->IsSortAscending());
    EXPECT_EQ(Checked(view, cmd::ID_RECORD_SORT_DESCENDING), 1);
    EXPECT_EQ(Checked(view, cmd::ID_RECORD_SORT_ASCENDING), 0);
    EXPECT_EQ(view.GetGrid().GetRow(0).recordId, 0);
    // A list made later starts with the slot and direction last chosen in the other list, which it
    // reads from the document.
    DBRecordListView& next = ListOfAll();
    EXPECT_EQ(next.GetGrid().GetSortSlot(), 4);
    EXPECT_FALSE(next.GetGrid().IsAscending());
}

TEST_F(RecordListViewTest, InitialUpdateFallsBackToSlotZeroWhenTheBuildFails) {
    AddRecords(3);
    doc->SetCurrentSort(2);
    // The slot is built while the list is being made, so the cancel has to be set up before that.
    // The document falls back together with the grid, and the list still shows its three records.
    ui.progress.CancelAtStep(1);
    DBRecordListView& view = ListOfAll();
    EXPECT_EQ(view.GetGrid().GetSortSlot(), 0);
    EXPECT_EQ(doc->GetCurrentSort(), 0);
    EXPECT_EQ(view.GetGrid().GetListCount(), 3);
}

TEST_F(RecordListViewTest, ListWhoseSlotIsEmptiedFallsBackToSlotZeroAscending) {
    AddRecords(4);
    DBDatabase& db = doc->GetDatabase();
    // The slots are built beforehand so that the lists below open on them without a fallback.
    for (int slot : {1, 2, 3, 4}) ASSERT_TRUE(doc->BuildSort(slot));
    doc->SetCurrentSort(2);
    doc->SetSortAscending(FALSE);
    // This list is opened descending on slot 2 and the next one on slot 4, so that one loses its
    // slot and the other keeps it.
    DBRecordListView& onTwo = ListOfAll();
    doc->SetCurrentSort(4);
    DBRecordListView& onFour = ListOfAll();
    ASSERT_EQ(onTwo.GetGrid().GetSortSlot(), 2);
    // Slots 1-3 unused for more than a week: using slot 4 empties them.
    for (int slot : {1, 2, 3}) db.SetSortTimeStamp(slot, kNow - 8 * kDay);
    // The fixture's clock stands at kNow, which makes the stamps above exactly eight days old.
    // Stamping slot 4 clears the old slots and moves the lists that were using them.
    doc->StampSortUse(4);
    ASSERT_FALSE(doc->IsSortBuilt(2));
    // The direction goes back to ascending along with the slot, so record 0 is in the first row,
    // although the list was descending before.
    EXPECT_EQ(onTwo.GetGrid().GetSortSlot(), 0);
    EXPECT_TRUE(onTwo.GetGrid().IsAscending());
    EXPECT_EQ(onTwo.GetGrid().GetRow(0).recordId, 0);
    EXPECT_EQ(Checked(onTwo, cmd::ID_RECORD_SORT_FIRST), 1);
    // A list whose slot stayed keeps it.
    EXPECT_EQ(onFour.GetGrid().GetSortSlot(), 4);
    EXPECT_FALSE(onFour.GetGrid().IsAscending());
}

// ---- status panes ----------------------------------------------------------------------

TEST_F(RecordListViewTest, StatusPaneTexts) {
    AddRecords(12);
    // Listed, marked and stored records differ in number, 10, 1 and 12, so a pane that shows the
    // wrong count is noticed.
    DBRecordSet some;
    for (int id = 0; id < 10; ++id) some.Add(id);
    DBRecordListView& view = MakeList(&some);
    doc->GetDatabase().GetMarkedRecords().Add(3);

    const std::map<UINT, CString> expected = {
        {cmd::ID_INDICATOR_SORT, "Record Number (Ascending)"},
        {cmd::ID_INDICATOR_RECORDS_IN_LIST, "10 Records in List"},
        {cmd::ID_INDICATOR_RECORDS_MARKED, "1 Records Marked"},
        {cmd::ID_INDICATOR_RECORDS_IN_DATABASE, "12 Records in Database"},
    };
    for (const auto& [id, text] : expected) EXPECT_EQ(PaneText(view, id), text) << id;

    // The sort pane follows the grid: slot 1 changes the name and the second command the
    // direction.
    EXPECT_TRUE(view.OnCommand(cmd::ID_RECORD_SORT_FIRST + 1));
    EXPECT_TRUE(view.OnCommand(cmd::ID_RECORD_SORT_DESCENDING));
    EXPECT_EQ(PaneText(view, cmd::ID_INDICATOR_SORT), "Author/Title/Date (Descending)");
}

// ---- groups ----------------------------------------------------------------------------

TEST_F(RecordListViewTest, GroupItemsAddTheHighlightedRecordsToTheirGroup) {
    AddRecords(6);
    DBDatabase& db = doc->GetDatabase();
    DBRecordListView& view = ListOfAll();
    Highlight(view, {1, 2});

    // Without groups the menu still has one entry, a placeholder text whose command is disabled.
    EXPECT_EQ(GetGroupMenuTexts(db), (CStringArray{"<This database does not contain any groups>"}));
    EXPECT_FALSE(Enabled(view, cmd::ID_RECORD_GROUP_FIRST));

    // Beta is added first, but the menu is in alphabetical order, so the second item is Beta. The
    // command's offset counts menu positions and not the order of adding.
    db.AddGroup("Beta")->Add(5);
    db.AddGroup("Alpha");
    EXPECT_EQ(GetGroupMenuTexts(db), (CStringArray{"Alpha", "Beta"}));
    EXPECT_TRUE(Enabled(view, cmd::ID_RECORD_GROUP_FIRST));
    EXPECT_TRUE(Enabled(view, cmd::ID_RECORD_GROUP_FIRST + 1));
    // Ids past the last group stay disabled.
    EXPECT_FALSE(Enabled(view, cmd::ID_RECORD_GROUP_FIRST + 2));

    FakeView* watch = Watch(doc);
    EXPECT_TRUE(view.OnCommand(cmd::ID_RECORD_GROUP_FIRST + 1));
    // The highlighted records join the member already there: {5} with {1, 2} gives {1, 2, 5}.
    EXPECT_EQ(Members(*db.FindGroup("Beta")), (std::vector<int>{1, 2, 5}));
    EXPECT_EQ(Members(*db.FindGroup("Alpha")), (std::vector<int>{}));
    EXPECT_EQ(watch->Count(kHintGroupMembersChanged), 1);

    // Stored: the database opened afresh has the members.
    windows.clear();
    // Closing ends the life of the database that db refers to, so the check below fetches it again
    // from the new document.
    Close(doc);
    doc = Open("list.bdt");
    EXPECT_EQ(Members(*doc->GetDatabase().FindGroup("Beta")), (std::vector<int>{1, 2, 5}));
}

TEST_F(RecordListViewTest, NewGroupHoldsTheHighlightedRecords) {
    AddRecords(4);
    DBDatabase& db = doc->GetDatabase();
    // The plain name is taken, which makes the dialog propose it with a number.
    db.AddGroup("New Group");
    DBRecordListView& view = ListOfAll();
    Highlight(view, {0, 3});
    FakeView* watch = Watch(doc);

    CString proposed;
    // The prompt acts as the user: it notes the proposed name, then enters another one and
    // accepts.
    const auto previous = CGroupNameDlg::SetPrompt([&](CGroupNameDlg& dlg) {
        proposed = dlg.GetName();
        return dlg.OnOK("Reading");
    });
    EXPECT_TRUE(view.OnCommand(cmd::ID_RECORD_NEW_GROUP));
    EXPECT_EQ(proposed, "New Group 1");
    ASSERT_NE(db.FindGroup("Reading"), nullptr);
    EXPECT_EQ(Members(*db.FindGroup("Reading")), (std::vector<int>{0, 3}));
    // The group has to be announced before its members, so that views know it when the second hint
    // arrives.
    EXPECT_EQ(watch->hints, (std::vector<long>{kHintGroupAdded, kHintGroupMembersChanged}));

    // Cancel adds nothing.
    CGroupNameDlg::SetPrompt([](CGroupNameDlg&) { return false; });
    EXPECT_TRUE(view.OnCommand(cmd::ID_RECORD_NEW_GROUP));
    // The two groups are the one added at the start and "Reading"; the cancelled dialog added
    // none.
    EXPECT_EQ(db.GetGroupCount(), 2);
    CGroupNameDlg::SetPrompt(previous);
}

TEST_F(RecordListViewTest, NewGroupIsDisabledAtOneHundredGroups) {
    AddRecords(1);
    DBDatabase& db = doc->GetDatabase();
    for (int i = 0; i < 99; ++i) db.AddGroup("G" + std::to_string(i));
    DBRecordListView& view = ListOfAll();
    EXPECT_TRUE(Enabled(view, cmd::ID_RECORD_NEW_GROUP));
    // The hundredth group turns the command off in the list that is already open, so the limit is
    // checked whenever the state is asked for.
    db.AddGroup("G99");
    EXPECT_FALSE(Enabled(view, cmd::ID_RECORD_NEW_GROUP));
}

TEST_F(RecordListViewTest, ReadOnlyDatabaseWarnsOnceBeforeGroupChanges) {
    AddRecords(2);
    // This group must be stored while the database is writable, so that the group command has a
    // target after the read-only opening.
    doc->GetDatabase().AddGroup("Kept");
    Close(doc);
    doc = Open("list.bdt", kOpenNoWindow | kOpenReadOnly);
    ASSERT_NE(doc, nullptr);
    doc->SetCurrentSort(0);
    DBRecordListView& view = ListOfAll();
    Highlight(view, {0});
    const auto previous = CGroupNameDlg::SetPrompt([](CGroupNameDlg& dlg) { return dlg.OnOK("Session"); });
    EXPECT_TRUE(view.OnCommand(cmd::ID_RECORD_NEW_GROUP));
    // The second change to the groups brings no second warning. "Kept" sorts before "Session", so
    // the first item is the group from the file.
    EXPECT_TRUE(view.OnCommand(cmd::ID_RECORD_GROUP_FIRST));
    EXPECT_EQ(ui.messages.Texts(),
              (CStringArray{"This database was opened read-only. You may edit groups, but changes will be lost when "
                            "the database is closed."}));
    CGroupNameDlg::SetPrompt(previous);
}

// ---- layout ----------------------------------------------------------------------------

TEST_F(RecordListViewTest, ConfigureStoresANewLayoutAndTellsEveryDatabase) {
    AddRecords(3);
    DBDocument* second = Open("second.bdt");
    ASSERT_NE(second, nullptr);
    // The layout is stored in the first database, but the hint has to reach the views of the other
    // open ones too.
    FakeView* secondWatch = Watch(second);
    DBRecordListView& view = ListOfAll();
    DBRecordListView& sibling = ListOfAll();

    // The prompt replaces the configuration sheet: it edits the choice in place and returns true
    // for OK.
    const auto previous = DBRecordListView::SetConfigurePrompt([](DBRecordListView&, RecordListLayoutChoice& c) {
        c.layout.Column(0).shown = 1;  // Record Number
        c.layout.Column(3).shown = 0;  // Date
        c.layout.Column(1).title = "Writer";
        c.layout.Column(2).width = 999;  // not edited by the sheet: ignored
        return true;
    });
    EXPECT_TRUE(view.OnCommand(cmd::ID_CONFIGURE_RECORD_LIST));
    DBColumnLayout stored;
    ASSERT_TRUE(doc->GetRecordListLayout(stored));
    // Record Number was switched on and Date off, so the count is back at the default of three.
    EXPECT_EQ(stored.GetShownCount(), 3);
    EXPECT_EQ(stored.Column(0).shown, 1);
    EXPECT_EQ(stored.Column(1).title, "Writer");
    EXPECT_EQ(stored.Column(3).shown, 0);
    EXPECT_NE(stored.Column(2).width, 999);
    EXPECT_EQ(secondWatch->Count(kHintListOptionsChanged), 1);
    // This list and another list of the database show the new columns.
    for (DBRecordListView* list : {&view, &sibling}) {
        std::vector<CString> headings;
        for (int column = 0; column < list->GetGrid().GetShownColumnCount(); ++column) {
            GridNotify n;
            n.column = column;
            n.row = -1;
            list->GetGrid().OnGetHeadingText(n);
            headings.push_back(n.text);
        }
        // The headings come in layout order with the hidden Date left out, and the renamed column
        // shows its new title.
        EXPECT_EQ(headings, (std::vector<CString>{"Record Number", "Writer", "Title"}));
    }
    DBRecordListView::SetConfigurePrompt(previous);
}

TEST_F(RecordListViewTest, ConfigureWithOnlyANewFontReachesEveryList) {
    AddRecords(2);
    DBDocument* second = Open("second.bdt");
    FakeView* secondWatch = Watch(second);
    DBRecordListView& view = ListOfAll();
    DBRecordListView& sibling = ListOfAll();
    const auto previous = DBRecordListView::SetConfigurePrompt([](DBRecordListView&, RecordListLayoutChoice& c) {
        c.fontName = "Arial";
        c.fontSize = 12;
        return true;
    });
    EXPECT_TRUE(view.OnCommand(cmd::ID_CONFIGURE_RECORD_LIST));
    // The font is kept in the user's profile and not in the database, which is why the database
    // still has no stored layout afterwards.
    EXPECT_EQ(ui.profile.GetString("Record List Options", "Font Name"), CString("Arial"));
    DBColumnLayout stored;
    EXPECT_FALSE(doc->GetRecordListLayout(stored));  // the default layout: nothing stored
    // A change of font alone is enough to notify the views of other databases.
    EXPECT_EQ(secondWatch->Count(kHintListOptionsChanged), 1);
    EXPECT_EQ(KitOf(view).m_font.faceName, "Arial");
    EXPECT_EQ(KitOf(sibling).m_font.faceName, "Arial");
    EXPECT_EQ(KitOf(sibling).m_font, ReadProfileFont("Record List Options"));

    // Cancel stores nothing.
    DBRecordListView::SetConfigurePrompt([](DBRecordListView&, RecordListLayoutChoice& c) {
        c.fontName = "Courier New";
        c.layout.Column(0).shown = 1;
        return false;
    });
    // The prompt changes the choice and then returns false, so both the font and the layout edit
    // must be dropped and no further hint sent.
    EXPECT_TRUE(view.OnCommand(cmd::ID_CONFIGURE_RECORD_LIST));
    EXPECT_EQ(ui.profile.GetString("Record List Options", "Font Name"), CString("Arial"));
    EXPECT_FALSE(doc->GetRecordListLayout(stored));
    EXPECT_EQ(secondWatch->Count(kHintListOptionsChanged), 1);
    DBRecordListView::SetConfigurePrompt(previous);
}

TEST_F(RecordListViewTest, ClosingAListStoresItsWidthsOnlyWhenWritable) {
    AddRecords(2);
    {
        DBRecordListView& view = ListOfAll();
        FakeGridKit& kit = KitOf(view);
        ASSERT_EQ(kit.GetColumnCount(), 3);
        // Record Number is hidden by default, so grid column 0 is layout column 1. The widths 300,
        // 200 and 100 are therefore looked up in columns 1 to 3 below.
        kit.SetColumnWidth(0, 300);
        kit.SetColumnWidth(1, 200);
        kit.SetColumnWidth(2, 100);
        // Destroying the list is what stores its widths. The references to the view and its grid
        // end with this block, as they are dead from here on.
        windows.clear();
    }
    DBColumnLayout stored;
    ASSERT_TRUE(doc->GetRecordListLayout(stored));
    EXPECT_EQ(stored.Column(1).width, 300);
    EXPECT_EQ(stored.Column(2).width, 200);
    EXPECT_EQ(stored.Column(3).width, 100);
    // A new list scales the stored widths to its window.
    DBRecordListView& again = ListOfAll();
    // Scaling makes the exact widths depend on the window, so just their order is compared.
    EXPECT_GT(KitOf(again).GetColumnWidth(0), KitOf(again).GetColumnWidth(2));
    windows.clear();
    // Read again after the second list has closed, because closing it may have stored its scaled
    // widths. This is the state that the read-only part must leave alone.
    ASSERT_TRUE(doc->GetRecordListLayout(stored));
    const DBColumnLayout kept = stored;

    Close(doc);
    doc = Open("list.bdt", kOpenNoWindow | kOpenReadOnly);
    doc->SetCurrentSort(0);
    DBRecordListView& readOnly = ListOfAll();
    // A width unlike the stored ones makes a wrongly stored layout show up in the comparison.
    KitOf(readOnly).SetColumnWidth(0, 50);
    windows.clear();
    ASSERT_TRUE(doc->GetRecordListLayout(stored));
    EXPECT_EQ(stored, kept);
}

TEST_F(RecordListViewTest, ContextMenuGoesThroughTheHook) {
    AddRecords(1);
    DBRecordListView& view = ListOfAll();
    // The value 0 would mean that the hook was not called, and 1 that it was called for another
    // view.
    UINT shownMenu = 0;
    const auto previous = DBRecordListView::SetContextMenuHook(
        [&](DBRecordListView& v, UINT menu, int, int) { shownMenu = &v == &view ? menu : 1; });
    view.OnContextMenu(10, 20);
    EXPECT_EQ(shownMenu, 3181u);
    // The hook refers to local variables and must not stay installed after the test.
    DBRecordListView::SetContextMenuHook(previous);
}

}  // namespace
}  // namespace rectest

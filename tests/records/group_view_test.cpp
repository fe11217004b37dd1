/*
 * Drives group windows and record lists through their commands, dialogs, drops and the clipboard,
 * then compares the stored group, the rows shown and the hints sent. The group tests build a
 * group, open one or more views on it and act through one view, so that the others show whether
 * the change reached them. The transfer tests carry record ids as bytes from one list to another,
 * by clipboard, drag service or data object. Prompts and the drag service are static hooks shared
 * by the whole process, so a test that replaces one restores the previous one.
 */
#include "records/group_view.h"

#include <gtest/gtest.h>

#include "platform/core/data_object.h"
#include "records/db_document.h"
#include "records/group_names.h"
#include "records/record_list_data.h"
#include "resources/commands.h"
#include "storage/db/db_database.h"
#include "tests/records/record_list_fixture.h"

namespace rectest {
namespace {

class GroupViewTest : public RecordListViewTest {
protected:
    // Adds the ids to the set that AddGroup returns and then saves it, since adding alone changes
    // just the set in memory. A null d means the fixture's own document.
    DBRecordSet* MakeGroup(const CString& name, std::initializer_list<int> ids, DBDocument* d = nullptr) {
        DBDatabase& db = (d != nullptr ? d : doc)->GetDatabase();
        DBRecordSet* group = db.AddGroup(name);
        for (int id : ids) group->Add(id);
        db.SaveGroup(group);
        return group;
    }
    // A group window's view on group; closing it is counted and takes the
    // view out of its document, as a closing frame does.
    DBGroupView& GroupWindow(DBRecordSet* group, DBDocument* d = nullptr) {
        auto made = std::make_unique<DBGroupView>();
        // The raw pointer is taken before the view is moved into MakeListOf, because afterwards
        // made is empty and both the close handler and the returned reference still need the view.
        DBGroupView* view = made.get();
        view->SetGroup(group);
        view->SetCloseFrameHandler([this, view] {
            ++closes[view];
            if (CDocument* owner = view->GetDocument())
                owner->RemoveView(view);
        });
        MakeListOf(std::move(made), group, d);
        return *view;
    }
    // Lists record ids in grid order, so comparing the result checks the sequence of the rows as
    // well as which records are shown.
    static std::vector<int> Rows(DBRecordListView& view) {
        std::vector<int> ids;
        for (long r = 0; r < view.GetGrid().GetListCount(); ++r) ids.push_back(view.GetGrid().GetRow(r).recordId);
        return ids;
    }

    // Close counts by view. A view that was never closed has no entry, so its absence is tested
    // with count(), as operator[] would insert a zero.
    std::map<DBGroupView*, int> closes;
};

TEST_F(GroupViewTest, RemoveRecordsTakesOnlyTheHighlightedOutAndTellsTheOthers) {
    AddRecords(5);
    DBRecordSet* group = MakeGroup("Reading", {0, 2, 4});
    DBGroupView& view = GroupWindow(group);
    DBGroupView& other = GroupWindow(group);
    // Highlight takes grid rows, not record ids: the rows hold 0, 2 and 4, so row 1 is record 2.
    Highlight(view, {1});  // record 2
    view.OnCommand(cmd::ID_GROUP_REMOVE_RECORDS);
    EXPECT_EQ(Members(*group), (std::vector<int>{0, 4}));
    EXPECT_EQ(Rows(view), (std::vector<int>{0, 4}));
    // The second view got no command of its own; its rows can only have changed because it was
    // told.
    EXPECT_EQ(Rows(other), (std::vector<int>{0, 4}));
    // Stored: a reopened database holds the same group.
    EXPECT_EQ(Members(*doc->GetDatabase().FindGroup("reading")), (std::vector<int>{0, 4}));

    // Removing everything leaves an empty group that still exists.
    Highlight(view, {0, 1});
    // Rows 0 and 1 now hold records 0 and 4, the last two members.
    view.OnCommand(cmd::ID_GROUP_REMOVE_RECORDS);
    EXPECT_EQ(group->GetCount(), 0);
    EXPECT_EQ(doc->GetDatabase().GetGroupCount(), 1);
    // With no rows left nothing can be highlighted, so the command has to be off.
    EXPECT_FALSE(Enabled(view, cmd::ID_GROUP_REMOVE_RECORDS));
}

TEST_F(GroupViewTest, DeleteClosesOnlyTheWindowsOfTheGroupAfterEveryViewHadTheHint) {
    AddRecords(3);
    DBRecordSet* doomed = MakeGroup("Doomed", {0, 1});
    DBRecordSet* kept = MakeGroup("Kept", {2});
    DBGroupView& first = GroupWindow(doomed);
    DBGroupView& second = GroupWindow(doomed);
    DBGroupView& third = GroupWindow(kept);
    // The main window in Groups mode on the group stays.
    DBGroupView& groupsMode = GroupWindow(doomed);
    // The flag is all that sets this view apart from first and second, which show the same group,
    // so the delete has to decide by it and not by the group alone.
    groupsMode.SetInGroupWindow(false);
    FakeView* main = Watch(doc);

    // No: nothing happens.
    ui.messages.QueueAnswers({IDNO});
    // The answer is queued before the command because the question is asked and answered inside
    // this call.
    first.OnCommand(cmd::ID_GROUP_DELETE);
    EXPECT_EQ(doc->GetDatabase().GetGroupCount(), 2);
    EXPECT_TRUE(closes.empty());
    EXPECT_EQ(ui.messages.Messages().back().text, "Are you sure you want to delete the group 'Doomed'?");

    ui.messages.QueueAnswers({IDYES});
    first.OnCommand(cmd::ID_GROUP_DELETE);
    EXPECT_EQ(doc->GetDatabase().GetGroupCount(), 1);
    EXPECT_EQ(doc->GetDatabase().FindGroup("Doomed"), nullptr);
    // The command came from first, yet second closes as well: a window closes because of the group
    // it shows, not because it sent the command.
    EXPECT_EQ(closes[&first], 1);
    EXPECT_EQ(closes[&second], 1);
    EXPECT_EQ(closes.count(&third), 0u);
    EXPECT_EQ(closes.count(&groupsMode), 0u);
    EXPECT_EQ(main->Count(kHintGroupDeleted), 1);
    // The closed views hold nothing of the group that went.
    EXPECT_EQ(first.GetGroup(), nullptr);
    EXPECT_EQ(second.GetGroup(), nullptr);
    EXPECT_EQ(third.GetGroup(), kept);
    EXPECT_EQ(Rows(third), (std::vector<int>{2}));
}

TEST_F(GroupViewTest, RenameChecksTheNameAndTellsTheOtherViews) {
    MakeGroup("Alpha", {});
    DBRecordSet* group = MakeGroup("Beta", {});
    DBGroupView& view = GroupWindow(group);
    FakeView* main = Watch(doc);

    CGroupRenameDlg dlg(doc->GetDatabase(), "Beta");
    // The dialog is tried on its own first. Its present name, even in other case, is no new name
    // and keeps OK disabled.
    EXPECT_FALSE(dlg.IsOkEnabled("Beta"));
    EXPECT_FALSE(dlg.IsOkEnabled("bETA"));  // a case-only change
    EXPECT_TRUE(dlg.IsOkEnabled("Gamma"));
    // The clash is found regardless of case: "alpha" meets the existing group Alpha. The message
    // quotes the old name, Beta.
    EXPECT_FALSE(dlg.OnOK("alpha"));
    EXPECT_EQ(ui.messages.Single().text,
              "Cannot rename Beta: A group with the name you specified already exisits. Specify a different group name.");
    EXPECT_TRUE(dlg.OnOK(CString(70, 'z')));
    EXPECT_EQ(dlg.GetName(), CString(63, 'z'));  // a 64th character is refused

    // The prompt stands in for the user, so the command runs through to the rename without a
    // window.
    const CGroupRenameDlg::Prompt previous = CGroupRenameDlg::SetPrompt([](CGroupRenameDlg& d) { return d.OnOK("Aardvark"); });
    view.OnCommand(cmd::ID_GROUP_RENAME);
    CGroupRenameDlg::SetPrompt(previous);
    EXPECT_EQ(group->GetName().GetText(), "Aardvark");
    // Kept sorted: the renamed group now comes first.
    EXPECT_EQ(doc->GetDatabase().GetGroup(0), group);
    EXPECT_EQ(main->Count(kHintGroupRenamed), 1);
}

TEST_F(GroupViewTest, SameDatabaseDropAddsOnlyStoredIdsWithoutCopying) {
    AddRecords(4);
    DBRecordSet* group = MakeGroup("Drop", {0});
    DBGroupView& view = GroupWindow(group);
    DBRecordSet dropped;
    for (int id : {1, 3, 77}) dropped.Add(id);  // 77 is no record
    // The path is that of the target's own database, so the ids are used as they are. Records 0 to
    // 3 exist, which lets 1 and 3 in and leaves 77 out, and the drop still counts as a success.
    EXPECT_TRUE(view.DropRecords(CRecordListData(doc->GetPathName(), dropped)));
    EXPECT_EQ(Members(*group), (std::vector<int>{0, 1, 3}));
    EXPECT_EQ(doc->GetDatabase().GetAllRecords().GetCount(), 4);
    EXPECT_EQ(Rows(view), (std::vector<int>{0, 1, 3}));
}

TEST_F(GroupViewTest, AnotherDatabasesDropIsCopiedIntoTheMarkedSetAndTheGroup) {
    DBDocument* source = Open("source.bdt");
    for (int i = 0; i < 5; ++i) AddRecord(source, "S" + std::to_string(i));
    AddRecords(2);
    DBRecordSet* group = MakeGroup("Imported", {0});
    DBGroupView& view = GroupWindow(group);
    DBRecordSet dropped;
    for (int id : {1, 4}) dropped.Add(id);
    // The ids belong to the source and mean nothing in the target, which already holds 0 and 1.
    // The copies of 1 and 4 therefore become 2 and 3, and those new ids go into the marked set and
    // the group.
    EXPECT_TRUE(view.DropRecords(CRecordListData(source->GetPathName(), dropped)));
    EXPECT_EQ(Members(doc->GetDatabase().GetAllRecords()), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(Members(doc->GetDatabase().GetMarkedRecords()), (std::vector<int>{2, 3}));
    EXPECT_EQ(Members(*group), (std::vector<int>{0, 2, 3}));
    // The source keeps its five records: the drop copies and does not move.
    EXPECT_EQ(source->GetDatabase().GetAllRecords().GetCount(), 5);
}

TEST_F(GroupViewTest, DropsFromPathsThatAreNoRegularFileCopyNothing) {
    AddRecords(1);
    DBRecordSet* group = MakeGroup("Safe", {});
    DBGroupView& view = GroupWindow(group);
    DBRecordSet dropped;
    dropped.Add(0);
    // A relative path, a file that does not exist and a directory. Each has to be turned down with
    // one message before anything is added to the database or the group.
    for (const CString& path : {CString("relative.bdt"), File("missing.bdt"), dir.Path()}) {
        SCOPED_TRACE(path);
        ui.messages.Clear();
        EXPECT_FALSE(view.DropRecords(CRecordListData(path, dropped)));
        EXPECT_EQ(ui.messages.Messages().size(), 1u);
        EXPECT_EQ(group->GetCount(), 0);
        EXPECT_EQ(doc->GetDatabase().GetAllRecords().GetCount(), 1);
    }
}

TEST_F(GroupViewTest, OpenGroupWindowReusesTheWindowOfTheGroup) {
    DBRecordSet* group = MakeGroup("One", {});
    // The main window in Groups mode on the same group is no group window.
    DBGroupView& groupsMode = GroupWindow(group);
    // This view is made before the group's own window, so a search that looked at the group alone
    // could return it.
    groupsMode.SetInGroupWindow(false);
    groupsMode.SetActivateFrameHandler([] { ADD_FAILURE() << "the main window was taken for the group's window"; });
    DBGroupView& view = GroupWindow(group);
    int activations = 0;
    view.SetActivateFrameHandler([&activations] { ++activations; });
    // The existing view comes back and its frame is activated once, instead of a second window
    // being made for the group.
    EXPECT_EQ(doc->OpenGroupWindow(group), &view);
    EXPECT_EQ(activations, 1);
}

TEST_F(GroupViewTest, NewGroupProposesTheFirstFreeNameAndIsDisabledAtOneHundred) {
    MakeGroup("New Group", {});
    MakeGroup("New Group 1", {});
    CString proposed;
    // The proposal is recorded before it is accepted, as OnOK sets the dialog's name anew.
    const CGroupNameDlg::Prompt previous = CGroupNameDlg::SetPrompt([&proposed](CGroupNameDlg& d) {
        proposed = d.GetName();
        return d.OnOK(d.GetName());
    });
    doc->OnCommand(cmd::ID_DB_NEW_GROUP);
    CGroupNameDlg::SetPrompt(previous);
    EXPECT_EQ(proposed, "New Group 2");
    ASSERT_NE(doc->GetDatabase().FindGroup("New Group 2"), nullptr);

    // Three groups exist by now, so G3 to G99 are added and the count reaches the limit of 100.
    for (int i = doc->GetDatabase().GetGroupCount(); i < 100; ++i) MakeGroup("G" + std::to_string(i), {});
    // The two commands are updated by different objects, the document and a record list, so the
    // limit has to hold in both.
    for (UINT id : {UINT(cmd::ID_DB_NEW_GROUP), UINT(cmd::ID_RECORD_NEW_GROUP)}) {
        CCmdUI state(id);
        DBRecordListView& list = ListOfAll();
        if (id == cmd::ID_DB_NEW_GROUP)
            doc->OnUpdateCommand(&state);
        else
            list.OnUpdateCommand(&state);
        EXPECT_FALSE(state.m_bEnabled) << id;
    }
}

// ---- clipboard and drag and drop of the record list --------------------------------

class RecordTransferTest : public RecordListViewTest {};

TEST_F(RecordTransferTest, CopyInOneDatabaseAndPasteInAnotherMarksTheCopies) {
    AddRecords(4);
    DBRecordListView& list = ListOfAll();
    // Copy depends on a highlighted row, so the selection is cleared to see the command disabled.
    list.GetGrid().ClearSelection();
    EXPECT_FALSE(Enabled(list, cmd::ID_EDIT_COPY));
    Highlight(list, {1, 3});
    EXPECT_TRUE(Enabled(list, cmd::ID_EDIT_COPY));
    // Nothing has been copied yet; paste is enabled by record list data on the clipboard, not by
    // the highlight.
    EXPECT_FALSE(Enabled(list, cmd::ID_EDIT_PASTE));
    list.OnCommand(cmd::ID_EDIT_COPY);
    ASSERT_TRUE(ReadClipboardRecordList().has_value());
    EXPECT_EQ(Members(ReadClipboardRecordList()->m_records), (std::vector<int>{1, 3}));

    DBDocument* other = Open("other.bdt");
    AddRecord(other, "Already here");
    DBRecordListView& target = MakeList(&other->GetDatabase().GetAllRecords(), other);
    EXPECT_TRUE(Enabled(target, cmd::ID_EDIT_PASTE));
    target.OnCommand(cmd::ID_EDIT_PASTE);
    // The other database holds record 0, so the two copies take the ids 1 and 2, and just these
    // are marked.
    EXPECT_EQ(Members(other->GetDatabase().GetAllRecords()), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(Members(other->GetDatabase().GetMarkedRecords()), (std::vector<int>{1, 2}));

    // Pasting into the same database duplicates.
    list.OnCommand(cmd::ID_EDIT_PASTE);
    // Four records and two copies make six, the copies being 4 and 5. A drop on a group of the
    // same database differs: it adds members and copies nothing.
    EXPECT_EQ(doc->GetDatabase().GetAllRecords().GetCount(), 6);
    EXPECT_EQ(Members(doc->GetDatabase().GetMarkedRecords()), (std::vector<int>{4, 5}));
}

TEST_F(RecordTransferTest, ADragIsRefusedOverItsOwnGridOnlyAndStartsWithoutModifiers) {
    AddRecords(3);
    DBRecordListView& source = ListOfAll();
    DBRecordListView& other = ListOfAll();
    Highlight(source, {0, 2});

    std::vector<BYTE> listData;
    std::vector<BYTE> block;
    bool canMove = false;
    int effect = DBRecordListView::kDropNone;
    // The service stands in for the system's drag loop. It keeps what the grid offers and returns
    // effect, which the test can change between drags because it is captured by reference.
    const CRecordGridListBox::DragService previous =
        CRecordGridListBox::SetDragService([&](const std::vector<BYTE>& data, const std::vector<BYTE>& b, bool move) {
            listData = data;
            block = b;
            canMove = move;
            return effect;
        });
    KitOf(source).HoldKeys(kGridKeyCtrl);
    // With Ctrl held the drag must not start. The empty listData shows that the service was not
    // even called, which the returned 0 alone would not prove.
    EXPECT_EQ(source.GetGrid().BeginDrag(), 0);
    EXPECT_TRUE(listData.empty());
    KitOf(source).HoldKeys(0);
    effect = other.GetDragEffect(std::nullopt, true);  // no source block: none
    EXPECT_EQ(effect, DBRecordListView::kDropNone);
    // No key is held now, so this drag reaches the service and fills listData and block for the
    // checks below.
    source.GetGrid().BeginDrag();
    CRecordGridListBox::SetDragService(previous);

    ASSERT_FALSE(listData.empty());
    EXPECT_TRUE(canMove);
    EXPECT_EQ(Members(CRecordListData::FromBytes(listData).m_records), (std::vector<int>{0, 2}));
    // The block tells which grid the drag began in: the same block is refused over source and
    // accepted over other. With the flag false, other refuses it too.
    EXPECT_EQ(source.GetDragEffect(block, true), DBRecordListView::kDropNone);
    EXPECT_EQ(other.GetDragEffect(block, true), DBRecordListView::kDropMove);
    EXPECT_EQ(other.GetDragEffect(block, false), DBRecordListView::kDropNone);
    // The effect shown is a move, but the records are copied: 3 and the 2 dragged make 5, and none
    // is taken away.
    EXPECT_TRUE(other.DropPayload(listData));
    EXPECT_EQ(doc->GetDatabase().GetAllRecords().GetCount(), 5);
}

TEST_F(RecordTransferTest, DropsAndPasteReadTheOfferedDataObject) {
    AddRecords(3);
    DBRecordListView& source = ListOfAll();
    DBRecordListView& other = ListOfAll();
    Highlight(source, {1});
    CMemDataObject dragged;
    // The service stores both formats in dragged, as a real drag would offer them, so the cases
    // below work on bytes made by the grid itself.
    const CRecordGridListBox::DragService previous =
        CRecordGridListBox::SetDragService([&](const std::vector<BYTE>& data, const std::vector<BYTE>& block, bool) {
            dragged.SetData(kRecordListDataFormat, data);
            dragged.SetData(kDragDropSourceFormat, block);
            return 0;
        });
    source.GetGrid().BeginDrag();
    CRecordGridListBox::SetDragService(previous);

    struct Case {
        const char* what;
        DBRecordListView* target;
        bool sourceBlock;
        bool listData;
        int effect;
    };
    // A drop is allowed only when both formats are present and the block comes from another grid.
    // Each refused case breaks exactly one of these conditions.
    const Case cases[] = {
        {"over its own grid", &source, true, true, DBRecordListView::kDropNone},
        {"over another list", &other, true, true, DBRecordListView::kDropMove},
        {"without a source block", &other, false, true, DBRecordListView::kDropNone},
        {"without record list data", &other, true, false, DBRecordListView::kDropNone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CMemDataObject offered;
        if (c.sourceBlock)
            offered.SetData(kDragDropSourceFormat, *dragged.GetData(kDragDropSourceFormat));
        if (c.listData)
            offered.SetData(kRecordListDataFormat, *dragged.GetData(kRecordListDataFormat));
        // Hovering only asks for the effect and copies nothing, which is why the count is still 3
        // after the loop.
        EXPECT_EQ(c.target->OnDragOver(offered), c.effect);
    }
    // A drop without record list data copies nothing; with it, the copy.
    CMemDataObject blockOnly;
    blockOnly.SetData(kDragDropSourceFormat, *dragged.GetData(kDragDropSourceFormat));
    // The source block alone carries no records, so the drop fails and the count stays at 3.
    EXPECT_FALSE(other.OnDrop(blockOnly));
    EXPECT_EQ(doc->GetDatabase().GetAllRecords().GetCount(), 3);
    // One row was highlighted when the drag began, so the count goes from 3 to 4.
    EXPECT_TRUE(other.OnDrop(dragged));
    EXPECT_EQ(doc->GetDatabase().GetAllRecords().GetCount(), 4);

    // Paste reads the clipboard through the same path.
    ASSERT_TRUE(ui.clipboard.Open(nullptr));
    // The clipboard is emptied and filled while it is open, and closed before the drop reads it
    // through CClipboardDataObject.
    ui.clipboard.Empty();
    ui.clipboard.SetData(kRecordListDataFormat, *dragged.GetData(kRecordListDataFormat));
    ui.clipboard.Close();
    EXPECT_TRUE(other.OnDrop(CClipboardDataObject(ui.clipboard)));
    EXPECT_EQ(doc->GetDatabase().GetAllRecords().GetCount(), 5);
}

TEST_F(RecordTransferTest, ADamagedPayloadIsShownAndCopiesNothing) {
    AddRecords(2);
    DBRecordListView& list = ListOfAll();
    std::vector<BYTE> bytes = CRecordListData(doc->GetPathName(), doc->GetDatabase().GetAllRecords()).ToBytes();
    // The payload starts out valid and loses its last two bytes, so reading it fails at the end
    // rather than at the start. Even then no record may have been copied: the count stays at 2 and
    // one message is shown.
    bytes.resize(bytes.size() - 2);
    EXPECT_FALSE(list.DropPayload(bytes));
    EXPECT_EQ(ui.messages.Messages().size(), 1u);
    EXPECT_EQ(doc->GetDatabase().GetAllRecords().GetCount(), 2);
}

}  // namespace
}  // namespace rectest

/*
 * Checks which database commands are enabled in a given state, and how a database document opens,
 * closes, marks and deletes its records. The first tests feed hand-built state values to the
 * enabling functions; the later ones drive a real document through the fixture, whose fakes record
 * message boxes, frames, progress and view hints. Answers to questions are queued before the call
 * that asks them, because the dialog is answered inside that call. Several tests close the
 * database and open it again, so that they judge what reached the file and not just the state in
 * memory.
 */
#include <gtest/gtest.h>

#include <initializer_list>
#include <set>

#include "framework/file_document_template.h"
#include "framework/file_locations_recent.h"
#include "records/db_command_state.h"
#include "records/db_document.h"
#include "storage/db/index_check.h"
#include "tests/records/records_fixture.h"

namespace rectest {
namespace {

// ---- the enabling table ---------------------------------------------------------------

struct EnableCase {
    UINT id;
    // Expected in the states: writable with records and marks, writable with
    // records and none marked, writable and empty, read-only with marks,
    // read-only and none marked.
    bool markedRw, unmarkedRw, emptyRw, markedRo, unmarkedRo;
};

// Runs every row of the table against five fixed states. A state lists, in order, whether the
// database can be modified, its record count, its marked count, its group count and whether a
// record editor can be made. The group count stays 0 because group commands have their own test.
TEST(DatabaseCommandState, EnablingTable) {
    // The window layer makes record editors in every state of the table.
    const DBCommandState markedRw{true, 5, 2, 0, true};
    const DBCommandState unmarkedRw{true, 5, 0, 0, true};
    const DBCommandState emptyRw{true, 0, 0, 0, true};
    const DBCommandState markedRo{false, 5, 2, 0, true};
    const DBCommandState unmarkedRo{false, 5, 0, 0, true};
    const EnableCase cases[] = {
        {ID_DB_NEW_RECORD, true, true, true, false, false},
        {ID_DB_CLEAR_MARKED, true, false, false, true, false},
        {ID_DB_EXCHANGE_MARKED, true, true, false, true, true},
        {ID_DB_COPY_MARKED, true, false, false, true, false},
        {ID_DB_DELETE_MARKED, true, false, false, false, false},
        {ID_DB_GLOBAL_EDIT, true, false, false, false, false},
        {ID_DB_GLOBAL_REPLACE, true, false, false, false, false},
        {ID_DB_GLOBAL_CHANGE_WORKFORM, true, false, false, false, false},
        {ID_DB_GLOBAL_MOVE_FIELD, true, false, false, false, false},
        {ID_DB_RENUMBER, true, true, false, false, false},
        {ID_DB_SEARCH, true, true, true, true, true},
        {ID_DB_SEARCH_DUPLICATES, true, true, true, true, true},
        {ID_DB_CONFIGURE_SORTS, true, true, false, true, true},
        {ID_DB_IMPORT_TEXT_FILE, true, true, true, false, false},
        {ID_DB_IMPORT_WEB_PAGE, true, true, true, false, false},
        {ID_DB_EXPORT_MARKED, true, false, false, true, false},
        {ID_DB_CONFIGURE_DUPLICATES, true, true, true, false, false},
        {ID_DB_CONFIGURE_BIBLIOGRAPHY, true, true, true, true, true},
        {ID_DB_CONFIGURE_SUBJECT_BIBLIOGRAPHY, true, true, true, true, true},
        {ID_DB_CONFIGURE_COPY_SPECIAL, true, true, true, true, true},
        {ID_DB_SAVE_AS, true, true, true, true, true},
    };
    // The enabling function returns a BOOL, so each result is compared with FALSE first; a nonzero
    // value other than 1 would otherwise fail to equal the bool in the table.
    for (const EnableCase& c : cases) {
        // Adds the command id to a failure message, since the five expectations look the same for
        // each row.
        SCOPED_TRACE(c.id);
        EXPECT_TRUE(IsDatabaseCommand(c.id));
        EXPECT_EQ(IsDatabaseCommandEnabled(c.id, markedRw) != FALSE, c.markedRw);
        EXPECT_EQ(IsDatabaseCommandEnabled(c.id, unmarkedRw) != FALSE, c.unmarkedRw);
        EXPECT_EQ(IsDatabaseCommandEnabled(c.id, emptyRw) != FALSE, c.emptyRw);
        EXPECT_EQ(IsDatabaseCommandEnabled(c.id, markedRo) != FALSE, c.markedRo);
        EXPECT_EQ(IsDatabaseCommandEnabled(c.id, unmarkedRo) != FALSE, c.unmarkedRo);
    }
}

// New Record needs a record editor window; no other command does.
TEST(DatabaseCommandState, NewRecordWaitsForARecordEditor) {
    for (const DBCommandState& s : {DBCommandState{true, 5, 2, 0, false}, DBCommandState{true, 0, 0, 0, false},
                                    DBCommandState{false, 5, 2, 0, false}})
        EXPECT_FALSE(IsDatabaseCommandEnabled(ID_DB_NEW_RECORD, s));
    // Same counts as the writable state with marks in the table, but without an editor: commands
    // that work on the marked set must not be affected by the missing window.
    const DBCommandState withoutEditor{true, 5, 2, 0, false};
    for (UINT id : {ID_DB_CLEAR_MARKED, ID_DB_EXCHANGE_MARKED, ID_DB_COPY_MARKED, ID_DB_DELETE_MARKED})
        EXPECT_TRUE(IsDatabaseCommandEnabled(id, withoutEditor)) << id;
}

// Groups run from 0 to 100. With 0 there is nothing to open, from 1 to 99 both kinds of command
// work, and at 100 the limit is reached, so New Group goes off while opening stays on.
TEST(DatabaseCommandState, GroupCommandsFollowTheGroupCount) {
    const struct {
        int groups;
        bool newGroup, openGroup;
    } cases[] = {{0, true, false}, {1, true, true}, {99, true, true}, {100, false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.groups);
        // Read-only and without records on purpose: the group commands must depend on the group
        // count alone. The editor member is left out and takes its default.
        DBCommandState s{false, 0, 0, c.groups};
        EXPECT_EQ(IsDatabaseCommandEnabled(ID_DB_NEW_GROUP, s) != FALSE, c.newGroup);
        // Both ends of the id range are expected to agree even with a single group, so the state
        // enables the range as a whole and does not compare an id with the number of groups.
        EXPECT_EQ(IsDatabaseCommandEnabled(ID_DB_GROUP_FIRST, s) != FALSE, c.openGroup);
        EXPECT_EQ(IsDatabaseCommandEnabled(ID_DB_GROUP_LAST, s) != FALSE, c.openGroup);
    }
    // The id just past the range guards against an off-by-one in the range check. The state below
    // has nonzero counts throughout, so the refusal can only come from the id.
    EXPECT_FALSE(IsDatabaseCommand(ID_DB_GROUP_LAST + 1));
    EXPECT_FALSE(IsDatabaseCommandEnabled(ID_DB_GROUP_LAST + 1, DBCommandState{true, 9, 9, 9}));
}

using DBDocumentTest = RecordsTest;

// The update handlers of the document answer from the open database.
TEST_F(DBDocumentTest, UpdateHandlersFollowTheOpenDatabase) {
    DBDocument* doc = Open("a.bdt");
    ASSERT_NE(doc, nullptr);
    AddRecord(doc, "One");
    // Sends one command through the document's update handler and returns the resulting enabled
    // flag. The inner expectation makes sure the handler took the command, as an unhandled one
    // would leave the flag meaningless.
    auto enabled = [&](DBDocument* d, UINT id) {
        CCmdUI cmd(id);
        EXPECT_TRUE(d->OnUpdateCommand(&cmd)) << id;
        return cmd.m_bEnabled;
    };
    EXPECT_TRUE(enabled(doc, ID_DB_NEW_RECORD));
    // Without record editor windows New Record is disabled.
    frames.missingKinds = {DBRecordTemplate::kRecordEditorResource};
    EXPECT_FALSE(enabled(doc, ID_DB_NEW_RECORD));
    // The editor must be available again here, or the checks that follow would run in a different
    // state from the one they mean to test.
    frames.missingKinds.clear();
    EXPECT_FALSE(enabled(doc, ID_DB_DELETE_MARKED));
    // Marks the record directly in the set; the handler has to read the count at the time of the
    // call, so the same command changes from disabled to enabled.
    doc->GetDatabase().GetMarkedRecords().Add(0);
    EXPECT_TRUE(enabled(doc, ID_DB_DELETE_MARKED));
    Close(doc);

    DBDocument* ro = Open("a.bdt", kOpenNoWindow | kOpenReadOnly);
    ASSERT_NE(ro, nullptr);
    EXPECT_TRUE(ro->IsReadOnly());
    // Marks can still be changed in a read-only database. That lets the next lines separate
    // commands that alter records, which stay off, from those that only use or change the marks.
    ro->GetDatabase().GetMarkedRecords().Add(0);
    EXPECT_FALSE(enabled(ro, ID_DB_NEW_RECORD));
    EXPECT_FALSE(enabled(ro, ID_DB_DELETE_MARKED));
    EXPECT_TRUE(enabled(ro, ID_DB_CLEAR_MARKED));
    EXPECT_TRUE(enabled(ro, ID_DB_EXCHANGE_MARKED));
    EXPECT_TRUE(enabled(ro, ID_DB_COPY_MARKED));
}

// ---- life cycle ------------------------------------------------------------------------

TEST_F(DBDocumentTest, OpensThroughTheDatabaseTemplateAndKeepsItsChildTemplates) {
    DBDocument* doc = Open("life.bdt");
    ASSERT_NE(doc, nullptr);
    EXPECT_STREQ(doc->GetRuntimeClass()->m_lpszClassName, "DBDocument");
    EXPECT_TRUE(doc->GetDatabase().IsOpen());
    EXPECT_TRUE(doc->GetDatabase().CanModify());
    EXPECT_EQ(doc->GetFileKind(), 0x8002);
    EXPECT_EQ(doc->GetFileVersion(), 1030);
    EXPECT_EQ(doc->GetRecordTemplate().GetResourceID(), 3u);
    EXPECT_EQ(doc->GetSearchTemplate().GetResourceID(), 4u);
    EXPECT_EQ(doc->GetGroupTemplate().GetResourceID(), 5u);
    EXPECT_EQ(doc->GetDuplicatesTemplate().GetResourceID(), 7u);
    CString name;
    EXPECT_TRUE(doc->GetRecordTemplate().GetDocString(name, CDocTemplate::windowTitle));
    EXPECT_EQ(name, "Edit Record");
    // A database that is open is found again, not opened twice.
    EXPECT_EQ(app->OpenDatabase(File("life.bdt"), kOpenNoWindow), doc);
}

TEST_F(DBDocumentTest, OpeningWithAWindowPutsThePathFirstInRecentDatabases) {
    // Calls the application directly with flags that do not include kOpenNoWindow, so a database
    // frame is created and the path enters the recent list. The file does not exist yet, hence the
    // create flag.
    CDocument* doc = app->OpenDatabase(File("recent.bdt"), kOpenCreateIfMissing);
    ASSERT_NE(doc, nullptr);
    // Stops the test on an empty list, because calling front() on it would be undefined behaviour.
    ASSERT_FALSE(GetRecentDatabases().GetEntries().empty());
    EXPECT_EQ(GetRecentDatabases().GetEntries().front(), File("recent.bdt"));
    EXPECT_EQ(frames.resources, std::vector<UINT>{2});
}

TEST_F(DBDocumentTest, ClosingTheDatabaseClosesItsRecordsWithoutAsking) {
    DBDocument* doc = Open("close.bdt");
    LONG id = AddRecord(doc, "Kept");
    DBRecord* rec = doc->OpenRecord(id, TRUE);
    ASSERT_NE(rec, nullptr);
    // An id of -1 asks for a new record that is not stored in the database yet.
    DBRecord* fresh = doc->OpenRecord(-1, TRUE);
    ASSERT_NE(fresh, nullptr);
    fresh->FieldAt(4) = CStyledString("unsaved");
    fresh->SetModifiedFlag(TRUE);
    Close(doc);
    // Two editors were open, one for the stored record and one for the new one. The modified new
    // record is dropped without a question, which the empty message list confirms.
    EXPECT_EQ(frames.closed, 2);
    EXPECT_TRUE(ui.messages.Messages().empty());
    EXPECT_EQ(app->FindOpenDocument(File("close.bdt")), nullptr);
}

// Walks through three outcomes: an unmodified record passes without a question, Cancel makes the
// whole call return FALSE, and Yes stores the record and resets its modified flag.
TEST_F(DBDocumentTest, SaveModifiedAsksEachModifiedRecord) {
    DBDocument* doc = Open("ask.bdt");
    LONG id = AddRecord(doc, "Title");
    DBRecord* rec = doc->OpenRecord(id, TRUE);
    ASSERT_NE(rec, nullptr);
    EXPECT_TRUE(doc->SaveModified());
    EXPECT_TRUE(ui.messages.Messages().empty());
    rec->FieldAt(4) = CStyledString("Changed");
    rec->SetModifiedFlag(TRUE);
    ui.messages.QueueAnswers({IDCANCEL});
    EXPECT_FALSE(doc->SaveModified());
    ui.messages.QueueAnswers({IDYES});
    EXPECT_TRUE(doc->SaveModified());
    EXPECT_FALSE(rec->IsModified());
    // Reads the record from the database into a separate object, so the check sees the stored text
    // and not the editor's copy. The object lives on the stack, so the framework must not delete
    // it; hence the cleared auto-delete flag.
    DBRecord stored;
    stored.m_bAutoDelete = false;
    doc->GetDatabase().LoadRecord(stored, id);
    EXPECT_EQ(stored.GetField(4).GetText(), "Changed");
}

// The result tells whether a message was shown: 0 means none, otherwise it is the button pressed.
// The second call on the same read-only document returns 0 and adds no message.
TEST_F(DBDocumentTest, WarnReadOnlyOnceWarnsOnlyAReadOnlyDocumentAndOnlyOnce) {
    DBDocument* rw = Open("warn.bdt");
    EXPECT_EQ(rw->WarnReadOnlyOnce(DBDocument::kMsgReadOnlyGroups), 0);
    // The first open leaves a file behind, and closing it lets the same path be opened again as
    // read-only.
    Close(rw);
    DBDocument* ro = Open("warn.bdt", kOpenNoWindow | kOpenReadOnly);
    ASSERT_NE(ro, nullptr);
    EXPECT_EQ(ro->WarnReadOnlyOnce(DBDocument::kMsgReadOnlyGroups), IDOK);
    EXPECT_EQ(ro->WarnReadOnlyOnce(DBDocument::kMsgReadOnlyGroups), 0);
    ASSERT_EQ(ui.messages.Messages().size(), 1u);
    EXPECT_EQ(ui.messages.Single().text,
              "This database was opened read-only. You may edit groups, but changes will be lost when the "
              "database is closed.");
}

// ---- marked set ---------------------------------------------------------------------------

TEST_F(DBDocumentTest, ExchangeTwiceRestoresTheMarksAndClearEmptiesThem) {
    DBDocument* doc = Open("marks.bdt");
    for (int i = 0; i < 5; ++i) AddRecord(doc, "R");
    FakeView* view = Watch(doc);
    DBRecordSet& marked = doc->GetDatabase().GetMarkedRecords();
    // Exchanging swaps marked and unmarked records, so starting from no marks it marks all five.
    doc->OnExchangeMarkedSet();
    EXPECT_EQ(Members(marked), (std::vector<int>{0, 1, 2, 3, 4}));
    // Leaves 0, 2 and 4 marked, so the next exchange must give the complement, 1 and 3. Two
    // further exchanges lead back to the same set.
    marked.Remove(1);
    marked.Remove(3);
    doc->OnExchangeMarkedSet();
    EXPECT_EQ(Members(marked), (std::vector<int>{1, 3}));
    doc->OnExchangeMarkedSet();
    doc->OnExchangeMarkedSet();
    EXPECT_EQ(Members(marked), (std::vector<int>{1, 3}));
    doc->OnClearMarkedSet();
    EXPECT_EQ(marked.GetCount(), 0);
    // Four exchanges and one clear give five hints. The two direct Remove calls on the set notify
    // no view.
    EXPECT_EQ(view->Count(kHintMarkedSetChanged), 5);
}

// ---- New Record ---------------------------------------------------------------------------

TEST_F(DBDocumentTest, NewRecordOpensABlankRecordInAnEditor) {
    DBDocument* doc = Open("new.bdt");
    // The title of a new record is built from the database title, so a known one is set first.
    doc->SetTitle("new");
    doc->OnNewRecord();
    ASSERT_EQ(doc->GetOpenRecords().size(), 1u);
    DBRecord* rec = doc->GetOpenRecords().front();
    EXPECT_EQ(rec->GetRecordID(), -1);
    EXPECT_EQ(rec->GetTitle(), "new:New Record");
    EXPECT_EQ(rec->GetHost(), doc);
    // One frame with the record editor's resource was made; the fixture's open produced no
    // database frame that would appear here too.
    EXPECT_EQ(frames.resources, std::vector<UINT>{3});
    EXPECT_EQ(frames.shown, 1);
}

// ---- Delete Marked Records ----------------------------------------------------------------

TEST_F(DBDocumentTest, DeleteAsksWithTheCountedText) {
    // The singular has its own wording without a digit, so both forms are checked.
    const struct {
        int marked;
        const char* text;
    } cases[] = {{1, "Are you sure you want to delete the one marked record?"},
                 {12, "Are you sure you want to delete 12 marked records?"}};
    DBDocument* doc = Open("ask.bdt");
    for (int i = 0; i < 12; ++i) AddRecord(doc, "R");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.marked);
        // Drops the message of the previous case, because Single() below is meant to see exactly
        // one.
        ui.messages.Clear();
        DBRecordSet& marked = doc->GetDatabase().GetMarkedRecords();
        marked.RemoveAll();
        for (int i = 0; i < c.marked; ++i) marked.Add(i);
        ui.messages.QueueAnswers({IDCANCEL});
        doc->OnDeleteMarkedRecords();
        const bxtest::RecordedMessage& m = ui.messages.Single();
        EXPECT_EQ(m.text, c.text);
        EXPECT_EQ(m.helpId, kHelpDeleteMarked);
        // The style also carries icon and default-button bits; the mask keeps just the button set
        // for the comparison.
        EXPECT_EQ(m.style & MB_TYPEMASK, MB_OKCANCEL);
        // Cancel must leave the twelve records in place, which also lets the next case reuse them.
        EXPECT_EQ(doc->GetDatabase().GetAllRecords().GetCount(), 12);
    }
}

// Record 2 is both marked and open with unsaved changes, record 1 is only marked. Confirming the
// deletion covers the loss of those edits, so no second question may appear.
TEST_F(DBDocumentTest, DeleteClosesAnOpenEditorWithoutAskingAndTellsTheViews) {
    DBDocument* doc = Open("del.bdt");
    for (int i = 0; i < 4; ++i) AddRecord(doc, "R");
    DBRecord* open = doc->OpenRecord(2, TRUE);
    ASSERT_NE(open, nullptr);
    open->FieldAt(4) = CStyledString("edited, not saved");
    open->SetModifiedFlag(TRUE);
    FakeView* list = Watch(doc);
    DBRecordSet& marked = doc->GetDatabase().GetMarkedRecords();
    marked.Add(1);
    marked.Add(2);
    ui.messages.QueueAnswers({IDOK});
    doc->OnDeleteMarkedRecords();
    EXPECT_EQ(ui.messages.Messages().size(), 1u);  // only the question
    EXPECT_EQ(frames.closed, 1);
    EXPECT_TRUE(doc->GetOpenRecords().empty());
    EXPECT_EQ(Members(doc->GetDatabase().GetAllRecords()), (std::vector<int>{0, 3}));
    EXPECT_EQ(marked.GetCount(), 0);
    // One hint for the whole run, although two records were deleted.
    EXPECT_EQ(list->Count(kHintRecordsChanged), 1);
    EXPECT_EQ(ui.progress.Last().caption, "Deleting Marked Records...");
}

// A record document that a holder keeps alive after its record was deleted
// is detached: a new record that reuses the id is not taken for it, and it
// cannot be saved back.
TEST_F(DBDocumentTest, DeleteDetachesARecordThatIsStillHeld) {
    DBDocument* doc = Open("held.bdt");
    for (int i = 0; i < 3; ++i) AddRecord(doc, "R" + std::to_string(i));
    DBRecord* kept = doc->OpenRecord(1, FALSE);
    ASSERT_NE(kept, nullptr);
    // The extra reference keeps the document object alive through the deletion, so its detached
    // state can be examined afterwards.
    kept->AddRef();
    doc->GetDatabase().GetMarkedRecords().Add(1);
    ui.messages.QueueAnswers({IDOK});
    doc->OnDeleteMarkedRecords();
    // Detaching shows in two places: the template no longer finds a document for the id, and the
    // held document has lost its host.
    EXPECT_EQ(doc->GetRecordTemplate().FindRecordDocument(1), nullptr);
    EXPECT_EQ(kept->GetHost(), nullptr);
    // Records 0 and 2 remain, so the new record receives the freed id 1. Opening it must create
    // another document instead of returning the held one with its old contents.
    LONG reused = AddRecord(doc, "New");
    EXPECT_EQ(reused, 1);
    DBRecord* opened = doc->OpenRecord(1, FALSE);
    ASSERT_NE(opened, nullptr);
    EXPECT_NE(opened, kept);
    EXPECT_EQ(opened->GetField(4).GetText(), "New");
    ui.messages.Clear();
    // Were this to succeed, the deleted record's contents could overwrite the new record that now
    // has the same id.
    EXPECT_FALSE(kept->Save(1, 0));
    // Balances the AddRef above; the pointer must not be used after this.
    kept->Release();  // the last holder: the record goes
}

TEST_F(DBDocumentTest, UpdateAllRecordDocumentsReachesEveryDatabase) {
    DBDocument* a = Open("a.bdt");
    DBDocument* b = Open("b.bdt");
    AddRecord(a, "A");
    AddRecord(b, "B");
    DBRecord* ra = a->OpenRecord(0, TRUE);
    DBRecord* rb = b->OpenRecord(0, TRUE);
    ASSERT_NE(ra, nullptr);
    ASSERT_NE(rb, nullptr);
    // Watches the database document itself, to show that the update goes to record documents and
    // not to the views of the database.
    FakeView* dbView = Watch(a);
    UpdateAllRecordDocuments(*app->m_pDatabaseTemplate, nullptr, 0, nullptr);
    EXPECT_EQ(FirstView(ra)->Count(0), 1);
    EXPECT_EQ(FirstView(rb)->Count(0), 1);
    EXPECT_TRUE(dbView->hints.empty());
}

TEST_F(DBDocumentTest, DeleteCancelledInTheProgressKeepsTheRest) {
    DBDocument* doc = Open("cancel.bdt");
    for (int i = 0; i < 6; ++i) AddRecord(doc, "R");
    doc->OnExchangeMarkedSet();
    ui.messages.QueueAnswers({IDOK});
    // The cancel comes at the third step, so records 0 and 1 are already gone while 2 to 5 remain.
    // Cancelling does not roll back finished deletions, and the reopened file shows the same four
    // records.
    ui.progress.CancelAtStep(3);
    doc->OnDeleteMarkedRecords();
    EXPECT_EQ(Members(doc->GetDatabase().GetAllRecords()), (std::vector<int>{2, 3, 4, 5}));
    Close(doc);
    DBDocument* again = Open("cancel.bdt");
    EXPECT_EQ(again->GetDatabase().GetAllRecords().GetCount(), 4);
}

// The database's duplicate index, failing from its n-th removal on (after
// its own upkeep, so that the other indexes of that change moved already).
class FailingRemoval : public DBDuplicateIndex {
public:
    // Wraps the given index without owning it, so that index must outlive the wrapper.
    FailingRemoval(DBDuplicateIndex* inner, int failAt) : m_inner(inner), m_nFailAt(failAt) {}
    void AddRecord(const DBRecord& record) override { m_inner->AddRecord(record); }
    void UpdateRecord(const DBRecord& oldRecord, const DBRecord& newRecord) override {
        m_inner->UpdateRecord(oldRecord, newRecord);
    }
    void RemoveRecord(const DBRecord& record) override {
        m_inner->RemoveRecord(record);
        // Counts after the inner removal has been done. With a limit of 4, removals 1 to 3 pass
        // and the fourth throws; the comparison is >= so that later attempts would fail as well.
        if (++m_nRemovals >= m_nFailAt)
            throw CFileException(CFileException::hardIO, EIO, "refs.bdt");
    }
    void RemoveAll() override { m_inner->RemoveAll(); }
    BOOL IsDuplicate(const DBRecord& record) override { return m_inner->IsDuplicate(record); }

private:
    DBDuplicateIndex* m_inner;
    int m_nFailAt;
    int m_nRemovals = 0;
};

// A deletion that fails stops Delete Marked and is reported; it undoes only
// itself, so the deletions before it stay, in the commit that follows too.
TEST_F(DBDocumentTest, AFailedDeletionStopsAndTheDeletionsBeforeItStay) {
    DBDocument* doc = Open("failing.bdt");
    for (int i = 0; i < 6; ++i) AddRecord(doc, "R" + std::to_string(i));
    DBDatabase& db = doc->GetDatabase();
    doc->OnExchangeMarkedSet();
    DBDuplicateIndex* own = db.GetDuplicateIndex();
    // Six records are marked and the fourth removal fails: 0, 1 and 2 are deleted, the attempt on
    // 3 is undone, and 4 and 5 are not deleted.
    FailingRemoval failing(own, 4);
    db.SetDuplicateIndex(&failing);
    ui.messages.QueueAnswers({IDOK});
    doc->OnDeleteMarkedRecords();
    // Puts the database's own index back before the checks and the close, since the wrapper is a
    // local object that would leave a dangling pointer behind.
    db.SetDuplicateIndex(own);
    ASSERT_EQ(ui.messages.Messages().size(), 2u);  // the question, then the failure
    // The file name given to the exception must reach the user's message, which shows that the
    // failure is reported and not swallowed.
    EXPECT_NE(ui.messages.Messages().back().text.find("refs.bdt"), CString::npos);
    EXPECT_EQ(Members(db.GetAllRecords()), (std::vector<int>{3, 4, 5}));
    // Record 3 keeps its mark as well as its data, so the marks still name exactly the records
    // left to delete.
    EXPECT_EQ(Members(db.GetMarkedRecords()), (std::vector<int>{3, 4, 5}));
    ExpectSound(db);
    // Lists each index problem as its own failure; an undo that restored the record but not its
    // index entries would show up here.
    for (const CString& f : VerifyIndexes(db)) ADD_FAILURE() << "index: " << f;
    Close(doc);
    DBDocument* again = Open("failing.bdt");
    EXPECT_EQ(Members(again->GetDatabase().GetAllRecords()), (std::vector<int>{3, 4, 5}));
    ExpectSound(again->GetDatabase());
}

// Puts volume on the delete path: with this many records, leftovers in the store or in an index
// would show as nonzero counts after reopening.
TEST_F(DBDocumentTest, DeletingTenThousandMarkedRecordsLeavesASoundEmptyDatabase) {
    DBDocument* doc = Open("big.bdt");
    DBDatabase& db = doc->GetDatabase();
    // Short records, so that the test spends its time on the deletes.
    constexpr int kRecords = 10000;
    for (int i = 0; i < kRecords; ++i) {
        DBRecord r;
        // The record is a local of the loop body and is destroyed at the end of each pass, so it
        // must not delete itself.
        r.m_bAutoDelete = false;
        r.SetDatabase(&db);
        const CString n = std::to_string(i);
        r.SetField(1, CStyledString("Author" + n + ", A."));
        r.SetField(4, CStyledString("Title " + n));
        // Years repeat every 120 records, from 1900 to 2019, so many records share a year while
        // authors and titles stay distinct.
        r.SetField(20, CStyledString(std::to_string(1900 + i % 120)));
        // Numbers run in steps of ten, from 10 for the first record to 100000 for the last.
        r.SetRecordNumber(10 + 10 * i);
        db.AddRecord(r, db.GetFreeRecordNumber());
    }
    // Commits once for the whole batch instead of after each record.
    db.Commit();
    doc->OnExchangeMarkedSet();
    ASSERT_EQ(db.GetMarkedRecords().GetCount(), kRecords);
    ui.messages.QueueAnswers({IDOK});
    doc->OnDeleteMarkedRecords();
    EXPECT_EQ(ui.messages.Single().text, "Are you sure you want to delete 10000 marked records?");
    Close(doc);

    DBDocument* again = Open("big.bdt", kOpenNoWindow);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->GetDatabase().GetAllRecords().GetCount(), 0);
    // The record count alone could be 0 while entries remain underneath, so the store and the
    // first sort index are counted separately.
    EXPECT_EQ(again->GetDatabase().GetRecordStore().GetEntryCount(), 0);
    EXPECT_EQ(again->GetDatabase().GetSortIndex(0).GetEntryCount(), 0);
    ExpectSound(again->GetDatabase());
}

}  // namespace
}  // namespace rectest

/*
 * Checks how a database document's record template opens, reuses, refuses and remembers records.
 * The tests start from one database whose four records have ids 0 to 3, and go through the
 * template or through the document's own open calls. What happened is read from three places: the
 * template's list of open record documents, the fake frame factory's list of requested frames, and
 * the messages collected by the scripted user interface. A refused open has to return null and
 * also leave no record document behind.
 */
#include <gtest/gtest.h>

#include "platform/core/archive.h"
#include "records/db_document.h"
#include "records/db_record_template.h"
#include "storage/db/record_operation.h"
#include "tests/records/records_fixture.h"

namespace rectest {
namespace {

class RecordTemplateTest : public RecordsTest {
protected:
    // The base set-up comes first because it creates the application that Open uses. The title set
    // here is the prefix the tests expect in record titles, as in "records:Edit Record".
    void SetUp() override {
        RecordsTest::SetUp();
        doc = Open("records.bdt");
        ASSERT_NE(doc, nullptr);
        doc->SetTitle("records");
        for (int i = 0; i < 4; ++i) AddRecord(doc, "Record " + std::to_string(i));
    }
    DBRecordTemplate& Template() { return doc->GetRecordTemplate(); }

    // Borrowed: the fixture's held list keeps the document open until TearDown, so tests must not
    // delete it.
    DBDocument* doc = nullptr;
};

TEST_F(RecordTemplateTest, AnOpenRecordIsBroughtToTheFrontNotOpenedTwice) {
    DBRecord* first = Template().OpenRecord(1, TRUE);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetTitle(), "records:Edit Record");
    EXPECT_EQ(first->GetField(4).GetText(), "Record 1");
    DBRecord* again = Template().OpenRecord(1, TRUE);
    EXPECT_EQ(again, first);
    // The factory notes a resource for each frame asked for, so a size of 1 after two opens means
    // the second made no new window and only activated the first view.
    EXPECT_EQ(frames.resources.size(), 1u);
    EXPECT_EQ(FirstView(first)->activations, 1);
    EXPECT_EQ(Template().FindRecordDocument(1), first);
    EXPECT_EQ(Template().FindRecordDocument(2), nullptr);
}

TEST_F(RecordTemplateTest, ARecordOpenWithoutAWindowGetsOneWhenAskedVisible) {
    DBRecord* hidden = doc->OpenRecord(2, FALSE);
    ASSERT_NE(hidden, nullptr);
    EXPECT_FALSE(hidden->HasViews());
    EXPECT_TRUE(frames.resources.empty());
    DBRecord* shown = doc->OpenRecord(2, TRUE);
    EXPECT_EQ(shown, hidden);
    EXPECT_TRUE(shown->HasViews());
    EXPECT_EQ(frames.resources, std::vector<UINT>{3});
}

TEST_F(RecordTemplateTest, ADeletedRecordShows4128AndOpensNothing) {
    doc->GetDatabase().DeleteRecord(3);
    doc->GetDatabase().Commit();
    EXPECT_EQ(Template().OpenRecord(3, TRUE), nullptr);
    EXPECT_EQ(ui.messages.Single().text,
              "An attempt was made to access a record that has been deleted from " + File("records.bdt") + ".");
    EXPECT_TRUE(Template().GetDocuments().empty());
    EXPECT_TRUE(frames.resources.empty());
}

// A stored image that cannot be read (a field index of 50).
class BadImage : public CObject {
public:
    // Only the storing direction is written, since the test just needs the bytes in the store.
    void Serialize(CArchive& ar) override {
        ar << WORD{0x8888} << WORD{1} << std::int32_t{5} << std::int32_t{5} << std::int16_t{0} << std::int32_t{77};
        ar << BYTE{50} << BYTE{0xFF};
    }
};

TEST_F(RecordTemplateTest, ARecordThatDoesNotLoadIsNeverHandedOut) {
    BadImage bad;
    // Replaces the stored image beneath the record classes, so id 2 still exists in the database
    // but fails when it is loaded.
    ASSERT_TRUE(doc->GetDatabase().GetRecordStore().RewriteObject(bad, 2));
    for (BOOL visible : {FALSE, TRUE}) {
        SCOPED_TRACE(visible);
        // Cleared on each round, so the count of one below belongs to this open alone and shows
        // that no second message is added to the load's report.
        ui.messages.Clear();
        EXPECT_EQ(Template().OpenRecord(2, visible), nullptr);
        EXPECT_EQ(ui.messages.Messages().size(), 1u);  // the load's own report
        EXPECT_TRUE(Template().GetDocuments().empty());
    }
    EXPECT_TRUE(frames.resources.empty());
    // A pass over the records skips it the same way.
    EXPECT_EQ(doc->OpenRecordDocument(2), nullptr);
}

TEST_F(RecordTemplateTest, AFrameThatCannotBeMadeShows61700AndKeepsNoRecord) {
    // The fake factory now notes the request and returns false without adding a view, so the
    // record has been opened by the time the failure is known and must be dropped again.
    frames.fail = true;
    EXPECT_EQ(Template().OpenRecord(1, TRUE), nullptr);
    EXPECT_EQ(ui.messages.Messages().size(), 1u);
    EXPECT_TRUE(Template().GetDocuments().empty());
}

TEST_F(RecordTemplateTest, RememberedIdsFollowOpensAndFirstSaves) {
    // Starts at a value that is no record's id, so the 0 expected later must have been written by
    // the call.
    LONG prev = -9;
    EXPECT_FALSE(Template().GetPreviousRecordID(prev));
    Template().OpenRecord(0, TRUE);
    // One open gives a last record but no previous one; after 0 and then 2, the previous is 0.
    EXPECT_FALSE(Template().GetPreviousRecordID(prev));
    Template().OpenRecord(2, TRUE);
    ASSERT_TRUE(Template().GetPreviousRecordID(prev));
    EXPECT_EQ(prev, 0);
    // An id of -1 asks for a new record. It gets an id only when saved, so the last stays 2 while
    // the previous moves from 0 to 2.
    DBRecord* fresh = Template().OpenRecord(-1, TRUE);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->GetTitle(), "records:New Record");
    ASSERT_TRUE(Template().GetPreviousRecordID(prev));
    EXPECT_EQ(prev, 2);
    EXPECT_EQ(Template().GetLastRecordID(), 2);

    // The first save of the new record: it becomes the last, 2 the previous.
    FakeView* list = Watch(doc);
    fresh->FieldAt(4) = CStyledString("Brand new");
    fresh->SetModifiedFlag(TRUE);
    fresh->OnFileSave();
    // Ids 0 to 3 are taken, so the first save stores the record as 4.
    EXPECT_EQ(fresh->GetRecordID(), 4);
    EXPECT_EQ(Template().GetLastRecordID(), 4);
    ASSERT_TRUE(Template().GetPreviousRecordID(prev));
    EXPECT_EQ(prev, 2);
    // The view was attached just before the save, so the one hint counted here cannot come from
    // the earlier opens.
    EXPECT_EQ(list->Count(kHintRecordsChanged), 1);

    // A remembered record that was deleted is not offered.
    doc->GetDatabase().DeleteRecord(2);
    EXPECT_FALSE(Template().GetPreviousRecordID(prev));
}

TEST_F(RecordTemplateTest, TwoUnsavedNewRecordsGetDifferentNumbers) {
    DBRecord* a = Template().OpenRecord(-1, TRUE);
    DBRecord* b = Template().OpenRecord(-1, TRUE);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // The four stored records lead to 50 for the first new one. The second gets 60 although the
    // first is unsaved, so numbers held by open records have to count too.
    EXPECT_EQ(a->GetRecordNumber(), 50);
    EXPECT_EQ(b->GetRecordNumber(), 60);
}

TEST_F(RecordTemplateTest, AnEditorFrameMovesToTheRecordOpenedInIt) {
    DBRecord* a = Template().OpenRecord(0, TRUE);
    ASSERT_NE(a, nullptr);
    // Stands in for an editor window: it only tells the template which view is active, and does
    // not own that view.
    struct Frame : IRecordEditFrame {
        CView* view = nullptr;
        CView* GetActiveRecordView() override { return view; }
    } frame;
    frame.view = a->GetViews().front();
    DBRecord* b = Template().OpenRecord(1, TRUE, &frame);
    ASSERT_NE(b, nullptr);
    // The same view object is attached to the second record, which leaves the first without views.
    EXPECT_EQ(frame.view->GetDocument(), b);
    EXPECT_FALSE(a->HasViews());
    EXPECT_EQ(frames.resources.size(), 1u);  // no second frame
}

TEST_F(RecordTemplateTest, TheNavigationListGoesToTheNewEditor) {
    DBRecordSet listed(doc->GetDatabase().GetAllRecords());
    // Opens record 3 with position 2, so the view must receive the position as passed, not one
    // worked out from the record's id.
    DBRecord* rec = Template().OpenRecord(3, TRUE, nullptr, &listed, 2);
    ASSERT_NE(rec, nullptr);
    EXPECT_EQ(FirstView(rec)->navigationCount, 4);
    EXPECT_EQ(FirstView(rec)->navigationPosition, 2);
}

// Passes reach the records through the document; a record opened only for
// the pass goes away after it, one open in an editor stays.
TEST_F(RecordTemplateTest, PassesOpenRecordsThroughTheDocument) {
    DBRecord* editing = Template().OpenRecord(1, TRUE);
    ASSERT_NE(editing, nullptr);
    struct Titles : DBRecordOperation {
        using DBRecordOperation::DBRecordOperation;
        BOOL ProcessRecord(DBRecord* record) override {
            // The text is copied because a record opened only for the pass is gone once the pass
            // is over.
            titles.push_back(record->GetField(4).GetText());
            return TRUE;
        }
        std::vector<CString> titles;
    };
    DBRecordSet all(doc->GetDatabase().GetAllRecords());
    Titles pass(doc, &all);
    EXPECT_TRUE(pass.Run(TRUE, 0));
    EXPECT_EQ(pass.titles, (std::vector<CString>{"Record 0", "Record 1", "Record 2", "Record 3"}));
    ASSERT_EQ(Template().GetDocuments().size(), 1u);
    EXPECT_EQ(Template().GetDocuments().front(), editing);
}

}  // namespace
}  // namespace rectest

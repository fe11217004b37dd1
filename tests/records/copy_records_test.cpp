#include <gtest/gtest.h>

#include <memory>

#include "records/db_document.h"
#include "tests/records/records_fixture.h"

namespace rectest {
namespace {

class CopyRecordsTest : public RecordsTest {
protected:
    // A source database with ten records "T0".."T9" (created 1000 + i) and
    // records 3, 5 and 8 marked.
    DBDocument* MakeSource() {
        DBDocument* src = Open("source.bdt");
        for (int i = 0; i < 10; ++i) AddRecord(src, "T" + std::to_string(i), 1000 + i);
        for (int id : {3, 5, 8}) src->GetDatabase().GetMarkedRecords().Add(id);
        return src;
    }
    static std::unique_ptr<DBRecord> Stored(DBDocument* doc, LONG id) {
        auto r = std::make_unique<DBRecord>();
        r->m_bAutoDelete = false;
        doc->GetDatabase().LoadRecord(*r, id);
        return r;
    }
};

TEST_F(CopyRecordsTest, IntoAMissingFileCreatesItWithNewIdsAndMarksExactlyTheCopies) {
    DBDocument* src = MakeSource();
    const CString target = File("target.bdt");
    ui.prompts.QueuePath(target);
    src->OnCopyMarkedRecords();

    ASSERT_EQ(ui.prompts.Requests().size(), 1u);
    EXPECT_TRUE(ui.prompts.Requests().front().open);
    EXPECT_FALSE(ui.prompts.Requests().front().mustExist);
    EXPECT_EQ(ui.progress.Last().caption, "Copying Marked Records...");
    // The target was opened only for the copy and is closed again.
    EXPECT_EQ(app->FindOpenDocument(target), nullptr);
    EXPECT_EQ(Members(src->GetDatabase().GetMarkedRecords()), (std::vector<int>{3, 5, 8}));

    DBDocument* dst = Open("target.bdt", kOpenNoWindow);
    ASSERT_NE(dst, nullptr);
    DBDatabase& db = dst->GetDatabase();
    EXPECT_EQ(Members(db.GetAllRecords()), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(Members(db.GetMarkedRecords()), (std::vector<int>{0, 1, 2}));
    const int from[] = {3, 5, 8};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        auto copy = Stored(dst, i);
        auto original = Stored(src, from[i]);
        EXPECT_EQ(copy->GetField(4).GetText(), original->GetField(4).GetText());
        EXPECT_EQ(copy->GetRecordNumber(), original->GetRecordNumber());
        EXPECT_EQ(copy->GetWorkformID(), original->GetWorkformID());
        EXPECT_NE(copy->GetCreated(), original->GetCreated());  // new times
        EXPECT_EQ(copy->GetCreated(), copy->GetModified());
    }
    ExpectSound(db);
}

TEST_F(CopyRecordsTest, IntoTheSameDatabaseMarksOnlyTheCopies) {
    DBDocument* src = MakeSource();
    FakeView* list = Watch(src);
    ui.prompts.QueuePath(src->GetPathName());
    src->OnCopyMarkedRecords();
    DBDatabase& db = src->GetDatabase();
    EXPECT_EQ(db.GetAllRecords().GetCount(), 13);
    EXPECT_EQ(Members(db.GetMarkedRecords()), (std::vector<int>{10, 11, 12}));
    EXPECT_EQ(Stored(src, 10)->GetField(4).GetText(), "T3");
    EXPECT_EQ(Stored(src, 12)->GetField(4).GetText(), "T8");
    EXPECT_EQ(list->Count(kHintRecordsChanged), 1);
    EXPECT_TRUE(ui.messages.Messages().empty());
}

// The copy reads the stored record; the editor open on it keeps its record:
// id, times, unsaved edits and modified flag, and the template's remembered
// ids do not move.
TEST_F(CopyRecordsTest, AnOpenEditorKeepsItsRecordTimesAndEdits) {
    DBDocument* src = MakeSource();
    DBRecord* editing = src->OpenRecord(5, TRUE);
    ASSERT_NE(editing, nullptr);
    editing->FieldAt(4) = CStyledString("unsaved edit");
    editing->SetModifiedFlag(TRUE);
    const std::int32_t created = editing->GetCreated(), modified = editing->GetModified();
    const LONG lastBefore = src->GetRecordTemplate().GetLastRecordID();

    ui.prompts.QueuePath(File("target.bdt"));
    src->OnCopyMarkedRecords();

    EXPECT_EQ(editing->GetRecordID(), 5);
    EXPECT_EQ(editing->GetHost(), src);
    EXPECT_TRUE(editing->IsModified());
    EXPECT_EQ(editing->GetField(4).GetText(), "unsaved edit");
    EXPECT_EQ(editing->GetCreated(), created);
    EXPECT_EQ(editing->GetModified(), modified);
    EXPECT_EQ(src->GetRecordTemplate().GetLastRecordID(), lastBefore);
    EXPECT_EQ(Stored(src, 5)->GetField(4).GetText(), "T5");

    DBDocument* dst = Open("target.bdt", kOpenNoWindow);
    ASSERT_NE(dst, nullptr);
    EXPECT_EQ(Stored(dst, 1)->GetField(4).GetText(), "T5");
    EXPECT_TRUE(dst->GetOpenRecords().empty());
}

TEST_F(CopyRecordsTest, AMissingRecordStopsTheCopyWithFalseAndKeepsWhatWasCopied) {
    DBDocument* src = MakeSource();
    DBDocument* dst = Open("target.bdt");
    FakeView* list = Watch(dst);
    src->GetDatabase().DeleteRecord(4);
    src->GetDatabase().Commit();
    DBRecordSet ids;
    for (int id : {1, 2, 4, 7}) ids.Add(id);
    EXPECT_FALSE(dst->CopyRecordsFrom(src->GetPathName(), ids, dst->GetDatabase().GetMarkedRecords(), 5207));
    EXPECT_NE(ui.messages.Single().text.find("has been deleted from"), CString::npos);
    // Records 1 and 2 were copied; 7, after the missing one, was not.
    EXPECT_EQ(Members(dst->GetDatabase().GetMarkedRecords()), (std::vector<int>{0, 1}));
    EXPECT_EQ(list->Count(kHintRecordsChanged), 1);
    Close(dst);
    DBDocument* again = Open("target.bdt");
    EXPECT_EQ(again->GetDatabase().GetAllRecords().GetCount(), 2);
}

TEST_F(CopyRecordsTest, CancelGivesFalseAndCompleteCopyTrue) {
    DBDocument* src = MakeSource();
    DBDocument* dst = Open("target.bdt");
    DBRecordSet all(src->GetDatabase().GetAllRecords());
    ui.progress.CancelAtStep(4);
    EXPECT_FALSE(dst->CopyRecordsFrom(src->GetPathName(), all, dst->GetDatabase().GetMarkedRecords(), 5207));
    EXPECT_EQ(dst->GetDatabase().GetAllRecords().GetCount(), 3);
    ui.progress.CancelAtStep(0);
    EXPECT_TRUE(dst->CopyRecordsFrom(src->GetPathName(), all, dst->GetDatabase().GetMarkedRecords(), 5207));
    EXPECT_EQ(dst->GetDatabase().GetAllRecords().GetCount(), 13);
    EXPECT_EQ(dst->GetDatabase().GetMarkedRecords().GetCount(), 10);
}

TEST_F(CopyRecordsTest, ASourceThatDoesNotOpenGivesFalseAndChangesNothing) {
    DBDocument* dst = Open("target.bdt");
    dst->GetDatabase().GetMarkedRecords().Add(0);
    AddRecord(dst, "mine");
    DBRecordSet ids;
    ids.Add(0);
    ui.messages.Clear();
    EXPECT_FALSE(dst->CopyRecordsFrom(File("nowhere.bdt"), ids, dst->GetDatabase().GetMarkedRecords(), 5207));
    EXPECT_EQ(Members(dst->GetDatabase().GetMarkedRecords()), (std::vector<int>{0}));
    EXPECT_EQ(dst->GetDatabase().GetAllRecords().GetCount(), 1);
}

TEST_F(CopyRecordsTest, AReadOnlyTargetIsRefused) {
    DBDocument* src = MakeSource();
    Close(Open("target.bdt"));
    DBDocument* ro = Open("target.bdt", kOpenNoWindow | kOpenReadOnly);
    ASSERT_NE(ro, nullptr);
    ASSERT_TRUE(ro->IsReadOnly());
    // Copy Marked Records asks for a writable target: the open one is
    // read-only, so nothing is copied.
    ui.prompts.QueuePath(File("target.bdt"));
    src->OnCopyMarkedRecords();
    EXPECT_EQ(ro->GetDatabase().GetAllRecords().GetCount(), 0);
    ASSERT_FALSE(ui.messages.Messages().empty());
    ui.messages.Clear();
    // Called directly, the copy refuses as well.
    DBRecordSet ids(src->GetDatabase().GetMarkedRecords());
    EXPECT_FALSE(ro->CopyRecordsFrom(src->GetPathName(), ids, ro->GetDatabase().GetMarkedRecords(), 5207));
    EXPECT_EQ(ui.messages.Messages().size(), 1u);
    EXPECT_EQ(ro->GetDatabase().GetAllRecords().GetCount(), 0);
}

}  // namespace
}  // namespace rectest

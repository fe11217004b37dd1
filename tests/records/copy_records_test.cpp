#include <gtest/gtest.h>

#include <memory>

#include "platform/core/fault_file_system.h"
#include "platform/core/mem_file_system.h"
#include "platform/core/string_resource.h"
#include "records/db_document.h"
#include "storage/db/index_check.h"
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

// Copy Marked with the n-th write failing (once, or every write from the
// n-th on), for n = 1, 2, 3, ... until a run completes, into a fresh target
// with two committed records whose caches hold one page each (so that
// writes happen inside the record changes as well as in the commit). Every
// run leaves the target sound, holding its last commit plus whole copies
// only, each marked; its message tells what happened (the failure alone,
// or that every change since the last commit was undone, and then no copy
// is left once the files can be written again); and a reopen finds the
// same.
TEST_F(CopyRecordsTest, AFailedWriteAtEveryPointKeepsWholeCopiesAndTellsTheTruth) {
    CMemFileSystem mem;
    const CString folder = dir.Path();
    for (std::size_t at = folder.find('/', 1); at != CString::npos; at = folder.find('/', at + 1))
        mem.MakeFolder(folder.substr(0, at));
    mem.MakeFolder(folder);
    CFaultFileSystem faults(mem);
    {
        CFileSystemScope scope(faults);
        // Every handle goes before the file system it was opened on, also
        // when the test ends early.
        const ClosedAtScopeEnd closeFirst(*this);
        DBDocument* src = Open("source.bdt");
        constexpr int kCopies = 8;
        for (int i = 0; i < kCopies; ++i) AddRecord(src, "T" + std::to_string(i), 1000 + i);
        const DBRecordSet marked(src->GetDatabase().GetAllRecords());
        const CString undoneText = LoadStringResource(DBDatabase::kMsgChangesUndone);
        int target = 0;
        for (bool sticky : {false, true}) {
            bool completed = false;
            int failedInChange = 0, undone = 0;
            for (int n = 1; !completed && n < 5000; ++n) {
                SCOPED_TRACE((sticky ? "every write fails from write " : "write ") + std::to_string(n));
                const CString name = "target" + std::to_string(++target) + ".bdt";
                DBDocument* dst = Open(name);
                ASSERT_NE(dst, nullptr);
                DBDatabase& db = dst->GetDatabase();
                db.SetBufferLimit(1);
                db.GetKeyFile().SetBufferLimit(1);
                AddRecord(dst, "mine 0");
                AddRecord(dst, "mine 1");
                ui.messages.Clear();
                faults.Reset();  // the writes are counted from here
                faults.FailWrite(n, EIO, false, sticky);
                const BOOL ok = dst->CopyRecordsFrom(src->GetPathName(), marked, db.GetMarkedRecords(), 5134);
                const bool hit = faults.GetWriteCount() >= n;
                faults.Reset();
                completed = ok != FALSE;
                EXPECT_EQ(completed, !hit);
                bool saidUndone = false;
                for (const auto& m : ui.messages.Messages())
                    saidUndone = saidUndone || m.text.find(undoneText) != CString::npos;
                // A rollback that could not be written goes through now.
                db.Commit();

                // The copies are whole records, the first ones of the set,
                // in order, and marked.
                const std::vector<int> all = Members(db.GetAllRecords());
                ASSERT_GE(all.size(), 2u);
                const int copied = static_cast<int>(all.size()) - 2;
                for (int i = 0; i < static_cast<int>(all.size()); ++i) EXPECT_EQ(all[static_cast<std::size_t>(i)], i);
                for (int i = 0; i < copied; ++i)
                    EXPECT_EQ(Stored(dst, 2 + i)->GetField(4).GetText(), "T" + std::to_string(i));
                std::vector<int> copies;
                for (int i = 0; i < copied; ++i) copies.push_back(2 + i);
                EXPECT_EQ(Members(db.GetMarkedRecords()), copies);
                ExpectSound(db);
                for (const CString& f : VerifyIndexes(db)) ADD_FAILURE() << "index: " << f;

                if (completed) {
                    EXPECT_EQ(copied, kCopies);
                    EXPECT_TRUE(ui.messages.Messages().empty());
                } else {
                    EXPECT_FALSE(ui.messages.Messages().empty());
                    if (saidUndone) {
                        EXPECT_EQ(copied, 0);  // nothing of the copy is left
                        ++undone;
                    } else if (copied < kCopies) {
                        ++failedInChange;  // a record change failed and undid itself alone
                    }
                }
                Close(dst);
                DBDocument* again = Open(name);
                ASSERT_NE(again, nullptr);
                EXPECT_EQ(Members(again->GetDatabase().GetAllRecords()), all);
                ExpectSound(again->GetDatabase());
                Close(again);
            }
            EXPECT_TRUE(completed);
            // Most failures fall inside a record change (the cache writes on
            // nearly every page it needs). When every later write fails, the
            // change undoes itself alone where its pages go back without a
            // write (the term sets wait in memory until the commit, so a
            // change writes few pages), else the whole copy is undone.
            if (sticky) {
                EXPECT_GT(undone + failedInChange, 10);
            } else {
                EXPECT_GT(failedInChange, 10);
            }
        }
    }
}

}  // namespace
}  // namespace rectest

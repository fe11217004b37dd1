// Records of another database dropped (or pasted) into a group while an
// editor is open on one of them, with the n-th write or sync of the copy
// failing, for n = 1, 2, 3, ... until a copy runs clean. After each run:
// the editor's record is untouched (its database, id, times, unsaved edits
// and modified flag); the group and the marked set hold only records the
// target stores; the target is sound, and a reopen finds the same group.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/core/fault_file_system.h"
#include "records/db_document.h"
#include "records/group_view.h"
#include "records/record_list_data.h"
#include "storage/db/index_check.h"
#include "tests/records/record_list_fixture.h"

namespace rectest {
namespace {

class GroupCopyFaults : public RecordsTest {
protected:
    static CString StoredTitle(DBDocument* doc, LONG id) {
        DBRecord r;
        r.m_bAutoDelete = false;
        r.SetDatabase(&doc->GetDatabase());
        doc->GetDatabase().LoadRecord(r, id);
        return r.GetField(4).GetText();
    }
    static bool StoredOnly(DBDatabase& db, const DBRecordSet& set) {
        for (int id = set.GetNext(-1); id >= 0; id = set.GetNext(id))
            if (!db.GetAllRecords().Contains(id)) return false;
        return true;
    }
};

TEST_F(GroupCopyFaults, AnOpenEditorKeepsItsRecordAndTheGroupHoldsOnlyStoredCopies) {
    CFaultFileSystem faults(PosixFileSystem());
    CFileSystemScope scope(faults);
    const ClosedAtScopeEnd closeFirst(*this);
    int run = 0;
    for (const bool syncs : {false, true}) {
        bool clean = false;
        int failures = 0;
        for (int n = 1; !clean && n < 2000; ++n) {
            SCOPED_TRACE(std::string(syncs ? "sync " : "write ") + std::to_string(n));
            ++run;
            const CString sourceName = "source" + std::to_string(run) + ".bdt";
            const CString targetName = "target" + std::to_string(run) + ".bdt";
            DBDocument* source = Open(sourceName);
            ASSERT_NE(source, nullptr);
            for (int i = 0; i < 5; ++i) AddRecord(source, "T" + std::to_string(i), 1000 + i);
            DBRecord* editing = source->OpenRecord(2, TRUE);
            ASSERT_NE(editing, nullptr);
            editing->FieldAt(4) = CStyledString("unsaved edit");
            editing->SetModifiedFlag(TRUE);
            const std::int32_t created = editing->GetCreated(), modified = editing->GetModified();

            DBDocument* target = Open(targetName);
            ASSERT_NE(target, nullptr);
            DBDatabase& db = target->GetDatabase();
            db.SetBufferLimit(1);
            db.GetKeyFile().SetBufferLimit(1);
            AddRecord(target, "Here 0");
            AddRecord(target, "Here 1");
            DBRecordSet* group = db.AddGroup("Dropped");
            group->Add(0);
            db.SaveGroup(group);
            auto window = std::make_unique<ListWindow>(std::make_unique<DBGroupView>());
            auto& view = static_cast<DBGroupView&>(window->view);
            target->AddView(&view);
            view.SetGroup(group);
            window->kit.Bind(view.GetGrid());
            view.OnInitialUpdate();

            DBRecordSet dropped;
            for (int id : {1, 2, 3}) dropped.Add(id);
            ui.messages.Clear();
            faults.Reset();
            if (syncs)
                faults.FailSync(n);
            else
                faults.FailWrite(n);
            view.DropRecords(CRecordListData(source->GetPathName(), dropped));
            const bool hit = syncs ? faults.GetSyncCount() >= n : faults.GetWriteCount() >= n;
            faults.Reset();
            clean = !hit;
            // A rollback that could not be written goes through now.
            db.Commit();

            // The editor's record is as it was.
            EXPECT_EQ(editing->GetRecordID(), 2);
            EXPECT_EQ(editing->GetHost(), source);
            EXPECT_TRUE(editing->IsModified());
            EXPECT_EQ(editing->GetField(4).GetText(), "unsaved edit");
            EXPECT_EQ(editing->GetCreated(), created);
            EXPECT_EQ(editing->GetModified(), modified);
            EXPECT_EQ(StoredTitle(source, 2), "T2");
            EXPECT_EQ(source->GetDatabase().GetAllRecords().GetCount(), 5);

            // Only stored records are members or marked.
            EXPECT_TRUE(StoredOnly(db, *group)) << "group";
            EXPECT_TRUE(StoredOnly(db, db.GetMarkedRecords())) << "marked";
            EXPECT_TRUE(group->Contains(0));
            if (clean) {
                EXPECT_TRUE(ui.messages.Messages().empty());
                EXPECT_EQ(Members(*group), (std::vector<int>{0, 2, 3, 4}));
                EXPECT_EQ(Members(db.GetMarkedRecords()), (std::vector<int>{2, 3, 4}));
                EXPECT_EQ(StoredTitle(target, 3), "T2");  // the stored image, not the edit
            } else {
                ++failures;
                EXPECT_FALSE(ui.messages.Messages().empty());
            }
            ExpectSound(db);
            for (const CString& f : VerifyIndexes(db)) ADD_FAILURE() << "index: " << f;
            const std::vector<int> members = Members(*group);

            // Reopened, the group is the same.
            window.reset();
            Close(target);
            DBDocument* again = Open(targetName);
            ASSERT_NE(again, nullptr);
            DBRecordSet* reread = again->GetDatabase().FindGroup("Dropped");
            ASSERT_NE(reread, nullptr);
            EXPECT_EQ(Members(*reread), members);
            EXPECT_TRUE(StoredOnly(again->GetDatabase(), *reread));
            ExpectSound(again->GetDatabase());
            Close(again);
            editing->SetModifiedFlag(FALSE);
            Close(source);
        }
        EXPECT_TRUE(clean);
        EXPECT_GT(failures, 0);
    }
}

}  // namespace
}  // namespace rectest

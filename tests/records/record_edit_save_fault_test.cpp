// Saving from the record editor with the n-th write or sync failing, for
// n = 1, 2, 3, ... until a save runs clean, for a new record and for an
// edited stored one. After each run the record is either stored and shown
// unmodified, or absent (a new one still without an id) and still
// modified, and the failure was reported once; a save tried again stores it
// once; the database is sound and a reopen finds the same.

#include <gtest/gtest.h>

#include <string>

#include "platform/core/fault_file_system.h"
#include "platform/core/mem_file_system.h"
#include "resources/commands.h"
#include "storage/db/index_check.h"
#include "tests/records/record_edit_fixture.h"

namespace rectest {
namespace {

class RecordEditSaveFaults : public RecordEditTest {
protected:
    CString StoredTitle(DBDocument* doc, LONG id) {
        DBRecord r;
        r.m_bAutoDelete = false;
        r.SetDatabase(&doc->GetDatabase());
        doc->GetDatabase().LoadRecord(r, id);
        return r.GetField(4).GetText();
    }
};

TEST_F(RecordEditSaveFaults, AFailedWriteOrSyncLeavesTheRecordStoredOrStillModified) {
    CMemFileSystem mem;
    const CString folder = dir.Path();
    for (std::size_t at = folder.find('/', 1); at != CString::npos; at = folder.find('/', at + 1))
        mem.MakeFolder(folder.substr(0, at));
    mem.MakeFolder(folder);
    CFaultFileSystem faults(mem);
    {
        CFileSystemScope scope(faults);
        const ClosedAtScopeEnd closeFirst(*this);
        int run = 0;
        for (const bool newRecord : {true, false}) {
            for (const bool syncs : {false, true}) {
                bool clean = false;
                int failures = 0;
                for (int n = 1; !clean && n < 2000; ++n) {
                    SCOPED_TRACE(std::string(newRecord ? "new record, " : "stored record, ") +
                                 (syncs ? "sync " : "write ") + std::to_string(n));
                    const CString name = "faults" + std::to_string(++run) + ".bdt";
                    DBDocument* doc = Open(name);
                    ASSERT_NE(doc, nullptr);
                    DBDatabase& db = doc->GetDatabase();
                    db.SetBufferLimit(1);
                    db.GetKeyFile().SetBufferLimit(1);
                    const LONG first = Store(doc, {{4, "First"}});
                    DBRecord* record = doc->GetRecordTemplate().OpenRecord(newRecord ? -1 : first, TRUE);
                    FakeEditor* e = editors->EditorOf(record);
                    ASSERT_NE(e, nullptr);
                    e->form.Type(4, "Typed");
                    ui.messages.Clear();
                    faults.Reset();
                    if (syncs)
                        faults.FailSync(n);
                    else
                        faults.FailWrite(n);
                    record->OnCommand(cmd::ID_RECORD_SAVE);
                    const bool hit = syncs ? faults.GetSyncCount() >= n : faults.GetWriteCount() >= n;
                    faults.Reset();
                    clean = !hit;
                    // A rollback that could not be written goes through now.
                    db.Commit();

                    const bool stored = !record->IsModified();
                    if (stored) {
                        ASSERT_NE(record->GetRecordID(), -1);
                        EXPECT_TRUE(db.GetAllRecords().Contains(record->GetRecordID()));
                        EXPECT_EQ(StoredTitle(doc, record->GetRecordID()), "Typed");
                    } else {
                        ++failures;
                        EXPECT_EQ(ui.messages.Messages().size(), 1u);  // reported once
                        if (newRecord) {
                            EXPECT_EQ(record->GetRecordID(), -1);
                            EXPECT_EQ(db.GetAllRecords().GetCount(), 1);
                        }
                        // Tried again, it is stored once.
                        record->OnCommand(cmd::ID_RECORD_SAVE);
                        EXPECT_FALSE(record->IsModified());
                    }
                    if (clean) {
                        EXPECT_TRUE(stored);
                        EXPECT_TRUE(ui.messages.Messages().empty());
                    }
                    const LONG id = record->GetRecordID();
                    EXPECT_EQ(db.GetAllRecords().GetCount(), newRecord ? 2 : 1);
                    ExpectSound(db);
                    for (const CString& f : VerifyIndexes(db)) ADD_FAILURE() << "index: " << f;

                    // Reopened, it is there, shown unmodified.
                    e->view.CloseFrame();
                    Close(doc);
                    DBDocument* again = Open(name);
                    ASSERT_NE(again, nullptr);
                    EXPECT_EQ(again->GetDatabase().GetAllRecords().GetCount(), newRecord ? 2 : 1);
                    ExpectSound(again->GetDatabase());
                    DBRecord* shown = again->GetRecordTemplate().OpenRecord(id, TRUE);
                    ASSERT_NE(shown, nullptr);
                    FakeEditor* se = editors->EditorOf(shown);
                    ASSERT_NE(se, nullptr);
                    EXPECT_EQ(se->form.GetFieldControlText(4), "Typed");
                    EXPECT_FALSE(shown->IsModified());
                    se->view.CloseFrame();
                    Close(again);
                }
                EXPECT_TRUE(clean);
                EXPECT_GT(failures, 0);
            }
        }
    }
}

}  // namespace
}  // namespace rectest

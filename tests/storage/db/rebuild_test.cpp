// The key-file rebuild and the on-demand index builds: a rebuilt key file
// holds the same indexes as the incrementally kept one; a cancel or a kill
// half-way leaves the former key file byte for byte; a missing key file is
// rebuilt at open; sorts built on a read-only database go away with it.

#include "storage/db/key_file_rebuild.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

#include "storage/db/db_record_generator.h"
#include "storage/db/duplicate_index.h"
#include "storage/db/index_check.h"
#include "tests/storage/rebuild_fixture.h"

namespace {

using bxtest::DatabaseFixture;

std::vector<char> FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool FileExists(const std::string& path) { return std::ifstream(path).good(); }

std::vector<CString> AllFaults(DBDatabase& db) {
    std::vector<CString> faults = VerifyIndexes(db);
    for (CString& f : VerifyDuplicateIndex(db)) faults.push_back(std::move(f));
    return faults;
}

struct RebuildFixture : DatabaseFixture {
    std::string keyPath = dir.File("test.bdx");
    std::string oldPath = dir.File("test.old");

    // count generated records with some updates and deletes, committed.
    void Populate(int count) {
        CreateDatabase();
        db->GetDupeCriteria() = DBDupeCriteria{254};  // titles alone: some groups
        DBRecordGenerator gen(7);
        for (int i = 0; i < count; ++i) {
            DBRecord r;
            r.m_bAutoDelete = false;
            gen.Fill(r);
            if (i % 10 == 3)  // a share of duplicates
                r.SetField(4, CStyledString("The Same Title"));
            db->AddRecord(r, db->GetFreeRecordNumber());
        }
        for (int id = 0; id < count; id += 7) {
            DBRecord r;
            r.m_bAutoDelete = false;
            db->LoadRecord(r, id);
            r.SetField(1, CStyledString("Changed, A.// Other, B."));
            db->UpdateRecord(r);
        }
        for (int id = 5; id < count; id += 13) db->DeleteRecord(id);
        db->Commit();
    }
};

// A rebuild that leaves the process, as a kill would, once it has written
// its new indexes (evicted pages on disk) and before it commits.
class DyingRebuild : public DBRebuildOperation {
public:
    explicit DyingRebuild(DBDatabase* db) : DBRebuildOperation(db, DBDatabase::kCaptionRebuildingKeys) {}
    void End() override {
        WriteGathered();
        _exit(0);
    }
};

}  // namespace

TEST_F(RebuildFixture, RebuiltIndexesEqualTheKeptOnes) {
    Populate(600);
    ASSERT_GT(db->GetDuplicateRecords().GetCount(), 10);
    std::vector<CString> before = AllFaults(*db);
    EXPECT_TRUE(before.empty()) << before.front();
    auto dupes = GetDupeIndex(*db).GetEntries();
    DBRecordSet dupSet = db->GetDuplicateRecords();

    ASSERT_TRUE(RunKeyFileRebuild(*db, DBDatabase::kCaptionRebuildingKeys));
    EXPECT_EQ(ui.progress.Last().caption, "Rebuilding Database Key File...");
    std::vector<CString> after = AllFaults(*db);
    EXPECT_TRUE(after.empty()) << after.front();
    EXPECT_EQ(GetDupeIndex(*db).GetEntries(), dupes);
    EXPECT_TRUE(db->GetDuplicateRecords() == dupSet);
    EXPECT_FALSE(FileExists(oldPath));
    ExpectSound();

    Reopen();
    after = AllFaults(*db);
    EXPECT_TRUE(after.empty()) << after.front();
    ExpectSound();
}

TEST_F(RebuildFixture, CancelledRebuildLeavesTheKeyFileAsItWas) {
    Populate(300);
    db->GetKeyFile().SetBufferLimit(4);  // changed pages reach the disk early
    const std::vector<char> key = FileBytes(keyPath);
    ui.progress.CancelAtStep(150);
    EXPECT_FALSE(RunKeyFileRebuild(*db, DBDatabase::kCaptionRebuildingKeys));
    ASSERT_TRUE(db->IsOpen());
    EXPECT_EQ(FileBytes(keyPath), key);
    EXPECT_FALSE(FileExists(oldPath));
    std::vector<CString> faults = AllFaults(*db);
    EXPECT_TRUE(faults.empty()) << faults.front();
    // The database goes on.
    AddRecord({{4, "After the cancel"}});
    db->Commit();
    Reopen();
    faults = AllFaults(*db);
    EXPECT_TRUE(faults.empty()) << faults.front();
}

TEST_F(RebuildFixture, KillDuringARebuildIsRepairedAtTheNextOpen) {
    Populate(300);
    db->Close();
    db.reset();
    const std::vector<char> key = FileBytes(keyPath);
    fflush(nullptr);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        DBDatabase dying;
        dying.SetPathName(path);
        if (!dying.Open(bxtest::kOpenReadWrite))
            _exit(2);
        dying.GetKeyFile().SetBufferLimit(4);
        DyingRebuild op(&dying);
        op.Run();
        _exit(3);  // never reached
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);
    EXPECT_NE(FileBytes(keyPath), key);  // the kill left a half-built key file

    Reopen();
    EXPECT_EQ(FileBytes(keyPath), key);
    std::vector<CString> faults = AllFaults(*db);
    EXPECT_TRUE(faults.empty()) << faults.front();
    ExpectSound();
}

TEST_F(RebuildFixture, MissingKeyFileIsRebuiltAtOpen) {
    Populate(120);
    db->Close();
    db.reset();
    ASSERT_EQ(std::remove(keyPath.c_str()), 0);
    ui.messages.QueueAnswers({IDOK});
    Reopen();
    EXPECT_EQ(ui.messages.Messages().at(0).text.find("is missing. OK to rebuild?") != CString::npos, true);
    EXPECT_TRUE(FileExists(keyPath));
    EXPECT_FALSE(FileExists(oldPath));
    std::vector<CString> faults = AllFaults(*db);
    EXPECT_TRUE(faults.empty()) << faults.front();
    // Only slots 0 and 1 are built after the rebuild; the others on demand.
    EXPECT_TRUE(db->GetSortIndex(1).IsBuilt());
    EXPECT_FALSE(db->GetSortIndex(2).IsBuilt());
}

TEST_F(RebuildFixture, IndexBuildFillsSlotsJustSwitchedOn) {
    Populate(150);
    const LONG count = db->GetAllRecords().GetCount();
    db->GetSortIndex(5).SetBuilt(TRUE);
    DBIndexBuildOperation op(db.get());
    ASSERT_TRUE(op.Run());
    EXPECT_TRUE(op.IsSlotFlagged(5));
    EXPECT_FALSE(op.IsSlotFlagged(0));  // built and filled already
    EXPECT_EQ(db->GetSortIndex(5).GetEntryCount(), count);
    std::vector<CString> faults = AllFaults(*db);
    EXPECT_TRUE(faults.empty()) << faults.front();

    // A cancelled build leaves the slot unbuilt and empty.
    db->GetSortIndex(6).SetBuilt(TRUE);
    ui.progress.CancelAtStep(40);
    EXPECT_FALSE(BuildPendingIndexes(*db));
    ASSERT_TRUE(db->IsOpen());
    EXPECT_FALSE(db->GetSortIndex(6).IsBuilt());
    EXPECT_EQ(db->GetSortIndex(6).GetEntryCount(), 0);
    EXPECT_TRUE(db->GetSortIndex(5).IsBuilt());
}

TEST_F(RebuildFixture, FirstDuplicateBuildCancelledLeavesNoCriteria) {
    Populate(100);
    ASSERT_GT(db->GetDuplicateRecords().GetCount(), 0);
    ASSERT_TRUE(ApplyDupeCriteria(*db, DBDupeCriteria{}));
    // Criteria set without an index yet (as a sheet that stored them).
    db->GetDupeCriteria() = DBDupeCriteria{254};
    ui.progress.CancelAtStep(30);
    DBIndexBuildOperation op(db.get());
    EXPECT_FALSE(op.Run());
    EXPECT_TRUE(op.IsDuplicateIndexFlagged());
    EXPECT_EQ(db->GetDupeCriteria().GetCount(), 0);
    EXPECT_EQ(db->GetDuplicateRecords().GetCount(), 0);
}

TEST_F(RebuildFixture, SortBuiltOnAReadOnlyDatabaseIsGoneAfterReopening) {
    Populate(120);
    const LONG count = db->GetAllRecords().GetCount();
    db->Close();
    const std::vector<char> data = FileBytes(path);
    const std::vector<char> key = FileBytes(keyPath);
    Reopen(CFile::modeRead | CFile::shareDenyWrite);
    ASSERT_FALSE(db->IsWritable());
    db->GetSortIndex(4).SetBuilt(TRUE);
    ASSERT_TRUE(BuildPendingIndexes(*db));
    EXPECT_EQ(db->GetSortIndex(4).GetEntryCount(), count);
    EXPECT_NE(db->GetSortIndex(4).GetFile(), &db->GetKeyFile());
    db->Close();
    EXPECT_EQ(FileBytes(path), data);
    EXPECT_EQ(FileBytes(keyPath), key);

    Reopen(CFile::modeRead | CFile::shareDenyWrite);
    EXPECT_FALSE(db->GetSortIndex(4).IsBuilt());
    EXPECT_EQ(db->GetSortIndex(4).GetRoot(), 0);
}

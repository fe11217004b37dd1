// Bulk adds: the database ends as if the records had been saved one by one
// (records, numbers and every index), also on top of records already there;
// a failure, an Abort or an unfinished bulk add leaves the last commit byte
// for byte, with the database's own index upkeep working again.

#include "storage/db/bulk_add.h"

#include <gtest/gtest.h>

#include <optional>

#include "base/option_settings.h"
#include "platform/core/fault_file_system.h"
#include "platform/core/file.h"
#include "platform/core/mem_file_system.h"
#include "storage/tree/btree_check.h"
#include "storage/db/db_database.h"
#include "storage/db/db_record.h"
#include "storage/db/db_record_generator.h"
#include "storage/db/duplicate_index.h"
#include "storage/db/index_check.h"
#include "tests/support/scripted_ui.h"

namespace {

constexpr UINT kOpenRW = CFile::modeReadWrite | CFile::shareExclusive;
using Bytes = std::vector<BYTE>;

struct BulkFixture : ::testing::Test {
    bxtest::ScriptedUi ui;
    CMemFileSystem mem;
    CFaultFileSystem faults{mem};
    std::optional<CFileSystemScope> scope;

    BulkFixture() {
        ResetOptionSettings();
        scope.emplace(faults);
        mem.MakeFolder("/db");
    }
    ~BulkFixture() override {
        scope.reset();
        ResetOptionSettings();
    }

    static std::unique_ptr<DBDatabase> OpenNew(const CString& path) {
        auto db = std::make_unique<DBDatabase>();
        db->SetPathName(path);
        if (!CFile::Exists(path))
            db->Create();
        EXPECT_TRUE(db->Open(kOpenRW));
        return db;
    }

    static void SaveEach(DBDatabase& db, DBRecordGenerator& gen, int n) {
        for (int i = 0; i < n; ++i) {
            DBRecord r;
            r.m_bAutoDelete = false;
            r.SetDatabase(&db);
            ASSERT_TRUE(r.InitNew());
            gen.Fill(r);
            ASSERT_TRUE(r.Save(-1, 0));
        }
    }

    static void AddBulk(DBBulkAdd& adder, DBDatabase& db, DBRecordGenerator& gen, int n) {
        for (int i = 0; i < n; ++i) {
            DBRecord r;
            r.m_bAutoDelete = false;
            r.SetDatabase(&db);
            ASSERT_TRUE(r.InitNew());
            gen.Fill(r);
            adder.Add(r);
        }
    }

    // Every record as (id, number, workform, field texts), and the index
    // checks' complaints.
    static std::vector<CString> Contents(DBDatabase& db) {
        std::vector<CString> out;
        const DBRecordSet& all = db.GetAllRecords();
        for (int id = all.GetNext(-1); id >= 0; id = all.GetNext(id)) {
            DBRecord r;
            r.m_bAutoDelete = false;
            db.LoadRecord(r, id);
            CString line = std::to_string(id) + " " + std::to_string(r.GetRecordNumber()) + " " +
                           std::to_string(r.GetWorkformID());
            for (int f = 1; f <= 45; ++f) line += "|" + r.GetField(f).GetText();
            out.push_back(line);
        }
        return out;
    }

    static void ExpectIndexesSound(DBDatabase& db) {
        for (const CString& d : VerifyIndexes(db)) ADD_FAILURE() << d;
        for (const CString& d : VerifyDuplicateIndex(db)) ADD_FAILURE() << d;
        for (bool keyFile : {false, true}) {
            BTCheckResult r = CheckPagedFile(keyFile ? db.GetKeyFile() : static_cast<BTPagedFile&>(db),
                                             db.GetCheckTrees(keyFile));
            for (const CString& f : r.m_faults) ADD_FAILURE() << (keyFile ? "key: " : "data: ") << f;
        }
    }
};

// Records saved one by one, then more added in bulk, equal the same records
// saved one by one throughout; the indexes equal their recomputation, and
// saving goes on keeping them.
TEST_F(BulkFixture, BulkAddEqualsSavingEachRecord) {
    std::vector<CString> each, bulk;
    {
        auto db = OpenNew("/db/each.bdt");
        DBRecordGenerator gen(3);
        SaveEach(*db, gen, 40);
        db->Commit();
        SaveEach(*db, gen, 300);
        db->Commit();
        each = Contents(*db);
        db->Close();
    }
    {
        auto db = OpenNew("/db/bulk.bdt");
        DBRecordGenerator gen(3);
        SaveEach(*db, gen, 40);
        db->Commit();
        DBBulkAdd adder(*db);
        adder.Begin();
        AddBulk(adder, *db, gen, 300);
        adder.Commit();
        EXPECT_FALSE(adder.IsAdding());
        EXPECT_EQ(adder.GetAddedCount(), 300);
        db->Close();
    }
    auto db = OpenNew("/db/bulk.bdt");
    bulk = Contents(*db);
    EXPECT_EQ(bulk, each);
    ExpectIndexesSound(*db);
    // The database's own upkeep is back: a record saved now is indexed.
    DBRecordGenerator gen(4);
    SaveEach(*db, gen, 5);
    db->Commit();
    ExpectIndexesSound(*db);
    EXPECT_EQ(db->GetAllRecords().GetCount(), 345);
}

// Abort, destruction before Commit, and a failed write each take the
// database back to its last commit byte for byte; it stays open and the
// next saves are indexed.
TEST_F(BulkFixture, UnfinishedBulkAddLeavesTheLastCommit) {
    {
        auto db = OpenNew("/db/refs.bdt");
        DBRecordGenerator gen(5);
        SaveEach(*db, gen, 30);
        db->Close();
    }
    const Bytes data = *mem.TEST_GetBytes("/db/refs.bdt");
    const Bytes key = *mem.TEST_GetBytes("/db/refs.bdx");
    enum class End { abort, destroy, failedWrite };
    for (End end : {End::abort, End::destroy, End::failedWrite}) {
        SCOPED_TRACE(static_cast<int>(end));
        auto db = OpenNew("/db/refs.bdt");
        DBRecordGenerator gen(6);
        {
            DBBulkAdd adder(*db);
            adder.Begin();
            if (end == End::failedWrite) {
                faults.FailWrite(40);
                EXPECT_THROW(AddBulk(adder, *db, gen, 2000), CException);
                faults.Reset();
                EXPECT_FALSE(adder.IsAdding());
            } else {
                AddBulk(adder, *db, gen, 200);
                if (end == End::abort)
                    adder.Abort();
            }
        }
        EXPECT_TRUE(db->IsOpen());
        EXPECT_EQ(db->GetAllRecords().GetCount(), 30);
        EXPECT_TRUE(*mem.TEST_GetBytes("/db/refs.bdt") == data);
        EXPECT_TRUE(*mem.TEST_GetBytes("/db/refs.bdx") == key);
        DBRecordGenerator more(7);
        SaveEach(*db, more, 3);
        db->Commit();
        ExpectIndexesSound(*db);
        db->Close();
        mem.TEST_SetBytes("/db/refs.bdt", data);
        mem.TEST_SetBytes("/db/refs.bdx", key);
    }
}

}  // namespace

// A record change that fails undoes itself alone: the changes made before it
// since the last commit stay (in memory, in every index, and in the commit
// that follows), also when the cache wrote pages of the failed change to the
// files before it failed; a change refused before it wrote undoes nothing.

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <set>

#include "base/option_settings.h"
#include "base/string_utils.h"
#include "platform/core/file.h"
#include "platform/core/mem_file_system.h"
#include "storage/db/db_database.h"
#include "storage/db/db_record.h"
#include "storage/db/index_check.h"
#include "storage/tree/btree_check.h"
#include "tests/storage/failing_dupe_index.h"
#include "tests/support/scripted_ui.h"

namespace {

constexpr UINT kOpenRW = CFile::modeReadWrite | CFile::shareExclusive;
const CString kData = "/db/undo.bdt";
constexpr int kBase = 20;

enum class Op { add, addStoredId, update, remove };

const char* Name(Op op) {
    switch (op) {
    case Op::add: return "add";
    case Op::addStoredId: return "add under a stored id";
    case Op::update: return "update";
    case Op::remove: return "delete";
    }
    return "";
}

struct UndoFixture : ::testing::Test {
    bxtest::ScriptedUi ui;
    CMemFileSystem mem;
    std::optional<CFileSystemScope> scope;

    UndoFixture() {
        ResetOptionSettings();
        scope.emplace(mem);
        mem.MakeFolder("/db");
    }
    ~UndoFixture() override {
        scope.reset();
        ResetOptionSettings();
    }

    static void Fill(DBRecord& r, const CString& title, int i) {
        r.SetField(1, CStyledString("Author" + IntToString(i % 7) + ", A."));
        r.SetField(4, CStyledString(title));
        r.SetField(12, CStyledString(IntToString(1950 + i % 40)));
        r.SetField(45, CStyledString("kw" + IntToString(i % 5) + "/" + title));
    }
    static LONG Add(DBDatabase& db, const CString& title, int i) {
        DBRecord r;
        r.m_bAutoDelete = false;
        r.SetDatabase(&db);
        Fill(r, title, i);
        r.SetRecordNumber(db.GetNextRecordNumber());
        const LONG id = db.GetFreeRecordNumber();
        db.AddRecord(r, id);
        return id;
    }
    static void Update(DBDatabase& db, LONG id, const CString& title) {
        DBRecord r;
        r.m_bAutoDelete = false;
        db.LoadRecord(r, id);
        Fill(r, title, static_cast<int>(id) + 3);
        db.UpdateRecord(r);
    }
    static CString Title(DBDatabase& db, LONG id) {
        DBRecord r;
        r.m_bAutoDelete = false;
        db.LoadRecord(r, id);
        return r.GetField(4).GetText();
    }
    static void ExpectSound(DBDatabase& db) {
        BTCheckResult data = CheckPagedFile(db, db.GetCheckTrees(false));
        BTCheckResult key = CheckPagedFile(db.GetKeyFile(), db.GetCheckTrees(true));
        for (const CString& f : data.m_faults) ADD_FAILURE() << "data: " << f;
        for (const CString& f : key.m_faults) ADD_FAILURE() << "key: " << f;
        for (const CString& f : VerifyIndexes(db)) ADD_FAILURE() << "index: " << f;
    }

    void MakeDatabase() {
        for (const CString& path : {kData, CString("/db/undo.bdx")})
            if (CFile::Exists(path))
                CFile::Remove(path);
        DBDatabase db;
        db.SetPathName(kData);
        db.Create();
        ASSERT_TRUE(db.Open(kOpenRW));
        for (int i = 0; i < kBase; ++i) Add(db, "base " + IntToString(i), i);
        db.Close();
    }
};

// What the k changes before the failure did, and the failed change's target.
struct Expected {
    std::set<LONG> ids;              // the records stored
    std::map<LONG, CString> titles;  // their titles
};

void Check(DBDatabase& db, const Expected& want) {
    std::set<LONG> ids;
    const DBRecordSet& all = db.GetAllRecords();
    for (int id = all.GetNext(-1); id >= 0; id = all.GetNext(id)) ids.insert(id);
    EXPECT_EQ(ids, want.ids);
    for (const auto& [id, title] : want.titles) {
        if (!db.GetAllRecords().Contains(id))
            continue;
        EXPECT_EQ(UndoFixture::Title(db, id), title) << "record " << id;
    }
    UndoFixture::ExpectSound(db);
}

}  // namespace

// Each kind of change failing after k = 0, 1 and 5 uncommitted changes of
// the same kind, with the database's usual caches and with caches of one
// page (so that the cache writes pages of the failing change to the files
// before it fails): the k changes stay, the failed one leaves no trace in
// the records, the sets or any index, and the commit after holds exactly
// the k changes.
TEST_F(UndoFixture, AFailedChangeUndoesOnlyItselfAfterKChanges) {
    for (Op op : {Op::add, Op::addStoredId, Op::update, Op::remove}) {
        for (int k : {0, 1, 5}) {
            for (bool tinyCache : {false, true}) {
                SCOPED_TRACE(std::string(Name(op)) + " after " + std::to_string(k) +
                             (tinyCache ? " changes, one-page caches" : " changes"));
                MakeDatabase();
                Expected want;
                for (LONG id = 0; id < kBase; ++id) {
                    want.ids.insert(id);
                    want.titles[id] = "base " + IntToString(id);
                }
                {
                    DBDatabase db;
                    db.SetPathName(kData);
                    ASSERT_TRUE(db.Open(kOpenRW));
                    if (tinyCache) {
                        db.SetBufferLimit(1);
                        db.GetKeyFile().SetBufferLimit(1);
                    }
                    DBDuplicateIndex* own = db.GetDuplicateIndex();
                    bxtest::FailingDupeIndex failing(own, kData);
                    db.SetDuplicateIndex(&failing);
                    // The k changes before the failure.
                    for (int i = 0; i < k; ++i) {
                        if (op == Op::update) {
                            Update(db, 2 * i, "edited " + IntToString(i));
                            want.titles[2 * i] = "edited " + IntToString(i);
                        } else if (op == Op::remove) {
                            db.DeleteRecord(2 * i + 1);
                            want.ids.erase(2 * i + 1);
                        } else {
                            const LONG id = Add(db, "new " + IntToString(i), 100 + i);
                            want.ids.insert(id);
                            want.titles[id] = "new " + IntToString(i);
                        }
                    }
                    // The failing change.
                    failing.fail = true;
                    ui.messages.Clear();
                    switch (op) {
                    case Op::add:
                        EXPECT_THROW(Add(db, "failed add", 200), CFileException);
                        break;
                    case Op::addStoredId: {
                        DBRecord r;
                        r.m_bAutoDelete = false;
                        r.SetDatabase(&db);
                        Fill(r, "stored id", 5);
                        EXPECT_THROW(db.AddRecord(r, 4), CUserException);
                        EXPECT_EQ(ui.messages.Messages().size(), 1u);
                        break;
                    }
                    case Op::update:
                        EXPECT_THROW(Update(db, 15, "failed update"), CFileException);
                        break;
                    case Op::remove:
                        EXPECT_THROW(db.DeleteRecord(16), CFileException);
                        break;
                    }
                    failing.fail = false;
                    Check(db, want);
                    db.Commit();
                    db.SetDuplicateIndex(own);
                    db.Close();
                }
                DBDatabase again;
                again.SetPathName(kData);
                ASSERT_TRUE(again.Open(kOpenRW));
                Check(again, want);
                // The database goes on: one more change and a commit.
                const LONG id = Add(again, "after", 300);
                again.Commit();
                EXPECT_TRUE(again.GetAllRecords().Contains(id));
                again.Close();
            }
        }
    }
}

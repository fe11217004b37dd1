/*
 * Tests derive from the fixture, create a database first, then add records and check the trees of
 * both its files. Reopening uses the same path with a fresh database object, so what a test sees
 * afterwards comes from the files and not from the old object's memory. Adding records and
 * checking soundness both need a database that is already open.
 */
#pragma once
// A database in a temporary folder with the scripted user interface, for the
// tests of record passes, duplicates and rebuilds.

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <set>
#include <vector>

#include "base/option_settings.h"
#include "storage/tree/btree_check.h"
#include "storage/db/db_database.h"
#include "storage/db/db_record.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/temp_dir.h"

namespace bxtest {

inline constexpr UINT kOpenReadWrite = CFile::modeReadWrite | CFile::shareExclusive;

// Member order matters: path is built from dir, and db is declared last.
struct DatabaseFixture : ::testing::Test {
    ScriptedUi ui;
    TempDir dir;
    std::string path = dir.File("test.bdt");
    std::unique_ptr<DBDatabase> db;

    DatabaseFixture() { ResetOptionSettings(); }
    ~DatabaseFixture() override {
        db.reset();
        ResetOptionSettings();
    }

    // A new database, open for writing.
    void CreateDatabase() {
        db = std::make_unique<DBDatabase>();
        db->SetPathName(path);
        db->Create();
        // A failed assertion returns from this helper only; the calling test carries on.
        ASSERT_TRUE(db->Open(kOpenReadWrite));
    }
    void Reopen(UINT flags = kOpenReadWrite) {
        // The old object must let go first, since the default flags open the file exclusively.
        if (db && db->IsOpen())
            db->Close();
        db = std::make_unique<DBDatabase>();
        db->SetPathName(path);
        ASSERT_TRUE(db->Open(flags));
    }

    // Stores a new record with the given fields; returns its id.
    LONG AddRecord(std::initializer_list<std::pair<int, const char*>> fields, std::int32_t created = 0) {
        DBRecord r;
        r.m_bAutoDelete = false;
        r.SetDatabase(db.get());
        for (const auto& [field, text] : fields) r.SetField(field, CStyledString(text));
        r.SetCreated(created);
        LONG id = db->GetFreeRecordNumber();
        db->AddRecord(r, id);
        return id;
    }

    void ExpectSound() {
        // The database object is itself the paged data file; the key file is checked separately
        // with its own trees.
        BTCheckResult data = CheckPagedFile(*db, db->GetCheckTrees(false));
        BTCheckResult key = CheckPagedFile(db->GetKeyFile(), db->GetCheckTrees(true));
        for (const CString& f : data.m_faults) ADD_FAILURE() << "data: " << f;
        for (const CString& f : key.m_faults) ADD_FAILURE() << "key: " << f;
    }
};

inline std::vector<int> Members(const DBRecordSet& set) {
    std::vector<int> ids;
    // Starting from -1 lets id 0 be found; a negative result ends the walk, so an empty set gives
    // an empty vector.
    for (int id = set.GetNext(-1); id >= 0; id = set.GetNext(id)) ids.push_back(id);
    return ids;
}

}  // namespace bxtest

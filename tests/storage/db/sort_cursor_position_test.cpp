// DBSortCursor positions taken and restored later: a walk that comes back
// to a saved position goes on exactly as the cursor itself would, also
// after records were deleted or inserted in between (leaves split and the
// saved page and slot no longer hold the key), in both directions.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "base/option_settings.h"
#include "storage/db/db_database.h"
#include "storage/db/db_record.h"
#include "storage/db/sort_cursor.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr UINT kOpenRW = CFile::modeReadWrite | CFile::shareExclusive;

class SortCursorPosition : public ::testing::Test {
protected:
    SortCursorPosition() {
        ResetOptionSettings();
        db = std::make_unique<DBDatabase>();
        db->SetPathName(dir.File("pos.bdt"));
        db->Create();
        EXPECT_TRUE(db->Open(kOpenRW));
        for (int i = 0; i < DBDatabase::kFieldIndexCount; ++i)
            db->SetFieldIndex(static_cast<DBDatabase::FieldIndex>(i), nullptr);
    }
    ~SortCursorPosition() override {
        db->Close();
        ResetOptionSettings();
    }
    // A record with the given record number; its id.
    LONG Add(LONG number) {
        DBRecord r;
        r.m_bAutoDelete = false;
        r.SetRecordNumber(number);
        LONG id = db->GetFreeRecordNumber();
        db->AddRecord(r, id);
        return id;
    }
    // The ids of slot 0 in record-number order, from a fresh cursor.
    std::vector<LONG> Walk(bool ascending) {
        DBSortCursor c(&db->GetSortIndex(0));
        std::vector<LONG> ids;
        for (LONG id = c.MoveNext(db->GetAllRecords(), ascending); id >= 0;
             id = c.MoveNext(db->GetAllRecords(), ascending))
            ids.push_back(id);
        return ids;
    }

    bxtest::ScriptedUi ui;
    bxtest::TempDir dir;
    std::unique_ptr<DBDatabase> db;
};

TEST_F(SortCursorPosition, ComingBackContinuesTheWalk) {
    std::vector<LONG> ids;
    for (int i = 0; i < 2000; ++i) ids.push_back(Add(10 + i * 10));
    DBSortIndex& slot = db->GetSortIndex(0);
    const DBRecordSet all = db->GetAllRecords();
    for (bool ascending : {true, false}) {
        SCOPED_TRACE(ascending);
        std::vector<LONG> order = Walk(ascending);
        ASSERT_EQ(order.size(), ids.size());
        DBSortCursor walker(&slot);
        std::vector<DBSortCursor::Position> saved;
        for (std::size_t i = 0; i < order.size(); ++i) {
            ASSERT_EQ(walker.MoveNext(all, ascending), order[i]);
            saved.push_back(walker.GetPosition());
        }
        // Another cursor on the same slot, put at random saved places, steps
        // to the neighbours in both directions.
        DBSortCursor other(&slot);
        std::mt19937 rng(3);
        for (int k = 0; k < 300; ++k) {
            std::size_t i = rng() % order.size();
            other.SetPosition(saved[i]);
            EXPECT_EQ(other.GetRecordID(), order[i]);
            LONG next = other.MoveNext(all, ascending);
            EXPECT_EQ(next, i + 1 < order.size() ? order[i + 1] : -1) << i;
            other.SetPosition(saved[i]);
            LONG prev = other.MoveNext(all, !ascending);
            EXPECT_EQ(prev, i > 0 ? order[i - 1] : -1) << i;
        }
    }
}

// Positions saved before the slot changed: deleted neighbours are skipped,
// the deleted row itself continues from its successor (forward) or steps to
// its predecessor (backward), and mass inserts that split every leaf do not
// lead the cursor astray.
TEST_F(SortCursorPosition, SurvivesChangesOfTheSlot) {
    std::vector<LONG> ids;
    for (int i = 0; i < 1000; ++i) ids.push_back(Add(1000 + i * 1000));
    DBSortIndex& slot = db->GetSortIndex(0);
    DBSortCursor c(&slot);
    std::vector<DBSortCursor::Position> saved;
    for (int i = 0; i < 1000; ++i) {
        ASSERT_EQ(c.MoveNext(db->GetAllRecords(), true), ids[static_cast<std::size_t>(i)]);
        saved.push_back(c.GetPosition());
    }
    db->DeleteRecord(ids[501]);
    db->DeleteRecord(ids[300]);
    // Records between every pair of old ones: every old leaf splits.
    std::vector<LONG> between;
    for (int i = 0; i < 1000; ++i) between.push_back(Add(1500 + i * 1000));

    struct Case {
        int saved;
        bool ascending;
        LONG expected;
    };
    const Case cases[] = {
        {500, true, between[500]},   // the entry after it is new
        {500, false, between[499]},  // the one before it, too
        {300, true, between[300]},   // deleted: its successor comes next
        {300, false, between[299]},  // deleted: the predecessor
        {999, true, between[999]},
        {0, false, -1},              // nothing before the first
    };
    const DBRecordSet all = db->GetAllRecords();
    for (const Case& t : cases) {
        SCOPED_TRACE(t.saved);
        DBSortCursor back(&slot);
        back.SetPosition(saved[static_cast<std::size_t>(t.saved)]);
        EXPECT_EQ(back.MoveNext(all, t.ascending), t.expected) << t.ascending;
    }
    // A set without the new records: the neighbours are the old ones.
    DBRecordSet old;
    for (LONG id : ids)
        if (all.Contains(id))
            old.Add(id);
    DBSortCursor back(&slot);
    back.SetPosition(saved[500]);
    EXPECT_EQ(back.MoveNext(old, true), ids[502]);  // 501 was deleted
    back.SetPosition(saved[300]);
    EXPECT_EQ(back.MoveNext(old, true), ids[301]);
}

TEST_F(SortCursorPosition, PositionsOffTheEntries) {
    for (int i = 0; i < 5; ++i) Add(10 + i);
    DBSortIndex& slot = db->GetSortIndex(0);
    const DBRecordSet all = db->GetAllRecords();
    std::vector<LONG> order = Walk(true);

    DBSortCursor fresh(&slot);  // before the first entry
    DBSortCursor::Position start = fresh.GetPosition();
    DBSortCursor c(&slot);
    c.SeekRow(3, all, true);
    c.SetPosition(start);
    EXPECT_EQ(c.GetRecordID(), -1);
    EXPECT_FALSE(c.IsOnEntry());
    EXPECT_EQ(c.MoveNext(all, true), order[0]);

    // A default position (nothing saved) behaves as a fresh cursor.
    c.SeekRow(2, all, true);
    c.SetPosition(DBSortCursor::Position{});
    EXPECT_EQ(c.MoveNext(all, true), order[0]);
}

}  // namespace

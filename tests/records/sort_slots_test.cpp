/*
 * Checks how the document builds sort slots, stamps their use and drops old ones. BuildExactly
 * brings the database into a known state, a test then calls BuildSort or StampSortUse, and Built,
 * the time stamps and the hints received by a watching view show the outcome. All ages are
 * measured from a fixed clock, which has to be set again on a document whose ages matter after
 * reopening.
 */
#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "records/db_document.h"
#include "storage/db/key_file_rebuild.h"
#include "tests/records/records_fixture.h"

namespace rectest {
namespace {

constexpr std::int32_t kNow = 1700000000;
constexpr int kHour = 3600;
constexpr int kDay = 86400;

class SortSlotsTest : public RecordsTest {
protected:
    void SetUp() override {
        RecordsTest::SetUp();
        doc = Open("sorts.bdt");
        ASSERT_NE(doc, nullptr);
        doc->TEST_SetClock([] { return kNow; });
        // The titles are added from "Title 4" down to "Title 0", so title order differs from the
        // order of adding.
        for (int i = 0; i < 5; ++i) AddRecord(doc, "Title " + std::to_string(4 - i));
    }

    // Exactly the given slots (besides slot 0) built, each last used age
    // seconds before now; slot 0 last used 30 days ago.
    void BuildExactly(const std::vector<std::pair<int, int>>& slots) {
        DBDatabase& db = doc->GetDatabase();
        // Starts at 1, since slot 0 is left built throughout.
        for (int s = 1; s < db.GetSortSlotCount(); ++s) {
            DBSortIndex& index = db.GetSortIndex(s);
            if (index.IsBuilt()) {
                index.RemoveAllKeys();
                index.SetBuilt(FALSE);
            }
        }
        // The flag is set first because BuildPendingIndexes fills the slots that are marked built
        // but hold no keys yet.
        for (const auto& [slot, age] : slots) db.GetSortIndex(slot).SetBuilt(TRUE);
        ASSERT_TRUE(BuildPendingIndexes(db));
        // The stamps come last, so the requested ages hold whatever the build did to them.
        for (const auto& [slot, age] : slots) db.SetSortTimeStamp(slot, kNow - age);
        db.SetSortTimeStamp(0, kNow - 30 * kDay);
    }
    std::set<int> Built() {
        std::set<int> built;
        for (int s = 0; s < doc->GetDatabase().GetSortSlotCount(); ++s)
            if (doc->IsSortBuilt(s))
                built.insert(s);
        return built;
    }

    DBDocument* doc = nullptr;
};

struct EvictionCase {
    const char* name;
    std::vector<std::pair<int, int>> built;  // slot, seconds since last use
    int slot;                                // the slot used
    bool build;                              // BuildSort, else StampSortUse
    std::set<int> expected;                  // built afterwards, slot 0 included
    bool hint;                               // 0x8007 sent
};

TEST_F(SortSlotsTest, EvictionTable) {
    std::vector<std::pair<int, int>> nineRecent, tenNow, tenAged;
    // Slot 1 was used nine hours ago and slot 9 one hour ago, which makes slot 1 the first to go.
    for (int s = 1; s <= 9; ++s) nineRecent.push_back({s, (10 - s) * kHour});
    for (int s = 1; s <= 10; ++s) tenNow.push_back({s, 0});
    for (int s = 1; s <= 10; ++s) tenAged.push_back({s, s * 60});
    // Two rules meet here. Once four slots besides 0 are built, those unused for more than 604800
    // seconds go, so exactly that age stays and one second more does not. At ten built slots the
    // least recently used go even if they are recent: in tenAged, slot 10 is the oldest but is
    // being used, so 9 and 8 go and eight remain. The slot in use and slot 0 are kept in every
    // row, and equal stamps of the present moment drop nothing.
    const EvictionCase cases[] = {
        {"nine built, a tenth is built: the least recently used goes", nineRecent, 10, true,
         {0, 2, 3, 4, 5, 6, 7, 8, 9, 10}, true},
        {"four built, two stale: both go", {{1, 8 * kDay}, {2, 8 * kDay}, {3, kHour}, {4, kHour}}, 3, false,
         {0, 3, 4}, true},
        {"three built: stale slots stay", {{1, 8 * kDay}, {2, 8 * kDay}, {3, kHour}}, 3, false, {0, 1, 2, 3},
         false},
        {"exactly seven days is not stale", {{1, 604800}, {2, 604801}, {3, kHour}, {4, kHour}}, 4, false,
         {0, 1, 3, 4}, true},
        {"the slot in use stays, however old", {{1, 9 * kDay}, {2, 8 * kDay}, {3, 8 * kDay}, {4, 8 * kDay}}, 1,
         false, {0, 1}, true},
        {"ten built, none older than now: all stay", tenNow, 1, false, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, false},
        {"ten built, the oldest in use: the next oldest go", tenAged, 10, false, {0, 1, 2, 3, 4, 5, 6, 7, 10},
         true},
        {"a built slot asked to build is only stamped", {{1, kHour}, {2, kHour}}, 2, true, {0, 1, 2}, false},
    };
    for (const EvictionCase& c : cases) {
        SCOPED_TRACE(c.name);
        BuildExactly(c.built);
        FakeView* list = Watch(doc);
        if (c.build) {
            EXPECT_TRUE(doc->BuildSort(c.slot));
        } else {
            doc->StampSortUse(c.slot);
        }
        EXPECT_EQ(Built(), c.expected);
        EXPECT_EQ(doc->GetDatabase().GetSortTimeStamp(c.slot), kNow);
        EXPECT_EQ(list->Count(kHintSortsChanged) > 0, c.hint);
        for (int s = 1; s < doc->GetDatabase().GetSortSlotCount(); ++s) {
            const DBSortIndex& index = doc->GetDatabase().GetSortIndex(s);
            // Dropping a slot must also remove its keys, not just clear its flag, while a built
            // slot holds all five records.
            EXPECT_EQ(index.GetEntryCount(), index.IsBuilt() ? 5 : 0) << "slot " << s;
        }
        // The next row gets its own watcher, so its hint count starts from zero.
        list->CloseFrame();
    }
    doc->GetDatabase().Commit();
    ExpectSound(doc->GetDatabase());
}

TEST_F(SortSlotsTest, GetSortIndexStampsTheUse) {
    BuildExactly({{1, kDay}});
    // Asking for the index counts as a use: it returns the database's own object and sets the
    // stamp to now.
    DBSortIndex& index = doc->GetSortIndex(1);
    EXPECT_EQ(&index, &doc->GetDatabase().GetSortIndex(1));
    EXPECT_EQ(doc->GetDatabase().GetSortTimeStamp(1), kNow);
}

TEST_F(SortSlotsTest, BuildingASlotFillsItAndTellsListsAndRecords) {
    BuildExactly({});
    DBRecord* rec = doc->OpenRecord(0, TRUE);
    ASSERT_NE(rec, nullptr);
    FakeView* list = Watch(doc);
    ASSERT_FALSE(doc->IsSortBuilt(4));
    EXPECT_TRUE(doc->BuildSort(4));
    EXPECT_TRUE(doc->IsSortBuilt(4));
    EXPECT_EQ(doc->GetDatabase().GetSortIndex(4).GetEntryCount(), 5);
    EXPECT_EQ(ui.progress.Last().caption, "Sorting Database...");
    EXPECT_EQ(list->Count(kHintSortsChanged), 1);
    // The hint must also reach the views of an open record, not just those of the database
    // document.
    EXPECT_EQ(FirstView(rec)->Count(kHintSortsChanged), 1);

    // The slot stays built in the file.
    Close(doc);
    doc = Open("sorts.bdt");
    EXPECT_TRUE(doc->IsSortBuilt(4));
    EXPECT_EQ(doc->GetDatabase().GetSortIndex(4).GetEntryCount(), 5);
    ExpectSound(doc->GetDatabase());
}

TEST_F(SortSlotsTest, ACancelledBuildLeavesTheSlotNotBuilt) {
    BuildExactly({});
    FakeView* list = Watch(doc);
    ui.progress.CancelAtStep(2);
    EXPECT_FALSE(doc->BuildSort(5));
    EXPECT_FALSE(doc->IsSortBuilt(5));
    // A root of 0 means that the partly built tree is gone, so the slot can be built from the
    // start later.
    EXPECT_EQ(doc->GetDatabase().GetSortIndex(5).GetRoot(), 0);
    EXPECT_EQ(list->Count(kHintSortsChanged), 0);
    ExpectSound(doc->GetDatabase());
    // Slot numbers outside the range are refused with FALSE.
    EXPECT_FALSE(doc->BuildSort(-1));
    EXPECT_FALSE(doc->BuildSort(54));
}

TEST_F(SortSlotsTest, AReadOnlyDatabaseLetsGoOfStaleSlotsWithoutWriting) {
    BuildExactly({{1, 8 * kDay}, {2, 8 * kDay}, {3, kHour}, {4, kHour}});
    Close(doc);
    doc = Open("sorts.bdt", kOpenNoWindow | kOpenReadOnly);
    ASSERT_NE(doc, nullptr);
    ASSERT_TRUE(doc->IsReadOnly());
    doc->TEST_SetClock([] { return kNow; });
    doc->StampSortUse(3);
    // The two stale slots are released for this session only; the file still holds them.
    EXPECT_EQ(Built(), (std::set<int>{0, 3, 4}));
    // Built again for this session only, in the scratch file.
    EXPECT_TRUE(doc->BuildSort(1));
    EXPECT_EQ(doc->GetDatabase().GetSortIndex(1).GetEntryCount(), 5);
    Close(doc);
    doc = Open("sorts.bdt");
    // All slots from the first step are still built, so neither the release nor the rebuild of
    // slot 1 reached the file.
    EXPECT_EQ(Built(), (std::set<int>{0, 1, 2, 3, 4}));
    ExpectSound(doc->GetDatabase());
}

}  // namespace
}  // namespace rectest

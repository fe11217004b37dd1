// Configure Sorts: what OK does for each combination of a changed custom
// sort, a built custom slot, changed stop lists and the answer to 5200.

#include "records/configure_sorts.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "records/db_document.h"
#include "storage/db/index_check.h"
#include "storage/db/key_file_rebuild.h"
#include "storage/db/sort_cursor.h"
#include "storage/value/stop_list.h"
#include "tests/records/records_fixture.h"

namespace rectest {
namespace {

// Runs ApplyConfigureSorts on a small database and checks what the user and the file are left
// with: the question asked, slot 7's definition and keys, the stop lists, the progress captions,
// the hint to a watching view and the state of the indexes. The fixture keeps the slot's starting
// definition and a different one to change to. The database tests take a choice from
// MakeConfigureSortsChoice, edit it and apply it, directly or through the menu command. Answers
// and cancel steps must be queued before the apply call, because the scripted dialogs use them
// while it runs.
constexpr int kNoQuestion = 0;

class ConfigureSortsTest : public RecordsTest {
protected:
    // The view is attached only after the five records exist, so adding them leaves no hints in
    // its counts. The starting definition is copied by value and stays valid when a test replaces
    // the slot's own.
    void SetUp() override {
        RecordsTest::SetUp();
        doc = Open("sorts.bdt");
        ASSERT_NE(doc, nullptr);
        for (const char* title : {"The Art of War", "Of Mice and Men", "A Tale of Two Cities", "Zebra", "Apples"})
            AddRecord(doc, title);
        view = Watch(doc);
        before = doc->GetDatabase().GetSortIndex(kCustomSortSlot).GetSortSpec();
        // Differs from the starting definition in its keys and in an option: key 254 descending,
        // then 253 ascending, with yearOnly set.
        changed.AddSortKey(254, false);
        changed.AddSortKey(253, true);
        changed.yearOnly = TRUE;
    }
    // Looked up through doc on every call, so a test that closes the file and opens it again into
    // doc gets the new database. Custom() follows in the same way.
    DBDatabase& Db() { return doc->GetDatabase(); }
    DBSortIndex& Custom() { return Db().GetSortIndex(kCustomSortSlot); }
    // An ASSERT that fails in here ends only this helper; the calling test goes on with the
    // failure recorded.
    void BuildCustom() {
        ASSERT_TRUE(doc->BuildSort(kCustomSortSlot));
        ASSERT_TRUE(Custom().IsBuilt());
    }
    // Searches all the progress logs of the test so far, set-up included, not just the latest one.
    bool ProgressShown(const char* caption) const {
        const auto& logs = ui.progress.Logs();
        return std::any_of(logs.begin(), logs.end(), [&](const auto& log) { return log->caption == caption; });
    }
    // The records in slot 7's order, by title.
    std::vector<CString> CustomOrder() {
        std::vector<CString> titles;
        DBSortCursor cursor(&Custom());
        // Starts at the first row of the slot and steps forward through all records; a negative id
        // marks the end.
        for (LONG id = cursor.SeekRow(0, Db().GetAllRecords(), true); id >= 0;
             id = cursor.MoveNext(Db().GetAllRecords(), true)) {
            DBRecord r;
            // The record lives on the stack, so automatic deletion has to be off.
            r.m_bAutoDelete = false;
            r.SetDatabase(&Db());
            Db().LoadRecord(r, id);
            titles.push_back(r.GetField(4).GetText());
        }
        return titles;
    }

    DBDocument* doc = nullptr;
    FakeView* view = nullptr;
    DBSortSpec before;
    DBSortSpec changed;
};

// The members from name to answer set up a run and the rest are what must hold after it. The
// answer is also an expectation, since it says whether the question may appear at all.
struct Case {
    const char* name;
    bool sortChanged;
    bool built;          // slot 7 built before
    bool stopsChanged;
    int answer;          // to 5200; kNoQuestion when it must not be asked
    bool newSort;        // slot 7 holds the new definition afterwards
    bool newStops;       // the database holds the new lists afterwards
    bool keyFileRebuilt; // "Updating Database..."
    bool slotSorted;     // "Sorting Database..."
    bool hint;           // 0x8007
};

TEST_F(ConfigureSortsTest, OkTable) {
    // The question is due when the lists changed, or when the sort changed and the slot is built.
    // A new definition for an unbuilt slot is stored silently, and even a Cancel about the lists
    // keeps it. When both changed and the slot is built, the key file rebuild covers the slot too,
    // so no separate sort is shown.
    const Case cases[] = {
        {"nothing changed", false, false, false, kNoQuestion, false, false, false, false, false},
        {"nothing changed, slot built", false, true, false, kNoQuestion, false, false, false, false, false},
        {"sort changed, slot not built", true, false, false, kNoQuestion, true, false, false, false, false},
        {"sort and lists changed, slot not built, OK", true, false, true, IDOK, true, true, true, false, true},
        {"sort and lists changed, slot not built, Cancel keeps the definition", true, false, true, IDCANCEL, true,
         false, false, false, false},
        {"lists changed, OK", false, false, true, IDOK, false, true, true, false, true},
        {"lists changed, slot built, OK", false, true, true, IDOK, false, true, true, false, true},
        {"lists changed, Cancel", false, true, true, IDCANCEL, false, false, false, false, false},
        {"sort changed, slot built, OK", true, true, false, IDOK, true, false, false, true, true},
        {"sort changed, slot built, Cancel", true, true, false, IDCANCEL, false, false, false, false, false},
        {"both changed, slot built, OK", true, true, true, IDOK, true, true, true, false, true},
        {"both changed, slot built, Cancel", true, true, true, IDCANCEL, false, false, false, false, false},
    };
    // Copies, not references: the loop assigns to the database's own lists, and each later case
    // needs the original values again.
    const CStringArray oldGeneric = Db().GetGenericStopList();
    const CStringArray oldAuthor = Db().GetAuthorStopList();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Back to the starting state: the old definition and lists, slot 7
        // built or not, committed.
        doc->EmptySortSlot(kCustomSortSlot);
        // The slot was emptied just before, so no keys built by the previous case's definition
        // remain under the restored one.
        Custom().SetSortSpec(before);
        Db().GetGenericStopList() = oldGeneric;
        Db().GetAuthorStopList() = oldAuthor;
        // The previous case may have left keys made with the new stop lists; the rebuild makes
        // them agree with the restored lists before anything is measured.
        ASSERT_TRUE(Db().RebuildKeyFile(DBDatabase::kCaptionRebuildingKeys));
        if (c.built)
            BuildCustom();
        // Made current even when the slot is not built, so that the later check can see the move
        // to slot 0.
        doc->SetCurrentSort(kCustomSortSlot);
        // Set-up can produce messages and hints of its own; from here on only those of the apply
        // call are counted.
        ui.messages.Clear();
        view->hints.clear();
        // The progress logs are not cleared, so their number is kept and the search below starts
        // there. Otherwise the captions of the rebuild and of BuildCustom would count as well.
        const std::size_t progressBefore = ui.progress.Logs().size();

        ConfigureSortsChoice choice = MakeConfigureSortsChoice(*doc);
        // Makes sure the unedited choice equals the stored definition, without which the "nothing
        // changed" rows would prove nothing.
        ASSERT_TRUE(choice.customSort.IsSame(before));
        if (c.sortChanged)
            choice.customSort = changed;
        if (c.stopsChanged) {
            choice.genericStops = {"a", "of", "the"};
            choice.authorStops = {"von"};
        }
        if (c.answer != kNoQuestion)
            ui.messages.QueueAnswers({c.answer});
        ApplyConfigureSorts(*doc, choice);

        if (c.answer == kNoQuestion) {
            EXPECT_TRUE(ui.messages.Messages().empty());
        } else {
            // An ASSERT, so that Single() is read only when there is exactly one message.
            ASSERT_EQ(ui.messages.Messages().size(), 1u);
            EXPECT_EQ(ui.messages.Single().text, "OK to update the database to reflect changes in the available sorts?");
        }
        EXPECT_TRUE(Custom().GetSortSpec().IsSame(c.newSort ? changed : before));
        // The built state must come out as it went in for every row: OK re-sorts a built slot but
        // does not build one that was unbuilt.
        EXPECT_EQ(Custom().IsBuilt() != FALSE, c.built);
        const CStringArray newGeneric = {"a", "of", "the"};
        const CStringArray newAuthor = {"von"};
        EXPECT_EQ(Db().GetGenericStopList(), c.newStops ? newGeneric : oldGeneric);
        EXPECT_EQ(Db().GetAuthorStopList(), c.newStops ? newAuthor : oldAuthor);
        bool rebuilt = false, sorted = false;
        for (std::size_t i = progressBefore; i < ui.progress.Logs().size(); ++i) {
            rebuilt |= ui.progress.Logs()[i]->caption == "Updating Database...";
            sorted |= ui.progress.Logs()[i]->caption == "Sorting Database...";
        }
        EXPECT_EQ(rebuilt, c.keyFileRebuilt);
        EXPECT_EQ(sorted, c.slotSorted);
        EXPECT_EQ(view->Count(kHintSortsChanged) > 0, c.hint);
        // A rebuild leaves slot 7 unbuilt when it was: the lists move to
        // slot 0.
        EXPECT_EQ(doc->GetCurrentSort(), c.hint && !c.built ? 0 : kCustomSortSlot);
        // VerifyIndexes returns its findings as a list, so empty means that the indexes agree with
        // the records.
        EXPECT_TRUE(VerifyIndexes(Db()).empty());
        ExpectSound(Db());
    }
}

TEST_F(ConfigureSortsTest, ARebuiltCustomSlotSortsByTheNewDefinition) {
    BuildCustom();
    DBSortSpec byTitle;
    byTitle.AddSortKey(254, false);
    ConfigureSortsChoice choice = MakeConfigureSortsChoice(*doc);
    choice.customSort = byTitle;
    choice.genericStops = {"a", "of", "the"};
    // One answer is enough although both the sort and a list changed: a single question covers
    // both.
    ui.messages.QueueAnswers({IDOK});
    ApplyConfigureSorts(*doc, choice);
    // Descending titles, each first stop word dropped: ZEBRA, TALE OF TWO
    // CITIES, MICE AND MEN, ART OF WAR, APPLES ("of" is a stop word now).
    const std::vector<CString> expected = {"Zebra", "A Tale of Two Cities", "Of Mice and Men", "The Art of War",
                                           "Apples"};
    EXPECT_EQ(CustomOrder(), expected);
    // The lists re-read their rows.
    EXPECT_GT(view->Count(kHintRecordsChanged), 0);

    // Stored: the definition and the lists come back with the database.
    Close(doc);
    doc = Open("sorts.bdt");
    ASSERT_NE(doc, nullptr);
    EXPECT_TRUE(Custom().GetSortSpec().IsSame(byTitle));
    EXPECT_EQ(Db().GetGenericStopList(), (CStringArray{"a", "of", "the"}));
    EXPECT_EQ(CustomOrder(), expected);
    EXPECT_TRUE(VerifyIndexes(Db()).empty());
}

// The slot is unbuilt and the lists are unchanged, so no answer is queued. The test makes no
// commit itself; the definition has to survive a plain close.
TEST_F(ConfigureSortsTest, ADefinitionChangedWhileUnbuiltIsStored) {
    ConfigureSortsChoice choice = MakeConfigureSortsChoice(*doc);
    choice.customSort = changed;
    ApplyConfigureSorts(*doc, choice);
    Close(doc);
    doc = Open("sorts.bdt");
    ASSERT_NE(doc, nullptr);
    EXPECT_TRUE(Custom().GetSortSpec().IsSame(changed));
    EXPECT_FALSE(Custom().IsBuilt());
}

TEST_F(ConfigureSortsTest, CancelledUpdateKeepsTheOldStopLists) {
    BuildCustom();
    const CStringArray oldGeneric = Db().GetGenericStopList();
    ConfigureSortsChoice choice = MakeConfigureSortsChoice(*doc);
    choice.customSort = changed;
    choice.genericStops = {"of"};
    // The user agrees to the update and then cancels its progress, which is a different path from
    // answering Cancel to the question: work has begun and must be rolled back.
    ui.messages.QueueAnswers({IDOK});
    ui.progress.CancelAtStep(3);
    ApplyConfigureSorts(*doc, choice);
    ASSERT_TRUE(ProgressShown("Updating Database..."));
    EXPECT_TRUE(ui.progress.Last().cancelled);
    // Back to the last commit: the lists, slot 7's definition and its keys.
    EXPECT_EQ(Db().GetGenericStopList(), oldGeneric);
    EXPECT_TRUE(Custom().GetSortSpec().IsSame(before));
    EXPECT_TRUE(Custom().IsBuilt());
    EXPECT_TRUE(VerifyIndexes(Db()).empty());
    ExpectSound(Db());
    // The hint goes out although everything was put back, so views refresh after a cancelled
    // update too.
    EXPECT_GT(view->Count(kHintSortsChanged), 0);
}

TEST_F(ConfigureSortsTest, ACancelledSlotBuildKeepsTheCommittedSlot) {
    BuildCustom();
    doc->SetCurrentSort(kCustomSortSlot);
    ConfigureSortsChoice choice = MakeConfigureSortsChoice(*doc);
    // Only the definition changes, so OK leads to a sort of this one slot and not to a rebuild of
    // the key file.
    choice.customSort = changed;
    ui.messages.QueueAnswers({IDOK});
    ui.progress.CancelAtStep(2);
    ApplyConfigureSorts(*doc, choice);
    ASSERT_TRUE(ProgressShown("Sorting Database..."));
    // The failed build took the database back to its last commit, where
    // slot 7 was built with the old definition; the list's slot is built.
    EXPECT_TRUE(VerifyIndexes(Db()).empty());
    EXPECT_TRUE(Custom().IsBuilt());
    EXPECT_TRUE(Custom().GetSortSpec().IsSame(before));
    EXPECT_EQ(doc->GetCurrentSort(), kCustomSortSlot);
    EXPECT_GT(view->Count(kHintSortsChanged), 0);
}

// Either argument may be unsorted, as the second check shows. Letter case counts ("The" is not
// "the"), and so does a missing word.
TEST(ConfigureSortsStopLists, ComparedInThePagesOrder) {
    // The default generic list is stored unsorted; the page shows it sorted.
    const CStringArray stored = {"a", "an", "the", "l", "la", "le", "les"};
    EXPECT_TRUE(IsSameStopList({"a", "an", "l", "la", "le", "les", "the"}, stored));
    EXPECT_TRUE(IsSameStopList(stored, stored));
    EXPECT_FALSE(IsSameStopList({"a", "an", "l", "la", "le", "les", "The"}, stored));
    EXPECT_FALSE(IsSameStopList({"a", "an", "l", "la", "le", "les"}, stored));
    EXPECT_TRUE(IsSameStopList({}, {}));
}

// Sorting the choice puts its words in another order than the stored list; that alone must not
// count as a change.
TEST_F(ConfigureSortsTest, OkWithNothingChangedOnANewDatabaseAsksNothing) {
    // A new database holds the default generic list in its stored order.
    ConfigureSortsChoice choice = MakeConfigureSortsChoice(*doc);
    SortStopList(choice.genericStops);  // as the page gives it back
    SortStopList(choice.authorStops);
    ApplyConfigureSorts(*doc, choice);
    EXPECT_TRUE(ui.messages.Messages().empty());
    EXPECT_EQ(view->Count(kHintSortsChanged), 0);
}

TEST_F(ConfigureSortsTest, TheCommandRunsThePromptAndIsEnabledWithRecords) {
    int asked = 0;
    // The setter returns the prompt it replaces. It is put back below because this one refers to
    // local variables of the test.
    const ConfigureSortsPrompt previous = SetConfigureSortsPrompt([&](DBDocument&, ConfigureSortsChoice& choice) {
        ++asked;
        choice.customSort = changed;
        return true;
    });
    // The slot is unbuilt and the lists stay the same, so the command applies the new definition
    // without a question.
    EXPECT_TRUE(doc->OnCommand(ID_DB_CONFIGURE_SORTS));
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(Custom().GetSortSpec().IsSame(changed));
    // Cancel in the sheet changes nothing.
    SetConfigureSortsPrompt([&](DBDocument&, ConfigureSortsChoice& choice) {
        // The choice is edited before false is returned, which shows that the return value decides
        // and not the edit.
        choice.customSort = before;
        return false;
    });
    doc->OnCommand(ID_DB_CONFIGURE_SORTS);
    EXPECT_TRUE(Custom().GetSortSpec().IsSame(changed));
    SetConfigureSortsPrompt(previous);
    DBCommandState state = doc->GetCommandState();
    EXPECT_TRUE(IsDatabaseCommandEnabled(ID_DB_CONFIGURE_SORTS, state));
    // Only this local state is altered; the document keeps its records.
    state.recordCount = 0;
    EXPECT_FALSE(IsDatabaseCommandEnabled(ID_DB_CONFIGURE_SORTS, state));
}

}  // namespace
}  // namespace rectest

// Configure Duplicates: criteria naming fields rebuild the duplicate index,
// none empty it, equal ones change nothing; the two settings are written.

#include "records/configure_duplicates.h"

#include <gtest/gtest.h>

#include "base/option_settings.h"
#include "records/db_document.h"
#include "storage/db/duplicate_index.h"
#include "storage/db/index_check.h"
#include "tests/records/records_fixture.h"

namespace rectest {
namespace {

// Opens a database with five records and a view that counts hints. The view is attached after the
// records are added, so its counts leave out any hints those additions caused.
class ConfigureDuplicatesTest : public RecordsTest {
protected:
    void SetUp() override {
        RecordsTest::SetUp();
        doc = Open("dupes.bdt");
        ASSERT_NE(doc, nullptr);
        // Records are numbered from 0 in this order. The title comparison skips a leading "The"
        // and ignores case, so 0 and 1 match, 2 and 3 match, and 4 stands alone.
        for (const char* title : {"Art of War", "The Art of War", "Zebra", "zebra", "Apples"}) AddRecord(doc, title);
        view = Watch(doc);
    }
    // Looked up through doc on each call, because a test may close the document and put a reopened
    // one in doc.
    DBDatabase& Db() { return doc->GetDatabase(); }

    DBDocument* doc = nullptr;
    FakeView* view = nullptr;
};

TEST_F(ConfigureDuplicatesTest, FieldsRebuildTheIndexNoneEmptyIt) {
    // The choice starts from the current settings and criteria, so a test changes just the part it
    // is about.
    ConfigureDuplicatesChoice choice = MakeConfigureDuplicatesChoice(*doc);
    EXPECT_TRUE(choice.discard);
    EXPECT_FALSE(choice.warn);

    // Title: the two "Art of War" and the two "Zebra" records.
    choice.criteria = DBDupeCriteria({254});
    ApplyConfigureDuplicates(*doc, choice);
    EXPECT_EQ(Db().GetDupeCriteria(), DBDupeCriteria({254}));
    EXPECT_EQ(Members(Db().GetDuplicateRecords()), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(ui.progress.Last().caption, "Updating Duplicates...");
    // The count adds up over the test: it stays at 1 when the same criteria are applied again and
    // reaches 2 when they are emptied.
    EXPECT_EQ(view->Count(kHintDuplicatesChanged), 1);
    EXPECT_TRUE(VerifyIndexes(Db()).empty());

    // The same criteria again: nothing runs, no hint.
    const std::size_t dialogs = ui.progress.Logs().size();
    ApplyConfigureDuplicates(*doc, choice);
    EXPECT_EQ(ui.progress.Logs().size(), dialogs);
    EXPECT_EQ(view->Count(kHintDuplicatesChanged), 1);

    // No field: the index and the set are emptied, without a pass.
    choice.criteria = DBDupeCriteria();
    ApplyConfigureDuplicates(*doc, choice);
    EXPECT_EQ(Db().GetDupeCriteria().GetCount(), 0);
    EXPECT_EQ(Db().GetDuplicateRecords().GetCount(), 0);
    EXPECT_TRUE(GetDupeIndex(Db()).GetEntries().empty());
    EXPECT_EQ(ui.progress.Logs().size(), dialogs);
    EXPECT_EQ(view->Count(kHintDuplicatesChanged), 2);
    EXPECT_TRUE(VerifyIndexes(Db()).empty());

    // Both changes were committed.
    choice.criteria = DBDupeCriteria({254});
    // Sets the title criteria once more after they were emptied, so what is read after reopening
    // must come from this last change.
    ApplyConfigureDuplicates(*doc, choice);
    Close(doc);
    doc = Open("dupes.bdt");
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(Db().GetDupeCriteria(), DBDupeCriteria({254}));
    EXPECT_EQ(Db().GetDuplicateRecords().GetCount(), 4);
    ExpectSound(Db());
}

TEST_F(ConfigureDuplicatesTest, TheTwoSettingsAreWrittenBack) {
    ConfigureDuplicatesChoice choice = MakeConfigureDuplicatesChoice(*doc);
    choice.discard = FALSE;
    choice.warn = TRUE;
    ApplyConfigureDuplicates(*doc, choice);
    // Get must still return the written values after Reset. 0 and 1 are the opposite of the
    // starting values, so a fallback to those would show.
    g_DiscardDuplicates.Reset();
    g_WarnDuplicates.Reset();
    EXPECT_EQ(g_DiscardDuplicates.Get(), 0);
    EXPECT_EQ(g_WarnDuplicates.Get(), 1);
    // Unchanged criteria: no hint.
    EXPECT_EQ(view->Count(kHintDuplicatesChanged), 0);
}

TEST_F(ConfigureDuplicatesTest, ACancelledUpdateKeepsTheCommittedCriteria) {
    ConfigureDuplicatesChoice choice = MakeConfigureDuplicatesChoice(*doc);
    choice.criteria = DBDupeCriteria({254});
    ApplyConfigureDuplicates(*doc, choice);
    choice.criteria = DBDupeCriteria({254, 253});
    // Stops the rebuild for title and date partway, after the title criteria have already been
    // committed.
    ui.progress.CancelAtStep(2);
    ApplyConfigureDuplicates(*doc, choice);
    EXPECT_TRUE(ui.progress.Last().cancelled);
    EXPECT_EQ(Db().GetDupeCriteria(), DBDupeCriteria({254}));
    EXPECT_EQ(Db().GetDuplicateRecords().GetCount(), 4);
    // One hint came from the first update and one from the cancelled one, so views are told even
    // when the old criteria stay.
    EXPECT_EQ(view->Count(kHintDuplicatesChanged), 2);
    EXPECT_TRUE(VerifyIndexes(Db()).empty());
}

TEST_F(ConfigureDuplicatesTest, TheCommandRunsThePromptWhileTheDatabaseCanChange) {
    int asked = 0;
    const ConfigureDuplicatesPrompt previous =
        SetConfigureDuplicatesPrompt([&](DBDocument&, ConfigureDuplicatesChoice& choice) {
            ++asked;
            choice.criteria = DBDupeCriteria({254});
            return true;
        });
    doc->OnCommand(ID_DB_CONFIGURE_DUPLICATES);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(Db().GetDupeCriteria(), DBDupeCriteria({254}));
    // The prompt is shared beyond this test and the lambda refers to the local counter, so the
    // previous one must be put back before the test returns.
    SetConfigureDuplicatesPrompt(previous);
    DBCommandState state = doc->GetCommandState();
    EXPECT_TRUE(IsDatabaseCommandEnabled(ID_DB_CONFIGURE_DUPLICATES, state));
    // state is a local copy, so clearing the flag tests the enabling rule without touching the
    // document.
    state.modifiable = false;
    EXPECT_FALSE(IsDatabaseCommandEnabled(ID_DB_CONFIGURE_DUPLICATES, state));
}

}  // namespace
}  // namespace rectest

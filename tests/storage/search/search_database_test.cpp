// SearchDatabase: the two phases, the scope, the progress dialog of the
// testing phase with its Cancel, and the failures that keep the previous
// result.

#include "storage/search/search_database.h"

#include <gtest/gtest.h>

#include <set>

#include "base/option_settings.h"
#include "platform/core/archive.h"
#include "platform/core/string_resource.h"
#include "storage/db/db_database.h"
#include "storage/db/db_record.h"
#include "storage/tree/object_store.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr UINT kOpenRW = CFile::modeReadWrite | CFile::shareExclusive;

std::set<int> Ids(const DBRecordSet& set) {
    std::set<int> ids;
    for (int id = set.GetNext(-1); id >= 0; id = set.GetNext(id)) ids.insert(id);
    return ids;
}

// A record image whose first field entry has the index 50: it does not load.
class BrokenRecordImage : public CObject {
public:
    void Serialize(CArchive& ar) override {
        ar << static_cast<WORD>(0x8888) << static_cast<WORD>(1) << std::int32_t{0} << std::int32_t{0}
           << std::int16_t{0} << std::int32_t{30} << static_cast<BYTE>(50);
    }
};

struct SearchFixture : ::testing::Test {
    bxtest::ScriptedUi ui;
    bxtest::TempDir dir;
    std::unique_ptr<DBDatabase> db;
    LONG smithJohn, doe, smithAnne, brown, smithers;

    SearchFixture() {
        ResetOptionSettings();
        db = std::make_unique<DBDatabase>();
        db->SetPathName(dir.File("search.bdt"));
        db->Create();
        EXPECT_TRUE(db->Open(kOpenRW));
        smithJohn = Add("Smith, John", "Alpha");
        doe = Add("Doe, Jane", "The Smith Papers");  // SMITH in the title only
        smithAnne = Add("Smith, Anne", "Gamma");
        brown = Add("Brown, Bob", "Delta");
        smithers = Add("Smithers, Z.", "Epsilon");
    }
    ~SearchFixture() override {
        db->Close();
        ResetOptionSettings();
    }

    LONG Add(const char* author, const char* title) {
        DBRecord r;
        r.m_bAutoDelete = false;
        r.SetWorkformID(0);
        r.SetField(1, CStyledString(author));
        r.SetField(4, CStyledString(title));
        r.SetRecordNumber(db->GetNextRecordNumber());
        LONG id = db->GetFreeRecordNumber();
        db->AddRecord(r, id);
        return id;
    }

    BOOL Search(const char* text, DBRecordSet& result, CSearchStats* stats = nullptr) {
        return SearchDatabase(text, *db, db->GetAllRecords(), result, stats);
    }
};

TEST_F(SearchFixture, CandidatesAreTestedUnderAProgressDialog) {
    DBRecordSet result("Results");
    CSearchStats stats;
    ASSERT_TRUE(Search("auth = smith", result, &stats));
    // The word index gives every record with a word SMIT...; testing keeps
    // those with SMITH as a word of an author field.
    EXPECT_EQ(Ids(result), (std::set<int>{smithJohn, smithAnne}));
    EXPECT_EQ(result.GetName().GetText(), "Results");
    EXPECT_EQ(result.GetFlags(), 0);
    EXPECT_EQ(stats.candidates, 4);
    EXPECT_EQ(stats.loaded, 4);
    EXPECT_TRUE(stats.verified);
    ASSERT_EQ(ui.progress.Logs().size(), 1u);
    const bxtest::ProgressLog& log = ui.progress.Last();
    EXPECT_EQ(log.caption, "Searching Database...");
    EXPECT_EQ(log.totals, (std::vector<long>{4}));
    EXPECT_EQ(log.steps, (std::vector<long>{1, 2, 3, 4}));
    EXPECT_TRUE(log.ended);
    EXPECT_TRUE(ui.messages.Messages().empty());
}

TEST_F(SearchFixture, TheScopeLimitsWhatIsTestedAndFound) {
    DBRecordSet* group = db->AddGroup("Some");
    group->Add(smithJohn);
    group->Add(doe);
    group->Add(brown);
    DBRecordSet result;
    CSearchStats stats;
    ASSERT_TRUE(SearchDatabase("auth = smith", *db, *group, result, &stats));
    EXPECT_EQ(Ids(result), (std::set<int>{smithJohn}));
    EXPECT_EQ(stats.loaded, 2);
    EXPECT_EQ(ui.progress.Last().totals, (std::vector<long>{2}));
    // Nothing in scope: no testing at all.
    DBRecordSet none;
    ASSERT_TRUE(SearchDatabase("auth = smith", *db, none, result, &stats));
    EXPECT_EQ(result.GetCount(), 0);
    EXPECT_FALSE(stats.verified);
    EXPECT_EQ(ui.progress.Logs().size(), 1u);
}

TEST_F(SearchFixture, CancelKeepsTheRecordsNotYetTested) {
    ui.progress.CancelAtStep(3);
    DBRecordSet result;
    CSearchStats stats;
    ASSERT_TRUE(Search("auth = smith", result, &stats));
    EXPECT_TRUE(stats.cancelled);
    // Tested: smithJohn (kept) and doe (dropped); smithAnne's step was
    // cancelled, so it and smithers stay untested.
    EXPECT_EQ(Ids(result), (std::set<int>{smithJohn, smithAnne, smithers}));
    EXPECT_TRUE(ui.progress.Last().ended);
}

// An intersection with a superset operand is itself a superset: otherwise
// "not" of it would be taken as exact and drop the record whose title only
// holds SMITH.
TEST_F(SearchFixture, AnIntersectionWithASupersetIsTested) {
    DBRecordSet result;
    ASSERT_TRUE(Search("not (auth = smith and rec# < 1000)", result));
    EXPECT_EQ(Ids(result), (std::set<int>{doe, brown, smithers}));
}

TEST_F(SearchFixture, ARecordThatDoesNotLoadFailsTheSearch) {
    BrokenRecordImage broken;
    db->GetRecordStore().RewriteObject(broken, static_cast<DWORD>(smithAnne));
    DBRecordSet result;
    result.Add(brown);
    CSearchStats stats;
    EXPECT_FALSE(Search("auth = smith", result, &stats));
    EXPECT_EQ(Ids(result), (std::set<int>{brown}));
    EXPECT_EQ(ui.messages.Messages().size(), 1u);
    EXPECT_TRUE(ui.progress.Last().ended);
    // A search that needs no testing does not touch the record.
    EXPECT_TRUE(Search("rec# > 0", result));
    EXPECT_EQ(result.GetCount(), 5);
}

TEST_F(SearchFixture, TextThatDoesNotParseKeepsThePreviousResult) {
    struct Case {
        const char* text;
        UINT id;
        const char* insert1;
    };
    const Case cases[] = {
        {"auth = smith jones", 5281, "jones"},
        {"rec# = 4294967296", 5284, "4294967296"},
        {"rec# = 12-4294967306", 5284, "4294967306"},
        {"group = Missing", 5285, "Missing"},
        {"auth = ", 5286, "eof"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ui.messages.Clear();
        DBRecordSet result;
        result.Add(doe);
        CSearchStats stats;
        EXPECT_FALSE(Search(c.text, result, &stats));
        EXPECT_EQ(Ids(result), (std::set<int>{doe}));
        EXPECT_EQ(stats.parseError.messageId, c.id);
        EXPECT_EQ(stats.parseError.insert1, c.insert1);
        ASSERT_EQ(ui.messages.Messages().size(), 1u);
        EXPECT_EQ(ui.messages.Messages()[0].text, FormatMessageId(c.id, c.insert1, stats.parseError.insert2));
    }
}

TEST_F(SearchFixture, NothingToTestShowsNoProgress) {
    DBRecordSet result;
    CSearchStats stats;
    ASSERT_TRUE(Search("auth = zzzz", result, &stats));
    EXPECT_EQ(result.GetCount(), 0);
    EXPECT_FALSE(stats.verified);
    EXPECT_TRUE(ui.progress.Logs().empty());
}

}  // namespace

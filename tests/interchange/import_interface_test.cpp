// The import object without the bus: records stored from their images and
// marked, duplicates discarded only when both the caller and the database
// setting ask for it, a bad image storing nothing, record number 0 taking
// the new record's number, and the journal-title field moved.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "base/option_settings.h"
#include "interchange/automation_objects.h"
#include "storage/value/record_set.h"
#include "tests/citations/citation_fixture.h"

namespace {

// Runs CImportInterfaceObject against a database document opened before each test, feeds it record
// images built by Image and reads back what was stored. An import goes BeginImport with the
// duplicate flag, AddRecord once per image, then EndImport. The ids that AddRecord hands out are
// checked against the database's marked set through Ids, and against the stored records through
// Read.
class ImportInterfaceTest : public citetest::CitationTest {
protected:
    void SetUp() override {
        CitationTest::SetUp();
        db = OpenDatabase("import.bdt");
        ASSERT_NE(db, nullptr);
    }

    // The image of a record of workform w numbered number with the fields given.
    static std::vector<BYTE> Image(int w, LONG number, const std::map<int, std::string>& fields) {
        // The record lives on the stack, so it must not delete itself.
        DBRecord r;
        r.m_bAutoDelete = false;
        r.SetWorkformID(w);
        r.SetRecordNumber(number);
        for (const auto& [n, text] : fields) r.SetField(n, CStyledString(CString(text)));
        return WriteImage(r);
    }
    struct Stored {
        int workform;
        LONG number;
        std::map<int, std::string> fields;
    };
    // Loads a fresh record by id, so the result shows what was stored and not what the importer
    // held in memory. Empty fields are left out of the map; comparing whole maps therefore also
    // proves that no other field was filled.
    Stored Read(LONG id) {
        DBRecord r;
        r.m_bAutoDelete = false;
        r.SetDatabase(&db->GetDatabase());
        // A failed load is reported and the function goes on, because a gtest ASSERT cannot be
        // used in a function that returns a value.
        EXPECT_TRUE(r.Load(id)) << id;
        Stored s{r.GetWorkformID(), r.GetRecordNumber(), {}};
        for (int n = 1; n <= 45; ++n)
            if (!r.GetField(n).IsEmpty()) s.fields[n] = r.GetField(n).GetText();
        return s;
    }
    // Walks the set from -1 until -1 comes back. The tests compare the result with ordered lists,
    // so the order of this walk matters.
    std::vector<int> Ids(const DBRecordSet& set) const {
        std::vector<int> ids;
        for (int id = set.GetNext(-1); id != -1; id = set.GetNext(id)) ids.push_back(id);
        return ids;
    }
    int RecordCount() { return db->GetDatabase().GetAllRecords().GetCount(); }

    DBDocument* db = nullptr;
};

TEST_F(ImportInterfaceTest, StoresAndMarksTheRecordsOfOneImport) {
    const LONG before = AddRecord(db, {{1, "Earlier"}}, 5);
    // Gives BeginImport a mark to clear; without it the check for an empty set would prove
    // nothing.
    db->GetDatabase().GetMarkedRecords().Add(static_cast<int>(before));
    CImportInterfaceObject object(*db);
    EXPECT_TRUE(object.BeginImport(FALSE));
    EXPECT_TRUE(db->GetDatabase().GetMarkedRecords().GetCount() == 0) << "a new import starts unmarked";

    // Read after the earlier record was added and before the import adds its own, so it is the
    // number the first image should receive.
    const LONG nextNumber = db->GetDatabase().GetNextRecordNumber();
    std::int32_t first = -7, second = -7;
    ASSERT_TRUE(object.AddRecord(Image(3, 0, {{1, "Smith, J."}, {4, "Alpha"}, {20, "1997"}}), first));
    ASSERT_TRUE(object.AddRecord(Image(0, 42, {{1, "Jones, K."}, {4, "Beta"}}), second));
    EXPECT_NE(first, second);
    EXPECT_EQ(Ids(db->GetDatabase().GetMarkedRecords()), (std::vector<int>{first, second}));
    object.EndImport();

    const Stored a = Read(first);
    EXPECT_EQ(a.workform, 3);
    EXPECT_EQ(a.number, nextNumber) << "number 0 takes the new record's number";
    EXPECT_EQ(a.fields, (std::map<int, std::string>{{1, "Smith, J."}, {4, "Alpha"}, {20, "1997"}}));
    const Stored b = Read(second);
    EXPECT_EQ(b.number, 42);
    EXPECT_EQ(b.fields.at(4), "Beta");
    EXPECT_EQ(RecordCount(), 3);
    EXPECT_TRUE(db->GetOpenRecords().empty()) << "the new records close after their save";
}

TEST_F(ImportInterfaceTest, DuplicatesAreDiscardedOnlyWhenTheCallerAndTheSettingAskForIt) {
    ASSERT_GT(db->GetDatabase().GetDupeCriteria().GetCount(), 0) << "new databases look for duplicates";
    // Workform 0 images with these same three fields are the duplicates in the cases below.
    const std::map<int, std::string> fields{{1, "Smith, J."}, {4, "Same title"}, {20, "1997"}};
    AddRecord(db, fields);
    const struct {
        BOOL flag;
        int setting;
        bool discarded;
    } cases[] = {{TRUE, 1, true}, {TRUE, 0, false}, {FALSE, 1, false}, {FALSE, 0, false}};
    // The discarding case has to come first: each case leaves its "Other, A." record behind, and a
    // later discarding case could take the next one for a duplicate.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "flag " << c.flag << " setting " << c.setting);
        g_DiscardDuplicates.Set(c.setting);
        // Taken anew for each case because records pile up: the four cases start with 1, 2, 4 and
        // 6 records.
        const int count = RecordCount();
        CImportInterfaceObject object(*db);
        object.BeginImport(c.flag);
        std::int32_t id = 0;
        ASSERT_TRUE(object.AddRecord(Image(0, 0, fields), id));
        std::int32_t other = 0;
        ASSERT_TRUE(object.AddRecord(Image(0, 0, {{1, "Other, A."}, {4, "Different"}}), other));
        object.EndImport();
        EXPECT_NE(other, -1);
        if (c.discarded) {
            // A discarded duplicate still counts as success: AddRecord returns true and reports -1
            // as the id.
            EXPECT_EQ(id, -1);
            EXPECT_EQ(RecordCount(), count + 1);
            EXPECT_EQ(Ids(db->GetDatabase().GetMarkedRecords()), std::vector<int>{other});
        } else {
            EXPECT_NE(id, -1);
            EXPECT_EQ(RecordCount(), count + 2);
            EXPECT_EQ(Ids(db->GetDatabase().GetMarkedRecords()), (std::vector<int>{id, other}));
        }
    }
}

TEST_F(ImportInterfaceTest, ABadImageStoresNothing) {
    std::vector<BYTE> good = Image(0, 0, {{1, "Smith"}, {4, "Title"}});
    std::vector<BYTE> trailing = good;
    trailing.push_back(0);
    std::vector<BYTE> badIndex = Image(0, 0, {});
    badIndex.back() = 45;  // a field index past 44 where the end mark was
    badIndex.push_back(kRecordImageEnd);
    const struct {
        const char* name;
        std::vector<BYTE> image;
    } cases[] = {
        {"empty", {}},
        {"truncated", std::vector<BYTE>(good.begin(), good.end() - 3)},
        {"a byte left over", trailing},
        {"a field index out of range", badIndex},
    };
    // One import runs across all the bad images, so each failure is also checked against a record
    // already stored and marked.
    CImportInterfaceObject object(*db);
    object.BeginImport(FALSE);
    std::int32_t kept = 0;
    ASSERT_TRUE(object.AddRecord(good, kept));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A value the call must leave alone when it throws.
        std::int32_t id = 99;
        EXPECT_THROW(object.AddRecord(c.image, id), CException);
        EXPECT_EQ(id, 99);
        EXPECT_EQ(RecordCount(), 1);
        EXPECT_EQ(Ids(db->GetDatabase().GetMarkedRecords()), std::vector<int>{kept});
        EXPECT_TRUE(db->GetOpenRecords().empty()) << "the new record is let go";
    }
    object.EndImport();
    EXPECT_EQ(RecordCount(), 1);
}

TEST_F(ImportInterfaceTest, TheJournalTitleMovesToItsFieldOfThisVersion) {
    AddWorkform(5, {1, 4, 10, 20});  // uses field 10 and not field 9
    CImportInterfaceObject object(*db);
    object.BeginImport(FALSE);
    std::int32_t id = 0;
    ASSERT_TRUE(object.AddRecord(Image(5, 0, {{1, "A"}, {9, "Nature"}}), id));
    object.EndImport();
    // Comparing the whole map shows that field 9 was emptied as well as field 10 filled.
    EXPECT_EQ(Read(id).fields, (std::map<int, std::string>{{1, "A"}, {10, "Nature"}}));
}

}  // namespace

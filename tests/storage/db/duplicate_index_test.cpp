// The duplicate index: the key rule (a table of cases), upkeep against a
// model over random record changes, groups and the duplicates set, Mark by
// Size and Mark by Date, and the rebuild with its cancel.

#include "storage/db/duplicate_index.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>

#include "storage/value/text_utils.h"
#include "tests/storage/rebuild_fixture.h"

namespace {

using bxtest::DatabaseFixture;
using bxtest::Members;

using Fields = std::vector<std::pair<int, CString>>;

// Fields that are not listed stay as a new DBRecord has them; the cases with an empty key part
// rely on that.
std::unique_ptr<DBRecord> MakeRecord(const Fields& fields) {
    auto r = std::make_unique<DBRecord>();
    r->m_bAutoDelete = false;
    for (const auto& [field, text] : fields) r->SetField(field, CStyledString(text));
    return r;
}

// Besides returning the key, each call checks that MakeKey returns true exactly when the key is
// not empty. The default generic list holds leading articles, so "The Art of War" and "Art of war"
// meet in one key; the author stop list is empty unless a test passes one.
CString KeyOf(const Fields& fields, const DBDupeCriteria& criteria,
              const CStringArray& generic = CStringArrayEx("a\nan\nthe\nl\nla\nle\nles"),
              const CStringArray& authors = {}) {
    auto r = MakeRecord(fields);
    CString key;
    bool has = DBDupeIndex::MakeKey(key, *r, criteria, authors, generic);
    EXPECT_EQ(has, !key.empty());
    return key;
}

// The key member is a plain pointer that owns nothing, so text built at run time, like the sliced
// title, has to outlive the table.
struct KeyCase {
    const char* name;
    DBDupeCriteria criteria;
    Fields fields;
    const char* key;
};

}  // namespace

TEST(DuplicateKey, Table) {
    const CString longTitle =
        "Alpha beta gamma delta epsilon zeta eta theta iota kappa lambda mu nu xi omicron pi rho sigma";
    // Its text part: the words run together and folded.
    CString folded = SortFolded("Alphabetagammadeltaepsilonzetaetathetaiotakappalambdamunuxiomicronpirhosigma");
    // One criterion allows a part of 63 bytes, taken as three slices of 21. The folded title has
    // 76 letters, so the slices start at 0, at 76 / 2 - 10 = 28 and at 76 - 21 = 55.
    CString sliced = folded.substr(0, 21) + folded.substr(folded.size() / 2 - 10, 21) +
                     folded.substr(folded.size() - 21);
    // A date part is eight hex digits: four for the year, two for the month, two for the day. 1990
    // is 7C6 and an A.D. year has 8000 added, so "1990 May 3" gives 87C6, 05, 03, and the
    // year-only option zeroes the last four digits. 50 B.C. is plain 0032. Text without a date
    // goes in as folded letters.
    const KeyCase cases[] = {
        {"authors and title", {255, 254}, {{1, "Smith, J.// Jones, K."}, {4, "The Art of War"}},
         "SMITHJJONESK.ARTOFWAR"},
        {"same pair written differently", {255, 254}, {{1, "SMITH, J.//JONES, K."}, {4, "Art of war"}},
         "SMITHJJONESK.ARTOFWAR"},
        {"author falls back to field 7", {255}, {{7, "Doe, A."}}, "DOEA"},
        {"last name only", DBDupeCriteria({255}, true), {{1, "Smith, John"}}, "SMITH"},
        {"last name only, initials", DBDupeCriteria({255}, true), {{1, "Smith, J. A."}}, "SMITH"},
        {"last name only, two names", DBDupeCriteria({255}, true), {{1, "Smith, J.; Jones, K."}}, "SMITHJONES"},
        {"'=' name uses the generic list", {255}, {{1, "=The Beatles"}}, "BEATLES"},
        {"accents fold", {254}, {{4, "\xC9lan vital"}}, "ELANVITAL"},
        {"long title is three slices", {254}, {{4, longTitle}}, sliced.c_str()},
        {"year only: same year", DBDupeCriteria({253}, false, true), {{20, "1990 May 3"}}, "87C60000"},
        {"year only: other day", DBDupeCriteria({253}, false, true), {{20, "1990 June 7"}}, "87C60000"},
        {"full date", {253}, {{20, "1990 May 3"}}, "87C60503"},
        // A short field keeps its whole text: 1984 and 1999 stay apart,
        // so do volumes 12 and 13.
        {"four-digit year", {253}, {{20, "1984"}}, "87C00000"},
        {"another four-digit year", {253}, {{20, "1999"}}, "87CF0000"},
        {"B.C. year", {253}, {{20, "50 B.C."}}, "00320000"},
        {"undated text", {253}, {{20, "Undated"}}, "UNDATED"},
        {"volume 12", {13}, {{13, "12"}}, "12"},
        {"volume 13", {13}, {{13, "13"}}, "13"},
        {"empty part keeps its place", {255, 254, 13}, {{4, "War"}, {13, "7"}}, ".WAR.7"},
        {"all criteria fields empty", {255, 254}, {{13, "7"}}, ""},
        {"only a stop word", {254}, {{4, "The"}}, ""},
        {"codes outside the ranges are passed over", {0, 100, 252, 13}, {{13, "12"}}, "12"},
        {"no criteria", {}, {{4, "War"}}, ""},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(KeyOf(c.fields, c.criteria), c.key);
    }
}

TEST(DuplicateKey, PartLengthFollowsTheNumberOfCriteria) {
    // n criteria give parts of at most 256 / n (63 at most) bytes; only ten
    // criteria count and the whole key stays within 255 bytes.
    CString text(120, 'x');
    for (int n = 1; n <= 12; ++n) {
        SCOPED_TRACE(n);
        DBDupeCriteria criteria;
        Fields fields;
        // None of these is field 1, 4, 7 or 20, which the codes 253 to 255 read, so each criterion
        // stands for one field holding the same long text.
        const int plain[] = {2, 3, 5, 6, 8, 13, 14, 15, 17, 18, 19, 22};
        for (int f = 0; f < n; ++f) {
            int field = plain[f];
            criteria.AddCode(field);
            fields.push_back({field, text});
        }
        CString key = KeyOf(fields, criteria);
        int counted = std::min(n, 10);
        // A part is rounded down to a multiple of 3 because it is made of three equal slices. For
        // n = 8, 256 / 8 = 32 becomes 30 and the key has 8 * 30 + 7 = 247 bytes; for n = 5, 5 * 51
        // + 4 = 259 is cut to 255. From n = 11 on the sizes stay those of n = 10, which is 10 * 24
        // + 9 = 249.
        std::size_t part = std::min(256 / counted, 63) / 3 * 3;
        std::size_t expected = std::min<std::size_t>(counted * part + (counted - 1), 255);
        EXPECT_EQ(key.size(), expected);
    }
}

TEST(DuplicateKey, AuthorStopListDropsAFirstWord) {
    DBDupeCriteria criteria{255};
    // The stop word is dropped only where it opens the name. In the second call the same word
    // stands last and stays in the key as VAN.
    EXPECT_EQ(KeyOf({{1, "van Gogh, V."}}, criteria, {}, CStringArrayEx("van")), "GOGHV");
    EXPECT_EQ(KeyOf({{1, "Gogh, V. van"}}, criteria, {}, CStringArrayEx("van")), "GOGHVVAN");
}

namespace {

// Index() looks the index up from *db at each call and keeps no reference, so a test can go on
// using it after the database has been reopened.
struct DupesFixture : DatabaseFixture {
    void SetUp() override { CreateDatabase(); }
    void ReopenAttached() { Reopen(); }
    DBDupeIndex& Index() { return GetDupeIndex(*db); }
    // A set makes the comparisons independent of the order in which the records come out.
    std::set<int> DupSet() {
        std::vector<int> m = Members(db->GetDuplicateRecords());
        return {m.begin(), m.end()};
    }
};

}  // namespace

TEST_F(DupesFixture, GroupsFollowRecordChanges) {
    LONG a = AddRecord({{1, "Smith, J."}, {4, "The Art of War"}, {20, "1990"}});
    LONG b = AddRecord({{1, "SMITH, J."}, {4, "Art of War"}, {20, "1990"}});
    LONG c = AddRecord({{1, "Jones, K."}, {4, "Peace"}, {20, "1991"}});
    // The database starts with the criteria author, title and date; a and b differ only in case, a
    // full stop and the leading article, so they share a key.
    EXPECT_EQ(DupSet(), (std::set<int>{a, b}));
    // The probe is never added to the database: one stored record with its key is enough to make
    // it a duplicate, while a stored record does not count itself.
    auto probe = MakeRecord({{1, "Smith, J"}, {4, "art of war"}, {20, "1990"}});
    EXPECT_TRUE(db->IsDuplicate(*probe));
    DBRecord stored;
    stored.m_bAutoDelete = false;
    db->LoadRecord(stored, c);
    EXPECT_FALSE(db->IsDuplicate(stored));  // only itself under its key

    // c moves into the group, then a leaves it.
    stored.SetField(1, CStyledString("Smith, J."));
    stored.SetField(4, CStyledString("Art of War"));
    stored.SetField(20, CStyledString("1990"));
    db->UpdateRecord(stored);
    EXPECT_EQ(DupSet(), (std::set<int>{a, b, c}));
    db->DeleteRecord(a);
    EXPECT_EQ(DupSet(), (std::set<int>{b, c}));
    db->DeleteRecord(b);
    EXPECT_EQ(DupSet(), (std::set<int>{}));  // the last one left the set too
    // A single entry also shows that c's former key, made from Jones and Peace, went away when the
    // update moved c to the Smith key.
    ASSERT_EQ(Index().GetEntries().size(), 1u);

    db->Commit();
    ReopenAttached();
    ASSERT_EQ(Index().GetEntries().size(), 1u);
    // After the reopen the entry has to come from the file, with c alone in its list.
    EXPECT_EQ(Index().GetEntries()[0].second, std::vector<int>{c});
    ExpectSound();
}

TEST_F(DupesFixture, RandomChangesMatchAModelAndARebuild) {
    std::mt19937 rng(99);
    const char* authors[] = {"Smith, J.", "SMITH, J", "Jones, K.", "=The Group", "", "M\xFCller, A."};
    const char* titles[] = {"The Art of War", "art of war", "Peace", "", "A Study", "Study"};
    const char* dates[] = {"1990", "1990 May 3", "1991", "", "50 B.C.", "Spring 1990"};
    // The pools are small and hold several spellings of one value, so equal keys come up often.
    // All three texts can also be empty, which gives a record without a key.
    auto randomFields = [&]() {
        Fields f;
        f.push_back({1, authors[rng() % 6]});
        f.push_back({4, titles[rng() % 6]});
        f.push_back({20, dates[rng() % 6]});
        return f;
    };
    std::set<LONG> ids;
    for (int op = 0; op < 1000; ++op) {
        unsigned kind = rng() % 10;
        // About half of the changes add, three in ten update and two in ten delete, so the
        // database grows. An empty database always gets an add, which keeps the modulo by
        // ids.size() below from dividing by zero.
        if (ids.empty() || kind < 5) {
            auto r = MakeRecord(randomFields());
            LONG id = db->GetFreeRecordNumber();
            db->AddRecord(*r, id);
            ids.insert(id);
        } else if (kind < 8) {
            LONG id = *std::next(ids.begin(), static_cast<long>(rng() % ids.size()));
            auto r = MakeRecord(randomFields());
            // The update replaces the whole record: a fresh one with new random fields takes over
            // the id, so its key can change in any part or vanish.
            r->SetRecordID(id);
            db->UpdateRecord(*r);
        } else {
            LONG id = *std::next(ids.begin(), static_cast<long>(rng() % ids.size()));
            db->DeleteRecord(id);
            ids.erase(id);
        }
        // This holds at steps 249, 499, 749 and 999. The last one follows the final change, so the
        // comparisons below read an index that has been through a reopen.
        if (op % 250 == 249) {
            db->Commit();
            ReopenAttached();
        }
    }
    // The model: every stored record's key and the groups of two or more.
    std::map<CString, std::vector<int>> model;
    // The ids come in ascending order, so the model's lists are ascending and the index must keep
    // its own lists that way to compare equal. The keys come from the index's own MakeKey: this
    // test checks upkeep, not the key rule.
    for (LONG id : ids) {
        DBRecord r;
        r.m_bAutoDelete = false;
        db->LoadRecord(r, id);
        CString key;
        if (Index().MakeKey(key, r))
            model[key].push_back(id);
    }
    std::set<int> modelDupes;
    for (const auto& [key, members] : model)
        if (members.size() > 1)
            modelDupes.insert(members.begin(), members.end());
    auto kept = Index().GetEntries();
    std::map<CString, std::vector<int>> keptMap(kept.begin(), kept.end());
    EXPECT_EQ(keptMap, model);
    EXPECT_EQ(DupSet(), modelDupes);
    // Without a fair number of duplicates the comparisons above would prove little.
    EXPECT_GT(modelDupes.size(), 10u);

    DBFindDuplicatesOperation rebuild(db.get());
    ASSERT_TRUE(rebuild.Run());
    auto rebuilt = Index().GetEntries();
    // The full rebuild must give the same entries in the same order as the step-by-step upkeep
    // did.
    EXPECT_EQ(rebuilt, kept);
    EXPECT_EQ(DupSet(), modelDupes);
    ExpectSound();
}

TEST_F(DupesFixture, MarkBySizeAndByDateKeepOneOfEachGroup) {
    // Three pairs; within each, one record is longer and one older.
    LONG a1 = AddRecord({{4, "First"}, {30, "long note"}}, 500);
    LONG a2 = AddRecord({{4, "First"}}, 100);
    LONG b1 = AddRecord({{4, "Second"}}, 200);
    LONG b2 = AddRecord({{4, "Second"}, {30, "longer"}}, 300);
    AddRecord({{4, "Third"}}, 50);
    LONG c2 = AddRecord({{4, "Third"}}, 50);  // a tie: the first visited stays
    AddRecord({{4, "Alone"}}, 1);
    // Three pairs make six; the record titled "Alone" has a key but is no duplicate.
    ASSERT_EQ(DupSet().size(), 6u);
    DBDatabaseRecordSource source(*db);

    DBRecordSet bySize;
    ASSERT_TRUE(Index().MarkAllButLargest(&source, bySize));
    std::vector<int> m = Members(bySize);
    EXPECT_EQ(std::set<int>(m.begin(), m.end()), (std::set<int>{a2, b1, c2}));

    DBRecordSet byDate;
    ASSERT_TRUE(Index().MarkAllButOldest(&source, byDate));
    m = Members(byDate);
    EXPECT_EQ(std::set<int>(m.begin(), m.end()), (std::set<int>{a1, b2, c2}));
    const bxtest::ProgressLog& p = ui.progress.Last();
    EXPECT_EQ(p.caption, "Marking Duplicate Records...");
    EXPECT_EQ(p.totals.front(), 4 + 6);  // keys plus duplicates
    EXPECT_EQ(p.steps.size(), 10u);

    // The cancel applies to the next operation, and a cancelled marking reports FALSE.
    ui.progress.CancelAtStep(3);
    DBRecordSet cancelled;
    EXPECT_FALSE(Index().MarkAllButLargest(&source, cancelled));
}

TEST_F(DupesFixture, CancelledRebuildLeavesNoHalfBuiltIndex) {
    // Two groups of three, so all six records are duplicates before the criteria change.
    for (int i = 0; i < 6; ++i) AddRecord({{4, i % 2 ? "Same" : "Other"}});
    db->Commit();
    auto before = Index().GetEntries();
    std::set<int> dupsBefore = DupSet();
    ASSERT_FALSE(dupsBefore.empty());

    // New criteria whose build is cancelled half-way: the index is never
    // left covering only some records. Rolled back, the committed criteria
    // and their complete index are in force again; a database that cannot
    // roll back has detection switched off.
    ui.progress.CancelAtStep(3);
    EXPECT_FALSE(ApplyDupeCriteria(*db, DBDupeCriteria{13}));
    ASSERT_TRUE(db->IsOpen());
    // A count of zero tells that detection was switched off; otherwise the criteria, the entries
    // and the duplicates set must all be the committed ones.
    if (db->GetDupeCriteria().GetCount() == 0) {
        EXPECT_TRUE(DupSet().empty());
    } else {
        EXPECT_EQ(db->GetDupeCriteria(), DBDupeCriteria({255, 254, 253}));
        EXPECT_EQ(Index().GetEntries(), before);
        EXPECT_EQ(DupSet(), dupsBefore);
    }
    ExpectSound();
}

TEST_F(DupesFixture, ApplyingCriteriaRebuildsOrEmptiesTheIndex) {
    LONG a = AddRecord({{4, "War"}, {20, "1990"}});
    LONG b = AddRecord({{4, "War"}, {20, "1991"}});
    EXPECT_TRUE(DupSet().empty());  // author, title, date: the years differ
    EXPECT_FALSE(ApplyDupeCriteria(*db, db->GetDupeCriteria()));  // unchanged
    // With the title as the only criterion the differing years no longer keep a and b apart.
    EXPECT_TRUE(ApplyDupeCriteria(*db, DBDupeCriteria{254}));
    EXPECT_EQ(DupSet(), (std::set<int>{a, b}));
    EXPECT_EQ(ui.progress.Last().caption, "Updating Duplicates...");
    EXPECT_TRUE(ApplyDupeCriteria(*db, DBDupeCriteria{}));
    EXPECT_TRUE(DupSet().empty());
    EXPECT_TRUE(Index().GetEntries().empty());
    // Two stored records have this title, yet without criteria nothing counts as a duplicate.
    EXPECT_FALSE(db->IsDuplicate(*MakeRecord({{4, "War"}})));
    ReopenAttached();
    EXPECT_EQ(db->GetDupeCriteria().GetCount(), 0);
}

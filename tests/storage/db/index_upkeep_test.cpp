// Index upkeep against recomputation: 50,000 random adds, updates and
// deletes over shared terms (accents, names written with '=', B.C. dates,
// leading stop words, terms repeated across fields of one index, workform
// changes), with several sort slots built; after every 10,000 changes and a
// reopen, every index equals one recomputed from the records (the check
// bxdb verify-indexes runs).

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "base/option_settings.h"
#include "base/string_utils.h"
#include "storage/tree/btree_check.h"
#include "storage/db/db_database.h"
#include "storage/db/db_indexes.h"
#include "storage/db/db_record.h"
#include "storage/db/index_check.h"
#include "storage/db/workform.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr UINT kOpenRW = CFile::modeReadWrite | CFile::shareExclusive;

// The pool is small so that records share terms heavily, and many entries differ only by accent,
// case or a leading mark. The lone "=" is a marked name with no text after it.
const char* const kNames[] = {"Smith, J.", "Sm\xEFth, J.", "Smith, John", "=The Beatles", "=World Health Org",
                              "M\xFCller, K.", "Muller, K.", "O'Brien, P.", "\xC6sop", "de la Cruz, M.",
                              "Nguy\xEAn, T.", "Strau\xDF, R.", "Zhang, W.", "=", "Lee"};
const char* const kTitles[] = {"The Art of War", "Art of War", "A Theory of Justice", "La Peste", "Les Mis\xE9rables",
                               "An Essay", "\xC9tudes", "Of the Art", "the", "War and Peace", "Peace and War"};
const char* const kJournals[] = {"Nature", "The Lancet", "Nature Genetics", "Cell", "Journal of Fluid Mechanics", ""};
const char* const kKeywords[] = {"war", "peace", "The Art", "justice", "\xE9tude", "etude", "cell biology"};
const char* const kDates[] = {"1990",      "1990a",     "June 1990", "50 B.C.", "500 B.C.-20 A.D.", "1990-1992",
                              "In Press",  "n.d.",      "Spring 1987", "12/5/90", "c1850", "2001b", "Jan 40 BC"};

// N is deduced from the array, so the modulo follows the pool when entries are added or removed.
template <std::size_t N>
const char* Pick(std::mt19937& rng, const char* const (&pool)[N]) {
    return pool[rng() % N];
}

// Gives one to three names, joined by either of two separators. The same name can be drawn twice,
// which puts one term into a field more than once.
CString Names(std::mt19937& rng) {
    CString out;
    for (int i = 0, n = 1 + static_cast<int>(rng() % 3); i < n; ++i) {
        if (i > 0)
            out += rng() % 2 ? "//" : "; ";
        out += Pick(rng, kNames);
    }
    return out;
}

// Gives zero to three keywords. With zero the text is empty, so setting field 45 from it clears
// the field.
CString Keywords(std::mt19937& rng) {
    CString out;
    for (int i = 0, n = static_cast<int>(rng() % 4); i < n; ++i) {
        if (i > 0)
            out += "/";
        out += Pick(rng, kKeywords);
    }
    return out;
}

// One random change of a field that some index reads.
void ChangeField(DBRecord& r, std::mt19937& rng) {
    // The cases 0 to 7 cover eight of the nine values; the ninth empties a random field, which may
    // be empty already, so some updates change nothing.
    switch (rng() % 9) {
    case 0: r.SetField(1, CStyledString(Names(rng))); break;
    case 1: r.SetField(7, r.GetField(1)); break;  // the same names in a second field
    case 2: r.SetField(rng() % 2 ? 4 : 9, CStyledString(Pick(rng, kTitles))); break;
    case 3: r.SetField(10, CStyledString(Pick(rng, kJournals))); break;
    case 4: r.SetField(rng() % 2 ? 20 : 12, CStyledString(Pick(rng, kDates))); break;
    case 5: r.SetField(45, CStyledString(Keywords(rng))); break;
    case 6: r.SetField(44, CStyledString(rng() % 2 ? "QA76.9 .C55 1990" : "973.2 SMI")); break;
    case 7: r.SetWorkformID(static_cast<int>(rng() % 4)); break;
    default: r.SetField(static_cast<int>(1 + rng() % 45), CStyledString("")); break;
    }
}

struct UpkeepFixture : ::testing::Test {
    bxtest::ScriptedUi ui;
    bxtest::TempDir dir;
    // Initialized from dir, so it has to be declared after it.
    std::string path = dir.File("upkeep.bdt");

    UpkeepFixture() {
        ResetOptionSettings();
        GetWorkformList().RemoveAll();
        const char* titles[] = {"Journal, Article", "Book, Whole", "Book, Section"};
        // The three workforms are numbered 0 to 2, while the random changes draw 0 to 3, so some
        // records name a workform that is not among these.
        for (int i = 0; i < 3; ++i)
            GetWorkformList().AddFromDefinition(
                CWorkformDefinition{titles[i], static_cast<std::int16_t>(i), {}, StandardFieldNames(), ""});
    }
    // The option settings and the workform list are shared by the whole process; they are put back
    // so that later tests do not see this fixture's values.
    ~UpkeepFixture() override {
        GetWorkformList().RemoveAll();
        ResetOptionSettings();
    }

    // Each difference becomes a failure of its own and none of them stops the function, so one bad
    // checkpoint reports everything it found. The key file's pages and trees are checked as well
    // as the index contents.
    static void ExpectVerified(DBDatabase& db, int op) {
        std::vector<CString> lines = VerifyIndexes(db);
        for (const CString& line : lines) ADD_FAILURE() << "after " << op << ": " << line;
        BTCheckResult key = CheckPagedFile(db.GetKeyFile(), db.GetCheckTrees(true));
        for (const CString& f : key.m_faults) ADD_FAILURE() << "key file: " << f;
        EXPECT_FALSE(db.GetIndexes().NeedsRebuild());
    }
};

TEST_F(UpkeepFixture, RandomChangesKeepEveryIndexEqualToItsRecomputation) {
    auto db = std::make_unique<DBDatabase>();
    db->SetPathName(path);
    db->Create();
    ASSERT_TRUE(db->Open(kOpenRW));
    // Filling a slot while there are no records makes it a built slot, and from then on each add,
    // update and delete has to maintain its keys.
    for (int s : {2, 3, 4, 5, 6, 8, 28, 52}) FillSortSlot(*db, s);  // empty now, built from here on
    DBSortSpec descending;
    descending.AddSortKey(255, false);
    descending.AddSortKey(253, false);
    descending.emptyValuesFirst = FALSE;
    // The spec goes in before the fill, so slot 7 is built with both keys descending and empty
    // values last.
    db->GetSortIndex(7).SetSortSpec(descending);
    FillSortSlot(*db, 7);

    std::mt19937 rng(8086);
    std::vector<LONG> live;
    const int kOps = 50000;
    for (int op = 1; op <= kOps; ++op) {
        unsigned kind = rng() % 10;
        // Above 1500 records the step is forced to be a delete. Adds outnumber deletes two to one,
        // so without this the database would keep growing and each recomputation would take
        // longer.
        if (live.size() > 1500)
            kind = 9;
        // An empty database always gets an add, so the modulo by live.size() in the other branches
        // never divides by zero.
        if (live.empty() || kind < 4) {
            DBRecord r;
            r.m_bAutoDelete = false;
            r.SetWorkformID(static_cast<int>(rng() % 4));
            for (int i = 0, n = 1 + static_cast<int>(rng() % 6); i < n; ++i) ChangeField(r, rng);
            r.SetRecordNumber(db->GetNextRecordNumber());
            LONG id = db->GetFreeRecordNumber();
            db->AddRecord(r, id);
            live.push_back(id);
        } else if (kind < 8) {
            LONG id = live[rng() % live.size()];
            DBRecord r;
            r.m_bAutoDelete = false;
            // The stored record is loaded first, so an update changes one to three fields and the
            // rest keep their values.
            db->LoadRecord(r, id);
            for (int i = 0, n = 1 + static_cast<int>(rng() % 3); i < n; ++i) ChangeField(r, rng);
            db->UpdateRecord(r);
        } else {
            std::size_t i = rng() % live.size();
            db->DeleteRecord(live[i]);
            // The last id fills the gap, which avoids shifting the vector; the order of the ids
            // does not matter here. It must come after DeleteRecord, which still needs the old
            // live[i].
            live[i] = live.back();
            live.pop_back();
        }
        // Counting from 1 makes this true five times, the last time at the final change.
        if (op % 10000 == 0) {
            db->Commit();
            ExpectVerified(*db, op);
            if (op == 20000) {
                db->Close();
                // A new object opens the file, so the built marks and the keys must come from
                // disk. Slots 0 and 1 were not filled by this test but are expected to be built
                // too.
                db = std::make_unique<DBDatabase>();
                db->SetPathName(path);
                ASSERT_TRUE(db->Open(kOpenRW));
                for (int s : {0, 1, 2, 7, 8, 52}) EXPECT_TRUE(db->GetSortIndex(s).IsBuilt()) << s;
                ExpectVerified(*db, op);
            }
        }
        // Stops at the first bad step instead of repeating the same fault at each later
        // checkpoint.
        if (HasFailure())
            break;
    }
    EXPECT_EQ(db->GetAllRecords().GetCount(), static_cast<int>(live.size()));
    db->Close();
}

// A slot marked built that holds no keys (a database made before its keys
// could be built) is found at open and marked not built.
TEST_F(UpkeepFixture, BuiltSlotWithoutKeysIsDroppedAtOpen) {
    {
        // The inner scope ends this object before the same path is opened again for exclusive use.
        DBDatabase db;
        db.SetPathName(path);
        db.Create();
        ASSERT_TRUE(db.Open(kOpenRW));
        for (int i = 0; i < 5; ++i) {
            DBRecord r;
            r.m_bAutoDelete = false;
            r.SetField(1, CStyledString("Smith, J."));
            r.SetRecordNumber(db.GetNextRecordNumber());
            db.AddRecord(r, db.GetFreeRecordNumber());
        }
        // Takes the keys away and leaves the built mark, while five records remain that ought to
        // have keys in this slot.
        db.GetSortIndex(1).RemoveAllKeys();  // as such a database was left
        db.Close();
    }
    DBDatabase db;
    db.SetPathName(path);
    ASSERT_TRUE(db.Open(kOpenRW));
    // Slot 0 kept its keys and stays built, so the check at open works slot by slot. The
    // verification below must then find no difference: a slot that is not built is not compared as
    // if its keys were lost.
    EXPECT_TRUE(db.GetSortIndex(0).IsBuilt());
    EXPECT_FALSE(db.GetSortIndex(1).IsBuilt());
    for (const CString& line : VerifyIndexes(db)) ADD_FAILURE() << line;
    db.Close();
}

}  // namespace

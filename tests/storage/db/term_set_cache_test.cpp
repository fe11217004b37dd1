// The record sets a transaction changes stay in memory until something reads
// the trees or the transaction commits: lookups inside the transaction see
// them, a failed change puts them back as they were before it, Abort
// forgets them, and a commit that fails while writing them leaves the last
// commit.

#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <optional>
#include <set>

#include "base/option_settings.h"
#include "base/string_utils.h"
#include "platform/core/fault_file_system.h"
#include "platform/core/file.h"
#include "platform/core/mem_file_system.h"
#include "storage/db/db_database.h"
#include "storage/db/db_indexes.h"
#include "storage/db/db_record.h"
#include "storage/db/index_check.h"
#include "tests/storage/failing_dupe_index.h"
#include "tests/support/scripted_ui.h"

namespace {

constexpr UINT kOpenRW = CFile::modeReadWrite | CFile::shareExclusive;
const CString kData = "/db/cache.bdt";
constexpr int kBase = 12;

// What the indexes should answer: author text -> ids, date text -> ids.
struct Model {
    std::map<LONG, std::pair<CString, CString>> records;  // id -> author, date

    // The authors here differ from each other in more than case.
    static CString Folded(CString text) {
        for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return text;
    }
    std::set<LONG> With(const CString& author) const {
        std::set<LONG> ids;
        for (const auto& [id, r] : records)
            if (Folded(r.first) == Folded(author))
                ids.insert(id);
        return ids;
    }
};

std::set<LONG> Members(const DBRecordSet& set) {
    std::set<LONG> ids;
    for (int id = set.GetNext(-1); id >= 0; id = set.GetNext(id)) ids.insert(id);
    return ids;
}

struct TermSetCacheTest : ::testing::Test {
    bxtest::ScriptedUi ui;
    CMemFileSystem mem;
    std::optional<CFileSystemScope> scope;

    TermSetCacheTest() {
        ResetOptionSettings();
        scope.emplace(mem);
        mem.MakeFolder("/db");
    }
    ~TermSetCacheTest() override {
        scope.reset();
        ResetOptionSettings();
    }

    static void Fill(DBRecord& r, const CString& author, const CString& date) {
        r.SetField(1, CStyledString(author));
        r.SetField(4, CStyledString("Title by " + author));
        r.SetField(12, CStyledString(date));
    }
    static void Add(DBDatabase& db, Model& model, LONG id, const CString& author, const CString& date) {
        DBRecord r;
        r.m_bAutoDelete = false;
        r.SetDatabase(&db);
        Fill(r, author, date);
        r.SetRecordNumber(db.GetNextRecordNumber());
        db.AddRecord(r, id);
        model.records[id] = {author, date};
    }
    static void Update(DBDatabase& db, Model& model, LONG id, const CString& author, const CString& date) {
        DBRecord r;
        r.m_bAutoDelete = false;
        db.LoadRecord(r, id);
        Fill(r, author, date);
        db.UpdateRecord(r);
        model.records[id] = {author, date};
    }
    static void Delete(DBDatabase& db, Model& model, LONG id) {
        db.DeleteRecord(id);
        model.records.erase(id);
    }

    // Every author of the model and a few others, looked up; the date index
    // and the whole key file checked against the records.
    static void ExpectAnswers(DBDatabase& db, const Model& model) {
        std::set<CString> authors = {"Gone, G.", "Nobody, N.", "Far, F."};
        for (const auto& [id, r] : model.records) authors.insert(r.first);
        DBTermIndex& index = db.GetIndexes().GetAuthorsIndex();
        for (const CString& author : authors) {
            DBRecordSet found;
            index.FindTerms(author, found);
            EXPECT_EQ(Members(found), model.With(author)) << author;
        }
        std::set<LONG> all;
        for (const auto& [id, r] : model.records) all.insert(id);
        EXPECT_EQ(Members(db.GetAllRecords()), all);
        for (const CString& fault : VerifyIndexes(db)) ADD_FAILURE() << "index: " << fault;
    }

    static CString AuthorOf(int i) { return "Author" + IntToString(i % 4) + ", A."; }

    // kBase records, committed.
    Model MakeDatabase() {
        for (const CString& path : {kData, CString("/db/cache.bdx")})
            if (CFile::Exists(path))
                CFile::Remove(path);
        Model model;
        DBDatabase db;
        db.SetPathName(kData);
        db.Create();
        EXPECT_TRUE(db.Open(kOpenRW));
        for (int i = 0; i < kBase; ++i) Add(db, model, i, AuthorOf(i), IntToString(1990 + i % 3));
        Add(db, model, kBase, "Lonely, L.", "1999");
        db.Close();
        return model;
    }

    static void Open(DBDatabase& db) {
        db.SetPathName(kData);
        ASSERT_TRUE(db.Open(kOpenRW));
    }
};

}  // namespace

// A change that fails after earlier changes of the same transaction touched
// the same sets puts every cached set back as it was before it: the set
// whose block list it grew, the key it made, the key it emptied, the name it
// changed. Lookups then, after one more change, and after a commit and a
// reopen give the model's answers.
TEST_F(TermSetCacheTest, AFailedChangeLeavesTheCachedSetsAsBeforeIt) {
    struct Case {
        const char* name;
        void (*change)(DBDatabase&, Model&);
    };
    const Case cases[] = {
        {"add under a far id", [](DBDatabase& db, Model& m) { Add(db, m, 5000, AuthorOf(1), "1991"); }},
        {"add with a new author", [](DBDatabase& db, Model& m) { Add(db, m, 40, "Newcomer, N.", "2001"); }},
        {"delete of a set's last member", [](DBDatabase& db, Model& m) { Delete(db, m, kBase); }},
        {"delete of a record added in the transaction", [](DBDatabase& db, Model& m) { Delete(db, m, 30); }},
        {"update respelling its author", [](DBDatabase& db, Model& m) { Update(db, m, 1, "AUTHOR1, A.", "1991"); }},
        {"update to another author", [](DBDatabase& db, Model& m) { Update(db, m, 2, AuthorOf(3), "2005"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Model model = MakeDatabase();
        {
            DBDatabase db;
            Open(db);
            DBDuplicateIndex* own = db.GetDuplicateIndex();
            bxtest::FailingDupeIndex failing(own, kData);
            db.SetDuplicateIndex(&failing);
            // Cached changes over the sets the failing change touches.
            Add(db, model, 30, AuthorOf(1), "1991");
            Add(db, model, 31, "Far, F.", "1995");
            Update(db, model, 3, AuthorOf(1), "1990");
            Delete(db, model, 4);
            Update(db, model, 5, "author1, a.", "1991");
            failing.fail = true;
            Model discarded = model;
            EXPECT_THROW(c.change(db, discarded), CFileException);
            failing.fail = false;
            // One more change on the restored cache before anything reads it.
            Add(db, model, 32, AuthorOf(1), "1990");
            ExpectAnswers(db, model);
            db.Commit();
            db.SetDuplicateIndex(own);
            db.Close();
        }
        DBDatabase again;
        Open(again);
        ExpectAnswers(again, model);
        again.Close();
    }
}

// Lookups inside a transaction see its changes at once; Abort forgets the
// cached sets with the pages (also sets cached after a lookup wrote the
// earlier ones), and the database goes on from its last commit.
TEST_F(TermSetCacheTest, LookupsSeeUncommittedChangesAndAbortForgetsThem) {
    const Model base = MakeDatabase();
    {
        DBDatabase db;
        Open(db);
        Model model = base;
        Add(db, model, 20, AuthorOf(0), "1990");
        Delete(db, model, kBase);
        Update(db, model, 1, "Far, F.", "2010");
        ExpectAnswers(db, model);
        Add(db, model, 21, "Newcomer, N.", "2001");
        Delete(db, model, 20);
        DBRecordSet found;
        db.GetIndexes().GetAuthorsIndex().FindTerms("Newcomer, N.", found);
        EXPECT_EQ(Members(found), std::set<LONG>{21});
        Add(db, model, 22, "Newcomer, N.", "2002");
        db.Abort();
        ExpectAnswers(db, base);
        Model after = base;
        Add(db, after, 23, AuthorOf(2), "1992");
        db.Commit();
        ExpectAnswers(db, after);
        db.Close();
        DBDatabase again;
        Open(again);
        ExpectAnswers(again, after);
        again.Close();
    }
}

// A commit whose n-th write fails, for every n until one goes through, with
// one-page caches so that writing the cached sets already writes pages: the
// database is at its last commit after an Abort in place, and after a
// reopen that rolls the journal back.
TEST_F(TermSetCacheTest, ACommitFailingAtAnyWriteLeavesTheLastCommit) {
    bool committed = false;
    int failures = 0;
    for (int n = 1; n < 400 && !committed; ++n) {
        SCOPED_TRACE("write " + std::to_string(n));
        const Model base = MakeDatabase();
        Model model = base;
        CFaultFileSystem faults(mem);
        {
            CFileSystemScope faulty(faults);
            DBDatabase db;
            Open(db);
            db.SetBufferLimit(1);
            db.GetKeyFile().SetBufferLimit(1);
            for (int i = 0; i < 8; ++i) Add(db, model, 50 + i, AuthorOf(i), IntToString(1980 + i));
            Update(db, model, 2, "Far, F.", "2000");
            Delete(db, model, kBase);
            faults.FailWrite(n);
            try {
                db.Commit();
                committed = true;
            } catch (const CException&) {
                ++failures;
            }
            faults.Reset();
            if (committed) {
                ExpectAnswers(db, model);
                db.Close();
            } else if (n % 2 == 0) {
                db.Abort();
                ExpectAnswers(db, base);
            }
        }
        if (committed)
            break;
        DBDatabase again;
        Open(again);
        ExpectAnswers(again, base);
        again.Close();
    }
    EXPECT_TRUE(committed);
    EXPECT_GT(failures, 10);
}

// Query evaluation against brute force: over a generated database, the
// candidates of every expression hold every record that Test accepts (and
// are exactly those when the set says it is exact), and the search result is
// exactly the brute-force answer. Index-only expressions load no record.
// Deep trees evaluate and test without exhausting the stack.

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>

#include "base/option_settings.h"
#include "storage/db/db_database.h"
#include "storage/db/db_record.h"
#include "storage/db/db_record_generator.h"
#include "storage/search/query_node.h"
#include "storage/search/search_database.h"
#include "storage/search/search_parser.h"
#include "storage/db/workform.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr UINT kOpenRW = CFile::modeReadWrite | CFile::shareExclusive;

std::set<int> Ids(const DBRecordSet& set) {
    std::set<int> ids;
    for (int id = set.GetNext(-1); id >= 0; id = set.GetNext(id)) ids.insert(id);
    return ids;
}

bool IsSubset(const std::set<int>& a, const std::set<int>& b) {
    for (int id : a)
        if (!b.count(id)) return false;
    return true;
}

// A generated database of 500 records over the generator's workforms, plus a
// few written by hand with what the generator never makes (era marks, year
// letters, several date fields, call numbers, curly quotes, accents), a
// group and a marked set.
class GeneratedDatabase : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_ui = new bxtest::ScriptedUi;
        s_dir = new bxtest::TempDir;
        ResetOptionSettings();
        CWorkformList& list = GetWorkformList();
        list.RemoveAll();
        const CWorkformNames names = StandardFieldNames();
        using field_set_detail::Of;
        list.AddFromDefinition({"Journal, Article", 0, Of({1, 4, 10, 12, 20, 22, 24, 25, 42, 43, 44, 45}), names, ""});
        list.AddFromDefinition({"Book, Whole", 1, Of({7, 9, 18, 19, 20, 22, 42, 43, 44, 45}), names, ""});
        list.AddFromDefinition({"Book, Edited", 2, Of({7, 9, 16, 18, 19, 20, 42, 45}), names, ""});
        list.AddFromDefinition({"Chapter", 3, Of({1, 4, 7, 9, 18, 19, 20, 25, 45}), names, ""});
        list.AddFromDefinition({"Thesis", 6, Of({1, 4, 19, 20, 42, 45}), names, ""});
        list.AddFromDefinition({"Co-op Report", 10, Of({1, 4, 20, 23, 42}), names, ""});
        list.AddFromDefinition({"Cobalt Notes", 11, Of({1, 4, 20, 42, 43}), names, ""});

        s_db = new DBDatabase;
        s_db->SetPathName(s_dir->File("generated.bdt"));
        s_db->Create();
        ASSERT_TRUE(s_db->Open(kOpenRW));
        DBRecordGenerator gen(2024);
        for (int i = 0; i < 500; ++i) {
            DBRecord r;
            r.m_bAutoDelete = false;
            gen.Fill(r);
            // Call numbers on some records, so that call comparisons have
            // both kinds of key to order.
            if (i % 7 == 0) r.SetField(44, CStyledString(i % 2 ? "QA" + std::to_string(i % 90) + " .B2" : "PS35" + std::to_string(i % 10)));
            Add(r);
        }
        const std::pair<int, const char*> hand[][4] = {
            {{1, "Smith, John//O'Brien, K."}, {4, "War and Peace"}, {20, "50 B.C."}, {44, "QA76.9 .C55"}},
            {{1, "Smithson, A."}, {4, "\x93Quoted\x94 title"}, {20, "1990b"}, {12, "May 1985"}},
            {{7, "Doe, Jane"}, {9, "The Smith Papers"}, {20, "Spring 1987"}, {21, "1999-2001"}},
            {{1, "=The Beatles"}, {4, "\xC9volution"}, {20, "1990 Jun"}, {45, "climate/soil"}},
            {{1, "Smith-Jones, B."}, {4, "Turbulence"}, {20, "AD 50"}, {42, "file 12"}},
            {{1, "Moreno, C."}, {4, "Late"}, {20, "1850?"}, {44, "QA9"}},
        };
        for (const auto& fields : hand) {
            DBRecord r;
            r.m_bAutoDelete = false;
            r.SetWorkformID(0);
            for (const auto& [n, text] : fields)
                if (text != nullptr) r.SetField(n, CStyledString(text));
            Add(r);
        }
        // Two records gone again: ids free in the middle of the set.
        s_db->DeleteRecord(40);
        s_db->DeleteRecord(41);
        std::mt19937 rng(5);
        DBRecordSet* group = s_db->AddGroup("Reading List");
        for (int id = s_db->GetAllRecords().GetNext(-1); id >= 0; id = s_db->GetAllRecords().GetNext(id)) {
            if (rng() % 5 == 0) group->Add(id);
            if (rng() % 2 == 0) s_db->GetMarkedRecords().Add(id);
        }
        group->Add(40);  // a deleted record left in the group
        s_db->SaveGroup(group);
        s_db->Commit();
    }

    static void TearDownTestSuite() {
        if (s_db != nullptr) s_db->Close();
        delete s_db;
        s_db = nullptr;
        GetWorkformList().RemoveAll();
        ResetOptionSettings();
        delete s_dir;
        delete s_ui;
    }

    static void Add(DBRecord& r) {
        r.SetRecordNumber(s_db->GetNextRecordNumber());
        s_db->AddRecord(r, s_db->GetFreeRecordNumber());
    }

    // The ids of the records that satisfy root, by loading and testing every
    // record.
    static std::set<int> BruteForce(const CQueryNode& root) {
        std::set<int> ids;
        const DBRecordSet& all = s_db->GetAllRecords();
        for (int id = all.GetNext(-1); id >= 0; id = all.GetNext(id)) {
            DBRecord r;
            r.m_bAutoDelete = false;
            s_db->LoadRecord(r, id);
            r.SetDatabase(s_db);
            if (root.Test(r)) ids.insert(id);
        }
        return ids;
    }

    static bxtest::ScriptedUi* s_ui;
    static bxtest::TempDir* s_dir;
    static DBDatabase* s_db;
};

bxtest::ScriptedUi* GeneratedDatabase::s_ui = nullptr;
bxtest::TempDir* GeneratedDatabase::s_dir = nullptr;
DBDatabase* GeneratedDatabase::s_db = nullptr;

// Expressions of every node kind, alone and combined so that exact and
// superset operands meet under and, or and not.
const char* const kExpressions[] = {
    "an",
    "auth = ber*",
    "auth = *an",
    "auth = smith",
    "titl = cal",
    "titl = 'cal dor'",
    "key = genetics",
    "key = neural*",
    "jour = 'physical review'",
    "jrnl = nature",
    "date = 1990",
    "date = 1950-1955",
    "date = 'Jun 2000'",
    "date = 50",
    "date = 'AD 50'",
    "date < 1920",
    "date >= 2020",
    "date > 'Mar 1999'",
    "dtmt < 1990",
    "date = 'in press'",
    "titl < m",
    "call < QA76",
    "call >= PS35",
    "auth begins with ka",
    "auth ends with 'a.'",
    "auth exactly 'smith, john'",
    "key exactly climate",
    "titl contains 'or '",
    "note contains 'file 1'",
    "auth = empty",
    "#43 = not empty",
    "form = 'journal'",
    "form = book*",
    "form < cob",
    "form >= thesis",
    "form begins with b",
    "form ends with notes",
    "rec# < 500",
    "rec# = 100-200, 3000",
    "group = 'reading list'",
    "not auth = ber*",
    "not (auth = smith and rec# < 6000)",
    "auth = cal or titl = dor and date >= 1950",
    "(key = climate or key = soil) and not date < 1980",
    "not (rec# < 1000 or form = book*)",
    "auth <> an, ber",
    "not group = 'reading list' and titl = *or",
    "#20 = 1990 or #12 = 1985",
    "not date = 1990",
    "not titl contains el and rec# >= 2500",
    "abst contains 'ma ri'",
    "form = 'journal' and date = 1990 or group = 'reading list' and not auth = *an",
};

TEST_F(GeneratedDatabase, EvaluationAgreesWithBruteForce) {
    ASSERT_EQ(s_db->GetAllRecords().GetCount(), 504);
    const std::set<int> all = Ids(s_db->GetAllRecords());
    const std::set<int> marked = Ids(s_db->GetMarkedRecords());
    int nonTrivial = 0;
    for (const char* expression : kExpressions) {
        SCOPED_TRACE(expression);
        std::unique_ptr<CQueryNode> root = ParseSearchExpression(expression, s_db);
        if (!root) {
            ADD_FAILURE() << "does not parse";
            continue;
        }
        const std::set<int> expected = BruteForce(*root);
        if (!expected.empty() && expected.size() < all.size()) ++nonTrivial;

        int verify = 0;
        const DBRecordSet candidates = root->Evaluate(*s_db, verify);
        const std::set<int> got = Ids(candidates);
        EXPECT_TRUE(IsSubset(got, all)) << "a candidate that is no record";
        if (candidates.GetFlags() == 0) {
            EXPECT_EQ(got, expected) << "an exact set that is not the answer";
        } else {
            EXPECT_EQ(verify, 1) << "a superset without the verify flag";
            EXPECT_TRUE(IsSubset(expected, got)) << "the candidates miss records that match";
        }

        DBRecordSet result;
        CSearchStats stats;
        ASSERT_TRUE(SearchDatabase(expression, *s_db, s_db->GetAllRecords(), result, &stats));
        EXPECT_EQ(Ids(result), expected);
        EXPECT_EQ(stats.verified, verify != 0);
        EXPECT_EQ(stats.loaded, verify != 0 ? stats.candidates : 0);

        std::set<int> expectedMarked;
        for (int id : expected)
            if (marked.count(id)) expectedMarked.insert(id);
        ASSERT_TRUE(SearchDatabase(expression, *s_db, s_db->GetMarkedRecords(), result));
        EXPECT_EQ(Ids(result), expectedMarked);
    }
    // The expressions are chosen to split the records, not to find all or none.
    EXPECT_GE(nonTrivial, 45);
}

// form =, rec# and group are answered from the indexes alone: no progress
// dialog, no record loaded, and still the brute-force answer.
TEST_F(GeneratedDatabase, IndexOnlyQueriesLoadNoRecord) {
    const char* const expressions[] = {
        "form = 'journal'",
        "form = *ed",
        "form < cob",
        "form >= 'co-op'",
        "rec# < 100",
        "rec# = 30-90, 4000",
        "rec# > 4000",
        "group = 'reading list'",
        "rec# <> 50",
        "not form = book* and (rec# <= 2000 or group = 'reading list')",
    };
    for (const char* expression : expressions) {
        SCOPED_TRACE(expression);
        bxtest::ScriptedProgressFactory progress;
        bxtest::ScopedProgress install(progress);
        DBRecordSet result;
        CSearchStats stats;
        ASSERT_TRUE(SearchDatabase(expression, *s_db, s_db->GetAllRecords(), result, &stats));
        EXPECT_EQ(stats.loaded, 0);
        EXPECT_FALSE(stats.verified);
        EXPECT_TRUE(progress.Logs().empty());
        std::unique_ptr<CQueryNode> root = ParseSearchExpression(expression, s_db);
        ASSERT_TRUE(root);
        EXPECT_EQ(Ids(result), BruteForce(*root));
        EXPECT_GT(result.GetCount(), 0);
    }
}

// The deepest trees the parser makes (about 4,100 levels, leaning to one
// side) evaluate, test and are destroyed without running out of stack; under
// the address sanitizer the frames are at their largest.
TEST_F(GeneratedDatabase, DeepTreesEvaluateAndTest) {
    std::string list = "titl = dor";
    for (int i = 0; i < kMaxSearchOperators - 1; ++i) list += i % 2 ? ", dor" : ", zzq";
    std::string chain = "titl = *or";
    for (int i = 0; i < kMaxSearchOperators - 1; ++i) chain += i % 3 ? " and titl = *or" : " or rec# > 0";
    std::string numbers = "rec# = 10";
    for (int i = 1; i < kMaxSearchOperators; ++i) numbers += ", " + std::to_string(10 * i);
    for (const std::string* text : {&list, &chain, &numbers}) {
        std::unique_ptr<CQueryNode> root = ParseSearchExpression(*text, s_db);
        ASSERT_TRUE(root);
        DBRecordSet result;
        CSearchStats stats;
        ASSERT_TRUE(SearchDatabase(*text, *s_db, s_db->GetAllRecords(), result, &stats));
        EXPECT_EQ(Ids(result), BruteForce(*root));
    }
}

}  // namespace

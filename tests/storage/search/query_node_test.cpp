// Query nodes on one loaded record: a table of (expression, record) -> Test
// covering every node kind, and the rules the nodes share.

#include <gtest/gtest.h>

#include <string>

#include "base/option_settings.h"
#include "platform/core/charset.h"
#include "storage/db/db_database.h"
#include "storage/db/db_record.h"
#include "storage/search/query_eval.h"
#include "storage/search/query_node.h"
#include "storage/search/search_parser.h"
#include "storage/value/text_utils.h"
#include "storage/db/workform.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr UINT kOpenRW = CFile::modeReadWrite | CFile::shareExclusive;

TEST(QueryWordRule, OccurrencesAtWordBoundaries) {
    struct Case {
        const char* field;
        const char* text;
        bool leading, trailing, expected;
    };
    const Case cases[] = {
        {"SMITH, JOHN", "SMITH", false, false, true},
        {"SMITHSON, A.", "SMITH", false, false, false},
        {"SMITHSON, A.", "SMITH", false, true, true},
        {"JOHNSON, K.", "SON", false, false, false},
        {"JOHNSON, K.", "SON", true, false, true},
        {"SMITH-JONES", "JONES", false, false, true},
        {"SMITH-JONES", "SMITH", false, false, true},
        // The first occurrence fails, a later one at a boundary matches.
        {"ASMITH SMITH", "SMITH", false, false, true},
        {"SMITHSMITH", "SMITH", false, false, false},
        {"SMITHSMITH", "SMITH", true, true, true},
        // Overlapping occurrences: the search goes on one byte after a hit.
        {"AAAB", "AAB", false, false, false},
        {"AAA B", "AA", true, false, true},
        {"X.Y", ".Y", false, false, true},
        // An empty text: only a lone star matches (every field, even empty).
        {"", "", true, true, true},
        {"ANY", "", false, true, false},
        {"ANY", "", true, false, false},
        {"", "A", true, true, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MatchesSearchWord(c.field, c.text, c.leading, c.trailing), c.expected)
            << c.field << " / " << c.text << " " << c.leading << c.trailing;
    }
}

// The index lookups rest on folding keeping each byte's class (a word of a
// folded text is a word of the text) and on folding twice being folding once
// (the word index folds the record's text, the nodes fold the term).
TEST(QueryWordRule, FoldingKeepsCharacterClassesAndIsIdempotent) {
    for (int c = 0; c < 256; ++c) {
        const unsigned char f = SortFoldTable[c];
        EXPECT_EQ(charset::IsAlnum(static_cast<unsigned char>(c)), charset::IsAlnum(f)) << c;
        EXPECT_EQ(SortFoldTable[f], f) << c;
    }
}

// ---- the table -----------------------------------------------------------------------

struct NodeFixture : ::testing::Test {
    bxtest::ScriptedUi ui;
    bxtest::TempDir dir;
    std::unique_ptr<DBDatabase> db;
    DBRecord records[4];

    NodeFixture() {
        ResetOptionSettings();
        CWorkformList& list = GetWorkformList();
        list.RemoveAll();
        list.AddFromDefinition({"Journal, Article", 0, field_set_detail::Of({1, 4, 10, 12, 20, 22, 24, 25, 42, 43, 44, 45}),
                                StandardFieldNames(), ""});
        list.AddFromDefinition({"Book, Whole", 1, field_set_detail::Of({7, 9, 12, 18, 19, 20, 42, 44, 45}),
                                StandardFieldNames(), ""});
        db = std::make_unique<DBDatabase>();
        db->SetPathName(dir.File("nodes.bdt"));
        db->Create();
        EXPECT_TRUE(db->Open(kOpenRW));
        DBRecordSet* favourites = db->AddGroup("Favorites");
        favourites->Add(7);
        favourites->Add(12);

        // A: an article.
        Make(0, 3, 26, 0,
             {{1, "Smith, John//Johnson, K.//Smith-Jones, A."},
              {4, "The Art of War"},
              {10, "Nature"},
              {20, "May 1990"},
              {42, "See chapter 3"},
              {44, "QA76.9 .C55 1990"},
              {45, "genetics/climate change"}});
        // B: a book whose title, not its author, holds SMITH.
        Make(1, 7, 100, 1,
             {{7, "Doe, Jane"}, {9, "Smithsonian Tales"}, {18, "Boston"}, {20, "1988-1992"}, {44, "QA9 .B2"}});
        // C: a book with field 1 filled and field 7 (which it uses) empty.
        Make(2, 9, 5, 1, {{1, "Smith, Adam"}, {9, "Wealth"}, {12, "Spring 1987"}, {20, "In Press"}});
        // D: an unknown workform (the default one, every field used).
        Make(3, 12, 2000, 99, {{4, "\xC9volution des esp\xE8" "ces"}, {20, "50 B.C."}, {45, "\xE9volution"}});
    }
    ~NodeFixture() override {
        db->Close();
        GetWorkformList().RemoveAll();
        ResetOptionSettings();
    }

    void Make(int i, LONG id, LONG number, int workform, std::initializer_list<std::pair<int, const char*>> fields) {
        DBRecord& r = records[i];
        r.m_bAutoDelete = false;
        r.SetDatabase(db.get());
        r.SetRecordID(id);
        r.SetRecordNumber(number);
        r.SetWorkformID(workform);
        for (const auto& [n, text] : fields) r.SetField(n, CStyledString(text));
    }
};

struct TestCase {
    const char* expression;
    int record;  // 0..3 = A..D
    bool expected;
};

const TestCase kTestCases[] = {
    // bare terms and "=": words over the fields, stars, folding, term lists
    {"smith", 0, true},
    {"smith", 3, false},
    {"auth = smith", 0, true},
    {"auth = smith", 1, false},  // SMITH only in the title
    {"titl = smith", 1, false},
    {"titl = smith*", 1, true},
    {"auth = *son", 0, true},
    {"auth = jones", 0, true},
    {"auth = ith", 0, false},
    {"auth = *ith*", 0, true},
    {"auth = *", 3, true},  // a lone star: every record
    {"titl = 'art of war'", 0, true},
    {"titl = 'art war'", 0, false},
    {"titl = evolution", 3, true},
    {"titl = \xC9VOLUTION", 3, true},
    {"key = climate", 0, true},
    {"key = clim", 0, false},
    {"key = clim*", 0, true},
    {"jrnl = nature", 0, true},
    {"auth = doe, smith", 1, true},
    {"auth = doe, jones", 2, false},
    {"#7 = doe", 1, true},
    {"#1 = doe", 1, false},
    {"#00 = smith", 0, false},  // code 0 is no field
    // "=" over date fields: date matching when the term is a date
    {"date = 1990", 0, true},
    {"date = 1990", 1, true},  // inside the range 1988-1992
    {"date = 1990", 2, false},
    {"date = 1987", 2, true},  // field 12
    {"date = 'may 1990'", 0, true},
    {"date = 'june 1990'", 0, false},
    {"date = 1989-1991", 0, true},
    {"date = 1989-1991", 1, true},
    {"date = 1993-1995", 1, false},
    {"date = press", 2, true},  // no date: a word of "In Press"
    {"#20 = 'in press'", 2, true},
    {"date = 'in press'", 0, false},
    // comparisons: dates, call numbers, folded text
    {"date < 1990", 0, false},
    {"date <= 1990", 0, true},
    {"date < 1990", 1, true},
    {"date < 1990", 2, true},  // Spring 1987 in field 12
    {"date > 1990", 0, false},
    {"date > 1990", 1, false},
    {"date > 1990", 2, true},  // In Press is after every year
    {"date >= 1990", 0, true},
    {"date > 'april 1990'", 0, true},
    {"date > 'may 1990'", 0, false},
    {"dtmt < 1990", 0, false},  // field 12 is empty in A
    {"dtmt < 1990", 2, true},
    {"date > foo", 0, true},  // no date: text, "MAY 1990" > "FOO"
    {"date > foo", 3, false},
    {"titl < m", 1, true},  // an empty title field is below any term
    {"titl > z", 0, false},
    {"titl >= 'the art of war'", 0, true},
    {"titl > 'the art of war'", 0, false},
    {"call < QA76", 0, false},
    {"call > QA76", 0, true},
    {"call < QA76", 1, true},   // QA9 before QA76 as call numbers, after as text
    {"call < QA76", 2, false},  // no call number: no key, no match
    {"note < a", 0, false},
    // begins with, ends with, exactly, contains
    {"auth begins with john", 0, true},
    {"auth begins with jones", 0, false},
    {"auth ends with 'a.'", 0, true},
    {"auth ends with john", 0, true},
    {"auth exactly 'johnson, k.'", 0, true},
    {"auth exactly johnson", 0, false},
    {"key exactly 'climate change'", 0, true},
    {"key exactly climate", 0, false},
    {"key begins with clim", 0, true},
    {"key ends with change", 0, true},
    {"titl begins with art", 0, false},
    {"titl begins with 'the art'", 0, true},
    {"titl exactly 'the art of war'", 0, true},
    {"titl ends with 'of war'", 0, true},
    {"titl ends with 'the art of war and peace'", 0, false},
    {"jrnl ends with ture", 0, true},
    {"note contains apt", 0, true},
    {"note contains 'chapter 4'", 0, false},
    {"titl contains 'rt of w'", 0, true},
    {"titl contains volu", 3, true},
    // empty and not empty
    {"auth = empty", 2, true},  // field 7 is used and empty; field 1 is not used
    {"auth = empty", 0, false},
    {"auth = empty", 3, true},
    {"auth = not empty", 0, true},
    {"auth = not empty", 2, true},
    {"auth = not empty", 3, false},
    {"#18 = empty", 1, false},
    {"#18 = empty", 2, true},
    {"#18 = empty", 0, false},  // the article does not use field 18
    // workforms
    {"form = 'journal'", 0, true},  // quoted: journal is a field tag
    {"form = 'journal'", 1, false},
    {"form = 'journal, article'", 0, true},
    {"form = *hole", 1, true},
    {"form = ole", 1, false},
    {"form = book*", 1, true},
    {"form = default", 3, true},
    {"form <> book", 1, false},
    {"form < c", 1, true},
    {"form < c", 0, false},
    {"form <= 'book, whole'", 1, true},
    {"form < 'book, whole'", 1, false},
    {"form > 'journal'", 0, true},
    {"form >= 'journal, article'", 0, true},
    {"form > 'journal, article'", 0, false},
    {"form < a", 3, true},  // "<DEFAULT>"
    {"form begins with 'jour'", 0, true},
    {"form ends with cle", 0, true},
    {"form exactly 'book, whole'", 1, true},
    {"form exactly book", 1, false},
    {"form contains 'k, w'", 1, true},
    // record numbers
    {"rec# = 26", 0, true},
    {"rec# = 25", 0, false},
    {"rec# < 100", 0, true},
    {"rec# < 100", 1, false},
    {"rec# <= 100", 1, true},
    {"rec# > 26", 0, false},
    {"rec# >= 26", 0, true},
    {"rec# = 20-30", 0, true},
    {"rec# = 30-20", 0, false},
    {"rec# = 1, 26", 0, true},
    {"rec# <> 26", 0, false},
    // groups (by the record id)
    {"group = favorites", 1, true},
    {"group = favorites", 0, false},
    {"rs = FAVORITES", 3, true},
    // and, or, not
    {"auth = smith and date = 1990", 0, true},
    {"auth = smith and date = 1991", 0, false},
    {"auth = doe or titl = art", 0, true},
    {"auth = doe or titl = peace", 0, false},
    {"not auth = smith", 0, false},
    {"not auth = smith", 1, true},
    {"auth <> smith", 1, true},
    {"not (auth = smith and rec# < 100)", 2, false},
    {"not (auth = smith and rec# < 100)", 0, false},
    {"not (auth = smith and rec# < 10)", 0, true},
    {"not (auth = smith and rec# < 100)", 1, true},
};

TEST_F(NodeFixture, TestOnOneRecord) {
    for (const TestCase& c : kTestCases) {
        SCOPED_TRACE(c.expression);
        CSearchParseError error;
        std::unique_ptr<CQueryNode> root = ParseSearchExpression(c.expression, db.get(), &error);
        if (!root) {
            ADD_FAILURE() << "message " << error.messageId;
            continue;
        }
        EXPECT_EQ(root->Test(records[c.record]) != FALSE, c.expected) << "record " << "ABCD"[c.record];
    }
}

// A group deleted after the parse no longer holds anyone.
TEST_F(NodeFixture, ADeletedGroupHoldsNoRecord) {
    std::unique_ptr<CQueryNode> root = ParseSearchExpression("group = favorites", db.get());
    ASSERT_TRUE(root);
    EXPECT_TRUE(root->Test(records[1]));
    ASSERT_TRUE(db->DeleteGroup("Favorites"));
    EXPECT_FALSE(root->Test(records[1]));
    int verify = 0;
    EXPECT_EQ(root->Evaluate(*db, verify).GetCount(), 0);
    EXPECT_EQ(verify, 0);
}

}  // namespace

// Insert Term: the term source and separator of each field group, and how a
// term joins the text around the selection (no doubled separators, none at
// the start or end of a field).

#include <gtest/gtest.h>

#include "base/option_settings.h"
#include "records/insert_term.h"
#include "tests/support/scripted_ui.h"

namespace {

// Each field goes through both lookups, TermSourceForField and FieldSeparator, so the two must
// agree on its separator.
TEST(RecordEditInsertTerm, SourcesAndSeparatorsByField) {
    struct Case {
        int field;
        const char* key;
        const char* source;
        const char* separator;
    };
    // Fields that share a key form one group and so share a remembered source. Fields 2, 44 and 0
    // use GenericList: it offers Authors too, but without the // of AuthorList, so the default
    // source alone does not tell the groups apart.
    const Case cases[] = {
        {1, "AuthorList", "Authors", "//"},   {7, "AuthorList", "Authors", "//"},
        {16, "AuthorList", "Authors", "//"},  {30, "AuthorList", "Authors", "//"},
        {4, "TitleList", "Titles", ""},       {9, "TitleList", "Titles", ""},
        {11, "TitleList", "Titles", ""},      {32, "TitleList", "Titles", ""},
        {10, "JournalList", "Journals", ""},  {45, "KeywordList", "Keywords", "/ "},
        {2, "GenericList", "Authors", ""},    {44, "GenericList", "Authors", ""},
        {0, "GenericList", "Authors", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        const TermSource& s = TermSourceForField(c.field);
        EXPECT_EQ(s.profileKey, c.key);
        EXPECT_EQ(s.defaultSource, c.source);
        EXPECT_EQ(s.separator, c.separator);
        EXPECT_EQ(FieldSeparator(c.field), c.separator);
    }
}

TEST(RecordEditInsertTerm, SeparatorsAroundTheSelection) {
    struct Case {
        const char* name;
        const char* text;
        int start, end;
        const char* separator;
        const char* inserted;
    };
    // A separator goes in on a side only when the text there has at least as many characters as
    // the separator and does not already have it at the join. In Doe, A.//Roe, B. a caret at 7 has
    // // right after it, so only the leading one is added; at 9 it has // right before it, so only
    // the trailing one is. In Doe, positions 10 and 12 both become 3, which leaves three
    // characters before and none after.
    const Case cases[] = {
        {"empty author field: the name alone", "", 0, 0, "//", "Smith, J."},
        {"after an earlier name", "Doe, A.", 7, 7, "//", "//Smith, J."},
        {"a // already before the caret is not doubled", "Doe, A.//", 9, 9, "//", "Smith, J."},
        {"before a later name", "Doe, A.", 0, 0, "//", "Smith, J.//"},
        {"between two names", "Doe, A.//Roe, B.", 7, 7, "//", "//Smith, J."},
        {"between, caret after the separator", "Doe, A.//Roe, B.", 9, 9, "//", "Smith, J.//"},
        {"a selection replaced in the middle", "Doe, A.//XX//Roe, B.", 9, 11, "//", "Smith, J."},
        {"one character before: too short for the separator", "D", 1, 1, "//", "Smith, J."},
        {"keywords take slash space", "rats", 4, 4, "/ ", "/ mice"},
        {"keywords: one character after is too short", "rats/", 4, 4, "/ ", "/ mice"},
        {"no separator for titles", "A title", 7, 7, "", "mice"},
        {"a selection past the end is clipped", "Doe", 10, 12, "//", "//mice"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string_view inserted(c.inserted);
        // The term is what the case inserts without its separators.
        CString bare(inserted);
        if (!std::string_view(c.separator).empty()) {
            const std::string sep(c.separator);
            if (bare.rfind(sep, 0) == 0) bare.erase(0, sep.size());
            // The size is checked first: with fewer characters than the separator, the unsigned
            // subtraction would wrap round to a position far past the end.
            if (bare.size() >= sep.size() && bare.compare(bare.size() - sep.size(), sep.size(), sep) == 0)
                bare.erase(bare.size() - sep.size());
        }
        const CStyledString composed = ComposeInsertedTerm(c.text, c.start, c.end, CStyledString(bare), c.separator);
        EXPECT_EQ(composed.GetText(), c.inserted);
    }
}

TEST(RecordEditInsertTerm, TermStyleKeptSeparatorsPlain) {
    CStyleRunArray runs;
    runs.Add(CStyleRun(kStyleBold, 0, "", 5));
    const CStyledString term("Smith", runs);
    const CStyledString composed = ComposeInsertedTerm("Doe, A.", 7, 7, term, "//");
    ASSERT_EQ(composed.GetText(), "//Smith");
    // The two slashes make a plain run of length 2 ahead of the term's bold run; one merged run
    // would have made them bold.
    ASSERT_EQ(composed.GetRuns().GetSize(), 2);
    EXPECT_EQ(composed.GetRuns()[0].flags, 0);
    EXPECT_EQ(composed.GetRuns()[0].length, 2);
    EXPECT_EQ(composed.GetRuns()[1].flags, kStyleBold);
}

TEST(RecordEditInsertTerm, LastSourceRememberedPerGroup) {
    bxtest::ScriptedUi ui;
    ResetOptionSettings();
    EXPECT_EQ(GetTermSourceSetting(7), "Authors");
    SetTermSourceSetting(1, "Term List: people.bjl");
    EXPECT_EQ(GetTermSourceSetting(30), "Term List: people.bjl");  // the same group
    EXPECT_EQ(GetTermSourceSetting(45), "Keywords");
    // Field 2 has the same default as field 1 but a different key, so the choice stored for the
    // authors does not show here.
    EXPECT_EQ(GetTermSourceSetting(2), "Authors");
}

}  // namespace

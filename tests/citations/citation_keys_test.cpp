// The sort keys of in-text citations: author parts with their stop lists
// and the program's own upper-case table, packed dates, year-letter
// suffixes, and keys made from stored records.

#include "citations/citation_keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/exceptions.h"
#include "tests/citations/citation_fixture.h"

namespace {

const CStringArray kGeneric = {"a", "an", "the", "l", "la", "le", "les"};

TEST(CitationKeys, AuthorPartsDropAStopWordAndUpperCaseByTheProgramsTable) {
    struct Case {
        CStringArray authorStops;
        const char* authors;
        const char* key;
    };
    const std::vector<Case> cases = {
        {{}, "Smith, J.//Jones, K.", "SMITH J.JONES K"},
        {{}, "=The Royal Society", "ROYAL SOCIETY"},
        {{}, "van Gogh, V.", "VAN GOGH V"},
        {{"van"}, "van Gogh, V.", "GOGH V"},
        // Only the first word is checked, and a literal name uses the generic list.
        {{"van"}, "Gogh, van", "GOGH VAN"},
        {{"the"}, "=Van Group", "VAN GROUP"},
        {{}, "The Smith, J.", "THE SMITH J"},
        // Items end at ";" and line ends too; Windows-1252 letters have capitals.
        {{}, "\xe9luard, P.; M\xfcller, K.\r\nD\xf8rum", "\xc9LUARD P.M\xdcLLER K.D\xd8RUM"},
        {{}, "", ""},
    };
    for (const Case& c : cases) {
        const CCitationKeyBuilder keys(c.authorStops, kGeneric);
        EXPECT_EQ(keys.AuthorKey(c.authors), c.key) << c.authors;
    }
}

TEST(CitationKeys, LongAuthorListsStopWithinTheKey) {
    const CCitationKeyBuilder keys({}, kGeneric);
    std::string authors;
    for (int i = 0; i < 60; ++i) authors += "Author" + std::to_string(i) + ", Q.//";
    const CString key = keys.AuthorKey(authors);
    EXPECT_GE(key.size(), 250u);
    EXPECT_LE(key.size(), 255u);
    EXPECT_EQ(key.rfind("AUTHOR0 Q.AUTHOR1 Q.", 0), 0u);
    // One name longer than the key.
    const CString one = keys.AuthorKey(std::string(400, 'x'));
    EXPECT_LE(one.size(), 255u);
    EXPECT_GE(one.size(), 250u);
}

TEST(CitationKeys, DatesPackEraYearLetterAndRangeEnd) {
    struct Case {
        const char* date;
        int room;
        const char* key;
    };
    const std::vector<Case> cases = {
        {"1990", 256, "87C60000"},
        {"", 256, ""},
        {"no year", 256, ""},
        {"In Press", 256, "FFFF0000"},
        {"1990b", 256, "87C62000"},
        {"May 12, 1990", 256, "87C60000"},
        {"50 B.C.", 256, "00320000"},
        {"1990-1992", 256, "87C6000087C80000"},
        {"May 3-June 9, 1990", 256, "87C6000087C60609"},
        {"1990", 5, "87C6"},
        {"1990", 1, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(CCitationKeyBuilder::DateKey(c.date, c.room), c.key) << c.date;
    // B.C. years sort first, then the real years, then the status words.
    EXPECT_LT(CCitationKeyBuilder::DateKey("50 B.C.", 256), CCitationKeyBuilder::DateKey("1066", 256));
    EXPECT_LT(CCitationKeyBuilder::DateKey("2020", 256), CCitationKeyBuilder::DateKey("In Press", 256));
}

TEST(CitationKeys, LetterSuffixes) {
    struct Case {
        int index;
        const char* suffix;
    };
    for (const Case& c : std::vector<Case>{{0, ""}, {1, "a"}, {3, "c"}, {26, "z"}, {27, "a1"}, {52, "z1"}, {53, "a2"}})
        EXPECT_EQ(CCitationKeyBuilder::LetterSuffix(c.index), c.suffix) << c.index;
}

class CitationKeysTest : public citetest::CitationTest {};

TEST_F(CitationKeysTest, KeysOfStoredRecords) {
    DBDocument* db = OpenDatabase("keys.bdt");
    ASSERT_NE(db, nullptr);
    const LONG dated = AddRecord(db, {{1, "Smith, J.//Jones, K."}, {20, "1990"}});
    const LONG undated = AddRecord(db, {{7, "=The Royal Society"}, {21, ""}});
    const LONG copyrighted = AddRecord(db, {{1, "Smith, J."}, {21, "1985"}});
    const CCitationKeyBuilder keys;  // the profile's lists: the defaults
    struct Case {
        LONG id;
        int letter;
        const char* authorDate;
        const char* date;
    };
    const std::vector<Case> cases = {
        {dated, 0, "SMITH J.JONES K.87C60000", "87C60000"},
        {dated, 3, "SMITH J.JONES K.87C60000c", "87C60000c"},
        {undated, 27, "ROYAL SOCIETY.a1", "a1"},
        {copyrighted, 0, "SMITH J.87C10000", "87C10000"},
    };
    for (const Case& c : cases) {
        CCitationItem item = citetest::Cite(db, c.id);
        item.m_nLetterIndex = c.letter;
        EXPECT_EQ(keys.MakeAuthorDateKey(item), c.authorDate);
        EXPECT_EQ(keys.MakeDateKey(item), c.date);
        EXPECT_EQ(keys.MakeEmptyKey(item), "");
    }
    // A record that is gone stops the key (and so the run).
    EXPECT_THROW(keys.MakeAuthorDateKey(citetest::Cite(db, 9999)), CUserException);
    EXPECT_THROW(keys.MakeDateKey(citetest::Cite(db, 9999)), CUserException);
}

}  // namespace

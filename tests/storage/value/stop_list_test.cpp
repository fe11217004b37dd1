// Stop lists: whole-word matching without case, the list chosen for names,
// dropping a leading stop word, editing in the list box's order, and the
// lists a new database starts with and keeps.

#include "storage/value/stop_list.h"

#include <gtest/gtest.h>

#include "storage/value/text_utils.h"
#include "tests/storage/rebuild_fixture.h"

namespace {

// Doubles as the expected generic list of a new database further down, so changing an entry here
// changes what that test demands. The entry "l" is what lets "L'amour" lose its article.
const CStringArrayEx kGeneric("a\nan\nthe\nl\nla\nle\nles");

}  // namespace

TEST(StopList, MatchesWholeWordsInAnyCase) {
    struct Case {
        const char* word;
        BOOL stop;
    } cases[] = {{"the", TRUE}, {"THE", TRUE}, {"The", TRUE}, {"them", FALSE}, {"th", FALSE},
                 {"La", TRUE},  {"", FALSE},   {"an", TRUE},  {"and", FALSE}};
    for (const Case& c : cases) EXPECT_EQ(IsStopWord(c.word, kGeneric), c.stop) << c.word;
}

TEST(StopList, DropsOnlyAFirstStopWord) {
    struct Case {
        const char* text;
        const char* rest;
    } cases[] = {
        {"The Art of War", "Art of War"},
        {"  the, art", "art"},
        {"Art of the War", "Art of the War"},
        {"The The", "The"},  // only the first word is tested
        {"The", ""},
        {"", ""},
        {"L'amour", "amour"},
        {"Les Mis\xE9rables", "Mis\xE9rables"},
    };
    // The function returns an offset, not a new string. For "  the, art" it is 7: two blanks,
    // three letters, the comma and the blank after it. A text that does not start with a stop word
    // gives 0.
    for (const Case& c : cases) {
        std::string_view text(c.text);
        EXPECT_EQ(text.substr(SkipLeadingStopWord(text, kGeneric)), c.rest) << c.text;
    }
}

TEST(StopList, NamesWithALeadingEqualsUseTheGenericList) {
    CStringArrayEx authors("von");
    // Addresses are compared because the result is a reference to one of the two lists passed in,
    // so those lists must outlive it.
    EXPECT_EQ(&StopListForName("=The Beatles", authors, kGeneric), &kGeneric);
    EXPECT_EQ(&StopListForName("von Neumann, J.", authors, kGeneric), &authors);
}

TEST(StopList, EditingKeepsOneEntryPerWordInListOrder) {
    CStringArray list = CStringArrayEx("an\nthe");
    EXPECT_EQ(AddStopListEntry(list, "La"), 1);
    EXPECT_EQ(list, CStringArrayEx("an\nLa\nthe"));
    // Re-adding in another case keeps one entry, written as newly typed.
    EXPECT_EQ(AddStopListEntry(list, "THE"), 2);
    EXPECT_EQ(list, CStringArrayEx("an\nLa\nTHE"));
    EXPECT_EQ(AddStopListEntry(list, "a"), 0);
    EXPECT_EQ(AddStopListEntry(list, ""), -1);
    EXPECT_EQ(list.size(), 4u);
    // The list is now a, an, La, THE, so a search without case finds "the" at index 3.
    EXPECT_EQ(FindStopListEntry(list, "the"), 3);
    EXPECT_EQ(FindStopListEntry(list, "th"), -1);
    int at = AddStopListEntry(list, CString(80, 'z'));
    EXPECT_EQ(list[static_cast<std::size_t>(at)].size(), kStopListTermMax);

    CStringArray unsorted = CStringArrayEx("the\nA\nles\nan");
    SortStopList(unsorted);
    EXPECT_EQ(unsorted, CStringArrayEx("A\nan\nles\nthe"));
}

namespace {
// A separate suite name is needed because GoogleTest does not allow TEST and TEST_F in one suite.
struct StopListDatabase : bxtest::DatabaseFixture {};
}  // namespace

TEST_F(StopListDatabase, NewDatabasesTakeTheProfileListsAndKeepTheirOwn) {
    CreateDatabase();
    EXPECT_TRUE(db->GetAuthorStopList().empty());
    EXPECT_EQ(db->GetGenericStopList(), kGeneric);
    // The getters return references, so both lists are replaced in place. Commit must come before
    // Reopen, and the stored "der" must win over the profile's list.
    db->GetAuthorStopList() = CStringArrayEx("van\nvon");
    db->GetGenericStopList() = CStringArrayEx("der");
    db->Commit();
    Reopen();
    EXPECT_EQ(db->GetAuthorStopList(), CStringArrayEx("van\nvon"));
    EXPECT_EQ(db->GetGenericStopList(), CStringArrayEx("der"));
}

TEST_F(StopListDatabase, GroupNamesNormaliseWithTheGenericList) {
    CreateDatabase();
    db->AddGroup("The Art of War");
    // Dropping "The" and ignoring case make the two names equal, while "Art" alone is only part of
    // the name.
    EXPECT_TRUE(db->IsGroupNameUsed("art of WAR"));
    EXPECT_FALSE(db->IsGroupNameUsed("Art"));
}

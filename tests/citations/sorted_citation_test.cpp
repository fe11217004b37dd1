// Sorted in-text citations: groups ordered by the four sort orders (and
// citation order for any other), first and subsequent citations, hidden
// citations and groups, the texts and hide author around a citation, the
// year letter and minimum names, a template that mixes the citation number
// with fields, the alternate texts loaded per database folder, and a record
// that cannot be loaded.

#include "citations/sorted_citation_formatter.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "formatting/output_style_doc.h"
#include "platform/core/exceptions.h"
#include "tests/citations/citation_fixture.h"
#include "tests/citations/citation_test_support.h"

namespace {

using citetest::Cite;
using citetest::Texts;

// The author options make first and later citations differ: the first abbreviates from nine
// authors, later ones from two. Two authors thus print as "Smith & Jones" and then "Smith et al.".
// The template goes into a quoted string as it is, so it must not contain a quote.
std::string AuthorDateStyle(const char* tmpl) {
    return std::string(
               "bibrex-style 1\n"
               "header title=\"Sorted\" comments=\"\"\n"
               "section in-text\n"
               "template \"") +
           tmpl +
           "\"\n"
           "punctuation left=\"(\" right=\")\" separator=\";\" ranges=0 range-separator=\"-\" sort=0\n"
           "author 1 first-abbreviated=0 first-list-first=1 first-if-at-least=9 first-abbreviation=\"\" "
           "later-abbreviated=1 later-list-first=1 later-if-at-least=2 later-abbreviation=\" et al.\" "
           "empty-author=0 substitute=\"\" between-two=\" & \" between-each=\", \" before-last=\" & \" "
           "first-order=3 first-initials=0 first-capitals=0 other-order=3\n"
           "date 20 year-format=0\n"
           "section default\n"
           "template \"<Title>.\"\n";
}

using citetest::MakeOptions;

// The third argument hides the author only, the fourth the whole citation.
CCitationOptions Hidden() { return MakeOptions("", "", 0, 1); }

class SortedTest : public citetest::CitationTest {
protected:
    void SetUp() override {
        CitationTest::SetUp();
        style = MakeStyle(AuthorDateStyle("<Author> <Date>"));
        ASSERT_NE(style, nullptr);
        db = OpenDatabase("sorted.bdt");
        ASSERT_NE(db, nullptr);
        smith = AddRecord(db, {{1, "Smith, J."}, {20, "1990"}});
        jones = AddRecord(db, {{1, "Jones, K."}, {20, "1991"}});
        adams = AddRecord(db, {{1, "Adams, B."}, {20, "1995"}});
        // The only record with two authors, needed wherever first and later citations must look
        // different.
        pair = AddRecord(db, {{1, "Smith, J.//Jones, K."}, {20, "1990"}});
    }
    std::vector<std::string> Format(const CCitationItemArray& citations) {
        // Each call makes a new formatter, so what counts as already cited does not carry over
        // from one Format to the next.
        return Texts(citetest::FormatWith<CSortedCitationFormatter>(*style, settings, citations));
    }
    // The three records as one group in document order Smith, Jones, Adams.
    CCitationItemArray ThreeJoined() {
        return {Cite(db, smith, 1), Cite(db, jones, 2, TRUE), Cite(db, adams, 3, TRUE)};
    }

    COutputStyleDoc* style = nullptr;
    DBDocument* db = nullptr;
    CCitationSettings settings;
    LONG smith = 0, jones = 0, adams = 0, pair = 0;
};

// Order 1 sorts by author, 2 by rising date and 3 by falling date. In this data document order,
// rising dates and falling author names coincide, so orders 0, 2, 4, -1 and 7 share one text.
TEST_F(SortedTest, AGroupIsOrderedByTheSettingsSortOrder) {
    struct Case {
        int order;
        const char* text;
    };
    const std::vector<Case> cases = {
        {0, "(Smith 1990;Jones 1991;Adams 1995)"}, {1, "(Adams 1995;Jones 1991;Smith 1990)"},
        {2, "(Smith 1990;Jones 1991;Adams 1995)"}, {3, "(Adams 1995;Jones 1991;Smith 1990)"},
        {4, "(Smith 1990;Jones 1991;Adams 1995)"}, {-1, "(Smith 1990;Jones 1991;Adams 1995)"},
        {7, "(Smith 1990;Jones 1991;Adams 1995)"},
    };
    // The style's own order plays no part.
    style->m_inTextSection.m_nSortOrder = 1;
    for (const Case& c : cases) {
        settings.m_citation.m_nSortOrder = c.order;
        EXPECT_EQ(Format(ThreeJoined()), (std::vector<std::string>{c.text, "", ""})) << c.order;
    }
}

// The letter is part of the sort key. The citation lettered b stands before a in the document, yet
// orders 1 and 2 print 1990a first and order 3 turns them round.
TEST_F(SortedTest, EqualKeysKeepDocumentOrderAndLettersTellWorksApart) {
    const LONG smithAgain = AddRecord(db, {{1, "Smith, J."}, {20, "1990"}});
    // Without a date the text is "Baker " with the template's space left over. An empty date key
    // sorts first in order 2 and last in order 3.
    const LONG undated = AddRecord(db, {{1, "Baker, C."}});
    CCitationItem second = Cite(db, smithAgain, 6, TRUE);
    second.m_nLetterIndex = 2;
    CCitationItem first = Cite(db, smith, 1, TRUE);
    first.m_nLetterIndex = 1;
    const CCitationItemArray citations = {Cite(db, undated, 5), second, first, Cite(db, jones, 2, TRUE)};
    struct Case {
        int order;
        const char* text;
    };
    const std::vector<Case> cases = {
        // Baker has no date: its author-date key ends in ".", its date key is empty.
        {1, "(Baker ;Jones 1991;Smith 1990a;Smith 1990b)"},
        {2, "(Baker ;Smith 1990a;Smith 1990b;Jones 1991)"},
        {3, "(Jones 1991;Smith 1990b;Smith 1990a;Baker )"},
    };
    for (const Case& c : cases) {
        settings.m_citation.m_nSortOrder = c.order;
        EXPECT_EQ(Format(citations)[0], c.text) << c.order;
    }
}

// The formatter remembers cited references across groups. The pair prints both names once and "et
// al." from then on, also inside the group that Jones opens. Smith's own record is another
// reference and does not count as a repeat.
TEST_F(SortedTest, LaterCitationsOfAReferenceUseTheSubsequentOptions) {
    const CCitationItemArray citations = {Cite(db, pair, 1), Cite(db, pair, 1), Cite(db, smith, 2),
                                          Cite(db, pair, 1), Cite(db, jones, 3), Cite(db, pair, 1, TRUE)};
    EXPECT_EQ(Format(citations), (std::vector<std::string>{"(Smith & Jones 1990)", "(Smith et al. 1990)",
                                                           "(Smith 1990)", "(Smith et al. 1990)",
                                                           "(Jones 1991;Smith et al. 1990)", ""}));
}

// Separators stand only between citations that print, so a hidden one in the middle leaves a
// single ";". A group hidden as a whole gives an empty text without delimiters.
TEST_F(SortedTest, HiddenCitationsWriteNothingButCountAsCited) {
    struct Case {
        CCitationItemArray citations;
        std::vector<std::string> texts;
    };
    const std::vector<Case> cases = {
        {{Cite(db, smith, 1), Cite(db, jones, 2, TRUE, Hidden()), Cite(db, adams, 3, TRUE)},
         {"(Smith 1990;Adams 1995)", "", ""}},
        {{Cite(db, smith, 1), Cite(db, jones, 2, TRUE, Hidden()), Cite(db, adams, 3, TRUE, Hidden())},
         {"(Smith 1990)", "", ""}},
        {{Cite(db, smith, 1, FALSE, Hidden()), Cite(db, jones, 2, TRUE, Hidden())}, {"", ""}},
        // A hidden first citation still makes the next one subsequent.
        {{Cite(db, pair, 1, FALSE, Hidden()), Cite(db, pair, 1)}, {"", "(Smith et al. 1990)"}},
    };
    for (const Case& c : cases) EXPECT_EQ(Format(c.citations), c.texts);
}

TEST_F(SortedTest, TextsHideAuthorYearLetterAndMinimumNames) {
    CCitationItem lettered = Cite(db, smith, 1);
    lettered.m_nLetterIndex = 2;
    CCitationItem named = Cite(db, pair, 4);
    // At least two names must print. That matters for the second citation of the pair below, which
    // would otherwise shorten to "Smith et al.".
    named.m_nMinimumNames = 2;
    CCitationItem later = Cite(db, pair, 4);
    later.m_nMinimumNames = 2;
    const CCitationItemArray citations = {Cite(db, jones, 2, FALSE, MakeOptions("see ", ", p. 7")),
                                          Cite(db, adams, 3, FALSE, MakeOptions("", "", 1)), lettered, named, later};
    const std::vector<std::string> texts = Format(citations);
    EXPECT_EQ(texts[0], "(see Jones 1991, p. 7)");
    // Hiding the author also drops the space between author and date.
    EXPECT_EQ(texts[1], "(1995)");
    EXPECT_EQ(texts[2], "(Smith 1990b)");
    EXPECT_EQ(texts[3], "(Smith & Jones 1990)");
    EXPECT_EQ(texts[4], "(Smith & Jones 1990)");
}

// 7, 3 and 12 are neither the positions of the citations nor in rising order, so only each item's
// own number can give this text.
TEST_F(SortedTest, AMixedTemplatePrintsTheCitationsOwnNumber) {
    // Only the template is taken from the second style; punctuation and author options stay those
    // of the fixture's style.
    style->m_inTextSection.m_template = MakeStyle(AuthorDateStyle("<Citation Number>. <Author>"))->m_inTextSection.m_template;
    CSortedCitationFormatter formatter(*style, settings);
    CStyledStringArray result;
    formatter.FormatCitations({Cite(db, smith, 7), Cite(db, jones, 3), Cite(db, adams, 12, TRUE)}, result);
    EXPECT_EQ(Texts(result), (std::vector<std::string>{"(7. Smith)", "(3. Jones;12. Adams)", ""}));
}

TEST_F(SortedTest, ARecordThatCannotBeLoadedEndsTheWalk) {
    // Order 0 needs no sort keys, so each record is loaded only when its turn to print comes.
    settings.m_citation.m_nSortOrder = 0;
    CSortedCitationFormatter formatter(*style, settings);
    CStyledStringArray result;
    EXPECT_THROW(formatter.FormatCitations({Cite(db, smith, 1), Cite(db, 9999, 2), Cite(db, jones, 3)}, result),
                 CUserException);
    // The result already has an entry for each citation when the walk stops: the first is filled,
    // the failing one and the one never reached are empty.
    EXPECT_EQ(Texts(result), (std::vector<std::string>{"(Smith 1990)", "", ""}));
    // In a group the keys load the records first.
    settings.m_citation.m_nSortOrder = 1;
    CSortedCitationFormatter sorted(*style, settings);
    // The exception comes while the group is being sorted, before any of it is written. The
    // contents of result are not checked here.
    EXPECT_THROW(sorted.FormatCitations({Cite(db, smith, 1), Cite(db, 9999, 2, TRUE)}, result), CUserException);
}

class AlternateTextTest : public citetest::CitationTest {};

// One table is held at a time, that of the last folder. First loads, two.bdt in the same folder
// reuses it, second loads, and going back to first loads again: three loads for four citations.
TEST_F(AlternateTextTest, TheTableIsReloadedForEachChangeOfFolder) {
    COutputStyleDoc* style = MakeStyle(AuthorDateStyle("<Title>"));
    ASSERT_NE(style, nullptr);
    DBDocument* one = OpenDatabase("one.bdt", "first");
    DBDocument* oneToo = OpenDatabase("two.bdt", "first");
    DBDocument* other = OpenDatabase("three.bdt", "second");
    ASSERT_TRUE(one != nullptr && oneToo != nullptr && other != nullptr);
    // The two files differ in the case of their names, and both must be found.
    std::ofstream(File("first/ALTERNAT.TXT")) << "Tag{One}\n";
    std::ofstream(File("second/alternat.txt")) << "Tag{Two}\n";
    // The bytes AB and BB are the angle quotes around a tag in Windows-1252. The first escape ends
    // at "T" because that is no hex digit; a tag starting with A to F would be swallowed into it.
    const CString tagged = "\xabTag\xbb";
    const LONG a = AddRecord(one, {{4, tagged}});
    const LONG b = AddRecord(oneToo, {{4, tagged}});
    const LONG c = AddRecord(other, {{4, tagged}});
    CCitationSettings settings;
    settings.m_fields.m_bAlternateText = 1;
    const CCitationItemArray citations = {Cite(one, a, 1), Cite(oneToo, b, 2), Cite(other, c, 3),
                                          Cite(one, a, 1)};
    CSortedCitationFormatter formatter(*style, settings);
    CStyledStringArray result;
    formatter.FormatCitations(citations, result);
    EXPECT_EQ(Texts(result), (std::vector<std::string>{"(One)", "(One)", "(Two)", "(One)"}));
    EXPECT_EQ(formatter.TEST_AlternateTextLoads(), 3);
    // Loaded, but not applied, when the setting is off.
    settings.m_fields.m_bAlternateText = 0;
    // With the setting off the tag prints as stored, angle quotes included.
    EXPECT_EQ(Texts(citetest::FormatWith<CSortedCitationFormatter>(*style, settings, {Cite(one, a, 1)})),
              std::vector<std::string>{"(" + tagged + ")"});
}

}  // namespace

// Numbered in-text citations and the walk every in-text formatter shares:
// groups and their entries, sorting and ranges, texts around numbers, the
// default style from the template, separators' styles, and the comma a
// right delimiter keeps.

#include "citations/numbered_citation_formatter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formatting/output_style_doc.h"
#include "tests/citations/citation_fixture.h"
#include "tests/citations/citation_test_support.h"

namespace {

using citetest::Emphasis;
using citetest::Texts;

// Ranges are on and the separator has no space, hence texts such as "(3-5;9)". The style's sort=0
// does not stop groups from being sorted by number.
const char* const kNumbered =
    "bibrex-style 1\n"
    "header title=\"Numbers\" comments=\"\"\n"
    "section in-text\n"
    "template \"<Citation Number>\"\n"
    "punctuation left=\"(\" right=\")\" separator=\";\" ranges=1 range-separator=\"-\" sort=0\n"
    "section default\n"
    "template \"<Title>.\"\n";

// A citation of no record: the numbered formatter never loads one.
CCitationItem Number(int number, BOOL joined, const char* preceding = "", const char* following = "") {
    // The null database is what makes these tests strict: a formatter that tried to load the
    // record would have nothing to load it from.
    CCitationOptions o;
    o.m_strPreceding = preceding;
    o.m_strFollowing = following;
    return CCitationItem(nullptr, number, number, joined, o);
}

class NumberedTest : public citetest::CitationTest {
protected:
    void SetUp() override {
        CitationTest::SetUp();
        style = MakeStyle(kNumbered);
        ASSERT_NE(style, nullptr);
    }
    // One text per citation, in document order, with empty texts for those printed in an earlier
    // entry.
    std::vector<std::string> Format(const CCitationItemArray& citations) {
        return Texts(citetest::FormatWith<CNumberedCitationFormatter>(*style, settings, citations));
    }
    // The citation numbers as one group.
    static CCitationItemArray Group(const std::vector<int>& numbers) {
        CCitationItemArray items;
        // The first citation is not joined and opens the group; each later one joins the one
        // before it.
        for (std::size_t i = 0; i < numbers.size(); ++i) items.push_back(Number(numbers[i], i != 0));
        return items;
    }

    COutputStyleDoc* style = nullptr;
    CCitationSettings settings;
};

// Numbers are sorted, then three or more in a row become a range: 5, 3, 4, 9 gives "3-5;9", while
// 4, 5 stays "4;5". Duplicates are not merged: in 1, 1, 2, 3 the first 1 prints alone and the
// range starts at the second.
TEST_F(NumberedTest, GroupsAreSortedAndRunsOfThreeBecomeRanges) {
    struct Case {
        std::vector<int> numbers;
        const char* text;
    };
    const std::vector<Case> cases = {
        {{5, 3, 4, 9}, "(3-5;9)"},
        {{4, 5}, "(4;5)"},
        {{4, 5, 6}, "(4-6)"},
        {{1, 1, 2, 3}, "(1;1-3)"},
        {{3, 2, 1, 7, 8, 9, 10}, "(1-3;7-10)"},
        {{0, 2}, "(0;2)"},
    };
    for (const Case& c : cases) {
        const std::vector<std::string> texts = Format(Group(c.numbers));
        // Fatal, so that texts[0] below is known to exist.
        ASSERT_EQ(texts.size(), c.numbers.size());
        EXPECT_EQ(texts[0], c.text);
        for (std::size_t i = 1; i < texts.size(); ++i) EXPECT_EQ(texts[i], "") << c.text;
    }
}

// A number with its own text prints singly and splits the run. In 2, 3, 4 the text on 3 leaves no
// run at all, and the text on 2 leaves only 3 and 4, too few for a range.
TEST_F(NumberedTest, TextsAroundANumberKeepItOutOfRanges) {
    EXPECT_EQ(Format({Number(2, FALSE), Number(3, TRUE, "", ", p. 7"), Number(4, TRUE)})[0], "(2;3, p. 7;4)");
    EXPECT_EQ(Format({Number(12, FALSE, "see ")}), std::vector<std::string>{"(see 12)"});
    EXPECT_EQ(Format({Number(2, FALSE, "see "), Number(3, TRUE), Number(4, TRUE)})[0], "(see 2;3;4)");
    // Hiding is not read: a numeric citation always prints.
    CCitationItem hidden = Number(6, FALSE);
    hidden.m_options.m_bHideAll = 1;
    hidden.m_options.m_bHideAuthor = 1;
    EXPECT_EQ(Format({hidden}), std::vector<std::string>{"(6)"});
}

TEST_F(NumberedTest, RangesOff) {
    style->m_inTextSection.m_bNumberRanges = 0;
    EXPECT_EQ(Format(Group({1, 2, 3}))[0], "(1;2;3)");
}

// In the third case 4 stands alone, 1 and 2 share the second entry, the third stays empty, and 8
// fills the fourth. Entries therefore keep the index of their citation.
TEST_F(NumberedTest, EachCitationOrGroupFillsTheEntryOfItsFirstCitation) {
    struct Case {
        CCitationItemArray citations;
        std::vector<std::string> texts;
    };
    const std::vector<Case> cases = {
        {{Number(1, FALSE), Number(2, TRUE), Number(3, TRUE)}, {"(1-3)", "", ""}},
        // The first citation's joined flag changes nothing.
        {{Number(1, TRUE), Number(2, FALSE)}, {"(1)", "(2)"}},
        {{Number(4, FALSE), Number(1, FALSE), Number(2, TRUE), Number(8, FALSE)}, {"(4)", "(1;2)", "", "(8)"}},
        {{}, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(Format(c.citations), c.texts);
}

// With no template even the delimiters are left out, but each citation still has its entry.
TEST_F(NumberedTest, AnEmptyTemplateGivesEmptyCitations) {
    style->m_inTextSection.m_template = CStyledString();
    EXPECT_EQ(Format({Number(1, FALSE), Number(2, TRUE), Number(3, FALSE)}), (std::vector<std::string>{"", "", ""}));
}

TEST_F(NumberedTest, ARightDelimiterKeepsItsComma) {
    style->m_inTextSection.m_leftDelimiter = CStyledString("[");
    style->m_inTextSection.m_rightDelimiter = CStyledString("],");
    EXPECT_EQ(Format({Number(1, FALSE), Number(2, FALSE), Number(3, TRUE)}),
              (std::vector<std::string>{"[1],", "[2;3],", ""}));
}

// A styled text: the text with one run of flags over it.
CStyledString Styled(const char* text, std::uint16_t flags) {
    CStyleRunArray runs;
    // The run has to cover the whole text, so its length is the character count without the
    // terminating null.
    runs.Add(CStyleRun(flags, 0, "", static_cast<int>(std::char_traits<char>::length(text))));
    return CStyledString(text, runs);
}

// In "[1-3;7)" the bracket keeps its own bold, the five characters "1-3;7" are superscript,
// including the plain dash and separator, and the right delimiter stays plain.
TEST_F(NumberedTest, TheTemplatesFirstRunStylesNumbersButNotDelimiters) {
    // Copied first, because the next line replaces the template the text comes from.
    const CString stored = style->m_inTextSection.m_template.GetText();
    style->m_inTextSection.m_template = Styled(stored.c_str(), kStyleSuperscript);
    style->m_inTextSection.m_leftDelimiter = Styled("[", kStyleBold);
    const CStyledStringArray result =
        citetest::FormatWith<CNumberedCitationFormatter>(*style, settings, {Number(1, FALSE), Number(2, TRUE),
                                                                            Number(3, TRUE), Number(7, TRUE)});
    ASSERT_EQ(result[0].GetText(), "[1-3;7)");
    EXPECT_EQ(Emphasis(result[0]), "BSSSSS.");
}

// The style of a separator carries on into the number after it. The 1 comes before any separator
// and stays plain, 5 and 9 turn bold, and the closing delimiter is plain again.
TEST_F(NumberedTest, ANumberAfterABoldSeparatorIsBold) {
    style->m_inTextSection.m_separator = Styled("; ", kStyleBold);
    const CStyledStringArray result =
        citetest::FormatWith<CNumberedCitationFormatter>(*style, settings, Group({1, 5, 9}));
    ASSERT_EQ(result[0].GetText(), "(1; 5; 9)");
    EXPECT_EQ(Emphasis(result[0]), "..BBBBBB.");
}

}  // namespace

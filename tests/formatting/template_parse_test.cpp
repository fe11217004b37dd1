// The template parser: the language's cases item by item, the longest
// match, the end of the text (a trailing backslash, a NUL), positions
// beyond 16 bits, and the invariants of every item over many templates.

#include <gtest/gtest.h>

#include <random>

#include "formatting/template_field_table.h"
#include "tests/formatting/template_test_support.h"

namespace fmttest {
namespace {

// Holds both code tables, so a test can parse the form users see or the stored form. The display
// table is built without the citation number, which is why <Citation Number> parses as plain text
// below.
class TemplateParseTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Fields 1 and 4 in use (field 5 not), names as in many workforms.
        BuildDisplayFieldTable(display, false, MakeWorkform({{1, "Author"}, {4, "Title"}}));
        BuildStoredFieldTable(stored);
    }
    CFieldCodeTable display;
    CFieldCodeTable stored;
};

struct ParseCase {
    const char* what;
    // A string_view with its own length, because some cases contain a NUL that would end a C
    // string early.
    std::string_view text;
    // The items as Describe writes them. A field lists its code, the start of its leading text,
    // the start and end of the code itself, and the end of its trailing text. In "(<Title>)"
    // starting at 11 that gives 11 12 19 20.
    const char* items;
    // 0 when the template parses, 1 for a closing mark without an opening one, 2 for a group left
    // open.
    int error;
    int errorPos;
};

// Taking the array by reference keeps its size, so the loop can run over it. The checks are
// EXPECTs, so one failing case does not hide the ones after it.
template <std::size_t N>
void ExpectParses(const CFieldCodeTable& table, const ParseCase (&cases)[N]) {
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.what);
        CTemplateParse parse;
        ParseTemplate(table, c.text, parse);
        EXPECT_EQ(Describe(parse), c.items);
        EXPECT_EQ(parse.m_nError, c.error);
        EXPECT_EQ(parse.m_nErrorPos, c.errorPos);
    }
}

TEST_F(TemplateParseTest, ItemsOfTheLanguagesCases) {
    using namespace std::string_view_literals;
    // Group items split in two: "begin 0 1 2" is the mark at 0 and its opening text up to 2, while
    // "end 11 12 13" is the closing text and then the mark. If a template has both kinds of group
    // error, the unclosed group is the one reported, at the end of the text.
    const ParseCase cases[] = {
        {"empty", ""sv, "", 0, 0},
        {"a field in a group", "\xAB<01 Author>\xBB"sv, "begin 0 1 1; field 1 1 1 12 12; end 12 12 13", 0, 0},
        {"literal then field", "See <Author>."sv, "lit 0 4; field 255 4 4 12 13", 0, 0},
        {"text between separators", "<Author>|x|<Title>"sv,
         "field 255 0 0 8 8; sep 8 9; lit 9 10; sep 10 11; field 254 11 11 18 18", 0, 0},
        {"leading text after a separator", "<Author>, |(<Title>)"sv,
         "field 255 0 0 8 10; sep 10 11; field 254 11 12 19 20", 0, 0},
        {"group opening and closing text", "\xAB(<Author>|)\xBB"sv,
         "begin 0 1 2; field 255 2 2 10 10; sep 10 11; end 11 12 13", 0, 0},
        {"text between a separator and a group is no item", "<Author>|y\xABx<Title>\xBB"sv,
         "field 255 0 0 8 8; sep 8 9; begin 10 11 12; field 254 12 12 19 19; end 19 19 20", 0, 0},
        {"text after a final separator", "<Author>|."sv, "field 255 0 0 8 8; sep 8 9; lit 9 10", 0, 0},
        {"literal after a group end", "\xAB<Date>\xBB: x"sv, "begin 0 1 1; field 253 1 1 7 7; end 7 7 8; lit 8 11",
         0, 0},
        {"unopened group", "\xBB<Author>"sv, "field 255 1 1 9 9", 1, 0},
        {"the last unopened group counts; the stray mark stays in the text", "a\xBB<Author>\xBB"sv, "lit 0 2; field 255 2 2 10 11", 1, 10},
        {"unclosed group", "\xAB<Author>"sv, "begin 0 1 1; field 255 1 1 9 9", 2, 9},
        {"unclosed after unopened", "\xBB\xAB<Author>"sv, "begin 1 2 2; field 255 2 2 10 10", 2, 10},
        {"escaped group mark", "\\\xAB<Author>"sv, "lit 0 2; field 255 2 2 10 10", 0, 0},
        {"escaped code start", "\\<Author>"sv, "lit 0 9", 0, 0},
        {"escaped separator", "<Author>\\|x"sv, "field 255 0 0 8 11", 0, 0},
        {"code of an unused field is text", "<05 Medium>"sv, "lit 0 11", 0, 0},
        {"display codes in any case", "<AUTHOR><title>"sv, "field 255 0 0 8 8; field 254 8 8 15 15", 0, 0},
        {"a lone <", "a < b"sv, "lit 0 5", 0, 0},
        {"citation number not in a workform table", "<Citation Number>"sv, "lit 0 17", 0, 0},
    };
    ExpectParses(display, cases);
}

TEST_F(TemplateParseTest, StoredTableMatchesOnlyFourByteCodes) {
    using namespace std::string_view_literals;
    CTemplateParse parse;
    // The byte inside a stored code is not the code the parser reports. Byte FE is the entry at
    // index 46 and is reported as 255, while byte FF is the entry at index 0 and is reported as 0.
    // The display code at the start is plain text for this table.
    ParseTemplate(stored, "<Author> \x3C\x01\xFE\x3E \x3C\x01\x09\x3E\x3C\x01\xFF\x3E"sv, parse);
    EXPECT_EQ(Describe(parse), "lit 0 9; field 255 9 9 13 14; field 9 14 14 18 18; field 0 18 18 22 22");
}

TEST_F(TemplateParseTest, TheScanEndsAtTheTextsEnd) {
    using namespace std::string_view_literals;
    // The sv suffix matters here: it keeps the characters after a NUL in the view, so the cases
    // really test that the parser stops there. In the unclosed group the backslash at 9 belongs to
    // no item, but the error position still counts it and is 10.
    const ParseCase cases[] = {
        // A backslash at the end is ordinary text and takes nothing along.
        {"trailing backslash", "See \\"sv, "lit 0 5", 0, 0},
        {"trailing backslash after a field", "<Author>\\"sv, "field 255 0 0 8 9", 0, 0},
        {"trailing backslash in a group", "\xAB<Author>\\"sv, "begin 0 1 1; field 255 1 1 9 9", 2, 10},
        // The text ends at its first NUL: what follows is never scanned.
        {"backslash before the NUL", "x\\\0<Author>"sv, "lit 0 2", 0, 0},
        {"group mark after the NUL", "x\0\xBB"sv, "lit 0 1", 0, 0},
    };
    ExpectParses(display, cases);
}

TEST_F(TemplateParseTest, PositionsGoPastSixteenBits) {
    // The code starts at 70000 and ends at 70008, and its trailing text runs on to 140008.
    // Positions held in 16 bits would wrap at 65536.
    const CString text = CString(70000, 'x') + "<Author>" + CString(70000, 'y') + "|z";
    CTemplateParse parse;
    ParseTemplate(display, text, parse);
    EXPECT_EQ(Describe(parse), "lit 0 70000; field 255 70000 70000 70008 140008; sep 140008 140009; lit 140009 140010");
}

TEST(MatchFieldCode, TheLongestEntryWinsAndTheLowestIndexAmongEquals) {
    // The entries not set below must not match anything, which the texts "" and "<" check. Letter
    // case is ignored in matching, so "<ab" and "<Ab" are equal candidates and the lower index
    // decides.
    CFieldCodeTable table;
    table[1] = "<A";
    table[2] = "<ab";
    table[3] = "<Ab";
    table[kFieldIndexAuthorTitle] = "<Ab-T>";
    table[kFieldIndexAuthor] = "<Ab-T";
    struct Case {
        std::string_view text;
        int length;
        BYTE code;
    };
    const Case cases[] = {
        {"<Ab-T> rest", 6, kFieldCodeAuthorTitle},  // longer than "<Ab-T" at index 46
        {"<Ab-T", 5, kFieldCodeAuthor},             // the longer entry does not fit the text
        {"<ABx", 3, 2},                             // "<ab" and "<Ab" match: index 2 first
        {"<Az", 2, 1},
        {"A<Ab", 0, 0},  // not at a "<"
        {"", 0, 0},
        {"<", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        BYTE code = 0;
        EXPECT_EQ(MatchFieldCode(table, c.text, code), c.length);
        // The code is compared on a match only; without one, the returned length of 0 is the whole
        // answer.
        if (c.length > 0) {
            EXPECT_EQ(code, c.code);
        }
    }
}

TEST(MatchFieldCode, IndexAndCodeMapBothWays) {
    // Indexes 0 to 45 are their own codes, but the entries from 46 on map to high values in no
    // regular order, so an index must not be used where a code is expected.
    const std::pair<int, int> pairs[] = {{0, 0}, {1, 1}, {45, 45}, {46, 255}, {47, 250}, {48, 254}, {49, 251}, {50, 253}};
    for (const auto& [index, code] : pairs) {
        EXPECT_EQ(FieldCodeOfIndex(index), code) << index;
        EXPECT_EQ(IndexOfFieldCode(static_cast<BYTE>(code)), index) << code;
    }
    // 46 is a valid index but not a code, and 252 lies in a gap between the high codes, so both
    // give -1.
    EXPECT_EQ(IndexOfFieldCode(46), -1);
    EXPECT_EQ(IndexOfFieldCode(252), -1);
}

// Random templates over the marks, codes and plain text: every item's
// ranges lie inside the text, in order, and do not overlap the next item.
TEST_F(TemplateParseTest, ItemsStayInsideTheTextInOrder) {
    const char* pieces[] = {"\xAB", "\xBB", "|", "\\", "<Author>", "<01 Author>", "<", "x", ", ", "<Date>"};
    // The fixed seed makes each run test the same 2000 templates, so a failure can be repeated. A
    // template has 0 to 11 pieces, which includes the empty one.
    std::mt19937 random(7);
    for (int round = 0; round < 2000; ++round) {
        CString text;
        const int count = static_cast<int>(random() % 12);
        for (int k = 0; k < count; ++k) text += pieces[random() % std::size(pieces)];
        CTemplateParse parse;
        ParseTemplate(display, text, parse);
        SCOPED_TRACE(text);
        const int len = static_cast<int>(text.size());
        int previousEnd = 0;
        for (const CTemplateItem& item : parse.GetItems()) {
            ASSERT_LE(item.kind, kItemLiteral);
            ASSERT_LE(0, item.p1);
            ASSERT_LE(item.p1, item.p2);
            if (item.kind == kItemField) {
                ASSERT_LE(item.p2, item.p3);
                ASSERT_LE(item.p3, item.p4);
                ASSERT_LE(item.p4, len);
                ASSERT_EQ(text[static_cast<std::size_t>(item.p2)], '<');
            } else {
                ASSERT_LE(item.p2, len);
            }
            // Items start where (or after) the previous one's code or mark ended.
            const int start = item.kind == kItemGroupEnd ? item.p2 : item.kind == kItemField ? item.p2 : item.p1;
            // Surrounding text is left out of this comparison: a field counts from its code and a
            // group end from its mark. For "\xAB(<Author>|)\xBB" the starts are 0, 2, 10, 12 and
            // the ends 1, 10, 11, 13, so no start lies before the previous end.
            ASSERT_LE(previousEnd, start);
            previousEnd = item.kind == kItemField ? item.p3 : item.kind == kItemGroupEnd ? item.p3 : item.p2;
            if (item.kind == kItemGroupBegin) previousEnd = item.p2;
        }
        if (parse.m_nError == kTemplateUnclosedGroup) {
            // An open group is known to be unclosed only once the text is used up, so its error
            // position is the length of the text.
            ASSERT_EQ(parse.m_nErrorPos, len);
        }
    }
}

}  // namespace
}  // namespace fmttest

// The stored and display field-code tables, the rewrite between the forms
// with its count of deleted codes and its style runs, and the round trip
// display -> stored -> display.

#include <gtest/gtest.h>

#include "formatting/template_field_table.h"
#include "storage/value/styled_string.h"
#include "tests/formatting/template_test_support.h"

namespace fmttest {
namespace {

using namespace std::string_view_literals;

CString Code(int c) { return CString{'\x3C', '\x01', static_cast<char>(c), '\x3E'}; }

TEST(FieldCodeTables, StoredEntriesAreFourByteCodes) {
    CFieldCodeTable table;
    BuildStoredFieldTable(table);
    EXPECT_EQ(table[0], Code(0xFF));
    for (int n = 1; n <= 45; ++n) EXPECT_EQ(table[static_cast<std::size_t>(n)], Code(n)) << n;
    EXPECT_EQ(table[46], Code(0xFE));
    EXPECT_EQ(table[47], Code(0xFD));
    EXPECT_EQ(table[48], Code(0xFC));
    EXPECT_EQ(table[49], Code(0xFB));
    EXPECT_EQ(table[50], Code(0xFA));
}

TEST(FieldCodeTables, DisplayEntriesFollowTheWorkform) {
    const CString longName(40, 'n');
    const CWorkform workform = MakeWorkform({{1, "Author"}, {4, "Title"}, {45, "Keywords"}, {7, longName.c_str()}});
    CFieldCodeTable table;
    BuildDisplayFieldTable(table, false, workform);
    EXPECT_EQ(table[0], "<Record Number>");
    EXPECT_EQ(table[1], "<01 Author>");
    EXPECT_EQ(table[4], "<04 Title>");
    EXPECT_EQ(table[45], "<45 Keywords>");
    EXPECT_EQ(table[5], "");  // not used by the workform
    // A long name keeps its whole code (45 characters, past a 35-byte slot).
    EXPECT_EQ(table[7], "<07 " + longName + ">");
    EXPECT_EQ(table[46], "<Author>");
    EXPECT_EQ(table[47], "<Author-Title>");
    EXPECT_EQ(table[48], "<Title>");
    EXPECT_EQ(table[49], "");
    EXPECT_EQ(table[50], "<Date>");
    BuildDisplayFieldTable(table, true, workform);
    EXPECT_EQ(table[49], "<Citation Number>");

    // The long code is recognised whole in a template.
    CStyledString text("<07 " + longName + ">.");
    CTemplateParse parse;
    EXPECT_EQ(ConvertTemplateToStored(text, false, workform, parse), kTemplateOK);
    EXPECT_EQ(text.GetText(), Code(7) + ".");
}

TEST(TemplateConversion, DisplayToStoredAndBack) {
    const CWorkform workform = MakeWorkform({{1, "Author"}, {4, "Title"}, {12, "Date of Meeting"}});
    struct Case {
        std::string_view display;
        std::string_view stored;
        std::string_view back;  // the display text after the round trip
    };
    const Case cases[] = {
        {"\xAB<01 Author>|, \xBB<Title>. <12 Date of Meeting>"sv,
         "\xAB\x3C\x01\x01\x3E|, \xBB\x3C\x01\xFC\x3E. \x3C\x01\x0C\x3E"sv,
         "\xAB<01 Author>|, \xBB<Title>. <12 Date of Meeting>"sv},
        // Codes typed in another case come back spelled as in the table.
        {"<AUTHOR> (<date>) <record number>"sv, "\x3C\x01\xFE\x3E (\x3C\x01\xFA\x3E) \x3C\x01\xFF\x3E"sv,
         "<Author> (<Date>) <Record Number>"sv},
        // Codes of fields the workform lacks, and escaped codes, stay text.
        {"<05 Medium> \\<Title>"sv, "<05 Medium> \\<Title>"sv, "<05 Medium> \\<Title>"sv},
        {"<Author-Title>"sv, "\x3C\x01\xFD\x3E"sv, "<Author-Title>"sv},
        {""sv, ""sv, ""sv},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.display);
        CStyledString text{CString(c.display)};
        CTemplateParse toStored;
        ASSERT_EQ(ConvertTemplateToStored(text, false, workform, toStored), kTemplateOK);
        EXPECT_EQ(text.GetText(), c.stored);
        CTemplateParse toDisplay;
        EXPECT_EQ(ConvertTemplateToDisplay(text, false, workform, toDisplay), 0);
        EXPECT_EQ(text.GetText(), c.back);
        EXPECT_EQ(text.GetRuns().GetTotalLength(), text.GetLength());
    }
}

TEST(TemplateConversion, ATemplateThatDoesNotParseIsNotStored) {
    const CWorkform workform = MakeWorkform({{1, "Author"}});
    struct Case {
        std::string_view display;
        int error;
        int position;
        UINT saveMessage;
        UINT showMessage;
    };
    const Case cases[] = {
        {"<Author>\xBB"sv, kTemplateUnopenedGroup, 8, 5183, 5136},
        {"\xAB<Author>"sv, kTemplateUnclosedGroup, 9, 5127, 5135},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.display);
        CStyledString text{CString(c.display)};
        CTemplateParse parse;
        EXPECT_EQ(ConvertTemplateToStored(text, false, workform, parse), c.error);
        EXPECT_EQ(parse.m_nErrorPos, c.position);
        EXPECT_EQ(text.GetText(), c.display);  // unchanged
        EXPECT_EQ(TemplateSaveErrorMessage(c.error), c.saveMessage);
        EXPECT_EQ(TemplateShowErrorMessage(c.error), c.showMessage);
    }
    EXPECT_EQ(TemplateSaveErrorMessage(kTemplateOK), 0u);
    EXPECT_EQ(TemplateShowErrorMessage(kTemplateOK), 0u);

    // Shown from the stored form, a template with an unclosed group still
    // has its codes rewritten.
    CStyledString stored{CString("\xAB\x3C\x01\xFE\x3E")};
    CTemplateParse parse;
    EXPECT_EQ(ConvertTemplateToDisplay(stored, false, workform, parse), 0);
    EXPECT_EQ(parse.m_nError, kTemplateUnclosedGroup);
    EXPECT_EQ(stored.GetText(), "\xAB<Author>");
}

TEST(TemplateConversion, ShowingCountsTheCodesItDeletes) {
    // Field 5 unused, a citation number in a workform template: both go.
    const CWorkform workform = MakeWorkform({{1, "Author"}});
    const CString storedText = Code(1) + " " + Code(5) + " [" + Code(0xFB) + "] " + Code(5);
    struct Case {
        bool citationNumber;
        int deleted;
        std::string_view display;
    };
    const Case cases[] = {
        {false, 3, "<01 Author>  [] "sv},
        {true, 2, "<01 Author>  [<Citation Number>] "sv},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.citationNumber);
        CStyledString text(storedText);
        CTemplateParse parse;
        EXPECT_EQ(ConvertTemplateToDisplay(text, c.citationNumber, workform, parse), c.deleted);
        EXPECT_EQ(text.GetText(), c.display);
    }
}

TEST(TemplateConversion, RunsFollowTheReplacedCodes) {
    // "A" bold, "<Author>" italic, "B" underlined: the stored code keeps the
    // italic run at its new length, the rest is untouched.
    CStyleRunArray runs;
    runs.Add(CStyleRun(kStyleBold, 0, "", 1));
    runs.Add(CStyleRun(kStyleItalic, 12, "Arial", 8));
    runs.Add(CStyleRun(kStyleUnderline, 0, "", 1));
    CStyledString text("A<Author>B", runs);
    const CWorkform workform = MakeWorkform({});
    CTemplateParse parse;
    ASSERT_EQ(ConvertTemplateToStored(text, false, workform, parse), kTemplateOK);
    EXPECT_EQ(text.GetText(), "A" + Code(0xFE) + "B");
    ASSERT_EQ(text.GetRuns().GetSize(), 3);
    EXPECT_EQ(text.GetRuns()[0].length, 1);
    EXPECT_EQ(text.GetRuns()[1].length, 4);
    EXPECT_EQ(text.GetRuns()[1].flags, kStyleItalic);
    EXPECT_EQ(text.GetRuns()[1].GetFace(), "Arial");
    EXPECT_EQ(text.GetRuns()[2].length, 1);
    EXPECT_EQ(text.GetRuns()[2].flags, kStyleUnderline);

    CTemplateParse back;
    ConvertTemplateToDisplay(text, false, workform, back);
    EXPECT_EQ(text, CStyledString("A<Author>B", runs));
}

}  // namespace
}  // namespace fmttest

// The Insert Field list and the display code each line stands for.

#include <gtest/gtest.h>

#include "formatting/insert_field.h"
#include "formatting/template_field_table.h"
#include "tests/formatting/template_test_support.h"

namespace fmttest {
namespace {

TEST(InsertFieldDlg, ListsTheGenericFieldsThenTheWorkformsFields) {
    const CWorkform workform = MakeWorkform({{12, "Date of Meeting"}, {1, "Author, Analytic"}, {4, "Title"}});
    CInsertFieldDlg dlg(workform, false);
    EXPECT_EQ(dlg.GetChoices(), (CStringArray{"Author", "Author-Title", "Title", "Date", "Record Number",
                                              "(01) Author, Analytic", "(04) Title", "(12) Date of Meeting"}));
    CInsertFieldDlg inText(workform, true);
    EXPECT_EQ(inText.GetChoices()[3], "Citation Number");
    EXPECT_EQ(inText.GetChoices().size(), 9u);
    EXPECT_EQ(dlg.m_strChosen, "");
    EXPECT_EQ(dlg.GetDisplayCode(), "");
}

// Every line offered becomes a display code that the same workform's
// display table recognises whole, as the field that line names.
TEST(InsertFieldDlg, EveryChoiceGivesACodeOfItsTable) {
    const CWorkform workform = MakeWorkform({{1, "Author, Analytic"}, {4, "Title"}, {45, "Keywords"}});
    const BYTE expectedCodes[] = {kFieldCodeAuthor, kFieldCodeAuthorTitle, kFieldCodeTitle, kFieldCodeCitationNumber,
                                  kFieldCodeDate,   kFieldCodeRecordNumber, 1, 4, 45};
    CFieldCodeTable table;
    BuildDisplayFieldTable(table, true, workform);
    CInsertFieldDlg dlg(workform, true);
    const CStringArray choices = dlg.GetChoices();
    ASSERT_EQ(choices.size(), std::size(expectedCodes));
    for (std::size_t i = 0; i < choices.size(); ++i) {
        SCOPED_TRACE(choices[i]);
        dlg.OnOK(choices[i]);
        const CString code = dlg.GetDisplayCode();
        BYTE parsed = 0;
        EXPECT_EQ(MatchFieldCode(table, code, parsed), static_cast<int>(code.size()));
        EXPECT_EQ(parsed, expectedCodes[i]);
    }
    dlg.OnOK("(04) Title");
    EXPECT_EQ(dlg.GetDisplayCode(), "<04 Title>");
}

// A numbered line inserts the display table's own entry for its field:
// a name of any length stays whole (and so parses back), and a line for a
// field the workform does not use inserts nothing rather than a code that
// would stay literal text.
TEST(InsertFieldDlg, NumberedLinesInsertTheirTablesEntry) {
    const CString longName = "Name of the Conference Where It Was Presented";
    const CWorkform workform = MakeWorkform({{12, longName.c_str()}, {4, "Title"}});
    struct Case {
        CString line;
        CString code;
    };
    const Case cases[] = {
        {"(12) " + longName, "<12 " + longName + ">"},
        {"(04) Title", "<04 Title>"},
        {"(07) Secondary Author", ""},
        {"Author", "<Author>"},
    };
    CFieldCodeTable table;
    BuildDisplayFieldTable(table, false, workform);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        CInsertFieldDlg dlg(workform, false);
        dlg.OnOK(c.line);
        EXPECT_EQ(dlg.GetDisplayCode(), c.code);
        BYTE parsed = 0;
        if (!c.code.empty()) {
            EXPECT_EQ(MatchFieldCode(table, c.code, parsed), static_cast<int>(c.code.size()));
        }
    }
}

}  // namespace
}  // namespace fmttest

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

}  // namespace
}  // namespace fmttest

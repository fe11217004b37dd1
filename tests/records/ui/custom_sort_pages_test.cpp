// The custom sort pages in a sheet as a user meets them: a definition loads
// into the combos and radios, edits come back as a definition.

#include "records/ui/custom_sort_pages.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QRadioButton>

#include "platform/core/ui_services.h"
#include "platform/ui/property_sheet.h"
#include "storage/db/workform.h"

namespace {

// The order of the pairs is the order of the keys, the first being the primary one; the bool is
// true for ascending.
DBSortSpec Keys(std::initializer_list<std::pair<int, bool>> keys) {
    DBSortSpec spec;
    for (const auto& [code, ascending] : keys) spec.AddSortKey(code, ascending);
    return spec;
}

// The pages are members and not locals of RunSheet, so the drive callbacks can reach their
// controls while the sheet is up.
class CustomSortPagesTest : public ::testing::Test {
protected:
    // The workform list lives outside the fixture. Emptying it before each test keeps entries left
    // there by another test away from the pages.
    void SetUp() override { GetWorkformList().RemoveAll(); }

    // Runs a sheet with both pages over spec; drive acts on it; returns
    // the definition read back after OK.
    DBSortSpec RunSheet(const DBSortSpec& spec, const std::function<void(CPropertySheet&)>& drive) {
        // Both pages take their values before the sheet is created, and are read only after
        // accept() has closed it.
        keys.SetSortKeys(spec);
        options.SetSortOptions(spec);
        CPropertySheet sheet(CString("Configure Sorts"));
        sheet.ShowApplyButton(false);
        sheet.AddPage(&keys);
        sheet.AddPage(&options);
        sheet.Create();
        drive(sheet);
        sheet.accept();
        EXPECT_EQ(sheet.result(), IDOK);
        // Both getters write into the same index and each fills only its own part, the keys or the
        // option flags, so together they make up the whole definition.
        DBSortIndex custom;
        keys.GetSortKeys(custom);
        options.GetSortOptions(custom);
        return custom.GetSortSpec();
    }

    CCustomSortPage keys;
    CCustomSortOptionsPage options;
};

TEST_F(CustomSortPagesTest, AuthorThenDateDescendingLoadsAndSavesBackUnchanged) {
    const DBSortSpec spec = Keys({{255, true}, {253, false}});
    const DBSortSpec back = RunSheet(spec, [&](CPropertySheet&) {
        // The later combos have one item more, None at index 0, which the first key does not
        // offer: 51 + 1 = 52. An item's index in a later combo is therefore one higher than in the
        // first.
        EXPECT_EQ(keys.KeyCombo(0).count(), 51);
        EXPECT_EQ(keys.KeyCombo(1).count(), 52);
        EXPECT_EQ(keys.KeyCombo(0).currentText(), "Author");
        EXPECT_EQ(keys.KeyCombo(1).currentText(), "Date");
        EXPECT_TRUE(keys.AscendingButton(0).isChecked());
        EXPECT_TRUE(keys.DescendingButton(1).isChecked());
        for (int i = 2; i < 6; ++i) {
            EXPECT_EQ(keys.KeyCombo(i).currentText(), "None") << i;
            EXPECT_TRUE(keys.AscendingButton(i).isChecked()) << i;
        }
        // The controls are known by their dialog ids.
        EXPECT_EQ(keys.GetDlgItem(2106), &keys.KeyCombo(0));
        EXPECT_EQ(keys.GetDlgItem(2111), &keys.KeyCombo(5));
        // The radio ids fit ascending and descending pairs counted from 2161: 2161 + 2 * 1 + 1 =
        // 2164 and 2161 + 2 * 5 = 2171.
        EXPECT_EQ(keys.GetDlgItem(2164), &keys.DescendingButton(1));
        EXPECT_EQ(keys.GetDlgItem(2171), &keys.AscendingButton(5));
    });
    EXPECT_TRUE(back.IsSame(spec));
}

TEST_F(CustomSortPagesTest, NoneForTheSecondKeyMovesTheThirdUp) {
    const DBSortSpec back = RunSheet(Keys({{255, true}, {253, false}}), [&](CPropertySheet&) {
        keys.KeyCombo(1).setCurrentIndex(0);  // None
        keys.KeyCombo(2).setCurrentIndex(3);  // Title
        keys.DescendingButton(2).setChecked(true);
    });
    // The read-back closes the gap: 255 ascending, None, 254 descending becomes two keys, and the
    // third row's direction moves along with its field.
    EXPECT_TRUE(back.IsSame(Keys({{255, true}, {254, false}})));
}

TEST_F(CustomSortPagesTest, FieldTwelveIsItemSeventeenFirstAndEighteenLater) {
    // The same field twice with opposite directions: both keys must come back, not merged into
    // one.
    const DBSortSpec spec = Keys({{12, true}, {12, false}});
    const DBSortSpec back = RunSheet(spec, [&](CPropertySheet&) {
        EXPECT_EQ(keys.KeyCombo(0).currentIndex(), 17);
        EXPECT_EQ(keys.KeyCombo(1).currentIndex(), 18);
        EXPECT_TRUE(keys.KeyCombo(0).currentText().startsWith("(12)"));
        EXPECT_TRUE(keys.KeyCombo(1).currentText().startsWith("(12)"));
    });
    EXPECT_TRUE(back.IsSame(spec));
}

TEST_F(CustomSortPagesTest, OptionsShowAndChange) {
    DBSortSpec spec = Keys({{254, true}});
    spec.emptyValuesFirst = FALSE;
    spec.surnameOnly = TRUE;
    const DBSortSpec back = RunSheet(spec, [&](CPropertySheet& sheet) {
        // A failing ASSERT here leaves only the lambda; RunSheet still accepts the sheet and reads
        // it back.
        ASSERT_TRUE(sheet.SetActivePage(1));
        // The radios do not all run the same way. For empty fields, button 0 is emptyValuesFirst
        // TRUE and button 1 is FALSE, while for names and dates it is button 1 that sets the flag.
        EXPECT_TRUE(options.Radio(CCustomSortOptions::kEmptyFields, 1).isChecked());
        EXPECT_EQ(options.Radio(CCustomSortOptions::kEmptyFields, 1).text(), "&After all other fields");
        EXPECT_TRUE(options.Radio(CCustomSortOptions::kNames, 1).isChecked());
        EXPECT_TRUE(options.Radio(CCustomSortOptions::kAuthors, 0).isChecked());
        EXPECT_EQ(options.GetDlgItem(2162), &options.Radio(CCustomSortOptions::kNames, 1));
        EXPECT_EQ(options.GetDlgItem(2293), &options.Radio(CCustomSortOptions::kDates, 0));
        options.Radio(CCustomSortOptions::kEmptyFields, 0).setChecked(true);
        options.Radio(CCustomSortOptions::kDates, 1).setChecked(true);
    });
    // Starting from spec means that the key and surnameOnly, which the callback leaves alone, must
    // survive too.
    DBSortSpec expected = spec;
    expected.emptyValuesFirst = TRUE;
    expected.yearOnly = TRUE;
    EXPECT_TRUE(back.IsSame(expected));
}

TEST_F(CustomSortPagesTest, ThePagesFillADefinitionOfTheirOwn) {
    // The options page never shown keeps what its owner set; the keys page
    // replaces only the keys.
    DBSortSpec spec = Keys({{250, true}, {0, false}, {252, true}});
    // The 0 in the middle of the keys is a field code like the others, so it must not be taken for
    // None and dropped.
    spec.firstAuthorOnly = TRUE;
    const DBSortSpec back = RunSheet(spec, [](CPropertySheet&) {});
    EXPECT_TRUE(back.IsSame(spec));
}

}  // namespace

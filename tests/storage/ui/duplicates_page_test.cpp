// The Duplicate Detection page: entries map to codes and back, and the
// boxes reach the page's members through the sheet.

#include "storage/ui/duplicates_page.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QListWidget>

#include "platform/ui/property_sheet.h"

// The first three entries count down from 255. From entry 3 on the code is the entry minus 2, so
// entry 47 stands for 45.
TEST(DuplicatesPage, EntriesStandForCodes) {
    struct Case {
        int entry;
        int code;
    } cases[] = {{0, 255}, {1, 254}, {2, 253}, {3, 1}, {47, 45}};
    for (const Case& c : cases) {
        EXPECT_EQ(CDuplicatesPage::CodeOfEntry(c.entry), c.code);
        EXPECT_EQ(CDuplicatesPage::EntryOfCode(c.code), c.entry);
    }
    // Codes without an entry give -1: 0, and values between 45 and 253 such as 250.
    EXPECT_EQ(CDuplicatesPage::EntryOfCode(0), -1);
    EXPECT_EQ(CDuplicatesPage::EntryOfCode(250), -1);
}

TEST(DuplicatesPage, CriteriaRoundTripInListOrder) {
    CDuplicatesPage page;
    // Three special entries and 45 numbered fields.
    EXPECT_EQ(page.FieldList().count(), 48);
    EXPECT_EQ(page.FieldList().item(0)->text(), "Author");
    EXPECT_EQ(page.FieldList().item(2)->text(), "Date");
    EXPECT_TRUE(page.FieldList().item(3)->text().startsWith("(01)"));
    page.SetCriteria(DBDupeCriteria({12, 254, 0}, true, false));
    // Code 0 has no entry and is dropped. The others come back in list order: 254 is entry 1 and
    // 12 is entry 14.
    EXPECT_EQ(page.GetCriteria(), DBDupeCriteria({254, 12}, true, false));
}

TEST(DuplicatesPage, SheetLoadsAndStoresTheBoxes) {
    CDuplicatesPage page;
    // Members must be set before Create, which loads them into the boxes.
    page.SetCriteria(DBDupeCriteria({255, 254, 253}));
    page.m_bWarn = TRUE;
    CPropertySheet sheet(CString("Configure Duplicates"));
    sheet.ShowApplyButton(false);
    sheet.AddPage(&page);
    sheet.Create();
    EXPECT_EQ(page.FieldList().item(1)->checkState(), Qt::Checked);
    EXPECT_TRUE(page.WarnBox().isChecked());
    page.FieldList().item(1)->setCheckState(Qt::Unchecked);
    page.FieldList().item(13)->setCheckState(Qt::Checked);  // field 11
    page.YearBox().setChecked(true);
    page.DiscardBox().setChecked(true);
    // Accepting copies the boxes back into the page's members; the box left alone keeps its loaded
    // value.
    sheet.accept();
    EXPECT_EQ(page.GetCriteria(), DBDupeCriteria({255, 253, 11}, false, true));
    EXPECT_TRUE(page.m_bDiscard);
    EXPECT_TRUE(page.m_bWarn);
}

// The Go To dialog's model: the item <-> slot mapping with the ninth item of
// a slot above 7, the label that follows the chosen sort, and what OK hands
// back.

#include <gtest/gtest.h>

#include "records/go_to_dlg.h"
#include "tests/records/records_fixture.h"

namespace rectest {
namespace {

class GoToDlgTest : public RecordsTest {
protected:
    void SetUp() override {
        RecordsTest::SetUp();
        doc = Open("goto.bdt");
        ASSERT_NE(doc, nullptr);
    }
    DBDocument* doc = nullptr;
};

TEST_F(GoToDlgTest, ItemsAndSlots) {
    CGoToDlg dlg(doc);
    dlg.m_nSortSlot = 1;
    dlg.OnInitDialog();
    EXPECT_EQ(dlg.GetItems().size(), 8u);
    EXPECT_EQ(dlg.GetExtraSlot(), -1);
    const int slotOfItem[] = {1, 2, 3, 4, 5, 6, 0, 7};
    for (int item = 0; item < 8; ++item) {
        EXPECT_EQ(dlg.ItemToSlot(item), slotOfItem[item]) << item;
        EXPECT_EQ(dlg.SlotToItem(slotOfItem[item]), item) << item;
    }
    EXPECT_EQ(dlg.ItemToSlot(-1), 1);  // no selection
    EXPECT_EQ(dlg.ItemToSlot(8), 1);   // no ninth item
    EXPECT_EQ(dlg.GetItems()[6], "Record Number");
    EXPECT_EQ(dlg.GetItems()[7], "Custom");
}

struct LabelCase {
    int slot;
    int item;
    const char* label;
};

TEST_F(GoToDlgTest, TheLabelNamesTheFirstKeyOfTheChosenSort) {
    const LabelCase cases[] = {
        {0, 6, "&Go to Record Number:"},
        {1, 0, "&Go to Author:"},
        {3, 2, "&Go to Author-Title:"},
        {4, 3, "&Go to Title:"},
        {5, 4, "&Go to Date:"},
        {12, 8, "&Go to Title, Analytic:"},  // field 4's slot, a ninth item
    };
    for (const LabelCase& c : cases) {
        SCOPED_TRACE(c.slot);
        CGoToDlg dlg(doc);
        dlg.m_nSortSlot = c.slot;
        dlg.OnInitDialog();
        EXPECT_EQ(dlg.GetSelectedItem(), c.item);
        EXPECT_EQ(dlg.GetLabel(), c.label);
    }
    // Choosing another item moves the label; no selection leaves it.
    CGoToDlg dlg(doc);
    dlg.m_nSortSlot = 0;
    dlg.OnInitDialog();
    dlg.SelectItem(4);
    EXPECT_EQ(dlg.GetLabel(), "&Go to Date:");
    dlg.SelectItem(-1);
    EXPECT_EQ(dlg.GetLabel(), "&Go to Date:");
    dlg.OnOK("x");
    EXPECT_EQ(dlg.m_nSortSlot, 1);
}

TEST_F(GoToDlgTest, ASlotAboveSevenIsTheNinthItemAndOkKeepsIt) {
    CGoToDlg dlg(doc);
    dlg.m_nSortSlot = 12;
    dlg.m_strText = "k";
    dlg.OnInitDialog();
    ASSERT_EQ(dlg.GetItems().size(), 9u);
    EXPECT_EQ(dlg.GetItems()[8], GetSortSpecName(doc->GetDatabase().GetSortIndex(12).GetSortSpec()));
    EXPECT_EQ(dlg.GetExtraSlot(), 12);
    EXPECT_EQ(dlg.ItemToSlot(8), 12);
    EXPECT_EQ(dlg.SlotToItem(12), 8);
    dlg.OnOK("kin");
    EXPECT_EQ(dlg.m_nSortSlot, 12);
    EXPECT_EQ(dlg.m_strText, "kin");
    // A long text is cut to 255 characters.
    dlg.OnOK(CString(300, 'a'));
    EXPECT_EQ(dlg.m_strText.size(), 255u);
}

}  // namespace
}  // namespace rectest

// The Configure Record List sheet as it opens: as large as its layout page
// needs, every field combo as wide as its widest item.

#include <QComboBox>
#include <QTest>

#include "records/ui/record_list_layout_page.h"
#include "tests/records/ui/record_window_fixture.h"
#include "tests/support/ui/dialog_fit.h"

namespace {

using rectest::RecordWindowTest;

class LayoutSheetSizeTest : public RecordWindowTest {};

TEST_F(LayoutSheetSizeTest, TheSheetFitsItsFieldCombosAndHeadings) {
    StartProgram();
    RecordListLayoutChoice choice;
    choice.layout = DBColumnLayout::Default();
    for (int i = 0; i < DBColumnLayout::kColumnCount; ++i) choice.layout.Column(i).shown = 1;
    choice.layout.Column(5).fieldCode = 45;
    choice.fontName = "Arial";
    choice.fontSize = 10;
    RunRecordListLayoutSheet(choice, nullptr, [](CPropertySheet& sheet, DBRecordListLayoutDlg& page) {
        QTest::qWait(1);
        const QList<QComboBox*> combos = page.findChildren<QComboBox*>();
        EXPECT_EQ(combos.size(), 2 + DBColumnLayout::kColumnCount);
        // The field combos hold the five fixed items and the 45 fields.
        auto* field = qobject_cast<QComboBox*>(page.GetDlgItem(DBRecordListLayoutDlg::IDC_FIELD_FIRST));
        EXPECT_NE(field, nullptr);
        if (field != nullptr) {
            EXPECT_EQ(field->count(), 50);
        }
        bxtest::ExpectNothingClipped(sheet, "Configure Record List");
        bxtest::ExpectSizedByLayout(sheet, "Configure Record List");
        sheet.reject();
        return sheet.result();
    });
}

}  // namespace

// Insert Field's window (its list, OK and double click, each inserted code
// parsing back as its field) and Select Workform (the chosen entry's own
// number). Screenshot: <build>/screenshots/style_insert_field.png.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QListWidget>
#include <QTest>

#include "formatting/template_field_table.h"
#include "formatting/ui/insert_field_dialog.h"
#include "formatting/ui/select_workform_dlg.h"
#include "storage/db/workform.h"
#include "storage/value/styled_string.h"
#include "tests/formatting/template_test_support.h"
#include "tests/formatting/ui/screenshot.h"
#include "tests/support/scripted_ui.h"

namespace fmttest {
namespace {

// Copies the lines' texts in row order, so one comparison checks both the content and the order of
// a list.
QStringList Items(QListWidget& list) {
    QStringList items;
    for (int i = 0; i < list.count(); ++i) items << list.item(i)->text();
    return items;
}

// Chooses row (or, with doubleClick, double-clicks it) and presses OK.
FormatDialogDriver ChooseRow(int row, bool doubleClick = false) {
    // Captures by value, because the returned driver runs after this function's parameters are
    // gone.
    return [=](QDialog& dialog) {
        QListWidget& list = dynamic_cast<CInsertFieldWnd&>(dialog).List();
        list.setCurrentRow(row);
        if (doubleClick) {
            QListWidgetItem* item = list.item(row);
            // Only the signal is sent here, with no accept(), so the window itself has to react to
            // a double click by closing.
            emit list.itemDoubleClicked(item);
        } else {
            dialog.accept();
        }
        // A window still open after the choice is reported as cancelled, which makes the caller's
        // ASSERT_TRUE on the dialog's result fail.
        return dialog.isVisible() ? IDCANCEL : dialog.result();
    };
}

TEST(InsertFieldWindow, ListsTheWorkformsLinesAndInsertsCodesThatParseBack) {
    const CString longName = "Name of the Conference Where It Was Presented";  // past 35 characters
    const CWorkform workform = MakeWorkform({{1, "Author, Analytic"}, {4, "Title"}, {12, longName.c_str()}});
    CInsertFieldDlg first(workform, false);
    // Filled by the driver below, then reused as the row count and the expected texts of the loop.
    QStringList shown;
    {
        CFormatDialogDriverScope scope([&](QDialog& dialog) {
            QListWidget& list = dynamic_cast<CInsertFieldWnd&>(dialog).List();
            shown = Items(list);
            EXPECT_EQ(list.currentRow(), 0);
            EXPECT_EQ(dialog.windowTitle(), "Insert Field");
            return IDCANCEL;
        });
        EXPECT_FALSE(RunInsertFieldDialog(nullptr, first));
    }
    // Five fixed lines come first, then the workform's fields with their numbers padded to two
    // digits. The 45-character name must appear uncut.
    EXPECT_EQ(shown, (QStringList{"Author", "Author-Title", "Title", "Date", "Record Number", "(01) Author, Analytic",
                                  "(04) Title", QString::fromStdString("(12) " + longName)}));
    EXPECT_EQ(first.m_strChosen, "");

    // Every line, chosen with OK or a double click, gives a display code
    // that the template's conversions read as its field and write back.
    const BYTE storedCodes[] = {0xFE, 0xFD, 0xFC, 0xFA, 0xFF, 1, 4, 12};
    for (int row = 0; row < shown.size(); ++row) {
        SCOPED_TRACE(shown[row].toStdString());
        CInsertFieldDlg choice(workform, false);
        // Even rows are confirmed with OK and odd rows with a double click, so both ways are used
        // on fixed lines and on workform fields.
        CFormatDialogDriverScope scope(ChooseRow(row, row % 2 == 1));
        ASSERT_TRUE(RunInsertFieldDialog(nullptr, choice));
        EXPECT_EQ(choice.m_strChosen, shown[row].toStdString());
        // The parentheses are plain text around the code, which shows that the conversions leave
        // neighbouring characters alone.
        const CString display = "(" + choice.GetDisplayCode() + ")";
        CStyledString text(display);
        CTemplateParse parse;
        ASSERT_EQ(ConvertTemplateToStored(text, false, workform, parse), kTemplateOK);
        // The stored form is '<', byte 1, the field's code and '>'. For row 7 the whole text is
        // the bytes 28 3C 01 0C 3E 29.
        EXPECT_EQ(text.GetText(), CString("(\x3C\x01") + static_cast<char>(storedCodes[row]) + "\x3E)");
        CTemplateParse back;
        EXPECT_EQ(ConvertTemplateToDisplay(text, false, workform, back), 0);
        EXPECT_EQ(text.GetText(), display);
    }
}

TEST(InsertFieldWindow, ScreenshotWithTheCitationNumber) {
    const CWorkform workform = MakeWorkform({{1, "Author"}, {4, "Title"}, {12, "Date"}, {25, "Pages"}});
    // With true as the second argument, the fourth line is "Citation Number", where the test
    // above, passing false, finds "Date".
    CInsertFieldDlg choice(workform, true);
    CFormatDialogDriverScope scope([](QDialog& dialog) {
        EXPECT_EQ(Items(dynamic_cast<CInsertFieldWnd&>(dialog).List()).at(3), "Citation Number");
        SaveScreenshot(dialog, "style_insert_field.png");
        return IDCANCEL;
    });
    EXPECT_FALSE(RunInsertFieldDialog(nullptr, choice));
}

class SelectWorkformTest : public ::testing::Test {
protected:
    // The workform list is shared by the whole process, so it is emptied before and after each
    // test; leftover entries would change the rows.
    void SetUp() override { GetWorkformList().RemoveAll(); }
    void TearDown() override { GetWorkformList().RemoveAll(); }
    void Add(const char* title, std::int16_t number) {
        CWorkformDefinition def;
        def.title = title;
        def.number = number;
        def.fields.Add(1);
        def.names = StandardFieldNames();
        ASSERT_TRUE(GetWorkformList().AddFromDefinition(def));
    }
    bxtest::ScriptedUi ui;
};

// A one-letter title and two equal titles each give their own number,
// never the number a look-up of the title would find.
TEST_F(SelectWorkformTest, ReturnsTheChosenEntrysOwnNumber) {
    // Added out of alphabetical order, so that a row differs from the position of adding: "B"
    // comes second here but is row 0 in the window.
    Add("Journal Article", 300);
    Add("B", 301);
    Add("Same", 302);
    Add("Same", 303);
    QStringList items;
    {
        CFormatDialogDriverScope scope([&](QDialog& dialog) {
            QComboBox& list = dynamic_cast<CSelectWorkformDlg&>(dialog).List();
            for (int i = 0; i < list.count(); ++i) items << list.itemText(i);
            EXPECT_EQ(list.currentIndex(), 0);
            return IDCANCEL;
        });
        CString title;
        std::int16_t number = 0;
        EXPECT_FALSE(RunSelectWorkformDialog(nullptr, title, number));
    }
    EXPECT_EQ(items, (QStringList{"B", "Journal Article", "Same", "Same"}));

    // Numbers in the order shown, not the order added. Rows 2 and 3 have the same title, so only
    // the number tells them apart, and they keep their order of adding.
    const std::int16_t expected[] = {301, 300, 302, 303};
    for (int row = 0; row < 4; ++row) {
        SCOPED_TRACE(row);
        CFormatDialogDriverScope scope([row](QDialog& dialog) {
            dynamic_cast<CSelectWorkformDlg&>(dialog).List().setCurrentIndex(row);
            dialog.accept();
            return dialog.result();
        });
        CString title;
        std::int16_t number = 0;
        ASSERT_TRUE(RunSelectWorkformDialog(nullptr, title, number));
        EXPECT_EQ(title, items[row].toStdString());
        EXPECT_EQ(number, expected[row]);
    }
}

}  // namespace
}  // namespace fmttest

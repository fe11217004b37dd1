// The Configure Record List sheet: its layout page on its own, and the sheet
// run from a database's window, with what OK changes in every open list.

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

#include "base/profile_font.h"
#include "framework/term_grid_list_box.h"
#include "framework/ui/main_frame.h"
#include "records/ui/record_list_layout_page.h"
#include "resources/commands.h"
#include "tests/records/ui/record_window_fixture.h"

namespace {

using rectest::RecordWindowTest;

// Checks the layout page's mapping between field items and codes, then runs the whole sheet, first
// on a plain choice structure and then by command from an open database window. A callback plays
// the user: it gets the live sheet and page, edits the controls, ends with accept or reject and
// returns the sheet's result. An accepted run writes the page into the choice, and a cancelled one
// leaves it as it was. The window tests install such a callback before sending the command, then
// look at both open lists and the stored layout.
TEST(RecordListLayoutPage, FieldItemsStandForTheirCodes) {
    struct Case {
        int item;
        int code;
    };
    const Case cases[] = {
        {0, 255}, {1, 254}, {2, 253}, {3, 252}, {4, 0},  // the fixed items
        {5, 1},   {6, 2},   {48, 44}, {49, 45},          // fields: item 4 + k is field k
    };
    // Both directions are checked for each pair, so the two functions have to be each other's
    // inverse. Item 49 is 4 + 45 and stands for field 45, the last one.
    for (const Case& c : cases) {
        EXPECT_EQ(DBRecordListLayoutDlg::CodeOfItem(c.item), c.code) << c.item;
        EXPECT_EQ(DBRecordListLayoutDlg::ItemOfCode(c.code), c.item) << c.code;
    }
    // Items run from 0 to 49, so 50 is the first one past the end. Codes have a gap between field
    // 45 and 252, and 46 and 251 are its two edges. The answer for anything outside is -1.
    for (int item : {-1, 50, 51}) EXPECT_EQ(DBRecordListLayoutDlg::CodeOfItem(item), -1) << item;
    for (int code : {46, 128, 250, 251, -1}) EXPECT_EQ(DBRecordListLayoutDlg::ItemOfCode(code), -1) << code;
}

class LayoutSheetTest : public RecordWindowTest {
protected:
    // Starts each test from known values, the default columns with Arial 10, so that the checks
    // can name exact results.
    void SetUp() override {
        RecordWindowTest::SetUp();
        if (IsSkipped()) return;
        StartProgram();
        choice.layout = DBColumnLayout::Default();
        choice.fontName = "Arial";
        choice.fontSize = 10;
    }

    // Runs the sheet on choice; drive does what the user does, then OK.
    bool RunAndAccept(const std::function<void(CPropertySheet&, DBRecordListLayoutDlg&)>& drive) {
        // drive only edits the page; accepting is done here, after it returns. Checks on controls
        // belong inside drive, because the sheet and page are handed out only for the length of
        // this call.
        return RunRecordListLayoutSheet(choice, nullptr, [&](CPropertySheet& sheet, DBRecordListLayoutDlg& page) {
            drive(sheet, page);
            sheet.accept();
            return sheet.result();
        });
    }

    // Goes in as what the page shows and comes out as what OK accepted, so tests set it before a
    // run and read it afterwards.
    RecordListLayoutChoice choice;
};

TEST_F(LayoutSheetTest, ThePageShowsTheLayoutAndFont) {
    // Shows Keywords on top of the default Author, Title and Date, so the page has both shown and
    // hidden columns to display.
    choice.layout.Column(4).shown = 1;
    RunAndAccept([](CPropertySheet& sheet, DBRecordListLayoutDlg& page) {
        EXPECT_EQ(sheet.windowTitle(), QStringLiteral("Configure Record List"));
        EXPECT_EQ(sheet.GetPageCount(), 1);
        EXPECT_EQ(page.FontCombo().currentText(), QStringLiteral("Arial"));
        EXPECT_EQ(page.SizeCombo().currentText(), QStringLiteral("10"));
        const bool shown[] = {false, true, true, true, true, false};
        const char* headings[] = {"Record Number", "Author", "Title", "Date", "Keywords", "Workform"};
        // Combo positions, not field codes: Record Number is item 4 with code 0, and Keywords is
        // item 49 with code 45.
        const int items[] = {4, 0, 1, 2, 49, 3};
        for (int i = 0; i < 6; ++i) {
            EXPECT_EQ(page.ShowBox(i).isChecked(), shown[i]) << i;
            EXPECT_EQ(page.HeadingEdit(i).text(), QString::fromLatin1(headings[i])) << i;
            EXPECT_EQ(page.FieldCombo(i).currentIndex(), items[i]) << i;
            // A hidden column still displays its heading and field, as the two checks above show,
            // but neither can be edited until it is shown.
            EXPECT_EQ(page.HeadingEdit(i).isEnabled(), shown[i]) << i;
            EXPECT_EQ(page.FieldCombo(i).isEnabled(), shown[i]) << i;
            EXPECT_EQ(page.HeadingEdit(i).maxLength(), 31);
        }
        ASSERT_EQ(page.FieldCombo(0).count(), 50);
        EXPECT_EQ(page.FieldCombo(0).itemText(4), QStringLiteral("Record Number"));
        EXPECT_TRUE(page.FieldCombo(0).itemText(5).startsWith(QStringLiteral("(01) ")));
        EXPECT_TRUE(page.FieldCombo(0).itemText(49).startsWith(QStringLiteral("(45) ")));
        EXPECT_EQ(page.ShowBox(0).text(), QStringLiteral("Show:"));
    });
}

TEST_F(LayoutSheetTest, OkIsEnabledOnlyWhileAColumnIsShown) {
    RunAndAccept([](CPropertySheet& sheet, DBRecordListLayoutDlg& page) {
        EXPECT_TRUE(sheet.OkButton().isEnabled());
        // setChecked sends the same toggled signal as a click, so the page updates the controls
        // and the OK button. Clearing the last shown column is what turns OK off.
        for (int i = 0; i < 6; ++i) page.ShowBox(i).setChecked(false);
        EXPECT_FALSE(sheet.OkButton().isEnabled());
        EXPECT_FALSE(page.HeadingEdit(2).isEnabled());
        page.ShowBox(5).setChecked(true);
        EXPECT_TRUE(sheet.OkButton().isEnabled());
        EXPECT_TRUE(page.HeadingEdit(5).isEnabled());
        EXPECT_TRUE(page.FieldCombo(5).isEnabled());
    });
    // The accept that follows the callback finds one column shown, Workform, and the choice must
    // hold just that one.
    EXPECT_EQ(choice.layout.GetShownCount(), 1);
    EXPECT_NE(choice.layout.Column(5).shown, 0);
}

TEST_F(LayoutSheetTest, OkReadsShownFlagsHeadingsFieldsAndFont) {
    ASSERT_TRUE(RunAndAccept([](CPropertySheet&, DBRecordListLayoutDlg& page) {
        page.FieldCombo(1).setCurrentIndex(4);  // "Record Number"
        page.FieldCombo(2).setCurrentIndex(5);  // the sixth item: field 1
        page.HeadingEdit(2).setText(QStringLiteral("First Field"));
        page.ShowBox(3).setChecked(false);
        // Typed into the edit field, so the name need not match an entry in the list. The size
        // below has spaces around it and is still read as 12.
        page.FontCombo().setEditText(QStringLiteral("Times New Roman"));
        page.SizeCombo().setEditText(QStringLiteral(" 12 "));
    }));
    EXPECT_EQ(choice.layout.Column(1).fieldCode, 0);
    EXPECT_EQ(choice.layout.Column(2).fieldCode, 1);
    EXPECT_EQ(choice.layout.Column(2).title, "First Field");
    EXPECT_EQ(choice.layout.Column(3).shown, 0);
    EXPECT_EQ(choice.layout.Column(3).fieldCode, 253);  // kept while hidden
    EXPECT_EQ(choice.fontName, "Times New Roman");
    EXPECT_EQ(choice.fontSize, 12);
}

// 5 and 73 lie just outside the limits, while "ten" and the empty text are not numbers at all. All
// four get the same message.
TEST_F(LayoutSheetTest, ASizeOutsideSixToSeventyTwoKeepsTheSheetOpen) {
    for (const char* size : {"5", "73", "ten", ""}) {
        SCOPED_TRACE(size);
        messages.clear();
        // The round before left 72 here. Without the reset, the check for 72 at the end would pass
        // even if OK had written nothing.
        choice.fontSize = 10;
        const bool ok = RunRecordListLayoutSheet(choice, nullptr, [&](CPropertySheet& sheet, DBRecordListLayoutDlg& page) {
            page.SizeCombo().setEditText(QString::fromLatin1(size));
            sheet.accept();
            EXPECT_TRUE(sheet.isVisible());  // refused: still open
            page.SizeCombo().setEditText(QStringLiteral("72"));
            sheet.accept();
            return sheet.result();
        });
        EXPECT_TRUE(ok);
        EXPECT_EQ(choice.fontSize, 72);
        // Exactly one message: the first accept was refused, and the second, with the upper limit
        // 72 itself, went through without a word.
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0], QStringLiteral("Please enter an integer between 6 and 72."));
    }
}

// Edits a column and the size before rejecting, so a change that slipped through would show in
// either part of the choice.
TEST_F(LayoutSheetTest, CancelChangesNothing) {
    const RecordListLayoutChoice before = choice;
    const bool ok = RunRecordListLayoutSheet(choice, nullptr, [](CPropertySheet& sheet, DBRecordListLayoutDlg& page) {
        page.ShowBox(1).setChecked(false);
        page.SizeCombo().setEditText(QStringLiteral("20"));
        sheet.reject();
        return sheet.result();
    });
    EXPECT_FALSE(ok);
    EXPECT_TRUE(choice.layout == before.layout);
    EXPECT_EQ(choice.fontSize, 10);
}

// ---- the sheet from the windows --------------------------------------------------------

class ConfigureFromWindowTest : public RecordWindowTest {
protected:
    // Opens two databases at once, so that a test can tell what is shared by all lists from what
    // belongs to one. If a window does not open, the ASSERT fails SetUp and GoogleTest does not
    // run the test body, so the tests may use frames[0] and frames[1] unchecked.
    void SetUp() override {
        RecordWindowTest::SetUp();
        if (IsSkipped()) return;
        StartProgram();
        for (const char* name : {"first.bdt", "second.bdt"}) {
            const CString path = dir.File(name);
            rectest::MakeDatabase(path, 20);
            DBQuickSearchFrame* frame = OpenWindow(path);
            ASSERT_NE(frame, nullptr);
            frames.push_back(frame);
        }
    }

    // Runs Configure Record List from frame's list with drive as the user.
    void Configure(DBQuickSearchFrame& frame, std::function<void(DBRecordListLayoutDlg&)> drive) {
        // Has to be installed before the command is sent, because the command's own handling runs
        // the sheet. drive is captured by value, so the installed callback holds its own copy.
        InstallRecordListLayoutSheet([drive](CPropertySheet& sheet, DBRecordListLayoutDlg& page) {
            drive(page);
            sheet.accept();
            return sheet.result();
        });
        // The command goes along the active window's route, so this decides which of the two lists
        // is configured.
        Frame().MdiArea().setActiveSubWindow(&frame);
        EXPECT_TRUE(Frame().Router().OnCommand(cmd::ID_CONFIGURE_RECORD_LIST));
        // Takes the test's callback out again, so it does not drive a sheet opened later.
        InstallRecordListLayoutSheet();
        Settle();
    }

    static int ListFontHeight(DBQuickSearchFrame& frame) {
        return frame.GetListView()->GetGrid().GetFont().height;
    }
    static int TermFontHeight(DBQuickSearchFrame& frame) {
        return frame.GetQuickSearchView()->GetTermList().GetFont().height;
    }

    // In the order they were opened: first.bdt, then second.bdt. The pointers are only borrowed.
    std::vector<DBQuickSearchFrame*> frames;
};

TEST_F(ConfigureFromWindowTest, AFontOnlyChangeReachesEveryOpenList) {
    const int before = ListFontHeight(*frames[1]);
    Configure(*frames[0], [](DBRecordListLayoutDlg& page) { page.SizeCombo().setEditText(QStringLiteral("16")); });
    // The height is signed, as in a Windows LOGFONT, where a negative value gives the character
    // height. That is why the pixel size below is compared with its absolute value: -21, for
    // example, would become 21.
    const int expected = MakeLogFont("MS Sans Serif", 16).height;
    // If the new height equalled the old one, the loop below would pass without any change having
    // reached the lists.
    ASSERT_NE(expected, before);
    // Only frames[0] was configured, so frames[1] shows that the font reaches the other window, in
    // its record list and its term list alike.
    for (DBQuickSearchFrame* frame : frames) {
        EXPECT_EQ(ListFontHeight(*frame), expected);
        EXPECT_EQ(TermFontHeight(*frame), expected);
        // The grid draws with it.
        EXPECT_EQ(ToQFont(frame->GetListView()->GetGrid().GetFont()).pixelSize(), std::abs(expected));
    }
    // The other list kept its columns.
    EXPECT_EQ(frames[1]->GetListWindow()->GetView()->model()->columnCount(), 3);
}

TEST_F(ConfigureFromWindowTest, ALayoutChangeReshapesThisListAndIsStored) {
    Configure(*frames[0], [](DBRecordListLayoutDlg& page) {
        // One column goes and one comes, so the count stays at 3 and cannot show the change by
        // itself. The heading of the last column does, turning from Date to Keywords.
        page.ShowBox(3).setChecked(false);  // Date off
        page.ShowBox(4).setChecked(true);   // Keywords on
    });
    CGridListWindow& window = *frames[0]->GetListWindow();
    QAbstractItemModel& model = *window.GetView()->model();
    ASSERT_EQ(model.columnCount(), 3);
    EXPECT_EQ(model.headerData(2, Qt::Horizontal).toString(), QStringLiteral("Keywords"));
    int sum = 0;
    // The new set of columns has to fill the list's width again, give or take the two pixels
    // allowed for rounding.
    for (int c = 0; c < 3; ++c) sum += window.GetColumnWidth(c);
    EXPECT_LE(std::abs(sum - window.GetClientWidth()), 2);
    DBColumnLayout stored;
    // Asked from the document, not the window, so this shows that the layout was stored as well as
    // displayed.
    ASSERT_TRUE(frames[0]->GetDBDocument()->GetRecordListLayout(stored));
    EXPECT_EQ(stored.Column(3).shown, 0);
    EXPECT_NE(stored.Column(4).shown, 0);
    // The other database keeps its own columns.
    EXPECT_EQ(frames[1]->GetListWindow()->GetView()->model()->headerData(2, Qt::Horizontal).toString(),
              QStringLiteral("Date"));
}

}  // namespace

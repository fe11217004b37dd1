// Configure Sorts and Configure Duplicates as a user meets them: from the
// Database menu and the duplicates window's toolbar, the sheets shown over
// the database, what OK changes.

#include "records/ui/database_sheets.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QMenu>
#include <QComboBox>
#include <QDir>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>

#include "base/option_settings.h"
#include "records/db_document.h"
#include "framework/ui/frame_toolbar.h"
#include "records/ui/custom_sort_pages.h"
#include "records/ui/search_frame.h"
#include "storage/db/duplicate_index.h"
#include "storage/db/index_check.h"
#include "storage/db/sort_cursor.h"
#include "storage/ui/duplicates_page.h"
#include "storage/ui/stop_list_page.h"
#include "tests/records/ui/record_window_fixture.h"
#include "tests/support/ui/dialog_fit.h"

namespace {

using rectest::RecordWindowTest;
using rectest::SaveShot;

// The tests stand in for the user through InstallDatabaseSheets: the callback gets the sheet,
// works its controls and returns IDOK or IDCANCEL as the answer. Message boxes are answered the
// same way through TEST_exec, so no modal loop waits for input.
class DatabaseSheetsTest : public RecordWindowTest {
protected:
    void SetUp() override {
        RecordWindowTest::SetUp();
        // A skip inside the base SetUp returns only from that function, so it has to be tested
        // here before the application is used.
        if (IsSkipped()) return;
        frame = StartWithDatabase("sheets.bdt", 40, path);
        ASSERT_NE(frame, nullptr);
        doc = frame->GetDBDocument();
        Settle();
    }
    void TearDown() override {
        // Called without a callback this puts the default back. The tests' callbacks capture
        // locals by reference and must not stay installed once the test body has returned.
        InstallDatabaseSheets();
        RecordWindowTest::TearDown();
    }
    // The Database menu's item of id, updated as when the menu opens.
    QAction* Item(UINT id) {
        QAction* action = rectest::FindMenuItem(Frame().FindMenuBarMenu(QStringLiteral("&Database")), id);
        // Refreshes the enabled state first; otherwise isEnabled() would tell how things stood at
        // some earlier update.
        if (action != nullptr) Frame().Router().UpdateCommand(id);
        return action;
    }
    DBDatabase& Db() { return doc->GetDatabase(); }

    CString path;
    DBQuickSearchFrame* frame = nullptr;
    DBDocument* doc = nullptr;
};

TEST_F(DatabaseSheetsTest, ConfigureSortsFromTheMenuRebuildsTheCustomSort) {
    // The slot has to be built beforehand, because the question on OK is about sorts that already
    // exist.
    ASSERT_TRUE(doc->BuildSort(kCustomSortSlot));
    int shown = 0;
    InstallDatabaseSheets([&](CPropertySheet& sheet) {
        ++shown;
        EXPECT_EQ(sheet.windowTitle(), "Configure Sorts");
        EXPECT_FALSE(sheet.ApplyButton().isVisible());
        EXPECT_EQ(sheet.GetPageCount(), 3);
        QTabWidget& tabs = sheet.GetTabControl();
        EXPECT_EQ(tabs.tabText(0), "Custom Sort Order");
        EXPECT_EQ(tabs.tabText(1), "Custom Sort Options");
        EXPECT_EQ(tabs.tabText(2), "Stop Lists");
        auto* keys = dynamic_cast<CCustomSortPage*>(sheet.GetPage(0));
        auto* stops = dynamic_cast<CStopListPage*>(sheet.GetPage(2));
        // The ASSERT macros return void and cannot be used in a callback that returns int. A page
        // of the wrong type therefore cancels the sheet, and the checks after the command fail
        // instead of a null pointer being used.
        if (keys == nullptr || stops == nullptr) return int(IDCANCEL);
        // The default custom sort: Author, ascending.
        EXPECT_EQ(keys->KeyCombo(0).currentText(), "Author");
        EXPECT_EQ(keys->KeyCombo(1).currentText(), "None");
        SaveShot(sheet, "configure_sorts.png");
        // Each page shows its items and labels whole.
        for (int page = 0; page < 3; ++page) {
            sheet.SetActivePage(page);
            // Lets the page just activated be laid out and painted, since the check below looks at
            // the real sizes of its controls.
            QCoreApplication::processEvents();
            bxtest::ExpectNothingClipped(sheet, "Configure Sorts");
        }
        sheet.SetActivePage(0);
        keys->KeyCombo(0).setCurrentIndex(2);  // Title
        keys->DescendingButton(0).setChecked(true);
        // The stop lists of a writable database can be edited.
        sheet.SetActivePage(2);
        EXPECT_TRUE(stops->AddButton().isEnabled());
        sheet.accept();
        return sheet.result();
    });
    // OK to 5200.
    app->Services().MessageBox().TEST_exec = [this](QMessageBox& box) -> QAbstractButton* {
        // Recording the texts lets the test check that exactly one question came up; the button
        // returned is the answer to it.
        messages.push_back(box.text());
        return box.button(QMessageBox::Ok);
    };
    QAction* configure = Item(cmd::ID_DB_CONFIGURE_SORTS);
    ASSERT_NE(configure, nullptr);
    ASSERT_TRUE(configure->isEnabled());
    configure->trigger();
    Settle();
    EXPECT_EQ(shown, 1);
    // 5200 asked (slot 7 was built), slot 7 built again by the title.
    EXPECT_EQ(messages, std::vector<QString>{QStringLiteral(
                            "OK to update the database to reflect changes in the available sorts?")});
    DBSortIndex& custom = Db().GetSortIndex(kCustomSortSlot);
    ASSERT_EQ(custom.GetKeyCount(), 1);
    // Item 2 of the first combo is field 254, and the 0 is the descending direction chosen with
    // the radio.
    EXPECT_EQ(custom.GetKey(0), (DBSortKeySpec{254, 0}));
    EXPECT_TRUE(custom.IsBuilt());
    EXPECT_TRUE(VerifyIndexes(Db()).empty());
}

TEST_F(DatabaseSheetsTest, AListOnTheCustomSortShowsTheNewOrder) {
    ASSERT_TRUE(doc->BuildSort(kCustomSortSlot));
    CRecordGridListBox& grid = frame->GetListView()->GetGrid();
    // The grid is on the custom sort before the sheet opens. Nothing below calls Resort() again,
    // so the new order can only come from the command itself.
    grid.SetSort(kCustomSortSlot, TRUE);
    grid.Resort();
    // Captures the grid by reference, so each call reads the rows as they stand at that moment.
    auto rows = [&grid] {
        std::vector<LONG> ids;
        for (long r = 0; r < grid.GetListCount(); ++r) ids.push_back(grid.GetRow(r).recordId);
        return ids;
    };
    const std::vector<LONG> before = rows();
    InstallDatabaseSheets([&](CPropertySheet& sheet) {
        auto* keys = dynamic_cast<CCustomSortPage*>(sheet.GetPage(0));
        if (keys == nullptr) return int(IDCANCEL);
        keys->KeyCombo(0).setCurrentIndex(2);  // Title
        keys->DescendingButton(0).setChecked(true);
        sheet.accept();
        return sheet.result();
    });
    app->Services().MessageBox().TEST_exec = [](QMessageBox& box) -> QAbstractButton* {
        return box.button(QMessageBox::Ok);
    };
    EXPECT_TRUE(Frame().Router().OnCommand(cmd::ID_DB_CONFIGURE_SORTS));
    Settle();
    // The rows as slot 7 now orders them.
    std::vector<LONG> expected;
    // The expected order is read from the rebuilt index and not worked out from the titles. The
    // cursor is limited to the records the grid lists, and a negative id ends the walk.
    DBSortCursor cursor(&Db().GetSortIndex(kCustomSortSlot));
    for (LONG id = cursor.SeekRow(0, grid.GetListedSet(), true); id >= 0;
         id = cursor.MoveNext(grid.GetListedSet(), true))
        expected.push_back(id);
    ASSERT_EQ(expected.size(), before.size());
    // If both orders were equal, a grid that never refreshed would pass the last check as well, so
    // the test stops here in that case.
    ASSERT_NE(expected, before);
    EXPECT_EQ(grid.GetSortSlot(), kCustomSortSlot);
    EXPECT_EQ(rows(), expected);
}

TEST_F(DatabaseSheetsTest, ConfigureSortsOfAReadOnlyDatabaseLocksTheStopLists) {
    const CString other = dir.File("locked.bdt");
    rectest::MakeDatabase(other, 3, 5);
    DBQuickSearchFrame* ro = OpenWindow(other, kOpenReadOnly);
    ASSERT_NE(ro, nullptr);
    // The command acts on the active window's database. Without this step the sheet could open
    // over the writable sheets.bdt.
    Frame().MdiArea().setActiveSubWindow(ro);
    Settle();
    // Starts as false so that a sheet that never comes up fails the test too.
    bool locked = false;
    InstallDatabaseSheets([&](CPropertySheet& sheet) {
        sheet.SetActivePage(2);
        auto* stops = dynamic_cast<CStopListPage*>(sheet.GetPage(2));
        locked = stops != nullptr && !stops->AddButton().isEnabled() && !stops->DeleteButton().isEnabled();
        sheet.reject();
        return sheet.result();
    });
    EXPECT_TRUE(Frame().Router().OnCommand(cmd::ID_DB_CONFIGURE_SORTS));
    Settle();
    EXPECT_TRUE(locked);
}

TEST_F(DatabaseSheetsTest, ConfigureDuplicatesFromTheMenuAndTheDuplicatesToolbar) {
    int shown = 0;
    // One callback serves both openings, and shown tells them apart: the menu makes it 1, the
    // toolbar button 2.
    InstallDatabaseSheets([&](CPropertySheet& sheet) {
        ++shown;
        EXPECT_EQ(sheet.windowTitle(), "Configure Duplicates");
        EXPECT_FALSE(sheet.ApplyButton().isVisible());
        auto* page = dynamic_cast<CDuplicatesPage*>(sheet.GetPage(0));
        if (page == nullptr) return int(IDCANCEL);
        EXPECT_TRUE(page->DiscardBox().isChecked());
        // The setting as the first OK left it.
        EXPECT_EQ(page->WarnBox().isChecked(), shown == 2);
        // Clearing every row first makes the result exactly {254}, whatever fields were ticked
        // when the sheet opened.
        for (int i = 0; i < page->FieldList().count(); ++i) page->FieldList().item(i)->setCheckState(Qt::Unchecked);
        page->FieldList().item(1)->setCheckState(Qt::Checked);  // Title
        page->WarnBox().setChecked(true);
        if (shown == 1) SaveShot(sheet, "configure_duplicates.png");
        sheet.accept();
        return sheet.result();
    });
    QAction* configure = Item(cmd::ID_DB_CONFIGURE_DUPLICATES);
    ASSERT_NE(configure, nullptr);
    ASSERT_TRUE(configure->isEnabled());
    configure->trigger();
    Settle();
    EXPECT_EQ(shown, 1);
    // OK writes to two places: the criteria go into the database, the warning into a global
    // option.
    EXPECT_EQ(Db().GetDupeCriteria(), DBDupeCriteria({254}));
    EXPECT_EQ(g_WarnDuplicates.Get(), 1);
    EXPECT_TRUE(VerifyIndexes(Db()).empty());

    // The duplicates window's Configure button reaches the same sheet.
    EXPECT_TRUE(Frame().Router().OnCommand(cmd::ID_DB_SEARCH_DUPLICATES));
    Settle();
    DBDupeFrame* dupes = nullptr;
    // Other windows can be open in the MDI area, so both the type and the document must match for
    // this to be the duplicates window of the database under test.
    for (QMdiSubWindow* sub : Frame().MdiArea().subWindowList())
        if (auto* f = dynamic_cast<DBDupeFrame*>(sub); f != nullptr && f->GetDBDocument() == doc) dupes = f;
    ASSERT_NE(dupes, nullptr);
    // Brings the buttons' enabled states up to date before one is used; click() on a disabled
    // button does nothing.
    dupes->UpdateFrameCommandUI();
    ASSERT_NE(dupes->GetToolBar(), nullptr);
    auto* button = qobject_cast<QToolButton*>(dupes->GetToolBar()->ControlOf(kCmdConfigureDuplicates));
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->isEnabled());
    button->click();
    Settle();
    // On this second run the callback also found the warning box ticked, so the setting written by
    // the first OK was read back.
    EXPECT_EQ(shown, 2);
}

}  // namespace

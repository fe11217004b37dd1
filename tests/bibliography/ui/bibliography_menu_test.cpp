// Configure Bibliography, Configure Copy Special and Configure Subject
// Bibliography as a user meets them: the Database menu's items of the
// database window (the subject sheet's command from the main toolbar), the
// sheet shown over it, OK storing the settings in the database and Cancel
// storing nothing.

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>

#include "bibliography/bibliography_settings.h"
#include "bibliography/ui/bibliography_setup_pages.h"
#include "bibliography/ui/bibliography_sheets.h"
#include "framework/file_locations.h"
#include "framework/file_locations_recent.h"
#include "records/db_document.h"
#include "resources/commands.h"
#include "tests/records/ui/record_window_fixture.h"

namespace {

using rectest::RecordWindowTest;

// Opens a database of ten records in its window and plays the user through callbacks that receive
// the property sheet when it is shown. Stored settings are read back from the database and not
// from the sheet, so a check passes only if OK really stored them.
class BibliographyMenuTest : public RecordWindowTest {
protected:
    void SetUp() override {
        RecordWindowTest::SetUp();
        // The base may have skipped the test, which returns only from its own SetUp, so this one
        // has to stop by itself.
        if (IsSkipped()) return;
        frame = StartWithDatabase("menu.bdt", 10, path);
        ASSERT_NE(frame, nullptr);
        doc = frame->GetDBDocument();
        // A standard style among the recent ones.
        GetRecentStyles().RemoveAll();
        // Settings stored for the first time take their style from this list, which the tests
        // recognise by ANSI.bos in the stored path.
        GetRecentStyles().Add(apptest::BuildFolder().toStdString() + "/bin/Styles/ANSI.bos");
        Settle();
    }
    void TearDown() override {
        // The callbacks capture locals of the test by reference, so none may remain installed
        // after the test body has returned.
        SetConfigureBibliographyPrompt({});
        SetConfigureSubjectBibliographyPrompt({});
        RecordWindowTest::TearDown();
    }
    QAction* Item(UINT id) {
        QAction* action = rectest::FindMenuItem(Frame().FindMenuBarMenu(QStringLiteral("&Database")), id);
        // Updating the command brings the item up to date before a test reads its state. A missing
        // item comes back as null.
        if (action != nullptr) Frame().Router().UpdateCommand(id);
        return action;
    }

    CString path;
    DBQuickSearchFrame* frame = nullptr;
    DBDocument* doc = nullptr;
};

TEST_F(BibliographyMenuTest, TheDatabaseMenuConfiguresTheBibliographyAndCopySpecial) {
    QAction* bibliography = Item(cmd::ID_DB_CONFIGURE_BIBLIOGRAPHY);
    QAction* copySpecial = Item(cmd::ID_DB_CONFIGURE_COPY_SPECIAL);
    ASSERT_NE(bibliography, nullptr);
    ASSERT_NE(copySpecial, nullptr);
    EXPECT_TRUE(bibliography->isEnabled());
    EXPECT_TRUE(copySpecial->isEnabled());
    EXPECT_EQ(copySpecial->text(), QStringLiteral("&Configure Copy Special"));

    QString title;
    // One callback serves both commands and overwrites title, so the title is checked after each
    // command.
    InstallBibliographySheets([&](CPropertySheet& sheet) {
        title = sheet.windowTitle();
        sheet.SetActivePage(2);
        sheet.GetPage(2)->SetControlText(CBibliographySetup_PageSetup::IDC_SIZE, "12");
        sheet.accept();
        return sheet.result();
    });
    EXPECT_TRUE(Frame().Router().OnCommand(cmd::ID_DB_CONFIGURE_BIBLIOGRAPHY));
    Settle();
    EXPECT_EQ(title, QStringLiteral("Configure Bibliography"));
    CBibliographySettings stored;
    ASSERT_TRUE(doc->GetDatabase().LoadObject(stored, kBibliographySettingsId));
    EXPECT_EQ(stored.m_nFontSize, 12);
    EXPECT_NE(stored.m_strStylePath.find("ANSI.bos"), CString::npos);

    EXPECT_TRUE(Frame().Router().OnCommand(cmd::ID_DB_CONFIGURE_COPY_SPECIAL));
    Settle();
    EXPECT_EQ(title, QStringLiteral("Configure Copy Special"));
    CCitationSettings copy;
    // Copy Special has its own object and type, so the 12 found here was typed into the second
    // sheet, not left by the first.
    ASSERT_TRUE(doc->GetDatabase().LoadObject(copy, kCopySpecialSettingsId));
    EXPECT_EQ(copy.m_nFontSize, 12);
}

TEST_F(BibliographyMenuTest, ConfigureSubjectBibliographyEditsObject2001WithFourPages) {
    QString title;
    QStringList tabs;
    // Captured by reference, so changing it steers the next sheet: first OK with 14 and counts on,
    // then Cancel with 9 and counts off.
    bool accept = true;
    InstallBibliographySheets([&](CPropertySheet& sheet) {
        title = sheet.windowTitle();
        tabs.clear();
        for (int i = 0; i < sheet.GetPageCount(); ++i) tabs << sheet.GetTabControl().tabText(i);
        EXPECT_FALSE(sheet.ApplyButton().isVisible());
        sheet.SetActivePage(2);
        sheet.GetPage(2)->SetControlText(CBibliographySetup_PageSetup::IDC_SIZE, accept ? "14" : "9");
        sheet.SetActivePage(3);
        auto* counts = sheet.GetPage(3)->GetDlgItemAs<QCheckBox>(CBibliographySetup_Subject::IDC_COUNTS);
        // A fatal check cannot be used in a lambda that returns a value, hence the test for null
        // as well.
        EXPECT_NE(counts, nullptr);
        if (counts != nullptr) counts->setChecked(accept);
        if (accept)
            sheet.accept();
        else
            sheet.reject();
        return sheet.result();
    });
    EXPECT_TRUE(Frame().Router().OnCommand(cmd::ID_DB_CONFIGURE_SUBJECT_BIBLIOGRAPHY));
    Settle();
    EXPECT_EQ(title, QStringLiteral("Configure Subject Bibliography"));
    EXPECT_EQ(tabs, (QStringList{QStringLiteral("Reference List"), QStringLiteral("Fields"),
                                 QStringLiteral("Page Layout"), QStringLiteral("Subject Bibliography")}));
    CSubjectBibliographySettings stored;
    ASSERT_TRUE(doc->GetDatabase().LoadObject(stored, kSubjectBibliographySettingsId));
    EXPECT_EQ(stored.m_nFontSize, 14);
    EXPECT_EQ(stored.m_subject.m_bTermCounts, 1);
    EXPECT_NE(stored.m_strStylePath.find("ANSI.bos"), CString::npos);
    // The plain bibliography's object is not the one edited.
    CBibliographySettings plain;
    // The plain object may not have been stored yet, and then there is nothing to compare.
    if (doc->GetDatabase().LoadObject(plain, kBibliographySettingsId)) {
        EXPECT_NE(plain.m_nFontSize, 14);
    }

    accept = false;
    EXPECT_TRUE(Frame().Router().OnCommand(cmd::ID_DB_CONFIGURE_SUBJECT_BIBLIOGRAPHY));
    Settle();
    CSubjectBibliographySettings again;
    ASSERT_TRUE(doc->GetDatabase().LoadObject(again, kSubjectBibliographySettingsId));
    // The 9 typed before Cancel must not have arrived. A fresh object is loaded, so the values
    // come from the database.
    EXPECT_EQ(again.m_nFontSize, 14);
    EXPECT_EQ(again.m_subject.m_bTermCounts, 1);
}

}  // namespace

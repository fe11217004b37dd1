// Configure Bibliography and Configure Copy Special as a user meets them:
// the Database menu's items of the database window, the sheet shown over
// it, OK storing the settings in the database.

#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>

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

class BibliographyMenuTest : public RecordWindowTest {
protected:
    void SetUp() override {
        RecordWindowTest::SetUp();
        if (IsSkipped()) return;
        frame = StartWithDatabase("menu.bdt", 10, path);
        ASSERT_NE(frame, nullptr);
        doc = frame->GetDBDocument();
        // A standard style among the recent ones.
        GetRecentStyles().RemoveAll();
        GetRecentStyles().Add(apptest::BuildFolder().toStdString() + "/bin/Styles/ANSI.bos");
        Settle();
    }
    void TearDown() override {
        SetConfigureBibliographyPrompt({});
        RecordWindowTest::TearDown();
    }
    QAction* Item(UINT id) {
        QAction* action = rectest::FindMenuItem(Frame().FindMenuBarMenu(QStringLiteral("&Database")), id);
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
    ASSERT_TRUE(doc->GetDatabase().LoadObject(copy, kCopySpecialSettingsId));
    EXPECT_EQ(copy.m_nFontSize, 12);
}

}  // namespace

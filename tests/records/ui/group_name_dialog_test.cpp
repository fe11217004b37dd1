// The group-name dialog on the offscreen platform; the modal loop is
// replaced by the install hook.

#include "records/ui/group_name_dialog.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>

#include "records/group_names.h"
#include "tests/records/records_fixture.h"

namespace rectest {
namespace {

// Tests naming a new group and renaming one, both of which use the same window. A callback given
// to InstallGroupNameDialog types names, clicks OK or cancels, and returns the result; DoModal on
// CGroupNameDlg or CGroupRenameDlg then reports it and GetName gives the accepted name. Some names
// turn OK off while typing, whereas a used name is refused only on the click.
class GroupNameDialogTest : public RecordsTest {
protected:
    void TearDown() override {
        // The prompts are set through static functions and would outlive the fixture, so both are
        // emptied before the base class tears down.
        CGroupNameDlg::SetPrompt({});
        CGroupRenameDlg::SetPrompt({});
        RecordsTest::TearDown();
    }
};

TEST_F(GroupNameDialogTest, OkFollowsTheTextAndAUsedNameKeepsTheDialogOpen) {
    DBDocument* doc = Open("dialog.bdt");
    ASSERT_NE(doc, nullptr);
    DBDatabase& db = doc->GetDatabase();
    db.AddGroup("Used");

    bool ran = false;
    InstallGroupNameDialog([&](CGroupNameDialog& dialog) {
        ran = true;
        EXPECT_EQ(dialog.windowTitle(), "New Group");
        // Only "Used" exists, so MakeUniqueGroupName can offer the plain "New Group".
        EXPECT_EQ(dialog.NameEdit().text(), "New Group");
        EXPECT_EQ(dialog.NameEdit().maxLength(), 63);
        EXPECT_TRUE(dialog.OkButton().isEnabled());

        // A name of nothing but spaces counts as no name.
        dialog.NameEdit().setText("   ");
        EXPECT_FALSE(dialog.OkButton().isEnabled());

        // This differs from the existing "Used" only in case and is still refused, with one
        // message.
        dialog.NameEdit().setText("used");
        dialog.OkButton().click();
        EXPECT_EQ(dialog.result(), QDialog::Rejected);  // still open
        EXPECT_EQ(ui.messages.Messages().size(), 1u);

        // The accented letter has to come back as the single byte E9.
        dialog.NameEdit().setText("Caf\u00e9 reading");
        dialog.OkButton().click();
        return dialog.result();
    });
    CGroupNameDlg dlg(db, MakeUniqueGroupName(db));
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_TRUE(ran);
    // Program text is Windows-1252.
    EXPECT_EQ(dlg.GetName(), "Caf\xE9 reading");
}

TEST_F(GroupNameDialogTest, CancelGivesCancel) {
    DBDocument* doc = Open("dialog.bdt");
    ASSERT_NE(doc, nullptr);
    InstallGroupNameDialog([](CGroupNameDialog& dialog) {
        dialog.reject();
        return dialog.result();
    });
    CGroupNameDlg dlg(doc->GetDatabase(), "New Group");
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
}

// Rename uses the same window: it starts with the old name, OK waits for
// more than a change of letter case, and a used name keeps it open (4102).
TEST_F(GroupNameDialogTest, RenameStartsWithTheOldNameAndRefusesAUsedOne) {
    DBDocument* doc = Open("dialog.bdt");
    ASSERT_NE(doc, nullptr);
    DBDatabase& db = doc->GetDatabase();
    // "Used" is the name to collide with, "Reading" the group being renamed.
    db.AddGroup("Used");
    db.AddGroup("Reading");

    bool ran = false;
    InstallGroupNameDialog([&](CGroupNameDialog& dialog) {
        ran = true;
        EXPECT_EQ(dialog.NameEdit().text(), "Reading");
        EXPECT_FALSE(dialog.OkButton().isEnabled());
        dialog.NameEdit().setText("READING");
        EXPECT_FALSE(dialog.OkButton().isEnabled());

        dialog.NameEdit().setText("used");
        // A used name does not turn OK off; the clash is found on the click, which shows one
        // message and leaves the window open.
        EXPECT_TRUE(dialog.OkButton().isEnabled());
        dialog.OkButton().click();
        EXPECT_EQ(dialog.result(), QDialog::Rejected);  // still open
        EXPECT_EQ(ui.messages.Messages().size(), 1u);

        dialog.NameEdit().setText("Read later");
        dialog.OkButton().click();
        return dialog.result();
    });
    CGroupRenameDlg dlg(db, "Reading");
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_TRUE(ran);
    EXPECT_EQ(dlg.GetName(), "Read later");
}

}  // namespace
}  // namespace rectest

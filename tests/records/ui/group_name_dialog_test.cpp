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

class GroupNameDialogTest : public RecordsTest {
protected:
    void TearDown() override {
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
        EXPECT_EQ(dialog.NameEdit().text(), "New Group");
        EXPECT_EQ(dialog.NameEdit().maxLength(), 63);
        EXPECT_TRUE(dialog.OkButton().isEnabled());

        dialog.NameEdit().setText("   ");
        EXPECT_FALSE(dialog.OkButton().isEnabled());

        dialog.NameEdit().setText("used");
        dialog.OkButton().click();
        EXPECT_EQ(dialog.result(), QDialog::Rejected);  // still open
        EXPECT_EQ(ui.messages.Messages().size(), 1u);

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

TEST_F(GroupNameDialogTest, RenameStartsDisabledAndRefusesCaseOnlyLongAndUsedNames) {
    DBDocument* doc = Open("dialog.bdt");
    ASSERT_NE(doc, nullptr);
    DBDatabase& db = doc->GetDatabase();
    db.AddGroup("Used");
    DBRecordSet* group = db.AddGroup("Reading");

    bool ran = false;
    InstallGroupNameDialog([&](CGroupNameDialog& dialog) {
        ran = true;
        EXPECT_EQ(dialog.windowTitle(), "New Group");
        EXPECT_EQ(dialog.NameEdit().text(), "Reading");
        EXPECT_FALSE(dialog.OkButton().isEnabled());
        // Another case only: still the same name.
        dialog.NameEdit().setText("READING");
        EXPECT_FALSE(dialog.OkButton().isEnabled());
        dialog.NameEdit().setText("  ");
        EXPECT_FALSE(dialog.OkButton().isEnabled());
        // A 64th character cannot be typed.
        dialog.NameEdit().setText(QString(70, 'r'));
        EXPECT_EQ(dialog.NameEdit().text().size(), 63);
        EXPECT_TRUE(dialog.OkButton().isEnabled());
        // A used name: 4102, the dialog stays open.
        dialog.NameEdit().setText("used");
        dialog.OkButton().click();
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
        EXPECT_EQ(ui.messages.Single().text,
                  "Cannot rename Reading: A group with the name you specified already exisits. Specify a different "
                  "group name.");
        dialog.NameEdit().setText("Reading list");
        dialog.OkButton().click();
        return dialog.result();
    });
    CGroupRenameDlg dlg(db, "Reading");
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_TRUE(ran);
    EXPECT_EQ(dlg.GetName(), "Reading list");
    EXPECT_EQ(group->GetName().GetText(), "Reading");  // the dialog only asks
}

}  // namespace
}  // namespace rectest

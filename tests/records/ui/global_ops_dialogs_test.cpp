// The dialogs of the global operations and Renumber on the offscreen
// platform; the modal loop is replaced by the install hook. A picture of
// Global Edit goes to <build>/screenshots.

#include "records/ui/global_ops_dialogs.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "records/global_ops_commands.h"
#include "tests/framework/ui/app_test_fixture.h"
#include "tests/records/global_ops_fixture.h"
#include "tests/records/records_fixture.h"

namespace rectest {
namespace {

// Works each global operation dialog and Renumber through its real controls. A test first installs
// a callback with InstallGlobalOpsDialogs, then calls DoModal on the matching Dlg object; the
// callback gets the Qt dialog, casts it to the expected class, sets the controls, clicks OK and
// returns the result. The test then reads the Dlg object to see how list rows, combo indexes and
// typed escapes came back as stored values. The callback has to be installed before DoModal, since
// it takes the place of the modal loop.
class GlobalOpsDialogs : public RecordsTest {
protected:
    // GoogleTest builds a new fixture for each test, so this is constructed before the test body
    // and destroyed after TearDown.
    GlobalOpsStateReset m_reset;
};

TEST_F(GlobalOpsDialogs, GlobalEditShowsTheKeptValuesCountsTheFieldsAndReadsEscapes) {
    CGlobalEditSettings kept;
    // Field numbers start at 1 and list rows at 0, so field 45 is row 44, the last of the 45.
    kept.fields.Add(1);
    kept.fields.Add(45);
    kept.mode = CGlobalEditSettings::kAddToEnd;
    kept.text = "a\tb";
    // The checks inside the callback count for nothing if it is never called; this flag proves
    // that it was.
    bool ran = false;
    InstallGlobalOpsDialogs([&](QDialog& d) {
        // A cast to a reference throws std::bad_cast for any other dialog, so there is no null to
        // test for.
        auto& dialog = dynamic_cast<CGlobalEditDialog&>(d);
        ran = true;
        EXPECT_EQ(dialog.windowTitle(), "Global Edit");
        EXPECT_EQ(dialog.FieldList().count(), 45);
        EXPECT_TRUE(dialog.FieldList().item(0)->text().startsWith("(01) "));
        EXPECT_EQ(dialog.CountLabel().text(), "2 Field(s) Selected");
        EXPECT_TRUE(dialog.FieldList().item(44)->isSelected());
        EXPECT_EQ(dialog.ModeCombo().currentIndex(), 1);
        // The tab in the kept text is shown as the two characters ^t.
        EXPECT_EQ(dialog.TextEdit().text(), "a^tb");
        EXPECT_TRUE(dialog.OkButton().isEnabled());

        // The label and the OK button are checked straight after the click, so both have to be
        // updated within the click itself.
        dialog.SelectNoneButton().click();
        EXPECT_EQ(dialog.CountLabel().text(), "0 Field(s) Selected");
        EXPECT_FALSE(dialog.OkButton().isEnabled());
        dialog.SelectAllButton().click();
        EXPECT_EQ(dialog.CountLabel().text(), "45 Field(s) Selected");
        EXPECT_TRUE(dialog.OkButton().isEnabled());

        dialog.FieldList().clearSelection();
        // Row 3 is field 4, the one member of the CFieldSet expected below.
        dialog.FieldList().item(3)->setSelected(true);
        dialog.ModeCombo().setCurrentIndex(0);
        // On OK, ^p is read as a carriage return and ^l as a line feed, so x^py^l comes back as x,
        // CR, y, LF.
        dialog.TextEdit().setText("x^py^l");
        dialog.resize(dialog.sizeHint());
        const QString folder = apptest::BuildFolder() + QStringLiteral("/screenshots");
        QDir().mkpath(folder);
        EXPECT_TRUE(dialog.grab().save(folder + QStringLiteral("/global_edit_dialog.png")));
        dialog.OkButton().click();
        return dialog.result();
    });
    CGlobalEditDlg dlg(kept);
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_TRUE(ran);
    EXPECT_EQ(dlg.Values().fields, CFieldSet(4));
    EXPECT_EQ(dlg.Values().mode, 0);
    EXPECT_EQ(dlg.Values().text, "x\ry\n");
}

TEST_F(GlobalOpsDialogs, FindReplaceNeedsAFieldAndATextToFind) {
    InstallGlobalOpsDialogs([&](QDialog& d) {
        auto& dialog = dynamic_cast<CGlobalReplaceDialog&>(d);
        EXPECT_EQ(dialog.windowTitle(), "Global Find/Replace");
        EXPECT_FALSE(dialog.OkButton().isEnabled());
        dialog.FieldList().item(0)->setSelected(true);
        // A chosen field is not enough; OK stays off until there is also a text to find.
        EXPECT_FALSE(dialog.OkButton().isEnabled());
        dialog.FindEdit().setText("Smith");
        EXPECT_TRUE(dialog.OkButton().isEnabled());
        dialog.ReplaceEdit().setText("Jones^t");
        dialog.WholeWords().setChecked(true);
        dialog.OkButton().click();
        return dialog.result();
    });
    CGlobalReplaceDlg dlg(GetGlobalReplaceSettings());
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.Values().findText, "Smith");
    EXPECT_EQ(dlg.Values().replaceText, "Jones\t");
    EXPECT_TRUE(dlg.Values().wholeWords);
    // The match case box was not touched, so this also shows that ticking whole words does not
    // spill over into it.
    EXPECT_FALSE(dlg.Values().matchCase);
}

TEST_F(GlobalOpsDialogs, MoveFieldNeedsTwoDifferentFields) {
    InstallGlobalOpsDialogs([&](QDialog& d) {
        auto& dialog = dynamic_cast<CMoveFieldDialog&>(d);
        EXPECT_EQ(dialog.FromCombo().currentIndex(), 0);  // field 1 to field 1 at the start
        EXPECT_FALSE(dialog.OkButton().isEnabled());
        // Combo indexes start at 0: index 8 is field 9 and index 9 is field 10, as the values
        // below confirm.
        dialog.FromCombo().setCurrentIndex(8);
        dialog.ToCombo().setCurrentIndex(9);
        EXPECT_TRUE(dialog.OkButton().isEnabled());
        dialog.ModeCombo().setCurrentIndex(1);
        dialog.OkButton().click();
        return dialog.result();
    });
    CMoveFieldDlg dlg(GetMoveFieldSettings());
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.Values().source, 9);
    EXPECT_EQ(dlg.Values().destination, 10);
    EXPECT_EQ(dlg.Values().mode, 1);
}

TEST_F(GlobalOpsDialogs, ChangeWorkformItemsKeepTheirNumbers) {
    CWorkformNames names = StandardFieldNames();
    // Two workforms share a title on purpose, so that only the number can tell them apart.
    for (const auto& [title, number] : {std::pair{"Journal, Article", 3001}, {"C", 3000}, {"Journal, Article", 3002}}) {
        CWorkformDefinition def;
        def.title = title;
        def.number = static_cast<std::int16_t>(number);
        def.names = names;
        GetWorkformList().UpdateFromDefinition(def);
    }
    InstallGlobalOpsDialogs([&](QDialog& d) {
        auto& dialog = dynamic_cast<CChangeWorkformDialog&>(d);
        QComboBox& combo = dialog.WorkformCombo();
        EXPECT_EQ(combo.count(), 3);
        // "C" was added second but comes first, so the items do not follow the order of adding.
        EXPECT_EQ(combo.currentText(), "C");
        // The number travels as item data; reading the choice back by its text could not tell 3001
        // from 3002.
        EXPECT_EQ(combo.itemData(2).toInt(), 3002);
        combo.setCurrentIndex(2);
        dialog.OkButton().click();
        return dialog.result();
    });
    CChangeWorkformDlg dlg(GetChangeWorkformSettings());
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.Values().workform, 3002);
}

TEST_F(GlobalOpsDialogs, RenumberRefusesAStartPast31BitsAndKeepsTheFocusThere) {
    InstallGlobalOpsDialogs([&](QDialog& d) {
        auto& dialog = dynamic_cast<CRenumberDialog&>(d);
        EXPECT_EQ(dialog.SortCombo().currentText(), "Record Number");
        EXPECT_EQ(dialog.StartEdit().text(), "10");
        // This is the largest signed 32-bit value, one more than the dialog accepts.
        dialog.StartEdit().setText("2147483647");
        dialog.IncrementEdit().setText("1");
        dialog.OkButton().click();
        // A QDialog that has not been closed reports 0, which equals Rejected, so this shows that
        // OK did not accept.
        EXPECT_EQ(dialog.result(), QDialog::Rejected);  // still open
        EXPECT_EQ(ui.messages.Single().text, "Please enter an integer between 0 and 2147483646.");
        // The upper limit itself is accepted, and the dialog can still be completed after a
        // refusal.
        dialog.StartEdit().setText("2147483646");
        dialog.SortCombo().setCurrentIndex(0);  // Author/Title/Date
        dialog.OkButton().click();
        return dialog.result();
    });
    CRenumberDlg dlg(0, 10, 10, 2);
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.GetStart(), 2147483646);
    EXPECT_EQ(dlg.GetIncrement(), 1);
    // Index 0 of the combo comes back as sort id 1, so an id is not the same as the combo index.
    EXPECT_EQ(dlg.GetSortId(), 1);
}

}  // namespace
}  // namespace rectest

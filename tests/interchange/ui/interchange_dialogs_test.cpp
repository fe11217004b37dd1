// The Choose Workform and Update Journal Title Fields dialogs as a user
// meets them (offscreen): their lists, what OK and Cancel give back to the
// import and the conversion, and a screenshot of each in the build folder.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QListWidget>

#include "interchange/ui/interchange_dialogs.h"
#include "platform/core/ui_services.h"

namespace {

// The dialog hooks below return int, where gtest's ASSERT macros can't be used, so the asserts
// live in this void function. A failed one leaves only this function; the hook that called it goes
// on.
void Screenshot(QWidget& w, const char* name) {
    w.show();
    // Handles the pending show and layout events, so that the picture is of a laid-out window.
    QCoreApplication::processEvents();
    const QString folder = QDir(QCoreApplication::applicationDirPath() + "/../screenshots").absolutePath();
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(w.grab().save(folder + "/" + name));
}

TEST(ChooseWorkformDialog, ListsTheTitlesSortedWithTheFirstChosenAndOkGivesTheChoice) {
    QtChooseWorkformPrompt prompt;
    bool shown = false;
    // The hook gets the filled dialog in place of a user, and the int it returns counts as the
    // dialog's result.
    prompt.TEST_exec = [&](CChooseWorkformDlg& dlg) {
        shown = true;
        EXPECT_EQ(dlg.windowTitle(), "Choose Workform");
        EXPECT_EQ(dlg.Label()->text(), "Map user-defined workform letter U to:");
        EXPECT_EQ(dlg.List()->count(), 3);
        // The order ignores case: by character codes the small b would come after J and R, and
        // "book, Whole" would be last.
        EXPECT_EQ(dlg.List()->itemText(0), "book, Whole");
        EXPECT_EQ(dlg.List()->itemText(2), "Report");
        EXPECT_EQ(dlg.List()->currentIndex(), 0);
        Screenshot(dlg, "choose_workform.png");
        // Row 2 is "Report", which was passed in first, so the choice must come from the sorted
        // list and not from the caller's order.
        dlg.List()->setCurrentIndex(2);
        return int(QDialog::Accepted);
    };
    CString chosen;
    EXPECT_TRUE(prompt.ChooseWorkform("Map user-defined workform letter U to:",
                                      {"Report", "Journal, Article", "book, Whole"}, chosen));
    EXPECT_TRUE(shown);
    EXPECT_EQ(chosen, "Report");
    prompt.TEST_exec = [](CChooseWorkformDlg&) { return int(QDialog::Rejected); };
    EXPECT_FALSE(prompt.ChooseWorkform("x", {"Report"}, chosen));
}

TEST(UpdateJournalFieldsDialog, ShowsTheTableWithItsCheckStatesAndOkWritesThemBack) {
    QtUpdateJournalFieldsPrompt prompt;
    std::vector<CJournalFieldsItem> items{{"Paper", 300, true}, {"Notes", 301, false}};
    prompt.TEST_exec = [](CUpdateJournalFieldsDlg& dlg) {
        EXPECT_EQ(dlg.windowTitle(), "Update Journal Title Fields");
        QListWidget* list = dlg.List();
        EXPECT_EQ(list->objectName(), "2351");
        EXPECT_EQ(list->count(), 2);
        EXPECT_EQ(list->item(0)->text(), "Paper");
        EXPECT_EQ(list->item(0)->checkState(), Qt::Checked);
        EXPECT_EQ(list->item(1)->checkState(), Qt::Unchecked);
        EXPECT_EQ(list->item(1)->data(Qt::UserRole).toInt(), 301);
        auto* text = dlg.findChild<QLabel*>("2352");
        // The null test and the use share one expression because EXPECT_TRUE doesn't stop the
        // hook, and && skips the text of a label that wasn't found.
        EXPECT_TRUE(text != nullptr && text->text().startsWith("Earlier versions of Bibrex used field 9"));
        Screenshot(dlg, "update_journal_title_fields.png");
        // Both states are flipped, so writing back only ticks or only cleared boxes would fail.
        list->item(0)->setCheckState(Qt::Unchecked);
        list->item(1)->setCheckState(Qt::Checked);
        return int(QDialog::Accepted);
    };
    EXPECT_EQ(prompt.Run(items), IDOK);
    EXPECT_FALSE(items[0].checked);
    EXPECT_TRUE(items[1].checked);
    // The first run left item 0 unchecked. It is ticked here and then cancelled, so a write before
    // the result is known would show up as true.
    prompt.TEST_exec = [](CUpdateJournalFieldsDlg& dlg) {
        dlg.List()->item(0)->setCheckState(Qt::Checked);
        return int(QDialog::Rejected);
    };
    EXPECT_EQ(prompt.Run(items), IDCANCEL);
    EXPECT_FALSE(items[0].checked) << "Cancel leaves the table";
}

}  // namespace

// The Qt file dialogs, the Rename dialog and the File Properties sheet on
// the offscreen platform; modal loops are replaced by the test hooks.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "framework/ui/file_document_dialogs.h"
#include "framework/ui/qt_file_prompt.h"
#include "platform/core/file.h"
#include "platform/ui/property_sheet.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/temp_dir.h"

namespace {

QString Q(const std::string& path) { return QString::fromStdString(path); }

// The ASSERT returns from this helper only, so after a failure the calling test goes on without
// its file. The file is left empty, and the QFile closes it on leaving the scope.
void Touch(const std::string& path) {
    QFile file(Q(path));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
}

// A filter string is a run of name|patterns pairs closed by a bar. The patterns come from the
// second half of a pair, and a pattern list already in the name's parentheses is replaced rather
// than added to.
TEST(QtFilePrompt, FiltersBecomeQtNameFiltersListingEachPatternOnce) {
    // "*.*" must turn into "*", because Qt takes the dot literally and would hide names that have
    // no extension.
    EXPECT_EQ(FilterToQtNameFilters("Databases (*.bdt)|*.bdt|All Files (*.*)|*.*||"),
              (QStringList{"Databases (*.bdt)", "All Files (*)"}));
    EXPECT_EQ(FilterToQtNameFilters("Output Styles (*.out;*.bnc)|*.out;*.bnc||"),
              (QStringList{"Output Styles (*.out *.bnc)"}));
    // A pattern repeated, also in another letter case, is listed once.
    EXPECT_EQ(FilterToQtNameFilters("Any Bibrex File|*.bdt;*.bjl;*.bjl;*.BDT|"),
              (QStringList{"Any Bibrex File (*.bdt *.bjl)"}));
    // Words in parentheses without a wildcard belong to the name.
    EXPECT_EQ(FilterToQtNameFilters("Microsoft Word (Rich Text Format)|*.rtf|Text Only|*.txt||"),
              (QStringList{"Microsoft Word (Rich Text Format) (*.rtf)", "Text Only (*.txt)"}));
    // No pairs give an empty list, not a list holding one empty filter.
    EXPECT_TRUE(FilterToQtNameFilters("").isEmpty());
}

TEST(QtFilePrompt, PrepareShowsTitleOkTextFilterAndReadOnlyBox) {
    bxtest::TempDir dir;
    CFileDialogRequest request;
    request.prompt.title = "Delete File";
    request.prompt.filter = "Databases (*.bdt)|*.bdt|Workforms (*.bwf)|*.bwf|All Files (*.*)|*.*||";
    // filterIndex counts from 1, so 2 picks the second pair, Workforms.
    request.prompt.filterIndex = 2;
    request.prompt.initialDir = dir.Path();
    request.prompt.allowMultiple = true;
    request.okText = "Delete";
    request.showReadOnly = true;
    request.readOnly = true;
    QFileDialog dialog;
    // The returned box is a child of the dialog, which deletes it, so the pointer must not be used
    // after the dialog is gone.
    QCheckBox* box = QtFilePrompt::Prepare(dialog, request);
    EXPECT_EQ(dialog.windowTitle(), "Delete File");
    EXPECT_EQ(dialog.labelText(QFileDialog::Accept), "Delete");
    EXPECT_EQ(dialog.selectedNameFilter(), "Workforms (*.bwf)");
    EXPECT_EQ(dialog.fileMode(), QFileDialog::ExistingFiles);
    EXPECT_EQ(QDir(dialog.directory()).absolutePath(), Q(dir.Path()));
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isChecked());
    EXPECT_EQ(box->parent(), &dialog);

    // readOnly stays true here, so the null result shows that showReadOnly alone decides whether a
    // box is made.
    request.showReadOnly = false;
    QFileDialog plain;
    EXPECT_EQ(QtFilePrompt::Prepare(plain, request), nullptr);
}

TEST(QtFilePrompt, PatternsMatchNamesInAnyCase) {
    bxtest::TempDir dir;
    // Three of the four names end in .bdt in some letter case and d.txt does not, hence the three
    // rows expected below. The names differ in more than case, so they stay separate files on any
    // file system.
    for (const char* name : {"A.BDT", "b.bdt", "c.Bdt", "d.txt"}) Touch(dir.File(name));
    CFileDialogRequest request;
    request.prompt.filter = "Databases (*.bdt)|*.bdt||";
    request.prompt.initialDir = dir.Path();
    QFileDialog dialog;
    QtFilePrompt::Prepare(dialog, request);
    dialog.show();
    auto* model = dialog.findChild<QFileSystemModel*>();
    ASSERT_NE(model, nullptr);
    const QModelIndex root = model->index(Q(dir.Path()));
    // QFileSystemModel reads the folder in the background, so the row count is polled while events
    // run; a plain comparison could still see an empty folder.
    QTRY_COMPARE(model->rowCount(root), 3);
    QStringList shown;
    for (int row = 0; row < model->rowCount(root); ++row) shown << model->fileName(model->index(row, 0, root));
    shown.sort();
    EXPECT_EQ(shown, (QStringList{"A.BDT", "b.bdt", "c.Bdt"}));
}

TEST(QtFilePrompt, PromptReturnsTheChosenFilesFilterAndReadOnlyState) {
    bxtest::TempDir dir;
    Touch(dir.File("one.bdt"));
    QtFilePromptScope scope;
    // The hook stands in for the modal loop and acts as the user would. It is set on the scope's
    // prompt, the one that ui::FileDialogPrompt() and ui::FilePrompt() reach below.
    scope.Prompt().TEST_exec = [&](QFileDialog& dialog) {
        dialog.selectFile(Q(dir.File("one.bdt")));
        // Index 1 in Qt's list, which counts from 0, comes back as filterIndex 2 in the request.
        dialog.selectNameFilter(dialog.nameFilters().at(1));
        dialog.findChild<QCheckBox*>("readOnlyBox")->setChecked(true);
        return int(QDialog::Accepted);
    };
    CFileDialogRequest request;
    request.prompt.filter = "Databases (*.bdt)|*.bdt|All Files (*.*)|*.*||";
    request.prompt.initialDir = dir.Path();
    request.showReadOnly = true;
    // Prompt returns the paths and writes the chosen filter and the read-only state back into the
    // request, which is why the request is not const.
    const CStringArray chosen = ui::FileDialogPrompt().Prompt(request);
    EXPECT_EQ(chosen, (CStringArray{dir.File("one.bdt")}));
    EXPECT_EQ(request.prompt.filterIndex, 2);
    EXPECT_TRUE(request.readOnly);

    // A cancelled dialog yields an empty list, which is how callers tell that nothing was chosen.
    scope.Prompt().TEST_exec = [](QFileDialog&) { return int(QDialog::Rejected); };
    FilePromptRequest plain;
    EXPECT_TRUE(ui::FilePrompt().Prompt(plain).empty());
}

TEST(RenameFileDialog, OkFollowsTheNameAndRefusedNamesKeepItOpen) {
    bxtest::TempDir dir;
    Touch(dir.File("main.bdt"));
    Touch(dir.File("taken.bdt"));
    // The message box is declared before the object that installs it, so it is destroyed after
    // that object and outlives the dialog too.
    bxtest::ScriptedMessageBox messages;
    bxtest::ScopedMessageBox install(messages);
    CRenameFileDlg model(dir.File("main.bdt"));
    CRenameFileDialog dialog(model);
    EXPECT_EQ(dialog.windowTitle(), "Rename");
    EXPECT_EQ(dialog.CurrentNameLabel().text(), "main");
    EXPECT_EQ(dialog.FolderLabel().text(), Q(dir.Path() + "/"));
    EXPECT_FALSE(dialog.OkButton().isEnabled());
    // A change of letter case alone counts as a new name: "Main" against "main" enables OK.
    dialog.NewNameEdit().setText("Main");
    EXPECT_TRUE(dialog.OkButton().isEnabled());
    dialog.NewNameEdit().setText("");
    EXPECT_FALSE(dialog.OkButton().isEnabled());
    EXPECT_EQ(dialog.NewNameEdit().maxLength(), 63);

    QSignalSpy accepted(&dialog, &QDialog::accepted);
    // Two refusals follow: "a:b" for its colon, then "taken" because taken.bdt is already in the
    // folder. Both show a message and return without emitting accepted, so the count stays 0 while
    // the messages reach 2.
    dialog.NewNameEdit().setText("a:b");
    dialog.accept();
    dialog.NewNameEdit().setText("taken");
    dialog.accept();
    EXPECT_EQ(accepted.count(), 0);
    ASSERT_EQ(messages.Messages().size(), 2u);
    EXPECT_EQ(messages.Messages()[1].style, UINT(MB_ICONERROR));
    dialog.NewNameEdit().setText("fresh");
    dialog.accept();
    EXPECT_EQ(accepted.count(), 1);
    // The user types only the bare name; the folder and the .bdt extension are carried over from
    // the old path.
    EXPECT_EQ(model.GetNewPath(), dir.File("fresh.bdt"));
}

TEST(FileDocumentPrompts, PropertiesSheetEditsTheComments) {
    QtFileDocumentPrompts prompts;
    // The hook replaces the modal run, so it creates the sheet itself before touching the page's
    // controls. Its return value decides whether the edit counts as confirmed.
    prompts.TEST_execProperties = [](CPropertySheet& sheet, CFilePropertiesGeneralPage& page) {
        sheet.Create();
        EXPECT_EQ(sheet.windowTitle(), "File Properties");
        EXPECT_EQ(page.GetControlText(CFilePropertiesGeneralPage::IDC_FILE_NAME), "main");
        EXPECT_EQ(page.GetControlText(CFilePropertiesGeneralPage::IDC_COMMENTS), "old");
        page.SetControlText(CFilePropertiesGeneralPage::IDC_COMMENTS, "new words");
        sheet.accept();
        return sheet.result();
    };
    CFilePropertiesData data{"main", "/d/", "old", false};
    EXPECT_TRUE(prompts.EditFileProperties(data));
    EXPECT_EQ(data.comments, "new words");

    // The second run starts from the "new words" stored by the first. Rejecting must leave them in
    // place, so "dropped" never reaches the data.
    prompts.TEST_execProperties = [](CPropertySheet& sheet, CFilePropertiesGeneralPage& page) {
        sheet.Create();
        page.SetControlText(CFilePropertiesGeneralPage::IDC_COMMENTS, "dropped");
        sheet.reject();
        return sheet.result();
    };
    EXPECT_FALSE(prompts.EditFileProperties(data));
    EXPECT_EQ(data.comments, "new words");
}

TEST(FileDocumentPrompts, RenameRunsTheDialog) {
    bxtest::TempDir dir;
    Touch(dir.File("main.bdt"));
    QtFileDocumentPrompts prompts;
    prompts.TEST_execRename = [](CRenameFileDialog& dialog) {
        // The name has to be free, since accept() refuses a taken one and the result would then
        // not be Accepted. Only main.bdt is in the folder, so "other" passes.
        dialog.NewNameEdit().setText("other");
        dialog.accept();
        return dialog.result();
    };
    CRenameFileDlg model(dir.File("main.bdt"));
    EXPECT_TRUE(prompts.RunRenameDialog(model));
    // The dialog writes the name into the caller's model, where it can still be read after the
    // dialog has ended.
    EXPECT_EQ(model.GetNewName(), "other");
}

}  // namespace

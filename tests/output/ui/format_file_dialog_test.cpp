// The save dialog of saved bibliographies on the offscreen platform, driven
// through its widgets as a user would: the stored kind chosen first, the
// default suffix following the file type, the kind remembered, cancel.

#include "output/ui/format_file_dialog.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include "output/text_writer.h"
#include "platform/core/exceptions.h"
#include "platform/core/file.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/temp_dir.h"

namespace {

// Drives the save dialog by keys and checks the file type, suffix, path and writer that come out
// of it. The CFormatFileDialog tests build the dialog directly from RequestFor, while the
// fixture's tests go through CreateWriterFromSaveDialog, with the prompt's TEST_exec callback
// playing the user. Two numberings meet here: rows of the type box and the stored profile value
// count from 0, filterIndex and ChosenFilterIndex from 1. A stored 4 is therefore the fifth type,
// Text Only.
const QStringList kNameFilters = {
    "Microsoft Word (Rich Text Format) (*.rtf)", "WordPerfect (Rich Text Format) (*.rtf)",
    "WordPerfect 6.x (Rich Text Format) (*.rtf)", "HTML (*.htm)", "Text Only (*.txt)"};

CFormatFileRequest RequestFor(int filterIndex) {
    CFormatFileRequest request;
    request.filter = kWordProcessorFilter;
    for (int i = 0; i < kWordProcessorFormatCount; ++i) request.extensions.emplace_back(WordProcessorExtension(i));
    request.filterIndex = filterIndex;
    return request;
}

// Finds the widget by the object name Qt gives it inside its own file dialog. A native dialog has
// no such widgets, and findChild then returns null.
QComboBox* TypeCombo(QFileDialog& dialog) { return dialog.findChild<QComboBox*>("fileTypeCombo"); }
QLineEdit* NameEdit(QFileDialog& dialog) { return dialog.findChild<QLineEdit*>("fileNameEdit"); }

// Moves the file-type box to index as a user does, one key at a time.
void ChooseType(QFileDialog& dialog, int index) {
    QComboBox* combo = TypeCombo(dialog);
    // A failed ASSERT leaves only this helper, not the calling test, and it compiles only because
    // the function returns void.
    ASSERT_NE(combo, nullptr);
    while (combo->currentIndex() < index) QTest::keyClick(combo, Qt::Key_Down);
    while (combo->currentIndex() > index) QTest::keyClick(combo, Qt::Key_Up);
}

// Types name into the file-name box and presses Save.
int SaveAs(QFileDialog& dialog, const QString& name) {
    QLineEdit* edit = NameEdit(dialog);
    // ASSERT cannot be used in a function that returns a value, so the null check is an EXPECT
    // followed by an explicit return.
    EXPECT_NE(edit, nullptr);
    if (edit == nullptr) return QDialog::Rejected;
    edit->setText(name);
    QTest::keyClick(edit, Qt::Key_Return);
    return dialog.result();
}

TEST(CFormatFileDialog, ShowsFiveTypesWithTheRequestedOneChosen) {
    for (int index = 1; index <= 5; ++index) {
        SCOPED_TRACE(index);
        CFormatFileDialog dialog(RequestFor(index));
        EXPECT_TRUE(dialog.testOption(QFileDialog::DontUseNativeDialog));
        // With this option off, Qt asks before an existing file is replaced.
        EXPECT_FALSE(dialog.testOption(QFileDialog::DontConfirmOverwrite));
        EXPECT_EQ(dialog.acceptMode(), QFileDialog::AcceptSave);
        EXPECT_EQ(dialog.windowTitle(), "Save As");
        EXPECT_EQ(dialog.labelText(QFileDialog::FileType), "Save File as &Type:");
        auto* typeLabel = dialog.findChild<QLabel*>("fileTypeLabel");
        ASSERT_NE(typeLabel, nullptr);
        EXPECT_EQ(typeLabel->buddy(), TypeCombo(dialog));  // Alt+T reaches the type box
        EXPECT_EQ(dialog.nameFilters(), kNameFilters);
        EXPECT_EQ(dialog.selectedNameFilter(), kNameFilters[index - 1]);
        EXPECT_EQ(dialog.defaultSuffix(), QString::fromLatin1(WordProcessorExtension(index - 1)));
        EXPECT_EQ(dialog.ChosenFilterIndex(), index);
    }
}

TEST(CFormatFileDialog, TheDefaultSuffixFollowsTheChosenType) {
    bxtest::TempDir dir;
    CFormatFileDialog dialog(RequestFor(1));
    dialog.setDirectory(QString::fromStdString(dir.Path()));
    dialog.show();
    // The first three types share one suffix, so only ChosenFilterIndex can tell them apart in the
    // loop below.
    const char* suffixes[] = {"rtf", "rtf", "rtf", "htm", "txt"};
    // The order moves both down and up the list, starting from row 0, so the suffix has to follow
    // in either direction.
    for (int index : {4, 3, 1, 0, 2, 4}) {
        ChooseType(dialog, index);
        EXPECT_EQ(dialog.defaultSuffix(), suffixes[index]) << "type " << index;
        EXPECT_EQ(dialog.ChosenFilterIndex(), index + 1);
    }
    ChooseType(dialog, 3);
    ASSERT_EQ(SaveAs(dialog, "refs"), QDialog::Accepted);
    // The name was typed without an extension; the default suffix of row 3 supplies ".htm".
    EXPECT_EQ(dialog.ChosenPath(), dir.File("refs.htm"));
    EXPECT_EQ(dialog.ChosenFilterIndex(), 4);
}

class SaveDialogWindowTest : public ::testing::Test {
protected:
    // Gives an empty optional when nothing has been stored, which differs from a stored 0.
    std::optional<int> Stored() { return profile.GetInt("Settings", "Word Processor Format"); }

    bxtest::TempDir dir;
    bxtest::MemoryProfileStore profile;
    // Must follow profile, which it refers to, so that it is destroyed first.
    bxtest::ScopedProfile profileScope{profile};
    QtFormatFilePromptScope prompts;
};

TEST_F(SaveDialogWindowTest, TheStoredTypeIsChosenFirstAndTheChoiceIsStored) {
    profile.WriteInt("Settings", "Word Processor Format", 4);
    QString shownFilter;
    // Takes the place of the dialog's modal run, which would otherwise wait for a user; the value
    // returned tells whether the dialog was accepted.
    prompts.Prompt().TEST_exec = [&](CFormatFileDialog& dialog) {
        shownFilter = dialog.selectedNameFilter();
        dialog.setDirectory(QString::fromStdString(dir.Path()));
        return SaveAs(dialog, "bibliography");
    };
    std::unique_ptr<CFileOutputWriter> writer = CreateWriterFromSaveDialog();
    EXPECT_EQ(shownFilter, "Text Only (*.txt)");
    ASSERT_NE(writer, nullptr);
    EXPECT_TRUE(writer->IsKindOf(RUNTIME_CLASS(CTextWriter)));
    writer->BeginDocument();
    writer->BeginBody();
    writer->WriteString("Doe, A.\tA title.\r");
    writer->EndBody();
    writer->EndDocument();
    QFile saved(QString::fromStdString(dir.File("bibliography.txt")));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), QByteArray("Doe, A.\tA title.\r\n"));
    EXPECT_EQ(Stored(), 4);

    // Opened on HTML, switched to Text Only by the user: Text Only is kept
    // and the name gets its extension.
    profile.WriteInt("Settings", "Word Processor Format", 3);
    prompts.Prompt().TEST_exec = [&](CFormatFileDialog& dialog) {
        shownFilter = dialog.selectedNameFilter();
        dialog.setDirectory(QString::fromStdString(dir.Path()));
        ChooseType(dialog, 4);
        return SaveAs(dialog, "second");
    };
    writer = CreateWriterFromSaveDialog();
    EXPECT_EQ(shownFilter, "HTML (*.htm)");
    ASSERT_NE(writer, nullptr);
    // No text is written, since only the file's name and existence matter here; ending the
    // document finishes the file before it is looked up.
    writer->EndDocument();
    EXPECT_TRUE(QFile::exists(QString::fromStdString(dir.File("second.txt"))));
    EXPECT_EQ(Stored(), 4);

    // Switched to WordPerfect 6.x: remembered, and the file is RTF.
    prompts.Prompt().TEST_exec = [&](CFormatFileDialog& dialog) {
        dialog.setDirectory(QString::fromStdString(dir.Path()));
        // The dialog opens on Text Only, stored by the previous step, so this moves up from row 4
        // to row 2.
        ChooseType(dialog, 2);
        return SaveAs(dialog, "third");
    };
    writer = CreateWriterFromSaveDialog();
    ASSERT_NE(writer, nullptr);
    // Checked before BeginDocument: the choice is stored by the time the writer is handed out,
    // whether or not a document is ever written.
    EXPECT_EQ(Stored(), 2);
    writer->BeginDocument();
    writer->EndDocument();
    QFile rtf(QString::fromStdString(dir.File("third.rtf")));
    ASSERT_TRUE(rtf.open(QIODevice::ReadOnly));
    EXPECT_TRUE(rtf.readAll().startsWith("{\\rtf1"));
}

TEST_F(SaveDialogWindowTest, CancelReturnsNoWriterAndStoresNothing) {
    profile.WriteInt("Settings", "Word Processor Format", 3);
    prompts.Prompt().TEST_exec = [&](CFormatFileDialog& dialog) {
        dialog.setDirectory(QString::fromStdString(dir.Path()));
        // Moves away from the stored type before cancelling, so a choice stored as soon as the row
        // changes would show up as 4 instead of 3.
        ChooseType(dialog, 4);
        NameEdit(dialog)->setText("never");
        QTest::keyClick(NameEdit(dialog), Qt::Key_Escape);
        return dialog.result();
    };
    EXPECT_EQ(CreateWriterFromSaveDialog(), nullptr);
    EXPECT_EQ(Stored(), 3);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(dir.File("never.txt"))));
}

TEST(CFormatFileDialog, Screenshot) {
    bxtest::TempDir dir;
    CFormatFileDialog dialog(RequestFor(5));
    dialog.setDirectory(QString::fromStdString(dir.Path()));
    NameEdit(dialog)->setText("bibliography");
    dialog.resize(640, 420);
    dialog.show();
    // Lets pending layout and paint events run before the dialog is grabbed.
    QCoreApplication::processEvents();
    // Built from the program's own folder, so the picture lands in the same place whatever the
    // working directory is.
    const QString folder = QDir(QCoreApplication::applicationDirPath() + "/../screenshots").absolutePath();
    // mkpath also succeeds when the folder already exists, so repeated runs pass.
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString path = folder + "/save_bibliography_dialog.png";
    ASSERT_TRUE(dialog.grab().save(path));
    EXPECT_TRUE(QFile::exists(path));
}

}  // namespace

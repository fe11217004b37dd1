// File documents and their templates: which template a file goes to by its
// header, the open flags, references, read-only files, saving, properties
// and rename.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "framework/document_ptr.h"
#include "framework/workform_doc.h"
#include "platform/core/archive.h"
#include "platform/core/file.h"
#include "tests/framework/shell_test_app.h"

using namespace shelltest;

namespace {

// Starts with a line break because the path is put in front of it to form the whole message.
constexpr const char* kUnexpectedFormat = "\nThis file has an unexpected format and cannot be opened.";

// The bytes on disk, read past the share modes (a document holds its file
// exclusively).
CString ReadAll(const CString& path) {
    // A file that cannot be opened gives an empty string, since the iterators are then at their
    // end from the start.
    std::ifstream in(path, std::ios::binary);
    return CString(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The file is closed on return, so the code under test can open or rename it straight away.
void WriteAll(const CString& path, const CString& bytes) {
    CFile file(path, CFile::modeCreate | CFile::modeWrite);
    file.Write(bytes.data(), static_cast<UINT>(bytes.size()));
}

// True when no open of this process or another holds the file.
bool FileIsFree(const CString& path) {
    // A missing file fails this open as well, so false proves a holder only where the file is
    // known to exist. The probe's own hold ends on return.
    CFile probe;
    return probe.Open(path, CFile::modeReadWrite | CFile::shareExclusive);
}

using FileDocumentTest = ShellTest;

// ---- Which template ---------------------------------------------------------------

TEST_F(FileDocumentTest, HeaderFixturesGoToTheirTemplateOrTheRightMessage) {
    // The header decides, not the extension: database contents go to template 2 as .bdt, .txt and
    // .data alike, and the two .bjl files go to different templates, 11 and 10. A newer version is
    // refused with the same message as a damaged header.
    const struct {
        const char* fixture;
        const char* as;   // the name it is opened under ("" keeps it)
        UINT resource;    // the template that opens it; 0: refused
    } cases[] = {
        {"database.bdt", "", 2},       {"database.txt", "", 2},        {"style.bos", "", 9},
        {"termlist.bjl", "", 11},      {"journals.bjl", "", 10},       {"workform.bwf", "", 8},
        {"database.bdt", "db.data", 2}, {"newer_workform.bwf", "", 0}, {"newer_database.bdt", "", 0},
        {"wrong_magic.bdt", "", 0},    {"wrong_tags.bos", "", 0},      {"short.bdt", "", 0},
        {"empty.bdt", "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fixture + CString(" as ") + c.as);
        // The recorded messages outlast one round of the loop, so without this a refused fixture
        // would spoil the checks of the next one.
        ui.messages.Clear();
        const CString path = Fixture(c.fixture, c.as);
        CDocument* doc = app->OpenDocumentFile(path);
        if (c.resource != 0) {
            // On failure this prints the message the user would have seen, which usually names the
            // reason.
            ASSERT_NE(doc, nullptr) << (ui.messages.Messages().empty() ? "" : ui.messages.Messages()[0].text);
            EXPECT_EQ(doc->GetDocTemplate()->GetResourceID(), c.resource);
            EXPECT_TRUE(ui.messages.Messages().empty());
            EXPECT_TRUE(doc->HasViews());
            doc->OnCloseDocument();
        } else {
            EXPECT_EQ(doc, nullptr);
            EXPECT_EQ(ui.messages.Single().text, path + kUnexpectedFormat);
        }
        // Holds for both outcomes: a refused file must leave neither a document in the list nor an
        // open handle behind.
        EXPECT_EQ(app->GetDocManager()->GetOpenDocumentCount(), 0);
        EXPECT_TRUE(FileIsFree(path));
    }
}

TEST_F(FileDocumentTest, IsFileOfKindReadsKindAndVersion) {
    const struct {
        const char* fixture;
        bool database, workform;
    } cases[] = {
        {"database.bdt", true, false},  {"newer_database.bdt", false, false}, {"workform.bwf", false, true},
        {"newer_workform.bwf", false, false}, {"wrong_magic.bdt", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fixture);
        const CString path = Fixture(c.fixture);
        for (CFileDocTemplate* tmpl : {app->m_pDatabaseTemplate, app->m_pWorkformTemplate}) {
            // The kind is read from the archive, so each template gets a freshly opened file that
            // starts at the header.
            CFile file(path, CFile::modeRead);
            CArchive ar(&file, CArchive::load);
            // Both sides must be plain bools: the BOOL result is compared with FALSE first, and
            // the table column is picked by template.
            EXPECT_EQ(tmpl->IsFileOfKind(ar) != FALSE, tmpl == app->m_pDatabaseTemplate ? c.database : c.workform);
        }
    }
}

TEST_F(FileDocumentTest, AWorkformLoadsCompletely) {
    CWorkformDoc* doc = app->OpenWorkform(Fixture("workform.bwf"), kOpenNoWindow);
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->GetNumber(), 5);
    EXPECT_EQ(doc->GetTitleText(), "Journal, Article");
    EXPECT_EQ(doc->GetStoredKind(), 0x8004);
    EXPECT_EQ(doc->GetStoredVersion(), 768);
    // One field that is used and one that is not, so a set that answered the same for every number
    // would fail.
    EXPECT_TRUE(doc->GetUsedFields().Contains(10));
    EXPECT_FALSE(doc->GetUsedFields().Contains(11));
    EXPECT_EQ(doc->GetFieldName(45), "Keywords");
    // The document title comes from the file name without its extension, while GetTitleText above
    // is text stored in the workform.
    EXPECT_EQ(doc->GetTitle(), "workform");
    EXPECT_FALSE(doc->HasViews());
    // Without a window or a CDocumentPtr nothing else would end this document, so the test closes
    // it itself.
    doc->OnCloseDocument();
}

// ---- References and windows ---------------------------------------------------------

std::size_t OpenDescriptors() {
    // The directory iteration has a descriptor of its own open and counts it too. As this happens
    // in every call, only differences between two counts mean something.
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++count;
    return count;
}

TEST_F(FileDocumentTest, HeldWithoutWindowUntilTheLastHolderReleases) {
    const CString path = Fixture("workform.bwf");
    const std::size_t descriptorsBefore = OpenDescriptors();
    {
        // The block sets the lifetime of the first reference: everything checked after it shows
        // what its release did.
        CDocumentPtr held(app->OpenWorkform(path, kOpenNoWindow | kOpenReadOnly));
        ASSERT_TRUE(held);
        EXPECT_FALSE(held->HasViews());
        EXPECT_FALSE(FileIsFree(path));
        // One more descriptor than before: the document keeps its file open, and loading leaves no
        // second one behind.
        EXPECT_EQ(OpenDescriptors(), descriptorsBefore + 1);
        {
            CDocumentPtr second = held;  // two holders
            // Copying the pointer adds a reference; leaving the inner block takes it off again
            // without closing the document.
            EXPECT_EQ(held.As<CFileBasedDocument>()->GetRefCount(), 2);
        }
        // Another open of the same path without a window gives the same one.
        EXPECT_EQ(app->OpenWorkform(path, kOpenNoWindow), held.Get());
        // The second open neither adds a document nor a lasting reference; otherwise the release
        // of held below could not bring the count to 0.
        EXPECT_EQ(app->GetDocManager()->GetOpenDocumentCount(), 1);
    }
    EXPECT_EQ(app->GetDocManager()->GetOpenDocumentCount(), 0);
    EXPECT_EQ(OpenDescriptors(), descriptorsBefore);
    EXPECT_TRUE(FileIsFree(path));
    EXPECT_TRUE(app->GetRecentFileList()->GetEntries().empty());  // no window, no recent entry
}

TEST_F(FileDocumentTest, ReleasingTheLastReferenceKeepsADocumentWithAWindow) {
    const CString path = Fixture("workform.bwf");
    CDocumentPtr held(app->OpenWorkform(path, kOpenNoWindow));
    ASSERT_TRUE(held);
    // Opened again with a window: the same document gets its frame.
    EXPECT_EQ(app->OpenWorkform(path, 0), held.Get());
    ASSERT_TRUE(held->HasViews());
    EXPECT_EQ(frames.created, 1);
    // Taken before Reset empties held; the plain pointer stays valid because the window still
    // keeps the document.
    CDocument* doc = held.Get();
    held.Reset();
    ASSERT_EQ(app->GetDocManager()->GetOpenDocumentCount(), 1);
    // Now neither a reference nor a window is left, and only then does the document go and free
    // its file.
    static_cast<FakeView*>(doc->GetViews().front())->UserCloses();
    EXPECT_EQ(app->GetDocManager()->GetOpenDocumentCount(), 0);
    EXPECT_TRUE(FileIsFree(path));
}

// The reverse case: closing takes the windows away, but a reference keeps both the loaded data and
// the hold on the file until Reset.
TEST_F(FileDocumentTest, ClosingWithReferencesKeepsContentsAndFile) {
    const CString path = Fixture("workform.bwf");
    CDocumentPtr held(app->OpenWorkform(path, 0));
    ASSERT_TRUE(held);
    held->OnCloseDocument();
    EXPECT_FALSE(held->HasViews());
    EXPECT_EQ(held.As<CWorkformDoc>()->GetNumber(), 5);
    EXPECT_FALSE(FileIsFree(path));
    held.Reset();
    EXPECT_TRUE(FileIsFree(path));
}

TEST_F(FileDocumentTest, FrameFailureOfANewOpenReportsAndDeletes) {
    // The workform itself is good, so loading succeeds and the failure comes with the frame. The
    // loaded document must then be deleted again, not left in the list without a window.
    frames.fail = true;
    EXPECT_EQ(app->OpenWorkform(Fixture("workform.bwf"), 0), nullptr);
    EXPECT_EQ(ui.messages.Single().text, "Could not create a new document.");
    EXPECT_EQ(app->GetDocManager()->GetOpenDocumentCount(), 0);
}

TEST_F(FileDocumentTest, GenericOpenGivesAWindowlessDocumentAWindow) {
    const CString path = Fixture("workform.bwf");
    CDocumentPtr held(app->OpenWorkform(path, kOpenNoWindow));
    ASSERT_TRUE(held);
    EXPECT_EQ(app->OpenDocumentFile(path), held.Get());
    EXPECT_TRUE(held->HasViews());
    // The first open made no frame, so this one belongs to the generic open.
    EXPECT_EQ(frames.created, 1);
    // Once it has one, it is activated, not framed again.
    EXPECT_EQ(app->OpenDocumentFile(path), held.Get());
    EXPECT_EQ(frames.created, 1);
    EXPECT_EQ(static_cast<FakeView*>(held->GetViews().front())->activations, 1);
}

// ---- Read-only ------------------------------------------------------------------------

TEST_F(FileDocumentTest, ReadOnlyFlagTitleAndTheRefusalForWriting) {
    const CString path = Fixture("workform.bwf");
    CDocument* doc = app->OpenWorkform(path, kOpenReadOnly);
    ASSERT_NE(doc, nullptr);
    auto* fileDoc = static_cast<CFileBasedDocument*>(doc);
    EXPECT_TRUE(fileDoc->IsReadOnly());
    // The suffix is part of the title, so code that compares titles has to expect it.
    EXPECT_EQ(doc->GetTitle(), "workform (Read-Only)");
    // Others may read it, nobody may change it.
    CFile reader;
    EXPECT_TRUE(reader.Open(path, CFile::modeRead | CFile::shareDenyNone));
    CFile writer;
    EXPECT_FALSE(writer.Open(path, CFile::modeReadWrite | CFile::shareDenyNone));

    // The document is already open read-only and cannot be turned into a writable one, so the
    // request is refused with a message and a null result. The open document is not closed by
    // this, as the last check shows.
    EXPECT_EQ(app->OpenWorkform(path, kOpenForWriting), nullptr);
    EXPECT_EQ(ui.messages.Single().text, "Could not write " + path +
                                             ": the file is read-only, access is denied, or another program has "
                                             "the file open.");
    // Without 0x04 the open document is returned as it is.
    EXPECT_EQ(app->OpenWorkform(path, 0), doc);
}

TEST_F(FileDocumentTest, OpenFilesReadOnlySettingMakesTheGenericOpenReadOnly) {
    // Written before the open, which passes no flag itself: the read-only state can only come from
    // this setting.
    ui.profile.WriteInt("", "Open Files Read-Only", 1);
    CDocument* doc = app->OpenDocumentFile(Fixture("workform.bwf"));
    ASSERT_NE(doc, nullptr);
    EXPECT_TRUE(static_cast<CFileBasedDocument*>(doc)->IsReadOnly());
}

// Another process holds the file; the child waits until told to let go.
class Holder {
public:
    // Forks a child that opens the file and reports 'y' or 'n' through the ready pipe, then sleeps
    // on the done pipe. Each side closes the ends it does not use; if the child kept its copy of
    // the write end of done, it would never see the end of that pipe.
    Holder(const CString& path, UINT mode) {
        int ready[2], done[2];
        EXPECT_EQ(::pipe(ready), 0);
        EXPECT_EQ(::pipe(done), 0);
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(ready[0]);
            ::close(done[1]);
            // Stays open for as long as the child lives. The child leaves through _exit, which
            // skips destructors and the test framework's own shutdown, and the system then closes
            // the file.
            CFile file;
            const char ok = file.Open(path, mode) ? 'y' : 'n';
            (void)!::write(ready[1], &ok, 1);
            // No byte is ever sent: the read returns when the parent closes its end of the pipe.
            char byte;
            (void)!::read(done[0], &byte, 1);
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(done[0]);
        m_done = done[1];
        // Starts as 'n' so that a child that dies before it reports fails the check.
        char ok = 'n';
        // Blocks until the child has tried its open, so a test body starts only when the file is
        // really held.
        EXPECT_EQ(::read(ready[0], &ok, 1), 1);
        EXPECT_EQ(ok, 'y');
        ::close(ready[0]);
    }
    // Closing the pipe wakes the child. Waiting for it makes sure the file has been let go before
    // the next test and leaves no dead process behind.
    ~Holder() {
        ::close(m_done);
        int status = 0;
        ::waitpid(m_pid, &status, 0);
    }

private:
    pid_t m_pid = -1;
    int m_done = -1;
};

TEST_F(FileDocumentTest, AnotherProcessHoldingTheFileExclusivelyIsReported) {
    const CString path = Fixture("workform.bwf");
    Holder holder(path, CFile::modeReadWrite | CFile::shareExclusive);
    EXPECT_EQ(app->OpenDocumentFile(path), nullptr);
    // The text differs from the one for an unexpected format: here the contents could not be
    // looked at.
    EXPECT_EQ(ui.messages.Single().text, "Could not open the document " + path + ".");
    EXPECT_EQ(app->GetDocManager()->GetOpenDocumentCount(), 0);
}

TEST_F(FileDocumentTest, AnotherProcessReadingTheFileMakesItReadOnly) {
    const CString path = Fixture("workform.bwf");
    // The other process allows reading but no writing, so the document falls back to read-only
    // without a message, although no flag or setting asked for it.
    Holder holder(path, CFile::modeRead | CFile::shareDenyWrite);
    CDocument* doc = app->OpenDocumentFile(path);
    ASSERT_NE(doc, nullptr);
    EXPECT_TRUE(static_cast<CFileBasedDocument*>(doc)->IsReadOnly());
    EXPECT_EQ(doc->GetTitle(), "workform (Read-Only)");
    EXPECT_TRUE(ui.messages.Messages().empty());
}

// ---- Saving ------------------------------------------------------------------------------

TEST_F(FileDocumentTest, SaveAsCopiesAndMovesTheDocumentToTheNewFile) {
    const CString path = Fixture("style.bos");
    auto* doc = static_cast<TestStyleDoc*>(app->OpenOutputStyle(path, 0));
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->m_data, "style data");
    // Three characters in place of the ten of "style data", so the copy must come out exactly 7
    // bytes shorter than the original.
    doc->m_data = "new";  // shorter than before
    const CString copy = File("copy.bos");
    ASSERT_TRUE(doc->OnSaveDocument(copy));
    EXPECT_EQ(doc->GetFile().GetPathName(), copy);
    // Save As moves the hold on the file too: the old path is let go and the new one is taken.
    EXPECT_TRUE(FileIsFree(path));
    EXPECT_FALSE(FileIsFree(copy));
    // The copy ends where the document ends; the original is unchanged.
    EXPECT_EQ(ReadAll(copy).substr(ReadAll(copy).size() - 3), "new");
    EXPECT_EQ(ReadAll(copy).size(), ReadAll(path).size() - 7);
    // Compared with the fixture in its own folder, because path was the file the document had
    // open.
    EXPECT_EQ(ReadAll(path), ReadAll(FixtureFolder() + "/style.bos"));
}

TEST_F(FileDocumentTest, SaveInOtherLetterCaseIsAnotherFile) {
    const CString path = Fixture("style.bos");
    auto* doc = static_cast<TestStyleDoc*>(app->OpenOutputStyle(path, 0));
    ASSERT_NE(doc, nullptr);
    // Differs from the open path only in letter case. If the two were taken for the same file, no
    // second one would appear.
    ASSERT_TRUE(doc->OnSaveDocument(File("STYLE.bos")));
    EXPECT_TRUE(CFile::Exists(File("STYLE.bos")));
    EXPECT_TRUE(CFile::Exists(path));
}

TEST_F(FileDocumentTest, FirstSaveCancelledInPropertiesLeavesTheTargetUntouched) {
    const CString target = File("existing.bos");
    WriteAll(target, "precious bytes");
    // A null path makes a new document, which has no file until its first save.
    auto* doc = static_cast<TestStyleDoc*>(app->m_pOutputStyleTemplate->OpenDocumentFile(nullptr, kOpenNoWindow));
    ASSERT_NE(doc, nullptr);
    prompts.acceptProperties = false;
    // The properties are asked for before the target is opened for writing; in the other order a
    // cancel would already have emptied the existing file.
    EXPECT_FALSE(doc->OnSaveDocument(target));
    EXPECT_EQ(prompts.propertiesShown, 1);
    EXPECT_EQ(prompts.lastProperties.fileName, "existing");
    EXPECT_EQ(ReadAll(target), "precious bytes");
    // The cancelled save leaves no path behind, so the next attempt still counts as a first save
    // and asks again.
    EXPECT_TRUE(doc->GetPathName().empty());

    // Confirmed: the file is written, with the comments given.
    prompts.acceptProperties = true;
    prompts.setComments = true;
    prompts.newComments = "mine";
    doc->m_data = "abc";
    ASSERT_TRUE(doc->OnSaveDocument(target));
    EXPECT_EQ(doc->GetPathName(), target);
    const CString bytes = ReadAll(target);
    // The length is given because the last byte is zero, and a plain literal would end before it.
    EXPECT_EQ(bytes.substr(0, 4), CString("\xB4\xF4\x5C\x00", 4));
    EXPECT_NE(bytes.find("mine"), CString::npos);
    EXPECT_EQ(bytes.substr(bytes.size() - 3), "abc");
    doc->OnCloseDocument();
}

TEST_F(FileDocumentTest, AViewRefusingItsDataStopsTheSave) {
    const CString path = Fixture("style.bos");
    CDocument* doc = app->OpenOutputStyle(path, 0);
    ASSERT_NE(doc, nullptr);
    // A save first asks the views to hand over their data. One refusal stops both the direct save
    // and SaveModified, even though the test marks nothing as modified.
    static_cast<FakeView*>(doc->GetViews().front())->acceptData = false;
    EXPECT_FALSE(doc->OnSaveDocument(path));
    EXPECT_FALSE(doc->SaveModified());
}

TEST_F(FileDocumentTest, SaveIsNeverEnabledForImmediateDocuments) {
    CDocument* db = app->OpenDatabase(Fixture("database.bdt"), 0);
    CDocument* style = app->OpenOutputStyle(Fixture("style.bos"), 0);
    ASSERT_NE(db, nullptr);
    ASSERT_NE(style, nullptr);
    // Both are marked as modified, so a missing change cannot be the reason for the disabled
    // command.
    for (CDocument* doc : {db, style}) doc->SetModifiedFlag(TRUE);
    CCmdUI dbSave(ID_FILE_SAVE), styleSave(ID_FILE_SAVE);
    // The result says only that the command was handled, which is true for both; the difference
    // lies in m_bEnabled.
    EXPECT_TRUE(db->OnUpdateCommand(&dbSave));
    EXPECT_FALSE(dbSave.m_bEnabled);
    EXPECT_TRUE(style->OnUpdateCommand(&styleSave));
    EXPECT_TRUE(styleSave.m_bEnabled);
}

// ---- Properties ---------------------------------------------------------------------------

TEST_F(FileDocumentTest, PropertiesChangeCommentsOnlyWhenTheyDiffer) {
    CDocument* doc = app->OpenWorkform(Fixture("workform.bwf"), 0);
    ASSERT_NE(doc, nullptr);
    auto* view = static_cast<FakeView*>(doc->GetViews().front());
    auto* fileDoc = static_cast<CFileBasedDocument*>(doc);

    // Confirming the dialog is not a change in itself: the document stays unmodified, keeps its
    // title and sends its view no hint.
    doc->OnCommand(ID_FILE_PROPERTIES);  // unchanged comments
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(doc->GetTitle(), "workform");
    EXPECT_TRUE(view->hints.empty());
    EXPECT_EQ(prompts.lastProperties.folder, dir.Path() + "/");

    prompts.setComments = true;
    prompts.newComments = "new notes";
    doc->OnCommand(ID_FILE_PROPERTIES);
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(fileDoc->GetComments(), "new notes");
    // With the change the title switches from the file name to the text stored in the workform.
    EXPECT_EQ(doc->GetTitle(), "Journal, Article");
    EXPECT_EQ(view->hints, (std::vector<long>{0x8100}));
}

// ---- Rename -------------------------------------------------------------------------------

TEST_F(FileDocumentTest, RenameMovesTheFileAndItsCompanion) {
    const CString path = Fixture("database.bdt", "main.bdt");
    // The extension is in capitals on purpose: the companion must be found whatever its letter
    // case, and it keeps that case as renamed.BDX.
    WriteAll(File("main.BDX"), "keys");
    CDocument* doc = app->OpenDatabase(path, 0);
    ASSERT_NE(doc, nullptr);
    // Given without an extension; the document adds its own .bdt.
    prompts.renameNames = {"renamed"};
    doc->OnCommand(ID_FILE_RENAME);
    EXPECT_TRUE(ui.messages.Messages().empty());
    EXPECT_EQ(doc->GetPathName(), File("renamed.bdt"));
    EXPECT_EQ(doc->GetTitle(), "renamed");
    EXPECT_FALSE(CFile::Exists(path));
    EXPECT_TRUE(CFile::Exists(File("renamed.BDX")));
    EXPECT_FALSE(FileIsFree(File("renamed.bdt")));  // open again
    // The new path has to lead the recent list, as the old one no longer exists.
    EXPECT_EQ(app->GetRecentFileList()->GetEntries().front(), File("renamed.bdt"));
}

TEST_F(FileDocumentTest, RenameDialogRefusesBadAndTakenNames) {
    const CString path = Fixture("database.bdt", "main.bdt");
    WriteAll(File("other.bdt"), "x");
    // No keys.bdt exists, only this companion, and that is enough for the name "keys" to count as
    // taken.
    WriteAll(File("keys.bdx"), "x");
    CDocument* doc = app->OpenDatabase(path, 0);
    ASSERT_NE(doc, nullptr);
    const CString invalid = "A filename cannot contain any of the following characters:\n\t\\/:*?\"<>|";
    const CString taken =
        "Cannot rename main: A file with the name you specified already exists. Specify a different filename.";
    // The dialog goes on asking until a name is accepted. The first four are invalid, with the
    // length given so that the zero byte stays inside the second; "other" and "keys" are taken,
    // and "fine" ends the loop after six messages.
    prompts.renameNames = {"a/b", CString("a\0b", 3), ".", "..", "other", "keys", "fine"};
    doc->OnCommand(ID_FILE_RENAME);
    EXPECT_EQ(Texts(ui.messages), (CStringArray{invalid, invalid, invalid, invalid, taken, taken}));
    EXPECT_EQ(doc->GetPathName(), File("fine.bdt"));
    EXPECT_EQ(ReadAll(File("other.bdt")), "x");
}

TEST_F(FileDocumentTest, RenameOkNeedsAnotherName) {
    // The path is split into "/d/", "Main" and ".bdt"; the user edits only the middle part.
    CRenameFileDlg dlg("/d/Main.bdt");
    EXPECT_EQ(dlg.GetCurrentName(), "Main");
    EXPECT_EQ(dlg.GetFolder(), "/d/");
    EXPECT_EQ(dlg.GetExtension(), ".bdt");
    EXPECT_FALSE(dlg.IsOkEnabled("Main"));
    EXPECT_FALSE(dlg.IsOkEnabled(""));
    // Names are compared with letter case, so changing only the case counts as a real rename.
    EXPECT_TRUE(dlg.IsOkEnabled("main"));
}

TEST_F(FileDocumentTest, FailedRenameReportsUndoesAndStaysOnTheOldPath) {
    const CString path = Fixture("database.bdt", "main.bdt");
    WriteAll(File("main.bdx"), "keys");
    CDocument* doc = app->OpenDatabase(path, 0);
    ASSERT_NE(doc, nullptr);
    prompts.renameNames = {"renamed"};
    // Between the dialog's check and the rename a key file of the new name
    // appears: the companion cannot move, and nothing is replaced.
    prompts.afterRenameAccepted = [&] { WriteAll(File("renamed.bdx"), "someone else's"); };
    doc->OnCommand(ID_FILE_RENAME);
    ASSERT_EQ(ui.messages.Messages().size(), 1u);
    EXPECT_EQ(doc->GetPathName(), path);
    EXPECT_TRUE(CFile::Exists(path));
    // Document and companion move together or not at all: with only one of them moved, the
    // database would lose its key file.
    EXPECT_FALSE(CFile::Exists(File("renamed.bdt")));
    EXPECT_EQ(ReadAll(File("main.bdx")), "keys");
    EXPECT_EQ(ReadAll(File("renamed.bdx")), "someone else's");
    EXPECT_FALSE(FileIsFree(path));  // open again on its old path
}

TEST_F(FileDocumentTest, RenameKeepsAReadOnlyDocumentReadOnly) {
    CDocument* doc = app->OpenWorkform(Fixture("workform.bwf"), kOpenReadOnly);
    ASSERT_NE(doc, nullptr);
    prompts.renameNames = {"other"};
    doc->OnCommand(ID_FILE_RENAME);
    // The rename closes and reopens the file, so the read-only state has to be carried over, and
    // the title is built anew from the new name with its suffix.
    EXPECT_EQ(doc->GetPathName(), File("other.bwf"));
    EXPECT_TRUE(static_cast<CFileBasedDocument*>(doc)->IsReadOnly());
    EXPECT_EQ(doc->GetTitle(), "other (Read-Only)");
}

// ---- New immediate documents ---------------------------------------------------------------

TEST_F(FileDocumentTest, NewDatabaseAsksForItsFileFirst) {
    const CString path = File("new.bdt");
    // Queued before the open because the prompt comes up inside OpenDocumentFile.
    ui.prompts.QueuePath(path);
    CDocument* created = app->m_pDatabaseTemplate->OpenDocumentFile(nullptr, 0);
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(created->GetPathName(), path);
    EXPECT_EQ(ui.prompts.Requests().back().title, "Save As");
    EXPECT_EQ(ui.prompts.Requests().back().filter, "Databases (*.bdt)|*.bdt|All Files (*.*)|*.*||");
    EXPECT_TRUE(ui.prompts.Requests().back().promptOverwrite);
    // The file is there and held at once, without any save: this kind of document works on its
    // file from the start.
    EXPECT_TRUE(CFile::Exists(path));
    EXPECT_FALSE(FileIsFree(path));

    // Cancelled: nothing is made.
    ui.prompts.QueueCancel();
    EXPECT_EQ(app->m_pDatabaseTemplate->OpenDocumentFile(nullptr, 0), nullptr);
}

}  // namespace

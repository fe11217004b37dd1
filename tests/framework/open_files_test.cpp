// The application's open chain, its prompts and remembered folders, the
// documents restored at the next start, Delete, list files and the
// previous-version probe.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

#include "base/option_settings.h"
#include "base/path_parts.h"
#include "framework/document_ptr.h"
#include "framework/file_locations.h"
#include "framework/file_locations_dialog.h"
#include "framework/old_version.h"
#include "framework/workform_doc.h"
#include "platform/core/fault_file_system.h"
#include "platform/core/file.h"
#include "storage/db/workform.h"
#include "tests/framework/shell_test_app.h"

using namespace shelltest;

namespace {

// The file is closed again on return and holds no bytes, so it has no header either.
void Touch(const CString& path) { CFile file(path, CFile::modeCreate | CFile::modeWrite); }

// A file dialog whose read-only box the test ticks.
class ReadOnlyBoxPrompt : public IFileDialogPrompt {
public:
    // Installs itself and keeps the prompt that was there before, which the destructor puts back.
    // Objects of this class must therefore end in the reverse order of their creation, as locals
    // do.
    ReadOnlyBoxPrompt() : m_previous(ui::SetFileDialogPrompt(this)) {}
    ~ReadOnlyBoxPrompt() override { ui::SetFileDialogPrompt(m_previous); }
    // Records the request before touching it, so requests shows the read-only box as the
    // application offered it and not as the test ticked it. With no answers left it returns no
    // paths, which means cancel, and leaves the box alone.
    CStringArray Prompt(CFileDialogRequest& request) override {
        requests.push_back(request);
        if (answers.empty()) return {};
        CStringArray paths = answers.front();
        answers.erase(answers.begin());
        request.readOnly = tick;
        return paths;
    }
    std::vector<CFileDialogRequest> requests;
    std::vector<CStringArray> answers;
    bool tick = false;

private:
    // Borrowed, not owned; it has to outlive this object.
    IFileDialogPrompt* m_previous;
};

using OpenFilesTest = ShellTest;

// Sets an environment variable for a scope.
class ScopedEnv {
public:
    // The old value is copied before setenv, because the pointer from getenv may not survive the
    // change. Only the pointer to name is kept, so name must outlive the object; the tests pass
    // literals.
    ScopedEnv(const char* name, const CString& value) : m_name(name) {
        if (const char* old = std::getenv(name)) m_old = CString(old);
        setenv(name, value.c_str(), 1);
    }
    // A variable that was not set before is removed again and not left as an empty one, since the
    // two can mean different things to a reader.
    ~ScopedEnv() {
        if (m_old) setenv(m_name, m_old->c_str(), 1);
        else unsetenv(m_name);
    }
    // A copy would restore the variable a second time, perhaps after something else had changed
    // it.
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* m_name;
    std::optional<CString> m_old;
};

TEST_F(OpenFilesTest, QuotedRelativeAndLongPathsOpenTheSameDocument) {
    const CString path = Fixture("workform.bwf");
    CDocument* doc = app->OpenDocumentFile(path);
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(app->OpenDocumentFile("\"" + path + "\""), doc);
    // This test never creates "sub", so "sub/.." has to cancel out without that folder being
    // there.
    EXPECT_EQ(app->OpenDocumentFile(dir.Path() + "/./sub/../workform.bwf"), doc);
    EXPECT_EQ(app->FindOpenDocument(path), doc);
    // Three opens, one document: the later ones found the first by its normalized path.
    EXPECT_EQ(app->GetDocManager()->GetOpenDocumentCount(), 1);

    // A path far longer than 259 characters is kept whole.
    CString deep = dir.Path();
    while (deep.size() < 400) deep += "/a-long-folder-name";
    // Each round of the loop adds 19 characters, so the folder path ends up between 400 and 418
    // long, while each single name stays short enough for the file system.
    std::filesystem::create_directories(deep);
    const CString longPath = deep + "/style.bos";
    std::filesystem::copy_file(FixtureFolder() + "/style.bos", longPath);
    CDocument* style = app->OpenDocumentFile(longPath);
    ASSERT_NE(style, nullptr);
    EXPECT_EQ(style->GetPathName(), longPath);
    EXPECT_EQ(app->FindOpenDocument(longPath), style);
}

TEST_F(OpenFilesTest, NormalizedPaths) {
    EXPECT_EQ(NormalizeDocumentPath("\"/a/b.bdt\""), "/a/b.bdt");
    // A lone opening quote is removed as well.
    EXPECT_EQ(NormalizeDocumentPath("\"/a/b.bdt"), "/a/b.bdt");
    // None of these folders needs to exist: the doubled slash and "c/.." are resolved from the
    // text.
    EXPECT_EQ(NormalizeDocumentPath("/a//c/../b.bdt"), "/a/b.bdt");
    const CString link = File("link.bwf");
    const CString target = Fixture("workform.bwf");
    std::filesystem::create_symlink(target, link);
    // A link resolves to its target, so opening a file through the link and directly leads to one
    // document.
    EXPECT_EQ(NormalizeDocumentPath(link), target);
}

TEST_F(OpenFilesTest, GenericOpenAddsToTheRecentListAndConvertsOldFiles) {
    const CString path = Fixture("workform.bwf");
    ASSERT_NE(app->OpenDocumentFile(path), nullptr);
    EXPECT_EQ(app->GetRecentFileList()->GetEntries(), (CStringArray{path}));

    // A previous-version file goes to the converter, not to the templates.
    const CString old = Fixture("workform.bwf", "old.frm");
    CString converted;
    // The kind and version passed on are those in the file's header. The bytes are the ordinary
    // workform fixture, which counts as old here because of its .frm name.
    app->m_converters.convertOldVersion = [&](const CString& p, std::uint16_t kind, std::uint16_t version) {
        converted = p;
        EXPECT_EQ(kind, 0x8004);
        EXPECT_EQ(version, 768);
        return nullptr;
    };
    // The converter's null is the final answer: the open does not go on to the templates, so the
    // document count below stays at the one opened before.
    EXPECT_EQ(app->OpenDocumentFile(old), nullptr);
    EXPECT_EQ(converted, old);
    EXPECT_EQ(app->GetDocManager()->GetOpenDocumentCount(), 1);
}

TEST_F(OpenFilesTest, AnUnopenableFileIsReportedOnce) {
    // Must not be called: a file that cannot be read cannot be recognised as old.
    app->m_converters.convertOldVersion = [](const CString&, std::uint16_t, std::uint16_t) -> CDocument* {
        ADD_FAILURE() << "not an old file";
        return nullptr;
    };
    const CString missing = File("missing.bdt");
    EXPECT_EQ(app->OpenDocumentFile(missing), nullptr);
    // Single expects exactly one message, so the old-version probe and the open itself must not
    // both report the missing file.
    EXPECT_EQ(ui.messages.Single().text,
              missing + "\nThe file or folder was not found. Check that the path and the file name are correct.");
}

TEST_F(OpenFilesTest, OldVersionProbe) {
    // The same bytes are tried under different names. The .frm and .lst extensions make a workform
    // or list old in any letter case, but only with a proper header: the short file and the one
    // with the wrong magic are not old under those names.
    const struct {
        const char* fixture;
        const char* as;
        bool old;
    } cases[] = {
        {"workform.bwf", "w.frm", true},  {"workform.bwf", "w.FRM", true}, {"workform.bwf", "w.bwf", false},
        {"journals.bjl", "j.lst", true},  {"termlist.bjl", "t.LST", true}, {"journals.bjl", "j.bjl", false},
        {"database.bdt", "d.bdt", false}, {"short.bdt", "s.frm", false},   {"wrong_magic.bdt", "m.lst", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.as);
        std::uint16_t kind = 1, version = 1;
        // IsOldVersionFile returns a BOOL, so it is compared with FALSE to get a bool that matches
        // the table.
        EXPECT_EQ(IsOldVersionFile(Fixture(c.fixture, c.as), kind, version) != FALSE, c.old);
    }
    // Databases and styles by their version.
    CString bytes;
    {
        std::ifstream in(FixtureFolder() + "/database.bdt", std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // The version sits in bytes 14 and 15, low byte first: 1000 is 0x03E8, so 0xE8 goes here and
    // 0x03 into the next byte. The kind in front of it stays as the fixture has it.
    bytes[14] = static_cast<char>(1000 & 0xFF);
    bytes[15] = static_cast<char>(1000 >> 8);
    {
        // The inner scope closes the stream, so all bytes are in the file before the probe opens
        // it.
        std::ofstream out(File("old.bdt"), std::ios::binary);
        out << bytes;
    }
    std::uint16_t kind = 0, version = 0;
    EXPECT_TRUE(IsOldVersionFile(File("old.bdt"), kind, version));
    EXPECT_EQ(kind, 0x8002);
    EXPECT_EQ(version, 1000);
    // An unopenable file reports, unless asked not to.
    EXPECT_FALSE(IsOldVersionFile(File("none.bdt"), kind, version, false));
    EXPECT_TRUE(ui.messages.Messages().empty());
    // Reporting is the default when the last argument is left out.
    EXPECT_FALSE(IsOldVersionFile(File("none.bdt"), kind, version));
    EXPECT_EQ(ui.messages.Messages().size(), 1u);
}

TEST_F(OpenFilesTest, CloseWithFiveDocumentsWritesRestoredFiles) {
    // Template order: database, output style, term list, journal list,
    // workform; the last one visited comes first.
    const CString db = Fixture("database.bdt"), style = Fixture("style.bos"), terms = Fixture("termlist.bjl"),
                  journals = Fixture("journals.bjl"), workform = Fixture("workform.bwf");
    // Left over from a longer list. Writing five entries must also remove this one, or the next
    // start would reopen it.
    ui.profile.WriteString("Restored Files", "file7", "/stale");
    // Opened in an order that differs from the template order, so the check below shows that the
    // saved order does not depend on it.
    for (const CString& path : {workform, journals, db, terms}) ASSERT_NE(app->OpenDocumentFile(path), nullptr);
    CDocumentPtr held(app->OpenOutputStyle(style, kOpenNoWindow));  // held, without a window
    ASSERT_TRUE(held);
    // The held style document has no window, yet it is recorded with the others.
    app->CloseAllDocuments(FALSE);
    // The template order read backwards: workform, journal list, term list, output style,
    // database.
    const CStringArray expected = {workform, journals, terms, style, db};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(ui.profile.GetString("Restored Files", "file" + std::to_string(i + 1)), expected[i]) << i;
    EXPECT_FALSE(ui.profile.GetString("Restored Files", "file6").has_value());
    EXPECT_FALSE(ui.profile.GetString("Restored Files", "file7").has_value());
    // The closing leaves the held document alive until its last holder lets go; only then does the
    // count reach 0.
    held.Reset();
    EXPECT_EQ(app->GetDocManager()->GetOpenDocumentCount(), 0);

    // The next start reopens them all.
    EXPECT_TRUE(app->ReloadLastFiles());
    EXPECT_EQ(app->GetDocManager()->GetOpenDocumentCount(), 5);
    app->CloseAllDocuments(FALSE);
    // The option keeps the value it has read, so the profile entry alone would not be noticed; the
    // Reset after it makes the next use read the 0.
    ui.profile.WriteInt("", "Reload Last File", 0);
    g_ReloadLastFile.Reset();
    // With the option off nothing is reopened, although the closing just before left files to
    // restore.
    EXPECT_FALSE(app->ReloadLastFiles());
}

TEST_F(OpenFilesTest, OpenCommandPromptsForManyFilesAndRemembersTheirFolder) {
    InitFileSearchPaths();
    std::filesystem::create_directories(File("picked"));
    const CString a = Fixture("workform.bwf", "picked/a.bwf");
    const CString b = Fixture("style.bos", "picked/b.bos");
    ReadOnlyBoxPrompt box;
    // One answer for two prompts: the second finds none left and is cancelled.
    box.answers = {{a, b}};
    box.tick = true;
    app->OnCommand(ID_FILE_OPEN);
    ASSERT_EQ(box.requests.size(), 1u);
    // Refers into the vector and becomes invalid when the second prompt adds an entry, so the
    // checks after that index box.requests afresh.
    const CFileDialogRequest& request = box.requests[0];
    EXPECT_EQ(request.prompt.title, "Open");
    EXPECT_EQ(request.okText, "");
    EXPECT_TRUE(request.prompt.allowMultiple);
    EXPECT_TRUE(request.showReadOnly);
    EXPECT_FALSE(request.readOnly);
    // Nothing is remembered yet, so the prompt starts in the program's Database folder.
    EXPECT_EQ(request.prompt.initialDir, dir.Path() + "/Database");
    // "*.bjl" appears twice in the first group because term lists and journal lists are separate
    // templates with the same extension.
    EXPECT_EQ(request.prompt.filter,
              "Any Bibrex File|*.bdt;*.bos;*.bjl;*.bjl;*.bwf;*.txt;*.dat;*.out;*.bnc;*.lst;*.frm|"
              "Databases (*.bdt)|*.bdt|Output Styles (*.bos)|*.bos|Term Lists (*.bjl)|*.bjl|"
              "Journal Lists (*.bjl)|*.bjl|Workforms (*.bwf)|*.bwf|Text Files (*.txt)|*.txt|"
              "All Files (*.*)|*.*||");
    EXPECT_EQ(app->GetDocManager()->GetOpenDocumentCount(), 2);
    // Ticked read-only: the documents opened read-only, and the box and the
    // folder of the files are remembered.
    for (CDocument* doc : app->GetDocManager()->GetDocuments())
        EXPECT_TRUE(static_cast<CFileBasedDocument*>(doc)->IsReadOnly());
    EXPECT_EQ(ui.profile.GetInt("", "Open Files Read-Only"), 1);
    EXPECT_EQ(ui.profile.GetString("Directories", "Initial Application Path"), File("picked"));

    app->OnCommand(ID_FILE_OPEN);  // cancelled
    ASSERT_EQ(box.requests.size(), 2u);
    // The cancelled prompt still shows what the first one left behind: the ticked box and the
    // folder of the picked files.
    EXPECT_TRUE(box.requests[1].readOnly);
    EXPECT_EQ(box.requests[1].prompt.initialDir, File("picked"));
}

TEST_F(OpenFilesTest, InitialDirectoriesAreSeededPerKind) {
    ui.profile.WriteString("Directories", "Database File Path", "/refs");
    InitFileSearchPaths();
    // A folder named in the settings is preferred to the program's own, although the search path
    // lists the program's folder first.
    EXPECT_EQ(app->GetInitialDirectory(app->m_pDatabaseTemplate), "/refs");  // the second folder
    EXPECT_EQ(app->GetInitialDirectory(app->m_pWorkformTemplate), dir.Path() + "/Forms");
    EXPECT_EQ(app->GetInitialDirectory(app->m_pImportFileTemplate), dir.Path() + "/Download");
    // Without a template the seed is the program's Database folder, not the "/refs" that the
    // database template gets.
    EXPECT_EQ(app->GetInitialDirectory(nullptr), dir.Path() + "/Database");
    // Asking for the folder was enough to store it: nothing here has called SetInitialDirectory
    // yet.
    EXPECT_EQ(ui.profile.GetString("Directories", "Initial Database Path"), CString("/refs"));

    // Term lists and journal lists share one remembered folder. Setting the folder of a kind also
    // moves the general one, as the check with nullptr shows.
    app->SetInitialDirectory(app->m_pTermListTemplate, "/lists");
    EXPECT_EQ(app->GetInitialDirectory(app->m_pJournalListTemplate), "/lists");
    EXPECT_EQ(app->GetInitialDirectory(nullptr), "/lists");
    // It does not work the other way round: the general folder changes and the kinds keep theirs.
    app->SetInitialDirectory(nullptr, "/any");
    EXPECT_EQ(app->GetInitialDirectory(app->m_pJournalListTemplate), "/lists");
}

// An installed copy: the program's folder cannot be written (the fault file
// system refuses it, which permission bits would not do for root). The
// user's own files then go below XDG_DATA_HOME, made on first use, while the
// search paths still find the shipped files in the program's folder first.
TEST_F(OpenFilesTest, AReadOnlyProgramFolderSeedsTheUsersDataFolders) {
    bxtest::TempDir home;
    const ScopedEnv data("XDG_DATA_HOME", home.Path() + "/data");
    // Declared before the scope that installs it, so it is destroyed after the scope has ended and
    // is never in use when it goes.
    CFaultFileSystem faults(PosixFileSystem());
    CFileSystemScope scope(faults);
    faults.MakeReadOnly(dir.Path());
    // The rest of the test rests on this refusal, so it stops here if the fault is not in force.
    ASSERT_FALSE(faults.CanWriteFolder(dir.Path()));
    const CString user = home.Path() + "/data/Bibrex 4/";
    EXPECT_EQ(GetUserDataFolder(), user);
    // Has to follow MakeReadOnly and the environment variable, because both decide which folders
    // the search paths get.
    InitFileSearchPaths();

    const struct {
        CDocTemplate* tmpl;
        const char* kind;
        CFileSearchPath& search;
    } kinds[] = {
        {app->m_pDatabaseTemplate, "Database", GetDatabaseSearchPath()},
        {app->m_pOutputStyleTemplate, "Styles", GetOutputStyleSearchPath()},
        {app->m_pJournalListTemplate, "Lists", GetListSearchPath()},
        {app->m_pWorkformTemplate, "Forms", GetWorkformSearchPath()},
    };
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.kind);
        EXPECT_EQ(k.search.GetFolders(), (CStringArray{dir.Path() + "/" + k.kind, user + k.kind}));
        // Searching starts with the program's folder, but a prompt starts where the user can
        // write. The folder has to exist after this call, which the next line checks.
        EXPECT_EQ(app->GetInitialDirectory(k.tmpl), user + k.kind);
        EXPECT_TRUE(std::filesystem::is_directory(user + k.kind));
    }
    EXPECT_EQ(app->GetInitialDirectory(nullptr), user + "Database");
    // New files the program names itself go there as well.
    EXPECT_EQ(GetOutputStyleSearchPath().MakeUniqueFileName("Harvard", ".BOS"), user + "Styles/HARVARD.BOS");

    // The Open prompt starts there too.
    ReadOnlyBoxPrompt box;
    app->OnCommand(ID_FILE_OPEN);
    ASSERT_EQ(box.requests.size(), 1u);
    EXPECT_EQ(box.requests[0].prompt.initialDir, user + "Database");

    // A folder the user named comes before the user's own folder (on a
    // profile that has not remembered a folder yet).
    ui.profile.WriteString("Directories", "Initial Database Path", "");
    ui.profile.WriteString("Directories", "Database File Path", "/refs");
    // Drops the settings already read, so that InitFileSearchPaths sees the two values just
    // written.
    ResetOptionSettings();
    InitFileSearchPaths();
    // The order is the program's folder, the named folder, then the user's own. The prompt takes
    // the named one.
    EXPECT_EQ(GetDatabaseSearchPath().GetFolders(), (CStringArray{dir.Path() + "/Database", "/refs", user + "Database"}));
    EXPECT_EQ(app->GetInitialDirectory(app->m_pDatabaseTemplate), "/refs");
}

// A folder named in "Restored Files" or picked to open says it is a folder.
TEST_F(OpenFilesTest, AFolderToOpenIsReportedAsAFolder) {
    InitFileSearchPaths();
    const CString folder = File("notes.bdt");  // a folder named like a database
    std::filesystem::create_directories(folder);
    // The same wording is expected from a direct open and from the restore at start.
    const CString expected = "Could not open " + folder + ": it is a folder, not a file.";
    EXPECT_EQ(app->OpenDocumentFile(folder), nullptr);
    EXPECT_EQ(ui.messages.Single().text, expected);

    // Single counts all messages so far, so the first report has to go before the second is
    // checked.
    ui.messages.Clear();
    ui.profile.WriteString("Restored Files", "file1", folder);
    // The only entry could not be opened, so the reload reports that nothing was restored.
    EXPECT_FALSE(app->ReloadLastFiles());
    EXPECT_EQ(ui.messages.Single().text, expected);
    EXPECT_EQ(app->GetDocManager()->GetOpenDocumentCount(), 0);
}

TEST_F(OpenFilesTest, AWritableProgramFolderKeepsTheUsersFilesThere) {
    bxtest::TempDir home;
    const ScopedEnv data("XDG_DATA_HOME", home.Path() + "/data");
    InitFileSearchPaths();
    // One folder only: the user's data folder is not added while the program's folder can be
    // written.
    EXPECT_EQ(GetDatabaseSearchPath().GetFolders(), CStringArray{dir.Path() + "/Database"});
    EXPECT_EQ(app->GetInitialDirectory(nullptr), dir.Path() + "/Database");
    // Nothing was created below XDG_DATA_HOME, neither by building the paths nor by asking for the
    // starting folder.
    EXPECT_FALSE(std::filesystem::exists(home.Path() + "/data"));
}

TEST_F(OpenFilesTest, PromptForFileNameUsesTheTemplateFilterAndRemembersTheFolder) {
    InitFileSearchPaths();
    ui.prompts.QueuePath("/chosen/place/x.bos");
    CString path;
    // The FALSE asks for a save prompt, and the template supplies the filter, the default
    // extension and the starting folder.
    EXPECT_TRUE(app->PromptForFileName(path, "old.bos", AFX_IDS_SAVEFILE, OFN_OVERWRITEPROMPT, FALSE,
                                       app->m_pOutputStyleTemplate));
    EXPECT_EQ(path, "/chosen/place/x.bos");
    const FilePromptRequest& request = ui.prompts.Requests().back();
    EXPECT_FALSE(request.open);
    EXPECT_EQ(request.fileName, "old.bos");
    EXPECT_EQ(request.defaultExt, "bos");
    EXPECT_EQ(request.filter, "Output Styles (*.bos)|*.bos|All Files (*.*)|*.*||");
    EXPECT_EQ(request.initialDir, dir.Path() + "/Styles");
    // The chosen folder is remembered for output styles and for the application in general. It is
    // not checked for existence; "/chosen/place" is not there.
    EXPECT_EQ(ui.profile.GetString("Directories", "Initial Output Style Path"), CString("/chosen/place"));
    EXPECT_EQ(ui.profile.GetString("Directories", "Initial Application Path"), CString("/chosen/place"));
}

TEST_F(OpenFilesTest, DeleteRemovesTheKeyFileAndSparesFilesInUse) {
    // The data file has a capital extension and its key file a small one; the key file has to be
    // found all the same.
    const CString db = Fixture("database.bdt", "a.BDT");
    Touch(File("a.bdx"));
    const CString alone = Fixture("database.bdt", "b.bdt");
    // One answer for each of the next three calls in turn: yes for a.BDT, no for b.bdt, then yes
    // for b.bdt.
    ui.messages.QueueAnswers({IDYES, IDNO, IDYES});
    EXPECT_TRUE(app->DeleteFileWithPrompt(db));
    EXPECT_FALSE(CFile::Exists(db));
    EXPECT_FALSE(CFile::Exists(File("a.bdx")));
    EXPECT_EQ(ui.messages.Messages()[0].text, "Are you sure you want to delete " + db + "?");
    EXPECT_FALSE(app->DeleteFileWithPrompt(alone));  // No
    EXPECT_TRUE(CFile::Exists(alone));
    EXPECT_TRUE(app->DeleteFileWithPrompt(alone));   // its key file is missing: the data file alone
    EXPECT_FALSE(CFile::Exists(alone));

    // An open document closes first; one still held keeps its file, which is
    // then not deleted.
    const CString open = Fixture("style.bos");
    ASSERT_NE(app->OpenDocumentFile(open), nullptr);
    ui.messages.Clear();
    // The only question is the one about deleting; closing the open document must not ask another.
    ui.messages.QueueAnswers({IDYES});
    EXPECT_TRUE(app->DeleteFileWithPrompt(open));
    EXPECT_EQ(app->GetDocManager()->GetOpenDocumentCount(), 0);
    const CString held = Fixture("style.bos", "held.bos");
    // The holder keeps the document open past the attempt to close it, so the delete fails even
    // though the user said yes.
    CDocumentPtr holder(app->OpenOutputStyle(held, kOpenNoWindow));
    ui.messages.Clear();
    ui.messages.QueueAnswers({IDYES});
    EXPECT_FALSE(app->DeleteFileWithPrompt(held));
    EXPECT_TRUE(CFile::Exists(held));
    EXPECT_EQ(ui.messages.Messages().size(), 2u);  // the question, then the failure
}

TEST_F(OpenFilesTest, ListFilesOpenByTheirHeader) {
    // Both list kinds use .bjl, so the name cannot tell them apart and the header picks the
    // template.
    CDocument* journals = app->OpenListFile(Fixture("journals.bjl", "a.bjl"), kOpenNoWindow);
    ASSERT_NE(journals, nullptr);
    EXPECT_EQ(journals->GetDocTemplate(), app->m_pJournalListTemplate);
    CDocument* terms = app->OpenListFile(Fixture("termlist.bjl", "b.bjl"), kOpenNoWindow);
    ASSERT_NE(terms, nullptr);
    EXPECT_EQ(terms->GetDocTemplate(), app->m_pTermListTemplate);
    // The file is already open, so the same document comes back and no second one is made.
    EXPECT_EQ(app->OpenListFile(File("a.bjl"), 0), journals);
    // A valid output style under a list name: its header names neither list kind, so it is
    // refused.
    const CString style = Fixture("style.bos", "c.bjl");
    EXPECT_EQ(app->OpenListFile(style, 0), nullptr);
    EXPECT_EQ(ui.messages.Single().text, style + "\nThis file has an unexpected format and cannot be opened.");
    // Opened without windows, these documents have no window whose closing would end them, so the
    // test closes them itself.
    journals->OnCloseDocument();
    terms->OnCloseDocument();
}

TEST_F(OpenFilesTest, WorkformsLoadIntoTheListAndTheFirstOfANumberWins) {
    const CString forms = File("Forms");
    const CString more = File("more");
    std::filesystem::create_directories(forms);
    std::filesystem::create_directories(more);
    WriteWorkform(forms + "/BOOK.BWF", 1, "Book, Whole");
    WriteWorkform(forms + "/journal.bwf", 0, "Journal, Article");
    // Has the same number, 0, as journal.bwf. The Forms folder is searched first, so this one is
    // left out.
    WriteWorkform(more + "/ALSO0.BWF", 0, "Second Zero");
    WriteWorkform(more + "/thesis.bwf", 7, "Thesis");
    // An empty file that fits the pattern; it must cost one message and not stop the files after
    // it.
    Touch(forms + "/broken.bwf");
    ui.profile.WriteString("Directories", "Workform File Path", more);
    InitFileSearchPaths();
    app->LoadWorkforms();
    const CWorkformList& list = GetWorkformList();
    // Five files, less the second one numbered 0 and the broken one.
    ASSERT_EQ(list.GetCount(), 3);
    EXPECT_EQ(list.GetAt(0).GetTitle(), "Book, Whole");
    EXPECT_EQ(list.FindByID(0).GetTitle(), "Journal, Article");
    EXPECT_EQ(list.FindByID(0).GetPathName(), forms + "/journal.bwf");
    EXPECT_EQ(list.FindByID(7).GetTitle(), "Thesis");
    EXPECT_TRUE(list.GetAt(0).HasField(45));
    EXPECT_FALSE(list.GetAt(0).HasField(10));
    // Each document closed again; the broken file reported its own error.
    EXPECT_EQ(app->GetDocManager()->GetOpenDocumentCount(), 0);
    EXPECT_EQ(ui.messages.Messages().size(), 1u);
    EXPECT_NE(ui.messages.Messages()[0].text.find("broken.bwf"), CString::npos);
    for (const CString& path : {forms + "/BOOK.BWF", more + "/thesis.bwf"}) {
        CFile probe;
        // Read-write access with exclusive sharing is only granted when nobody else has the file
        // open, so this shows that loading let go of it. One file from each folder is tried.
        EXPECT_TRUE(probe.Open(path, CFile::modeReadWrite | CFile::shareExclusive)) << path;
    }
}

TEST_F(OpenFilesTest, TheStandardWorkformsLoadFromTheProgramsFormsFolder) {
    // The build puts them in bin/Forms beside the program (target
    // standard_workforms); this program lives in tests/ beside bin/.
    std::error_code ec;
    // Uses the error code so that a system without /proc leads to a skip and not to an exception.
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    // The first parent_path drops the program's name and the second drops "tests", which gives the
    // folder that holds bin.
    const auto bin = exe.parent_path().parent_path() / "bin";
    // ec is tested first: after a failed read exe is empty and the path made from it means
    // nothing. A build without the target skips the test and does not fail it.
    if (ec || !std::filesystem::exists(bin / "Forms" / "journal_article.bwf"))
        GTEST_SKIP() << "build the standard_workforms target first";
    // Replaces the fixture's temporary program folder, and has to come before the search paths are
    // built from it.
    SetProgramFolder(bin.string());
    InitFileSearchPaths();
    app->LoadWorkforms();
    const CWorkformList& list = GetWorkformList();
    EXPECT_EQ(list.GetCount(), 20);
    EXPECT_EQ(list.FindByID(0).GetTitle(), "Journal, Article");
    EXPECT_EQ(list.FindByID(19).GetTitle(), "Generic");
    EXPECT_EQ(list.GetDisplayName(2), "C");
    EXPECT_TRUE(list.FindByID(0).HasField(10));
    EXPECT_FALSE(list.FindByID(0).HasField(9));
    EXPECT_EQ(app->GetDocManager()->GetOpenDocumentCount(), 0);
    EXPECT_TRUE(ui.messages.Messages().empty());
}

TEST_F(OpenFilesTest, CommandsOfLaterPartsAreDisabled) {
    for (UINT id : {ID_OPTIONS, ID_TECHNICAL_SUPPORT}) {
        CCmdUI cmd(id);
        // The update is answered, hence TRUE, and the answer is to disable the command. HasCommand
        // tells that there is no handler behind it.
        EXPECT_TRUE(app->OnUpdateCommand(&cmd));
        EXPECT_FALSE(cmd.m_bEnabled) << id;
        EXPECT_FALSE(app->HasCommand(id));
    }
}

TEST_F(OpenFilesTest, ConvertFileTriesTheConvertersInOrderAndReportsAnUnknownFile) {
    CCmdUI before(ID_CONVERT_FILE);
    EXPECT_TRUE(app->OnUpdateCommand(&before));
    EXPECT_FALSE(before.m_bEnabled) << "nothing converts yet";

    // An old paged style (kind 0x8005, version 1023) and three files
    // recognised by name only.
    const CString oldStyle = File("old.out");
    {
        // A header of 16 bytes with each number stored low byte first: the two magic words in
        // bytes 0 to 7, the kind in 12 and 13, the version in 14 and 15. Bytes 8 to 11 stay 0.
        std::vector<BYTE> header(16, 0);
        const std::uint32_t magic[2] = {0x005CF4B4, 0x009AC10C};
        for (int i = 0; i < 2; ++i)
            for (int b = 0; b < 4; ++b) header[i * 4 + b] = static_cast<BYTE>(magic[i] >> (8 * b));
        // 0x8005 is stored as 0x05, 0x80. 1023 is 0x03FF and is stored as 0xFF, 0x03.
        header[12] = 0x05, header[13] = 0x80, header[14] = 1023 & 0xFF, header[15] = 1023 >> 8;
        CFile f(oldStyle, CFile::modeCreate | CFile::modeWrite);
        f.Write(header.data(), 16);
    }
    for (const char* name : {"p.BNC", "l.lst", "other.txt", "legacy.dat"}) {
        CFile f(File(name), CFile::modeCreate | CFile::modeWrite);
        // One byte is too short for a header, so these files can only be told apart by name.
        f.Write("x", 1);
    }
    std::vector<CString> calls;
    // Only its address is used, as a result that is not null. It has to live as long as the
    // converters that hand it out.
    CWorkformDoc done;  // the document a converter gives back
    // Builds a converter that logs its label and the file's name without extension, then succeeds
    // or fails as told. The label and the outcome are captured by value because they are
    // parameters of give and are gone once it returns; calls and done are shared by reference.
    const auto give = [&](const char* what, bool ok) {
        return [&calls, &done, what, ok](const CString& path) -> CDocument* {
            calls.push_back(CString(what) + " " + CPathParts(path).m_name);
            return ok ? &done : nullptr;
        };
    };
    app->m_converters.convertOldVersion = [&](const CString& path, std::uint16_t kind, std::uint16_t version) {
        calls.push_back("old " + CPathParts(path).m_name + " " + std::to_string(kind) + " " + std::to_string(version));
        return &done;
    };
    // This test and the one for old lists only ask; they do not log, so calls holds just the
    // conversions that were tried.
    app->m_converters.isLegacyDatabase = [](const CString& path) { return CPathParts(path).m_ext == ".dat"; };
    app->m_converters.convertLegacyDatabase = give("legacy", true);
    app->m_converters.convertOldPunctuation = give("punctuation", false);
    app->m_converters.isOldList = [](const CString& path) { return CPathParts(path).m_ext == ".lst"; };
    app->m_converters.convertOldList = give("list", true);
    // A new object, because the one above still holds the disabled state.
    CCmdUI after(ID_CONVERT_FILE);
    EXPECT_TRUE(app->OnUpdateCommand(&after));
    EXPECT_TRUE(after.m_bEnabled);

    struct Case {
        const char* name;
        BOOL result;
        // The one log entry expected. For old.out it reads "old old 32773 1023": the label, the
        // file's name, the kind 0x8005 in decimal and the version.
        const char* call;  // "" none
    };
    const Case cases[] = {
        {"old.out", TRUE, "old old 32773 1023"}, {"legacy.dat", TRUE, "legacy legacy"},
        {"p.BNC", FALSE, "punctuation p"},      {"l.lst", TRUE, "list l"},
        {"other.txt", FALSE, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        calls.clear();
        ui.messages.Clear();
        // p.BNC is recognised but its converter gives back null, so the result is FALSE without
        // the message about an unknown format. Only other.txt, which nobody recognises, gets that
        // message.
        EXPECT_EQ(app->ConvertFile(File(c.name)), c.result);
        EXPECT_EQ(calls, CString(c.call).empty() ? std::vector<CString>{} : std::vector<CString>{c.call});
        if (CString(c.call).empty()) {
            EXPECT_EQ(ui.messages.Single().text,
                      "The file " + File(c.name) + " contains data in a unknown format and cannot be converted.");
        } else {
            EXPECT_TRUE(ui.messages.Messages().empty());
        }
    }
    // The generic open never takes the text list path.
    calls.clear();
    // isOldList would accept this file, yet no converter may be called: only the Convert File
    // command takes that way.
    app->OpenDocumentFile(File("l.lst"));
    EXPECT_TRUE(calls.empty());
}

TEST_F(OpenFilesTest, RebuildDatabaseAsksForTheDatabaseAndHandsItToTheConverter) {
    CCmdUI before(ID_REBUILD_DATABASE);
    EXPECT_TRUE(app->OnUpdateCommand(&before));
    EXPECT_FALSE(before.m_bEnabled);  // nothing to rebuild with yet

    std::vector<CString> rebuilt;
    // The return type has to be written out: the body only throws, and without it the lambda would
    // return void and not fit the converter's type.
    app->m_converters.rebuildDatabase = [&](const CString& path) -> CDocument* {
        rebuilt.push_back(path);
        throw CFileException(CFileException::diskFull, -1, "/db/new.bdt");
    };
    CCmdUI after(ID_REBUILD_DATABASE);
    EXPECT_TRUE(app->OnUpdateCommand(&after));
    EXPECT_TRUE(after.m_bEnabled);

    ui.prompts.QueueCancel();
    app->OnRebuildDatabase();
    // A cancelled prompt ends the command before the converter is reached.
    EXPECT_TRUE(rebuilt.empty());
    ui.prompts.QueuePath("/db/old.bdt");
    app->OnRebuildDatabase();
    EXPECT_EQ(rebuilt, (std::vector<CString>{"/db/old.bdt"}));
    const FilePromptRequest& req = ui.prompts.Requests().back();
    EXPECT_TRUE(req.open);
    EXPECT_TRUE(req.mustExist);
    EXPECT_EQ(req.title, "Open");
    // What the rebuild throws is reported, not passed on.
    EXPECT_EQ(ui.messages.Messages().size(), 1u);
}

TEST_F(OpenFilesTest, ImportTextFileAsksWhenTheFileIsMissing) {
    const CString text = File("refs.txt");
    Touch(text);
    ui.prompts.QueuePath(text);
    // none.txt was never created, so the import asks for another file and goes on with the one
    // picked.
    app->ImportTextFile(File("none.txt"), "/db/main.bdt");
    EXPECT_EQ(ui.prompts.Requests().back().title, "Open Import File");
    // The picked file is remembered, not the missing one that was asked for. The database path is
    // stored as it was passed in.
    EXPECT_EQ(ui.profile.GetString("Import File", "File"), text);
    EXPECT_EQ(ui.profile.GetString("Import File", "Database"), CString("/db/main.bdt"));
    ASSERT_EQ(app->m_pImportFileTemplate->GetDocuments().size(), 1u);
    // The import document was opened with the picked path, so the answer reached the template as
    // well as the profile.
    EXPECT_EQ(static_cast<TestImportDoc*>(app->m_pImportFileTemplate->GetDocuments()[0])->m_opened, text);
}

}  // namespace

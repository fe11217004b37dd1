// Search paths, unique file names, the short display form of paths, the
// file-name exchanges, recent-list seeding, the pickers and the mapping of
// stored paths.

#include <gtest/gtest.h>

#include <filesystem>

#include "base/option_settings.h"
#include "base/path_parts.h"
#include "framework/exchange.h"
#include "framework/file_locations.h"
#include "framework/file_locations_dialog.h"
#include "framework/file_locations_display.h"
#include "framework/file_locations_recent.h"
#include "framework/path_mapping.h"
#include "platform/core/file.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/temp_dir.h"

namespace {

// The CFile is destroyed at the closing brace, so the file is empty and closed when this returns.
// The tests create its folder first with Folder.
void Touch(const CString& path) { CFile file(path, CFile::modeCreate | CFile::modeWrite); }

// Stands in for a dialog: the exchanges read and write texts by control id. Reading an id that was
// never set adds an empty string to the map, so an untouched control reads as empty.
class Controls : public IExchangeControls {
public:
    CString GetControlText(int id) override { return texts[id]; }
    void SetControlText(int id, const CString& text) override { texts[id] = text; }
    CStringArray GetListItems(int) override { return {}; }
    void SetListItems(int, const CStringArray&) override {}
    void FocusControl(int id) override { focused = id; }
    std::map<int, CString> texts;
    // The last control asked to take the focus; 0 means none was.
    int focused = 0;
};

class FileLocationsTest : public ::testing::Test {
protected:
    // The fixture's members are built before SetUp runs, so dir already has a path to hand over.
    // The program folder is global state, which is why TearDown clears it again.
    void SetUp() override {
        ResetOptionSettings();
        SetProgramFolder(dir.Path());
    }
    // Runs before dir is destroyed, so the global program folder never names a folder that has
    // already been removed.
    void TearDown() override {
        SetProgramFolder({});
        ResetOptionSettings();
    }
    // Creates missing parents too and accepts a folder that is already there, so a test may ask
    // for the same name twice.
    CString Folder(const CString& name) {
        const CString path = dir.File(name);
        std::filesystem::create_directories(path);
        return path;
    }
    bxtest::TempDir dir;
    bxtest::ScriptedUi ui;
};

TEST(FileSearchPath, AddDirectoriesComparesWholeItems) {
    CFileSearchPath path;
    path.AddDirectories("/p/Database");
    path.AddDirectories("/d/Refs;/e/More");
    path.AddDirectories("/p/Database");  // nothing new
    path.AddDirectories("/d/Ref;;/e/More");  // contained in /d/Refs, still its own folder
    // From the last call only "/d/Ref" is new: the empty item between the two semicolons is
    // dropped and "/e/More" is already in the list. The first appearance decides the order.
    EXPECT_EQ(path.GetDirectories(), "/p/Database;/d/Refs;/e/More;/d/Ref");
    EXPECT_EQ(path.GetFolders(), (CStringArray{"/p/Database", "/d/Refs", "/e/More", "/d/Ref"}));
}

TEST_F(FileLocationsTest, InitBuildsTheFourPathsFromTheProgramFolderAndSettings) {
    ui.profile.WriteString("Directories", "Database File Path", "/d/Refs;/e/More");
    // A stored Windows path: the drive letter goes and the backslashes turn, so it is expected
    // below as "/Lists/Old".
    ui.profile.WriteString("Directories", "Lists File Path", "C:\\Lists\\Old");
    InitFileSearchPaths();
    // The program's own folder comes first and the folders from the profile follow in their stored
    // order.
    EXPECT_EQ(GetDatabaseSearchPath().GetDirectories(), dir.Path() + "/Database;/d/Refs;/e/More");
    EXPECT_EQ(GetDatabaseSearchPath().GetPattern(), "*.BDT");
    EXPECT_EQ(GetWorkformSearchPath().GetDirectories(), dir.Path() + "/Forms");
    EXPECT_EQ(GetOutputStyleSearchPath().GetPattern(), "*.BOS");
    EXPECT_EQ(GetListSearchPath().GetDirectories(), dir.Path() + "/Lists;/Lists/Old");
    // Unlike the entries of the search path, the default folder ends in a slash.
    EXPECT_EQ(GetDefaultDatabaseFolder(), dir.Path() + "/Database/");
}

TEST_F(FileLocationsTest, FindFilesMatchesThePatternInAnyCaseFolderByFolder) {
    const CString a = Folder("a"), b = Folder("b");
    Touch(a + "/Two.bwf");
    Touch(a + "/one.BWF");
    Touch(a + "/note.txt");
    // A folder whose name fits the pattern; the result must hold files only, so it is absent from
    // the expected list.
    Folder("a/dir.bwf");
    Touch(b + "/three.bWf");
    CFileSearchPath path;
    path.SetPattern("*.BWF");
    // The folder that does not exist adds nothing and does not stop the search.
    path.AddDirectories(a + ";" + b + ";" + dir.File("missing"));
    CStringArray found;
    path.FindFiles(found);
    EXPECT_EQ(found, (CStringArray{a + "/Two.bwf", a + "/one.BWF", b + "/three.bWf"}));
}

TEST_F(FileLocationsTest, UniqueNamesCountUpAndIgnoreCase) {
    const CString forms = Folder("Forms");
    CFileSearchPath path;
    path.AddDirectories(forms);
    // The name is cut to eight characters and the comma, the eighth, becomes "_". No number is
    // added while that name is free.
    EXPECT_EQ(path.MakeUniqueFileName("Journal, Article", ".BWF"), forms + "/JOURNAL_.BWF");
    Touch(forms + "/JOURNAL_.BWF");
    // Takes JOURNAL0 to JOURNAL9, where one digit replaces the eighth character. The next number,
    // 10, needs two places, so the stem shrinks to JOURNA.
    for (int n = 0; n <= 9; ++n) Touch(forms + "/JOURNAL" + std::to_string(n) + ".BWF");
    EXPECT_EQ(path.MakeUniqueFileName("Journal, Article", ".BWF"), forms + "/JOURNA10.BWF");
    Touch(forms + "/journa10.bwf");  // another letter case is the same name to a user
    EXPECT_EQ(path.MakeUniqueFileName("Journal, Article", ".BWF"), forms + "/JOURNA11.BWF");
    // 11 to 99 use up the two-digit names; 100 then leaves room for five letters, JOURN.
    for (int n = 11; n <= 99; ++n) Touch(forms + "/JOURNA" + std::to_string(n) + ".BWF");
    EXPECT_EQ(path.MakeUniqueFileName("Journal, Article", ".BWF"), forms + "/JOURN100.BWF");
    // Characters a short name cannot hold become "_"; letters are capitals.
    EXPECT_EQ(path.MakeUniqueFileName("a\xE9{x}@'b", ".BWF"), forms + "/A_{X}@'B.BWF");
}

TEST_F(FileLocationsTest, UniqueNamesRunOut) {
    const CString forms = Folder("Forms");
    CFileSearchPath path;
    path.AddDirectories(forms);
    Touch(forms + "/AB.X");
    // The stem has two letters, so up to three digits fit without shortening it. With the plain
    // name and 0 to 999 all taken, the result is an empty string and not a four-digit name, so a
    // caller has to test for it.
    for (int n = 0; n <= 999; ++n) Touch(forms + "/AB" + std::to_string(n) + ".X");
    EXPECT_EQ(path.MakeUniqueFileName("ab", ".X"), "");
}

TEST(AbbreviateExpand, TableBothWays) {
    const CString folder = "/opt/bx/Database/";
    const struct {
        const char* path;
        const char* shown;
    } cases[] = {
        {"/opt/bx/Database/x.bdt", "x"},
        {"/opt/bx/Database/Sub/x.bdt", "Sub/x"},
        {"/home/u/x.bdt", "/home/u/x"},
        {"/opt/bx/Database/x.BDT", "x.BDT"},       // kept: another file here
        {"/opt/bx/database/x.bdt", "/opt/bx/database/x"},  // another folder here
        {"/opt/bx/Database/x.txt.bdt", "x.txt"},
    };
    // Each row is checked in both directions, so a shown form must lead back to exactly the path
    // it came from. That is why "x.BDT" keeps its extension: shown as "x" it would expand to
    // x.bdt.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(AbbreviatePath(c.path, folder, ".bdt"), c.shown);
        EXPECT_EQ(ExpandPath(c.shown, folder, ".bdt"), c.path);
    }
    // A dot in the name does not count as having the extension: "a.txt" still gets ".bdt" added.
    EXPECT_EQ(ExpandPath("a.txt", folder, ".bdt"), "/opt/bx/Database/a.txt.bdt");
    // Empty stays empty and does not become the folder plus a bare extension.
    EXPECT_EQ(ExpandPath("", folder, ".bdt"), "");
}

TEST_F(FileLocationsTest, FileNameExchangesAndTheirChecks) {
    Controls controls;
    CString database = dir.Path() + "/Database/Sub/main.bdt";
    CString journals;
    // false moves data from the variables to the controls, true moves it back. The empty journal
    // path shows as "[None]".
    ASSERT_TRUE(RunDataExchange(controls, false, [&](CDataExchange& dx) {
        DDX_DatabaseFileName(dx, 1, database);
        DDX_JournalListFileName(dx, 2, journals);
    }));
    EXPECT_EQ(controls.texts[1], "Sub/main");
    EXPECT_EQ(controls.texts[2], "[None]");

    // Saving: "[None]" stays empty; a missing style is refused with 61729.
    CString style;
    controls.texts[3] = "Missing";
    // Each check follows the exchange of its own field, so it sees the path just read, and a
    // failure puts the focus on that control, here 3. The empty journal path passes its check.
    EXPECT_FALSE(RunDataExchange(controls, true, [&](CDataExchange& dx) {
        DDX_JournalListFileName(dx, 2, journals);
        DDV_JournalListFileExists(dx, journals);
        DDX_OutputStyleFileName(dx, 3, style);
        DDV_OutputStyleFileExists(dx, style);
    }));
    EXPECT_EQ(journals, "");
    // The variable already holds the expanded path although the check refused it; the message and
    // the Touch below both use it.
    EXPECT_EQ(style, dir.Path() + "/Styles/Missing.bos");
    EXPECT_EQ(ui.messages.Single().text,
              style + "\nThe file or folder was not found. Check that the path and the file name are correct.");
    EXPECT_EQ(controls.focused, 3);

    Folder("Styles");
    Touch(style);
    ui.messages.Clear();
    // The same text passes once the file exists, without a message.
    EXPECT_TRUE(RunDataExchange(controls, true, [&](CDataExchange& dx) {
        DDX_OutputStyleFileName(dx, 3, style);
        DDV_OutputStyleFileExists(dx, style);
    }));
    EXPECT_TRUE(ui.messages.Messages().empty());
}

TEST_F(FileLocationsTest, RecentListsAreSeededOnlyWhenTheirFirstEntryIsEmpty) {
    const CString db = Folder("Database");
    Touch(db + "/a.bdt");
    Touch(db + "/B.BDT");
    Touch(db + "/c.txt");
    Touch(Folder("Styles") + "/s.bos");
    // An entry in file1 is enough to leave the list alone, even if its file is gone.
    ui.profile.WriteString("Recent Styles", "file1", "/gone/old.bos");  // missing, still counts
    LoadRecentFileLists();
    EXPECT_EQ(ui.profile.GetString("Recent Databases", "file1"), db + "/a.bdt");
    EXPECT_EQ(ui.profile.GetString("Recent Databases", "file2"), db + "/B.BDT");
    // c.txt does not fit the database pattern, which leaves two entries.
    EXPECT_EQ(GetRecentDatabases().GetEntries().size(), 2u);
    EXPECT_EQ(GetRecentStyles().GetEntries(), (CStringArray{"/gone/old.bos"}));
    // s.bos in the Styles folder was not appended behind the existing entry.
    EXPECT_FALSE(ui.profile.GetString("Recent Styles", "file2").has_value());
}

TEST_F(FileLocationsTest, PickersStartAtTheCurrentFile) {
    ui.prompts.QueuePath("/chosen/x.bdt");
    CString chosen;
    EXPECT_TRUE(ChooseDatabaseFile("/data/refs/main.bdt", chosen, TRUE));
    EXPECT_EQ(chosen, "/chosen/x.bdt");
    const FilePromptRequest& request = ui.prompts.Requests().back();
    EXPECT_TRUE(request.open);
    EXPECT_EQ(request.title, "Open Database");
    // The current path is split: its name fills the name box and its folder is where the prompt
    // starts.
    EXPECT_EQ(request.fileName, "main.bdt");
    EXPECT_EQ(request.initialDir, "/data/refs");
    EXPECT_EQ(request.defaultExt, "bdt");
    EXPECT_EQ(request.filter, "Databases (*.bdt)|*.bdt|All Files (*.*)|*.*||");
    EXPECT_TRUE(request.mustExist);

    // No answer is queued any more, which the scripted prompt treats as a cancel. The last
    // argument sets mustExist.
    EXPECT_FALSE(ChooseDatabaseFile("", chosen, FALSE));  // cancelled
    EXPECT_FALSE(ui.prompts.Requests().back().mustExist);
    // Without a current file the picker names no starting folder.
    EXPECT_EQ(ui.prompts.Requests().back().initialDir, "");
    EXPECT_FALSE(ChooseJournalListFile("", chosen));
    EXPECT_EQ(ui.prompts.Requests().back().title, "Open Journal List");
    EXPECT_EQ(ui.prompts.Requests().back().filter, "Journal Files (*.bjl)|*.bjl|All Files (*.*)|*.*||");
}

TEST_F(FileLocationsTest, StoredPathsAreMapped) {
    const CString refs = Folder("Refs");
    Touch(refs + "/Main.BDT");
    EXPECT_EQ(MapStoredPath("C:\\Refs\\x.bdt"), "/Refs/x.bdt");
    // A share has no drive letter to drop; only the slashes turn.
    EXPECT_EQ(MapStoredPath("\\\\server\\share\\x.bos"), "//server/share/x.bos");
    EXPECT_EQ(MapStoredPath(dir.Path() + "/refs/main.bdt"), refs + "/Main.BDT");  // found in another case
    // With no match in any letter case the path comes back as given, including the "refs" that
    // differs from the real folder.
    EXPECT_EQ(MapStoredPath(dir.Path() + "/refs/none.bdt"), dir.Path() + "/refs/none.bdt");
    EXPECT_EQ(MapStoredPath(refs + "/Main.BDT"), refs + "/Main.BDT");
}

TEST(FilePattern, MatchesIgnoringCase) {
    const struct {
        const char* name;
        const char* pattern;
        bool match;
    } cases[] = {
        {"a.bdt", "*.BDT", true},   {"A.BDT", "*.bdt", true},  {"a.bdtx", "*.BDT", false},
        {"ALTERNAT.TXT", "alternat.txt", true}, {"x.bdt", "?.bdt", true}, {"xy.bdt", "?.bdt", false},
        {"a.b.bdt", "*.*", true},   {"", "*", true},           {"abc", "a*c*", true},
        {"\xC9.bdt", "\xE9.bdt", false},  // only ASCII letters fold
    };
    // The pattern has to cover the whole name, so "a.bdtx" fails "*.BDT". "?" takes exactly one
    // character, while "*" may take none, as with the empty name.
    for (const auto& c : cases) EXPECT_EQ(MatchFilePattern(c.name, c.pattern), c.match) << c.name << " " << c.pattern;
}

}  // namespace

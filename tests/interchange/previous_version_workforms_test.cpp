// Previous-version workforms and the journal-title migration: ".frm" files
// found through "Bibrex3.ini" brought over as workform files, the remap
// table and its profile values, the dialog's check states, the flagged
// workforms rewritten, the per-record move; then both conversions of older
// databases through File Open with this migration installed.
#include <gtest/gtest.h>

#include <filesystem>

#include "framework/file_locations.h"
#include "framework/workform_doc.h"
#include "interchange/journal_field_remap.h"
#include "interchange/previous_version_workforms.h"
#include "platform/core/file.h"
#include "records/database_conversion.h"
#include "tests/records/records_fixture.h"
#include "tests/support/legacy/legacy_database_writer.h"
#include "tests/support/legacy/previous_version_writer.h"

namespace {

using legacytest::PreviousWorkform;

// Creates missing parent folders first, so a test can name a file such as "old/forms/REPORT.FRM"
// without preparing the tree. modeCreate empties a file that exists already. The explicit Close
// ends the exclusive share before the code under test opens the same path.
void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    CFile f(path, CFile::modeCreate | CFile::modeWrite | CFile::shareExclusive);
    f.Write(bytes.data(), static_cast<UINT>(bytes.size()));
    f.Close();
}

// Goes through the byte writer, so line ends reach the disk exactly as the settings writer
// produced them, with no text-mode translation.
void WriteText(const std::string& path, const std::string& text) {
    WriteBytes(path, std::vector<std::uint8_t>(text.begin(), text.end()));
}

// Takes the whole file in one read sized by its length. The result serves as a snapshot: a test
// reads the file before and after a step and compares the two vectors.
std::vector<BYTE> FileBytes(const std::string& path) {
    CFile f(path, CFile::modeRead | CFile::shareDenyNone);
    std::vector<BYTE> bytes(static_cast<std::size_t>(f.GetLength()));
    f.Read(bytes.data(), static_cast<UINT>(bytes.size()));
    return bytes;
}

// Field numbers start at 1 but the names array starts at 0, so names[8] is the name of field 9.
// The import test reads it back with GetFieldName(9).
PreviousWorkform Form(const std::string& title, std::int16_t number, std::vector<int> fields) {
    PreviousWorkform f;
    f.title = title;
    f.number = number;
    f.fields = std::move(fields);
    f.names[8] = "Journal Name";
    return f;
}

// Puts a workform straight into the global list without going through a file or the import. The
// field names are the standard ones; when path is left empty the definition names no file.
void AddListed(const CString& title, std::int16_t number, std::initializer_list<int> fields, const CString& path = {}) {
    CWorkformDefinition def;
    def.title = title;
    def.number = number;
    def.names = StandardFieldNames();
    def.path = path;
    for (int n : fields) def.fields.Add(n);
    GetWorkformList().AddFromDefinition(def);
}

// Records what dialog 3184 was shown and answers with the states given.
class ScriptedJournalFields : public IUpdateJournalFieldsPrompt {
public:
    // The constructor installs this object and keeps the prompt that was there; the destructor
    // puts that one back. Two instances must therefore be nested, the later one destroyed first,
    // as happens with the local CheckAll inside the last test.
    ScriptedJournalFields() : m_previous(SetUpdateJournalFieldsPrompt(this)) {}
    ~ScriptedJournalFields() override { SetUpdateJournalFieldsPrompt(m_previous); }
    int Run(std::vector<CJournalFieldsItem>& items) override {
        // The copy is taken before the answers are applied, so a test sees the check states the
        // caller passed in. Items whose number is not in check keep their state. The states are
        // changed even when answer is IDCANCEL, which lets a test prove that the caller ignores
        // them after a cancel.
        shown = items;
        for (auto& item : items)
            if (check.count(item.number) != 0) item.checked = check.at(item.number);
        return answer;
    }
    std::vector<CJournalFieldsItem> shown;
    std::map<int, bool> check;
    int answer = IDOK;

private:
    IUpdateJournalFieldsPrompt* m_previous;
};

class PreviousVersionTest : public ::testing::Test {
protected:
    // The workform list and the search path are global, so each test starts by emptying one and
    // pointing the other at its own temporary "forms" folder, where the imported files are
    // expected.
    void SetUp() override {
        GetWorkformList().RemoveAll();
        std::filesystem::create_directories(dir.File("forms"));
        GetWorkformSearchPath().SetDirectories(dir.File("forms"));
        // The order matters: "profile" is searched before "beside". Neither folder is created
        // here; a test that needs one gets it by writing a file into it.
        migration.SetSettingsFolders({dir.File("profile"), dir.File("beside")});
    }
    // Clears the same globals again, so that no workform and no path into the deleted temporary
    // folder is left for the next test.
    void TearDown() override {
        GetWorkformList().RemoveAll();
        GetWorkformSearchPath().SetDirectories({});
    }
    bxtest::TempDir dir;
    bxtest::ScriptedUi ui;
    CPreviousVersionWorkforms migration;
};

TEST_F(PreviousVersionTest, FrmFilesNamedByTheSettingsFileBecomeWorkformFiles) {
    // A stored path of the other platform, in another letter case than the
    // folders on disk.
    std::string stored = "C:" + dir.Path() + "/OLD/BIBREX3.EXE";
    // With a temporary folder /tmp/t the stored path becomes "C:\tmp\t\OLD\BIBREX3.EXE". To find
    // old/forms/REPORT.FRM from it, the import has to drop the drive, turn the separators round,
    // ignore letter case and look in the "forms" folder beside the program.
    for (char& c : stored) c = c == '/' ? '\\' : c;
    WriteText(dir.File("beside/BIBREX3.INI"), legacytest::WritePreviousSettings(stored, dir.File("more")));
    WriteBytes(dir.File("old/forms/REPORT.FRM"), legacytest::WritePreviousWorkform(Form("Report", 300, {1, 4, 9})));
    WriteBytes(dir.File("more/letter.frm"), legacytest::WritePreviousWorkform(Form("Letter", 301, {1, 2})));
    WriteBytes(dir.File("more/again.frm"), legacytest::WritePreviousWorkform(Form("Again", 302, {1})));
    WriteText(dir.File("more/notes.txt"), "not a workform");
    // Number 302 is taken before the import starts. again.frm carries the same number, so of the
    // three .frm files two come over, and the entry already in the list keeps its title.
    AddListed("Already here", 302, {1});

    EXPECT_TRUE(migration.ImportPreviousVersionWorkforms());
    EXPECT_EQ(migration.GetImportedCount(), 2);
    const CWorkform* report = GetWorkformList().FindEntryByID(300);
    // Asserted rather than expected, because the next lines dereference the pointer.
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(report->GetTitle(), "Report");
    EXPECT_EQ(report->GetFieldName(9), "Journal Name");
    EXPECT_FALSE(report->HasField(10));
    EXPECT_TRUE(CFile::Exists(dir.File("forms/REPORT.BWF")));
    EXPECT_TRUE(CFile::Exists(dir.File("forms/LETTER.BWF")));
    EXPECT_FALSE(CFile::Exists(dir.File("forms/AGAIN.BWF"))) << "302 is loaded already";
    EXPECT_EQ(GetWorkformList().FindByID(302).GetTitle(), "Already here");
    // The profile's folder comes first.
    WriteText(dir.File("profile/bibrex3.ini"), legacytest::WritePreviousSettings("", ""));
    // The settings file is looked up again on this call, so the newly written one in "profile"
    // wins over the one in "beside". Its two paths are empty and give no folders, and the other
    // settings file is not used to fill the gap.
    EXPECT_EQ(migration.FindSettingsFile(), dir.File("profile/bibrex3.ini"));
    EXPECT_TRUE(migration.GetFormFolders().empty());
}

// Having nothing to import counts as success, so a true result does not mean that anything was
// found; the imported count tells that.
TEST_F(PreviousVersionTest, WithoutASettingsFileNothingComesOverAndTheStepSucceeds) {
    EXPECT_TRUE(migration.ImportPreviousVersionWorkforms());
    EXPECT_EQ(migration.GetImportedCount(), 0);
    EXPECT_EQ(GetWorkformList().GetCount(), 0);
}

// Five workforms cover the selection. 5 and 17762 have field 9 and still stay out, 300 has 9
// without 10, 301 has both but also a stored choice, and 302 has no field 9. The table is expected
// to hold 300 and 301.
TEST_F(PreviousVersionTest, TheRemapTableHoldsUserWorkformsWithNineWithoutTenOrAStoredChoice) {
    AddListed("Standard", 5, {9});
    AddListed("Reserved", 17762, {9});
    AddListed("Nine only", 300, {1, 9});
    AddListed("Nine and ten", 301, {9, 10});
    AddListed("Neither", 302, {1});
    ui.profile.WriteInt(kWorkformRemapSection, "301", 1);
    // Starts with a value for 300 that collecting must replace by 0. Collecting also gives 301 a 0
    // although 1 is stored for it; the stored value arrives with the separate load step, so
    // loading has to follow collecting.
    CWorkformRemapTable table{{300, 5}};
    migration.CollectRemapWorkforms(table);
    EXPECT_EQ(table, (CWorkformRemapTable{{300, 0}, {301, 0}}));
    migration.LoadWorkformRemapSettings(table);
    EXPECT_EQ(table, (CWorkformRemapTable{{300, 0}, {301, 1}}));
    table[300] = 1;
    table[301] = 0;
    // A cleared choice is written too: 301 goes from the stored 1 to 0. Reading gives 0 both for a
    // stored 0 and for a number without an entry, such as 999.
    migration.SaveWorkformRemapSettings(table);
    EXPECT_EQ(migration.GetWorkformRemapSetting(300), 1);
    EXPECT_EQ(migration.GetWorkformRemapSetting(301), 0);
    EXPECT_EQ(migration.GetWorkformRemapSetting(999), 0);
}

TEST_F(PreviousVersionTest, TheDialogShowsTheTableAndOkWritesItsCheckStatesBack) {
    AddListed("Nine only", 300, {9});
    CWorkformRemapTable table{{300, 1}, {301, 0}};
    // No prompt is installed yet at this point, so this call has to come before the scripted
    // dialog is constructed.
    EXPECT_EQ(migration.RunUpdateJournalFieldsDialog(table), IDCANCEL) << "no window layer: nothing is converted";
    ScriptedJournalFields dialog;
    dialog.check = {{300, false}, {301, true}};
    EXPECT_EQ(migration.RunUpdateJournalFieldsDialog(table), IDOK);
    ASSERT_EQ(dialog.shown.size(), 2u);
    EXPECT_EQ(dialog.shown[0].title, "Nine only");
    EXPECT_TRUE(dialog.shown[0].checked);
    // 301 is in the table but not in the workform list, so no title can be found for it and the
    // placeholder is shown. The items follow the table's ascending numbers.
    EXPECT_EQ(dialog.shown[1].title, "<Default>");
    EXPECT_FALSE(dialog.shown[1].checked);
    EXPECT_EQ(table, (CWorkformRemapTable{{300, 0}, {301, 1}}));
    dialog.answer = IDCANCEL;
    // The script checks 300 in the items and then cancels. The table must still hold 0 for it,
    // which shows that states are copied back after OK and not after a cancel.
    dialog.check = {{300, true}};
    EXPECT_EQ(migration.RunUpdateJournalFieldsDialog(table), IDCANCEL);
    EXPECT_EQ(table, (CWorkformRemapTable{{300, 0}, {301, 1}}));
}

TEST_F(PreviousVersionTest, AFlaggedWorkformIsRewrittenToFieldTenAndOneWithTenIsLeftAlone) {
    WriteText(dir.File("profile/Bibrex3.ini"), legacytest::WritePreviousSettings("", dir.File("old")));
    WriteBytes(dir.File("old/a.frm"), legacytest::WritePreviousWorkform(Form("Nine", 300, {1, 9})));
    WriteBytes(dir.File("old/b.frm"), legacytest::WritePreviousWorkform(Form("Both", 301, {9, 10})));
    WriteBytes(dir.File("old/c.frm"), legacytest::WritePreviousWorkform(Form("Unflagged", 302, {9})));
    ASSERT_TRUE(migration.ImportPreviousVersionWorkforms());
    // Snapshots are taken after the import, because the import is what creates the .BWF files, and
    // before the update that must not touch them.
    const auto both = FileBytes(dir.File("forms/B.BWF"));
    const auto unflagged = FileBytes(dir.File("forms/C.BWF"));
    // The four entries are four cases: flagged with 9 alone, flagged with 9 and 10, not flagged,
    // and a flagged number for which no workform is loaded.
    migration.UpdateRemappedWorkforms({{300, 1}, {301, 1}, {302, 0}, {303, 1}});
    const CWorkform& nine = GetWorkformList().FindByID(300);
    EXPECT_FALSE(nine.HasField(9));
    EXPECT_TRUE(nine.HasField(10));
    EXPECT_EQ(nine.GetFieldName(10), "Journal Name");
    CWorkformDoc reread;
    // The document is a local object; without this, closing it would make the framework delete it.
    reread.m_bAutoDelete = false;
    // Opens the file again to check what was saved, since the assertions above look at the loaded
    // entry. The name has to move with the field: "Journal Name" belonged to field 9 and must now
    // be on field 10.
    ASSERT_TRUE(reread.OpenFile(dir.File("forms/A.BWF"), kOpenNoWindow | kOpenReadOnly));
    EXPECT_TRUE(reread.GetUsedFields().Contains(10));
    EXPECT_FALSE(reread.GetUsedFields().Contains(9));
    EXPECT_EQ(reread.GetFieldName(10), "Journal Name");
    reread.OnCloseDocument();
    EXPECT_EQ(FileBytes(dir.File("forms/B.BWF")), both);
    EXPECT_EQ(FileBytes(dir.File("forms/C.BWF")), unflagged);
}

TEST_F(PreviousVersionTest, TheRecordMoveFollowsTheWorkformAndTheTable) {
    // The fields a workform has decide what happens to its records, so the three entries are
    // chosen for that: 0 has 10 without 9, 8 has 7 and 10, and 40 has both 9 and 10.
    AddListed("Journal", 0, {1, 4, 10});
    AddListed("Book, Edited", 8, {7, 10});
    AddListed("Both", 40, {9, 10});
    struct Case {
        const char* name;
        int workform;
        std::map<int, std::string> before;
        const CWorkformRemapTable* table;
        std::map<int, std::string> after;
    };
    const CWorkformRemapTable flag40{{40, 1}};
    const CWorkformRemapTable clear40{{40, 0}};
    // The second case depends on the order of the moves. Field 10 "T" is appended to field 7 "Ed",
    // giving "EdT", and then field 9 "N" goes into the emptied field 10. Moving 9 first would make
    // field 10 "TN" and field 7 "EdTN", mixing the two texts.
    const Case cases[] = {
        {"ten without nine: nine appended to ten", 0, {{9, "Nat"}, {10, "J "}}, nullptr, {{10, "J Nat"}}},
        {"workform 8: ten to seven first, then nine to ten", 8, {{7, "Ed"}, {9, "N"}, {10, "T"}}, nullptr,
         {{7, "EdT"}, {10, "N"}}},
        {"nine and ten: left alone without a flag", 40, {{9, "N"}, {10, "T"}}, &clear40, {{9, "N"}, {10, "T"}}},
        {"nine and ten: moved with a flag", 40, {{9, "N"}, {10, "T"}}, &flag40, {{10, "TN"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DBRecord r;
        // The record lives on the stack, so it must not delete itself.
        r.m_bAutoDelete = false;
        r.SetWorkformID(c.workform);
        for (const auto& [n, text] : c.before) r.SetField(n, CStyledString(CString(text)));
        RemapJournalTitleField(r, c.table);
        std::map<int, std::string> got;
        // Empty fields are left out of the map, so comparing it with after also proves that the
        // field moved from is empty.
        for (int n = 1; n <= 45; ++n)
            if (!r.GetField(n).IsEmpty()) got[n] = r.GetField(n).GetText();
        EXPECT_EQ(got, c.after);
    }
    // Style runs travel with the text.
    DBRecord r;
    r.m_bAutoDelete = false;
    r.SetWorkformID(0);
    r.SetField(10, CStyledString("A"));
    CStyledString italic;
    italic.AppendStyledChar('B', kStyleItalic);
    r.SetField(9, italic);
    RemapJournalTitleField(r, nullptr);
    // A plain "A" followed by an italic "B" must give two runs; a move that copied text alone
    // would leave one.
    ASSERT_EQ(r.GetField(10).GetRuns().GetSize(), 2);
    EXPECT_EQ(r.GetField(10).GetRuns()[1].flags, kStyleItalic);
}

// ---- both conversions through File Open ---------------------------------------------------

class ConversionByOpenTest : public rectest::RecordsTest {
protected:
    void SetUp() override {
        // Installed before the base set-up, so whatever that starts already finds this migration.
        // The earlier pointer is kept for TearDown.
        previous = SetWorkformMigration(&migration);
        RecordsTest::SetUp();
        RemakeAppWithWorkforms();
        std::filesystem::create_directories(File("forms"));
        GetWorkformSearchPath().SetDirectories(File("forms"));
        migration.SetSettingsFolders({File("profile")});
        dialog.check = {{300, true}};
    }
    // The base class is torn down while the migration is still installed. The global pointers are
    // reset afterwards but before the members are destroyed, so none of them is left pointing at
    // this fixture's migration.
    void TearDown() override {
        RecordsTest::TearDown();
        DBDatabase::SetOldVersionConverter(nullptr);
        SetWorkformMigration(previous);
        GetWorkformSearchPath().SetDirectories({});
    }
    // Every record's fields as "n=text" joined by "|".
    static std::vector<std::string> Fields(DBDatabase& db) {
        std::vector<std::string> out;
        const DBRecordSet all = db.GetAllRecords();
        // GetNext takes the previous id: -1 starts the walk and a negative result ends it. Records
        // come out in the set's order, and the expected lists rely on that.
        for (int id = all.GetNext(-1); id >= 0; id = all.GetNext(id)) {
            DBRecord r;
            r.m_bAutoDelete = false;
            db.LoadRecord(r, id);
            // Each line begins with the workform number, so a record of workform 300 with fields 1
            // and 10 reads "300|1=Author|10=Nature".
            std::string s = std::to_string(r.GetWorkformID());
            for (int n = 1; n <= 45; ++n)
                if (!r.GetField(n).IsEmpty()) s += "|" + std::to_string(n) + "=" + r.GetField(n).GetText();
            out.push_back(s);
        }
        return out;
    }
    CPreviousVersionWorkforms migration;
    ScriptedJournalFields dialog;
    IWorkformMigration* previous = nullptr;
};

TEST_F(ConversionByOpenTest, AnEarlierPagedDatabaseConvertsWithItsFrmWorkformsAndJournalTitlesMove) {
    WriteText(File("profile/Bibrex3.ini"), legacytest::WritePreviousSettings("", File("old")));
    WriteBytes(File("old/paper.frm"), legacytest::WritePreviousWorkform(Form("Paper", 300, {1, 4, 9})));
    AddListed("Journal", 0, {1, 4, 10});
    const CString src = File("source.bdt");
    {
        // The source is made with the current program and changed into an earlier version
        // afterwards. Both records keep the journal title in field 9.
        DBDocument* doc = Open("source.bdt");
        DBDatabase& db = doc->GetDatabase();
        for (auto [workform, nine] : {std::pair{300, "Nature"}, std::pair{0, "Cell"}}) {
            DBRecord r;
            r.m_bAutoDelete = false;
            r.SetDatabase(&db);
            r.SetWorkformID(workform);
            r.SetField(1, CStyledString("Author"));
            r.SetField(9, CStyledString(nine));
            r.SetRecordNumber(db.GetNextRecordNumber());
            db.AddRecord(r, db.GetFreeRecordNumber());
        }
        db.Commit();
        // The document has to be closed before the version is patched, because the patch opens the
        // file for exclusive use.
        Close(doc);
    }
    {
        CFile f(src, CFile::modeReadWrite | CFile::shareExclusive);
        f.Seek(14, CFile::begin);
        // The low byte comes first: 0x03 * 256 + 0xFF is 768 + 255.
        const BYTE version[2] = {0xFF, 0x03};  // 1023
        f.Write(version, 2);
        f.Close();
    }
    // The answers are queued before the open, which runs the whole conversion: Yes to the
    // question, then the name of the new database.
    ui.messages.QueueAnswers({IDYES});
    ui.prompts.QueuePath(File("converted.bdt"));
    CDocument* doc = app->OpenDocumentFile(src);
    ASSERT_NE(doc, nullptr);
    // Workform 300 is offered because it has field 9 without 10. Workform 0 has 10 already, so
    // there is nothing to ask about it.
    ASSERT_EQ(dialog.shown.size(), 1u);
    EXPECT_EQ(dialog.shown[0].title, "Paper");
    EXPECT_TRUE(GetWorkformList().FindByID(300).HasField(10)) << "the flagged workform was rewritten";
    EXPECT_EQ(migration.GetWorkformRemapSetting(300), 1);
    DBDatabase& db = dynamic_cast<DBDocument*>(doc)->GetDatabase();
    // Both titles end in field 10 for different reasons: workform 300 was flagged in the dialog
    // and rewritten, while workform 0 has field 10 and no field 9, which needs no flag.
    EXPECT_EQ(Fields(db), (std::vector<std::string>{"300|1=Author|10=Nature", "0|1=Author|10=Cell"}));
    ExpectSound(db);
}

TEST_F(ConversionByOpenTest, AnOldFormatDatabaseConvertsWithItsDefinitionsAndJournalTitlesMove) {
    legacytest::Database old;
    old.version = 20;
    legacytest::Record a;
    a.workform = 20;
    a.number = 5;
    a.fields = {{1, "Smith"}, {9, "Science"}};
    old.records = {a};
    legacytest::Definition d;
    d.title = "Old Paper";
    // In this older layout uses and names are both indexed by the field number itself, unlike the
    // names array filled in Form.
    d.uses[1] = d.uses[9] = true;
    d.names[9] = "Journal";
    const CString src = File("OLD.DAT");
    WriteBytes(src, legacytest::WriteDatabase(old));
    // The definitions lie beside the database under the same base name, OLD.DAT and OLD.BMT.
    WriteBytes(File("OLD.BMT"), legacytest::WriteDefinitions({d}));
    ui.messages.QueueAnswers({IDYES});
    ui.prompts.QueuePath(File("new.bdt"));
    const CWorkform* made = nullptr;
    dialog.check.clear();
    dialog.answer = IDOK;
    CDocument* doc = nullptr;
    {
        // Check every offered workform.
        struct CheckAll : ScriptedJournalFields {
            int Run(std::vector<CJournalFieldsItem>& items) override {
                for (auto& item : items) item.checked = true;
                shown = items;
                return IDOK;
            }
        } all;
        doc = app->OpenDocumentFile(src);
        ASSERT_NE(doc, nullptr);
        ASSERT_EQ(all.shown.size(), 1u);
    }
    // Looked up by title, because the conversion assigns the number. The record said 20 in the old
    // file and must now carry the number of the workform that was made.
    made = GetWorkformList().FindEntryByTitle("Old Paper");
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->HasField(10));
    EXPECT_EQ(made->GetFieldName(10), "Journal");
    DBDatabase& db = dynamic_cast<DBDocument*>(doc)->GetDatabase();
    EXPECT_EQ(Fields(db), (std::vector<std::string>{std::to_string(made->GetID()) + "|1=Smith|10=Science"}));
    ExpectSound(db);
}

}  // namespace

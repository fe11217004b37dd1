// Rebuild Database and the conversions of older databases as the user meets
// them: the copy of every readable record (same ids, numbers, times and
// fields) into a new database chosen in a save dialog, shown in a window of
// its own; the refusals before anything is made; the workform steps in their
// order through a scripted migration; the old block format converted with
// its user workforms.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

#include "framework/file_locations.h"
#include "framework/workform_doc.h"
#include "platform/core/archive.h"
#include "platform/core/fault_file_system.h"
#include "platform/core/file.h"
#include "platform/core/string_resource.h"
#include "platform/core/utf8.h"
#include "records/database_conversion.h"
#include "records/workform_migration.h"
#include "storage/db/workform.h"
#include "tests/records/records_fixture.h"
#include "tests/support/legacy/legacy_database_writer.h"

namespace rectest {
namespace {

// An image written raw into a record store.
class RawImage : public CObject {
public:
    // Takes the bytes by value and moves them in, so the image owns its data until the store has
    // written it.
    explicit RawImage(std::vector<BYTE> bytes) : m_bytes(std::move(bytes)) {}
    // Writes the bytes just as they are, with no count in front, whichever way the archive runs.
    // It therefore serves for storing an image, not for loading one.
    void Serialize(CArchive& ar) override { ar.Write(m_bytes.data(), static_cast<UINT>(m_bytes.size())); }

private:
    std::vector<BYTE> m_bytes;
};

// Every stored record of a database file as text (id, number, workform,
// times, fields), read with the file closed elsewhere.
std::map<LONG, std::string> Records(const CString& path) {
    DBDatabase db;
    db.SetPathName(path);
    std::map<LONG, std::string> out;
    // A file that does not open gives an empty map, so comparing it with the records of a filled
    // source fails instead of passing unnoticed.
    if (!db.Open(CFile::modeRead | CFile::shareDenyWrite))
        return out;
    const DBRecordSet all = db.GetAllRecords();
    // Starting from -1 gives the first id, and a negative result ends the walk. This form also
    // copes with gaps in the ids.
    for (int id = all.GetNext(-1); id >= 0; id = all.GetNext(id)) {
        DBRecord r;
        r.m_bAutoDelete = false;
        db.LoadRecord(r, id);
        // The text begins with number/workform/created/modified; a record whose only filled field
        // is the title "T0" then ends in "|4=T0". Two equal maps thus mean equal ids, numbers,
        // workforms, times and field texts. Styles are not part of it.
        std::string s = std::to_string(r.GetRecordNumber()) + "/" + std::to_string(r.GetWorkformID()) + "/" +
                        std::to_string(r.GetCreated()) + "/" + std::to_string(r.GetModified());
        // Field numbers start at 1. Empty fields are skipped, so they add nothing to the
        // comparison.
        for (int f = 1; f <= kRecordFieldCount; ++f)
            if (!r.GetField(f).IsEmpty())
                s += "|" + std::to_string(f) + "=" + r.GetField(f).GetText();
        out[id] = s;
    }
    db.Close();
    return out;
}

std::vector<BYTE> FileBytes(const CString& path) {
    CFile f;
    std::vector<BYTE> bytes;
    // Denies nothing to others, so it can read while the file is open elsewhere if that opener
    // allows it. On failure the result is empty.
    if (!f.Open(path, CFile::modeRead | CFile::shareDenyNone))
        return bytes;
    bytes.resize(static_cast<std::size_t>(f.GetLength()));
    f.Read(bytes.data(), static_cast<UINT>(bytes.size()));
    return bytes;
}

// Overwrites bytes in place, counted from the start of the file. The exclusive open needs the
// database closed first. It returns void because ASSERT_TRUE can only be used in such a function.
void PatchFile(const CString& path, ULONGLONG offset, std::initializer_list<BYTE> bytes) {
    CFile f;
    ASSERT_TRUE(f.Open(path, CFile::modeReadWrite | CFile::shareExclusive));
    f.Seek(static_cast<LONGLONG>(offset), CFile::begin);
    std::vector<BYTE> b(bytes);
    f.Write(b.data(), static_cast<UINT>(b.size()));
    f.Close();
}

class DatabaseConversionTest : public RecordsTest {
protected:
    // The base class has to make the app first, since the converters are installed into it.
    void SetUp() override {
        RecordsTest::SetUp();
        InstallDatabaseConverters(*app);
    }
    void TearDown() override {
        // The converter is held by the DBDatabase class and not by the app, so it is removed
        // before the base class takes the app down.
        DBDatabase::SetOldVersionConverter(nullptr);
        RecordsTest::TearDown();
    }

    // A source with n records "T0".. (created 1000 + i), closed.
    CString MakeSource(int n, const CString& name = "source.bdt") {
        DBDocument* src = Open(name);
        // Record i gets id i, title "Ti" and created time 1000 + i, so the tests can tell from an
        // id which text belongs to it.
        for (int i = 0; i < n; ++i) AddRecord(src, "T" + std::to_string(i), 1000 + i);
        src->GetDatabase().SetTitle("Source title");
        src->GetDatabase().SetComments("Source comments");
        // Title and comments are set after the last record was added, so they get a commit of
        // their own before the file is closed.
        src->GetDatabase().Commit();
        Close(src);
        return File(name);
    }
};

TEST_F(DatabaseConversionTest, RebuildCopiesEveryRecordAndShowsTheNewDatabase) {
    const CString src = MakeSource(30);
    // Read before the rebuild, as the reference for everything the copy must preserve.
    const auto before = Records(src);
    const CString dest = File("rebuilt.bdt");
    ui.prompts.QueuePath(dest);
    DBDocument* doc = RebuildDatabase(src);
    ASSERT_NE(doc, nullptr);

    ASSERT_EQ(ui.prompts.Requests().size(), 1u);
    const FilePromptRequest& req = ui.prompts.Requests().front();
    // Not an open prompt but a save one; it suggests the source's own file name, and the user has
    // to pick another place or name.
    EXPECT_FALSE(req.open);
    EXPECT_EQ(req.title, "Save As");
    EXPECT_EQ(req.fileName, "source.bdt");
    EXPECT_EQ(ui.progress.Last().caption, "Rebuilding Database...");
    // The first progress total equals the number of records in the source.
    EXPECT_EQ(ui.progress.Last().totals.front(), 30);
    EXPECT_EQ(frames.shown, 1);
    EXPECT_TRUE(ui.messages.Messages().empty());
    EXPECT_EQ(doc->GetDatabase().GetTitle(), "Source title");
    EXPECT_EQ(doc->GetDatabase().GetComments(), "Source comments");
    ExpectSound(doc->GetDatabase());
    // The new database is open in its window; it is closed here so that Records can open the file
    // itself.
    doc->OnCloseDocument();
    // Comparing whole maps shows that the copy neither renumbers records nor stamps them with new
    // times.
    EXPECT_EQ(Records(dest), before);
}

TEST_F(DatabaseConversionTest, ADamagedRecordIsLeftOutAndCounted) {
    const CString src = MakeSource(12);
    auto before = Records(src);
    {
        DBDatabase db;
        db.SetPathName(src);
        ASSERT_TRUE(db.Open(CFile::modeReadWrite | CFile::shareExclusive));
        // Field index 50: the image does not load.
        RawImage bad({0x88, 0x88, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 50});
        // Replaces the image of record 5 but keeps its id in the store, so the trouble appears
        // only when the record is loaded.
        ASSERT_TRUE(db.GetRecordStore().RewriteObject(bad, 5));
        db.Commit();
        db.Close();
    }
    // Only id 5 goes; the others keep their ids, so record 6 stays 6 and does not move up into the
    // gap.
    before.erase(5);
    ui.prompts.QueuePath(File("rebuilt.bdt"));
    DBDocument* doc = RebuildDatabase(src);
    ASSERT_NE(doc, nullptr);
    // The total of 12 includes the record that could not be read, and 11 are copied.
    EXPECT_EQ(ui.messages.Single().text, "1 of 12 records could not be recovered.");
    doc->OnCloseDocument();
    EXPECT_EQ(Records(File("rebuilt.bdt")), before);
}

TEST_F(DatabaseConversionTest, ARecordUnderAnIdNoDatabaseHoldsIsLeftOut) {
    const CString src = MakeSource(3);
    const auto before = Records(src);
    {
        // A record image under an id past what record sets can hold (as a
        // stray leaf would give), and one at the last id they can.
        DBDatabase db;
        db.SetPathName(src);
        ASSERT_TRUE(db.Open(CFile::modeReadWrite | CFile::shareExclusive));
        DBRecord r;
        r.m_bAutoDelete = false;
        r.SetField(4, CStyledString("stray"));
        // 65535 * 1024 = 67107840 is the first id past the limit, and 67107839 on the next line is
        // the last one allowed. The first is left out and the second copied, which gives 3 + 1 = 4
        // records out of 5.
        ASSERT_TRUE(db.GetRecordStore().WriteObject(r, 0xFFFF * 1024));
        ASSERT_TRUE(db.GetRecordStore().WriteObject(r, 0xFFFF * 1024 - 1));
        db.Commit();
        db.Close();
    }
    ui.prompts.QueuePath(File("rebuilt.bdt"));
    DBDocument* doc = RebuildDatabase(src);
    ASSERT_NE(doc, nullptr);
    // The total takes in the id that is out of range, so the rebuild counts what the record store
    // holds and not what a record set could list.
    EXPECT_EQ(ui.messages.Single().text, "1 of 5 records could not be recovered.");
    EXPECT_EQ(doc->GetDatabase().GetAllRecords().GetCount(), 4);
    doc->OnCloseDocument();
    const auto after = Records(File("rebuilt.bdt"));
    EXPECT_EQ(after.size(), 4u);
    // The three ordinary records must be unchanged. The fourth entry is the stray one at the last
    // allowed id, which the size check accounts for.
    for (const auto& [id, text] : before) EXPECT_EQ(after.at(id), text);
}

TEST_F(DatabaseConversionTest, ADamagedFirstLeafStillGivesTheOtherLeaves) {
    // Enough records to fill more than one leaf; the ASSERT on the first and last leaf below
    // confirms it.
    const CString src = MakeSource(400);
    const auto before = Records(src);
    LONG firstLeaf = 0;
    {
        DBDatabase db;
        db.SetPathName(src);
        ASSERT_TRUE(db.Open(CFile::modeRead | CFile::shareDenyWrite));
        // The header gives the leaf's place as a file offset, which is what PatchFile needs once
        // the database is closed.
        firstLeaf = db.GetRecordStore().GetHeader().m_firstLeaf;
        ASSERT_NE(firstLeaf, db.GetRecordStore().GetHeader().m_lastLeaf);
        db.Close();
    }
    PatchFile(src, static_cast<ULONGLONG>(firstLeaf), {0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE});
    ui.prompts.QueuePath(File("rebuilt.bdt"));
    DBDocument* doc = RebuildDatabase(src);
    ASSERT_NE(doc, nullptr);
    doc->OnCloseDocument();
    const auto after = Records(File("rebuilt.bdt"));
    ASSERT_GT(after.size(), 0u);
    // Some records must be gone, otherwise the patch would not have hit the leaf and the test
    // would show nothing.
    EXPECT_LT(after.size(), before.size());
    // What survives must be right: at() throws for an id the source never had, and the text must
    // be the one stored under that id.
    for (const auto& [id, text] : after) EXPECT_EQ(before.at(id), text) << id;
    // Id 399 is the last of the 400 records; finding it shows that reading went on past the
    // damaged first leaf to the end.
    EXPECT_NE(after.find(399), after.end());
}

// Having no records is not an error: the new database is still made and shown, and no count of
// lost records appears.
TEST_F(DatabaseConversionTest, AnEmptyDatabaseGivesAnEmptyOneShown) {
    const CString src = MakeSource(0);
    ui.prompts.QueuePath(File("rebuilt.bdt"));
    DBDocument* doc = RebuildDatabase(src);
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->GetDatabase().GetAllRecords().GetCount(), 0);
    EXPECT_EQ(frames.shown, 1);
    EXPECT_TRUE(ui.messages.Messages().empty());
}

TEST_F(DatabaseConversionTest, VersionsUpTo7FFFAreCopiedOtherKindsRefusedFirst) {
    struct Case {
        // Both values are stored low byte first: 0x07, 0x04 is version 0x0407 = 1031, and 0x02,
        // 0x80 is kind 0x8002. The kind lies at offset 12 of the file and the version at 14.
        BYTE kindLow, kindHigh, versionLow, versionHigh;
        bool copied;
    } cases[] = {
        {0x02, 0x80, 0x07, 0x04, true},   // 1031
        {0x02, 0x80, 0xFF, 0x7F, true},   // 0x7FFF
        {0x02, 0x80, 0x00, 0x80, false},  // 0x8000
        {0x05, 0x80, 0x06, 0x04, false},  // an output style's kind
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(n);
        const CString src = MakeSource(3, "src" + std::to_string(n) + ".bdt");
        PatchFile(src, 12, {c.kindLow, c.kindHigh, c.versionLow, c.versionHigh});
        // The counter moves on only here, after the source and the destination have both been
        // named with the same number.
        const CString dest = File("dest" + std::to_string(n++) + ".bdt");
        // The prompt requests pile up over the cases, so a refusal is checked against the number
        // reached before it.
        const std::size_t asked = ui.prompts.Requests().size();
        if (c.copied) {
            ui.prompts.QueuePath(dest);
            DBDocument* doc = RebuildDatabase(src);
            ASSERT_NE(doc, nullptr);
            EXPECT_EQ(doc->GetDatabase().GetAllRecords().GetCount(), 3);
            doc->OnCloseDocument();
        } else {
            // A refusal comes as an exception and must be raised before the save dialog, so no
            // request is added and no destination file appears.
            try {
                RebuildDatabase(src);
                FAIL() << "no exception";
            } catch (const CArchiveException& e) {
                EXPECT_EQ(e.m_cause, CArchiveException::endOfFile);
            }
            EXPECT_EQ(ui.prompts.Requests().size(), asked);
            EXPECT_FALSE(CFile::Exists(dest));
        }
    }
}

TEST_F(DatabaseConversionTest, TheSourceOrAnOpenDatabaseIsNeverTheDestination) {
    const CString src = MakeSource(4);
    const auto bytes = FileBytes(src);
    DBDocument* other = Open("open.bdt");
    // Three forbidden destinations: the source itself, the source's path with the extension .bdx,
    // and a database open in another document. Each gives one message and no new document.
    for (const CString& dest : {src, CString(ChangeFileExtension(src, ".bdx")), other->GetPathName()}) {
        SCOPED_TRACE(dest);
        ui.messages.Clear();
        ui.prompts.QueuePath(dest);
        EXPECT_EQ(RebuildDatabase(src), nullptr);
        ASSERT_EQ(ui.messages.Messages().size(), 1u);
        EXPECT_NE(ui.messages.Single().text.find("cannot be the new database"), CString::npos);
    }
    // The refusal has to come before the destination is created, since creating it over the source
    // would destroy the records. The bytes show that nothing was written.
    EXPECT_EQ(FileBytes(src), bytes);
    EXPECT_EQ(frames.shown, 0);
}

TEST_F(DatabaseConversionTest, CancelKeepsAndShowsWhatWasCopied) {
    const CString src = MakeSource(10);
    ui.prompts.QueuePath(File("rebuilt.bdt"));
    // With ten records and a cancel at step 4, the new database keeps the first four, ids 0 to 3,
    // and is still shown.
    ui.progress.CancelAtStep(4);
    DBDocument* doc = RebuildDatabase(src);
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(Members(doc->GetDatabase().GetAllRecords()), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(frames.shown, 1);
    EXPECT_TRUE(ui.messages.Messages().empty());  // a Cancel says nothing
}

TEST_F(DatabaseConversionTest, AFailedWriteIsReportedAndTheNewDatabaseClosedUnseen) {
    const CString src = MakeSource(40);
    const auto before = Records(src);
    // The command as the user gives it: the source in the open dialog, the
    // new file in the save dialog; the n-th write from then on fails.
    for (int n = 1;; ++n) {
        SCOPED_TRACE(n);
        // Stops the loop if no run ever completes.
        ASSERT_LT(n, 500);
        // A new name for every turn, so that a file left by a failed run cannot affect the next
        // one.
        const CString dest = File("full" + std::to_string(n) + ".bdt");
        // The queue is used in order: the open dialog takes the source, then the save dialog takes
        // the destination.
        ui.prompts.QueuePath(src);
        ui.prompts.QueuePath(dest);
        ui.messages.Clear();
        frames.shown = 0;
        // Declared outside the inner block, so it outlives the scope that installs it. A document
        // opened through it is closed before this turn ends.
        CFaultFileSystem faults(GetFileSystem());
        {
            CFileSystemScope scope(faults);
            faults.FailWrite(n, ENOSPC);
            app->OnRebuildDatabase();
        }
        CDocument* open = app->FindOpenDocument(dest);
        // No message means that no write failed. In every other turn there must be a message, no
        // open document and no window.
        if (ui.messages.Messages().empty()) {
            // This run went through: the database is shown, whole.
            ASSERT_NE(open, nullptr);
            EXPECT_EQ(frames.shown, 1);
            open->OnCloseDocument();
            EXPECT_EQ(Records(dest), before);
            break;
        }
        EXPECT_EQ(open, nullptr);
        EXPECT_EQ(frames.shown, 0);
    }
    // Checked once after all the turns: none of the failed runs may have touched the source.
    EXPECT_EQ(Records(src), before);
}

// A user's cancel is silent. The kind of exception matters as well as the cause: endOfFile from an
// archive gives 61728, while endOfFile from a file falls back to the id the caller passed, here
// 61697.
TEST(ReportConversionErrorTest, TheCausePicksTheMessage) {
    bxtest::ScriptedUi ui;
    struct Case {
        std::function<void()> raise;
        UINT id;  // 0: nothing shown
    } cases[] = {
        {[] { throw CUserException(); }, 0},
        {[] { CArchiveException::Throw(CArchiveException::endOfFile); }, 61728},
        {[] { CArchiveException::Throw(CArchiveException::badSchema); }, 61728},
        {[] { CArchiveException::Throw(CArchiveException::generic); }, 61697},
        {[] { CFileException::Throw(CFileException::hardIO); }, 61733},
        {[] { CFileException::Throw(CFileException::fileNotFound); }, 61729},
        {[] { CFileException::Throw(CFileException::accessDenied); }, 61731},
        {[] { CFileException::Throw(CFileException::diskFull); }, 61730},
        {[] { CFileException::Throw(CFileException::endOfFile); }, 61697},
    };
    for (const Case& c : cases) {
        ui.messages.Clear();
        try {
            c.raise();
        } catch (const CException& e) {
            ReportConversionError("/old/db.dat", e, 61697);
        }
        if (c.id == 0) {
            EXPECT_TRUE(ui.messages.Messages().empty());
            continue;
        }
        ASSERT_EQ(ui.messages.Messages().size(), 1u);
        EXPECT_EQ(ui.messages.Single().text, FormatMessageId(c.id, "/old/db.dat"));
        // The help topic has the same number as the message.
        EXPECT_EQ(ui.messages.Single().helpId, c.id);
    }
}

// ---- conversions ---------------------------------------------------------------------

class ScriptedMigration : public IWorkformMigration {
public:
    // Notes its name and returns the scripted result; FALSE must end the conversion before any
    // further step.
    BOOL ImportPreviousVersionWorkforms() override {
        calls.push_back("import");
        return importResult;
    }
    // Enters each scripted workform with flag 0. With nothing scripted the table is left as it
    // came.
    void CollectRemapWorkforms(CWorkformRemapTable& table) override {
        calls.push_back("collect");
        for (auto w : collect) table[w] = 0;
    }
    // Notes which workform was asked about, so a test can check that every new one was looked at,
    // and in what order.
    int GetWorkformRemapSetting(int w) override {
        calls.push_back("setting " + std::to_string(w));
        return 0;
    }
    void LoadWorkformRemapSettings(CWorkformRemapTable&) override { calls.push_back("load"); }
    // Sets every flag to 1 before returning the scripted answer, so the table is changed even when
    // the answer is Cancel.
    int RunUpdateJournalFieldsDialog(CWorkformRemapTable& table) override {
        calls.push_back("dialog");
        for (auto& [w, flag] : table) flag = 1;
        return dialogAnswer;
    }
    void SaveWorkformRemapSettings(const CWorkformRemapTable&) override { calls.push_back("save"); }
    void UpdateRemappedWorkforms(const CWorkformRemapTable&) override { calls.push_back("update"); }
    void RemapJournalTitleField(DBRecord& record, const CWorkformRemapTable* table) override {
        // Counted separately and not entered in calls: this runs per record, and the tests compare
        // calls with the exact list of steps.
        ++remapped;
        // A record whose workform is in the table gets a visible "+" in field 10, whatever the
        // flag says. The table pointer may be null, and then the call is only counted.
        if (table != nullptr && table->count(record.GetWorkformID()) != 0)
            record.FieldAt(10).AppendText("+");
    }

    std::vector<std::string> calls;
    std::vector<std::int16_t> collect;
    BOOL importResult = TRUE;
    int dialogAnswer = IDOK;
    int remapped = 0;
};

class ConversionTest : public DatabaseConversionTest {
protected:
    void SetUp() override {
        // Must come before the base SetUp, which installs the converters: they look at the
        // migration at that moment and are not offered without one.
        previous = SetWorkformMigration(&migration);
        DatabaseConversionTest::SetUp();
        // The workform template too: definitions become workform files.
        RemakeAppWithWorkforms();
        // The search path is shared by the whole process, so it is saved here and restored in
        // TearDown. Workform files made by a conversion then go to the test's own folder.
        savedFormsPath = GetWorkformSearchPath().GetDirectories();
        GetWorkformSearchPath().SetDirectories(dir.Path());
    }
    void TearDown() override {
        // The base class takes the app down while the migration is still in place; only then is
        // the earlier one put back, before this fixture's member is destroyed.
        DatabaseConversionTest::TearDown();
        SetWorkformMigration(previous);
        GetWorkformSearchPath().SetDirectories(savedFormsPath);
    }
    ScriptedMigration migration;
    CString savedFormsPath;
    IWorkformMigration* previous = nullptr;
};

TEST_F(ConversionTest, AnEarlierVersionOpenedByFileOpenIsConvertedAfterYes) {
    const CString src = MakeSource(5);
    {
        // Records 5 and 6 in the old image form: workform, number, fields.
        DBDatabase db;
        db.SetPathName(src);
        ASSERT_TRUE(db.Open(CFile::modeReadWrite | CFile::shareExclusive));
        // The ids follow the five records from MakeSource. The record number is 40 + id, so record
        // 6 carries 46, which is checked at the end.
        for (DWORD id : {5u, 6u}) {
            RawImage old({3, 0, static_cast<BYTE>(40 + id), 0, 0, 0, 2, 2, 'O', 'k', 0, 2, 0, 0xFF});
            ASSERT_TRUE(db.GetRecordStore().WriteObject(old, id));
        }
        db.Commit();
        db.Close();
    }
    PatchFile(src, 14, {0xFF, 0x03});  // version 1023
    // Taken after the version was patched, so the comparison at the end covers the conversion
    // alone: the old file must stay byte for byte the same.
    const auto bytes = FileBytes(src);
    // One collected workform makes the table non-empty, which brings the settings, the dialog and
    // the update into play.
    migration.collect = {300};
    ui.messages.QueueAnswers({IDYES});
    ui.prompts.QueuePath(File("converted.bdt"));
    CDocument* doc = app->OpenDocumentFile(src);
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(ui.messages.Messages().front().text, FormatMessageId(5137, FromUtf8(src)));
    EXPECT_EQ(ui.progress.Last().caption, "Converting Database...");
    // The order matters: workforms are imported before any are collected, the stored settings are
    // loaded before the dialog, and saving and updating follow only after its OK.
    EXPECT_EQ(migration.calls, (std::vector<std::string>{"import", "collect", "load", "dialog", "save", "update"}));
    // 5 records in the present form and 2 in the old one: the migration step sees each copied
    // record once.
    EXPECT_EQ(migration.remapped, 7);
    auto& db = dynamic_cast<DBDocument*>(doc)->GetDatabase();
    EXPECT_EQ(db.GetAllRecords().GetCount(), 7);
    DBRecord r;
    r.m_bAutoDelete = false;
    db.LoadRecord(r, 6);
    EXPECT_EQ(r.GetRecordNumber(), 46);
    EXPECT_EQ(r.GetWorkformID(), 3);
    EXPECT_EQ(r.GetField(3).GetText(), "Ok");
    EXPECT_EQ(FileBytes(src), bytes);
}

TEST_F(ConversionTest, OpeningAnEarlierVersionDirectlyConvertsThroughTheDatabase) {
    const CString src = MakeSource(3);
    PatchFile(src, 14, {0x00, 0x02});  // version 512
    ui.messages.QueueAnswers({IDYES});
    ui.prompts.QueuePath(File("converted.bdt"));
    EXPECT_EQ(app->OpenDatabase(src, kOpenNoWindow), nullptr);  // the old file itself does not open
    // The caller gets null for the old file, yet the converted database is open as a document of
    // its own and is found by its path.
    CDocument* converted = app->FindOpenDocument(File("converted.bdt"));
    ASSERT_NE(converted, nullptr);
    EXPECT_EQ(dynamic_cast<DBDocument*>(converted)->GetDatabase().GetAllRecords().GetCount(), 3);
    EXPECT_EQ(migration.calls.front(), "import");
}

TEST_F(ConversionTest, NoRefusedImportOrRefusedDialogEndsTheConversion) {
    const CString src = MakeSource(2);
    PatchFile(src, 14, {0xFF, 0x03});
    // First way out: No to the question. Nothing has been asked or made yet, so no save dialog may
    // have appeared.
    ui.messages.QueueAnswers({IDNO});
    EXPECT_EQ(app->OpenDocumentFile(src), nullptr);
    EXPECT_TRUE(ui.prompts.Requests().empty());

    // Second way out: the import fails. Only "import" is noted, which also shows that the No above
    // never reached the migration.
    migration.importResult = FALSE;
    ui.messages.QueueAnswers({IDYES});
    ui.prompts.QueuePath(File("a.bdt"));
    EXPECT_EQ(app->OpenDocumentFile(src), nullptr);
    EXPECT_EQ(migration.calls, (std::vector<std::string>{"import"}));

    migration.calls.clear();
    migration.importResult = TRUE;
    migration.collect = {300};
    // Third way out: Cancel in the dialog. The steps end at "dialog", so neither the settings nor
    // the workforms are changed.
    migration.dialogAnswer = IDCANCEL;
    ui.messages.QueueAnswers({IDYES});
    ui.prompts.QueuePath(File("b.bdt"));
    EXPECT_EQ(app->OpenDocumentFile(src), nullptr);
    EXPECT_EQ(migration.calls, (std::vector<std::string>{"import", "collect", "load", "dialog"}));
    EXPECT_EQ(frames.shown, 0);
}

TEST_F(ConversionTest, WithoutAMigrationTheConversionsAreNotOffered) {
    SetWorkformMigration(nullptr);
    // Installed a second time because SetUp did it with a migration present. Rebuilding needs none
    // and stays available, while the two conversion hooks are empty.
    InstallDatabaseConverters(*app);
    EXPECT_FALSE(app->m_converters.convertOldVersion);
    EXPECT_FALSE(app->m_converters.isLegacyDatabase);
    EXPECT_TRUE(app->m_converters.rebuildDatabase);
    const CString src = MakeSource(2);
    PatchFile(src, 14, {0xFF, 0x03});
    ui.messages.QueueAnswers({IDYES});
    EXPECT_EQ(app->OpenDocumentFile(src), nullptr);
    EXPECT_TRUE(ui.prompts.Requests().empty());
}

// An old-format database: version 14, DOS text, toggle '_' ; the second
// definition is titled like a loaded workform.
legacytest::Database LegacySource() {
    legacytest::Database db;
    db.version = 14;
    db.toggle = '_';
    legacytest::Record a;
    // User workforms count from 20 in the order of the definitions, so 21 is the second definition
    // and 20 the first. The third record's 2 is not a user workform.
    a.workform = 21;
    a.number = 77;
    a.fields = {{4, "Alpha \xE0 _under_"}, {9, "Journal"}};
    legacytest::Record b;
    b.workform = 20;
    b.number = 78;
    b.fields = {{1, "Smith"}};
    legacytest::Record c;
    c.workform = 2;
    c.number = 79;
    c.fields = {{1, "Jones"}};
    db.records = {a, b, c};
    return db;
}

std::vector<legacytest::Definition> LegacyDefinitions() {
    legacytest::Definition d1, d2;
    d1.title = "Old Form One";
    // Uses field 9 but not 10, the combination the journal-title migration looks for.
    d1.uses[1] = d1.uses[9] = true;
    d1.names[1] = "Writer";
    d1.names[9] = "Paper";
    d2.title = "journal article";  // a loaded workform's title, other case
    d2.uses[4] = d2.uses[9] = true;
    return {d1, d2};
}

void WriteBytes(const CString& path, const std::vector<std::uint8_t>& bytes) {
    CFile f;
    ASSERT_TRUE(f.Open(path, CFile::modeCreate | CFile::modeWrite | CFile::shareExclusive));
    f.Write(bytes.data(), static_cast<UINT>(bytes.size()));
    f.Close();
}

TEST_F(ConversionTest, AnOldFormatDatabaseConvertsWithItsWorkforms) {
    CWorkformDefinition journal;
    journal.title = "Journal Article";
    journal.number = 1;
    journal.fields = CWorkformDoc::NewWorkformFields();
    GetWorkformList().AddFromDefinition(journal);
    // The data file is in upper case and its definitions file in lower case; they still have to be
    // found as a pair.
    const CString src = File("OLD.DAT");
    WriteBytes(src, legacytest::WriteDatabase(LegacySource()));
    WriteBytes(File("old.bmt"), legacytest::WriteDefinitions(LegacyDefinitions()));

    ui.messages.QueueAnswers({IDYES});
    ui.prompts.QueuePath(File("new.bdt"));
    CDocument* doc = app->OpenDocumentFile(src);
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(ui.messages.Messages().front().text, FormatMessageId(5137, FromUtf8(src)));
    // The suggested name keeps the spelling of the old one and changes only the extension.
    EXPECT_EQ(ui.prompts.Requests().front().fileName, "OLD.bdt");
    EXPECT_EQ(ui.progress.Last().caption, "Converting Database...");
    const CWorkform* made = GetWorkformList().FindEntryByTitle("Old Form One");
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetFieldName(1), "Writer");
    EXPECT_TRUE(made->HasField(9));
    // The new workform uses field 9 without 10: it is offered for the
    // journal-title migration.
    EXPECT_EQ(migration.calls.back(), "update");

    DBDatabase& db = dynamic_cast<DBDocument*>(doc)->GetDatabase();
    ASSERT_EQ(db.GetAllRecords().GetCount(), 3);
    DBRecord r;
    r.m_bAutoDelete = false;
    db.LoadRecord(r, 0);
    EXPECT_EQ(r.GetRecordNumber(), 77);
    EXPECT_EQ(r.GetWorkformID(), 1);  // workform 21 took "Journal Article"'s number
    EXPECT_EQ(r.GetField(4).GetText(), "Alpha a under");
    // Four runs: "Alpha " plain, "a" in Symbol, a plain blank, and "under" underlined. The toggle
    // characters are used up as style marks and do not appear in the text.
    ASSERT_EQ(r.GetField(4).GetRuns().GetSize(), 4);
    EXPECT_EQ(r.GetField(4).GetRuns()[1].GetFace(), "Symbol");
    EXPECT_EQ(r.GetField(4).GetRuns()[3].flags, kStyleUnderline);
    db.LoadRecord(r, 1);
    EXPECT_EQ(r.GetWorkformID(), made->GetID());
    EXPECT_EQ(r.GetField(10).GetText(), "+");  // the migration ran with the table
}

TEST_F(ConversionTest, EveryDefinitionIsLookedAtForTheJournalTitleMigration) {
    // Only the third definition's workform keeps journal titles in field 9.
    std::vector<legacytest::Definition> defs(3);
    for (int j = 0; j < 3; ++j) {
        defs[static_cast<std::size_t>(j)].title = "Form " + std::to_string(j);
        defs[static_cast<std::size_t>(j)].uses[1] = true;
    }
    defs[2].uses[9] = true;
    legacytest::Database old = LegacySource();
    // 20 + index 2 = 22, the third definition. A search that stopped at an earlier definition
    // would leave this record without its "+".
    old.records[1].workform = 22;
    old.records[1].fields = {{9, "Nature"}};
    const CString src = File("third.dat");
    WriteBytes(src, legacytest::WriteDatabase(old));
    WriteBytes(File("third.BMT"), legacytest::WriteDefinitions(defs));
    ui.messages.QueueAnswers({IDYES});
    ui.prompts.QueuePath(File("new.bdt"));
    CDocument* doc = app->OpenDocumentFile(src);
    ASSERT_NE(doc, nullptr);
    const CWorkform* first = GetWorkformList().FindEntryByTitle("Form 0");
    const CWorkform* second = GetWorkformList().FindEntryByTitle("Form 1");
    const CWorkform* third = GetWorkformList().FindEntryByTitle("Form 2");
    ASSERT_TRUE(first != nullptr && second != nullptr && third != nullptr);
    EXPECT_FALSE(first->HasField(9));  // the definition's fields, no others
    EXPECT_TRUE(third->HasField(9));
    // The old format asks for the setting of each new workform, in definition order, in place of
    // the import and collect steps. The remaining steps are the same as for an earlier version.
    EXPECT_EQ(migration.calls, (std::vector<std::string>{"setting " + std::to_string(first->GetID()),
                                                         "setting " + std::to_string(second->GetID()),
                                                         "setting " + std::to_string(third->GetID()), "load",
                                                         "dialog", "save", "update"}));
    DBRecord r;
    r.m_bAutoDelete = false;
    dynamic_cast<DBDocument*>(doc)->GetDatabase().LoadRecord(r, 1);
    EXPECT_EQ(r.GetWorkformID(), third->GetID());
    EXPECT_EQ(r.GetField(10).GetText(), "+");
}

TEST_F(ConversionTest, AMissingDefinitionsFileGivesWorkformOneAndSaysSo) {
    const CString src = File("nodefs.dat");
    WriteBytes(src, legacytest::WriteDatabase(LegacySource()));
    ui.messages.QueueAnswers({IDYES});
    ui.prompts.QueuePath(File("new.bdt"));
    CDocument* doc = app->OpenDocumentFile(src);
    ASSERT_NE(doc, nullptr);
    // The question comes first and the report about the definitions file second; the conversion
    // goes on in spite of it.
    ASSERT_EQ(ui.messages.Messages().size(), 2u);
    EXPECT_EQ(ui.messages.Messages()[1].text, FormatMessageId(61697, FromUtf8(File("nodefs.BMT"))));
    DBDatabase& db = dynamic_cast<DBDocument*>(doc)->GetDatabase();
    DBRecord r;
    r.m_bAutoDelete = false;
    // These records had user workforms 21 and 20, which cannot be resolved without definitions and
    // become 1. The third record's workform 2 needs no definition and is kept.
    for (LONG id : {0, 1}) {
        db.LoadRecord(r, id);
        EXPECT_EQ(r.GetWorkformID(), 1);
    }
    db.LoadRecord(r, 2);
    EXPECT_EQ(r.GetWorkformID(), 2);
}

TEST_F(ConversionTest, DamageWhileConvertingKeepsWhatWasReadAndReportsOnce) {
    legacytest::Database old = LegacySource();
    old.pastEnd = true;
    const CString src = File("broken.dat");
    WriteBytes(src, legacytest::WriteDatabase(old));
    WriteBytes(File("broken.BMT"), legacytest::WriteDefinitions(LegacyDefinitions()));
    ui.messages.QueueAnswers({IDYES});
    ui.prompts.QueuePath(File("new.bdt"));
    CDocument* doc = app->OpenDocumentFile(src);
    ASSERT_NE(doc, nullptr);
    // Two of the three records were read before the damage. They are kept and shown, and the
    // message about the source comes last.
    EXPECT_EQ(dynamic_cast<DBDocument*>(doc)->GetDatabase().GetAllRecords().GetCount(), 2);
    EXPECT_EQ(ui.messages.Messages().back().text, FormatMessageId(61697, FromUtf8(src)));
    EXPECT_EQ(frames.shown, 1);
}

}  // namespace
}  // namespace rectest

/*
 * Gives each test a fresh database and carries records through the real exporter and importer by
 * way of files in the temporary folder. SetUp resets the option settings, workform list and search
 * path, which are shared by the whole process, before it opens the first database; TearDown closes
 * the database and resets them again. Add stores and commits a record, Export returns the bytes
 * written for the open database, and Import runs a new importer on the bytes given. Records reads
 * the database back as plain values that a test can compare with a literal list.
 */
#pragma once
// A database in a temporary folder with a small workform list, and helpers
// that add records, export them and import delimited text into it.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/option_settings.h"
#include "framework/file_locations.h"
#include "interchange/delimited_export.h"
#include "interchange/delimited_import.h"
#include "storage/db/db_database.h"
#include "storage/db/db_record.h"
#include "storage/db/workform.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/temp_dir.h"

namespace delimtest {

// Binary mode keeps CR LF as two bytes. A file that cannot be opened gives an empty string, not an
// error.
inline std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Replaces what the file held. The stream is closed on return, so the bytes are on disk before an
// importer opens the file.
inline void WriteAll(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

using Fields = std::map<int, std::string>;

// The fields map holds only fields with text, so an empty field and a missing one compare equal.
struct StoredRecord {
    int workform = 0;
    long number = 0;
    Fields fields;
    bool operator==(const StoredRecord&) const = default;
};

// Adds a workform with the fields given (names "Name<n>").
inline void AddWorkform(const CString& title, std::int16_t number, std::initializer_list<int> fields) {
    CWorkformDefinition def;
    def.title = title;
    def.number = number;
    // The names are set for all fields, but def.fields decides which ones the workform uses; a
    // definition row shows "---" for the others.
    def.names = StandardFieldNames();
    for (int n : fields) def.fields.Add(n);
    GetWorkformList().AddFromDefinition(def);
}

class DelimitedTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetOptionSettings();
        GetWorkformList().RemoveAll();
        // 0 uses field 10, not 9 (its field 9 moves to 10 on import); 3
        // uses field 38; 30 is a user workform titled with a short alias.
        AddWorkform("Journal, Article", 0, {1, 4, 10, 20});
        AddWorkform("Book, Whole", 3, {1, 4, 9, 20, 38});
        AddWorkform("Journal Article", 30, {1, 4});
        AddWorkform("Report", 40, {1, 4, 9});
        std::filesystem::create_directories(dir.File("forms"));
        // The folder has to exist first: the import saves the workforms it creates here.
        GetWorkformSearchPath().SetDirectories(dir.File("forms"));
        OpenDatabase("a.bdt");
    }
    void TearDown() override {
        if (db) db->Close();
        db.reset();
        GetWorkformList().RemoveAll();
        GetWorkformSearchPath().SetDirectories({});
        ResetOptionSettings();
    }
    // The database before it is closed first, while the workform list is kept, so a test can move
    // records between databases that share the same workforms. A failed ASSERT leaves only this
    // function, not the test that called it.
    void OpenDatabase(const std::string& name) {
        if (db) db->Close();
        db = std::make_unique<DBDatabase>();
        db->SetPathName(dir.File(name));
        db->Create();
        ASSERT_TRUE(db->Open(CFile::modeReadWrite | CFile::shareExclusive));
    }
    LONG Add(int workform, long number, const Fields& fields) {
        DBRecord r;
        // The record is a local variable, so it must not be deleted by the code it is handed to.
        r.m_bAutoDelete = false;
        r.SetDatabase(db.get());
        r.SetWorkformID(workform);
        r.SetRecordNumber(number);
        for (const auto& [n, text] : fields) r.SetField(n, CStyledString(CString(text)));
        // The id is the record's place in the database and is separate from the record number,
        // which the caller chooses freely.
        const LONG id = db->GetFreeRecordNumber();
        db->AddRecord(r, id);
        db->Commit();
        return id;
    }
    // Exports every record (or the set given) and returns the file's bytes.
    std::string Export(const CDelimitedFormat& format, const CDelimitedExportOptions& options,
                       const DBRecordSet* set = nullptr) {
        DBDatabaseRecordSource source(*db);
        DBRecordSet records = set != nullptr ? *set : db->GetAllRecords();
        const std::string path = dir.File("out.txt");
        WriteDelimitedFile(source, records, path, format, options);
        return ReadAll(path);
    }
    static CDelimitedExportOptions NoDefinitions() {
        CDelimitedExportOptions o;
        o.exportWorkformDefinitions = FALSE;
        return o;
    }
    // Imports bytes (written to a file) with the format; the importer's
    // counts and error stay in importer.
    void Import(const std::string& bytes, const CDelimitedFormat& format) {
        const std::string path = dir.File("in.txt");
        WriteAll(path, bytes);
        // A new importer for each run starts the counts and the error afresh. The target is named
        // "a" whatever database is open, and that name appears in the success message.
        importer = std::make_unique<CDelimitedImporter>();
        CDatabaseImportTarget target(*db, "a");
        ImportDelimitedFile(target, path, format, *importer);
    }
    // The stored records in id order.
    std::vector<StoredRecord> Records() {
        std::vector<StoredRecord> out;
        const DBRecordSet& all = db->GetAllRecords();
        // Starting from -1 gives the first id, and a negative result ends the walk.
        for (int id = all.GetNext(-1); id >= 0; id = all.GetNext(id)) {
            DBRecord r;
            r.m_bAutoDelete = false;
            r.SetDatabase(db.get());
            db->LoadRecord(r, id);
            StoredRecord s;
            s.workform = r.GetWorkformID();
            s.number = r.GetRecordNumber();
            for (int n = 1; n <= 45; ++n)
                if (!r.GetField(n).IsEmpty()) s.fields[n] = r.GetField(n).GetText();
            out.push_back(s);
        }
        return out;
    }
    // Zero means either that no import has run or that the last one stopped without an error.
    UINT Error() const { return importer ? importer->GetErrorId() : 0; }

    // Declared first and so destroyed last, after the database whose files lie in it.
    bxtest::TempDir dir;
    bxtest::ScriptedUi ui;
    std::unique_ptr<DBDatabase> db;
    std::unique_ptr<CDelimitedImporter> importer;
};

}  // namespace delimtest

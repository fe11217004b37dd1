#pragma once
// The fixture of the subject bibliography tests: a database on the disk of
// the test's temporary folder, records stored from field lists, an output
// style "<Title>." numbered "N. " in record-number order, and term indexes
// built over the database.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "bibliography/bibliography_settings.h"
#include "bibliography/database_bibliography_document.h"
#include "bibliography/subject_index.h"
#include "formatting/style_text.h"
#include "storage/db/db_database.h"
#include "storage/db/db_record.h"
#include "storage/db/db_record_generator.h"
#include "tests/bibliography/holey_document.h"
#include "tests/formatting/style_test_app.h"

namespace subjecttest {

inline const char* const kStyleText =
    "bibrex-style 1\n"
    "header title=\"Subject\" comments=\"\"\n"
    "layout title=\"\" order=0 numbering=1 start=1 prefix=\"\" suffix=\". \" alignment=2\n"
    "section default\n"
    "template \"<Title>.\"\n";

using bibtest::HoleyDocument;

using Fields = std::map<int, std::string>;

class SubjectTest : public fmttest::StyleTest {
protected:
    void SetUp() override {
        StyleTest::SetUp();
        COutputStyleDoc* style = NewStyle();
        CString error;
        ASSERT_TRUE(ReadStyleText(kStyleText, *style, error)) << error;
        stylePath = File("subject.bos");
        SaveAndClose(style, stylePath);
        NewDatabase();
        settings.m_strStylePath = stylePath;
        settings.m_refList.m_title = CStyledString();
        settings.m_refList.m_nOrder = 0;  // record number
        settings.m_refList.m_nSpaceAfter = 0;
        settings.m_refList.m_nAlignment = CRefListSettings::kAlignNone;
    }
    void TearDown() override {
        CloseDatabase();
        StyleTest::TearDown();
    }

    // A new empty database (the one open before is closed).
    void NewDatabase() {
        CloseDatabase();
        db = std::make_unique<DBDatabase>();
        db->SetPathName(File(CString("subject" + std::to_string(++m_databases) + ".bdt")));
        db->Create();
        ASSERT_TRUE(db->Open(CFile::modeReadWrite | CFile::shareExclusive));
        document = std::make_unique<HoleyDocument>(*db);
        all = DBRecordSet();
    }
    void CloseDatabase() {
        document.reset();
        if (db && db->IsOpen()) db->Close();
        db.reset();
    }

    // Stores a record with the fields, record number, workform; its id.
    LONG Add(const Fields& fields, LONG number = 0, int workform = 0) {
        DBRecord r;
        r.m_bAutoDelete = false;
        r.SetDatabase(db.get());
        r.SetWorkformID(workform);
        for (const auto& [code, text] : fields) r.SetField(code, CStyledString(CString(text)));
        const LONG id = db->GetFreeRecordNumber();
        r.SetRecordNumber(number != 0 ? number : id + 1);
        db->AddRecord(r, id);
        db->Commit();
        all.Add(id);
        return id;
    }

    // Stores n generated records (storage/db/db_record_generator.h).
    void AddGenerated(int n, std::uint64_t seed) {
        DBRecordGenerator generator(seed);
        for (int i = 0; i < n; ++i) {
            DBRecord r;
            r.m_bAutoDelete = false;
            r.SetDatabase(db.get());
            generator.Fill(r);
            const LONG id = db->GetFreeRecordNumber();
            r.SetRecordNumber(id + 1);
            db->AddRecord(r, id);
            all.Add(id);
        }
        db->Commit();
    }

    // The index of every record over the fields (workform: bit 1).
    std::unique_ptr<CSubjectTermIndex> Build(std::initializer_list<int> fields, BOOL separately = TRUE,
                                             BOOL split = FALSE, bool workforms = false) {
        CSubjectFieldChoice choice;
        for (int f : fields) choice.fields.Add(CSubjectFieldChoice::FieldBit(f));
        if (workforms) choice.fields.Add(CSubjectFieldChoice::kWorkformBit);
        choice.listAuthorsSeparately = separately;
        choice.splitOtherFields = split;
        return BuildSubjectTermIndex(*db, all, choice);
    }

    // The terms in key order as "display:key=ids" with ids joined by ",".
    static std::vector<std::string> Terms(CSubjectTermIndex& index) {
        std::vector<std::string> out;
        BTStringKeyStore& tree = index.GetTree();
        if (tree.GetRoot() == 0) return out;
        BTreeCursor cursor(&tree);
        for (BOOL on = cursor.First(); on && cursor.IsOnEntry(); on = cursor.NextKey()) {
            DBRecordSet set;
            EXPECT_TRUE(tree.ReadObject(set, cursor));
            std::string ids;
            for (int id = set.GetNext(-1); id >= 0; id = set.GetNext(id))
                ids += (ids.empty() ? "" : ",") + std::to_string(id);
            out.push_back(set.GetName().GetText() + ":" + BTStringKeyStore::GetStringKey(cursor) + "=" + ids);
        }
        return out;
    }
    // The displayed terms only, in key order.
    static std::vector<std::string> Displays(CSubjectTermIndex& index) {
        std::vector<std::string> out;
        for (const std::string& t : Terms(index)) out.push_back(t.substr(0, t.find(':')));
        return out;
    }

    CString stylePath;
    std::unique_ptr<DBDatabase> db;
    std::unique_ptr<HoleyDocument> document;
    CSubjectBibliographySettings settings;
    DBRecordSet all;

private:
    int m_databases = 0;
};

}  // namespace subjecttest

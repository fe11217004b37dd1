#pragma once
// The application of the citation tests: database and output style
// documents opened through a CBibrexApp without windows, records stored with
// the fields a test names, styles read from their text form, and citations
// made from (database, record id, options).

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/option_settings.h"
#include "base/path_parts.h"
#include "citations/citation_item.h"
#include "formatting/output_style_doc.h"
#include "formatting/style_text.h"
#include "framework/document_ptr.h"
#include "framework/open_files.h"
#include "records/db_document.h"
#include "storage/db/db_record.h"
#include "storage/db/workform.h"
#include "tests/formatting/style_test_app.h"

namespace citetest {

class CitationTest : public fmttest::StyleTest {
protected:
    void AddTemplateClasses(CAppTemplateClasses& classes) override { classes.database = RUNTIME_CLASS(DBDocument); }
    void TearDown() override {
        held.clear();
        StyleTest::TearDown();
        ResetOptionSettings();
    }

    // A new database (in folder sub of the test's folder when given), held
    // until the test ends.
    DBDocument* OpenDatabase(const CString& name, const CString& sub = {}) {
        CString path = File(name);
        if (!sub.empty()) {
            std::filesystem::create_directories(File(sub));
            path = File(sub + "/" + name);
        }
        auto* db = dynamic_cast<DBDocument*>(app->OpenDatabase(path, kOpenNoWindow | kOpenCreateIfMissing));
        if (db != nullptr) held.emplace_back(db);
        return db;
    }
    // Stores a record with the fields given (1 author, 4 title, 20 date ...)
    // and the next record number (or number when not 0); returns its id.
    LONG AddRecord(DBDocument* doc, const std::map<int, std::string>& fields, long number = 0) {
        DBDatabase& db = doc->GetDatabase();
        DBRecord r;
        r.m_bAutoDelete = false;
        r.SetDatabase(&db);
        r.SetWorkformID(0);
        for (const auto& [f, text] : fields) r.SetField(f, CStyledString(CString(text)));
        r.SetRecordNumber(number != 0 ? number : db.GetNextRecordNumber());
        r.SetCreated(1000);
        r.SetModified(1000);
        const LONG id = db.GetFreeRecordNumber();
        db.AddRecord(r, id);
        db.Commit();
        return id;
    }
    // A style made from its text form, without a window, held by the test.
    COutputStyleDoc* MakeStyle(const std::string& text) {
        COutputStyleDoc* style = NewStyle();
        if (style == nullptr) return nullptr;
        held.emplace_back(style);
        CString error;
        EXPECT_TRUE(ReadStyleText(text, *style, error)) << error;
        return style;
    }

    std::vector<CDocumentPtr> held;
};

inline CCitationOptions MakeOptions(const char* preceding, const char* following, int hideAuthor = 0,
                                    int hideAll = 0) {
    CCitationOptions o;
    o.m_strPreceding = preceding;
    o.m_strFollowing = following;
    o.m_bHideAuthor = hideAuthor;
    o.m_bHideAll = hideAll;
    return o;
}

inline CCitationItem Cite(DBDocument* db, LONG id, long number = 0, BOOL joined = FALSE,
                          const CCitationOptions& options = {}) {
    return CCitationItem(db, id, static_cast<std::int32_t>(number), joined, options);
}

}  // namespace citetest

#pragma once
// The application of the record-document tests: a CBibrexApp whose database
// template opens DBDocument, a frame factory that gives every document fake
// views recording the hints they receive, and the scripted user interface.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "base/option_settings.h"
#include "base/path_parts.h"
#include "framework/document_ptr.h"
#include "framework/file_document.h"
#include "framework/open_files.h"
#include "platform/core/doc_template.h"
#include "platform/core/mem_file_system.h"
#include "framework/workform_doc.h"
#include "records/database_conversion.h"
#include "records/db_document.h"
#include "storage/tree/btree_check.h"
#include "storage/db/db_record.h"
#include "storage/db/workform.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/temp_dir.h"

namespace rectest {

// A window of a document: remembers the hints, and closes as a frame does.
class FakeView : public CView, public IRecordNavigationView {
public:
    void SetNavigation(const DBRecordSet& records, int position) override {
        navigationCount = records.GetCount();
        navigationPosition = position;
    }
    void OnUpdate(CView*, long lHint, CObject*) override { hints.push_back(lHint); }
    void ActivateFrame() override { ++activations; }
    void CloseFrame() override {
        ++*closedCounter;
        if (GetDocument() != nullptr)
            GetDocument()->RemoveView(this);
        delete this;
    }
    int Count(long hint) const {
        int n = 0;
        for (long h : hints) n += h == hint ? 1 : 0;
        return n;
    }

    std::vector<long> hints;
    int activations = 0;
    int navigationCount = -1;
    int navigationPosition = -1;
    int* closedCounter = &m_ownCounter;

private:
    int m_ownCounter = 0;
};

class FakeFrames : public IDocFrameFactory {
public:
    FakeFrames() : m_previous(ui::SetDocFrames(this)) {}
    ~FakeFrames() override { ui::SetDocFrames(m_previous); }
    bool CreateNewFrame(CDocTemplate& tmpl, CDocument& doc) override {
        resources.push_back(tmpl.GetResourceID());
        if (fail)
            return false;
        auto* view = new FakeView;
        view->closedCounter = &closed;
        doc.AddView(view);
        return true;
    }
    void InitialUpdateFrame(CDocTemplate&, CDocument&, bool visible) override { shown += visible ? 1 : 0; }
    // Every kind is made, as long as no frames fail and it is not listed missing.
    bool HasFrameKind(UINT nIDResource) const override {
        return !fail && std::find(missingKinds.begin(), missingKinds.end(), nIDResource) == missingKinds.end();
    }

    std::vector<UINT> resources;  // the template of every frame asked for
    std::vector<UINT> missingKinds;  // kinds the window layer cannot make
    int shown = 0;
    int closed = 0;
    bool fail = false;

private:
    IDocFrameFactory* m_previous;
};

inline FakeView* FirstView(CDocument* doc) {
    return doc != nullptr && doc->HasViews() ? dynamic_cast<FakeView*>(doc->GetViews().front()) : nullptr;
}

class RecordsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetOptionSettings();
        GetWorkformList().RemoveAll();
        SetProgramFolder(dir.Path());
        app = std::make_unique<CBibrexApp>();
        app->InitDocManager();
        CAppTemplateClasses classes;
        classes.database = RUNTIME_CLASS(DBDocument);
        AddTemplateClasses(classes);
        app->RegisterDocTemplates(classes);
    }
    // Further document kinds a test's application opens.
    virtual void AddTemplateClasses(CAppTemplateClasses&) {}
    // Makes the application again with the workform template too (for
    // conversions, whose definitions become workform files) and the
    // conversions installed.
    void RemakeAppWithWorkforms() {
        app->CloseAllDocuments(FALSE);
        app = std::make_unique<CBibrexApp>();
        app->InitDocManager();
        CAppTemplateClasses classes;
        classes.database = RUNTIME_CLASS(DBDocument);
        classes.workform = RUNTIME_CLASS(CWorkformDoc);
        app->RegisterDocTemplates(classes);
        InstallDatabaseConverters(*app);
    }
    void TearDown() override {
        held.clear();
        if (app && app->GetDocManager())
            app->CloseAllDocuments(FALSE);
        app.reset();
        GetWorkformList().RemoveAll();
        SetProgramFolder({});
        ResetOptionSettings();
    }

    CString File(const CString& name) const { return dir.File(name); }

    // Opens (creating when missing) a database without a window; the test
    // holds it until it ends.
    DBDocument* Open(const CString& name, UINT flags = kOpenNoWindow | kOpenCreateIfMissing) {
        CDocument* doc = app->OpenDatabase(File(name), flags);
        auto* db = dynamic_cast<DBDocument*>(doc);
        if (db != nullptr)
            held.emplace_back(db);
        return db;
    }
    // A view on doc that records hints (owned by the document: it closes
    // with it).
    FakeView* Watch(CDocument* doc) {
        auto* view = new FakeView;
        doc->AddView(view);
        return view;
    }
    // Stores a new record with field 4 (title) = title and the next record
    // number; created and modified as given. Returns the id.
    LONG AddRecord(DBDocument* doc, const CString& title, std::int32_t created = 1000) {
        DBDatabase& db = doc->GetDatabase();
        DBRecord r;
        r.m_bAutoDelete = false;
        r.SetDatabase(&db);
        r.SetField(4, CStyledString(title));
        r.SetRecordNumber(db.GetNextRecordNumber());
        r.SetCreated(created);
        r.SetModified(created);
        LONG id = db.GetFreeRecordNumber();
        db.AddRecord(r, id);
        db.Commit();
        return id;
    }
    // Lets go of the test's hold on doc and closes it.
    void Close(DBDocument* doc) {
        const CString path = doc->GetPathName();
        for (auto it = held.begin(); it != held.end(); ++it) {
            if (it->Get() == doc) {
                held.erase(it);
                break;
            }
        }
        if (CDocument* open = app->FindOpenDocument(path))
            open->OnCloseDocument();
    }
    // Closes every document when it goes out of scope: under a file system
    // installed for a test, every handle goes before that file system, also
    // when the test ends early. Declare it after the file system's scope.
    class ClosedAtScopeEnd {
    public:
        explicit ClosedAtScopeEnd(RecordsTest& test) : m_test(test) {}
        ~ClosedAtScopeEnd() {
            m_test.held.clear();
            m_test.app->CloseAllDocuments(FALSE);
        }
        ClosedAtScopeEnd(const ClosedAtScopeEnd&) = delete;
        ClosedAtScopeEnd& operator=(const ClosedAtScopeEnd&) = delete;

    private:
        RecordsTest& m_test;
    };

    void ExpectSound(DBDatabase& db) {
        BTCheckResult data = CheckPagedFile(db, db.GetCheckTrees(false));
        BTCheckResult key = CheckPagedFile(db.GetKeyFile(), db.GetCheckTrees(true));
        for (const CString& f : data.m_faults) ADD_FAILURE() << "data: " << f;
        for (const CString& f : key.m_faults) ADD_FAILURE() << "key: " << f;
    }

    bxtest::TempDir dir;
    bxtest::ScriptedUi ui;
    FakeFrames frames;
    std::unique_ptr<CBibrexApp> app;
    std::vector<CDocumentPtr> held;
};

// Makes folder and every folder above it in mem, so that a test can run
// over mem in the paths of its temporary folder.
inline void MakeFolderPath(CMemFileSystem& mem, const CString& folder) {
    for (std::size_t at = folder.find('/', 1); at != CString::npos; at = folder.find('/', at + 1))
        mem.MakeFolder(folder.substr(0, at));
    mem.MakeFolder(folder);
}

inline std::vector<int> Members(const DBRecordSet& set) {
    std::vector<int> ids;
    for (int id = set.GetNext(-1); id >= 0; id = set.GetNext(id)) ids.push_back(id);
    return ids;
}

}  // namespace rectest

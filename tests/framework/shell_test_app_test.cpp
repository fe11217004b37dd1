/*
 * Implements the test application that file-document tests run in. ShellTest builds a fresh
 * CBibrexApp for each test and registers the document classes; FakeFrames then gives documents a
 * FakeView in place of a window, and ScriptedDocPrompts answers the dialogs. Both fakes install
 * themselves on construction and restore their predecessor on destruction, so they must be
 * destroyed in reverse order of creation. Option settings, the workform list and the program
 * folder are shared by the process, so they are reset before and after each test.
 */
#include "tests/framework/shell_test_app.h"

#include <filesystem>

#include "base/option_settings.h"
#include "base/path_parts.h"
#include "framework/workform_doc.h"
#include "platform/core/archive.h"
#include "platform/core/file.h"
#include "storage/db/workform.h"

namespace shelltest {

IMPLEMENT_DYNCREATE(TestDatabaseDoc, CBDocument)
IMPLEMENT_DYNCREATE(TestStyleDoc, CFileBasedDocument)
IMPLEMENT_DYNCREATE(TestTermListDoc, CBDocument)
IMPLEMENT_DYNCREATE(TestJournalListDoc, CBDocument)
IMPLEMENT_DYNCREATE(TestImportDoc, CDocument)

void TestStyleDoc::Serialize(CArchive& ar) {
    // The base class handles the header and must run first in both directions; the style's bytes
    // follow it up to the end of the file.
    CFileBasedDocument::Serialize(ar);
    if (ar.IsStoring()) {
        ar.Write(m_data.data(), static_cast<UINT>(m_data.size()));
        return;
    }
    char buffer[256];
    // Reads until Read returns 0. The chunks are appended, so m_data must be empty beforehand;
    // DeleteContents clears it.
    for (UINT got; (got = ar.Read(buffer, sizeof buffer)) > 0;) m_data.append(buffer, got);
}

void FakeView::CloseFrame() {
    // The view leaves the document's list before it is deleted, or the list would keep a dangling
    // pointer. Views must come from new.
    if (GetDocument() != nullptr) GetDocument()->RemoveView(this);
    delete this;
}

void FakeView::UserCloses() {
    CDocument* doc = GetDocument();
    if (doc != nullptr && doc->GetViews().size() == 1) {
        doc->OnCloseDocument();  // closes this frame too
        return;
    }
    CloseFrame();
}

FakeFrames::FakeFrames() : m_previous(ui::SetDocFrames(this)) {}
FakeFrames::~FakeFrames() { ui::SetDocFrames(m_previous); }

bool FakeFrames::CreateNewFrame(CDocTemplate&, CDocument& doc) {
    // Counts attempts, including those that fail makes unsuccessful.
    ++created;
    if (fail) return false;
    doc.AddView(new FakeView);
    return true;
}

void FakeFrames::InitialUpdateFrame(CDocTemplate&, CDocument&, bool bMakeVisible) {
    if (bMakeVisible) ++shown;
}

ScriptedDocPrompts::ScriptedDocPrompts() : m_previous(ui::SetFileDocumentPrompts(this)) {}
ScriptedDocPrompts::~ScriptedDocPrompts() { ui::SetFileDocumentPrompts(m_previous); }

bool ScriptedDocPrompts::EditFileProperties(CFilePropertiesData& data) {
    ++propertiesShown;
    // Copied before any edit, so a test sees what the dialog was offered, even when it is
    // cancelled.
    lastProperties = data;
    if (!acceptProperties) return false;
    if (setComments) data.comments = newComments;
    return true;
}

bool ScriptedDocPrompts::RunRenameDialog(CRenameFileDlg& dlg) {
    while (!renameNames.empty()) {
        const CString name = renameNames.front();
        renameNames.erase(renameNames.begin());
        // The name is already taken off the queue here, so after a cancel the remaining names
        // serve the next dialog. Only a name refused by OnOK moves on to the next one at once.
        if (name.empty() || !dlg.IsOkEnabled(name)) return false;
        if (dlg.OnOK(name)) {
            if (afterRenameAccepted) afterRenameAccepted();
            return true;
        }
    }
    return false;
}

void ShellTest::SetUp() {
    ResetOptionSettings();
    GetWorkformList().RemoveAll();
    SetProgramFolder(dir.Path());
    app = std::make_unique<CBibrexApp>();
    app->InitDocManager();
    CAppTemplateClasses classes;
    classes.database = RUNTIME_CLASS(TestDatabaseDoc);
    classes.outputStyle = RUNTIME_CLASS(TestStyleDoc);
    classes.termList = RUNTIME_CLASS(TestTermListDoc);
    classes.journalList = RUNTIME_CLASS(TestJournalListDoc);
    classes.workform = RUNTIME_CLASS(CWorkformDoc);
    classes.importFile = RUNTIME_CLASS(TestImportDoc);
    app->RegisterDocTemplates(classes);
}

void ShellTest::TearDown() {
    if (app && app->GetDocManager()) {
        // Documents still held by a test are let go with the application.
        for (CDocument* doc : app->GetDocManager()->GetDocuments()) {
            if (auto* fileDoc = dynamic_cast<CFileBasedDocument*>(doc))
                while (fileDoc->GetRefCount() > 1) fileDoc->Release();
        }
        app->CloseAllDocuments(FALSE);
    }
    app.reset();
    GetWorkformList().RemoveAll();
    SetProgramFolder({});
    ResetOptionSettings();
}

CString ShellTest::Fixture(const CString& name, const CString& as) {
    const CString target = dir.File(as.empty() ? name : as);
    std::filesystem::copy_file(FixtureFolder() + "/" + name, target,
                               std::filesystem::copy_options::overwrite_existing);
    return target;
}

CString FixtureFolder() {
    return (std::filesystem::path(BX_FIXTURES_DIR) / "headers").string();
}

void WriteWorkform(const CString& path, std::int16_t number, const CString& title) {
    CWorkformDoc doc;
    // The document lives on the stack, so it must not delete itself.
    doc.m_bAutoDelete = false;
    doc.SetNumber(number);
    doc.SetTitleText(title);
    doc.SetUsedFields(CWorkformDoc::NewWorkformFields());
    {
        CFile file(path, CFile::modeCreate | CFile::modeReadWrite);
        CArchive ar(&file, CArchive::store);
        doc.Serialize(ar);
        // Closing the archive writes out its buffer while the file is still open.
        ar.Close();
    }
}

CStringArray Texts(const bxtest::ScriptedMessageBox& box) { return box.Texts(); }

}  // namespace shelltest

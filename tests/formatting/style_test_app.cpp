/*
 * Gives style tests an application of their own. SetUp resets the shared option settings, workform
 * list and program folder, then registers the document templates; TearDown closes what is open and
 * clears the list and folder again. The style helpers open documents through that application, so
 * they need SetUp to have run. The byte helpers work on real files.
 */
#include "tests/formatting/style_test_app.h"

#include <fstream>
#include <iterator>

#include "base/option_settings.h"
#include "base/path_parts.h"
#include "framework/workform_doc.h"
#include "platform/core/doc_manager.h"
#include "storage/db/workform.h"

namespace fmttest {

void StyleTest::SetUp() {
    ResetOptionSettings();
    GetWorkformList().RemoveAll();
    SetProgramFolder(dir.Path());
    app = std::make_unique<CBibrexApp>();
    app->InitDocManager();
    CAppTemplateClasses classes;
    classes.outputStyle = RUNTIME_CLASS(COutputStyleDoc);
    classes.workform = RUNTIME_CLASS(CWorkformDoc);
    AddTemplateClasses(classes);
    app->RegisterDocTemplates(classes);
}

void StyleTest::TearDown() {
    if (app && app->GetDocManager()) {
        for (CDocument* doc : app->GetDocManager()->GetDocuments()) {
            // References a test left behind are released here, so that no document is still held
            // when all are closed.
            if (auto* fileDoc = dynamic_cast<CFileBasedDocument*>(doc))
                while (fileDoc->GetRefCount() > 0) fileDoc->Release();
        }
        app->CloseAllDocuments(FALSE);
    }
    app.reset();
    GetWorkformList().RemoveAll();
    SetProgramFolder("");
}

COutputStyleDoc* StyleTest::NewStyle() {
    // A null path asks for a new document; the result is null if what comes back is not an output
    // style.
    return dynamic_cast<COutputStyleDoc*>(app->OpenDocumentFileWithTemplate(nullptr, kOpenNoWindow,
                                                                            app->m_pOutputStyleTemplate));
}

COutputStyleDoc* StyleTest::Open(const CString& path, UINT flags) {
    return dynamic_cast<COutputStyleDoc*>(app->OpenOutputStyle(path, flags));
}

void StyleTest::SaveAndClose(COutputStyleDoc* doc, const CString& path) {
    // A failed check returns from this helper alone; the calling test goes on.
    ASSERT_NE(doc, nullptr);
    ASSERT_TRUE(doc->OnSaveDocument(path));
    doc->OnCloseDocument();
}

void StyleTest::AddWorkform(std::int16_t number, std::initializer_list<int> fields) {
    CWorkformDefinition def;
    def.title = "Workform " + std::to_string(number);
    def.number = number;
    for (int f : fields) def.fields.Add(f);
    def.names = StandardFieldNames();
    GetWorkformList().AddFromDefinition(def);
}

int StyleTest::OpenDocuments() const {
    return app->GetDocManager() == nullptr ? 0 : static_cast<int>(app->GetDocManager()->GetDocuments().size());
}

std::vector<BYTE> ReadAll(const CString& path) {
    // A file that cannot be opened yields an empty vector, not an error.
    std::ifstream in(path, std::ios::binary);
    return std::vector<BYTE>(std::istreambuf_iterator<char>(in), {});
}

void WriteAll(const CString& path, const std::vector<BYTE>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace fmttest

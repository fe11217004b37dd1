/*
 * Refuses documents of the kinds that cannot be opened yet: an attempt to open or create one shows
 * a message and returns FALSE. AppTemplateClasses supplies the runtime classes through which
 * document templates can create the objects. The file-based kinds share one implementation and
 * differ in the KindName they put into the message, while the import class has its own overrides
 * with fixed wording.
 */
#include "framework/app_pending_documents.h"

#include "framework/workform_doc.h"
#include "platform/core/string_resource.h"
#include "platform/core/ui_services.h"
#include "platform/core/utf8.h"

// Gives runtime type information only: KindName is pure virtual in this base, so it cannot be
// created by class as the ones below can.
IMPLEMENT_DYNAMIC(CUnavailableFileDocument, CFileBasedDocument)
IMPLEMENT_DYNCREATE(CUnavailableDatabaseDoc, CUnavailableFileDocument)
IMPLEMENT_DYNCREATE(CUnavailableOutputStyleDoc, CUnavailableFileDocument)
IMPLEMENT_DYNCREATE(CUnavailableTermListDoc, CUnavailableFileDocument)
IMPLEMENT_DYNCREATE(CUnavailableJournalListDoc, CUnavailableFileDocument)
IMPLEMENT_DYNCREATE(CUnavailableImportFileDoc, CDocument)

CString UnavailableKindMessage(const CString& path, const char* kindName) {
    const CString kind(kindName);
    // An empty path selects the wording for a new document, which is why both OnNewDocument
    // methods pass CString().
    if (path.empty())
        return AfxFormatStrings("This version of Bibrex cannot create a new %1 yet.", {kind});
    return AfxFormatStrings("\"%1\" is a %2 file. This version of Bibrex cannot open %2 files yet, so the file was "
                            "left closed.",
                            {FromUtf8(path), kind});
}

BOOL CUnavailableFileDocument::OpenFile(const CString& path, UINT) {
    AfxMessageBox(UnavailableKindMessage(path, KindName()), MB_OK | MB_ICONINFORMATION);
    return FALSE;
}

BOOL CUnavailableFileDocument::OnNewDocument() {
    AfxMessageBox(UnavailableKindMessage(CString(), KindName()), MB_OK | MB_ICONINFORMATION);
    return FALSE;
}

BOOL CUnavailableImportFileDoc::OnOpenDocument(const CString& path) {
    AfxMessageBox(UnavailableKindMessage(path, "text file to import"), MB_OK | MB_ICONINFORMATION);
    return FALSE;
}

BOOL CUnavailableImportFileDoc::OnNewDocument() {
    AfxMessageBox(UnavailableKindMessage(CString(), "import window"), MB_OK | MB_ICONINFORMATION);
    return FALSE;
}

// Two casts are needed because the import class derives from CDocument directly, not from
// CUnavailableFileDocument.
bool IsUnavailableDocument(const CDocument& doc) {
    return dynamic_cast<const CUnavailableFileDocument*>(&doc) != nullptr ||
           dynamic_cast<const CUnavailableImportFileDoc*>(&doc) != nullptr;
}

CAppTemplateClasses AppTemplateClasses() {
    CAppTemplateClasses classes;
    classes.database = RUNTIME_CLASS(CUnavailableDatabaseDoc);
    classes.outputStyle = RUNTIME_CLASS(CUnavailableOutputStyleDoc);
    classes.termList = RUNTIME_CLASS(CUnavailableTermListDoc);
    classes.journalList = RUNTIME_CLASS(CUnavailableJournalListDoc);
    classes.workform = RUNTIME_CLASS(CWorkformDoc);
    classes.importFile = RUNTIME_CLASS(CUnavailableImportFileDoc);
    return classes;
}

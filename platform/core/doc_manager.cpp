/*
 * Holds the document templates and passes document work on to them: a path goes to the template
 * that matches it best, and closing and saving visit them in list order. The file prompt turns
 * dialog flags and template strings into one request for the UI service and hands back the chosen
 * path. Derived managers can supply the start folder, learn the chosen one and pick the template
 * for New through virtual methods.
 */
#include "platform/core/doc_manager.h"

#include <algorithm>

#include "platform/core/doc_template.h"
#include "platform/core/document.h"
#include "platform/core/report.h"
#include "platform/core/string_resource.h"
#include "platform/core/ui_services.h"

namespace {

// The folder of a chosen path, without its trailing '/' ("/" stays).
CString FolderOf(const CString& path) {
    // "/docs/a.txt" gives "/docs", "/a.txt" gives "/", and a bare name gives an empty folder.
    const std::size_t slash = path.find_last_of('/');
    if (slash == CString::npos) return {};
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

}  // namespace

CString GetTemplateFilterEntry(const CDocTemplate& tmpl) {
    CString name, ext;
    if (!tmpl.GetDocString(name, CDocTemplate::filterName) || !tmpl.GetDocString(ext, CDocTemplate::filterExt))
        return {};
    // The extension field carries its own dot: "Text" and ".txt" give "Text|*.txt|".
    return name + "|*" + ext + "|";
}

CDocManager::CDocManager() = default;

CDocManager::~CDocManager() {
    for (CDocTemplate* tmpl : m_templates) delete tmpl;
}

void CDocManager::AddDocTemplate(CDocTemplate* pTemplate) {
    if (pTemplate == nullptr) return;
    // A template added twice must be held once, since the destructor deletes each entry.
    if (std::find(m_templates.begin(), m_templates.end(), pTemplate) == m_templates.end())
        m_templates.push_back(pTemplate);
}

std::vector<CDocument*> CDocManager::GetDocuments() const {
    std::vector<CDocument*> docs;
    for (CDocTemplate* tmpl : m_templates)
        docs.insert(docs.end(), tmpl->GetDocuments().begin(), tmpl->GetDocuments().end());
    return docs;
}

int CDocManager::GetOpenDocumentCount() const { return static_cast<int>(GetDocuments().size()); }

CDocument* CDocManager::OpenDocumentFile(const CString& path) {
    CDocTemplate* best = nullptr;
    CDocTemplate::Confidence bestMatch = CDocTemplate::noAttempt;
    CDocument* openDoc = nullptr;
    for (CDocTemplate* tmpl : m_templates) {
        CDocument* matched = nullptr;
        const CDocTemplate::Confidence match = tmpl->MatchDocType(path, matched);
        // The strict comparison keeps the first of equal answers and passes over a template that
        // answers noAttempt. If none does better, best stays null and the message is shown.
        if (match > bestMatch) {
            bestMatch = match;
            best = tmpl;
        }
        if (match == CDocTemplate::yesAlreadyOpen) {
            openDoc = matched;
            break;
        }
    }
    if (openDoc != nullptr) {
        ActivateDocument(openDoc);
        return openDoc;
    }
    if (best == nullptr) {
        AfxMessageBox(AFX_IDP_FAILED_TO_OPEN_DOC);
        return nullptr;
    }
    return best->OpenDocumentFile(path.c_str());
}

void CDocManager::ActivateDocument(CDocument* pDoc) {
    // A document without views has no frame to activate and is left as it is.
    if (pDoc != nullptr && pDoc->HasViews()) pDoc->GetViews().front()->ActivateFrame();
}

BOOL CDocManager::DoPromptFileName(CString& fileName, UINT nIDSTitle, DWORD lFlags, BOOL bOpenFileDialog,
                                   CDocTemplate* pTemplate) {
    FilePromptRequest request;
    request.open = bOpenFileDialog != FALSE;
    request.title = LoadStringResource(nIDSTitle);
    request.fileName = fileName;
    request.initialDir = GetPromptInitialDir(pTemplate);
    request.mustExist = (lFlags & OFN_FILEMUSTEXIST) != 0;
    // Saving asks before overwriting whatever the flags say; opening does so only when the flag is
    // given.
    request.promptOverwrite = (lFlags & OFN_OVERWRITEPROMPT) != 0 || !request.open;
    if (pTemplate != nullptr) {
        request.filter = GetTemplateFilterEntry(*pTemplate);
        CString ext;
        // The dot is dropped, so ".txt" becomes "txt"; an extension of a single character sets no
        // default.
        if (!request.filter.empty() && pTemplate->GetDocString(ext, CDocTemplate::filterExt) && ext.size() > 1)
            request.defaultExt = ext.substr(1);
    } else {
        for (CDocTemplate* tmpl : m_templates) request.filter += GetTemplateFilterEntry(*tmpl);
    }
    // Added after the template entries; the second bar at the end closes the whole list.
    request.filter += LoadStringResource(AFX_IDS_ALLFILTER) + "|*.*||";
    request.filterIndex = 1;

    CStringArray chosen = ui::FilePrompt().Prompt(request);
    // An empty result means no file was chosen: fileName keeps the proposal and the folder hook is
    // not called.
    if (chosen.empty()) return FALSE;
    fileName = chosen.front();
    OnPromptFolderChosen(pTemplate, FolderOf(fileName));
    return TRUE;
}

CString CDocManager::GetPromptInitialDir(CDocTemplate* pTemplate) {
    (void)pTemplate;
    return {};
}

void CDocManager::OnPromptFolderChosen(CDocTemplate* pTemplate, const CString& folder) {
    (void)pTemplate;
    (void)folder;
}

void CDocManager::CloseAllDocuments(BOOL bEndSession) {
    for (CDocTemplate* tmpl : m_templates) tmpl->CloseAllDocuments(bEndSession);
}

BOOL CDocManager::SaveAllModified() {
    for (CDocTemplate* tmpl : m_templates) {
        // The first refusal ends the round; documents handled before it are not rolled back.
        if (!tmpl->SaveAllModified()) return FALSE;
    }
    return TRUE;
}

CDocTemplate* CDocManager::SelectNewTemplate() {
    for (CDocTemplate* tmpl : m_templates) {
        CString name;
        // GetDocString also returns FALSE for an empty field, so a template with a blank new-file
        // name is skipped.
        if (tmpl->GetDocString(name, CDocTemplate::fileNewName)) return tmpl;
    }
    return nullptr;
}

CDocument* CDocManager::OnFileNew(CDocTemplate* pTemplate) {
    if (pTemplate == nullptr) pTemplate = SelectNewTemplate();
    if (pTemplate == nullptr) return nullptr;
    // A null path asks the template for a new document instead of opening a file.
    return pTemplate->OpenDocumentFile(nullptr);
}

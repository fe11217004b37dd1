/*
 * Creates documents from a runtime class, lists the open ones, and splits one newline-separated
 * resource string into the fields that name and match them. Opening follows a fixed order: create
 * and list the document, make its frame, fill it from a file or as new, then run the frame's first
 * update. Frames come from a replaceable factory; with none installed, frame creation fails and so
 * does the open. A template does not delete its documents when it is destroyed.
 */
#include "platform/core/doc_template.h"

#include <algorithm>
#include <charconv>

#include "platform/core/app_core.h"
#include "platform/core/charset.h"
#include "platform/core/document.h"
#include "platform/core/object.h"
#include "platform/core/report.h"
#include "platform/core/string_resource.h"

IMPLEMENT_DYNAMIC(CDocTemplate, CCmdTarget)
IMPLEMENT_DYNAMIC(CMultiDocTemplate, CDocTemplate)

namespace {

// Makes no frames: a process without a window layer opens documents
// without windows only.
class NoFrameFactory : public IDocFrameFactory {
public:
    bool CreateNewFrame(CDocTemplate&, CDocument&) override { return false; }
    void InitialUpdateFrame(CDocTemplate&, CDocument&, bool) override {}
};

NoFrameFactory g_noFrames;
IDocFrameFactory* g_frameFactory = nullptr;

bool EndsWithNoCase(const CString& text, const CString& suffix) {
    // An empty suffix must not match, or a template with no extension would claim every path. The
    // length check keeps the subtraction below from wrapping.
    if (suffix.empty() || text.size() < suffix.size()) return false;
    return charset::CompareNoCase(std::string_view(text).substr(text.size() - suffix.size()), suffix) == 0;
}

}  // namespace

namespace ui {
IDocFrameFactory& DocFrames() { return g_frameFactory != nullptr ? *g_frameFactory : g_noFrames; }
// Passing nullptr brings back the factory that makes no frames. The result may itself be nullptr
// and can be passed back later to restore the earlier state. Nothing here deletes a factory.
IDocFrameFactory* SetDocFrames(IDocFrameFactory* impl) {
    IDocFrameFactory* previous = g_frameFactory;
    g_frameFactory = impl;
    return previous;
}
}  // namespace ui

// ---- CDocTemplate ---------------------------------------------------------------

CDocTemplate::CDocTemplate(UINT nIDResource, const CRuntimeClass* pDocClass)
    : m_nIDResource(nIDResource), m_pDocClass(pDocClass), m_strDocStrings(LoadStringResource(nIDResource)) {}

CDocTemplate::~CDocTemplate() {
    // Documents may outlive their template, so their pointer to it is cleared rather than left
    // dangling.
    for (CDocument* doc : m_docList) doc->SetDocTemplate(nullptr);
}

BOOL CDocTemplate::GetDocString(CString& rString, DocStringIndex index) const {
    rString.clear();
    std::size_t start = 0;
    // Steps past one newline for each field before the wanted one. In "A\nB\nC", index 1 moves
    // start to 2 and the next newline is at 3, giving "B". The last field runs to the end of the
    // string. A missing field and an empty one both return FALSE.
    for (int field = 0; field < static_cast<int>(index); ++field) {
        start = m_strDocStrings.find('\n', start);
        if (start == CString::npos) return FALSE;
        ++start;
    }
    const std::size_t end = m_strDocStrings.find('\n', start);
    rString = m_strDocStrings.substr(start, end == CString::npos ? CString::npos : end - start);
    return rString.empty() ? FALSE : TRUE;
}

void CDocTemplate::AddDocument(CDocument* pDoc) {
    if (pDoc == nullptr) return;
    if (std::find(m_docList.begin(), m_docList.end(), pDoc) == m_docList.end()) m_docList.push_back(pDoc);
    pDoc->SetDocTemplate(this);
}

void CDocTemplate::RemoveDocument(CDocument* pDoc) {
    auto it = std::find(m_docList.begin(), m_docList.end(), pDoc);
    // A document not listed here may belong to another template, so its pointer is left alone.
    if (it == m_docList.end()) return;
    m_docList.erase(it);
    pDoc->SetDocTemplate(nullptr);
}

CDocTemplate::Confidence CDocTemplate::MatchDocType(const CString& path, CDocument*& rpDocMatch) {
    rpDocMatch = nullptr;
    for (CDocument* doc : m_docList) {
        // Paths must be equal byte for byte, whereas the extension test below ignores case.
        if (doc->GetPathName() == path) {
            rpDocMatch = doc;
            return yesAlreadyOpen;
        }
    }
    CString ext;
    if (GetDocString(ext, filterExt) && EndsWithNoCase(path, ext)) return yesAttemptNative;
    // Still an offer to open the file, so a path with an unknown extension can go to a template
    // when no better answer comes.
    return yesAttemptForeign;
}

CDocument* CDocTemplate::CreateNewDocument() {
    if (m_pDocClass == nullptr) return nullptr;
    CObject* object = m_pDocClass->CreateObject();
    auto* doc = dynamic_cast<CDocument*>(object);
    // Reached when nothing was created or the object is not a CDocument; deleting a null pointer
    // does nothing.
    if (doc == nullptr) {
        delete object;
        return nullptr;
    }
    AddDocument(doc);
    return doc;
}

bool CDocTemplate::CreateNewFrame(CDocument* pDoc) {
    return pDoc != nullptr && ui::DocFrames().CreateNewFrame(*this, *pDoc);
}

void CDocTemplate::InitialUpdateFrame(CDocument* pDoc, bool bMakeVisible) {
    if (pDoc != nullptr) ui::DocFrames().InitialUpdateFrame(*this, *pDoc, bMakeVisible);
}

void CDocTemplate::CloseAllDocuments(BOOL bEndSession) {
    (void)bEndSession;
    // A document that stays open (held by references) stays in the list:
    // visit a copy, last first, and close each only while it is still here.
    std::vector<CDocument*> docs = m_docList;
    for (auto it = docs.rbegin(); it != docs.rend(); ++it) {
        if (std::find(m_docList.begin(), m_docList.end(), *it) != m_docList.end()) (*it)->OnCloseDocument();
    }
}

BOOL CDocTemplate::SaveAllModified() {
    // Walks a copy, so a list that changes during a save cannot invalidate the loop.
    std::vector<CDocument*> docs = m_docList;
    for (CDocument* doc : docs) {
        if (!doc->SaveModified()) return FALSE;
    }
    return TRUE;
}

// ---- CMultiDocTemplate ------------------------------------------------------------

CMultiDocTemplate::CMultiDocTemplate(UINT nIDResource, const CRuntimeClass* pDocClass)
    : CDocTemplate(nIDResource, pDocClass) {}

CDocument* CMultiDocTemplate::OpenDocumentFileVisible(const char* lpszPathName, BOOL bMakeVisible) {
    CDocument* doc = CreateNewDocument();
    if (doc == nullptr) {
        AfxMessageBox(AFX_IDP_FAILED_TO_CREATE_DOC);
        return nullptr;
    }
    const bool autoDelete = doc->m_bAutoDelete;
    doc->m_bAutoDelete = false;  // a failed frame must not delete the document
    const bool framed = CreateNewFrame(doc);
    // Restored before the failures further down, which rely on OnCloseDocument to delete the
    // document.
    doc->m_bAutoDelete = autoDelete;
    if (!framed) {
        AfxMessageBox(AFX_IDP_FAILED_TO_CREATE_DOC);
        // There is no frame to close yet, so the document is deleted directly.
        delete doc;
        return nullptr;
    }

    if (lpszPathName == nullptr) {
        SetDefaultTitle(doc);
        if (!doc->OnNewDocument()) {
            doc->OnCloseDocument();  // closes the frame; deletes the document
            return nullptr;
        }
        // Counted only after success, so a failed attempt leaves its number for the next new
        // document.
        ++m_nUntitledCount;
    } else {
        CWaitCursor wait;
        if (!doc->OnOpenDocument(lpszPathName)) {
            doc->OnCloseDocument();
            return nullptr;
        }
        // Set only after a successful load; MatchDocType compares this path to recognise a file
        // that is already open.
        doc->SetPathName(lpszPathName);
    }
    // Comes last so that the first update finds the document already filled.
    InitialUpdateFrame(doc, bMakeVisible != FALSE);
    return doc;
}

void CMultiDocTemplate::SetDefaultTitle(CDocument* pDoc) {
    CString title;
    if (GetDocString(title, docName)) {
        // With a count of 0 and the name "Sheet" the title is "Sheet1". to_chars writes no
        // terminating zero, so the digits are appended as a range up to end.
        char digits[16];
        auto [end, ec] = std::to_chars(digits, digits + sizeof digits, m_nUntitledCount + 1);
        (void)ec;
        title.append(digits, end);
    } else {
        title = LoadStringResource(AFX_IDS_UNTITLED);
    }
    pDoc->SetTitle(title);
}

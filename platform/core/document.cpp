#include "platform/core/document.h"

#include <algorithm>

#include "platform/core/doc_template.h"
#include "resources/commands.h"

IMPLEMENT_DYNAMIC(CDocument, CCmdTarget)

BEGIN_MESSAGE_MAP(CDocument, CCmdTarget)
    ON_COMMAND(cmd::ID_FILE_CLOSE, &CDocument::OnFileClose)
END_MESSAGE_MAP()

CDocument::CDocument() = default;

CDocument::~CDocument() {
    if (m_pDocTemplate != nullptr) m_pDocTemplate->RemoveDocument(this);
    for (CView* view : m_views) view->m_pDocument = nullptr;
}

void CDocument::SetTitle(const CString& title) {
    m_strTitle = title;
    ui::DocFrames().UpdateFrameTitles(*this);
}

void CDocument::OnFileClose() {
    if (SaveModified())
        OnCloseDocument();
}

void CDocument::SetPathName(const CString& path, BOOL bAddToMRU) {
    (void)bAddToMRU;
    m_strPathName = path;
    std::size_t slash = path.find_last_of('/');
    SetTitle(slash == CString::npos ? path : path.substr(slash + 1));
}

void CDocument::AddView(CView* pView) {
    if (pView == nullptr || std::find(m_views.begin(), m_views.end(), pView) != m_views.end())
        return;
    if (pView->m_pDocument != nullptr && pView->m_pDocument != this)
        pView->m_pDocument->RemoveView(pView);
    m_views.push_back(pView);
    pView->m_pDocument = this;
    OnChangedViewList();
}

void CDocument::RemoveView(CView* pView) {
    auto it = std::find(m_views.begin(), m_views.end(), pView);
    if (it == m_views.end())
        return;
    m_views.erase(it);
    pView->m_pDocument = nullptr;
    OnChangedViewList();
}

void CDocument::OnChangedViewList() {}

void CDocument::UpdateAllViews(CView* pSender, long lHint, CObject* pHint) {
    // A view may close itself while being told; walk a copy.
    std::vector<CView*> views = m_views;
    for (CView* view : views) {
        if (view != pSender && std::find(m_views.begin(), m_views.end(), view) != m_views.end())
            view->OnUpdate(pSender, lHint, pHint);
    }
}

BOOL CDocument::OnNewDocument() {
    DeleteContents();
    m_bModified = false;
    return TRUE;
}

void CDocument::OnCloseDocument() {
    // Closing a frame removes its view (and may otherwise delete this
    // document through a view's own logic); keep the document alive until
    // every frame is gone.
    bool autoDelete = m_bAutoDelete;
    m_bAutoDelete = false;
    while (!m_views.empty()) {
        CView* view = m_views.front();
        view->CloseFrame();
        // A frame that did not remove its view is detached here, so the loop
        // always ends.
        if (!m_views.empty() && m_views.front() == view)
            RemoveView(view);
    }
    m_bAutoDelete = autoDelete;
    DeleteContents();
    if (m_bAutoDelete)
        delete this;
}

void CDocument::Serialize(CArchive& ar) { (void)ar; }

/*
 * Keeps the current-application pointer and the replaceable wait cursor, and gives CWinApp its
 * document operations. Constructing a CWinApp remembers the previous current one, and destroying
 * it puts that one back. Opening, prompting, saving and closing go to the document manager, with a
 * fallback answer when there is none. LoadStdProfileSettings makes the recent-file list when its
 * count is not zero.
 */
#include "platform/core/app_core.h"

#include "platform/core/doc_template.h"

IMPLEMENT_DYNAMIC(CWinApp, CCmdTarget)

namespace {

class NoWaitCursor : public IWaitCursor {
public:
    void Begin() override {}
    void End() override {}
};

NoWaitCursor g_noWaitCursor;
IWaitCursor* g_waitCursor = nullptr;
CWinApp* g_currentApp = nullptr;

}  // namespace

namespace ui {
IWaitCursor& WaitCursor() { return g_waitCursor != nullptr ? *g_waitCursor : g_noWaitCursor; }
IWaitCursor* SetWaitCursor(IWaitCursor* impl) {
    IWaitCursor* previous = g_waitCursor;
    g_waitCursor = impl;
    return previous;
}
}  // namespace ui

CWinApp* AfxGetApp() { return g_currentApp; }

BEGIN_MESSAGE_MAP(CWinApp, CCmdTarget)
    ON_COMMAND(ID_FILE_NEW, &CWinApp::OnFileNew)
END_MESSAGE_MAP()

CWinApp::CWinApp() : m_pPreviousApp(g_currentApp) { g_currentApp = this; }

CWinApp::~CWinApp() {
    // The manager goes first, while the application pointer is still unchanged, so its teardown
    // can still use AfxGetApp.
    m_pDocManager.reset();
    // Nested applications must be destroyed in reverse order, because the saved pointer is not
    // updated when the object it names goes away.
    if (g_currentApp == this) g_currentApp = m_pPreviousApp;
}

void CWinApp::SetDocManager(std::unique_ptr<CDocManager> pManager) { m_pDocManager = std::move(pManager); }

void CWinApp::AddDocTemplate(CDocTemplate* pTemplate) {
    if (!m_pDocManager) m_pDocManager = std::make_unique<CDocManager>();
    m_pDocManager->AddDocTemplate(pTemplate);
}

CDocument* CWinApp::OpenDocumentFile(const CString& path) {
    if (!m_pDocManager) return nullptr;
    return m_pDocManager->OpenDocumentFile(path);
}

void CWinApp::AddToRecentFileList(const CString& path) {
    if (m_pRecentFileList) m_pRecentFileList->Add(path);
}

void CWinApp::LoadStdProfileSettings(UINT nMaxMRU) {
    // Dropping the old list first means that a zero count leaves none; adding and saving then do
    // nothing.
    m_pRecentFileList.reset();
    if (nMaxMRU == 0) return;
    m_pRecentFileList =
        std::make_unique<CRecentFileList>(0, "Recent File List", "File%d", static_cast<int>(nMaxMRU));
    m_pRecentFileList->ReadList();
}

void CWinApp::SaveStdProfileSettings() {
    if (m_pRecentFileList) m_pRecentFileList->WriteList();
}

BOOL CWinApp::DoPromptFileName(CString& fileName, UINT nIDSTitle, DWORD lFlags, BOOL bOpenFileDialog,
                               CDocTemplate* pTemplate) {
    if (!m_pDocManager) return FALSE;
    return m_pDocManager->DoPromptFileName(fileName, nIDSTitle, lFlags, bOpenFileDialog, pTemplate);
}

void CWinApp::CloseAllDocuments(BOOL bEndSession) {
    if (m_pDocManager) m_pDocManager->CloseAllDocuments(bEndSession);
}

// Without a manager there is nothing unsaved, so the answer is TRUE.
BOOL CWinApp::SaveAllModified() { return m_pDocManager ? m_pDocManager->SaveAllModified() : TRUE; }

void CWinApp::OnFileNew() {
    if (m_pDocManager) m_pDocManager->OnFileNew();
}

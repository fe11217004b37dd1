#pragma once
// CWinApp: the application object's part that has no window. It owns the
// document manager and the framework's recent-file list of the File menu,
// opens files through the document manager and handles the framework's
// File New. The window layer adds the main window and the message loop.
//
// Exactly one application object is current at a time (AfxGetApp); the
// object makes itself current when constructed and stops being so when
// destroyed. Code that runs without one (tools, most tests) finds nullptr,
// and the document code then skips what only an application does (the
// recent-file list).

#include <memory>

#include "platform/core/cmd_target.h"
#include "platform/core/doc_manager.h"
#include "platform/core/recent_file_list.h"
#include "platform/core/types.h"
#include "resources/commands.h"

class CDocument;
class CDocTemplate;

// Command ids of the framework's File menu that the core handles.
using cmd::ID_FILE_CLOSE;
using cmd::ID_FILE_NEW;
using cmd::ID_FILE_OPEN;
using cmd::ID_FILE_SAVE;
using cmd::ID_FILE_SAVE_AS;

// The wait cursor: the window layer shows a busy cursor between Begin and
// End (nested pairs count). The default does nothing.
class IWaitCursor {
public:
    virtual ~IWaitCursor() = default;
    virtual void Begin() = 0;
    virtual void End() = 0;
};

namespace ui {
IWaitCursor& WaitCursor();
IWaitCursor* SetWaitCursor(IWaitCursor* impl);
}  // namespace ui

// Shows the wait cursor for its lifetime.
class CWaitCursor {
public:
    CWaitCursor() { ui::WaitCursor().Begin(); }
    ~CWaitCursor() { ui::WaitCursor().End(); }
    CWaitCursor(const CWaitCursor&) = delete;
    CWaitCursor& operator=(const CWaitCursor&) = delete;
};

class CWinApp : public CCmdTarget {
    DECLARE_DYNAMIC(CWinApp)
    DECLARE_MESSAGE_MAP()

public:
    CWinApp();
    // Closes nothing: call CloseAllDocuments first. Deletes the document
    // manager and its templates.
    ~CWinApp() override;
    CWinApp(const CWinApp&) = delete;
    CWinApp& operator=(const CWinApp&) = delete;

    // Installs pManager (owned) as the document manager; a default one is
    // made on the first AddDocTemplate when none was installed.
    void SetDocManager(std::unique_ptr<CDocManager> pManager);
    CDocManager* GetDocManager() const { return m_pDocManager.get(); }
    void AddDocTemplate(CDocTemplate* pTemplate);

    // The framework's open of a path: the document manager's.
    virtual CDocument* OpenDocumentFile(const CString& path);
    // Adds path to the File menu's recent list (when it was loaded).
    virtual void AddToRecentFileList(const CString& path);
    // Loads the File menu's recent list ("Recent File List", "File%d")
    // with nMaxMRU entries; 0 keeps none.
    void LoadStdProfileSettings(UINT nMaxMRU = 4);
    // Writes it back.
    void SaveStdProfileSettings();
    CRecentFileList* GetRecentFileList() const { return m_pRecentFileList.get(); }

    virtual BOOL DoPromptFileName(CString& fileName, UINT nIDSTitle, DWORD lFlags, BOOL bOpenFileDialog,
                                  CDocTemplate* pTemplate);
    virtual void CloseAllDocuments(BOOL bEndSession);
    virtual BOOL SaveAllModified();

    // Command 57600, the framework's New.
    void OnFileNew();

protected:
    std::unique_ptr<CDocManager> m_pDocManager;
    std::unique_ptr<CRecentFileList> m_pRecentFileList;

private:
    CWinApp* m_pPreviousApp;
};

// The current application object, or nullptr.
CWinApp* AfxGetApp();

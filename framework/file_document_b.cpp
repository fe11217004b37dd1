/*
 * Makes a new document exist on disk before it is used. OnNewDocument asks for a path, runs the
 * properties dialog, then creates and opens the file, so cancelling either step ends it before the
 * file is created. The save handlers replace the base's and keep Save disabled.
 */
#include "framework/file_document_b.h"

#include <new>

#include "framework/open_files.h"
#include "platform/core/app_core.h"
#include "platform/core/report.h"
#include "storage/file/b_file.h"

IMPLEMENT_DYNAMIC(CBDocument, CFileBasedDocument)

BEGIN_MESSAGE_MAP(CBDocument, CFileBasedDocument)
    ON_COMMAND(ID_FILE_SAVE, &CBDocument::OnFileSaveNever)
    ON_UPDATE_COMMAND_UI(ID_FILE_SAVE, &CBDocument::OnUpdateFileSaveNever)
END_MESSAGE_MAP()

CBDocument::CBDocument() { m_nRefCount = 0; }

void CBDocument::OnFileSaveNever() {}
void CBDocument::OnUpdateFileSaveNever(CCmdUI* pCmdUI) { pCmdUI->Enable(FALSE); }

BOOL CBDocument::OnNewDocument() {
    // Calls CDocument directly, so CFileBasedDocument's own OnNewDocument does not run.
    if (!CDocument::OnNewDocument()) return FALSE;

    CString path;
    constexpr DWORD kFlags = OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT;  // 0x0806
    if (auto* app = dynamic_cast<CBibrexApp*>(AfxGetApp())) {
        if (!app->PromptForFileName(path, {}, AFX_IDS_SAVEFILE, kFlags, FALSE, GetDocTemplate())) return FALSE;
    } else if (CWinApp* plain = AfxGetApp()) {
        if (!plain->DoPromptFileName(path, AFX_IDS_SAVEFILE, kFlags, FALSE, GetDocTemplate())) return FALSE;
    } else {
        return FALSE;
    }

    CBFile& file = GetFile();
    try {
        file.SetPathName(path);
        // The member is set directly because SetPathName would also change the title and the
        // recent-file list, which must wait until the file is open.
        m_strPathName = path;
        BOOL changed = FALSE;
        if (!EditProperties(changed)) {
            m_strPathName.clear();
            return FALSE;
        }
        CWaitCursor wait;
        file.Create();
        CFileException error;
        if (!file.Open(kFileDocWriteMode, &error)) {
            error.m_strFileName = path;
            throw error;
        }
        SetPathName(path, TRUE);
        return TRUE;
    } catch (const CException& e) {
        file.Abort();
        ReportSaveLoadException(path, &e, FALSE, AFX_IDP_FAILED_TO_OPEN_DOC);
    } catch (const std::bad_alloc&) {
        file.Abort();
        // The report takes a CException, so a failed allocation is wrapped in one.
        const CMemoryException e;
        ReportSaveLoadException(path, &e, FALSE, AFX_IDP_FAILED_TO_OPEN_DOC);
    }
    m_strPathName.clear();
    return FALSE;
}

// CDocument's file operations: the framework's default open, save and save
// prompt. Documents with files of their own (the file-document base of the
// framework) override the open and save; the prompts stay these.

#include <new>

#include "platform/core/app_core.h"
#include "platform/core/archive.h"
#include "platform/core/doc_template.h"
#include "platform/core/document.h"
#include "platform/core/file.h"
#include "platform/core/report.h"
#include "platform/core/string_resource.h"
#include "platform/core/utf8.h"

namespace {

// Runs f; an exception leaving it is handed to report and false returned.
template <class F, class R>
bool Guarded(F&& f, R&& report) {
    // Unwinding destroys f's locals before report runs, so the archive is already gone when the
    // callers' report aborts the file. Exceptions of other types are not caught.
    try {
        f();
        return true;
    } catch (const CException& e) {
        report(&e);
    } catch (const std::bad_alloc&) {
        // Wrapped so that report receives a CException in both cases.
        const CMemoryException e;
        report(&e);
    }
    return false;
}

}  // namespace

BOOL CDocument::OnOpenDocument(const CString& path) {
    CFile file;
    CFileException error;
    if (!file.Open(path, CFile::modeRead | CFile::shareDenyWrite, &error)) {
        ReportSaveLoadException(path, &error, FALSE, AFX_IDP_FAILED_TO_OPEN_DOC);
        return FALSE;
    }
    // Done only once the file is open, so a path that cannot be opened leaves the present contents
    // alone.
    DeleteContents();
    // Stays set if loading fails; only a completed load clears it below.
    SetModifiedFlag(TRUE);
    const bool ok = Guarded(
        [&] {
            CArchive ar(&file, CArchive::load);
            ar.m_pDocument = this;
            Serialize(ar);
            ar.Close();
        },
        [&](const CException* e) {
            file.Abort();
            DeleteContents();
            ReportSaveLoadException(path, e, FALSE, AFX_IDP_FAILED_TO_OPEN_DOC);
        });
    if (!ok) return FALSE;
    SetModifiedFlag(FALSE);
    return TRUE;
}

BOOL CDocument::OnSaveDocument(const CString& path) {
    CFile file;
    CFileException error;
    if (!file.Open(path, CFile::modeCreate | CFile::modeReadWrite | CFile::shareExclusive, &error)) {
        ReportSaveLoadException(path, &error, TRUE, AFX_IDP_INVALID_FILENAME);
        return FALSE;
    }
    const bool ok = Guarded(
        [&] {
            CArchive ar(&file, CArchive::store);
            ar.m_pDocument = this;
            Serialize(ar);
            ar.Close();
            // Closing archive and file inside the guarded step makes an exception from either one
            // count as a failed save, so the modified flag is not cleared.
            file.Close();
        },
        [&](const CException* e) {
            file.Abort();
            ReportSaveLoadException(path, e, TRUE, AFX_IDP_FAILED_TO_SAVE_DOC);
        });
    if (!ok) return FALSE;
    SetModifiedFlag(FALSE);
    return TRUE;
}

void CDocument::ReportSaveLoadException(const CString& path, const CException* e, BOOL bSaving, UINT nIDPDefault) {
    ::ReportSaveLoadException(path, e, bSaving != FALSE, nIDPDefault);
}

// An empty path means take the document's own path or, failing that, ask the user. FALSE covers
// both a cancelled prompt and a failed save. Without bReplace the document keeps its old path
// after writing the file.
BOOL CDocument::DoSave(const CString& path, BOOL bReplace) {
    CString newName = path;
    if (newName.empty()) {
        newName = m_strPathName;
        if (newName.empty()) {
            // A name from the title, with the template's extension.
            newName = ToUtf8(m_strTitle);
            CString ext;
            // With the extension ".abc", the title "Plan" is proposed as "Plan.abc", while "Plan
            // 1.2" already has a dot and stays as it is.
            if (m_pDocTemplate != nullptr && m_pDocTemplate->GetDocString(ext, CDocTemplate::filterExt) &&
                newName.find('.') == CString::npos)
                newName += ext;
        }
        CWinApp* app = AfxGetApp();
        // newName goes in as the proposal and comes back as the chosen path. Without an
        // application object nobody can be asked, so the save is given up.
        if (app == nullptr ||
            !app->DoPromptFileName(newName, AFX_IDS_SAVEFILE, OFN_HIDEREADONLY | OFN_PATHMUSTEXIST, FALSE,
                                   m_pDocTemplate))
            return FALSE;
    }
    CWaitCursor wait;
    if (!OnSaveDocument(newName)) return FALSE;
    if (bReplace) SetPathName(newName);
    return TRUE;
}

BOOL CDocument::DoFileSave() { return DoSave(m_strPathName); }

// TRUE means the caller may go on: nothing was modified, the user declined to save, or the save
// worked. Cancelling the file prompt after answering Yes also gives FALSE.
BOOL CDocument::PromptSaveModified() {
    if (!IsModified()) return TRUE;
    // "/docs/plan.abc" is shown as "plan.abc". Without a slash, npos + 1 wraps to 0 and the whole
    // path is kept.
    CString name = m_strPathName.empty() ? m_strTitle : FromUtf8(m_strPathName.substr(m_strPathName.find_last_of('/') + 1));
    switch (AfxMessageBox(FormatMessageId(AFX_IDP_ASK_TO_SAVE, name), MB_YESNOCANCEL, AFX_IDP_ASK_TO_SAVE)) {
    case IDCANCEL:
        return FALSE;
    case IDYES:
        return DoFileSave();
    default:
        return TRUE;
    }
}

/*
 * Ties a document to its file: it opens, loads, saves, renames and closes it, and checks the
 * header on loading. The CBFile from GetFile stays open between operations, and its open mode
 * decides IsReadOnly and the title suffix. Loading runs through OpenFile, ReopenFile and
 * Serialize; saving runs through OnSaveDocument, which uses SaveOverOwnFile for a plain file
 * already open under the same path and writes in place otherwise. Attempt turns the exceptions it
 * knows into a false result after a report. Views are asked for their edits before a save, and
 * holders counted by AddRef keep the contents and the file after the views have closed.
 */
#include "framework/file_document.h"

#include <cerrno>
#include <new>
#include <vector>

#include "base/option_settings.h"
#include "base/path_parts.h"
#include "framework/file_document_prompts.h"
#include "platform/core/app_core.h"
#include "platform/core/archive.h"
#include "platform/core/exceptions.h"
#include "platform/core/file_system.h"
#include "platform/core/report.h"
#include "platform/core/utf8.h"
#include "storage/value/alternate_text.h"
#include "storage/file/b_file.h"
#include "storage/file/paged_file_format.h"

IMPLEMENT_DYNAMIC(CFileBasedDocument, CDocument)

BEGIN_MESSAGE_MAP(CFileBasedDocument, CDocument)
    ON_COMMAND(ID_FILE_PROPERTIES, &CFileBasedDocument::DoFileProperties)
    ON_UPDATE_COMMAND_UI(ID_FILE_PROPERTIES, &CFileBasedDocument::OnUpdateAlwaysEnabled)
    ON_COMMAND(ID_FILE_RENAME, &CFileBasedDocument::DoFileRename)
    ON_UPDATE_COMMAND_UI(ID_FILE_RENAME, &CFileBasedDocument::OnUpdateAlwaysEnabled)
    ON_COMMAND(ID_FILE_SAVE, &CFileBasedDocument::OnFileSave)
    ON_UPDATE_COMMAND_UI(ID_FILE_SAVE, &CFileBasedDocument::OnUpdateFileSave)
    ON_COMMAND(ID_FILE_SAVE_AS, &CFileBasedDocument::OnFileSaveAs)
END_MESSAGE_MAP()

namespace {

constexpr const char* kReadOnlySuffix = " (Read-Only)";

// Reports through the document; a failure while reporting is swallowed.
void ReportQuietly(CDocument& doc, const CString& path, const CException* e, BOOL saving, UINT id) noexcept {
    try {
        doc.ReportSaveLoadException(path, e, saving, id);
    } catch (...) {
    }
}

// Runs f; an exception leaving it goes to onError with the exception (a
// memory exception for std::bad_alloc). True when f completed.
template <class F, class E>
bool Attempt(F&& f, E&& onError) {
    try {
        f();
        return true;
    } catch (const CException& e) {
        onError(&e);
    } catch (const std::bad_alloc&) {
        const CMemoryException e;
        onError(&e);
    }
    // Reached only after onError has run. Exceptions of other types, and those thrown by onError
    // itself, pass on to the caller.
    return false;
}

}  // namespace

CFileBasedDocument::CFileBasedDocument() = default;
CFileBasedDocument::~CFileBasedDocument() = default;

// ---- Title, path, header texts -------------------------------------------------

void CFileBasedDocument::SetTitle(const CString& title) {
    // The suffix follows the file's mode at the moment of the call, so a title set before the file
    // is reopened in another mode would be out of date.
    CDocument::SetTitle(IsReadOnly() ? title + kReadOnlySuffix : title);
}

void CFileBasedDocument::SetPathName(const CString& path, BOOL bAddToMRU) {
    CDocument::SetPathName(path, bAddToMRU);
    if (bAddToMRU) {
        if (CWinApp* app = AfxGetApp()) app->AddToRecentFileList(path);
    }
    SetTitle(FromUtf8(CPathParts(path).m_name));
}

const CString& CFileBasedDocument::GetTitleText() const { return GetFile().GetTitle(); }
void CFileBasedDocument::SetTitleText(const CString& text) { GetFile().SetTitle(text); }
const CString& CFileBasedDocument::GetComments() const { return GetFile().GetComments(); }
void CFileBasedDocument::SetComments(const CString& comments) { GetFile().SetComments(comments); }

BOOL CFileBasedDocument::IsReadOnly() const {
    const CBFile& file = GetFile();
    return file.IsOpen() && !file.IsWritable() ? TRUE : FALSE;
}

// ---- References ------------------------------------------------------------------

void CFileBasedDocument::AddRef() { ++m_nRefCount; }

// OnCloseDocument may delete this object, so nothing may touch it after that call. The count stops
// at 0, and a document with views or without m_bAutoDelete stays open when the last holder leaves.
void CFileBasedDocument::Release() {
    if (m_nRefCount > 0) --m_nRefCount;
    if (m_nRefCount == 0 && !HasViews() && m_bAutoDelete) OnCloseDocument();
}

BOOL CFileBasedDocument::UpdateViewsData(BOOL bSave) {
    // A copy is walked, so a change to m_views during an update does not disturb the loop. The
    // first view that refuses ends the walk, and OnSaveDocument and SaveModified take that as a
    // cancel.
    const std::vector<CView*> views = m_views;
    for (CView* view : views) {
        if (!view->UpdateData(bSave)) return FALSE;
    }
    return TRUE;
}

// ---- Header ------------------------------------------------------------------------

void CFileBasedDocument::Serialize(CArchive& ar) {
    // The order here is the file format: two magic numbers, two tags, kind, version, title,
    // comments. The loading half must read the same fields with the same widths, or what follows
    // would be misread.
    if (ar.IsStoring()) {
        ar << pagedfile::kMagic1 << pagedfile::kMagic2 << GetHeaderTag1() << GetHeaderTag2()
           << static_cast<WORD>(GetFileKind()) << static_cast<WORD>(GetFileVersion()) << GetTitleText()
           << GetComments();
        m_nStoredKind = GetFileKind();
        m_nStoredVersion = GetFileVersion();
        return;
    }
    std::int32_t magic1 = 0, magic2 = 0;
    ar >> magic1 >> magic2;
    if (magic1 != pagedfile::kMagic1 || magic2 != pagedfile::kMagic2)
        CArchiveException::Throw(CArchiveException::badSchema, ar.GetFileName());
    std::int16_t tag1 = 0, tag2 = 0;
    ar >> tag1 >> tag2;
    if (tag1 != GetHeaderTag1() || tag2 != GetHeaderTag2())
        CArchiveException::Throw(CArchiveException::badSchema, ar.GetFileName());
    WORD kind = 0, version = 0;
    ar >> kind >> version;
    m_nStoredKind = kind;
    m_nStoredVersion = version;
    // Older versions load and newer ones do not: where GetFileVersion gives 1025, 1024 passes and
    // 1026 is refused. The endOfFile cause sets this apart from the badSchema of a wrong magic
    // number or tag.
    if (kind != GetFileKind() || version > GetFileVersion())
        CArchiveException::Throw(CArchiveException::endOfFile, ar.GetFileName());
    CString title, comments;
    ar >> title >> comments;
    SetTitleText(title);
    SetComments(comments);
}

// ---- New, open ---------------------------------------------------------------------

BOOL CFileBasedDocument::OnNewDocument() { return CDocument::OnNewDocument() ? TRUE : FALSE; }

BOOL CFileBasedDocument::OnOpenDocument(const CString& path) {
    return OpenFile(path, g_OpenFilesReadOnly.Get() != 0 ? UINT(kOpenReadOnly) : UINT(0));
}

// Tries nMode first and, if that was not a read mode, falls back to kFileDocReadMode, so TRUE does
// not promise a writable file; IsReadOnly tells. Failures are reported here, and callers need not
// report them again.
BOOL CFileBasedDocument::ReopenFile(UINT nMode) {
    CBFile& file = GetFile();
    CFileException error;
    bool opened = false;
    const bool ok = Attempt(
        [&] {
            opened = file.Open(nMode, &error) != FALSE;
            if (!opened && (nMode & CFile::modeMask) != CFile::modeRead) {
                error = CFileException();
                opened = file.Open(kFileDocReadMode, &error) != FALSE;
            }
        },
        [&](const CException* e) { ReportQuietly(*this, file.GetPathName(), e, FALSE, AFX_IDP_FAILED_TO_OPEN_DOC); });
    if (!ok) return FALSE;
    if (!opened) {
        ReportQuietly(*this, file.GetPathName(), &error, FALSE, AFX_IDP_FAILED_TO_OPEN_DOC);
        return FALSE;
    }
    return TRUE;
}

BOOL CFileBasedDocument::OpenFile(const CString& path, UINT nOpenFlags) {
    CWaitCursor wait;
    CBFile& file = GetFile();
    file.SetPathName(path);

    // kOpenCreateNew creates even when the path exists; kOpenCreateIfMissing leaves an existing
    // file to be loaded as it is. A file created here goes through the same open and load below.
    if ((nOpenFlags & kOpenCreateNew) != 0 || ((nOpenFlags & kOpenCreateIfMissing) != 0 && !file.Exists())) {
        m_strPathName = path;
        DeleteContents();
        const bool created = Attempt([&] { file.Create(); },
                                     [&](const CException* e) {
                                         ReportQuietly(*this, path, e, FALSE, AFX_IDP_FAILED_TO_OPEN_DOC);
                                     });
        if (!created) return FALSE;
    }

    if (!ReopenFile((nOpenFlags & kOpenReadOnly) != 0 ? kFileDocReadMode : kFileDocWriteMode)) return FALSE;

    return Attempt(
               [&] {
                   // The flag is set for the length of the load and cleared only when Serialize
                   // and Close have both finished, so a load broken off midway does not reach the
                   // line that clears it.
                   DeleteContents();
                   SetModifiedFlag(TRUE);
                   file.SeekToBegin();
                   CArchive ar(&file, CArchive::load, 4096);
                   ar.m_pDocument = this;
                   Serialize(ar);
                   ar.Close();
                   SetModifiedFlag(FALSE);
               },
               [&](const CException* e) {
                   // Nothing is written to a file that did not load.
                   file.Abort();
                   try {
                       DeleteContents();
                   } catch (...) {
                   }
                   ReportQuietly(*this, path, e, FALSE, AFX_IDP_FAILED_TO_OPEN_DOC);
               })
               ? TRUE
               : FALSE;
}

// ---- Save --------------------------------------------------------------------------

BOOL CFileBasedDocument::OnSaveDocument(const CString& path) {
    CWaitCursor wait;
    if (!UpdateViewsData(TRUE)) return FALSE;
    CBFile& file = GetFile();
    const CString previousDocPath = m_strPathName;

    // Set where the lambda returns early after its own report or a cancel. Attempt sees such a
    // return as success, so this flag is what makes the save fail.
    bool failedToOpen = false;
    const bool ok = Attempt(
        [&] {
            // An open plain file saved under its own name is written to a temporary and swapped
            // in. Paged files keep pages besides what is written here, so they are written in
            // place below.
            if (file.IsOpen() && path == file.GetPathName() && GetHeaderTag1() != pagedfile::kPagedFileTag) {
                SaveOverOwnFile();
                return;
            }
            if (file.IsOpen()) {
                if (path != file.GetPathName()) {
                    // Save As to another name: the file is copied there and the
                    // document continues on the copy.
                    const CString oldPath = file.GetPathName();
                    // Taken before Close, so that ReopenFile can bring the old file back with the
                    // same access and share bits if the copy cannot be opened.
                    const UINT oldMode = file.GetOpenFlags() & (CFile::modeMask | CFile::shareMask);
                    file.CopyTo(path);
                    file.Close();
                    file.SetPathName(path);
                    CFileException error;
                    if (!file.Open(kFileDocWriteMode, &error)) {
                        ReportQuietly(*this, path, &error, TRUE, AFX_IDP_INVALID_FILENAME);
                        failedToOpen = true;
                        // Back on the old file, so the document stays usable.
                        file.SetPathName(oldPath);
                        ReopenFile(oldMode);
                        return;
                    }
                }
            } else {
                const bool ownFile = !m_strPathName.empty() && m_strPathName == path && CFile::Exists(path);
                if (!ownFile) {
                    // A first save. The file properties come first, so that
                    // cancelling them leaves any file at path untouched.
                    if (GetTitleText().empty()) {
                        // EditProperties reads the name and folder to show from m_strPathName, so
                        // the new path is put there first and taken back on cancel.
                        m_strPathName = path;
                        BOOL changed = FALSE;
                        if (!EditProperties(changed)) {
                            m_strPathName = previousDocPath;
                            failedToOpen = true;
                            return;
                        }
                    }
                    file.SetPathName(path);
                    file.Create();
                } else {
                    // The document's own file, which could not be reopened
                    // after a rename: opened again, never created over.
                    file.SetPathName(path);
                }
                CFileException error;
                if (!file.Open(kFileDocWriteMode, &error)) {
                    ReportQuietly(*this, path, &error, TRUE, AFX_IDP_INVALID_FILENAME);
                    m_strPathName = previousDocPath;
                    failedToOpen = true;
                    return;
                }
                m_strPathName = path;
            }
            file.SeekToBegin();
            CArchive ar(&file, CArchive::store, 4096);
            ar.m_pDocument = this;
            Serialize(ar);
            // Closing the archive flushes its buffer, so the file position used below is the true
            // end of the document.
            ar.Close();
            // A plain stream ends where the document ends: an earlier, longer
            // save leaves nothing behind. (Paged files keep their pages.)
            if (GetHeaderTag1() != pagedfile::kPagedFileTag) file.SetLength(file.GetPosition());
            file.Commit();
            file.Sync();
        },
        [&](const CException* e) { ReportQuietly(*this, path, e, TRUE, AFX_IDP_FAILED_TO_SAVE_DOC); });
    if (!ok || failedToOpen) return FALSE;
    SetModifiedFlag(FALSE);
    return TRUE;
}

void CFileBasedDocument::SaveOverOwnFile() {
    CBFile& file = GetFile();
    const CString path = file.GetPathName();
    // The writing goes to another file and would not itself run into the read-only mode, so that
    // is tested first.
    if (!file.IsWritable()) throw CFileException(CFileException::accessDenied, EACCES, path);
    const CPathParts parts(path);
    const CString folder = parts.m_drive + parts.m_dir;
    FileInfo info;
    const UINT permissions = GetFileSystem().Stat(path, info) == 0 ? (info.nMode & 07777) : 0666;
    // The temporary lies in the same folder, so the swap stays within one file system. It takes
    // the old file's permission bits, or 0666 when Stat fails. For "/a/b.txt" the name part passed
    // is ".b.txt.".
    const CString temp = CFile::MakeTempFileIn(folder, "." + parts.m_name + parts.m_ext + ".", permissions);
    try {
        CFile out;
        CFileException error;
        if (!out.Open(temp, CFile::modeReadWrite | CFile::shareExclusive, &error)) throw error;
        CArchive ar(&out, CArchive::store, 4096);
        ar.m_pDocument = this;
        // The order counts: the archive is flushed, the data synced and the file closed before
        // Replace, so that only a completely written file takes over the name.
        Serialize(ar);
        ar.Close();
        out.Sync();
        out.Close();
        CFile::Replace(temp, path);
    } catch (...) {
        // The old file was not touched; the temporary goes.
        GetFileSystem().Remove(temp);
        throw;
    }
    // The open file is the replaced one now: the document takes the new file
    // with the same mode, and so the same share marks.
    const UINT mode = file.GetOpenFlags() & (CFile::modeMask | CFile::shareMask);
    // Abort rather than Close, since this handle belongs to the replaced file and nothing should
    // be written through it. The mode had to be read before this call.
    file.Abort();
    // The new name is made durable too. A failure here is not the save's:
    // the new file is complete and synced under its name, which the system
    // writes out on its own; a crash before that would show the old file.
    CString folderName = folder.empty() ? CString(".") : folder;
    if (folderName.size() > 1 && folderName.back() == '/') folderName.pop_back();
    GetFileSystem().SyncFolder(folderName);
    // The throw makes Attempt in OnSaveDocument return false, so the save counts as failed and the
    // modified flag is not cleared.
    if (!ReopenFile(mode)) throw CUserException();  // reported by ReopenFile
}

BOOL CFileBasedDocument::SaveModified() {
    // Edits still in the views are fetched first, so that the question about saving takes them
    // into account.
    if (!UpdateViewsData(TRUE)) return FALSE;
    return PromptSaveModified();
}

void CFileBasedDocument::OnFileSave() { DoFileSave(); }
void CFileBasedDocument::OnFileSaveAs() { DoSave({}); }
void CFileBasedDocument::OnUpdateFileSave(CCmdUI* pCmdUI) { pCmdUI->Enable(IsModified()); }
void CFileBasedDocument::OnUpdateAlwaysEnabled(CCmdUI* pCmdUI) { pCmdUI->Enable(TRUE); }

// ---- Close -------------------------------------------------------------------------

void CFileBasedDocument::OnCloseDocument() {
    // Turned off while the views go, so losing the last view cannot delete the document inside
    // this loop. The old value is put back for the end of the method.
    const bool autoDelete = m_bAutoDelete;
    m_bAutoDelete = false;
    while (!m_views.empty()) {
        CView* view = m_views.front();
        view->CloseFrame();
        // A view that CloseFrame left in the list is removed by hand; otherwise the loop would
        // meet it again and never end.
        if (!m_views.empty() && m_views.front() == view) RemoveView(view);
    }
    m_bAutoDelete = autoDelete;

    // Holders keep the document, its contents and its file.
    if (m_nRefCount >= 1) return;

    DeleteContents();
    CBFile& file = GetFile();
    Attempt([&] { file.Close(); },
            [&](const CException* e) { ReportQuietly(*this, file.GetPathName(), e, TRUE, AFX_IDP_FAILED_TO_SAVE_DOC); });
    if (m_bAutoDelete) delete this;
}

// ---- Properties --------------------------------------------------------------------

BOOL CFileBasedDocument::EditProperties(BOOL& bChanged) {
    bChanged = FALSE;
    const CPathParts parts(m_strPathName);
    CFilePropertiesData data;
    data.fileName = FromUtf8(parts.m_name);
    data.folder = FromUtf8(parts.m_drive + parts.m_dir);
    data.comments = GetComments();
    data.readOnly = IsReadOnly() != FALSE;
    if (!ui::FileDocumentPrompts().EditFileProperties(data)) return FALSE;
    // Only the comments come back from the dialog data. bChanged stays FALSE when they are equal,
    // so DoFileProperties does not mark the document as modified for them.
    if (data.comments != GetComments()) {
        SetComments(data.comments);
        bChanged = TRUE;
    }
    return TRUE;
}

void CFileBasedDocument::DoFileProperties() {
    UpdateViewsData(TRUE);
    BOOL changed = FALSE;
    if (EditProperties(changed) && changed) {
        SetModifiedFlag(TRUE);
        SetTitle(GetTitleText());
        UpdateAllViews(nullptr, kHintFilePropertiesChanged, nullptr);
    }
}

// ---- Rename ------------------------------------------------------------------------

void CFileBasedDocument::RenameFiles(const CString& oldPath, const CString& newPath) {
    struct Move {
        CString from, to;
    };
    // The moves are all worked out before the first rename, with the main file at the front.
    // Renaming "/a/old.x" to "/a/new.x" with a companion "/a/old.IDX" adds a move to "/a/new.IDX".
    std::vector<Move> moves{{oldPath, newPath}};
    const CPathParts oldParts(oldPath);
    const CPathParts newParts(newPath);
    for (const CString& ext : GetCompanionExtensions()) {
        const CString found = FindCompanionFile(oldParts.m_drive + oldParts.m_dir, oldParts.m_name + ext);
        if (found.empty()) continue;
        // The companion keeps the letter case of its own extension.
        moves.push_back({found, newParts.m_drive + newParts.m_dir + newParts.m_name + CPathParts(found).m_ext});
    }
    std::vector<Move> done;
    try {
        for (const Move& move : moves) {
            CFile::Rename(move.from, move.to);
            done.push_back(move);
        }
    } catch (...) {
        // Finished renames are undone last first. One that cannot be undone is skipped so the
        // others are still tried, and the exception that stopped the renaming is then passed on.
        for (auto it = done.rbegin(); it != done.rend(); ++it) {
            try {
                CFile::Rename(it->to, it->from);
            } catch (...) {
            }
        }
        throw;
    }
}

void CFileBasedDocument::DoFileRename() {
    CBFile& file = GetFile();
    const CString oldPath = file.GetPathName().empty() ? m_strPathName : file.GetPathName();
    if (oldPath.empty()) return;  // a new document has no file to rename yet

    CRenameFileDlg dlg(oldPath, GetCompanionExtensions());
    if (!ui::FileDocumentPrompts().RunRenameDialog(dlg)) return;
    const CString newPath = dlg.GetNewPath();

    // The file keeps its open mode (a read-only document stays read-only).
    const UINT mode = file.IsOpen() ? file.GetOpenFlags() & (CFile::modeMask | CFile::shareMask) : kFileDocWriteMode;
    Attempt([&] { file.Close(); },
            [&](const CException* e) { ReportQuietly(*this, oldPath, e, TRUE, AFX_IDP_FAILED_TO_SAVE_DOC); });

    bool renamed = Attempt([&] { RenameFiles(oldPath, newPath); },
                           [&](const CException* e) {
                               try {
                                   ReportException(*e);
                               } catch (...) {
                               }
                           });
    file.SetPathName(renamed ? newPath : oldPath);
    ReopenFile(mode);
    // The title comes after ReopenFile in both branches, because SetTitle looks at the open file
    // to decide on the read-only suffix.
    if (renamed) SetPathName(newPath, TRUE);
    else SetTitle(FromUtf8(CPathParts(oldPath).m_name));
}

/*
 * Recognises files by the header they carry and turns a path, or no path, into a document with or
 * without a window. MatchDocType starts from the framework's answer by name and corrects it from
 * the header, using IsFileOfKind as the test for acceptance. OpenDocumentFile uses the same match
 * to find a document that is already open, and makes a new one when there is none. A document gets
 * its window in two steps: MakeFrame creates the frame, then InitialUpdateFrame fills and shows
 * it. A new document that fails after loading goes through DiscardNewDocument.
 */
#include "framework/file_document_template.h"

#include <new>

#include "base/option_settings.h"
#include "framework/file_document.h"
#include "platform/core/app_core.h"
#include "platform/core/archive.h"
#include "platform/core/document.h"
#include "platform/core/file.h"
#include "platform/core/report.h"
#include "storage/file/paged_file_format.h"

IMPLEMENT_DYNAMIC(CFileDocTemplate, CMultiDocTemplate)

namespace {

// The bytes IsFileOfKind reads: two magics, two tags, kind and version.
constexpr ULONGLONG kHeaderProbeBytes = 16;

// Frames a document; the document's auto-delete flag is cleared meanwhile,
// so a failing frame cannot delete it.
bool MakeFrame(CDocTemplate& tmpl, CDocument* doc) {
    const bool autoDelete = doc->m_bAutoDelete;
    doc->m_bAutoDelete = false;
    bool framed = false;
    try {
        framed = tmpl.CreateNewFrame(doc);
    } catch (...) {
        // The flag is put back on the exception path too; otherwise the document would outlive its
        // last window, because closing would no longer delete it.
        doc->m_bAutoDelete = autoDelete;
        throw;
    }
    doc->m_bAutoDelete = autoDelete;
    return framed;
}

// Deletes a new document that failed after it was made: a file document
// closes its file first.
void DiscardNewDocument(CDocument* doc) {
    if (auto* fileDoc = dynamic_cast<CFileBasedDocument*>(doc); fileDoc != nullptr && fileDoc->GetRefCount() == 0) {
        // The framework's OnCloseDocument deletes a document whose auto-delete flag is set. That
        // is why the flag is forced on here and why the branch returns before the plain delete
        // below.
        fileDoc->m_bAutoDelete = true;
        fileDoc->OnCloseDocument();
        return;
    }
    delete doc;
}

}  // namespace

CFileDocTemplate::CFileDocTemplate(UINT nIDResource, const CRuntimeClass* pDocClass, std::uint16_t nFileKind,
                                   std::uint16_t nFileVersion)
    : CMultiDocTemplate(nIDResource, pDocClass), m_nFileKind(nFileKind), m_nFileVersion(nFileVersion) {}

// Reads 4 + 4 bytes of magic, then four 2-byte fields, 16 bytes in all. The tags are read only to
// get past them to the kind. The version is an upper limit: a template of version 5 accepts files
// of versions 3 and 5 and refuses version 6.
BOOL CFileDocTemplate::IsFileOfKind(CArchive& ar) {
    std::int32_t magic1 = 0, magic2 = 0;
    ar >> magic1 >> magic2;
    if (magic1 != pagedfile::kMagic1 || magic2 != pagedfile::kMagic2) return FALSE;
    std::int16_t tag1 = 0, tag2 = 0;
    WORD kind = 0, version = 0;
    ar >> tag1 >> tag2 >> kind >> version;
    return kind == m_nFileKind && version <= m_nFileVersion ? TRUE : FALSE;
}

CDocTemplate::Confidence CFileDocTemplate::MatchDocType(const CString& path, CDocument*& rpDocMatch) {
    const Confidence answer = CMultiDocTemplate::MatchDocType(path, rpDocMatch);
    // A path the framework rules out, or one whose document is already open, is settled without
    // touching the disk.
    if (answer == noAttempt || rpDocMatch != nullptr) return answer;
    try {
        CFile file;
        // The probe denies nothing to others, so a file that is open elsewhere can still be
        // examined.
        if (!file.Open(path, CFile::modeRead | CFile::shareDenyNone)) return answer;
        if (file.GetLength() < kHeaderProbeBytes) return answer;
        {
            // The archive lives in its own block so that it is gone before the file is read
            // directly again.
            CArchive ar(&file, CArchive::load, 4096);
            if (IsFileOfKind(ar)) return yesAttemptNative;
        }
        // Not accepted. A file of this kind from a newer program, or one
        // named as this kind's that has no header of it, is still this
        // template's to try (its open then reports the unexpected format),
        // but any template that accepts the file comes first. Every other
        // file is left to the other templates.
        BYTE header[kHeaderProbeBytes];
        // The archive fills its buffer with up to 4096 bytes, so the file position is well past
        // the header and has to be reset.
        file.SeekToBegin();
        const bool read = file.Read(header, sizeof header) == sizeof header;
        // Kind sits at offset 12, after the magics at 0 and 4 and the tags at 8 and 10. The
        // version is not compared: with IsFileOfKind having refused the file, a matching kind
        // means that its version is too new.
        const bool ownKind = read && pagedfile::GetS32(header) == pagedfile::kMagic1 &&
                             pagedfile::GetS32(header + 4) == pagedfile::kMagic2 &&
                             pagedfile::Get16(header + 12) == m_nFileKind;
        const bool hasMagic = read && pagedfile::GetS32(header) == pagedfile::kMagic1 &&
                              pagedfile::GetS32(header + 4) == pagedfile::kMagic2;
        // A file with the common header but another kind gets no attempt here, even when its
        // extension is this template's.
        if (ownKind || (answer == yesAttemptNative && !hasMagic)) return yesAttemptForeign;
        return noAttempt;
    } catch (const CException&) {
        return answer;
    } catch (const std::bad_alloc&) {
        return answer;
    }
}

bool CFileDocTemplate::CreateAndShowFrame(CDocument* pDoc) {
    if (pDoc == nullptr) return false;
    if (!MakeFrame(*this, pDoc)) {
        AfxMessageBox(AFX_IDP_FAILED_TO_CREATE_DOC);
        // A document someone holds or that has windows stays; only one that
        // would otherwise be left with nothing is deleted.
        auto* fileDoc = dynamic_cast<CFileBasedDocument*>(pDoc);
        // DiscardNewDocument may delete pDoc, so a caller that gets false must not assume that the
        // pointer is still valid.
        if (!pDoc->HasViews() && (fileDoc == nullptr || fileDoc->GetRefCount() == 0)) DiscardNewDocument(pDoc);
        return false;
    }
    InitialUpdateFrame(pDoc, true);
    return true;
}

// Works in two halves: the first hands back a document that is already open, the second creates
// and loads one. Each failure leaves by its own return of nullptr.
CDocument* CFileDocTemplate::OpenDocumentFile(const char* lpszPathName, UINT nOpenFlags) {
    if (lpszPathName != nullptr && (nOpenFlags & kOpenCreateNew) == 0) {
        CDocument* open = nullptr;
        // Only the matched document matters here; the confidence is ignored because the caller has
        // already chosen this template.
        MatchDocType(lpszPathName, open);
        if (open != nullptr) {
            auto* fileDoc = dynamic_cast<CFileBasedDocument*>(open);
            if (fileDoc != nullptr && (nOpenFlags & kOpenForWriting) != 0 && fileDoc->IsReadOnly()) {
                // The exception is never thrown. It only carries the cause, access denied, to the
                // function that builds the message.
                const CFileException denied(CFileException::accessDenied, -1, lpszPathName);
                fileDoc->ReportSaveLoadException(lpszPathName, &denied, TRUE, AFX_IDP_FAILED_ACCESS_WRITE);
                return nullptr;
            }
            // A document first opened without a window gets one now; one that already has views
            // comes back as it is.
            if ((nOpenFlags & kOpenNoWindow) != 0 || open->HasViews()) return open;
            if (!MakeFrame(*this, open)) {
                AfxMessageBox(AFX_IDP_FAILED_TO_CREATE_DOC);
                // The document was open before this call, so it is left open when the frame fails.
                return nullptr;
            }
            InitialUpdateFrame(open, true);
            return open;
        }
    }

    CDocument* doc = CreateNewDocument();
    if (doc == nullptr) {
        AfxMessageBox(AFX_IDP_FAILED_TO_CREATE_DOC);
        return nullptr;
    }
    {
        CWaitCursor wait;
        if (lpszPathName != nullptr) {
            auto* fileDoc = dynamic_cast<CFileBasedDocument*>(doc);
            // Only file documents understand the open flags; another document class is opened by
            // path alone.
            const BOOL opened =
                fileDoc != nullptr ? fileDoc->OpenFile(lpszPathName, nOpenFlags) : doc->OnOpenDocument(lpszPathName);
            if (!opened) {
                delete doc;
                return nullptr;
            }
            // The second argument decides on the recent file list, so files opened without a
            // window stay out of it.
            doc->SetPathName(lpszPathName, (nOpenFlags & kOpenNoWindow) == 0 ? TRUE : FALSE);
        } else {
            SetDefaultTitle(doc);
            if (!doc->OnNewDocument()) {
                DiscardNewDocument(doc);
                return nullptr;
            }
            // Counted only after OnNewDocument succeeds, so a refused document does not raise the
            // number used for untitled names.
            ++m_nUntitledCount;
        }
        if ((nOpenFlags & kOpenNoWindow) == 0 && !doc->HasViews()) {
            if (!MakeFrame(*this, doc)) {
                AfxMessageBox(AFX_IDP_FAILED_TO_CREATE_DOC);
                DiscardNewDocument(doc);
                return nullptr;
            }
            InitialUpdateFrame(doc, true);
        }
    }
    return doc;
}

CDocument* CFileDocTemplate::OpenDocumentFileVisible(const char* lpszPathName, BOOL bMakeVisible) {
    UINT flags = bMakeVisible ? 0u : UINT(kOpenNoWindow);
    // Read-only matters only for a file that is loaded now; a document already open is returned in
    // the mode it has.
    if (g_OpenFilesReadOnly.Get() != 0) flags |= kOpenReadOnly;
    return OpenDocumentFile(lpszPathName, flags);
}

void CFileDocTemplate::UpdateAllDocuments(CView* pSender, long lHint, CObject* pHint) {
    // Iterates over a copy, because an update that opens or closes a document would change
    // m_docList and invalidate the loop.
    const std::vector<CDocument*> docs = m_docList;
    for (CDocument* doc : docs) doc->UpdateAllViews(pSender, lHint, pHint);
}

#pragma once
// CFileBasedDocument: the base of every document that lives in a file of
// its own (databases, output styles, workforms, journal and term lists). The
// document is bound to one buffered file (CBFile) that stays open for as
// long as the document is open:
//
//   - the common file header is checked on load and written on save
//     (Serialize; layout in storage/file/paged_file_format.h): two magic
//     numbers, two tags (0 for paged files, -1 for plain archive streams),
//     the file kind, the version, the title and the comments;
//   - documents are reference-counted (IReferencedDocument, held through
//     CDocumentPtr), so a document opened without a window stays open
//     exactly as long as someone holds it;
//   - a file that cannot be opened for writing is opened read-only, and the
//     title then ends in " (Read-Only)";
//   - every such document offers File Properties (comments) and Rename.
//
// Life cycle (the file's state in brackets):
//
//   created by a template [closed]
//     --OpenFile(path, flags)--> open [open: read-write exclusive, or read
//                                      deny-write when read-only]
//     --OnNewDocument()-------> new, untitled [closed until the first save]
//   open --OnSaveDocument(path)--> open (same path: a plain stream is
//                                  written aside and renamed over its file
//                                  (SaveOverOwnFile), a paged file stored in
//                                  place; another path: copied there first,
//                                  then stored)
//   open --OnCloseDocument()--> windows closed; then, when no reference is
//        held: DeleteContents, file closed, document deleted; else it stays
//        open without windows until the last Release.
//
// Open flags (frozen: callers everywhere pass these numbers):
//   0x01 no window, and the path does not enter the recent-file lists
//   0x02 create the file when it does not exist
//   0x04 for writing: an already open document that is read-only is refused
//   0x08 open the file read-only
//   0x10 create a new file, replacing any file of that name

#include <cstdint>

#include "framework/document_ptr.h"
#include "platform/core/document.h"
#include "resources/commands.h"

class CBFile;

enum : UINT {
    kOpenNoWindow = 0x01,
    kOpenCreateIfMissing = 0x02,
    kOpenForWriting = 0x04,
    kOpenReadOnly = 0x08,
    kOpenCreateNew = 0x10,
};

// Commands of the file documents (File menu ids).
using cmd::ID_FILE_PROPERTIES;
using cmd::ID_FILE_RENAME;

// The update hint sent after File Properties changed the comments.
inline constexpr long kHintFilePropertiesChanged = 0x8100;

class CFileBasedDocument : public CDocument, public IReferencedDocument {
    DECLARE_DYNAMIC(CFileBasedDocument)
    DECLARE_MESSAGE_MAP()

public:
    ~CFileBasedDocument() override;

    // The title, followed by " (Read-Only)" while the file is read-only.
    void SetTitle(const CString& title) override;
    // The path; then the title is the path's file name without extension.
    // bAddToMRU adds the path to the application's recent-file list.
    void SetPathName(const CString& path, BOOL bAddToMRU = TRUE) override;
    BOOL OnNewDocument() override;
    // OpenFile (path, 8 when "Open Files Read-Only" is on, else 0).
    BOOL OnOpenDocument(const CString& path) override;
    BOOL OnSaveDocument(const CString& path) override;
    void OnCloseDocument() override;
    // UpdateViewsData(TRUE), then the framework's save prompt.
    BOOL SaveModified() override;
    // The common header (see above). Loading checks it: other magic numbers
    // or tags are CArchiveException badSchema; another kind or a newer
    // version is endOfFile (both shown as the unexpected-format message).
    void Serialize(CArchive& ar) override;

    // ---- What each document class supplies ---------------------------------
    virtual CBFile& GetFile() = 0;
    const CBFile& GetFile() const { return const_cast<CFileBasedDocument*>(this)->GetFile(); }
    virtual std::uint16_t GetFileKind() const = 0;
    virtual std::uint16_t GetFileVersion() const = 0;
    virtual std::int16_t GetHeaderTag1() const = 0;
    virtual std::int16_t GetHeaderTag2() const = 0;
    // Extensions of the files renamed together with the document's file
    // (".bdx" beside a database); none by default.
    virtual CStringArray GetCompanionExtensions() const { return {}; }

    // The header's title and comments (kept by the file).
    const CString& GetTitleText() const;
    void SetTitleText(const CString& text);
    const CString& GetComments() const;
    void SetComments(const CString& comments);
    // The kind and version last read from or written to the header.
    std::uint16_t GetStoredKind() const { return m_nStoredKind; }
    std::uint16_t GetStoredVersion() const { return m_nStoredVersion; }

    // ---- References --------------------------------------------------------
    void AddRef() override;
    // The count goes down; at 0, a document without windows whose
    // auto-delete flag is set closes (OnCloseDocument).
    void Release() override;
    int GetRefCount() const { return m_nRefCount; }

    // TRUE while the file is open and not writable.
    BOOL IsReadOnly() const;
    // UpdateData(bSave) on every view in order; FALSE at the first failure.
    BOOL UpdateViewsData(BOOL bSave);

    // Opens the document's file at path with the open flags above and loads
    // the document. Failures are reported (61697 and the cause's message;
    // 61728 for a file of another kind or a newer version) and give FALSE.
    virtual BOOL OpenFile(const CString& path, UINT nOpenFlags);
    // The File Properties sheet on the comments; FALSE when cancelled.
    // bChanged tells whether the comments changed.
    virtual BOOL EditProperties(BOOL& bChanged);
    // Command 32802.
    virtual void DoFileProperties();
    // Command 32803: the Rename dialog, then the file (and its companions)
    // renamed on disk, never replacing a file; a failure is reported and the
    // document stays open on its old path.
    virtual void DoFileRename();

protected:
    CFileBasedDocument();

    // Renames the file and its companions from oldPath to newPath, never
    // replacing a file; when one rename fails the ones done are undone and
    // the exception is thrown on.
    virtual void RenameFiles(const CString& oldPath, const CString& newPath);
    // Saves a plain stream over its own open file without ever destroying
    // the only copy: the document is written to a temporary file in the same
    // folder (same permissions), synced, renamed over the old file in one
    // step, and the file is opened again with its mode (and share marks).
    // On any failure before the rename the old file is untouched and the
    // temporary removed; the exception is thrown on. Workforms and output
    // styles save this way.
    void SaveOverOwnFile();
    // Opens the file (its path already set) with mode; when that fails and
    // mode asked for writing, read-only with deny-write. Reports a failure
    // with 61697 and gives FALSE.
    BOOL ReopenFile(UINT nMode);

    void OnFileSave();
    void OnFileSaveAs();
    void OnUpdateFileSave(CCmdUI* pCmdUI);
    void OnUpdateAlwaysEnabled(CCmdUI* pCmdUI);

    int m_nRefCount = 0;
    std::uint16_t m_nStoredKind = 0;
    std::uint16_t m_nStoredVersion = 0;
};

// The open mode of a file document's file that can write (read-write,
// exclusive: 0x12) and the read-only one (read, deny-write: 0x20).
inline constexpr UINT kFileDocWriteMode = 0x0012;
inline constexpr UINT kFileDocReadMode = 0x0020;

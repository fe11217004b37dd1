#pragma once
// CBFile: the base of every file of the storage engine that has a header
// (paged files and through them databases, key files, term and journal
// lists). It keeps the file's path and the two texts of the common header
// (title and comments), remembers the mode of the last open, and drives five
// hooks with which a subclass builds, loads, writes and drops its in-memory
// contents around creating, opening, committing and closing.
//
// Life cycle:
//
//            Create()  (open 0x1012, InitNew, WriteHeader, ReleaseContents, close)
//   CLOSED ------------------------------------------------------------> CLOSED
//     |  ^
//     |  | Close(): WriteHeader when writable, close, ReleaseContents
//     |  | Abort(): close without writing, OnAbort
//     v  |
//   Open(flags): open; InitNew + WriteHeader when modeCreate; ReadHeader
//     |
//     v
//   OPEN (contents loaded) --Commit(): WriteHeader + Flush when writable--> OPEN
//
// A hook that throws during Open leaves the object CLOSED without anything
// written (the handle is dropped and ReleaseContents runs), so that a caller
// that meets a foreign or damaged file cannot write a header over it by
// closing it afterwards.
//
// All file access goes through CFile and the installed file system.

#include "platform/core/file.h"

class CBFile : public CFile {
public:
    CBFile();
    ~CBFile() override;

    // Stores the path; nothing on disk changes.
    virtual void SetPathName(const CString& path);
    const CString& GetPathName() const { return m_strPathName; }

    const CString& GetTitle() const { return m_strTitle; }
    const CString& GetComments() const { return m_strComments; }
    void SetTitle(const CString& title) { m_strTitle = title; }
    void SetComments(const CString& comments) { m_strComments = comments; }
    // The flags of the last successful Open (0 after construction).
    UINT GetOpenFlags() const { return m_nBOpenFlags; }

    // Makes a new file with a valid header at the stored path and leaves the
    // object closed. Throws the CFileException of the failed open.
    virtual void Create();
    // Close, then remove the file at the stored path.
    virtual void Delete();
    // Copies the file as it is on disk (pending contents are not written
    // first) to path, which is created or cut to length 0.
    virtual void CopyTo(const CString& path);
    // Renames the file on disk and adopts the new path. Never replaces an
    // existing file: when path exists both files stay as they were and a
    // CFileException is thrown.
    virtual void Rename(const CString& path);
    // Renames the file on disk and keeps the stored path.
    virtual void RenameFile(const CString& path);
    // Opens the stored path. FALSE when the platform open fails (pError then
    // holds the cause); else the hooks run (see above) and TRUE is returned.
    virtual BOOL Open(UINT nOpenFlags, CFileException* pError = nullptr);
    // CFile's Open: sets the path, then opens as above.
    bool Open(const CString& path, UINT nOpenFlags, CFileException* pError = nullptr) override;
    virtual void Commit();
    bool IsOpen() const override;
    // TRUE when closed or opened with modeReadWrite.
    virtual BOOL IsWritable() const;
    // TRUE when the stored path names an existing file.
    virtual BOOL Exists() const;

    void Close() override;
    void Abort() override;

protected:
    // Builds the contents of a new file and writes its header area.
    virtual void InitNew() {}
    // Loads the header and what the subclass keeps in memory.
    virtual void ReadHeader() {}
    // Drops the in-memory contents without writing.
    virtual void ReleaseContents() {}
    // Runs after Abort; by default drops the contents.
    virtual void OnAbort() { ReleaseContents(); }
    // Writes pending contents and the header.
    virtual void WriteHeader() {}

    // Closes the handle without any hook.
    void CloseHandle();
    // Drops the handle ignoring errors, without any hook.
    void AbortHandle();

    UINT m_nBOpenFlags = 0;
    CString m_strPathName;
    CString m_strTitle;
    CString m_strComments;
};

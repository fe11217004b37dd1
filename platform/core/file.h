#pragma once
// CFile: a file opened through the installed file system (file_system.h;
// POSIX unless a test installs another). Read, Write, Seek and the rest throw
// CFileException with the framework's causes; Open returns false instead and
// fills the optional exception record.
//
// Paths are kept as the bytes the operating system uses, that is UTF-8; they
// are not Windows-1252 text. Code that shows a path to the user converts it
// with FromUtf8 (utf8.h), and a name typed by the user is converted with
// ToUtf8 before it becomes a path. See platform/core/README.md.
//
// Share modes work as the framework's: an open succeeds only when every open
// already on the file allows its access (read, write) and it allows theirs.
// shareCompat counts as shareExclusive, as on the framework's own platform.
// Other processes see them too (open-file-description locks, see
// file_system.h). A conflicting open fails with sharingViolation; modeCreate
// truncates only after the share check passed.
//
// A CFile is not copyable; it closes its file when destroyed (ignoring
// errors: call Close to see them).

#include <cstdint>
#include <memory>

#include "platform/core/exceptions.h"
#include "platform/core/types.h"

using ULONGLONG = std::uint64_t;
using LONGLONG = std::int64_t;

class IFileHandle;

// What GetStatus reports of a file.
struct CFileStatus {
    bool m_bExists = false;
    bool m_bDirectory = false;
    ULONGLONG m_size = 0;
    std::int64_t m_mtime = 0;     // seconds since 1970-01-01 UTC
    std::int64_t m_mtimeNsec = 0; // and nanoseconds within that second
    CString m_szFullName;         // the path asked for
};

class CFile {
public:
    // Frozen: the framework's numbers (callers store and combine them).
    enum OpenFlags : UINT {
        modeRead = 0x0000,
        modeWrite = 0x0001,
        modeReadWrite = 0x0002,
        shareCompat = 0x0000,
        shareExclusive = 0x0010,
        shareDenyWrite = 0x0020,
        shareDenyRead = 0x0030,
        shareDenyNone = 0x0040,
        modeNoInherit = 0x0080,     // always so: descriptors are close-on-exec
        modeCreate = 0x1000,
        modeNoTruncate = 0x2000,
        typeText = 0x4000,
        typeBinary = 0x8000,
    };
    static constexpr UINT modeMask = 0x0003;
    static constexpr UINT shareMask = 0x0070;

    enum SeekPosition : UINT { begin = 0, current = 1, end = 2 };

    CFile();
    // Opens or throws the CFileException of the failed open.
    CFile(const CString& path, UINT nOpenFlags);
    virtual ~CFile();
    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;

    // Opens path. On failure returns false, leaves the object closed and,
    // when pError is given, fills it (cause, errno, file name).
    virtual bool Open(const CString& path, UINT nOpenFlags, CFileException* pError = nullptr);
    // As Open; a file the open makes gets nCreateMode (less the umask)
    // instead of 0666.
    bool OpenWithMode(const CString& path, UINT nOpenFlags, UINT nCreateMode, CFileException* pError = nullptr);
    virtual bool IsOpen() const;

    // Reads up to nCount bytes at the position; returns the count read (0 at
    // or past the end).
    virtual UINT Read(void* lpBuf, UINT nCount);
    // Writes all nCount bytes at the position or throws (diskFull when the
    // file system is full, also on a short write).
    virtual void Write(const void* lpBuf, UINT nCount);
    // Moves the position; a result below 0 throws badSeek. Past the end is
    // allowed (a write there fills the gap with zeros).
    virtual ULONGLONG Seek(LONGLONG lOff, UINT nFrom);
    void SeekToBegin() { Seek(0, begin); }
    ULONGLONG SeekToEnd() { return Seek(0, end); }
    virtual ULONGLONG GetPosition() const;
    virtual ULONGLONG GetLength() const;
    // Cuts or extends (with zeros) the file; the position is left alone.
    virtual void SetLength(ULONGLONG nNewLen);
    // Hands written bytes to the operating system (nothing is buffered in
    // CFile, so this does nothing for disk files).
    virtual void Flush();
    // Makes written bytes durable (fsync); the commit journal relies on it.
    virtual void Sync();
    // Closes; errors are thrown, and the object is closed either way.
    virtual void Close();
    // Closes ignoring errors; never throws.
    virtual void Abort();

    // Byte-range locks over [dwPos, dwPos + dwCount): a write lock that fails
    // with lockViolation when another open holds one over those bytes.
    virtual void LockRange(ULONGLONG dwPos, ULONGLONG dwCount);
    virtual void UnlockRange(ULONGLONG dwPos, ULONGLONG dwCount);

    // The path given to Open; its last component; that without extension.
    virtual CString GetFilePath() const;
    virtual CString GetFileName() const;
    virtual CString GetFileTitle() const;
    virtual void SetFilePath(const CString& path);

    // Status of the open file (false when closed).
    bool GetStatus(CFileStatus& status) const;

    // Renames a file, never replacing an existing one: when newName exists
    // both files stay as they were and a CFileException (generic, errno
    // EEXIST, file name newName) is thrown.
    static void Rename(const CString& oldName, const CString& newName);
    // Renames from over to in one step, replacing a file at to; throws on
    // failure (nothing changed then). Only a document's safe save uses it.
    static void Replace(const CString& from, const CString& to);
    // A new empty file with an unpredictable name starting with prefix in
    // folder (mode nMode less the umask); its path. Throws on failure.
    static CString MakeTempFileIn(const CString& folder, const CString& prefix, UINT nMode);
    // Removes a file; throws on failure.
    static void Remove(const CString& fileName);
    // Status of a path; false (and m_bExists false) when nothing is there.
    static bool GetStatus(const CString& fileName, CFileStatus& status);
    // True when a file or folder exists at the path.
    static bool Exists(const CString& fileName);

protected:
    [[noreturn]] void ThrowErrno(int err) const;

    std::unique_ptr<IFileHandle> m_pHandle;
    CString m_strFileName;
    UINT m_nOpenFlags = 0;
    ULONGLONG m_nPosition = 0;
};

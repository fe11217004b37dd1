#pragma once
// The file layer: every file access of the program goes through the installed
// IFileSystem, so that storage and document code can be run on an in-memory
// file system (mem_file_system.h) or under injected faults
// (fault_file_system.h). The default is the POSIX file system.
//
// Functions return 0 on success or an errno value (ENOENT, EACCES, ENOSPC,
// ...); CFile turns them into CFileException causes. Paths are the bytes the
// operating system uses (UTF-8).
//
// Share modes (CFile::share... in the open flags). Each open has an access
// (read, write or both, from the mode bits) and a deny set (shareExclusive and
// shareCompat deny read and write, shareDenyWrite denies write, shareDenyRead
// denies read, shareDenyNone nothing). An open succeeds only when no open
// already on the file denies an access it asks for, and it denies no access
// an open already has; else the error is EBUSY (sharingViolation). The POSIX
// file system keeps these marks as open-file-description read locks
// (F_OFD_SETLK) on four bytes far past any real file data, so opens in other
// processes see them; the check and the taking of the marks are two steps, so
// two processes opening in the same instant may both succeed.
//
// The program is single-threaded: no file system or handle is thread-safe.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/core/types.h"

struct FileInfo {
    bool bExists = false;
    bool bDirectory = false;
    bool bRegular = false;        // a plain file: no folder, device, pipe or socket
    std::uint64_t nSize = 0;
    std::int64_t nMtime = 0;      // seconds since 1970-01-01 UTC
    std::int64_t nMtimeNsec = 0;
    UINT nMode = 0;               // permission bits (0600 ...)
    // Which file this is: two paths name the same file when both are equal
    // (hard and symbolic links included). The in-memory file system numbers
    // its files.
    std::uint64_t nDevice = 0;
    std::uint64_t nInode = 0;
};

// One open file. Reads and writes are positional; the caller keeps the
// position. Destroying a handle closes it, ignoring errors.
class IFileHandle {
public:
    virtual ~IFileHandle() = default;
    // Reads up to n bytes at offset; nDone is the count read (0 at the end).
    virtual int Read(std::uint64_t offset, void* buf, std::size_t n, std::size_t& nDone) = 0;
    // Writes n bytes at offset; nDone is the count written. A result of 0
    // with nDone < n is a short write (no space).
    virtual int Write(std::uint64_t offset, const void* buf, std::size_t n, std::size_t& nDone) = 0;
    virtual int GetSize(std::uint64_t& size) = 0;
    virtual int SetSize(std::uint64_t size) = 0;
    // Makes everything written durable.
    virtual int Sync() = 0;
    virtual int Stat(FileInfo& info) = 0;
    // Write lock over [pos, pos + n); EAGAIN when another open holds one.
    virtual int LockRange(std::uint64_t pos, std::uint64_t n) = 0;
    virtual int UnlockRange(std::uint64_t pos, std::uint64_t n) = 0;
    // Closes, reporting the error of the close; the handle is closed either
    // way and every later call fails with EBADF.
    virtual int Close() = 0;
};

class IFileSystem {
public:
    virtual ~IFileSystem() = default;
    // Opens path with CFile open flags (modeCreate, modeNoTruncate, the mode
    // and share bits). A folder is EISDIR. A file the open creates gets the
    // permission bits nCreateMode (on POSIX less the umask); a file that
    // already exists keeps its own.
    virtual int OpenWithMode(const CString& path, UINT nOpenFlags, UINT nCreateMode,
                             std::unique_ptr<IFileHandle>& out) = 0;
    // OpenWithMode with 0666: new files get mode 0666 less the umask.
    int Open(const CString& path, UINT nOpenFlags, std::unique_ptr<IFileHandle>& out) {
        return OpenWithMode(path, nOpenFlags, 0666, out);
    }
    // Removes a file (not a folder).
    virtual int Remove(const CString& path) = 0;
    // Renames from to to; EEXIST when to exists (nothing changes then).
    virtual int RenameNoReplace(const CString& from, const CString& to) = 0;
    // Renames from to to in one step, replacing a file at to (POSIX rename):
    // the one place a rename may replace a file, kept for a document's safe
    // save, which puts a complete new copy of its own file in place. Opens of
    // the replaced file keep reading it.
    virtual int ReplaceFile(const CString& from, const CString& to) = 0;
    // ENOENT (and info.bExists false) when nothing is at path.
    virtual int Stat(const CString& path, FileInfo& info) = 0;
    // Names in a folder, without "." and "..", in byte order.
    virtual int ListFolder(const CString& path, CStringArray& names) = 0;
    // Makes the names in a folder durable: files made, removed or renamed in
    // it survive a crash once this returns (POSIX: fsync of the folder).
    // A file's own Sync makes its bytes durable, not its name.
    virtual int SyncFolder(const CString& path) = 0;
    // Makes one folder (not its parents); EEXIST when something is there.
    virtual int MakeFolder(const CString& path, UINT nMode = 0777) = 0;
    virtual int RemoveFolder(const CString& path) = 0;
    // Bytes available to this user on the file system holding path.
    virtual int FreeSpace(const CString& path, std::uint64_t& bytes) = 0;
    // Whether this user may make and change files in the folder path (false
    // when it is missing). POSIX asks the kernel (access with W_OK and X_OK
    // for the effective user), which refuses a read-only mount even to root
    // but grants root every folder of a writable one.
    virtual bool CanWriteFolder(const CString& path) = 0;
    // Creates a new, empty file with an unpredictable name starting with
    // prefix in this user's temporary folder (mode 0600) and returns its path.
    virtual int MakeTempFile(const CString& prefix, CString& path) = 0;
    // Creates a new, empty file with an unpredictable name starting with
    // prefix in folder (permission bits nMode less the umask) and returns its
    // path; it never opens an existing file. The default picks random names
    // and creates the first one not in use.
    virtual int MakeTempFileIn(const CString& folder, const CString& prefix, UINT nMode, CString& path);
    // The absolute path of what path names with every symbolic link, ".",
    // ".." and repeated separator resolved (POSIX realpath); ENOENT when
    // something on the way is missing. The default (a file system without
    // links) is ENOSYS: the caller keeps its own path.
    virtual int ResolvePath(const CString& path, CString& resolved);
};

// The installed file system (the POSIX one unless another is installed).
IFileSystem& GetFileSystem();
// Installs fs (nullptr: back to POSIX); the caller keeps it alive while it is
// installed. Returns the one installed before.
IFileSystem* SetFileSystem(IFileSystem* fs);
IFileSystem& PosixFileSystem();

// Installs a file system for a scope (a test), restoring the previous one.
class CFileSystemScope {
public:
    explicit CFileSystemScope(IFileSystem& fs) : m_pPrevious(SetFileSystem(&fs)) {}
    ~CFileSystemScope() { SetFileSystem(m_pPrevious); }
    CFileSystemScope(const CFileSystemScope&) = delete;
    CFileSystemScope& operator=(const CFileSystemScope&) = delete;

private:
    IFileSystem* m_pPrevious;
};

// The share-mode rule above, for file systems to apply. access and deny are
// bit sets of kShareRead and kShareWrite.
inline constexpr UINT kShareRead = 1;
inline constexpr UINT kShareWrite = 2;
UINT ShareAccessOf(UINT nOpenFlags);
UINT ShareDenyOf(UINT nOpenFlags);

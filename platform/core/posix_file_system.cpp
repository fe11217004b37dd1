// The POSIX file system: the default implementation of the file layer.

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "platform/core/exceptions.h"
#include "platform/core/file.h"
#include "platform/core/file_system.h"
#include "platform/core/temp_file.h"

namespace {

// Share marks: one-byte read locks far past any real data of a file (the
// largest off_t is 2^63 - 1). Frozen only in the sense that every running
// copy of the program must agree on them.
constexpr off_t kMarkBase = static_cast<off_t>(0x7FFFFFFFFFFFFF00LL);
constexpr off_t kMarkHasRead = kMarkBase + 0;
constexpr off_t kMarkHasWrite = kMarkBase + 1;
constexpr off_t kMarkDeniesRead = kMarkBase + 2;
constexpr off_t kMarkDeniesWrite = kMarkBase + 3;

int Errno() {
    return errno != 0 ? errno : EIO;
}

void FillInfo(const struct stat& st, FileInfo& info) {
    info.bExists = true;
    info.bDirectory = S_ISDIR(st.st_mode);
    info.bRegular = S_ISREG(st.st_mode);
    info.nSize = static_cast<std::uint64_t>(st.st_size);
    info.nMtime = st.st_mtim.tv_sec;
    info.nMtimeNsec = st.st_mtim.tv_nsec;
    info.nMode = st.st_mode & 07777;
    info.nDevice = static_cast<std::uint64_t>(st.st_dev);
    info.nInode = static_cast<std::uint64_t>(st.st_ino);
}

// True when another open holds a read lock on the byte at off (that is, a
// write lock there could not be placed). Errors (locks unsupported) count as
// no conflict.
bool MarkHeld(int fd, off_t off) {
    struct flock fl = {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = off;
    fl.l_len = 1;
    if (fcntl(fd, F_OFD_GETLK, &fl) != 0) return false;
    return fl.l_type != F_UNLCK;
}

int SetLock(int fd, short type, off_t start, off_t len) {
    struct flock fl = {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = start;
    fl.l_len = len;
    return fcntl(fd, F_OFD_SETLK, &fl) == 0 ? 0 : Errno();
}

// Applies the share rule of file_system.h; returns 0 or EBUSY.
int TakeShareMarks(int fd, UINT access, UINT deny) {
    if ((access & kShareRead) && MarkHeld(fd, kMarkDeniesRead)) return EBUSY;
    if ((access & kShareWrite) && MarkHeld(fd, kMarkDeniesWrite)) return EBUSY;
    if ((deny & kShareRead) && MarkHeld(fd, kMarkHasRead)) return EBUSY;
    if ((deny & kShareWrite) && MarkHeld(fd, kMarkHasWrite)) return EBUSY;
    const struct {
        bool take;
        off_t off;
    } marks[] = {{(access & kShareRead) != 0, kMarkHasRead},
                 {(access & kShareWrite) != 0, kMarkHasWrite},
                 {(deny & kShareRead) != 0, kMarkDeniesRead},
                 {(deny & kShareWrite) != 0, kMarkDeniesWrite}};
    for (const auto& m : marks) {
        if (!m.take) continue;
        const int err = SetLock(fd, F_RDLCK, m.off, 1);
        // A file system without locks gives no share checks, not a failure.
        if (err == EINVAL || err == ENOLCK || err == EOPNOTSUPP) return 0;
        if (err != 0) return EBUSY;
    }
    return 0;
}

class CPosixFileHandle final : public IFileHandle {
public:
    CPosixFileHandle(int fd, bool bReadable, bool bWritable)
        : m_fd(fd), m_bReadable(bReadable), m_bWritable(bWritable) {}
    ~CPosixFileHandle() override {
        if (m_fd >= 0) ::close(m_fd);
    }

    int Read(std::uint64_t offset, void* buf, std::size_t n, std::size_t& nDone) override {
        nDone = 0;
        if (m_fd < 0) return EBADF;
        if (!m_bReadable) return EBADF;
        auto* p = static_cast<char*>(buf);
        while (nDone < n) {
            const ssize_t r = ::pread(m_fd, p + nDone, n - nDone, static_cast<off_t>(offset + nDone));
            if (r < 0) {
                if (errno == EINTR) continue;
                return Errno();
            }
            if (r == 0) break;
            nDone += static_cast<std::size_t>(r);
        }
        return 0;
    }

    int Write(std::uint64_t offset, const void* buf, std::size_t n, std::size_t& nDone) override {
        nDone = 0;
        if (m_fd < 0) return EBADF;
        if (!m_bWritable) return EBADF;
        const auto* p = static_cast<const char*>(buf);
        while (nDone < n) {
            const ssize_t r = ::pwrite(m_fd, p + nDone, n - nDone, static_cast<off_t>(offset + nDone));
            if (r < 0) {
                if (errno == EINTR) continue;
                return Errno();
            }
            if (r == 0) break;
            nDone += static_cast<std::size_t>(r);
        }
        return 0;
    }

    int GetSize(std::uint64_t& size) override {
        FileInfo info;
        const int err = Stat(info);
        size = info.nSize;
        return err;
    }

    int SetSize(std::uint64_t size) override {
        if (m_fd < 0) return EBADF;
        if (size > static_cast<std::uint64_t>(INT64_MAX)) return EFBIG;
        while (::ftruncate(m_fd, static_cast<off_t>(size)) != 0) {
            if (errno != EINTR) return Errno();
        }
        return 0;
    }

    // fdatasync when the length is the one of the last sync through this
    // handle (bytes overwritten in place: only the data must reach the
    // disk, not the times); fsync otherwise.
    int Sync() override {
        if (m_fd < 0) return EBADF;
        struct stat st;
        if (::fstat(m_fd, &st) != 0) return Errno();
        const auto size = static_cast<std::uint64_t>(st.st_size);
        const bool sameLength = m_bSynced && size == m_nSyncedSize;
        if ((sameLength ? ::fdatasync(m_fd) : ::fsync(m_fd)) != 0) return Errno();
        m_bSynced = true;
        m_nSyncedSize = size;
        return 0;
    }

    int Stat(FileInfo& info) override {
        info = FileInfo{};
        if (m_fd < 0) return EBADF;
        struct stat st;
        if (::fstat(m_fd, &st) != 0) return Errno();
        FillInfo(st, info);
        return 0;
    }

    int LockRange(std::uint64_t pos, std::uint64_t n) override {
        if (m_fd < 0) return EBADF;
        const int err = SetLock(m_fd, m_bWritable ? F_WRLCK : F_RDLCK, static_cast<off_t>(pos),
                                static_cast<off_t>(n));
        return err == EACCES ? EAGAIN : err;
    }

    int UnlockRange(std::uint64_t pos, std::uint64_t n) override {
        if (m_fd < 0) return EBADF;
        return SetLock(m_fd, F_UNLCK, static_cast<off_t>(pos), static_cast<off_t>(n));
    }

    int Close() override {
        if (m_fd < 0) return EBADF;
        const int fd = m_fd;
        m_fd = -1;
        // Linux releases the descriptor even when close reports an error;
        // retrying could close a descriptor opened meanwhile.
        return ::close(fd) == 0 ? 0 : Errno();
    }

private:
    int m_fd;
    bool m_bReadable;
    bool m_bWritable;
    bool m_bSynced = false;
    std::uint64_t m_nSyncedSize = 0;
};

class CPosixFileSystem final : public IFileSystem {
public:
    int OpenWithMode(const CString& path, UINT nOpenFlags, UINT nCreateMode,
                     std::unique_ptr<IFileHandle>& out) override {
        out.reset();
        const UINT mode = nOpenFlags & CFile::modeMask;
        if (mode == CFile::modeMask) return EINVAL;
        int oflags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
        if (nOpenFlags & CFile::modeCreate) oflags |= O_CREAT;
        const bool bReadable = mode != CFile::modeWrite;
        bool bFdReadable = true;
        const bool bWritable = mode != CFile::modeRead;
        // Write-only opens are made read-write when allowed, because the
        // share marks are read locks, which need a readable descriptor.
        const mode_t createMode = static_cast<mode_t>(nCreateMode & 07777);
        int fd;
        do {
            fd = ::open(path.c_str(), oflags | (bWritable ? O_RDWR : O_RDONLY), createMode);
        } while (fd < 0 && errno == EINTR);
        if (fd < 0 && errno == EACCES && mode == CFile::modeWrite) {
            bFdReadable = false;
            fd = ::open(path.c_str(), oflags | O_WRONLY, createMode);
        }
        if (fd < 0) return Errno();
        auto handle = std::make_unique<CPosixFileHandle>(fd, bReadable, bWritable);

        struct stat st;
        if (::fstat(fd, &st) != 0) return Errno();
        if (S_ISDIR(st.st_mode)) return EISDIR;
        // Documents are regular files; a FIFO or a device is not one.
        if (!S_ISREG(st.st_mode)) return EACCES;
        const int fl = ::fcntl(fd, F_GETFL);
        if (fl == -1 || ::fcntl(fd, F_SETFL, fl & ~O_NONBLOCK) == -1) return Errno();

        // A write-only descriptor cannot hold the marks: such an open (of
        // a file this user may not read) goes unchecked.
        if (bFdReadable) {
            const int err = TakeShareMarks(fd, ShareAccessOf(nOpenFlags), ShareDenyOf(nOpenFlags));
            if (err != 0) return err;
        }
        // Truncate only once the share check has passed, so that a refused
        // open never cuts a file another open is using.
        if ((nOpenFlags & CFile::modeCreate) && !(nOpenFlags & CFile::modeNoTruncate) && st.st_size != 0) {
            const int err = handle->SetSize(0);
            if (err != 0) return err;
        }
        out = std::move(handle);
        return 0;
    }

    int Remove(const CString& path) override {
        return ::unlink(path.c_str()) == 0 ? 0 : Errno();
    }

    int RenameNoReplace(const CString& from, const CString& to) override {
        if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
        const int err = Errno();
        if (err != EINVAL && err != ENOSYS && err != EOPNOTSUPP) return err;
        // The file system cannot rename without replacing: a hard link
        // fails when the target exists, then the old name goes.
        if (::link(from.c_str(), to.c_str()) != 0) return Errno();
        if (::unlink(from.c_str()) != 0) {
            const int e = Errno();
            ::unlink(to.c_str());
            return e;
        }
        return 0;
    }

    int Stat(const CString& path, FileInfo& info) override {
        info = FileInfo{};
        struct stat st;
        if (::stat(path.c_str(), &st) != 0) return Errno();
        FillInfo(st, info);
        return 0;
    }

    int ResolvePath(const CString& path, CString& resolved) override {
        resolved.clear();
        char* real = ::realpath(path.c_str(), nullptr);
        if (real == nullptr) return Errno();
        resolved = real;
        std::free(real);
        return 0;
    }

    int ListFolder(const CString& path, CStringArray& names) override {
        names.clear();
        DIR* dir = ::opendir(path.c_str());
        if (dir == nullptr) return Errno();
        errno = 0;
        while (const dirent* e = ::readdir(dir)) {
            const std::string_view name = e->d_name;
            if (name != "." && name != "..") names.emplace_back(name);
        }
        const int err = errno;
        ::closedir(dir);
        std::sort(names.begin(), names.end());
        return err;
    }

    int SyncFolder(const CString& path) override {
        int fd;
        do {
            fd = ::open(path.empty() ? "." : path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        } while (fd < 0 && errno == EINTR);
        if (fd < 0) return Errno();
        const int err = ::fsync(fd) == 0 ? 0 : Errno();
        ::close(fd);
        return err;
    }

    int MakeFolder(const CString& path, UINT nMode) override {
        return ::mkdir(path.c_str(), static_cast<mode_t>(nMode)) == 0 ? 0 : Errno();
    }

    int RemoveFolder(const CString& path) override {
        return ::rmdir(path.c_str()) == 0 ? 0 : Errno();
    }

    int FreeSpace(const CString& path, std::uint64_t& bytes) override {
        bytes = 0;
        struct statvfs sv;
        if (::statvfs(path.c_str(), &sv) != 0) return Errno();
        bytes = static_cast<std::uint64_t>(sv.f_bavail) * static_cast<std::uint64_t>(sv.f_frsize);
        return 0;
    }

    bool CanWriteFolder(const CString& path) override {
        struct stat st;
        if (::stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
        return ::faccessat(AT_FDCWD, path.c_str(), W_OK | X_OK, AT_EACCESS) == 0;
    }

    int MakeTempFile(const CString& prefix, CString& path) override {
        path.clear();
        CString folder;
        try {
            folder = GetTempFolder();
        } catch (const CFileException& e) {
            return e.m_lOsError > 0 ? static_cast<int>(e.m_lOsError) : EACCES;
        }
        if (prefix.find('/') != CString::npos) return EINVAL;
        CString templ = folder + "/" + prefix + "XXXXXX";
        const int fd = ::mkostemp(templ.data(), O_CLOEXEC);
        if (fd < 0) return Errno();
        ::close(fd);
        path = std::move(templ);
        return 0;
    }

    int ReplaceFile(const CString& from, const CString& to) override {
        return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : Errno();
    }

    // mkostemp creates the file exclusively (mode 0600); it then gets nMode
    // less the umask, as a plain create would.
    int MakeTempFileIn(const CString& folder, const CString& prefix, UINT nMode, CString& path) override {
        path.clear();
        if (prefix.find('/') != CString::npos) return EINVAL;
        CString templ = (folder.empty() || folder.back() == '/' ? folder : folder + "/") + prefix + "XXXXXX";
        const int fd = ::mkostemp(templ.data(), O_CLOEXEC);
        if (fd < 0) return Errno();
        const mode_t mask = ::umask(0);
        ::umask(mask);
        if (::fchmod(fd, static_cast<mode_t>(nMode) & ~mask & 07777) != 0) {
            const int err = Errno();
            ::close(fd);
            ::unlink(templ.c_str());
            return err;
        }
        ::close(fd);
        path = std::move(templ);
        return 0;
    }
};

}  // namespace

IFileSystem& PosixFileSystem() {
    static CPosixFileSystem fs;
    return fs;
}

/*
 * Holds the process-wide choice of file system, the translation of open flags into share bits, and
 * the default behaviour of two file system calls. The temporary file default is built from the
 * object's own Stat, OpenWithMode and Remove, so a derived file system gets it through its
 * overrides.
 */
#include "platform/core/file_system.h"

#include <cerrno>
#include <random>

#include "platform/core/file.h"

namespace {
IFileSystem* g_pInstalled = nullptr;
}

IFileSystem& GetFileSystem() {
    return g_pInstalled != nullptr ? *g_pInstalled : PosixFileSystem();
}

IFileSystem* SetFileSystem(IFileSystem* fs) {
    // May be null, meaning POSIX; passing it back to this function restores that state.
    IFileSystem* previous = g_pInstalled;
    g_pInstalled = fs;
    return previous;
}

UINT ShareAccessOf(UINT nOpenFlags) {
    switch (nOpenFlags & CFile::modeMask) {
    case CFile::modeRead:
        return kShareRead;
    case CFile::modeWrite:
        return kShareWrite;
    // Read-write, and the unused value 3, ask for both accesses.
    default:
        return kShareRead | kShareWrite;
    }
}

UINT ShareDenyOf(UINT nOpenFlags) {
    switch (nOpenFlags & CFile::shareMask) {
    case CFile::shareDenyWrite:
        return kShareWrite;
    case CFile::shareDenyRead:
        return kShareRead;
    case CFile::shareDenyNone:
        return 0;
    default:  // shareCompat and shareExclusive, and the unused values
        return kShareRead | kShareWrite;
    }
}

namespace {

// Twelve random letters and digits: names no one can guess.
CString RandomNameSuffix() {
    static constexpr char kChars[] = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    std::random_device device;
    CString suffix;
    // sizeof counts the closing NUL, so 63 - 1 leaves indexes 0 to 61.
    for (int i = 0; i < 12; ++i) suffix += kChars[device() % (sizeof kChars - 1)];
    return suffix;
}

}  // namespace

int IFileSystem::ResolvePath(const CString&, CString& resolved) {
    resolved.clear();
    return ENOSYS;
}

int IFileSystem::MakeTempFileIn(const CString& folder, const CString& prefix, UINT nMode, CString& path) {
    path.clear();
    // A '/' in the prefix would place the file in another folder.
    if (prefix.find('/') != CString::npos) return EINVAL;
    const CString base = folder.empty() || folder.back() == '/' ? folder : folder + "/";
    for (int attempt = 0; attempt < 100; ++attempt) {
        const CString candidate = base + prefix + RandomNameSuffix();
        FileInfo info;
        const int statErr = Stat(candidate, info);
        if (statErr == 0) continue;
        // Only ENOENT shows a free name; another error ends the search at once.
        if (statErr != ENOENT) return statErr;
        std::unique_ptr<IFileHandle> handle;
        const int err = OpenWithMode(candidate, CFile::modeCreate | CFile::modeReadWrite | CFile::shareExclusive,
                                     nMode, handle);
        if (err != 0) return err;
        const int closeErr = handle->Close();
        if (closeErr != 0) {
            // Leaves no stray file behind; the close error is what the caller gets.
            Remove(candidate);
            return closeErr;
        }
        path = candidate;
        return 0;
    }
    return EEXIST;
}

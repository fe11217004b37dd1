#include "platform/core/temp_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <utility>

#include "platform/core/exceptions.h"
#include "platform/core/file_system.h"

namespace {

// Makes folder (mode 0700) or accepts an existing one that is a real folder
// owned by this user; tightens its mode when it is open to others. Returns 0
// or an errno value.
int UsePrivateFolder(const CString& folder) {
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return errno;
    struct stat st;
    if (::lstat(folder.c_str(), &st) != 0) return errno;
    // A symbolic link or a folder of someone else could let another user
    // read or replace our temporary files.
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) return EACCES;
    if ((st.st_mode & 077) != 0 && ::chmod(folder.c_str(), 0700) != 0) return errno;
    return 0;
}

CString EnvPath(const char* name) {
    const char* value = std::getenv(name);
    // Only absolute paths: a relative one would depend on the current folder.
    if (value == nullptr || value[0] != '/') return {};
    CString path = value;
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

}  // namespace

CString GetTempFolder() {
    int err = EACCES;
    CString folder;
    const CString runtime = EnvPath("XDG_RUNTIME_DIR");
    if (!runtime.empty()) {
        folder = runtime + "/bibrex";
        err = UsePrivateFolder(folder);
        if (err == 0) return folder;
    }
    CString tmp = EnvPath("TMPDIR");
    if (tmp.empty()) tmp = "/tmp";
    char uid[16];
    const auto res = std::to_chars(uid, uid + sizeof uid, static_cast<unsigned long>(::geteuid()));
    folder = tmp + "/bibrex-" + CString(uid, res.ptr);
    err = UsePrivateFolder(folder);
    if (err == 0) return folder;
    CFileException::ThrowOsError(err, folder);
}

CString NewTempFilePath(const CString& prefix) {
    CString path;
    const int err = GetFileSystem().MakeTempFile(prefix, path);
    if (err != 0) CFileException::ThrowOsError(err, prefix);
    return path;
}

CTempFile::CTempFile(const CString& prefix) : m_strPath(NewTempFilePath(prefix)) {}

CTempFile::~CTempFile() {
    Remove();
}

CTempFile::CTempFile(CTempFile&& other) noexcept : m_strPath(std::exchange(other.m_strPath, {})) {}

CTempFile& CTempFile::operator=(CTempFile&& other) noexcept {
    if (this != &other) {
        Remove();
        m_strPath = std::exchange(other.m_strPath, {});
    }
    return *this;
}

CString CTempFile::Release() {
    return std::exchange(m_strPath, {});
}

void CTempFile::Remove() {
    if (m_strPath.empty()) return;
    GetFileSystem().Remove(m_strPath);
    m_strPath.clear();
}

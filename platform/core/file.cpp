/*
 * Implements a file object that keeps its own position on top of a positional handle from the
 * installed file system. Opening stores the handle, path and flags; reads and writes pass the
 * stored position down and advance it by what was done. Operations that need an open handle throw
 * EBADF without one, and other errno results become exceptions carrying the path. The static
 * functions work on paths alone and go straight to the installed file system.
 */
#include "platform/core/file.h"

#include <cerrno>
#include <limits>

#include "platform/core/file_system.h"

CFile::CFile() = default;

CFile::CFile(const CString& path, UINT nOpenFlags) {
    CFileException error;
    if (!Open(path, nOpenFlags, &error)) throw error;
}

CFile::~CFile() {
    if (m_pHandle) m_pHandle.reset();
}

bool CFile::Open(const CString& path, UINT nOpenFlags, CFileException* pError) {
    return OpenWithMode(path, nOpenFlags, 0666, pError);
}

bool CFile::OpenWithMode(const CString& path, UINT nOpenFlags, UINT nCreateMode, CFileException* pError) {
    // The old handle goes before the new open, so reopening the same path is not checked against
    // this object's own share mode. If the open then fails, the object stays closed and the old
    // file is not restored.
    if (m_pHandle) Abort();
    std::unique_ptr<IFileHandle> handle;
    const int err = GetFileSystem().OpenWithMode(path, nOpenFlags, nCreateMode, handle);
    if (err != 0 || !handle) {
        if (pError != nullptr) {
            // A result of 0 without a handle is also a failure and is reported as EIO, so the
            // exception never carries errno 0.
            const int e = err != 0 ? err : EIO;
            *pError = CFileException(CFileException::OsErrorToCause(e), e, path);
        }
        return false;
    }
    m_pHandle = std::move(handle);
    m_strFileName = path;
    m_nOpenFlags = nOpenFlags;
    m_nPosition = 0;
    return true;
}

bool CFile::IsOpen() const {
    return m_pHandle != nullptr;
}

// Names the last path stored, so the name is still right after Close or Abort, which leave
// m_strFileName alone.
void CFile::ThrowErrno(int err) const {
    CFileException::ThrowOsError(err, m_strFileName);
}

UINT CFile::Read(void* lpBuf, UINT nCount) {
    if (!m_pHandle) ThrowErrno(EBADF);
    if (nCount == 0) return 0;
    std::size_t nDone = 0;
    const int err = m_pHandle->Read(m_nPosition, lpBuf, nCount, nDone);
    // The position moves before the error is thrown, so a caller that catches it finds the
    // position just after the bytes that did arrive.
    m_nPosition += nDone;
    if (err != 0) ThrowErrno(err);
    return static_cast<UINT>(nDone);
}

void CFile::Write(const void* lpBuf, UINT nCount) {
    if (!m_pHandle) ThrowErrno(EBADF);
    if (nCount == 0) return;
    std::size_t nDone = 0;
    const int err = m_pHandle->Write(m_nPosition, lpBuf, nCount, nDone);
    m_nPosition += nDone;
    if (err != 0) ThrowErrno(err);
    // A short count without an error means no space. Writing 100 bytes of which 40 fit moves the
    // position by 40 and then throws ENOSPC.
    if (nDone < nCount) ThrowErrno(ENOSPC);
}

ULONGLONG CFile::Seek(LONGLONG lOff, UINT nFrom) {
    if (!m_pHandle) ThrowErrno(EBADF);
    LONGLONG base;
    switch (nFrom) {
    case begin:
        base = 0;
        break;
    case current:
        base = static_cast<LONGLONG>(m_nPosition);
        break;
    case end:
        base = static_cast<LONGLONG>(GetLength());
        break;
    default:
        CFileException::Throw(CFileException::badSeek, m_strFileName, EINVAL);
    }
    // Both tests run before m_nPosition changes, so a refused seek leaves it as it was. From base
    // 10, an offset of -11 gives -1 and is refused, while -10 gives 0. The upper limit is tested
    // by subtraction because base + lOff itself could overflow, which is undefined for signed
    // numbers.
    if ((lOff < 0 && base + lOff < 0) ||
        (lOff > 0 && base > std::numeric_limits<LONGLONG>::max() - lOff)) {
        CFileException::Throw(CFileException::badSeek, m_strFileName, EINVAL);
    }
    m_nPosition = static_cast<ULONGLONG>(base + lOff);
    return m_nPosition;
}

ULONGLONG CFile::GetPosition() const {
    if (!m_pHandle) ThrowErrno(EBADF);
    return m_nPosition;
}

ULONGLONG CFile::GetLength() const {
    if (!m_pHandle) ThrowErrno(EBADF);
    std::uint64_t size = 0;
    const int err = m_pHandle->GetSize(size);
    if (err != 0) ThrowErrno(err);
    return size;
}

void CFile::SetLength(ULONGLONG nNewLen) {
    if (!m_pHandle) ThrowErrno(EBADF);
    const int err = m_pHandle->SetSize(nNewLen);
    if (err != 0) ThrowErrno(err);
}

void CFile::Flush() {
    if (!m_pHandle) ThrowErrno(EBADF);
}

void CFile::Sync() {
    if (!m_pHandle) ThrowErrno(EBADF);
    const int err = m_pHandle->Sync();
    if (err != 0) ThrowErrno(err);
}

void CFile::Close() {
    if (!m_pHandle) return;
    const int err = m_pHandle->Close();
    // The handle and state are cleared before any throw, so the object is closed even when the
    // close reports an error.
    m_pHandle.reset();
    m_nPosition = 0;
    m_nOpenFlags = 0;
    if (err != 0) ThrowErrno(err);
}

void CFile::Abort() {
    // Destroying the handle closes it and drops the error. On a closed object this does nothing
    // harmful.
    m_pHandle.reset();
    m_nPosition = 0;
    m_nOpenFlags = 0;
}

void CFile::LockRange(ULONGLONG dwPos, ULONGLONG dwCount) {
    if (!m_pHandle) ThrowErrno(EBADF);
    const int err = m_pHandle->LockRange(dwPos, dwCount);
    // POSIX lets a lock conflict come back as either value, so both get the lockViolation cause.
    if (err == EAGAIN || err == EACCES) {
        CFileException::Throw(CFileException::lockViolation, m_strFileName, err);
    }
    if (err != 0) ThrowErrno(err);
}

void CFile::UnlockRange(ULONGLONG dwPos, ULONGLONG dwCount) {
    if (!m_pHandle) ThrowErrno(EBADF);
    const int err = m_pHandle->UnlockRange(dwPos, dwCount);
    if (err != 0) ThrowErrno(err);
}

CString CFile::GetFilePath() const {
    return m_strFileName;
}

CString CFile::GetFileName() const {
    const auto slash = m_strFileName.rfind('/');
    // "/a/b.txt" gives "b.txt"; a path ending in '/' gives an empty name.
    return slash == CString::npos ? m_strFileName : m_strFileName.substr(slash + 1);
}

CString CFile::GetFileTitle() const {
    CString name = GetFileName();
    const auto dot = name.rfind('.');
    // Only the last extension goes: "a.tar.gz" becomes "a.tar". A dot in first place is kept, so
    // ".profile" stays whole.
    if (dot != CString::npos && dot > 0) name.resize(dot);
    return name;
}

void CFile::SetFilePath(const CString& path) {
    m_strFileName = path;
}

namespace {
void CopyStatus(const FileInfo& info, const CString& path, CFileStatus& status) {
    status.m_bExists = info.bExists;
    status.m_bDirectory = info.bDirectory;
    status.m_size = info.nSize;
    status.m_mtime = info.nMtime;
    status.m_mtimeNsec = info.nMtimeNsec;
    status.m_szFullName = path;
}
}  // namespace

bool CFile::GetStatus(CFileStatus& status) const {
    // Cleared first, so a failure leaves no values from an earlier call.
    status = CFileStatus{};
    if (!m_pHandle) return false;
    FileInfo info;
    if (m_pHandle->Stat(info) != 0) return false;
    CopyStatus(info, m_strFileName, status);
    return true;
}

void CFile::Rename(const CString& oldName, const CString& newName) {
    const int err = GetFileSystem().RenameNoReplace(oldName, newName);
    // Both codes mean the target is taken and are reported as EEXIST with newName; other errors
    // name oldName.
    if (err == EEXIST || err == ENOTEMPTY) {
        throw CFileException(CFileException::generic, EEXIST, newName);
    }
    if (err != 0) CFileException::ThrowOsError(err, oldName);
}

void CFile::Replace(const CString& from, const CString& to) {
    const int err = GetFileSystem().ReplaceFile(from, to);
    if (err != 0) CFileException::ThrowOsError(err, to);
}

CString CFile::MakeTempFileIn(const CString& folder, const CString& prefix, UINT nMode) {
    CString path;
    const int err = GetFileSystem().MakeTempFileIn(folder, prefix, nMode, path);
    // No file path exists on failure, so the exception names the folder.
    if (err != 0) CFileException::ThrowOsError(err, folder);
    return path;
}

void CFile::Remove(const CString& fileName) {
    const int err = GetFileSystem().Remove(fileName);
    if (err != 0) CFileException::ThrowOsError(err, fileName);
}

bool CFile::GetStatus(const CString& fileName, CFileStatus& status) {
    status = CFileStatus{};
    FileInfo info;
    if (GetFileSystem().Stat(fileName, info) != 0) return false;
    CopyStatus(info, fileName, status);
    return true;
}

bool CFile::Exists(const CString& fileName) {
    FileInfo info;
    return GetFileSystem().Stat(fileName, info) == 0 && info.bExists;
}

/*
 * Runs the life cycle of a file with a header: the platform handle is opened, closed or dropped
 * here, and virtual hooks handle the contents around it. The stored path and the flags of the last
 * open are the shared state; the flags decide whether closing and committing write the header.
 * When a hook throws, the handle is dropped without a further header write and the contents are
 * released before the exception goes on.
 */
#include "storage/file/b_file.h"

#include <algorithm>
#include <new>
#include <vector>

CBFile::CBFile() = default;
CBFile::~CBFile() = default;

void CBFile::SetPathName(const CString& path) {
    m_strPathName = path;
}

void CBFile::Create() {
    CFileException error;
    // Goes straight to the base open, so ReadHeader does not run and the remembered open flags
    // stay unchanged.
    if (!CFile::Open(m_strPathName, modeCreate | modeReadWrite | shareExclusive, &error)) {
        error.m_strFileName = m_strPathName;
        throw error;
    }
    try {
        InitNew();
        WriteHeader();
        ReleaseContents();
        CloseHandle();
    } catch (...) {
        AbortHandle();
        ReleaseContents();
        throw;
    }
}

void CBFile::Delete() {
    // Closing comes first, and for a writable file that still writes the header; if it throws, the
    // file is not removed.
    Close();
    CFile::Remove(m_strPathName);
}

void CBFile::CopyTo(const CString& path) {
    // The source: this file when open, else the file at the stored path.
    CFile closedSource;
    CFile* source = this;
    if (!CFile::IsOpen()) {
        CFileException error;
        if (!closedSource.Open(m_strPathName, modeRead | shareDenyWrite, &error)) {
            error.m_strFileName = m_strPathName;
            throw error;
        }
        source = &closedSource;
    }
    CFile target;
    CFileException error;
    if (!target.Open(path, modeCreate | modeReadWrite | shareExclusive, &error)) {
        error.m_strFileName = path;
        throw error;
    }
    target.SetLength(0);

    const ULONGLONG length = source->GetLength();
    // Kept so that copying from an open file leaves its read and write position where the caller
    // had it.
    const ULONGLONG savedPosition = source->GetPosition();
    // The copy buffer: up to 1 MB, halved while memory is short.
    std::size_t size = static_cast<std::size_t>(std::min<ULONGLONG>(length, 1u << 20));
    std::vector<BYTE> buffer;
    for (;;) {
        // Size 0 means either an empty source, which needs no buffer, or that even one byte could
        // not be allocated.
        if (size == 0) {
            if (length == 0)
                break;
            throw CMemoryException();
        }
        try {
            buffer.resize(size);
            break;
        } catch (const std::bad_alloc&) {
            size >>= 1;
        }
    }
    source->Seek(0, begin);
    ULONGLONG done = 0;
    while (done < length) {
        // With a full buffer, a source of 2.5 MB is copied in pieces of 1 MB, 1 MB and 0.5 MB.
        const UINT piece = static_cast<UINT>(std::min<ULONGLONG>(length - done, size));
        const UINT got = source->Read(buffer.data(), piece);
        if (got == 0)
            break;  // the file shrank meanwhile: copy what there is
        target.Write(buffer.data(), got);
        done += got;
    }
    source->Seek(static_cast<LONGLONG>(savedPosition), begin);
    target.Close();
}

void CBFile::Rename(const CString& path) {
    // Throws before the stored path is touched, so a failed rename keeps the old path.
    CFile::Rename(m_strPathName, path);
    m_strPathName = path;
    if (CFile::IsOpen())
        SetFilePath(path);
}

void CBFile::RenameFile(const CString& path) {
    CFile::Rename(m_strPathName, path);
}

BOOL CBFile::Open(UINT nOpenFlags, CFileException* pError) {
    // The qualified call matters: the override taking a path calls this method, so an unqualified
    // call would recurse without end.
    if (!CFile::Open(m_strPathName, nOpenFlags, pError))
        return FALSE;
    // Set before the hooks run, so that a hook asking IsWritable gets the answer for this open.
    m_nBOpenFlags = nOpenFlags;
    try {
        if (nOpenFlags & modeCreate) {
            InitNew();
            WriteHeader();
        }
        // Runs for a new file too, after its header was written, so both cases load their contents
        // the same way.
        ReadHeader();
    } catch (...) {
        // Nothing may be written to a file whose header could not be read.
        AbortHandle();
        ReleaseContents();
        throw;
    }
    return TRUE;
}

bool CBFile::Open(const CString& path, UINT nOpenFlags, CFileException* pError) {
    SetPathName(path);
    return Open(nOpenFlags, pError) != FALSE;
}

void CBFile::Commit() {
    if (IsOpen() && IsWritable()) {
        WriteHeader();
        Flush();
    }
}

bool CBFile::IsOpen() const {
    return CFile::IsOpen();
}

BOOL CBFile::IsWritable() const {
    if (!CFile::IsOpen())
        return TRUE;
    return (m_nBOpenFlags & modeMask) == modeReadWrite ? TRUE : FALSE;
}

BOOL CBFile::Exists() const {
    if (m_strPathName.empty())
        return FALSE;
    CFileStatus status;
    return CFile::GetStatus(m_strPathName, status) && status.m_bExists && !status.m_bDirectory;
}

void CBFile::Close() {
    // On a closed object nothing happens, not even ReleaseContents, so a second call is harmless.
    if (!CFile::IsOpen())
        return;
    try {
        // The header needs the open handle, so it is written before closing; contents are released
        // last because WriteHeader may still need them.
        if (IsWritable())
            WriteHeader();
        CloseHandle();
    } catch (...) {
        AbortHandle();
        ReleaseContents();
        throw;
    }
    ReleaseContents();
}

void CBFile::Abort() {
    AbortHandle();
    OnAbort();
}

void CBFile::CloseHandle() {
    if (CFile::IsOpen())
        CFile::Close();
}

void CBFile::AbortHandle() {
    if (CFile::IsOpen())
        CFile::Abort();
}

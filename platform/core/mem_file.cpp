/*
 * Gives byte-stream access to one vector through a position kept apart from it. Read and Write
 * copy at the position and advance it, while Seek moves it without touching the bytes, even beyond
 * the end. Write and SetLength lengthen the vector through Grow, which applies the grow-size rule
 * before anything changes, so a refused write leaves bytes and position as they were.
 */
#include "platform/core/mem_file.h"

#include <cstring>
#include <limits>

CMemFile::CMemFile(UINT nGrowBytes) : m_nGrowBytes(nGrowBytes) {}

CMemFile::CMemFile(std::vector<BYTE> bytes, UINT nGrowBytes)
    : m_data(std::move(bytes)), m_nGrowBytes(nGrowBytes) {}

CMemFile::CMemFile(std::span<const BYTE> bytes, UINT nGrowBytes)
    : m_data(bytes.begin(), bytes.end()), m_nGrowBytes(nGrowBytes) {}

CMemFile::~CMemFile() = default;

void CMemFile::Attach(std::vector<BYTE> bytes, UINT nGrowBytes) {
    m_data = std::move(bytes);
    m_nGrowBytes = nGrowBytes;
    m_nPosition = 0;
}

std::vector<BYTE> CMemFile::Detach() {
    std::vector<BYTE> out = std::move(m_data);
    m_data.clear();
    m_nPosition = 0;
    return out;
}

bool CMemFile::Open(const CString&, UINT, CFileException*) {
    throw CNotSupportedException();
}

bool CMemFile::IsOpen() const {
    return true;
}

UINT CMemFile::Read(void* lpBuf, UINT nCount) {
    // A position at or past the end reads 0 bytes without an error, and the test keeps the
    // unsigned subtraction below from wrapping. With 10 bytes and position 8, a request for 5
    // returns 2.
    if (m_nPosition >= m_data.size()) return 0;
    const std::size_t n = std::min<std::size_t>(nCount, m_data.size() - m_nPosition);
    if (n > 0) std::memcpy(lpBuf, m_data.data() + m_nPosition, n);
    m_nPosition += n;
    return static_cast<UINT>(n);
}

void CMemFile::Grow(ULONGLONG nNewLen) {
    if (nNewLen <= m_data.size()) return;
    // A fixed file is refused here even when the vector has spare capacity.
    if (m_nGrowBytes == 0 || nNewLen > m_data.max_size()) throw CMemoryException();
    if (nNewLen > m_data.capacity()) {
        // Capacity in whole grow steps, at least doubling so that many small
        // writes cost linear time.
        ULONGLONG cap = (nNewLen + m_nGrowBytes - 1) / m_nGrowBytes * m_nGrowBytes;
        // With a grow size of 1024 and a capacity of 4096, a length of 4100 rounds up to 5120, and
        // doubling raises that to 8192.
        cap = std::max<ULONGLONG>(cap, std::min<ULONGLONG>(m_data.capacity() * 2, m_data.max_size()));
        m_data.reserve(static_cast<std::size_t>(cap));
    }
    m_data.resize(static_cast<std::size_t>(nNewLen));
}

void CMemFile::Write(const void* lpBuf, UINT nCount) {
    // Returning before Grow means an empty write past the end neither lengthens the file nor
    // throws.
    if (nCount == 0) return;
    const ULONGLONG nEnd = m_nPosition + nCount;
    Grow(nEnd);
    std::memcpy(m_data.data() + m_nPosition, lpBuf, nCount);
    m_nPosition = nEnd;
}

ULONGLONG CMemFile::Seek(LONGLONG lOff, UINT nFrom) {
    LONGLONG base;
    switch (nFrom) {
    case begin:
        base = 0;
        break;
    case current:
        base = static_cast<LONGLONG>(m_nPosition);
        break;
    case end:
        base = static_cast<LONGLONG>(m_data.size());
        break;
    default:
        CFileException::Throw(CFileException::badSeek, m_strFileName);
    }
    // base is not negative, so adding a negative offset cannot overflow; for a positive one the
    // limit is tested by subtraction, because the sum itself could overflow.
    if ((lOff < 0 && base + lOff < 0) ||
        (lOff > 0 && base > std::numeric_limits<LONGLONG>::max() - lOff)) {
        CFileException::Throw(CFileException::badSeek, m_strFileName);
    }
    m_nPosition = static_cast<ULONGLONG>(base + lOff);
    return m_nPosition;
}

ULONGLONG CMemFile::GetPosition() const {
    return m_nPosition;
}

ULONGLONG CMemFile::GetLength() const {
    return m_data.size();
}

void CMemFile::SetLength(ULONGLONG nNewLen) {
    if (nNewLen > m_data.size()) {
        Grow(nNewLen);
    } else {
        m_data.resize(static_cast<std::size_t>(nNewLen));
    }
}

void CMemFile::Flush() {}

void CMemFile::Sync() {}

void CMemFile::Close() {
    m_data.clear();
    m_data.shrink_to_fit();
    m_nPosition = 0;
}

void CMemFile::Abort() {
    Close();
}

void CMemFile::LockRange(ULONGLONG, ULONGLONG) {
    throw CNotSupportedException();
}

void CMemFile::UnlockRange(ULONGLONG, ULONGLONG) {
    throw CNotSupportedException();
}

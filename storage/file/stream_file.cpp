/*
 * Implements the CFile calls over memory blocks, with one stream position shared by Seek, Read and
 * Write. Write and SetLength go through Cover to obtain blocks before touching bytes, and both
 * then move the length. Seek may place the position past the length; the next Write turns that gap
 * into zeros through SetLength. Close and Abort both end in FreeAll, after which the object can be
 * written to again.
 */
#include "storage/file/stream_file.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace {
// 4294967295, the largest value the 32-bit position and length can hold.
constexpr std::uint64_t kMaxStreamLength = std::numeric_limits<std::uint32_t>::max();
}

// Zero is replaced because the block size is used as a divisor.
CStreamFile::CStreamFile(UINT nBlockSize) : m_nBlockSize(nBlockSize == 0 ? 1024 : nBlockSize) {}

CStreamFile::~CStreamFile() = default;

bool CStreamFile::Open(const CString& path, UINT, CFileException* pError) {
    if (pError) {
        pError->m_cause = CFileException::generic;
        pError->m_lOsError = -1;
        pError->m_strFileName = path;
    }
    return false;
}

ULONGLONG CStreamFile::Seek(LONGLONG lOff, UINT nFrom) {
    std::int64_t base;
    switch (nFrom) {
    case begin:
        base = 0;
        break;
    case current:
        base = m_nStreamPos;
        break;
    case end:
        base = m_nLength;
        break;
    default:
        CFileException::Throw(CFileException::badSeek, m_strFileName);
    }
    // lOff is bounded before adding so the sum cannot overflow.
    if (lOff > static_cast<LONGLONG>(kMaxStreamLength) || lOff < -static_cast<LONGLONG>(kMaxStreamLength))
        CFileException::Throw(CFileException::badSeek, m_strFileName);
    const std::int64_t target = base + lOff;
    // A target past the length is accepted and changes no length; Read returns 0 there until
    // something is written.
    if (target < 0 || static_cast<std::uint64_t>(target) > kMaxStreamLength)
        CFileException::Throw(CFileException::badSeek, m_strFileName);
    m_nStreamPos = static_cast<std::uint32_t>(target);
    return m_nStreamPos;
}

ULONGLONG CStreamFile::GetPosition() const {
    return m_nStreamPos;
}

ULONGLONG CStreamFile::GetLength() const {
    return m_nLength;
}

void CStreamFile::Cover(std::uint64_t nBytes) {
    if (m_nBlockSize == 0)
        m_nBlockSize = 1024;  // reused after Close
    // Rounds up in 64 bits: 2500 bytes in 1024-byte blocks give 3523 / 1024 = 3 blocks.
    const std::uint64_t need = (nBytes + m_nBlockSize - 1) / m_nBlockSize;
    while (m_blocks.size() < need) {
        m_blocks.push_back(std::make_unique<BYTE[]>(m_nBlockSize));
    }
}

void CStreamFile::SetLength(ULONGLONG nNewLen) {
    if (nNewLen > kMaxStreamLength)
        CFileException::Throw(CFileException::diskFull, m_strFileName);
    // Must come before the zeroing below, which writes straight into the blocks.
    Cover(nNewLen);
    // Bytes between the old and the new length read as zeros even when a
    // reused block held older data.
    if (nNewLen > m_nLength) {
        std::uint64_t pos = m_nLength;
        while (pos < nNewLen) {
            const std::size_t b = static_cast<std::size_t>(pos / m_nBlockSize);
            const std::size_t off = static_cast<std::size_t>(pos % m_nBlockSize);
            const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(m_nBlockSize - off, nNewLen - pos));
            std::memset(m_blocks[b].get() + off, 0, n);
            pos += n;
        }
    }
    m_nLength = static_cast<std::uint32_t>(nNewLen);
    // Shortening pulls the position back to the new end.
    if (m_nStreamPos > m_nLength)
        m_nStreamPos = m_nLength;
}

UINT CStreamFile::Read(void* lpBuf, UINT nCount) {
    // Besides end of data, this keeps the subtraction below from wrapping and returns before the
    // divisions when FreeAll has set the block size to 0.
    if (m_nStreamPos >= m_nLength)
        return 0;
    const UINT total = std::min<UINT>(nCount, m_nLength - m_nStreamPos);
    BYTE* out = static_cast<BYTE*>(lpBuf);
    UINT done = 0;
    while (done < total) {
        const std::size_t b = m_nStreamPos / m_nBlockSize;
        const UINT off = m_nStreamPos % m_nBlockSize;
        const UINT n = std::min<UINT>(m_nBlockSize - off, total - done);
        std::memcpy(out + done, m_blocks[b].get() + off, n);
        done += n;
        m_nStreamPos += n;
    }
    return total;
}

void CStreamFile::Write(const void* lpBuf, UINT nCount) {
    if (nCount == 0)
        return;
    // Summed in 64 bits, so an end past the limit is seen instead of wrapping.
    const std::uint64_t endPos = std::uint64_t(m_nStreamPos) + nCount;
    if (endPos > kMaxStreamLength)
        CFileException::Throw(CFileException::diskFull, m_strFileName);
    // A write that starts past the length leaves a gap that reads as zeros.
    if (m_nStreamPos > m_nLength)
        SetLength(m_nStreamPos);
    Cover(endPos);
    const BYTE* in = static_cast<const BYTE*>(lpBuf);
    UINT done = 0;
    while (done < nCount) {
        const std::size_t b = m_nStreamPos / m_nBlockSize;
        const UINT off = m_nStreamPos % m_nBlockSize;
        // Each pass stops at a block edge: at position 1000 with 1024-byte blocks, 100 bytes are
        // copied as 24, then 76.
        const UINT n = std::min<UINT>(m_nBlockSize - off, nCount - done);
        std::memcpy(m_blocks[b].get() + off, in + done, n);
        done += n;
        m_nStreamPos += n;
    }
    // Overwriting inside the existing data leaves the length alone.
    if (m_nStreamPos > m_nLength)
        m_nLength = m_nStreamPos;
}

void CStreamFile::Flush() {}

void CStreamFile::Sync() {}

// Position and length are cleared along with the blocks, so no later Read indexes a freed block.
void CStreamFile::FreeAll() {
    m_blocks.clear();
    m_nStreamPos = 0;
    m_nLength = 0;
    m_nBlockSize = 0;
}

void CStreamFile::Close() {
    FreeAll();
}

void CStreamFile::Abort() {
    FreeAll();
}

void CStreamFile::LockRange(ULONGLONG, ULONGLONG) {
    throw CNotSupportedException();
}

void CStreamFile::UnlockRange(ULONGLONG, ULONGLONG) {
    throw CNotSupportedException();
}

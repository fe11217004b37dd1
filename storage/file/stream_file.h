#pragma once
// CStreamFile: a CFile held entirely in memory as a list of equal-sized
// blocks. The object stores archive an object into one, cut it into chunks,
// and rebuild an object from the chunks through one.
//
// Block b holds bytes b * blockSize .. (b + 1) * blockSize - 1. Invariant:
// the blocks always cover at least the logical length; blocks are added as
// needed and freed only by Close, Abort and the destructor, so SetLength to a
// smaller value keeps them and a later Write reuses them. Position and length
// are 32-bit: a seek or write past 4 GB is refused.

#include <memory>
#include <vector>

#include "platform/core/file.h"

class CStreamFile : public CFile {
public:
    explicit CStreamFile(UINT nBlockSize = 1024);
    ~CStreamFile() override;

    UINT GetBlockSize() const { return m_nBlockSize; }
    std::size_t GetBlockCount() const { return m_blocks.size(); }

    // Not a disk file: opening is refused (returns false, cause generic).
    bool Open(const CString& path, UINT nOpenFlags, CFileException* pError = nullptr) override;
    // A position before 0, past 4 GB, or an unknown origin throws badSeek.
    ULONGLONG Seek(LONGLONG lOff, UINT nFrom) override;
    ULONGLONG GetPosition() const override;
    ULONGLONG GetLength() const override;
    void SetLength(ULONGLONG nNewLen) override;
    UINT Read(void* lpBuf, UINT nCount) override;
    void Write(const void* lpBuf, UINT nCount) override;
    void Flush() override;
    void Sync() override;
    // Free every block; position, length and block size become 0.
    void Close() override;
    void Abort() override;
    // Not supported: throw CNotSupportedException.
    void LockRange(ULONGLONG dwPos, ULONGLONG dwCount) override;
    void UnlockRange(ULONGLONG dwPos, ULONGLONG dwCount) override;

private:
    void Cover(std::uint64_t nBytes);
    void FreeAll();

    UINT m_nBlockSize;
    std::uint32_t m_nStreamPos = 0;
    std::uint32_t m_nLength = 0;
    std::vector<std::unique_ptr<BYTE[]>> m_blocks;
};

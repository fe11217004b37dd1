#pragma once
// CMemFile: a CFile whose bytes are a std::vector in memory. Archives write
// objects into one and read them back from one (settings images, clipboard
// data, object-store chunks).
//
// The file grows as it is written, its capacity in steps of the grow size
// (default 1024 bytes). A grow size of 0 makes the file fixed: writing past
// the attached bytes throws CMemoryException, as the framework's does. Seek
// past the end is allowed; a write there fills the gap with zeros.

#include <span>
#include <vector>

#include "platform/core/file.h"

class CMemFile : public CFile {
public:
    explicit CMemFile(UINT nGrowBytes = 1024);
    // A file holding bytes (position 0).
    explicit CMemFile(std::vector<BYTE> bytes, UINT nGrowBytes = 1024);
    CMemFile(std::span<const BYTE> bytes, UINT nGrowBytes = 1024);
    ~CMemFile() override;

    // Replaces the contents by bytes (position 0).
    void Attach(std::vector<BYTE> bytes, UINT nGrowBytes = 0);
    // Takes the contents out; the file is left empty.
    std::vector<BYTE> Detach();
    // The contents, exactly GetLength() bytes.
    const std::vector<BYTE>& GetBytes() const { return m_data; }

    // Not supported (throws CNotSupportedException); a memory file is always
    // open.
    bool Open(const CString& path, UINT nOpenFlags, CFileException* pError = nullptr) override;
    bool IsOpen() const override;
    UINT Read(void* lpBuf, UINT nCount) override;
    void Write(const void* lpBuf, UINT nCount) override;
    ULONGLONG Seek(LONGLONG lOff, UINT nFrom) override;
    ULONGLONG GetPosition() const override;
    ULONGLONG GetLength() const override;
    void SetLength(ULONGLONG nNewLen) override;
    void Flush() override;
    void Sync() override;
    // Close and Abort empty the file.
    void Close() override;
    void Abort() override;
    // Not supported: throw CNotSupportedException.
    void LockRange(ULONGLONG dwPos, ULONGLONG dwCount) override;
    void UnlockRange(ULONGLONG dwPos, ULONGLONG dwCount) override;

private:
    void Grow(ULONGLONG nNewLen);

    std::vector<BYTE> m_data;
    UINT m_nGrowBytes;
};

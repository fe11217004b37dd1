#pragma once
// CByteReader: bytes of a file by position through a 1024-byte read-ahead
// window, for parsers that look at a file byte by byte. Reading moves the
// file's position: a parser that hands the file on seeks it explicitly.

#include <array>

#include "platform/core/file.h"

class CByteReader {
public:
    // The reader uses file, which must outlive it, and does not own it.
    explicit CByteReader(CFile& file) : m_pFile(&file) {}

    // The byte at file position pos. Outside the window, the file is read
    // from pos (up to 1024 bytes) and that becomes the window. Past the end
    // of the file: CFileException endOfFile with the file's path.
    BYTE GetAt(ULONGLONG pos);

    static constexpr UINT kBufferSize = 1024;

private:
    CFile* m_pFile;
    std::array<BYTE, kBufferSize> m_buffer{};
    ULONGLONG m_start = 0;  // file position of m_buffer[0]
    UINT m_count = 0;       // valid bytes in m_buffer (0: empty)
};

/*
 * Checks a reader that serves single bytes by offset from a window it reads ahead of a file. A
 * file subclass counts the reads that reach it, so the tests can tell a byte served from the
 * window from one that cost a new read. The rest covers offsets at or past the end, which throw
 * and leave the reader usable.
 */
#include "base/byte_reader.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/core/file.h"
#include "platform/core/file_system.h"
#include "platform/core/mem_file.h"
#include "platform/core/mem_file_system.h"

namespace {

// The i / 256 term keeps the pattern from repeating every 256 bytes: byte 0 is 0 and byte 256 is
// 1. Without it, bytes 1024 apart would be equal and a reader stuck on an old window would still
// pass.
std::vector<BYTE> Pattern(std::size_t n) {
    std::vector<BYTE> bytes(n);
    for (std::size_t i = 0; i < n; ++i)
        bytes[i] = static_cast<BYTE>((i * 7 + i / 256) & 0xFF);
    return bytes;
}

// Counts the reads that reach the file, to see the read-ahead window work.
class CountingMemFile : public CMemFile {
public:
    using CMemFile::CMemFile;
    UINT Read(void* lpBuf, UINT nCount) override {
        ++reads;
        return CMemFile::Read(lpBuf, nCount);
    }
    int reads = 0;
};

TEST(CByteReader, ReadsEveryByteAcrossBufferBoundaries) {
    const std::vector<BYTE> bytes = Pattern(2500);
    CountingMemFile file(bytes);
    CByteReader reader(file);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        ASSERT_EQ(reader.GetAt(i), bytes[i]) << i;
    EXPECT_EQ(file.reads, 3);  // windows at 0, 1024 and 2048
    // Inside the current window (2048..2499): no further read.
    EXPECT_EQ(reader.GetAt(2100), bytes[2100]);
    EXPECT_EQ(file.reads, 3);
}

TEST(CByteReader, MovesTheWindowToThePositionAsked) {
    const std::vector<BYTE> bytes = Pattern(3000);
    CountingMemFile file(bytes);
    CByteReader reader(file);
    EXPECT_EQ(reader.GetAt(1500), bytes[1500]);  // window 1500..2523
    EXPECT_EQ(reader.GetAt(2523), bytes[2523]);
    EXPECT_EQ(file.reads, 1);
    // The window now starts at 1499 and holds 1024 bytes, up to 2522, so 2524 below needs a read
    // of its own as well.
    EXPECT_EQ(reader.GetAt(1499), bytes[1499]);  // before the window: new read
    EXPECT_EQ(reader.GetAt(2524), bytes[2524]);  // one past the window
    EXPECT_EQ(file.reads, 3);
    EXPECT_EQ(reader.GetAt(0), bytes[0]);
}

TEST(CByteReader, PastTheEndThrowsEndOfFileWithThePath) {
    CMemFileSystem fs;
    CFileSystemScope scope(fs);
    fs.TEST_SetBytes("/short.txt", Pattern(10));
    CFile file("/short.txt", CFile::modeRead);
    CByteReader reader(file);
    EXPECT_EQ(reader.GetAt(9), Pattern(10)[9]);
    try {
        reader.GetAt(10);
        FAIL() << "no exception";
    } catch (const CFileException& e) {
        EXPECT_EQ(e.m_cause, CFileException::endOfFile);
        EXPECT_EQ(e.m_strFileName, "/short.txt");
    }
    EXPECT_THROW(reader.GetAt(1u << 20), CFileException);
    // The reader still works after the failure.
    EXPECT_EQ(reader.GetAt(0), Pattern(10)[0]);
}

TEST(CByteReader, EmptyFileHasNoBytes) {
    CMemFile file;
    CByteReader reader(file);
    EXPECT_THROW(reader.GetAt(0), CFileException);
}

}  // namespace

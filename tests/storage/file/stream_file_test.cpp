// CStreamFile: an in-memory file of equal blocks.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/core/archive.h"
#include "storage/file/stream_file.h"

namespace {

// Reads exactly GetLength() bytes from the start, so a short read shows up as a count mismatch. It
// leaves the position at the end of the file, so a test that goes on to read elsewhere must seek
// first.
std::string ReadAll(CStreamFile& f) {
    f.Seek(0, CFile::begin);
    std::string s(static_cast<std::size_t>(f.GetLength()), '\0');
    EXPECT_EQ(f.Read(s.data(), static_cast<UINT>(s.size())), s.size());
    return s;
}

TEST(StreamFile, WritesAndReadsAcrossBlocks) {
    CStreamFile f(4);
    const std::string text = "abcdefghijklmnopq";  // 17 bytes: 5 blocks
    f.Write(text.data(), static_cast<UINT>(text.size()));
    EXPECT_EQ(f.GetLength(), 17u);
    EXPECT_EQ(f.GetPosition(), 17u);
    EXPECT_EQ(f.GetBlockCount(), 5u);
    EXPECT_EQ(ReadAll(f), text);
    f.Seek(3, CFile::begin);
    char buf[6] = {};
    // With blocks of 4, bytes 3 to 8 take one byte from the first block, four from the second and
    // one from the third, so this single read crosses two block borders.
    EXPECT_EQ(f.Read(buf, 6), 6u);
    EXPECT_EQ(std::string(buf, 6), "defghi");
}

TEST(StreamFile, SeekTable) {
    struct Case {
        LONGLONG off;
        UINT from;
        long long want;  // -1: badSeek
    };
    const Case cases[] = {
        {5, CFile::begin, 5},  {-2, CFile::current, 8}, {3, CFile::current, 13}, {0, CFile::end, 10},
        {-10, CFile::end, 0},  {20, CFile::end, 30},    {-11, CFile::end, -1},   {-1, CFile::begin, -1},
        {0, 7, -1},            {0x100000000LL, CFile::begin, -1},
    };
    CStreamFile f(8);
    f.Write("0123456789", 10);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.off);
        // The file is 10 bytes long and earlier cases move the position, so relative cases restart
        // from 10: -2 then gives 8, and 3 gives 13, which is past the end but still accepted.
        if (c.from == CFile::current)
            f.Seek(10, CFile::begin);
        if (c.want < 0) {
            try {
                f.Seek(c.off, c.from);
                FAIL() << "seek accepted";
            } catch (const CFileException& e) {
                EXPECT_EQ(e.m_cause, CFileException::badSeek);
            }
        } else {
            EXPECT_EQ(f.Seek(c.off, c.from), static_cast<ULONGLONG>(c.want));
        }
    }
}

TEST(StreamFile, BeyondTheEnd) {
    CStreamFile f(4);
    f.Write("abc", 3);
    f.Seek(10, CFile::begin);
    char buf[4];
    EXPECT_EQ(f.Read(buf, 4), 0u);  // past the length: nothing
    // The read returned nothing and left the position at 10, so this byte lands at offset 10 and
    // makes the length 11. Offsets 3 to 9 were never written and must read as zeros.
    f.Write("Z", 1);                // extends to the end of the written byte
    EXPECT_EQ(f.GetLength(), 11u);
    EXPECT_EQ(ReadAll(f), std::string("abc\0\0\0\0\0\0\0Z", 11));
}

TEST(StreamFile, ShorterLengthKeepsBlocksForReuse) {
    CStreamFile f(4);
    f.Write("abcdefghij", 10);
    f.Seek(9, CFile::begin);
    f.SetLength(5);
    EXPECT_EQ(f.GetLength(), 5u);
    EXPECT_EQ(f.GetPosition(), 5u);  // pulled back
    EXPECT_EQ(f.GetBlockCount(), 3u);
    // Bytes 5 to 7 held "fgh" before the cut, so growing back to 8 must not bring them into view
    // again.
    f.SetLength(8);  // the reused bytes read as zeros
    EXPECT_EQ(ReadAll(f), std::string("abcde\0\0\0", 8));
    f.Seek(0, CFile::end);
    f.Write("XY", 2);
    // Ten bytes fit in the three blocks kept since the first write, so the count stays the same.
    EXPECT_EQ(f.GetBlockCount(), 3u);
    EXPECT_EQ(ReadAll(f), std::string("abcde\0\0\0XY", 10));
}

TEST(StreamFile, CloseFreesAndLocksAreNotSupported) {
    CStreamFile f(1024);
    f.Write("data", 4);
    EXPECT_THROW(f.LockRange(0, 1), CNotSupportedException);
    EXPECT_THROW(f.UnlockRange(0, 1), CNotSupportedException);
    f.Close();
    EXPECT_EQ(f.GetLength(), 0u);
    EXPECT_EQ(f.GetBlockCount(), 0u);
    EXPECT_EQ(f.GetBlockSize(), 0u);
}

TEST(StreamFile, CarriesAnArchive) {
    CStreamFile f(16);
    {
        CArchive ar(&f, CArchive::store);
        ar << CString(300, 'q') << std::int32_t(-7) << WORD(65000);
        // Closing flushes what the archive still buffers into f; the seek and load below depend on
        // all of it being there.
        ar.Close();
    }
    f.Seek(0, CFile::begin);
    CArchive ar(&f, CArchive::load);
    CString s;
    std::int32_t i = 0;
    WORD w = 0;
    // Values come back in the order they were stored. The string alone spans many 16-byte blocks,
    // and 65000 would turn negative if it passed through a signed 16-bit value.
    ar >> s >> i >> w;
    EXPECT_EQ(s, CString(300, 'q'));
    EXPECT_EQ(i, -7);
    EXPECT_EQ(w, 65000);
}

}  // namespace

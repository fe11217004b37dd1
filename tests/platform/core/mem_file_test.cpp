/*
 * Checks that CMemFile behaves like a file held in a byte vector: reads stop at the end, writes
 * past the end leave zeros, and a refused seek changes nothing. Attached bytes have a fixed size
 * while bytes given to the constructor may grow, and both paths are tested. A long random run then
 * applies the same operations to the file and to a plain vector with a position, comparing length
 * and position after each step and the full contents at the end.
 */
#include "platform/core/mem_file.h"

#include <gtest/gtest.h>

#include <random>

namespace {

using Bytes = std::vector<BYTE>;

TEST(MemFile, WriteSeekReadAndGapsOfZeros) {
    CMemFile f(16);
    f.Write("abcdef", 6);
    EXPECT_EQ(f.GetLength(), 6u);
    EXPECT_EQ(f.GetPosition(), 6u);
    EXPECT_EQ(f.Seek(-4, CFile::current), 2u);
    char buf[8] = {};
    EXPECT_EQ(f.Read(buf, 8), 4u);
    EXPECT_STREQ(buf, "cdef");
    EXPECT_EQ(f.Read(buf, 8), 0u);

    // Past the end: reads give nothing, a write fills the gap with zeros.
    EXPECT_EQ(f.Seek(4, CFile::end), 10u);
    EXPECT_EQ(f.Read(buf, 1), 0u);
    f.Write("Z", 1);
    // The six bytes end at offset 5 and the write went to offset 10, so offsets 6 to 9 are the
    // gap.
    EXPECT_EQ(f.GetBytes(), (Bytes{'a', 'b', 'c', 'd', 'e', 'f', 0, 0, 0, 0, 'Z'}));

    try {
        f.Seek(-1, CFile::begin);
        FAIL();
    } catch (const CFileException& e) {
        EXPECT_EQ(e.m_cause, CFileException::badSeek);
    }
    // 7 is not a seek origin, so even an offset of 0 is refused.
    EXPECT_THROW(f.Seek(0, 7), CFileException);
    EXPECT_EQ(f.GetPosition(), 11u) << "a refused seek leaves the position";
}

TEST(MemFile, SetLengthCutsAndExtends) {
    CMemFile f;
    f.Write("abcdef", 6);
    f.SetLength(3);
    EXPECT_EQ(f.GetBytes(), (Bytes{'a', 'b', 'c'}));
    // Growing again must give zeros, not the "de" that was cut off a moment ago.
    f.SetLength(5);
    EXPECT_EQ(f.GetBytes(), (Bytes{'a', 'b', 'c', 0, 0}));
}

TEST(MemFile, AttachDetachAndFixedSize) {
    CMemFile f;
    f.Attach(Bytes{1, 2, 3});  // grow bytes 0: fixed
    BYTE b = 0;
    EXPECT_EQ(f.Read(&b, 1), 1u);
    EXPECT_EQ(b, 1);
    f.Write("\x09", 1);  // inside the attached bytes: fine
    EXPECT_EQ(f.GetBytes(), (Bytes{1, 9, 3}));
    f.SeekToEnd();
    // The position is 3, the end of the fixed bytes, so even one more byte would need growth.
    EXPECT_THROW(f.Write("x", 1), CMemoryException);
    // Detach hands over the bytes and leaves an empty file at position 0.
    EXPECT_EQ(f.Detach(), (Bytes{1, 9, 3}));
    EXPECT_EQ(f.GetLength(), 0u);
    EXPECT_EQ(f.GetPosition(), 0u);

    CMemFile g(Bytes{4, 5});
    g.SeekToEnd();
    g.Write("\x06", 1);  // constructed from bytes: grows
    EXPECT_EQ(g.GetBytes(), (Bytes{4, 5, 6}));
    EXPECT_THROW(g.LockRange(0, 1), CNotSupportedException);
    EXPECT_THROW(g.Open("x", CFile::modeRead), CNotSupportedException);
    g.Close();
    EXPECT_EQ(g.GetLength(), 0u);
}

TEST(MemFile, RandomOperationsMatchAVectorModel) {
    // The fixed seed gives the same sequence in each run, so a failure can be repeated.
    std::mt19937 rng(42);
    CMemFile f(7);
    Bytes model;
    std::size_t pos = 0;
    for (int step = 0; step < 2000; ++step) {
        switch (rng() % 4) {
        case 0: {  // write
            Bytes data(rng() % 20);
            for (auto& d : data) d = static_cast<BYTE>(rng());
            f.Write(data.data(), static_cast<UINT>(data.size()));
            // An empty write must not extend the file, even when the position lies past its end,
            // so the model skips the resize too.
            if (!data.empty()) {
                if (model.size() < pos + data.size()) model.resize(pos + data.size());
                std::copy(data.begin(), data.end(), model.begin() + static_cast<std::ptrdiff_t>(pos));
                pos += data.size();
            }
            break;
        }
        case 1: {  // read
            Bytes got(rng() % 20);
            const UINT n = f.Read(got.data(), static_cast<UINT>(got.size()));
            // The position may lie past the end; testing that first keeps the unsigned subtraction
            // from wrapping round.
            const std::size_t expect = pos >= model.size() ? 0 : std::min(got.size(), model.size() - pos);
            ASSERT_EQ(n, expect);
            ASSERT_TRUE(std::equal(got.begin(), got.begin() + n, model.begin() + static_cast<std::ptrdiff_t>(pos)));
            pos += n;
            break;
        }
        case 2:  // seek
            // Reaches up to 9 bytes past the end, so later writes also have to fill gaps.
            pos = rng() % (model.size() + 10);
            f.Seek(static_cast<LONGLONG>(pos), CFile::begin);
            break;
        case 3:  // set length
            if (rng() % 4 == 0) {
                const std::size_t len = rng() % (model.size() + 10);
                f.SetLength(len);
                // The position is left alone, even if the cut puts it past the new end.
                model.resize(len);
            }
            break;
        }
        ASSERT_EQ(f.GetLength(), model.size());
        ASSERT_EQ(f.GetPosition(), pos);
    }
    EXPECT_EQ(f.GetBytes(), model);
}

}  // namespace

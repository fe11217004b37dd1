/*
 * Checks the helpers for temporary files, free disk space and storing an object in a file. The
 * temporary file test works on the real disk, the free space tests on a memory file system with a
 * set capacity and then on the real one, and the serialization tests on memory files whose exact
 * bytes and position are compared.
 */
#include "base/file_utils.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include "base/path_parts.h"
#include "platform/core/archive.h"
#include "platform/core/file.h"
#include "platform/core/file_system.h"
#include "platform/core/mem_file.h"
#include "platform/core/mem_file_system.h"
#include "platform/core/object.h"
#include "platform/core/temp_file.h"

namespace {

TEST(MakeTempFileName, MakesANewPrivateFileWithThePrefix) {
    const CString a = MakeTempFileName();
    const CString b = MakeTempFileName();
    EXPECT_NE(a, b);
    for (const CString& path : {a, b}) {
        EXPECT_EQ(CPathParts(path).m_name.substr(0, 2), "bx") << path;
        EXPECT_EQ(CPathParts(path).GetFolder(), CPathParts(GetTempFolder() + "/x").GetFolder());
        struct stat st {};
        ASSERT_EQ(::stat(path.c_str(), &st), 0) << path;
        EXPECT_TRUE(S_ISREG(st.st_mode));
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        EXPECT_EQ(st.st_size, 0);
        // The function has already created the file, so each name taken must also be removed.
        CFile::Remove(path);
    }
}

TEST(GetDiskFreeBytes, CountsBeyondThirtyTwoBits) {
    CMemFileSystem fs;
    CFileSystemScope scope(fs);
    // 6 TiB is far above what 32 bits can count, so a result cut to 32 bits anywhere on the way
    // would show.
    const std::uint64_t sixTerabytes = 6ull << 40;
    fs.TEST_SetCapacity(sixTerabytes);
    fs.TEST_SetBytes("/refs.bdt", std::vector<BYTE>(100));
    EXPECT_EQ(GetDiskFreeBytes("/refs.bdt"), sixTerabytes - 100);
    // A file about to be made: the space of its folder.
    EXPECT_EQ(GetDiskFreeBytes("/new.bdt"), sixTerabytes - 100);
}

TEST(GetDiskFreeBytes, RealFolderAndUnknownPath) {
    const std::uint64_t free = GetDiskFreeBytes(GetTempFolder());
    EXPECT_GT(free, 0u);
    EXPECT_NE(free, kDiskFreeUnknown);
    EXPECT_EQ(GetDiskFreeBytes("/no/such/folder/at/all/x.bdt"), kDiskFreeUnknown);
}

// A small serializable object for SerializeObject.
class CPairThing : public CObject {
    DECLARE_SERIAL(CPairThing)
public:
    // Loading must read the fields in the order storing wrote them, as the archive holds no field
    // names.
    void Serialize(CArchive& ar) override {
        if (ar.IsStoring())
            ar << m_number << m_text;
        else
            ar >> m_number >> m_text;
    }
    std::int32_t m_number = 0;
    CString m_text;
};
IMPLEMENT_SERIAL(CPairThing, CObject, 1)

TEST(SerializeObject, StoresAndLoadsFromTheStartAndRewinds) {
    CMemFile file;
    file.Write("junk", 4);  // the position is not at 0 before storing
    CPairThing out;
    out.m_number = 0x01020304;
    out.m_text = "abc";
    SerializeObject(out, file, CArchive::store);
    EXPECT_EQ(file.GetPosition(), 0u);
    // The number comes low byte first, then the text as a length byte and its letters. These 8
    // bytes start at offset 0, so "junk" is overwritten rather than kept in front.
    const std::vector<BYTE> expected = {0x04, 0x03, 0x02, 0x01, 0x03, 'a', 'b', 'c'};
    EXPECT_EQ(file.GetBytes(), expected);

    // Offset 5 is the first letter of the text; loading succeeds only because SerializeObject goes
    // back to the start itself.
    file.Seek(5, CFile::begin);
    CPairThing in;
    SerializeObject(in, file, CArchive::load);
    EXPECT_EQ(file.GetPosition(), 0u);
    EXPECT_EQ(in.m_number, out.m_number);
    EXPECT_EQ(in.m_text, out.m_text);
}

TEST(SerializeObject, ShortImageThrowsEndOfFile) {
    // Two bytes, where the number alone needs four.
    CMemFile file(std::vector<BYTE>{0x04, 0x03});
    CPairThing in;
    try {
        SerializeObject(in, file, CArchive::load);
        FAIL() << "no exception";
    } catch (const CArchiveException& e) {
        EXPECT_EQ(e.m_cause, CArchiveException::endOfFile);
    }
}

}  // namespace

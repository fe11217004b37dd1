// The paged file: header area bytes, header refusals, the free chain, the
// header size limit and the 2 GB limit.

#include <gtest/gtest.h>

#include <cstring>

#include "platform/core/file.h"
#include "platform/core/mem_file_system.h"
#include "storage/file/damage.h"
#include "storage/file/paged_file.h"
#include "tests/storage/tree_file.h"
#include "tests/support/temp_dir.h"

using namespace bxtest;
using pagedfile::kHeaderAreaSize;
using pagedfile::kPageSize;

namespace {

class PagedFileTest : public ::testing::Test {
protected:
    CMemFileSystem m_fs;
    CFileSystemScope m_scope{m_fs};

    std::vector<BYTE> Bytes(const CString& path) { return *m_fs.TEST_GetBytes(path); }
};

// A fresh file's header area, byte by byte.
TEST_F(PagedFileTest, FreshHeaderAreaMatchesLayout) {
    {
        TreeFile f;
        f.SetTitle("T");
        f.Create();
    }
    const std::vector<BYTE> bytes = Bytes("/tree.bdx");
    ASSERT_EQ(bytes.size(), 1024u);
    const BYTE expected[] = {
        0xB4, 0xF4, 0x5C, 0x00,  // magic 1
        0x0C, 0xC1, 0x9A, 0x00,  // magic 2
        0x00, 0x00, 0x00, 0x00,  // tags 0, 0
        0x03, 0x80,              // kind 0x8003
        0x00, 0x04,              // version 1024
        0x01, 'T',               // title
        0x00,                    // comments ""
        0x00, 0x00, 0x00, 0x00,  // free-page count
        0x00, 0x00, 0x00, 0x00,  // first free page
        // the file's data: one empty tree header (22 bytes of zeros)
    };
    for (std::size_t i = 0; i < sizeof expected; ++i)
        EXPECT_EQ(bytes[i], expected[i]) << "offset " << i;
    for (std::size_t i = sizeof expected; i < bytes.size(); ++i)
        ASSERT_EQ(bytes[i], 0) << "offset " << i;
}

// Refusals of a foreign or damaged header, each on a file otherwise sound.
TEST_F(PagedFileTest, HeaderRefusals) {
    struct Case {
        const char* name;
        std::size_t offset;  // byte to change (or the length to cut to)
        BYTE value;
        bool truncate;
        int cause;
        bool named;  // the exception names the file
    };
    const Case cases[] = {
        {"bad magic 1", 0, 0xB5, false, CArchiveException::badSchema, true},
        {"bad magic 2", 7, 0x01, false, CArchiveException::badSchema, true},
        {"tag 1 not 0", 8, 0xFF, false, CArchiveException::badSchema, true},
        {"tag 2 not 0", 10, 0x01, false, CArchiveException::badSchema, true},
        {"wrong kind", 12, 0x02, false, CArchiveException::badSchema, false},
        {"newer version", 15, 0x05, false, CArchiveException::badSchema, false},
        {"truncated header", 600, 0, true, CArchiveException::endOfFile, true},
        {"empty file", 0, 0, true, CArchiveException::endOfFile, true},
    };
    {
        TreeFile f;
        f.Create();
    }
    const std::vector<BYTE> good = Bytes("/tree.bdx");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<BYTE> bad = good;
        if (c.truncate)
            bad.resize(c.offset);
        else
            bad[c.offset] = c.value;
        m_fs.TEST_SetBytes("/tree.bdx", bad);
        TreeFile f;
        try {
            f.Open(CFile::modeReadWrite | CFile::shareExclusive);
            FAIL() << "opened";
        } catch (const CArchiveException& e) {
            EXPECT_EQ(e.m_cause, c.cause);
            EXPECT_EQ(e.m_strFileName.empty(), !c.named);
        }
        // The refused file is closed and nothing was written to it.
        EXPECT_FALSE(f.IsOpen());
        f.Close();
        EXPECT_EQ(Bytes("/tree.bdx"), bad);
    }
}

TEST_F(PagedFileTest, OlderVersionIsAdoptedOnLoad) {
    {
        BTPagedFile f(pagedfile::kKindDatabaseData, 1024);
        f.SetPathName("/old.bdt");
        f.Create();
    }
    BTPagedFile f(pagedfile::kKindDatabaseData, 1030);
    f.SetPathName("/old.bdt");
    ASSERT_TRUE(f.Open(CFile::modeRead | CFile::shareDenyWrite));
    EXPECT_EQ(f.GetVersion(), 1024);
}

TEST_F(PagedFileTest, FreedPagesComeBackLastFreedFirstAndZeroFilled) {
    TreeFile f;
    f.Create();
    ASSERT_TRUE(f.Open(CFile::modeReadWrite | CFile::shareExclusive));
    std::vector<LONG> pages;
    for (int i = 0; i < 4; ++i) {
        BTPageBuffer* b = f.AllocPage();
        std::memset(b->m_data, 0x11 * (i + 1), kPageSize);
        pages.push_back(b->m_page);
    }
    EXPECT_EQ(pages, (std::vector<LONG>{1024, 3072, 5120, 7168}));
    EXPECT_EQ(f.FreePage(pages[1]), 1);
    EXPECT_EQ(f.FreePage(pages[3]), 2);
    f.Commit();  // the chain survives a trip through the file
    EXPECT_EQ(f.GetFirstFreePage(), pages[3]);
    for (LONG want : {pages[3], pages[1], 9216}) {
        BTPageBuffer* b = f.AllocPage();
        EXPECT_EQ(b->m_page, want);
        for (int i = 0; i < kPageSize; ++i)
            ASSERT_EQ(b->m_data[i], 0);
        EXPECT_TRUE(b->m_bDirty);
    }
    EXPECT_EQ(f.GetFreePageCount(), 0);
    // Freeing a free page again would make a cycle: refused as damage.
    f.FreePage(pages[0]);
    EXPECT_THROW(f.FreePage(pages[0]), BTDamageException);
}

TEST_F(PagedFileTest, WriteHeaderLeavesNoCachedPages) {
    TreeFile f;
    f.Create();
    ASSERT_TRUE(f.Open(CFile::modeReadWrite | CFile::shareExclusive));
    BTPageBuffer* b = f.AllocPage();
    b->m_data[100] = 42;
    const LONG page = b->m_page;
    EXPECT_EQ(f.GetBufferCount(), 1);
    f.Commit();
    EXPECT_EQ(f.GetBufferCount(), 0);
    EXPECT_EQ(Bytes("/tree.bdx")[page + 100], 42);
    EXPECT_EQ(f.GetPage(page)->m_data[100], 42);
}

TEST_F(PagedFileTest, HeaderThatDoesNotFitIsRefusedBeforeWriting) {
    TreeFile f;
    f.Create();
    ASSERT_TRUE(f.Open(CFile::modeReadWrite | CFile::shareExclusive));
    BTPageBuffer* b = f.AllocPage();
    b->m_data[0] = 7;
    f.SetTitle(std::string(600, 'x'));
    f.SetComments(std::string(400, 'y'));
    const std::vector<BYTE> before = Bytes("/tree.bdx");
    try {
        f.Commit();
        FAIL() << "committed";
    } catch (const CFileException& e) {
        EXPECT_FALSE(e.m_strMessage.empty());
    }
    EXPECT_EQ(Bytes("/tree.bdx"), before);  // neither page nor header written
    f.SetComments("short");
    f.Commit();
    TreeFile g;
    f.Close();
    ASSERT_TRUE(g.Open(CFile::modeRead | CFile::shareDenyWrite));
    EXPECT_EQ(g.GetTitle(), std::string(600, 'x'));
    EXPECT_EQ(g.GetComments(), "short");
}

TEST_F(PagedFileTest, DamagedPageOffsetsAreRefused) {
    TreeFile f;
    f.Create();
    ASSERT_TRUE(f.Open(CFile::modeReadWrite | CFile::shareExclusive));
    f.AllocPage();
    for (LONG bad : {0, 1023, 1025, 3072, -2048, 0x7FFFF800}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(f.GetPage(bad, TRUE), BTDamageException);
    }
    EXPECT_EQ(f.GetBufferCount(), 1);
}

TEST_F(PagedFileTest, DamagedFreeChainIsRefused) {
    TreeFile f;
    f.Create();
    ASSERT_TRUE(f.Open(CFile::modeReadWrite | CFile::shareExclusive));
    BTPageBuffer* b = f.AllocPage();
    const LONG page = b->m_page;
    f.FreePage(page);
    f.Commit();
    // The free page is taken into use behind the chain's back.
    std::vector<BYTE> bytes = Bytes("/tree.bdx");
    bytes[page] = 2;
    f.Close();
    m_fs.TEST_SetBytes("/tree.bdx", bytes);
    TreeFile g;
    ASSERT_TRUE(g.Open(CFile::modeReadWrite | CFile::shareExclusive));
    EXPECT_THROW(g.AllocPage(), BTDamageException);
    EXPECT_EQ(g.GetFreePageCount(), 1);
}

TEST_F(PagedFileTest, RenameNeverReplaces) {
    TreeFile a("/a.bdx"), b("/b.bdx");
    a.SetTitle("A");
    b.SetTitle("B");
    a.Create();
    b.Create();
    const auto bytesA = Bytes("/a.bdx"), bytesB = Bytes("/b.bdx");
    EXPECT_THROW(a.Rename("/b.bdx"), CFileException);
    EXPECT_EQ(a.GetPathName(), "/a.bdx");
    EXPECT_EQ(Bytes("/a.bdx"), bytesA);
    EXPECT_EQ(Bytes("/b.bdx"), bytesB);
    a.Rename("/c.bdx");
    EXPECT_EQ(a.GetPathName(), "/c.bdx");
    EXPECT_EQ(Bytes("/c.bdx"), bytesA);
    EXPECT_EQ(m_fs.TEST_GetBytes("/a.bdx"), nullptr);
}

// The first-write hook: once per page before its first write since the
// last commit, and before the header area is overwritten (only when its
// bytes change: a commit that changes nothing in the header skips it).
class HookedFile : public TreeFile {
public:
    std::vector<LONG> firstWrites;

protected:
    void OnFirstPageWrite(LONG offset) override { firstWrites.push_back(offset); }
};

TEST_F(PagedFileTest, FirstWriteHookRunsOncePerPageAndCommit) {
    HookedFile f;
    f.Create();
    ASSERT_TRUE(f.Open(CFile::modeReadWrite | CFile::shareExclusive));
    f.firstWrites.clear();
    const LONG a = f.AllocPage()->m_page;
    const LONG b = f.AllocPage()->m_page;
    f.WritePage(f.GetPage(a));
    f.GetPage(a)->SetDirty();
    f.WritePage(f.GetPage(a));  // a second write of a: no second call
    f.Commit();                 // b; the header record did not change
    EXPECT_EQ(f.firstWrites, (std::vector<LONG>{a, b}));
    f.firstWrites.clear();
    f.GetPage(b)->SetDirty();
    f.FreePage(a);  // the free chain is in the header record
    f.Commit();     // a new commit period
    EXPECT_EQ(f.firstWrites, (std::vector<LONG>{a, b, 0}));
}

// New pages do not grow the file: a page reaches it when written, and a
// commit sets the length to the pages (also down, after ResetContents).
TEST_F(PagedFileTest, FileGrowsByWrittenPagesAndCommitSetsItsLength) {
    TreeFile f;
    f.Create();
    ASSERT_TRUE(f.Open(CFile::modeReadWrite | CFile::shareExclusive));
    const LONG a = f.AllocPage()->m_page;
    f.AllocPage();
    const LONG c = f.AllocPage()->m_page;
    EXPECT_EQ(f.GetLength(), 1024u);
    EXPECT_EQ(f.GetPageAreaEnd(), 1024 + 3 * 2048);
    f.WritePage(f.GetPage(c, FALSE));
    EXPECT_EQ(f.GetLength(), 1024u + 3 * 2048);
    f.FreePage(a);
    f.Commit();
    EXPECT_EQ(f.GetLength(), 1024u + 3 * 2048);
    EXPECT_EQ(f.GetCommittedLength(), 1024 + 3 * 2048);
    f.ResetContents();
    EXPECT_EQ(f.GetFreePageCount(), 0);
    f.Commit();
    EXPECT_EQ(f.GetLength(), 1024u);
    f.Close();
    ASSERT_TRUE(f.Open(CFile::modeReadWrite | CFile::shareExclusive));
    EXPECT_EQ(f.GetPageCount(), 0);
    f.Close();
}

}  // namespace

// The 2 GB limit needs a real (sparse) file.
TEST(PagedFileLimit, GrowingPast2GBIsFileFull) {
    bxtest::TempDir dir;
    const CString path = dir.Path() + "/big.bdx";
    {
        TreeFile f(path);
        f.Create();
        CFile raw(path, CFile::modeReadWrite | CFile::shareExclusive);
        // The last whole page that still ends below 2^31 - 1.
        const std::int64_t end = kHeaderAreaSize + (pagedfile::kMaxFileEnd - kHeaderAreaSize) / kPageSize * kPageSize;
        raw.SetLength(static_cast<ULONGLONG>(end));
    }
    TreeFile f(path);
    ASSERT_TRUE(f.Open(CFile::modeReadWrite | CFile::shareExclusive));
    try {
        f.AllocPage();
        FAIL() << "allocated";
    } catch (const CFileException& e) {
        EXPECT_EQ(e.m_cause, CFileException::diskFull);
        EXPECT_FALSE(e.m_strMessage.empty());
    }
    EXPECT_GT(f.GetPageAreaEnd(), 0);
    f.Abort();
}

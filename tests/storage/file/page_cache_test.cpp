// The process-wide page cache: the global and per-file limits, pinning,
// eviction order and write-back.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "platform/core/fault_file_system.h"
#include "platform/core/mem_file_system.h"
#include "storage/file/page_cache.h"
#include "storage/file/paged_file.h"
#include "tests/storage/tree_file.h"

using namespace bxtest;

namespace {

// Drives paged files on an in-memory file system through more pages than the cache may hold, then
// checks buffer counts, page contents and file bytes. Make builds committed files whose pages
// carry their own offset, PageNo turns an index into such an offset, and Total reads the count
// that all open files share. Because the cache is one per process, what one file loads or pins
// decides which buffers another can get, so the order of lookups and pins is part of each test.
class PageCacheTest : public ::testing::Test {
protected:
    CMemFileSystem m_fs;
    // Declared after m_fs so that it is destroyed first, while the file system it refers to still
    // exists.
    CFileSystemScope m_scope{m_fs};

    // Each page stores its own offset at byte 8, so a later read can tell whether a recycled
    // buffer holds the right page. The commit also empties the file's buffers, so tests start
    // counting from zero.
    std::unique_ptr<TreeFile> Make(const CString& path, int pages) {
        auto f = std::make_unique<TreeFile>(path);
        f->Create();
        EXPECT_TRUE(f->Open(CFile::modeReadWrite | CFile::shareExclusive));
        for (int i = 0; i < pages; ++i) {
            BTPageBuffer* b = f->AllocPage();
            pagedfile::Put32(b->m_data + 8, static_cast<std::uint32_t>(b->m_page));
        }
        f->Commit();
        return f;
    }
    // Pages are addressed by file offset behind the 1024-byte header area: index 0 is 1024, index
    // 2 is 5120.
    static LONG PageNo(int k) { return 1024 + 2048 * k; }
    static int Total() { return BTPageCache::Get().GetBufferCount(); }
};

TEST_F(PageCacheTest, ThreeFilesNeverHoldMoreThanTheGlobalLimit) {
    auto a = Make("/a.bdx", 2000), b = Make("/b.bdx", 2000), c = Make("/c.bdx", 1000);
    TreeFile* files[3] = {a.get(), b.get(), c.get()};
    const int sizes[3] = {2000, 2000, 1000};
    int maxSeen = 0;
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < 5000; ++i) {
            // Successive lookups move from file to file, and round shifts the pairing of files and
            // pages. In round 0, i = 10 gives 70 % 3 = 1, file b, and page index 1310.
            const int which = (i * 7 + round) % 3;
            const int k = (i * 131) % sizes[which];
            BTPageBuffer* buf = files[which]->GetPage(PageNo(k));
            ASSERT_EQ(pagedfile::GetS32(buf->m_data + 8), PageNo(k));
            // Marking every second lookup dirty makes evictions meet both clean buffers and ones
            // that need writing back.
            if ((i & 1) == 0)
                buf->SetDirty();
            maxSeen = std::max(maxSeen, Total());
            ASSERT_LE(Total(), BTPageCache::kGlobalLimit);
        }
    }
    // Equality shows that the limit was really reached; the check in the loop would also pass with
    // a cache that stayed small.
    EXPECT_EQ(maxSeen, BTPageCache::kGlobalLimit);
    EXPECT_TRUE(BTPageCache::Get().TEST_IsConsistent());
    for (TreeFile* f : files)
        f->Close();
    EXPECT_EQ(Total(), 0);
}

TEST_F(PageCacheTest, LimitedFileHoldsAtMostLimitPlusOne) {
    auto f = Make("/data.bdt", 300);
    f->SetBufferLimit(50);
    int maxSeen = 0;
    for (int i = 0; i < 3000; ++i) {
        // 37 and 300 share no factor, so every 300 steps touch all 300 pages, far more than the
        // limit of 50.
        f->GetPage(PageNo((i * 37) % 300))->SetDirty();
        maxSeen = std::max(maxSeen, f->GetBufferCount());
    }
    EXPECT_EQ(maxSeen, 51);
}

TEST_F(PageCacheTest, EveryBufferPinnedThrowsMemoryException) {
    // One page more than the cache can hold, so a lookup still misses once every buffer is pinned.
    auto f = Make("/a.bdx", BTPageCache::kGlobalLimit + 1);
    std::vector<BTPageBuffer*> pinned;
    for (int k = 0; k < BTPageCache::kGlobalLimit; ++k) {
        BTPageBuffer* b = f->GetPage(PageNo(k));
        b->Pin();
        pinned.push_back(b);
    }
    EXPECT_EQ(Total(), BTPageCache::kGlobalLimit);
    EXPECT_THROW(f->GetPage(PageNo(BTPageCache::kGlobalLimit)), CMemoryException);
    // A cached page is still found, and no buffer was changed.
    EXPECT_EQ(f->GetPage(PageNo(5)), pinned[5]);
    EXPECT_EQ(Total(), BTPageCache::kGlobalLimit);
    pinned[10]->Unpin();
    BTPageBuffer* b = f->GetPage(PageNo(BTPageCache::kGlobalLimit));
    EXPECT_EQ(b, pinned[10]);  // the one unpinned buffer was recycled
    for (int k = 0; k < BTPageCache::kGlobalLimit; ++k)
        if (k != 10)
            pinned[static_cast<std::size_t>(k)]->Unpin();
    EXPECT_TRUE(BTPageCache::Get().TEST_IsConsistent());
}

TEST_F(PageCacheTest, AskingFileRecyclesItsOwnLeastRecentlyUsedFirst) {
    auto a = Make("/a.bdx", 2100), b = Make("/b.bdx", 10);
    // b's pages are touched first and are therefore the oldest in the cache. Eviction by age alone
    // across files would take them before any of a's.
    for (int k = 0; k < 10; ++k)
        b->GetPage(PageNo(k));
    for (int k = 0; k < BTPageCache::kGlobalLimit - 10; ++k)
        a->GetPage(PageNo(k));
    ASSERT_EQ(Total(), BTPageCache::kGlobalLimit);
    // a is full: its least recently used page (page 0) goes, b keeps all.
    a->GetPage(PageNo(2090));
    EXPECT_EQ(b->GetBufferCount(), 10);
    EXPECT_EQ(a->GetBufferCount(), BTPageCache::kGlobalLimit - 10);
    // With all of a's buffers pinned, a takes b's least recently used one.
    std::vector<BTPageBuffer*> pins;
    // Starts at 1 because page 0 was just evicted. These lookups are all hits, so no pointer
    // collected here is recycled before the pins below.
    for (int k = 1; k < BTPageCache::kGlobalLimit - 10; ++k)
        pins.push_back(a->GetPage(PageNo(k)));
    pins.push_back(a->GetPage(PageNo(2090)));
    for (BTPageBuffer* p : pins)
        p->Pin();
    a->GetPage(PageNo(2091));
    EXPECT_EQ(b->GetBufferCount(), 9);
    EXPECT_EQ(Total(), BTPageCache::kGlobalLimit);
    for (BTPageBuffer* p : pins)
        p->Unpin();
}

TEST_F(PageCacheTest, EvictedDirtyPagesReachTheFile) {
    auto f = Make("/data.bdt", 0);
    f->SetBufferLimit(50);
    constexpr int kPages = 20000;
    for (int i = 0; i < kPages; ++i) {
        BTPageBuffer* b = f->AllocPage();
        // The unsigned product wraps at 2^32, and the odd multiplier keeps the values distinct: i
        // = 2 gives 1013904226. A lost or swapped page therefore shows. AllocPage already returns
        // the buffer dirty.
        pagedfile::Put32(b->m_data, static_cast<std::uint32_t>(i * 2654435761u));
        ASSERT_LE(f->GetBufferCount(), 51);
    }
    f->Close();
    TreeFile g("/data.bdt");
    ASSERT_TRUE(g.Open(CFile::modeRead | CFile::shareDenyWrite));
    ASSERT_EQ(g.GetPageCount(), kPages);
    for (int i = 0; i < kPages; ++i)
        ASSERT_EQ(pagedfile::Get32(g.GetPage(PageNo(i))->m_data), static_cast<std::uint32_t>(i * 2654435761u)) << i;
}

TEST_F(PageCacheTest, AbortedFileDropsDirtyBuffersInsteadOfWriting) {
    auto f = Make("/a.bdx", 3);
    // A copy, because TEST_GetBytes points at the file's live bytes.
    const std::vector<BYTE> before = *m_fs.TEST_GetBytes("/a.bdx");
    f->GetPage(PageNo(1))->m_data[5] = 99;
    f->GetPage(PageNo(1))->SetDirty();
    f->Abort();
    // Another file forces evictions with all its own buffers pinned, so the
    // closed file's dirty page is taken: it is dropped, not written.
    auto g = Make("/b.bdx", BTPageCache::kGlobalLimit);
    std::vector<BTPageBuffer*> pins;
    for (int k = 0; k < BTPageCache::kGlobalLimit - 1; ++k) {
        BTPageBuffer* p = g->GetPage(PageNo(k));
        p->Pin();
        pins.push_back(p);
    }
    // The aborted file still owns its one dirty buffer; with g's pinned ones the cache is exactly
    // full, so the next miss can only take that buffer.
    ASSERT_EQ(f->GetBufferCount(), 1);
    g->GetPage(PageNo(BTPageCache::kGlobalLimit - 1));
    EXPECT_EQ(f->GetBufferCount(), 0);
    EXPECT_EQ(*m_fs.TEST_GetBytes("/a.bdx"), before);
    for (BTPageBuffer* p : pins)
        p->Unpin();
}

// A write that fails while the cache evicts leaves every buffer as it was:
// the lookup that needed the buffer fails, nothing is lost, and the dirty
// page reaches the file later.
TEST(PageCacheFaults, FailedEvictionWriteChangesNothing) {
    CMemFileSystem mem;
    CFaultFileSystem faults(mem);
    CFileSystemScope scope(faults);
    TreeFile f("/data.bdt");
    f.Create();
    ASSERT_TRUE(f.Open(CFile::modeReadWrite | CFile::shareExclusive));
    f.SetBufferLimit(50);
    std::map<std::string, std::string> model;
    int failures = 0;
    for (int round = 0; round < 20; ++round) {
        // Changes without faults leave up to 51 dirty buffers ...
        for (int i = 0; i < 300; ++i) {
            // The 6000 values of n are distinct, as 7919 and 100003 are different primes. Round 1,
            // i = 0 gives 75631, stored with 31 bytes of data.
            const int n = (round * 300 + i) * 7919 % 100003;
            const std::string key = "key" + std::to_string(n), data(static_cast<std::size_t>(n % 150), 'v');
            auto e = Entry(key, data);
            if (f.m_tree.Insert(e.data(), static_cast<int>(e.size())) == 0)
                model[key] = data;
        }
        // ... and lookups under failing writes must evict them.
        for (int i = 0; i < 50; ++i) {
            // Arms a failure of the next write. A lookup that evicts no dirty page never meets it,
            // so not every pass counts as a failure.
            faults.FailWrite(1);
            auto k = Entry("key" + std::to_string((i * 104729 + round) % 100003));
            BTreeCursor c(&f.m_tree);
            try {
                // Whether the key exists does not matter; the descent only has to load pages that
                // are not cached.
                f.m_tree.Seek(c, k.data(), static_cast<int>(k.size()));
            } catch (const CFileException&) {
                ++failures;
            }
            // Disarms a failure that was not used up, so the inserts of the next round run without
            // faults.
            faults.Reset();
            ASSERT_TRUE(BTPageCache::Get().TEST_IsConsistent());
        }
    }
    // Without at least one failed eviction the remaining checks would prove nothing about
    // failures.
    EXPECT_GT(failures, 0);
    f.Close();
    ASSERT_TRUE(f.Open(CFile::modeRead | CFile::shareDenyWrite));
    BTCheckResult r = Check(f);
    EXPECT_TRUE(r.IsOk()) << Faults(r);
    BTreeCursor c(&f.m_tree);
    auto it = model.begin();
    // Tree and map are walked in step, both in key order. The end check inside the loop catches
    // surplus entries, the one after it missing entries.
    for (BOOL ok = c.First(); ok; ok = c.Next(), ++it) {
        ASSERT_NE(it, model.end());
        ASSERT_EQ(KeyOf(c.GetEntry()), it->first);
        ASSERT_EQ(DataOf(c.GetEntry()), it->second);
    }
    EXPECT_EQ(it, model.end());
}

}  // namespace

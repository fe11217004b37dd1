// The B+-tree: node bytes, shape changes, deletes, cursors and damage.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>

#include "platform/core/mem_file_system.h"
#include "storage/tree/btree.h"
#include "storage/tree/btree_check.h"
#include "storage/file/damage.h"
#include "tests/storage/tree_file.h"

using namespace bxtest;
using pagedfile::kPageSize;

namespace {

// Drives a B+-tree stored in an in-memory file and compares its answers, header and raw page bytes
// with worked-out values. SetUp creates and opens a fresh file for each test, so tests share no
// tree. Insert, Delete and Keys turn strings into entries and back, and ExpectSound runs the
// structure checker after shape changes. Tests that read stored bytes commit first, and Reopen
// makes later steps work from the file. The file system is declared before the scope and the file,
// so it is destroyed after both.
class BTreeTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_file.Create();
        ASSERT_TRUE(m_file.Open(CFile::modeReadWrite | CFile::shareExclusive));
    }
    void Reopen() {
        m_file.Close();
        ASSERT_TRUE(m_file.Open(CFile::modeReadWrite | CFile::shareExclusive));
    }
    // Returns the tree's own result code: 0 when the entry went in, BT_DUPLICATE_KEY when the key
    // was already there. With d left out the entry is a bare key.
    int Insert(const std::string& k, const std::string& d = {}) {
        auto e = Entry(k, d);
        return T().Insert(e.data(), static_cast<int>(e.size()));
    }
    int Delete(const std::string& k) {
        auto e = Entry(k);
        return T().Delete(e.data(), static_cast<int>(e.size()));
    }
    // Walks the leaf chain from First with Next, so the result shows links and slot order as well
    // as content. An empty tree gives an empty vector.
    std::vector<std::string> Keys() {
        std::vector<std::string> out;
        BTreeCursor c(&T());
        for (BOOL ok = c.First(); ok; ok = c.Next())
            out.push_back(KeyOf(c.GetEntry()));
        return out;
    }
    void ExpectSound() {
        BTCheckResult r = Check(m_file);
        EXPECT_TRUE(r.IsOk()) << Faults(r);
    }
    // Zero padding makes byte order agree with number order up to 999999: k000009 sorts before
    // k000010. The key is then 7 bytes long, a length the size calculations in later tests count
    // on.
    static std::string Key(int i) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "k%06d", i);
        return buf;
    }
    BTByteKeyTree& T() { return m_file.m_tree; }

    CMemFileSystem m_fs;
    CFileSystemScope m_scope{m_fs};
    TreeFile m_file;
};

// The bytes of a leaf holding three entries.
TEST_F(BTreeTest, LeafBytesMatchLayout) {
    // The keys go in out of order on purpose. The expected bytes below have them sorted as a, bb,
    // c, so an insert has to move entries already on the page.
    ASSERT_EQ(Insert("c", "xyz"), 0);
    ASSERT_EQ(Insert("a", "1"), 0);
    ASSERT_EQ(Insert("bb"), 0);
    // The bytes are read from the file system, not from the tree's buffers, so the new page has to
    // be written out first.
    m_file.Commit();
    const std::vector<BYTE>& bytes = *m_fs.TEST_GetBytes("/tree.bdx");
    ASSERT_EQ(bytes.size(), 1024u + kPageSize);
    const BYTE* page = bytes.data() + 1024;
    const BYTE head[] = {
        0x02, 0x00,              // leaf, reserved
        0x03, 0x00,              // 3 entries
        0xDC, 0x07,              // free bytes 2012 = 2046 - 28 - 2 * 3
        0x00, 0x00, 0x00, 0x00,  // no previous leaf
        0x00, 0x00, 0x00, 0x00,  // no next leaf
        0x01, 0x00, 'a', '1',    // entry 0 at 14
        0x02, 0x00, 'b', 'b',    // entry 1 at 18
        0x01, 0x00, 'c', 'x', 'y', 'z',  // entry 2 at 22, ends at 28
    };
    for (std::size_t i = 0; i < sizeof head; ++i)
        EXPECT_EQ(page[i], head[i]) << "offset " << i;
    // Entries grow up from offset 14 and slots grow down from 2046. With three entries the space
    // between runs from 28 to 2039 and must be zero.
    for (int i = sizeof head; i < 2040; ++i)
        ASSERT_EQ(page[i], 0) << "offset " << i;
    // Slot i sits at 2046 - 2 * i and holds the offset of entry i. The extra slot 3 holds 28, the
    // end of the last entry, so the length of entry i is slot i+1 minus slot i: entry 2 is 28 - 22
    // = 6 bytes.
    const BYTE slots[] = {0x1C, 0x00, 0x16, 0x00, 0x12, 0x00, 0x0E, 0x00};  // 2040: slot 3 .. 2046: slot 0
    for (std::size_t i = 0; i < sizeof slots; ++i)
        EXPECT_EQ(page[2040 + i], slots[i]) << "offset " << 2040 + i;
    // The page at file offset 1024 is root, first leaf and last leaf at once. Page numbers are
    // byte offsets in the file.
    EXPECT_EQ(T().GetHeader(), (BTreeHeader{1024, 1024, 1024, 3, 0, 1}));
}

TEST_F(BTreeTest, FirstInsertMakesOneLeafTree) {
    EXPECT_EQ(T().GetHeight(), 0);
    EXPECT_EQ(Insert("only"), 0);
    EXPECT_EQ(T().GetHeight(), 1);
    EXPECT_EQ(T().GetRoot(), T().GetFirstLeaf());
    EXPECT_EQ(T().GetRoot(), T().GetLastLeaf());
    EXPECT_EQ(T().GetEntryCount(), 1);
}

TEST_F(BTreeTest, DuplicateKeyReturns1024AndChangesNothing) {
    ASSERT_EQ(Insert("k", "first"), 0);
    EXPECT_EQ(Insert("k", "second"), BT_DUPLICATE_KEY);
    EXPECT_EQ(T().GetEntryCount(), 1);
    BTreeCursor c(&T());
    ASSERT_TRUE(c.First());
    EXPECT_EQ(DataOf(c.GetEntry()), "first");
    // InsertOrReplace replaces (0) or inserts (1).
    auto e = Entry("k", "third");
    EXPECT_EQ(T().InsertOrReplace(e.data(), static_cast<int>(e.size())), 0);
    e = Entry("l", "new");
    EXPECT_EQ(T().InsertOrReplace(e.data(), static_cast<int>(e.size())), 1);
    ASSERT_TRUE(c.First());
    EXPECT_EQ(DataOf(c.GetEntry()), "third");
    EXPECT_EQ(T().GetEntryCount(), 2);
    EXPECT_EQ(Delete("missing"), BT_KEY_NOT_FOUND);
}

// Inserts until the height changes, so the test doesn't depend on how many entries fit in a leaf.
TEST_F(BTreeTest, FullRootLeafSplitsUnderNewRoot) {
    int i = 0;
    do
        ASSERT_EQ(Insert(Key(i++), std::string(90, 'd')), 0);
    while (T().GetHeight() == 1);
    EXPECT_EQ(T().GetHeight(), 2);
    EXPECT_NE(T().GetFirstLeaf(), T().GetLastLeaf());
    BTPageBuffer* root = T().GetPage(T().GetRoot());
    EXPECT_EQ(root->m_data[0], btree::kNodeInternal);
    EXPECT_EQ(pagedfile::GetS16(root->m_data + 2), 1);
    // The first entry of an internal node starts at offset 14 with a 4-byte child page number.
    // With one key in the root, that child is the right half of the split.
    EXPECT_EQ(pagedfile::GetS32(root->m_data + 14), T().GetLastLeaf());
    root->Unpin();
    ExpectSound();
}

// Inserts and deletes in two different scattered orders, so that nodes split and empty all over
// the tree and not just at an edge.
TEST_F(BTreeTest, DeletingEveryEntryFreesEveryPage) {
    std::vector<int> order(3000);
    // 1237 shares no factor with 3000, so the products modulo 3000 hit every number once. The same
    // holds for 71 in the delete loop, which is why no delete may miss.
    for (int i = 0; i < 3000; ++i)
        order[static_cast<std::size_t>(i)] = (i * 1237) % 3000;
    for (int i : order)
        ASSERT_EQ(Insert(Key(i), std::string(static_cast<std::size_t>(i % 200), 'v')), 0);
    ASSERT_GE(T().GetHeight(), 3);
    ExpectSound();
    Reopen();
    for (int i = 0; i < 3000; ++i) {
        ASSERT_EQ(Delete(Key((i * 71) % 3000)), 0) << i;
        if (i % 500 == 0)
            ExpectSound();
    }
    // An emptied tree must have the same header as one that never held anything, with no stale
    // root or leaf numbers.
    EXPECT_EQ(T().GetHeader(), BTreeHeader{});
    EXPECT_EQ(m_file.GetFreePageCount(), m_file.GetPageCount());
    ExpectSound();
}

TEST_F(BTreeTest, DeletingLastKeyOfLeafMovesTheSeparator) {
    for (int i = 0; i < 400; i += 2)
        ASSERT_EQ(Insert(Key(i), std::string(60, 'x')), 0);
    ASSERT_EQ(T().GetHeight(), 2);
    // The largest key of the first leaf.
    BTreeCursor c(&T());
    ASSERT_TRUE(c.First());
    const LONG firstLeaf = c.m_page;
    std::string lastOfFirst;
    // Steps until the cursor leaves the first leaf. Afterwards lastOfFirst is that leaf's largest
    // key and the cursor stands on the first entry of the second leaf.
    while (c.m_page == firstLeaf) {
        lastOfFirst = KeyOf(c.GetEntry());
        ASSERT_TRUE(c.Next());
    }
    const std::string firstOfSecond = KeyOf(c.GetEntry());
    ASSERT_EQ(Delete(lastOfFirst), 0);
    ExpectSound();
    // A key between the new and the old last key now lies in the next leaf.
    const std::string between = lastOfFirst + "0";
    auto k = Entry(between);
    BTreeCursor s(&T());
    // If the first leaf ended with k000054, the probe is k0000540, which sorts before k000056. The
    // seek is inexact and must land on the next leaf's first entry, not stop at the end of the
    // first leaf.
    EXPECT_FALSE(T().Seek(s, k.data(), static_cast<int>(k.size())));
    EXPECT_EQ(KeyOf(s.GetEntry()), firstOfSecond);
    // Inserting it lands there too and keeps the tree sound.
    ASSERT_EQ(Insert(between), 0);
    ExpectSound();
}

// Keys are 10 apart, so a probe can fall on an entry, in a gap, before the first or after the
// last. An inexact seek lands on the next larger key: 5 lands on 10.
TEST_F(BTreeTest, SeekPositions) {
    for (int i = 0; i < 2000; i += 10)
        ASSERT_EQ(Insert(Key(i), std::string(40, 'x')), 0);
    struct Case {
        std::string key;
        bool exact;
        std::string lands;  // "" = past the last entry
    };
    const Case cases[] = {
        {Key(0), true, Key(0)},   {Key(5), false, Key(10)},   {"a", false, Key(0)},
        {Key(1990), true, Key(1990)}, {Key(1995), false, ""}, {"z", false, ""},
    };
    for (const Case& cs : cases) {
        SCOPED_TRACE(cs.key);
        auto k = Entry(cs.key);
        BTreeCursor c(&T());
        EXPECT_EQ(T().Seek(c, k.data(), static_cast<int>(k.size())) != FALSE, cs.exact);
        if (cs.lands.empty()) {
            EXPECT_EQ(c.m_state, BTreeCursor::pastLast);
            // A seek past the end keeps the last leaf as its page, with the slot one beyond the
            // last entry. That is what lets Prev step back from here. Running off the end with
            // Next leaves page 0 instead, as CursorWalksBothWays checks.
            EXPECT_EQ(c.m_page, T().GetLastLeaf());
            BTPageBuffer* leaf = T().GetPage(c.m_page);
            EXPECT_EQ(c.m_slot, pagedfile::GetS16(leaf->m_data + 2));
            leaf->Unpin();
            // Stepping back from there reaches the last entry.
            ASSERT_TRUE(c.Prev());
            EXPECT_EQ(KeyOf(c.GetEntry()), Key(1990));
        } else {
            EXPECT_EQ(c.m_state, BTreeCursor::onEntry);
            EXPECT_EQ(KeyOf(c.GetEntry()), cs.lands);
        }
    }
    // An empty tree leaves the cursor alone.
    T().RemoveAll();
    BTreeCursor c(&T());
    // An arbitrary position that no seek would produce, so a changed page number would show up.
    c.SetPosition(1234, 5, 2);
    auto k = Entry("a");
    EXPECT_FALSE(T().Seek(c, k.data(), static_cast<int>(k.size())));
    EXPECT_EQ(c.m_page, 1234);
}

TEST_F(BTreeTest, CursorWalksBothWays) {
    std::vector<std::string> want;
    for (int i = 0; i < 1500; ++i) {
        ASSERT_EQ(Insert(Key(i), std::string(static_cast<std::size_t>(i % 97), 'y')), 0);
        want.push_back(Key(i));
    }
    EXPECT_EQ(Keys(), want);
    std::vector<std::string> back;
    BTreeCursor c(&T());
    for (BOOL ok = c.Last(); ok; ok = c.Prev())
        back.push_back(KeyOf(c.GetEntry()));
    std::reverse(back.begin(), back.end());
    EXPECT_EQ(back, want);
    // Running off the front is a state of its own, and Next from it returns to the first entry.
    EXPECT_EQ(c.m_state, BTreeCursor::beforeFirst);
    EXPECT_TRUE(c.Next());  // from before the first: the first entry
    EXPECT_EQ(KeyOf(c.GetEntry()), want.front());
    // Ordinals count from 0, so with 1500 entries 1499 is the last valid one and 1500 must fail.
    ASSERT_TRUE(c.SeekOrdinal(777));
    EXPECT_EQ(KeyOf(c.GetEntry()), want[777]);
    EXPECT_FALSE(c.SeekOrdinal(1500));
    ASSERT_TRUE(c.Last());
    EXPECT_FALSE(c.Next());
    EXPECT_EQ(c.m_state, BTreeCursor::pastLast);
    EXPECT_EQ(c.m_page, 0);
}

// A tree of chunked objects: the key's last byte is the chunk number.
class ChunkTree : public BTByteKeyTree {
public:
    using BTByteKeyTree::BTByteKeyTree;
    // Chunk 0 gives 0, meaning the entry starts an object, and a higher chunk number gives
    // non-zero. The key length counts the 2-byte length prefix, so e[kl - 1] is the key's last
    // byte.
    int IsContinuation(const BYTE* e, int len) const override {
        const int kl = GetKeyLength(e, len);
        return e[kl - 1];
    }
    // Compares names without the chunk byte, so all chunks of one object compare equal. The stored
    // length is low byte first and is capped by the bytes given. When one name is a prefix of the
    // other the shorter sorts first: pea against pear gives 3 - 4 = -1.
    int CompareScanKeys(const BYTE* a, int aLen, const BYTE* b, int bLen) const override {
        const int ka = std::min<int>(a[0] | (a[1] << 8), aLen - 2) - 1;
        const int kb = std::min<int>(b[0] | (b[1] << 8), bLen - 2) - 1;
        const int c = std::memcmp(a + 2, b + 2, static_cast<std::size_t>(std::min(ka, kb)));
        return c != 0 ? c : ka - kb;
    }
};

TEST_F(BTreeTest, CursorCountsObjectsNotChunks) {
    ChunkTree t(&m_file);
    auto put = [&](const std::string& name, int chunks) {
        for (int i = 0; i < chunks; ++i) {
            std::string k = name + char(i);
            auto e = Entry(k, std::string(150, 'c'));
            ASSERT_EQ(t.Insert(e.data(), static_cast<int>(e.size())), 0);
        }
    };
    put("apple", 3);
    put("kiwi", 1);
    // An entry takes 2 + 5 + 150 bytes and a 2-byte slot, 159 in all, so 12 fit in a leaf and 40
    // chunks need at least four leaves. NextKey and Previous must cross them as one object.
    put("pear", 40);  // spans leaves
    put("plum", 2);
    BTreeCursor c(&t);
    ASSERT_TRUE(c.First());
    std::vector<std::string> names;
    do {
        std::string k = KeyOf(c.GetEntry());
        names.push_back(k.substr(0, k.size() - 1));
    } while (c.NextKey());
    EXPECT_EQ(names, (std::vector<std::string>{"apple", "kiwi", "pear", "plum"}));
    // Counted by entries, ordinal 2 would be the third chunk of apple. Counted by objects it is
    // pear, at its chunk 0.
    ASSERT_TRUE(c.SeekOrdinal(2));
    EXPECT_EQ(KeyOf(c.GetEntry()), std::string("pear") + char(0));
    // Last and Previous must also stop on chunk 0, not on the final chunk that they meet first
    // when coming from the right.
    ASSERT_TRUE(c.Last());
    EXPECT_EQ(KeyOf(c.GetEntry()), std::string("plum") + char(0));
    ASSERT_TRUE(c.Previous());
    EXPECT_EQ(KeyOf(c.GetEntry()), std::string("pear") + char(0));
    t.RemoveAll();
}

TEST_F(BTreeTest, RemoveAllFreesEveryPageAndClearsHeader) {
    for (int i = 0; i < 5000; ++i)
        ASSERT_EQ(Insert(Key(i), "data"), 0);
    // Gives the object count a non-zero value, so the header comparison proves that RemoveAll
    // clears it too.
    T().SetObjectCount(17);
    T().RemoveAll();
    EXPECT_EQ(T().GetHeader(), BTreeHeader{});
    EXPECT_EQ(m_file.GetFreePageCount(), m_file.GetPageCount());
    ExpectSound();
    ASSERT_EQ(Insert("again"), 0);  // pages come back from the free chain
    EXPECT_EQ(m_file.GetFreePageCount(), m_file.GetPageCount() - 1);
}

TEST_F(BTreeTest, LongestEntriesAndKeys) {
    // Entries of 776 bytes with keys of 772 (the tree key includes the
    // 2-byte length): two fit in a leaf, internal nodes hold two keys.
    for (int i = 0; i < 300; ++i) {
        // All keys share 763 leading bytes and differ in the last 7, so comparisons have to reach
        // the very end of the key.
        std::string k(770, 'k');
        const std::string num = std::to_string(1000000 + (i * 37) % 300);
        k.replace(k.size() - num.size(), num.size(), num);
        ASSERT_EQ(Insert(k, "1234"), 0);
    }
    EXPECT_EQ(T().GetEntryCount(), 300);
    ExpectSound();
    // Bytes of 1 give a key length of 0x0101 = 257, which fits in the entry. What breaks the limit
    // is the total length, one byte over 776.
    auto tooLong = std::vector<BYTE>(777, 1);
    EXPECT_THROW(T().Insert(tooLong.data(), 777), CNotSupportedException);
    for (int i = 0; i < 300; i += 2) {
        std::string k(770, 'k');
        const std::string num = std::to_string(1000000 + i);
        k.replace(k.size() - num.size(), num.size(), num);
        ASSERT_EQ(Delete(k), 0);
    }
    ExpectSound();
}

// Damaged node pages are refused as damage, never read out of bounds.
TEST_F(BTreeTest, DamagedNodesAreReportedAsDamage) {
    for (int i = 0; i < 600; ++i)
        ASSERT_EQ(Insert(Key(i), std::string(50, 'x')), 0);
    // With exactly two levels the root is an internal node and its children are leaves, which the
    // root cases below rely on.
    ASSERT_EQ(T().GetHeight(), 2);
    m_file.Commit();
    const std::vector<BYTE> good = *m_fs.TEST_GetBytes("/tree.bdx");
    const LONG leaf = T().GetFirstLeaf();
    const LONG root = T().GetRoot();
    struct Case {
        const char* name;
        LONG page;
        int offset;
        std::vector<BYTE> bytes;
    };
    // Offsets follow the node layout: type at 0, count at 2, free bytes at 4, next leaf at 10,
    // first entry at 14, slots down from 2046. For example, 0x7FFF in slot 2 points to 32767 on a
    // 2048-byte page, and a key length of 255 exceeds a 59-byte entry.
    const Case cases[] = {
        {"unknown type", leaf, 0, {7}},
        {"free page in a tree", leaf, 0, {0x80}},
        {"negative count", leaf, 2, {0xFF, 0xFF}},
        {"huge count", leaf, 2, {0xFF, 0x03}},
        {"wrong free bytes", leaf, 4, {0x00, 0x00}},
        {"slot 0 off", leaf, 2046, {0x0F, 0x00}},
        {"slots not increasing", leaf, 2044, {0x0E, 0x00}},
        {"slot past the page", leaf, 2042, {0xFF, 0x7F}},
        {"sibling link unaligned", leaf, 10, {0x01, 0x05, 0x00, 0x00}},
        {"sibling link past the file", leaf, 10, {0x00, 0x00, 0x00, 0x10}},
        {"child unaligned", root, 14, {0x05, 0x00, 0x00, 0x00}},
        {"child negative", root, 14, {0x00, 0x00, 0x00, 0x80}},
        {"child is the node itself", root, 14, {0, 0, 0, 0}},
        {"root is a leaf type", root, 0, {2}},
        {"keys out of order", leaf, 16, {'z'}},
        {"entry key length past entry", leaf, 14, {0xFF, 0x00}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<BYTE> bad = good;
        std::vector<BYTE> bytes = c.bytes;
        // The root's page number is not known when the table is built, so its four zero bytes are
        // filled in here.
        if (std::string(c.name) == "child is the node itself")
            pagedfile::Put32(bytes.data(), static_cast<std::uint32_t>(root));
        std::copy(bytes.begin(), bytes.end(), bad.begin() + c.page + c.offset);
        // The file is closed before its bytes are swapped, so closing can't write over the damaged
        // image.
        m_file.Close();
        m_fs.TEST_SetBytes("/tree.bdx", bad);
        ASSERT_TRUE(m_file.Open(CFile::modeReadWrite | CFile::shareExclusive));
        int thrown = 0;
        try {
            Keys();
        } catch (const BTDamageException& e) {
            ++thrown;
            CString text;
            EXPECT_TRUE(e.GetErrorMessage(text));
            EXPECT_NE(text.find("Rebuild"), CString::npos);
        }
        // A walk and a series of inserts read different parts of a node, so either may be the one
        // to meet the damage. At least one has to throw.
        try {
            for (int i = 0; i < 600; i += 7)
                Insert(Key(i) + "+");
        } catch (const BTDamageException&) {
            ++thrown;
        }
        EXPECT_GE(thrown, 1);
        // The checker must report the damage as faults in its result and not throw, since nothing
        // here catches an exception.
        EXPECT_FALSE(Check(m_file).IsOk());
        // Drops the changes made by the inserts and the cached damaged pages before the good image
        // goes back, so no case affects the next.
        m_file.Abort();
        m_file.DiscardBuffers();
        m_fs.TEST_SetBytes("/tree.bdx", good);
        ASSERT_TRUE(m_file.Open(CFile::modeReadWrite | CFile::shareExclusive));
    }
}

TEST_F(BTreeTest, CheckerFindsStructuralFaults) {
    for (int i = 0; i < 600; ++i)
        ASSERT_EQ(Insert(Key(i), std::string(50, 'x')), 0);
    ExpectSound();
    // A header that miscounts, and an orphaned page.
    BTreeHeader h = T().GetHeader();
    h.m_entryCount += 1;
    T().SetHeader(h);
    // The page is allocated but never linked into the tree or the free chain, which is what makes
    // it an orphan.
    m_file.AllocPage();
    BTCheckResult r = Check(m_file);
    // Stops the test unless there are exactly two faults, which also protects the two index
    // accesses below. The order is fixed: the entry count first, then the page.
    ASSERT_EQ(r.m_faults.size(), 2u) << Faults(r);
    EXPECT_NE(r.m_faults[0].find("entries"), CString::npos);
    EXPECT_NE(r.m_faults[1].find("no tree"), CString::npos);
}

}  // namespace

// Ascending inserts (record ids, record numbers) split full nodes at the
// right edge: the leaves behind the last one stay full, and the tree is
// sound and complete. Random inserts into the same tree still share.
TEST_F(BTreeTest, AscendingInsertsLeaveFullLeavesBehind) {
    const std::string data(100, 'd');
    const int n = 3000;
    for (int i = 0; i < n; ++i) ASSERT_EQ(Insert(Key(i), data), 0);
    ExpectSound();
    // Entry: 2-byte key length, 7 key bytes, 100 data bytes, and a slot.
    const int perLeaf = 2032 / (2 + 7 + 100 + 2);
    const int fullLeaves = (n + perLeaf - 1) / perLeaf;
    int leaves = 0;
    // Follows the next-leaf links at offset 10 until the 0 that ends the chain, counting leaves
    // without using a cursor.
    for (LONG page = T().GetHeader().m_firstLeaf; page != 0; ++leaves) {
        BTPageBuffer* b = m_file.GetPage(page);
        page = pagedfile::GetS32(b->m_data + 10);
    }
    EXPECT_EQ(leaves, fullLeaves);
    // The internal levels hold every leaf: the page count is leaves plus a
    // few internal nodes.
    EXPECT_LE(m_file.GetPageCount(), fullLeaves + fullLeaves / 50 + 2);
    std::vector<std::string> keys = Keys();
    ASSERT_EQ(keys.size(), static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) EXPECT_EQ(keys[static_cast<std::size_t>(i)], Key(i));
    // Inserts between the full leaves and deletes keep the tree sound.
    for (int i = 0; i < n; i += 7) ASSERT_EQ(Insert(Key(i) + "x", data), 0);
    // Every third original key goes, including some whose "x" neighbour was just inserted. The
    // check is repeated after reopening, so the stored form is tested too.
    for (int i = 0; i < n; i += 3) ASSERT_EQ(Delete(Key(i)), 0);
    ExpectSound();
    Reopen();
    ExpectSound();
}

/*
 * Runs the int, int-pair and text keyed object stores against a paged file on an in-memory file
 * system. WriteObject serialises an object into an image and cuts it into tree entries of up to
 * 200 data bytes, each made of the key, a chunk number, a size and the data; ReadObject joins them
 * again. The object count is kept apart from the entry count, so many tests check both. Later
 * tests delete or overwrite single chunks through the tree calls, or corrupt a page, to see what
 * reading and recovery make of the damage.
 */
#include "storage/tree/object_store.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "platform/core/archive.h"
#include "platform/core/charset.h"
#include "platform/core/exceptions.h"
#include "platform/core/file_system.h"
#include "platform/core/mem_file_system.h"
#include "storage/tree/btree_check.h"
#include "storage/file/damage.h"
#include "storage/file/paged_file.h"

namespace {

// An object whose image is exactly its bytes (no length word), so a test
// controls the image size to the byte.
class Blob : public CObject {
public:
    Blob() = default;
    explicit Blob(std::vector<BYTE> b) : bytes(std::move(b)) {}
    // Loading replaces bytes as its first step, so a Blob that still holds its old bytes after a
    // failed read shows that the store never got as far as calling this.
    void Serialize(CArchive& ar) override {
        if (ar.IsStoring()) {
            if (!bytes.empty()) ar.Write(bytes.data(), static_cast<UINT>(bytes.size()));
            // Thrown after the bytes went to the archive, so the store is left with a full image
            // from an object that nevertheless failed.
            if (failStore) CArchiveException::Throw(CArchiveException::generic);
        } else {
            bytes.clear();
            BYTE buf[512];
            // With no length word the image ends where Read returns 0; a 1000 byte image takes
            // reads of 512 and 488 and then that 0.
            for (UINT n; (n = ar.Read(buf, sizeof buf)) > 0;) bytes.insert(bytes.end(), buf, buf + n);
            // The check comes after bytes is filled, so the exception leaves a half-loaded object
            // behind, which is the state the pair store test needs.
            if (requireMagic && (bytes.empty() || bytes[0] != 0x42)) {
                CArchiveException::Throw(CArchiveException::badSchema);
            }
        }
    }
    std::vector<BYTE> bytes;
    bool failStore = false;
    bool requireMagic = false;
};

// The same size and seed give the same bytes, so a test can call this again for the expected value
// instead of keeping a copy. The first byte is fixed at 0x42 to satisfy requireMagic.
std::vector<BYTE> Pattern(std::size_t n, unsigned seed) {
    std::vector<BYTE> b(n);
    std::mt19937 rng(seed);
    for (BYTE& x : b) x = static_cast<BYTE>(rng());
    if (n > 0) b[0] = 0x42;
    return b;
}

class ObjectStoreTest : public ::testing::Test {
protected:
    // Creates a new file for each test, so object and entry counts start from zero.
    void SetUp() override {
        file.SetPathName("/store.bin");
        ASSERT_TRUE(file.Open(CFile::modeCreate | CFile::modeReadWrite | CFile::shareExclusive));
    }
    void TearDown() override { file.Abort(); }

    // The chunk numbers stored under a key, in tree order, with their sizes.
    template <class Store>
    std::vector<std::pair<unsigned, int>> Chunks(Store& store, const std::vector<BYTE>& prefix) {
        // Walks the whole tree and filters by prefix rather than seeking, so the result doesn't
        // depend on the store's own key search.
        std::vector<std::pair<unsigned, int>> out;
        BTreeCursor c(&store);
        if (!c.First()) return out;
        do {
            std::vector<BYTE> e = c.GetEntry();
            if (e.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), e.begin())) {
                const std::size_t p = prefix.size();
                // Two words follow the key, low byte first: the chunk number, then the data size.
                // Bytes 1, 0, 0xC8, 0 give chunk 1 with 200 bytes.
                out.emplace_back(e[p] | e[p + 1] << 8, e[p + 2] | e[p + 3] << 8);
            }
        } while (c.Next());
        return out;
    }

    // Declaration order matters: members are destroyed in reverse, so the file goes first, then
    // the scope, and the file system they depend on goes last.
    CMemFileSystem fs;
    CFileSystemScope scope{fs};
    BTPagedFile file;
};

TEST_F(ObjectStoreTest, ObjectsAreCutIntoChunksOf200AndReadBack) {
    BTIntKeyStore store(&file);
    struct Case {
        DWORD id;
        std::size_t size;
        std::vector<int> chunkSizes;  // first, second and last when many
        std::size_t chunks;
    };
    // The sizes sit on the cutting edges: 200 bytes still fit one chunk, 201 need a second one
    // holding a single byte, and 100000 divide evenly into 500 chunks with no empty one at the
    // end.
    const Case cases[] = {
        {1, 1, {1}, 1}, {2, 200, {200}, 1}, {3, 201, {200, 1}, 2}, {4, 100000, {200, 200, 200}, 500},
    };
    for (const Case& c : cases) {
        Blob b(Pattern(c.size, c.id));
        ASSERT_TRUE(store.WriteObject(b, c.id));
    }
    EXPECT_EQ(store.GetObjectCount(), 4);
    EXPECT_EQ(store.GetEntryCount(), 1 + 1 + 2 + 500);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        auto chunks = Chunks(store, BTIntKeyStore::Prefix(c.id));
        ASSERT_EQ(chunks.size(), c.chunks);
        for (std::size_t i = 0; i < chunks.size(); ++i) {
            EXPECT_EQ(chunks[i].first, i);
            // Every chunk but the last must be full. For size 201 the last index is 1, so 201 -
            // 200 leaves 1; for size 200 it is 0, which leaves 200.
            EXPECT_EQ(chunks[i].second, i + 1 < chunks.size() ? 200 : static_cast<int>(c.size - 200 * i));
        }
        Blob back;
        ASSERT_TRUE(store.ReadObject(back, c.id));
        EXPECT_EQ(back.bytes, Pattern(c.size, c.id));
    }
    // A read of an absent key returns false and must not touch the object passed in.
    Blob untouched(Pattern(3, 9));
    EXPECT_FALSE(store.ReadObject(untouched, 99));
    EXPECT_EQ(untouched.bytes, Pattern(3, 9));
}

TEST_F(ObjectStoreTest, EntryBytesFollowTheStoredLayout) {
    BTIntKeyStore ints(&file);
    Blob b(Pattern(201, 1));
    ASSERT_TRUE(ints.WriteObject(b, 0x01020304));
    BTreeCursor c(&ints);
    ASSERT_TRUE(c.First());
    std::vector<BYTE> e0 = c.GetEntry();
    // 4 key bytes, 2 for the chunk number, 2 for the size and 200 of data make 208.
    ASSERT_EQ(e0.size(), 208u);
    // The int key is stored low byte first, so 0x01020304 becomes 4, 3, 2, 1. Chunk number 0 and
    // size 0xC8, which is 200, follow.
    EXPECT_EQ(std::vector<BYTE>(e0.begin(), e0.begin() + 8), (std::vector<BYTE>{4, 3, 2, 1, 0, 0, 0xC8, 0}));
    ASSERT_TRUE(c.Next());
    std::vector<BYTE> e1 = c.GetEntry();
    EXPECT_EQ(e1, (std::vector<BYTE>{4, 3, 2, 1, 1, 0, 1, 0, b.bytes[200]}));
    EXPECT_EQ(BTIntKeyStore::GetIntKey(c), 0x01020304u);

    BTIntPairKeyStore pairs(&file);
    Blob small(std::vector<BYTE>{0xAA});
    ASSERT_TRUE(pairs.WriteObject(small, kTypeRSET, 2));
    BTreeCursor p(&pairs);
    ASSERT_TRUE(p.First());
    // A pair key takes 8 bytes, the type and then the number, before the same chunk number and
    // size words.
    EXPECT_EQ(p.GetEntry(), (std::vector<BYTE>{'R', 'S', 'E', 'T', 2, 0, 0, 0, 0, 0, 1, 0, 0xAA}));

    BTStringKeyStore strings(&file);
    ASSERT_TRUE(strings.WriteObject(small, "Ab"));
    BTreeCursor s(&strings);
    ASSERT_TRUE(s.First());
    // The text key ends with a zero byte. That byte keeps the prefix of one key from matching a
    // longer key that starts with the same text.
    EXPECT_EQ(s.GetEntry(), (std::vector<BYTE>{'A', 'b', 0, 0, 0, 1, 0, 0xAA}));
    EXPECT_EQ(BTStringKeyStore::GetStringKey(s), "Ab");
    EXPECT_EQ(BTStringKeyStore::GetStringKey(BTreeCursor()), "");

    // The type code is part of the stored pair key, so changing one of these values would make a
    // store look under a different key for objects already written.
    EXPECT_EQ(kTypeSTRN, 0x23525453u);
    EXPECT_EQ(kTypeSORT, 0x534F5254u);
    EXPECT_EQ(kTypeSMOD, 0x534D4F44u);
    EXPECT_EQ(kTypeDUPE, 0x44555045u);
    EXPECT_EQ(kTypeObj, 0x206A624Fu);
}

// An object that serialises to nothing is accepted and counted, but leaves no entry in the tree. A
// later read finds no chunk and answers false, just as for a key that was never written.
TEST_F(ObjectStoreTest, EmptyImageWritesNoChunkButCountsAndReadsFalse) {
    BTIntKeyStore store(&file);
    Blob empty;
    ASSERT_TRUE(store.WriteObject(empty, 5));
    EXPECT_EQ(store.GetEntryCount(), 0);
    EXPECT_EQ(store.GetObjectCount(), 1);
    Blob back(Pattern(4, 4));
    EXPECT_FALSE(store.ReadObject(back, 5));
    EXPECT_EQ(back.bytes, Pattern(4, 4));
}

TEST_F(ObjectStoreTest, WritingAnExistingKeyIsRefusedWithoutMixingChunks) {
    BTIntKeyStore ints(&file);
    BTStringKeyStore strings(&file);
    BTIntPairKeyStore pairs(&file);
    Blob first(Pattern(450, 1));
    // One chunk against the three of the first object (200, 200, 50). If the second write got
    // through, a new chunk 0 would stand before the old chunks 1 and 2.
    Blob second(Pattern(120, 2));
    ASSERT_TRUE(ints.WriteObject(first, 7));
    ASSERT_TRUE(strings.WriteObject(first, "Group"));
    ASSERT_TRUE(pairs.WriteObject(first, kTypeObj, 2000));

    EXPECT_FALSE(ints.WriteObject(second, 7));
    EXPECT_FALSE(strings.WriteObject(second, "Group"));
    EXPECT_FALSE(pairs.WriteObject(second, kTypeObj, 2000));
    EXPECT_EQ(ints.GetObjectCount(), 1);
    EXPECT_EQ(strings.GetObjectCount(), 1);
    EXPECT_EQ(pairs.GetObjectCount(), 1);

    Blob back;
    ASSERT_TRUE(ints.ReadObject(back, 7));
    EXPECT_EQ(back.bytes, first.bytes);
    ASSERT_TRUE(strings.ReadObject(back, "Group"));
    EXPECT_EQ(back.bytes, first.bytes);
    ASSERT_TRUE(pairs.ReadObject(back, kTypeObj, 2000));
    EXPECT_EQ(back.bytes, first.bytes);

    // An object that fails to archive writes nothing.
    Blob failing(Pattern(300, 3));
    // All 300 bytes reach the archive before the throw. Key 8 must still stay absent, and the
    // failed rewrite of key 7 must leave its old chunks in place.
    failing.failStore = true;
    EXPECT_THROW(ints.WriteObject(failing, 8), CArchiveException);
    EXPECT_THROW(ints.RewriteObject(failing, 7), CArchiveException);
    EXPECT_EQ(ints.GetObjectCount(), 1);
    ASSERT_TRUE(ints.ReadObject(back, 7));
    EXPECT_EQ(back.bytes, first.bytes);
    EXPECT_FALSE(ints.ReadObject(back, 8));
}

TEST_F(ObjectStoreTest, RewriteLeavesExactlyTheNewChunks) {
    BTStringKeyStore strings(&file);
    BTIntKeyStore ints(&file);
    // Shrinks from 5 chunks to 2, grows from 2 to 5, and goes from 3 to none. Shrinking is the
    // case where old chunks with higher numbers could be left behind.
    for (auto [from, to] : {std::pair<std::size_t, std::size_t>{1000, 250}, {250, 1000}, {401, 0}}) {
        SCOPED_TRACE(from);
        // Clears the object count along with the entries; otherwise the count of 2 below would
        // fail from the second round on.
        strings.RemoveAll();
        ints.RemoveAll();
        Blob older(Pattern(from, 1));
        Blob newer(Pattern(to, 2));
        Blob neighbour(Pattern(30, 3));
        ASSERT_TRUE(strings.WriteObject(older, "Alpha"));
        // This key begins with the text of the rewritten one, so removing old chunks by bare text,
        // without the closing zero byte, would take the neighbour too.
        ASSERT_TRUE(strings.WriteObject(neighbour, "Alphabet"));
        ASSERT_TRUE(strings.RewriteObject(newer, "Alpha"));
        ASSERT_TRUE(ints.WriteObject(older, 1));
        ASSERT_TRUE(ints.WriteObject(neighbour, 2));
        ASSERT_TRUE(ints.RewriteObject(newer, 1));

        // Rounds up: 250 + 199 is 449, giving 2 chunks, while 0 gives 0. The neighbour's 30 bytes
        // add the one further entry expected below.
        const std::size_t chunks = (to + 199) / 200;
        EXPECT_EQ(Chunks(strings, BTStringKeyStore::Prefix("Alpha")).size(), chunks);
        EXPECT_EQ(strings.GetEntryCount(), static_cast<LONG>(chunks + 1));
        // Stays at 2 even when the new image is empty, since a key rewritten to nothing still
        // counts as an object.
        EXPECT_EQ(strings.GetObjectCount(), 2);
        EXPECT_EQ(ints.GetEntryCount(), static_cast<LONG>(chunks + 1));
        EXPECT_EQ(ints.GetObjectCount(), 2);
        Blob back;
        if (to == 0) {
            EXPECT_FALSE(strings.ReadObject(back, "Alpha"));
            EXPECT_FALSE(ints.ReadObject(back, 1));
        } else {
            ASSERT_TRUE(strings.ReadObject(back, "Alpha"));
            EXPECT_EQ(back.bytes, newer.bytes);
            ASSERT_TRUE(ints.ReadObject(back, 1));
            EXPECT_EQ(back.bytes, newer.bytes);
        }
        ASSERT_TRUE(strings.ReadObject(back, "Alphabet"));
        EXPECT_EQ(back.bytes, neighbour.bytes);
    }
}

TEST_F(ObjectStoreTest, DeleteRemovesEveryChunkAndCountsOnce) {
    BTIntKeyStore ints(&file);
    BTStringKeyStore strings(&file);
    // 650 bytes make four chunks, so a count lowered once per chunk rather than once per object
    // would show.
    Blob b(Pattern(650, 1));
    ASSERT_TRUE(ints.WriteObject(b, 3));
    ASSERT_TRUE(strings.WriteObject(b, "x"));
    EXPECT_FALSE(ints.DeleteObject(4));
    EXPECT_FALSE(strings.DeleteObject("y"));
    EXPECT_EQ(ints.GetObjectCount(), 1);
    EXPECT_TRUE(ints.DeleteObject(3));
    EXPECT_TRUE(strings.DeleteObject("x"));
    EXPECT_EQ(ints.GetObjectCount(), 0);
    EXPECT_EQ(ints.GetEntryCount(), 0);
    EXPECT_EQ(strings.GetEntryCount(), 0);
    // A second delete finds nothing and must not lower the count below zero.
    EXPECT_FALSE(ints.DeleteObject(3));
    EXPECT_EQ(ints.GetObjectCount(), 0);
}

TEST_F(ObjectStoreTest, DamagedChunksAreReportedNotHalfRead) {
    BTIntKeyStore store(&file);
    Blob b(Pattern(1000, 1));
    ASSERT_TRUE(store.WriteObject(b, 9));

    // A missing middle chunk.
    std::vector<BYTE> key = BTIntKeyStore::Prefix(9);
    key.push_back(2);
    key.push_back(0);
    ASSERT_EQ(store.Delete(key.data(), static_cast<int>(key.size())), 0);
    Blob back(Pattern(5, 5));
    EXPECT_THROW(store.ReadObject(back, 9), BTDamageException);
    // Loading would have cleared the Blob, so the unchanged bytes show that the gap was found
    // before the object was handed any data.
    EXPECT_EQ(back.bytes, Pattern(5, 5));

    // A short middle chunk.
    ASSERT_TRUE(store.RewriteObject(b, 9));
    std::vector<BYTE> shortChunk = BTIntKeyStore::Prefix(9);
    // Chunk 1 with size 50. The 50 data bytes added next agree with that size, so the entry is
    // consistent in itself; it is damage only because chunks 2 to 4 follow, and a chunk before the
    // last must hold 200.
    for (BYTE x : {1, 0, 50, 0}) shortChunk.push_back(x);
    shortChunk.resize(shortChunk.size() + 50, 0x11);
    ASSERT_EQ(store.InsertOrReplace(shortChunk.data(), static_cast<int>(shortChunk.size())), 0);
    EXPECT_THROW(store.ReadObject(back, 9), BTDamageException);
    EXPECT_EQ(back.bytes, Pattern(5, 5));

    // The damage carries the damaged-database message.
    try {
        store.ReadObject(back, 9);
    } catch (const BTDamageException& e) {
        CString text;
        EXPECT_TRUE(e.GetErrorMessage(text));
        EXPECT_FALSE(text.empty());
    }
}

TEST_F(ObjectStoreTest, PairStoreNeverReturnsAHalfLoadedObject) {
    BTIntPairKeyStore pairs(&file);
    Blob bad(std::vector<BYTE>{0x00, 0x01});  // loads with badSchema
    ASSERT_TRUE(pairs.WriteObject(bad, kTypeSORT, 0));
    Blob reader;
    reader.requireMagic = true;
    // The chunks are complete here and the object itself rejects them. The pair store turns that
    // archive exception into damage, so its callers see one kind of failure for both.
    EXPECT_THROW(pairs.ReadObject(reader, kTypeSORT, 0), BTDamageException);
    // The other stores let the object's own exception through.
    BTIntKeyStore ints(&file);
    ASSERT_TRUE(ints.WriteObject(bad, 1));
    EXPECT_THROW(ints.ReadObject(reader, 1), CArchiveException);
    // Deleting doesn't load the object, so one that can't be read can still be removed.
    EXPECT_TRUE(pairs.DeleteObject(kTypeSORT, 0));
    EXPECT_FALSE(pairs.ReadObject(reader, kTypeSORT, 0));
}

TEST_F(ObjectStoreTest, TextKeysFollowTheFixedCollation) {
    BTStringKeyStore store(&file);
    // Holds words that differ only in case or accent. Each must count as a key of its own, or a
    // later write would be refused as a duplicate.
    std::vector<std::string> keys = {"apple", "Apple", "\xC9mile", "Emile", "emile", "Zebra", "zz",
                                     "\xE9t\xE9", "ete", "Ol\xE9", "a", "b", "10", "9"};
    Blob b(Pattern(250, 1));
    for (const std::string& k : keys) ASSERT_TRUE(store.WriteObject(b, k)) << k;
    std::vector<std::string> got;
    BTreeCursor c(&store);
    ASSERT_TRUE(c.First());
    do {
        // With 250 bytes each object has two chunks. NextKey steps over the second one; stepping
        // by entry would list each key twice.
        got.push_back(BTStringKeyStore::GetStringKey(c));
    } while (c.NextKey());
    std::vector<std::string> expected = keys;
    std::sort(expected.begin(), expected.end(),
              [](const std::string& x, const std::string& y) { return charset::Collate(x, y) < 0; });
    EXPECT_EQ(got, expected);
    EXPECT_EQ(store.GetObjectCount(), static_cast<LONG>(keys.size()));

    BTreeCursor s(&store);
    // Leaves the cursor on the object found, and the ReadObject overload below reads from that
    // position without being given the key.
    EXPECT_TRUE(store.SeekKey(s, "Emile"));
    Blob back;
    EXPECT_TRUE(store.ReadObject(back, s));
    EXPECT_EQ(back.bytes, b.bytes);
    EXPECT_FALSE(store.SeekKey(s, "Emilf"));
}

TEST_F(ObjectStoreTest, OrdinalCountsObjectsBeforeTheUpperCasedText) {
    BTStringKeyStore store(&file);
    BTreeCursor c(&store);
    // An empty tree gives -1, which sets it apart from 0, the answer when objects exist but none
    // comes before the text.
    EXPECT_EQ(store.GetOrdinal(c, "A"), -1);
    Blob b(Pattern(450, 1));  // three chunks each: ordinals count objects
    for (const char* k : {"B", "D", "F", "H"}) ASSERT_TRUE(store.WriteObject(b, k));
    EXPECT_EQ(store.GetOrdinal(c, "A"), 0);
    EXPECT_EQ(store.GetOrdinal(c, "b"), 0);
    // The text is upper-cased first, so "e" is looked up as "E". B and D come before it, giving 2,
    // and the cursor stops on the next object, F.
    EXPECT_EQ(store.GetOrdinal(c, "e"), 2);
    EXPECT_EQ(BTStringKeyStore::GetStringKey(c), "F");
    // Past the last key the ordinal equals the number of objects.
    EXPECT_EQ(store.GetOrdinal(c, "Z"), 4);
}

TEST_F(ObjectStoreTest, LongTextKeysAreRefusedNotCut) {
    BTStringKeyStore store(&file);
    Blob b(Pattern(200, 1));
    const std::string longest(BTStringKeyStore::kMaxKeyText, 'k');
    ASSERT_TRUE(store.WriteObject(b, longest));
    Blob back;
    ASSERT_TRUE(store.ReadObject(back, longest));
    EXPECT_EQ(back.bytes, b.bytes);
    EXPECT_THROW(store.WriteObject(b, longest + "k"), CArchiveException);
    // The longest key is present, so if the text were cut to fit, this read would find that object
    // and return true.
    EXPECT_FALSE(store.ReadObject(back, longest + "k"));
}

TEST_F(ObjectStoreTest, RandomOperationsMatchAMapModel) {
    BTStringKeyStore store(&file);
    std::map<std::string, std::vector<BYTE>> model;
    // The fixed seed replays the same sequence on each run. Forty keys over 600 steps make
    // repeated writes, rewrites and deletes of one key common.
    std::mt19937 rng(5);
    for (int step = 0; step < 600; ++step) {
        std::string key = "k" + std::to_string(rng() % 40);
        // Three draws in four give one or two chunks, the rest up to 2999 bytes or 15 chunks, so
        // rewrites change the chunk count in both directions.
        std::size_t size = rng() % 4 == 0 ? rng() % 3000 : 1 + rng() % 400;
        Blob b(Pattern(size, static_cast<unsigned>(step)));
        switch (rng() % 4) {
            case 0:
                EXPECT_EQ(store.WriteObject(b, key), model.count(key) == 0 ? TRUE : FALSE);
                // emplace leaves an existing entry alone, which mirrors the refused write.
                model.emplace(key, b.bytes);
                break;
            case 1:
                // Rewriting succeeds for an absent key too and then creates it, as the model's
                // operator[] does.
                EXPECT_TRUE(store.RewriteObject(b, key));
                model[key] = b.bytes;
                break;
            case 2:
                EXPECT_EQ(store.DeleteObject(key), model.erase(key) == 1 ? TRUE : FALSE);
                break;
            case 3: {
                Blob back;
                auto it = model.find(key);
                EXPECT_EQ(store.ReadObject(back, key), it != model.end() ? TRUE : FALSE);
                if (it != model.end()) {
                    EXPECT_EQ(back.bytes, it->second);
                }
                break;
            }
        }
        ASSERT_EQ(store.GetObjectCount(), static_cast<LONG>(model.size())) << step;
    }
    // The steps above see only what the store returns; this checks the pages and the tree
    // structure that 600 changes left behind.
    BTCheckResult check = CheckPagedFile(file, {BTCheckTree{"strings", store.GetHeader(), &store}});
    EXPECT_TRUE(check.IsOk()) << (check.m_faults.empty() ? "" : check.m_faults.front());
}

TEST_F(ObjectStoreTest, RecoveryReadsTheObjectsAroundACorruptedLeaf) {
    BTIntKeyStore store(&file);
    std::map<DWORD, std::vector<BYTE>> objects;
    for (DWORD id = 1; id <= 300; ++id) {
        // Sizes run from 150 to 549 bytes, one to three chunks. Id 1 gets 187 bytes and one chunk,
        // id 10 gets 520 and three.
        Blob b(Pattern(150 + (id * 37) % 400, id));
        ASSERT_TRUE(store.WriteObject(b, id));
        objects[id] = b.bytes;
    }
    // Where the chunks of every object lie.
    std::map<DWORD, std::set<LONG>> pagesOf;
    std::vector<LONG> leaves;
    BTreeCursor walk(&store);
    ASSERT_TRUE(walk.First());
    do {
        // A set, because the chunks of one object may be split over neighbouring leaves.
        pagesOf[BTIntKeyStore::GetIntKey(walk)].insert(walk.m_page);
        // Entries of one leaf are adjacent in tree order, so comparing with the last page is
        // enough to list each leaf once.
        if (leaves.empty() || leaves.back() != walk.m_page) leaves.push_back(walk.m_page);
    } while (walk.Next());
    ASSERT_GE(leaves.size(), 6u);
    file.Commit();  // pages to the file, buffers dropped

    // Corrupt a leaf in the middle: its slot 0 no longer points at 14.
    const LONG bad = leaves[leaves.size() / 2];
    BTPageBuffer* buffer = file.GetPage(bad, TRUE);
    buffer->Data()[btree::kSlot0Offset] = 0x77;
    // The flag was earned by the page's former content, so it must not stand after the edit.
    buffer->m_bChecked = false;

    std::vector<DWORD> expected;
    for (const auto& [id, pages] : pagesOf) {
        // An object is lost as soon as one of its chunks lies on the bad page, even if the others
        // are on sound ones.
        if (!pages.count(bad)) expected.push_back(id);
    }
    ASSERT_LT(expected.size(), objects.size());

    std::vector<DWORD> recovered;
    BTreeCursor c(&store);
    ASSERT_TRUE(c.First());
    int calls = 0;
    while (c.IsOnEntry()) {
        // ReadNextObject has to move the cursor on even when it returns false. The limit turns a
        // cursor that stays put into a failure instead of an endless loop.
        ASSERT_LT(++calls, 1000);
        Blob b;
        DWORD id = 0;
        // False means that something was skipped, not that the end was reached; only IsOnEntry
        // ends the loop.
        if (store.ReadNextObject(b, c, id)) {
            recovered.push_back(id);
            EXPECT_EQ(b.bytes, objects[id]) << id;
        }
    }
    EXPECT_EQ(recovered, expected);
    // The last id recovered must lie beyond the middle, which shows that reading went on after the
    // corrupted leaf.
    EXPECT_GT(recovered.back(), static_cast<DWORD>(objects.size() / 2));
}

TEST_F(ObjectStoreTest, RecoverySkipsBrokenObjectsOnSoundPages) {
    BTIntKeyStore store(&file);
    for (DWORD id = 1; id <= 5; ++id) {
        Blob b(Pattern(450, id));
        ASSERT_TRUE(store.WriteObject(b, id));
    }
    // Each object has chunks 0, 1 and 2. Object 3 loses its middle one and object 4 its first, so
    // recovery meets a gap and then a run that doesn't start at 0.
    std::vector<BYTE> key = BTIntKeyStore::Prefix(3);
    key.push_back(1);
    key.push_back(0);
    ASSERT_EQ(store.Delete(key.data(), static_cast<int>(key.size())), 0);
    // A chunk 1 whose chunk 0 is missing.
    key = BTIntKeyStore::Prefix(4);
    key.push_back(0);
    key.push_back(0);
    ASSERT_EQ(store.Delete(key.data(), static_cast<int>(key.size())), 0);

    std::vector<DWORD> recovered;
    BTreeCursor c(&store);
    ASSERT_TRUE(c.First());
    while (c.IsOnEntry()) {
        Blob b;
        DWORD id = 0;
        if (store.ReadNextObject(b, c, id)) recovered.push_back(id);
    }
    // Object 5 comes right after two broken ones, so skipping must stop exactly at the next key.
    EXPECT_EQ(recovered, (std::vector<DWORD>{1, 2, 5}));
    Blob b;
    DWORD id = 0;
    // With the cursor past the last entry the call returns false.
    EXPECT_FALSE(store.ReadNextObject(b, c, id));
}

}  // namespace

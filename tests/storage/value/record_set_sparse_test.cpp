// Sparse record sets (a rare term's among many records): runs of empty
// blocks before, between and after members are written exactly as packing
// every block one by one would write them, and read back the same; the
// sparse block list behaves block for block as the dense bitmap the
// archive form describes.

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <random>
#include <vector>

#include "platform/core/archive.h"
#include "storage/value/record_set.h"
#include "tests/storage/archive_bytes.h"

namespace {

using archive_bytes::Bytes;

// The archive form built block by block from the packing routine alone.
Bytes Reference(const DBRecordSet& set) {
    Bytes out = archive_bytes::Hex("00 01 00 00");  // the empty name
    const auto count = static_cast<std::uint32_t>(set.GetCount());
    for (int k = 0; k < 4; ++k) out.push_back(static_cast<BYTE>(count >> (8 * k)));
    const int blocks = set.GetBlockCount();
    out.push_back(static_cast<BYTE>(blocks & 0xFF));
    out.push_back(static_cast<BYTE>(blocks >> 8));
    for (int b = 0; b < blocks; ++b) {
        std::uint8_t raw[DBRecordSet::kBlockBytes] = {};
        for (int bit = 0; bit < DBRecordSet::kIdsPerBlock; ++bit)
            if (set.Contains(b * DBRecordSet::kIdsPerBlock + bit))
                raw[bit >> 3] = static_cast<std::uint8_t>(raw[bit >> 3] | (1 << (bit & 7)));
        const std::vector<std::uint8_t> packed = record_set_format::PackBlock(raw);
        out.push_back(static_cast<BYTE>(packed.size()));
        if (packed.empty())
            out.insert(out.end(), raw, raw + DBRecordSet::kBlockBytes);
        else
            out.insert(out.end(), packed.begin(), packed.end());
    }
    return out;
}

TEST(RecordSetArchive, RunsOfEmptyBlocksAreWrittenAsPackedOneByOne) {
    constexpr int kBlock = DBRecordSet::kIdsPerBlock;
    struct Case {
        const char* name;
        std::vector<int> ids;
        int extraTrailingBlocks;  // empty blocks added after the last member
    };
    const Case cases[] = {
        {"one empty block first", {kBlock}, 0},
        {"255 empty blocks first", {255 * kBlock + 3}, 0},
        {"256 empty blocks first", {256 * kBlock + 1023}, 0},
        {"257 empty blocks first", {257 * kBlock}, 0},
        {"runs between members", {0, 300 * kBlock + 5, 300 * kBlock + 6, 812 * kBlock + 1000}, 0},
        {"empty blocks last", {7}, 513},
        {"every block empty", {}, 600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DBRecordSet set;
        int highest = -1;
        for (int id : c.ids) {
            set.Add(id);
            highest = id;
        }
        if (c.extraTrailingBlocks > 0) {
            // Adding and removing a far id leaves the blocks up to it.
            const int far = (highest / kBlock + c.extraTrailingBlocks) * kBlock;
            set.Add(far);
            set.Remove(far);
        }
        const Bytes written = archive_bytes::Store([&](CArchive& ar) { set.Serialize(ar); });
        EXPECT_EQ(written, Reference(set));
        DBRecordSet back;
        EXPECT_EQ(archive_bytes::Load(written, [&](CArchive& ar) { back.Serialize(ar); }), 0u);
        EXPECT_EQ(back, set);
    }
}

// The bitmap as the archive form describes it: every block present, with
// the set operations' rules for extending the block list.
struct DenseSet {
    using Block = std::array<std::uint32_t, DBRecordSet::kWordsPerBlock>;
    std::vector<Block> blocks;
    std::int32_t flags = 0;

    void ExtendTo(std::size_t n) {
        if (blocks.size() < n) blocks.resize(n, Block{});
    }
    void Add(int id) {
        if (id < 0) return;
        ExtendTo(static_cast<std::size_t>(id / 1024 + 1));
        blocks[static_cast<std::size_t>(id / 1024)][static_cast<std::size_t>(id % 1024 / 32)] |= 1u << (id % 32);
    }
    void Remove(int id) {
        if (id < 0 || static_cast<std::size_t>(id / 1024) >= blocks.size()) return;
        blocks[static_cast<std::size_t>(id / 1024)][static_cast<std::size_t>(id % 1024 / 32)] &= ~(1u << (id % 32));
    }
    void Unite(const DenseSet& o) {
        ExtendTo(std::max<std::size_t>(o.blocks.size(), 1));
        for (std::size_t b = 0; b < o.blocks.size(); ++b)
            for (int w = 0; w < 32; ++w) blocks[b][static_cast<std::size_t>(w)] |= o.blocks[b][static_cast<std::size_t>(w)];
    }
    void Intersect(const DenseSet& o) {
        ExtendTo(std::max<std::size_t>(o.blocks.size(), 1));
        for (std::size_t b = 0; b < blocks.size(); ++b)
            for (int w = 0; w < 32; ++w)
                blocks[b][static_cast<std::size_t>(w)] &= b < o.blocks.size() ? o.blocks[b][static_cast<std::size_t>(w)] : 0;
    }
    void Xor(const DenseSet& o) {
        ExtendTo(o.blocks.size());
        for (std::size_t b = 0; b < o.blocks.size(); ++b)
            for (int w = 0; w < 32; ++w) blocks[b][static_cast<std::size_t>(w)] ^= o.blocks[b][static_cast<std::size_t>(w)];
    }
    int Count() const {
        int n = 0;
        for (const Block& block : blocks)
            for (std::uint32_t word : block) n += std::popcount(word);
        return n;
    }
};

// Random operations over wide id ranges (up to 300 blocks, most of them
// empty) on sparse sets and on the dense model: after each, the same block
// count, the same words in every block, the same count and flag word, and
// the same archive bytes; uniting an archived set equals operator|= but
// keeps the flag word.
TEST(RecordSetSparse, BehavesAsTheDenseBitmapUnderRandomOperations) {
    std::mt19937 rng(2027);
    constexpr int kSets = 4;
    DBRecordSet sets[kSets];
    DenseSet dense[kSets];
    auto check = [&](int i) {
        const DBRecordSet& set = sets[i];
        const DenseSet& model = dense[i];
        ASSERT_EQ(set.GetBlockCount(), static_cast<int>(model.blocks.size()));
        for (int b = 0; b < set.GetBlockCount(); ++b) {
            const DBRecordSet::Block* block = set.GetBlock(b);
            if (block == nullptr)
                ASSERT_EQ(model.blocks[static_cast<std::size_t>(b)], DenseSet::Block{}) << "block " << b;
            else
                ASSERT_EQ(*block, model.blocks[static_cast<std::size_t>(b)]) << "block " << b;
        }
        ASSERT_EQ(set.GetBlock(set.GetBlockCount()), nullptr);
        ASSERT_EQ(set.GetCount(), model.Count());
        ASSERT_EQ(set.GetFlags(), model.flags);
        const Bytes written = archive_bytes::Store([&](CArchive& ar) { sets[i].Serialize(ar); });
        ASSERT_EQ(written, Reference(set));
        DBRecordSet back;
        ASSERT_EQ(archive_bytes::Load(written, [&](CArchive& ar) { back.Serialize(ar); }), 0u);
        back.SetFlags(set.GetFlags());
        ASSERT_TRUE(back == set);
    };
    for (int step = 0; step < 3000; ++step) {
        const int i = static_cast<int>(rng() % kSets);
        const int j = static_cast<int>(rng() % kSets);
        const int range = step % 7 == 0 ? 300 * 1024 : 20 * 1024;
        const int id = static_cast<int>(rng() % static_cast<unsigned>(range)) - 3;
        switch (rng() % 10) {
        case 0:
        case 1:
        case 2:
            sets[i].Add(id);
            dense[i].Add(id);
            break;
        case 3:
            sets[i].Remove(id);
            dense[i].Remove(id);
            break;
        case 4:
            sets[i] |= sets[j];
            if (i != j) {
                dense[i].flags |= dense[j].flags;
                dense[i].Unite(dense[j]);
            }
            break;
        case 5:
            sets[i] &= sets[j];
            if (i != j) {
                dense[i].flags &= dense[j].flags;
                dense[i].Intersect(dense[j]);
            }
            break;
        case 6: {
            const int combined = dense[i].flags | dense[j].flags;
            if (i == j) {
                if (combined == 0)
                    for (auto& block : dense[i].blocks) block.fill(0);
            } else if (combined == 0) {
                dense[i].Xor(dense[j]);
            }
            dense[i].flags = combined;
            sets[i] ^= sets[j];
            break;
        }
        case 7: {
            const Bytes image = archive_bytes::Store([&](CArchive& ar) { sets[j].Serialize(ar); });
            ASSERT_EQ(archive_bytes::Load(image, [&](CArchive& ar) { sets[i].UniteArchived(ar); }), 0u);
            dense[i].Unite(dense[j]);
            break;
        }
        case 8: {
            // A set read back from its archive form, then changed again.
            const Bytes image = archive_bytes::Store([&](CArchive& ar) { sets[j].Serialize(ar); });
            DBRecordSet back;
            ASSERT_EQ(archive_bytes::Load(image, [&](CArchive& ar) { back.Serialize(ar); }), 0u);
            back.SetFlags(sets[i].GetFlags());
            sets[i] = back;
            const std::int32_t flags = dense[i].flags;
            dense[i] = dense[j];
            dense[i].flags = flags;
            break;
        }
        default:
            if (rng() % 20 == 0) {
                sets[i].RemoveAll();
                dense[i].blocks.clear();
            } else {
                const int f = rng() % 3 == 0 ? 1 : 0;
                sets[i].SetFlags(f);
                dense[i].flags = f;
            }
            break;
        }
        ASSERT_NO_FATAL_FAILURE(check(i)) << "step " << step;
        bool intersects = false;
        for (int id2 = sets[i].GetNext(-1); id2 >= 0 && !intersects; id2 = sets[i].GetNext(id2))
            intersects = sets[j].Contains(id2);
        ASSERT_EQ(sets[i].Intersects(sets[j]), intersects) << "step " << step;
    }
}

// A damaged block in the middle of an archived set: uniting it keeps the
// members of the blocks before it, counted.
TEST(RecordSetSparse, UnitingADamagedImageKeepsTheBlocksBeforeIt) {
    DBRecordSet source;
    source.Add(5);
    source.Add(3 * 1024 + 7);
    Bytes image = archive_bytes::Store([&](CArchive& ar) { source.Serialize(ar); });
    // The last block's packed bytes: cut them so that they unpack short.
    ASSERT_GT(image.size(), 2u);
    image.erase(image.end() - 2, image.end());
    DBRecordSet result;
    result.Add(2);
    EXPECT_THROW(archive_bytes::Load(image, [&](CArchive& ar) { result.UniteArchived(ar); }), CArchiveException);
    EXPECT_EQ(result.GetCount(), 2);
    EXPECT_TRUE(result.Contains(5));
    EXPECT_FALSE(result.Contains(3 * 1024 + 7));
}

}  // namespace

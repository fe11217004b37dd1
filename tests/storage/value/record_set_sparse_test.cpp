// Sparse record sets (a rare term's among many records): runs of empty
// blocks before, between and after members are written exactly as packing
// every block one by one would write them, and read back the same.

#include <gtest/gtest.h>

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

}  // namespace

#pragma once
// DBRecordSet: a named set of record ids held as a bitmap of 128-byte blocks.
//
// The all-records set, the marked set, every group, search result and
// selection is one. Membership, Add and Remove touch one word; the set
// algebra runs block by block over 32-bit words.
//
// Bitmap: block b covers the ids b*1024 .. b*1024+1023. Id n is bit n mod 8
// of byte (n mod 1024) >> 3 of its block, so, read as little-endian 32-bit
// words, word w of block b holds the ids b*1024+32w .. b*1024+32w+31 with the
// lowest id in bit 0. In memory each block is 32 such words (the byte order
// only matters in the archive form, which record_set.cpp writes byte by
// byte). Blocks are added up to the highest block ever needed and are only
// dropped when the set is emptied, so trailing blocks may be all zero.
//
// Sparse in memory: the block list holds, per block, the index of its words
// in a pool, or -1 for a block that has never held a member, which has no
// words at all (it reads as 32 zero words). A block gets its words on its
// first write. So a term's set of a few members among 100,000 records (98
// blocks in the archive form, nearly all empty) reads, unites and
// intersects in the cost of its few non-empty blocks; a copy is two vector
// copies. The archive form still lists every block (Serialize).
//
// The archive form (Serialize) and its packing are described at the top of
// record_set.cpp.

#include <array>
#include <cstdint>
#include <vector>

#include "platform/core/object.h"
#include "storage/value/styled_string.h"

class DBRecordSet : public CObject {
public:
    static constexpr int kIdsPerBlock = 1024;
    static constexpr int kBlockBytes = 128;
    static constexpr int kWordsPerBlock = 32;
    // The archive form counts blocks in 16 bits: ids below this limit fit.
    static constexpr int kMaxArchivedBlocks = 0xFFFF;

    using Block = std::array<std::uint32_t, kWordsPerBlock>;

    DBRecordSet() = default;
    explicit DBRecordSet(const CString& name);
    DBRecordSet(const DBRecordSet& other);
    ~DBRecordSet() override = default;

    // Replaces the bitmap, the count and the flag word; the name stays.
    DBRecordSet& operator=(const DBRecordSet& other);

    // The set's name (a group's name); "" for unnamed sets.
    const CStyledString& GetName() const { return m_name; }
    CStyledString& GetName() { return m_name; }
    void SetName(const CStyledString& name) { m_name = name; }

    // Set by the query evaluation; combined by the set operations.
    std::int32_t GetFlags() const { return m_flags; }
    void SetFlags(std::int32_t flags) { m_flags = flags; }

    // Count 0, all blocks freed; the name and the flag word stay.
    void RemoveAll();
    int GetCount() const { return m_count; }
    int GetBlockCount() const { return static_cast<int>(m_index.size()); }

    // Negative ids are ignored by all three.
    void Add(int id);
    void Remove(int id);
    bool Contains(int id) const;

    // The smallest member greater than id (-1 gives the first member); -1
    // when there is none. Iterate with GetNext from -1 until it returns -1.
    int GetNext(int id) const;
    // The smallest non-negative id that is not a member.
    int GetFirstFree() const;

    // Same object, or equal counts, equal block counts and identical blocks:
    // sets that differ only in trailing zero blocks compare unequal.
    bool operator==(const DBRecordSet& other) const;
    // True when the two sets have a member in common.
    bool Intersects(const DBRecordSet& other) const;

    DBRecordSet& operator|=(const DBRecordSet& other);
    DBRecordSet& operator&=(const DBRecordSet& other);
    // With a nonzero combined flag word the members stay as they are.
    DBRecordSet& operator^=(const DBRecordSet& other);
    // A copy of the left operand (its name included) combined with the right.
    DBRecordSet operator|(const DBRecordSet& other) const;
    DBRecordSet operator&(const DBRecordSet& other) const;
    DBRecordSet operator^(const DBRecordSet& other) const;

    // Writes or reads the archive form (record_set.cpp). Reading empties the
    // set first, recounts the members from the bitmap and leaves the flag
    // word alone; a short or damaged block raises CArchiveException
    // endOfFile, with the set holding the blocks read before it.
    void Serialize(CArchive& ar) override;
    // Reads one archived set (the form Serialize writes) and unites its
    // members into this set, without making a set of it: name, count and
    // flag word of this set are kept (the count is raised by the members
    // gained). Damage raises CArchiveException endOfFile as Serialize does,
    // with the members of the blocks read before it united.
    void UniteArchived(CArchive& ar);

    // Block b's 32 words, or null for a block that holds no words (all
    // zero) or lies beyond the last block. Valid until the set changes.
    const Block* GetBlock(int b) const {
        if (b < 0 || static_cast<std::size_t>(b) >= m_index.size() || m_index[static_cast<std::size_t>(b)] < 0)
            return nullptr;
        return &m_pool[static_cast<std::size_t>(m_index[static_cast<std::size_t>(b)])];
    }

private:
    static constexpr std::int32_t kNoWords = -1;

    void ExtendTo(std::size_t blockCount);
    // Block b's words, given words (zero) when it had none; b must exist.
    Block& Materialise(std::size_t b);
    Block* WordsOf(std::size_t b) {
        return m_index[b] < 0 ? nullptr : &m_pool[static_cast<std::size_t>(m_index[b])];
    }
    void Recount();
    // Reads the block list of the archive form after the name and count:
    // unite false fills this (emptied) set, true ORs into it.
    void ReadBlocks(CArchive& ar, bool unite);

    std::int32_t m_flags = 0;
    CStyledString m_name;
    int m_count = 0;
    // Per block: the index of its words in m_pool, or kNoWords.
    std::vector<std::int32_t> m_index;
    // The words of the blocks that have any; each is named by exactly one
    // m_index entry.
    std::vector<Block> m_pool;
};

// The packing of one 128-byte block in the archive form (record_set.cpp).
namespace record_set_format {
// Packs the block; returns the packed bytes, or an empty vector when the
// packed form would not be shorter than 128 bytes (the block is then stored
// raw).
std::vector<std::uint8_t> PackBlock(const std::uint8_t (&block)[DBRecordSet::kBlockBytes]);
// Unpacks `size` packed bytes into block. False when they do not unpack to
// exactly 128 bytes (damage); nothing is ever written past the block.
bool UnpackBlock(const std::uint8_t* packed, std::size_t size,
                 std::uint8_t (&block)[DBRecordSet::kBlockBytes]);
}  // namespace record_set_format

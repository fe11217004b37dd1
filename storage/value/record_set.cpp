// Record sets and their archive form.
//
// Archive form (DBRecordSet::Serialize), little-endian. FROZEN: stored in
// the database's typed blocks, in groups and in drag-and-drop data.
//
//   field          width        content
//   name           variable     the styled-string form (styled_string.cpp)
//   member count   int32        members in the set (a reader recounts them)
//   block count    uint16       blocks that follow (at most 65,535)
//   per block:
//     length       uint8        n = packed length 1..127, or 0 for raw
//     data         n or 128     the packed block, or the 128 raw bytes
//
// A raw block is the 128 bitmap bytes: id b*1024 + 8k + j is bit j of byte k.
//
// Packing one block:
//   1. prev = 1 when the first byte is 0, else 0 (so it differs from it).
//   2. Walk the bytes. A byte different from prev is written as it is and
//      becomes prev. A byte equal to prev starts a run: it and the following
//      bytes equal to prev (within the block) are written as two bytes, prev
//      and the run length (1..127; the first byte never repeats prev, so no
//      run is longer).
//   3. An output that would reach 128 bytes is dropped: the block is written
//      raw with length 0.
// Unpacking mirrors it: prev = 1 when the first packed byte is 0, else 0; a
// packed byte different from prev is copied and becomes prev; a byte equal to
// prev is followed by a count c and stands for c copies of prev.
//
// Worked examples:
//   only id 0          01 00 00 ... 00  ->  04 | 01 00 00 7E
//   ids 0..1023        FF x 128         ->  03 | FF FF 7F
//   empty block        00 x 128         ->  03 | 00 00 7F
//   00 01 00 01 ...    (no runs)        ->  00 | the 128 raw bytes
//
// Reading rules (the bytes are untrusted):
//   1. Packed data that would unpack to more or fewer than 128 bytes, or that
//      ends after a prev byte without its count, is damage: CArchiveException
//      endOfFile, as for a short read. Nothing is written past the block.
//   2. The member count is recounted from the bitmap; the stored one is not
//      trusted. Only blocks with members cost a count: an empty block
//      (00 00 7F) is recognised by its packed bytes and gets no words.
//   3. On an exception the set keeps the blocks read before it, with its
//      count recounted over them.

#include "storage/value/record_set.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "platform/core/archive.h"
#include "platform/core/exceptions.h"

namespace record_set_format {

std::vector<std::uint8_t> PackBlock(const std::uint8_t (&block)[DBRecordSet::kBlockBytes]) {
    std::vector<std::uint8_t> out;
    out.reserve(DBRecordSet::kBlockBytes);
    std::uint8_t prev = block[0] == 0 ? 1 : 0;
    int i = 0;
    while (i < DBRecordSet::kBlockBytes) {
        if (block[i] != prev) {
            prev = block[i++];
            out.push_back(prev);
        } else {
            int run = 0;
            while (i < DBRecordSet::kBlockBytes && block[i] == prev) {
                ++run;
                ++i;
            }
            out.push_back(prev);
            out.push_back(static_cast<std::uint8_t>(run));
        }
        if (out.size() >= static_cast<std::size_t>(DBRecordSet::kBlockBytes)) return {};
    }
    return out;
}

bool UnpackBlock(const std::uint8_t* packed, std::size_t size,
                 std::uint8_t (&block)[DBRecordSet::kBlockBytes]) {
    if (size == 0) return false;
    std::size_t out = 0;
    std::uint8_t prev = packed[0] == 0 ? 1 : 0;
    for (std::size_t i = 0; i < size; ++i) {
        const std::uint8_t b = packed[i];
        if (b != prev) {
            if (out >= DBRecordSet::kBlockBytes) return false;
            block[out++] = b;
            prev = b;
        } else {
            if (i + 1 >= size) return false;
            const std::size_t count = packed[++i];
            if (count > DBRecordSet::kBlockBytes - out) return false;
            std::memset(block + out, prev, count);
            out += count;
        }
    }
    return out == static_cast<std::size_t>(DBRecordSet::kBlockBytes);
}

}  // namespace record_set_format

namespace {

using Block = DBRecordSet::Block;
using RawBlock = std::uint8_t[DBRecordSet::kBlockBytes];

void ToBytes(const Block& block, RawBlock& raw) {
    for (int w = 0; w < DBRecordSet::kWordsPerBlock; ++w) {
        for (int k = 0; k < 4; ++k) raw[4 * w + k] = static_cast<std::uint8_t>(block[w] >> (8 * k));
    }
}

void FromBytes(const RawBlock& raw, Block& block) {
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(block.data(), raw, sizeof raw);
    } else {
        for (int w = 0; w < DBRecordSet::kWordsPerBlock; ++w) {
            std::uint32_t v = 0;
            for (int k = 0; k < 4; ++k) v |= static_cast<std::uint32_t>(raw[4 * w + k]) << (8 * k);
            block[w] = v;
        }
    }
}

bool IsZero(const Block* block) {
    return block == nullptr || std::all_of(block->begin(), block->end(), [](std::uint32_t w) { return w == 0; });
}

// Set bits of 64 bits, without the library call a build for the baseline
// x86-64 makes of std::popcount.
int Bits64(std::uint64_t v) {
    v = v - ((v >> 1) & 0x5555555555555555ull);
    v = (v & 0x3333333333333333ull) + ((v >> 2) & 0x3333333333333333ull);
    v = (v + (v >> 4)) & 0x0F0F0F0F0F0F0F0Full;
    return static_cast<int>((v * 0x0101010101010101ull) >> 56);
}

int CountBits(const Block& block) {
    int n = 0;
    for (int w = 0; w < DBRecordSet::kWordsPerBlock; w += 2)
        n += Bits64(static_cast<std::uint64_t>(block[w]) | static_cast<std::uint64_t>(block[w + 1]) << 32);
    return n;
}

// The packed form of an empty block: length 3, then 00 00 7F.
constexpr BYTE kEmptyPacked[] = {3, 0, 0, 0x7F};

}  // namespace

DBRecordSet::DBRecordSet(const CString& name) : m_name(name) {}

DBRecordSet::DBRecordSet(const DBRecordSet& other)
    : CObject(other),
      m_flags(other.m_flags),
      m_name(other.m_name),
      m_count(other.m_count),
      m_index(other.m_index),
      m_pool(other.m_pool) {}

DBRecordSet& DBRecordSet::operator=(const DBRecordSet& other) {
    if (this != &other) {
        m_index = other.m_index;
        m_pool = other.m_pool;
        m_count = other.m_count;
        m_flags = other.m_flags;
    }
    return *this;
}

void DBRecordSet::RemoveAll() {
    m_count = 0;
    std::vector<std::int32_t>().swap(m_index);
    std::vector<Block>().swap(m_pool);
}

void DBRecordSet::ExtendTo(std::size_t blockCount) {
    if (m_index.size() < blockCount) m_index.resize(blockCount, kNoWords);
}

DBRecordSet::Block& DBRecordSet::Materialise(std::size_t b) {
    if (m_index[b] < 0) {
        m_index[b] = static_cast<std::int32_t>(m_pool.size());
        m_pool.emplace_back();
        m_pool.back().fill(0);
    }
    return m_pool[static_cast<std::size_t>(m_index[b])];
}

void DBRecordSet::Add(int id) {
    if (id < 0) return;
    const auto b = static_cast<std::size_t>(id / kIdsPerBlock);
    ExtendTo(b + 1);
    std::uint32_t& word = Materialise(b)[(id % kIdsPerBlock) / 32];
    const std::uint32_t mask = 1u << (id % 32);
    if ((word & mask) == 0) {
        word |= mask;
        ++m_count;
    }
}

void DBRecordSet::Remove(int id) {
    if (id < 0) return;
    const auto b = static_cast<std::size_t>(id / kIdsPerBlock);
    if (b >= m_index.size() || m_index[b] < 0) return;
    std::uint32_t& word = m_pool[static_cast<std::size_t>(m_index[b])][(id % kIdsPerBlock) / 32];
    const std::uint32_t mask = 1u << (id % 32);
    if ((word & mask) != 0) {
        word &= ~mask;
        --m_count;
    }
}

bool DBRecordSet::Contains(int id) const {
    if (id < 0) return false;
    const Block* block = GetBlock(id / kIdsPerBlock);
    return block != nullptr && ((*block)[(id % kIdsPerBlock) / 32] >> (id % 32) & 1u) != 0;
}

int DBRecordSet::GetNext(int id) const {
    if (id < -1) id = -1;
    if (id == 0x7FFFFFFF) return -1;
    const std::int64_t from = static_cast<std::int64_t>(id) + 1;
    std::size_t b = static_cast<std::size_t>(from / kIdsPerBlock);
    int w = static_cast<int>((from % kIdsPerBlock) / 32);
    std::uint32_t mask = ~0u << (from % 32);
    for (; b < m_index.size(); ++b, w = 0, mask = ~0u) {
        if (m_index[b] < 0) continue;
        const Block& block = m_pool[static_cast<std::size_t>(m_index[b])];
        for (; w < kWordsPerBlock; ++w, mask = ~0u) {
            const std::uint32_t word = block[static_cast<std::size_t>(w)] & mask;
            if (word != 0) return static_cast<int>(b * kIdsPerBlock) + w * 32 + std::countr_zero(word);
        }
    }
    return -1;
}

int DBRecordSet::GetFirstFree() const {
    for (std::size_t b = 0; b < m_index.size(); ++b) {
        if (m_index[b] < 0) return static_cast<int>(b * kIdsPerBlock);
        const Block& block = m_pool[static_cast<std::size_t>(m_index[b])];
        for (int w = 0; w < kWordsPerBlock; ++w) {
            if (block[static_cast<std::size_t>(w)] != ~0u) {
                return static_cast<int>(b * kIdsPerBlock) + w * 32 + std::countr_one(block[static_cast<std::size_t>(w)]);
            }
        }
    }
    return static_cast<int>(m_index.size() * kIdsPerBlock);
}

bool DBRecordSet::operator==(const DBRecordSet& other) const {
    if (this == &other) return true;
    if (m_count != other.m_count || m_index.size() != other.m_index.size()) return false;
    for (std::size_t b = 0; b < m_index.size(); ++b) {
        const Block* x = GetBlock(static_cast<int>(b));
        const Block* y = other.GetBlock(static_cast<int>(b));
        if (x == nullptr || y == nullptr) {
            if (!IsZero(x) || !IsZero(y)) return false;
        } else if (*x != *y) {
            return false;
        }
    }
    return true;
}

bool DBRecordSet::Intersects(const DBRecordSet& other) const {
    const std::size_t n = std::min(m_index.size(), other.m_index.size());
    for (std::size_t b = 0; b < n; ++b) {
        const Block* x = GetBlock(static_cast<int>(b));
        const Block* y = other.GetBlock(static_cast<int>(b));
        if (x == nullptr || y == nullptr) continue;
        for (int w = 0; w < kWordsPerBlock; ++w)
            if (((*x)[static_cast<std::size_t>(w)] & (*y)[static_cast<std::size_t>(w)]) != 0) return true;
    }
    return false;
}

void DBRecordSet::Recount() {
    std::int64_t n = 0;
    for (const Block& block : m_pool) n += CountBits(block);
    m_count = static_cast<int>(n);
}

DBRecordSet& DBRecordSet::operator|=(const DBRecordSet& other) {
    if (this == &other) return *this;
    m_flags |= other.m_flags;
    ExtendTo(std::max<std::size_t>(other.m_index.size(), 1));
    for (std::size_t b = 0; b < other.m_index.size(); ++b) {
        const Block* theirs = other.GetBlock(static_cast<int>(b));
        if (theirs == nullptr) continue;
        Block& mine = Materialise(b);
        int gained = 0;
        for (int w = 0; w < kWordsPerBlock; ++w) {
            const std::uint32_t before = mine[static_cast<std::size_t>(w)];
            const std::uint32_t after = before | (*theirs)[static_cast<std::size_t>(w)];
            if (after != before) gained += Bits64(after ^ before);
            mine[static_cast<std::size_t>(w)] = after;
        }
        m_count += gained;
    }
    return *this;
}

DBRecordSet& DBRecordSet::operator&=(const DBRecordSet& other) {
    if (this == &other) return *this;
    m_flags &= other.m_flags;
    ExtendTo(std::max<std::size_t>(other.m_index.size(), 1));
    for (std::size_t b = 0; b < m_index.size(); ++b) {
        Block* mine = WordsOf(b);
        if (mine == nullptr) continue;
        const Block* theirs = other.GetBlock(static_cast<int>(b));
        if (theirs == nullptr) {
            mine->fill(0);
        } else {
            for (int w = 0; w < kWordsPerBlock; ++w) (*mine)[static_cast<std::size_t>(w)] &= (*theirs)[static_cast<std::size_t>(w)];
        }
    }
    Recount();
    return *this;
}

DBRecordSet& DBRecordSet::operator^=(const DBRecordSet& other) {
    if (this == &other) {
        // x ^ x: the flag word is kept (its OR with itself); with a nonzero
        // flag word the members stay, as for any other operand.
        if (m_flags == 0) {
            for (Block& block : m_pool) block.fill(0);
            m_count = 0;
        }
        return *this;
    }
    m_flags |= other.m_flags;
    if (m_flags != 0) return *this;
    ExtendTo(other.m_index.size());
    for (std::size_t b = 0; b < other.m_index.size(); ++b) {
        const Block* theirs = other.GetBlock(static_cast<int>(b));
        if (theirs == nullptr) continue;
        Block& mine = Materialise(b);
        for (int w = 0; w < kWordsPerBlock; ++w) mine[static_cast<std::size_t>(w)] ^= (*theirs)[static_cast<std::size_t>(w)];
    }
    Recount();
    return *this;
}

DBRecordSet DBRecordSet::operator|(const DBRecordSet& other) const {
    DBRecordSet r(*this);
    r |= other;
    return r;
}

DBRecordSet DBRecordSet::operator&(const DBRecordSet& other) const {
    DBRecordSet r(*this);
    r &= other;
    return r;
}

DBRecordSet DBRecordSet::operator^(const DBRecordSet& other) const {
    DBRecordSet r(*this);
    r ^= other;
    return r;
}

void DBRecordSet::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        // Trailing zero blocks carry no members; only a set too large for the
        // 16-bit block count loses them, so that the stored count is never
        // cut short.
        std::size_t blocks = m_index.size();
        if (blocks > static_cast<std::size_t>(kMaxArchivedBlocks)) {
            while (blocks > 0 && IsZero(GetBlock(static_cast<int>(blocks - 1)))) --blocks;
            if (blocks > static_cast<std::size_t>(kMaxArchivedBlocks)) {
                CArchiveException::Throw(CArchiveException::generic, ar.GetFileName());
            }
        }
        WriteStyledString(ar, m_name);
        ar << static_cast<std::int32_t>(m_count);
        ar << static_cast<WORD>(blocks);
        // An empty block always packs to 00 00 7F: a sparse set (a rare
        // term's among many records) is mostly such blocks, written here in
        // runs without packing each.
        static const std::vector<BYTE> emptyRun = [] {
            std::vector<BYTE> run;
            for (int i = 0; i < 256; ++i) run.insert(run.end(), std::begin(kEmptyPacked), std::end(kEmptyPacked));
            return run;
        }();
        for (std::size_t b = 0; b < blocks; ++b) {
            const Block* block = GetBlock(static_cast<int>(b));
            if (IsZero(block)) {
                std::size_t run = 1;
                while (b + run < blocks && run < 256 && IsZero(GetBlock(static_cast<int>(b + run)))) ++run;
                ar.Write(emptyRun.data(), static_cast<UINT>(run * sizeof kEmptyPacked));
                b += run - 1;
                continue;
            }
            RawBlock raw;
            ToBytes(*block, raw);
            std::vector<std::uint8_t> packed = record_set_format::PackBlock(raw);
            if (packed.empty()) {
                ar << static_cast<BYTE>(0);
                ar.Write(raw, sizeof raw);
            } else {
                ar << static_cast<BYTE>(packed.size());
                ar.Write(packed.data(), static_cast<UINT>(packed.size()));
            }
        }
        return;
    }

    RemoveAll();
    ReadStyledString(ar, m_name);
    std::int32_t storedCount = 0;
    ar >> storedCount;  // recounted below
    ReadBlocks(ar, false);
}

void DBRecordSet::UniteArchived(CArchive& ar) {
    // The name is read past (into one scratch string: the program is
    // single-threaded) and the count is not needed.
    static CStyledString s_name;
    ReadStyledString(ar, s_name);
    std::int32_t storedCount = 0;
    ar >> storedCount;
    ReadBlocks(ar, true);
}

void DBRecordSet::ReadBlocks(CArchive& ar, bool unite) {
    WORD blockCount = 0;
    ar >> blockCount;
    // Every block takes at least 3 bytes (length and one packed run).
    ar.EnsureAvailable(static_cast<std::uint64_t>(blockCount) * 3);
    // As operator|= extends: to the other's block count, and to one block
    // when both have none.
    const std::size_t blocksBefore = m_index.size();
    ExtendTo(unite ? std::max<std::size_t>(blockCount, 1) : blockCount);
    // Reading recounts only the blocks it fills; uniting counts the members
    // each block gains.
    std::int64_t count = unite ? m_count : 0;
    WORD b = 0;
    try {
        while (b < blockCount) {
            // Straight from the archive's buffer: a run of empty blocks costs
            // a look at four bytes each; a block that the buffer holds whole
            // is unpacked from there; any other is read.
            std::span<const BYTE> ahead = ar.PeekBuffered(sizeof kEmptyPacked);
            std::size_t used = 0;
            while (b < blockCount && ahead.size() - used >= sizeof kEmptyPacked &&
                   std::memcmp(ahead.data() + used, kEmptyPacked, sizeof kEmptyPacked) == 0) {
                used += sizeof kEmptyPacked;
                ++b;
            }
            if (used > 0) {
                ar.SkipBuffered(used);
                continue;
            }
            std::uint8_t local[255];
            const std::uint8_t* data = local;
            BYTE length = 0;
            const std::size_t need = ahead.empty() ? 1 : 1u + (ahead[0] == 0 ? kBlockBytes : ahead[0]);
            if (ahead.size() < need) ahead = ar.PeekBuffered(need);
            if (ahead.size() >= need && need > 1) {
                length = ahead[0];
                data = ahead.data() + 1;
                ar.SkipBuffered(need);
            } else {
                ar >> length;
                ar.ReadExact(local, length == 0 ? kBlockBytes : length);
            }
            const WORD at = b++;
            RawBlock raw;
            if (length == 0) {
                std::memcpy(raw, data, sizeof raw);
            } else if (!record_set_format::UnpackBlock(data, length, raw)) {
                b = at;
                CArchiveException::Throw(CArchiveException::endOfFile, ar.GetFileName());
            }
            Block words;
            FromBytes(raw, words);
            if (IsZero(&words)) continue;
            Block& mine = Materialise(at);
            if (!unite) {
                mine = words;
                count += CountBits(words);
                continue;
            }
            for (int w = 0; w < kWordsPerBlock; ++w) {
                const std::uint32_t before = mine[static_cast<std::size_t>(w)];
                const std::uint32_t after = before | words[static_cast<std::size_t>(w)];
                if (after != before) count += Bits64(after ^ before);
                mine[static_cast<std::size_t>(w)] = after;
            }
        }
    } catch (...) {
        // Only the blocks read so far stay (the ones after them have no
        // words yet).
        m_index.resize(std::max<std::size_t>(blocksBefore, b));
        m_count = static_cast<int>(count);
        throw;
    }
    m_count = static_cast<int>(count);
}

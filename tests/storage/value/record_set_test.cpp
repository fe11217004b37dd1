/*
 * Pins down the archive bytes of a record set and its behaviour in memory. The archive tests write
 * sets through Serialize, compare the bytes with hand-built images, and feed damaged or misleading
 * images back in; the others check membership, iteration, copying and set algebra, partly against
 * std::set. Ids lie in blocks of 1024 bits, and the number of blocks is visible state: it affects
 * both equality and the written bytes. Write, Read, Members and FromBlockBytes carry sets between
 * these forms.
 */
#include "storage/value/record_set.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <set>
#include <vector>

#include "platform/core/archive.h"
#include "platform/core/exceptions.h"
#include "tests/storage/archive_bytes.h"

namespace {

using archive_bytes::Bytes;
using archive_bytes::Concat;
using archive_bytes::Hex;

Bytes Write(const DBRecordSet& set) {
    // Serialize handles both storing and loading and so is not const; the cast lets const sets be
    // passed when storing.
    return archive_bytes::Store([&](CArchive& ar) { const_cast<DBRecordSet&>(set).Serialize(ar); });
}

std::size_t Read(const Bytes& bytes, DBRecordSet& set) {
    return archive_bytes::Load(bytes, [&](CArchive& ar) { set.Serialize(ar); });
}

std::set<int> Members(const DBRecordSet& s) {
    std::set<int> out;
    // GetNext returns the first member above its argument, so -1 starts before id 0, and a result
    // of -1 ends the walk.
    for (int id = s.GetNext(-1); id != -1; id = s.GetNext(id)) out.insert(id);
    return out;
}

// A set whose block `block` holds exactly the given 128 bytes.
DBRecordSet FromBlockBytes(const Bytes& raw, int block = 0) {
    DBRecordSet s;
    for (int k = 0; k < 128; ++k) {
        for (int bit = 0; bit < 8; ++bit) {
            // The low bit of a byte is the lowest id: 0x04 in byte 1 of block 0 is id 8 * 1 + 2 =
            // 10. Since only set bits reach Add, an all-zero block yields a set with no blocks at
            // all.
            if (raw[static_cast<std::size_t>(k)] >> bit & 1) s.Add(block * 1024 + 8 * k + bit);
        }
    }
    return s;
}

Bytes Alternating(int literalCount, std::uint8_t tail) {
    Bytes raw(128);
    // Neighbouring bytes differ in the first literalCount positions, so nothing there can be
    // packed as a run. The tail may extend the last of them: with 125 and tail 0, byte 124 is
    // already 0 and the final run is four bytes long.
    for (int i = 0; i < 128; ++i) raw[static_cast<std::size_t>(i)] = i < literalCount ? static_cast<std::uint8_t>(i & 1) : tail;
    return raw;
}

Bytes Prefix(const Bytes& b, std::size_t n) { return Bytes(b.begin(), b.begin() + static_cast<std::ptrdiff_t>(n)); }

// The empty name: an empty styled string (full form, no runs).
const Bytes kNoName = Hex("00 01 00 00");

TEST(RecordSetArchive, PackedFormsAreByteExact) {
    DBRecordSet all;
    for (int id = 0; id < 1024; ++id) all.Add(id);
    DBRecordSet second;
    second.Add(1024);
    DBRecordSet named("Grp");
    named.Add(0);
    struct Case {
        const char* name;
        DBRecordSet set;
        Bytes bytes;
    };
    // After the name come a four-byte member count, a two-byte block count, both low byte first,
    // and then the blocks. Each block starts with its packed length, or 00 followed by 128 raw
    // bytes. A run is its byte written twice and then the number of repeats after the first: 01 00
    // 00 7E is one 01 and 1 + 126 zeros, 128 bytes in all. The last two rows sit on either side of
    // the limit: 125 + 2 = 127 bytes is kept, 126 + 2 = 128 is stored raw.
    const std::vector<Case> cases = {
        {"empty set", DBRecordSet(), Concat({kNoName, Hex("00 00 00 00  00 00")})},
        {"only id 0", FromBlockBytes(Concat({Hex("01"), Bytes(127, 0)})),
         Concat({kNoName, Hex("01 00 00 00  01 00  04 01 00 00 7E")})},
        {"ids 0 to 1023", all, Concat({kNoName, Hex("00 04 00 00  01 00  03 FF FF 7F")})},
        {"empty first block", second,
         Concat({kNoName, Hex("01 00 00 00  02 00  03 00 00 7F  04 01 00 00 7E")})},
        {"named set", named, Concat({Hex("03 47 72 70 00 03 00"), Hex("01 00 00 00  01 00  04 01 00 00 7E")})},
        {"alternating bytes are stored raw", FromBlockBytes(Alternating(128, 0)),
         Concat({kNoName, Hex("40 00 00 00  01 00  00"), Alternating(128, 0)})},
        {"packing to 127 bytes is kept", FromBlockBytes(Alternating(125, 0)),
         Concat({kNoName, Hex("3E 00 00 00  01 00  7F"), Prefix(Alternating(125, 0), 125),
                 Hex("00 03")})},
        {"packing to 128 bytes gives up", FromBlockBytes(Alternating(126, 1)),
         Concat({kNoName, Hex("41 00 00 00  01 00  00"), Alternating(126, 1)})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Write(c.set), c.bytes);
        DBRecordSet back;
        EXPECT_EQ(Read(c.bytes, back), 0u);
        EXPECT_EQ(back, c.set);
        // The name is compared on its own, so a lost name shows up as its own failure.
        EXPECT_EQ(back.GetName().GetText(), c.set.GetName().GetText());
    }
}

TEST(RecordSetArchive, BlockPackingRoundTripsEveryShape) {
    std::mt19937 rng(99);
    for (int round = 0; round < 2000; ++round) {
        std::uint8_t block[128];
        // Mixtures of runs and noise, so both packed and raw blocks occur.
        int i = 0;
        while (i < 128) {
            // Every fourth round uses runs of 1 to 3 bytes. A run takes three bytes once packed,
            // so a pair grows by one, a triple breaks even, and such blocks often end up raw.
            int len = 1 + static_cast<int>(rng() % (round % 4 == 0 ? 3 : 60));
            std::uint8_t v = static_cast<std::uint8_t>(rng() % 3 == 0 ? rng() : (rng() % 2) * 0xFF);
            // The second condition cuts the last run off at the end of the block.
            for (int k = 0; k < len && i < 128; ++k) block[i++] = v;
        }
        std::vector<std::uint8_t> packed = record_set_format::PackBlock(block);
        std::uint8_t back[128];
        if (packed.empty()) continue;  // stored raw
        // The length must stay below 128, since a block that does not shrink is meant to be stored
        // raw.
        ASSERT_LT(packed.size(), 128u);
        ASSERT_TRUE(record_set_format::UnpackBlock(packed.data(), packed.size(), back));
        ASSERT_EQ(0, std::memcmp(block, back, 128)) << "round " << round;
    }
}

TEST(RecordSetArchive, DamagedBlocksAreReportedAndNeverOverrun) {
    // One good block, then the damaged one: the set keeps the good block.
    const Bytes head = Concat({kNoName, Hex("05 00 00 00  02 00  04 01 00 00 7E")});
    struct Case {
        const char* name;
        Bytes block;
    };
    // The first row unpacks to 1 + 128 = 129 bytes, one too many, and the third to only 1 + 16 =
    // 17. The fourth has a doubled byte but no repeat count after it. The last two announce more
    // bytes than follow.
    const Case cases[] = {
        {"unpacks past 128 bytes", Hex("04 01 00 00 7F")},
        {"a count far past the block", Hex("06 01 00 00 7E 00 FF")},
        {"unpacks short of 128 bytes", Hex("03 00 00 10")},
        {"ends after a repeat byte", Hex("02 01 01")},
        {"packed bytes cut short", Hex("04 01 00")},
        {"raw bytes cut short", Concat({Hex("00"), Bytes(100, 0xAA)})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DBRecordSet s("old");
        // Id 99999 lies in block 97, so the old set has 98 blocks; the checks below show that none
        // of them survive a failed read.
        s.Add(99999);
        // A plain try block is used because the cause inside the exception is checked as well as
        // its type.
        try {
            Read(Concat({head, c.block}), s);
            ADD_FAILURE() << "no exception";
        } catch (const CArchiveException& e) {
            EXPECT_EQ(e.m_cause, CArchiveException::endOfFile);
        }
        EXPECT_EQ(s.GetBlockCount(), 1);
        // The header claims 5 members, but the one good block holds only id 0.
        EXPECT_EQ(s.GetCount(), 1);  // recounted over the blocks read
        EXPECT_EQ(Members(s), std::set<int>{0});
    }
}

TEST(RecordSetArchive, MemberCountIsRecountedNotTrusted) {
    // Each header count is wrong, as the single block holds just id 0. The values include zero,
    // the largest positive 32-bit number and one that is negative when read as signed.
    for (const char* count : {"00 00 00 00", "FF FF FF 7F", "FF FF FF FF", "02 00 00 00"}) {
        SCOPED_TRACE(count);
        DBRecordSet s;
        s.SetFlags(7);
        Read(Concat({kNoName, Hex(count), Hex("01 00  04 01 00 00 7E")}), s);
        EXPECT_EQ(s.GetCount(), 1);
        EXPECT_EQ(s.GetFlags(), 7);  // the flag word is not archived
    }
    // A block count the file cannot hold fails before allocating.
    DBRecordSet s;
    EXPECT_THROW(Read(Concat({kNoName, Hex("00 00 00 00 FF FF 03 00 00 7F")}), s), CArchiveException);
}

TEST(RecordSetArchive, RandomSetsUpToAMillionIdsRoundTrip) {
    std::mt19937 rng(2024);
    struct Shape {
        int maxId;
        int members;
    };
    const Shape shapes[] = {{100, 50}, {5000, 10}, {1'000'000, 1'000}, {1'000'000, 600'000}, {1'000'000, 1'000'000}};
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.members);
        DBRecordSet s("random");
        std::set<int> model;
        // Drawing at random until every id has turned up would take many times more draws, so the
        // full set is filled in order. Its model then comes from the set itself, which makes the
        // count check below a comparison of GetCount with iteration.
        if (shape.members >= shape.maxId) {
            for (int id = 0; id < shape.maxId; ++id) s.Add(id);
            model = Members(s);
        } else {
            // The loop counts distinct ids through the model. Repeated draws still reach Add, so
            // the set must not count a member twice.
            while (static_cast<int>(model.size()) < shape.members) {
                int id = static_cast<int>(rng() % static_cast<unsigned>(shape.maxId));
                model.insert(id);
                s.Add(id);
            }
        }
        ASSERT_EQ(s.GetCount(), static_cast<int>(model.size()));
        Bytes bytes = Write(s);
        DBRecordSet back;
        EXPECT_EQ(Read(bytes, back), 0u);
        EXPECT_EQ(back, s);
        EXPECT_EQ(back.GetCount(), static_cast<int>(model.size()));
        EXPECT_EQ(Members(back), model);
    }
}

TEST(RecordSetArchive, SetsBeyondTheBlockCountLimit) {
    // Id 65535 * 1024 = 67107840 lies in block 65535, and a set holding it needs 65536 blocks, one
    // more than 16 bits can express.
    const int far = 65535 * 1024;  // first id the 16-bit block count cannot reach
    DBRecordSet trailing;
    trailing.Add(3);
    trailing.Add(far);
    // Remove clears the bit but keeps the block list at its length, which leaves the set over the
    // limit with only zeros there.
    trailing.Remove(far);
    // Only zero blocks lie beyond the limit: they are left out.
    DBRecordSet back;
    Read(Write(trailing), back);
    // Members are compared instead of the sets, because the set read back has fewer blocks and
    // would be unequal.
    EXPECT_EQ(Members(back), std::set<int>{3});

    DBRecordSet tooLarge;
    tooLarge.Add(far);
    EXPECT_THROW(Write(tooLarge), CArchiveException);
}

TEST(RecordSet, MembershipAndIteration) {
    DBRecordSet s;
    s.Add(5000);
    // 5000 / 1024 is 4, so blocks 0 to 4 must exist.
    EXPECT_EQ(s.GetBlockCount(), 5);
    EXPECT_EQ(s.GetNext(-1), 5000);
    EXPECT_EQ(s.GetNext(5000), -1);
    EXPECT_EQ(s.GetNext(-100), 5000);
    s.Add(5000);
    EXPECT_EQ(s.GetCount(), 1);
    // None of these four calls may change anything: the first two name absent ids, the last two a
    // negative one. Removing an id beyond the last block must not extend the list either, as the
    // block count below confirms.
    s.Remove(4);
    s.Remove(1'000'000);
    s.Remove(-3);
    s.Add(-3);
    EXPECT_EQ(s.GetCount(), 1);
    EXPECT_FALSE(s.Contains(-1));
    EXPECT_FALSE(s.Contains(1'000'000));
    EXPECT_EQ(s.GetBlockCount(), 5);
    s.Add(0x7FFFFFFF / 1024 * 0);  // id 0
    EXPECT_EQ(s.GetNext(-1), 0);
    // The largest int has no successor, so the search must end here without computing id + 1 past
    // the range.
    EXPECT_EQ(s.GetNext(0x7FFFFFFF), -1);

    DBRecordSet free;
    EXPECT_EQ(free.GetFirstFree(), 0);
    for (int id : {0, 1, 3}) free.Add(id);
    EXPECT_EQ(free.GetFirstFree(), 2);
    DBRecordSet full;
    for (int id = 0; id < 1024; ++id) full.Add(id);
    // With every bit of the only block taken, the answer is the first id after it.
    EXPECT_EQ(full.GetFirstFree(), 1024);

    full.RemoveAll();
    EXPECT_EQ(full.GetCount(), 0);
    // Unlike Remove, RemoveAll gives up the blocks too.
    EXPECT_EQ(full.GetBlockCount(), 0);
}

TEST(RecordSet, CopyAssignAndCompare) {
    DBRecordSet a("Alpha");
    a.Add(7);
    a.SetFlags(2);
    DBRecordSet copy(a);
    EXPECT_EQ(copy.GetName().GetText(), "Alpha");
    EXPECT_EQ(copy.GetFlags(), 2);
    EXPECT_EQ(copy, a);

    DBRecordSet b("Beta");
    b = a;
    EXPECT_EQ(b.GetName().GetText(), "Beta");  // the name is not copied
    EXPECT_EQ(b.GetFlags(), 2);
    EXPECT_TRUE(b.Contains(7));
    // Self-assignment must not clear the members before copying them.
    b = b;
    EXPECT_TRUE(b.Contains(7));

    // Same members but another number of trailing zero blocks: unequal.
    DBRecordSet longer(a);
    // Id 3000 lies in block 2, so this set keeps three blocks while a has one.
    longer.Add(3000);
    longer.Remove(3000);
    EXPECT_FALSE(longer == a);
    EXPECT_TRUE(longer == longer);

    // Operators return a copy of the left operand, name included.
    DBRecordSet u = a | b;
    EXPECT_EQ(u.GetName().GetText(), "Alpha");
}

TEST(RecordSet, AlgebraEdgeCases) {
    DBRecordSet two;
    two.Add(1);
    two.Add(1500);
    DBRecordSet one;
    one.Add(1);
    two &= one;
    EXPECT_EQ(two.GetBlockCount(), 2);  // the second block stays, zeroed
    EXPECT_EQ(Members(two), std::set<int>{1});

    DBRecordSet empty1, empty2;
    empty1 |= empty2;
    // Uniting leaves at least one block even when both sides had none.
    EXPECT_EQ(empty1.GetBlockCount(), 1);

    DBRecordSet flagged;
    flagged.SetFlags(1);
    flagged.Add(2);
    DBRecordSet x;
    x.Add(1);
    // When either side has a non-zero flag word, ^= only merges the flags and leaves the members
    // of the left side alone, so id 2 does not arrive and id 1 stays.
    x ^= flagged;
    EXPECT_EQ(x.GetFlags(), 1);
    EXPECT_EQ(Members(x), std::set<int>{1});

    DBRecordSet self;
    self.Add(4);
    self |= self;
    self &= self;
    EXPECT_EQ(Members(self), std::set<int>{4});
    // Both flag words are zero here, so the members really are combined and cancel out.
    self ^= self;
    EXPECT_EQ(self.GetCount(), 0);
}

// Random operations on several sets, checked against std::set after each.
TEST(RecordSet, MatchesStdSetUnderRandomOperations) {
    std::mt19937 rng(77);
    constexpr int kSets = 4;
    DBRecordSet sets[kSets];
    std::set<int> models[kSets];
    int flags[kSets] = {};
    // An ASSERT inside the lambda leaves only the lambda, so the caller has to test
    // HasFatalFailure to stop the run.
    auto check = [&](int i) {
        ASSERT_EQ(sets[i].GetCount(), static_cast<int>(models[i].size()));
        ASSERT_EQ(Members(sets[i]), models[i]);
        ASSERT_EQ(sets[i].GetFlags(), flags[i]);
        int firstFree = 0;
        while (models[i].count(firstFree)) ++firstFree;
        ASSERT_EQ(sets[i].GetFirstFree(), firstFree);
    };
    for (int step = 0; step < 4000; ++step) {
        int i = static_cast<int>(rng() % kSets);
        int j = static_cast<int>(rng() % kSets);
        // Most ids stay below 3000, so the sets overlap often; every 500th step reaches up to
        // 40000 and makes the block lists differ in length. Subtracting 5 also produces the
        // negative ids -5 to -1.
        int range = step % 500 == 0 ? 40000 : 3000;
        int id = static_cast<int>(rng() % static_cast<unsigned>(range)) - 5;
        switch (rng() % 9) {
            case 0:
            case 1:
            case 2:
                sets[i].Add(id);
                // A negative id is ignored by the set, so the model must not receive it.
                if (id >= 0) models[i].insert(id);
                break;
            case 3:
                sets[i].Remove(id);
                models[i].erase(id);
                break;
            case 4:
                ASSERT_EQ(sets[i].Contains(id), models[i].count(id) == 1);
                {
                    auto it = models[i].upper_bound(std::max(id, -1));
                    ASSERT_EQ(sets[i].GetNext(id), it == models[i].end() ? -1 : *it);
                }
                break;
            case 5: {
                sets[i] |= sets[j];
                // With i equal to j nothing changes, and std::set::insert may not be given a range
                // from the same set.
                if (i != j) {
                    models[i].insert(models[j].begin(), models[j].end());
                    flags[i] |= flags[j];
                }
                break;
            }
            case 6: {
                sets[i] &= sets[j];
                if (i != j) {
                    std::set<int> r;
                    for (int v : models[i]) {
                        if (models[j].count(v)) r.insert(v);
                    }
                    models[i] = r;
                    flags[i] &= flags[j];
                }
                break;
            }
            case 7: {
                // The expected members depend on the flags before the operation, so they are
                // worked out before flags[i] is overwritten. Any flag set keeps the left members;
                // with none set, i equal to j leaves r empty.
                int combined = flags[i] | flags[j];
                std::set<int> r;
                if (combined != 0) {
                    r = models[i];
                } else if (i != j) {
                    for (int v : models[i]) {
                        if (!models[j].count(v)) r.insert(v);
                    }
                    for (int v : models[j]) {
                        if (!models[i].count(v)) r.insert(v);
                    }
                }
                sets[i] ^= sets[j];
                models[i] = r;
                flags[i] = combined;
                break;
            }
            case 8: {
                int f = rng() % 4 == 0 ? 1 : 0;
                sets[i].SetFlags(f);
                flags[i] = f;
                if (rng() % 20 == 0) {
                    // RemoveAll is expected to keep the flag word, so only the members of the
                    // model are cleared.
                    sets[i].RemoveAll();
                    models[i].clear();
                }
                break;
            }
        }
        check(i);
        if (HasFatalFailure()) {
            ADD_FAILURE() << "step " << step;
            return;
        }
    }
    // And the non-assigning operators agree with the assigning ones.
    for (int i = 0; i < kSets; ++i) {
        for (int j = 0; j < kSets; ++j) {
            DBRecordSet u(sets[i]);
            u |= sets[j];
            // Equality also covers the number of blocks, so both forms must extend the block list
            // alike.
            EXPECT_EQ(sets[i] | sets[j], u);
            DBRecordSet n(sets[i]);
            n &= sets[j];
            EXPECT_EQ(sets[i] & sets[j], n);
            DBRecordSet x(sets[i]);
            x ^= sets[j];
            EXPECT_EQ(sets[i] ^ sets[j], x);
        }
    }
}

}  // namespace

/*
 * Checks the 48-bit field set from four sides: the bytes behind the named groups, the handling of
 * single codes, the set operators, and the archive form. Code n is expected in byte n / 8 at bit n
 * % 8, counted from the low bit, and the byte tables and loops below rest on that mapping. The
 * operators are compared with a std::bitset that receives the same changes, so an expected result
 * never comes from the class under test.
 */
#include "storage/value/field_set.h"

#include <gtest/gtest.h>

#include "platform/core/exceptions.h"
#include "tests/storage/archive_bytes.h"

#include <array>
#include <bitset>
#include <random>
#include <string>

namespace {

using Bytes = std::array<std::uint8_t, CFieldSet::kBytes>;

TEST(FieldSet, ConstantGroupsHaveTheirStoredBytes) {
    struct Case {
        const char* name;
        CFieldSet set;
        Bytes bytes;
        int count;
    };
    // Reading the bytes low bit first gives the codes: 0x82 in byte 0 is codes 1 and 7, 0x01 in
    // byte 2 is 16, and 0x40 in byte 3 is 30, hence a count of 4 for the first row.
    const Case cases[] = {
        {"Author", AuthorFieldSet, {0x82, 0x00, 0x01, 0x40, 0x00, 0x00}, 4},
        {"Journal", JournalFieldSet, {0x00, 0x04, 0x00, 0x00, 0x00, 0x00}, 1},
        {"Title", TitleFieldSet, {0x10, 0x0A, 0x00, 0x00, 0x01, 0x00}, 4},
        {"Date", DateFieldSet, {0x00, 0x10, 0x30, 0x00, 0x00, 0x00}, 3},
        {"Keyword", KeywordFieldSet, {0x00, 0x00, 0x00, 0x00, 0x00, 0x20}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.set.GetBytes(), c.bytes);
        EXPECT_EQ(c.set.GetCount(), c.count);
        EXPECT_EQ(CFieldSet::FromBytes(c.bytes), c.set);
    }
}

TEST(FieldSet, AllFieldsSetsEveryBitIncludingRecordNumberAnd46And47) {
    CFieldSet all(CFieldSet::kAllFields);
    EXPECT_EQ(all.GetCount(), 48);
    EXPECT_TRUE(all.Contains(0));
    EXPECT_TRUE(all.Contains(46));
    EXPECT_TRUE(all.Contains(47));
    Bytes ff;
    ff.fill(0xFF);
    EXPECT_EQ(all.GetBytes(), ff);
}

TEST(FieldSet, SingleCodeSitsAtItsBit) {
    for (int code = 0; code < 48; ++code) {
        SCOPED_TRACE(code);
        CFieldSet s(code);
        EXPECT_EQ(s.GetCount(), 1);
        // All six bytes are checked, so a stray bit elsewhere fails too. Code 30 must give 0x40 in
        // byte 3 and zero in the other five.
        for (int i = 0; i < 6; ++i) {
            EXPECT_EQ(s.GetBytes()[i], i == code / 8 ? (1u << (code % 8)) : 0u);
        }
    }
    // Field 45 is byte 5, bit 5.
    EXPECT_EQ(CFieldSet(45).GetBytes()[5], 0x20);
}

TEST(FieldSet, OutOfRangeCodesNeverReachBeyondTheSixBytes) {
    // Constructor, Add and Contains must each ignore such a code. Contains is asked on the full
    // set, where a code wrapped into range would wrongly be found.
    for (int code : {-2, 48, 64, 1000, -1000}) {
        SCOPED_TRACE(code);
        CFieldSet s(code);
        EXPECT_TRUE(s.IsEmpty());
        s.Add(code);
        EXPECT_TRUE(s.IsEmpty());
        EXPECT_FALSE(CFieldSet(CFieldSet::kAllFields).Contains(code));
    }
}

TEST(FieldSet, UnionOfWordIndexGroupsHoldsTenFields) {
    CFieldSet words = AuthorFieldSet | TitleFieldSet | JournalFieldSet | KeywordFieldSet;
    // The four groups share no code, so the counts simply add up: 4 + 4 + 1 + 1.
    EXPECT_EQ(words.GetCount(), 10);
    for (int code : {1, 4, 7, 9, 10, 11, 16, 30, 32, 45}) EXPECT_TRUE(words.Contains(code)) << code;
    EXPECT_FALSE(words.Contains(0));
}

TEST(FieldSet, OperatorsMatchABitsetModel) {
    // The fixed seed repeats the same sets on every run, so a failure can be reproduced.
    std::mt19937 rng(7);
    auto random_set = [&](std::bitset<48>& model) {
        CFieldSet s;
        model.reset();
        for (int i = 0; i < 48; ++i) {
            if (rng() % 3 == 0) {
                s.Add(i);
                model.set(i);
            }
        }
        return s;
    };
    auto same = [](const CFieldSet& s, const std::bitset<48>& m) {
        for (int i = 0; i < 48; ++i) {
            if (s.Contains(i) != m.test(i)) return false;
        }
        // The count is compared separately because the loop looks only at codes 0 to 47.
        return s.GetCount() == static_cast<int>(m.count());
    };
    for (int round = 0; round < 200; ++round) {
        std::bitset<48> ma, mb;
        CFieldSet a = random_set(ma);
        CFieldSet b = random_set(mb);
        EXPECT_TRUE(same(a & b, ma & mb));
        EXPECT_TRUE(same(a | b, ma | mb));
        EXPECT_TRUE(same(a ^ b, ma ^ mb));
        CFieldSet c = a;
        c.Remove(5);
        // The model is changed only after the three operator checks, which still need it to match
        // a.
        ma.reset(5);
        EXPECT_TRUE(same(c, ma));
        c.Empty();
        EXPECT_TRUE(c.IsEmpty());
    }
}

TEST(FieldSet, ArchivesItsSixBytes) {
    const CFieldSet set = AuthorFieldSet | KeywordFieldSet;
    archive_bytes::Bytes bytes = archive_bytes::Store([&](CArchive& ar) { WriteFieldSet(ar, set); });
    EXPECT_EQ(bytes, archive_bytes::Hex("82 00 01 40 00 20"));
    CFieldSet back;
    EXPECT_EQ(archive_bytes::Load(bytes, [&](CArchive& ar) { ReadFieldSet(ar, back); }), 0u);
    EXPECT_EQ(back, set);
    // Three bytes are half a set, so the read must throw instead of filling in the rest.
    EXPECT_THROW(archive_bytes::Load(archive_bytes::Hex("82 00 01"), [&](CArchive& ar) { ReadFieldSet(ar, back); }),
                 CArchiveException);
}

}  // namespace

// The reader of old-format databases against hand-made hex fixtures: the
// identification table, the record-chain and field-data tables, styles,
// underline toggles, code pages, ".BMT" definitions, and damage that must end
// in the short-read error instead of a hang.

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "platform/core/mem_file_system.h"
#include "storage/db/db_database.h"
#include "storage/db/db_record.h"
#include "storage/db/legacy_database.h"

namespace {

using Bytes = std::vector<BYTE>;

// at() throws on an offset outside the block, so a mistake in a fixture shows up at once instead
// of writing past the buffer.
void Put(Bytes& b, std::size_t at, std::initializer_list<int> values) {
    for (int v : values) b.at(at++) = static_cast<BYTE>(v);
}

// Block 0 of a version 12..14 file: byte 249 the version, 250 the text
// flag, 49 the toggle (version 12: byte 120 = 7, 129 the toggle), 254 the
// first free block.
Bytes Header(int version, int mac = 0, int toggle = 0, int firstFree = 0) {
    Bytes h(256, 0);
    // A version 12 header has no version byte at 249, so the mac argument has no place in it and
    // is ignored.
    if (version == 12) {
        Put(h, 120, {7});
        Put(h, 129, {toggle});
    } else {
        Put(h, 249, {version, mac});
        Put(h, 49, {toggle});
    }
    Put(h, 254, {firstFree & 0xFF, firstFree >> 8});
    return h;
}

// A first block of versions 12..14 (signature FD FF FE 00 wf FE 01 num-hi
// num-lo FE 02 .. @35 FE 03 .. @41 FE) with the field data from offset 42.
Bytes Record12(int workform, int number, std::initializer_list<int> fields, int next = 0) {
    Bytes b(256, 0);
    // The record number is stored high byte first, while the link to the next block at offset 254
    // is stored low byte first: 900, which is 0x384, becomes 84 03.
    Put(b, 0, {0xFD, 0xFF, 0xFE, 0x00, workform, 0xFE, 0x01, number >> 8, number & 0xFF, 0xFE, 0x02});
    Put(b, 35, {0xFE, 0x03});
    Put(b, 41, {0xFE});
    Put(b, 42, fields);
    // Written after the field data, so the link stands even if the data should reach it. That
    // leaves offsets 42 to 253 for fields.
    Put(b, 254, {next & 0xFF, next >> 8});
    return b;
}

// Blocks 0..2 of a version 20 file.
Bytes Header20(int mac = 0, int byte1 = 20) {
    // Three blocks of 256 bytes, so the first block joined after this header is number 3. A byte1
    // other than 20 gives a header that must not be recognized.
    Bytes h(768, 0);
    Put(h, 0, {0x80, byte1, 0xB4, 0xF4, 0x5C, 0x00, 0x0C, 0xC1, 0x9A, 0x00, mac});
    return h;
}

// A version 20 block: type, data bytes from offset 1, int32 next at 252.
Bytes Block20(int type, std::initializer_list<int> data, int next = 0) {
    Bytes b(256, 0);
    b[0] = static_cast<BYTE>(type);
    Put(b, 1, data);
    // Only the low 16 bits of the link are filled in, which is plenty for these small files.
    Put(b, 252, {next & 0xFF, (next >> 8) & 0xFF, 0, 0});
    return b;
}

// The parts are laid end to end, so a block's number is its offset in the result divided by 256.
Bytes Join(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

class LegacyDatabaseTest : public ::testing::Test {
protected:
    void Write(const CString& path, Bytes bytes) { fs.TEST_SetBytes(path, std::move(bytes)); }

    // Every record of the file, read as the conversion reads them.
    std::vector<std::unique_ptr<DBRecord>> ReadAll(const CString& path, const CLegacyWorkformDefs* defs = nullptr) {
        CLegacyDatabaseFile file;
        file.OpenOrThrow(path);
        // The free blocks must be known before the scan starts, because a free block can still
        // look like the first block of a record and would be read as one.
        file.ReadFreeBlocks();
        std::vector<std::unique_ptr<DBRecord>> out;
        for (LONG b = file.FirstRecordBlock(); b >= 0; b = file.NextRecordBlock(b)) {
            auto r = std::make_unique<DBRecord>();
            r->m_bAutoDelete = false;
            file.ReadRecord(b, *r, defs);
            out.push_back(std::move(r));
        }
        return out;
    }

    CMemFileSystem fs;
    // Declared after fs, so it is set up once the memory file system exists and is gone before
    // that is destroyed. While it lives, the reader finds the files given to Write.
    CFileSystemScope scope{fs};
};

// Reduces the runs to pairs of length and flags so that they compare in one step; the font face is
// left out.
std::vector<std::pair<int, unsigned>> Runs(const CStyledString& s) {
    std::vector<std::pair<int, unsigned>> out;
    for (int i = 0; i < s.GetRuns().GetSize(); ++i) out.emplace_back(s.GetRuns()[i].length, s.GetRuns()[i].flags);
    return out;
}

TEST_F(LegacyDatabaseTest, IdentificationFollowsTheVersionTable) {
    Bytes paged = Header(14);
    Put(paged, 0, {0xB4, 0xF4, 0x5C, 0x00, 0x0C, 0xC1, 0x9A, 0x00});  // current magic numbers first
    Bytes v12bad = Header(12);
    // This one byte is enough to turn a version 12 header into a file that is not recognized.
    Put(v12bad, 221, {1});
    Bytes mark13 = Header(12);
    Put(mark13, 249, {13});  // byte 249 = 13 wins over the version 12 test
    // Version 0 stands for a file that must be refused. The rows also show that ".DAT" and no
    // extension are accepted but ".txt" is not, that 656 bytes are refused where 768 are accepted,
    // and that a version 14 file with the Mac flag reports toggle 0 although its header holds one.
    struct Case {
        const char* name;
        Bytes bytes;
        int version, mac, toggle;
    } cases[] = {
        {"/v20.dat", Header20(1), 20, 1, 0},
        {"/v20-19.dat", Header20(0, 19), 0, 0, 0},
        {"/v14.dat", Join({Header(14, 0, '_'), Bytes(512, 0)}), 14, 0, '_'},
        {"/v14mac.dat", Join({Header(14, 1, '_'), Bytes(512, 0)}), 14, 1, 0},
        {"/v13.DAT", Join({Header(13, 0, 0x7E), Bytes(512, 0)}), 13, 0, 0x7E},
        {"/v12", Join({Header(12, 0, '|'), Bytes(512, 0)}), 12, 0, '|'},
        {"/v12bad.dat", Join({v12bad, Bytes(512, 0)}), 0, 0, 0},
        {"/mark13.dat", Join({mark13, Bytes(512, 0)}), 13, 0, 0},
        {"/short.dat", Join({Header(14), Bytes(400, 0)}), 0, 0, 0},
        {"/paged.dat", Join({paged, Bytes(512, 0)}), 0, 0, 0},
        {"/v14.txt", Join({Header(14), Bytes(512, 0)}), 0, 0, 0},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        Write(c.name, c.bytes);
        EXPECT_EQ(IsLegacyDatabaseFile(c.name) != FALSE, c.version != 0);
        // A refused file has no version or toggle to compare, so it is not opened.
        if (c.version == 0)
            continue;
        CLegacyDatabaseFile file;
        file.OpenOrThrow(c.name);
        EXPECT_EQ(file.GetVersion(), c.version);
        EXPECT_EQ(file.GetMacText(), c.mac);
        EXPECT_EQ(file.GetToggle(), c.toggle);
    }
}

TEST_F(LegacyDatabaseTest, ACurrentDatabaseWithoutExtensionIsNotLegacy) {
    DBDatabase db;
    // With no extension the name does not rule the file out, so the answer has to come from its
    // contents.
    db.SetPathName("/current");
    db.Create();
    // Makes sure that Create wrote the file; a missing one would throw in the next call instead of
    // giving FALSE.
    ASSERT_NE(fs.TEST_GetBytes("/current"), nullptr);
    EXPECT_FALSE(IsLegacyDatabaseFile("/current"));
    CLegacyDatabaseFile file;
    EXPECT_THROW(file.OpenOrThrow("/current"), CArchiveException);
}

TEST_F(LegacyDatabaseTest, AFileThatCannotBeOpenedThrowsItsFileError) {
    try {
        // A file that cannot be opened is an error and not simply "not legacy", so the call throws
        // instead of returning FALSE.
        IsLegacyDatabaseFile("/missing.dat");
        FAIL() << "no exception";
    } catch (const CFileException& e) {
        EXPECT_EQ(e.m_cause, CFileException::fileNotFound);
    }
}

TEST_F(LegacyDatabaseTest, CodePage437TextGetsSymbolCharacters) {
    // Version 14, text flag 0: field 4 "x" alpha "y", field 10 "B".
    Write("/cp.dat", Join({Header(14), Record12(0, 0x0102, {4 + 3, 'x', 224, 'y', 0xFE, 10 + 3, 'B', 0xFE, 0x5C}),
                           Bytes(256, 0)}));
    auto records = ReadAll("/cp.dat");
    ASSERT_EQ(records.size(), 1u);
    const DBRecord& r = *records[0];
    // The two bytes differ, so reading them in the wrong order would give 0x0201 and fail.
    EXPECT_EQ(r.GetRecordNumber(), 0x0102);
    EXPECT_EQ(r.GetWorkformID(), 0);
    const CStyledString& f4 = r.GetField(4);
    // Code 224 is alpha in code page 437, and the Symbol font shows alpha for the letter "a"
    // (0x61). The character is therefore stored as "a" in a run of its own with the Symbol face,
    // between two runs in the default face.
    EXPECT_EQ(f4.GetText(), "x\x61y");
    ASSERT_EQ(f4.GetRuns().GetSize(), 3);
    EXPECT_EQ(f4.GetRuns()[0].GetFace(), "");
    EXPECT_EQ(f4.GetRuns()[1].GetFace(), "Symbol");
    EXPECT_EQ(f4.GetRuns()[1].length, 1);
    EXPECT_EQ(r.GetField(10).GetText(), "B");
}

TEST_F(LegacyDatabaseTest, UnderlineTogglesCutFieldsIntoRuns) {
    // Flag 4 is underline. Each toggle character switches it and is itself removed, and no empty
    // run is left: "_a_" gives the single run {1, 4}.
    struct Case {
        int toggle;
        std::initializer_list<int> field;
        const char* text;
        std::vector<std::pair<int, unsigned>> runs;
    } cases[] = {
        {'_', {'a', 'b', '_', 'c', 'd', '_', 'e'}, "abcde", {{2, 0}, {2, 4}, {1, 0}}},
        {'_', {'a', 'b', 'c'}, "abc", {{3, 0}}},
        {'_', {'_', 'a', '_'}, "a", {{1, 4}}},
        // Toggle character 0: nothing toggles, the byte stays text.
        {0, {'a', 0, 'b'}, "a\0b", {{3, 0}}},
    };
    for (Case& c : cases) {
        // For versions 12 to 14 the field data starts at offset 40 of the buffer. A field is its
        // number plus 3, its text and 0xFE; 0x5C ends the record.
        Bytes data(40, 0);
        data.push_back(4 + 3);
        data.insert(data.end(), c.field.begin(), c.field.end());
        data.insert(data.end(), {0xFE, 0x5C});
        DBRecord r;
        r.m_bAutoDelete = false;
        ConvertLegacyRecord(data, 12, 0, static_cast<BYTE>(c.toggle), nullptr, r);
        // The length is given explicitly because the last case has a zero byte inside its text. It
        // is the field's size less its toggles: 7 - 2 = 5 for "ab_cd_e", and the full 3 when
        // nothing toggles.
        EXPECT_EQ(r.GetField(4).GetText(), CString(c.text, c.field.size() - (c.toggle ? std::count(c.field.begin(), c.field.end(), c.toggle) : 0)));
        EXPECT_EQ(Runs(r.GetField(4)), c.runs);
    }
}

TEST_F(LegacyDatabaseTest, StyleTablesBecomeRuns) {
    // An item is 20 bytes: its start position in the first four, high byte first, and its face
    // bits at byte 10. It applies from its start until the next item or the end of the text.
    auto item = [](int start, int face) {
        return Bytes{0, 0, 0, static_cast<BYTE>(start), 0, 12, 0, 10, 0, 3, static_cast<BYTE>(face), 0, 0, 12, 0, 0, 0, 0, 0, 0};
    };
    // The head is 6 bytes with the item count in its last two, high byte first. The count is
    // passed separately so that it can disagree with the items that follow.
    auto table = [&](int count, std::initializer_list<Bytes> items) {
        Bytes t{0, 0, 0, 0, static_cast<BYTE>(count >> 8), static_cast<BYTE>(count)};
        for (const Bytes& i : items) t.insert(t.end(), i.begin(), i.end());
        return t;
    };
    // Positions: field 1 "abcdefgh" 0..7, its end 8; field 2 (used, empty)
    // 9; field 4 "xy" 10..11.
    struct Case {
        const char* name;
        Bytes table;
        // Expected pairs of length and flags. Face bits 1, 2 and 4 keep their values, 0x20 becomes
        // 0x100 and 0x40 becomes 0x200, so 0x44 gives 0x204. In "items cross fields" the second
        // item starts at 11, the "y" of field 4, so "x" still has the first item's flag.
        std::vector<std::pair<int, unsigned>> f1, f4;
    } cases[] = {
        {"first item at 5", table(1, {item(5, 1)}), {{5, 0}, {3, 1}}, {{2, 1}}},
        {"items cross fields", table(2, {item(0, 2), item(11, 0x20)}), {{8, 2}}, {{1, 2}, {1, 0x100}}},
        {"subscript", table(1, {item(0, 0x40 | 4)}), {{8, 0x204}}, {{2, 0x204}}},
        {"no table", Bytes{0xFE, 0xFE, 0xFE, 0xFE}, {{8, 0}}, {{2, 0}}},
        // A falling start covers nothing; a start past the text too.
        {"falling start", table(3, {item(0, 1), item(6, 2), item(3, 4)}), {{6, 1}, {2, 2}}, {{2, 2}}},
        {"past the text", table(2, {item(0, 0), item(200, 1)}), {{8, 0}}, {{2, 0}}},
        // A count beyond the bytes left reads the items that are there.
        {"count too big", table(0x7FFF, {item(0, 1), item(2, 0)}), {{2, 1}, {6, 0}}, {{2, 0}}},
        // Rejected tables leave the plain runs.
        {"forbidden face", table(1, {item(0, 0x08)}), {{8, 0}}, {{2, 0}}},
        {"count 0", table(0, {item(0, 1)}), {{8, 0}}, {{2, 0}}},
        {"first byte 0x80", table(0x8001, {item(0, 1)}), {{8, 0}}, {{2, 0}}},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Ten zero bytes stand before the field data of a version 20 record. The first is the
        // workform, here 0, whose fields include 2; that is why the absent field 2 still takes a
        // position. The style table follows the 0xFF that ends the fields.
        Bytes data(10, 0);
        data.insert(data.end(), {1 + 3, 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 0xFE, 4 + 3, 'x', 'y', 0xFE, 0xFF});
        data.insert(data.end(), c.table.begin(), c.table.end());
        DBRecord r;
        r.m_bAutoDelete = false;
        ConvertLegacyRecord(data, 20, 1, 0, nullptr, r);
        EXPECT_EQ(Runs(r.GetField(1)), c.f1);
        EXPECT_EQ(Runs(r.GetField(4)), c.f4);
    }
}

TEST_F(LegacyDatabaseTest, AStyleTableIsIgnoredWhenAFieldIsNotTheWorkforms) {
    // Workform 1 lacks field 1.
    Bytes data(10, 0);
    data[0] = 1;
    // The table is well formed and holds one item with face bit 1 from position 0. If it were
    // applied, the run would be {2, 1} instead of the plain {2, 0} expected below.
    data.insert(data.end(), {1 + 3, 'a', 'b', 0xFE, 0xFF, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 12, 0, 10, 0, 3, 1, 0, 0, 12,
                             0, 0, 0, 0, 0, 0});
    DBRecord r;
    r.m_bAutoDelete = false;
    ConvertLegacyRecord(data, 20, 1, 0, nullptr, r);
    EXPECT_EQ(Runs(r.GetField(1)), (std::vector<std::pair<int, unsigned>>{{2, 0}}));
}

TEST_F(LegacyDatabaseTest, FieldDataJoinsRepeatedFieldsAndSkipsOthers) {
    // Field 4 twice, a code outside 1..45 with its text, an empty field.
    Bytes data(40, 0);
    // Code 60 would be field 57, so "zz" is passed over up to its 0xFE. The two parts of field 4
    // are joined with nothing between them, and the "q" after the closing 0x5C is not read.
    data.insert(data.end(), {4 + 3, 'a', 0xFE, 60, 'z', 'z', 0xFE, 5 + 3, 0xFE, 4 + 3, 'b', 'c', 0xFE, 0x5C, 4 + 3, 'q'});
    DBRecord r;
    r.m_bAutoDelete = false;
    ConvertLegacyRecord(data, 13, 0, 0, nullptr, r);
    EXPECT_EQ(r.GetField(4).GetText(), "abc");
    EXPECT_TRUE(r.GetField(5).IsEmpty());
    // Looks at all 45 fields, so that neither the skipped text nor the text after the end can have
    // landed in another one.
    for (int n = 1; n <= 45; ++n) {
        EXPECT_TRUE(n == 4 || r.GetField(n).IsEmpty()) << n;
    }
}

TEST_F(LegacyDatabaseTest, ChainsFreeBlocksAndTheScan) {
    // Block 1: a free block that looks like a record; block 2: a record
    // continued in block 3 (the field runs on); block 4: a record.
    Bytes first = Record12(2, 7, {4 + 3}, 3);
    // Fills offsets 43 to 253 and leaves no 0xFE, so the field can only end in the next block.
    for (int i = 43; i < 254; ++i) first[static_cast<std::size_t>(i)] = 'a';
    Bytes cont(256, 0);
    Put(cont, 0, {'b', 'c', 0xFE, 0x5C});
    // The header names block 1 as the first free block, and that block's own link of 0 ends the
    // list. If it were not skipped, record number 9 would come out first.
    Write("/chain.dat", Join({Header(13, 0, 0, 1), Record12(3, 9, {4 + 3, 'F', 0xFE, 0x5C}), first, cont,
                              Record12(5, 11, {1 + 3, 'Z', 0xFE, 0x5C})}));
    auto records = ReadAll("/chain.dat");
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0]->GetRecordNumber(), 7);
    EXPECT_EQ(records[0]->GetWorkformID(), 2);
    // Data bytes 1..253 of each block: 211 'a' from the first, then "bc"
    // from byte 1 of the next (byte 0 is not data).
    EXPECT_EQ(records[0]->GetField(4).GetText(), CString(211, 'a') + "c");
    EXPECT_EQ(records[1]->GetField(1).GetText(), "Z");
}

TEST_F(LegacyDatabaseTest, Version20ChainsStopAtAForeignBlockType) {
    Write("/v20.dat", Join({Header20(0), Block20(1, {0, 5, 0, 0, 0, 0, 0, 0, 0, 0, 4 + 3, 'a'}, 4),
                            Block20(1, {3, 6, 0, 0, 0, 0, 0, 0, 0, 0, 1 + 3, 'r', 0xFE, 0xFF, 0xFE, 0xFE, 0xFE, 0xFE}),
                            Block20(2, {'b', 0xFE, 0xFF, 0xFE, 0xFE, 0xFE, 0xFE}, 5), Block20(1, {})}));
    // Block 3 links to block 4, whose type 1 is no continuation: the chain
    // stops there, and block 4 is a record of its own (continued in 5).
    auto records = ReadAll("/v20.dat");
    // A record starts at each type 1 block, here 3, 4 and 6, the last one empty. Block 5 has type
    // 2, so the scan does not take it for a record.
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0]->GetRecordNumber(), 5);
}

TEST_F(LegacyDatabaseTest, DamagedChainsEndInTheShortReadError) {
    // The free list runs from block 1 to block 2 and back to 1.
    Bytes loopingFree = Header(14, 0, 0, 1);
    Bytes free1(256, 0), free2(256, 0);
    Put(free1, 254, {2});
    Put(free2, 254, {1});
    // Links that form a loop or point past the end, in both the free list and the record chains.
    // In the version 20 case the chain goes 3, 4, 5 and back to 4, so comparing with the first
    // block alone would not notice the loop.
    struct Case {
        const char* name;
        Bytes bytes;
    } cases[] = {
        {"/free-cycle.dat", Join({loopingFree, free1, free2})},
        {"/free-past-end.dat", Join({Header(14, 0, 0, 40), Bytes(512, 0)})},
        {"/chain-cycle.dat", Join({Header(14), Record12(0, 1, {4 + 3, 'a'}, 2), Record12(0, 2, {4 + 3, 'b'}, 1)})},
        {"/chain-self.dat", Join({Header(12), Record12(0, 1, {4 + 3, 'a'}, 1), Bytes(256, 0)})},
        {"/chain-past-end.dat", Join({Header(13), Record12(0, 1, {4 + 3, 'a'}, 900), Bytes(256, 0)})},
        {"/v20-cycle.dat", Join({Header20(), Block20(1, {0, 1}, 4), Block20(2, {'a'}, 5), Block20(2, {'b'}, 4)})},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        Write(c.name, c.bytes);
        try {
            // Reads the free blocks and then all records, so damage in either part surfaces from
            // this one call.
            ReadAll(c.name);
            FAIL() << "no exception";
        } catch (const CFileException& e) {
            EXPECT_EQ(e.m_cause, CFileException::endOfFile);
            EXPECT_EQ(e.m_strFileName, c.name);
        }
    }
}

// A definition is 1226 bytes: 45 name slots of 21 (a length byte and 20 characters) up to 945, the
// title's length at 1196, its 22 bytes from 1197, and 7 bytes of field bits from 1219. The lengths
// are parameters so that a test can make them larger than their slots.
Bytes Definition(std::initializer_list<int> fields, int titleLength, const CString& title, int nameLength = 5) {
    Bytes d(1226, 0);
    for (int n = 1; n <= 45; ++n) {
        d[static_cast<std::size_t>((n - 1) * 21)] = static_cast<BYTE>(nameLength);
        for (int i = 0; i < 20; ++i) d[static_cast<std::size_t>((n - 1) * 21 + 1 + i)] = i < 4 ? 'N' : ' ';
    }
    d[1196] = static_cast<BYTE>(titleLength);
    for (std::size_t i = 0; i < title.size() && 1197 + i < 1219; ++i) d[1197 + i] = static_cast<BYTE>(title[i]);
    // Field n is bit n + 3, counted from the low bit of the first byte: field 1 is bit 4 of byte
    // 1219, and field 45 is bit 0 of byte 1225, the last one.
    for (int n : fields) d[static_cast<std::size_t>(1219 + ((n + 3) >> 3))] |= static_cast<BYTE>(1 << ((n + 3) & 7));
    return d;
}

TEST_F(LegacyDatabaseTest, DefinitionsAreReadAndClamped) {
    CLegacyWorkformDefs defs;
    // The leading 1226 bytes are not a definition and are passed over, so their filler must not
    // show up in the count. The second definition claims lengths of 250 and 200, more than its
    // slots hold.
    defs.LoadFromBytes(Join({Bytes(1226, 0xAA), Definition({1, 4, 45}, 9, "My Form  "),
                             Definition({2}, 250, "ABCDEFGHIJKLMNOPQRSTUVWXYZ", 200), Bytes(100, 0)}));
    ASSERT_EQ(defs.GetCount(), 2);  // the trailing partial definition is not one
    EXPECT_EQ(defs.GetAt(0).title, "My Form");
    EXPECT_EQ(defs.GetAt(0).names[1], "NNNN");
    EXPECT_TRUE(defs.GetAt(0).uses[1] && defs.GetAt(0).uses[4] && defs.GetAt(0).uses[45]);
    EXPECT_FALSE(defs.GetAt(0).uses[2]);
    EXPECT_EQ(defs.GetAt(1).title, "ABCDEFGHIJKLMNOPQRSTUV");  // cut to its 22-byte slot
    EXPECT_EQ(defs.GetAt(1).names[3].size(), 4u);               // 20 bytes, trailing spaces dropped
    // Workform numbers from 20 on select the loaded definitions: 21 is the one at index 1, which
    // uses field 2. Number 22 has no definition, so it uses no field.
    EXPECT_TRUE(LegacyWorkformUsesField(21, 2, &defs));
    EXPECT_FALSE(LegacyWorkformUsesField(22, 2, &defs));
    EXPECT_TRUE(LegacyWorkformUsesField(0, 1, &defs));  // the built-in table: f6 = fields 1, 2, 4 ...
    EXPECT_FALSE(LegacyWorkformUsesField(0, 3, &defs));

    try {
        // One byte short of the leading part, which is an error and not an empty list.
        defs.LoadFromBytes(Bytes(1225, 0));
        FAIL() << "no exception";
    } catch (const CArchiveException& e) {
        EXPECT_EQ(e.m_cause, CArchiveException::endOfFile);
    }
}

TEST_F(LegacyDatabaseTest, DefinitionsFileIsFoundInAnyCase) {
    fs.MakeFolder("/db");
    Write("/db/Old.bmt", Bytes(1226, 0));
    // The name comes back as the file system spells it. When there is no such file, the path
    // simply gets ".BMT", without an error.
    EXPECT_EQ(CLegacyWorkformDefs::DefinitionsPathFor("/db/Old.dat"), "/db/Old.bmt");
    EXPECT_EQ(CLegacyWorkformDefs::DefinitionsPathFor("/db/Other.dat"), "/db/Other.BMT");
}

}  // namespace

/*
 * Checks the byte form in which a path and a set of record ids travel, and the code that uses it
 * for the clipboard and for dragging. Most tests build a list, write it with ToBytes and read it
 * back with FromBytes, or feed FromBytes damaged bytes and expect a CArchiveException. The others
 * cover which source paths are usable, the block that names a drag's source grid, and the pruning
 * of the clipboard after deletions. The clipboard tests need a scripted UI alive, since the copied
 * list is published to its clipboard.
 */
#include "records/record_list_data.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <random>

#include "platform/core/exceptions.h"
#include "records/record_edit_view.h"
#include "tests/records/records_fixture.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/temp_dir.h"

namespace {

std::vector<BYTE> Payload(const CString& path, std::initializer_list<int> ids) {
    DBRecordSet set;
    for (int id : ids) set.Add(id);
    return CRecordListData(path, set).ToBytes();
}

using rectest::Members;

// Counts just CArchiveException as a refusal. Another exception, such as a failed allocation for a
// huge length, passes through and fails the calling test.
bool Refused(const std::vector<BYTE>& bytes) {
    try {
        CRecordListData::FromBytes(bytes);
        return false;
    } catch (const CArchiveException&) {
        return true;
    }
}

// The path, then the set: "" (4 bytes of the styled form), count 3, one
// block holding ids 0..2 packed to 07 00 00 7E.
TEST(RecordListData, WritesThePathAndTheSetByteForByte) {
    // Byte 0 is the path length 9, bytes 1 to 9 the path, 10 to 13 the empty styled name. The
    // count is at 14 to 17, the block count at 18 and 19, the packed size 4 at 20. In the block,
    // 07 sets bits 0 to 2 and the last three bytes stand for the remaining 127 zero bytes.
    const std::vector<BYTE> expected{0x09, 0x2F, 0x64, 0x62, 0x2F, 0x61, 0x2E, 0x62, 0x64, 0x74, 0x00, 0x01, 0x00,
                                     0x00, 0x03, 0x00, 0x00, 0x00, 0x01, 0x00, 0x04, 0x07, 0x00, 0x00, 0x7E};
    EXPECT_EQ(Payload("/db/a.bdt", {0, 1, 2}), expected);
}

// FF announces a longer length, so 254 (FE) is the largest that fits in one byte. 255 is written
// as FF followed by the 16-bit value FF 00, low byte first.
TEST(RecordListData, PathLengthTakesOneByteBelow255AndThreeFrom255) {
    const std::vector<BYTE> short254 = Payload("/" + CString(253, 'a'), {});
    ASSERT_GT(short254.size(), 1u);
    EXPECT_EQ(short254[0], 0xFE);
    EXPECT_EQ(short254[1], '/');
    const std::vector<BYTE> long255 = Payload("/" + CString(254, 'a'), {});
    ASSERT_GT(long255.size(), 3u);
    EXPECT_EQ((std::vector<BYTE>(long255.begin(), long255.begin() + 4)), (std::vector<BYTE>{0xFF, 0xFF, 0x00, '/'}));
    EXPECT_EQ(CRecordListData::FromBytes(long255).m_path, "/" + CString(254, 'a'));
}

TEST(RecordListData, RandomSetsRoundTrip) {
    // A fixed seed makes a failing round repeatable. Small spans produce many duplicate ids, large
    // ones sparse blocks. At 1024 ids to a block of 128 bytes, the dense run 5000 to 8999 fills
    // blocks 5 to 7 completely.
    std::mt19937 random(23);
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        DBRecordSet set;
        const int span = 1 + static_cast<int>(random() % 200000);
        const int members = static_cast<int>(random() % 3000);
        for (int i = 0; i < members; ++i) set.Add(static_cast<int>(random() % static_cast<unsigned>(span)));
        // Dense runs too, which pack to long runs of FF.
        if (round % 3 == 0)
            for (int id = 5000; id < 9000; ++id) set.Add(id);
        const CString path = "/home/u/" + std::to_string(round) + ".bdt";
        const CRecordListData read = CRecordListData::FromBytes(CRecordListData(path, set).ToBytes());
        EXPECT_EQ(read.m_path, path);
        EXPECT_EQ(Members(read.m_records), Members(set));
        EXPECT_EQ(read.m_records.GetCount(), set.GetCount());
    }
}

TEST(RecordListData, EveryTruncationIsRefused) {
    DBRecordSet set;
    // The ids fall in blocks 0, 1, 3 and 39, so the cuts land in the path, the header, between
    // blocks and inside them. Length 0, an empty payload, is tried too.
    for (int id : {0, 1, 2, 700, 1500, 4000, 40000}) set.Add(id);
    const std::vector<BYTE> whole = CRecordListData("/db/a.bdt", set).ToBytes();
    for (std::size_t n = 0; n < whole.size(); ++n) {
        SCOPED_TRACE(n);
        EXPECT_TRUE(Refused(std::vector<BYTE>(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(n))));
    }
    // The uncut bytes must be accepted, which shows that the refusals above came from the cutting.
    EXPECT_FALSE(Refused(whole));
}

// Built by hand: path "/a", then the set's header and blocks.
std::vector<BYTE> WithSet(std::vector<BYTE> setBytes) {
    // Appended byte by byte: GCC 12's -O3 reports a range insert onto this
    // short vector as out of bounds.
    std::vector<BYTE> out{0x02, '/', 'a', 0x00, 0x01, 0x00, 0x00};
    out.reserve(out.size() + setBytes.size());
    for (BYTE b : setBytes) out.push_back(b);
    return out;
}

TEST(RecordListData, HostilePayloadsAreRefused) {
    struct Case {
        const char* what;
        std::vector<BYTE> bytes;
    };
    // After the path and name, WithSet's bytes are a 32-bit count, a 16-bit block count, then
    // blocks led by their packed size, where 0 marks a raw block. The two huge paths climb the
    // length forms: FF, then FF FF, then a 32-bit FFFFFFFE, or FFFFFFFF followed by a 64-bit 2^32.
    const std::vector<Case> cases{
        {"65535 blocks claimed, one given", WithSet({0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0x03, 0x00, 0x00, 0x7F})},
        {"a block unpacking past 128 bytes", WithSet({0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x05, 0xFF, 0xFF, 0x7F, 0xFF, 0x02})},
        {"a block unpacking short of 128 bytes", WithSet({0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x02, 0xFF, 0x01})},
        {"a raw block cut short", WithSet({0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0xFF, 0xFF})},
        {"a 4 GB path (32-bit length)", {0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0xFF, 0xFF, '/', 'a'}},
        {"a 4 GB path (64-bit length)",
         {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, '/'}},
        {"a path longer than the payload", {0x40, '/', 'a'}},
        {"a styled name longer than the payload", {0x02, '/', 'a', 0xFF, 0xFF, 0xFF, 0xFF, 0x00}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(Refused(c.bytes));
    }
}

TEST(RecordListData, TheStoredCountIsRecountedFromTheBlocks) {
    std::vector<BYTE> bytes = Payload("/db/a.bdt", {0, 1, 2});
    // Offset 14 is 1 length byte, 9 path bytes and 4 name bytes. The wrong count is neither
    // refused nor kept.
    bytes[14] = 5;  // the count, stored 3
    const CRecordListData read = CRecordListData::FromBytes(bytes);
    EXPECT_EQ(read.m_records.GetCount(), 3);
    EXPECT_EQ(Members(read.m_records), (std::vector<int>{0, 1, 2}));
}

TEST(RecordListData, OnlyAbsolutePathsOfRegularFilesAreUsable) {
    bxtest::TempDir dir;
    const CString file = dir.File("a.bdt");
    std::ofstream(file) << "x";
    const CString fifo = dir.File("pipe");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        CString path;
        bool usable;
    };
    // The last path names the existing file plus a NUL character. A C string call would stop at
    // the NUL and find the file, so the full length has to be examined.
    const std::vector<Case> cases{
        {file, true},         {"a.bdt", false},           {"", false},
        {dir.Path(), false},  {dir.File("none"), false},  {fifo, false},
        {CString(file) + CString(1, '\0'), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(IsUsableSourcePath(c.path), c.usable);
    }
}

TEST(DragSourceBlock, NamesThisProcessAndOneGrid) {
    const std::uint32_t mine = NextGridSerial();
    const std::uint32_t other = NextGridSerial();
    EXPECT_NE(mine, other);
    const std::vector<BYTE> block = MakeDragSourceBlock(mine);
    ASSERT_EQ(block.size(), 8u);
    EXPECT_TRUE(IsOwnDragSource(block, mine));
    EXPECT_FALSE(IsOwnDragSource(block, other));
    std::vector<BYTE> foreign = block;
    // Flipping bits with a nonzero mask changes the byte whatever the token's value is.
    foreign[0] ^= 0x5A;  // another process's token
    EXPECT_FALSE(IsOwnDragSource(foreign, mine));
    std::vector<BYTE> longer = block;
    longer.push_back(0);
    EXPECT_FALSE(IsOwnDragSource(longer, mine));
    EXPECT_FALSE(IsOwnDragSource(std::span<const BYTE>(block.data(), 7), mine));
}

TEST(RecordListClipboard, PruningKeepsTheRemainingRecordsOfTheSamePathOnly) {
    bxtest::ScriptedUi ui;
    DBRecordSet copied;
    for (int id : {1, 2, 3}) copied.Add(id);
    PutRecordListOnClipboard("/db/a.bdt", copied);

    DBRecordSet all;
    for (int id : {0, 1, 3, 9}) all.Add(id);
    // Another database's deletions leave the clipboard alone.
    PruneClipboardRecordList("/db/b.bdt", DBRecordSet());
    ASSERT_TRUE(ReadClipboardRecordList().has_value());
    EXPECT_EQ(Members(ReadClipboardRecordList()->m_records), (std::vector<int>{1, 2, 3}));
    // The comparison is exact.
    PruneClipboardRecordList("/DB/a.bdt", DBRecordSet());
    EXPECT_EQ(Members(ReadClipboardRecordList()->m_records), (std::vector<int>{1, 2, 3}));

    // The set passed is what remains in the database, so the clipboard gets the intersection: {1,
    // 2, 3} with {0, 1, 3, 9} leaves {1, 3}. Records 0 and 9 were not copied and are not added.
    PruneClipboardRecordList("/db/a.bdt", all);
    ASSERT_TRUE(ReadClipboardRecordList().has_value());
    EXPECT_EQ(ReadClipboardRecordList()->m_path, "/db/a.bdt");
    EXPECT_EQ(Members(ReadClipboardRecordList()->m_records), (std::vector<int>{1, 3}));

    // When no copied record remains, the list is taken off the clipboard instead of being
    // published empty.
    PruneClipboardRecordList("/db/a.bdt", DBRecordSet());
    EXPECT_FALSE(ReadClipboardRecordList().has_value());
    EXPECT_TRUE(ui.clipboard.Published().empty());
}

}  // namespace

namespace rectest {
namespace {

class PruneAfterDeleteTest : public RecordsTest {};

// Both delete paths (Delete Marked Records, and the list's and the editor's
// delete) take the deleted records off the clipboard.
TEST_F(PruneAfterDeleteTest, DeletingRecordsTakesThemOffTheClipboard) {
    DBDocument* doc = Open("a.bdt");
    for (int i = 0; i < 4; ++i) AddRecord(doc, "T" + std::to_string(i));
    DBRecordSet copied;
    for (int id : {0, 1, 2}) copied.Add(id);
    PutRecordListOnClipboard(doc->GetPathName(), copied);

    DBRecordSet one;
    one.Add(1);
    DeleteRecordsFromDatabase(*doc, one);
    ASSERT_TRUE(ReadClipboardRecordList().has_value());
    EXPECT_EQ(Members(ReadClipboardRecordList()->m_records), (std::vector<int>{0, 2}));

    // Records 0 and 2 are what the first deletion left on the clipboard, so deleting them through
    // the marked set has to clear it.
    doc->GetDatabase().GetMarkedRecords().Add(0);
    doc->GetDatabase().GetMarkedRecords().Add(2);
    ui.messages.QueueAnswers({IDOK});
    doc->OnDeleteMarkedRecords();
    EXPECT_EQ(Members(doc->GetDatabase().GetAllRecords()), (std::vector<int>{3}));
    EXPECT_FALSE(ReadClipboardRecordList().has_value());
}

}  // namespace
}  // namespace rectest

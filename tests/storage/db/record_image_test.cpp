// The record image (current and old form), the pseudo-field lookups and the
// record's members without a database.

#include <gtest/gtest.h>

#include "storage/db/db_record.h"
#include "tests/storage/archive_bytes.h"

using archive_bytes::Bytes;
using archive_bytes::Concat;
using archive_bytes::Hex;

namespace {

Bytes StoreRecord(DBRecord& record) {
    return archive_bytes::Store([&](CArchive& ar) { record.Serialize(ar); });
}

struct RecordFixture : ::testing::Test {
    DBRecord record;
    RecordFixture() { record.m_bAutoDelete = false; }
};

const Bytes kZeroFace = Bytes(32, 0);

}  // namespace

// Record number 26, workform 0, field 1 "Ab" with one default run, field 4
// "Cd" bold: the bytes written from the layout tables.
TEST_F(RecordFixture, CurrentImageHasTheDocumentedBytes) {
    record.SetCreated(0x01020304);
    record.SetModified(0x05060708);
    record.SetWorkformID(0);
    record.SetRecordNumber(26);
    record.SetField(1, CStyledString("Ab"));
    CStyleRunArray bold;
    bold.Add(CStyleRun(kStyleBold, 0, "", 2));
    record.SetField(4, CStyledString("Cd", bold));

    Bytes expected = Concat({
        Hex("88 88 01 00"),              // marker, version 1
        Hex("04 03 02 01 08 07 06 05"),  // created, modified
        Hex("00 00"),                    // workform 0
        Hex("1A 00 00 00"),              // record number 26
        Hex("00 02 41 62 00 02 00"),     // field 1 (index 0): "Ab", plain form, one run of 2
        Hex("03 02 43 64 01 01 00 02 00 01 00 00 00"),  // field 4 (index 3): "Cd", one bold run
        kZeroFace,
        Hex("FF"),
    });
    EXPECT_EQ(StoreRecord(record), expected);

    DBRecord loaded;
    loaded.m_bAutoDelete = false;
    archive_bytes::Load(expected, [&](CArchive& ar) { loaded.Serialize(ar); });
    EXPECT_EQ(loaded.GetCreated(), 0x01020304);
    EXPECT_EQ(loaded.GetModified(), 0x05060708);
    EXPECT_EQ(loaded.GetWorkformID(), 0);
    EXPECT_EQ(loaded.GetRecordNumber(), 26);
    EXPECT_EQ(loaded.GetField(1), record.GetField(1));
    EXPECT_EQ(loaded.GetField(4), record.GetField(4));
    EXPECT_EQ(StoreRecord(loaded), expected);
}

TEST_F(RecordFixture, FieldWithRunsButNoTextIsNotWritten) {
    record.SetWorkformID(2);
    record.SetRecordNumber(1);
    CStyleRunArray runs;
    runs.Add(CStyleRun(kStyleItalic, 12, "Arial", 0));
    record.SetField(7, CStyledString("", runs));
    Bytes image = StoreRecord(record);
    ASSERT_EQ(image.size(), 19u);  // 18 header bytes and the end byte
    EXPECT_EQ(image.back(), 0xFF);
}

TEST_F(RecordFixture, OldImagesKeepTheTimesAndTakeTheWorkformFromTheFirstWord) {
    record.SetCreated(111);
    record.SetModified(222);
    // Old form: workform 5, record number 7, field 2 "x".
    archive_bytes::Load(Hex("05 00 07 00 00 00 01 01 78 00 01 00 FF"), [&](CArchive& ar) { record.Serialize(ar); });
    EXPECT_EQ(record.GetWorkformID(), 5);
    EXPECT_EQ(record.GetRecordNumber(), 7);
    EXPECT_EQ(record.GetField(2).GetText(), "x");
    EXPECT_EQ(record.GetCreated(), 111);
    EXPECT_EQ(record.GetModified(), 222);

    // The marker followed by version 0 is an old image whose workform is the
    // marker read as signed.
    DBRecord old;
    old.m_bAutoDelete = false;
    archive_bytes::Load(Hex("88 88 00 00 09 00 00 00 FF"), [&](CArchive& ar) { old.Serialize(ar); });
    EXPECT_EQ(old.GetWorkformID(), static_cast<std::int16_t>(0x8888));
    EXPECT_EQ(old.GetRecordNumber(), 9);
}

TEST_F(RecordFixture, DamagedImagesAreRefused) {
    struct Case {
        const char* name;
        const char* hex;
        int cause;
    };
    const Case cases[] = {
        {"index 45", "88 88 01 00 00000000 00000000 0000 01000000 2D 01 78 00 01 00 FF", CArchiveException::badIndex},
        {"index 254", "88 88 01 00 00000000 00000000 0000 01000000 FE FF", CArchiveException::badIndex},
        {"no end byte", "88 88 01 00 00000000 00000000 0000 01000000", CArchiveException::endOfFile},
        {"cut in the header", "88 88 01 00 0000", CArchiveException::endOfFile},
        {"text past the end", "88 88 01 00 00000000 00000000 0000 01000000 00 40 41", CArchiveException::endOfFile},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DBRecord r;
        r.m_bAutoDelete = false;
        try {
            archive_bytes::Load(Hex(c.hex), [&](CArchive& ar) { r.Serialize(ar); });
            ADD_FAILURE() << "no exception";
        } catch (const CArchiveException& e) {
            EXPECT_EQ(e.m_cause, c.cause);
        }
    }
    // 0xFF ends an image even when no field was read.
    DBRecord r;
    r.m_bAutoDelete = false;
    EXPECT_EQ(archive_bytes::Load(Hex("88 88 01 00 00000000 00000000 0300 02000000 FF 99"),
                                  [&](CArchive& ar) { r.Serialize(ar); }),
              1u);
    EXPECT_TRUE(r.IsEmpty());
}

TEST_F(RecordFixture, PseudoFieldLookupsUseTheirOwnLists) {
    // Each row: fields filled, code, GetField's field, ResolveFieldCode's.
    struct Case {
        std::vector<int> filled;
        int code;
        int shown;
        int resolved;
    };
    const Case cases[] = {
        {{}, 255, 1, 1},         {{16}, 255, 16, 1},      {{7, 16}, 255, 7, 7},
        {{30}, 255, 30, 1},      {{}, 254, 4, 4},         {{10}, 254, 4, 10},
        {{11, 32}, 254, 11, 11}, {{32}, 254, 32, 4},      {{}, 253, 12, 20},
        {{12, 21}, 253, 12, 21}, {{20}, 253, 20, 20},     {{9}, 250, 9, 9},
        {{10}, 250, 1, 10},      {{16, 11}, 250, 11, 11}, {{32}, 250, 32, 1},
        {{5}, 5, 5, 5},          {{}, 44, 44, 44},
    };
    for (const Case& c : cases) {
        DBRecord r;
        r.m_bAutoDelete = false;
        for (int f : c.filled) r.SetField(f, CStyledString("F" + std::to_string(f)));
        SCOPED_TRACE(c.code);
        EXPECT_EQ(&r.GetField(c.code), &r.GetField(c.shown));
        EXPECT_EQ(r.ResolveFieldCode(c.code), c.resolved);
    }
    DBRecord r;
    r.m_bAutoDelete = false;
    EXPECT_TRUE(r.GetField(0).IsEmpty());
    EXPECT_TRUE(r.GetField(46).IsEmpty());
    EXPECT_EQ(r.ResolveFieldCode(0), 0);
    EXPECT_EQ(r.ResolveFieldCode(252), 252);
}

TEST_F(RecordFixture, MembersAndModifiedFlag) {
    EXPECT_EQ(record.GetRecordID(), -1);
    EXPECT_EQ(record.GetWorkformID(), -1);
    EXPECT_EQ(record.GetRecordNumber(), -1);
    EXPECT_FALSE(record.IsModified());
    record.SetRecordID(5);
    EXPECT_FALSE(record.IsModified());
    record.SetRecordNumber(3);
    EXPECT_TRUE(record.IsModified());
    record.SetModifiedFlag(FALSE);
    record.SetWorkformID(4);
    EXPECT_TRUE(record.IsModified());

    record.SetField(1, CStyledString("abc"));
    record.SetField(45, CStyledString("de"));
    EXPECT_FALSE(record.IsEmpty());
    EXPECT_EQ(record.GetTotalTextLength(), 5);
    record.DeleteContents();
    EXPECT_TRUE(record.IsEmpty());
    EXPECT_EQ(record.GetRecordID(), -1);
    EXPECT_EQ(record.GetWorkformID(), -1);
    EXPECT_EQ(record.GetRecordNumber(), -1);
    EXPECT_EQ(record.GetCreated(), record.GetModified());
    EXPECT_GT(record.GetCreated(), 0);
}

// Release of the last reference closes a record only when no view is left.
TEST(RecordLifeTest, ReleaseKeepsARecordWithAViewOpen) {
    struct View : CView {
        bool closed = false;
        void OnUpdate(CView*, long, CObject*) override {}
        void CloseFrame() override {
            closed = true;
            GetDocument()->RemoveView(this);
        }
    };
    View view;
    auto* record = new DBRecord;  // auto-deleting
    record->AddView(&view);
    record->AddRef();
    record->Release();
    EXPECT_EQ(view.GetDocument(), record);  // still alive, view attached
    EXPECT_FALSE(view.closed);

    record->AddRef();
    record->OnCloseDocument();  // a holder still has it: frames close, record stays
    EXPECT_TRUE(view.closed);
    EXPECT_EQ(record->GetRefCount(), 1);
    record->Release();  // now it goes (ASan reports a leak otherwise)
}

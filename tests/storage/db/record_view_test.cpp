// Record views: an image read in place gives every field text, number and
// workform that loading the image whole gives, for generated records (long
// texts, styled runs), hand-made images of both forms and every text length
// form; images it cannot walk are refused, never misread.

#include <gtest/gtest.h>

#include "storage/db/db_record.h"
#include "storage/db/db_record_generator.h"
#include "storage/db/record_view.h"
#include "tests/storage/archive_bytes.h"

using archive_bytes::Bytes;
using archive_bytes::Concat;
using archive_bytes::Hex;

namespace {

// The image view of bytes against the record loaded from the same bytes.
void ExpectSameAsLoaded(const Bytes& image) {
    DBRecord loaded;
    loaded.m_bAutoDelete = false;
    archive_bytes::Load(image, [&](CArchive& ar) { loaded.Serialize(ar); });
    loaded.SetRecordID(77);
    DBRecordView view;
    ASSERT_TRUE(view.Parse(image, 77, nullptr));
    const DBRecordView whole(loaded);
    EXPECT_EQ(view.GetRecordNumber(), loaded.GetRecordNumber());
    EXPECT_EQ(view.GetWorkformID(), loaded.GetWorkformID());
    EXPECT_EQ(view.GetRecordID(), 77);
    for (int n = 0; n <= kRecordFieldCount + 1; ++n) {
        EXPECT_EQ(view.FieldText(n), whole.FieldText(n)) << "field " << n;
        EXPECT_EQ(view.IsFieldEmpty(n), loaded.GetField(n).IsEmpty()) << "field " << n;
    }
}

}  // namespace

TEST(RecordView, GeneratedRecordsReadAsLoaded) {
    DBRecordGenerator generator(99);
    for (int i = 0; i < 300; ++i) {
        SCOPED_TRACE(i);
        DBRecord record;
        record.m_bAutoDelete = false;
        generator.Fill(record);
        record.SetRecordNumber(1000 + i);
        if (i % 3 == 0) {
            // Styled runs (the full form), a text past 255 and past 65,533
            // bytes (the 3- and 7-byte length forms).
            CStyleRunArray runs;
            runs.Add(CStyleRun(kStyleBold, 12, "Arial", 3));
            runs.Add(CStyleRun(0, 0, "", 2));
            record.SetField(33, CStyledString("abcde", runs));
            record.SetField(40, CStyledString(CString(300 + i, 'x')));
            if (i % 30 == 0) record.SetField(41, CStyledString(CString(70000, 'y')));
        }
        ASSERT_NO_FATAL_FAILURE(ExpectSameAsLoaded(archive_bytes::Store([&](CArchive& ar) { record.Serialize(ar); })));
    }
}

TEST(RecordView, HandMadeImagesReadAsLoaded) {
    const Bytes header = Hex("88 88 01 00  04 03 02 01  08 07 06 05  05 00  1A 00 00 00");
    struct Case {
        const char* name;
        Bytes image;
    };
    const Case cases[] = {
        {"two plain fields", Concat({header, Hex("00 02 41 62 00 02 00  03 02 43 64 00 02 00  FF")})},
        {"a text with a NUL is cut there", Concat({header, Hex("00 03 41 00 62 00 03 00 FF")})},
        {"a field given twice keeps the second", Concat({header, Hex("00 01 41 00 01 00  00 01 42 00 01 00 FF")})},
        {"a long run length form", Concat({header, Hex("02 01 41 00 00 80 01 00 FF")})},
        {"the full form with two runs",
         Concat({header, Hex("2C 02 41 42 01 02 00  01 00 01 00 0C 00"), Bytes(32, 0), Hex("01 00 00 00 00 00"),
                 Bytes(32, 0), Hex("FF")})},
        {"bytes after the end mark are not read", Concat({header, Hex("00 01 41 00 01 00 FF 13 37")})},
        {"the old form", Hex("03 00  0A 00 00 00  00 01 41 00 01 00  FF")},
        {"the marker with version 0 is the old form", Hex("88 88 00 00 0B 00 00 00 FF")},
        {"no fields", Concat({header, Hex("FF")})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(ExpectSameAsLoaded(c.image));
    }
}

TEST(RecordView, ImagesItCannotWalkAreRefused) {
    const Bytes header = Hex("88 88 01 00  04 03 02 01  08 07 06 05  05 00  1A 00 00 00");
    const Bytes cases[] = {
        Hex("88"),                                        // header cut short
        Hex("88 88 01 00 04 03"),                         // header cut short
        header,                                           // no end mark
        Concat({header, Hex("2D 01 41 00 01 00 FF")}),    // field index 45
        Concat({header, Hex("00 05 41 42")}),             // text cut short
        Concat({header, Hex("00 01 41")}),                // no runs
        Concat({header, Hex("00 01 41 00 01")}),          // run length cut short
        Concat({header, Hex("00 01 41 01 01 00 01 00")}), // a run cut short
        Concat({header, Hex("00 FF FE FF 01 00 41 00 00 01 00 FF")}),  // the wide-text form
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        DBRecordView view;
        EXPECT_FALSE(view.Parse(cases[i], 1, nullptr)) << "case " << i;
    }
}

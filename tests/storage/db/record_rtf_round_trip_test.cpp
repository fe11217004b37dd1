// Every field of 200 generated records written as RTF (in the default font
// copying uses) and read back, with that font mapped back to the default:
// the field again, neighbours of one style merged.

#include <gtest/gtest.h>

#include "storage/db/db_record.h"
#include "storage/db/db_record_generator.h"
#include "storage/value/styled_string_rtf.h"

namespace {

TEST(RecordRtfRoundTrip, GeneratedRecordsFieldsComeBack) {
    DBRecordGenerator gen(21);
    int styled = 0;
    for (int i = 0; i < 200; ++i) {
        DBRecord record;
        record.m_bAutoDelete = false;
        gen.Fill(record);
        for (int f = 1; f <= kRecordFieldCount; ++f) {
            const CStyledString& field = record.GetField(f);
            CStyledString back;
            ASSERT_EQ(ReadStyledStringRtf(WriteStyledStringRtf(field, "Times New Roman", 10), back),
                      RtfReadStatus::kOk);
            const CStyledString expected = MergeSameStyleRuns(field);
            ASSERT_EQ(MapDefaultFont(back, "Times New Roman", 10), expected)
                << "record " << i << " field " << f << ": " << field.GetText();
            if (expected.GetRuns().GetSize() > 1) ++styled;
        }
    }
    // The generator styles some words: the runs were tried, not only plain text.
    EXPECT_GT(styled, 20);
}

}  // namespace

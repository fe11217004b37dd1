// The delimited format's archive forms, byte for byte, and the exported
// bytes of records under the presets and custom formats.
#include <gtest/gtest.h>

#include "interchange/delimited_format.h"
#include "platform/core/archive.h"
#include "platform/core/fault_file_system.h"
#include "platform/core/mem_file.h"
#include "tests/interchange/delimited_fixture.h"

namespace {

using delimtest::DelimitedTest;
using delimtest::Fields;

// Takes int values so that bytes above 127 can be written as plain hexadecimal numbers without a
// cast for each.
std::vector<BYTE> Bytes(std::initializer_list<int> values) {
    std::vector<BYTE> out;
    for (int v : values) out.push_back(static_cast<BYTE>(v));
    return out;
}

// The bytes follow the constructor's arguments: separator, terminator, a four-byte flag for
// quoting, the quote character, its replacement, then three more four-byte flags, 2 + 4 + 2 + 12 =
// 20. For the custom format ';' is 3B, '|' is 7C, TRUE is 1, 0, 0, 0 and the apostrophe is 27. A
// default-constructed format gives the same image as the tab preset.
TEST(DelimitedFormat, PresetsAndACustomFormatArchiveToTheirTwentyBytesAndReadBack) {
    struct Case {
        CDelimitedFormat format;
        std::vector<BYTE> image;
    } cases[] = {
        {kCommaDelimited, Bytes({0x2C, 0x0D, 1, 0, 0, 0, 0x22, 0x27, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0})},
        {kTabDelimited, Bytes({0x09, 0x0D, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0})},
        {CDelimitedFormat(), Bytes({0x09, 0x0D, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0})},
        {CDelimitedFormat(';', '|', TRUE, '\'', 0, FALSE, TRUE, FALSE),
         Bytes({0x3B, 0x7C, 1, 0, 0, 0, 0x27, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0})},
    };
    for (auto& c : cases) {
        EXPECT_EQ(MakeArchiveImage(c.format), c.image);
        // The object to load into starts with 'x' and 'y' as its quote characters, which none of
        // the formats use, so a load that skipped either of them would fail the comparison.
        CDelimitedFormat back(',', ',', FALSE, 'x', 'y', FALSE, FALSE, TRUE);
        LoadArchiveImage(back, c.image);
        EXPECT_TRUE(back == c.format);
    }
}

TEST(DelimitedFormat, ExportOptionsArchiveToFourteenBytesAndAShortImageKeepsWhatWasRead) {
    CDelimitedExportOptions o;
    // Four bytes of flag, six bytes of field set and four bytes of flag. The last flag is 1 by
    // default, so definitions are exported unless they are turned off.
    EXPECT_EQ(MakeArchiveImage(o), Bytes({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0}));
    o.selectedFieldsOnly = TRUE;
    o.fields.Add(1);
    o.fields.Add(10);
    o.fields.Add(45);
    o.exportWorkformDefinitions = FALSE;
    const auto image = MakeArchiveImage(o);
    // Field n is bit n % 8 of byte n / 8 in the set. Field 1 gives 0x02 in byte 0, field 10 gives
    // 0x04 in byte 1 and field 45 gives 0x20 in byte 5. Bit 0 of the first byte belongs to no
    // field, since fields count from 1.
    EXPECT_EQ(image, Bytes({1, 0, 0, 0, 0x02, 0x04, 0, 0, 0, 0x20, 0, 0, 0, 0}));
    CDelimitedExportOptions back;
    LoadArchiveImage(back, image);
    EXPECT_EQ(back.fields, o.fields);
    EXPECT_FALSE(back.exportWorkformDefinitions);
    // Cut inside the field set: the flag read first stands, the rest keeps
    // the defaults.
    CDelimitedExportOptions cut;
    // Seven bytes are the whole first flag and three of the six set bytes. Those three already
    // contain the bits of fields 1 and 10, yet the set must stay empty: a set is taken whole or
    // not at all, and the short image does not throw.
    LoadArchiveImage(cut, std::vector<BYTE>(image.begin(), image.begin() + 7));
    EXPECT_TRUE(cut.selectedFieldsOnly);
    EXPECT_TRUE(cut.fields.IsEmpty());
    EXPECT_TRUE(cut.exportWorkformDefinitions);
}

TEST(DelimitedFormat, ProfileValuesRoundTripAndMissingOnesGiveTheDefaults) {
    bxtest::ScriptedUi ui;
    EXPECT_TRUE(LoadCustomExportFormat() == kTabDelimited);
    EXPECT_TRUE(LoadCustomImportFormat() == kTabDelimited);
    CDelimitedFormat f = kCommaDelimited;
    // The export and import formats are stored separately, so saving one must leave the other at
    // its default, the tab preset.
    SaveCustomExportFormat(f);
    EXPECT_TRUE(LoadCustomExportFormat() == kCommaDelimited);
    EXPECT_TRUE(LoadCustomImportFormat() == kTabDelimited);
    CDelimitedExportOptions o;
    o.exportWorkformDefinitions = FALSE;
    SaveCustomExportOptions(o);
    EXPECT_FALSE(LoadCustomExportOptions().exportWorkformDefinitions);
}

// A record's columns are the workform, the number and then the fields, each of the first two only
// if its flag is set. A CR terminator is written as CR LF, while '|' stands alone. An empty field
// still takes its column: workform 0 uses 1, 4, 10 and 20, so the missing field 20 leaves a tab
// before the line end. Workforms 0 and 3 are written as the letters A and D, workform 40 by its
// title.
TEST_F(DelimitedTest, ExportTableGivesTheExactBytesOfEachLine) {
    struct Case {
        const char* name;
        int workform;
        long number;
        Fields fields;
        CDelimitedFormat format;
        const char* expected;
    } cases[] = {
        {"tab preset: the workform's own fields", 0, 7, {{1, "Ann"}, {4, "T"}, {10, "J"}}, kTabDelimited,
         "A\t7\tAnn\tT\tJ\t\r\n"},
        {"comma preset: all 45 fields, quote becomes apostrophe", 3, 12, {{1, "say \"hi\""}, {45, "z"}},
         kCommaDelimited,
         "\"D\",\"12\",\"say 'hi'\"" ",\"\"" ",\"\"" ",\"\"" ",\"\"" ",\"\"" ",\"\"" ",\"\"" ",\"\"" ",\"\""
         ",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\""
         ",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\"" ",\"z\"\r\n"},
        {"no workform, no number: no leading separator", 40, 1, {{1, "a"}, {9, "b"}},
         CDelimitedFormat(',', '\r', FALSE, 0, 0, FALSE, FALSE, FALSE), "a,,b\r\n"},
        {"a short alias title is written in its long form", 30, 2, {{1, "x"}},
         CDelimitedFormat('\t', '|', FALSE, 0, 0, TRUE, FALSE, FALSE), "Journal, Article\tx\t|"},
        {"separator, CR and LF inside a field are written unchanged", 40, 3, {{1, "a\tb\r\nc"}},
         kTabDelimited, "Report\t3\ta\tb\r\nc\t\t\r\n"},
        {"replacement equal to the quote leaves the text", 40, 4, {{1, "q\"q"}},
         CDelimitedFormat(',', '\r', TRUE, '"', '"', FALSE, FALSE, FALSE), "\"q\"q\",\"\",\"\"\r\n"},
        {"no replacement character drops the quote", 40, 5, {{4, "q\"q"}},
         CDelimitedFormat(',', '\r', TRUE, '"', 0, FALSE, TRUE, FALSE), "\"5\",\"\",\"qq\",\"\"\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a database of its own, so the export holds a single record. The file name
        // is made from the first four characters of the case name, so a new case needs a beginning
        // that no other case has and that can stand in a file name.
        OpenDatabase(std::string(c.name).substr(0, 4) + ".bdt");
        Add(c.workform, c.number, c.fields);
        EXPECT_EQ(Export(c.format, NoDefinitions()), c.expected);
    }
}

TEST_F(DelimitedTest, SelectedFieldsOnlyKeepsTheOtherColumnsEmpty) {
    Add(0, 1, {{1, "a"}, {4, "t"}, {10, "j"}, {20, "1999"}});
    CDelimitedExportOptions o = NoDefinitions();
    o.selectedFieldsOnly = TRUE;
    o.fields.Add(4);
    o.fields.Add(20);
    // The columns stay those of workform 0. Fields 1 and 10 are not selected and leave empty
    // columns, so 4 and 20 keep their positions and the line can still be read by position.
    EXPECT_EQ(Export(kTabDelimited, o), "A\t1\t\tt\t\t1999\r\n");
}

TEST_F(DelimitedTest, DefinitionRowsUseCommasQuotesAndCrLfForEveryWorkformAlsoUnderTab) {
    CDelimitedExportOptions o;  // with definitions
    // The empty set is passed by address to leave only the definition rows. A null pointer would
    // mean every record instead.
    DBRecordSet none;
    const std::string out = Export(kTabDelimited, o, &none);
    std::string expected;
    // The expected text is built from the live workform list, in its order. No separator stands
    // between the tag and the title, and each of the 45 names is written whether or not the
    // workform uses that field.
    for (int i = 0; i < GetWorkformList().GetCount(); ++i) {
        const CWorkform& w = GetWorkformList().GetAt(i);
        expected += "<Workform Definition>\"" + w.GetTitle() + "\"";
        for (int n = 1; n <= 45; ++n) expected += ",\"" + w.GetFieldName(n) + "\"";
        expected += "\r\n";
    }
    EXPECT_EQ(out, expected);
    // Ties the loop above to literal text: the book workform has no field 2, so its second name is
    // "---".
    const CString book = "<Workform Definition>\"Book, Whole\",\"" + StandardFieldNames()[0] + "\",\"---\",";
    EXPECT_NE(out.find(book), std::string::npos);
}

TEST_F(DelimitedTest, AQuoteInAWorkformTitleOrFieldNameIsWrittenAsAnApostrophe) {
    CWorkformDefinition def;
    def.title = "My \"best\"";
    def.number = 77;
    def.names = StandardFieldNames();
    // Names are indexed from 0 and fields from 1, so this is the name of field 1.
    def.names[0] = "Who \"wrote\"";
    def.fields.Add(1);
    const CString row = MakeWorkformDefinitionRow(CWorkform(def));
    // The 48 characters are the tag (21), the quoted title (11), a comma, the quoted first name
    // (13), a comma and the quote that opens the second name. Only quotes inside the values
    // change; those around them stay.
    EXPECT_EQ(row.substr(0, 48), "<Workform Definition>\"My 'best'\",\"Who 'wrote'\",\"");
}

// The record added first gets the lower id but carries the higher number, 9 before 2, so sorting
// by number would swap the lines. The format leaves out the workform column, and fields 4 and 9
// are empty.
TEST_F(DelimitedTest, RecordLinesFollowIdOrderNotRecordNumbers) {
    Add(40, 9, {{1, "first"}});
    Add(40, 2, {{1, "second"}});
    EXPECT_EQ(Export(CDelimitedFormat('\t', '\r', FALSE, 0, 0, FALSE, TRUE, FALSE), NoDefinitions()),
              "9\tfirst\t\t\r\n2\tsecond\t\t\r\n");
}

// A write error stops the export at that record and is reported once; the
// records after it are not written as if they were.
TEST_F(DelimitedTest, AWriteErrorEndsTheExportAtOnceAndIsReported) {
    for (int i = 1; i <= 5; ++i) Add(40, i, {{1, "line"}});
    const std::string path = dir.File("full.txt");
    // Wraps the current file system and is installed only after the five records are stored, so
    // the write that fails belongs to the export.
    CFaultFileSystem faults(GetFileSystem());
    CFileSystemScope scope(faults);
    // Each record line counts as one write, so failing the third leaves exactly two complete lines
    // in the file. The partial file is not removed, and the result is -1, not the number of lines
    // written.
    faults.FailWrite(3);
    DBDatabaseRecordSource source(*db);
    DBRecordSet records = db->GetAllRecords();
    const int lines = WriteDelimitedFile(source, records, path, kTabDelimited, NoDefinitions());
    EXPECT_EQ(lines, -1);
    ASSERT_EQ(ui.messages.Messages().size(), 1u);
    EXPECT_EQ(delimtest::ReadAll(path), "Report\t1\tline\t\t\r\nReport\t2\tline\t\t\r\n");
    EXPECT_LE(ui.progress.Last().steps.size(), 3u) << "the pass stopped at the failing record";
}

}  // namespace

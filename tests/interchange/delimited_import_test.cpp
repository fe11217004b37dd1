// The delimited import: a table of files and what they make (records,
// fields, workforms, the message that stopped the import), the workform
// column and the letters U-Z, definition rows, the refusals before the
// first record, and a round trip through the export.
#include <gtest/gtest.h>

#include "platform/core/fault_file_system.h"
#include "platform/core/string_resource.h"
#include "storage/db/index_check.h"
#include "tests/interchange/delimited_fixture.h"

namespace {

using delimtest::DelimitedTest;
using delimtest::Fields;
using delimtest::StoredRecord;
using delimtest::AddWorkform;

// The last four settings are the replacement for quotes, then the flags for a workform column, a
// number column and all 45 fields. This format reads quoted items and expects only the fields of
// the workform.
const CDelimitedFormat kQuotedNoAll(',', '\r', TRUE, '"', '\'', TRUE, TRUE, FALSE);
// Separator and terminator are the same byte, so only the number of columns can tell where a
// record ends. Report has three fields, so a record is five items.
const CDelimitedFormat kCrCr('\r', '\r', FALSE, 0, 0, TRUE, TRUE, FALSE);

// Builds a row without its line end, so that a test can also end the file in the middle of one.
// Definition("X", 2) gives the tag, then "X","N1","---". The name "---" marks a field the workform
// does not use, so of all the names only the first one makes a field.
std::string Definition(const std::string& title, int names, const std::string& first = "N1") {
    std::string row = "<Workform Definition>\"" + title + "\"";
    for (int n = 1; n <= names; ++n) row += ",\"" + (n == 1 ? first : std::string("---")) + "\"";
    return row;
}

TEST_F(DelimitedTest, ImportTableGivesTheRecordsAndTheStoppingMessage) {
    struct Case {
        const char* name;
        // A case with a NUL gives the length 17 explicitly, since a string built from the literal
        // alone would end at the NUL. The number 4294967297 is 2 to the power 32 plus 1; cut to 32
        // bits it would pass as 1, so it has to be refused and not wrapped.
        std::string file;
        // The format decides what the end of the file means. In a quoted file the closing quote
        // completes the last item, so the record counts; an unquoted one without a terminator may
        // be cut short and gives kMsgFileEnded. A quote closes an item only before a separator or
        // a line end, so "q"" followed by CR LF is read as q and one quote.
        CDelimitedFormat format;
        // Columns go to the workform's own fields in order, so Report fills 1, 4 and 9. Workform 3
        // may have one column fewer, and field 38 is the one left out. With all 45 columns,
        // workform 0 has no field 9, so "nine" is added after the text of field 10, and "ten"
        // becomes "tennine".
        std::vector<StoredRecord> records;
        UINT error;
    } cases[] = {
        {"three columns of Report", "Report\t5\ta\tb\tc\r\n", kTabDelimited, {{40, 5, {{1, "a"}, {4, "b"}, {9, "c"}}}}, 0},
        {"a last byte alone is not a record", "Report\t5\ta\tb\tc\r\nX", kTabDelimited,
         {{40, 5, {{1, "a"}, {4, "b"}, {9, "c"}}}}, 0},
        {"unquoted last record without terminator", "Report\t5\ta\tb\tc", kTabDelimited, {}, kMsgFileEnded},
        {"quoted last item closes at the end of the file", "\"Report\",\"5\",\"a\",\"b\",\"c\"", kQuotedNoAll,
         {{40, 5, {{1, "a"}, {4, "b"}, {9, "c"}}}}, 0},
        {"text between items is ignored", "\"Report\",x,\"7\",y,\"a\",\"b\", z ,\"c\"\r\n", kQuotedNoAll,
         {{40, 7, {{1, "a"}, {4, "b"}, {9, "c"}}}}, 0},
        {"quoted items hold separators, CR and LF", "\"Report\",\"1\",\"a,\r\nb\",\"\",\"q\"\"\r\n", kQuotedNoAll,
         {{40, 1, {{1, "a,\r\nb"}, {9, "q\""}}}}, 0},
        {"separator and terminator both CR", "Report\r8\ra\rb\rc\rReport\r9\rd\re\rf\r", kCrCr,
         {{40, 8, {{1, "a"}, {4, "b"}, {9, "c"}}}, {40, 9, {{1, "d"}, {4, "e"}, {9, "f"}}}}, 0},
        {"one column fewer skips field 38", "D\t1\ta\tb\tc\td\r\n", kTabDelimited,
         {{3, 1, {{1, "a"}, {4, "b"}, {9, "c"}, {20, "d"}}}}, 0},
        {"@D names workform 3", "@D\t2\ta\tb\tc\td\te\r\n", kTabDelimited,
         {{3, 2, {{1, "a"}, {4, "b"}, {9, "c"}, {20, "d"}, {38, "e"}}}}, 0},
        {"record number 0", "Report\t0\ta\tb\tc\r\n", kTabDelimited, {}, kMsgBadRecordNumber},
        {"record number beyond 32 bits", "Report\t4294967297\ta\tb\tc\r\n", kTabDelimited, {}, kMsgBadRecordNumber},
        {"an unknown workform", "Nope\t1\ta\r\n", kTabDelimited, {}, kMsgBadWorkform},
        {"one field too many", "Report\t5\ta\tb\tc\td\r\n", kTabDelimited, {}, kMsgTooManyFields},
        {"too few fields", "Report\t5\ta\tb\r\n", kTabDelimited, {}, kMsgTooFewFields},
        {"a trailing blank line is skipped", "Report\t5\ta\tb\tc\r\n\r\n", kTabDelimited,
         {{40, 5, {{1, "a"}, {4, "b"}, {9, "c"}}}}, 0},
        {"a blank line in a quoted file is skipped", "\r\n\"Report\",\"5\",\"a\",\"b\",\"c\"\r\n\r\n", kQuotedNoAll,
         {{40, 5, {{1, "a"}, {4, "b"}, {9, "c"}}}}, 0},
        {"lone LF ends a record", "Report\t1\ta\tb\tc\nReport\t2\td\te\tf\n", kTabDelimited,
         {{40, 1, {{1, "a"}, {4, "b"}, {9, "c"}}}, {40, 2, {{1, "d"}, {4, "e"}, {9, "f"}}}}, 0},
        {"a quote followed by LF closes an item", "\"Report\",\"1\",\"a\",\"b\",\"c\"\n\"Report\",\"2\",\"d\",\"\",\"\"\n",
         kQuotedNoAll, {{40, 1, {{1, "a"}, {4, "b"}, {9, "c"}}}, {40, 2, {{1, "d"}}}}, 0},
        {"earlier records stay when a later one fails", "Report\t1\ta\tb\tc\r\nReport\t0\ta\tb\tc\r\n",
         kTabDelimited, {{40, 1, {{1, "a"}, {4, "b"}, {9, "c"}}}}, kMsgBadRecordNumber},
        {"field 9 moves to 10 for a workform without 9",
         "A\t3\ta" + std::string(7, '\t') + "\tnine\tten" + std::string(35, '\t') + "\r\n",
         CDelimitedFormat('\t', '\r', FALSE, 0, 0, TRUE, TRUE, TRUE), {{0, 3, {{1, "a"}, {10, "tennine"}}}}, 0},
        {"a control byte is refused before any record",
         std::string("Report\t1\ta\tb\tc\r\nReport\t2\ta\x01\tb\tc\r\n"), kTabDelimited, {}, kMsgImportControlByte},
        {"a NUL is refused", std::string("Report\t1\ta\0\tb\tc\r\n", 17), kTabDelimited, {}, kMsgImportControlByte},
        {"UTF-8 is read as the program's text", "Report\t1\tcaf\xC3\xA9 \xE2\x82\xAC\tb\tc\r\n", kTabDelimited,
         {{40, 1, {{1, "caf\xE9 \x80"}, {4, "b"}, {9, "c"}}}}, 0},
        {"a UTF-8 character without a Windows-1252 byte is refused",
         "Report\t1\tok\tb\tc\r\nReport\t2\t\xE2\x98\x83\tb\tc\r\n", kTabDelimited, {}, kMsgImportUnmappableChar},
        {"bytes that are not UTF-8 are Windows-1252", "Report\t1\tcaf\xE9\tb\tc\r\n", kTabDelimited,
         {{40, 1, {{1, "caf\xE9"}, {4, "b"}, {9, "c"}}}}, 0},
    };
    int i = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new database for each case keeps records of earlier cases out of the comparison, and
        // also keeps a repeated record from being discarded as a duplicate.
        OpenDatabase("t" + std::to_string(i++) + ".bdt");
        // The messages pile up in the fixture, so without this the first one could belong to an
        // earlier case.
        ui.messages.Clear();
        Import(c.file, c.format);
        EXPECT_EQ(Records(), c.records);
        EXPECT_EQ(Error(), c.error);
        // The user must see the same text that the importer keeps. Only the first message is
        // compared.
        if (c.error != 0) {
            ASSERT_FALSE(ui.messages.Messages().empty());
            EXPECT_EQ(ui.messages.Messages().front().text, importer->GetErrorText());
        }
        // The imported records are the marked set.
        EXPECT_EQ(db->GetMarkedRecords().GetCount(), static_cast<int>(c.records.size()));
    }
}

TEST_F(DelimitedTest, AnEmptyFileShows4113AndASuccessShows4112WithTheCounts) {
    Import("", kTabDelimited);
    ASSERT_EQ(ui.messages.Messages().size(), 1u);
    EXPECT_EQ(ui.messages.Messages()[0].text, LoadStringResource(kMsgNoRecordsFound));
    ui.messages.Clear();
    // The two lines are identical, and with the option settings at their defaults the second is
    // discarded, so the counts are 1 and 1. The file name in the message comes from the fixture's
    // path and the name "a" from the import target.
    Import("Report\t5\ta\tb\tc\r\nReport\t5\ta\tb\tc\r\n", kTabDelimited);
    ASSERT_EQ(ui.messages.Messages().size(), 1u);
    EXPECT_EQ(ui.messages.Messages()[0].text,
              "Information in in.txt has been successfully imported into a.\n\nNumber of records imported: "
              "1\nNumber of duplicates discarded: 1");
}

TEST_F(DelimitedTest, TheImporterKeepsTheLineWhereItStopped) {
    // Report needs three fields and the third line has two. The two records before it stay stored
    // and counted, while the stop line counts from 1.
    Import("Report\t1\ta\tb\tc\r\nReport\t2\td\tb\tc\r\nReport\t3\ta\tb\r\n", kTabDelimited);
    EXPECT_EQ(Error(), kMsgTooFewFields);
    EXPECT_EQ(importer->GetStopLine(), 3);
    EXPECT_EQ(importer->GetImportedCount(), 2);
    Import("Report\t1\tok\r\nReport\t2\t\x02\r\n", kTabDelimited);
    EXPECT_EQ(importer->GetStopLine(), 2);
    EXPECT_NE(importer->GetErrorText().find("Line 2"), CString::npos);
}

TEST_F(DelimitedTest, AFieldOverFourMegabytesStopsBeforeThatRecordIsMade) {
    std::string file = "Report\t1\ta\tb\tc\r\nReport\t2\t";
    // One byte over the limit, in the first field of the second record. The message counts fields
    // of the workform, not columns of the line, so the third column is called field 1.
    file += std::string(kMaxImportFieldBytes + 1, 'x');
    file += "\tb\tc\r\n";
    Import(file, kTabDelimited);
    EXPECT_EQ(Error(), kMsgImportFieldTooLong);
    EXPECT_EQ(Records().size(), 1u);
    EXPECT_NE(importer->GetErrorText().find("Field 1 of the record on line 2"), CString::npos);
}

// The standard workforms carry the long titles: an exported "Journal,
// Article" must find workform 0 when no workform bears the short form.
TEST_F(DelimitedTest, ALongAliasFindsTheShortFormFirstThenTheNameAsRead) {
    // Workform 0 bears this title exactly, but the short form is looked up first and finds the
    // user workform 30. That one has two fields, which is why the line has only two.
    Import("Journal, Article\t1\ta\tb\r\n", kTabDelimited);
    ASSERT_EQ(Records().size(), 1u);
    EXPECT_EQ(Records()[0].workform, 30);
    // With workform 30 gone the short form finds nothing, so the title as read is tried and gives
    // workform 0. The new line has four field columns to match it.
    GetWorkformList().RemoveAll();
    AddWorkform("Journal, Article", 0, {1, 4, 10, 20});
    OpenDatabase("b.bdt");
    Import("Journal, Article\t1\ta\tb\tc\td\r\n", kTabDelimited);
    EXPECT_EQ(Error(), 0u);
    ASSERT_EQ(Records().size(), 1u);
    EXPECT_EQ(Records()[0].workform, 0);
}

TEST_F(DelimitedTest, ReimportingAnExportedFileCreatesNoWorkforms) {
    GetWorkformList().RemoveAll();
    AddWorkform("Journal, Article", 0, {1, 4, 10, 20});
    AddWorkform("Book, Chapter", 1, {1, 4});
    AddWorkform("Letter (Correspondence)", 2, {1, 4});
    // At more than 31 characters this title is beyond the length at which the import cuts titles,
    // so it checks that the comparison still finds the existing workform.
    AddWorkform("A title that is much longer than thirty-one", 50, {1});
    Add(0, 1, {{1, "a"}});
    // The default options include a definition row for each workform, and every one of those rows
    // has to find its workform again on import.
    const std::string exported = Export(kTabDelimited, CDelimitedExportOptions());
    const int before = GetWorkformList().GetCount();
    OpenDatabase("b.bdt");
    Import(exported, kTabDelimited);
    EXPECT_EQ(Error(), 0u);
    EXPECT_EQ(importer->GetWorkformsCreated(), 0);
    EXPECT_EQ(GetWorkformList().GetCount(), before);
}

TEST_F(DelimitedTest, DefinitionRowsCreateMissingWorkformsAndTheirRecordsUseThem) {
    // The first row makes a workform, the second matches Report without regard to case, and the
    // third line already uses the new workform. Its single value is enough because only field 1
    // has a real name.
    const std::string file = Definition("New Form", 45) + "\r\n" + Definition("report", 45) + "\r\nNew Form\t1\tv\r\n";
    Import(file, kTabDelimited);
    EXPECT_EQ(Error(), 0u);
    EXPECT_EQ(importer->GetWorkformsCreated(), 1) << "\"report\" names Report in another case";
    const CWorkform* made = GetWorkformList().FindEntryByTitle("New Form");
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->HasField(1));
    EXPECT_FALSE(made->HasField(2));
    EXPECT_EQ(made->GetFieldName(1), "N1");
    // The file name is made from the title, in capitals and with the space turned into an
    // underscore.
    EXPECT_TRUE(CFile::Exists(dir.File("forms/NEW_FORM.BWF")));
    ASSERT_EQ(Records().size(), 1u);
    EXPECT_EQ(Records()[0].workform, made->GetID());
    EXPECT_EQ(Records()[0].fields, (Fields{{1, "v"}}));
}

// Another program makes a file at the name chosen for a new workform after
// the folder was listed and before the save: the file is left as it is and
// the import stops with a message naming it.
TEST_F(DelimitedTest, AWorkformFileThatAppearsBeforeTheSaveStopsTheImportNamingIt) {
    // Makes the conflicting file at the one moment that matters: after the real listing has been
    // taken, so the names returned do not include it, and before the workform is saved.
    class AppearingFile : public CFaultFileSystem {
    public:
        using CFaultFileSystem::CFaultFileSystem;
        int ListFolder(const CString& path, CStringArray& names) override {
            const int result = CFaultFileSystem::ListFolder(path, names);
            // The exchange empties the member as it hands over the path, so the file is written on
            // the first listing only and a later one cannot write it again.
            if (!appear.empty()) delimtest::WriteAll(std::exchange(appear, {}), "theirs");
            return result;
        }
        std::string appear;
    };
    AppearingFile fs(GetFileSystem());
    CFileSystemScope scope(fs);
    const std::string theirs = dir.File("forms/NEW_FORM.BWF");
    // Set just before the import, so that no earlier listing can use it up.
    fs.appear = theirs;
    Import(Definition("Report", 45) + "\r\n" + Definition("New Form", 45) + "\r\nReport\t1\ta\tb\tc\r\n",
           kTabDelimited);
    EXPECT_EQ(Error(), kMsgImportWorkformFileAppeared);
    EXPECT_EQ(importer->GetStopLine(), 2);
    ASSERT_EQ(ui.messages.Messages().size(), 1u);
    EXPECT_EQ(ui.messages.Messages()[0].text,
              "Import stopped. While the workform of line 2 was being saved, another file appeared at " + theirs +
                  ". That file was left as it is.");
    EXPECT_EQ(delimtest::ReadAll(theirs), "theirs");
    EXPECT_EQ(importer->GetWorkformsCreated(), 0);
    // A failed save must not leave the workform in the list either, or later records could use one
    // that has no file.
    EXPECT_EQ(GetWorkformList().FindEntryByTitle("New Form"), nullptr);
    EXPECT_TRUE(Records().empty());
}

// The title has 40 characters and is stored with the first 31. The second import has to cut the
// title it reads in the same way before looking it up; compared in full it would find nothing and
// make another workform.
TEST_F(DelimitedTest, ALongDefinitionTitleIsStoredCutSoASecondImportCreatesNothing) {
    const std::string title(40, 'L');
    Import(Definition(title, 45) + "\r\n", kTabDelimited);
    EXPECT_EQ(importer->GetWorkformsCreated(), 1);
    EXPECT_NE(GetWorkformList().FindEntryByTitle(title.substr(0, 31)), nullptr);
    Import(Definition(title, 45) + "\r\n", kTabDelimited);
    EXPECT_EQ(importer->GetWorkformsCreated(), 0);
}

// A definition needs a title and no more than 45 names, and the file may not end inside the row.
// The third case therefore has no line end after its three names.
TEST_F(DelimitedTest, BadDefinitionRowsStopWith4105OrOurLimit) {
    struct Case {
        const char* name;
        std::string file;
        UINT error;
    } cases[] = {
        {"an empty name", Definition("", 45) + "\r\n", kMsgBadDefinition},
        {"46 names", Definition("X", 46) + "\r\n", kMsgBadDefinition},
        {"3 names at the end of the file", Definition("X", 3), kMsgBadDefinition},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Import(c.file, kTabDelimited);
        EXPECT_EQ(Error(), c.error);
    }
    std::string many;
    // One definition more than allowed, each with its own title. The limit stops the import at the
    // last row, and the workforms made before it remain counted.
    for (int i = 0; i < kMaxNewWorkformsPerImport + 1; ++i) many += Definition("Form " + std::to_string(i), 45) + "\r\n";
    Import(many, kTabDelimited);
    EXPECT_EQ(Error(), kMsgImportTooManyWorkforms);
    EXPECT_EQ(importer->GetWorkformsCreated(), kMaxNewWorkformsPerImport);
}

// Stands in for the question to the user while it exists: the constructor installs it and keeps
// the prompt that was there, and the destructor puts that one back. It records what was asked, so
// tests can check the number of questions and their wording.
class ScriptedChooser : public IChooseWorkformPrompt {
public:
    ScriptedChooser() : m_previous(SetChooseWorkformPrompt(this)) {}
    ~ScriptedChooser() override { SetChooseWorkformPrompt(m_previous); }
    bool ChooseWorkform(const CString& label, const CStringArray& titles, CString& chosen) override {
        labels.push_back(label);
        offered = titles;
        // An empty answer plays the user who cancels, so a test that sets no answer gets a
        // cancelled question.
        if (answer.empty()) return false;
        chosen = answer;
        return true;
    }
    CString answer;
    CStringArray labels;
    CStringArray offered;

private:
    // Declared last, so the answer and the lists are already constructed when the initializer
    // hands out this object as the prompt.
    IChooseWorkformPrompt* m_previous;
};

TEST_F(DelimitedTest, ALetterUIsAskedOnceEvenWhenMappedToWorkformZero) {
    ScriptedChooser chooser;
    chooser.answer = "Journal, Article";
    // The letter appears three times, once in lower case, and must be asked for only once. The
    // chosen workform has the number 0, so the importer cannot use 0 to mean that a letter has not
    // been answered yet.
    Import("U\t1\ta\tb\tc\td\r\nu\t2\tf\tb\tc\td\r\nU\t3\te\tb\tc\td\r\n", kTabDelimited);
    EXPECT_EQ(Error(), 0u);
    ASSERT_EQ(chooser.labels.size(), 1u);
    EXPECT_EQ(chooser.labels[0], "Map user-defined workform letter U to:");
    // The titles are offered in alphabetical order, not by workform number; the space in "Journal
    // Article" sorts before the comma in "Journal, Article".
    EXPECT_EQ(chooser.offered, (CStringArray{"Book, Whole", "Journal Article", "Journal, Article", "Report"}));
    ASSERT_EQ(Records().size(), 3u);
    for (const StoredRecord& r : Records()) EXPECT_EQ(r.workform, 0);
    // Index 0 is the letter U, and the value 0 is the workform chosen for it.
    EXPECT_EQ(importer->GetLetterChoice(0), 0);
}

TEST_F(DelimitedTest, CancellingTheLetterQuestionStopsTheImport) {
    ScriptedChooser chooser;
    Import("Report\t1\ta\tb\tc\r\nV\t2\ta\r\nReport\t3\ta\tb\tc\r\n", kTabDelimited);
    EXPECT_EQ(chooser.labels.size(), 1u);
    EXPECT_EQ(Records().size(), 1u);
    EXPECT_EQ(importer->GetStopLine(), 2);
}

// Records out, into a new database, and out again: the same bytes.
TEST_F(DelimitedTest, ExportImportExportGivesTheSameBytes) {
    for (const CDelimitedFormat& format : {kCommaDelimited, kTabDelimited}) {
        // Each format uses its own pair of databases, so the second pass does not meet the records
        // of the first.
        OpenDatabase(format.quoteFields ? "c1.bdt" : "t1.bdt");
        // Under the comma preset the quotes in the title become apostrophes in the first export.
        // The comparison is between the two exports, not with these fields, so that change does
        // not count as a difference.
        Add(0, 11, {{1, "Smith, J.//Doe, A."}, {4, "A \"quoted\" title"}, {10, "Journal"}, {20, "1999"}});
        Add(3, 12, {{1, "B"}, {4, "Book"}, {9, "Mono"}, {20, "2001"}, {38, "http://x"}});
        Add(40, 13, {{1, "R"}, {9, "nine"}});
        // Exported under its long title, "Journal, Article", this record finds its way back to
        // workform 30 because the import looks for the short form first.
        Add(30, 14, {{4, "short alias"}});
        const std::string first = Export(format, CDelimitedExportOptions());
        OpenDatabase(format.quoteFields ? "c2.bdt" : "t2.bdt");
        Import(first, format);
        EXPECT_EQ(Error(), 0u);
        EXPECT_EQ(Records().size(), 4u);
        // Covers the definition rows as well as the records: a workform created or changed by the
        // import would alter these bytes.
        EXPECT_EQ(Export(format, CDelimitedExportOptions()), first);
    }
}

}  // namespace

namespace {

using delimtest::DelimitedTest;

// A large file into an empty database that keeps duplicates goes in as one
// bulk add: the same records and indexes, and a stop near the end keeps
// every record before it.
TEST_F(DelimitedTest, ALargeImportIntoAnEmptyDatabaseKeepsItsRecordsAndIndexes) {
    // Duplicates have to be kept for the bulk add to be used. The fixture's TearDown resets the
    // setting for the tests that follow.
    g_DiscardDuplicates.Set(0);
    std::string file;
    const int n = 3000;
    for (int i = 1; i <= n; ++i)
        file += "Report\t" + std::to_string(i) + "\tAuthor " + std::to_string(i % 50) + ", A.\tTitle words " +
                std::to_string(i) + std::string(60, 'x') + "\tJournal\r\n";
    file += "Report\t0\tbad\tb\tc\r\n";
    // Without this check a larger threshold would let the test pass on the one-by-one path and no
    // longer cover the bulk add. Each line has more than 100 bytes, so 3000 of them make over
    // 300,000.
    ASSERT_GE(file.size(), kBulkImportBytes);
    Import(file, kTabDelimited);
    EXPECT_EQ(Error(), kMsgBadRecordNumber);
    EXPECT_EQ(importer->GetStopLine(), n + 1);
    EXPECT_EQ(importer->GetImportedCount(), n);
    const auto records = Records();
    ASSERT_EQ(records.size(), static_cast<std::size_t>(n));
    // Index 41 is the 42nd record, so its number is 42, and 42 % 50 gives author 42. This shows
    // that the bulk add keeps the order of the file and the fields together with their numbers.
    EXPECT_EQ(records[41].number, 42);
    EXPECT_EQ(records[41].fields.at(1), "Author 42, A.");
    EXPECT_EQ(db->GetMarkedRecords().GetCount(), n);
    EXPECT_TRUE(VerifyIndexes(*db).empty());
    // Into a database that has records, one by one: the same result.
    Import("Report\t9999\tlate\tb\tc\r\n", kTabDelimited);
    EXPECT_EQ(Records().size(), static_cast<std::size_t>(n + 1));
    EXPECT_TRUE(VerifyIndexes(*db).empty());
}

}  // namespace

namespace {

using delimtest::DelimitedTest;

TEST_F(DelimitedTest, AFileOfTwoGigabytesIsRefusedBeforeAnythingIsRead) {
    const std::string path = dir.File("huge.txt");
    delimtest::WriteAll(path, "Report\t1\ta\tb\tc\r\n");
    // The size becomes 2147483648, one more than a signed 32-bit number can hold. The file still
    // begins with a valid record, so an empty database shows that the size was checked first.
    std::filesystem::resize_file(path, std::uintmax_t{1} << 31);  // sparse
    importer = std::make_unique<CDelimitedImporter>();
    CDatabaseImportTarget target(*db, "a");
    // Called directly because the fixture's Import would write the file anew and lose the size set
    // above.
    ImportDelimitedFile(target, path, kTabDelimited, *importer);
    EXPECT_EQ(Error(), kMsgImportFileTooLarge);
    EXPECT_TRUE(Records().empty());
}

TEST_F(DelimitedTest, ARecordLargerThanTheRecordStoreHoldsStopsBeforeItIsMade) {
    // With neither a workform nor a number column and with all fields on, a line is exactly 45
    // field columns: one value and 44 tabs.
    const CDelimitedFormat all('\t', '\r', FALSE, 0, 0, FALSE, FALSE, TRUE);
    std::string line = "small" + std::string(44, '\t') + "\r\n";
    // Each of the four fields is one byte below the limit for a field, so none is refused by
    // itself; only their sum is too large for a record. Three tabs between them and 41 after them
    // again make 45 columns.
    const std::string big(kMaxImportFieldBytes - 1, 'x');
    line += big + "\t" + big + "\t" + big + "\t" + big + std::string(41, '\t') + "\r\n";
    Import(line, all);
    EXPECT_EQ(Error(), kMsgImportRecordTooLarge);
    EXPECT_EQ(Records().size(), 1u);
    EXPECT_EQ(importer->GetStopLine(), 2);
}

}  // namespace

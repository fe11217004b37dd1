// The tagged-file transfer's steps without the bus: a file read by the
// shipped description into a database through a target that stores the
// images it is given, slices, progress, counts and every refusal's text.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "interchange/tagged_transfer.h"
#include "platform/core/archive.h"
#include "platform/core/mem_file.h"
#include "tests/interchange/delimited_fixture.h"

namespace {

using delimtest::DelimitedTest;
using delimtest::Fields;
using delimtest::StoredRecord;

// The tests take a transfer through Initialize, the three settings, BeginImport, repeated
// ProcessFile calls and EndImport, in that order or deliberately out of it. The transfer hands
// each record as a serialized image to a target, which loads it, stores it in the fixture's
// database and logs the calls that open, begin, end and close the import. ProcessFile returns
// false both when the file is done and when it fails, so LastError has to be read to tell the two
// apart. The checks then compare the log, the counts, the progress and the stored records.
const CString kShippedConfig = BX_FIXTURES_DIR "/../../resources/config/Tagged.cfg";

// Stores each image as a new record of the database, the way the program's
// import object does; a record whose title was stored before is a discarded
// duplicate. Every call is logged.
class CDatabaseTarget : public ITaggedImportTarget {
public:
    // The database is held by reference and must outlive the target.
    CDatabaseTarget(DBDatabase& db, CString path) : m_db(db), m_path(std::move(path)) {}

    // Opens nothing, since the fixture's database is open already; it only compares the path with
    // the one it was given. The call is logged before the comparison, so a refused path appears in
    // the log too.
    bool Open(const CString& databasePath) override {
        m_calls.push_back("open");
        return databasePath == m_path;
    }
    // The flag goes only into the log, where the tests check it. AddRecord discards repeated
    // titles whatever was asked for here.
    bool BeginImport(bool discardDuplicates) override {
        m_calls.push_back(discardDuplicates ? "begin discarding" : "begin keeping");
        return true;
    }
    // There are three outcomes: false for a record that was not stored, true with recordId -1 for
    // a discarded duplicate, and true with the new id for a stored one. The transfer's imported
    // and discarded counts rest on this distinction.
    bool AddRecord(std::span<const BYTE> image, long& recordId) override {
        // Counting comes first, so m_failAt and m_throwAt number the calls from 1, and their
        // default of -1 matches no call.
        if (++m_added == m_failAt) return false;
        if (m_added == m_throwAt) throw CTaggedFormatError("the program went away");
        DBRecord r;
        r.m_bAutoDelete = false;
        r.SetDatabase(&m_db);
        CMemFile file(image);
        CArchive ar(&file, CArchive::load);
        r.Serialize(ar);
        ar.Close();
        // The image must arrive without a record number, which the target assigns below, but with
        // its creation time already set.
        EXPECT_EQ(r.GetRecordNumber(), 0);
        EXPECT_GT(r.GetCreated(), 0);
        // The text of field 4 alone decides: insert reports false when the same title came before,
        // and then nothing is added to the database.
        if (!m_titles.insert(r.GetField(4).GetText()).second) {
            recordId = -1;
            return true;
        }
        // The number is the count of calls, discarded records included, so a duplicate leaves a
        // gap: if the fourth call is discarded, the next record gets 5. The id is separate and
        // comes from the database.
        r.SetRecordNumber(m_added);
        recordId = m_db.GetFreeRecordNumber();
        m_db.AddRecord(r, recordId);
        return true;
    }
    // The commit happens here and not in Close, so records stored before a failure are committed
    // only if the import is ended.
    void EndImport() override {
        m_db.Commit();
        m_calls.push_back("end");
    }
    void Close() override { m_calls.push_back("close"); }

    DBDatabase& m_db;
    CString m_path;
    std::vector<std::string> m_calls;
    std::set<CString> m_titles;
    // Counts every AddRecord call, including those that fail or are discarded.
    long m_added = 0;
    long m_failAt = -1;
    long m_throwAt = -1;
};

class TaggedTransferTest : public DelimitedTest {
protected:
    std::string TaggedText(int count, int firstDuplicate = -1) {
        std::string text;
        for (int i = 0; i < count; ++i) {
            const int title = i == firstDuplicate ? 0 : i;
            text += "TY  - JOUR\r\nAU  - Author " + std::to_string(i) + "\r\nAU  - Second, A.\r\nTI  - Title " +
                    std::to_string(title) + "\r\nSP  - 1\r\nEP  - 9\r\nER  - \r\n";
        }
        return text;
    }
    // Initialize and the three settings with a file of text.
    bool Ready(const std::string& text, CTaggedTransfer& t) {
        // The chain stops at the first refused step, leaving that step's reason in LastError.
        delimtest::WriteAll(dir.File("in.txt"), text);
        return t.Initialize() && t.SetImportFile(dir.File("in.txt")) && t.SetImportFormat(kShippedConfig) &&
               t.SetTargetDatabase(dir.File("a.bdt"));
    }

    // The base class goes first, because the target needs its open database and temporary
    // directory.
    void SetUp() override {
        DelimitedTest::SetUp();
        own = std::make_unique<CDatabaseTarget>(*db, dir.File("a.bdt"));
        ownTransfer = std::make_unique<CTaggedTransfer>(*own);
    }
    // Reverse order of SetUp: destroying a transfer can still call Close on its target, and the
    // target refers to the database that the base class then takes down.
    void TearDown() override {
        ownTransfer.reset();
        own.reset();
        DelimitedTest::TearDown();
    }

    std::unique_ptr<CDatabaseTarget> own;
    std::unique_ptr<CTaggedTransfer> ownTransfer;
};

TEST_F(TaggedTransferTest, RecordsGoInSlicesWithProgressAndCounts) {
    CDatabaseTarget& target = *own;
    CTaggedTransfer& transfer = *ownTransfer;
    // Two full slices and a rest of five records, so the last ProcessFile call has a partly filled
    // slice.
    const int count = CTaggedTransfer::kRecordsPerSlice * 2 + 5;
    const std::string text = TaggedText(count, 3);
    ASSERT_TRUE(Ready(text, transfer));
    // The maximum is the file's size in bytes and is known before BeginImport.
    EXPECT_EQ(transfer.GetProgressMax(), static_cast<long>(text.size()));
    ASSERT_TRUE(transfer.BeginImport()) << transfer.LastError();
    EXPECT_EQ(transfer.GetProgressValue(), 0);
    std::vector<long> progress;
    int calls = 0;
    // The third call stores the last five records and returns false, so the loop body runs only
    // twice.
    while (transfer.ProcessFile()) {
        progress.push_back(transfer.GetProgressValue());
        ++calls;
    }
    EXPECT_EQ(transfer.LastError(), "");
    EXPECT_EQ(calls, 2);
    const int slice = CTaggedTransfer::kRecordsPerSlice;
    // A shorter TaggedText with the same duplicate is a prefix of the full text, so its length is
    // the byte position where that slice ends.
    EXPECT_EQ(progress, (std::vector<long>{static_cast<long>(TaggedText(slice, 3).size()),
                                           static_cast<long>(TaggedText(slice * 2, 3).size())}));
    EXPECT_EQ(transfer.GetProgressValue(), static_cast<long>(text.size()));
    EXPECT_FALSE(transfer.ProcessFile());  // done stays done
    transfer.EndImport();
    EXPECT_EQ(transfer.GetImportedCount(), count - 1);
    EXPECT_EQ(transfer.GetDiscardedCount(), 1);
    EXPECT_EQ(target.m_calls, (std::vector<std::string>{"open", "begin discarding", "end", "close"}));
    const std::vector<StoredRecord> stored = Records();
    ASSERT_EQ(stored.size(), static_cast<std::size_t>(count - 1));
    EXPECT_EQ(stored[0], (StoredRecord{0, 1, Fields{{1, "Author 0//Second, A."}, {4, "Title 0"}, {25, "1-9"}}}));
}

// Each case joins its steps with &&, so the first refusal ends the chain and its reason is the one
// compared. A description that fails to load also clears the one set before it, which is why
// BeginImport then reports that no format is set.
TEST_F(TaggedTransferTest, StepsRefusedWithTheirReasons) {
    struct Case {
        const char* name;
        std::function<BOOL(CTaggedTransfer&)> steps;
        const char* error;
    };
    const std::string missing = dir.File("missing.txt");
    const Case cases[] = {
        {"a step before Initialize", [](CTaggedTransfer& t) { return t.SetTargetDatabase("/x.bdt"); },
         "The target database can only be set after Initialize and before BeginImport."},
        {"processing before BeginImport", [](CTaggedTransfer& t) { return t.Initialize() && t.ProcessFile(); },
         "ProcessFile must follow BeginImport."},
        {"a relative database", [](CTaggedTransfer& t) { return t.Initialize() && t.SetTargetDatabase("a.bdt"); },
         "The target database must be given by an absolute path, not \"a.bdt\"."},
        {"a missing file", [&](CTaggedTransfer& t) { return t.Initialize() && t.SetImportFile(missing); },
         "missing.txt could not be opened"},
        {"a missing description", [&](CTaggedTransfer& t) { return t.Initialize() && t.SetImportFormat(missing); },
         "missing.txt could not be read"},
        {"no file", [](CTaggedTransfer& t) { return t.Initialize() && t.BeginImport(); }, "No import file has been set."},
        {"no format, after a description that failed",
         [&](CTaggedTransfer& t) { return Ready("", t) && !t.SetImportFormat(missing) && t.BeginImport(); },
         "No import format has been set."},
        {"no database",
         [&](CTaggedTransfer& t) {
             // This file was written by Ready in an earlier case of the table, so the case cannot
             // be moved to the front: SetImportFile refuses a file that does not exist.
             return t.Initialize() && t.SetImportFile(dir.File("in.txt")) && t.SetImportFormat(kShippedConfig) &&
                    t.BeginImport();
         },
         "No target database has been set."},
        {"a database the program does not open",
         [&](CTaggedTransfer& t) { return Ready("", t) && t.SetTargetDatabase("/nowhere/b.bdt") && t.BeginImport(); },
         "The database /nowhere/b.bdt could not be opened for the import."},
        {"setting after BeginImport",
         [&](CTaggedTransfer& t) { return Ready("", t) && t.BeginImport() && t.SetImportFile(missing); },
         "The import file can only be set after Initialize and before BeginImport."},
        {"BeginImport twice", [&](CTaggedTransfer& t) { return Ready("", t) && t.BeginImport() && t.BeginImport(); },
         "BeginImport must follow Initialize and come only once."},
    };
    for (const Case& c : cases) {
        // A new target and transfer for each case, so no setting or error carries over. The target
        // is declared first and therefore outlives the transfer that uses it.
        CDatabaseTarget target(*db, dir.File("a.bdt"));
        CTaggedTransfer t(target);
        EXPECT_FALSE(c.steps(t)) << c.name;
        EXPECT_NE(t.LastError().find(c.error), CString::npos) << c.name << ": " << t.LastError();
    }
}

TEST_F(TaggedTransferTest, AFailureMidFileKeepsWhatWasStoredAndEndsTheTarget) {
    struct Case {
        const char* name;
        std::string text;
        long failAt;
        long throwAt;
        const char* error;
    };
    const Case cases[] = {
        {"a line too long", TaggedText(2) + "TY  - JOUR\r\nTI  - " + std::string(kMaxTaggedLineBytes, 'x') + "\r\n", -1, -1,
         "Line 16 of in.txt: the line is longer than 64 KiB."},
        {"a record the program does not store", TaggedText(3), 3, -1,
         "The record that starts on line 15 of in.txt could not be stored."},
        {"the program failing", TaggedText(3), -1, 3, "the program went away"},
    };
    for (const Case& c : cases) {
        // Four characters of the case name make a separate database file, such as "line.bdt" or
        // "reco.bdt", so the stored records of one case are not counted in the next. The target
        // still answers to a.bdt, the path that Ready sets.
        OpenDatabase(std::string(c.name).substr(2, 4) + ".bdt");
        CDatabaseTarget target(*db, dir.File("a.bdt"));
        target.m_failAt = c.failAt;
        target.m_throwAt = c.throwAt;
        CTaggedTransfer t(target);
        ASSERT_TRUE(Ready(c.text, t) && t.BeginImport()) << c.name;
        EXPECT_FALSE(t.ProcessFile()) << c.name;
        EXPECT_EQ(t.LastError(), c.error) << c.name;
        // A second call must not go on to later records; it returns false again with the first
        // reason.
        EXPECT_FALSE(t.ProcessFile()) << c.name;
        EXPECT_EQ(t.LastError(), c.error) << c.name << ": a failed transfer keeps its reason";
        // Ending after a failure still reaches the target's EndImport, which commits the two
        // records counted below.
        t.EndImport();
        EXPECT_EQ(target.m_calls, (std::vector<std::string>{"open", "begin discarding", "end", "close"})) << c.name;
        EXPECT_EQ(t.GetImportedCount(), 2) << c.name;
        EXPECT_EQ(Records().size(), 2u) << c.name;
    }
}

TEST_F(TaggedTransferTest, InitializeEndsAnImportUnderWayAndDestroyingClosesTheTarget) {
    CDatabaseTarget& target = *own;
    CTaggedTransfer& transfer = *ownTransfer;
    ASSERT_TRUE(Ready(TaggedText(1), transfer));
    ASSERT_TRUE(transfer.BeginImport());
    // Initialize ends and closes the running import and also drops the settings, so the
    // BeginImport that follows is refused for want of a file.
    EXPECT_TRUE(transfer.Initialize());
    EXPECT_EQ(target.m_calls, (std::vector<std::string>{"open", "begin discarding", "end", "close"}));
    EXPECT_FALSE(transfer.BeginImport());
    EXPECT_EQ(transfer.LastError(), "No import file has been set.");
    CDatabaseTarget other(*db, dir.File("a.bdt"));
    {
        // The inner block destroys the transfer before the log is read. Without EndImport or a new
        // Initialize, the target is closed but not ended, so its commit does not run.
        CTaggedTransfer t(other);
        ASSERT_TRUE(Ready(TaggedText(1), t) && t.BeginImport());
    }
    EXPECT_EQ(other.m_calls, (std::vector<std::string>{"open", "begin discarding", "close"}));
}

}  // namespace

// Passes over records: the exact order of Begin, per-record steps, End,
// Commit and Abort under cancels, refusals and exceptions; failed records
// counted and reported; sorted passes in both directions; the query walk.

#include "storage/db/record_operation.h"

#include <gtest/gtest.h>

#include "platform/core/string_resource.h"
#include "storage/db/db_database.h"
#include "storage/db/sort_index_def.h"
#include "tests/storage/rebuild_fixture.h"

namespace {

using bxtest::DatabaseFixture;
using bxtest::Members;

// What a run should do at one record. Undone: the record's change could
// not be undone alone and the database went back to its last commit.
enum class Act { Go, Refuse, Throw, Undone };

// Acts on the record whose record number (field-free: its id) is listed.
struct Script {
    int at = -1;
    Act act = Act::Go;
};

// Writes the id to the log before acting, so a record that refuses or throws still shows. With {2,
// Act::Refuse} the log gets P2 and result is FALSE; with Act::Throw the exception leaves
// ProcessRecord before result can be returned.
CString ActAt(CString& log, int id, const Script& script, BOOL& result) {
    log += "P" + std::to_string(id) + " ";
    result = TRUE;
    if (id == script.at) {
        if (script.act == Act::Refuse)
            result = FALSE;
        if (script.act == Act::Throw)
            throw CFileException(CFileException::generic, -1, "x");
        if (script.act == Act::Undone)
            throw DBChangesUndoneException("the cause");
    }
    return log;
}

// Logs B, P with the id, E and A for the calls that Run makes. The test chooses what Begin
// returns, and Abort only logs, while End goes on to the base class.
class LoggedDatabaseOperation : public DBDatabaseOperation {
public:
    LoggedDatabaseOperation(DBDatabase* db, const DBRecordSet& set, Script script, BOOL beginResult = TRUE)
        : DBDatabaseOperation(db, set, 5150), m_script(script), m_beginResult(beginResult) {}
    BOOL Begin() override {
        log += "B ";
        return m_beginResult;
    }
    void End() override {
        log += "E ";
        DBDatabaseOperation::End();
    }
    void Abort() override { log += "A "; }  // the database stays as it is
    BOOL ProcessRecord(DBRecord& record) override {
        BOOL result = TRUE;
        ActAt(log, record.GetRecordID(), m_script, result);
        return result;
    }
    CString log;

private:
    Script m_script;
    BOOL m_beginResult;
};

// The counterpart for passes through a record source. It logs no Abort: in the runs below a
// refusal or a cancel still ends in E, and only the result of Run tells that the pass was cut
// short.
class LoggedRecordOperation : public DBRecordOperation {
public:
    LoggedRecordOperation(DBRecordDocumentSource* doc, DBRecordSet* set, Script script)
        : DBRecordOperation(doc, set), m_script(script) {}
    void Begin() override { log += "B "; }
    void End() override {
        log += "E ";
        DBRecordOperation::End();
    }
    BOOL ProcessRecord(DBRecord* record) override {
        EXPECT_GE(record->GetRefCount(), 1);  // a reference is held
        BOOL result = TRUE;
        ActAt(log, record->GetRecordID(), m_script, result);
        return result;
    }
    CString log;

private:
    Script m_script;
};

// Refuses by id through refuseAt, which a test sets after building the object. Its End only logs
// and does not call the base class, unlike the other two loggers.
class LoggedSortedOperation : public DBSortedRecordOperation {
public:
    using DBSortedRecordOperation::DBSortedRecordOperation;
    void Begin() override { log += "B "; }
    void End() override { log += "E "; }
    BOOL ProcessRecord(DBRecord* record) override {
        log += "P" + std::to_string(record->GetRecordID()) + " ";
        return record->GetRecordID() != refuseAt;
    }
    CString log;
    int refuseAt = -1;
};

// A source whose listed ids cannot be opened.
class HolesSource : public DBDatabaseRecordSource {
public:
    HolesSource(DBDatabase& db, std::set<LONG> holes) : DBDatabaseRecordSource(db), m_holes(std::move(holes)) {}
    DBRecord* OpenRecordDocument(LONG id) override {
        return m_holes.count(id) != 0 ? nullptr : DBDatabaseRecordSource::OpenRecordDocument(id);
    }

private:
    std::set<LONG> m_holes;
};

struct OperationFixture : DatabaseFixture {
    // The five records get the ids 0 to 4, which the expected logs rely on. The commit makes them
    // part of the last committed state before a test begins its pass.
    void SetUp() override {
        CreateDatabase();
        for (int i = 0; i < 5; ++i) AddRecord({{4, "Title"}});
        db->Commit();
    }
    int Count4129() const {
        int n = 0;
        for (const auto& m : ui.messages.Messages())
            if (m.text == LoadStringResource(kMsgRecordFailedContinue))
                ++n;
        return n;
    }
    // The message of a pass that ended because every change was undone.
    bool ReportedUndone() const {
        for (const auto& m : ui.messages.Messages())
            if (m.text.find(LoadStringResource(DBDatabase::kMsgChangesUndone)) == 0 &&
                m.text.find("the cause") != CString::npos)
                return true;
        return false;
    }
    bool ReportedFailures(int n) const {
        for (const auto& m : ui.messages.Messages())
            if (m.text == FormatFailedRecordsText(n))
                return true;
        return false;
    }
};

// One row of the table test. The asked count doubles as the expected GetFailedCount(), while
// failed is what the closing report names. They differ when the user stops: with IDNO one record
// failed, yet no report follows.
struct DatabaseRun {
    const char* name;
    Script script;
    int cancelAtStep;  // 0: never
    std::initializer_list<int> answers;
    const char* log;
    BOOL result;
    int asked;   // messages 4129
    int failed;  // records reported as left out
};

}  // namespace

TEST_F(OperationFixture, DatabaseOperationRunsInOrder) {
    const DatabaseRun runs[] = {
        {"complete", {}, 0, {}, "B P0 P1 P2 P3 P4 E ", TRUE, 0, 0},
        {"cancel at record 3", {}, 3, {}, "B P0 P1 P2 A ", FALSE, 0, 0},
        {"cancel at the last record", {}, 5, {}, "B P0 P1 P2 P3 P4 A ", FALSE, 0, 0},
        {"step refuses", {2, Act::Refuse}, 0, {}, "B P0 P1 P2 A ", FALSE, 0, 0},
        {"exception, go on", {2, Act::Throw}, 0, {IDYES}, "B P0 P1 P2 P3 P4 E ", TRUE, 1, 1},
        {"exception, stop", {2, Act::Throw}, 0, {IDNO}, "B P0 P1 P2 A ", FALSE, 1, 0},
        {"every change undone: no question, nothing left out", {2, Act::Undone}, 0, {}, "B P0 P1 P2 A ", FALSE, 0, 0},
    };
    // The rows share one fixture, so messages, queued answers and the cancel step are set anew
    // before each run. Cancel steps count from 1 and take effect after the record's own step: 3
    // gives P0 P1 P2 and then A, and 5 aborts although all five records were processed.
    for (const DatabaseRun& run : runs) {
        SCOPED_TRACE(run.name);
        ui.messages.Clear();
        ui.messages.QueueAnswers(run.answers);
        ui.progress.CancelAtStep(run.cancelAtStep);
        LoggedDatabaseOperation op(db.get(), db->GetAllRecords(), run.script);
        EXPECT_EQ(op.Run(), run.result);
        EXPECT_EQ(op.log, run.log);
        EXPECT_EQ(Count4129(), run.asked);
        EXPECT_EQ(op.GetFailedCount(), run.asked);
        EXPECT_EQ(ReportedFailures(1), run.failed == 1);
        EXPECT_EQ(ReportedUndone(), run.script.act == Act::Undone);
        const bxtest::ProgressLog& p = ui.progress.Last();
        EXPECT_EQ(p.caption, "Sorting Database...");
        EXPECT_EQ(p.totals.front(), 5);
        EXPECT_TRUE(p.ended);
    }
}

TEST_F(OperationFixture, DatabaseOperationWhoseBeginFailsAbortsAtOnce) {
    LoggedDatabaseOperation op(db.get(), db->GetAllRecords(), {}, FALSE);
    EXPECT_FALSE(op.Run());
    EXPECT_EQ(op.log, "B A ");
    EXPECT_TRUE(ui.messages.Messages().empty());
}

TEST_F(OperationFixture, DatabaseOperationVisitsACopyOfTheSet) {
    DBRecordSet set;
    set.Add(1);
    set.Add(3);
    LoggedDatabaseOperation op(db.get(), set, {});
    set.Add(4);  // changing the caller's set later does not change the pass
    EXPECT_TRUE(op.Run());
    EXPECT_EQ(op.log, "B P1 P3 E ");
}

// Id 9 is in the set but has no record, so loading fails before ProcessRecord and the log has no
// P9. Two messages come up, hence two answers in this order: IDOK for the load error, IDYES to go
// on. The pass still completes.
TEST_F(OperationFixture, DatabaseOperationAsksOnARecordThatIsNotStored) {
    DBRecordSet set = db->GetAllRecords();
    set.Add(9);  // no such record
    ui.messages.QueueAnswers({IDOK, IDYES});  // 4096, then go on
    LoggedDatabaseOperation op(db.get(), set, {});
    EXPECT_TRUE(op.Run());
    EXPECT_EQ(op.log, "B P0 P1 P2 P3 P4 E ");
    EXPECT_EQ(Count4129(), 1);
    EXPECT_TRUE(ReportedFailures(1));
}

struct RecordRun {
    const char* name;
    Script script;
    int cancelAtStep;
    const char* log;
    BOOL result;
    int failed;
};

// Compared with the database pass, an exception does not ask (Count4129 stays 0) but counts the
// record and goes on, and a pass cut short ends with E in place of A. A refusal and a cancel leave
// the failed count at 0.
TEST_F(OperationFixture, RecordOperationRunsInOrder) {
    DBDatabaseRecordSource source(*db);
    const RecordRun runs[] = {
        {"complete", {}, 0, "B P0 P1 P2 P3 P4 E ", TRUE, 0},
        {"third of five refuses", {2, Act::Refuse}, 0, "B P0 P1 P2 E ", FALSE, 0},
        {"exception goes on", {2, Act::Throw}, 0, "B P0 P1 P2 P3 P4 E ", TRUE, 1},
        {"cancel at record 2", {}, 2, "B P0 P1 E ", FALSE, 0},
        {"every change undone ends the pass", {2, Act::Undone}, 0, "B P0 P1 P2 E ", FALSE, 0},
    };
    for (const RecordRun& run : runs) {
        SCOPED_TRACE(run.name);
        ui.messages.Clear();
        ui.progress.CancelAtStep(run.cancelAtStep);
        DBRecordSet set = db->GetAllRecords();
        LoggedRecordOperation op(&source, &set, run.script);
        EXPECT_EQ(op.Run(TRUE, 5150), run.result);
        EXPECT_EQ(op.log, run.log);
        EXPECT_EQ(op.GetFailedCount(), run.failed);
        EXPECT_EQ(ReportedFailures(1), run.failed == 1);
        EXPECT_EQ(ReportedUndone(), run.script.act == Act::Undone);
        EXPECT_EQ(Count4129(), 0);
    }
}

// Begin is put off until there is a record to visit. With nothing to visit Run still succeeds and
// opens no progress display, while Step answers FALSE each time and leaves the step state at 0.
TEST_F(OperationFixture, RecordOperationOnAnEmptySetCallsNeitherBeginNorEnd) {
    DBDatabaseRecordSource source(*db);
    DBRecordSet empty;
    LoggedRecordOperation op(&source, &empty, {});
    EXPECT_TRUE(op.Run(TRUE, 5150));
    EXPECT_EQ(op.log, "");
    EXPECT_TRUE(ui.progress.Logs().empty());
    LoggedRecordOperation stepper(&source, &empty, {});
    EXPECT_FALSE(stepper.Step());
    EXPECT_FALSE(stepper.Step());
    EXPECT_EQ(stepper.log, "");
    EXPECT_EQ(stepper.GetStepState(), 0);
}

// Ids 1 and 3 give null from the source, so they never reach ProcessRecord. They are counted and
// reported together, and Run returns TRUE, because records that cannot be opened do not stop the
// pass.
TEST_F(OperationFixture, RecordOperationPassesOverRecordsThatCannotBeOpened) {
    HolesSource source(*db, {1, 3});
    DBRecordSet set = db->GetAllRecords();
    LoggedRecordOperation op(&source, &set, {});
    EXPECT_TRUE(op.Run(FALSE, 0));
    EXPECT_EQ(op.log, "B P0 P2 P4 E ");
    EXPECT_EQ(op.GetFailedCount(), 2);
    EXPECT_TRUE(ReportedFailures(2));
}

// Start positions count from 1, so 4 is the fourth member, id 3. The first Step calls Begin, and
// the Step that finds no further record calls End and returns FALSE.
TEST_F(OperationFixture, RecordOperationStepsOneRecordAtATime) {
    DBDatabaseRecordSource source(*db);
    DBRecordSet set = db->GetAllRecords();
    LoggedRecordOperation op(&source, &set, {});
    op.SetStartPosition(4);
    EXPECT_TRUE(op.Step());
    EXPECT_EQ(op.log, "B P3 ");
    EXPECT_TRUE(op.Step());
    EXPECT_FALSE(op.Step());
    EXPECT_EQ(op.log, "B P3 P4 E ");
    EXPECT_FALSE(op.Step());
    EXPECT_EQ(op.log, "B P3 P4 E ");  // End only once

    // Unlike Run, stepping ends at an exception: the second Step returns FALSE and has already
    // called End. The failed record counts as done, so done is 2 (ids 0 and 1) and failed is 1.
    LoggedRecordOperation thrower(&source, &set, {1, Act::Throw});
    EXPECT_TRUE(thrower.Step());
    EXPECT_FALSE(thrower.Step());
    EXPECT_EQ(thrower.log, "B P0 P1 E ");
    EXPECT_EQ(thrower.GetDoneCount(), 2);
    EXPECT_EQ(thrower.GetFailedCount(), 1);
    EXPECT_TRUE(ReportedFailures(1));

    ui.messages.Clear();
    LoggedRecordOperation undone(&source, &set, {1, Act::Undone});
    EXPECT_TRUE(undone.Step());
    EXPECT_FALSE(undone.Step());
    EXPECT_FALSE(undone.Step());
    EXPECT_EQ(undone.log, "B P0 P1 E ");
    EXPECT_EQ(undone.GetFailedCount(), 0);
    EXPECT_FALSE(ReportedFailures(1));
    EXPECT_TRUE(ReportedUndone());
}

TEST_F(OperationFixture, SortedOperationWalksTheSlotInBothDirections) {
    // Record numbers run opposite to ids, so slot 0 (the record-number sort)
    // lists the ids backwards.
    for (int id = 0; id < 5; ++id) {
        // Id 4 gets number 96 and id 0 gets 100. The record lives on the stack, hence its
        // auto-delete flag is off.
        DBRecord r;
        r.m_bAutoDelete = false;
        db->LoadRecord(r, id);
        r.SetRecordNumber(100 - id);
        db->UpdateRecord(r);
    }
    DBDatabaseRecordSource source(*db);
    DBRecordSet set;
    // Id 1 stays out of the set. The slot holds it between ids 2 and 0, so the walk has to skip an
    // entry that is no member.
    for (int id : {0, 2, 3, 4}) set.Add(id);
    LoggedSortedOperation up(&source, &db->GetSortIndex(0), set, TRUE);
    EXPECT_TRUE(up.Run(TRUE, 5150));
    EXPECT_EQ(up.log, "B P4 P3 P2 P0 E ");
    LoggedSortedOperation down(&source, &db->GetSortIndex(0), set, FALSE);
    EXPECT_TRUE(down.Run(FALSE, 0));
    EXPECT_EQ(down.log, "B P0 P2 P3 P4 E ");

    LoggedSortedOperation refuse(&source, &db->GetSortIndex(0), set, TRUE);
    refuse.refuseAt = 3;
    EXPECT_FALSE(refuse.Run(FALSE, 0));
    EXPECT_EQ(refuse.log, "B P4 P3 E ");

    ui.progress.CancelAtStep(2);
    LoggedSortedOperation cancelled(&source, &db->GetSortIndex(0), set, TRUE);
    EXPECT_FALSE(cancelled.Run(TRUE, 5150));
    EXPECT_EQ(cancelled.log, "B P4 P3 E ");
}

TEST_F(OperationFixture, SortedOperationReportsRecordsItCouldNotOpen) {
    HolesSource source(*db, {2});
    LoggedSortedOperation op(&source, &db->GetSortIndex(0), db->GetAllRecords(), TRUE);
    EXPECT_TRUE(op.Run(FALSE, 0));
    EXPECT_EQ(op.log, "B P0 P1 P3 P4 E ");
    EXPECT_EQ(op.GetFailedCount(), 1);
    EXPECT_TRUE(ReportedFailures(1));
}

// Step returns the record it processed, or null when the walk is over; the verdict of
// ProcessRecord comes back through the optional pointer. Reset makes the next Step begin again
// from the first entry, so a second B appears in the log.
TEST_F(OperationFixture, SortedOperationStepEndsOnce) {
    DBDatabaseRecordSource source(*db);
    DBRecordSet set;
    set.Add(1);
    set.Add(2);
    LoggedSortedOperation op(&source, &db->GetSortIndex(0), set, TRUE);
    BOOL verdict = FALSE;
    ASSERT_NE(op.Step(&verdict), nullptr);
    EXPECT_TRUE(verdict);
    ASSERT_NE(op.Step(), nullptr);
    EXPECT_EQ(op.Step(), nullptr);
    EXPECT_EQ(op.Step(), nullptr);
    EXPECT_EQ(op.log, "B P1 P2 E ");
    op.Reset();
    ASSERT_NE(op.Step(), nullptr);
    EXPECT_EQ(op.log, "B P1 P2 E B P1 ");
}

// NextRecord loads into the same object each time, so a second call overwrites what the first
// gave. The id and field of record 1 are therefore checked before the walk moves on to 4.
TEST_F(OperationFixture, QueryWalkLoadsEachRecordIntoOneWorkRecord) {
    DBRecordSet set;
    set.Add(1);
    set.Add(4);
    DBQueryRecordWalk walk(db.get(), set);
    DBRecord* first = walk.NextRecord();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetRecordID(), 1);
    EXPECT_EQ(first->GetField(4).GetText(), "Title");
    DBRecord* second = walk.NextRecord();
    EXPECT_EQ(second, first);
    EXPECT_EQ(second->GetRecordID(), 4);
    EXPECT_EQ(walk.NextRecord(), nullptr);

    set.Add(7);  // not stored: reported, and the walk ends
    // Null alone does not tell the end of the set from a failed load: the third call fails on id
    // 7, and only HadFailure and the message show it.
    DBQueryRecordWalk broken(db.get(), set);
    EXPECT_NE(broken.NextRecord(), nullptr);
    EXPECT_NE(broken.NextRecord(), nullptr);
    EXPECT_EQ(broken.NextRecord(), nullptr);
    EXPECT_TRUE(broken.HadFailure());
    EXPECT_FALSE(ui.messages.Messages().empty());
}

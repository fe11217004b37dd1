#pragma once
// Passes over many records: the shapes every batch command takes (global
// edit, renumber, export, index rebuilds, duplicate search, bibliographies).
// Each walks the records of a DBRecordSet, hands every record to a virtual
// per-record step under a cancellable progress window (ui::Progress()), and
// finishes by committing or aborting the database.
//
//   DBRecordOperation        walks a set in id order and opens each record
//                            as a record document (reference-counted).
//   DBDatabaseOperation      walks a copy of a set in id order, loading each
//                            record into a temporary record; a failed record
//                            asks message 4129 whether to go on; ends with
//                            the database's Commit, or its Abort when the
//                            pass ended early.
//   DBSortedRecordOperation  walks a set in the order of a sort slot,
//                            ascending or descending.
//   DBQueryRecordWalk        hands out the records of a search result one
//                            by one in a work record (the search language's
//                            record walk).
//
// Failed records are counted by every pass (GetFailedCount) and, when some
// failed, reported once at the end with their number, so a pass never ends
// looking complete while it left records out. A DBChangesUndoneException
// (the database went back to its last commit, db_database.h) ends a pass:
// no further records, its own message instead of the count (End or Abort
// still runs; DBSortedRecordOperation passes it to the caller, as every
// exception).
//
// The progress window of a pass is made only when the set has members; its
// range is 0 .. the member count and it is stepped once per record.
//
// DBRecordOperation's step state (Step only; Run does not use it):
//   -1 not started --Step: SeekTo fails--> 0 nothing to do (every Step FALSE,
//      neither Begin nor End called)
//   -1 --Step: SeekTo succeeds--> 1 positioned --Begin, first record--> 2
//   2 --Step: Next fails--> End called, FALSE (and FALSE from then on)

#include <memory>
#include <vector>

#include "platform/core/types.h"
#include "platform/core/ui_services.h"
#include "storage/db/record_view.h"
#include "storage/value/record_set.h"

class DBChangesUndoneException;
class DBDatabase;
class DBRecord;
class DBSortIndex;

// What a pass asks of the document it runs in: its database and the record
// documents of ids. The database document implements it; DBDatabaseRecordSource
// serves tools and tests that work on a bare database.
class DBRecordDocumentSource {
public:
    virtual ~DBRecordDocumentSource() = default;
    virtual DBDatabase& GetOperationDatabase() = 0;
    // The record document of id, not made visible: an open one, or a new one
    // loaded from the database. nullptr when it cannot be opened. The pass
    // adds a reference while it uses the record and releases it afterwards,
    // so a record opened only for the pass goes away again.
    virtual DBRecord* OpenRecordDocument(LONG id) = 0;
};

// Records of a bare database: each opened as a new auto-deleting record
// attached to the database; nullptr when it is not stored or does not load.
class DBDatabaseRecordSource : public DBRecordDocumentSource {
public:
    explicit DBDatabaseRecordSource(DBDatabase& database) : m_database(database) {}
    DBDatabase& GetOperationDatabase() override { return m_database; }
    DBRecord* OpenRecordDocument(LONG id) override;

private:
    DBDatabase& m_database;
};

// Message ids of the passes.
inline constexpr UINT kMsgRecordFailedContinue = 4129;

// The text reporting records a pass left out ("%1" is their number).
CString FormatFailedRecordsText(int failed);
// Shows it (nothing when failed is 0).
void ReportFailedRecords(int failed);
// The end of a pass: the message of undone when the pass ended because every
// change since the last commit was undone (no record counts as left out
// then), else ReportFailedRecords.
void ReportPassEnd(int failed, const DBChangesUndoneException* undone);

// ---- DBRecordOperation -------------------------------------------------------------

class DBRecordOperation {
public:
    DBRecordOperation(DBRecordDocumentSource* document, DBRecordSet* records);
    virtual ~DBRecordOperation() = default;
    DBRecordOperation(const DBRecordOperation&) = delete;
    DBRecordOperation& operator=(const DBRecordOperation&) = delete;

    // The whole pass: Begin, ProcessRecord per record, End. Exceptions of
    // ProcessRecord are dropped and the pass goes on (the record counts as
    // failed). TRUE unless stopped (ProcessRecord FALSE, or Cancel).
    virtual BOOL Run(BOOL showProgress, UINT captionId);
    // One record per call, for callers that drive the pass (state above).
    virtual BOOL Step();
    // The n-th member (1-based, ascending ids) becomes current; FALSE when
    // the set has fewer members.
    virtual BOOL SeekTo(int n);
    // The next member becomes current; FALSE at the end of the set or once
    // the count of records done has reached the total.
    virtual BOOL Next();
    virtual void Begin() {}
    // Commits the document's database.
    virtual void End();
    virtual BOOL ProcessRecord(DBRecord* record) = 0;

    BOOL IsStopped() const { return m_bStopped; }
    int GetCurrentRecordID() const { return m_nCurrent; }
    int GetDoneCount() const { return m_nDone; }
    int GetTotal() const { return m_nTotal; }
    int GetStepState() const { return m_nStepState; }
    int GetFailedCount() const { return m_nFailed; }
    void SetStartPosition(int n) { m_nStart = n; }

protected:
    DBRecordDocumentSource* m_pDocument;
    DBRecordSet* m_pRecords;
    BOOL m_bStopped = FALSE;
    int m_nStart = 1;
    int m_nTotal;
    int m_nCurrent = -1;
    int m_nStepState = -1;
    int m_nDone = 0;
    int m_nFailed = 0;

private:
    // Opens the current record and runs ProcessRecord on it with a reference
    // held. Returns ProcessRecord's result; throws what it throws. A record
    // that cannot be opened counts as failed and gives TRUE.
    BOOL ProcessCurrent();
};

// ---- DBDatabaseOperation -----------------------------------------------------------

class DBDatabaseOperation {
public:
    DBDatabaseOperation(DBDatabase* database, const DBRecordSet& records, UINT captionId);
    virtual ~DBDatabaseOperation() = default;
    DBDatabaseOperation(const DBDatabaseOperation&) = delete;
    DBDatabaseOperation& operator=(const DBDatabaseOperation&) = delete;

    // Begin, then ProcessRecords; End when that went through, else Abort.
    // A Begin that returns FALSE (it could not prepare, and has said why)
    // aborts at once. A commit that fails in End is reported and aborted.
    // TRUE when the pass ran to its end and was committed.
    BOOL Run();

    virtual BOOL Begin() { return TRUE; }
    // The database's Commit.
    virtual void End();
    // The database's Abort.
    virtual void Abort();
    virtual BOOL ProcessRecord(DBRecord& record) = 0;
    // The walk itself: TRUE when every member was visited.
    virtual BOOL ProcessRecords();

    DBDatabase* GetDatabase() const { return m_pDatabase; }
    const DBRecordSet& GetRecords() const { return m_records; }
    UINT GetCaptionId() const { return m_nCaptionId; }
    int GetFailedCount() const { return m_nFailed; }

protected:
    DBDatabase* m_pDatabase;
    DBRecordSet m_records;
    UINT m_nCaptionId;
    int m_nFailed = 0;
};

// ---- DBSortedRecordOperation --------------------------------------------------------

class DBSortedRecordOperation {
public:
    // Copies the set's members (not its name). The slot must be built.
    DBSortedRecordOperation(DBRecordDocumentSource* document, DBSortIndex* sortIndex, const DBRecordSet& records,
                            BOOL ascending);
    virtual ~DBSortedRecordOperation() = default;
    DBSortedRecordOperation(const DBSortedRecordOperation&) = delete;
    DBSortedRecordOperation& operator=(const DBSortedRecordOperation&) = delete;

    // Replaces the document and the set (the walk starts again).
    void SetRecords(DBRecordDocumentSource* document, const DBRecordSet& records);

    // Begin, ProcessRecord per record in list order, End. Exceptions pass to
    // the caller. A record that cannot be opened is left out, counted and
    // reported at the end; the walk goes on. TRUE unless stopped.
    virtual BOOL Run(BOOL showProgress, UINT captionId);
    // One record per call: Begin before the first; End once after the last,
    // which returns nullptr. Otherwise the record processed (or nullptr for
    // one that could not be opened, which the next call passes over) and
    // ProcessRecord's verdict in *result when given.
    virtual DBRecord* Step(BOOL* result = nullptr);
    // Not started again.
    virtual void Reset();
    virtual void Begin() {}
    // Commits the document's database.
    virtual void End();
    virtual BOOL ProcessRecord(DBRecord* record) = 0;

    int GetCurrentRecordID() const { return m_nCurrent; }
    int GetDoneCount() const { return m_nDone; }
    int GetFailedCount() const { return m_nFailed; }
    BOOL IsEnded() const { return m_bEnded; }

protected:
    DBRecordDocumentSource* m_pDocument;
    DBRecordSet m_records;
    DBSortIndex* m_pSortIndex;
    BOOL m_bAscending;
    int m_nCurrent = -1;
    int m_nDone = 0;
    int m_nFailed = 0;

private:
    // The ids of the set in list order, taken from the slot when the walk
    // starts (the slot is read once; ProcessRecord may change records).
    void CollectOrder();
    // The next id in list order, -1 at the end.
    int NextInOrder();

    std::vector<int> m_order;
    std::size_t m_nextIndex = 0;
    BOOL m_bEnded = FALSE;
    BOOL m_bStarted = FALSE;
};

// ---- DBQueryRecordWalk ---------------------------------------------------------------

// The records of a set one by one, each loaded into one work record.
class DBQueryRecordWalk {
public:
    DBQueryRecordWalk(DBDatabase* database, const DBRecordSet& records);
    ~DBQueryRecordWalk();
    DBQueryRecordWalk(const DBQueryRecordWalk&) = delete;
    DBQueryRecordWalk& operator=(const DBQueryRecordWalk&) = delete;

    // The next member after the current one, loaded; nullptr at the end. A
    // record that fails to load is reported (the standard open-failure
    // message) and ends the walk.
    DBRecord* NextRecord();
    // The same walk with each record as a view of its stored image, read
    // without decoding (record_view.h); valid until the next call. A record
    // whose image does not read that way is loaded whole as NextRecord
    // loads it (and reported and the walk ended when that fails too).
    const DBRecordView* NextView();
    int GetCurrentRecordID() const { return m_nCurrent; }
    BOOL HadFailure() const { return m_bFailed; }

private:
    DBDatabase* m_pDatabase;
    DBRecordSet m_records;
    std::unique_ptr<DBRecord> m_pWork;
    std::vector<BYTE> m_image;
    DBRecordView m_view;
    int m_nCurrent = -1;
    BOOL m_bFailed = FALSE;
};

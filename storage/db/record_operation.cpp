/*
 * Drives batch work over sets of record ids: take the next id, open or load its record, hand it to
 * a virtual step, settle the database when the walk is over. The walks share one convention:
 * GetNext(-1) gives the first id, and a negative result means the set is used up. They differ in
 * how they finish. The reference-counted passes call End, by default a commit, even after a stop
 * or Cancel, while DBDatabaseOperation calls Abort unless the whole walk went through. The query
 * walk only reads, so it neither commits nor aborts.
 */
#include "storage/db/record_operation.h"

#include <algorithm>
#include <optional>

#include "base/string_utils.h"
#include "platform/core/exceptions.h"
#include "platform/core/report.h"
#include "platform/core/string_resource.h"
#include "storage/db/db_database.h"
#include "storage/db/db_record.h"
#include "storage/db/sort_index_def.h"

namespace {

// A progress window for a pass over count records; none for an empty set.
std::unique_ptr<IProgress> MakeProgress(UINT captionId, int count) {
    // Callers must test the pointer before each use, since an empty set gives none.
    if (count <= 0)
        return nullptr;
    std::unique_ptr<IProgress> progress = ui::Progress().Create();
    progress->Begin(captionId != 0 ? LoadStringResource(captionId) : CString(), count);
    return progress;
}

// Ends a progress window on every path out of a pass.
struct ProgressEnder {
    // A reference to the caller's pointer, not a copy: once the caller has reset it, the
    // destructor finds null and does nothing.
    std::unique_ptr<IProgress>& progress;
    ~ProgressEnder() {
        if (progress)
            progress->End();
    }
};

}  // namespace

// ---- shared ------------------------------------------------------------------------

DBRecord* DBDatabaseRecordSource::OpenRecordDocument(LONG id) {
    // Owned here until the release at the end, so each early return and any exception deletes the
    // half-read record.
    auto record = std::make_unique<DBRecord>();
    record->SetDatabase(&m_database);
    try {
        // The sign is tested before the cast, because -1 would otherwise become record number
        // 4294967295.
        if (id < 0 || !m_database.GetRecordStore().ReadObject(*record, static_cast<DWORD>(id)))
            return nullptr;
    } catch (const CException&) {
        return nullptr;
    }
    record->SetRecordID(id);
    // Cleared after the loading steps, so that a freshly opened record does not count as edited.
    record->SetModifiedFlag(FALSE);
    return record.release();  // deleted by the last Release
}

CString FormatFailedRecordsText(int failed) {
    if (failed == 1)
        return "One record could not be read or processed and was left out of this operation.";
    return IntToString(failed) + " records could not be read or processed and were left out of this operation.";
}

void ReportFailedRecords(int failed) {
    if (failed > 0)
        AfxMessageBox(FormatFailedRecordsText(failed), MB_OK | MB_ICONWARNING);
}

void ReportPassEnd(int failed, const DBChangesUndoneException* undone) {
    if (undone != nullptr)
        ReportException(*undone);
    else
        ReportFailedRecords(failed);
}

// ---- DBRecordOperation -----------------------------------------------------------------

DBRecordOperation::DBRecordOperation(DBRecordDocumentSource* document, DBRecordSet* records)
    : m_pDocument(document), m_pRecords(records), m_nTotal(records != nullptr ? records->GetCount() : 0) {}

// Counts members from the start of the set whatever is current. In {2, 5, 9}, n = 3 steps through
// 2 and 5 and makes 9 current; n = 4 gives FALSE and leaves m_nCurrent as it was, since it is
// assigned only after the loop.
BOOL DBRecordOperation::SeekTo(int n) {
    if (m_pRecords == nullptr || n < 1)
        return FALSE;
    int id = -1;
    for (int i = 0; i < n; ++i) {
        id = m_pRecords->GetNext(id);
        if (id < 0)
            return FALSE;
    }
    m_nCurrent = id;
    return TRUE;
}

BOOL DBRecordOperation::Next() {
    // The set is the caller's own and may grow during the pass, but m_nTotal was taken in the
    // constructor. With 3 members at the start, a fourth that ProcessRecord adds is not visited
    // once 3 records are done.
    if (m_pRecords == nullptr || m_nDone >= m_nTotal)
        return FALSE;
    int id = m_pRecords->GetNext(m_nCurrent);
    if (id < 0)
        return FALSE;
    m_nCurrent = id;
    return TRUE;
}

void DBRecordOperation::End() {
    if (m_pDocument != nullptr)
        m_pDocument->GetOperationDatabase().Commit();
}

BOOL DBRecordOperation::ProcessCurrent() {
    DBRecord* record = m_pDocument->OpenRecordDocument(m_nCurrent);
    if (record == nullptr) {
        // Counted here rather than thrown, and TRUE keeps Run going: FALSE would mean that the
        // step asked to stop.
        ++m_nFailed;
        return TRUE;
    }
    // Holds the record for the length of the step and lets go of it on an exception too.
    DBRecordReference hold(record);
    return ProcessRecord(record);
}

BOOL DBRecordOperation::Run(BOOL showProgress, UINT captionId) {
    std::unique_ptr<IProgress> progress;
    if (showProgress)
        progress = MakeProgress(captionId, m_pRecords != nullptr ? m_pRecords->GetCount() : 0);
    ProgressEnder ender{progress};
    // An empty set, or a start position past its end, leaves before Begin, so End and its commit
    // do not run either.
    if (!SeekTo(m_nStart))
        return m_bStopped ? FALSE : TRUE;

    Begin();
    std::optional<DBChangesUndoneException> undone;
    do {
        try {
            // The record that asks to stop is not added to m_nDone, because the break skips the
            // increment below.
            if (!ProcessCurrent()) {
                m_bStopped = TRUE;
                break;
            }
        } catch (const DBChangesUndoneException& e) {
            // The database went back to its last commit: the records done
            // so far are undone too, and the pass ends here.
            undone = e;
            // The copy in undone outlives this handler, as the message is shown only after End.
            // This handler must stay ahead of the CException one, which would otherwise take the
            // exception and let the pass go on.
            m_bStopped = TRUE;
            break;
        } catch (const CException&) {
            // One record's failure does not end the pass; it is counted and
            // reported once at the end.
            ++m_nFailed;
        }
        // Failed records count as done as well: Next compares this number with the total, and the
        // window is stepped by it.
        ++m_nDone;
        if (progress && !progress->Step(m_nDone)) {
            m_bStopped = TRUE;
            break;
        }
    } while (Next());
    // Reached after a stop or Cancel as well, so the base End commits the records done up to then.
    End();
    // The window goes before a message can appear.
    progress.reset();
    ReportPassEnd(m_nFailed, undone ? &*undone : nullptr);
    return m_bStopped ? FALSE : TRUE;
}

// For two members, the first call runs Begin and record one, the second runs record two, and the
// third finds Next FALSE, runs End and returns FALSE. Later calls stop at state 0.
BOOL DBRecordOperation::Step() {
    if (m_nStepState == 0)
        return FALSE;
    if (m_nStepState == -1) {
        if (!SeekTo(m_nStart)) {
            m_nStepState = 0;
            return FALSE;
        }
        m_nStepState = 1;
    }
    if (m_nStepState == 1) {
        Begin();
        // State 2 is set before the record is processed, and control falls through to it: the call
        // that runs Begin also handles the first record.
        m_nStepState = 2;
    } else if (!Next()) {
        End();
        m_nStepState = 0;
        ReportFailedRecords(m_nFailed);
        return FALSE;
    }
    // Unlike in Run, an exception ends the pass here, with End and the report. A record that
    // merely cannot be opened does not throw and only raises the count.
    try {
        ProcessCurrent();  // its verdict is the caller's business in this mode
    } catch (const CException& e) {
        // Every change since the last commit undone: not a record left out.
        const auto* undone = dynamic_cast<const DBChangesUndoneException*>(&e);
        if (undone == nullptr)
            ++m_nFailed;
        ++m_nDone;
        End();
        m_nStepState = 0;
        ReportPassEnd(m_nFailed, undone);
        return FALSE;
    }
    ++m_nDone;
    return TRUE;
}

// ---- DBDatabaseOperation -------------------------------------------------------------

DBDatabaseOperation::DBDatabaseOperation(DBDatabase* database, const DBRecordSet& records, UINT captionId)
    : m_pDatabase(database), m_records(records), m_nCaptionId(captionId) {}

void DBDatabaseOperation::End() { m_pDatabase->Commit(); }

void DBDatabaseOperation::Abort() { m_pDatabase->Abort(); }

BOOL DBDatabaseOperation::Run() {
    // Reset here, so an object that is run twice reports only the failures of the latest run.
    m_nFailed = 0;
    BOOL begun = FALSE;
    try {
        begun = Begin();
    } catch (const CException& e) {
        ReportException(e);
        begun = FALSE;
    }
    // Abort covers each early end alike: a refused Begin, Cancel, a step returning FALSE, or the
    // user declining to go on after a failure. The failure count is then not reported.
    if (!begun || !ProcessRecords()) {
        Abort();
        return FALSE;
    }
    try {
        End();
    } catch (const CException& e) {
        // A pass whose results could not be stored has not succeeded.
        ReportException(e);
        Abort();
        return FALSE;
    }
    ReportFailedRecords(m_nFailed);
    return TRUE;
}

// Walks the object's own copy of the set, so a step that changes the caller's set does not disturb
// the loop.
BOOL DBDatabaseOperation::ProcessRecords() {
    std::unique_ptr<IProgress> progress;
    try {
        progress = MakeProgress(m_nCaptionId, m_records.GetCount());
    } catch (const CException& e) {
        ReportException(e);
        return FALSE;
    }
    ProgressEnder ender{progress};
    long done = 0;
    for (int id = m_records.GetNext(-1); id >= 0; id = m_records.GetNext(id)) {
        try {
            DBRecord record;
            // The record lives on the stack, so it must not delete itself.
            record.m_bAutoDelete = false;
            record.SetDatabase(m_pDatabase);
            m_pDatabase->LoadRecord(record, id);
            if (!ProcessRecord(record))
                return FALSE;
        } catch (const DBChangesUndoneException& e) {
            // Nothing of the pass is left to go on with.
            ReportException(e);
            return FALSE;
        } catch (const CException&) {
            // Answering anything but Yes gives up the whole pass, as Run aborts on FALSE, not just
            // this record.
            ++m_nFailed;
            if (AfxMessageBox(kMsgRecordFailedContinue, MB_YESNO | MB_ICONWARNING) != IDYES)
                return FALSE;
        }
        if (progress && !progress->Step(++done))
            return FALSE;
    }
    return TRUE;
}

// ---- DBSortedRecordOperation ----------------------------------------------------------

DBSortedRecordOperation::DBSortedRecordOperation(DBRecordDocumentSource* document, DBSortIndex* sortIndex,
                                                 const DBRecordSet& records, BOOL ascending)
    : m_pDocument(document), m_pSortIndex(sortIndex), m_bAscending(ascending) {
    m_records = records;  // the members only; the copy stays unnamed
}

void DBSortedRecordOperation::SetRecords(DBRecordDocumentSource* document, const DBRecordSet& records) {
    m_pDocument = document;
    m_records = records;
    Reset();
}

void DBSortedRecordOperation::Reset() {
    m_nCurrent = -1;
    m_order.clear();
    m_nextIndex = 0;
    m_bEnded = FALSE;
    m_bStarted = FALSE;
}

void DBSortedRecordOperation::End() {
    if (m_pDocument != nullptr)
        m_pDocument->GetOperationDatabase().Commit();
}

// Reads the whole slot once and keeps only the ids in the set. A member with no entry in the slot
// is therefore not visited, and an unbuilt slot (root 0) gives an empty walk.
void DBSortedRecordOperation::CollectOrder() {
    m_order.clear();
    m_nextIndex = 0;
    if (m_pSortIndex == nullptr || m_pSortIndex->GetRoot() == 0 || m_records.GetCount() == 0)
        return;
    m_order.reserve(static_cast<std::size_t>(m_records.GetCount()));
    BTreeCursor cursor(m_pSortIndex);
    BYTE entry[btree::kMaxEntryLength];
    for (BOOL on = m_bAscending ? cursor.First() : cursor.Last(); on && cursor.IsOnEntry();
         on = m_bAscending ? cursor.Next() : cursor.Prev()) {
        int n = cursor.GetEntry(entry);
        // Four bytes are the id, so an entry needs at least one byte of key before it; shorter
        // ones are passed over.
        if (n < 5)
            continue;
        // The record id is the key's last four bytes.
        std::int32_t id = static_cast<std::int32_t>(static_cast<DWORD>(entry[n - 4]) |
                                                    (static_cast<DWORD>(entry[n - 3]) << 8) |
                                                    (static_cast<DWORD>(entry[n - 2]) << 16) |
                                                    (static_cast<DWORD>(entry[n - 1]) << 24));
        // The slot may list records outside the set. The id was put together lowest byte first: 2C
        // 01 00 00 gives 300.
        if (m_records.Contains(id))
            m_order.push_back(id);
    }
}

int DBSortedRecordOperation::NextInOrder() {
    if (m_nextIndex >= m_order.size())
        return -1;
    return m_order[m_nextIndex++];
}

BOOL DBSortedRecordOperation::Run(BOOL showProgress, UINT captionId) {
    Begin();
    std::unique_ptr<IProgress> progress;
    if (showProgress)
        progress = MakeProgress(captionId, m_records.GetCount());
    ProgressEnder ender{progress};
    BOOL stopped = FALSE;
    // Read after Begin, so the order reflects what Begin may have changed in the slot. No handler
    // surrounds the loop: an exception leaves Run through the window's ender, without End and its
    // commit.
    CollectOrder();
    m_nFailed = 0;
    for (int id = NextInOrder(); id >= 0; id = NextInOrder()) {
        m_nCurrent = id;
        DBRecord* record = m_pDocument->OpenRecordDocument(id);
        if (record == nullptr) {
            // Left out, counted and reported: never a silently shorter
            // result.
            ++m_nFailed;
        } else {
            DBRecordReference hold(record);
            if (!ProcessRecord(record)) {
                stopped = TRUE;
                break;
            }
        }
        ++m_nDone;
        if (progress && !progress->Step(m_nDone)) {
            stopped = TRUE;
            break;
        }
    }
    End();
    progress.reset();
    ReportFailedRecords(m_nFailed);
    return stopped ? FALSE : TRUE;
}

// nullptr has two meanings, told apart by IsEnded: the walk is over, or this one record could not
// be opened. In the second case *result is FALSE; at the end *result is left untouched.
DBRecord* DBSortedRecordOperation::Step(BOOL* result) {
    if (m_bEnded)
        return nullptr;
    if (!m_bStarted) {
        m_bStarted = TRUE;
        Begin();
        CollectOrder();
    }
    int id = NextInOrder();
    if (id < 0) {
        m_bEnded = TRUE;
        End();
        ReportFailedRecords(m_nFailed);
        return nullptr;
    }
    m_nCurrent = id;
    DBRecord* record = m_pDocument->OpenRecordDocument(id);
    if (record == nullptr) {
        ++m_nFailed;
        ++m_nDone;
        if (result != nullptr)
            *result = FALSE;
        return nullptr;
    }
    BOOL verdict = FALSE;
    {
        DBRecordReference hold(record);
        verdict = ProcessRecord(record);
    }
    ++m_nDone;
    if (result != nullptr)
        *result = verdict;
    return record;
}

// ---- DBQueryRecordWalk ----------------------------------------------------------------

DBQueryRecordWalk::DBQueryRecordWalk(DBDatabase* database, const DBRecordSet& records)
    : m_pDatabase(database), m_records(records), m_pWork(std::make_unique<DBRecord>()) {
    // The unique_ptr owns the work record, which must not delete itself as well.
    m_pWork->m_bAutoDelete = false;
}

// Defined here because destroying the unique_ptr needs the complete DBRecord type.
DBQueryRecordWalk::~DBQueryRecordWalk() = default;

DBRecord* DBQueryRecordWalk::NextRecord() {
    if (m_bFailed)
        return nullptr;
    int id = m_records.GetNext(m_nCurrent);
    if (id < 0)
        return nullptr;
    m_nCurrent = id;
    // One work record serves the whole walk, so what the previous record left in it is cleared
    // before each load.
    m_pWork->DeleteContents();
    m_pWork->SetDatabase(m_pDatabase);
    try {
        if (!m_pDatabase->GetRecordStore().ReadObject(*m_pWork, static_cast<DWORD>(id)))
            ShowMessageAndAbort(DBDatabase::kMsgDamaged);
        m_pWork->SetRecordID(id);
    } catch (const CException& e) {
        m_pWork->ReportSaveException(id, &e, FALSE, AFX_IDP_FAILED_TO_OPEN_DOC);
        // Stays set: from here on both NextRecord and NextView return nullptr.
        m_bFailed = TRUE;
        return nullptr;
    }
    return m_pWork.get();
}

const DBRecordView* DBQueryRecordWalk::NextView() {
    if (m_bFailed)
        return nullptr;
    const int id = m_records.GetNext(m_nCurrent);
    if (id < 0)
        return nullptr;
    try {
        if (m_pDatabase->GetRecordStore().ReadStoredImage(static_cast<DWORD>(id), m_image) &&
            m_view.Parse(m_image, id, m_pDatabase)) {
            // Moved on only once the view has parsed. If current is 4 and the image of 7 does not
            // parse, it stays 4, so NextRecord below reaches 7 again; moving it earlier would skip
            // 7 without a report.
            m_nCurrent = id;
            return &m_view;
        }
    } catch (const CException&) {
        // Loading it whole meets the damage again and reports it.
    }
    DBRecord* record = NextRecord();
    if (record == nullptr)
        return nullptr;
    m_view = DBRecordView(*record);
    return &m_view;
}

#include "storage/db/bulk_add.h"

#include "platform/core/exceptions.h"
#include "storage/db/db_database.h"
#include "storage/db/db_indexes.h"
#include "storage/db/db_record.h"
#include "storage/db/key_file_rebuild.h"

DBBulkAdd::DBBulkAdd(DBDatabase& database) : m_db(database) {}

DBBulkAdd::~DBBulkAdd() {
    if (!m_bAdding)
        return;
    try {
        Abort();
    } catch (const CException&) {
        // The journal stays: the next open rolls back.
    }
}

void DBBulkAdd::SetSlotsBuilt(bool built) {
    for (int s = 0; s < kSortSlotCount && s < m_db.GetSortSlotCount(); ++s)
        if (m_builtSlots[static_cast<std::size_t>(s)])
            m_db.GetSortIndex(s).SetBuilt(built ? TRUE : FALSE);
}

void DBBulkAdd::SuspendUpkeep() {
    if (m_bSuspended)
        return;
    // The attach points hold the database's own indexes (DBIndexes) and its
    // duplicate index; they are taken away and given back as they were.
    DBIndexes& indexes = m_db.GetIndexes();
    m_fieldIndexes[DBDatabase::kIndexWorkform] = &indexes.GetWorkformIndex();
    for (int which = DBDatabase::kIndexAuthors; which <= DBDatabase::kIndexWords; ++which)
        m_fieldIndexes[static_cast<std::size_t>(which)] = indexes.GetFieldIndex(which);
    m_pDupeIndex = m_db.GetDuplicateIndex();
    for (int which = 0; which < DBDatabase::kFieldIndexCount; ++which)
        m_db.SetFieldIndex(static_cast<DBDatabase::FieldIndex>(which), nullptr);
    m_db.SetDuplicateIndex(nullptr);
    m_bSuspended = true;
}

void DBBulkAdd::ResumeUpkeep() {
    if (!m_bSuspended)
        return;
    for (int which = 0; which < DBDatabase::kFieldIndexCount; ++which)
        m_db.SetFieldIndex(static_cast<DBDatabase::FieldIndex>(which),
                           m_fieldIndexes[static_cast<std::size_t>(which)]);
    m_db.SetDuplicateIndex(m_pDupeIndex);
    m_bSuspended = false;
}

void DBBulkAdd::Begin() {
    if (m_bAdding || !m_db.IsOpen() || !m_db.IsWritable())
        throw CNotSupportedException();
    // Record numbers come from sort slot 0, which stays empty until Commit:
    // the next one is taken now and counted on from here.
    m_nNextNumber = m_db.GetNextRecordNumber();
    m_pRebuild = std::make_unique<DBRebuildOperation>(&m_db, DBDatabase::kCaptionRebuildingKeys);
    // Begin reports its own failure (and leaves the key file as it was).
    if (!m_pRebuild->Begin()) {
        m_pRebuild.reset();
        m_db.Abort();
        throw CUserException();
    }
    m_bAdding = true;
    m_nAdded = 0;
    for (int s = 0; s < kSortSlotCount; ++s)
        m_builtSlots[static_cast<std::size_t>(s)] = s < m_db.GetSortSlotCount() && m_db.GetSortIndex(s).IsBuilt();
    try {
        // The records already there go into the new indexes first.
        const DBRecordSet existing = m_db.GetAllRecords();
        for (int id = existing.GetNext(-1); id >= 0; id = existing.GetNext(id)) {
            DBRecord record;
            record.m_bAutoDelete = false;
            m_db.LoadRecord(record, id);
            m_pRebuild->ProcessRecord(record);
        }
        SuspendUpkeep();
    } catch (...) {
        Abort();
        throw;
    }
}

void DBBulkAdd::Add(DBRecord& record) {
    if (!m_bAdding)
        throw CNotSupportedException();
    const std::int32_t now = DBRecord::CurrentTime();
    record.SetCreated(now);
    record.SetModified(now);
    record.SetRecordNumber(m_nNextNumber);
    Store(record, m_db.GetFreeRecordNumber());
    m_nNextNumber += m_db.GetRecordNumberIncrement();
}

void DBBulkAdd::AddKeeping(DBRecord& record, LONG id) {
    if (!m_bAdding)
        throw CNotSupportedException();
    Store(record, id);
    // A record added later without a number follows every kept one.
    const LONG after = record.GetRecordNumber() + m_db.GetRecordNumberIncrement();
    if (after > m_nNextNumber)
        m_nNextNumber = after;
}

void DBBulkAdd::Store(DBRecord& record, LONG id) {
    try {
        // The sort slots keep no keys while adding; the gathering pass
        // below needs to see which ones are built.
        SetSlotsBuilt(false);
        m_db.AddRecord(record, id);
        SetSlotsBuilt(true);
        m_pRebuild->ProcessRecord(record);
        ++m_nAdded;
    } catch (...) {
        SetSlotsBuilt(true);
        // AddRecord undoes its own change when it fails; the bulk add ends
        // all the same (its gathered keys would no longer match).
        Abort();
        throw;
    }
}

void DBBulkAdd::Commit() {
    if (!m_bAdding)
        throw CNotSupportedException();
    try {
        ResumeUpkeep();
        m_pRebuild->End();
    } catch (...) {
        Abort();
        throw;
    }
    m_pRebuild.reset();
    m_bAdding = false;
}

void DBBulkAdd::Abort() {
    ResumeUpkeep();
    SetSlotsBuilt(true);
    m_pRebuild.reset();
    m_bAdding = false;
    m_db.Abort();
}

// The database's records: loading, the record changes under their
// savepoints (db_database.h), the index upkeep in its fixed order, and the
// ids and numbers of new records.

#include "base/string_utils.h"
#include "platform/core/report.h"
#include "platform/core/string_resource.h"
#include "storage/db/db_database.h"
#include "storage/db/db_indexes.h"
#include "storage/db/db_record.h"

// ---- records -------------------------------------------------------------------------

void DBDatabase::ReportDamage() const { ShowMessageAndAbort(kMsgDamaged); }

// The id is not part of the image, so it is set once the read succeeds. A negative id or an absent
// object is treated as damage.
void DBDatabase::LoadRecord(DBRecord& record, LONG id) {
    if (id < 0 || !m_recordStore.ReadObject(record, static_cast<DWORD>(id)))
        ReportDamage();
    record.SetRecordID(id);
}

// Slots that are not built or cannot make sort keys are passed over. IndexUpdate and IndexRemove
// must keep the same tests and order, or the indexes stop matching the records.
void DBDatabase::IndexAdd(const DBRecord& record) {
    for (DBRecordIndex* index : m_fieldIndexes)
        if (index != nullptr)
            index->AddRecord(record);
    for (auto& slot : m_sortSlots)
        if (slot->IsBuilt() && slot->CanMakeSortKeys())
            slot->AddRecord(record);
    if (m_pDupeIndex != nullptr)
        m_pDupeIndex->AddRecord(record);
}

// The old record must be the stored state, since the keys to take out are derived from it.
void DBDatabase::IndexUpdate(const DBRecord& oldRecord, const DBRecord& newRecord) {
    for (DBRecordIndex* index : m_fieldIndexes)
        if (index != nullptr)
            index->UpdateRecord(oldRecord, newRecord);
    for (auto& slot : m_sortSlots)
        if (slot->IsBuilt() && slot->CanMakeSortKeys())
            slot->UpdateRecord(oldRecord, newRecord);
    if (m_pDupeIndex != nullptr)
        m_pDupeIndex->UpdateRecord(oldRecord, newRecord);
}

// Needs the record as stored: an edited copy would lead to keys that were never entered.
void DBDatabase::IndexRemove(const DBRecord& record) {
    for (DBRecordIndex* index : m_fieldIndexes)
        if (index != nullptr)
            index->RemoveRecord(record);
    for (auto& slot : m_sortSlots)
        if (slot->IsBuilt() && slot->CanMakeSortKeys())
            slot->RemoveRecord(record);
    if (m_pDupeIndex != nullptr)
        m_pDupeIndex->RemoveRecord(record);
}

// ---- a record change and its savepoint ---------------------------------------------

bool DBChangesUndoneException::GetErrorMessage(CString& text) const {
    text = LoadStringResource(DBDatabase::kMsgChangesUndone);
    if (!m_strCause.empty())
        text += "\n\n" + m_strCause;
    return true;
}

// Must come before a new savepoint, which would otherwise be taken over files that are only partly
// rolled back.
void DBDatabase::FinishFailedRollback() {
    if (m_bRollbackPending)
        AbortFiles();  // throws again when the files still cannot be written
}

// Notes what the file savepoints do not cover, the tree headers and sets held in memory, then
// opens a savepoint on the data file and one on the key file. There is one m_changeSavepoint, so
// changes cannot nest.
void DBDatabase::BeginRecordChange() {
    FinishFailedRollback();
    ChangeSavepoint& saved = m_changeSavepoint;
    for (int t = 0; t < kHeaderTreeCount; ++t)
        saved.trees[static_cast<std::size_t>(t)] = GetTreeHeader(static_cast<HeaderTree>(t));
    saved.sortSlots.clear();
    saved.slotsBuilt.clear();
    for (const auto& slot : m_sortSlots) {
        saved.sortSlots.push_back(slot->GetHeader());
        saved.slotsBuilt.push_back(slot->IsBuilt());
    }
    // -1 means no id was added, so an undo leaves the all-records set alone.
    saved.addedId = -1;
    saved.hasDuplicates = m_pDupeIndex != nullptr;
    if (saved.hasDuplicates)
        saved.duplicateRecords = m_duplicateRecords;
    saved.freeIdHint = m_nFreeIdHint;
    BeginSavepoint();
    m_keyFile.BeginSavepoint();
    m_pIndexes->BeginCachedChange();
    m_bInRecordChange = true;
}

void DBDatabase::EndRecordChange() {
    m_bInRecordChange = false;
    m_pIndexes->EndCachedChange();
    EndSavepoint();
    m_keyFile.EndSavepoint();
}

// Call it only from a catch block: the bare throw below raises the current exception again to get
// its text. Returning means the change alone was undone; if that fails, everything since the last
// commit is rolled back and DBChangesUndoneException replaces the first error.
void DBDatabase::UndoFailedRecordChange() {
    CString cause;
    try {
        throw;
    } catch (const CException& e) {
        cause = GetReportText(e);
    } catch (...) {
    }
    try {
        RestoreSavepoint();
        m_keyFile.RestoreSavepoint();
        const ChangeSavepoint& saved = m_changeSavepoint;
        for (int t = 0; t < kHeaderTreeCount; ++t) {
            auto i = static_cast<std::size_t>(t);
            // A tree with an open object takes its header back through that object; otherwise the
            // raw copy is replaced.
            if (m_headerTrees[i] != nullptr)
                m_headerTrees[i]->SetHeader(saved.trees[i]);
            else
                m_rawHeaders[i] = saved.trees[i];
        }
        for (std::size_t s = 0; s < m_sortSlots.size() && s < saved.sortSlots.size(); ++s) {
            m_sortSlots[s]->SetHeader(saved.sortSlots[s]);
            m_sortSlots[s]->SetBuilt(saved.slotsBuilt[s]);
        }
        // The all-records set is not copied for the savepoint; taking out the one added id
        // restores it.
        if (saved.addedId >= 0)
            m_allRecords.Remove(saved.addedId);
        if (saved.hasDuplicates)
            m_duplicateRecords = saved.duplicateRecords;
        m_nFreeIdHint = saved.freeIdHint;
        m_pIndexes->UndoCachedChange();
        m_bInRecordChange = false;
        return;
    } catch (...) {
        // No buffer for a page to put back: only the last commit is known
        // whole now.
    }
    // The savepoints have to be closed before the files go back to the last commit.
    EndRecordChange();
    try {
        AbortFiles();
    } catch (...) {
        // The journal stays on disk: the rollback is tried again before the
        // next change or commit, and the next open applies it.
    }
    throw DBChangesUndoneException(cause);
}

// Runs one change so that it happens whole or not at all. The first error is thrown on after a
// successful undo.
template <class Change>
void DBDatabase::RunRecordChange(Change&& change) {
    BeginRecordChange();
    try {
        change();
    } catch (...) {
        UndoFailedRecordChange();
        throw;
    }
    EndRecordChange();
    // WriteIndexSets itself runs through this function; the flag stops it from starting a second
    // write.
    if (!m_bWritingIndexSets && m_pIndexes->CachedSetCount() > kMaxCachedIndexSets)
        WriteIndexSets();
}

// Writes the cached sets first, so that a caller reading the trees finds the latest changes in
// them.
DBIndexes& DBDatabase::GetIndexes() {
    WriteIndexSets();
    return *m_pIndexes;
}

void DBDatabase::WriteIndexSets() {
    if (!m_pIndexes || m_bWritingIndexSets || m_pIndexes->CachedSetCount() == 0)
        return;
    // Inside an open change the write joins its savepoint; a second RunRecordChange would
    // overwrite the saved state.
    if (m_bInRecordChange) {
        m_pIndexes->WriteCachedSets();
        return;
    }
    m_bWritingIndexSets = true;
    try {
        RunRecordChange([&] { m_pIndexes->WriteCachedSets(); });
    } catch (...) {
        m_bWritingIndexSets = false;
        throw;
    }
    m_bWritingIndexSets = false;
    // Dropped only once the trees hold them: after a failed write the sets are still needed.
    m_pIndexes->DropCachedSets();
}

void DBDatabase::AddRecord(DBRecord& record, LONG id) {
    // An id that holds a record already is damage (the all-records set and
    // the store disagree): refused before anything is written.
    if (id < 0 || m_allRecords.Contains(id) || m_recordStore.HasObject(static_cast<DWORD>(id)))
        ReportDamage();
    record.SetRecordID(id);
    RunRecordChange([&] {
        if (!m_recordStore.WriteObject(record, static_cast<DWORD>(id)))
            ReportDamage();
        // Noted before the add, so a failure in the set or in an index still takes the id out
        // again.
        m_changeSavepoint.addedId = id;
        m_allRecords.Add(id);
        IndexAdd(record);
    });
}

void DBDatabase::UpdateRecord(DBRecord& record) {
    LONG id = record.GetRecordID();
    DBRecord stored;
    // The copy lives on the stack, so closing it must never delete it.
    stored.m_bAutoDelete = false;
    // The old keys come from the stored image, because the record passed in already carries the
    // edits.
    LoadRecord(stored, id);
    RunRecordChange([&] {
        IndexUpdate(stored, record);
        m_recordStore.RewriteObject(record, static_cast<DWORD>(id));
    });
}

void DBDatabase::DeleteRecord(LONG id) {
    DBRecord stored;
    stored.m_bAutoDelete = false;
    LoadRecord(stored, id);
    RunRecordChange([&] {
        IndexRemove(stored);
        m_recordStore.DeleteObject(static_cast<DWORD>(id));
    });
    // These sets change only after the delete went through, since the savepoint would not put them
    // back.
    m_allRecords.Remove(id);
    m_markedRecords.Remove(id);
    for (auto& group : m_groups) group->Remove(id);
    // With the hint at 40, deleting id 12 makes 12 the next free id; deleting 50 leaves the hint
    // alone.
    if (id < m_nFreeIdHint)
        m_nFreeIdHint = id;
}

LONG DBDatabase::GetFreeRecordNumber() {
    // Every id below the hint is in use; the hint only moves back on delete,
    // so n adds cost O(n) in all.
    if (m_nFreeIdHint < 0)
        m_nFreeIdHint = 0;
    while (m_allRecords.Contains(m_nFreeIdHint)) ++m_nFreeIdHint;
    // The id is not reserved: until a record is added under it, the next call gives the same one.
    return m_nFreeIdHint;
}

// Takes the highest number from the last entry of sort slot 0; an empty slot gives the start
// number.
LONG DBDatabase::GetNextRecordNumber() {
    DBSortIndex& slot0 = GetSortIndex(0);
    BTreeCursor cursor(&slot0);
    if (slot0.GetRoot() == 0 || !cursor.Last())
        return m_nStartNumber;
    std::vector<BYTE> entry = cursor.GetEntry();
    // The number is eight hex digits after the first byte, so a shorter entry cannot be parsed.
    // "0000001A" is 26, and with increment 1 the result is 27.
    if (entry.size() < 10)
        ReportDamage();
    DWORD highest = ParseHex8(std::string_view(reinterpret_cast<const char*>(entry.data() + 1), 8));
    return static_cast<LONG>(highest) + m_nIncrement;
}

// Without a duplicate index no record counts as a duplicate.
BOOL DBDatabase::IsDuplicate(const DBRecord& record) {
    return m_pDupeIndex != nullptr ? m_pDupeIndex->IsDuplicate(record) : FALSE;
}

#pragma once
// DBBulkAdd: adds many new records to an open, writable database as one
// transaction, with the key file's indexes built once at the end instead of
// kept up record by record.
//
// Adding records one by one rewrites, for every record, the whole record set
// of each of its terms, and a common word's set grows with the database; a
// million records take hours that way. Here each record goes only into the
// data file (the record store and the all-records set) while its keys are
// gathered in memory by the key-file rebuild's pass (DBRebuildOperation); at
// Commit every term's set is written once and the sort keys go in sorted.
// The database ends as if the records had been saved one by one: the same
// ids, numbers, fields and indexes.
//
//   idle --Begin: key file emptied in the transaction, the keys of the
//       records already there gathered--> adding
//   adding --Add: record stored without index upkeep, keys gathered--> adding
//   adding --Commit: gathered keys written, duplicates set, database
//       committed--> done
//   adding --Abort, a failure, or destroyed unfinished--> the database's
//       Abort: back to its last commit (the key file too)
//
// While adding, the database's own index upkeep is switched off (its field
// and duplicate attach points and its sort slots' built flags); every way
// out puts it back. Nothing else may change the database meanwhile.

#include <array>
#include <memory>

#include "platform/core/types.h"
#include "storage/db/sort_index_def.h"

class DBDatabase;
class DBRecord;
class DBRecordIndex;
class DBDuplicateIndex;
class DBRebuildOperation;

class DBBulkAdd {
public:
    explicit DBBulkAdd(DBDatabase& database);
    // Unfinished: rolls the database back (errors swallowed).
    ~DBBulkAdd();
    DBBulkAdd(const DBBulkAdd&) = delete;
    DBBulkAdd& operator=(const DBBulkAdd&) = delete;

    // Starts the transaction (see above). Throws on failure (nothing
    // changed then, or the database rolled back).
    void Begin();
    // Stores a new record as DBRecord::Save(-1, 0) would (the lowest free
    // id, created and modified now) and gathers its keys. It gets the
    // number a record saved at once would have had (the highest number so
    // far plus the increment: InitNew cannot see the numbers of this bulk
    // add, which reach the sort slot at Commit). The record must
    // belong to the database (InitNew done, fields filled). A failure rolls
    // the database back and throws; the bulk add is over then.
    void Add(DBRecord& record);
    // Stores a record under the given free id as it is: its record number,
    // workform and times are kept (a copy of a record from another
    // database). Failures as for Add.
    void AddKeeping(DBRecord& record, LONG id);
    // Writes every gathered index and commits. Throws on failure, with the
    // database rolled back.
    void Commit();
    // Rolls the database back to its last commit.
    void Abort();

    bool IsAdding() const { return m_bAdding; }
    long GetAddedCount() const { return m_nAdded; }

private:
    // The database's own index upkeep off, and back on.
    void SuspendUpkeep();
    void ResumeUpkeep();
    void SetSlotsBuilt(bool built);
    void Store(DBRecord& record, LONG id);

    DBDatabase& m_db;
    std::unique_ptr<DBRebuildOperation> m_pRebuild;
    bool m_bAdding = false;
    bool m_bSuspended = false;
    long m_nAdded = 0;
    LONG m_nNextNumber = 0;
    std::array<DBRecordIndex*, 7> m_fieldIndexes{};
    DBDuplicateIndex* m_pDupeIndex = nullptr;
    std::array<bool, kSortSlotCount> m_builtSlots{};
};

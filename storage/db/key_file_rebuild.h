#pragma once
// Two batch passes that rebuild index contents from the records.
//
// DBRebuildOperation builds the whole key file anew: the database runs it
// when its key file is missing or when a database of versions 1024 to 1029
// is upgraded, and the database document after the sort configuration
// changed. DBIndexBuildOperation fills only the sort slots that were just
// switched on (built flag set, tree empty) and the duplicate index when its
// criteria were just set, without touching the rest; the document runs it
// when a sort order is first needed.
//
// Both are one transaction under the database's rollback journal:
//
//   committed state --Begin: key file emptied in place (or made, when it
//       was missing) inside the transaction--> building
//   building --every record added to the indexes--> built
//   built --End: duplicate results taken over, Commit--> committed (new
//       indexes)
//   building --Abort (Cancel, No to message 4129, a failure)--> rolled back:
//       the key file is byte for byte the former one (or missing again)
//
// A crash or a kill while building leaves the journal, so the next Open
// rolls back to the former key file as well. No ".old" copy of the key
// file is ever made: the journal keeps the former pages.
//
// The index build attaches each flagged slot (and the duplicate index) to
// the database's scratch file when the key file is not writable, so that a
// read-only database can be sorted while it stays open; those builds are
// gone once it is closed.

#include <array>
#include <memory>

#include "storage/db/record_operation.h"
#include "storage/db/sort_index_def.h"

class DBDatabase;
class DBDupeIndexBuilder;

inline constexpr UINT kCaptionSortingDatabase = 5150;

class DBRebuildOperation : public DBDatabaseOperation {
public:
    // captionId: 5141 "Updating Database Version...", 5165 "Rebuilding
    // Database Key File..." or the document's own.
    DBRebuildOperation(DBDatabase* database, UINT captionId);
    ~DBRebuildOperation() override;

    // Starts the new, empty key file; reports a failure (the framework's
    // failed-to-create message for the key path) and returns FALSE.
    BOOL Begin() override;
    // Gathers the record's keys for the workform index, the six field
    // indexes, every built sort slot and the duplicate index.
    BOOL ProcessRecord(DBRecord& record) override;
    // Writes every gathered key once (each set whole, sort keys in order);
    // the collected duplicates become the database's duplicates set; Commit.
    void End() override;

    const DBRecordSet& GetCollectedDuplicates() const { return m_duplicates; }

protected:
    // Writes the gathered keys into the emptied indexes (End's first step).
    void WriteGathered();

private:
    struct Gathered;

    DBRecordSet m_duplicates;
    std::unique_ptr<DBDupeIndexBuilder> m_pDupes;
    std::unique_ptr<Gathered> m_pGathered;
};

class DBIndexBuildOperation : public DBDatabaseOperation {
public:
    explicit DBIndexBuildOperation(DBDatabase* database, UINT captionId = kCaptionSortingDatabase);

    // Flags every slot that is built but empty, and the duplicate index when
    // the criteria name a field and it is empty; moves flagged trees of a
    // file that is not writable to the scratch file. TRUE.
    BOOL Begin() override;
    BOOL ProcessRecord(DBRecord& record) override;
    // Every flagged slot emptied and marked not built; a flagged duplicate
    // index emptied, with the criteria switched off (count 0) and the
    // duplicates set emptied; then the database's Abort.
    void Abort() override;

    // TRUE when Begin found something to build.
    BOOL HasWork() const;
    BOOL IsSlotFlagged(int slot) const { return m_build.at(static_cast<std::size_t>(slot)); }
    BOOL IsDuplicateIndexFlagged() const { return m_bDupes; }

private:
    std::array<BOOL, kSortSlotCount> m_build{};
    BOOL m_bDupes = FALSE;
};

// The database's key-file rebuild (DBDatabase::RebuildKeyFile): runs a
// DBRebuildOperation over all records. FALSE when it failed or was
// cancelled (the former key file is then in force again).
bool RunKeyFileRebuild(DBDatabase& database, UINT captionId);

// Builds what DBIndexBuildOperation finds to build; TRUE when there was
// nothing to do or the build went through.
BOOL BuildPendingIndexes(DBDatabase& database, UINT captionId = kCaptionSortingDatabase);

#pragma once
// DBDatabase: one bibliographic database. The object is its paged data file
// (".bdt", kind 0x8002, version 1030) and owns the paged key file (".bdx"
// beside it, kind 0x8003, version 1024) and, from first use to Close, a
// scratch file made with mkstemp (mode 0600) in the user's temporary folder.
//
// The data file holds the record store (records by id), the groups store
// (one record set per group, keyed by the normalised group name) and the
// typed-object store (record sets, stop lists, sort slots, their time stamps,
// the duplicate criteria and five stored settings objects). The key file
// holds every index; the headers of all trees, those of the key file
// included, are in the data file's header data (db_header_format.h).
//
// States and transitions (every failure path of Open ends CLOSED with both
// files at their last commit):
//
//   CLOSED --Create()--> CLOSED (both files made, each with a valid header)
//   CLOSED --Open()----> OPEN   (a journal left by a crash rolled back first;
//                                data file loaded, key file open; an older
//                                version upgraded and a missing key file
//                                rebuilt after the user agreed, each as one
//                                transaction)
//   OPEN   --Commit()--> OPEN   (blocks, groups and headers written through
//                                the journal: key pages, data pages, headers,
//                                both files synced, the journal removed)
//   OPEN   --Close()---> CLOSED (as Commit, then the contents dropped and the
//                                scratch file removed)
//   OPEN   --Abort()---> OPEN   (dirty pages dropped, both files rolled back
//                                to the last commit through the journal, the
//                                header data, record sets, stop lists, sort
//                                slots and duplicate criteria read again; the
//                                marked set and the groups keep their
//                                changes, less records that are gone)
//
// Both files share one rollback journal (journal.h), "NAME-journal" beside
// the data file NAME: every change between two commits is one transaction,
// so a crash at any moment leaves the last commit in force. A read-only
// database makes no journal. Commit, Close and Abort each run through one
// function (CommitFiles, CloseFiles, AbortFiles).
//
// Record operations (AddRecord, UpdateRecord, DeleteRecord, LoadRecord)
// need an open, writable database and leave the page caches dirty until the
// next Commit. Indexes are updated in a fixed order: the workform index, the
// six field indexes (authors, journal, titles, dates, keywords, words), each
// built sort slot from slot 0 up, then the duplicate index. Indexes other
// than the sort slots attach through DBRecordIndex.
//
// A record change that fails undoes itself and nothing else, so that no
// later commit stores a record without its index entries or the reverse,
// and the changes made before it in the transaction stay:
//   - what can be refused before anything is written is (an id that is
//     stored already, a record that is not stored): message 4096 and
//     CUserException, nothing undone;
//   - else the change runs under its own savepoint:
//
//              change begins: tree headers, sort slots' built flags, the
//              duplicates set, the free-id hint (and the id an add puts in
//              the all-records set) noted; a savepoint in both files
//              (BTPagedFile::BeginSavepoint); the indexes' cached sets
//              note what the change does to them (WriteIndexSets)
//     IDLE ------------------------------------------------------> IN CHANGE
//      ^                                                               |
//      |  the change went through: savepoints ended                    |
//      +---------------------------------------------------------------+
//      |                                                               |
//      |  it failed: both files' savepoints restored, the noted        |
//      |  state and the cached sets put back; the transaction stays    |
//      |  open with everything                                         |
//      +-- before the change; the exception goes on -------------------+
//      |                                                               |
//      |  the restore itself failed: the whole transaction rolled      |
//      +-- back (Abort) and DBChangesUndoneException thrown -----------+
//
// DBChangesUndoneException tells a caller that made several changes since
// the last commit that none of them is left: a pass over many records ends
// there (no further records, nothing reported as left out).

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "storage/tree/btree_check.h"
#include "storage/db/dupe_criteria.h"
#include "storage/file/journal.h"
#include "storage/tree/object_store.h"
#include "storage/file/paged_file.h"
#include "storage/value/record_set.h"
#include "storage/db/sort_index_def.h"

class DBRecord;
class DBDatabase;
class DBIndexes;

// An index of the key file that follows every record change. The database
// calls it in its fixed order; an index that cannot keep up throws.
class DBRecordIndex {
public:
    virtual ~DBRecordIndex() = default;
    virtual void AddRecord(const DBRecord& record) = 0;
    virtual void UpdateRecord(const DBRecord& oldRecord, const DBRecord& newRecord) = 0;
    virtual void RemoveRecord(const DBRecord& record) = 0;
    // Empties the index (before a rebuild).
    virtual void RemoveAll() = 0;
};

// The duplicate index adds the question asked before a save.
class DBDuplicateIndex : public DBRecordIndex {
public:
    virtual BOOL IsDuplicate(const DBRecord& record) = 0;
};

// A record change failed and could not be undone alone: the database went
// back to its last commit (or, when even that failed, will at its next
// open), so every change since then is gone. Its message says so.
class DBChangesUndoneException : public CException {
public:
    // cause: the message of the failure that began it ("" when none).
    explicit DBChangesUndoneException(CString cause = {}) : m_strCause(std::move(cause)) {}
    bool GetErrorMessage(CString& text) const override;

    CString m_strCause;
};

// Builds the key file from the records (the key-file rebuild). One that is
// installed replaces RunKeyFileRebuild (key_file_rebuild.h), the one the
// database runs otherwise.
using DBKeyFileRebuilder = bool (*)(DBDatabase& database, UINT captionId);

// Converts a database of an earlier paged version (below 1024) into a new
// one after the user agreed to it at open (the records module installs it
// while the conversion is offered). It reports its own failures.
using DBOldVersionConverter = std::function<void(const CString& path)>;

class DBDatabase : public BTPagedFile {
public:
    // The trees whose headers the header data holds, in its order.
    enum HeaderTree : int {
        kTreeRecords = 0,
        kTreeGroups,
        kTreeTypedObjects,
        kTreeWorkformIndex,
        kTreeAuthorsIndex,
        kTreeJournalIndex,
        kTreeTitlesIndex,
        kTreeDateStart,
        kTreeDateEnd,
        kTreeKeywordsIndex,
        kTreeWordIndex,
        kTreeDupeIndex,
        kHeaderTreeCount
    };
    // The field indexes, in update order.
    enum FieldIndex : int {
        kIndexWorkform = 0,
        kIndexAuthors,
        kIndexJournal,
        kIndexTitles,
        kIndexDates,
        kIndexKeywords,
        kIndexWords,
        kFieldIndexCount
    };

    DBDatabase();
    ~DBDatabase() override;

    // ---- files ------------------------------------------------------------------
    // Sets the data path and the key path (extension replaced by ".bdx").
    void SetPathName(const CString& path) override;
    const CString& GetKeyPathName() const { return m_keyFile.GetPathName(); }
    BTPagedFile& GetKeyFile() { return m_keyFile; }
    // Makes both files; the object stays closed.
    void Create() override;
    // Close, then removes the data file and the key file.
    void Delete() override;
    void CopyTo(const CString& path) override;
    void Rename(const CString& path) override;
    void RenameFile(const CString& path) override;
    // Opens both files, with the version and key-file questions (message box
    // interface). FALSE when the data file cannot be opened (pError holds the
    // cause); a refusal or failure after that closes both files without
    // writing and throws CUserException.
    BOOL Open(UINT nOpenFlags, CFileException* pError = nullptr) override;
    void Commit() override;
    void Close() override;
    void Abort() override;
    bool IsOpen() const override;
    BOOL IsWritable() const override;
    BOOL CanModify() const { return IsWritable(); }
    BOOL Exists() const override;
    // The scratch file, made and opened on first use.
    BTPagedFile& GetScratchFile();
    // The rollback journal of both files ("NAME-journal" beside NAME).
    const CString& GetJournalPathName() const { return m_journal.GetPathName(); }
    BTJournal& GetJournal() { return m_journal; }
    // Starts a new, empty key file inside the current transaction (the
    // key-file rebuild): an open key file is emptied in place, a missing one
    // is made after the journal recorded that it was missing, so that a
    // crash or an Abort before the next Commit brings the former key file
    // back. Every key tree is attached anew and empty. Throws on failure.
    void ResetKeyFile();

    // ---- header data --------------------------------------------------------------
    void SerializeHeader(CArchive& ar) override;
    LONG GetStartingRecordNumber() const { return m_nStartNumber; }
    LONG GetRecordNumberIncrement() const { return m_nIncrement; }
    void SetStartingRecordNumber(LONG n) { m_nStartNumber = n; }
    void SetRecordNumberIncrement(LONG n) { m_nIncrement = n; }
    std::int16_t GetRenumberOrder() const { return m_nRenumberOrder; }
    void SetRenumberOrder(std::int16_t n) { m_nRenumberOrder = n; }
    std::int16_t GetReservedA() const { return m_nReservedA; }
    std::int16_t GetReservedB() const { return m_nReservedB; }
    // The header of a tree (registered trees answer for themselves).
    BTreeHeader GetTreeHeader(HeaderTree tree) const;
    // Registers the tree object that keeps one of the key-file headers; it
    // takes over the header held until then.
    void AttachHeaderTree(HeaderTree which, BTree* tree);

    // ---- stored objects ----------------------------------------------------------
    BTIntKeyStore& GetRecordStore() { return m_recordStore; }
    BTStringKeyStore& GetGroupStore() { return m_groupStore; }
    BTIntPairKeyStore& GetTypedStore() { return m_typedStore; }
    BOOL LoadObject(CObject& object, DWORD id);
    void SaveObject(CObject& object, DWORD id);

    const DBRecordSet& GetAllRecords() const { return m_allRecords; }
    DBRecordSet& GetMarkedRecords() { return m_markedRecords; }
    DBRecordSet& GetDuplicateRecords() { return m_duplicateRecords; }
    CStringArray& GetAuthorStopList() { return m_authorStopList; }
    CStringArray& GetGenericStopList() { return m_genericStopList; }
    DBDupeCriteria& GetDupeCriteria() { return m_dupeCriteria; }

    // ---- sort slots ---------------------------------------------------------------
    DBSortIndex& GetSortIndex(int slot) { return *m_sortSlots.at(static_cast<std::size_t>(slot)); }
    std::int32_t GetSortTimeStamp(int slot) const { return m_sortStamps.at(static_cast<std::size_t>(slot)); }
    void SetSortTimeStamp(int slot, std::int32_t t) { m_sortStamps.at(static_cast<std::size_t>(slot)) = t; }
    int GetSortSlotCount() const { return static_cast<int>(m_sortSlots.size()); }
    // Makes the slots and stamps 54 each and defines empty slots 7..53.
    void CompleteSortIndexes();

    // ---- groups -------------------------------------------------------------------
    BOOL IsGroupNameUsed(const CString& name) const;
    void GetGroupNames(CStringArray& names) const;
    DBRecordSet* GetGroup(int index) { return m_groups.at(static_cast<std::size_t>(index)).get(); }
    int GetGroupCount() const { return static_cast<int>(m_groups.size()); }
    DBRecordSet* AddGroup(const CString& name);
    DBRecordSet* FindGroup(const CString& name);
    BOOL SaveGroup(DBRecordSet* group);
    BOOL DeleteGroup(const CString& name);
    // Deletes the group as DeleteGroup does but hands its set to the caller,
    // so that views told of the deletion can still compare and read it;
    // null when no group has the name.
    std::unique_ptr<DBRecordSet> TakeGroup(const CString& name);
    BOOL RenameGroup(DBRecordSet* group, const CString& newName);
    // The key a group is stored under: words joined by one space, a first
    // word of the generic stop list dropped, at most 255 characters, upper
    // case.
    CString NormalizeGroupName(const CString& name) const;

    // ---- records ------------------------------------------------------------------
    // Reads the record stored under id (message 4096 and CUserException when
    // it is not there).
    void LoadRecord(DBRecord& record, LONG id);
    void AddRecord(DBRecord& record, LONG id);
    void UpdateRecord(DBRecord& record);
    void DeleteRecord(LONG id);
    // The smallest id not in the all-records set.
    LONG GetFreeRecordNumber();
    // The highest record number + the increment; the start number when empty.
    LONG GetNextRecordNumber();
    // FALSE while no duplicate index is attached.
    BOOL IsDuplicate(const DBRecord& record);

    // The workform and field indexes (db_indexes.h), made with the database;
    // their cached sets are written to the trees first (WriteIndexSets).
    DBIndexes& GetIndexes();
    // The term, date and workform indexes keep the record sets the open
    // transaction changed in memory (term_set_cache.h) and write each once:
    // here, which every reader of their trees calls first (their lookups
    // and stores, GetIndexes, GetCheckTrees) and Commit and Close call
    // before anything else. The writes run as one record change (a failure
    // puts the pages back and keeps the cache); inside a record change the
    // sets are written and kept, the change's savepoint covering them.
    // Abort, a reset key file and a close without writing forget them.
    void WriteIndexSets();

    // ---- attach points for the indexes of later modules -----------------------------
    void SetFieldIndex(FieldIndex which, DBRecordIndex* index) { m_fieldIndexes.at(which) = index; }
    void SetDuplicateIndex(DBDuplicateIndex* index) { m_pDupeIndex = index; }
    // The duplicate index in force (the one made with the database, unless
    // another was installed).
    DBDuplicateIndex* GetDuplicateIndex() const { return m_pDupeIndex; }
    static void SetKeyFileRebuilder(DBKeyFileRebuilder rebuilder);
    // The converter behind Yes to 5137 (empty: Yes changes nothing).
    static void SetOldVersionConverter(DBOldVersionConverter converter);
    // Rebuilds the key file over all records with a progress caption.
    // FALSE when it failed or was cancelled.
    bool RebuildKeyFile(UINT captionId);

    // ---- integrity -----------------------------------------------------------------
    // The trees of the data file or of the key file, for the checker.
    std::vector<BTCheckTree> GetCheckTrees(bool keyFile);

    // Message ids.
    static constexpr UINT kMsgDamaged = 4096;
    static constexpr UINT kMsgChangesUndone = 4134;
    static constexpr UINT kMsgConvert = 5137;
    static constexpr UINT kMsgUpdateVersion = 5301;
    static constexpr UINT kMsgKeyFileMissing = 5190;
    static constexpr UINT kCaptionConverting = 5132;
    static constexpr UINT kCaptionUpdatingVersion = 5141;
    static constexpr UINT kCaptionRebuildingKeys = 5165;

protected:
    void InitNew() override;
    void ReadHeader() override;
    void WriteHeader() override;
    void ReleaseContents() override;
    void OnAbort() override;

private:
    void CommitFiles();
    void CloseFiles();
    void AbortFiles();
    // The typed blocks and groups that changed, into their stores.
    void WriteBlocks();
    // After a rollback: the blocks read again, marks and groups pruned.
    void ReloadAfterRollback();
    // The typed blocks into their members (ReadHeader; after a rollback the
    // marked set keeps its changes and the sort slots their objects).
    void ReadTypedBlocks(bool afterRollback);
    // Rolls back only the files (no reload), for the paths that close.
    void RollBackQuietly();
    // A record change under its own savepoint (see the top of this file).
    template <class Change>
    void RunRecordChange(Change&& change);
    void BeginRecordChange();
    void EndRecordChange();
    // After a change failed: its savepoint restored, else the whole
    // transaction rolled back and DBChangesUndoneException thrown.
    void UndoFailedRecordChange();
    // A rollback that failed is tried again before the next change or
    // commit: until it succeeds nothing may be written.
    void FinishFailedRollback();
    // Closes both files (and the scratch file) without writing anything.
    void CloseWithoutWriting();
    void CloseScratchFile();
    void AttachStores();
    void DefineDefaultSortSlots(std::int32_t now);
    // After the key file opened: a slot marked built whose tree does not
    // hold one key per record (made before its keys could be built, or
    // damaged) is marked not built, to be built when next used.
    void CheckBuiltSortSlots();
    void PrepareKeyRebuild(bool bumpVersion);
    void ReadGroups();
    // Commits the file that holds the groups store (a group change is
    // committed at once).
    void CommitGroupStore();
    void InsertGroupSorted(std::unique_ptr<DBRecordSet> group);
    void SerializeTreeHeader(CArchive& ar, HeaderTree which);
    void SerializeOldSortSlot(CArchive& ar, int slot);
    [[noreturn]] void ReportDamage() const;

    // Index upkeep in the fixed order.
    void IndexAdd(const DBRecord& record);
    void IndexUpdate(const DBRecord& oldRecord, const DBRecord& newRecord);
    void IndexRemove(const DBRecord& record);

    BTIntKeyStore m_recordStore;
    BTStringKeyStore m_groupStore;
    BTIntPairKeyStore m_typedStore;
    BTPagedFile m_keyFile;
    std::unique_ptr<BTPagedFile> m_pScratchFile;
    BTJournal m_journal;

    std::array<BTree*, kHeaderTreeCount> m_headerTrees{};
    std::array<BTreeHeader, kHeaderTreeCount> m_rawHeaders{};
    std::array<DBRecordIndex*, kFieldIndexCount> m_fieldIndexes{};
    DBDuplicateIndex* m_pDupeIndex = nullptr;

    std::vector<std::unique_ptr<DBSortIndex>> m_sortSlots;
    std::vector<std::int32_t> m_sortStamps;
    DBDupeCriteria m_dupeCriteria;
    DBRecordSet m_allRecords;
    DBRecordSet m_markedRecords;
    DBRecordSet m_duplicateRecords;
    CStringArray m_authorStopList;
    CStringArray m_genericStopList;
    std::vector<std::unique_ptr<DBRecordSet>> m_groups;

    std::int16_t m_nReservedA = 0;
    std::int16_t m_nReservedB = 0;
    LONG m_nStartNumber = 10;
    LONG m_nIncrement = 10;
    std::int16_t m_nRenumberOrder = 0;
    LONG m_nReservedInt = 0;

    // The images last written of each typed block and group, so that a
    // commit rewrites only what changed.
    std::map<std::pair<DWORD, DWORD>, std::vector<BYTE>> m_blockImages;
    std::map<CString, std::vector<BYTE>> m_groupImages;

    // Every id below this one is in the all-records set: the search for
    // the lowest free id starts here.
    LONG m_nFreeIdHint = 0;

    // What a record change noted when it began. The all-records set is not
    // copied (a change adds at most its own id, see addedId); the duplicates
    // set is copied while a duplicate index is attached to change it.
    struct ChangeSavepoint {
        std::array<BTreeHeader, kHeaderTreeCount> trees{};
        std::vector<BTreeHeader> sortSlots;
        std::vector<BOOL> slotsBuilt;
        LONG addedId = -1;
        bool hasDuplicates = false;
        DBRecordSet duplicateRecords;
        LONG freeIdHint = 0;
    };
    ChangeSavepoint m_changeSavepoint;
    // Set when the rollback of a failed change failed (the journal is then
    // still to be applied).
    bool m_bRollbackPending = false;
    // Between BeginRecordChange and its end or undo.
    bool m_bInRecordChange = false;
    // While WriteIndexSets runs its change.
    bool m_bWritingIndexSets = false;
    // More cached sets than this are written at the end of a record change,
    // so that a long transaction keeps a bounded cache.
    static constexpr std::size_t kMaxCachedIndexSets = 200000;

    // Last, so that the indexes go before the trees and files they name.
    std::unique_ptr<DBIndexes> m_pIndexes;
    // The duplicate index made with the database (duplicate_index.h).
    std::unique_ptr<DBDuplicateIndex> m_pOwnedDupeIndex;
};

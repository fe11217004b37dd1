#pragma once
// DBDupeIndex: the duplicate index of a database. For every record a
// duplicate key is built from its fields by the database's duplicate
// criteria (dupe_criteria.h); the index maps each key to the DBRecordSet of
// the ids of the records that have it. Every key that holds two or more ids
// contributes them to the database's duplicates set ("RSET" 2), which the
// duplicates window lists.
//
// Stored form: a BTStringKeyStore (object_store.h) in the key file; the key
// is the duplicate key text (1 to 255 bytes, no NUL), the object under it a
// record set in its archive form (record_set.cpp). Its tree header is the
// last tree header of the database's header data (db_header_format.h).
//
// The duplicate key. With c criteria codes (codes other than 1..45 and the
// pseudo-codes 253 date, 254 title, 255 author are passed over), n = min(c,
// 10) codes count and each gives one part, joined by '.':
//   1. The part length L = 256 / n, at most 63 (63 for n <= 4, then 51, 42,
//      36, 32, 28, 25 for n = 5..10).
//   2. The code becomes a field with DBRecord::ResolveFieldCode (author: the
//      first non-empty of 1, 7; title: of 4, 9, 10, 11; date: of 20, 21).
//   3. The field's text t gives the part:
//      names (1, 7, 16, 30): each author item's name part appended, then
//        folded (SortFoldTable). A name part is the item's words run
//        together, a first word in the author stop list dropped (the generic
//        list for an item starting with '='); with "authors by last name
//        only" (and no '='), it stops after the first word directly followed
//        by a comma ("Smith, John A." gives SMITH);
//      dates (12, 20, 21): when t reads as a date with a year, the start date
//        packed as (era != B.C.) << 31 | (year & 0x7FFF) << 16 |
//        (year letter & 0xF) << 12 | (month & 0xF) << 8 | day, with month
//        and day 0 under "dates by year only", written as 8 upper-case hex
//        digits; else the text part;
//      call number (44): its call-number sort key;
//      any other field: the text part: the words of t run together, a first
//        word in the generic stop list dropped, folded.
//      Each part keeps the whole text (the key as a whole is limited to 255
//      bytes).
//   4. A part longer than L becomes three slices of L / 3 bytes: its start,
//      the slice from length / 2 - L / 6, and its end.
//   5. The key is cut to 255 bytes. A record whose parts are all empty has
//      no key: it is in no group and never a duplicate.
//
// Worked example: criteria author, title; author "Smith, J.// Jones, K.",
// title "The Art of War", "the" in the generic list: parts SMITHJJONESK and
// ARTOFWAR, key "SMITHJJONESK.ARTOFWAR".
//
// Invariants (kept by AddRecord, ReplaceRecord and RemoveRecord):
//   1. Every stored record with a key is in the set under that key, and in
//      no other set.
//   2. The duplicates set holds exactly the ids of sets with two or more
//      members.
//   3. No stored set is empty.
//
// FROZEN: the key rule decides the stored keys; changing it needs the
// duplicate index rebuilt (DBFindDuplicatesOperation).

#include <map>
#include <unordered_map>
#include <vector>

#include "storage/db/db_database.h"
#include "storage/tree/object_store.h"
#include "storage/db/record_operation.h"

class DBDupeIndex : public BTStringKeyStore, public DBDuplicateIndex {
public:
    static constexpr std::size_t kMaxKey = 255;
    static constexpr int kMaxKeyCodes = 10;

    DBDupeIndex() = default;
    // Detaches from its database.
    ~DBDupeIndex() override;

    // Binds the index to the database's key file as its duplicate index
    // (the database's header data keeps its tree header) and installs it as
    // the database's duplicate index. Every database makes its own at
    // construction; this is for that one.
    void Attach(DBDatabase* database);
    // The database forgets the index (its tree header is kept for the next
    // index attached). The database must still exist.
    void Detach();
    DBDatabase* GetDatabase() const { return m_pDatabase; }
    // The criteria in force: the database's.
    const DBDupeCriteria& GetCriteria() const;

    // The record's key; false (key empty) when the record has none.
    bool MakeKey(CString& key, const DBRecord& record) const;
    // The key of criteria for a record, with the stop lists given.
    static bool MakeKey(CString& key, const DBRecord& record, const DBDupeCriteria& criteria,
                        const CStringArray& authorStopList, const CStringArray& genericStopList);

    // FALSE with no criteria or no key; else TRUE when another record holds
    // the record's key.
    BOOL IsDuplicate(const DBRecord& record) override;

    // Upkeep with an explicit duplicates set.
    void AddRecord(const DBRecord& record, DBRecordSet& duplicates);
    void ReplaceRecord(const DBRecord& oldRecord, const DBRecord& newRecord, DBRecordSet& duplicates);
    void RemoveRecord(const DBRecord& record, DBRecordSet& duplicates);

    // DBRecordIndex: upkeep with the database's duplicates set.
    void AddRecord(const DBRecord& record) override;
    void UpdateRecord(const DBRecord& oldRecord, const DBRecord& newRecord) override;
    void RemoveRecord(const DBRecord& record) override;
    // Frees every page of the index (an empty tree) and empties the
    // database's duplicates set.
    void RemoveAll() override;

    // "Mark by Size" and "Mark by Date": result = the duplicates set less the
    // largest (total text length) or the oldest (creation time) record of
    // each group, the first visited winning ties. FALSE when cancelled, a
    // record could not be opened or a set could not be read (result then
    // holds what was computed so far).
    BOOL MarkAllButLargest(DBRecordDocumentSource* document, DBRecordSet& result);
    BOOL MarkAllButOldest(DBRecordDocumentSource* document, DBRecordSet& result);

    // Every key and its set, in key order (tests and tools).
    std::vector<std::pair<CString, std::vector<int>>> GetEntries();

private:
    enum class Keep { Largest, Oldest };
    BOOL MarkAllBut(DBRecordDocumentSource* document, DBRecordSet& result, Keep keep);
    // Removes id from the set under key (and fixes the duplicates set);
    // nothing when the key holds no set.
    void RemoveId(const CString& key, int id, DBRecordSet& duplicates);

    DBDatabase* m_pDatabase = nullptr;
};

// Message and caption ids.
inline constexpr UINT kCaptionMarkingDuplicates = 5152;
inline constexpr UINT kCaptionUpdatingDuplicates = 5237;
inline constexpr UINT kCaptionConfigureDuplicates = 5228;
inline constexpr UINT kCmdMarkBySize = 33143;
inline constexpr UINT kCmdMarkByDate = 33265;
inline constexpr UINT kCmdConfigureDuplicates = 33144;

// The duplicate index of a database (the one it made; CNotSupportedException
// when another kind was installed).
DBDupeIndex& GetDupeIndex(DBDatabase& database);

// Fills an empty duplicate index in one go: keys and ids are gathered in
// memory and each key's set is written once, which a rebuild over many
// records needs (adding records one by one rewrites a set per record).
class DBDupeIndexBuilder {
public:
    explicit DBDupeIndexBuilder(DBDupeIndex& index) : m_index(index) {}
    // Gathers the record's key (nothing without criteria or key).
    void Add(const DBRecord& record);
    // Writes every gathered set into the index and unites the sets of two
    // or more ids into duplicates; the gathered keys are then dropped.
    void Flush(DBRecordSet& duplicates);

private:
    DBDupeIndex& m_index;
    // Ids rather than sets: a set's bitmap reaches up to its highest id, so
    // a set per key would take memory growing with the square of the
    // records.
    std::unordered_map<CString, std::vector<int>> m_ids;
};

// Recomputes the duplicate index and the duplicates set from the stored
// records and compares: one line per difference (at most 20, then a count of
// the rest); empty when they agree. For bxdb verify-indexes and the tests.
std::vector<CString> VerifyDuplicateIndex(DBDatabase& database);

// Rebuilds the duplicate index over all records. Begin empties the index and
// the duplicates set; ProcessRecord adds each record; End commits; Abort
// (failure or Cancel) empties the index, switches detection off (criteria
// count 0) and empties the duplicates set, then aborts.
class DBFindDuplicatesOperation : public DBDatabaseOperation {
public:
    DBFindDuplicatesOperation(DBDatabase* database, UINT captionId = kCaptionUpdatingDuplicates);
    BOOL Begin() override;
    BOOL ProcessRecord(DBRecord& record) override;
    // The gathered sets written, then the base End (Commit).
    void End() override;
    void Abort() override;

private:
    std::unique_ptr<DBDupeIndexBuilder> m_pBuilder;
};

// Puts new criteria in force for an open database, as the Configure
// Duplicates sheet does on OK: nothing when they equal the current ones;
// else they replace them and, with a count above 0, the index is rebuilt
// (DBFindDuplicatesOperation, caption 5237); with count 0 the index and the
// duplicates set are emptied and the change committed. TRUE when the
// criteria changed and the index matches them.
BOOL ApplyDupeCriteria(DBDatabase& database, const DBDupeCriteria& criteria);

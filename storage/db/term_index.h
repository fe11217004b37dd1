#pragma once
// The term, date and workform indexes of a database's key file: each maps a
// key to the DBRecordSet of the records that hold it.
//
//   index     fields                            terms (term_key.h)
//   authors   1, 7, 16, 30                      each author name
//   journal   10                                the whole text
//   titles    4, 9, 11, 32                      the whole text
//   dates     12, 20, 21                        the text as one date value
//   keywords  45                                each '/' item
//   words     1, 4, 7, 9, 10, 11, 16, 30, 32, 45  first 4 folded letters of each word
//   workform  (the record's workform)           the workform's title
//
// Stored forms. A term index and the workform index are BTStringKeyStores
// (object_store.h): key = the term key (the workform title as it is), object
// = the archived DBRecordSet, named by the display form of the term (the
// word index leaves the name empty; the workform index names it by the
// title). The date index is two BTIntKeyStores, one keyed by the packed
// start date and one by the packed end date of each date value:
//
//   bit  31     1 unless the era is B.C. (B.C. keys come first)
//   bits 16-30  year (15 bits; the status years In Press ... are 0x7FFC-0x7FFF)
//   bits 12-15  the low 4 bits of the year's letter (a = 1)
//   bits 8-11   the low 4 bits of the month (0 none)
//   bits 0-7    0 (the day is not kept)
//
//   Worked example: "June 1990b" -> 0x80000000 | 1990 << 16 | 2 << 12 | 6 << 8
//   = 0x87C62600. A text whose start year reads as 0 adds no key.
//
// Invariants (bxdb verify-indexes checks them against the records):
//   1. A key holds exactly the ids of the stored records that have its term
//      in at least one field of the index; no stored set is empty.
//   2. Upkeep changes only the keys whose membership changes: an update
//      compares the term sets taken over all of the index's fields.
//   3. A set's name is the display form that one of its members gives for
//      its key: an edit that keeps a key but changes its spelling renames
//      the set ("smith, j." -> "Smith, J."), and a record that leaves a set
//      it named hands the name to a member that stays.
//
// Upkeep changes the sets in memory (term_set_cache.h): a set is read from
// its tree the first time the transaction touches it and written back once,
// when anything reads the trees (every lookup here, the stores handed out)
// or the database commits; the trees then hold what writing at every change
// would have left.
//
// FROZEN: the packed date layout and the key rules are stored in every key
// file.

#include <cstdint>
#include <initializer_list>
#include <map>
#include <string_view>
#include <vector>

#include "storage/db/db_database.h"
#include "storage/value/date_value.h"
#include "storage/tree/object_store.h"
#include "storage/value/record_set.h"
#include "storage/db/term_key.h"
#include "storage/db/term_set_cache.h"

class DBRecord;

// The field lists of the indexes.
extern const std::vector<int> kAuthorIndexFields;
extern const std::vector<int> kJournalIndexFields;
extern const std::vector<int> kTitleIndexFields;
extern const std::vector<int> kDateIndexFields;
extern const std::vector<int> kKeywordIndexFields;
extern const std::vector<int> kWordIndexFields;

// A field index: a field list and the terms cut from those fields.
class DBFieldIndex : public DBRecordIndex {
public:
    // Term key -> display form (the first field that gives the key wins).
    using TermMap = std::map<CString, CString>;

    explicit DBFieldIndex(std::vector<int> fields) : m_fields(std::move(fields)) {}

    const std::vector<int>& GetFields() const { return m_fields; }

    // The terms of one text, added for or removed from one record id.
    virtual void AddTerms(LONG id, std::string_view text);
    virtual void RemoveTerms(LONG id, std::string_view text);

    void AddRecord(const DBRecord& record) override;
    // Nothing when no field of the list changed; else the terms of all the
    // index's fields before and after are compared, and only the keys that
    // gain or lose the record change, besides the keys the record keeps with
    // a new display form (renamed when the stored name differs).
    void UpdateRecord(const DBRecord& oldRecord, const DBRecord& newRecord) override;
    void RemoveRecord(const DBRecord& record) override;

    // The terms of a record over all fields of the list.
    TermMap CollectTerms(const DBRecord& record) const;
    // The terms of one text.
    virtual void CutTerms(std::string_view text, TermMap& out) const = 0;

    // Set when a key or id that should have been there was missing on
    // removal (the stop lists or a workform title changed under the index):
    // the upkeep went on, and the index should be rebuilt. Not stored.
    bool NeedsRebuild() const { return m_bNeedsRebuild; }
    void ClearNeedsRebuild() { m_bNeedsRebuild = false; }

    // The sets the open transaction changed (term_set_cache.h): a record
    // change's notes begin, end or undo; WriteCachedSets writes them to the
    // trees (they stay cached); DropCachedSets forgets them.
    virtual void BeginCachedChange() = 0;
    virtual void EndCachedChange() = 0;
    virtual void UndoCachedChange() = 0;
    virtual void WriteCachedSets() = 0;
    virtual void DropCachedSets() = 0;
    virtual std::size_t CachedSetCount() const = 0;

protected:
    virtual void AddTermKey(const CString& key, const CString& display, LONG id) = 0;
    // display: the form the record gave for the key.
    virtual void RemoveTermKey(const CString& key, const CString& display, LONG id) = 0;
    // The record keeps the key with a new display form. Nothing by default.
    virtual void RenameTermKey(const CString& /*key*/, const CString& /*display*/) {}

    bool m_bNeedsRebuild = false;

private:
    std::vector<int> m_fields;
};

// Reads the set under a key of a text store; an empty set when absent.
DBRecordSet ReadTermSet(BTStringKeyStore& store, std::string_view key, bool* found = nullptr);

using DBTextSetCache = DBTermSetCache<BTStringKeyStore, CString>;
using DBDateSetCache = DBTermSetCache<BTIntKeyStore, DWORD>;

// Readers of an index's trees call this first: the database writes every
// index's cached sets (nothing without a database).
void WriteIndexSetsBeforeRead(DBDatabase* database);

class DBTermIndex : public DBFieldIndex {
public:
    DBTermIndex(std::vector<int> fields, DBTermExtractor extractor)
        : DBFieldIndex(std::move(fields)), m_extractor(extractor) {}
    DBTermIndex(const DBTermIndex&) = delete;
    DBTermIndex& operator=(const DBTermIndex&) = delete;

    // Binds the tree to the key file and remembers the database.
    void Attach(BTPagedFile* file, DBDatabase* database, DBTermExtractor extractor);
    DBDatabase* GetDatabase() const { return m_pDatabase; }
    DBTermExtractor GetExtractor() const { return m_extractor; }
    // The tree, with the cached sets written to it.
    BTStringKeyStore& GetStore() {
        WriteIndexSetsBeforeRead(m_pDatabase);
        return m_store;
    }

    void CutTerms(std::string_view text, TermMap& out) const override;
    void RemoveAll() override {
        m_cache.Clear();
        m_store.RemoveAll();
    }

    void BeginCachedChange() override { m_cache.BeginChange(); }
    void EndCachedChange() override { m_cache.EndChange(); }
    void UndoCachedChange() override { m_cache.UndoChange(); }
    void WriteCachedSets() override { m_cache.WriteOut(); }
    void DropCachedSets() override { m_cache.Clear(); }
    std::size_t CachedSetCount() const override { return m_cache.Size(); }

    // The records that hold every term of text (all records for a text
    // without terms; an absent key gives none).
    void FindTerms(std::string_view text, DBRecordSet& result);
    // The same, except that a term the text ends with matches every key
    // that begins with its key (bytes).
    void FindTermsPrefix(std::string_view text, DBRecordSet& result);
    // The set under one key (empty when absent).
    DBRecordSet GetRecordSet(std::string_view key) { return ReadTermSet(GetStore(), key); }
    // The union of the sets of every key that begins with prefix (bytes).
    DBRecordSet UnitePrefix(std::string_view prefix);
    // The union of the sets of every key that sorts before (after) text.
    DBRecordSet UniteBefore(std::string_view text);
    DBRecordSet UniteAfter(std::string_view text);

protected:
    void AddTermKey(const CString& key, const CString& display, LONG id) override;
    // When the set keeps members and was named by the record's display
    // form, the name becomes the form its first remaining member gives.
    void RemoveTermKey(const CString& key, const CString& display, LONG id) override;
    void RenameTermKey(const CString& key, const CString& display) override;

private:
    // The display form the stored record id gives for key ("" when it is not
    // stored or does not hold the key).
    CString MemberDisplay(LONG id, const CString& key) const;
    // FindTerms (prefix false) and FindTermsPrefix (true).
    void Find(std::string_view text, bool prefix, DBRecordSet& result);
    // Without a database nothing writes the cache later: it is written now.
    void Settle();

    BTStringKeyStore m_store;
    DBTextSetCache m_cache{m_store};
    DBTermExtractor m_extractor;
    DBDatabase* m_pDatabase = nullptr;
};

// The int32 key of one end of a date value (layout above).
DWORD PackDateKey(const CDatePart& part);
// A packed key against a searched date at the searched date's granularity:
// B.C. before A.D.; then the year; then, when the searched date has a
// letter or a month, the letter (0 when it has none); then, when it has a
// month, the month. <0 key before, 0 equal, >0 after. Monotonic in key
// order, so each lookup is one walk from one end of a tree.
int CompareDateKey(DWORD key, const CDatePart& searched);

class DBDateIndex : public DBFieldIndex {
public:
    DBDateIndex() : DBFieldIndex(kDateIndexFields) {}

    DBDateIndex(const DBDateIndex&) = delete;
    DBDateIndex& operator=(const DBDateIndex&) = delete;

    void Attach(BTPagedFile* file, DBDatabase* database);
    // The trees, with the cached sets written to them.
    BTIntKeyStore& GetStartTree() {
        WriteIndexSetsBeforeRead(m_pDatabase);
        return m_start;
    }
    BTIntKeyStore& GetEndTree() {
        WriteIndexSetsBeforeRead(m_pDatabase);
        return m_end;
    }

    // Keys: 'S' or 'E' and the packed date as 8 hex digits.
    void CutTerms(std::string_view text, TermMap& out) const override;
    void RemoveAll() override {
        DropCachedSets();
        m_start.RemoveAll();
        m_end.RemoveAll();
    }

    void BeginCachedChange() override {
        m_startCache.BeginChange();
        m_endCache.BeginChange();
    }
    void EndCachedChange() override {
        m_startCache.EndChange();
        m_endCache.EndChange();
    }
    void UndoCachedChange() override {
        m_startCache.UndoChange();
        m_endCache.UndoChange();
    }
    void WriteCachedSets() override {
        m_startCache.WriteOut();
        m_endCache.WriteOut();
    }
    void DropCachedSets() override {
        m_startCache.Clear();
        m_endCache.Clear();
    }
    std::size_t CachedSetCount() const override { return m_startCache.Size() + m_endCache.Size(); }

    // Records whose start is not after the searched start and whose end is
    // not before the searched end. All records when the searched start year
    // is 0 (for all three lookups).
    void FindCovering(const CDateValue& date, DBRecordSet& result);
    // Records whose start is not after (not before) the searched start.
    void FindStartingNotAfter(const CDateValue& date, DBRecordSet& result);
    void FindStartingNotBefore(const CDateValue& date, DBRecordSet& result);

protected:
    void AddTermKey(const CString& key, const CString& display, LONG id) override;
    void RemoveTermKey(const CString& key, const CString& display, LONG id) override;

private:
    // Unites the sets of tree from one end while keep(key) holds.
    void Walk(BTIntKeyStore& tree, bool forward, const CDatePart& searched, bool wantBefore, DBRecordSet& result);
    // Without a database nothing writes the cache later: it is written now.
    void Settle();

    BTIntKeyStore m_start;
    BTIntKeyStore m_end;
    DBDateSetCache m_startCache{m_start};
    DBDateSetCache m_endCache{m_end};
    DBDatabase* m_pDatabase = nullptr;
};

// The workform index: records by the title of their workform.
class DBWorkformIndex : public DBRecordIndex {
public:
    DBWorkformIndex() = default;
    DBWorkformIndex(const DBWorkformIndex&) = delete;
    DBWorkformIndex& operator=(const DBWorkformIndex&) = delete;

    void Attach(BTPagedFile* file, DBDatabase* database);
    // The tree, with the cached sets written to it.
    BTStringKeyStore& GetStore() {
        WriteIndexSetsBeforeRead(m_pDatabase);
        return m_store;
    }

    // The key of a record: its workform's title in the global workform list
    // ("<Default>" for an unknown number).
    static CString GetRecordKey(const DBRecord& record);

    void AddWorkformRecord(const DBRecord& record);
    void UpdateWorkformRecord(const DBRecord& oldRecord, const DBRecord& newRecord);
    void RemoveWorkformRecord(const DBRecord& record);
    DBRecordSet GetRecordSet(std::string_view key) { return ReadTermSet(GetStore(), key); }
    DBRecordSet UniteBefore(std::string_view text);
    DBRecordSet UniteAfter(std::string_view text);

    // The cached sets, as DBFieldIndex's.
    void BeginCachedChange() { m_cache.BeginChange(); }
    void EndCachedChange() { m_cache.EndChange(); }
    void UndoCachedChange() { m_cache.UndoChange(); }
    void WriteCachedSets() { m_cache.WriteOut(); }
    void DropCachedSets() { m_cache.Clear(); }
    std::size_t CachedSetCount() const { return m_cache.Size(); }

    void AddRecord(const DBRecord& record) override { AddWorkformRecord(record); }
    void UpdateRecord(const DBRecord& oldRecord, const DBRecord& newRecord) override {
        UpdateWorkformRecord(oldRecord, newRecord);
    }
    void RemoveRecord(const DBRecord& record) override { RemoveWorkformRecord(record); }
    void RemoveAll() override {
        m_cache.Clear();
        m_store.RemoveAll();
    }

    bool NeedsRebuild() const { return m_bNeedsRebuild; }
    void ClearNeedsRebuild() { m_bNeedsRebuild = false; }

private:
    void RemoveFrom(const CString& key, LONG id);
    void Settle();

    BTStringKeyStore m_store;
    DBTextSetCache m_cache{m_store};
    DBDatabase* m_pDatabase = nullptr;
    bool m_bNeedsRebuild = false;
};

// Walks of a text store, shared by the term and workform indexes.
namespace term_store {
// result |= the set whose first chunk is under the cursor, read from its
// image straight into result (no set is made of it).
void UniteAt(BTObjectStore& store, const BTreeCursor& cursor, DBRecordSet& result);
// Unites the sets of every key before (after) text in collation order.
DBRecordSet UniteBefore(BTStringKeyStore& store, std::string_view text);
DBRecordSet UniteAfter(BTStringKeyStore& store, std::string_view text);
// Unites the sets of every key that begins with prefix, byte for byte.
DBRecordSet UnitePrefix(BTStringKeyStore& store, std::string_view prefix);
// Every key of the store, in order, with its set.
std::vector<std::pair<CString, DBRecordSet>> ReadAll(BTStringKeyStore& store);
}  // namespace term_store

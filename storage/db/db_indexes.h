#pragma once
// DBIndexes: the seven record indexes of a database's key file that are not
// sort slots (term_index.h): the workform index, the authors, journal,
// titles, date, keywords and word indexes. The database owns one and calls
// them in that order on every record change (then the built sort slots,
// then the duplicate index). Their tree headers travel in the data file's
// header data; the trees live in the key file.

#include "storage/db/term_index.h"

class DBDatabase;

class DBIndexes {
public:
    // Registers every index with the database (its header trees and its
    // field-index attach points).
    explicit DBIndexes(DBDatabase& database);
    ~DBIndexes();
    DBIndexes(const DBIndexes&) = delete;
    DBIndexes& operator=(const DBIndexes&) = delete;

    DBWorkformIndex& GetWorkformIndex() { return m_workforms; }
    DBTermIndex& GetAuthorsIndex() { return m_authors; }
    DBTermIndex& GetJournalIndex() { return m_journal; }
    DBTermIndex& GetTitlesIndex() { return m_titles; }
    DBDateIndex& GetDateIndex() { return m_dates; }
    DBTermIndex& GetKeywordsIndex() { return m_keywords; }
    DBTermIndex& GetWordIndex() { return m_words; }
    // The field index of one slot of the update order (kIndexAuthors ..
    // kIndexWords); null for kIndexWorkform and anything else.
    DBFieldIndex* GetFieldIndex(int which);

    // True when an index met a missing key or id while removing a record
    // (it should be rebuilt; the key-file rebuild clears it).
    bool NeedsRebuild() const;
    void ClearNeedsRebuild();

    // The record sets every index keeps for the open transaction
    // (term_set_cache.h), all at once: a record change's notes begin, end
    // or undo; the sets are written to the trees (and stay) or forgotten.
    void BeginCachedChange();
    void EndCachedChange();
    void UndoCachedChange();
    void WriteCachedSets();
    void DropCachedSets();
    std::size_t CachedSetCount() const;

private:
    // Calls f with each index's cache owner, the workform index first.
    template <class F>
    void ForEachCache(F&& f);

    DBDatabase& m_database;
    DBWorkformIndex m_workforms;
    DBTermIndex m_authors;
    DBTermIndex m_journal;
    DBTermIndex m_titles;
    DBDateIndex m_dates;
    DBTermIndex m_keywords;
    DBTermIndex m_words;
};

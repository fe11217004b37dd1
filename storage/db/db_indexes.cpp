/*
 * Ties the seven field indexes to one database for as long as this object lives, and treats them
 * as a unit for rebuild flags and cached changes. Construction attaches each index to the key
 * file, then hands its tree and the index itself to the database, which from then on holds
 * pointers into this object. Destruction withdraws those pointers, so the database must outlive
 * this object.
 */
#include "storage/db/db_indexes.h"

#include "storage/db/db_database.h"

DBIndexes::DBIndexes(DBDatabase& database)
    : m_database(database),
      m_authors(kAuthorIndexFields, ExtractAuthorTerm),
      m_journal(kJournalIndexFields, ExtractWholeTextTerm),
      m_titles(kTitleIndexFields, ExtractWholeTextTerm),
      m_keywords(kKeywordIndexFields, ExtractKeywordTerm),
      m_words(kWordIndexFields, ExtractWordTerm) {
    BTPagedFile* keyFile = &database.GetKeyFile();
    m_workforms.Attach(keyFile, &database);
    m_authors.Attach(keyFile, &database, ExtractAuthorTerm);
    m_journal.Attach(keyFile, &database, ExtractWholeTextTerm);
    m_titles.Attach(keyFile, &database, ExtractWholeTextTerm);
    m_dates.Attach(keyFile, &database);
    m_keywords.Attach(keyFile, &database, ExtractKeywordTerm);
    m_words.Attach(keyFile, &database, ExtractWordTerm);

    // These are items 4 to 11 of the header data. The date index keeps separate start and end
    // trees, so seven indexes fill eight places.
    database.AttachHeaderTree(DBDatabase::kTreeWorkformIndex, &m_workforms.GetStore());
    database.AttachHeaderTree(DBDatabase::kTreeAuthorsIndex, &m_authors.GetStore());
    database.AttachHeaderTree(DBDatabase::kTreeJournalIndex, &m_journal.GetStore());
    database.AttachHeaderTree(DBDatabase::kTreeTitlesIndex, &m_titles.GetStore());
    database.AttachHeaderTree(DBDatabase::kTreeDateStart, &m_dates.GetStartTree());
    database.AttachHeaderTree(DBDatabase::kTreeDateEnd, &m_dates.GetEndTree());
    database.AttachHeaderTree(DBDatabase::kTreeKeywordsIndex, &m_keywords.GetStore());
    database.AttachHeaderTree(DBDatabase::kTreeWordIndex, &m_words.GetStore());

    database.SetFieldIndex(DBDatabase::kIndexWorkform, &m_workforms);
    database.SetFieldIndex(DBDatabase::kIndexAuthors, &m_authors);
    database.SetFieldIndex(DBDatabase::kIndexJournal, &m_journal);
    database.SetFieldIndex(DBDatabase::kIndexTitles, &m_titles);
    database.SetFieldIndex(DBDatabase::kIndexDates, &m_dates);
    database.SetFieldIndex(DBDatabase::kIndexKeywords, &m_keywords);
    database.SetFieldIndex(DBDatabase::kIndexWords, &m_words);
}

// The body runs before the members are destroyed, so the database's pointers are cleared while the
// indexes still exist.
DBIndexes::~DBIndexes() {
    for (int i = 0; i < DBDatabase::kFieldIndexCount; ++i)
        m_database.SetFieldIndex(static_cast<DBDatabase::FieldIndex>(i), nullptr);
    // Relies on the tree constants running without a gap from the workform index to the word
    // index.
    for (int t = DBDatabase::kTreeWorkformIndex; t <= DBDatabase::kTreeWordIndex; ++t)
        m_database.AttachHeaderTree(static_cast<DBDatabase::HeaderTree>(t), nullptr);
}

// The workform index has no case here, so kIndexWorkform gives null just as an unknown number
// does; callers must test the result.
DBFieldIndex* DBIndexes::GetFieldIndex(int which) {
    switch (which) {
    case DBDatabase::kIndexAuthors: return &m_authors;
    case DBDatabase::kIndexJournal: return &m_journal;
    case DBDatabase::kIndexTitles: return &m_titles;
    case DBDatabase::kIndexDates: return &m_dates;
    case DBDatabase::kIndexKeywords: return &m_keywords;
    case DBDatabase::kIndexWords: return &m_words;
    default: return nullptr;
    }
}

// True as soon as one index asks for it, without telling which.
bool DBIndexes::NeedsRebuild() const {
    return m_workforms.NeedsRebuild() || m_authors.NeedsRebuild() || m_journal.NeedsRebuild() ||
           m_titles.NeedsRebuild() || m_dates.NeedsRebuild() || m_keywords.NeedsRebuild() ||
           m_words.NeedsRebuild();
}

// Clears all seven flags at once, so it belongs after the last index is rebuilt, not after each
// one.
void DBIndexes::ClearNeedsRebuild() {
    m_workforms.ClearNeedsRebuild();
    m_authors.ClearNeedsRebuild();
    m_journal.ClearNeedsRebuild();
    m_titles.ClearNeedsRebuild();
    m_dates.ClearNeedsRebuild();
    m_keywords.ClearNeedsRebuild();
    m_words.ClearNeedsRebuild();
}

// A template, so that a generic lambda is compiled for each index's own type and they need no
// common base for these calls. A new index must be added here and also in NeedsRebuild,
// ClearNeedsRebuild and CachedSetCount, which name the indexes themselves.
template <class F>
void DBIndexes::ForEachCache(F&& f) {
    f(m_workforms);
    f(m_authors);
    f(m_journal);
    f(m_titles);
    f(m_dates);
    f(m_keywords);
    f(m_words);
}

// Reaches every index, as do the end and undo calls, so that all seven enter and leave a change
// together.
void DBIndexes::BeginCachedChange() {
    ForEachCache([](auto& index) { index.BeginCachedChange(); });
}
void DBIndexes::EndCachedChange() {
    ForEachCache([](auto& index) { index.EndCachedChange(); });
}
void DBIndexes::UndoCachedChange() {
    ForEachCache([](auto& index) { index.UndoCachedChange(); });
}
void DBIndexes::WriteCachedSets() {
    ForEachCache([](auto& index) { index.WriteCachedSets(); });
}
void DBIndexes::DropCachedSets() {
    ForEachCache([](auto& index) { index.DropCachedSets(); });
}
// Adds up the sets over all indexes: 2 for authors, 3 for words and none elsewhere give 5. It is
// const and so cannot use ForEachCache, which is not.
std::size_t DBIndexes::CachedSetCount() const {
    return m_workforms.CachedSetCount() + m_authors.CachedSetCount() + m_journal.CachedSetCount() +
           m_titles.CachedSetCount() + m_dates.CachedSetCount() + m_keywords.CachedSetCount() +
           m_words.CachedSetCount();
}

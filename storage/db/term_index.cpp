/*
 * Turns the fields of records into index keys and keeps, under each key, the set of ids of the
 * records that hold it. On a record change the field texts are cut into a map of key to display
 * form, and what has to change goes into set caches that stand in front of the trees. Lookups go
 * the other way: they have the cached sets written first, then read one key or walk a tree with a
 * cursor, uniting or intersecting the sets. An index without a database writes its changes to the
 * tree at once. A removal that finds no key or id does not stop the work but flags the index for a
 * rebuild.
 */
#include "storage/db/term_index.h"

#include <algorithm>

#include "platform/core/archive.h"
#include "platform/core/mem_file.h"

#include "base/string_utils.h"
#include "storage/db/db_record.h"
#include "storage/db/workform.h"

const std::vector<int> kAuthorIndexFields = {1, 7, 16, 30};
const std::vector<int> kJournalIndexFields = {10};
const std::vector<int> kTitleIndexFields = {4, 9, 11, 32};
const std::vector<int> kDateIndexFields = {12, 20, 21};
const std::vector<int> kKeywordIndexFields = {45};
// The author, journal, title and keyword lists merged; the date fields stay out. A field added to
// one of those lists has to be added here too if its words are to be found.
const std::vector<int> kWordIndexFields = {1, 4, 7, 9, 10, 11, 16, 30, 32, 45};

// ---- DBFieldIndex --------------------------------------------------------------------

void DBFieldIndex::AddTerms(LONG id, std::string_view text) {
    // The map folds repeats: a text that gives the same key twice leads to one AddTermKey call.
    TermMap terms;
    CutTerms(text, terms);
    for (const auto& [key, display] : terms) AddTermKey(key, display, id);
}

void DBFieldIndex::RemoveTerms(LONG id, std::string_view text) {
    TermMap terms;
    CutTerms(text, terms);
    for (const auto& [key, display] : terms) RemoveTermKey(key, display, id);
}

DBFieldIndex::TermMap DBFieldIndex::CollectTerms(const DBRecord& record) const {
    TermMap terms;
    // Fields are read in list order, and CutTerms only adds keys not yet in the map, so the order
    // of the list decides which field's spelling becomes the display form.
    for (int field : m_fields) {
        const CString& text = record.GetField(field).GetText();
        if (!text.empty())
            CutTerms(text, terms);
    }
    return terms;
}

void DBFieldIndex::AddRecord(const DBRecord& record) {
    for (const auto& [key, display] : CollectTerms(record)) AddTermKey(key, display, record.GetRecordID());
}

void DBFieldIndex::UpdateRecord(const DBRecord& oldRecord, const DBRecord& newRecord) {
    // Comparing the raw texts first spares cutting terms and touching sets when an edit lies
    // outside the fields of this index.
    bool changed = false;
    for (int field : m_fields)
        if (oldRecord.GetField(field).GetText() != newRecord.GetField(field).GetText()) {
            changed = true;
            break;
        }
    if (!changed)
        return;
    // Over all fields of the index: a term that another field still holds
    // keeps the record.
    TermMap before = CollectTerms(oldRecord);
    TermMap after = CollectTerms(newRecord);
    LONG id = newRecord.GetRecordID();
    for (const auto& [key, display] : before)
        if (after.find(key) == after.end())
            RemoveTermKey(key, display, id);
    for (const auto& [key, display] : after) {
        // A key in both maps keeps its member; only a changed spelling is passed on, so an
        // untouched term causes no write.
        auto old = before.find(key);
        if (old == before.end())
            AddTermKey(key, display, id);
        else if (old->second != display)
            RenameTermKey(key, display);
    }
}

void DBFieldIndex::RemoveRecord(const DBRecord& record) {
    for (const auto& [key, display] : CollectTerms(record)) RemoveTermKey(key, display, record.GetRecordID());
}

DBRecordSet ReadTermSet(BTStringKeyStore& store, std::string_view key, bool* found) {
    DBRecordSet set;
    // A root of 0 is a tree without pages, so nothing is read and the set stays empty. The store
    // is read as it stands: callers pass the result of GetStore so that cached changes are in it.
    BOOL ok = store.GetRoot() != 0 && store.ReadObject(set, key);
    if (found != nullptr)
        *found = ok != FALSE;
    return set;
}

void WriteIndexSetsBeforeRead(DBDatabase* database) {
    if (database != nullptr)
        database->WriteIndexSets();
}

// ---- walks of a text store -----------------------------------------------------------

namespace term_store {

void UniteAt(BTObjectStore& store, const BTreeCursor& cursor, DBRecordSet& result) {
    std::vector<BYTE> image;
    // An image that cannot be read adds nothing, and the walk that called goes on with the next
    // key.
    if (!store.ReadImageAt(cursor, image))
        return;
    // The size has to be taken before the image is moved into the file below. A 300-byte image
    // gets a 300-byte buffer, a 10000-byte one gets 4096.
    const int buffer = static_cast<int>(std::min<std::size_t>(image.size(), 4096));
    CMemFile file{std::move(image)};
    CArchive ar(&file, CArchive::load, buffer);
    result.UniteArchived(ar);
}

DBRecordSet UniteBefore(BTStringKeyStore& store, std::string_view text) {
    DBRecordSet result;
    if (store.GetRoot() == 0)
        return result;
    BTreeCursor cursor(&store);
    store.SeekKey(cursor, text);
    // From the text's position backwards: every key before it.
    while (cursor.Previous()) UniteAt(store, cursor, result);
    return result;
}

DBRecordSet UniteAfter(BTStringKeyStore& store, std::string_view text) {
    DBRecordSet result;
    if (store.GetRoot() == 0)
        return result;
    BTreeCursor cursor(&store);
    // An inexact seek leaves the cursor on the first key after the text, which belongs to the
    // result; an exact one leaves it on the text's own key, which must be stepped over. With keys
    // a, c, e, both "c" and "d" start at e, while "b" starts at c.
    BOOL exact = store.SeekKey(cursor, text);
    if (!cursor.IsOnEntry())
        return result;
    if (exact && !cursor.NextKey())
        return result;
    do {
        UniteAt(store, cursor, result);
    } while (cursor.NextKey());
    return result;
}

DBRecordSet UnitePrefix(BTStringKeyStore& store, std::string_view prefix) {
    DBRecordSet result;
    if (store.GetRoot() == 0)
        return result;
    // Keys that begin with the prefix lie among the keys whose first-level
    // collation weights begin with the prefix's; those are contiguous from
    // the prefix's position, so the walk ends at the first key outside them.
    const CString folded = CollationPrefixFold(prefix);
    BTreeCursor cursor(&store);
    store.SeekKey(cursor, prefix);
    if (!cursor.IsOnEntry())
        return result;
    do {
        CString key = BTStringKeyStore::GetStringKey(cursor);
        // The byte test decides what is united; the collation test further down only decides when
        // to stop.
        if (key.compare(0, prefix.size(), prefix) == 0 && key.size() >= prefix.size()) {
            UniteAt(store, cursor, result);
            // In a do-while loop, continue still evaluates the condition, so the cursor moves on
            // to the next key.
            continue;
        }
        // A key may differ from the prefix in bytes yet share its first-level weights. It is
        // passed over without ending the walk, because matching keys can still follow it.
        CString keyFold = CollationPrefixFold(key);
        if (keyFold.compare(0, folded.size(), folded) != 0 || keyFold.size() < folded.size())
            break;
    } while (cursor.NextKey());
    return result;
}

std::vector<std::pair<CString, DBRecordSet>> ReadAll(BTStringKeyStore& store) {
    std::vector<std::pair<CString, DBRecordSet>> all;
    if (store.GetRoot() == 0)
        return all;
    BTreeCursor cursor(&store);
    if (!cursor.First())
        return all;
    do {
        DBRecordSet set;
        CString key = BTStringKeyStore::GetStringKey(cursor);
        // The key is needed for this read, so it is moved into the list only afterwards. The
        // result of the read is not checked: every key gets its pair in the list.
        store.ReadObject(set, key);
        all.emplace_back(std::move(key), std::move(set));
    } while (cursor.NextKey());
    return all;
}

}  // namespace term_store

// ---- DBTermIndex ---------------------------------------------------------------------

void DBTermIndex::Attach(BTPagedFile* file, DBDatabase* database, DBTermExtractor extractor) {
    m_store.Attach(file);
    m_pDatabase = database;
    // Takes the place of the extractor given to the constructor.
    m_extractor = extractor;
}

void DBTermIndex::CutTerms(std::string_view text, TermMap& out) const {
    std::size_t pos = 0;
    CString key, display;
    while (pos < text.size()) {
        std::size_t before = pos;
        // The extractor moves pos past the term it cut. An empty key means a piece of text that is
        // not indexed, and the loop goes on behind it.
        if (!m_extractor(m_pDatabase, text, pos, key, display))
            break;
        if (!key.empty())
            out.emplace(key, display);
        // Guards against an endless loop when the extractor does not advance; a key it gave in
        // that step has already been kept.
        if (pos <= before)
            break;
    }
}

void DBTermIndex::Settle() {
    if (m_pDatabase != nullptr)
        return;
    // The order matters: clearing first would lose the change. Callers settle last, since the
    // entry they hold a reference to goes with the cache.
    m_cache.WriteOut();
    m_cache.Clear();
}

void DBTermIndex::AddTermKey(const CString& key, const CString& display, LONG id) {
    DBTextSetCache::Entry& entry = m_cache.Touch(key, id);
    // Adding an id twice changes nothing, not even the name of the set.
    if (entry.set.Contains(id))
        return;
    // The latest record to join gives the set its name. An empty display form leaves the name
    // alone.
    if (!display.empty())
        entry.set.SetName(CStyledString(display));
    entry.set.Add(id);
    DBTextSetCache::Changed(entry);
    Settle();
}

void DBTermIndex::RenameTermKey(const CString& key, const CString& display) {
    if (display.empty())
        return;
    // No record joins or leaves here, so -1 is passed in place of an id.
    DBTextSetCache::Entry& entry = m_cache.Touch(key, -1);
    if (!entry.present || entry.set.GetName().GetText() == display)
        return;
    entry.set.SetName(CStyledString(display));
    DBTextSetCache::Changed(entry);
    Settle();
}

void DBTermIndex::RemoveTermKey(const CString& key, const CString& display, LONG id) {
    auto handOnName = [&](DBRecordSet& set) {
        // If the set carries another spelling than the leaving record's, that record did not name
        // it and the name can stay. This also spares reading a record from the store.
        if (display.empty() || set.GetName().GetText() != display)
            return;
        // The leaving record may have named the set: a member that stays
        // gives the name, so that it stays one of its members' forms.
        CString next = MemberDisplay(set.GetNext(-1), key);
        // No form comes back without a database, or when the member cannot be read or no longer
        // gives the key. The old name then stays and the index is flagged. Otherwise, if record 3
        // leaves a set {3, 8} named "Smith, J." and record 8 spells it "SMITH, J.", the set takes
        // that spelling.
        if (next.empty())
            m_bNeedsRebuild = true;
        else if (next != display)
            set.SetName(CStyledString(next));
    };
    if (!m_cache.Remove(key, id, handOnName))
        m_bNeedsRebuild = true;
    Settle();
}

CString DBTermIndex::MemberDisplay(LONG id, const CString& key) const {
    if (m_pDatabase == nullptr || id < 0)
        return {};
    DBRecord record;
    // The record is a local object, so it must not be deleted automatically.
    record.m_bAutoDelete = false;
    record.SetDatabase(m_pDatabase);
    if (!m_pDatabase->GetRecordStore().ReadObject(record, static_cast<DWORD>(id)))
        return {};
    record.SetRecordID(id);
    // Cut over all fields by the same rules as when the record was added, so the form is the one
    // the record itself would give the set.
    TermMap terms = CollectTerms(record);
    auto it = terms.find(key);
    return it == terms.end() ? CString() : it->second;
}

void DBTermIndex::FindTerms(std::string_view text, DBRecordSet& result) { Find(text, false, result); }

void DBTermIndex::FindTermsPrefix(std::string_view text, DBRecordSet& result) { Find(text, true, result); }

void DBTermIndex::Find(std::string_view text, bool prefix, DBRecordSet& result) {
    // The first term's set is intersected with all records (in the cost of
    // its own blocks), each later one with what is left.
    DBRecordSet found;
    // Tells a text without terms, which finds all records, from terms that match nothing, which
    // find none.
    bool any = false;
    std::size_t pos = 0;
    CString key, display;
    while (pos < text.size()) {
        std::size_t before = pos;
        if (!m_extractor(m_pDatabase, text, pos, key, display))
            break;
        if (!key.empty()) {
            // Only a term that reaches the end of the text is matched as a prefix. If the
            // extractor cuts "smith jo" into two words, "smith" must match a whole key and "jo"
            // may begin one.
            DBRecordSet set = prefix && pos >= text.size() ? UnitePrefix(key) : GetRecordSet(key);
            if (!any) {
                found = set;
                // The intersection drops ids the database does not list as records. Without a
                // database there is no such list, and a search with terms finds nothing.
                if (m_pDatabase != nullptr)
                    found &= m_pDatabase->GetAllRecords();
                else
                    found.RemoveAll();
                any = true;
            } else {
                found &= set;
            }
        }
        if (pos <= before)
            break;
    }
    if (!any)
        found = m_pDatabase != nullptr ? m_pDatabase->GetAllRecords() : DBRecordSet();
    result = found;
}

// These three go through GetStore, not m_store, so that sets changed in the open transaction are
// written before the walk reads the tree.
DBRecordSet DBTermIndex::UnitePrefix(std::string_view prefix) { return term_store::UnitePrefix(GetStore(), prefix); }
DBRecordSet DBTermIndex::UniteBefore(std::string_view text) { return term_store::UniteBefore(GetStore(), text); }
DBRecordSet DBTermIndex::UniteAfter(std::string_view text) { return term_store::UniteAfter(GetStore(), text); }

// ---- DBDateIndex ---------------------------------------------------------------------

DWORD PackDateKey(const CDatePart& part) {
    DWORD key = 0;
    if (part.era != kEraBC)
        key |= 0x80000000u;
    // Going through 16 bits first keeps a negative year from spreading its sign into the higher
    // bits, and the mask keeps bit 31 free for the era. For March 44 B.C. the result is
    // 0x002C0300.
    key |= (static_cast<DWORD>(static_cast<std::uint16_t>(part.year)) & 0x7FFFu) << 16;
    // The mask keeps a large value out of the year bits: letter number 18 (0x12) is stored as 2.
    key |= (static_cast<DWORD>(part.suffix) & 0xFu) << 12;
    key |= (static_cast<DWORD>(part.month) & 0xFu) << 8;
    return key;
}

int CompareDateKey(DWORD key, const CDatePart& searched) {
    bool keyBC = (key & 0x80000000u) == 0;
    bool searchedBC = searched.era == kEraBC;
    if (keyBC != searchedBC)
        return keyBC ? -1 : 1;
    auto cmp = [](DWORD a, DWORD b) { return a < b ? -1 : a > b ? 1 : 0; };
    // The shifts and masks here and below must mirror PackDateKey, or searched dates would no
    // longer meet the stored keys.
    if (int c = cmp((key >> 16) & 0x7FFFu, static_cast<DWORD>(static_cast<std::uint16_t>(searched.year)) & 0x7FFFu))
        return c;
    // The key of "June 1990b", 0x87C62600, equals a searched 1990 here. Against a searched June
    // 1990 it goes on to the letter, where 2 against 0 places it after; against 1990b the letters
    // agree and the month is not looked at.
    if (searched.suffix == 0 && searched.month == 0)
        return 0;
    if (int c = cmp((key >> 12) & 0xFu, static_cast<DWORD>(searched.suffix) & 0xFu))
        return c;
    if (searched.month == 0)
        return 0;
    return cmp((key >> 8) & 0xFu, static_cast<DWORD>(searched.month) & 0xFu);
}

void DBDateIndex::Attach(BTPagedFile* file, DBDatabase* database) {
    m_start.Attach(file);
    m_end.Attach(file);
    m_pDatabase = database;
}

void DBDateIndex::CutTerms(std::string_view text, TermMap& out) const {
    CDateValue value(text);
    if (value.Start().year == 0)
        return;
    // The letter sends each key to its tree and keeps a start and an end with the same packed date
    // from falling together as one map entry. "June 1990b" starts as S87C62600.
    CString start = "S", end = "E";
    start += FormatHex8(PackDateKey(value.Start()));
    end += FormatHex8(PackDateKey(value.Last()));
    out.emplace(std::move(start), CString());
    out.emplace(std::move(end), CString());
}

void DBDateIndex::Settle() {
    if (m_pDatabase != nullptr)
        return;
    WriteCachedSets();
    DropCachedSets();
}

void DBDateIndex::AddTermKey(const CString& key, const CString&, LONG id) {
    DBDateSetCache& cache = key[0] == 'S' ? m_startCache : m_endCache;
    // Skips the letter and turns the eight hex digits back into the packed number. Keys come from
    // CutTerms, so the letter and the digits are there.
    DBDateSetCache::Entry& entry = cache.Touch(ParseHex8(std::string_view(key).substr(1)), id);
    if (entry.set.Contains(id))
        return;
    entry.set.Add(id);
    DBDateSetCache::Changed(entry);
    Settle();
}

void DBDateIndex::RemoveTermKey(const CString& key, const CString&, LONG id) {
    DBDateSetCache& cache = key[0] == 'S' ? m_startCache : m_endCache;
    // Date sets are never given a name, so a leaving record has none to hand on.
    if (!cache.Remove(ParseHex8(std::string_view(key).substr(1)), id, [](DBRecordSet&) {}))
        m_bNeedsRebuild = true;
    Settle();
}

void DBDateIndex::Walk(BTIntKeyStore& tree, bool forward, const CDatePart& searched, bool wantBefore,
                       DBRecordSet& result) {
    if (tree.GetRoot() == 0)
        return;
    // The two flags belong together: forward with wantBefore, backward without. Forward without it
    // would stop at the first key before the date. Searching 1990 among 1985, 1990b and 1991, the
    // forward walk takes 1985 and 1990b, the backward walk 1991 and 1990b; keys equal at the
    // searched granularity count in both.
    BTreeCursor cursor(&tree);
    if (!(forward ? cursor.First() : cursor.Last()))
        return;
    do {
        DWORD key = BTIntKeyStore::GetIntKey(cursor);
        int c = CompareDateKey(key, searched);
        // Forward: keys not after the searched date; backward: keys not
        // before it. The order is monotonic, so the first miss ends the walk.
        if (wantBefore ? c > 0 : c < 0)
            break;
        term_store::UniteAt(tree, cursor, result);
    } while (forward ? cursor.NextKey() : cursor.Previous());
}

void DBDateIndex::FindStartingNotAfter(const CDateValue& date, DBRecordSet& result) {
    if (date.Start().year == 0) {
        result = m_pDatabase != nullptr ? m_pDatabase->GetAllRecords() : DBRecordSet();
        return;
    }
    // Walk only adds to the set it is given, so the caller's old contents have to go first.
    result.RemoveAll();
    Walk(GetStartTree(), true, date.Start(), true, result);
}

void DBDateIndex::FindStartingNotBefore(const CDateValue& date, DBRecordSet& result) {
    if (date.Start().year == 0) {
        result = m_pDatabase != nullptr ? m_pDatabase->GetAllRecords() : DBRecordSet();
        return;
    }
    result.RemoveAll();
    Walk(GetStartTree(), false, date.Start(), false, result);
}

void DBDateIndex::FindCovering(const CDateValue& date, DBRecordSet& result) {
    if (date.Start().year == 0) {
        result = m_pDatabase != nullptr ? m_pDatabase->GetAllRecords() : DBRecordSet();
        return;
    }
    DBRecordSet starts;
    Walk(GetStartTree(), true, date.Start(), true, starts);
    DBRecordSet ends;
    // The end tree is walked from its last key down. For a searched span 1990 to 1992, a record
    // dated 1985 to 1995 is in both sets; one dated 1991 to 1995 is in the ends only and drops out
    // in the intersection.
    Walk(GetEndTree(), false, date.Last(), false, ends);
    result = starts;
    result &= ends;
}

// ---- DBWorkformIndex -----------------------------------------------------------------

void DBWorkformIndex::Attach(BTPagedFile* file, DBDatabase* database) {
    m_store.Attach(file);
    m_pDatabase = database;
}

CString DBWorkformIndex::GetRecordKey(const DBRecord& record) {
    // The title is looked up at each call, so adding and removing a record use the same key only
    // while its workform keeps its title.
    return GetWorkformList().GetTitleByID(record.GetWorkformID());
}

void DBWorkformIndex::Settle() {
    if (m_pDatabase != nullptr)
        return;
    m_cache.WriteOut();
    m_cache.Clear();
}

void DBWorkformIndex::AddWorkformRecord(const DBRecord& record) {
    CString key = GetRecordKey(record);
    DBTextSetCache::Entry& entry = m_cache.Touch(key, record.GetRecordID());
    if (entry.set.Contains(record.GetRecordID()))
        return;
    // A new set is named by its title. The name equals the key and does not depend on a member, so
    // an existing set needs no renaming here or on removal.
    if (!entry.present)
        entry.set.SetName(CStyledString(key));
    entry.set.Add(record.GetRecordID());
    DBTextSetCache::Changed(entry);
    Settle();
}

void DBWorkformIndex::RemoveFrom(const CString& key, LONG id) {
    // A renamed workform leaves its records under the former title.
    if (!m_cache.Remove(key, id, [](DBRecordSet&) {}))
        m_bNeedsRebuild = true;
    Settle();
}

void DBWorkformIndex::UpdateWorkformRecord(const DBRecord& oldRecord, const DBRecord& newRecord) {
    // Comparing the numbers first avoids both title lookups in the usual edit that leaves the
    // workform alone.
    if (oldRecord.GetWorkformID() == newRecord.GetWorkformID())
        return;
    CString oldKey = GetRecordKey(oldRecord);
    CString newKey = GetRecordKey(newRecord);
    // Two numbers without a workform both stand for "<Default>".
    if (oldKey == newKey)
        return;
    // The old key is computed from the old record, but the id is taken from the new one; both are
    // taken to be the same stored record.
    RemoveFrom(oldKey, newRecord.GetRecordID());
    AddWorkformRecord(newRecord);
}

void DBWorkformIndex::RemoveWorkformRecord(const DBRecord& record) {
    RemoveFrom(GetRecordKey(record), record.GetRecordID());
}

DBRecordSet DBWorkformIndex::UniteBefore(std::string_view text) { return term_store::UniteBefore(GetStore(), text); }
DBRecordSet DBWorkformIndex::UniteAfter(std::string_view text) { return term_store::UniteAfter(GetStore(), text); }

// The duplicate index: keys, upkeep, marking and the rebuild. The key rule
// and the stored form are described in duplicate_index.h.

#include "storage/db/duplicate_index.h"

#include <algorithm>
#include <map>

#include "base/string_utils.h"
#include "platform/core/charset.h"
#include "platform/core/exceptions.h"
#include "platform/core/string_resource.h"
#include "storage/value/call_number.h"
#include "storage/value/date_value.h"
#include "storage/db/db_record.h"
#include "storage/value/stop_list.h"
#include "storage/value/text_utils.h"

namespace {

// MakeKey passes over codes outside these ranges before it counts the parts, so they neither add a
// part nor shorten the others.
bool IsKeyCode(int code) { return (code >= 1 && code <= 45) || (code >= 253 && code <= 255); }

bool IsNameField(int field) { return field == 1 || field == 7 || field == 16 || field == 30; }
bool IsDateField(int field) { return field == 12 || field == 20 || field == 21; }
constexpr int kCallNumberField = 44;

void AppendLimited(CString& out, std::string_view text) {
    // The size is tested before subtracting because the difference is unsigned and would wrap once
    // out is longer than the limit.
    std::size_t room = DBDupeIndex::kMaxKey > out.size() ? DBDupeIndex::kMaxKey - out.size() : 0;
    out.append(text.substr(0, std::min(room, text.size())));
}

// The words of text run together, a first word of the list dropped.
CString TextPart(std::string_view text, const CStringArray& genericList) {
    CString part;
    bool first = true;
    for (TextSpan w = FindFirstWord(text, 0); !w.Empty(); w = FindFirstWord(text, w.end)) {
        std::string_view word = text.substr(w.start, w.Length());
        // Only the first word is tested against the list. With "the" listed, "The History of the
        // Sea" gives HistoryoftheSea before folding: the later "the" stays.
        if (first) {
            first = false;
            if (IsStopWord(word, genericList))
                continue;
        }
        AppendLimited(part, word);
        if (part.size() >= DBDupeIndex::kMaxKey)
            break;
    }
    SortFoldString(part);
    return part;
}

// One author item's name part, appended to out (not yet folded).
void AppendNamePart(CString& out, std::string_view item, bool lastNameOnly, const CStringArray& authorList,
                    const CStringArray& genericList) {
    // An item that starts with = is checked against the generic list instead of the author list,
    // and the last-name option does not shorten it.
    const bool equals = !item.empty() && item.front() == '=';
    const CStringArray& list = equals ? genericList : authorList;
    bool first = true;
    for (TextSpan w = FindFirstWord(item, 0); !w.Empty(); w = FindFirstWord(item, w.end)) {
        std::string_view word = item.substr(w.start, w.Length());
        if (first) {
            first = false;
            if (IsStopWord(word, list))
                continue;
        }
        AppendLimited(out, word);
        // out collects the names of all items of the field, so this limit applies to their total
        // and not to one name.
        if (out.size() >= DBDupeIndex::kMaxKey)
            return;
        // The last name ends at the word directly followed by a comma, so a name of several words
        // is kept whole: "van Berg, Jan" gives vanBerg.
        if (lastNameOnly && !equals && w.end < item.size() && item[w.end] == ',')
            return;
    }
}

CString NamesPart(std::string_view text, bool lastNameOnly, const CStringArray& authorList,
                  const CStringArray& genericList) {
    CString part;
    // The names are joined in the order of the text and without a mark between them, so the same
    // authors in another order give another part.
    for (TextSpan item = FindNextAuthorItem(text, 0); !item.Empty(); item = FindNextAuthorItem(text, item.end)) {
        AppendNamePart(part, text.substr(item.start, item.Length()), lastNameOnly, authorList, genericList);
        if (part.size() >= DBDupeIndex::kMaxKey)
            break;
    }
    SortFoldString(part);
    return part;
}

CString DatePart(std::string_view text, bool yearOnly, const CStringArray& genericList) {
    CDateValue date(text);
    const CDatePart& start = date.Start();
    // Year 0 means that no year was found, as in a text without a number; such a date is compared
    // by its words instead.
    if (start.year == 0)
        return TextPart(text, genericList);
    // Bit 31 is 0 for BC and 1 otherwise, bits 16 to 30 hold the year, 12 to 15 the suffix, 8 to
    // 11 the month and the low byte the day. Year 1998, month 3, day 5 without a suffix packs to
    // 0x87CE0305, and by year only to 0x87CE0000. The end of a date range takes no part.
    DWORD packed = (static_cast<DWORD>(start.era != kEraBC ? 1 : 0) << 31) |
                   (static_cast<DWORD>(static_cast<std::uint16_t>(start.year) & 0x7FFF) << 16) |
                   (static_cast<DWORD>(start.suffix & 0xF) << 12);
    if (!yearOnly)
        packed |= (static_cast<DWORD>(start.month & 0xF) << 8) | start.day;
    return FormatHex8(packed);
}

// A part longer than L: its start, its middle and its end, L / 3 each.
void CutPart(CString& part, std::size_t partLength) {
    if (part.size() <= partLength)
        return;
    const std::size_t slice = partLength / 3;
    const std::size_t len = part.size();
    // With a part length of 63 and a text of 100 characters, a slice is 21 and the middle starts
    // at 50 - 10 = 40, so the characters 0-20, 40-60 and 79-99 are kept. Texts of equal length
    // that differ only between the slices get the same part.
    std::size_t middle = len / 2 >= partLength / 6 ? len / 2 - partLength / 6 : 0;
    CString cut = part.substr(0, slice);
    cut += part.substr(middle, slice);
    cut += part.substr(len - slice, slice);
    part = std::move(cut);
}

}  // namespace

// ---- attachment -----------------------------------------------------------------------

void DBDupeIndex::Attach(DBDatabase* database) {
    // Leaves the former database first, so that it does not keep a pointer to an index that now
    // serves another one.
    Detach();
    m_pDatabase = database;
    database->AttachHeaderTree(DBDatabase::kTreeDupeIndex, this);
    database->SetDuplicateIndex(this);
}

void DBDupeIndex::Detach() {
    if (m_pDatabase == nullptr)
        return;
    // The registration is cleared only while it still names this index; an index attached in its
    // place since then stays in use.
    if (m_pDatabase->GetDuplicateIndex() == this) {
        m_pDatabase->SetDuplicateIndex(nullptr);
        m_pDatabase->AttachHeaderTree(DBDatabase::kTreeDupeIndex, nullptr);
    }
    m_pDatabase = nullptr;
}

// The destructor reaches into the database through Detach, so an attached index has to be
// destroyed or detached before its database goes.
DBDupeIndex::~DBDupeIndex() { Detach(); }

const DBDupeCriteria& DBDupeIndex::GetCriteria() const { return m_pDatabase->GetDupeCriteria(); }

DBDupeIndex& GetDupeIndex(DBDatabase& database) {
    // The cast gives null both when no index is attached and when the attached object is of
    // another type, so both cases throw.
    auto* index = dynamic_cast<DBDupeIndex*>(database.GetDuplicateIndex());
    if (index == nullptr)
        throw CNotSupportedException();
    return *index;
}

// ---- keys ---------------------------------------------------------------------------------

bool DBDupeIndex::MakeKey(CString& key, const DBRecord& record, const DBDupeCriteria& criteria,
                          const CStringArray& authorStopList, const CStringArray& genericStopList) {
    key.clear();
    std::vector<int> codes;
    for (int i = 0; i < criteria.GetCount() && static_cast<int>(codes.size()) < kMaxKeyCodes; ++i)
        if (IsKeyCode(criteria.GetCode(i)))
            codes.push_back(criteria.GetCode(i));
    if (codes.empty())
        return false;
    const std::size_t n = codes.size();
    // The parts share 256 characters, with at most 63 for one: three codes give 256 / 3 = 85, held
    // to 63, and five give 51.
    const std::size_t partLength = std::min<std::size_t>(256 / n, 63);
    bool any = false;
    for (std::size_t i = 0; i < n; ++i) {
        // The record turns the code into one of its own field numbers, so the branches below test
        // the field and not the code.
        const int field = record.ResolveFieldCode(codes[i]);
        const CString& text = record.GetField(field).GetText();
        CString part;
        if (text.empty()) {
        } else if (IsNameField(field)) {
            part = NamesPart(text, criteria.GetAuthorsLastNameOnly() != FALSE, authorStopList, genericStopList);
        } else if (IsDateField(field)) {
            part = DatePart(text, criteria.GetDatesYearOnly() != FALSE, genericStopList);
        } else if (field == kCallNumberField) {
            // This sort key is used as it comes, without stop words or folding here.
            part = MakeCallNumberSortKey(text);
            if (part.size() > kMaxKey)
                part.resize(kMaxKey);
        } else {
            part = TextPart(text, genericStopList);
        }
        CutPart(part, partLength);
        any = any || !part.empty();
        // The dot is written for an empty part too, which keeps each part in its place: A, nothing
        // and C give A..C, which cannot be taken for A and C in the first two places.
        if (i > 0)
            key += '.';
        key += part;
    }
    // A key never holds a NUL (the store would cut it there).
    std::replace(key.begin(), key.end(), '\0', ' ');
    // The part length does not allow for the dots: five parts of 51 and four dots would come to
    // 259 characters.
    if (key.size() > kMaxKey)
        key.resize(kMaxKey);
    // With every part empty the key would be nothing but dots, and all records blank in these
    // fields would count as duplicates of each other. Such a record gets no key and is not
    // indexed.
    if (!any)
        key.clear();
    return any;
}

bool DBDupeIndex::MakeKey(CString& key, const DBRecord& record) const {
    // The key depends on the database's present criteria and stop lists, so entries made under
    // others are not found with it.
    return MakeKey(key, record, GetCriteria(), m_pDatabase->GetAuthorStopList(), m_pDatabase->GetGenericStopList());
}

// ---- upkeep -------------------------------------------------------------------------------

BOOL DBDupeIndex::IsDuplicate(const DBRecord& record) {
    CString key;
    // Detection switched off, a record without a key and an empty tree all mean that there is
    // nothing to compare with.
    if (GetCriteria().GetCount() == 0 || !MakeKey(key, record) || GetRoot() == 0)
        return FALSE;
    DBRecordSet set;
    if (!ReadObject(set, key))
        return FALSE;
    // The record itself (when it is stored) does not make it a duplicate.
    for (int id = set.GetNext(-1); id >= 0; id = set.GetNext(id))
        if (id != record.GetRecordID())
            return TRUE;
    return FALSE;
}

void DBDupeIndex::AddRecord(const DBRecord& record, DBRecordSet& duplicates) {
    CString key;
    if (GetCriteria().GetCount() == 0 || !MakeKey(key, record))
        return;
    DBRecordSet set;
    // The result is not needed: for a new key the set stays empty and the record becomes its first
    // member.
    ReadObject(set, key);
    set.Add(record.GetRecordID());
    RewriteObject(set, key);
    // The whole set is marked, not just the new record. Record 7 alone under a key is unmarked;
    // when 12 joins it, both become duplicates.
    if (set.GetCount() > 1)
        duplicates |= set;
}

void DBDupeIndex::RemoveId(const CString& key, int id, DBRecordSet& duplicates) {
    DBRecordSet set;
    if (!ReadObject(set, key))
        return;  // not indexed under this key: nothing to undo
    set.Remove(id);
    duplicates.Remove(id);
    // A record left alone under its key is no duplicate any more: taking 12 from the set 7, 12
    // also unmarks 7.
    if (set.GetCount() == 1)
        duplicates.Remove(set.GetNext(-1));
    // A key whose set runs empty is deleted, so removal leaves no key without records.
    if (set.GetCount() > 0)
        RewriteObject(set, key);
    else
        DeleteObject(key);
}

void DBDupeIndex::ReplaceRecord(const DBRecord& oldRecord, const DBRecord& newRecord, DBRecordSet& duplicates) {
    if (GetCriteria().GetCount() == 0)
        return;
    CString oldKey, newKey;
    // The old key is worked out again from the old contents, so oldRecord must still hold what was
    // indexed; otherwise its id stays behind under the former key.
    bool hadKey = MakeKey(oldKey, oldRecord);
    bool hasKey = MakeKey(newKey, newRecord);
    // MakeKey clears the key when it returns false, so two records without a key also compare
    // equal here. An edit outside the chosen fields therefore costs no write to the tree.
    if (hadKey == hasKey && oldKey == newKey && oldRecord.GetRecordID() == newRecord.GetRecordID())
        return;
    // Removal comes first, so that the marks of the old group are settled before the new group
    // sets its own; a record that joins another group ends up marked.
    if (hadKey)
        RemoveId(oldKey, oldRecord.GetRecordID(), duplicates);
    if (hasKey)
        AddRecord(newRecord, duplicates);
}

void DBDupeIndex::RemoveRecord(const DBRecord& record, DBRecordSet& duplicates) {
    CString key;
    // As with a replacement, the record must still have the contents it was indexed with, because
    // the key is made from them.
    if (GetCriteria().GetCount() == 0 || !MakeKey(key, record))
        return;
    RemoveId(key, record.GetRecordID(), duplicates);
}

void DBDupeIndex::AddRecord(const DBRecord& record) { AddRecord(record, m_pDatabase->GetDuplicateRecords()); }

void DBDupeIndex::UpdateRecord(const DBRecord& oldRecord, const DBRecord& newRecord) {
    ReplaceRecord(oldRecord, newRecord, m_pDatabase->GetDuplicateRecords());
}

void DBDupeIndex::RemoveRecord(const DBRecord& record) { RemoveRecord(record, m_pDatabase->GetDuplicateRecords()); }

void DBDupeIndex::RemoveAll() {
    BTree::RemoveAll();
    // The duplicates set is derived from the tree and is emptied with it. A detached index has no
    // such set to clear.
    if (m_pDatabase != nullptr)
        m_pDatabase->GetDuplicateRecords().RemoveAll();
}

std::vector<std::pair<CString, std::vector<int>>> DBDupeIndex::GetEntries() {
    std::vector<std::pair<CString, std::vector<int>>> entries;
    if (GetRoot() == 0)
        return entries;
    BTreeCursor cursor(this);
    for (BOOL on = cursor.First(); on && cursor.IsOnEntry(); on = cursor.NextKey()) {
        DBRecordSet set;
        // An entry that cannot be read is left out, and VerifyDuplicateIndex then reports its key
        // as missing if a record should have it.
        if (!ReadObject(set, cursor))
            continue;
        std::vector<int> ids;
        for (int id = set.GetNext(-1); id >= 0; id = set.GetNext(id)) ids.push_back(id);
        entries.emplace_back(GetStringKey(cursor), std::move(ids));
    }
    return entries;
}

// ---- marking --------------------------------------------------------------------------------

BOOL DBDupeIndex::MarkAllButLargest(DBRecordDocumentSource* document, DBRecordSet& result) {
    return MarkAllBut(document, result, Keep::Largest);
}

BOOL DBDupeIndex::MarkAllButOldest(DBRecordDocumentSource* document, DBRecordSet& result) {
    return MarkAllBut(document, result, Keep::Oldest);
}

BOOL DBDupeIndex::MarkAllBut(DBRecordDocumentSource* document, DBRecordSet& result, Keep keep) {
    const DBRecordSet& duplicates = m_pDatabase->GetDuplicateRecords();
    // The result starts with all duplicates, and each group then takes out the one record to keep.
    // A FALSE return leaves it part-way, still holding the keepers of groups not reached.
    result = duplicates;
    if (GetRoot() == 0)
        return TRUE;
    // One step is counted for each key and one for each record in a group of two or more. The
    // maximum below keeps the range from being zero.
    long total = GetObjectCount() + duplicates.GetCount();
    std::unique_ptr<IProgress> progress = ui::Progress().Create();
    progress->Begin(LoadStringResource(kCaptionMarkingDuplicates), std::max(total, 1L));
    // Ends the progress display on every way out, including the early returns inside the loops.
    struct Ender {
        IProgress& p;
        ~Ender() { p.End(); }
    } ender{*progress};
    long done = 0;
    BTreeCursor cursor(this);
    for (BOOL on = cursor.First(); on && cursor.IsOnEntry(); on = cursor.NextKey()) {
        DBRecordSet set;
        try {
            if (!ReadObject(set, cursor))
                return FALSE;
        } catch (const CException&) {
            return FALSE;
        }
        if (!progress->Step(++done))
            return FALSE;
        if (set.GetCount() < 2)
            continue;
        int best = -1;
        long bestValue = 0;
        for (int id = set.GetNext(-1); id >= 0; id = set.GetNext(id)) {
            DBRecord* record = document->OpenRecordDocument(id);
            if (record == nullptr)
                return FALSE;
            // The reference holds the record while its value is read. After Release only the
            // copied value is used, since the record may be gone.
            record->AddRef();
            long value = keep == Keep::Largest ? record->GetTotalTextLength() : record->GetCreated();
            record->Release();
            // The comparison is strict, so on a tie the record met first is kept: lengths 500, 900
            // and 900 keep the second. The test for best below 0 accepts the first record whatever
            // its value.
            bool better = best < 0 || (keep == Keep::Largest ? value > bestValue : value < bestValue);
            if (better) {
                best = id;
                bestValue = value;
            }
            if (!progress->Step(++done))
                return FALSE;
        }
        result.Remove(best);
    }
    return TRUE;
}

// ---- rebuild --------------------------------------------------------------------------------

DBFindDuplicatesOperation::DBFindDuplicatesOperation(DBDatabase* database, UINT captionId)
    : DBDatabaseOperation(database, database->GetAllRecords(), captionId) {}

BOOL DBFindDuplicatesOperation::Begin() {
    DBDupeIndex& index = GetDupeIndex(*m_pDatabase);
    // The tree is emptied first because Flush merges its sets with what is stored; keys of the
    // former criteria would otherwise remain.
    index.RemoveAll();
    m_pBuilder = std::make_unique<DBDupeIndexBuilder>(index);
    return TRUE;
}

BOOL DBFindDuplicatesOperation::ProcessRecord(DBRecord& record) {
    // Records are only collected here. The tree is written in End, when the ids of each key are
    // complete.
    m_pBuilder->Add(record);
    return TRUE;
}

void DBFindDuplicatesOperation::End() {
    m_pBuilder->Flush(m_pDatabase->GetDuplicateRecords());
    DBDatabaseOperation::End();
}

void DBFindDuplicatesOperation::Abort() {
    // Detection stays off until the criteria are configured again: an index
    // that covers only some records would miss duplicates silently.
    try {
        // A failure to clear the tree must not keep the steps below from running. Once the
        // criteria are empty, lookups and upkeep return before they reach the tree, so leftover
        // keys are not used.
        GetDupeIndex(*m_pDatabase).RemoveAll();
    } catch (const CException&) {
    }
    m_pDatabase->GetDupeCriteria().RemoveAll();
    m_pDatabase->GetDuplicateRecords().RemoveAll();
    DBDatabaseOperation::Abort();
}

BOOL ApplyDupeCriteria(DBDatabase& database, const DBDupeCriteria& criteria) {
    if (!(database.GetDupeCriteria() != criteria))
        return FALSE;
    // The new criteria are stored before the rebuild because the builder makes its keys from the
    // database's criteria, not from the argument.
    database.GetDupeCriteria() = criteria;
    // The rebuild can return FALSE as well, so the caller cannot tell from FALSE alone whether the
    // criteria were unchanged or the run did not succeed.
    if (criteria.GetCount() > 0) {
        DBFindDuplicatesOperation op(&database);
        return op.Run();
    }
    GetDupeIndex(database).RemoveAll();
    database.Commit();
    return TRUE;
}

// ---- bulk building --------------------------------------------------------------------------

void DBDupeIndexBuilder::Add(const DBRecord& record) {
    CString key;
    if (m_index.GetCriteria().GetCount() == 0 || !m_index.MakeKey(key, record))
        return;
    m_ids[key].push_back(record.GetRecordID());
}

void DBDupeIndexBuilder::Flush(DBRecordSet& duplicates) {
    // In the tree's order (the collation), so that each key lands at the
    // right edge.
    std::vector<const std::pair<const CString, std::vector<int>>*> order;
    order.reserve(m_ids.size());
    // Pointers into the map stay valid because nothing is added to or taken from it before the
    // final clear. Sorting them avoids copying the keys and id lists.
    for (const auto& entry : m_ids) order.push_back(&entry);
    std::sort(order.begin(), order.end(),
              [](const auto* a, const auto* b) { return charset::Collate(a->first, b->first) < 0; });
    for (const auto* entry : order) {
        const CString& key = entry->first;
        const std::vector<int>& ids = entry->second;
        DBRecordSet set;
        for (int id : ids) set.Add(id);
        DBRecordSet stored;
        if (m_index.ReadObject(stored, key))
            set |= stored;  // keys added one by one meanwhile
        m_index.RewriteObject(set, key);
        if (set.GetCount() > 1)
            duplicates |= set;
    }
    // With the map emptied, a further Flush writes nothing twice and the builder can take new
    // records.
    m_ids.clear();
}

// ---- checking -------------------------------------------------------------------------------

std::vector<CString> VerifyDuplicateIndex(DBDatabase& database) {
    std::vector<CString> faults;
    int more = 0;
    // At most 20 differences are spelled out and the rest are counted: 25 give 20 messages and a
    // last one with 5 more.
    auto fault = [&](CString text) {
        if (faults.size() < 20)
            faults.push_back("duplicate index: " + std::move(text));
        else
            ++more;
    };
    DBDupeIndex& index = GetDupeIndex(database);
    std::map<CString, std::vector<int>> expected;
    DBRecordSet expectedDupes;
    // With detection off nothing is expected, so any key or mark still present is reported below.
    if (database.GetDupeCriteria().GetCount() > 0) {
        const DBRecordSet& all = database.GetAllRecords();
        for (int id = all.GetNext(-1); id >= 0; id = all.GetNext(id)) {
            DBRecord record;
            // The record is a local variable and must not be deleted through its reference count.
            record.m_bAutoDelete = false;
            if (!database.GetRecordStore().ReadObject(record, static_cast<DWORD>(id))) {
                fault("record " + IntToString(id) + " is not stored");
                continue;
            }
            record.SetRecordID(id);
            CString key;
            if (index.MakeKey(key, record))
                expected[key].push_back(id);
        }
    }
    // Rebuilds the marks by the same rule as the index: every record of a key shared by two or
    // more.
    for (const auto& [key, ids] : expected)
        if (ids.size() > 1)
            for (int id : ids) expectedDupes.Add(id);
    auto kept = index.GetEntries();
    std::map<CString, std::vector<int>> keptMap(kept.begin(), kept.end());
    // Both id lists were filled by walking a record set with GetNext, so they can be compared
    // directly, order included.
    for (const auto& [key, ids] : expected) {
        auto it = keptMap.find(key);
        if (it == keptMap.end())
            fault("key \"" + key + "\" missing");
        else if (it->second != ids)
            fault("key \"" + key + "\" holds other records");
    }
    // The reverse pass finds keys that no stored record produces, such as one left behind by an
    // earlier version of a record.
    for (const auto& [key, ids] : keptMap)
        if (expected.find(key) == expected.end())
            fault("key \"" + key + "\" should not be there");
    const DBRecordSet& dupes = database.GetDuplicateRecords();
    for (int id = expectedDupes.GetNext(-1); id >= 0; id = expectedDupes.GetNext(id))
        if (!dupes.Contains(id))
            fault("record " + IntToString(id) + " missing from the duplicates set");
    for (int id = dupes.GetNext(-1); id >= 0; id = dupes.GetNext(id))
        if (!expectedDupes.Contains(id))
            fault("record " + IntToString(id) + " should not be in the duplicates set");
    if (more > 0)
        faults.push_back("duplicate index: " + IntToString(more) + " more differences");
    return faults;
}

/*
 * Loads every stored record into memory, derives from those records what each index ought to
 * contain, reads back what the key file does contain, and walks the two side by side. Set-valued
 * indexes of every kind are first brought to one shape, a sorted map from key text to record ids,
 * so that a single comparison serves them; sort slots are compared as ordered lists of raw keys.
 * Differences pass through a short-lived reporter that appends text lines to the caller's result.
 * The filling routine shares the key-making and ordering steps of the slot check, but writes the
 * keys into the tree.
 */
#include "storage/db/index_check.h"

#include <algorithm>
#include <initializer_list>
#include <map>
#include <set>
#include <string_view>

#include "base/string_utils.h"
#include "platform/core/exceptions.h"
#include "storage/file/damage.h"
#include "storage/db/db_database.h"
#include "storage/db/db_indexes.h"
#include "storage/db/db_record.h"
#include "storage/db/sort_index_def.h"

namespace {

// Counts per Report object. The date index uses one Report for each of its two trees, so each tree
// gets its own allowance.
constexpr int kMaxLinesPerIndex = 20;

using Ids = std::vector<int>;
using KeySets = std::map<CString, Ids>;

// Passing -1 asks for the first id, and a negative answer ends the walk, so an empty set gives an
// empty vector. CompareKeySets needs the ids in ascending order for its set differences.
Ids SetIds(const DBRecordSet& set) {
    Ids ids;
    for (int id = set.GetNext(-1); id >= 0; id = set.GetNext(id)) ids.push_back(id);
    return ids;
}

// Joins the pieces (appending avoids the "literal + temporary" form, which
// GCC 12 misreads as an overlapping copy at -O3).
CString Join(std::initializer_list<std::string_view> pieces) {
    CString out;
    for (std::string_view p : pieces) out.append(p);
    return out;
}

CString Num(long n) { return IntToString(n); }

// Holds a reference to the caller's vector and writes its closing line on destruction. It must
// therefore go out of scope before that vector is returned, which is why each use sits in a block
// or loop body of its own.
class Report {
public:
    Report(std::vector<CString>& out, CString index) : m_out(out), m_index(std::move(index)) {}
    // With 23 differences, 20 lines have been written by Add and this appends "3 more
    // differences"; with exactly 20 it adds nothing.
    ~Report() {
        if (m_count > kMaxLinesPerIndex)
            m_out.push_back(Join({m_index, ": ", Num(m_count - kMaxLinesPerIndex), " more differences"}));
    }
    // The count goes up even when the line is dropped, since the destructor works out the
    // remainder from it.
    void Add(const CString& text) {
        if (++m_count <= kMaxLinesPerIndex)
            m_out.push_back(Join({m_index, ": ", text}));
    }

private:
    std::vector<CString>& m_out;
    CString m_index;
    int m_count = 0;
};

CString Quoted(const CString& key) { return Join({"key \"", key, "\""}); }

// Merges two maps in key order, moving on whichever side has the smaller key. With expected keys
// A, C and stored keys B, C, A is reported missing, B as not belonging, and only C has its ids
// compared. Both id lists must be ascending; an id listed twice on one side and once on the other
// counts as a difference.
void CompareKeySets(Report& report, const KeySets& expected, const KeySets& actual) {
    auto e = expected.begin();
    auto a = actual.begin();
    while (e != expected.end() || a != actual.end()) {
        if (a == actual.end() || (e != expected.end() && e->first < a->first)) {
            report.Add(Join({Quoted(e->first), " missing (", Num(static_cast<long>(e->second.size())), " records)"}));
            ++e;
        } else if (e == expected.end() || a->first < e->first) {
            report.Add(Join({Quoted(a->first), " should not be there (", Num(static_cast<long>(a->second.size())),
                             " records)"}));
            ++a;
        } else {
            Ids missing, extra;
            std::set_difference(e->second.begin(), e->second.end(), a->second.begin(), a->second.end(),
                                std::back_inserter(missing));
            std::set_difference(a->second.begin(), a->second.end(), e->second.begin(), e->second.end(),
                                std::back_inserter(extra));
            for (int id : missing) report.Add(Join({Quoted(e->first), ": record ", Num(id), " missing"}));
            for (int id : extra) report.Add(Join({Quoted(e->first), ": record ", Num(id), " should not be there"}));
            if (e->second.empty())
                report.Add(Join({Quoted(e->first), ": empty set stored"}));
            ++e;
            ++a;
        }
    }
}

using StoredSets = std::vector<std::pair<CString, DBRecordSet>>;

KeySets IdsByKey(const StoredSets& stored) {
    KeySets sets;
    for (const auto& [key, set] : stored) sets[key] = SetIds(set);
    return sets;
}

KeySets ReadTextStore(BTStringKeyStore& store) { return IdsByKey(term_store::ReadAll(store)); }

// Every display form each key is given by some record, field by field (the
// form a record names a set with is the first one of its fields gives; any
// field's form is accepted).
using KeyNames = std::map<CString, std::set<CString>>;

// A fresh term map is used for each field, so that the form one field gives for a key cannot stand
// in for the form of another; all of them end up in the key's set of accepted names.
KeyNames ExpectedNames(const DBTermIndex& index, const std::vector<DBRecord*>& records) {
    KeyNames names;
    for (const DBRecord* r : records)
        for (int field : index.GetFields()) {
            const CString& text = r->GetField(field).GetText();
            if (text.empty())
                continue;
            DBFieldIndex::TermMap terms;
            index.CutTerms(text, terms);
            for (const auto& [key, display] : terms) names[key].insert(display);
        }
    return names;
}

// A stored set's name must be the display form one of its members gives.
void CompareNames(Report& report, const KeyNames& expected, const StoredSets& stored) {
    for (const auto& [key, set] : stored) {
        auto e = expected.find(key);
        if (e == expected.end())
            continue;  // reported as a key that should not be there
        const CString& name = set.GetName().GetText();
        if (e->second.count(name) == 0)
            report.Add(Join({Quoted(key), ": named \"", name, "\", which no member gives (\"", *e->second.begin(),
                             "\")"}));
    }
}

// The tag and the hex text of the integer key must spell exactly what DBDateIndex::CollectTerms
// returns, because the two sides are matched as strings. A root of 0 means there is no tree to put
// a cursor on.
KeySets ReadIntStore(BTIntKeyStore& store, char tag) {
    KeySets sets;
    if (store.GetRoot() == 0)
        return sets;
    BTreeCursor cursor(&store);
    if (!cursor.First())
        return sets;
    do {
        DWORD key = BTIntKeyStore::GetIntKey(cursor);
        DBRecordSet set;
        store.ReadObject(set, key);
        sets[Join({std::string_view(&tag, 1), FormatHex8(key)})] = SetIds(set);
    } while (cursor.NextKey());
    return sets;
}

// Makes a binary sort key readable in a report line. The backslash is escaped too, so that an
// escape cannot be confused with key text: bytes 41 00 5C come out as A\x00\x5C.
CString HexKey(const std::vector<BYTE>& key) {
    static const char* hex = "0123456789ABCDEF";
    CString out;
    for (BYTE b : key) {
        if (b >= 0x20 && b < 0x7F && b != '\\') {
            out += static_cast<char>(b);
        } else {
            out += "\\x";
            out += hex[b >> 4];
            out += hex[b & 15];
        }
    }
    return out;
}

// Sorts with the slot's own CompareKeys, since the tree's order need not be plain byte order and
// the result is matched position by position against ReadSlot.
std::vector<std::vector<BYTE>> ExpectedSlotKeys(DBSortIndex& slot, const std::vector<DBRecord*>& records) {
    std::vector<std::vector<BYTE>> keys;
    keys.reserve(records.size());
    BYTE buf[kSortKeyMaxLength];
    for (const DBRecord* r : records) {
        int n = slot.MakeSortKey(*r, buf);
        keys.emplace_back(buf, buf + n);
    }
    std::sort(keys.begin(), keys.end(), [&](const std::vector<BYTE>& a, const std::vector<BYTE>& b) {
        return slot.CompareKeys(a.data(), static_cast<int>(a.size()), b.data(), static_cast<int>(b.size())) < 0;
    });
    return keys;
}

std::vector<std::vector<BYTE>> ReadSlot(DBSortIndex& slot) {
    std::vector<std::vector<BYTE>> keys;
    if (slot.GetRoot() == 0)
        return keys;
    BTreeCursor cursor(&slot);
    if (!cursor.First())
        return keys;
    do {
        keys.push_back(cursor.GetEntry());
    } while (slot.NextEntry(cursor));
    return keys;
}

}  // namespace

std::vector<CString> VerifyIndexes(DBDatabase& db) {
    std::vector<CString> out;
    std::vector<std::unique_ptr<DBRecord>> owned;
    std::vector<DBRecord*> records;
    const DBRecordSet& all = db.GetAllRecords();
    for (int id = all.GetNext(-1); id >= 0; id = all.GetNext(id)) {
        auto r = std::make_unique<DBRecord>();
        // The unique_ptr owns the record, so the record must not delete itself as well.
        r->m_bAutoDelete = false;
        r->SetDatabase(&db);
        try {
            db.LoadRecord(*r, id);
        } catch (const CUserException&) {
            // The record is left out of all expectations below, so any index that still lists its
            // id will also report that id as one that should not be there. Exceptions of other
            // types end the whole check.
            out.push_back(Join({"record store: record ", Num(id), " of the all-records set is missing"}));
            continue;
        }
        records.push_back(r.get());
        owned.push_back(std::move(r));
    }

    DBIndexes& indexes = db.GetIndexes();
    {
        KeySets expected;
        // Records were loaded in the order of the all-records set, so appending keeps each id list
        // in the order CompareKeySets needs.
        for (const DBRecord* r : records) expected[DBWorkformIndex::GetRecordKey(*r)].push_back(r->GetRecordID());
        Report report(out, "workform index");
        CompareKeySets(report, expected, ReadTextStore(indexes.GetWorkformIndex().GetStore()));
    }
    struct Named {
        const char* name;
        DBTermIndex* index;
    };
    const Named terms[] = {{"authors index", &indexes.GetAuthorsIndex()},
                           {"journal index", &indexes.GetJournalIndex()},
                           {"titles index", &indexes.GetTitlesIndex()},
                           {"keywords index", &indexes.GetKeywordsIndex()},
                           {"word index", &indexes.GetWordIndex()}};
    for (const Named& t : terms) {
        KeySets expected;
        for (const DBRecord* r : records)
            for (const auto& term : t.index->CollectTerms(*r)) expected[term.first].push_back(r->GetRecordID());
        Report report(out, t.name);
        // One read of the store serves both the id comparison and the name comparison.
        const StoredSets stored = term_store::ReadAll(t.index->GetStore());
        CompareKeySets(report, expected, IdsByKey(stored));
        CompareNames(report, ExpectedNames(*t.index, records), stored);
    }
    {
        DBDateIndex& dates = indexes.GetDateIndex();
        KeySets expectedStart, expectedEnd;
        // The first character of the term decides the tree: S goes to the start tree, anything
        // else to the end tree.
        for (const DBRecord* r : records)
            for (const auto& term : dates.CollectTerms(*r))
                (term.first[0] == 'S' ? expectedStart : expectedEnd)[term.first].push_back(r->GetRecordID());
        Report start(out, "date index (start)");
        CompareKeySets(start, expectedStart, ReadIntStore(dates.GetStartTree(), 'S'));
        // Both reports live until the block closes, so a closing count for the start tree follows
        // the lines of the end tree; the index name in each line tells them apart.
        Report end(out, "date index (end)");
        CompareKeySets(end, expectedEnd, ReadIntStore(dates.GetEndTree(), 'E'));
    }
    for (int s = 0; s < db.GetSortSlotCount(); ++s) {
        DBSortIndex& slot = db.GetSortIndex(s);
        // A slot that is not built makes no claim to match the records, so it is passed over.
        if (!slot.IsBuilt())
            continue;
        Report report(out, Join({"sort slot ", Num(s)}));
        std::vector<std::vector<BYTE>> expected = ExpectedSlotKeys(slot, records);
        std::vector<std::vector<BYTE>> actual = ReadSlot(slot);
        // Checks the slot's own entry counter against the number of entries the cursor actually
        // reached.
        if (slot.GetEntryCount() != static_cast<LONG>(actual.size()))
            report.Add(Join({"entry count ", Num(slot.GetEntryCount()), ", entries ", Num(static_cast<long>(actual.size()))}));
        std::size_t n = std::max(expected.size(), actual.size());
        // Comparison is by position, so one lost entry shifts all those after it. With expected A,
        // B, C and stored A, C, entry 1 shows C where B was expected and entry 2 shows none where
        // C was expected.
        for (std::size_t i = 0; i < n; ++i) {
            if (i < expected.size() && i < actual.size() && expected[i] == actual[i])
                continue;
            CString line = Join({"entry ", Num(static_cast<long>(i)), ": ",
                                 i < actual.size() ? Join({"\"", HexKey(actual[i]), "\""}) : CString("none"), ", expected ",
                                 i < expected.size() ? Join({"\"", HexKey(expected[i]), "\""}) : CString("none")});
            report.Add(line);
        }
    }
    return out;
}

void FillSortSlot(DBDatabase& db, int slotNumber) {
    DBSortIndex& slot = db.GetSortIndex(slotNumber);
    slot.RemoveAllKeys();
    // Cleared before any record is read, so that an exception from LoadRecord leaves the slot
    // empty and marked not built.
    slot.SetBuilt(FALSE);
    std::vector<std::vector<BYTE>> keys;
    const DBRecordSet& all = db.GetAllRecords();
    keys.reserve(static_cast<std::size_t>(all.GetCount()));
    BYTE buf[kSortKeyMaxLength];
    DBRecord record;
    record.m_bAutoDelete = false;
    record.SetDatabase(&db);
    for (int id = all.GetNext(-1); id >= 0; id = all.GetNext(id)) {
        // One record object is reused for the whole pass, so the previous record's contents are
        // cleared before each load.
        record.DeleteContents();
        db.LoadRecord(record, id);
        int n = slot.MakeSortKey(record, buf);
        keys.emplace_back(buf, buf + n);
    }
    std::sort(keys.begin(), keys.end(), [&](const std::vector<BYTE>& a, const std::vector<BYTE>& b) {
        return slot.CompareKeys(a.data(), static_cast<int>(a.size()), b.data(), static_cast<int>(b.size())) < 0;
    });
    try {
        for (const std::vector<BYTE>& key : keys)
            if (slot.Insert(key.data(), static_cast<int>(key.size())) != 0)
                BTDamageException::Throw(db.GetKeyPathName(), 0, "two records have the same sort key");
    } catch (...) {
        // Drops the keys inserted so far; the built flag is still FALSE here, so a partly filled
        // slot is never taken for a complete one.
        slot.RemoveAllKeys();
        throw;
    }
    slot.SetBuilt(TRUE);
}

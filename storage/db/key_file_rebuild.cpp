/*
 * Fills the key file's indexes from the records in two ways. DBRebuildOperation empties the key
 * file in Begin, collects the keys in memory in ProcessRecord and writes them in End, followed by
 * the duplicate results and the clearing of the rebuild marks. DBIndexBuildOperation adds the
 * records straight to the trees that its Begin flagged, so its Abort has to empty them again. In
 * both passes ProcessRecord works on what Begin set up, so Begin must have returned TRUE before
 * the first record comes.
 */
#include "storage/db/key_file_rebuild.h"

#include <algorithm>
#include <map>
#include <unordered_map>
#include <vector>

#include "base/string_utils.h"
#include "storage/db/term_index.h"

#include "platform/core/charset.h"
#include "platform/core/exceptions.h"
#include "platform/core/report.h"
#include "storage/db/db_database.h"
#include "storage/db/db_indexes.h"
#include "storage/file/damage.h"
#include "storage/db/db_record.h"
#include "storage/db/duplicate_index.h"

// ---- DBRebuildOperation ----------------------------------------------------------------

DBRebuildOperation::DBRebuildOperation(DBDatabase* database, UINT captionId)
    : DBDatabaseOperation(database, database->GetAllRecords(), captionId) {}


BOOL DBRebuildOperation::Begin() {
    m_duplicates.RemoveAll();
    try {
        m_pDatabase->ResetKeyFile();
    } catch (const CUserException&) {
        // This handler must stand before the one for CException, its base class, which would
        // report the error. By the framework's convention the user has already been told when a
        // CUserException arrives.
        return FALSE;
    } catch (const CException& e) {
        ReportSaveLoadException(m_pDatabase->GetKeyPathName(), &e, true, AFX_IDP_FAILED_TO_CREATE_DOC);
        return FALSE;
    }
    // Made after the reset, so that the builder starts from the emptied duplicate index.
    // ProcessRecord and End use it without a null check.
    m_pDupes = std::make_unique<DBDupeIndexBuilder>(GetDupeIndex(*m_pDatabase));
    return TRUE;
}

// Every index of the key file gathered in memory during the pass and
// written once at its end: adding records one by one would rewrite a term's
// whole record set for every record that has it, and a common word's set
// grows with the database.
struct DBRebuildOperation::Gathered {
    struct Term {
        std::vector<int> ids;
        CString name;  // the display form of the last record that gave one
    };
    std::map<CString, std::vector<int>> workforms;
    // Hashed while gathering; put in the trees' order (the collation) when
    // written, so that every key lands at the right edge of its tree.
    std::array<std::unordered_map<CString, Term>, DBDatabase::kFieldIndexCount> terms;
    // Ordered by the packed date as an unsigned number, so both date trees are filled in rising
    // order.
    std::map<DWORD, std::vector<int>> dateStarts;
    std::map<DWORD, std::vector<int>> dateEnds;
    // One list per slot of the bare key bytes; no record ID is kept beside them, as Insert takes
    // the key alone.
    std::array<std::vector<std::vector<BYTE>>, kSortSlotCount> sortKeys;
};

// Defined here because the unique_ptr members need the full types of Gathered and
// DBDupeIndexBuilder to delete them, and the header only declares both.
DBRebuildOperation::~DBRebuildOperation() = default;

BOOL DBRebuildOperation::ProcessRecord(DBRecord& record) {
    // Made with the first record, so a pass over no records leaves it null and WriteGathered
    // returns at once.
    if (!m_pGathered)
        m_pGathered = std::make_unique<Gathered>();
    Gathered& g = *m_pGathered;
    const int id = record.GetRecordID();
    g.workforms[DBWorkformIndex::GetRecordKey(record)].push_back(id);
    DBIndexes& indexes = m_pDatabase->GetIndexes();
    for (int which = DBDatabase::kIndexAuthors; which <= DBDatabase::kIndexWords; ++which) {
        DBFieldIndex* index = indexes.GetFieldIndex(which);
        if (index == nullptr)
            continue;
        DBFieldIndex::TermMap terms = index->CollectTerms(record);
        // The first letter of a date key picks the tree: 'S' goes to dateStarts, anything else to
        // dateEnds. The rest is parsed into the packed date, so a key of one letter has nothing to
        // parse and is skipped.
        if (which == DBDatabase::kIndexDates) {
            for (const auto& [key, display] : terms) {
                if (key.size() < 2)
                    continue;
                DWORD packed = ParseHex8(std::string_view(key).substr(1));
                (key[0] == 'S' ? g.dateStarts : g.dateEnds)[packed].push_back(id);
            }
            continue;
        }
        auto& map = g.terms[static_cast<std::size_t>(which)];
        for (const auto& [key, display] : terms) {
            if (key.empty())
                continue;
            Gathered::Term& term = map[key];
            term.ids.push_back(id);
            if (!display.empty())
                term.name = display;
        }
    }
    BYTE key[kSortKeyMaxLength];
    for (int s = 0; s < m_pDatabase->GetSortSlotCount() && s < kSortSlotCount; ++s) {
        DBSortIndex& slot = m_pDatabase->GetSortIndex(s);
        // Slots that are switched off or cannot make keys gather nothing, and WriteGathered then
        // passes over them.
        if (!slot.IsBuilt() || !slot.CanMakeSortKeys())
            continue;
        int n = slot.MakeSortKey(record, key);
        g.sortKeys[static_cast<std::size_t>(s)].emplace_back(key, key + n);
    }
    m_pDupes->Add(record);
    return TRUE;
}

namespace {

// The entries of a hashed term map, sorted as a text-keyed tree sorts its
// keys.
template <class Map>
std::vector<std::pair<const CString*, const typename Map::mapped_type*>> InCollationOrder(const Map& map) {
    // Holds pointers into the map instead of copies, so the map must stay unchanged while the
    // result is in use.
    std::vector<std::pair<const CString*, const typename Map::mapped_type*>> out;
    out.reserve(map.size());
    for (const auto& [key, value] : map) out.emplace_back(&key, &value);
    std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return charset::Collate(*a.first, *b.first) < 0; });
    return out;
}

DBRecordSet SetOf(const std::vector<int>& ids) {
    DBRecordSet set;
    for (int id : ids) set.Add(id);
    return set;
}

}  // namespace

// The gathered lists hold the IDs of the whole pass, not additions to stored sets, so each set is
// written whole. This relies on Begin having emptied the key file.
void DBRebuildOperation::WriteGathered() {
    if (!m_pGathered)
        return;
    Gathered& g = *m_pGathered;
    DBIndexes& indexes = m_pDatabase->GetIndexes();
    BTStringKeyStore& workforms = indexes.GetWorkformIndex().GetStore();
    for (const auto& [key, ids] : g.workforms) {
        DBRecordSet set = SetOf(ids);
        // A workform set is named by its own key; a term set further down gets a name only when
        // some record gave a display form.
        set.SetName(CStyledString(key));
        workforms.RewriteObject(set, key);
    }
    for (int which = DBDatabase::kIndexAuthors; which <= DBDatabase::kIndexWords; ++which) {
        // Date terms were split into dateStarts and dateEnds while gathering and are written after
        // this loop.
        if (which == DBDatabase::kIndexDates)
            continue;
        auto* index = dynamic_cast<DBTermIndex*>(indexes.GetFieldIndex(which));
        if (index == nullptr)
            continue;
        auto& terms = g.terms[static_cast<std::size_t>(which)];
        for (const auto& [key, term] : InCollationOrder(terms)) {
            DBRecordSet set = SetOf(term->ids);
            if (!term->name.empty())
                set.SetName(CStyledString(term->name));
            index->GetStore().RewriteObject(set, *key);
        }
        // Gives the memory back before the next index is written. It has to wait for the end of
        // the loop, which works through pointers into this map.
        terms.clear();
    }
    DBDateIndex& dates = indexes.GetDateIndex();
    for (const auto& [packed, ids] : g.dateStarts) {
        DBRecordSet set = SetOf(ids);
        dates.GetStartTree().RewriteObject(set, packed);
    }
    for (const auto& [packed, ids] : g.dateEnds) {
        DBRecordSet set = SetOf(ids);
        dates.GetEndTree().RewriteObject(set, packed);
    }
    for (int s = 0; s < kSortSlotCount && s < m_pDatabase->GetSortSlotCount(); ++s) {
        auto& keys = g.sortKeys[static_cast<std::size_t>(s)];
        if (keys.empty())
            continue;
        DBSortIndex& slot = m_pDatabase->GetSortIndex(s);
        // Sorted with the slot's own comparison, because the order of the raw bytes need not be
        // the order of the tree.
        std::sort(keys.begin(), keys.end(), [&](const std::vector<BYTE>& a, const std::vector<BYTE>& b) {
            return slot.CompareKeys(a.data(), static_cast<int>(a.size()), b.data(), static_cast<int>(b.size())) < 0;
        });
        // A result other than 0 is taken as a key that is already there. Sort keys must be unique
        // across records, so this stops the write as damage to the key file.
        for (const auto& k : keys)
            if (slot.Insert(k.data(), static_cast<int>(k.size())) != 0)
                BTDamageException::Throw(m_pDatabase->GetKeyPathName(), 0, "two records gave one sort key");
    }
    m_pGathered.reset();
}

// The rebuild marks are cleared only after all keys and duplicates are written: if a write throws,
// they stay set. The base class's End comes last because it closes the transaction.
void DBRebuildOperation::End() {
    WriteGathered();
    m_pDupes->Flush(m_duplicates);
    m_pDatabase->GetDuplicateRecords() = m_duplicates;
    m_pDatabase->GetIndexes().ClearNeedsRebuild();
    for (int s = 0; s < m_pDatabase->GetSortSlotCount(); ++s) m_pDatabase->GetSortIndex(s).ClearNeedsRebuild();
    DBDatabaseOperation::End();
}

bool RunKeyFileRebuild(DBDatabase& database, UINT captionId) {
    DBRebuildOperation op(&database, captionId);
    return op.Run() != FALSE;
}

// ---- DBIndexBuildOperation --------------------------------------------------------------

DBIndexBuildOperation::DBIndexBuildOperation(DBDatabase* database, UINT captionId)
    : DBDatabaseOperation(database, database->GetAllRecords(), captionId) {}

BOOL DBIndexBuildOperation::Begin() {
    const bool writable = m_pDatabase->IsWritable() != FALSE;
    for (int s = 0; s < kSortSlotCount && s < m_pDatabase->GetSortSlotCount(); ++s) {
        DBSortIndex& slot = m_pDatabase->GetSortIndex(s);
        // Root 0 means an empty tree. A slot that already holds keys is not flagged, so neither
        // ProcessRecord nor Abort touches it.
        BOOL flag = (slot.IsBuilt() && slot.GetRoot() == 0 && slot.CanMakeSortKeys()) ? TRUE : FALSE;
        m_build[static_cast<std::size_t>(s)] = flag;
        if (flag && (!writable || slot.GetFile() == nullptr || !slot.GetFile()->IsWritable()))
            slot.Attach(&m_pDatabase->GetScratchFile(), m_pDatabase);
    }
    DBDupeIndex& dupes = GetDupeIndex(*m_pDatabase);
    m_bDupes = (m_pDatabase->GetDupeCriteria().GetCount() > 0 && dupes.GetRoot() == 0) ? TRUE : FALSE;
    // The qualified call runs BTree's own Attach, even if the duplicate index has one of its own.
    if (m_bDupes && (!writable || dupes.GetFile() == nullptr || !dupes.GetFile()->IsWritable()))
        dupes.BTree::Attach(&m_pDatabase->GetScratchFile());
    return TRUE;
}

// Meaningful only after Begin; until then all flags are FALSE.
BOOL DBIndexBuildOperation::HasWork() const {
    for (BOOL b : m_build)
        if (b)
            return TRUE;
    return m_bDupes;
}

BOOL DBIndexBuildOperation::ProcessRecord(DBRecord& record) {
    // The loop may run past the database's own slot count, because Begin leaves the flags of those
    // slots FALSE.
    for (int s = 0; s < kSortSlotCount; ++s)
        if (m_build[static_cast<std::size_t>(s)])
            m_pDatabase->GetSortIndex(s).AddRecord(record);
    // Duplicates go directly into the database's set, which is why Abort must empty that set too.
    if (m_bDupes)
        GetDupeIndex(*m_pDatabase).AddRecord(record, m_pDatabase->GetDuplicateRecords());
    return TRUE;
}

void DBIndexBuildOperation::Abort() {
    // A half-filled slot or duplicate index is never left looking complete.
    try {
        for (int s = 0; s < kSortSlotCount; ++s) {
            if (!m_build[static_cast<std::size_t>(s)])
                continue;
            DBSortIndex& slot = m_pDatabase->GetSortIndex(s);
            slot.RemoveAllKeys();
            // With the built flag off, the next Begin does not flag this slot until something
            // switches it on again.
            slot.SetBuilt(FALSE);
        }
        if (m_bDupes)
            GetDupeIndex(*m_pDatabase).RemoveAll();
    } catch (const CException&) {
        // The rollback below takes the pages back in any case.
    }
    // Kept outside the try block, so the criteria and the set are emptied even when emptying a
    // tree threw. With no criteria left, the next Begin does not flag the duplicate index.
    if (m_bDupes) {
        m_pDatabase->GetDupeCriteria().RemoveAll();
        m_pDatabase->GetDuplicateRecords().RemoveAll();
    }
    DBDatabaseOperation::Abort();
}

BOOL BuildPendingIndexes(DBDatabase& database, UINT captionId) {
    DBIndexBuildOperation op(&database, captionId);
    return op.Run();
}

/*
 * Turns the chosen fields of a set of records into sorted terms on a scratch file. A pass over the
 * records calls ExtractTerms for each one; it walks a list of field codes, picks a way of making
 * keys for each field, and every way ends in AddTerm. AddTerm gathers ids in a map, which Flush
 * sorts and merges into the tree when the map is full, when the pass ends or when a reader asks
 * for the tree. The code list belongs to the collector and is lent to the index only while the
 * collector lives.
 */
#include "bibliography/subject_index.h"

#include <algorithm>
#include <exception>

#include "base/string_utils.h"
#include "platform/core/charset.h"
#include "platform/core/exceptions.h"
#include "platform/core/file.h"
#include "platform/core/report.h"
#include "platform/core/temp_file.h"
#include "storage/db/db_database.h"
#include "storage/db/db_header_format.h"
#include "storage/db/db_record.h"
#include "storage/db/record_operation.h"
#include "storage/db/sort_index_def.h"
#include "storage/db/term_key.h"
#include "storage/db/workform.h"
#include "storage/file/paged_file.h"
#include "storage/value/call_number.h"
#include "storage/value/date_value.h"
#include "storage/value/text_utils.h"

namespace {

constexpr std::size_t kCallNumberKeyMax = 79;
// Sets gathered in memory before they are written out during a build.
constexpr std::size_t kPendingLimit = 1000000;

bool IsAuthorField(int field) { return field == 1 || field == 7 || field == 16 || field == 30; }
bool IsDateField(int field) { return field == 12 || field == 20 || field == 21; }
constexpr int kCallNumberField = 44;
constexpr int kKeywordField = 45;

std::string_view Cut(std::string_view text, std::size_t limit) { return text.substr(0, std::min(text.size(), limit)); }

// Used while another exception is being handled and in a destructor, where a failed removal must
// not throw a CException of its own.
void RemoveQuietly(const CString& path) {
    try {
        CFile::Remove(path);
    } catch (const CException&) {
    }
}

}  // namespace

// Bits are one above field numbers: bit 46 gives code 45, and bit 2 gives code 1. Bit 1 would give
// 0, the end mark, so it is replaced by the workform code.
std::vector<BYTE> CSubjectFieldChoice::GetFieldCodes() const {
    std::vector<BYTE> codes;
    for (int bit = kWorkformBit; bit <= FieldBit(45); ++bit) {
        if (!fields.Contains(bit)) continue;
        codes.push_back(bit == kWorkformBit ? kSubjectWorkformCode : static_cast<BYTE>(bit - 1));
    }
    codes.push_back(0);
    return codes;
}

// ---- the index ---------------------------------------------------------------------

CSubjectTermIndex::CSubjectTermIndex(DBDatabase* database) : m_pDatabase(database) {
    m_path = NewTempFilePath("bx");
    try {
        m_pFile = std::make_unique<BTPagedFile>(dbformat::kKindScratch, dbformat::kVersionScratch);
        m_pFile->SetPathName(m_path);
        m_pFile->Create();
        CFileException error;
        if (!m_pFile->Open(CFile::modeReadWrite | CFile::shareExclusive, &error)) {
            error.m_strFileName = m_path;
            throw error;
        }
        m_tree.Attach(m_pFile.get());
    } catch (...) {
        // A constructor that throws gets no destructor call, so the file is closed and removed
        // here. It is closed first, as in the destructor.
        m_pFile.reset();
        RemoveQuietly(m_path);
        throw;
    }
}

CSubjectTermIndex::~CSubjectTermIndex() {
    // Nothing of a temporary index needs to reach the disk: the file is
    // closed without writing and removed.
    try {
        m_pFile->Abort();
    } catch (...) {
    }
    m_pFile.reset();
    RemoveQuietly(m_path);
}

void CSubjectTermIndex::AddTerm(LONG id, const CString& key, const CString& display) {
    if (key.empty()) return;
    auto it = m_pending.find(key);
    if (it == m_pending.end()) {
        // The limit counts distinct keys, not ids. Flush empties the map, so it must run before
        // the new entry is made; the iterator is then set by the insertion.
        if (m_pending.size() >= kPendingLimit) Flush();
        it = m_pending.emplace(key, Pending{display, {}}).first;
    }
    std::vector<int>& ids = it->second.ids;
    // Comparing with the last id is enough because a record's terms are added together: 7, 7, 9 is
    // kept as 7, 9.
    if (ids.empty() || ids.back() != id) ids.push_back(id);
}

void CSubjectTermIndex::AddItems(LONG id, std::string_view text,
                                 bool (*extractor)(DBDatabase*, std::string_view, std::size_t&, CString&, CString&)) {
    std::size_t pos = 0;
    CString key, display;
    while (pos < text.size()) {
        const std::size_t before = pos;
        if (!extractor(m_pDatabase, text, pos, key, display)) break;
        // An item that is only a stop word has no key: the items after it
        // still count.
        AddTerm(id, key, display);
        // An extractor that does not move forward would loop for ever. The test comes after
        // AddTerm, so the item it returned still counts.
        if (pos <= before) break;
    }
}

void CSubjectTermIndex::AddWholeText(LONG id, std::string_view text) { AddItems(id, text, ExtractWholeTextTerm); }

void CSubjectTermIndex::AddDateTerm(LONG id, std::string_view text) {
    const CDateValue date(text);
    if (date.Start().year == 0) {
        AddWholeText(id, text);
        return;
    }
    // Each packed date fills eight digits, so a single date makes a key of 8 characters and a
    // range one of 16. The fixed width keeps the start and end parts aligned when keys are
    // compared.
    CString key = FormatHex8(PackSortDate(date.Start(), true));
    if (date.IsRange()) key += FormatHex8(PackSortDate(date.End(), true));
    AddTerm(id, key, CString(Cut(text, kTermDisplayMax)));
}

void CSubjectTermIndex::AddCallNumberTerm(LONG id, std::string_view text) {
    CString key = MakeCallNumberSortKey(text);
    if (key.size() > kCallNumberKeyMax) key.resize(kCallNumberKeyMax);
    // Unlike a date without a year, a call number with no usable key does not fall back to a
    // whole-text term: the record simply gets no term from this field.
    if (key.empty() || key[0] == '0') return;
    AddTerm(id, key, CString(Cut(text, kTermDisplayMax)));
}

void CSubjectTermIndex::ExtractTerms(const DBRecord& record, BOOL listAuthorsSeparately, BOOL splitOtherFields) {
    if (m_pFieldCodes == nullptr) return;
    const LONG id = record.GetRecordID();
    for (const BYTE* code = m_pFieldCodes; *code != 0; ++code) {
        const int c = *code;
        // This code is not a field number, so it must be handled before GetField is called with
        // it.
        if (c == kSubjectWorkformCode) {
            AddWholeText(id, GetWorkformList().GetTitleByID(record.GetWorkformID()));
            continue;
        }
        const CString& text = record.GetField(c).GetText();
        if (text.empty()) continue;
        if (IsAuthorField(c)) {
            if (listAuthorsSeparately)
                AddItems(id, text, ExtractAuthorTerm);
            else
                AddWholeText(id, text);
        } else if (c == kKeywordField) {
            AddItems(id, text, ExtractKeywordTerm);
        } else if (IsDateField(c)) {
            AddDateTerm(id, text);
        } else if (c == kCallNumberField) {
            if (!splitOtherFields) {
                AddCallNumberTerm(id, text);
                continue;
            }
            // The whole-text extractor is given one item at a time, and the search resumes at the
            // end of the previous item.
            for (TextSpan item = FindNextSlashItem(text); !item.Empty(); item = FindNextSlashItem(text, item.end))
                AddWholeText(id, std::string_view(text).substr(item.start, item.Length()));
        } else if (splitOtherFields) {
            AddItems(id, text, ExtractKeywordTerm);
        } else {
            AddWholeText(id, text);
        }
    }
}

void CSubjectTermIndex::Flush() {
    if (m_pending.empty()) return;
    // In the tree's own order, so that new keys go in at its right edge.
    std::vector<std::pair<const CString*, Pending*>> order;
    // The list points into the map, so the map must stay unchanged until the loop below has
    // finished.
    order.reserve(m_pending.size());
    for (auto& [key, pending] : m_pending) order.emplace_back(&key, &pending);
    std::sort(order.begin(), order.end(),
              [](const auto& a, const auto& b) { return charset::Collate(*a.first, *b.first) < 0; });
    // Read once, before the first write gives the tree a root. A tree that starts empty has no
    // earlier sets to merge, so the lookup is skipped for the whole batch.
    const bool fresh = m_tree.GetRoot() == 0;
    for (const auto& [key, pending] : order) {
        DBRecordSet set(pending->display);
        for (int id : pending->ids) set.Add(id);
        DBRecordSet stored;
        if (!fresh && m_tree.ReadObject(stored, *key)) {
            // An earlier flush holds the key: its name (the first form met)
            // stays.
            stored |= set;
            // For example, stored ids 3 and 5 merged with new ids 5 and 9 are written back as 3, 5
            // and 9.
            m_tree.RewriteObject(stored, *key);
        } else {
            m_tree.WriteObject(set, *key);
        }
    }
    m_pending.clear();
    // The pages on the disk now, so that a full disk shows in the build
    // rather than in a later read.
    m_pFile->Commit();
}

// Because of the flush, even a plain read can write to the file and throw. Terms added after this
// call are missing from the returned tree until the next flush.
BTStringKeyStore& CSubjectTermIndex::GetTree() {
    Flush();
    return m_tree;
}

LONG CSubjectTermIndex::GetTermCount() { return GetTree().GetObjectCount(); }

BOOL CSubjectTermIndex::GetTerm(LONG ordinal, DBRecordSet& term) {
    BTStringKeyStore& tree = GetTree();
    // An empty tree has no root to place a cursor on. An ordinal past the last term is caught by
    // SeekOrdinal instead.
    if (ordinal < 0 || tree.GetRoot() == 0) return FALSE;
    BTreeCursor cursor(&tree);
    if (!cursor.SeekOrdinal(ordinal)) return FALSE;
    return tree.ReadObject(term, cursor);
}

// ---- the build -----------------------------------------------------------------------

namespace {

// The pass over the records: each record's terms into the index. An error of
// the index itself (its file cannot be written) ends the pass and is kept
// for the caller; an error loading a record is the pass's own business.
class CSubjectTermCollector : public DBDatabaseOperation {
public:
    CSubjectTermCollector(DBDatabase& database, const DBRecordSet& records, CSubjectTermIndex& index,
                          const CSubjectFieldChoice& choice)
        : DBDatabaseOperation(&database, records, kCaptionBuildingSubjectTerms),
          m_index(index),
          m_choice(choice),
          m_codes(choice.GetFieldCodes()) {
        // The index keeps a bare pointer into this object's code vector. The destructor takes it
        // back, and copying is disabled so that no second collector can clear it early.
        m_index.SetFieldCodes(m_codes.data());
    }
    ~CSubjectTermCollector() override { m_index.SetFieldCodes(nullptr); }
    CSubjectTermCollector(const CSubjectTermCollector&) = delete;
    CSubjectTermCollector& operator=(const CSubjectTermCollector&) = delete;

    BOOL ProcessRecord(DBRecord& record) override {
        try {
            m_index.ExtractTerms(record, m_choice.listAuthorsSeparately, m_choice.splitOtherFields);
            return TRUE;
        } catch (const CException&) {
            // Kept rather than shown at once, so that the caller can report it after the pass has
            // stopped.
            m_error = std::current_exception();
            return FALSE;
        }
    }
    // The database is only read: nothing to commit or roll back.
    void End() override { m_index.Flush(); }
    void Abort() override {}

    // Reports the error that ended the pass; FALSE when there was none.
    BOOL ReportError() const {
        if (!m_error) return FALSE;
        try {
            // Rethrowing is how the stored pointer becomes a typed exception again for
            // ReportException.
            std::rethrow_exception(m_error);
        } catch (const CException& e) {
            ReportException(e);
        }
        return TRUE;
    }

private:
    CSubjectTermIndex& m_index;
    const CSubjectFieldChoice& m_choice;
    std::vector<BYTE> m_codes;
    std::exception_ptr m_error;
};

}  // namespace

std::unique_ptr<CSubjectTermIndex> BuildSubjectTermIndex(DBDatabase& database, const DBRecordSet& records,
                                                         const CSubjectFieldChoice& choice) {
    std::unique_ptr<CSubjectTermIndex> index;
    try {
        index = std::make_unique<CSubjectTermIndex>(&database);
    } catch (const CException& e) {
        ReportException(e);
        return nullptr;
    }
    // Declared after the index so that it is destroyed first: its destructor still calls into the
    // index.
    CSubjectTermCollector collector(database, records, *index, choice);
    const BOOL complete = collector.Run();
    // ReportError must stand first. A failed write also leaves the run incomplete, and testing
    // that first would skip the report. A cancelled run has no stored error and returns null
    // without a message from here.
    if (collector.ReportError() || !complete) return nullptr;
    return index;
}

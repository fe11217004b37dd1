// Test and Evaluate of every query node (query_node.h), and the rules they
// share (query_eval.h).
//
// Field tests look at the fields 1..45 of the node's set in ascending order
// and stop at the first that matches. A field's text is folded into one
// scratch buffer before it is compared; the program is single-threaded, and
// no test folds a second field while it still looks at the first.
//
// Trees can be a few thousand levels deep (long term lists and and/or chains
// lean to one side), so the recursive Test and Evaluate keep their frames
// small: a pointer or two, and for Evaluate the two sets being combined.

#include "storage/search/query_eval.h"

#include <array>
#include <charconv>

#include "platform/core/charset.h"
#include "storage/tree/btree.h"
#include "storage/value/call_number.h"
#include "storage/db/db_database.h"
#include "storage/db/db_indexes.h"
#include "storage/db/db_record.h"
#include "storage/tree/object_store.h"
#include "storage/search/query_node.h"
#include "storage/db/sort_cursor.h"
#include "storage/db/term_index.h"
#include "storage/value/text_utils.h"
#include "storage/db/workform.h"

namespace {

constexpr CFieldSet kAuthorTitleKeywordFields = AuthorFieldSet | TitleFieldSet | KeywordFieldSet;
constexpr CFieldSet kWordLookupFields = kAuthorTitleKeywordFields | DateFieldSet;

bool IsAlnum(char c) { return charset::IsAlnum(static_cast<unsigned char>(c)); }

// Folds text into the scratch buffer and returns it (valid until the next
// call).
std::string_view FoldIntoScratch(std::string_view text) {
    static CString s_scratch;
    s_scratch.resize(text.size());
    for (std::size_t i = 0; i < text.size(); ++i)
        s_scratch[i] = static_cast<char>(SortFoldTable[static_cast<unsigned char>(text[i])]);
    return s_scratch;
}

std::string_view FieldText(const DBRecordView& record, int n) { return record.FieldText(n); }

// Does a set hold any field outside allowed?
bool HasFieldOutside(const CFieldSet& fields, const CFieldSet& allowed) {
    return !(fields ^ (fields & allowed)).IsEmpty();
}

bool Meets(const CFieldSet& a, const CFieldSet& b) { return !(a & b).IsEmpty(); }

template <class Compare>
bool ApplyCompare(Compare op, int c) {
    switch (op) {
    case Compare::kLess: return c < 0;
    case Compare::kLessEqual: return c <= 0;
    case Compare::kGreater: return c > 0;
    default: return c >= 0;
    }
}

int CompareBytes(std::string_view a, std::string_view b) {
    const int c = a.compare(b);  // char_traits<char> compares as unsigned char
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

DBRecordSet ExactSet(DBRecordSet set) {
    set.SetFlags(0);
    return set;
}

DBRecordSet MarkedSet(DBRecordSet set, int& verify) {
    set.SetFlags(1);
    verify = 1;
    return set;
}

// ---- begins with, ends with, exactly -------------------------------------------------

enum class ItemMatch { kBegins, kEnds, kExact };

// The text against the span [start, end) of the folded field.
bool MatchesSpan(std::string_view field, std::size_t start, std::size_t end, std::string_view text, ItemMatch how) {
    const std::size_t n = text.size();
    switch (how) {
    case ItemMatch::kBegins:
        return field.size() - start >= n && field.compare(start, n, text) == 0;
    case ItemMatch::kEnds:
        return end - start >= n && field.compare(end - n, n, text) == 0;
    default:
        return end - start == n && field.compare(start, n, text) == 0;
    }
}

template <class FindItem>
bool MatchesSomeItem(std::string_view field, std::string_view text, ItemMatch how, FindItem find) {
    std::size_t pos = 0;
    for (;;) {
        const TextSpan item = find(field, pos);
        if (item.Empty()) return false;
        if (MatchesSpan(field, item.start, item.end, text, how)) return true;
        pos = item.end;
    }
}

// Author fields: each author item, then each '/' item, then the whole field;
// field 45: each '/' item, then the whole field; others: the whole field.
bool MatchesItems(int n, std::string_view field, std::string_view text, ItemMatch how) {
    const bool author = AuthorFieldSet.Contains(n);
    if (author && MatchesSomeItem(field, text, how, [](std::string_view f, std::size_t p) {
            return FindNextAuthorItem(f, p);
        }))
        return true;
    if ((author || n == 45) && MatchesSomeItem(field, text, how, [](std::string_view f, std::size_t p) {
            return FindNextSlashItem(f, p);
        }))
        return true;
    return MatchesSpan(field, 0, field.size(), text, how);
}

bool TestItems(const DBRecordView& record, const CFieldSet& fields, std::string_view text, ItemMatch how) {
    for (int n = 1; n <= kRecordFieldCount; ++n) {
        if (!fields.Contains(n)) continue;
        if (MatchesItems(n, FoldIntoScratch(FieldText(record, n)), text, how)) return true;
    }
    return false;
}

// ---- dates -----------------------------------------------------------------------------

// Records whose date range may overlap the searched value: a start year not
// after the searched end's year and an end year not before the searched
// start's. Test's date match (CDateValue::Matches) accepts a subset of them.
DBRecordSet DateOverlapCandidates(DBDateIndex& index, const CDateValue& date) {
    DBRecordSet starts = UniteDateKeyYears(index.GetStartTree(), 0, DateKeyYear(date.Last().year));
    if (starts.GetCount() == 0) return starts;
    starts &= UniteDateKeyYears(index.GetEndTree(), DateKeyYear(date.Start().year), kDateKeyMaxYear);
    return starts;
}

// Records with a start year on the operator's side of the searched start
// (the year itself included).
DBRecordSet DateStartCandidates(DBDateIndex& index, const CDateValue& date, CQueryCompare op) {
    const unsigned year = DateKeyYear(date.Start().year);
    if (op == CQueryCompare::kLess || op == CQueryCompare::kLessEqual)
        return UniteDateKeyYears(index.GetStartTree(), 0, year);
    return UniteDateKeyYears(index.GetStartTree(), year, kDateKeyMaxYear);
}

// ---- workform titles -----------------------------------------------------------------

CString WorkformTitle(const DBRecordView& record) { return GetWorkformList().GetTitleByID(record.GetWorkformID()); }

// ---- groups -----------------------------------------------------------------------------

// The group whose name is the same as name by the rule the parser checked
// names with (DBDatabase::IsGroupNameUsed); nullptr when there is none.
DBRecordSet* FindGroupByName(DBDatabase& database, const CString& name) {
    const CString key = database.NormalizeGroupName(name);
    for (int i = 0; i < database.GetGroupCount(); ++i) {
        DBRecordSet* group = database.GetGroup(i);
        if (database.NormalizeGroupName(group->GetName().GetText()) == key) return group;
    }
    return nullptr;
}

}  // namespace

// ---- shared rules -----------------------------------------------------------------------

bool MatchesSearchWord(std::string_view field, std::string_view text, bool leading, bool trailing) {
    if (text.empty()) return leading && trailing;
    for (std::size_t pos = field.find(text); pos != std::string_view::npos; pos = field.find(text, pos + 1)) {
        const std::size_t end = pos + text.size();
        const bool startsWord = pos == 0 || !(IsAlnum(field[pos - 1]) && IsAlnum(field[pos]));
        const bool endsWord = end == field.size() || !(IsAlnum(field[end - 1]) && IsAlnum(field[end]));
        if ((leading || startsWord) && (trailing || endsWord)) return true;
    }
    return false;
}

DBRecordSet AllRecordsMarked(DBDatabase& database, int& verify) { return MarkedSet(database.GetAllRecords(), verify); }

unsigned DateKeyYear(std::int16_t year) { return static_cast<unsigned>(static_cast<std::uint16_t>(year)) & 0x7FFFu; }

DBRecordSet UniteDateKeyYears(BTIntKeyStore& tree, unsigned lowYear, unsigned highYear) {
    DBRecordSet result;
    if (tree.GetRoot() == 0 || lowYear > highYear) return result;
    // The keys run B.C. first (bit 31 clear), then A.D.; within each half by
    // year. One seek and one forward walk in each half.
    for (const DWORD era : {DWORD{0}, DWORD{0x80000000u}}) {
        const DWORD first = era | (static_cast<DWORD>(lowYear) << 16);
        const std::array<BYTE, 6> key = {static_cast<BYTE>(first), static_cast<BYTE>(first >> 8),
                                         static_cast<BYTE>(first >> 16), static_cast<BYTE>(first >> 24), 0, 0};
        BTreeCursor cursor(&tree);
        tree.Seek(cursor, key.data(), static_cast<int>(key.size()));
        for (BOOL on = cursor.IsOnEntry(); on; on = cursor.NextKey()) {
            const DWORD k = BTIntKeyStore::GetIntKey(cursor);
            if ((k & 0x80000000u) != era || ((k >> 16) & 0x7FFFu) > highYear) break;
            term_store::UniteAt(tree, cursor, result);
        }
    }
    result.SetFlags(0);
    return result;
}

// ---- boolean nodes --------------------------------------------------------------------

BOOL CQueryAndNode::Test(const DBRecordView& record) const {
    return m_pFirst->Test(record) && m_pSecond->Test(record) ? TRUE : FALSE;
}

DBRecordSet CQueryAndNode::Evaluate(DBDatabase& database, int& verify) const {
    const DBRecordSet second = m_pSecond->Evaluate(database, verify);
    DBRecordSet result = m_pFirst->Evaluate(database, verify);
    // A superset on either side leaves a superset: the intersection may hold
    // records that the exact side admits and the other side does not.
    const std::int32_t flags = (result.GetFlags() | second.GetFlags()) != 0 ? 1 : 0;
    result &= second;
    result.SetFlags(flags);
    return result;
}

BOOL CQueryOrNode::Test(const DBRecordView& record) const {
    return m_pFirst->Test(record) || m_pSecond->Test(record) ? TRUE : FALSE;
}

DBRecordSet CQueryOrNode::Evaluate(DBDatabase& database, int& verify) const {
    const DBRecordSet second = m_pSecond->Evaluate(database, verify);
    DBRecordSet result = m_pFirst->Evaluate(database, verify);
    result |= second;
    return result;
}

BOOL CQueryNotNode::Test(const DBRecordView& record) const { return m_pChild->Test(record) ? FALSE : TRUE; }

DBRecordSet CQueryNotNode::Evaluate(DBDatabase& database, int& verify) const {
    const DBRecordSet child = m_pChild->Evaluate(database, verify);
    // Every record but the child's; with a superset child the members stay
    // (every record) and the result is marked (DBRecordSet::operator^=).
    DBRecordSet result = ExactSet(database.GetAllRecords());
    result ^= child;
    return result;
}

// ---- field nodes -------------------------------------------------------------------------

BOOL CQueryFieldWordNode::Test(const DBRecordView& record) const {
    const bool useDate = m_date.HasYear();
    for (int n = 1; n <= kRecordFieldCount; ++n) {
        if (!m_fields.Contains(n)) continue;
        const std::string_view text = FieldText(record, n);
        if (useDate && DateFieldSet.Contains(n)) {
            const CDateValue value(text);
            if (value.HasYear() && m_date.Matches(value)) return TRUE;
            continue;
        }
        if (MatchesSearchWord(FoldIntoScratch(text), m_text, m_bLeadingStar, m_bTrailingStar)) return TRUE;
    }
    return FALSE;
}

DBRecordSet CQueryFieldWordNode::Evaluate(DBDatabase& database, int& verify) const {
    if (m_bLeadingStar || HasFieldOutside(m_fields, kWordLookupFields)) return AllRecordsMarked(database, verify);
    DBIndexes& indexes = database.GetIndexes();
    DBRecordSet result;
    if (Meets(m_fields, DateFieldSet)) {
        // A term that is no date is sought as a word in the date fields,
        // which the word index does not cover.
        if (!m_date.HasYear()) return AllRecordsMarked(database, verify);
        result |= DateOverlapCandidates(indexes.GetDateIndex(), m_date);
    }
    if (Meets(m_fields, kAuthorTitleKeywordFields)) {
        DBRecordSet words;
        if (m_bTrailingStar)
            indexes.GetWordIndex().FindTermsPrefix(m_text, words);
        else
            indexes.GetWordIndex().FindTerms(m_text, words);
        result |= words;
    }
    return MarkedSet(std::move(result), verify);
}

BOOL CQueryFieldCompareNode::Test(const DBRecordView& record) const {
    const bool useDate = m_date.HasYear();
    for (int n = 1; n <= kRecordFieldCount; ++n) {
        if (!m_fields.Contains(n)) continue;
        const std::string_view text = FieldText(record, n);
        if (useDate && DateFieldSet.Contains(n)) {
            const CDateValue value(text);
            if (value.HasYear() && ApplyCompare(m_op, CompareDateToSearched(value.Start(), m_date.Start())))
                return TRUE;
            continue;
        }
        if (n == 44 && !m_callNumberKey.empty()) {
            CString key = MakeCallNumberSortKey(text);
            if (key.size() > kMaxCallNumberKey) key.resize(kMaxCallNumberKey);
            if (!key.empty() && ApplyCompare(m_op, CompareBytes(key, m_callNumberKey))) return TRUE;
            continue;
        }
        if (ApplyCompare(m_op, CompareBytes(FoldIntoScratch(text), m_text))) return TRUE;
    }
    return FALSE;
}

DBRecordSet CQueryFieldCompareNode::Evaluate(DBDatabase& database, int& verify) const {
    // The date index answers only for a set of date fields and a term that is
    // a date; a set that also holds other fields compares those as text.
    if (!Meets(m_fields, DateFieldSet) || HasFieldOutside(m_fields, DateFieldSet) || !m_date.HasYear())
        return AllRecordsMarked(database, verify);
    return MarkedSet(DateStartCandidates(database.GetIndexes().GetDateIndex(), m_date, m_op), verify);
}

BOOL CQueryFieldBeginsNode::Test(const DBRecordView& record) const {
    return TestItems(record, m_fields, m_text, ItemMatch::kBegins) ? TRUE : FALSE;
}

DBRecordSet CQueryFieldBeginsNode::Evaluate(DBDatabase& database, int& verify) const {
    return AllRecordsMarked(database, verify);
}

BOOL CQueryFieldEndsNode::Test(const DBRecordView& record) const {
    return TestItems(record, m_fields, m_text, ItemMatch::kEnds) ? TRUE : FALSE;
}

DBRecordSet CQueryFieldEndsNode::Evaluate(DBDatabase& database, int& verify) const {
    return AllRecordsMarked(database, verify);
}

BOOL CQueryFieldExactNode::Test(const DBRecordView& record) const {
    return TestItems(record, m_fields, m_text, ItemMatch::kExact) ? TRUE : FALSE;
}

DBRecordSet CQueryFieldExactNode::Evaluate(DBDatabase& database, int& verify) const {
    if (HasFieldOutside(m_fields, kAuthorTitleKeywordFields)) return AllRecordsMarked(database, verify);
    DBRecordSet words;
    database.GetIndexes().GetWordIndex().FindTerms(m_text, words);
    return MarkedSet(std::move(words), verify);
}

BOOL CQueryFieldContainsNode::Test(const DBRecordView& record) const {
    for (int n = 1; n <= kRecordFieldCount; ++n) {
        if (!m_fields.Contains(n)) continue;
        if (m_text.empty() || FoldIntoScratch(FieldText(record, n)).find(m_text) != std::string_view::npos)
            return TRUE;
    }
    return FALSE;
}

DBRecordSet CQueryFieldContainsNode::Evaluate(DBDatabase& database, int& verify) const {
    return AllRecordsMarked(database, verify);
}

BOOL CQueryFieldEmptyNode::Test(const DBRecordView& record) const {
    const CWorkform& workform = GetWorkformList().FindByID(record.GetWorkformID());
    for (int n = 1; n <= kRecordFieldCount; ++n) {
        if (!m_fields.Contains(n)) continue;
        if (workform.HasField(n) && record.IsFieldEmpty(n)) return TRUE;
    }
    return FALSE;
}

DBRecordSet CQueryFieldEmptyNode::Evaluate(DBDatabase& database, int& verify) const {
    return AllRecordsMarked(database, verify);
}

BOOL CQueryFieldNotEmptyNode::Test(const DBRecordView& record) const {
    for (int n = 1; n <= kRecordFieldCount; ++n) {
        if (m_fields.Contains(n) && !record.IsFieldEmpty(n)) return TRUE;
    }
    return FALSE;
}

DBRecordSet CQueryFieldNotEmptyNode::Evaluate(DBDatabase& database, int& verify) const {
    return AllRecordsMarked(database, verify);
}

// ---- workform nodes ----------------------------------------------------------------------

bool CQueryWorkformTextNode::MatchesTitle(std::string_view title) const {
    switch (m_match) {
    case CQueryTextMatch::kLess: return CompareBytes(title, m_text) < 0;
    case CQueryTextMatch::kLessEqual: return CompareBytes(title, m_text) <= 0;
    case CQueryTextMatch::kGreater: return CompareBytes(title, m_text) > 0;
    case CQueryTextMatch::kGreaterEqual: return CompareBytes(title, m_text) >= 0;
    case CQueryTextMatch::kBegins: return title.substr(0, m_text.size()) == m_text;
    case CQueryTextMatch::kEnds:
        return title.size() >= m_text.size() && title.substr(title.size() - m_text.size()) == m_text;
    case CQueryTextMatch::kExact: return title == m_text;
    case CQueryTextMatch::kContains: return title.find(m_text) != std::string_view::npos;
    default: return false;
    }
}

bool CQueryWorkformNode::MatchesTitle(std::string_view title) const {
    return MatchesSearchWord(title, m_text, m_bLeadingStar, m_bTrailingStar);
}

BOOL CQueryWorkformTextNode::Test(const DBRecordView& record) const {
    return MatchesTitle(FoldIntoScratch(WorkformTitle(record))) ? TRUE : FALSE;
}

DBRecordSet CQueryWorkformTextNode::Evaluate(DBDatabase& database, int& verify) const {
    switch (m_match) {
    case CQueryTextMatch::kBegins:
    case CQueryTextMatch::kEnds:
    case CQueryTextMatch::kExact:
    case CQueryTextMatch::kContains:
        return AllRecordsMarked(database, verify);
    default:
        break;
    }
    // The word rule and the comparisons: every key of the workform index (a
    // title as stored) folded and matched as Test matches a record's title,
    // so that both agree whatever order the index keeps its keys in.
    DBRecordSet result;
    for (const auto& [title, set] : term_store::ReadAll(database.GetIndexes().GetWorkformIndex().GetStore())) {
        if (MatchesTitle(FoldIntoScratch(title))) result |= set;
    }
    return ExactSet(std::move(result));
}

// ---- record-number and group nodes ------------------------------------------------------

BOOL CQueryRecordNumberBase::Test(const DBRecordView& record) const {
    const LONG number = record.GetRecordNumber();
    const int c = number < m_number ? -1 : (number > m_number ? 1 : 0);
    switch (m_op) {
    case CQueryNumberCompare::kEqual: return c == 0 ? TRUE : FALSE;
    case CQueryNumberCompare::kLess: return c < 0 ? TRUE : FALSE;
    case CQueryNumberCompare::kLessEqual: return c <= 0 ? TRUE : FALSE;
    case CQueryNumberCompare::kGreater: return c > 0 ? TRUE : FALSE;
    default: return c >= 0 ? TRUE : FALSE;
    }
}

DBRecordSet CQueryRecordNumberBase::Evaluate(DBDatabase& database, int& verify) const {
    // Slot 0 is the record-number sort; should it not be built, the records
    // are tested instead.
    if (database.GetSortSlotCount() == 0 || !database.GetSortIndex(0).IsBuilt())
        return AllRecordsMarked(database, verify);
    std::array<char, 16> digits{};
    const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), m_number).ptr;
    const std::string_view text(digits.data(), static_cast<std::size_t>(end - digits.data()));
    DBSortCursor cursor(&database.GetSortIndex(0));
    DBRecordSet result;
    switch (m_op) {
    case CQueryNumberCompare::kEqual: cursor.CollectEqual(text, result); break;
    case CQueryNumberCompare::kLess: cursor.CollectLess(text, result); break;
    case CQueryNumberCompare::kLessEqual: cursor.CollectLessOrEqual(text, result); break;
    case CQueryNumberCompare::kGreater: cursor.CollectGreater(text, result); break;
    default: cursor.CollectGreaterOrEqual(text, result); break;
    }
    return ExactSet(std::move(result));
}

BOOL CQueryGroupNode::Test(const DBRecordView& record) const {
    DBDatabase* database = record.GetDatabase();
    if (database == nullptr) return FALSE;
    const DBRecordSet* group = FindGroupByName(*database, m_groupName);
    return group != nullptr && group->Contains(record.GetRecordID()) ? TRUE : FALSE;
}

DBRecordSet CQueryGroupNode::Evaluate(DBDatabase& database, int&) const {
    const DBRecordSet* group = FindGroupByName(database, m_groupName);
    if (group == nullptr) return DBRecordSet();
    // Only records that still exist: a group may name ids deleted since.
    DBRecordSet result = *group;
    result &= database.GetAllRecords();
    return ExactSet(std::move(result));
}

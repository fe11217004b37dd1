/*
 * Prepares search terms as their query nodes are built, and renders a finished tree as compact
 * text. A base constructor folds the term and reads any date from it; derived constructors then
 * refine the stored text, so they depend on the base having run first. Rendering starts at
 * DescribeQueryTree and recurses through the virtual Describe, with every node appending to the
 * same string and the shared helpers writing numbers, quoted text and field lists. Group names and
 * record numbers are checked during construction, and a bad one leaves through an exception, so no
 * node is made for it.
 */
#include "storage/search/query_node.h"

#include <array>
#include <charconv>
#include <limits>

#include "platform/core/report.h"
#include "storage/value/call_number.h"
#include "storage/db/db_database.h"
#include "storage/value/text_utils.h"

namespace {

// The 24-byte buffer holds any 64-bit value, which needs at most 20 characters with its sign, so
// the conversion cannot run out of room. to_chars writes no terminator, hence the explicit end
// pointer.
void AppendNumber(CString& out, long long value) {
    std::array<char, 24> buf{};
    auto r = std::to_chars(buf.data(), buf.data() + buf.size(), value);
    out.append(buf.data(), r.ptr);
}

// Escapes the quote and the backslash as well as bytes outside printable ASCII, so a quote inside
// a text cannot be taken for its end. For example, the text a"b is written as "a\x22b".
void AppendQuoted(CString& out, const CString& text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    out += '"';
    for (char ch : text) {
        // Without the unsigned cast, a byte such as 0xE9 could be negative where char is signed,
        // and c >> 4 would then index before the start of kHex.
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x20 || c > 0x7E || c == '"' || c == '\\') {
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 15];
        } else {
            out += ch;
        }
    }
    out += '"';
}

void AppendFields(CString& out, const CFieldSet& fields) {
    if (fields == CFieldSet(CFieldSet::kAllFields)) {
        out += "all";
        return;
    }
    bool first = true;
    for (int code = 0; code < CFieldSet::kCodes; ++code) {
        if (!fields.Contains(code)) continue;
        if (!first) out += ',';
        first = false;
        AppendNumber(out, code);
    }
    // The flag is still set only when the loop found no code, so an empty set gets a word of its
    // own instead of leaving a gap in the text.
    if (first) out += "none";
}

void AppendDatePart(CString& out, const CDatePart& part) {
    AppendNumber(out, part.year);
    out += '.';
    AppendNumber(out, part.month);
    out += '.';
    AppendNumber(out, part.day);
}

// Splits the stars off a folded term: a leading '*' and a trailing '*' set
// their flags and are removed (a text of one or two stars becomes empty).
void TakeStars(CString& text, bool& leading, bool& trailing) {
    // Both flags are read before anything is removed, so a lone "*" counts as leading and trailing
    // at once.
    leading = !text.empty() && text.front() == '*';
    trailing = !text.empty() && text.back() == '*';
    // Handled together so that the one star of "*" is not removed twice: sizes 1 and 2 give an
    // empty text, while "*ab*" has size 4 and keeps the 2 characters from position 1, "ab".
    if (leading && trailing)
        text = text.size() < 3 ? CString() : text.substr(1, text.size() - 2);
    else if (leading)
        text.erase(0, 1);
    else if (trailing)
        text.pop_back();
}

void AppendStars(CString& out, bool leading, bool trailing) {
    if (leading) out += " lead";
    if (trailing) out += " trail";
}

// False for an empty text, and for signs and spaces too, so callers get at least one digit and
// nothing else.
bool AllDigits(const CString& text) {
    if (text.empty()) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

}  // namespace

// Shows the box first and then throws, so a handler that stays silent still leaves the user
// informed. Control never returns to the caller, which is why callers need no fallback result
// after it.
void ShowSearchMessageAndAbort(UINT id, const CString& insert1, const CString& insert2) {
    AfxMessageBox(FormatMessageId(id, insert1, insert2), MB_OK, 0);
    throw CSearchMessageException(id, insert1, insert2);
}

CString DescribeQueryTree(const CQueryNode& node) {
    CString out;
    node.Describe(out);
    return out;
}

// ---- boolean nodes --------------------------------------------------------------

CQueryBinaryNode::CQueryBinaryNode(std::unique_ptr<CQueryNode> first, std::unique_ptr<CQueryNode> second)
    : m_pFirst(std::move(first)), m_pSecond(std::move(second)) {}

// Both children are dereferenced without a check, so a binary node must be built with two non-null
// children. They are written in stored order, first then second.
void CQueryBinaryNode::DescribeAs(const char* name, CString& out) const {
    out += '(';
    out += name;
    out += ' ';
    m_pFirst->Describe(out);
    out += ' ';
    m_pSecond->Describe(out);
    out += ')';
}

CQueryNotNode::CQueryNotNode(std::unique_ptr<CQueryNode> child) : m_pChild(std::move(child)) {}

void CQueryNotNode::Describe(CString& out) const {
    out += "(not ";
    m_pChild->Describe(out);
    out += ')';
}

// ---- field nodes ----------------------------------------------------------------

CQueryFieldTermNode::CQueryFieldTermNode(const CFieldSet& fields, const CString& term)
    : m_fields(fields), m_text(SortFolded(term)) {
    // Parses the original term, not the folded m_text. For a word node this runs before the stars
    // are taken off, so the date parser sees them.
    if (!(fields & DateFieldSet).IsEmpty()) m_date.Parse(term);
}

// Leaves the parenthesis open so that derived nodes can add stars or a call-number key before
// closing it.
void CQueryFieldTermNode::DescribeStart(const char* name, CString& out) const {
    out += '(';
    out += name;
    out += ' ';
    AppendFields(out, m_fields);
    out += ' ';
    AppendQuoted(out, m_text);
    if (!(m_fields & DateFieldSet).IsEmpty()) {
        out += " date=";
        if (!m_date.HasYear()) {
            out += "none";
        } else {
            AppendDatePart(out, m_date.Start());
            if (m_date.IsRange()) {
                out += '-';
                AppendDatePart(out, m_date.End());
            }
        }
    }
}

CQueryFieldWordNode::CQueryFieldWordNode(const CFieldSet& fields, const CString& term)
    : CQueryFieldTermNode(fields, term) {
    // Has to follow the base constructor, which fills m_text. Only the text loses its stars;
    // m_date stays as it was read.
    TakeStars(m_text, m_bLeadingStar, m_bTrailingStar);
}

void CQueryFieldWordNode::Describe(CString& out) const {
    DescribeStart("word", out);
    AppendStars(out, m_bLeadingStar, m_bTrailingStar);
    out += ')';
}

CQueryFieldCompareNode::CQueryFieldCompareNode(const CFieldSet& fields, const CString& term, CQueryCompare op)
    : CQueryFieldTermNode(fields, term), m_op(op) {
    if (fields.Contains(44)) {
        // The key is made from the term as typed, not from the folded text. A key over the limit
        // is cut to its first kMaxCallNumberKey bytes, so terms whose keys differ only beyond that
        // point end up with equal keys.
        m_callNumberKey = MakeCallNumberSortKey(term);
        if (m_callNumberKey.size() > kMaxCallNumberKey) m_callNumberKey.resize(kMaxCallNumberKey);
    }
}

void CQueryFieldCompareNode::DescribeAs(const char* name, CString& out) const {
    DescribeStart(name, out);
    if (!m_callNumberKey.empty()) {
        out += " callkey=";
        AppendQuoted(out, m_callNumberKey);
    }
    out += ')';
}

// The printed name is chosen here, separately from the operator the constructor stored in m_op, so
// a new comparison node must set both consistently.
void CQueryFieldLessNode::Describe(CString& out) const { DescribeAs("lt", out); }
void CQueryFieldLessEqualNode::Describe(CString& out) const { DescribeAs("le", out); }
void CQueryFieldGreaterNode::Describe(CString& out) const { DescribeAs("gt", out); }
void CQueryFieldGreaterEqualNode::Describe(CString& out) const { DescribeAs("ge", out); }

void CQueryFieldBeginsNode::Describe(CString& out) const {
    DescribeStart("begins", out);
    out += ')';
}
void CQueryFieldEndsNode::Describe(CString& out) const {
    DescribeStart("ends", out);
    out += ')';
}
void CQueryFieldExactNode::Describe(CString& out) const {
    DescribeStart("exact", out);
    out += ')';
}
void CQueryFieldContainsNode::Describe(CString& out) const {
    DescribeStart("contains", out);
    out += ')';
}

// Bypasses DescribeStart because there is no term to show; even over date fields, neither a text
// nor a date part is written.
void CQueryFieldEmptyNode::Describe(CString& out) const {
    out += "(empty ";
    AppendFields(out, m_fields);
    out += ')';
}

void CQueryFieldNotEmptyNode::Describe(CString& out) const {
    out += "(notempty ";
    AppendFields(out, m_fields);
    out += ')';
}

// ---- workform nodes -------------------------------------------------------------

CQueryWorkformTextNode::CQueryWorkformTextNode(const CString& term, CQueryTextMatch match)
    : m_text(SortFolded(term)), m_match(match) {}

void CQueryWorkformTextNode::DescribeAs(const char* name, CString& out) const {
    out += '(';
    out += name;
    out += ' ';
    AppendQuoted(out, m_text);
    out += ')';
}

CQueryWorkformNode::CQueryWorkformNode(const CString& term) : CQueryWorkformTextNode(term, CQueryTextMatch::kWord) {
    TakeStars(m_text, m_bLeadingStar, m_bTrailingStar);
}

// Cannot use DescribeAs, which closes the parenthesis before the star flags could be added.
void CQueryWorkformNode::Describe(CString& out) const {
    out += "(form ";
    AppendQuoted(out, m_text);
    AppendStars(out, m_bLeadingStar, m_bTrailingStar);
    out += ')';
}

void CQueryWorkformLessNode::Describe(CString& out) const { DescribeAs("form-lt", out); }
void CQueryWorkformLessEqualNode::Describe(CString& out) const { DescribeAs("form-le", out); }
void CQueryWorkformGreaterNode::Describe(CString& out) const { DescribeAs("form-gt", out); }
void CQueryWorkformGreaterEqualNode::Describe(CString& out) const { DescribeAs("form-ge", out); }
void CQueryWorkformBeginsNode::Describe(CString& out) const { DescribeAs("form-begins", out); }
void CQueryWorkformEndsNode::Describe(CString& out) const { DescribeAs("form-ends", out); }
void CQueryWorkformExactNode::Describe(CString& out) const { DescribeAs("form-exact", out); }
void CQueryWorkformContainsNode::Describe(CString& out) const { DescribeAs("form-contains", out); }

// ---- record-number and group nodes ----------------------------------------------

void CQueryRecordNumberBase::DescribeAs(const char* name, CString& out) const {
    out += '(';
    out += name;
    out += ' ';
    AppendNumber(out, m_number);
    out += ')';
}

void CQueryRecordNumberNode::Describe(CString& out) const { DescribeAs("rec=", out); }
void CQueryRecordNumberLessNode::Describe(CString& out) const { DescribeAs("rec<", out); }
void CQueryRecordNumberLessEqualNode::Describe(CString& out) const { DescribeAs("rec<=", out); }
void CQueryRecordNumberGreaterNode::Describe(CString& out) const { DescribeAs("rec>", out); }
void CQueryRecordNumberGreaterEqualNode::Describe(CString& out) const { DescribeAs("rec>=", out); }

// The null test comes first, so the lookup is never made through a null pointer. The name is
// looked up exactly as given, without folding. On failure the constructor throws, so a group node
// exists only if its group was found at that moment.
CQueryGroupNode::CQueryGroupNode(const DBDatabase* database, const CString& name) : m_groupName(name) {
    if (database == nullptr || !database->IsGroupNameUsed(name)) ShowSearchMessageAndAbort(kMsgNoSuchGroup, name);
}

void CQueryGroupNode::Describe(CString& out) const {
    out += "(group ";
    AppendQuoted(out, m_groupName);
    out += ')';
}

// ---- record-number terms --------------------------------------------------------

std::int32_t ParseRecordNumber(const CString& text) {
    std::int32_t value = 0;
    // The digit check comes first because from_chars would accept a leading minus. Overflow is
    // caught by its error code: 2147483647 is returned, 2147483648 goes to the message. Leading
    // zeros are allowed, so "007" gives 7.
    if (AllDigits(text)) {
        auto r = std::from_chars(text.data(), text.data() + text.size(), value);
        if (r.ec == std::errc() && r.ptr == text.data() + text.size()) return value;
    }
    ShowSearchMessageAndAbort(kMsgInvalidRecordNumber, text);
}

// For example, "10-20" becomes (and (rec>= 10) (rec<= 20)), with both ends included. Nothing is
// trimmed and only the first dash splits, so "10 - 20", "5-" and "1-2-3" each leave a side that
// ParseRecordNumber rejects.
std::unique_ptr<CQueryNode> MakeRecordNumberNode(const CString& term) {
    const std::size_t dash = term.find('-');
    if (dash == CString::npos) return std::make_unique<CQueryRecordNumberNode>(ParseRecordNumber(term));
    // Parsing the sides in separate statements fixes their order: if both are bad, the message
    // names the left one. As arguments of one call, their order would be unspecified.
    const std::int32_t low = ParseRecordNumber(term.substr(0, dash));
    const std::int32_t high = ParseRecordNumber(term.substr(dash + 1));
    return std::make_unique<CQueryAndNode>(std::make_unique<CQueryRecordNumberGreaterEqualNode>(low),
                                           std::make_unique<CQueryRecordNumberLessEqualNode>(high));
}

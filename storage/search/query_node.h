#pragma once
// Query nodes: the tree a parsed search expression becomes.
//
// Boolean nodes own their children. For "and" and "or" the parser gives the
// right operand as the first child; in the or-chains built for term lists
// the first child is the chain of the earlier terms, so "a, b, c" is
// or(or(a, b), c).
//
// Leaf nodes keep their term prepared for matching: field and workform texts
// are folded through SortFoldTable, a term that begins or ends with '*' sets
// a star flag and loses the star (word and workform-word nodes), a term over
// a date field is also read as a date, and a comparison over field 44 also
// keeps the term's call-number key. Record-number and group nodes check their
// term when they are made and report a bad one with a message (5284, 5285)
// that abandons the parse.
//
// Every node answers two questions (query_eval.cpp):
//   Test(record)       does this loaded record satisfy the node?
//   Evaluate(db, v)    which records may satisfy it, from the indexes alone
//                      (never loading a record)? The set's flag word is 1 when
//                      it is a superset that still needs Test on each member,
//                      0 when it is exact; v is set to 1 whenever a node
//                      returns a superset and is never cleared.
// The flag words combine: a union or an intersection is a superset when
// either operand is; "not" of a superset is every record, a superset.
//
// DescribeQueryTree gives a compact text of a tree for tests and tools:
//   (and A B) (or A B) (not A)              children in child order
//   (word FIELDS "TEXT" [date=D] [lead] [trail])
//   (lt|le|gt|ge FIELDS "TEXT" [date=D] [callkey="K"])
//   (begins|ends|exact|contains FIELDS "TEXT" [date=D])
//   (empty FIELDS) (notempty FIELDS)
//   (form "TEXT" [lead] [trail])
//   (form-lt|form-le|form-gt|form-ge|form-begins|form-ends|form-exact|form-contains "TEXT")
//   (rec= N) (rec< N) (rec<= N) (rec> N) (rec>= N)
//   (group "NAME")
// FIELDS is "all" for every code, else the codes joined by ','; D is
// "none" when the term gave no date, else Y.M.D or Y.M.D-Y.M.D for a range.
// Bytes outside 0x20..0x7E and '"', '\' in texts are written as \xHH.

#include <cstdint>
#include <memory>
#include <string_view>
#include <utility>

#include "platform/core/exceptions.h"
#include "platform/core/types.h"
#include "storage/value/date_value.h"
#include "storage/value/field_set.h"
#include "storage/db/record_view.h"
#include "storage/value/record_set.h"

class DBDatabase;
class DBRecord;

class CQueryNode {
public:
    CQueryNode(const CQueryNode&) = delete;
    CQueryNode& operator=(const CQueryNode&) = delete;
    virtual ~CQueryNode() = default;

    // TRUE when the record satisfies the node: a loaded DBRecord, or a
    // stored image read in place (storage/db/record_view.h), which the
    // testing phase of a search uses. The record's fields are read, never
    // changed; a group test asks the record's database.
    virtual BOOL Test(const DBRecordView& record) const = 0;
    // The candidates from the database's indexes (header comment). Never
    // loads a record.
    virtual DBRecordSet Evaluate(DBDatabase& database, int& verify) const = 0;

    // Appends the compact text of this node and its children.
    virtual void Describe(CString& out) const = 0;

protected:
    CQueryNode() = default;
};

CString DescribeQueryTree(const CQueryNode& node);

// ---- boolean nodes --------------------------------------------------------------

class CQueryBinaryNode : public CQueryNode {
public:
    const CQueryNode& GetFirst() const { return *m_pFirst; }
    const CQueryNode& GetSecond() const { return *m_pSecond; }

protected:
    CQueryBinaryNode(std::unique_ptr<CQueryNode> first, std::unique_ptr<CQueryNode> second);
    void DescribeAs(const char* name, CString& out) const;

    std::unique_ptr<CQueryNode> m_pFirst;
    std::unique_ptr<CQueryNode> m_pSecond;
};

class CQueryAndNode : public CQueryBinaryNode {
public:
    CQueryAndNode(std::unique_ptr<CQueryNode> first, std::unique_ptr<CQueryNode> second)
        : CQueryBinaryNode(std::move(first), std::move(second)) {}
    BOOL Test(const DBRecordView& record) const override;
    DBRecordSet Evaluate(DBDatabase& database, int& verify) const override;
    void Describe(CString& out) const override { DescribeAs("and", out); }
};

class CQueryOrNode : public CQueryBinaryNode {
public:
    CQueryOrNode(std::unique_ptr<CQueryNode> first, std::unique_ptr<CQueryNode> second)
        : CQueryBinaryNode(std::move(first), std::move(second)) {}
    BOOL Test(const DBRecordView& record) const override;
    DBRecordSet Evaluate(DBDatabase& database, int& verify) const override;
    void Describe(CString& out) const override { DescribeAs("or", out); }
};

class CQueryNotNode : public CQueryNode {
public:
    explicit CQueryNotNode(std::unique_ptr<CQueryNode> child);
    const CQueryNode& GetChild() const { return *m_pChild; }
    BOOL Test(const DBRecordView& record) const override;
    DBRecordSet Evaluate(DBDatabase& database, int& verify) const override;
    void Describe(CString& out) const override;

protected:
    std::unique_ptr<CQueryNode> m_pChild;
};

// ---- field nodes ----------------------------------------------------------------

// A test over the fields of a set. The text is the term folded; the date is
// read from the term as typed when the set meets DateFieldSet, else empty.
class CQueryFieldTermNode : public CQueryNode {
public:
    const CFieldSet& GetFields() const { return m_fields; }
    const CString& GetText() const { return m_text; }
    const CDateValue& GetDate() const { return m_date; }

protected:
    CQueryFieldTermNode(const CFieldSet& fields, const CString& term);
    // "(name FIELDS "TEXT"" plus the date when the set meets the date fields;
    // the caller closes it.
    void DescribeStart(const char* name, CString& out) const;

    CFieldSet m_fields;
    CString m_text;
    CDateValue m_date;
};

// "=" and bare terms: the text sought as a word; a leading or trailing star
// lets the word go on before or after.
class CQueryFieldWordNode : public CQueryFieldTermNode {
public:
    CQueryFieldWordNode(const CFieldSet& fields, const CString& term);
    bool HasLeadingStar() const { return m_bLeadingStar; }
    bool HasTrailingStar() const { return m_bTrailingStar; }
    BOOL Test(const DBRecordView& record) const override;
    DBRecordSet Evaluate(DBDatabase& database, int& verify) const override;
    void Describe(CString& out) const override;

protected:
    bool m_bLeadingStar = false;
    bool m_bTrailingStar = false;
};

// The operator of a comparison node.
enum class CQueryCompare { kLess, kLessEqual, kGreater, kGreaterEqual };

// <, <=, >, >=. The call-number key is the term's key when field 44 is in the
// set (empty otherwise, or when the term gives none).
class CQueryFieldCompareNode : public CQueryFieldTermNode {
public:
    const CString& GetCallNumberKey() const { return m_callNumberKey; }
    CQueryCompare GetOperator() const { return m_op; }
    BOOL Test(const DBRecordView& record) const override;
    DBRecordSet Evaluate(DBDatabase& database, int& verify) const override;

protected:
    CQueryFieldCompareNode(const CFieldSet& fields, const CString& term, CQueryCompare op);
    void DescribeAs(const char* name, CString& out) const;

    CString m_callNumberKey;
    CQueryCompare m_op;
};

class CQueryFieldLessNode : public CQueryFieldCompareNode {
public:
    CQueryFieldLessNode(const CFieldSet& fields, const CString& term)
        : CQueryFieldCompareNode(fields, term, CQueryCompare::kLess) {}
    void Describe(CString& out) const override;
};
class CQueryFieldLessEqualNode : public CQueryFieldCompareNode {
public:
    CQueryFieldLessEqualNode(const CFieldSet& fields, const CString& term)
        : CQueryFieldCompareNode(fields, term, CQueryCompare::kLessEqual) {}
    void Describe(CString& out) const override;
};
class CQueryFieldGreaterNode : public CQueryFieldCompareNode {
public:
    CQueryFieldGreaterNode(const CFieldSet& fields, const CString& term)
        : CQueryFieldCompareNode(fields, term, CQueryCompare::kGreater) {}
    void Describe(CString& out) const override;
};
class CQueryFieldGreaterEqualNode : public CQueryFieldCompareNode {
public:
    CQueryFieldGreaterEqualNode(const CFieldSet& fields, const CString& term)
        : CQueryFieldCompareNode(fields, term, CQueryCompare::kGreaterEqual) {}
    void Describe(CString& out) const override;
};

// begins with, ends with, exactly, contains.
class CQueryFieldBeginsNode : public CQueryFieldTermNode {
public:
    CQueryFieldBeginsNode(const CFieldSet& fields, const CString& term) : CQueryFieldTermNode(fields, term) {}
    BOOL Test(const DBRecordView& record) const override;
    DBRecordSet Evaluate(DBDatabase& database, int& verify) const override;
    void Describe(CString& out) const override;
};
class CQueryFieldEndsNode : public CQueryFieldTermNode {
public:
    CQueryFieldEndsNode(const CFieldSet& fields, const CString& term) : CQueryFieldTermNode(fields, term) {}
    BOOL Test(const DBRecordView& record) const override;
    DBRecordSet Evaluate(DBDatabase& database, int& verify) const override;
    void Describe(CString& out) const override;
};
class CQueryFieldExactNode : public CQueryFieldTermNode {
public:
    CQueryFieldExactNode(const CFieldSet& fields, const CString& term) : CQueryFieldTermNode(fields, term) {}
    BOOL Test(const DBRecordView& record) const override;
    DBRecordSet Evaluate(DBDatabase& database, int& verify) const override;
    void Describe(CString& out) const override;
};
class CQueryFieldContainsNode : public CQueryFieldTermNode {
public:
    CQueryFieldContainsNode(const CFieldSet& fields, const CString& term) : CQueryFieldTermNode(fields, term) {}
    BOOL Test(const DBRecordView& record) const override;
    DBRecordSet Evaluate(DBDatabase& database, int& verify) const override;
    void Describe(CString& out) const override;
};

// "= empty" and "= not empty": no term (the text is "").
class CQueryFieldEmptyNode : public CQueryFieldTermNode {
public:
    explicit CQueryFieldEmptyNode(const CFieldSet& fields) : CQueryFieldTermNode(fields, CString()) {}
    BOOL Test(const DBRecordView& record) const override;
    DBRecordSet Evaluate(DBDatabase& database, int& verify) const override;
    void Describe(CString& out) const override;
};

class CQueryFieldNotEmptyNode : public CQueryFieldTermNode {
public:
    explicit CQueryFieldNotEmptyNode(const CFieldSet& fields) : CQueryFieldTermNode(fields, CString()) {}
    BOOL Test(const DBRecordView& record) const override;
    DBRecordSet Evaluate(DBDatabase& database, int& verify) const override;
    void Describe(CString& out) const override;
};

// ---- workform nodes -------------------------------------------------------------

// How a workform node compares the record's workform title with its text.
enum class CQueryTextMatch { kWord, kLess, kLessEqual, kGreater, kGreaterEqual, kBegins, kEnds, kExact, kContains };

// A test of the record's workform title (its title in the global workform
// list, folded) against the folded term.
class CQueryWorkformTextNode : public CQueryNode {
public:
    const CString& GetText() const { return m_text; }
    CQueryTextMatch GetMatch() const { return m_match; }
    BOOL Test(const DBRecordView& record) const override;
    DBRecordSet Evaluate(DBDatabase& database, int& verify) const override;

protected:
    CQueryWorkformTextNode(const CString& term, CQueryTextMatch match);
    void DescribeAs(const char* name, CString& out) const;
    // Whether a folded title passes the node.
    virtual bool MatchesTitle(std::string_view foldedTitle) const;

    CString m_text;
    CQueryTextMatch m_match;
};

// "form =": the title matched by the word rule, stars included.
class CQueryWorkformNode : public CQueryWorkformTextNode {
public:
    explicit CQueryWorkformNode(const CString& term);
    bool HasLeadingStar() const { return m_bLeadingStar; }
    bool HasTrailingStar() const { return m_bTrailingStar; }
    void Describe(CString& out) const override;

protected:
    bool MatchesTitle(std::string_view foldedTitle) const override;

    bool m_bLeadingStar = false;
    bool m_bTrailingStar = false;
};

// form <, <=, >, >=, begins with, ends with, exactly, contains.
class CQueryWorkformLessNode : public CQueryWorkformTextNode {
public:
    explicit CQueryWorkformLessNode(const CString& term) : CQueryWorkformTextNode(term, CQueryTextMatch::kLess) {}
    void Describe(CString& out) const override;
};
class CQueryWorkformLessEqualNode : public CQueryWorkformTextNode {
public:
    explicit CQueryWorkformLessEqualNode(const CString& term) : CQueryWorkformTextNode(term, CQueryTextMatch::kLessEqual) {}
    void Describe(CString& out) const override;
};
class CQueryWorkformGreaterNode : public CQueryWorkformTextNode {
public:
    explicit CQueryWorkformGreaterNode(const CString& term) : CQueryWorkformTextNode(term, CQueryTextMatch::kGreater) {}
    void Describe(CString& out) const override;
};
class CQueryWorkformGreaterEqualNode : public CQueryWorkformTextNode {
public:
    explicit CQueryWorkformGreaterEqualNode(const CString& term) : CQueryWorkformTextNode(term, CQueryTextMatch::kGreaterEqual) {}
    void Describe(CString& out) const override;
};
class CQueryWorkformBeginsNode : public CQueryWorkformTextNode {
public:
    explicit CQueryWorkformBeginsNode(const CString& term) : CQueryWorkformTextNode(term, CQueryTextMatch::kBegins) {}
    void Describe(CString& out) const override;
};
class CQueryWorkformEndsNode : public CQueryWorkformTextNode {
public:
    explicit CQueryWorkformEndsNode(const CString& term) : CQueryWorkformTextNode(term, CQueryTextMatch::kEnds) {}
    void Describe(CString& out) const override;
};
class CQueryWorkformExactNode : public CQueryWorkformTextNode {
public:
    explicit CQueryWorkformExactNode(const CString& term) : CQueryWorkformTextNode(term, CQueryTextMatch::kExact) {}
    void Describe(CString& out) const override;
};
class CQueryWorkformContainsNode : public CQueryWorkformTextNode {
public:
    explicit CQueryWorkformContainsNode(const CString& term) : CQueryWorkformTextNode(term, CQueryTextMatch::kContains) {}
    void Describe(CString& out) const override;
};

// ---- record-number and group nodes ----------------------------------------------

// The operator of a record-number node.
enum class CQueryNumberCompare { kEqual, kLess, kLessEqual, kGreater, kGreaterEqual };

// A record-number node compares DBRecord::GetRecordNumber with its number;
// its candidates come exactly from the record-number sort slot (slot 0).
class CQueryRecordNumberBase : public CQueryNode {
public:
    std::int32_t GetNumber() const { return m_number; }
    CQueryNumberCompare GetOperator() const { return m_op; }
    BOOL Test(const DBRecordView& record) const override;
    DBRecordSet Evaluate(DBDatabase& database, int& verify) const override;

protected:
    CQueryRecordNumberBase(std::int32_t number, CQueryNumberCompare op) : m_number(number), m_op(op) {}
    void DescribeAs(const char* name, CString& out) const;

    std::int32_t m_number;
    CQueryNumberCompare m_op;
};

// rec# =, <, <=, >, >=.
class CQueryRecordNumberNode : public CQueryRecordNumberBase {
public:
    explicit CQueryRecordNumberNode(std::int32_t number)
        : CQueryRecordNumberBase(number, CQueryNumberCompare::kEqual) {}
    void Describe(CString& out) const override;
};
class CQueryRecordNumberLessNode : public CQueryRecordNumberBase {
public:
    explicit CQueryRecordNumberLessNode(std::int32_t number)
        : CQueryRecordNumberBase(number, CQueryNumberCompare::kLess) {}
    void Describe(CString& out) const override;
};
class CQueryRecordNumberLessEqualNode : public CQueryRecordNumberBase {
public:
    explicit CQueryRecordNumberLessEqualNode(std::int32_t number)
        : CQueryRecordNumberBase(number, CQueryNumberCompare::kLessEqual) {}
    void Describe(CString& out) const override;
};
class CQueryRecordNumberGreaterNode : public CQueryRecordNumberBase {
public:
    explicit CQueryRecordNumberGreaterNode(std::int32_t number)
        : CQueryRecordNumberBase(number, CQueryNumberCompare::kGreater) {}
    void Describe(CString& out) const override;
};
class CQueryRecordNumberGreaterEqualNode : public CQueryRecordNumberBase {
public:
    explicit CQueryRecordNumberGreaterEqualNode(std::int32_t number)
        : CQueryRecordNumberBase(number, CQueryNumberCompare::kGreaterEqual) {}
    void Describe(CString& out) const override;
};

// A group of the database by name (as typed). Made only for a group the
// database holds: otherwise message 5285 with the name, and CUserException.
// A null database holds no group. (Both messages through
// ShowSearchMessageAndAbort.)
class CQueryGroupNode : public CQueryNode {
public:
    CQueryGroupNode(const DBDatabase* database, const CString& name);
    const CString& GetGroupName() const { return m_groupName; }
    BOOL Test(const DBRecordView& record) const override;
    DBRecordSet Evaluate(DBDatabase& database, int& verify) const override;
    void Describe(CString& out) const override;

protected:
    CString m_groupName;
};

// ---- messages ---------------------------------------------------------------------

inline constexpr UINT kMsgInvalidRecordNumber = 5284;
inline constexpr UINT kMsgNoSuchGroup = 5285;

// The user exception that abandons a search after its message was shown,
// carrying the message id and inserts for callers that report them again in
// another form (tools, tests). Everything that catches CUserException treats
// it as the silent abandon it is.
class CSearchMessageException : public CUserException {
public:
    CSearchMessageException(UINT id, CString insert1, CString insert2)
        : m_nMessageId(id), m_strInsert1(std::move(insert1)), m_strInsert2(std::move(insert2)) {}

    UINT m_nMessageId;
    CString m_strInsert1;
    CString m_strInsert2;
};

// As ShowMessageAndAbort (the same box), throwing CSearchMessageException.
[[noreturn]] void ShowSearchMessageAndAbort(UINT id, const CString& insert1 = {}, const CString& insert2 = {});

// ---- record-number terms --------------------------------------------------------

// The value of a record-number term: one or more ASCII digits whose value
// fits in 31 bits. Anything else (empty, another character, a larger number)
// shows message 5284 with text and throws CUserException.
std::int32_t ParseRecordNumber(const CString& text);

// A node for one term of "rec# =": digits give a CQueryRecordNumberNode; a
// term with '-' is split at the first '-' into a range, an and node of
// CQueryRecordNumberGreaterEqualNode(left) and
// CQueryRecordNumberLessEqualNode(right). Each side is read by
// ParseRecordNumber.
std::unique_ptr<CQueryNode> MakeRecordNumberNode(const CString& term);

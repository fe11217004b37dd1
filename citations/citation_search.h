#pragma once
// The citation search: a marker's inner text read as a search that finds
// the records it names ("Smith & Jones 1997 #12 /pt "see "" is a word
// beginning Smith, AND a word beginning Jones, AND 1997 as a word beginning
// or a date, AND record number 12).
//
// Tokens (longest match; on equal lengths a record number wins over noise,
// and noise over a string):
//   - separators, dropped: space, tab, line feed, ",";
//   - noise, dropped: "and"; "et" + up to two "." + one space + "al" + up to
//     two of "." or space; a lone "&"; "/d" and "/h" (letters in any case);
//   - "/pt" and "/ft" (any case), dropped with the item after them: after
//     blanks and commas, one quoted text (a second '"' right after a
//     closing '"' goes with it) or one word; with no item left, alone;
//   - "=" and the rest of its line, dropped;
//   - record number: "#" and digits, or digits followed by blanks (spaces,
//     tabs) and "/id" in any case; "#" digits may carry the suffix too;
//   - quoted text ('"', '\'' or 0x93 up to the matching close or the end):
//     a string of the text between the quotes; an empty one is dropped;
//   - string: any other run of bytes other than the separators and "=" that
//     does not start with a quote.
//
// Grammar: list -> list term | (empty); term -> string | record-number.
// A string becomes (word on the author, title, journal and keyword fields,
// text + "*") OR (word on the date fields, text as typed); a record number
// becomes a record-number node for its leading digits, and one beyond 31
// bits (no record has it) a node that matches nothing. Terms are joined by
// AND in text order; a text without terms is CEmptyQueryNode.

#include <cstddef>
#include <memory>
#include <string_view>

#include "platform/core/types.h"
#include "storage/db/record_operation.h"
#include "storage/search/query_node.h"
#include "storage/value/record_set.h"

class DBDocument;
class DBRecord;

enum CCiteSearchToken : int {
    kCiteSrchString = 2,
    kCiteSrchRecordNumber = 3,
    kCiteSrchEof = -1,
};

struct CCiteSearchLexeme {
    int token = kCiteSrchEof;
    CString text;            // the string (quotes dropped), or the record number as typed
    std::size_t offset = 0;  // where the token starts in the text
    std::size_t end = 0;     // one past its last byte (the closing quote included)
};

class CCiteSearchLexer {
public:
    explicit CCiteSearchLexer(std::string_view text) : m_text(text) {}
    // The next term; kCiteSrchEof (again and again) at the end.
    CCiteSearchLexeme Next();

private:
    std::string_view m_text;
    std::size_t m_pos = 0;
};

// A node that no record satisfies: Test FALSE, Evaluate the empty set.
class CEmptyQueryNode : public CQueryNode {
public:
    BOOL Test(const DBRecordView&) const override { return FALSE; }
    DBRecordSet Evaluate(DBDatabase&, int&) const override { return DBRecordSet(); }
    void Describe(CString& out) const override { out += "(none)"; }
};

class CCiteSearchParser {
public:
    explicit CCiteSearchParser(std::string_view text) : m_text(text) {}
    // The query of the whole text (never null: CEmptyQueryNode without terms).
    std::unique_ptr<CQueryNode> Parse();

private:
    CString m_text;
};

// The record number of a record-number lexeme: its leading digits after an
// optional "#"; -1 when they do not fit in 31 bits.
long CitationRecordNumber(std::string_view lexeme);

// The evaluation context of a search over a database document: the records
// still to visit and one record work buffer, visited in id order.
class CQueryContext {
public:
    CQueryContext(DBDocument* document, const DBRecordSet& records);
    // The next member loaded into the work buffer; nullptr at the end. A
    // record that does not load is reported and ends the walk.
    DBRecord* NextRecord() { return m_walk.NextRecord(); }
    // The id of the record visited last; -1 before the first.
    int GetCurrentRecordID() const { return m_walk.GetCurrentRecordID(); }
    BOOL HadFailure() const { return m_walk.HadFailure(); }
    DBDocument* GetDocument() const { return m_pDocument; }

private:
    DBDocument* m_pDocument;
    DBQueryRecordWalk m_walk;
};

// Replaces the contents of result by the ids of the records of document
// that text names: the query evaluated through the indexes, then, when that
// was only a superset, each candidate loaded and tested.
void FindCitationRecords(const char* text, DBDocument* document, DBRecordSet& result);

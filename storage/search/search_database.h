#pragma once
// SearchDatabase: a search expression run over a database in two phases.
//
//   1. Parse the text (search_parser.h) into a query tree and evaluate the
//      tree through the indexes (query_node.h): the candidates, a superset
//      of the answer when some node could not answer exactly (the verify
//      flag). The candidates within the scope are the provisional result.
//   2. Only when the verify flag is set and the provisional result is not
//      empty: load every record of it in ascending id order under a progress
//      dialog ("Searching Database...", one step per record) and drop those
//      that fail Test of the whole tree. Cancel stops the walk; the records
//      not yet tested stay in the result.
//
// Failures leave the result set as it was and return FALSE after the user
// was told: a text that does not parse (the parser's message), a record that
// does not load in phase 2 (the open-failure message; a search that tested
// only part of its records must not look complete), any other exception
// (ReportException).

#include <string_view>

#include "platform/core/types.h"
#include "storage/value/record_set.h"
#include "storage/search/search_parser.h"

class DBDatabase;

// What one search did, for tools, tests and benchmarks.
struct CSearchStats {
    int candidates = 0;     // provisional result: candidates within the scope
    int loaded = 0;         // records loaded for testing
    bool verified = false;  // phase 2 ran
    bool cancelled = false; // the user cancelled phase 2
    CSearchParseError parseError;  // the message of a text that did not parse
};

inline constexpr UINT kMsgSearchingDatabase = 5194;

// Runs the search of text over database within scope (the all-records set,
// the marked set, a group, the last result). On TRUE, result holds the
// members of scope that satisfy the expression (its name is kept); TRUE also
// when the user cancelled the testing. On FALSE result is unchanged.
BOOL SearchDatabase(std::string_view text, DBDatabase& database, const DBRecordSet& scope, DBRecordSet& result,
                    CSearchStats* stats = nullptr);

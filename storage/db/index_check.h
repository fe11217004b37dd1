#pragma once
// The index checker: recomputes every index of a database from its stored
// records and compares it with what the key file holds (bxdb verify-indexes
// and the tests share it). Also the plain way to fill one sort slot from the
// records, for tools and benchmarks.
//
// Compared: the workform index and the six field indexes key by key (each
// key's set of record ids; a term set's name must be the display form that
// one of its members gives for the key, whichever member that is), and every
// built sort slot entry by entry, in order.

#include <vector>

#include "platform/core/types.h"

class DBDatabase;

// One line per difference ("authors index: key \"SMITH J\": record 17
// missing"), at most 20 per index with a count of the rest; empty when
// every index equals its recomputation.
std::vector<CString> VerifyIndexes(DBDatabase& database);

// Empties the slot, inserts the key of every stored record (sorted first,
// so that the tree is filled in order) and marks it built. Throws on a
// failure of the key file; the slot is then emptied and not built.
void FillSortSlot(DBDatabase& database, int slot);

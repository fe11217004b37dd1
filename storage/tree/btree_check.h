#pragma once
// The one integrity checker of paged files, shared by `bxdb check` and the
// tests. It reads pages through the file's page cache (so it sees changes not
// yet written) and never throws for damage: every fault becomes one line.
//
// What it verifies:
//   - each tree: node layout (type, count, slots, free-bytes formula, entry
//     and key lengths, offsets inside the file); all leaves at one depth equal
//     to the header's height; every level a doubly linked list in child order
//     with no links out of it; each separator equal to the largest key of its
//     child; the header's root, first and last leaf and entry count; with a
//     concrete tree, key order inside nodes and across leaves;
//   - the free chain: every page marked free, no repeats, the header's count;
//   - every page of the file in exactly one tree or on the free chain. Trees
//     without a known header (discover) are found as node pages that no other
//     node names as a child.

#include <vector>

#include "platform/core/types.h"
#include "storage/tree/btree.h"
#include "storage/file/paged_file.h"

struct BTCheckTree {
    CString m_strName;            // for the fault lines, e.g. "record store"
    BTreeHeader m_header;
    const BTree* m_pTree = nullptr;  // gives key order and lengths; may be null
};

struct BTCheckResult {
    std::vector<CString> m_faults;
    LONG m_nTrees = 0;         // trees walked (given and discovered)
    LONG m_nTreePages = 0;     // pages in trees
    LONG m_nFreePages = 0;     // pages on the free chain
    LONG m_nFilePages = 0;     // pages in the file
    bool IsOk() const { return m_faults.empty(); }
};

// Checks the free chain and the given trees of an open paged file; with
// bDiscover also the trees found among the remaining pages, and then demands
// that every page be accounted for.
BTCheckResult CheckPagedFile(BTPagedFile& file, const std::vector<BTCheckTree>& trees, bool bDiscover = true);

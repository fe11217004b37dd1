/*
 * Walks the pages of a paged file and turns what is wrong into lines of text in a result. Each
 * tree is read breadth first from its root, one level at a time, and its separators, key order and
 * header are then compared with what the walk gathered. The walks share one map from page to
 * owner, in which the first claim stands, so a page reached twice is reported rather than entered
 * again. That map fixes the order of the steps: given trees first, then the free chain, then the
 * search for further trees among unclaimed pages, and last the count of pages nobody claimed.
 */
#include "storage/tree/btree_check.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <unordered_map>
#include <unordered_set>

#include "storage/tree/btree_format.h"
#include "storage/file/paged_file_format.h"

using namespace btree;
using pagedfile::Get16;
using pagedfile::GetS16;
using pagedfile::GetS32;
using pagedfile::kPageSize;

namespace {

// The longest 64-bit value takes 20 characters with its sign, so 24 bytes suffice and the
// conversion cannot fail. to_chars writes no terminator, hence the end pointer.
CString Num(std::int64_t v) {
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return CString(buf, r.ptr);
}

inline int NCount(const BYTE* p) { return GetS16(p + kCountOffset); }
// Slots are 2 bytes each and run downwards from kSlot0Offset. A node with n entries has n + 1 of
// them, the last marking the end of the entries.
inline int NSlot(const BYTE* p, int i) { return Get16(p + kSlot0Offset - 2 * i); }
// An entry's length is the distance to the next slot: with slot 0 = 30 and slot 1 = 50, entry 0
// has 20 bytes. On a damaged page the result can be zero or negative.
inline int NLen(const BYTE* p, int i) { return NSlot(p, i + 1) - NSlot(p, i); }

struct Page {
    BYTE d[kPageSize];
};

class Checker {
public:
    Checker(BTPagedFile& file, BTCheckResult& result) : m_file(file), m_r(result) {}

    // Page 0 stands for a fault of the whole tree or chain and is left out of the line, as in
    // "free chain: is longer than the file (a cycle)".
    void Fault(const CString& where, LONG page, const CString& what) {
        CString line = where;
        if (page != 0)
            line += ": page " + Num(page);
        line += ": " + what;
        m_r.m_faults.push_back(line);
    }

    // Copies the page out, so the caller keeps no pointer into the page cache while it reads
    // others. A failed read becomes a fault line and false; out is then not to be used.
    bool Read(LONG page, Page& out, const CString& where) {
        try {
            BTPageBuffer* b = m_file.GetPage(page, TRUE);
            std::memcpy(out.d, b->m_data, kPageSize);
            return true;
        } catch (const CException& e) {
            CString text;
            e.GetErrorMessage(text);
            Fault(where, page, "cannot be read: " + text);
            return false;
        }
    }

    // Layout checks that need no knowledge of the keys; "" when sound.
    CString Structure(const BYTE* p, LONG page) const {
        const int type = p[kTypeOffset];
        if (type != kNodeLeaf && type != kNodeInternal)
            return "is not a node page (type " + Num(type) + ")";
        const bool leaf = type == kNodeLeaf;
        const int start = leaf ? kLeafEntriesStart : kInternalEntriesStart;
        const int n = NCount(p);
        // This bound must come before any slot is read: it keeps the lowest slot, at kSlot0Offset
        // - 2 * n, at or above the start of the entries and so inside the page.
        if (n < 0 || 2 * n > kSlot0Offset - start)
            return "has an impossible entry count " + Num(n);
        // Only a leaf must have entries. An internal node with count 0 passes, since it still has
        // its rightmost child.
        if (leaf && n == 0)
            return "is a leaf without entries";
        if (NSlot(p, 0) != start)
            return "has slot 0 = " + Num(NSlot(p, 0)) + " instead of " + Num(start);
        for (int i = 0; i < n; ++i) {
            const int len = NLen(p, i);
            const int minLen = leaf ? 1 : kChildPointerSize + 1;
            const int maxLen = leaf ? kMaxEntryLength : kMaxKeyLength + kChildPointerSize;
            // The minimum is at least 1, so passing this for all entries also proves that the
            // slots strictly increase. Together with the fixed slot 0, only the end is left to
            // compare with the slot array.
            if (len < minLen || len > maxLen)
                return "has entry " + Num(i) + " of impossible length " + Num(len);
        }
        const int end = NSlot(p, n);
        if (end > kSlot0Offset - 2 * n)
            return "has entries that run into the slot array";
        const int freeBytes = GetS16(p + kFreeOffset);
        // The free bytes are the gap between the end of the entries and the lowest slot. With 3
        // entries ending at offset 100 the field must hold kSlot0Offset - 106.
        if (freeBytes != kSlot0Offset - end - 2 * n)
            return "has free bytes " + Num(freeBytes) + " but its slots give " + Num(kSlot0Offset - end - 2 * n);
        const LONG links[2] = {GetS32(p + kPrevOffset), GetS32(p + kNextOffset)};
        for (LONG link : links)
            if (link != 0 && (link == page || !m_file.IsValidPage(link)))
                return "has a sibling link " + Num(link) + " outside the file";
        if (!leaf) {
            for (int i = 0; i <= n; ++i) {
                // An internal entry is a key followed by a 4-byte child offset, so the pointer
                // sits just before the next slot's offset. Child n has no key and is kept in the
                // node header.
                const LONG child = i == n ? GetS32(p + kRightmostOffset) : GetS32(p + NSlot(p, i + 1) - 4);
                if (child == page || !m_file.IsValidPage(child))
                    return "has a child pointer " + Num(child) + " outside the file";
            }
        }
        return {};
    }

    // Child i of an internal node, 0 to count inclusive. The page must have passed Structure
    // first, as nothing is checked here.
    LONG Child(const BYTE* p, int i) const {
        const int n = NCount(p);
        return i == n ? GetS32(p + kRightmostOffset) : GetS32(p + NSlot(p, i + 1) - 4);
    }

    // Checks one tree and claims its pages. Without a header the height, end leaves and entry
    // count go unchecked; without a tree the key order does, and separators are compared only as
    // prefixes. A faulty node is reported and its children are not followed, while the rest of its
    // level is still walked.
    void CheckTree(const CString& name, LONG root, const BTreeHeader* header, const BTree* tree) {
        ++m_r.m_nTrees;
        if (root == 0) {
            if (header && (header->m_firstLeaf || header->m_lastLeaf || header->m_entryCount || header->m_height))
                Fault(name, 0, "is empty but its header names leaves, entries or a height");
            return;
        }
        struct Internal {
            LONG page;
            std::vector<std::vector<BYTE>> seps;
            std::vector<LONG> children;
        };
        std::vector<std::vector<Internal>> internals;  // by depth
        // Largest key below each sound node, filled for leaves during the walk and for internal
        // nodes in the bottom-up pass.
        std::unordered_map<LONG, std::vector<BYTE>> maxKey;
        std::vector<LONG> leaves;
        std::vector<std::vector<BYTE>> leafFirst, leafLast;
        LONG entries = 0;
        std::vector<LONG> level{root};
        int depth = 0;
        bool sawLeafLevel = false;
        for (; !level.empty(); ++depth) {
            // Depth counts from 0, so reaching 12 here means that a thirteenth level is waiting.
            if (depth >= BTree::kMaxDepth) {
                Fault(name, root, "is deeper than " + Num(BTree::kMaxDepth) + " levels");
                break;
            }
            std::vector<LONG> next;
            internals.emplace_back();
            int leafCount = 0, internalCount = 0;
            for (std::size_t k = 0; k < level.size(); ++k) {
                const LONG page = level[k];
                if (!m_file.IsValidPage(page)) {
                    Fault(name, page, "is named as a node but lies outside the file");
                    continue;
                }
                // Claimed before it is read, so an unreadable or faulty page still counts as part
                // of this tree and is not reported again as unaccounted. A child pointer leading
                // back up the tree fails here, which ends cycles.
                auto [it, fresh] = m_owner.emplace(page, name);
                if (!fresh) {
                    Fault(name, page, "is also part of " + it->second);
                    continue;
                }
                Page pg;
                if (!Read(page, pg, name))
                    continue;
                const BYTE* p = pg.d;
                CString why = Structure(p, page);
                // VerifyNode runs only on a page whose layout is sound. The key calls further down
                // rely on both checks having passed.
                if (why.empty() && tree)
                    why = tree->VerifyNode(p, page);
                if (!why.empty()) {
                    Fault(name, page, why);
                    continue;
                }
                // The expected neighbours come from the parents' child order, not from the pages
                // themselves, so they are right even when the neighbour is faulty. The ends of a
                // level must link to 0, also across different parents.
                const LONG wantPrev = k > 0 ? level[k - 1] : 0;
                const LONG wantNext = k + 1 < level.size() ? level[k + 1] : 0;
                if (GetS32(p + kPrevOffset) != wantPrev)
                    Fault(name, page,
                          "links back to " + Num(GetS32(p + kPrevOffset)) + " instead of " + Num(wantPrev));
                if (GetS32(p + kNextOffset) != wantNext)
                    Fault(name, page,
                          "links forward to " + Num(GetS32(p + kNextOffset)) + " instead of " + Num(wantNext));
                const int n = NCount(p);
                if (p[kTypeOffset] == kNodeLeaf) {
                    ++leafCount;
                    leaves.push_back(page);
                    entries += n;
                    const BYTE* last = p + NSlot(p, n - 1);
                    const int lastLen = NLen(p, n - 1);
                    // Without a concrete tree the key's length is unknown, so the whole last entry
                    // is kept and the separator test below allows for the extra bytes.
                    const int kl = tree ? tree->GetKeyLength(last, lastLen) : lastLen;
                    maxKey[page].assign(last, last + kl);
                    if (tree) {
                        leafFirst.emplace_back(p + NSlot(p, 0), p + NSlot(p, 0) + NLen(p, 0));
                        leafLast.emplace_back(last, last + lastLen);
                    }
                } else {
                    ++internalCount;
                    Internal node;
                    node.page = page;
                    for (int i = 0; i <= n; ++i) {
                        node.children.push_back(Child(p, i));
                        next.push_back(Child(p, i));
                        // The separator is the entry without its 4-byte child pointer.
                        if (i < n)
                            node.seps.emplace_back(p + NSlot(p, i), p + NSlot(p, i) + NLen(p, i) - 4);
                    }
                    internals.back().push_back(std::move(node));
                }
            }
            if (leafCount && internalCount)
                Fault(name, level.front(), "has leaves and internal nodes on one level");
            if (leafCount) {
                sawLeafLevel = true;
                if (internalCount == 0) {
                    // The break skips the loop's own increment, so the leaf level is counted here.
                    // A root that is a leaf gives depth 1, a root above leaves gives 2, matching
                    // the header's height.
                    ++depth;
                    break;
                }
            }
            level = std::move(next);
        }

        // Separators against the largest key of their child, bottom up.
        for (auto lv = internals.rbegin(); lv != internals.rend(); ++lv) {
            for (const Internal& node : *lv) {
                for (std::size_t i = 0; i < node.seps.size(); ++i) {
                    auto it = maxKey.find(node.children[i]);
                    if (it == maxKey.end())
                        continue;  // the child was faulty; reported there
                    const std::vector<BYTE>& sep = node.seps[i];
                    const std::vector<BYTE>& mk = it->second;
                    // With a tree the keys must match byte for byte. Without one, a 5-byte
                    // separator passes when it equals the first 5 bytes of the child's last entry.
                    const bool equal = tree ? sep == mk
                                            : sep.size() <= mk.size() && std::equal(sep.begin(), sep.end(), mk.begin());
                    if (!equal)
                        Fault(name, node.page,
                              "separator " + Num(static_cast<std::int64_t>(i)) +
                                  " differs from the largest key of its child " + Num(node.children[i]));
                }
                auto it = maxKey.find(node.children.back());
                if (it != maxKey.end()) {
                    // A node's largest key is that of its rightmost child, handed up for the level
                    // above, which is handled next. It is copied first because the insertion may
                    // rehash the map and invalidate the iterator.
                    std::vector<BYTE> copy = it->second;
                    maxKey[node.page] = std::move(copy);
                }
            }
        }
        if (tree) {
            // leafFirst and leafLast were filled together with leaves, so the indexes agree.
            // Skipped leaves are absent, and the comparison is then between the sound leaves on
            // either side. Equal keys are a fault too.
            for (std::size_t k = 0; k + 1 < leafLast.size(); ++k) {
                if (tree->CompareKeys(leafLast[k].data(), static_cast<int>(leafLast[k].size()), leafFirst[k + 1].data(),
                                      static_cast<int>(leafFirst[k + 1].size())) >= 0)
                    Fault(name, leaves[k + 1], "begins with a key not above the last key of the leaf before it");
            }
        }
        if (header) {
            if (!sawLeafLevel)
                Fault(name, root, "has no leaf level");
            else if (header->m_height != depth)
                Fault(name, 0, "header gives height " + Num(header->m_height) + " but the tree has " + Num(depth) +
                                   " levels");
            if (!leaves.empty()) {
                if (header->m_firstLeaf != leaves.front())
                    Fault(name, 0, "header names first leaf " + Num(header->m_firstLeaf) + " instead of " +
                                       Num(leaves.front()));
                if (header->m_lastLeaf != leaves.back())
                    Fault(name, 0, "header names last leaf " + Num(header->m_lastLeaf) + " instead of " +
                                       Num(leaves.back()));
            }
            // Only leaves that passed their checks were added up, so a faulty leaf can bring this
            // line as well as its own.
            if (header->m_entryCount != entries)
                Fault(name, 0, "header counts " + Num(header->m_entryCount) + " entries but the leaves hold " +
                                   Num(entries));
        }
    }

    // Follows the chain from the file header, claiming pages as it goes. It must run after the
    // given trees, so that a page in both is reported here, and before Discover, which skips
    // claimed pages. A bad offset, a repeat or a failed read ends the walk, since the next link
    // cannot be relied on; a missing free marker does not.
    void CheckFreeChain() {
        const CString name = "free chain";
        LONG p = m_file.GetFirstFreePage();
        LONG n = 0;
        const LONG limit = m_file.GetPageCount();
        while (p != 0) {
            if (n >= limit + 1) {
                Fault(name, 0, "is longer than the file (a cycle)");
                break;
            }
            if (!m_file.IsValidPage(p)) {
                Fault(name, p, "names a page outside the file");
                break;
            }
            auto [it, fresh] = m_owner.emplace(p, name);
            if (!fresh) {
                Fault(name, p, it->second == name ? CString("appears twice on the chain (a cycle)")
                                                  : "is also part of " + it->second);
                break;
            }
            Page pg;
            if (!Read(p, pg, name))
                break;
            if (pg.d[0] != pagedfile::kFreeMarker)
                Fault(name, p, "is on the free chain but not marked free");
            ++n;
            p = GetS32(pg.d + pagedfile::kFreeNextOffset);
        }
        m_r.m_nFreePages = n;
        if (n != m_file.GetFreePageCount())
            Fault(name, 0, "header counts " + Num(m_file.GetFreePageCount()) + " free pages but the chain holds " +
                               Num(n));
    }

    // Looks for roots among unclaimed pages: nodes of sound layout with no siblings that no
    // unclaimed internal node names as a child. References are gathered over the whole area before
    // any root is chosen, because a child may lie before its parent in the file.
    void Discover() {
        const LONG end = m_file.GetPageAreaEnd();
        std::vector<LONG> candidates;
        std::unordered_set<LONG> referenced;
        // Counted in 64 bits, so that adding a page size near the top of the LONG range cannot
        // overflow.
        for (std::int64_t page = pagedfile::kHeaderAreaSize; page + kPageSize <= end; page += kPageSize) {
            const LONG pg32 = static_cast<LONG>(page);
            if (m_owner.count(pg32))
                continue;
            Page pg;
            try {
                BTPageBuffer* b = m_file.GetPage(pg32, TRUE);
                std::memcpy(pg.d, b->m_data, kPageSize);
            } catch (const CException&) {
                continue;  // reported below as unaccounted
            }
            if (!Structure(pg.d, pg32).empty())
                continue;
            if (pg.d[kTypeOffset] == kNodeInternal)
                for (int i = 0; i <= NCount(pg.d); ++i)
                    referenced.insert(Child(pg.d, i));
            if (GetS32(pg.d + kPrevOffset) == 0 && GetS32(pg.d + kNextOffset) == 0)
                candidates.push_back(pg32);
        }
        // The owner map is looked at again because a tree checked earlier in this loop may have
        // claimed the page meanwhile.
        for (LONG root : candidates)
            if (!referenced.count(root) && !m_owner.count(root))
                CheckTree("tree at " + Num(root), root, nullptr, nullptr);
    }

    // Must run last: whatever is unclaimed by now is a fault. Tree pages are told from free ones
    // by the owner name that CheckFreeChain uses, so the two strings must stay the same.
    void Account() {
        const LONG end = m_file.GetPageAreaEnd();
        LONG treePages = 0;
        for (const auto& [page, owner] : m_owner)
            if (owner != "free chain")
                ++treePages;
        m_r.m_nTreePages = treePages;
        for (std::int64_t page = pagedfile::kHeaderAreaSize; page + kPageSize <= end; page += kPageSize)
            if (!m_owner.count(static_cast<LONG>(page)))
                Fault("file", static_cast<LONG>(page), "is in no tree and not on the free chain");
    }

private:
    BTPagedFile& m_file;
    BTCheckResult& m_r;
    // Page offset to the name of the tree or chain that claimed it first; entries are never
    // removed or overwritten.
    std::unordered_map<LONG, CString> m_owner;
};

}  // namespace

// The checker writes into result by reference. Without bDiscover the unclaimed pages are not
// looked at and m_nTreePages stays 0.
BTCheckResult CheckPagedFile(BTPagedFile& file, const std::vector<BTCheckTree>& trees, bool bDiscover) {
    BTCheckResult result;
    result.m_nFilePages = file.GetPageCount();
    Checker checker(file, result);
    for (const BTCheckTree& t : trees)
        checker.CheckTree(t.m_strName, t.m_header.m_root, &t.m_header, t.m_pTree);
    checker.CheckFreeChain();
    if (bDiscover) {
        checker.Discover();
        checker.Account();
    }
    return result;
}

/*
 * Keeps variable-length entries in a B-tree of fixed-size pages, with the leaves of the tree
 * linked in key order for cursors. Descend records the path from the root, and inserts and deletes
 * then either edit the leaf in place or copy its entries to a shared scratch area and hand them to
 * ProcessNode. That method rewrites the node, shares with a neighbour or splits through
 * Redistribute, and passes the result up with ApplyToParent until a level absorbs it. A separator
 * in an internal node is the largest key below its child, so a changed maximum travels up through
 * PropagateMax. The recorded path and the scratch offsets hold for one operation, and derived
 * trees supply key comparison and lengths.
 */
#include "storage/tree/btree.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "platform/core/archive.h"
#include "storage/file/damage.h"

using namespace btree;
using pagedfile::Get16;
using pagedfile::Get32;
using pagedfile::GetS16;
using pagedfile::GetS32;
using pagedfile::kPageSize;
using pagedfile::Put16;
using pagedfile::Put32;

// ---------------------------------------------------------------------------
// Node page accessors (layout in btree_format.h)

namespace {

inline int NType(const BYTE* p) { return p[kTypeOffset]; }
// Read as signed, so a count of 0x8000 or more shows up as negative and VerifyNode refuses it.
inline int NCount(const BYTE* p) { return GetS16(p + kCountOffset); }
inline int NFree(const BYTE* p) { return GetS16(p + kFreeOffset); }
inline LONG NPrev(const BYTE* p) { return GetS32(p + kPrevOffset); }
inline LONG NNext(const BYTE* p) { return GetS32(p + kNextOffset); }
inline LONG NRight(const BYTE* p) { return GetS32(p + kRightmostOffset); }
// Slots grow down from kSlot0Offset, two bytes apiece, while entries grow up from the start of the
// node. Slot i holds the page offset of entry i.
inline int NSlot(const BYTE* p, int i) { return Get16(p + kSlot0Offset - 2 * i); }
inline void SetSlot(BYTE* p, int i, int v) { Put16(p + kSlot0Offset - 2 * i, static_cast<std::uint16_t>(v)); }
inline void SetPrev(BYTE* p, LONG v) { Put32(p + kPrevOffset, static_cast<std::uint32_t>(v)); }
inline void SetNext(BYTE* p, LONG v) { Put32(p + kNextOffset, static_cast<std::uint32_t>(v)); }
inline const BYTE* NEntry(const BYTE* p, int i) { return p + NSlot(p, i); }
// A node with n entries has n + 1 slots, the last one marking the end of the entries. No length is
// stored: slots 10, 15 and 22 mean entries of 5 and 7 bytes.
inline int NEntryLen(const BYTE* p, int i) { return NSlot(p, i + 1) - NSlot(p, i); }
// Internal nodes: key i and child i (child n is the rightmost).
inline int NKeyLen(const BYTE* p, int i) { return NEntryLen(p, i) - kChildPointerSize; }
// The child pointer is the tail of its entry, directly before the offset in slot i + 1. The
// rightmost child has no key and lives in the page header, so i may equal the count.
inline LONG NChild(const BYTE* p, int i) {
    return i == NCount(p) ? NRight(p) : GetS32(p + NSlot(p, i + 1) - kChildPointerSize);
}
inline int Capacity(bool leaf) { return leaf ? kLeafCapacity : kInternalCapacity; }

// The scratch area shared by all trees: copies of the entries and keys of
// the nodes an operation rebuilds. Items refer to it by offset, so it may
// grow while an operation runs.
struct Scratch {
    std::vector<BYTE> bytes;
    void Reset() { bytes.clear(); }
    // The insert may move the buffer, so a pointer from At must not be kept across a call to Add;
    // offsets stay good. The source must not lie inside the scratch area itself.
    std::uint32_t Add(const BYTE* p, int n) {
        const std::uint32_t off = static_cast<std::uint32_t>(bytes.size());
        bytes.insert(bytes.end(), p, p + n);
        return off;
    }
    const BYTE* At(std::uint32_t off) const { return bytes.data() + off; }
};

// One buffer serves every tree, and an insert or delete resets it at its start. The offsets of one
// operation must therefore be finished with before another insert or delete begins, even on a
// different tree.
Scratch& GetScratch() {
    static Scratch s;
    if (s.bytes.capacity() == 0)
        s.bytes.reserve(64 * 1024);
    return s;
}

}  // namespace

// A leaf entry, or an internal pair (key, child). In an internal node's item
// list the last item is the rightmost child, whose key is not stored in the
// node: keep = true marks such an absent key. In an edit for a parent,
// keep = true means "the key the parent has for the last replaced child".
struct BTree::Item {
    // Start of the bytes in the scratch area: the whole entry for a leaf, the key alone for an
    // internal node.
    std::uint32_t off = 0;
    int len = 0;
    LONG child = 0;
    bool keep = false;
};

// Replace the parent's items [pos, pos + count) by pairs.
struct BTree::Edit {
    int pos = 0;
    int count = 0;
    std::vector<Item> pairs;
};

// A pinned node buffer, unpinned when it goes out of scope.
class BTree::Node {
public:
    Node() = default;
    // Takes over a pin that is already held, as GetPage and NewNode return it, and adds none of
    // its own.
    explicit Node(BTPageBuffer* b) : m_b(b) {}
    ~Node() {
        if (m_b)
            m_b->Unpin();
    }
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;
    // Reset(nullptr) gives the pin back early. Callers do this before a page is freed or handed to
    // code that rewrites it, and must not use pointers into the page afterwards.
    void Reset(BTPageBuffer* b) {
        if (m_b)
            m_b->Unpin();
        m_b = b;
    }
    BYTE* d() const { return m_b->m_data; }
    BTPageBuffer* buf() const { return m_b; }
    LONG page() const { return m_b->m_page; }
    void Dirty() const { m_b->SetDirty(); }

private:
    BTPageBuffer* m_b = nullptr;
};

// ---------------------------------------------------------------------------
// Header

void BTreeHeader::Load(const BYTE* p) {
    // The layout is five 32-bit fields at offsets 0 to 16 and a 16-bit height at 20. Store must
    // write the same layout.
    m_root = GetS32(p);
    m_firstLeaf = GetS32(p + 4);
    m_lastLeaf = GetS32(p + 8);
    m_entryCount = GetS32(p + 12);
    m_objectCount = GetS32(p + 16);
    m_height = GetS16(p + 20);
}

void BTreeHeader::Store(BYTE* p) const {
    Put32(p, static_cast<std::uint32_t>(m_root));
    Put32(p + 4, static_cast<std::uint32_t>(m_firstLeaf));
    Put32(p + 8, static_cast<std::uint32_t>(m_lastLeaf));
    Put32(p + 12, static_cast<std::uint32_t>(m_entryCount));
    Put32(p + 16, static_cast<std::uint32_t>(m_objectCount));
    Put16(p + 20, static_cast<std::uint16_t>(m_height));
}

BTree::BTree(BTPagedFile* file) : m_pFile(file) {}

BTree::~BTree() = default;

// Leaves the tree empty until a header is loaded with Serialize; pages already in the file are not
// looked at.
int BTree::Attach(BTPagedFile* file) {
    m_pFile = file;
    m_header = BTreeHeader{};
    return 0;
}

// Only the header goes through the archive. The nodes stay in the paged file, so header and pages
// must be saved as a matching pair.
void BTree::Serialize(CArchive& ar) {
    BYTE raw[kTreeHeaderSize];
    if (ar.IsStoring()) {
        m_header.Store(raw);
        ar.Write(raw, kTreeHeaderSize);
    } else {
        ar.ReadExact(raw, kTreeHeaderSize);
        m_header.Load(raw);
    }
}

// The stored bytes may be a full entry or, for seeking and deleting, just a key. A length outside
// 1 to kMaxEntryLength throws before the old content is touched.
void BTree::SetCurrentEntry(const void* bytes, int n) {
    if (n < 1 || n > kMaxEntryLength)
        throw CNotSupportedException();
    std::memcpy(m_current, bytes, static_cast<std::size_t>(n));
    m_nCurrentLength = n;
}

void BTree::Damage(LONG page, const char* what) const {
    BTDamageException::Throw(m_pFile ? m_pFile->GetPathName() : CString(), page, what);
}

// ---------------------------------------------------------------------------
// Verification of pages read from the file

CString BTree::VerifyNode(const BYTE* p, LONG page) const {
    // Returns an empty string for a well-formed node and otherwise the reason. The tests build on
    // one another: the type gives the start offset, the start bounds the count, and only then are
    // the slots up to n read.
    const int type = NType(p);
    if (type != kNodeLeaf && type != kNodeInternal)
        return "The page is not a B-tree node.";
    const bool leaf = type == kNodeLeaf;
    const int start = leaf ? kLeafEntriesStart : kInternalEntriesStart;
    const int n = NCount(p);
    // Slot n lies at kSlot0Offset - 2 * n, so this bound keeps the slot array from reaching below
    // the start of the entries.
    if (n < 0 || 2 * n > kSlot0Offset - start)
        return "The node's entry count is impossible.";
    // An internal node may have no entries, since its rightmost child alone is enough. ProcessNode
    // relies on that for a lone child.
    if (leaf && n == 0)
        return "A leaf holds no entries.";
    if (NSlot(p, 0) != start)
        return "The node's first slot does not point at its first entry.";
    const int end = NSlot(p, n);
    if (end > kSlot0Offset - 2 * n)
        return "The node's entries run into its slot array.";
    // The free bytes are the gap between the end of the entries and the lowest slot. The same
    // formula is used in WriteNode, and the in-place edits must keep it true or the page is
    // refused when it is next read.
    if (NFree(p) != kSlot0Offset - end - 2 * n)
        return "The node's free-byte count does not match its slots.";
    // Zero means no sibling on that side.
    const LONG links[2] = {NPrev(p), NNext(p)};
    for (LONG link : links)
        if (link != 0 && (link == page || !m_pFile->IsValidPage(link)))
            return "A sibling link of the node is outside the file.";
    for (int i = 0; i < n; ++i) {
        const int len = NSlot(p, i + 1) - NSlot(p, i);
        if (leaf) {
            if (len < 1 || len > kMaxEntryLength)
                return "A leaf entry has an impossible length.";
            const BYTE* e = NEntry(p, i);
            if (GetEntryLength(e, len) != len)
                return "A leaf entry's own length disagrees with its slots.";
            const int kl = GetKeyLength(e, len);
            if (kl < 1 || kl > len || kl > kMaxKeyLength)
                return "A leaf entry's key length is impossible.";
        } else {
            if (len < kChildPointerSize + 1 || len > kMaxKeyLength + kChildPointerSize)
                return "An internal entry has an impossible length.";
            const LONG child = GetS32(p + NSlot(p, i + 1) - kChildPointerSize);
            if (child == page || !m_pFile->IsValidPage(child))
                return "A child pointer is outside the file.";
        }
        // Neighbours must be strictly ascending, so equal keys in one node count as damage. The
        // child pointer is cut off an internal entry before the comparison because it is not part
        // of the key.
        if (i > 0) {
            const int prevLen = NEntryLen(p, i - 1) - (leaf ? 0 : kChildPointerSize);
            const int curLen = len - (leaf ? 0 : kChildPointerSize);
            if (CompareKeys(NEntry(p, i - 1), prevLen, NEntry(p, i), curLen) >= 0)
                return "The node's keys are not in ascending order.";
        }
    }
    if (!leaf) {
        const LONG right = NRight(p);
        if (right == page || !m_pFile->IsValidPage(right))
            return "The rightmost child pointer is outside the file.";
    }
    return {};
}

// Returns the buffer pinned, and the caller must unpin it, usually by wrapping it in a Node. A
// page is verified once for as long as its buffer stays marked as checked. The pin is taken after
// the check, so a damage exception leaves none behind.
BTPageBuffer* BTree::GetPage(LONG page) {
    BTPageBuffer* b = m_pFile->GetPage(page, TRUE);
    if (!b->m_bChecked) {
        CString why = VerifyNode(b->m_data, page);
        if (!why.empty()) {
            BTDamageException::Throw(m_pFile->GetPathName(), page, why);
        }
        b->m_bChecked = true;
    }
    b->Pin();
    return b;
}

// Used where a key is cut out of a leaf entry to become a separator; the length must lie between 1
// and the smaller of the entry length and kMaxKeyLength.
int BTree::CheckedKeyLength(const BYTE* entry, int len, LONG page) const {
    const int kl = GetKeyLength(entry, len);
    if (kl < 1 || kl > len || kl > kMaxKeyLength)
        Damage(page, "An entry's key length is impossible.");
    return kl;
}

// The page is marked as checked although a leaf without entries would not pass VerifyNode. The
// caller must fill it through WriteNode while it still holds the returned pin.
BTPageBuffer* BTree::NewNode(int type) {
    BTPageBuffer* b = m_pFile->AllocPage();
    b->m_data[kTypeOffset] = static_cast<BYTE>(type);
    const int start = type == kNodeLeaf ? kLeafEntriesStart : kInternalEntriesStart;
    SetSlot(b->m_data, 0, start);
    Put16(b->m_data + kFreeOffset, static_cast<std::uint16_t>(kSlot0Offset - start));
    b->m_bChecked = true;
    b->Pin();
    return b;
}

void BTree::FreeNode(LONG page) {
    m_pFile->FreePage(page);
}

// ---------------------------------------------------------------------------
// Search

int BTree::SearchNode(const BYTE* p, const BYTE* key, int len, bool& exact) const {
    // A binary search for the first key that is not below the one sought. With keys 10, 20, 30,
    // the key 20 gives position 1 and exact, 25 gives 2, and 35 gives 3. In an internal node the
    // result is also the child to follow: separators are the largest keys of their children, and
    // the count itself selects the rightmost child.
    const bool leaf = NType(p) == kNodeLeaf;
    int lo = 0, hi = NCount(p);
    exact = false;
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        const int elen = NEntryLen(p, mid) - (leaf ? 0 : kChildPointerSize);
        const int c = CompareKeys(key, len, NEntry(p, mid), elen);
        if (c < 0) {
            hi = mid;
        } else if (c > 0) {
            lo = mid + 1;
        } else {
            exact = true;
            return mid;
        }
    }
    return lo;
}

// Fills m_path with the page and child position taken at each internal level and returns the leaf
// page. A tree of height 3 leaves the root in m_path[0], the middle node in m_path[1] and m_nDepth
// at 2. The methods that change nodes climb back along this path, so it must be fresh when they
// start.
LONG BTree::Descend(const BYTE* key, int len) {
    m_nDepth = 0;
    const int height = m_header.m_height;
    // Bounds the number of path entries written below and refuses a height of zero under a root
    // that exists.
    if (height < 1 || height > kMaxDepth)
        Damage(0, "The tree header gives an impossible height.");
    LONG page = m_header.m_root;
    for (int level = 0; level < height - 1; ++level) {
        Node node(GetPage(page));
        if (NType(node.d()) != kNodeInternal)
            Damage(page, "A leaf was found above the leaf level.");
        bool exact;
        const int pos = SearchNode(node.d(), key, len, exact);
        m_path[m_nDepth++] = {page, pos};
        page = NChild(node.d(), pos);
    }
    {
        // Reading the leaf here checks its type before a caller treats its content as entries.
        Node leaf(GetPage(page));
        if (NType(leaf.d()) != kNodeLeaf)
            Damage(page, "An internal node was found at the leaf level.");
    }
    return page;
}

// ---------------------------------------------------------------------------
// Building node images

void BTree::MaterializeLeaf(const BYTE* p, std::vector<Item>& out) {
    // Copies the entry area in one block and turns slot offsets into scratch offsets. The items
    // outlive the page, which may then be rewritten or freed.
    Scratch& s = GetScratch();
    const int n = NCount(p);
    const std::uint32_t base = s.Add(p + NSlot(p, 0), NSlot(p, n) - NSlot(p, 0));
    for (int i = 0; i < n; ++i) {
        Item it;
        it.off = base + static_cast<std::uint32_t>(NSlot(p, i) - NSlot(p, 0));
        it.len = NEntryLen(p, i);
        out.push_back(it);
    }
}

// A node with n entries gives n + 1 items. With two entries these are (k0, c0), (k1, c1) and the
// rightmost child without a key. The child pointers are copied along with the block, but an item's
// length covers only its key.
void BTree::MaterializeInternal(const BYTE* p, std::vector<Item>& out) {
    Scratch& s = GetScratch();
    const int n = NCount(p);
    const std::uint32_t base = s.Add(p + NSlot(p, 0), NSlot(p, n) - NSlot(p, 0));
    for (int i = 0; i < n; ++i) {
        Item it;
        it.off = base + static_cast<std::uint32_t>(NSlot(p, i) - NSlot(p, 0));
        it.len = NKeyLen(p, i);
        it.child = NChild(p, i);
        out.push_back(it);
    }
    Item right;
    right.child = NRight(p);
    right.keep = true;
    out.push_back(right);
}

namespace {
// Bytes an item takes in a node with its slot.
inline int ItemSize(int len, bool leaf) { return leaf ? len + 2 : len + kChildPointerSize + 2; }
}  // namespace

// Writes items [a, b) as the node's content. Internal: items [a, b-1) are
// the entries and item b-1 gives the rightmost child.
void BTree::WriteNode(BYTE* p, int type, const std::vector<Item>& items, std::size_t a, std::size_t b, LONG prev,
                      LONG next) {
    // The items must fit the node, which callers establish first, as there is no check here.
    // Nothing is marked dirty either; that is left to the caller.
    const Scratch& s = GetScratch();
    const bool leaf = type == kNodeLeaf;
    const std::size_t last = leaf ? b : b - 1;
    // The node is built aside and copied over in one go, so bytes between the entries and the
    // slots are zero instead of remains of the old content.
    BYTE image[kPageSize];
    std::memset(image, 0, kPageSize);
    image[kTypeOffset] = static_cast<BYTE>(type);
    int off = leaf ? kLeafEntriesStart : kInternalEntriesStart;
    int n = 0;
    for (std::size_t i = a; i < last; ++i, ++n) {
        SetSlot(image, n, off);
        std::memcpy(image + off, s.At(items[i].off), static_cast<std::size_t>(items[i].len));
        off += items[i].len;
        if (!leaf) {
            Put32(image + off, static_cast<std::uint32_t>(items[i].child));
            off += kChildPointerSize;
        }
    }
    // The closing slot marks the end of the last entry, without which that entry has no length.
    SetSlot(image, n, off);
    Put16(image + kCountOffset, static_cast<std::uint16_t>(n));
    Put16(image + kFreeOffset, static_cast<std::uint16_t>(kSlot0Offset - off - 2 * n));
    SetPrev(image, prev);
    SetNext(image, next);
    if (!leaf)
        Put32(image + kRightmostOffset, static_cast<std::uint32_t>(items[b - 1].child));
    std::memcpy(p, image, kPageSize);
}

// ---------------------------------------------------------------------------
// Partition of an item list over nodes

namespace {

struct Partitioner {
    const std::vector<int>& pre;  // pre[i] = size of items [0, i)
    bool leaf;
    int cap;

    // Bytes of the node holding items [a, b).
    int Cost(std::size_t a, std::size_t b) const {
        // The key of an internal node's last item is not stored, so that item costs nothing. With
        // pre = {0, 10, 22, 30}, items [0, 3) cost 30 bytes in a leaf and 22 in an internal node.
        return leaf ? pre[b] - pre[a] : pre[b - 1] - pre[a];
    }
    bool Fits(std::size_t a, std::size_t b) const { return b > a && Cost(a, b) <= cap; }
};

// Cut points c[0] = 0 < c[1] < ... < c[m] = N for the fewest nodes (at least
// minGroups), as evenly filled as the items allow. Internal nodes get at
// least two items (one entry) each where possible.
std::vector<std::size_t> Partition(const std::vector<int>& pre, bool leaf, int minGroups) {
    // Tries one node, then two, then three, and takes the first number that works. With minGroups
    // above 1 the single node is skipped.
    const std::size_t N = pre.size() - 1;
    Partitioner P{pre, leaf, Capacity(leaf)};
    if (minGroups <= 1 && P.Fits(0, N))
        return {0, N};
    const std::size_t minItems = leaf ? 1 : 2;
    // Two nodes: the most even split that fits.
    for (std::size_t need = minItems; need >= 1; --need) {
        std::size_t best = 0;
        int bestScore = std::numeric_limits<int>::max();
        for (std::size_t i = need; i + need <= N; ++i) {
            if (!P.Fits(0, i) || !P.Fits(i, N))
                continue;
            // The fuller node decides, so the smallest maximum wins and the earlier cut wins a
            // tie. Leaf items of 10, 10, 10 and 40 bytes with a capacity of 50 are cut after the
            // third: that scores 40, and a cut after the second scores 50.
            const int score = std::max(P.Cost(0, i), P.Cost(i, N));
            if (score < bestScore) {
                bestScore = score;
                best = i;
            }
        }
        if (best != 0)
            return {0, best, N};
        if (need == 1)
            break;
    }
    // Three nodes.
    for (std::size_t need = minItems; need >= 1; --need) {
        std::size_t bi = 0, bj = 0;
        int bestScore = std::numeric_limits<int>::max();
        for (std::size_t i = need; i + 2 * need <= N; ++i) {
            if (!P.Fits(0, i))
                continue;
            // The j that splits [i, N) most evenly, and its neighbours.
            const int half = (pre[N] - pre[i]) / 2 + pre[i];
            // For a given first cut the prefix sums are searched for the middle of the rest, which
            // avoids trying every pair of cuts. The search range leaves at least need items on
            // both sides.
            std::size_t j = static_cast<std::size_t>(std::lower_bound(pre.begin() + static_cast<long>(i + need),
                                                                      pre.begin() + static_cast<long>(N - need + 1),
                                                                      half) -
                                                     pre.begin());
            // lower_bound gives the first sum at or past the middle, so the cut before it may be
            // the more even one. The range test below drops candidates that step outside.
            for (std::size_t cand : {j - 1, j, j + 1}) {
                if (cand < i + need || cand + need > N)
                    continue;
                if (!P.Fits(i, cand) || !P.Fits(cand, N))
                    continue;
                const int score = std::max({P.Cost(0, i), P.Cost(i, cand), P.Cost(cand, N)});
                if (score < bestScore) {
                    bestScore = score;
                    bi = i;
                    bj = cand;
                }
            }
        }
        if (bi != 0)
            return {0, bi, bj, N};
        if (need == 1)
            break;
    }
    // More nodes (only long keys in unlucky order come here): fill greedily.
    std::vector<std::size_t> cuts{0};
    // A group starts with one item whatever its size, so the loop moves forward each time round.
    std::size_t a = 0;
    while (a < N) {
        std::size_t b = a + 1;
        while (b < N && P.Fits(a, b + 1))
            ++b;
        cuts.push_back(b);
        a = b;
    }
    return cuts;
}

// Cut points {0, k, N} for a node at the right edge of its level that
// overflowed by an append: the left node keeps as much as fits and the new
// right node takes the rest, so that ascending inserts leave full nodes
// behind them instead of sharing with the left neighbour at every overflow.
// Empty when no such cut exists (the caller partitions as usual).
std::vector<std::size_t> RightEdgeCuts(const std::vector<int>& pre, bool leaf) {
    // With leaf items of 30 bytes and a capacity of 100, four items are cut 3 and 1, where
    // Partition would cut them 2 and 2.
    const std::size_t N = pre.size() - 1;
    Partitioner P{pre, leaf, Capacity(leaf)};
    const std::size_t minItems = leaf ? 1 : 2;
    for (std::size_t k = N >= minItems ? N - minItems : 0; k >= minItems; --k) {
        // k falls from the largest possible left part, so the first one that fits is the fullest.
        // If the rest does not fit then, a smaller k would only make it bigger, and the search
        // stops with no cut.
        if (P.Fits(0, k))
            return P.Fits(k, N) ? std::vector<std::size_t>{0, k, N} : std::vector<std::size_t>{};
    }
    return {};
}

}  // namespace

// ---------------------------------------------------------------------------
// Structure changes

// Removes a node from its level's list (the node itself is freed by the
// caller).
void BTree::Unlink(LONG page, bool leaf) {
    // Must run before the page is freed, because the neighbours are read from its links. Both
    // neighbours have to point back at this page, otherwise the level's list is reported as
    // damaged.
    LONG prev, next;
    {
        Node node(GetPage(page));
        prev = NPrev(node.d());
        next = NNext(node.d());
    }
    if (prev) {
        Node p(GetPage(prev));
        if (NNext(p.d()) != page)
            Damage(prev, "Sibling links of a level disagree.");
        SetNext(p.d(), next);
        p.Dirty();
    }
    if (next) {
        Node n(GetPage(next));
        if (NPrev(n.d()) != page)
            Damage(next, "Sibling links of a level disagree.");
        SetPrev(n.d(), prev);
        n.Dirty();
    }
    // The header's first and last leaf are the entry points for cursors, so they move to the
    // neighbour; zero is stored when there is none.
    if (leaf) {
        if (m_header.m_firstLeaf == page)
            m_header.m_firstLeaf = next;
        if (m_header.m_lastLeaf == page)
            m_header.m_lastLeaf = prev;
    }
}

// The node at `level` (0 = root; m_nDepth = the leaf) gets `items` as its new
// content. It is written back when it fits, else shares with or splits into
// neighbours; the parent learns of every change through an edit.
void BTree::ProcessNode(int level, LONG page, bool leaf, std::vector<Item>& items, bool lastChanged, bool deleting) {
    // The cases run in this order: an emptied node, the root, a node that can be written back, an
    // append at the right edge, a node without a partner, and a pair that shares. m_path must
    // still describe the way down to this node.
    const Scratch& s = GetScratch();
    if (items.empty()) {
        // An emptied node leaves the tree.
        if (level == 0) {
            FreeNode(page);
            // The object count does not depend on the entries and is carried over the header
            // reset.
            const LONG objects = m_header.m_objectCount;
            m_header = BTreeHeader{};
            m_header.m_objectCount = objects;
            return;
        }
        Unlink(page, leaf);
        FreeNode(page);
        // An edit without pairs takes the child out of the parent. If it was the parent's last
        // child, the parent is emptied in turn and the removal goes on up.
        Edit edit;
        edit.pos = m_path[level - 1].pos;
        edit.count = 1;
        ApplyToParent(level - 1, edit, deleting);
        return;
    }

    // An internal node whose last item has a real key: its largest key
    // changed; the key goes up and the item becomes the rightmost child.
    Item newMax;
    bool maxChanged = false;
    // This happens when the rightmost child was removed or replaced. From (k0, c0), (k1, c1), (-,
    // c2), dropping c2 leaves (k1, c1) last: c1 becomes the rightmost child and k1 is now the
    // largest key below this node.
    if (!leaf && !items.back().keep) {
        newMax = items.back();
        maxChanged = true;
        items.back().keep = true;
    }
    if (leaf && lastChanged) {
        const Item& lastEntry = items.back();
        newMax.off = lastEntry.off;
        newMax.len = CheckedKeyLength(s.At(lastEntry.off), lastEntry.len, page);
        maxChanged = true;
    }

    // The last item of an internal node takes no entry space, only the header field, and is left
    // out of the sum.
    int used = 0;
    for (std::size_t i = 0; i < items.size(); ++i)
        if (leaf || i + 1 < items.size())
            used += ItemSize(items[i].len, leaf);
    const int cap = Capacity(leaf);
    const int freeAfter = cap - used;

    if (level == 0) {
        // Each step that drops the root lowers the height by one. The loop goes on while the new
        // root is itself an internal node without entries, and its pin is released before it is
        // freed.
        if (!leaf && items.size() == 1) {
            // A root with a single child gives way to it.
            LONG child = items[0].child;
            FreeNode(page);
            m_header.m_root = child;
            --m_header.m_height;
            while (m_header.m_height > 1) {
                Node c(GetPage(child));
                if (NType(c.d()) != kNodeInternal || NCount(c.d()) != 0)
                    break;
                const LONG grandChild = NRight(c.d());
                c.Reset(nullptr);
                FreeNode(child);
                child = grandChild;
                m_header.m_root = child;
                --m_header.m_height;
            }
            return;
        }
        // The root has no siblings, so both links are written as zero.
        if (used <= cap) {
            Node node(GetPage(page));
            WriteNode(node.d(), leaf ? kNodeLeaf : kNodeInternal, items, 0, items.size(), 0, 0);
            node.Dirty();
            return;
        }
        // At level 0 Redistribute puts a new root above the pieces, so no parent position is
        // needed.
        const LONG pages[1] = {page};
        Redistribute(0, leaf, items, pages, 1, 0, lastChanged, false, deleting, m_bAppending && !deleting);
        return;
    }

    // A leaf is rebalanced for space only on a delete or a replacement, so an insert leaves a
    // sparse leaf alone. Internal nodes are checked on any change. On overflow freeAfter is
    // negative and this stays false.
    const bool underflow =
        leaf ? (deleting && freeAfter > kLeafRebalanceFree) : (freeAfter > kInternalRebalanceFree);
    // The siblings do not change here. The links are read from the page as arguments, before
    // WriteNode overwrites it.
    if (used <= cap && !underflow) {
        Node node(GetPage(page));
        WriteNode(node.d(), leaf ? kNodeLeaf : kNodeInternal, items, 0, items.size(), NPrev(node.d()),
                  NNext(node.d()));
        node.Dirty();
        if (maxChanged)
            PropagateMax(level - 1, newMax);
        return;
    }

    const int pos = m_path[level - 1].pos;
    // A node without a next sibling is the last one of its level. Splitting it at once keeps the
    // left part full, where sharing with the left neighbour would even both out.
    if (used > cap && m_bAppending && !deleting) {
        // An append that overflows a node on the tree's right edge: split.
        bool rightmost;
        {
            Node node(GetPage(page));
            rightmost = NNext(node.d()) == 0;
        }
        if (rightmost) {
            // The real key goes back into the last item, so that Redistribute hands it to the
            // parent with the last pair. Left marked as absent, the parent would put its old key
            // there.
            if (maxChanged && !leaf) {
                items.back().off = newMax.off;
                items.back().len = newMax.len;
                items.back().keep = false;
            }
            const LONG pages[1] = {page};
            Redistribute(level, leaf, items, pages, 1, pos, lastChanged, false, deleting, true);
            return;
        }
    }

    // A partner under the same parent: the next child, else the previous one.
    LONG parentPage = m_path[level - 1].page;
    int parentCount;
    LONG partner = 0;
    bool partnerIsRight = true;
    Item parentKeyLeft;  // the parent's key for the left node of the pair
    {
        Node parent(GetPage(parentPage));
        parentCount = NCount(parent.d());
        if (pos > parentCount)
            Damage(parentPage, "A descent position is outside its node.");
        // With two entries the parent has children 0 to 2: position 1 pairs with 2, and position
        // 2, the rightmost, pairs with 1. The separator between the two is copied to the scratch
        // area because the parent is rewritten later.
        if (pos < parentCount) {
            partner = NChild(parent.d(), pos + 1);
            partnerIsRight = true;
            parentKeyLeft.off = GetScratch().Add(NEntry(parent.d(), pos), NKeyLen(parent.d(), pos));
            parentKeyLeft.len = NKeyLen(parent.d(), pos);
        } else if (pos > 0) {
            partner = NChild(parent.d(), pos - 1);
            partnerIsRight = false;
            parentKeyLeft.off = GetScratch().Add(NEntry(parent.d(), pos - 1), NKeyLen(parent.d(), pos - 1));
            parentKeyLeft.len = NKeyLen(parent.d(), pos - 1);
        }
    }

    if (!partner) {
        if (used <= cap) {
            // Underfull but alone under its parent: nothing to share with.
            Node node(GetPage(page));
            WriteNode(node.d(), leaf ? kNodeLeaf : kNodeInternal, items, 0, items.size(), NPrev(node.d()),
                      NNext(node.d()));
            node.Dirty();
            if (maxChanged)
                PropagateMax(level - 1, newMax);
            return;
        }
        // As in the append case, the new largest key must travel with the last item for the parent
        // to learn of it.
        if (maxChanged && !leaf) {
            items.back().off = newMax.off;
            items.back().len = newMax.len;
            items.back().keep = false;
        }
        const LONG pages[1] = {page};
        Redistribute(level, leaf, items, pages, 1, pos, lastChanged, false, deleting);
        return;
    }

    // Gather the pair in key order. For internal nodes the left node's
    // rightmost child takes the parent's key for it (or the left node's new
    // largest key), so that the separator between the pair comes down.
    std::vector<Item> all;
    std::vector<Item> other;
    {
        Node p(GetPage(partner));
        if (NType(p.d()) != (leaf ? kNodeLeaf : kNodeInternal))
            Damage(partner, "Nodes of one level have different types.");
        if (leaf)
            MaterializeLeaf(p.d(), other);
        else
            MaterializeInternal(p.d(), other);
    }
    if (partnerIsRight) {
        all = std::move(items);
        if (!leaf) {
            // The left node's rightmost child gets a real key now that it stands in the middle of
            // the list. With left (5, c0), (-, c1), separator 9 and right (12, c2), (-, c3), the
            // list becomes (5, c0), (9, c1), (12, c2), (-, c3).
            Item& joint = all.back();
            if (maxChanged) {
                joint.off = newMax.off;
                joint.len = newMax.len;
            } else {
                joint.off = parentKeyLeft.off;
                joint.len = parentKeyLeft.len;
            }
            joint.keep = false;
        }
        all.insert(all.end(), other.begin(), other.end());
        // The last entry of the pair is the partner's and has not changed, so lastChanged is false
        // and the parent's key for the right node stays.
        const LONG pages[2] = {page, partner};
        Redistribute(level, leaf, all, pages, 2, pos, false, true, deleting);
    } else {
        all = std::move(other);
        if (!leaf) {
            Item& joint = all.back();
            joint.off = parentKeyLeft.off;
            joint.len = parentKeyLeft.len;
            joint.keep = false;
        }
        // Here the changed node is the right one, so its new largest key stays on the last item
        // and goes to the parent.
        if (!leaf && maxChanged) {
            items.back().off = newMax.off;
            items.back().len = newMax.len;
            items.back().keep = false;
        }
        all.insert(all.end(), items.begin(), items.end());
        // The run starts at the partner, one child to the left, hence pos - 1.
        const LONG pages[2] = {partner, page};
        Redistribute(level, leaf, all, pages, 2, pos - 1, lastChanged, true, deleting);
    }
}

// Lays `items` out over the fewest nodes at `level`, reusing the nPages
// existing nodes (left to right, adjacent on their level, children
// parentPos.. of their parent), and tells the parent. lastChanged: the
// last leaf entry of the list is not the last entry the last node had.
// rightEdge: an append at the right edge, cut as RightEdgeCuts says.
void BTree::Redistribute(int level, bool leaf, std::vector<Item>& items, const LONG* pages, int nPages,
                         int parentPos, bool lastChanged, bool allowMerge, bool deleting, bool rightEdge) {
    const Scratch& s = GetScratch();
    const int type = leaf ? kNodeLeaf : kNodeInternal;
    // pre[i] is the size of the first i items, so the cost of a range is one subtraction.
    std::vector<int> pre(items.size() + 1, 0);
    for (std::size_t i = 0; i < items.size(); ++i)
        pre[i + 1] = pre[i] + ItemSize(items[i].len, leaf);
    std::vector<std::size_t> cuts;
    if (rightEdge)
        cuts = RightEdgeCuts(pre, leaf);
    // Reached for ordinary calls and when no right-edge cut exists.
    if (cuts.empty())
        cuts = Partition(pre, leaf, allowMerge ? 1 : 2);
    const int m = static_cast<int>(cuts.size()) - 1;

    // Tested before this call changes a page.
    if (level == 0 && m > 1 && m_header.m_height >= kMaxDepth)
        Damage(pages[0], "The tree would grow deeper than its format allows.");

    // The outer neighbours of the run of nodes.
    LONG outerPrev, outerNext;
    {
        Node first(GetPage(pages[0]));
        outerPrev = NPrev(first.d());
        outerNext = NNext(first.d());
        if (nPages == 2) {
            Node second(GetPage(pages[1]));
            // The two pages must be direct neighbours in both directions, because the new run is
            // linked in their place.
            if (outerNext != pages[1] || NPrev(second.d()) != pages[0])
                Damage(pages[0], "Sibling links of a level disagree.");
            outerNext = NNext(second.d());
        }
    }

    // The pages of the new run: a merge keeps the right node; extra nodes go
    // between the left and the right one (after the only one). All stay
    // pinned until they are written: a new node must not be evicted and read
    // back before it holds entries.
    struct PinnedRun {
        // The destructor returns the pins on every way out of the method, including an exception
        // from a later page access.
        std::vector<BTPageBuffer*> bufs;
        ~PinnedRun() {
            for (BTPageBuffer* b : bufs)
                b->Unpin();
        }
    } pinned;
    std::vector<LONG> run;
    // Two nodes become one. The left page can be freed at once, since its entries are in the
    // scratch area.
    if (m < nPages) {
        FreeNode(pages[0]);
        pinned.bufs.push_back(GetPage(pages[1]));
    } else {
        pinned.bufs.push_back(GetPage(pages[0]));
        for (int k = nPages; k < m; ++k)
            pinned.bufs.push_back(NewNode(type));
        if (nPages == 2)
            pinned.bufs.push_back(GetPage(pages[1]));
    }
    for (BTPageBuffer* b : pinned.bufs)
        run.push_back(b->m_page);

    for (int k = 0; k < m; ++k) {
        BTPageBuffer* b = pinned.bufs[static_cast<std::size_t>(k)];
        const LONG prev = k == 0 ? outerPrev : run[static_cast<std::size_t>(k) - 1];
        const LONG next = k == m - 1 ? outerNext : run[static_cast<std::size_t>(k) + 1];
        WriteNode(b->m_data, type, items, cuts[static_cast<std::size_t>(k)], cuts[static_cast<std::size_t>(k) + 1],
                  prev, next);
        b->SetDirty();
    }
    // True after a merge, where the run starts with the former right page and the node to its left
    // still points at the freed one.
    if (outerPrev && run.front() != pages[0]) {
        Node n(GetPage(outerPrev));
        SetNext(n.d(), run.front());
        n.Dirty();
    }
    // True when a single node was split. If page 7 with next page 9 becomes 7 and 12, page 9 must
    // now point back at 12.
    if (outerNext && run.back() != pages[nPages - 1]) {
        Node n(GetPage(outerNext));
        SetPrev(n.d(), run.back());
        n.Dirty();
    }
    // A run without an outer neighbour on one side contains that end of the leaf list, so the
    // header follows it.
    if (leaf) {
        if (outerPrev == 0)
            m_header.m_firstLeaf = run.front();
        if (outerNext == 0)
            m_header.m_lastLeaf = run.back();
    }

    // The pairs for the parent: each node's largest key.
    Edit edit;
    edit.pos = parentPos;
    edit.count = nPages;
    for (int k = 0; k < m; ++k) {
        Item pair;
        pair.child = run[static_cast<std::size_t>(k)];
        const Item& lastItem = items[cuts[static_cast<std::size_t>(k) + 1] - 1];
        const bool lastNode = k == m - 1;
        if (leaf) {
            // If a child with separator 50 is split into A and B and its last entry stayed, A
            // brings its own largest key and B keeps the 50.
            if (lastNode && !lastChanged) {
                pair.keep = true;
            } else {
                pair.off = lastItem.off;
                pair.len = CheckedKeyLength(s.At(lastItem.off), lastItem.len, pair.child);
            }
        } else {
            // For the nodes before the last, this key was left out by WriteNode and moves up as
            // their separator.
            pair.off = lastItem.off;
            pair.len = lastItem.len;
            pair.keep = lastItem.keep;
        }
        edit.pairs.push_back(pair);
    }

    if (level == 0) {
        // The root split: a new root above the run.
        BTPageBuffer* b = NewNode(kNodeInternal);
        Node root(b);
        // The last child of the new root becomes its rightmost child, which has no key.
        for (Item& pair : edit.pairs)
            if (&pair == &edit.pairs.back())
                pair.keep = true;
        WriteNode(root.d(), kNodeInternal, edit.pairs, 0, edit.pairs.size(), 0, 0);
        root.Dirty();
        m_header.m_root = root.page();
        ++m_header.m_height;
        return;
    }
    ApplyToParent(level - 1, edit, deleting);
}

// Applies an edit to the internal node at `level` of the path.
void BTree::ApplyToParent(int level, Edit& edit, bool deleting) {
    // The node is copied out and its pin released before ProcessNode runs, as that call may free
    // or split this same page.
    const LONG page = m_path[level].page;
    std::vector<Item> items;
    {
        Node node(GetPage(page));
        if (NType(node.d()) != kNodeInternal)
            Damage(page, "A leaf was found above the leaf level.");
        MaterializeInternal(node.d(), items);
    }
    // A node with n entries has n + 1 items, so the range may include the rightmost child. The
    // line after relies on count being at least 1, which both places that build an edit ensure.
    if (edit.pos < 0 || edit.count < 0 || static_cast<std::size_t>(edit.pos + edit.count) > items.size())
        Damage(page, "A descent position is outside its node.");
    const Item lastReplaced = items[static_cast<std::size_t>(edit.pos + edit.count - 1)];
    for (Item& pair : edit.pairs) {
        if (pair.keep) {
            // Only the last pair of an edit keeps the old key of the last
            // child it replaces (absent when that was the rightmost child).
            pair.off = lastReplaced.off;
            pair.len = lastReplaced.len;
            pair.keep = lastReplaced.keep;
        }
    }
    // With children c0 to c3 and an edit at position 1 with count 2 and the single pair x, the
    // list becomes c0, x, c3.
    items.erase(items.begin() + edit.pos, items.begin() + edit.pos + edit.count);
    items.insert(items.begin() + edit.pos, edit.pairs.begin(), edit.pairs.end());
    // A change of the largest key shows by the last item having a real key, so lastChanged is not
    // needed for an internal node.
    ProcessNode(level, page, false, items, false, deleting);
}

// The largest key of the child taken at path `level` became `key`: replace
// the separator that stands for it, in the lowest ancestor where the path
// did not take the rightmost child.
void BTree::PropagateMax(int level, const Item& key) {
    // The path must still be valid, so this runs before anything alters the ancestors. If the path
    // took the rightmost child at each level, no separator stands for the key and nothing changes.
    const Scratch& s = GetScratch();
    for (int j = level; j >= 0; --j) {
        const LONG page = m_path[j].page;
        const int pos = m_path[j].pos;
        Node node(GetPage(page));
        const int n = NCount(node.d());
        if (pos > n)
            Damage(page, "A descent position is outside its node.");
        // The rightmost child has no key in this node, so the one that bounds it is further up.
        if (pos == n)
            continue;
        // With equal lengths only the key bytes are replaced. The child pointer behind them and
        // the slots stay as they are.
        if (NKeyLen(node.d(), pos) == key.len) {
            std::memcpy(node.d() + NSlot(node.d(), pos), s.At(key.off), static_cast<std::size_t>(key.len));
            node.Dirty();
            return;
        }
        // Another length shifts the entries behind it and may overflow or underfill the node, so
        // the node is rebuilt through ProcessNode.
        std::vector<Item> items;
        MaterializeInternal(node.d(), items);
        node.Reset(nullptr);
        items[static_cast<std::size_t>(pos)].off = key.off;
        items[static_cast<std::size_t>(pos)].len = key.len;
        ProcessNode(j, page, false, items, false, false);
        return;
    }
}

// ---------------------------------------------------------------------------
// Insert and delete

int BTree::Insert() {
    // Works on the entry that SetCurrentEntry stored, as do the other overloads without arguments.
    return DoInsert(false);
}

int BTree::InsertOrReplace() {
    return DoInsert(true);
}

int BTree::Delete() {
    return DoDelete();
}

int BTree::Insert(const void* entry, int n) {
    SetCurrentEntry(entry, n);
    return DoInsert(false);
}

int BTree::InsertOrReplace(const void* entry, int n) {
    SetCurrentEntry(entry, n);
    return DoInsert(true);
}

int BTree::Delete(const void* key, int n) {
    SetCurrentEntry(key, n);
    return DoDelete();
}

// Returns BT_DUPLICATE_KEY when the key exists and bReplace is false, leaving the tree as it was.
// Otherwise the result is 0 for a plain insert or a replacement, and 1 when bReplace was asked for
// but a new entry was added.
int BTree::DoInsert(bool bReplace) {
    const int len = m_nCurrentLength;
    if (len < 1 || len > kMaxEntryLength)
        throw CNotSupportedException();
    // The key length is checked separately from the entry length because the key may become a
    // separator, and VerifyNode refuses separators longer than kMaxKeyLength.
    const int keyLen = GetKeyLength(m_current, len);
    if (keyLen < 1 || keyLen > len || keyLen > kMaxKeyLength)
        throw CNotSupportedException();
    Scratch& s = GetScratch();
    s.Reset();

    // The first entry creates a single leaf that is root, first leaf and last leaf at once, with
    // height 1.
    if (m_header.m_root == 0) {
        BTPageBuffer* b = NewNode(kNodeLeaf);
        Node leaf(b);
        std::vector<Item> items(1);
        items[0].off = s.Add(m_current, len);
        items[0].len = len;
        WriteNode(leaf.d(), kNodeLeaf, items, 0, 1, 0, 0);
        leaf.Dirty();
        m_header.m_root = m_header.m_firstLeaf = m_header.m_lastLeaf = leaf.page();
        m_header.m_height = 1;
        m_header.m_entryCount = 1;
        m_nDepth = 0;
        return bReplace ? 1 : 0;
    }

    // A tree at the height limit takes no insert that could split its root.
    if (m_header.m_height >= kMaxHeight) {
        Node root(GetPage(m_header.m_root));
        // The root must have room for three entries of the largest size with their slots. The test
        // comes before the search, so it applies to a replacement or a duplicate too.
        if (NFree(root.d()) < 3 * (kMaxEntryLength + 2)) {
            CFileException e(CFileException::diskFull, -1, m_pFile->GetPathName());
            e.m_strMessage = "An index of the database is full.";
            throw e;
        }
    }

    const LONG leafPage = Descend(m_current, len);
    Node leaf(GetPage(leafPage));
    BYTE* p = leaf.d();
    bool exact;
    const int pos = SearchNode(p, m_current, len, exact);
    const int n = NCount(p);
    if (exact && !bReplace)
        return BT_DUPLICATE_KEY;

    // A new entry costs its own bytes plus two for its slot.
    if (!exact && NFree(p) >= len + 2) {
        // Room in the leaf: shift the following entries and slots.
        const int at = NSlot(p, pos);
        const int end = NSlot(p, n);
        std::memmove(p + at + len, p + at, static_cast<std::size_t>(end - at));
        std::memcpy(p + at, m_current, static_cast<std::size_t>(len));
        // Slots pos..n move to pos+1..n+1 (2 bytes lower) and grow by len.
        BYTE* slotsLow = p + kSlot0Offset - 2 * n;
        // Slot pos keeps its old value, which is where the new entry starts. With slots 10, 15, 22
        // and 4 bytes inserted at position 1, the result is 10, 15, 19, 26.
        std::memmove(slotsLow - 2, slotsLow, static_cast<std::size_t>(2 * (n - pos + 1)));
        for (int i = pos + 1; i <= n + 1; ++i)
            SetSlot(p, i, NSlot(p, i) + len);
        Put16(p + kCountOffset, static_cast<std::uint16_t>(n + 1));
        Put16(p + kFreeOffset, static_cast<std::uint16_t>(NFree(p) - len - 2));
        leaf.Dirty();
        ++m_header.m_entryCount;
        // The new entry is the leaf's largest, so the separator above must rise to it or a later
        // search for this key would stop short of the leaf.
        if (pos == n && m_nDepth > 0) {
            Item key;
            key.off = s.Add(m_current, keyLen);
            key.len = keyLen;
            leaf.Reset(nullptr);
            PropagateMax(m_nDepth - 1, key);
        }
        return bReplace ? 1 : 0;
    }

    if (exact && NEntryLen(p, pos) == len) {
        // Same length: overwrite in place.
        std::memcpy(p + NSlot(p, pos), m_current, static_cast<std::size_t>(len));
        leaf.Dirty();
        // Keys that compare equal may still differ in their bytes, depending on the tree's
        // comparison, so the separator is refreshed as well.
        if (pos == n - 1 && m_nDepth > 0) {
            Item key;
            key.off = s.Add(m_current, keyLen);
            key.len = keyLen;
            leaf.Reset(nullptr);
            PropagateMax(m_nDepth - 1, key);
        }
        return 0;
    }

    std::vector<Item> items;
    MaterializeLeaf(p, items);
    leaf.Reset(nullptr);
    Item entry;
    entry.off = s.Add(m_current, len);
    entry.len = len;
    // The guard clears m_bAppending on leaving the method, also by exception, so the right-edge
    // rule does not carry over into a later operation.
    struct AppendFlag {
        bool& flag;
        ~AppendFlag() { flag = false; }
    } appendFlag{m_bAppending};
    // Only a new entry behind the last one of the last leaf counts as an append.
    m_bAppending = !exact && pos == n && leafPage == m_header.m_lastLeaf;
    bool lastChanged;
    if (exact) {
        items[static_cast<std::size_t>(pos)] = entry;
        lastChanged = pos == n - 1;
    } else {
        items.insert(items.begin() + pos, entry);
        lastChanged = pos == n;
    }
    // A replacement by a shorter entry may leave the leaf underfull: it is
    // rebalanced like a delete.
    ProcessNode(m_nDepth, leafPage, true, items, lastChanged, exact);
    if (exact)
        return 0;
    // Counted once the structure change is done, so an exception on the way leaves the count
    // alone.
    ++m_header.m_entryCount;
    return bReplace ? 1 : 0;
}

int BTree::DoDelete() {
    const int len = m_nCurrentLength;
    if (len < 1 || len > kMaxEntryLength)
        throw CNotSupportedException();
    // An empty tree is answered before the scratch area or a page is touched.
    if (m_header.m_root == 0)
        return BT_KEY_NOT_FOUND;
    Scratch& s = GetScratch();
    s.Reset();
    const LONG leafPage = Descend(m_current, len);
    Node leaf(GetPage(leafPage));
    BYTE* p = leaf.d();
    bool exact;
    const int pos = SearchNode(p, m_current, len, exact);
    if (!exact)
        return BT_KEY_NOT_FOUND;
    const int n = NCount(p);
    const int elen = NEntryLen(p, pos);

    // The last entry of a tree with a single leaf: the page goes back to the file and the header
    // becomes that of an empty tree, apart from the object count.
    if (n == 1 && m_nDepth == 0) {
        leaf.Reset(nullptr);
        FreeNode(leafPage);
        const LONG objects = m_header.m_objectCount;
        m_header = BTreeHeader{};
        m_header.m_objectCount = objects;
        return 0;
    }

    const int freeAfter = NFree(p) + elen + 2;
    // A root leaf may be as empty as it likes while an entry remains. Other leaves take this short
    // way only while their free space stays within kLeafRebalanceFree.
    if (n > 1 && (m_nDepth == 0 || freeAfter <= kLeafRebalanceFree)) {
        // Remove in place.
        const int at = NSlot(p, pos);
        const int end = NSlot(p, n);
        // The entries behind the deleted one close the gap. Slots 10, 15, 19, 26 become 10, 15, 22
        // when the 4 bytes at position 1 go, and the unused slot is cleared.
        std::memmove(p + at, p + at + elen, static_cast<std::size_t>(end - at - elen));
        // Slots pos+1..n move to pos..n-1 (2 bytes higher) and shrink by elen.
        for (int i = pos + 1; i <= n; ++i)
            SetSlot(p, i - 1, NSlot(p, i) - elen);
        SetSlot(p, n, 0);
        Put16(p + kCountOffset, static_cast<std::uint16_t>(n - 1));
        Put16(p + kFreeOffset, static_cast<std::uint16_t>(freeAfter));
        leaf.Dirty();
        --m_header.m_entryCount;
        // The largest entry is gone, so the entry before it, now at n - 2, supplies the new
        // separator.
        if (pos == n - 1 && m_nDepth > 0) {
            const int kl = CheckedKeyLength(NEntry(p, n - 2), NEntryLen(p, n - 2), leafPage);
            Item key;
            key.off = s.Add(NEntry(p, n - 2), kl);
            key.len = kl;
            leaf.Reset(nullptr);
            PropagateMax(m_nDepth - 1, key);
        }
        return 0;
    }

    // Either the leaf would become too sparse or its only entry goes. In the second case the list
    // is empty and ProcessNode takes the leaf out of the tree.
    std::vector<Item> items;
    MaterializeLeaf(p, items);
    leaf.Reset(nullptr);
    items.erase(items.begin() + pos);
    ProcessNode(m_nDepth, leafPage, true, items, pos == n - 1, true);
    // If the whole tree vanished, the header was already reset and its count is zero, so it must
    // not be lowered again.
    if (m_header.m_root != 0)
        --m_header.m_entryCount;
    return 0;
}

void BTree::RemoveAll() {
    // Clearing the tree also sets the object count to zero, while deleting the last entry keeps
    // it.
    const LONG objects = 0;
    if (m_header.m_root != 0) {
        // The first page of every level, from the root down.
        std::vector<LONG> firsts;
        LONG page = m_header.m_root;
        const int height = m_header.m_height;
        if (height < 1 || height > kMaxDepth)
            Damage(0, "The tree header gives an impossible height.");
        // Follows the first child down and notes one page per level. The pages must be collected
        // before anything is freed, because the way down runs through the upper nodes.
        for (int level = 0; level < height; ++level) {
            firsts.push_back(page);
            Node node(GetPage(page));
            const bool wantLeaf = level == height - 1;
            if ((NType(node.d()) == kNodeLeaf) != wantLeaf)
                Damage(page, "A node is at the wrong level.");
            if (!wantLeaf)
                page = NChild(node.d(), 0);
        }
        // Free level by level from the bottom along the next links. A freed
        // page no longer verifies as a node, so a cycle ends in damage.
        for (auto it = firsts.rbegin(); it != firsts.rend(); ++it) {
            LONG p = *it;
            while (p != 0) {
                LONG next;
                {
                    // The next link is read and the pin released before the page is freed.
                    Node node(GetPage(p));
                    next = NNext(node.d());
                }
                FreeNode(p);
                p = next;
            }
        }
    }
    m_header = BTreeHeader{};
    m_header.m_objectCount = objects;
}

// ---------------------------------------------------------------------------
// Cursors

BOOL BTree::Seek(BTreeCursor& cursor, const void* key, int n) {
    SetCurrentEntry(key, n);
    return Seek(cursor);
}

// Returns TRUE only for an exact match. Otherwise the cursor stands on the next larger entry, or
// past the last one if there is none. On an empty tree the cursor is left untouched.
BOOL BTree::Seek(BTreeCursor& cursor) {
    if (m_header.m_root == 0)
        return FALSE;
    const int len = m_nCurrentLength;
    if (len < 1 || len > kMaxEntryLength)
        throw CNotSupportedException();
    const LONG leafPage = Descend(m_current, len);
    Node leaf(GetPage(leafPage));
    bool exact;
    const int pos = SearchNode(leaf.d(), m_current, len, exact);
    const int n = NCount(leaf.d());
    cursor.m_pTree = this;
    if (pos < n) {
        cursor.SetPosition(leafPage, pos, BTreeCursor::onEntry);
        return exact ? TRUE : FALSE;
    }
    // Past the leaf's entries: only the last leaf should end this way.
    LONG next = NNext(leaf.d());
    if (next == 0) {
        cursor.SetPosition(leafPage, n, BTreeCursor::pastLast);
        return FALSE;
    }
    // The cursor is set on the leaf's last entry so that NextEntry makes the step to the next
    // leaf, with its checks of links and order.
    cursor.SetPosition(leafPage, n - 1, BTreeCursor::onEntry);
    NextEntry(cursor);
    return FALSE;
}

// A cursor before the first entry moves to the first one, and one past the end stays there with
// FALSE. A cursor holds just a page and a slot, which inserts and deletes do not adjust.
BOOL BTree::NextEntry(BTreeCursor& cursor) {
    cursor.m_pTree = this;
    if (cursor.m_state == BTreeCursor::beforeFirst)
        return cursor.First();
    if (cursor.m_state != BTreeCursor::onEntry || cursor.m_page == 0)
        return FALSE;
    Node leaf(GetPage(cursor.m_page));
    if (NType(leaf.d()) != kNodeLeaf)
        Damage(cursor.m_page, "A cursor stands on a page that is not a leaf.");
    const int n = NCount(leaf.d());
    if (cursor.m_slot + 1 < n) {
        ++cursor.m_slot;
        return TRUE;
    }
    const LONG next = NNext(leaf.d());
    if (next == 0) {
        // The page is cleared, and PrevEntry then starts again from the tree's last leaf.
        cursor.SetPosition(0, 0, BTreeCursor::pastLast);
        return FALSE;
    }
    Node nextLeaf(GetPage(next));
    if (NType(nextLeaf.d()) != kNodeLeaf || NPrev(nextLeaf.d()) != cursor.m_page)
        Damage(next, "Leaf links disagree.");
    // Order within a node is verified when its page is read; this covers the step between two
    // leaves, which no single page can show.
    if (CompareKeys(NEntry(leaf.d(), n - 1), NEntryLen(leaf.d(), n - 1), NEntry(nextLeaf.d(), 0),
                    NEntryLen(nextLeaf.d(), 0)) >= 0)
        Damage(next, "Keys of neighbouring leaves are out of order.");
    cursor.SetPosition(next, 0, BTreeCursor::onEntry);
    return TRUE;
}

// Mirrors NextEntry: from past the end it goes to the last entry, and before the first it stays
// and returns FALSE.
BOOL BTree::PrevEntry(BTreeCursor& cursor) {
    cursor.m_pTree = this;
    if (cursor.m_state == BTreeCursor::beforeFirst)
        return FALSE;
    if (cursor.m_state == BTreeCursor::pastLast || cursor.m_page == 0) {
        // From past the end: the last entry.
        if (m_header.m_lastLeaf == 0) {
            cursor.SetPosition(cursor.m_page, 0, BTreeCursor::beforeFirst);
            return FALSE;
        }
        Node last(GetPage(m_header.m_lastLeaf));
        if (NType(last.d()) != kNodeLeaf)
            Damage(m_header.m_lastLeaf, "The last leaf is not a leaf.");
        cursor.SetPosition(m_header.m_lastLeaf, NCount(last.d()) - 1, BTreeCursor::onEntry);
        return TRUE;
    }
    if (cursor.m_slot > 0) {
        Node leaf(GetPage(cursor.m_page));
        if (NType(leaf.d()) != kNodeLeaf)
            Damage(cursor.m_page, "A cursor stands on a page that is not a leaf.");
        // The leaf may hold fewer entries than when the cursor was placed, so the slot is limited
        // to the last one present.
        cursor.m_slot = std::min(cursor.m_slot - 1, NCount(leaf.d()) - 1);
        return TRUE;
    }
    Node leaf(GetPage(cursor.m_page));
    if (NType(leaf.d()) != kNodeLeaf)
        Damage(cursor.m_page, "A cursor stands on a page that is not a leaf.");
    const LONG prev = NPrev(leaf.d());
    if (prev == 0) {
        // The page number is kept, but the state decides: NextEntry sees beforeFirst and starts
        // over with First.
        cursor.SetPosition(cursor.m_page, 0, BTreeCursor::beforeFirst);
        return FALSE;
    }
    Node prevLeaf(GetPage(prev));
    if (NType(prevLeaf.d()) != kNodeLeaf || NNext(prevLeaf.d()) != cursor.m_page)
        Damage(prev, "Leaf links disagree.");
    const int pn = NCount(prevLeaf.d());
    if (CompareKeys(NEntry(prevLeaf.d(), pn - 1), NEntryLen(prevLeaf.d(), pn - 1), NEntry(leaf.d(), 0),
                    NEntryLen(leaf.d(), 0)) >= 0)
        Damage(prev, "Keys of neighbouring leaves are out of order.");
    cursor.SetPosition(prev, pn - 1, BTreeCursor::onEntry);
    return TRUE;
}

BOOL BTreeCursor::Next() {
    return m_pTree->NextEntry(*this);
}

BOOL BTreeCursor::Prev() {
    return m_pTree->PrevEntry(*this);
}

// The buffer must have room for kMaxEntryLength bytes. Returns the length, or -1 when the cursor
// is not on an entry or its slot no longer exists in the leaf.
int BTreeCursor::GetEntry(BYTE* out) const {
    if (m_state != onEntry || m_page == 0 || !m_pTree)
        return -1;
    BTree::Node leaf(m_pTree->GetPage(m_page));
    if (NType(leaf.d()) != kNodeLeaf || m_slot < 0 || m_slot >= NCount(leaf.d()))
        return -1;
    const int len = NEntryLen(leaf.d(), m_slot);
    std::memcpy(out, NEntry(leaf.d(), m_slot), static_cast<std::size_t>(len));
    return len;
}

// An empty vector means no entry; a stored entry has at least one byte, so the two cannot be
// confused.
std::vector<BYTE> BTreeCursor::GetEntry() const {
    BYTE buf[kMaxEntryLength];
    const int n = GetEntry(buf);
    if (n < 0)
        return {};
    return std::vector<BYTE>(buf, buf + n);
}

// Goes to the first stored entry without asking whether it is a continuation. On an empty tree the
// cursor is placed before the first entry.
BOOL BTreeCursor::First() {
    const LONG first = m_pTree->m_header.m_firstLeaf;
    if (m_pTree->m_header.m_root == 0 || first == 0) {
        SetPosition(0, 0, beforeFirst);
        return FALSE;
    }
    {
        BTree::Node leaf(m_pTree->GetPage(first));
        if (NType(leaf.d()) != kNodeLeaf || NPrev(leaf.d()) != 0)
            m_pTree->Damage(first, "The first leaf is not the first leaf.");
    }
    SetPosition(first, 0, onEntry);
    return TRUE;
}

BOOL BTreeCursor::Last() {
    const LONG last = m_pTree->m_header.m_lastLeaf;
    if (m_pTree->m_header.m_root == 0 || last == 0) {
        SetPosition(0, 0, pastLast);
        return FALSE;
    }
    {
        BTree::Node leaf(m_pTree->GetPage(last));
        if (NType(leaf.d()) != kNodeLeaf || NNext(leaf.d()) != 0)
            m_pTree->Damage(last, "The last leaf is not the last leaf.");
        SetPosition(last, NCount(leaf.d()) - 1, onEntry);
    }
    BYTE buf[kMaxEntryLength];
    // The last stored entry may be a continuation, as the derived tree defines it, so the cursor
    // steps back to the entry that starts the group.
    for (;;) {
        const int n = GetEntry(buf);
        if (n < 0)
            return FALSE;
        if (!m_pTree->IsContinuation(buf, n))
            return TRUE;
        if (!m_pTree->PrevEntry(*this))
            return FALSE;
    }
}

// The starting entry is copied first because the cursor moves away from it. Entries that compare
// equal to it as scan keys are skipped; with no different key left the result is FALSE and the
// cursor is past the end.
BOOL BTreeCursor::NextKey() {
    BYTE cur[kMaxEntryLength];
    const int curLen = GetEntry(cur);
    if (curLen < 0)
        return FALSE;
    BYTE buf[kMaxEntryLength];
    while (m_pTree->NextEntry(*this)) {
        const int n = GetEntry(buf);
        if (n < 0)
            return FALSE;
        if (m_pTree->CompareScanKeys(buf, n, cur, curLen) != 0)
            return TRUE;
    }
    return FALSE;
}

// Stops at an entry that is not a continuation. Started from the middle of a group, it therefore
// goes to that group's own first entry.
BOOL BTreeCursor::Previous() {
    BYTE buf[kMaxEntryLength];
    while (m_pTree->PrevEntry(*this)) {
        const int n = GetEntry(buf);
        if (n < 0)
            return FALSE;
        if (!m_pTree->IsContinuation(buf, n))
            return TRUE;
    }
    return FALSE;
}

// Counts from zero and walks the leaves, so the cost grows with n. Continuations are not counted:
// with entries A, a continuation of A, and B, ordinal 1 is B. A number past the end gives FALSE.
BOOL BTreeCursor::SeekOrdinal(LONG n) {
    if (n < 0 || !First())
        return FALSE;
    BYTE buf[kMaxEntryLength];
    LONG seen = 0;
    do {
        const int len = GetEntry(buf);
        if (len < 0)
            return FALSE;
        if (!m_pTree->IsContinuation(buf, len)) {
            if (seen == n)
                return TRUE;
            ++seen;
        }
    } while (m_pTree->NextEntry(*this));
    return FALSE;
}

// ---------------------------------------------------------------------------
// BTByteKeyTree

namespace {
// The key bytes of an entry or key of a byte-key tree, bounded by len.
inline void ByteKey(const BYTE* p, int len, const BYTE*& key, int& keyLen) {
    // A byte-key entry is a two-byte key length, the key and then the data. Too short an input
    // gives an empty key, and the stored length is cut to what is there: a length of 10 in 8 bytes
    // gives a key of 6.
    if (len < 2) {
        key = p;
        keyLen = 0;
        return;
    }
    keyLen = std::min<int>(Get16(p), len - 2);
    key = p + 2;
}
}  // namespace

// The two length bytes count as part of the key, hence the limit of kMaxKeyLength - 2. A 3-byte
// key with 4 bytes of data makes an entry of 9 bytes. On false the output is left as it was.
bool BTByteKeyTree::MakeEntry(const void* key, int keyLen, const void* data, int dataLen, std::vector<BYTE>& out) {
    if (keyLen < 1 || keyLen > kMaxKeyLength - 2 || dataLen < 0 || 2 + keyLen + dataLen > kMaxEntryLength)
        return false;
    out.resize(static_cast<std::size_t>(2 + keyLen + dataLen));
    Put16(out.data(), static_cast<std::uint16_t>(keyLen));
    std::memcpy(out.data() + 2, key, static_cast<std::size_t>(keyLen));
    if (dataLen > 0)
        std::memcpy(out.data() + 2 + keyLen, data, static_cast<std::size_t>(dataLen));
    return true;
}

// Bytes compare as unsigned values, and if one key is the start of the other, the shorter comes
// first: "ab" against "abc" gives 2 - 3 = -1. The data behind the key plays no part, so an entry
// and a bare key can be compared.
int BTByteKeyTree::CompareKeys(const BYTE* a, int aLen, const BYTE* b, int bLen) const {
    const BYTE *ka, *kb;
    int la, lb;
    ByteKey(a, aLen, ka, la);
    ByteKey(b, bLen, kb, lb);
    const int c = std::memcmp(ka, kb, static_cast<std::size_t>(std::min(la, lb)));
    if (c != 0)
        return c;
    return la - lb;
}

int BTByteKeyTree::CompareScanKeys(const BYTE* a, int aLen, const BYTE* b, int bLen) const {
    return CompareKeys(a, aLen, b, bLen);
}

// The entry stores only its key length, so once the key fits, the available length is taken as the
// entry length. Three bytes are the minimum: the length field and one key byte.
int BTByteKeyTree::GetEntryLength(const BYTE* entry, int avail) const {
    if (avail < 3)
        return -1;
    const int k = Get16(entry);
    if (k < 1 || 2 + k > avail)
        return -1;
    return avail;
}

// Includes the two length bytes, so the cut-out key still has its prefix and works as a separator
// that CompareKeys can read.
int BTByteKeyTree::GetKeyLength(const BYTE* entry, int len) const {
    if (len < 3)
        return -1;
    const int k = Get16(entry);
    if (k < 1 || 2 + k > len)
        return -1;
    return 2 + k;
}

// Zero means an entry with a key and no data, while -1 means the entry is malformed.
int BTByteKeyTree::GetDataLength(const BYTE* entry, int len) const {
    const int kl = GetKeyLength(entry, len);
    return kl < 0 ? -1 : len - kl;
}

#pragma once
// BTree: an abstract B+-tree whose nodes are pages of a BTPagedFile. It
// stores variable-length entries (1 to 776 bytes) ordered by a key that the
// concrete class defines; the tree itself knows only bytes and lengths. The
// node page layout and the 22-byte tree header are in btree_format.h.
//
// Shape rules kept by every change:
//   - a full node first shares its entries with a neighbour under the same
//     parent and splits only when two pages cannot hold them, then into three
//     pages (more only for pathological mixes of very long keys);
//   - after a delete, a leaf with more than 1016 free bytes, and after any
//     change an internal node with more than 1014, is merged into its
//     neighbour when both fit in one page, else refilled from it;
//   - an emptied leaf leaves the tree; an internal root with a single child
//     gives way to that child.
// Separators are the largest key of their child, so an insert at the end of
// a leaf and a delete of a leaf's last entry change the separators above.
//
// Every node a call touches is pinned while in use and unpinned before the
// call returns; changed nodes are dirty in the page cache and reach the file
// when the cache evicts them or the file writes its header.
//
// Untrusted pages: a node read from the file is verified before first use
// (type, count, slots inside the page and increasing, the free-bytes
// formula, key order, entry and key lengths, child and sibling offsets inside
// the file); a descent is bounded by the height, and moving from leaf to leaf
// checks the back link and the key order, so no damaged file can make a
// call loop or read outside a page. Damage throws BTDamageException.
//
// Single-threaded; one operation must finish before the next begins (the
// trees share one scratch area, as they share the one page cache).

#include <cstdint>
#include <vector>

#include "platform/core/types.h"
#include "storage/tree/btree_format.h"
#include "storage/file/paged_file.h"

class CArchive;
class BTree;

// Frozen: callers compare results with these numbers.
inline constexpr int BT_DUPLICATE_KEY = 1024;
inline constexpr int BT_KEY_NOT_FOUND = 1025;

// The 22-byte tree header.
struct BTreeHeader {
    LONG m_root = 0;
    LONG m_firstLeaf = 0;
    LONG m_lastLeaf = 0;
    LONG m_entryCount = 0;
    LONG m_objectCount = 0;
    std::int16_t m_height = 0;

    void Load(const BYTE* p);   // 22 bytes
    void Store(BYTE* p) const;  // 22 bytes
    bool operator==(const BTreeHeader&) const = default;
};

class BTreeCursor {
public:
    enum State : int { onEntry = 0, beforeFirst = 1, pastLast = 2 };

    explicit BTreeCursor(BTree* tree = nullptr) : m_pTree(tree) {}

    // First leaf, slot 0: TRUE when the tree has entries (else state 1).
    BOOL First();
    // Last entry that is not a continuation: TRUE when found.
    BOOL Last();
    // Forward to the first entry whose scan key differs from the current one
    // (skips an object's continuation chunks): FALSE at the end.
    BOOL NextKey();
    // Back to the previous entry that is not a continuation: FALSE before
    // the first.
    BOOL Previous();
    // The n-th (0-based) entry that is not a continuation, counted from the
    // first leaf: TRUE when it exists.
    BOOL SeekOrdinal(LONG n);
    // Next / previous entry (BTree::NextEntry / PrevEntry).
    BOOL Next();
    BOOL Prev();
    void SetPosition(LONG page, int slot, int state) {
        m_page = page;
        m_slot = slot;
        m_state = state;
    }
    BOOL IsOnEntry() const { return m_state == onEntry; }

    // Copies the entry under the cursor into out (room for 776 bytes) and
    // returns its length; -1 when the cursor is not on an entry.
    int GetEntry(BYTE* out) const;
    std::vector<BYTE> GetEntry() const;

    LONG m_page = 0;
    int m_slot = 0;
    int m_state = beforeFirst;
    BTree* m_pTree;
};

class BTree {
public:
    explicit BTree(BTPagedFile* file = nullptr);
    virtual ~BTree();
    BTree(const BTree&) = delete;
    BTree& operator=(const BTree&) = delete;

    // Binds the tree to a file and clears the header (an empty tree); 0.
    int Attach(BTPagedFile* file);
    BTPagedFile* GetFile() const { return m_pFile; }

    // Loads or stores the 22-byte header.
    virtual void Serialize(CArchive& ar);
    const BTreeHeader& GetHeader() const { return m_header; }
    void SetHeader(const BTreeHeader& header) { m_header = header; }
    LONG GetRoot() const { return m_header.m_root; }
    LONG GetFirstLeaf() const { return m_header.m_firstLeaf; }
    LONG GetLastLeaf() const { return m_header.m_lastLeaf; }
    LONG GetEntryCount() const { return m_header.m_entryCount; }
    LONG GetObjectCount() const { return m_header.m_objectCount; }
    void SetObjectCount(LONG n) { m_header.m_objectCount = n; }
    int GetHeight() const { return m_header.m_height; }

    // The current entry buffer: the entry or key that the next Seek, Insert,
    // InsertOrReplace or Delete works on.
    BYTE* GetCurrentEntry() { return m_current; }
    int GetCurrentLength() const { return m_nCurrentLength; }
    void SetCurrentLength(int n) { m_nCurrentLength = n; }
    // Copies 1..776 bytes into the current entry buffer.
    void SetCurrentEntry(const void* bytes, int n);

    // Inserts the current entry: 0, or BT_DUPLICATE_KEY (nothing changes).
    int Insert();
    // Inserts it, or replaces the entry with an equal key: 1 inserted, 0
    // replaced.
    int InsertOrReplace();
    // Deletes the entry whose key is in the current entry buffer: 0, or
    // BT_KEY_NOT_FOUND.
    int Delete();
    // The same with the entry or key given directly.
    int Insert(const void* entry, int n);
    int InsertOrReplace(const void* entry, int n);
    int Delete(const void* key, int n);
    // Frees every page of the tree and clears the whole header.
    void RemoveAll();

    // Positions the cursor at the first entry not less than the current key:
    // state 0 when there is one, else 2 (in the last leaf, slot = its count).
    // TRUE on an exact match; an empty tree leaves the cursor as it is.
    BOOL Seek(BTreeCursor& cursor);
    BOOL Seek(BTreeCursor& cursor, const void* key, int n);
    // Next entry, crossing to the next leaf; past the last: page 0, slot 0,
    // state 2. TRUE while on an entry.
    BOOL NextEntry(BTreeCursor& cursor);
    // Previous entry; before the first: slot 0, state 1, FALSE.
    BOOL PrevEntry(BTreeCursor& cursor);

    // The page's buffer, read when needed, verified as a node page and
    // pinned; the caller unpins it.
    BTPageBuffer* GetPage(LONG page);

    // Checks a node page image: "" when sound, else what is wrong. Used on
    // every page read from the file and by the integrity checker.
    CString VerifyNode(const BYTE* data, LONG page) const;

    // ---- the concrete tree -------------------------------------------------
    // a: an entry or a key (aLen bytes); b: an entry or a key. Negative, 0,
    // positive for the full key order; 0 only for equal keys.
    virtual int CompareKeys(const BYTE* a, int aLen, const BYTE* b, int bLen) const = 0;
    // The same for the part of the key that names one object or term.
    virtual int CompareScanKeys(const BYTE* a, int aLen, const BYTE* b, int bLen) const = 0;
    // Non-zero for an entry that continues an object begun by an earlier one.
    virtual int IsContinuation(const BYTE* entry, int len) const = 0;
    // The bytes of the entry as its own fields tell them (avail bytes are
    // there); -1 when they cannot.
    virtual int GetEntryLength(const BYTE* entry, int avail) const = 0;
    // Bytes of the key at the start of the entry.
    virtual int GetKeyLength(const BYTE* entry, int len) const = 0;
    // Bytes after the key.
    virtual int GetDataLength(const BYTE* entry, int len) const = 0;

    // Implementation limit on levels when reading (a delete may in extreme
    // cases of long keys add a level beyond the nine an insert may build).
    static constexpr int kMaxDepth = 12;

private:
    friend class BTreeCursor;
    struct Item;
    struct Edit;
    class Node;

    int DoInsert(bool bReplace);
    int DoDelete();
    LONG Descend(const BYTE* key, int len);
    int SearchNode(const BYTE* data, const BYTE* key, int len, bool& exact) const;
    int CheckedKeyLength(const BYTE* entry, int len, LONG page) const;
    BTPageBuffer* NewNode(int type);
    void FreeNode(LONG page);

    void MaterializeLeaf(const BYTE* data, std::vector<Item>& out);
    void MaterializeInternal(const BYTE* data, std::vector<Item>& out);
    void WriteNode(BYTE* data, int type, const std::vector<Item>& items, std::size_t a, std::size_t b, LONG prev,
                   LONG next);
    void ProcessNode(int level, LONG page, bool leaf, std::vector<Item>& items, bool lastChanged, bool deleting);
    void ApplyToParent(int level, Edit& edit, bool deleting);
    void PropagateMax(int level, const Item& key);
    void Unlink(LONG page, bool leaf);
    void Redistribute(int level, bool leaf, std::vector<Item>& items, const LONG* pages, int nPages, int parentPos,
                      bool lastChanged, bool allowMerge, bool deleting, bool rightEdge = false);
    [[noreturn]] void Damage(LONG page, const char* what) const;

    BTPagedFile* m_pFile;
    BTreeHeader m_header;
    BYTE m_current[btree::kMaxEntryLength];
    int m_nCurrentLength = 0;

    // The descent path: internal pages from the root and the child position
    // taken in each (its count means the rightmost child).
    struct PathStep {
        LONG page;
        int pos;
    };
    PathStep m_path[kMaxDepth];
    int m_nDepth = 0;
    // The insert under way adds an entry after the last one of the tree:
    // full nodes at the right edge split instead of sharing (ProcessNode).
    bool m_bAppending = false;
};

// A tree whose entries are a 2-byte key length k, k key bytes, then data;
// keys compare as unsigned bytes (a shorter key first when one is a prefix of
// the other). Keys are 1..770 bytes, so the tree key (length word included)
// is at most 772 bytes. Used by tests, benchmarks and tools as the plain
// concrete tree.
class BTByteKeyTree : public BTree {
public:
    using BTree::BTree;

    // Builds an entry: key then data. False when the sizes are out of range.
    static bool MakeEntry(const void* key, int keyLen, const void* data, int dataLen, std::vector<BYTE>& out);
    static bool MakeKey(const void* key, int keyLen, std::vector<BYTE>& out) {
        return MakeEntry(key, keyLen, nullptr, 0, out);
    }

    int CompareKeys(const BYTE* a, int aLen, const BYTE* b, int bLen) const override;
    int CompareScanKeys(const BYTE* a, int aLen, const BYTE* b, int bLen) const override;
    int IsContinuation(const BYTE*, int) const override { return 0; }
    int GetEntryLength(const BYTE* entry, int avail) const override;
    int GetKeyLength(const BYTE* entry, int len) const override;
    int GetDataLength(const BYTE* entry, int len) const override;
};

#pragma once
// The byte layout of a B+-tree node page and of the 22-byte tree header.
// Shared by the tree (btree.cpp), the integrity checker (btree_check.cpp) and
// the diagnostic tool (tools/bxdb). All integers are little-endian.
//
// Node page (2048 bytes):
//
//   offset  size  field
//   0       1     node type: 1 internal, 2 leaf (0x80 marks a free page)
//   1       1     reserved, 0
//   2       2     int16 entry count n
//   4       2     int16 free bytes = 2046 - slot[n] - 2n
//   6       4     int32 previous node on the same level, 0 at the first
//   10      4     int32 next node on the same level, 0 at the last
//   14      4     internal nodes only: int32 rightmost child
//   14/18   ...   entries, packed in key order (leaf from 14, internal from 18)
//   2046-2i 2     slot i, i = 0..n: int16 offset where entry i begins;
//                 slot n holds the end of the last entry
//
//   0        14/18                         slot[n]      2046-2n     2048
//   +--------+------+------+-----+--------+------------+-----------+
//   | header | e0   | e1   | ... | e(n-1) | free bytes | slots n..0|
//   +--------+------+------+-----+--------+------------+-----------+
//            ^slot0 ^slot1              ^slot[n]         <- slots grow down
//
// Leaf entry i: the whole entry of the concrete tree (key, then data),
// slot[i+1] - slot[i] bytes, at most 776.
// Internal entry i: the key bytes of an entry (at most 772), then an int32
// child page. Child i holds the keys greater than key i-1 and not greater
// than key i; the rightmost child holds the keys greater than key n-1.
//
// Worked example: a leaf holding the entries "ab" (2 bytes) and "xyz" has
// count 2, entries at 14 and 16, end 19: slots 2046 = 14, 2044 = 16,
// 2042 = 19; free bytes = 2046 - 19 - 4 = 2023.
//
// Invariants of a sound tree:
//   1. slot[0] is 14 (leaf) or 18 (internal); the slots strictly increase;
//      slot[n] <= 2046 - 2n; the free-bytes field equals 2046 - slot[n] - 2n.
//   2. Keys strictly increase inside a node and from each leaf to the next.
//   3. The key of internal entry i equals the largest key in the subtree of
//      child i (separators are largest keys, never copies of smallest ones).
//   4. Every level is a doubly linked list through previous/next, in key
//      order; the first and last leaf are named by the tree header.
//   5. Every leaf holds at least one entry; an empty tree has root 0.
//   6. All leaves are at depth height - 1; height is at most 9.
//   7. The header's entry count equals the number of leaf entries.
//
// Tree header (22 bytes, stored by the tree's owner in its file header):
//   offset  size  field
//   0       4     int32 root page, 0 for an empty tree
//   4       4     int32 first leaf
//   8       4     int32 last leaf
//   12      4     int32 entry count
//   16      4     int32 object count (kept by the object stores)
//   20      2     int16 height: 0 empty, 1 a single leaf
//
// FROZEN: every offset and number above is stored in files.

#include <cstdint>

namespace btree {

inline constexpr int kNodeInternal = 1;
inline constexpr int kNodeLeaf = 2;

inline constexpr int kTypeOffset = 0;
inline constexpr int kCountOffset = 2;
inline constexpr int kFreeOffset = 4;
inline constexpr int kPrevOffset = 6;
inline constexpr int kNextOffset = 10;
inline constexpr int kRightmostOffset = 14;

inline constexpr int kLeafEntriesStart = 14;
inline constexpr int kInternalEntriesStart = 18;
// Offset of slot 0; slot i is at kSlot0Offset - 2 * i.
inline constexpr int kSlot0Offset = 2046;

// Bytes for entries and their slots in an empty node (the free bytes of an
// empty node): 2032 in a leaf, 2028 in an internal node.
inline constexpr int kLeafCapacity = kSlot0Offset - kLeafEntriesStart;
inline constexpr int kInternalCapacity = kSlot0Offset - kInternalEntriesStart;

// Longest leaf entry and longest key (an internal entry is key + 4 bytes).
inline constexpr int kMaxEntryLength = 776;
inline constexpr int kMaxKeyLength = 772;
inline constexpr int kChildPointerSize = 4;

// A leaf with more free bytes than this after a delete, or an internal node
// after any change, is merged with or refilled from a neighbour.
inline constexpr int kLeafRebalanceFree = 1016;
inline constexpr int kInternalRebalanceFree = 1014;

// Levels: at most 8 internal levels above the leaves.
inline constexpr int kMaxHeight = 9;

inline constexpr int kTreeHeaderSize = 22;

}  // namespace btree

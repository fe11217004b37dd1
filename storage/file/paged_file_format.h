#pragma once
// The byte layout of a paged file: the header area, the common header record
// every document file starts with, page addressing and free pages. Shared by
// the paged file (paged_file.cpp), the integrity checker (btree_check.cpp)
// and the diagnostic tool (tools/bxdb).
//
// A paged file is a 1024-byte header area followed by 2048-byte pages:
//
//   offset 0                1024           3072           5120
//   +-----------------------+--------------+--------------+----
//   | header area           | page 0       | page 1       | ...
//   | (record, then zeros)  | 2048 bytes   | 2048 bytes   |
//   +-----------------------+--------------+--------------+----
//
// A page is named everywhere (tree headers, child pointers, sibling links,
// the free chain) by its file offset, 1024 + 2048 * k, as a signed 32-bit
// integer; 0 means "no page". All integers are little-endian.
//
// The header record, at offset 0:
//
//   order  size  field              value
//   1      4     magic 1            int32 6091956  (0x005CF4B4)
//   2      4     magic 2            int32 10141964 (0x009AC10C)
//   3      2     tag 1              int16 0 in paged files (-1 in workform and
//                                   output-style files, which are not paged)
//   4      2     tag 2              int16, as tag 1
//   5      2     file kind          int16, table below
//   6      2     version            uint16, the format version of that kind
//   7      var   title              archive string (below)
//   8      var   comments           archive string
//   9      4     free-page count    int32, pages on the free chain
//   10     4     first free page    int32 offset, 0 when the chain is empty
//   then the header data of the file kind (a database's tree headers ...).
//
// Archive string: the length as one byte when below 255; else 0xFF and a
// uint16 length when below 0xFFFE; else 0xFF, 0xFFFF and a uint32 length;
// then the characters, no terminator.
//
// Worked example: a new empty key file (kind 0x8003, version 1024) with
// title "T" and no comments starts
//   B4 F4 5C 00  0C C1 9A 00  00 00  00 00  03 80  00 04  01 54  00
//   00 00 00 00  00 00 00 00
// and the rest of the 1024 bytes are zero.
//
// Free page (byte 0 is where a node page keeps its type):
//   offset 0  size 1  0x80, the free marker
//   offset 2  size 4  int32 offset of the next free page, 0 ends the chain
//   every other byte keeps what the page held before it was freed.
//
// Invariants of a sound file:
//   1. The whole header record, with the kind's header data, lies inside the
//      first 1024 bytes; a record that would not fit is refused on writing.
//   2. Every page offset is 1024 + 2048 * k with the page inside the file.
//   3. The free chain holds exactly free-page-count pages, each marked 0x80,
//      without repeats, and ends with 0.
//   4. Every page is in exactly one B-tree or on the free chain.
//   5. The file never grows past offset 2^31 - 1; a page that would end
//      beyond it is refused as "file full".
//
// FROZEN: every number in this file is stored in files: the sizes, the magic
// numbers, the tags, the kinds and the versions already given out.

#include <cstdint>

#include "platform/core/types.h"

namespace pagedfile {

inline constexpr int kHeaderAreaSize = 1024;
inline constexpr int kPageSize = 2048;

inline constexpr std::int32_t kMagic1 = 6091956;    // 0x005CF4B4
inline constexpr std::int32_t kMagic2 = 10141964;   // 0x009AC10C
inline constexpr std::int16_t kPagedFileTag = 0;
inline constexpr std::int16_t kDocumentFileTag = -1;

// File kinds and their current versions.
inline constexpr std::uint16_t kKindDatabaseData = 0x8002;   // ".bdt"
inline constexpr std::uint16_t kKindDatabaseKey = 0x8003;    // ".bdx"
inline constexpr std::uint16_t kKindWorkform = 0x8004;       // ".bwf"
inline constexpr std::uint16_t kKindOutputStyle = 0x8005;    // ".bos"
inline constexpr std::uint16_t kKindTermList = 0x8006;       // ".bjl"
inline constexpr std::uint16_t kKindJournalList = 0x8007;    // ".bjl"

inline constexpr std::uint16_t kVersionDatabaseData = 1030;
inline constexpr std::uint16_t kVersionDatabaseKey = 1024;
inline constexpr std::uint16_t kVersionWorkform = 768;
inline constexpr std::uint16_t kVersionOutputStyle = 1025;
inline constexpr std::uint16_t kVersionTermList = 769;
inline constexpr std::uint16_t kVersionJournalList = 769;

// Free page layout.
inline constexpr BYTE kFreeMarker = 0x80;
inline constexpr int kFreeNextOffset = 2;

// The largest file offset a page may end at (int32 offsets).
inline constexpr std::int64_t kMaxFileEnd = 0x7FFFFFFF;

// True when offset names a page: 1024 + 2048 * k, k >= 0.
inline constexpr bool IsPageOffset(std::int64_t offset) {
    return offset >= kHeaderAreaSize && (offset - kHeaderAreaSize) % kPageSize == 0;
}

// The end of the last whole page of a file of the given length: a partial
// page at the end (a torn extension) is not part of the file's pages.
inline constexpr std::int64_t PageAreaEnd(std::int64_t fileLength) {
    if (fileLength <= kHeaderAreaSize)
        return kHeaderAreaSize;
    return kHeaderAreaSize + (fileLength - kHeaderAreaSize) / kPageSize * kPageSize;
}

// Little-endian access to page and header bytes.
inline std::uint16_t Get16(const BYTE* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
inline std::int16_t GetS16(const BYTE* p) { return static_cast<std::int16_t>(Get16(p)); }
inline std::uint32_t Get32(const BYTE* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
inline std::int32_t GetS32(const BYTE* p) { return static_cast<std::int32_t>(Get32(p)); }
inline void Put16(BYTE* p, std::uint16_t v) {
    p[0] = static_cast<BYTE>(v);
    p[1] = static_cast<BYTE>(v >> 8);
}
inline void Put32(BYTE* p, std::uint32_t v) {
    p[0] = static_cast<BYTE>(v);
    p[1] = static_cast<BYTE>(v >> 8);
    p[2] = static_cast<BYTE>(v >> 16);
    p[3] = static_cast<BYTE>(v >> 24);
}

}  // namespace pagedfile

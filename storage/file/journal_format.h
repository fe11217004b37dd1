#pragma once
// The rollback journal's file format, shared by the journal (journal.cpp),
// the recovery at open and the diagnostic tool.
//
// A database (its data file and its key file) has at most one journal, the
// file "NAME-journal" beside the data file NAME ("refs.bdt" ->
// "refs.bdt-journal"). It holds the images the files had at the last
// commit, so that those can be put back after a crash or an abort. While the
// database is open the file may stay between transactions with its header
// zeroed (an ended transaction); a database that was closed cleanly has no
// journal.
//
// Layout (all integers little-endian):
//
//   offset 0            64                 64 + R           64 + 2R ...
//   +-------------------+------------------+----------------+----
//   | journal header    | record 1         | record 2       | ...
//   +-------------------+------------------+----------------+----
//
// Journal header (64 bytes):
//
//   offset  size  field
//   0       8     magic: 42 58 4A 52 4E 4C 0D 0A ("BXJRNL\r\n")
//   8       4     format version, 1
//   12      4     page size, 2048
//   16      4     header area size, 1024
//   20      4     salt: chosen at random for each transaction, never the
//                 one before it in the same file; mixed into every
//                 checksum, so that the records of an older transaction
//                 left after this one's never pass as its own
//   24      4     file count n, 1..4 (a database: 0 data file, 1 key file)
//   28      8x4   committed length of file i (int64) for i < n, -1 when
//                 the file did not exist at the last commit; the unused
//                 slots are 0
//   60      4     checksum of bytes 0..59 (below)
//
// Record (12 + size + 4 bytes), one saved image:
//
//   offset      size  field
//   0           4     file index, < n
//   4           4     offset of the image in that file: 0 for the header
//                     area, else a page offset 1024 + 2048k
//   8           4     size of the image: 1024 for the header area, 2048 for
//                     a page
//   12          size  the bytes the file held there at the last commit
//   12 + size   4     checksum of bytes 0 .. 12 + size - 1 of the record
//
// Checksum: CRC-32 (the reflected polynomial 0xEDB88320, initial value and
// final xor 0xFFFFFFFF, as in zlib) over the four salt bytes followed by the
// bytes named. Worked example: the CRC-32 of the nine bytes "123456789" is
// 0xCBF43926; with the salt 0x01020304 the checksum of the same nine bytes
// is the CRC-32 of 04 03 02 01 31 32 ... 39, 0x22000193.
//
// Invariants (the journal module keeps them; recovery relies on them):
//   1. A page of file i that lies inside that file's committed length is
//      overwritten only after a record holding its committed image is
//      durable (the journal synced after the record was written). The same
//      holds for the header area, and for every page beyond a length the
//      file is cut to.
//   2. The header, with every file's committed length, is durable before
//      either file changes at all (a page written, a length changed).
//   3. A page is journaled at most once per transaction, so the first record
//      of a page always holds its committed image.
//   4. Commit makes both files durable (pages, then headers, then a sync of
//      each) before it ends the journal; the journal's header made invalid
//      (zeros written over it and synced) is the moment the transaction
//      becomes the committed state.
//   5. A new journal file's folder is synced before either file changes.
//
// Recovery (at open, and by an abort): a journal whose header is short or
// fails its checksum is torn before anything was synced, so by (2) neither
// file was touched, or it is an ended transaction's (4): it is removed. Otherwise every record up to the first
// one that is short or fails its checksum is written back (by (1) a page
// whose record is missing was not yet overwritten), each file is set to its
// committed length (a file that did not exist is removed), both files are
// synced, and the journal is removed. Recovery can run again after a crash
// during it: it only writes committed images.
//
// FROZEN: the magic, the version, the header layout and the record layout;
// journals left by a crash are read by later versions of the program.

#include <cstddef>
#include <cstdint>

#include "platform/core/types.h"

namespace journal {

inline constexpr BYTE kMagic[8] = {0x42, 0x58, 0x4A, 0x52, 0x4E, 0x4C, 0x0D, 0x0A};
inline constexpr std::uint32_t kVersion = 1;
inline constexpr int kHeaderSize = 64;
inline constexpr int kMaxFiles = 4;

inline constexpr int kMagicOffset = 0;
inline constexpr int kVersionOffset = 8;
inline constexpr int kPageSizeOffset = 12;
inline constexpr int kHeaderAreaOffset = 16;
inline constexpr int kSaltOffset = 20;
inline constexpr int kFileCountOffset = 24;
inline constexpr int kLengthsOffset = 28;
inline constexpr int kHeaderChecksumOffset = 60;

inline constexpr int kRecordHeadSize = 12;  // file index, offset, size
inline constexpr int kRecordTailSize = 4;   // checksum

// The journal of a data file: its path with "-journal" appended.
inline constexpr const char* kSuffix = "-journal";

// CRC-32 of the salt's four bytes followed by n bytes.
std::uint32_t Checksum(std::uint32_t salt, const BYTE* bytes, std::size_t n);

}  // namespace journal

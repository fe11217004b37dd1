#pragma once
// The byte layout of a database: the data file (".bdt") and its key file
// (".bdx"). Shared by the database (db_database.cpp), the diagnostic tool
// (tools/bxdb) and the tests.
//
// Both files are paged files (storage/file/paged_file_format.h): a 1024-byte
// header area, then 2048-byte pages. The key file's header area holds only
// the common header record (kind 0x8003, version 1024). The data file's
// header record (kind 0x8002, version 1030) is followed by the header data:
//
//   order  content                              size
//   1      record store tree header             22
//   2      groups store tree header             22
//   3      typed-object store tree header       22
//   4      workform index tree header           22   (key file)
//   5      authors index tree header            22   (key file)
//   6      journal index tree header            22   (key file)
//   7      titles index tree header             22   (key file)
//   8      date index start-date tree header    22   (key file)
//   9      date index end-date tree header      22   (key file)
//   10     keywords index tree header           22   (key file)
//   11     word index tree header               22   (key file)
//   12     reserved word A                      int16 (1)
//   13     reserved word B                      int16 (1)
//   14     starting record number               int32
//   15     record number increment              int32
//   16     renumber order                       int16 (a sort id, 0..7)
//   17     reserved                             int32 (0)
//   18     duplicate index tree header          22   (key file)
//
// A tree header is root, first leaf, last leaf, entry count, object count
// (int32 each) and height (int16). Older versions (read only, then upgraded
// after the user agrees):
//
//   version        after items 1-3
//   1024 (0x400)   items 4-11, the first 8 sort slots (48 bytes each, see
//                  sort_index_def.h), items 12-17
//   1025-1028      items 4-11, 8 sort slots, one more slot read and
//                  discarded, items 12-17, item 18, the duplicate criteria
//   1029 (0x405)   items 4-11, an int16 count (8), then per slot its 48
//                  bytes and an int32 time stamp, items 12-17, item 18, the
//                  duplicate criteria
//   0x310-0x3FF    items 4, 5, 7, 8, 9, 10, 11, the first 7 slots, 12-17
//   0x301          items 4, 5, 7, a tree header discarded, 8, 9, 10, the
//                  first 7 slots, five int32 into items 12-16
//   other < 0x400  nothing more
//
// Files below 1024 are refused (the user is offered the conversion); files
// of 1024 to 1029 are upgraded to 1030 and their key file rebuilt after the
// user agreed; declining either leaves the file untouched.
//
// Typed blocks of the data file's typed-object store (type, id -> object):
//
//   "RSET" 0      all records (record set archive form)
//   "RSET" 1      marked records
//   "RSET" 2      duplicate results
//   "STR#" 1000   author stop list: count form, then each string
//   "STR#" 1001   generic stop list, the same form
//   "SORT" 0      the sort slots: count form (54), then each slot's 48 bytes
//   "SMOD" 0      the sort time stamps: count form (54), then int32 each
//   "DUPE" 0      the duplicate criteria (dupe_criteria.h)
//   "Obj " 2000   bibliography settings; 2001 subject bibliography settings;
//                 2002 Copy Special settings; 2003 record preview pane
//                 settings; 2004 record list column layout
//
// The count form is a uint16, or 0xFFFF and a uint32 when the count is
// 0xFFFF or more. The groups store holds one record set per group under the
// group's normalised name; the record store one record image (db_record.h)
// per record id.
//
// Worked example: a new database with the default settings has header data
// of 3 trees (the stores), 8 empty key trees (22 zero bytes each), then
// 01 00 01 00 0A 00 00 00 0A 00 00 00 00 00 00 00 00 00, then 22 zero bytes.
//
// Invariants of a sound database:
//   1. The record store's ids are exactly the all-records set.
//   2. Every built sort slot holds one key per record (slot 0 always).
//   3. The marked set, the duplicate results and every group hold only ids
//      of the all-records set.
//
// FROZEN: the order and sizes above, the kinds and versions, the block
// types and ids.

#include <cstdint>

#include "storage/file/paged_file_format.h"

namespace dbformat {

inline constexpr std::uint16_t kKindData = pagedfile::kKindDatabaseData;  // 0x8002
inline constexpr std::uint16_t kKindKey = pagedfile::kKindDatabaseKey;    // 0x8003
inline constexpr std::uint16_t kVersionData = pagedfile::kVersionDatabaseData;  // 1030
inline constexpr std::uint16_t kVersionKey = pagedfile::kVersionDatabaseKey;    // 1024
inline constexpr std::uint16_t kVersionFirstPaged = 0x400;       // 1024: oldest one upgraded in place
inline constexpr std::uint16_t kVersionSlotsWithStamps = 0x405;  // 1029

// The scratch file's header: nothing outside the database reads it.
inline constexpr std::uint16_t kKindScratch = 0x7F02;
inline constexpr std::uint16_t kVersionScratch = 1;

inline constexpr int kTreeHeaderSize = 22;
inline constexpr int kDataBufferLimit = 50;
inline constexpr char kKeyExtension[] = ".bdx";

// Ids of the typed blocks.
inline constexpr std::uint32_t kSetAllRecords = 0;
inline constexpr std::uint32_t kSetMarked = 1;
inline constexpr std::uint32_t kSetDuplicates = 2;
inline constexpr std::uint32_t kAuthorStopList = 1000;
inline constexpr std::uint32_t kGenericStopList = 1001;
inline constexpr std::uint32_t kObjBibliography = 2000;
inline constexpr std::uint32_t kObjSubjectBibliography = 2001;
inline constexpr std::uint32_t kObjCopySpecial = 2002;
inline constexpr std::uint32_t kObjPreviewPane = 2003;
inline constexpr std::uint32_t kObjColumnLayout = 2004;

// Group keys: at most 255 characters; no word is added past 252.
inline constexpr std::size_t kGroupKeyMax = 255;
inline constexpr std::size_t kGroupKeyWordLimit = 252;

}  // namespace dbformat

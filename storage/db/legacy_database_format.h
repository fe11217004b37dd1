#pragma once
// The database format of the program's earlier, non-paged versions: a ".dat"
// file of 256-byte blocks and, beside it, a ".BMT" file of user workform
// definitions. Only read (conversion into a new database); a test-only
// writer lives in tests/support/legacy/. FROZEN: every number here is in
// files users keep.
//
// Blocks: block n is the 256 bytes at n * 256; the file holds length / 256
// blocks (a remainder is ignored). Little-endian unless marked big-endian.
//
// Version, by the first bytes, tests in this order:
//
//   test                                        version  text flag  toggle
//   byte 0 = 0x80, int32 @2 = 6091956,          20       byte 10    none
//     int32 @6 = 10141964 (byte 1 must be 20;
//     any other value: not an old database)
//   byte 249 = 14                               14       byte 250   byte 49 *
//   byte 249 = 13                               13       byte 250   byte 49 *
//   byte 120 = 7 and byte 221 = 0               12       0          byte 129
//   (* 0 when the text flag is set)
//
// The text flag says the texts are Mac Roman (and, before version 20, that
// records carry style tables); else they are code page 437 and underlining
// is marked by the toggle character (0: none). A file that begins with the
// current paged file's magic numbers (int32 @0 = 6091956, @4 = 10141964) is
// never an old database, whatever its other bytes say.
//
// Header: version 20 fills blocks 0..2 (728 bytes read), records from block
// 3; versions 12..14 keep it in block 0, records from block 1.
//
// Free blocks (12..14): uint16 @254 of block 0 names the first free block,
// uint16 @254 of each free block the next; 0 ends the chain.
//
// Record chains:
//                     version 20                 versions 12..14
//   first block       byte 0 = 1                 the signature below, and
//                                                not a free block
//   data bytes        1..251 (251)               1..253 (253)
//   next block        int32 @252, 0 = last       uint16 @254, 0 = last
//   following blocks  byte 0 = 2 (the chain      no test
//                     stops at another value)
//
//   signature (12..14): @0 FD FF FE 00, @4 <= 25, @5 FE 01, @9 FE 02,
//   @35 FE 03, @41 FE, @42 <= 49.
//
// Record data (the data bytes joined in chain order):
//                     version 20                 versions 12..14
//   workform          byte @0                    byte @3
//   record number     int32 @1                   uint16 big-endian @6
//   field data from   @10                        @40
//
// Field data: fields, each a code byte (field number + 3), the text and the
// end byte 0xFE. Where a code byte is expected, 0x5C or 0xFF ends the field
// data and the style table follows.
//
// Style table (version 20 always; 12..14 with the text flag), big-endian:
//   4 bytes unused (FE FE FE FE, or fewer than 4 bytes: no table), int16 n
//   (used when its first byte is below 0x80 and n > 0), n items of 20 bytes:
//   int32 start, int16 line height, int16 ascent, int16 font (unused), byte
//   face (1 bold, 2 italic, 4 underline, 0x20 superscript, 0x40 subscript;
//   0x08, 0x10, 0x80 not allowed), byte 0, int16 point size (<= 255), 6
//   unused. An item covers from its start to the next item's start.
//   Positions run through the texts of the workform's fields in field order,
//   each followed by one position for its end byte.
//
// Workforms 0..19 are built in (kStandardFieldSets: field n is bit n & 7 of
// byte n >> 3); 20..25 are the ".BMT" definitions: 1226 bytes each, the
// first skipped, up to 6 following for workforms 20, 21, ...:
//   @(n-1)*21  name of field n (1..45): a length byte, up to 20 characters
//   @1196      title: a length byte and up to 22 characters
//   @1219      field-use bits: field n is bit (n+3) & 7 of byte 1219+((n+3)>>3)
// Trailing spaces of names and titles are dropped.
//
// Worked example (version 12): a block with FD FF FE 00 02 FE 01 .. at its
// start and 00 00 at 254 is a one-block record of workform 2; its data byte
// 40 = 0x07 starts field 4, "Ab" then 0xFE ends it, 0x5C ends the fields.

#include <array>
#include <cstdint>

namespace legacydb {

inline constexpr int kBlockSize = 256;
inline constexpr int kHeaderBytes = 728;      // read of a version 20 header
inline constexpr int kScanBytes = 43;         // read of each block tested
inline constexpr int kDefinitionSize = 1226;
inline constexpr int kMaxDefinitions = 6;
inline constexpr int kFirstUserWorkform = 20;
inline constexpr int kLastUserWorkform = 25;
inline constexpr int kFieldCount = 45;
inline constexpr int kNameSlot = 21;
inline constexpr int kMaxNameLength = 20;
inline constexpr int kTitleOffset = 1196;
inline constexpr int kMaxTitleLength = 22;    // up to the field-use bits
inline constexpr int kFieldBitsOffset = 1219;

inline constexpr std::int32_t kMagic1 = 6091956;
inline constexpr std::int32_t kMagic2 = 10141964;
inline constexpr unsigned char kPagedStyleMark = 0x80;

// Version 20.
inline constexpr int kV20FirstRecordBlock = 3;
inline constexpr int kV20DataBytes = 251;
inline constexpr int kV20NextOffset = 252;
inline constexpr unsigned char kV20FirstType = 1;
inline constexpr unsigned char kV20NextType = 2;
inline constexpr int kV20WorkformOffset = 0;
inline constexpr int kV20NumberOffset = 1;
inline constexpr int kV20FieldsOffset = 10;
inline constexpr int kV20TextFlagOffset = 10;

// Versions 12 to 14.
inline constexpr int kBlockFirstRecordBlock = 1;
inline constexpr int kBlockDataBytes = 253;
inline constexpr int kBlockNextOffset = 254;
inline constexpr int kBlockWorkformOffset = 3;
inline constexpr int kBlockNumberOffset = 6;
inline constexpr int kBlockFieldsOffset = 40;
inline constexpr int kVersionOffset = 249;
inline constexpr int kTextFlagOffset = 250;
inline constexpr int kToggleOffset = 49;
inline constexpr int kV12MarkOffset = 120;
inline constexpr int kV12ZeroOffset = 221;
inline constexpr int kV12ToggleOffset = 129;

inline constexpr unsigned char kFieldEnd = 0xFE;
inline constexpr unsigned char kFieldsEndA = 0x5C;
inline constexpr unsigned char kFieldsEndB = 0xFF;
inline constexpr int kFieldCodeBias = 3;
inline constexpr int kStyleItemSize = 20;

// Faces of a style item.
inline constexpr unsigned char kFaceBold = 0x01;
inline constexpr unsigned char kFaceItalic = 0x02;
inline constexpr unsigned char kFaceUnderline = 0x04;
inline constexpr unsigned char kFaceSuperscript = 0x20;
inline constexpr unsigned char kFaceSubscript = 0x40;
inline constexpr unsigned char kFaceForbidden = 0x08 | 0x10 | 0x80;

// Fields of the built-in workforms 0..19.
inline constexpr std::array<std::array<unsigned char, 6>, 20> kStandardFieldSets = {{
    {0xf6, 0x83, 0x7f, 0xcf, 0x03, 0x3e}, {0x80, 0x02, 0x1c, 0x00, 0x00, 0x3e},
    {0xfe, 0x03, 0x50, 0x03, 0x80, 0x3d}, {0x12, 0x02, 0x50, 0x03, 0x00, 0x3d},
    {0xfe, 0x83, 0x9f, 0x0c, 0xb7, 0x3c}, {0x76, 0x08, 0x54, 0x03, 0x00, 0x3c},
    {0x32, 0x00, 0x3c, 0x0c, 0x30, 0x3c}, {0x32, 0x80, 0x5c, 0x0d, 0x30, 0x3c},
    {0x2a, 0x04, 0x14, 0x0c, 0x70, 0x3c}, {0x76, 0x02, 0x10, 0x0e, 0x78, 0x3c},
    {0xfe, 0x33, 0x7c, 0xce, 0x03, 0x3e}, {0xb0, 0xc1, 0x3c, 0x3c, 0x77, 0x3c},
    {0xf6, 0xc3, 0xff, 0xcf, 0x37, 0x3e}, {0xf6, 0x83, 0xff, 0x3c, 0x01, 0x3e},
    {0xb0, 0x01, 0x1f, 0x1c, 0x31, 0x3e}, {0xf6, 0x83, 0x5f, 0xde, 0x37, 0x3e},
    {0xb0, 0x01, 0x1f, 0x1c, 0x31, 0x3e}, {0xf6, 0x83, 0x1c, 0x12, 0x31, 0x3c},
    {0xf0, 0x89, 0xbc, 0x0c, 0x30, 0x3e}, {0xf0, 0x83, 0x1c, 0x0e, 0x33, 0x3c},
}};

// Code page 437 characters written in the face "Symbol", with their codes.
struct SymbolChar {
    unsigned char dos;
    unsigned char symbol;
};
inline constexpr std::array<SymbolChar, 25> kSymbolChars = {{
    {159, 166}, {224, 97},  {225, 98},  {226, 71},  {227, 80},  {228, 229}, {229, 115},
    {230, 109}, {231, 103}, {232, 70},  {233, 113}, {234, 87},  {235, 100}, {236, 165},
    {237, 198}, {238, 206}, {239, 199}, {240, 186}, {242, 179}, {243, 163}, {244, 243},
    {245, 245}, {247, 187}, {249, 183}, {251, 214},
}};
inline constexpr const char* kSymbolFace = "Symbol";

}  // namespace legacydb

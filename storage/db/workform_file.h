#pragma once
// The workform file (".bwf"): one workform per file, as the workform
// document stores it. A plain archive stream (not a paged file), little-
// endian:
//
//   offset  size  field
//   0       4     magic 1, int32 6091956 (0x005CF4B4)
//   4       4     magic 2, int32 10141964 (0x009AC10C)
//   8       2     tag 1, int16 -1 (a plain stream after the header)
//   10      2     tag 2, int16 -1
//   12      2     file kind, int16 0x8004
//   14      2     version, uint16 768 (0x0300)
//   16      var   the title (archive string: a length byte below 255; else
//                 0xFF and a uint16 length below 0xFFFE; else 0xFF, 0xFFFF and
//                 a uint32 length; then the bytes, no terminator)
//   ...     var   the comments (archive string)
//   ...     2     workform number, int16
//   ...     6     used fields: the field-set bytes (bit n of byte n / 8 is
//                 field n, least significant bit first; bit 0 is 0)
//   ...     45x   the names of fields 1..45, each an archive string; a name
//                 is kept for every field, used or not
//
// Worked example: workform 5 titled "T", no comments, using fields 1 and 4,
// every name "n":
//   B4 F4 5C 00 0C C1 9A 00 FF FF FF FF 04 80 00 03 | 01 54 | 00 |
//   05 00 | 12 00 00 00 00 00 | 01 6E (45 times)
//
// Reading: other magics or tags are CArchiveException badSchema; another
// kind, or a version above 768, is endOfFile (a file of another kind or of a
// newer program); a short file is endOfFile. Bits 0, 46 and 47 of the field
// set are ignored.
//
// FROZEN: every number above; files in users' workform folders hold them.

#include <cstdint>

#include "platform/core/types.h"
#include "storage/value/field_set.h"
#include "storage/db/workform.h"

class CArchive;

inline constexpr std::int16_t kWorkformFileTag = -1;
inline constexpr std::uint16_t kWorkformFileKind = 0x8004;
inline constexpr std::uint16_t kWorkformFileVersion = 768;

struct CWorkformFileData {
    CString title;     // the header's title: the workform's title
    CString comments;
    std::int16_t number = 0;
    CFieldSet fields;  // fields 1..45 only
    CWorkformNames names;

    // The definition the workform list takes from this file.
    CWorkformDefinition ToDefinition(const CString& path) const;
    // A new workform's file: the 45 standard names, every field used.
    static CWorkformFileData MakeNew(const CString& title, std::int16_t number);
};

void WriteWorkformFile(CArchive& ar, const CWorkformFileData& data);
// Reads the whole file into data (data is changed only on success).
void ReadWorkformFile(CArchive& ar, CWorkformFileData& data);

// Loads path; false when it cannot be opened or read (a damaged or foreign
// file).
bool LoadWorkformFile(const CString& path, CWorkformFileData& data);
// Writes path (created or replaced). Throws CFileException.
void SaveWorkformFile(const CString& path, const CWorkformFileData& data);

// The stored column layout of a record list (database object 2004).
//
// The image is the layout written straight into an archive: no class tag,
// no version field, nothing before or after the six columns. Each column,
// in display order, little-endian:
//
//   offset  size   field
//   0       4      shown: int32, nonzero = shown
//   4       1+n    title: an archive string; n < 255: one length byte n
//                  then n bytes; 255 <= n < 0xFFFE: 0xFF, uint16 n, n bytes
//                  (a reader also takes the archive's longer forms, which
//                  the length rule below then refuses)
//   5+n     4      field code: int32 (0 record number, 1..45 a field,
//                  252 workform, 253 date, 254 title, 255 author)
//   9+n     4      width: int32, pixels
//                  column size 13 + n (one-byte length)
//
// Worked example: the default layout is 122 bytes. Its second column
// (shown, "Author", 255, 180) is
//   01 00 00 00 | 06 'A' 'u' 't' 'h' 'o' 'r' | FF 00 00 00 | B4 00 00 00
// and the six titles "Record Number", "Author", "Title", "Date",
// "Keywords", "Workform" add 13 + 6 + 5 + 4 + 8 + 8 = 44 bytes to the
// 6 x 13 bytes of fixed fields.
//
// Invariants a stored layout must keep; an image that breaks one is
// replaced by the default layout when read:
//   1. Every width lies in 10..10000 (also of hidden columns: a hidden
//      column may be shown later with its stored width).
//   2. Every field code is 0..45 or 252..255.
//   3. At least one column is shown.
//   4. Every title is at most 255 bytes.
// Bytes after the sixth column are ignored.
//
// FROZEN: the column layout above and the field codes, held in every
// database that stored a layout.

#include "records/db_column_layout.h"

#include "platform/core/archive.h"
#include "platform/core/exceptions.h"
#include "platform/core/mem_file.h"

namespace {

struct DefaultColumn {
    const char* title;
    std::int32_t code;
    std::int32_t shown;
};

constexpr DefaultColumn kDefaults[DBColumnLayout::kColumnCount] = {
    {"Record Number", 0, 0}, {"Author", 255, 1},   {"Title", 254, 1},
    {"Date", 253, 1},        {"Keywords", 45, 0}, {"Workform", 252, 0},
};

}  // namespace

DBColumnLayout::DBColumnLayout() {
    for (int i = 0; i < kColumnCount; ++i) {
        DBColumnSpec& c = m_columns[static_cast<std::size_t>(i)];
        c.shown = kDefaults[i].shown;
        c.title = kDefaults[i].title;
        c.fieldCode = kDefaults[i].code;
        c.width = kDefaultWidth;
    }
}

int DBColumnLayout::GetShownCount() const {
    int n = 0;
    for (const DBColumnSpec& c : m_columns) n += c.shown != 0 ? 1 : 0;
    return n;
}

bool DBColumnLayout::IsKnownFieldCode(std::int32_t code) { return (code >= 0 && code <= 45) || (code >= 252 && code <= 255); }

bool DBColumnLayout::IsSound() const {
    for (const DBColumnSpec& c : m_columns) {
        if (c.width < kMinWidth || c.width > kMaxWidth)
            return false;
        if (!IsKnownFieldCode(c.fieldCode))
            return false;
        if (c.title.size() > kMaxTitleLength)
            return false;
    }
    return GetShownCount() > 0;
}

void DBColumnLayout::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        Store(ar);
        return;
    }
    // Read everything first: a short image throws before anything changed.
    std::array<DBColumnSpec, kColumnCount> read;
    for (DBColumnSpec& c : read) {
        ar >> c.shown;
        ar >> c.title;
        ar >> c.fieldCode;
        ar >> c.width;
    }
    DBColumnLayout candidate;
    candidate.m_columns = read;
    if (candidate.IsSound()) {
        m_columns = read;
        m_bDefaulted = false;
    } else {
        *this = DBColumnLayout();
        m_bDefaulted = true;
    }
}

void DBColumnLayout::Store(CArchive& ar) const {
    for (const DBColumnSpec& c : m_columns) {
        ar << c.shown;
        ar << c.title;
        ar << c.fieldCode;
        ar << c.width;
    }
}

std::vector<BYTE> DBColumnLayout::ToBytes() const {
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        Store(ar);
        ar.Close();
    }
    return file.Detach();
}

bool DBColumnLayout::FromBytes(std::span<const BYTE> bytes, DBColumnLayout& out) {
    CMemFile file(bytes);
    try {
        CArchive ar(&file, CArchive::load);
        DBColumnLayout layout;
        layout.Serialize(ar);
        ar.Close();
        out = layout;
        return !layout.WasDefaulted();
    } catch (const CArchiveException&) {
        out = DBColumnLayout();
        return false;
    }
}

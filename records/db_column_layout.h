#pragma once
// DBColumnLayout: the columns of a record list, six of them in display
// order, each {shown, title, field code, width}. A database keeps one as
// its stored object 2004 (DBDocument::GetRecordListLayout /
// SetRecordListLayout); a database without one, or with one that does not
// pass the checks below, uses the default layout. The stored form is
// described at the top of db_column_layout.cpp.
//
// Field codes: 0 record number, 1..45 a field, 252 workform, 253 date,
// 254 title, 255 author (253..255 resolve through DBRecord::
// ResolveFieldCode).

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/core/object.h"
#include "platform/core/types.h"

class CArchive;

struct DBColumnSpec {
    std::int32_t shown = 0;  // nonzero: the column is shown
    CString title;           // the column heading
    std::int32_t fieldCode = 0;
    std::int32_t width = 180;  // pixels; shown columns are scaled to the window

    bool operator==(const DBColumnSpec&) const = default;
};

class DBColumnLayout : public CObject {
public:
    static constexpr int kColumnCount = 6;
    // What a stored layout must keep to (checked on reading).
    static constexpr std::int32_t kMinWidth = 10;
    static constexpr std::int32_t kMaxWidth = 10000;
    static constexpr std::size_t kMaxTitleLength = 255;
    // The width of every column of the default layout and of a layout made
    // by the Configure Record List sheet.
    static constexpr std::int32_t kDefaultWidth = 180;

    // The default layout.
    DBColumnLayout();

    static DBColumnLayout Default() { return DBColumnLayout(); }

    DBColumnSpec& Column(int i) { return m_columns.at(static_cast<std::size_t>(i)); }
    const DBColumnSpec& Column(int i) const { return m_columns.at(static_cast<std::size_t>(i)); }
    int GetShownCount() const;

    // All six columns agree in shown flag, title (exact bytes), field code
    // and width.
    bool operator==(const DBColumnLayout& other) const { return m_columns == other.m_columns; }

    // Storing writes the image; loading reads it and, when what it read
    // breaks a rule of IsSound, becomes the default layout (WasDefaulted()
    // then says so). An image cut short throws CArchiveException endOfFile
    // and leaves the layout as it was.
    void Serialize(CArchive& ar) override;
    bool WasDefaulted() const { return m_bDefaulted; }

    // The stored image, and a layout from one: false (out = the default)
    // when the bytes are cut short or break a rule.
    std::vector<BYTE> ToBytes() const;
    static bool FromBytes(std::span<const BYTE> bytes, DBColumnLayout& out);

    // Every width 10..10000, every field code known, at least one column
    // shown, every title at most 255 bytes.
    bool IsSound() const;
    static bool IsKnownFieldCode(std::int32_t code);

private:
    void Store(CArchive& ar) const;

    std::array<DBColumnSpec, kColumnCount> m_columns;
    bool m_bDefaulted = false;
};

#pragma once
// DBDupeCriteria: the fields whose normalised contents make two records
// duplicates, and two options; and CDupeSetting, the profile default of new
// databases ("Database Settings" / "Duplicate Detection").
//
// Archive form (the database's "DUPE" block and the profile's binary value),
// little-endian:
//
//   offset     size   field
//   0          4      count c, int32, 0..48 (0 switches detection off)
//   4          c      the field codes in the order chosen: 255 author,
//                     254 title, 253 date, 1..45 a record field
//   4 + c      4      authors by last name only, int32 (0 or 1)
//   8 + c      4      dates by year only, int32 (0 or 1)
//
// Worked example: the default criteria (author, title, date, both options
// off) are 03 00 00 00 FF FE FD 00 00 00 00 00 00 00 00 (15 bytes).
//
// Invariants: 1. 0 <= count <= 48. 2. Reading is all or nothing: an image
// that ends early or has a count outside 0..48 raises CArchiveException
// endOfFile and leaves the criteria as they were.
//
// FROZEN: the layout and the three pseudo-codes.

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/core/object.h"

class DBDupeCriteria : public CObject {
public:
    static constexpr int kMaxCodes = 48;

    DBDupeCriteria() = default;
    DBDupeCriteria(std::initializer_list<int> codes, bool lastNameOnly = false, bool yearOnly = false);
    DBDupeCriteria(const DBDupeCriteria& other) = default;
    DBDupeCriteria& operator=(const DBDupeCriteria& other);

    int GetCount() const { return m_count; }
    int GetCode(int i) const { return (i >= 0 && i < m_count) ? m_codes[static_cast<std::size_t>(i)] : 0; }
    // Appends a code; ignored when 48 are in use.
    void AddCode(int code);
    void RemoveAll() { m_count = 0; }
    BOOL GetAuthorsLastNameOnly() const { return m_lastNameOnly; }
    BOOL GetDatesYearOnly() const { return m_yearOnly; }
    void SetAuthorsLastNameOnly(BOOL b) { m_lastNameOnly = b ? 1 : 0; }
    void SetDatesYearOnly(BOOL b) { m_yearOnly = b ? 1 : 0; }

    // Counts, the used codes and both options.
    bool operator==(const DBDupeCriteria& other) const;
    bool operator!=(const DBDupeCriteria& other) const { return !(*this == other); }

    void Serialize(CArchive& ar) override;

private:
    std::int32_t m_count = 0;
    std::array<BYTE, kMaxCodes> m_codes{};
    std::int32_t m_lastNameOnly = 0;
    std::int32_t m_yearOnly = 0;
};

// The archive image of criteria (what the profile and the "DUPE" block hold).
std::vector<BYTE> MakeDupeCriteriaImage(const DBDupeCriteria& criteria);
// The criteria of a complete image; false when it is damaged or cut short.
bool ParseDupeCriteriaImage(const std::vector<BYTE>& image, DBDupeCriteria& criteria);

// A duplicate-criteria setting stored as a binary profile value. Binary
// settings keep no cache.
class CDupeSetting {
public:
    CDupeSetting(std::string_view section, std::string_view key, DBDupeCriteria defaultValue)
        : m_section(section), m_key(key), m_default(std::move(defaultValue)) {}

    // The stored criteria; the default when nothing is stored or the stored
    // image is damaged or cut short (never a half-read value).
    DBDupeCriteria Get() const;
    const DBDupeCriteria& GetDefault() const { return m_default; }
    // Writes the image of criteria.
    void Write(const DBDupeCriteria& criteria) const;

private:
    std::string_view m_section;
    std::string_view m_key;
    DBDupeCriteria m_default;
};

// "Database Settings" / "Duplicate Detection": author, title, date.
CDupeSetting& GetDupeDetectionSetting();

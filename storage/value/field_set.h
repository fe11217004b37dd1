#pragma once
// CFieldSet: a set of field codes 0 to 47 as a 48-bit bitmap in six bytes.
//
// Code 0 is the record number, codes 1 to 45 are the record fields; codes 46
// and 47 exist only so that "all fields" (CFieldSet(-1)) can set every bit.
//
// Stored form (owners that keep a field set write exactly these six bytes):
//
//   byte  bits            codes
//   0     bit 0 .. bit 7  0 .. 7      (bit 0 = record number, bit 1 = field 1)
//   1     bit 0 .. bit 7  8 .. 15
//   ...
//   5     bit 0 .. bit 7  40 .. 47    (bit 5 = field 45)
//
// Code n is bit (n mod 8) of byte n / 8, least significant bit first.
// Example: the set {1, 7, 16, 30} is 82 00 01 40 00 00.
// FROZEN: the bit layout is stored in database headers and workform files.

#include <array>
#include <cstdint>
#include <initializer_list>

class CFieldSet {
public:
    static constexpr int kBytes = 6;
    static constexpr int kCodes = 48;
    static constexpr int kAllFields = -1;

    constexpr CFieldSet() = default;
    // The set holding one code; kAllFields (-1) gives all 48 bits. A code
    // outside -1..47 gives the empty set rather than touching memory beyond
    // the six bytes.
    constexpr explicit CFieldSet(int code) {
        if (code == kAllFields) {
            m_bits.fill(0xFF);
        } else {
            Add(code);
        }
    }
    // Builds the set from its six stored bytes.
    static constexpr CFieldSet FromBytes(const std::array<std::uint8_t, kBytes>& bytes) {
        CFieldSet s;
        s.m_bits = bytes;
        return s;
    }

    constexpr void Empty() { m_bits.fill(0); }
    constexpr bool IsEmpty() const { return GetCount() == 0; }
    // Number of codes in the set.
    constexpr int GetCount() const {
        int n = 0;
        for (std::uint8_t b : m_bits) {
            for (; b != 0; b = static_cast<std::uint8_t>(b & (b - 1))) ++n;
        }
        return n;
    }

    // Membership and single-code changes; codes outside 0..47 are never
    // members and are ignored by Add and Remove.
    constexpr bool Contains(int code) const {
        return InRange(code) && (m_bits[code >> 3] & Mask(code)) != 0;
    }
    constexpr void Add(int code) {
        if (InRange(code)) m_bits[code >> 3] = static_cast<std::uint8_t>(m_bits[code >> 3] | Mask(code));
    }
    constexpr void Remove(int code) {
        if (InRange(code)) m_bits[code >> 3] = static_cast<std::uint8_t>(m_bits[code >> 3] & ~Mask(code));
    }

    constexpr CFieldSet& operator&=(const CFieldSet& o) {
        for (int i = 0; i < kBytes; ++i) m_bits[i] &= o.m_bits[i];
        return *this;
    }
    constexpr CFieldSet& operator|=(const CFieldSet& o) {
        for (int i = 0; i < kBytes; ++i) m_bits[i] |= o.m_bits[i];
        return *this;
    }
    constexpr CFieldSet& operator^=(const CFieldSet& o) {
        for (int i = 0; i < kBytes; ++i) m_bits[i] ^= o.m_bits[i];
        return *this;
    }
    friend constexpr CFieldSet operator&(CFieldSet a, const CFieldSet& b) { return a &= b; }
    friend constexpr CFieldSet operator|(CFieldSet a, const CFieldSet& b) { return a |= b; }
    friend constexpr CFieldSet operator^(CFieldSet a, const CFieldSet& b) { return a ^= b; }
    friend constexpr bool operator==(const CFieldSet&, const CFieldSet&) = default;

    // The six stored bytes, byte 0 first.
    constexpr const std::array<std::uint8_t, kBytes>& GetBytes() const { return m_bits; }

private:
    static constexpr bool InRange(int code) { return code >= 0 && code < kCodes; }
    static constexpr std::uint8_t Mask(int code) { return static_cast<std::uint8_t>(1u << (code & 7)); }

    std::array<std::uint8_t, kBytes> m_bits{};
};

namespace field_set_detail {
constexpr CFieldSet Of(std::initializer_list<int> codes) {
    CFieldSet s;
    for (int c : codes) s.Add(c);
    return s;
}
}  // namespace field_set_detail

// The constant field groups that the term indexes and the search combine.
inline constexpr CFieldSet AuthorFieldSet = field_set_detail::Of({1, 7, 16, 30});
inline constexpr CFieldSet JournalFieldSet = field_set_detail::Of({10});
inline constexpr CFieldSet TitleFieldSet = field_set_detail::Of({4, 9, 11, 32});
inline constexpr CFieldSet DateFieldSet = field_set_detail::Of({12, 20, 21});
inline constexpr CFieldSet KeywordFieldSet = field_set_detail::Of({45});

class CArchive;
// The six stored bytes, byte 0 first.
void WriteFieldSet(CArchive& ar, const CFieldSet& set);
void ReadFieldSet(CArchive& ar, CFieldSet& set);

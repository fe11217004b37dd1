#pragma once
// CListEntry: one entry of a term or journal list, and the key it is kept
// under.
//
// An entry is three styled texts. A journal list keeps the journal title,
// its abbreviation and a note; a term list the term and a note (text 3
// unused). Archive form (FROZEN: every ".bjl" file holds it): the three
// styled strings one after the other, each as WriteStyledString writes it.
//
// The key (BuildListKey) comes from text 1 alone:
//   1. the words are the maximal runs of alphanumeric characters; every other
//      character only separates words;
//   2. before the first word is taken, a stop word ("a", "an", "the", "l",
//      "la", "le", "les" of string 5147, in any case) is skipped; later ones
//      are kept;
//   3. the words taken are joined by one space; no further word is added
//      once the key is past 252 characters, and a word is cut so that the key
//      never exceeds 255;
//   4. the result is upper-cased.
// So "The Journal of Biology" and "journal of biology." share the key
// "JOURNAL OF BIOLOGY".

#include <array>
#include <cstddef>

#include "platform/core/object.h"
#include "storage/value/styled_string.h"

class CArchive;

class CListEntry : public CObject {
    DECLARE_SERIAL(CListEntry)

public:
    static constexpr int kTextCount = 3;

    CListEntry() = default;
    CListEntry(const CStyledString& text1, const CStyledString& text2, const CStyledString& text3 = {});

    void Serialize(CArchive& ar) override;
    void Clear();

    bool operator==(const CListEntry& other) const { return m_texts == other.m_texts; }

    // Text 1, 2 or 3 by index 0, 1 or 2.
    std::array<CStyledString, kTextCount> m_texts;
};

// The longest key BuildListKey makes, and the length past which it adds no
// further word.
inline constexpr std::size_t kListKeyMax = 255;
inline constexpr std::size_t kListKeyWordLimit = 252;

// The list key of a text (see above).
CString BuildListKey(const CString& text);

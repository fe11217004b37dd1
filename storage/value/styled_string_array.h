#pragma once
// CStyledStringArray: an archived array of styled strings.
//
// Archive form (FROZEN): uint16 element count, then every element in the
// styled-string form (styled_string.cpp). Reading sets the size to the stored
// count and reads each element in place. Example: the array {"a"} is
//   01 00 | 01 61 | 00 01 00
// An array of more than 65,535 elements cannot be stored: Serialize raises
// CArchiveException generic instead of writing a count that is cut short.

#include <vector>

#include "platform/core/object.h"
#include "storage/value/styled_string.h"

class CStyledStringArray : public CObject {
    DECLARE_SERIAL(CStyledStringArray)
public:
    static constexpr int kMaxArchivedElements = 0xFFFF;

    CStyledStringArray() = default;
    CStyledStringArray(const CStyledStringArray& other) : CObject(other), m_items(other.m_items), m_growBy(other.m_growBy) {}
    CStyledStringArray& operator=(const CStyledStringArray& other) {
        if (this != &other) m_items = other.m_items;
        return *this;
    }
    ~CStyledStringArray() override = default;

    int GetSize() const { return static_cast<int>(m_items.size()); }
    bool IsEmpty() const { return m_items.empty(); }
    int GetUpperBound() const { return GetSize() - 1; }

    const CStyledString& GetAt(int index) const { return m_items.at(static_cast<std::size_t>(index)); }
    CStyledString& ElementAt(int index) { return m_items.at(static_cast<std::size_t>(index)); }
    const CStyledString& operator[](int index) const { return GetAt(index); }
    CStyledString& operator[](int index) { return ElementAt(index); }
    void SetAt(int index, const CStyledString& s) { ElementAt(index) = s; }

    // The growth rule of CStyleRunArray::SetSize: new elements are empty
    // styled strings, count 0 empties and frees everything.
    void SetSize(int count, int growBy = -1);
    // Grows to index + 1 when needed and stores a copy.
    void SetAtGrow(int index, const CStyledString& s);
    int Add(const CStyledString& s);
    void InsertAt(int index, const CStyledString& s);
    void RemoveAt(int index);
    void RemoveAll() { SetSize(0); }

    void Serialize(CArchive& ar) override;

private:
    std::vector<CStyledString> m_items;
    int m_growBy = 0;
};

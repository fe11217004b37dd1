/*
 * Grows, edits and archives a vector of styled strings; writes past the end and archive reads all
 * size the vector through SetSize, so gaps fill with empty strings.
 */
#include "storage/value/styled_string_array.h"

#include <algorithm>

#include "platform/core/archive.h"

IMPLEMENT_SERIAL(CStyledStringArray, CObject, 0)

void CStyledStringArray::SetSize(int count, int growBy) {
    // -1 keeps the growth step set earlier; other negative values become 0.
    if (growBy != -1) m_growBy = std::max(growBy, 0);
    if (count <= 0) {
        // Swapping with a temporary releases the capacity, which clear() would keep.
        std::vector<CStyledString>().swap(m_items);
        return;
    }
    const auto n = static_cast<std::size_t>(count);
    if (n > m_items.capacity()) {
        // With capacity 10 and a step of 5, a count of 11 reserves at least 15, while a count of
        // 40 reserves at least 40.
        m_items.reserve(std::max(n, m_items.capacity() + static_cast<std::size_t>(m_growBy)));
    }
    m_items.resize(n);
}

void CStyledStringArray::SetAtGrow(int index, const CStyledString& s) {
    if (index < 0) return;
    if (index >= GetSize()) SetSize(index + 1);
    m_items[static_cast<std::size_t>(index)] = s;
}

int CStyledStringArray::Add(const CStyledString& s) {
    m_items.push_back(s);
    return GetSize() - 1;
}

void CStyledStringArray::InsertAt(int index, const CStyledString& s) {
    if (index < 0) return;
    if (index >= GetSize()) {
        // Nothing shifts here: index 5 in an array of 2 gives size 6, with 2 to 4 empty.
        SetAtGrow(index, s);
    } else {
        m_items.insert(m_items.begin() + index, s);
    }
}

void CStyledStringArray::RemoveAt(int index) {
    if (index >= 0 && index < GetSize()) m_items.erase(m_items.begin() + index);
}

void CStyledStringArray::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        // Checked before the first write, so an oversized array leaves no partial record.
        if (GetSize() > kMaxArchivedElements) {
            CArchiveException::Throw(CArchiveException::generic, ar.GetFileName());
        }
        ar << static_cast<WORD>(GetSize());
        for (const CStyledString& s : m_items) WriteStyledString(ar, s);
    } else {
        WORD count = 0;
        ar >> count;
        // Each element takes at least 4 bytes: empty text, marker, length.
        ar.EnsureAvailable(static_cast<std::uint64_t>(count) * 4);
        SetSize(count);
        for (CStyledString& s : m_items) ReadStyledString(ar, s);
    }
}

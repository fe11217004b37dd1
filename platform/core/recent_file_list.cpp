/*
 * Keeps paths in memory, newest first, without duplicates and at most m_nSize of them. ReadList
 * and WriteList move the list from and to numbered profile values whose names both take from
 * GetEntryName. Add and Remove touch only memory, so their changes last only once WriteList runs.
 */
#include "platform/core/recent_file_list.h"

#include <algorithm>
#include <charconv>
#include <utility>

#include "platform/core/ui_services.h"
#include "platform/core/utf8.h"

CString PathToProfileText(const CString& path) { return FromUtf8(path); }
CString ProfileTextToPath(const CString& text) { return ToUtf8(text); }

// A size below 1 becomes 1, so the path Add has just inserted survives its trimming.
CRecentFileList::CRecentFileList(UINT nStart, CString section, CString entryFormat, int nSize, int nMaxDispLen)
    : m_nStart(nStart),
      m_strSection(std::move(section)),
      m_strEntryFormat(std::move(entryFormat)),
      m_nSize(std::max(nSize, 1)),
      m_nMaxDispLen(nMaxDispLen) {}

CString CRecentFileList::operator[](int index) const {
    if (index < 0 || index >= static_cast<int>(m_entries.size())) return {};
    return m_entries[static_cast<std::size_t>(index)];
}

void CRecentFileList::Add(const CString& path) {
    if (path.empty()) return;
    auto it = std::find(m_entries.begin(), m_entries.end(), path);
    // Erasing the old copy first means that reusing a path in a full list pushes no other entry
    // out.
    if (it != m_entries.end()) m_entries.erase(it);
    m_entries.insert(m_entries.begin(), path);
    if (static_cast<int>(m_entries.size()) > m_nSize) m_entries.resize(static_cast<std::size_t>(m_nSize));
}

void CRecentFileList::Remove(int index) {
    if (index < 0 || index >= static_cast<int>(m_entries.size())) return;
    m_entries.erase(m_entries.begin() + index);
}

CString CRecentFileList::GetEntryName(int index) const {
    char digits[16];
    // Sixteen characters hold any int, so the conversion cannot fail and ec can be ignored.
    auto [end, ec] = std::to_chars(digits, digits + sizeof digits, index + 1);
    (void)ec;
    CString name = m_strEntryFormat;
    const std::size_t marker = name.find("%d");
    if (marker == CString::npos) return name + CString(digits, end);
    name.replace(marker, 2, CString(digits, end));
    return name;
}

void CRecentFileList::ReadList() {
    m_entries.clear();
    for (int i = 0; i < m_nSize; ++i) {
        std::optional<CString> value = ui::Profile().GetString(m_strSection, GetEntryName(i));
        // Gaps close up: if only values 1 and 3 exist, they become indexes 0 and 1.
        if (!value || value->empty()) continue;
        const CString path = ProfileTextToPath(*value);
        if (std::find(m_entries.begin(), m_entries.end(), path) == m_entries.end()) m_entries.push_back(path);
    }
}

void CRecentFileList::WriteList() const {
    IProfileStore& profile = ui::Profile();
    // Visits the unfilled slots too, or values left from a longer list would come back at the next
    // ReadList.
    for (int i = 0; i < m_nSize; ++i) {
        const CString name = GetEntryName(i);
        if (i < static_cast<int>(m_entries.size()))
            profile.WriteString(m_strSection, name, PathToProfileText(m_entries[static_cast<std::size_t>(i)]));
        else if (profile.GetString(m_strSection, name))
            profile.DeleteValue(m_strSection, name);
    }
}

CString CRecentFileList::GetDisplayName(int index) const {
    const CString text = FromUtf8((*this)[index]);
    if (m_nMaxDispLen <= 0 || static_cast<int>(text.size()) <= m_nMaxDispLen) return text;
    // Split into parts at '/'.
    CStringArray parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t slash = text.find('/', start);
        parts.push_back(text.substr(start, slash == CString::npos ? CString::npos : slash - start));
        if (slash == CString::npos) break;
        start = slash + 1;
    }
    const CString& name = parts.back();
    if (parts.size() < 3) return name;
    // An absolute path has an empty parts[0], so its head also takes parts[1]. With a limit of 24,
    // "/usr/share/doc/readme.txt" (25) has the head "/usr/"; adding "doc" gives 5 + 4 + 14 = 23,
    // adding "share" gives 29, so the result is "/usr/.../doc/readme.txt".
    const CString head = parts[0] + "/" + (parts[0].empty() ? parts[1] + "/" : CString());
    CString tail = name;
    const std::size_t firstTail = parts[0].empty() ? 2 : 1;
    for (std::size_t i = parts.size() - 1; i-- > firstTail;) {
        const CString longer = parts[i] + "/" + tail;
        if (static_cast<int>(head.size() + 4 + longer.size()) > m_nMaxDispLen) break;
        tail = longer;
    }
    // The bare file name is returned even when it alone exceeds the limit.
    if (static_cast<int>(head.size() + 4 + tail.size()) > m_nMaxDispLen) return name;
    return head + ".../" + tail;
}

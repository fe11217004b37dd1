/*
 * Measures groups of joined citations, and numbers a run's databases so that ordinals can be
 * turned back into documents.
 */
#include "citations/citation_item.h"

#include <algorithm>

int CitationGroupSize(const CCitationItemArray& citations, int first) {
    const int n = static_cast<int>(citations.size());
    if (first < 0 || first >= n) return 0;
    // The flag at first is not read: flags 0,1,1,0 give 3 from index 0 and 2 from index 1.
    int end = first + 1;
    while (end < n && citations[static_cast<std::size_t>(end)].m_bJoined) ++end;
    return end - first;
}

CCitationDatabases::CCitationDatabases(const CCitationItemArray& citations) {
    for (const CCitationItem& c : citations) {
        // Null is never stored, so OrdinalOf gives 0 for it. Databases A, B, A become A = 1, B =
        // 2.
        if (c.m_pDatabase != nullptr &&
            std::find(m_databases.begin(), m_databases.end(), c.m_pDatabase) == m_databases.end())
            m_databases.push_back(c.m_pDatabase);
    }
}

std::uint32_t CCitationDatabases::OrdinalOf(const DBDocument* database) const {
    const auto it = std::find(m_databases.begin(), m_databases.end(), database);
    return it == m_databases.end() ? 0 : static_cast<std::uint32_t>(it - m_databases.begin() + 1);
}

DBDocument* CCitationDatabases::DatabaseOf(std::uint32_t ordinal) const {
    if (ordinal == 0 || ordinal > m_databases.size()) return nullptr;
    return m_databases[ordinal - 1];
}

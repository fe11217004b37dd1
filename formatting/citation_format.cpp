/*
 * Carries one citation record to and from an archive and compares two of them. The stored values
 * have no tags, so the storing and the loading half of Serialize must name the members in the same
 * order.
 */
#include "formatting/citation_format.h"

#include "formatting/ref_list_settings.h"
#include "platform/core/archive.h"

CCitationFormat::CCitationFormat() = default;

void CCitationFormat::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        WriteZeroSchema(ar);
        ar << std::int32_t(m_nSortOrder) << std::int32_t(m_nSecond);
        WriteStyledString(ar, m_leftDelimiter);
        WriteStyledString(ar, m_rightDelimiter);
        WriteStyledString(ar, m_separator);
        ar << std::int32_t(m_bNumberRanges);
        WriteStyledString(ar, m_rangeSeparator);
        return;
    }
    ReadZeroSchema(ar);
    // The numbers go through 32-bit locals, which fixes each at four bytes in the archive whatever
    // the size of int.
    std::int32_t sort = 0, second = 0, ranges = 0;
    ar >> sort >> second;
    m_nSortOrder = sort;
    m_nSecond = second;
    ReadStyledString(ar, m_leftDelimiter);
    ReadStyledString(ar, m_rightDelimiter);
    ReadStyledString(ar, m_separator);
    ar >> ranges;
    m_bNumberRanges = ranges;
    ReadStyledString(ar, m_rangeSeparator);
}

// Flags compare as numbers, so 1 and 2 in m_bNumberRanges make two records differ.
bool CCitationFormat::operator==(const CCitationFormat& o) const {
    return m_nSortOrder == o.m_nSortOrder && m_nSecond == o.m_nSecond && m_leftDelimiter == o.m_leftDelimiter &&
           m_rightDelimiter == o.m_rightDelimiter && m_separator == o.m_separator &&
           m_bNumberRanges == o.m_bNumberRanges && m_rangeSeparator == o.m_rangeSeparator;
}

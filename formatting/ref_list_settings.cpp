/*
 * Saves and loads a reference list's layout record and compares two such records. Serialize
 * handles both directions: the storing branch writes and returns, and the code after it reads the
 * same values in the same order. The schema helpers open the record and have to mirror each other
 * in the same way.
 */
#include "formatting/ref_list_settings.h"

#include "platform/core/archive.h"
#include "platform/core/exceptions.h"

void WriteZeroSchema(CArchive& ar) { ar << WORD(0) << WORD(0); }

void ReadZeroSchema(CArchive& ar) {
    WORD schema = 0, reserved = 0;
    ar >> schema;
    // Throws before anything else is read, so Serialize leaves the settings as they were.
    if (schema != 0) CArchiveException::Throw(CArchiveException::badSchema, ar.GetFileName());
    ar >> reserved;
}

CRefListSettings::CRefListSettings() = default;

void CRefListSettings::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        WriteZeroSchema(ar);
        WriteStyledString(ar, m_title);
        ar << std::int32_t(m_nOrder) << std::int32_t(m_bAscending) << std::int32_t(m_bNumbering)
           << std::int32_t(m_nStart);
        WriteStyledString(ar, m_prefix);
        WriteStyledString(ar, m_suffix);
        ar << std::int32_t(m_nAlignment) << std::int32_t(m_nFirstIndent) << std::int32_t(m_nHangingIndent)
           << std::int32_t(m_nLineSpacing) << std::int32_t(m_nSpaceAfter);
        return;
    }
    ReadZeroSchema(ar);
    ReadStyledString(ar, m_title);
    // Serves both groups of numbers, so the first four are copied out before the second read
    // overwrites them.
    std::int32_t v[5] = {};
    ar >> v[0] >> v[1] >> v[2] >> v[3];
    m_nOrder = v[0];
    m_bAscending = v[1];
    m_bNumbering = v[2];
    m_nStart = v[3];
    ReadStyledString(ar, m_prefix);
    ReadStyledString(ar, m_suffix);
    ar >> v[0] >> v[1] >> v[2] >> v[3] >> v[4];
    m_nAlignment = v[0];
    m_nFirstIndent = v[1];
    m_nHangingIndent = v[2];
    m_nLineSpacing = v[3];
    m_nSpaceAfter = v[4];
}

// A new field belongs here and in both branches of Serialize; otherwise records that differ only
// in it compare equal.
bool CRefListSettings::operator==(const CRefListSettings& o) const {
    return m_title == o.m_title && m_nOrder == o.m_nOrder && m_bAscending == o.m_bAscending &&
           m_bNumbering == o.m_bNumbering && m_nStart == o.m_nStart && m_prefix == o.m_prefix &&
           m_suffix == o.m_suffix && m_nAlignment == o.m_nAlignment && m_nFirstIndent == o.m_nFirstIndent &&
           m_nHangingIndent == o.m_nHangingIndent && m_nLineSpacing == o.m_nLineSpacing &&
           m_nSpaceAfter == o.m_nSpaceAfter;
}

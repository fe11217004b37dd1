#include "formatting/output_style_section.h"

#include "framework/file_document.h"
#include "platform/core/archive.h"

std::uint16_t StoredStyleVersion(const CArchive& ar) {
    if (const auto* doc = dynamic_cast<const CFileBasedDocument*>(ar.m_pDocument)) return doc->GetStoredVersion();
    return kStyleVersionCurrent;
}

namespace {

void SerializeByte(CArchive& ar, int& value) {
    if (ar.IsStoring()) {
        ar << static_cast<BYTE>(value & 0xFF);
    } else {
        BYTE b = 0;
        ar >> b;
        value = b;
    }
}

void SerializeStyled(CArchive& ar, CStyledString& s) {
    if (ar.IsStoring()) WriteStyledString(ar, s);
    else ReadStyledString(ar, s);
}

}  // namespace

COutputStyleSection::COutputStyleSection() = default;

void COutputStyleSection::Serialize(CArchive& ar) { SerializeStyled(ar, m_template); }

CInTextSection::CInTextSection() = default;

void CInTextSection::Serialize(CArchive& ar) {
    const std::uint16_t version = ar.IsStoring() ? kStyleVersionCurrent : StoredStyleVersion(ar);
    SerializeStyled(ar, m_template);
    SerializeStyled(ar, m_leftDelimiter);
    SerializeStyled(ar, m_rightDelimiter);
    SerializeStyled(ar, m_separator);
    SerializeByte(ar, m_bNumberRanges);
    SerializeStyled(ar, m_rangeSeparator);
    if (version >= kStyleVersionCurrent) SerializeByte(ar, m_nSortOrder);
}

#pragma once
// CCitationFormat: the punctuation and order of in-text citations as a
// record of its own, kept by the Copy Special settings, which fill it from a
// style's in-text section.
//
// Archive form, little-endian (FROZEN: databases keep it in their Copy
// Special settings):
//
//   uint16   schema 0 (other values are badSchema); uint16 0, ignored
//   int32    sort order; int32 a second number (kept, copied, archived)
//   styled   left delimiter, right delimiter, citation separator
//   int32    use number ranges
//   styled   range separator

#include "platform/core/object.h"
#include "storage/value/styled_string.h"

class CArchive;

class CCitationFormat : public CObject {
public:
    CCitationFormat();
    CCitationFormat(const CCitationFormat&) = default;
    CCitationFormat& operator=(const CCitationFormat&) = default;

    void Serialize(CArchive& ar) override;
    bool operator==(const CCitationFormat& other) const;

    int m_nSortOrder = 0;  // as CInTextSection::m_nSortOrder
    int m_nSecond = 0;
    CStyledString m_leftDelimiter{"("};
    CStyledString m_rightDelimiter{")"};
    CStyledString m_separator{";"};
    int m_bNumberRanges = 1;
    CStyledString m_rangeSeparator{"-"};
};

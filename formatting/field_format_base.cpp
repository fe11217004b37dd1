/*
 * Supplies the helpers the format records share: reading or writing one value according to the
 * archive's direction, finding the style version, and checking limits. A passed check returns
 * nullopt, and a failed one returns the page, control, member and message to report.
 */
#include "formatting/field_format_base.h"

#include <string>

#include "framework/file_document.h"
#include "platform/core/archive.h"
#include "platform/core/string_resource.h"
#include "storage/value/styled_string.h"

// An archive with no document, or with one of another class, is treated as current.
std::uint16_t GetArchiveStyleVersion(const CArchive& ar) {
    const auto* pDoc = DYNAMIC_DOWNCAST(CFileBasedDocument, ar.m_pDocument);
    // A stored version of 0 is a document that has read no header yet.
    if (pDoc == nullptr || pDoc->GetStoredVersion() == 0) return kFieldFormatVersionCurrent;
    return pDoc->GetStoredVersion();
}

// Both ends of the range are allowed: with a maximum of 32000, 32000 passes and 32001 fails.
CFieldFormatCheck CheckCount(int value, int maxValue, UINT pageId, int controlId, const char* member) {
    if (value >= 0 && value <= maxValue) return std::nullopt;
    return CFieldFormatError{pageId, controlId, member, kMsgIntegerRange,
                             FormatMessageId(kMsgIntegerRange, "0", std::to_string(maxValue))};
}

CFieldFormatCheck CheckText(const CStyledString& value, int maxChars, UINT pageId, int controlId,
                            const char* member) {
    if (value.GetLength() <= maxChars) return std::nullopt;
    return CFieldFormatError{pageId, controlId, member, kMsgStringTooLong,
                             FormatMessageId(kMsgStringTooLong, std::to_string(maxChars))};
}

// Keeps the low eight bits, so values from 0 to 255 survive a round trip.
void ArchiveByte(CArchive& ar, int& value) {
    if (ar.IsStoring()) {
        ar << static_cast<BYTE>(value & 0xFF);
    } else {
        BYTE b = 0;
        ar >> b;
        value = b;
    }
}

// The word is unsigned, so a count of 32768 comes back as 32768 and not as a negative number.
void ArchiveWord(CArchive& ar, int& value) {
    if (ar.IsStoring()) {
        ar << static_cast<WORD>(value & 0xFFFF);
    } else {
        WORD w = 0;
        ar >> w;
        value = w;
    }
}

void ArchiveStyled(CArchive& ar, CStyledString& value) {
    if (ar.IsStoring()) {
        WriteStyledString(ar, value);
    } else {
        ReadStyledString(ar, value);
    }
}

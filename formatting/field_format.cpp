/*
 * Moves the field format records to and from an archive and checks their texts against length
 * limits. Apart from the journal record, one sequence of Archive calls serves both directions, so
 * the order of those calls is the file format. Validation is separate: Serialize doesn't call it.
 */
#include "formatting/field_format.h"

#include "platform/core/archive.h"

void CTitleFormatDlg::Serialize(CArchive& ar) { ArchiveByte(ar, m_nTitleCase); }

void CJournalFormatDlg::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        ArchiveByte(ar, m_nTitleCase);
        // The empty string holds the place of the one the loading half reads and drops; without
        // it, loading would take the following bytes for a string.
        ar << CString();
        return;
    }
    // Older styles have one more byte in front, which must be consumed or the title case and
    // everything after it would be read one byte off. An archive without a known style version
    // counts as current and skips this.
    if (GetArchiveStyleVersion(ar) < kFieldFormatVersionJournalCurrent) {
        int ignored = 0;
        ArchiveByte(ar, ignored);
    }
    ArchiveByte(ar, m_nTitleCase);
    CString dropped;
    ar >> dropped;
}

CDateFormatDlg::CDateFormatDlg(UINT nCaptionID)
    : m_strFirstSeparator("/"), m_strSecondSeparator("/"), m_nCaptionID(nCaptionID) {}

void CDateFormatDlg::Serialize(CArchive& ar) {
    ArchiveByte(ar, m_bEnabled);
    ArchiveByte(ar, m_nFirstComponent);
    ArchiveStyled(ar, m_strFirstSeparator);
    ArchiveByte(ar, m_nSecondComponent);
    ArchiveStyled(ar, m_strSecondSeparator);
    // Separators sit between the component bytes, and the month format precedes the day format;
    // swapping any two calls would misread stored styles.
    ArchiveByte(ar, m_nThirdComponent);
    ArchiveByte(ar, m_nMonthFormat);
    ArchiveByte(ar, m_nDayFormat);
    ArchiveByte(ar, m_nYearFormat);
    ArchiveByte(ar, m_bPadWithZeros);
}

CFieldFormatCheck CDateFormatDlg::Validate() const {
    constexpr UINT page = kDialogId;
    return FirstFailure(
        [&] { return CheckText(m_strFirstSeparator, kMaxShortText, page, 2239, "m_strFirstSeparator"); },
        [&] { return CheckText(m_strSecondSeparator, kMaxShortText, page, 2240, "m_strSecondSeparator"); });
}

CKeywordFormatDlg::CKeywordFormatDlg() : m_strSeparator("/") {}

void CKeywordFormatDlg::Serialize(CArchive& ar) { ArchiveStyled(ar, m_strSeparator); }

CFieldFormatCheck CKeywordFormatDlg::Validate() const {
    return CheckText(m_strSeparator, kMaxShortText, kDialogId, 2239, "m_strSeparator");
}

void CPageNumberFormatDlg::Serialize(CArchive& ar) {
    ArchiveStyled(ar, m_strSinglePreceding);
    ArchiveStyled(ar, m_strSingleFollowing);
    ArchiveStyled(ar, m_strRangePreceding);
    ArchiveStyled(ar, m_strRangeFollowing);
    ArchiveByte(ar, m_nRangeFormat);
}

CFieldFormatCheck CPageNumberFormatDlg::Validate() const {
    constexpr UINT page = kDialogId;
    return FirstFailure(
        [&] { return CheckText(m_strSinglePreceding, kMaxShortText, page, 2239, "m_strSinglePreceding"); },
        [&] { return CheckText(m_strSingleFollowing, kMaxShortText, page, 2240, "m_strSingleFollowing"); },
        [&] { return CheckText(m_strRangePreceding, kMaxShortText, page, 2241, "m_strRangePreceding"); },
        [&] { return CheckText(m_strRangeFollowing, kMaxShortText, page, 2242, "m_strRangeFollowing"); });
}

// The position in the table is the value, so 2253 gives 3 and 2252 gives 4; subtracting 2249 from
// the id would swap these two.
int CPageNumberFormatDlg::RangeFormatOfButton(int buttonId) {
    for (std::size_t value = 0; value < kRangeFormatButtons.size(); ++value) {
        if (kRangeFormatButtons[value] == buttonId) return static_cast<int>(value);
    }
    return -1;
}

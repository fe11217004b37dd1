/*
 * Keeps the author settings of a style as pages grouped into two sheets, one for reference lists
 * and one for in-text citations. A page's Serialize passes its members to the archive one after
 * another, so the order of those calls is the stored layout. Validate hands a page's checks to
 * FirstFailure, with the page's id, a number and the member's name to tell them apart. Both sheets
 * handle their own list page first and then the shared pages through the base class.
 */
#include "formatting/author_format.h"

#include "platform/core/archive.h"

// The abbreviation brings its own leading space, because BuildNameList puts no separator before
// it: "Smith" becomes "Smith and others".
CAuthorListPage::CAuthorListPage()
    : m_strAbbreviation(" and others"), m_strSubstitute("Anon."), m_strReplacement("-----") {}

// Order and width both matter: moving a line, or changing a byte to a word, would shift all that
// follows in stored sheets.
void CAuthorListPage::Serialize(CArchive& ar) {
    ArchiveByte(ar, m_bAbbreviated);
    ArchiveWord(ar, m_nListFirst);
    ArchiveWord(ar, m_nIfAtLeast);
    ArchiveStyled(ar, m_strAbbreviation);
    ArchiveByte(ar, m_nEmptyAuthor);
    ArchiveStyled(ar, m_strSubstitute);
    ArchiveByte(ar, m_nRepeatedAuthors);
    ArchiveStyled(ar, m_strReplacement);
}

CFieldFormatCheck CAuthorListPage::Validate() const {
    constexpr UINT page = kDialogId;
    // The order of checks is separate from the archive order; here m_nIfAtLeast comes before
    // m_nListFirst.
    return FirstFailure(
        [&] { return CheckCount(m_nIfAtLeast, kMaxReferenceCount, page, 2239, "m_nIfAtLeast"); },
        [&] { return CheckCount(m_nListFirst, kMaxReferenceCount, page, 2240, "m_nListFirst"); },
        [&] { return CheckText(m_strAbbreviation, kMaxListText, page, 2241, "m_strAbbreviation"); },
        [&] { return CheckText(m_strSubstitute, kMaxListText, page, 2242, "m_strSubstitute"); },
        [&] { return CheckText(m_strReplacement, kMaxListText, page, 2243, "m_strReplacement"); });
}

// First and later citations begin with the same abbreviation. There is no replacement text, as
// in-text lists have no repeated-author step.
CInTextAuthorListPage::CInTextAuthorListPage()
    : m_strFirstAbbreviation(" and others"), m_strLaterAbbreviation(" and others"), m_strSubstitute("Anon.") {}

// The group for first citations precedes the one for later citations, and the empty-author choice
// they share comes last. This layout differs from CAuthorListPage, so one cannot be read as the
// other.
void CInTextAuthorListPage::Serialize(CArchive& ar) {
    ArchiveByte(ar, m_bFirstAbbreviated);
    ArchiveWord(ar, m_nFirstListFirst);
    ArchiveWord(ar, m_nFirstIfAtLeast);
    ArchiveStyled(ar, m_strFirstAbbreviation);
    ArchiveByte(ar, m_bLaterAbbreviated);
    ArchiveWord(ar, m_nLaterListFirst);
    ArchiveWord(ar, m_nLaterIfAtLeast);
    ArchiveStyled(ar, m_strLaterAbbreviation);
    ArchiveByte(ar, m_nEmptyAuthor);
    ArchiveStyled(ar, m_strSubstitute);
}

CFieldFormatCheck CInTextAuthorListPage::Validate() const {
    constexpr UINT page = kDialogId;
    // Counts have their own limit here, kMaxInTextCount. The numbers mean something only together
    // with the page id: 2242 is a count on this page but the substitute text on CAuthorListPage.
    return FirstFailure(
        [&] { return CheckCount(m_nFirstIfAtLeast, kMaxInTextCount, page, 2239, "m_nFirstIfAtLeast"); },
        [&] { return CheckCount(m_nFirstListFirst, kMaxInTextCount, page, 2240, "m_nFirstListFirst"); },
        [&] { return CheckText(m_strFirstAbbreviation, kMaxListText, page, 2241, "m_strFirstAbbreviation"); },
        [&] { return CheckCount(m_nLaterIfAtLeast, kMaxInTextCount, page, 2242, "m_nLaterIfAtLeast"); },
        [&] { return CheckCount(m_nLaterListFirst, kMaxInTextCount, page, 2243, "m_nLaterListFirst"); },
        [&] { return CheckText(m_strLaterAbbreviation, kMaxListText, page, 2244, "m_strLaterAbbreviation"); },
        [&] { return CheckText(m_strSubstitute, kMaxListText, page, 2245, "m_strSubstitute"); });
}

// The separators include their spaces, since they are inserted as they are: "A and B" for two
// names, "A, B, and C" for three.
CAuthorSeparatorsPage::CAuthorSeparatorsPage()
    : m_strBetweenTwo(" and "), m_strBetweenEach(", "), m_strBeforeLast(", and ") {}

void CAuthorSeparatorsPage::Serialize(CArchive& ar) {
    ArchiveStyled(ar, m_strBetweenTwo);
    ArchiveStyled(ar, m_strBetweenEach);
    ArchiveStyled(ar, m_strBeforeLast);
}

CFieldFormatCheck CAuthorSeparatorsPage::Validate() const {
    constexpr UINT page = kDialogId;
    return FirstFailure(
        [&] { return CheckText(m_strBetweenTwo, kMaxShortText, page, 2239, "m_strBetweenTwo"); },
        [&] { return CheckText(m_strBetweenEach, kMaxShortText, page, 2240, "m_strBetweenEach"); },
        [&] { return CheckText(m_strBeforeLast, kMaxShortText, page, 2241, "m_strBeforeLast"); });
}

// The first three bytes apply to the name at the head of the list, the other three to the names
// after it.
void CAuthorNamesPage::Serialize(CArchive& ar) {
    ArchiveByte(ar, m_nFirstOrder);
    ArchiveByte(ar, m_nFirstInitials);
    ArchiveByte(ar, m_nFirstCapitals);
    ArchiveByte(ar, m_nOtherOrder);
    ArchiveByte(ar, m_nOtherInitials);
    ArchiveByte(ar, m_nOtherCapitals);
}

// The pair for a single author comes first; WriteNames picks a pair by whether the count is
// exactly 1.
void CAuthorTextPage::Serialize(CArchive& ar) {
    ArchiveStyled(ar, m_strSinglePreceding);
    ArchiveStyled(ar, m_strSingleFollowing);
    ArchiveStyled(ar, m_strMultiplePreceding);
    ArchiveStyled(ar, m_strMultipleFollowing);
}

CFieldFormatCheck CAuthorTextPage::Validate() const {
    constexpr UINT page = kDialogId;
    return FirstFailure(
        [&] { return CheckText(m_strSinglePreceding, kMaxShortText, page, 2239, "m_strSinglePreceding"); },
        [&] { return CheckText(m_strSingleFollowing, kMaxShortText, page, 2240, "m_strSingleFollowing"); },
        [&] { return CheckText(m_strMultiplePreceding, kMaxShortText, page, 2241, "m_strMultiplePreceding"); },
        [&] { return CheckText(m_strMultipleFollowing, kMaxShortText, page, 2242, "m_strMultipleFollowing"); });
}

// Both sheets store these pages through this one function, so a change of order here alters both
// layouts.
void CAuthorFormatSheetBase::SerializeSharedPages(CArchive& ar) {
    m_separatorsPage.Serialize(ar);
    m_namesPage.Serialize(ar);
    m_textPage.Serialize(ar);
}

CFieldFormatCheck CAuthorFormatSheetBase::ValidateSharedPages() const {
    // The names page is not among these checks. Its values still have a fallback when printing:
    // FormatName treats an unknown order as "Last, First", and GivenNames treats unknown initials
    // as full names.
    return FirstFailure([&] { return m_separatorsPage.Validate(); }, [&] { return m_textPage.Validate(); });
}

void CAuthorFormatSheet::Serialize(CArchive& ar) {
    // The list page has to stay ahead of the shared pages to match stored sheets.
    m_listPage.Serialize(ar);
    SerializeSharedPages(ar);
}

CFieldFormatCheck CAuthorFormatSheet::Validate() const {
    return FirstFailure([&] { return m_listPage.Validate(); }, [&] { return ValidateSharedPages(); });
}

void CInTextAuthorFormatSheet::Serialize(CArchive& ar) {
    m_listPage.Serialize(ar);
    SerializeSharedPages(ar);
}

CFieldFormatCheck CInTextAuthorFormatSheet::Validate() const {
    // Same sequence as for the reference-list sheet, but m_listPage is the in-text page with its
    // own limits.
    return FirstFailure([&] { return m_listPage.Validate(); }, [&] { return ValidateSharedPages(); });
}

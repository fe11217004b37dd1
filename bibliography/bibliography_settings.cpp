/*
 * Stores, loads, compares and range-checks the settings of a bibliography and of its subject and
 * citation variants. The archive holds bare values without names, so in each Serialize the loading
 * half must follow the storing half value for value. A variant writes a header of its own, then
 * the complete base settings, then its extra part. Serialize takes numbers as they come;
 * CheckStoredValues is a separate step, to be called after loading, that brings the ones it covers
 * into range.
 */
#include "bibliography/bibliography_settings.h"

#include <algorithm>
#include <array>

#include "platform/core/archive.h"
#include "platform/core/exceptions.h"

namespace {

// Flags and numbers alike take four bytes in the archive, whatever the type of the member that
// receives them.
std::int32_t ReadInt(CArchive& ar) {
    std::int32_t v = 0;
    ar >> v;
    return v;
}

// Moves a value to the nearest bound: with 2 to 72, 0 becomes 2 and 100 becomes 72. The low bound
// must not exceed the high one, or std::clamp has undefined behaviour.
int Clamp(int value, int low, int high) { return std::clamp(value, low, high); }

// An enumeration outside low..high takes its default.
int Enumerated(int value, int low, int high, int fallback) {
    // The nearest bound would be an arbitrary choice here, so with a range of 0 to 2 and a
    // fallback of 0, a 7 becomes 0 and not 2.
    return value < low || value > high ? fallback : value;
}

}  // namespace

// ---- CBibliographyFieldSettings ----------------------------------------------------------

void CBibliographyFieldSettings::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        WriteZeroSchema(ar);
        ar << std::int32_t(m_bShowRecordNumbers) << std::int32_t(m_bShowNotes) << std::int32_t(m_bShowAbstract)
           << std::int32_t(m_bShowCallNumber) << std::int32_t(m_bShowKeywords) << std::int32_t(m_bUseShortForm);
        // The set goes out as raw bytes with no length in front, so a change to the size of
        // CFieldSet changes the stored format.
        const auto& bytes = m_shortFormFields.GetBytes();
        ar.Write(bytes.data(), static_cast<UINT>(bytes.size()));
        ar << std::int32_t(m_bAlternateText) << m_strText;
        return;
    }
    ReadZeroSchema(ar);
    // The order matches the storing half above. A value added on one side only would shift
    // everything read after it.
    m_bShowRecordNumbers = ReadInt(ar);
    m_bShowNotes = ReadInt(ar);
    m_bShowAbstract = ReadInt(ar);
    m_bShowCallNumber = ReadInt(ar);
    m_bShowKeywords = ReadInt(ar);
    m_bUseShortForm = ReadInt(ar);
    std::array<std::uint8_t, CFieldSet::kBytes> bytes{};
    ar.ReadExact(bytes.data(), static_cast<UINT>(bytes.size()));
    m_shortFormFields = CFieldSet::FromBytes(bytes);
    m_bAlternateText = ReadInt(ar);
    ar >> m_strText;
}

bool CBibliographyFieldSettings::operator==(const CBibliographyFieldSettings& o) const {
    // The short-form fields and the text count even while their switches are off, so two settings
    // can differ in a value that is not in use.
    return m_bShowRecordNumbers == o.m_bShowRecordNumbers && m_bShowNotes == o.m_bShowNotes &&
           m_bShowAbstract == o.m_bShowAbstract && m_bShowCallNumber == o.m_bShowCallNumber &&
           m_bShowKeywords == o.m_bShowKeywords && m_bUseShortForm == o.m_bUseShortForm &&
           m_shortFormFields == o.m_shortFormFields && m_bAlternateText == o.m_bAlternateText &&
           m_strText == o.m_strText;
}

CFieldSet CBibliographyFieldSettings::GetPrintedFields() const {
    // Starts from the full set and only takes fields away; only the five codes below have a switch
    // of their own.
    CFieldSet printed(CFieldSet::kAllFields);
    const std::pair<int, int> optional[] = {
        {0, m_bShowRecordNumbers}, {42, m_bShowNotes},    {43, m_bShowAbstract},
        {44, m_bShowCallNumber},   {45, m_bShowKeywords},
    };
    for (const auto& [code, shown] : optional)
        if (!shown) printed.Remove(code);
    // Comes last and can only narrow the set. With notes off, 42 stays out even if the short form
    // holds it; with notes on, it is still dropped if the short form lacks it.
    if (m_bUseShortForm) printed &= m_shortFormFields;
    return printed;
}

// ---- CPageLayoutSettings -----------------------------------------------------------------

void CPageLayoutSettings::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        // Two words go in front: the schema, which must be 0, and the version, which tells the
        // reader whether page number values follow the margins.
        ar << WORD(0) << WORD(kVersion);
        ar << std::int32_t(m_nLeftMargin) << std::int32_t(m_nTopMargin) << std::int32_t(m_nRightMargin)
           << std::int32_t(m_nBottomMargin);
        ar << std::int32_t(m_bPageNumbers) << std::int32_t(m_nFirstPageNumber) << std::int32_t(m_bTitlePage)
           << std::int32_t(m_nNumberPosition) << std::int32_t(m_nNumberAlignment);
        return;
    }
    WORD schema = 0, version = 0;
    ar >> schema;
    // Thrown before any member is assigned, so an unknown schema leaves the object as it was.
    if (schema != 0) CArchiveException::Throw(CArchiveException::badSchema, ar.GetFileName());
    ar >> version;
    m_nLeftMargin = ReadInt(ar);
    m_nTopMargin = ReadInt(ar);
    m_nRightMargin = ReadInt(ar);
    m_nBottomMargin = ReadInt(ar);
    // Version 0 data ends with the margins. Reading on would take bytes that belong to whatever
    // follows in the archive, so the five page number members keep the values they had before the
    // call.
    if (version == 0) return;
    m_bPageNumbers = ReadInt(ar);
    m_nFirstPageNumber = ReadInt(ar);
    m_bTitlePage = ReadInt(ar);
    m_nNumberPosition = ReadInt(ar);
    m_nNumberAlignment = ReadInt(ar);
}

bool CPageLayoutSettings::operator==(const CPageLayoutSettings& o) const {
    return m_nLeftMargin == o.m_nLeftMargin && m_nTopMargin == o.m_nTopMargin &&
           m_nRightMargin == o.m_nRightMargin && m_nBottomMargin == o.m_nBottomMargin &&
           m_bPageNumbers == o.m_bPageNumbers && m_nFirstPageNumber == o.m_nFirstPageNumber &&
           m_bTitlePage == o.m_bTitlePage && m_nNumberPosition == o.m_nNumberPosition &&
           m_nNumberAlignment == o.m_nNumberAlignment;
}

// ---- CBibliographySettings ---------------------------------------------------------------

void CBibliographySettings::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        WriteZeroSchema(ar);
        ar << m_strStylePath << m_strFontName << std::int32_t(m_nFontSize);
    } else {
        ReadZeroSchema(ar);
        ar >> m_strStylePath >> m_strFontName;
        m_nFontSize = ReadInt(ar);
    }
    // These calls serve both directions, since each part asks the archive itself whether it is
    // storing. Their order is part of the stored format.
    m_refList.Serialize(ar);
    m_fields.Serialize(ar);
    m_pageLayout.Serialize(ar);
}

bool CBibliographySettings::operator==(const CBibliographySettings& o) const {
    return m_strStylePath == o.m_strStylePath && m_strFontName == o.m_strFontName &&
           m_nFontSize == o.m_nFontSize && m_refList == o.m_refList && m_fields == o.m_fields &&
           m_pageLayout == o.m_pageLayout;
}

void CBibliographySettings::CheckStoredValues() {
    // A twip is 1/1440 inch, so the limit is 8 inches.
    constexpr int kMaxTwips = 11520;
    m_nFontSize = Clamp(m_nFontSize, 2, 72);
    CRefListSettings& list = m_refList;
    // A fresh object supplies the fallbacks, so the list's defaults are defined in one place only.
    const CRefListSettings defaults;
    // Relies on kRecordNumber and kCustom being the lowest and highest order values; an order
    // added outside them would be reset to the default.
    list.m_nOrder = Enumerated(list.m_nOrder, CRefListSettings::kRecordNumber, CRefListSettings::kCustom,
                               defaults.m_nOrder);
    list.m_nStart = Clamp(list.m_nStart, 1, 32767);
    list.m_nAlignment = Enumerated(list.m_nAlignment, 0, 2, defaults.m_nAlignment);
    list.m_nFirstIndent = Clamp(list.m_nFirstIndent, 0, kMaxTwips);
    // May be negative, unlike the first indent: -20000 becomes -11520 here, while a first indent
    // of -20 becomes 0.
    list.m_nHangingIndent = Clamp(list.m_nHangingIndent, -kMaxTwips, kMaxTwips);
    list.m_nLineSpacing = Enumerated(list.m_nLineSpacing, 0, 2, defaults.m_nLineSpacing);
    list.m_nSpaceAfter = Enumerated(list.m_nSpaceAfter, 0, 4, defaults.m_nSpaceAfter);
    CPageLayoutSettings& page = m_pageLayout;
    // The loop goes over pointers so that the limited value lands in the settings themselves: a
    // margin of 12000 is stored back as 11520.
    for (int* margin : {&page.m_nLeftMargin, &page.m_nTopMargin, &page.m_nRightMargin, &page.m_nBottomMargin})
        *margin = Clamp(*margin, 0, kMaxTwips);
    page.m_nNumberPosition = Enumerated(page.m_nNumberPosition, 0, 1, CPageLayoutSettings::kFooter);
    page.m_nNumberAlignment = Enumerated(page.m_nNumberAlignment, 0, 2, CPageLayoutSettings::kCenter);
}

// ---- CSubjectSettings --------------------------------------------------------------------

void CSubjectSettings::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        WriteZeroSchema(ar);
        ar << std::int32_t(m_bWithReferenceList) << std::int32_t(m_bRepeatingTerms)
           << std::int32_t(m_bRecycleNumbers) << std::int32_t(m_bTermCounts) << std::int32_t(m_bRecordNumberList)
           << std::int32_t(m_nRecordNumbersOnNextLine) << std::int32_t(m_bDescending);
        WriteStyledString(ar, m_textBefore);
        WriteStyledString(ar, m_textAfter);
        ar << WORD(m_termStyle) << std::int32_t(m_bUpperCase) << WORD(m_countStyle) << WORD(m_recordNumberStyle);
        return;
    }
    ReadZeroSchema(ar);
    m_bWithReferenceList = ReadInt(ar);
    m_bRepeatingTerms = ReadInt(ar);
    m_bRecycleNumbers = ReadInt(ar);
    m_bTermCounts = ReadInt(ar);
    m_bRecordNumberList = ReadInt(ar);
    m_nRecordNumbersOnNextLine = ReadInt(ar);
    m_bDescending = ReadInt(ar);
    ReadStyledString(ar, m_textBefore);
    ReadStyledString(ar, m_textAfter);
    // The three styles are stored as 16-bit words, with the four-byte upper-case flag between the
    // first and second. ReadInt on a style would swallow two bytes of the next value.
    WORD w = 0;
    ar >> w;
    m_termStyle = w;
    m_bUpperCase = ReadInt(ar);
    ar >> w;
    m_countStyle = w;
    ar >> w;
    m_recordNumberStyle = w;
}

bool CSubjectSettings::operator==(const CSubjectSettings& o) const {
    return m_bWithReferenceList == o.m_bWithReferenceList && m_bRepeatingTerms == o.m_bRepeatingTerms &&
           m_bRecycleNumbers == o.m_bRecycleNumbers && m_bTermCounts == o.m_bTermCounts &&
           m_bRecordNumberList == o.m_bRecordNumberList &&
           m_nRecordNumbersOnNextLine == o.m_nRecordNumbersOnNextLine && m_bDescending == o.m_bDescending &&
           m_textBefore == o.m_textBefore && m_textAfter == o.m_textAfter && m_termStyle == o.m_termStyle &&
           m_bUpperCase == o.m_bUpperCase && m_countStyle == o.m_countStyle &&
           m_recordNumberStyle == o.m_recordNumberStyle;
}

// ---- the two derived settings ------------------------------------------------------------

void CSubjectBibliographySettings::Serialize(CArchive& ar) {
    if (ar.IsStoring())
        WriteZeroSchema(ar);
    else
        ReadZeroSchema(ar);
    // The qualified name picks the base version; a plain Serialize(ar) would call this function
    // again without end.
    CBibliographySettings::Serialize(ar);
    m_subject.Serialize(ar);
}

bool CSubjectBibliographySettings::operator==(const CSubjectBibliographySettings& o) const {
    // Qualified for the same reason: comparing with == on the whole objects would come back to
    // this operator.
    return CBibliographySettings::operator==(o) && m_subject == o.m_subject;
}

void CSubjectBibliographySettings::CheckStoredValues() {
    CBibliographySettings::CheckStoredValues();
    m_subject.m_nRecordNumbersOnNextLine = Enumerated(m_subject.m_nRecordNumbersOnNextLine, 0, 1, 0);
}

// Only a starting value: loading overwrites the order with the stored one.
CCitationSettings::CCitationSettings() { m_refList.m_nOrder = CRefListSettings::kAuthorDateTitle; }

void CCitationSettings::Serialize(CArchive& ar) {
    if (ar.IsStoring())
        WriteZeroSchema(ar);
    else
        ReadZeroSchema(ar);
    // The base part has to come before the citation part in both directions, because the archive
    // has nothing to tell them apart.
    CBibliographySettings::Serialize(ar);
    m_citation.Serialize(ar);
}

bool CCitationSettings::operator==(const CCitationSettings& o) const {
    return CBibliographySettings::operator==(o) && m_citation == o.m_citation;
}

void CCitationSettings::CheckStoredValues() {
    CBibliographySettings::CheckStoredValues();
    // The stored order may be 0 to 3; a 4 becomes 0, not 3.
    m_citation.m_nSortOrder = Enumerated(m_citation.m_nSortOrder, 0, 3, 0);
}

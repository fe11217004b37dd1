/*
 * Writes and reads the option records common to both template sections, after each section has
 * handled its own styled texts. One pass over the records serves both directions, so the order of
 * the statements is the archive order and must not change. When storing, the version is the
 * current one, so the version tests leave parts out only while reading.
 */
#include "formatting/output_style_section.h"

#include "platform/core/archive.h"

namespace {

template <class T, std::size_t N>
std::array<T, N> WithCaptions(const std::array<UINT, N>& captions) {
    // Each element is built in place from its caption, so T needs no default constructor; three
    // captions give {T(captions[0]), T(captions[1]), T(captions[2])}.
    return [&]<std::size_t... I>(std::index_sequence<I...>) { return std::array<T, N>{T(captions[I])...}; }(
        std::make_index_sequence<N>());
}

}  // namespace

template <class Sheet>
CSectionFormats<Sheet>::CSectionFormats()
    : m_authorFormat(WithCaptions<Sheet>(kAuthorFormatCaptions)),
      m_titleFormat(WithCaptions<CTitleFormatDlg>(kTitleFormatCaptions)),
      m_dateFormat(WithCaptions<CDateFormatDlg>(kDateFormatCaptions)) {}

template <class Sheet>
void CSectionFormats<Sheet>::SerializeFormats(CArchive& ar, std::uint16_t version) {
    for (Sheet& sheet : m_authorFormat) sheet.Serialize(ar);
    const bool hasJournalTitle = ar.IsStoring() || version >= kStyleVersionLayout;
    for (std::size_t i = 0; i < m_titleFormat.size(); ++i) {
        if (i == kJournalTitleRecord && !hasJournalTitle) continue;
        m_titleFormat[i].Serialize(ar);
    }
    m_journalFormat.Serialize(ar);
    // Must follow the reading of the journal record, which supplies the value.
    if (!hasJournalTitle) m_titleFormat[kJournalTitleRecord].m_nTitleCase = m_journalFormat.m_nTitleCase;
    for (CDateFormatDlg& date : m_dateFormat) date.Serialize(ar);
    m_keywordFormat.Serialize(ar);
    m_pageNumberFormat.Serialize(ar);
}

// The members are defined only in this source file, so a further sheet class needs its own line
// here.
template class CSectionFormats<CAuthorFormatSheet>;
template class CSectionFormats<CInTextAuthorFormatSheet>;

COutputStyleSection::COutputStyleSection() = default;

void COutputStyleSection::Serialize(CArchive& ar) {
    const std::uint16_t version = ar.IsStoring() ? kStyleVersionCurrent : GetArchiveStyleVersion(ar);
    ArchiveStyled(ar, m_template);
    SerializeFormats(ar, version);
}

CInTextSection::CInTextSection() { m_titleFormat[kJournalTitleRecord].m_nTitleCase = kTitleCaseHeadline; }

void CInTextSection::Serialize(CArchive& ar) {
    const std::uint16_t version = ar.IsStoring() ? kStyleVersionCurrent : GetArchiveStyleVersion(ar);
    ArchiveStyled(ar, m_template);
    ArchiveStyled(ar, m_leftDelimiter);
    ArchiveStyled(ar, m_rightDelimiter);
    ArchiveStyled(ar, m_separator);
    ArchiveByte(ar, m_bNumberRanges);
    ArchiveStyled(ar, m_rangeSeparator);
    // An older file leaves m_nSortOrder as it was, 0 in a new section.
    if (version >= kStyleVersionCurrent) ArchiveByte(ar, m_nSortOrder);
    SerializeFormats(ar, version);
}

#pragma once
// The two template sections of an output style:
//
//   COutputStyleSection  the reference-list template of one workform with
//                        the field-format option records its fields use; a
//                        style keeps one archive image of it per workform
//                        number (COutputStyleDoc::LoadSection / StoreSection)
//   CInTextSection       the in-text citation template, its own option
//                        records, and the punctuation and order of in-text
//                        citations; one per style, serialized with it
//
// Archive forms, little-endian; "styled" is the styled string form
// (storage/value/styled_string.cpp), "byte" an int member's low 8 bits,
// zero-extended on reading. FROZEN: every output style holds them.
//
// COutputStyleSection (a section image):
//   styled template (stored form); author sheets for fields 1, 7, 16, 30;
//   title records for fields 4, 9, 11, 32; journal record; date records for
//   fields 12, 20, 21; keyword record; page number record.
//
// CInTextSection:
//   styled template; styled left delimiter; styled right delimiter; styled
//   citation separator; byte use number ranges; styled range separator;
//   byte sort order (version 1025 only); then the option records in the
//   order above (in-text author sheets first).
//
// Versions: reading takes the layout of the stored version of the style
// that owns the archive (the archive's document); writing always writes the
// current layout (1025).
//   1025        as above
//   1024        the in-text section has no sort order byte (it stays 0)
//   below 1024  no sort order byte; only three title records (fields 4, 11,
//               32), then the journal record in its old form; the field 9
//               record then takes the journal record's title case
//
// A new style's default in-text section begins, after its empty template,
// with "(", ")", ";", the byte 1, "-" and the byte 0.

#include <array>
#include <cstdint>

#include "formatting/author_format.h"
#include "formatting/field_format.h"
#include "platform/core/object.h"
#include "storage/value/styled_string.h"

class CArchive;

// File versions of output styles. FROZEN.
inline constexpr std::uint16_t kStyleVersionCurrent = kFieldFormatVersionCurrent;  // adds the in-text sort order
inline constexpr std::uint16_t kStyleVersionLayout = kFieldFormatVersionJournalCurrent;  // adds the layout, title 9
inline constexpr std::uint16_t kStyleVersionOldest = 1023;

// The fields the option records serve, in member order. FROZEN (archive
// order).
inline constexpr std::array<int, 4> kAuthorFormatFields = {1, 7, 16, 30};
inline constexpr std::array<int, 4> kTitleFormatFields = {4, 9, 11, 32};
inline constexpr int kJournalFormatField = 10;
inline constexpr std::array<int, 3> kDateFormatFields = {12, 20, 21};
inline constexpr int kKeywordFormatField = 45;
inline constexpr int kPageNumberFormatField = 25;
// The index of field 9's title record, which files before version 1024 do
// not hold.
inline constexpr std::size_t kJournalTitleRecord = 1;

// The option records of a template section; Sheet is the author sheet class
// (the reference-list or the in-text one).
template <class Sheet>
class CSectionFormats {
public:
    CSectionFormats();
    // Writes the records in the current layout, or reads them in the layout
    // of version.
    void SerializeFormats(CArchive& ar, std::uint16_t version);

    std::array<Sheet, 4> m_authorFormat;              // fields 1, 7, 16, 30
    std::array<CTitleFormatDlg, 4> m_titleFormat;     // fields 4, 9, 11, 32
    CJournalFormatDlg m_journalFormat;                // field 10
    std::array<CDateFormatDlg, 3> m_dateFormat;       // fields 12, 20, 21
    CKeywordFormatDlg m_keywordFormat;                // field 45
    CPageNumberFormatDlg m_pageNumberFormat;          // field 25
};

class COutputStyleSection : public CObject, public CSectionFormats<CAuthorFormatSheet> {
public:
    COutputStyleSection();
    void Serialize(CArchive& ar) override;

    CStyledString m_template;  // stored form
};

class CInTextSection : public CObject, public CSectionFormats<CInTextAuthorFormatSheet> {
public:
    // Values of m_nSortOrder. FROZEN.
    enum SortOrder : int { kCitationOrder = 0, kAuthorDate = 1, kDateAscending = 2, kDateDescending = 3 };

    // The field 9 title record starts as Headline.
    CInTextSection();
    void Serialize(CArchive& ar) override;

    CStyledString m_template;  // stored form
    CStyledString m_leftDelimiter{"("};
    CStyledString m_rightDelimiter{")"};
    CStyledString m_separator{";"};
    int m_bNumberRanges = 1;
    CStyledString m_rangeSeparator{"-"};
    int m_nSortOrder = kCitationOrder;
};

#pragma once
// The bibliography settings a database keeps as stored objects:
//
//   2000  CBibliographySettings         print, preview and save; Configure
//                                       Bibliography
//   2001  CSubjectBibliographySettings  the subject bibliography
//   2002  CCitationSettings             Copy Formatted Records and Copy
//                                       In-text Citations; Configure Copy
//                                       Special
//   2003  CBibliographySettings         the record preview pane
//
// Archive forms, little-endian (FROZEN: these are the stored bytes of the
// objects). Every section starts with a uint16 schema word, written 0 (any
// other value is badSchema), and a second uint16.
//
//   CBibliographySettings:
//     uint16 0, uint16 0 (ignored); CString stylePath; CString fontName;
//     int32 fontSize; CRefListSettings; CBibliographyFieldSettings;
//     CPageLayoutSettings
//   CBibliographyFieldSettings:
//     uint16 0, uint16 0 (ignored); int32 showRecordNumbers, showNotes,
//     showAbstract, showCallNumber, showKeywords, useShortForm; 6 bytes
//     shortFormFields (fewer left: endOfFile); int32 alternateText;
//     CString text
//   CPageLayoutSettings:
//     uint16 0, uint16 version (written 1); int32 left, top, right, bottom
//     margins; only when the version is not 0: int32 pageNumbers,
//     firstPageNumber, titlePage, numberPosition, numberAlignment (version
//     0 leaves those five as they were)
//   CSubjectBibliographySettings and CCitationSettings:
//     uint16 0, uint16 0 (ignored); the CBibliographySettings form; then
//     CSubjectSettings, or CCitationFormat (formatting/citation_format.h)
//   CSubjectSettings:
//     uint16 0, uint16 0 (ignored); int32 withReferenceList,
//     repeatingTerms, recycleNumbers, termCounts, recordNumberList,
//     recordNumbersOnNextLine, descending; styled textBefore, textAfter;
//     uint16 termStyle; int32 upperCase; uint16 countStyle,
//     recordNumberStyle

#include <cstdint>

#include "formatting/citation_format.h"
#include "formatting/ref_list_settings.h"
#include "platform/core/object.h"
#include "storage/value/field_set.h"
#include "storage/value/styled_string.h"

class CArchive;

// Stored object ids.
inline constexpr DWORD kBibliographySettingsId = 2000;
inline constexpr DWORD kSubjectBibliographySettingsId = 2001;
inline constexpr DWORD kCopySpecialSettingsId = 2002;
inline constexpr DWORD kPreviewSettingsId = 2003;

class CBibliographyFieldSettings : public CObject {
public:
    CBibliographyFieldSettings() = default;
    CBibliographyFieldSettings(const CBibliographyFieldSettings&) = default;
    CBibliographyFieldSettings& operator=(const CBibliographyFieldSettings&) = default;

    void Serialize(CArchive& ar) override;
    bool operator==(const CBibliographyFieldSettings& other) const;

    // The fields the formatter prints: all 48 codes, less 0, 42, 43, 44 and
    // 45 where their Show flag is off; with the short form on, only those
    // that are also in shortFormFields.
    CFieldSet GetPrintedFields() const;

    int m_bShowRecordNumbers = 0;  // field code 0
    int m_bShowNotes = 1;          // field 42
    int m_bShowAbstract = 0;       // field 43
    int m_bShowCallNumber = 0;     // field 44
    int m_bShowKeywords = 0;       // field 45
    int m_bUseShortForm = 0;
    CFieldSet m_shortFormFields;
    int m_bAlternateText = 0;
    CString m_strText;  // kept, copied and archived; nothing edits it
};

class CPageLayoutSettings : public CObject {
public:
    enum Position : int { kHeader = 0, kFooter = 1 };
    enum NumberAlignment : int { kLeft = 0, kCenter = 1, kRight = 2 };
    static constexpr std::uint16_t kVersion = 1;

    CPageLayoutSettings() = default;
    CPageLayoutSettings(const CPageLayoutSettings&) = default;
    CPageLayoutSettings& operator=(const CPageLayoutSettings&) = default;

    void Serialize(CArchive& ar) override;
    bool operator==(const CPageLayoutSettings& other) const;

    int m_nLeftMargin = 1440;  // twips
    int m_nTopMargin = 1440;
    int m_nRightMargin = 1440;
    int m_nBottomMargin = 1440;
    int m_bPageNumbers = 1;
    int m_nFirstPageNumber = 1;
    int m_bTitlePage = 1;  // no number on the first page
    int m_nNumberPosition = kFooter;
    int m_nNumberAlignment = kCenter;
};

class CBibliographySettings : public CObject {
public:
    CBibliographySettings() = default;
    CBibliographySettings(const CBibliographySettings&) = default;
    CBibliographySettings& operator=(const CBibliographySettings&) = default;

    void Serialize(CArchive& ar) override;
    bool operator==(const CBibliographySettings& other) const;

    // Brings values read from a database into the ranges the pages accept
    // (font size 2..72, margins 0..11520, start 1..32767, first-line
    // indent 0..11520, hanging indent -11520..11520): a number outside
    // becomes the nearest
    // bound; an enumeration outside its values becomes its default. A
    // damaged or foreign image then cannot feed a writer sums that overflow.
    virtual void CheckStoredValues();

    CString m_strStylePath;
    CString m_strFontName{"Times New Roman"};
    int m_nFontSize = 10;
    CRefListSettings m_refList;
    CBibliographyFieldSettings m_fields;
    CPageLayoutSettings m_pageLayout;
};

class CSubjectSettings : public CObject {
public:
    CSubjectSettings() = default;
    CSubjectSettings(const CSubjectSettings&) = default;
    CSubjectSettings& operator=(const CSubjectSettings&) = default;

    void Serialize(CArchive& ar) override;
    bool operator==(const CSubjectSettings& other) const;

    int m_bWithReferenceList = 1;  // 0 terms only, 1 terms and reference list
    int m_bRepeatingTerms = 0;
    int m_bRecycleNumbers = 1;
    int m_bTermCounts = 0;
    int m_bRecordNumberList = 0;
    int m_nRecordNumbersOnNextLine = 0;  // 0 on the same line, 1 on the next
    int m_bDescending = 0;
    CStyledString m_textBefore;
    CStyledString m_textAfter{"\r\r"};
    std::uint16_t m_termStyle = 1;  // run style bits 1 bold, 2 italic, 4 underline
    int m_bUpperCase = 0;
    std::uint16_t m_countStyle = 0;
    std::uint16_t m_recordNumberStyle = 0;
};

class CSubjectBibliographySettings : public CBibliographySettings {
public:
    CSubjectBibliographySettings() = default;
    CSubjectBibliographySettings(const CSubjectBibliographySettings&) = default;
    CSubjectBibliographySettings& operator=(const CSubjectBibliographySettings&) = default;

    void Serialize(CArchive& ar) override;
    bool operator==(const CSubjectBibliographySettings& other) const;
    void CheckStoredValues() override;

    CSubjectSettings m_subject;
};

class CCitationSettings : public CBibliographySettings {
public:
    // The reference list starts in "Author/Date/Title" order.
    CCitationSettings();
    CCitationSettings(const CCitationSettings&) = default;
    CCitationSettings& operator=(const CCitationSettings&) = default;

    void Serialize(CArchive& ar) override;
    bool operator==(const CCitationSettings& other) const;
    void CheckStoredValues() override;

    CCitationFormat m_citation;
};

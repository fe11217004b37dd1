#pragma once
// The format options of the title fields (4, 9, 11, 32), the journal field
// (10), the date fields (12, 20, 21), the keyword field (45) and the page
// number field (25) in a template section of an output style: the records
// their dialogs edit, as value objects without windows.
//
// Archive forms, in order (field_format_base.h for byte and styled; string
// is the archive string form; FROZEN: every output style file holds them; no
// schema or version word; captions are not archived):
//
//   CTitleFormatDlg       byte title case
//   CJournalFormatDlg     byte title case; string, always written empty and
//                         dropped on reading. In a style older than version
//                         1024: byte (ignored), byte title case, string
//                         (dropped)
//   CDateFormatDlg        byte enabled; byte first component; styled first
//                         separator; byte second component; styled second
//                         separator; byte third component; byte month format;
//                         byte day format; byte year format; byte pad
//   CKeywordFormatDlg     styled separator
//   CPageNumberFormatDlg  styled single preceding; styled single following;
//                         styled range preceding; styled range following;
//                         byte range format
//
// Worked example: a default CDateFormatDlg is 18 bytes:
//   01 02 | 01 "/" 00 01 00 | 03 | 01 "/" 00 01 00 | 03 03 00 01 00
//
// The journal list path is the style's, not the record's: the record never
// stores it, and reading leaves the member as it was. The editor copies the
// style's path in before showing the dialog and back after OK.

#include <array>

#include "formatting/field_format_base.h"
#include "platform/core/object.h"
#include "storage/value/styled_string.h"

// Title case choices (title, journal records).
enum : int {
    kTitleCaseUnchanged = 0,
    kTitleCaseUppercase = 1,
    kTitleCaseLowercase = 2,
    kTitleCaseHeadline = 3,
};

// Dialog 3133 "Title Formatting".
class CTitleFormatDlg : public CObject {
public:
    static constexpr UINT kDialogId = 3133;

    explicit CTitleFormatDlg(UINT nCaptionID = 0, int nTitleCase = kTitleCaseUnchanged)
        : m_nTitleCase(nTitleCase), m_nCaptionID(nCaptionID) {}
    void Serialize(CArchive& ar) override;
    // No limits: always passes.
    CFieldFormatCheck Validate() const { return std::nullopt; }

    int m_nTitleCase;   // 2233
    UINT m_nCaptionID;  // 5296..5299, set by the owning section
};

// Dialog 3130 "Journal Formatting".
class CJournalFormatDlg : public CObject {
public:
    static constexpr UINT kDialogId = 3130;
    static constexpr const char* kCaption = "Journal Formatting";

    void Serialize(CArchive& ar) override;
    // No limits of the exchange (the path's file is checked by the dialog).
    CFieldFormatCheck Validate() const { return std::nullopt; }

    int m_nTitleCase = kTitleCaseUnchanged;  // 2233
    CString m_strJournalListPath;            // 2234; never archived
};

// Date component choices and formats.
enum : int {
    kDateComponentMonth = 0,
    kDateComponentDay = 1,
    kDateComponentYear = 2,
    kDateComponentNone = 3,
};
enum : int {
    kMonthFormatFull = 0,
    kMonthFormatAbbreviated = 1,
    kMonthFormatThreeLetters = 2,
    kMonthFormatNumeric = 3,
    kMonthFormatRoman = 4,
};
enum : int { kDayFormatNumeric = 0, kDayFormatRoman = 1 };
enum : int { kYearFormatFourDigits = 0, kYearFormatTwoDigits = 1, kYearFormatRoman = 2 };

// Dialog 3128 "Date Formatting".
class CDateFormatDlg : public CObject {
public:
    static constexpr UINT kDialogId = 3128;

    explicit CDateFormatDlg(UINT nCaptionID = 0);
    void Serialize(CArchive& ar) override;
    // Both separators at most 63 characters.
    CFieldFormatCheck Validate() const;

    int m_bEnabled = 1;                              // 2231
    int m_nFirstComponent = kDateComponentYear;      // 2233
    CStyledString m_strFirstSeparator;               // 2239 "/"
    int m_nSecondComponent = kDateComponentNone;     // 2234
    CStyledString m_strSecondSeparator;              // 2240 "/"
    int m_nThirdComponent = kDateComponentNone;      // 2235
    int m_nMonthFormat = kMonthFormatNumeric;        // 2236
    int m_nDayFormat = kDayFormatNumeric;            // 2237
    int m_nYearFormat = kYearFormatTwoDigits;        // 2238
    int m_bPadWithZeros = 0;                         // 2232
    UINT m_nCaptionID;                               // 5142..5144, set by the owning section
};

// Dialog 3131 "Keyword Formatting".
class CKeywordFormatDlg : public CObject {
public:
    static constexpr UINT kDialogId = 3131;
    static constexpr const char* kCaption = "Keyword Formatting";

    CKeywordFormatDlg();
    void Serialize(CArchive& ar) override;
    // The separator at most 63 characters.
    CFieldFormatCheck Validate() const;

    CStyledString m_strSeparator;  // 2239 "/"
};

// Page range formats, in the order of the radio buttons.
enum : int {
    kPageRangeFull = 0,
    kPageRangeAbbreviated = 1,
    kPageRangeChicago = 2,
    kPageRangeMLA = 3,
    kPageRangeStartOnly = 4,
};

// Dialog 3132 "Page Number Formatting".
class CPageNumberFormatDlg : public CObject {
public:
    static constexpr UINT kDialogId = 3132;
    static constexpr const char* kCaption = "Page Number Formatting";
    // The radio button of each range format value (the ids are not in
    // value order).
    static constexpr std::array<int, 5> kRangeFormatButtons = {2249, 2250, 2251, 2253, 2252};

    void Serialize(CArchive& ar) override;
    // Every text at most 63 characters.
    CFieldFormatCheck Validate() const;

    // The range format a radio button stands for; -1 for another id.
    static int RangeFormatOfButton(int buttonId);

    CStyledString m_strSinglePreceding;   // 2239
    CStyledString m_strSingleFollowing;   // 2240
    CStyledString m_strRangePreceding;    // 2241
    CStyledString m_strRangeFollowing;    // 2242
    int m_nRangeFormat = kPageRangeFull;  // radio group from 2249
};

// The caption strings of the title records (fields 4, 9, 11, 32) and of
// the date records (fields 12, 20, 21).
inline constexpr std::array<UINT, 4> kTitleFormatCaptions = {5296, 5297, 5298, 5299};
inline constexpr std::array<UINT, 3> kDateFormatCaptions = {5142, 5143, 5144};

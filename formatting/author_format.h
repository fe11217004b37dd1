#pragma once
// The author formatting options of one author field (1, 7, 16 or 30) in a
// template section of an output style: the property sheet the style editor
// shows and the four pages it holds, as value objects without windows.
//
// A reference-list section uses CAuthorFormatSheet; the in-text section uses
// CInTextAuthorFormatSheet, whose first page tells the first citation of a
// work from later ones and has no setting for repeated authors.
//
// Archive forms, in order (field_format_base.h for byte, uint16, styled;
// FROZEN: every output style file holds them; no schema or version word):
//
//   CAuthorFormatSheet        Author List page, Separators, Names, Text
//   CInTextAuthorFormatSheet  in-text Author List page, Separators, Names, Text
//   CAuthorListPage           byte abbreviated; uint16 list first; uint16 if at
//                             least; styled abbreviation; byte empty author;
//                             styled substitute; byte repeated authors; styled
//                             replacement
//   CInTextAuthorListPage     byte first abbreviated; uint16 first list first;
//                             uint16 first if at least; styled first
//                             abbreviation; byte later abbreviated; uint16
//                             later list first; uint16 later if at least;
//                             styled later abbreviation; byte empty author;
//                             styled substitute
//   CAuthorSeparatorsPage     styled between two; styled between each; styled
//                             before last
//   CAuthorNamesPage          six bytes in member order
//   CAuthorTextPage           four styled texts in member order
//
// Note the in-text page holds "if at least" before "list first" while both
// archives put "list first" first.
//
// Worked example: a default CAuthorFormatSheet is 87 bytes:
//   00 | 01 00 | 04 00 | 0B " and others" 00 0B 00 | 00 | 05 "Anon." 00 05 00 |
//   00 | 05 "-----" 00 05 00 | 05 " and " 00 05 00 | 02 ", " 00 02 00 |
//   06 ", and " 00 06 00 | 01 00 00 01 00 00 | (00 01 00 00) x 4
// A default CInTextAuthorFormatSheet is 97 bytes.

#include <array>

#include "formatting/field_format_base.h"
#include "platform/core/object.h"
#include "storage/value/styled_string.h"

// Choices of the name order, initials and capitals lists (the list position
// is the stored value).
enum : int {
    kNameOrderFirstMiddleLast = 0,
    kNameOrderLastCommaFirstMiddle = 1,
    kNameOrderLastFirstMiddle = 2,
    kNameOrderLast = 3,
};
enum : int {
    kEmptyAuthorNoSubstitution = 0,
    kEmptyAuthorMoveTitle = 1,
    kEmptyAuthorPrintText = 2,
};
enum : int {
    kRepeatedAuthorsPrint = 0,
    kRepeatedAuthorsReplace = 1,
    kRepeatedAuthorsSuppress = 2,
};

// Page "Author List" (dialog 3123) of a reference-list section.
class CAuthorListPage : public CObject {
public:
    static constexpr UINT kDialogId = 3123;

    CAuthorListPage();
    void Serialize(CArchive& ar) override;
    // List first and if at least 0..32768; every text at most 255 characters.
    CFieldFormatCheck Validate() const;

    int m_bAbbreviated = 0;                       // 2231
    int m_nListFirst = 1;                         // 2240
    int m_nIfAtLeast = 4;                         // 2239
    CStyledString m_strAbbreviation;              // 2241 " and others"
    int m_nEmptyAuthor = kEmptyAuthorNoSubstitution;  // radio group from 2249
    CStyledString m_strSubstitute;                // 2242 "Anon."
    int m_nRepeatedAuthors = kRepeatedAuthorsPrint;   // radio group from 2252
    CStyledString m_strReplacement;               // 2243 "-----"
};

// Page "Author List" (dialog 3124) of the in-text section.
class CInTextAuthorListPage : public CObject {
public:
    static constexpr UINT kDialogId = 3124;

    CInTextAuthorListPage();
    void Serialize(CArchive& ar) override;
    // The four counts 0..32000; every text at most 255 characters.
    CFieldFormatCheck Validate() const;

    int m_bFirstAbbreviated = 0;              // 2231
    int m_nFirstIfAtLeast = 4;                // 2239
    int m_nFirstListFirst = 1;                // 2240
    CStyledString m_strFirstAbbreviation;     // 2241 " and others"
    int m_bLaterAbbreviated = 0;              // 2232
    int m_nLaterIfAtLeast = 4;                // 2242
    int m_nLaterListFirst = 1;                // 2243
    CStyledString m_strLaterAbbreviation;     // 2244 " and others"
    int m_nEmptyAuthor = kEmptyAuthorNoSubstitution;  // radio group from 2249
    CStyledString m_strSubstitute;            // 2245 "Anon."
};

// Page "Separators" (dialog 3126).
class CAuthorSeparatorsPage : public CObject {
public:
    static constexpr UINT kDialogId = 3126;

    CAuthorSeparatorsPage();
    void Serialize(CArchive& ar) override;
    // Every text at most 63 characters.
    CFieldFormatCheck Validate() const;

    CStyledString m_strBetweenTwo;   // 2239 " and "
    CStyledString m_strBetweenEach;  // 2240 ", "
    CStyledString m_strBeforeLast;   // 2241 ", and "
};

// Page "Names" (dialog 3125): no limits of its own.
class CAuthorNamesPage : public CObject {
public:
    static constexpr UINT kDialogId = 3125;

    void Serialize(CArchive& ar) override;

    int m_nFirstOrder = kNameOrderLastCommaFirstMiddle;  // 2233
    int m_nFirstInitials = 0;                            // 2234
    int m_nFirstCapitals = 0;                            // radio group from 2249
    int m_nOtherOrder = kNameOrderLastCommaFirstMiddle;  // 2235
    int m_nOtherInitials = 0;                            // 2236
    int m_nOtherCapitals = 0;                            // radio group from 2252
};

// Page "Text" (dialog 3127): texts around single and multiple authors, all
// empty by default.
class CAuthorTextPage : public CObject {
public:
    static constexpr UINT kDialogId = 3127;

    void Serialize(CArchive& ar) override;
    // Every text at most 63 characters.
    CFieldFormatCheck Validate() const;

    CStyledString m_strSinglePreceding;    // 2239
    CStyledString m_strSingleFollowing;    // 2240
    CStyledString m_strMultiplePreceding;  // 2241
    CStyledString m_strMultipleFollowing;  // 2242
};

// The three pages both sheets share, and the caption the owning section
// gives the sheet (strings 5120..5123 for fields 1, 7, 16, 30).
class CAuthorFormatSheetBase : public CObject {
public:
    // The first page, then these three: the order the sheet shows them in.
    static constexpr std::array<UINT, 3> kSharedPageOrder = {CAuthorSeparatorsPage::kDialogId,
                                                             CAuthorNamesPage::kDialogId,
                                                             CAuthorTextPage::kDialogId};

    UINT m_nCaptionID = 0;
    CAuthorSeparatorsPage m_separatorsPage;
    CAuthorNamesPage m_namesPage;
    CAuthorTextPage m_textPage;

protected:
    explicit CAuthorFormatSheetBase(UINT nCaptionID) : m_nCaptionID(nCaptionID) {}
    void SerializeSharedPages(CArchive& ar);
    CFieldFormatCheck ValidateSharedPages() const;
};

class CAuthorFormatSheet : public CAuthorFormatSheetBase {
public:
    explicit CAuthorFormatSheet(UINT nCaptionID = 0) : CAuthorFormatSheetBase(nCaptionID) {}
    void Serialize(CArchive& ar) override;
    // The pages in order; the first member outside its limit.
    CFieldFormatCheck Validate() const;

    CAuthorListPage m_listPage;
};

class CInTextAuthorFormatSheet : public CAuthorFormatSheetBase {
public:
    explicit CInTextAuthorFormatSheet(UINT nCaptionID = 0) : CAuthorFormatSheetBase(nCaptionID) {}
    void Serialize(CArchive& ar) override;
    CFieldFormatCheck Validate() const;

    CInTextAuthorListPage m_listPage;
};

// The caption strings of the author sheets for fields 1, 7, 16, 30.
inline constexpr std::array<UINT, 4> kAuthorFormatCaptions = {5120, 5121, 5122, 5123};

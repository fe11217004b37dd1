#pragma once
// CRefListSettings: the layout of a reference list (its title, order,
// numbering, number prefix and suffix, alignment, indents and spacing). One
// per output style, after the style's sections; the bibliography settings a
// database keeps embed the same record.
//
// Archive form, little-endian (FROZEN: every output style since version
// 1024 and every database's bibliography settings hold it):
//
//   uint16   schema, written 0; any other value is badSchema
//   uint16   written 0, ignored on reading
//   styled   title
//   int32    order, ascending, numbering, start
//   styled   prefix
//   styled   suffix
//   int32    alignment, first-line indent, hanging indent, line spacing,
//            space after
//
// "styled" is the styled string form of storage/value/styled_string.cpp. The
// default record is 68 bytes: 00 00 00 00, "Reference List" (18 bytes), 1 1 1 1
// as int32, "" (4 bytes), ". " (6 bytes), 1 0 0 0 1 as int32.

#include <cstdint>

#include "platform/core/object.h"
#include "storage/value/styled_string.h"

class CArchive;

class CRefListSettings : public CObject {
public:
    // Values of m_nOrder: the sort ids of the reference list. FROZEN.
    enum Order : int {
        kRecordNumber = 0,
        kAuthorTitleDate = 1,
        kAuthorDateTitle = 2,
        kAuthorTitleTitleDate = 3,
        kTitleDate = 4,
        kDateAuthorTitle = 5,
        kCallNumberAuthorTitle = 6,
        kCustom = 7,
    };
    // Values of m_nAlignment (of the numbers). FROZEN.
    enum Alignment : int { kAlignLeft = 0, kAlignRight = 1, kAlignNone = 2 };

    CRefListSettings();
    CRefListSettings(const CRefListSettings&) = default;
    CRefListSettings& operator=(const CRefListSettings&) = default;

    void Serialize(CArchive& ar) override;
    bool operator==(const CRefListSettings& other) const;

    CStyledString m_title{"Reference List"};
    int m_nOrder = kRecordNumber;
    int m_bAscending = 1;
    int m_bNumbering = 1;
    int m_nStart = 1;            // the editor accepts 1..32767
    CStyledString m_prefix;
    CStyledString m_suffix{". "};
    int m_nAlignment = kAlignRight;
    int m_nFirstIndent = 0;      // twips, the editor accepts 0..11520
    int m_nHangingIndent = 0;    // twips, -11520..11520
    int m_nLineSpacing = 0;      // 0 single, 1 one and a half, 2 double
    int m_nSpaceAfter = 1;       // 0 none, 1 single, 2 1.5 lines, 3 double, 4 page break
};

// Reads and checks the two leading words of a record that starts with a
// schema word (0) and a reserved word; any other schema is badSchema.
void ReadZeroSchema(CArchive& ar);
void WriteZeroSchema(CArchive& ar);

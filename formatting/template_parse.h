#pragma once
// The template language of output styles: field-code tables, the longest
// match of a field code, and the parser that splits a template into items.
//
// A template is a styled string whose text mixes plain text with field
// codes and three marks: « (0xAB) and » (0xBB) enclose a group, | separates
// the punctuation of neighbouring fields, and a backslash takes the next
// character literally. It has two forms, told apart only by the field-code
// table it is parsed with:
//
//   stored form (style files; FROZEN): each code is four bytes
//     0x3C 0x01 c 0x3E, c = the field number 1..45, or 0xFF record number,
//     0xFE Author, 0xFD Author-Title, 0xFC Title, 0xFB Citation Number,
//     0xFA Date
//   display form (the style editor): "<Record Number>", "<04 Title>"
//     ("<%02d %s>" with the workform's name of the field), "<Author>",
//     "<Author-Title>", "<Title>", "<Citation Number>", "<Date>"
//
// A field-code table has 51 entries, indexed: 0 record number; 1..45 fields
// 1..45; 46 Author; 47 Author-Title; 48 Title; 49 Citation Number; 50 Date.
// An empty entry means the table has no such code. An entry's index gives
// the parsed code (FROZEN, the formatter's codes): 0 -> 0, n -> n,
// 46 -> 255, 47 -> 250, 48 -> 254, 49 -> 251, 50 -> 253. Entries are not
// limited in length (a long field name keeps its whole display code).
//
// Worked example: with fields A and B, "<A>, |(<B>)" parses to
//   field A   {p1 0, p2 0, p3 3, p4 5}    trailing text ", "
//   separator {p1 5, p2 6}
//   field B   {p1 6, p2 7, p3 10, p4 11}  leading "(", trailing ")"
//
// The parser never throws and never shows anything. It scans the text once
// and never reads past its end: a trailing backslash is ordinary text.
// Positions are int character offsets (templates of any length).

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/core/types.h"
#include "storage/value/field_codes.h"

// The parsed codes of the generic fields and the record number.
enum : BYTE {
    kFieldCodeRecordNumber = 0,
    kFieldCodeCitationNumber = 251,
};

inline constexpr int kFieldCodeTableSize = 51;
inline constexpr int kMaxTemplateField = 45;
// Table indices of the generic codes.
enum : int {
    kFieldIndexAuthor = 46,
    kFieldIndexAuthorTitle = 47,
    kFieldIndexTitle = 48,
    kFieldIndexCitationNumber = 49,
    kFieldIndexDate = 50,
};

using CFieldCodeTable = std::array<CString, kFieldCodeTableSize>;

// The parsed code of a table index (0..50).
BYTE FieldCodeOfIndex(int index);
// The table index of a parsed code; -1 for a code no table holds.
int IndexOfFieldCode(BYTE code);

// The length of the longest non-empty table entry that text begins with,
// letters compared without regard to ASCII case (0 when none, or when text
// does not begin with "<"); code gets the parsed code of that entry. Among
// equally long matches the lowest index wins.
int MatchFieldCode(const CFieldCodeTable& table, std::string_view text, BYTE& code);

enum CTemplateItemKind : BYTE {
    kItemField = 0,
    kItemGroupBegin = 1,
    kItemGroupEnd = 2,
    kItemSeparator = 3,
    kItemLiteral = 4,
};

// One item of a parsed template. Ranges [x, y) are character offsets:
//   field        leading text [p1, p2), code [p2, p3), trailing text [p3, p4)
//   group begin  the « at p1, opening text [p2, p3); p4 0
//   group end    closing text [p1, p2), the » at p2; p3 = p2 + 1; p4 0
//   separator    the | at p1; p2 = p1 + 1; p3, p4 0
//   literal      text [p1, p2); p3, p4 0
struct CTemplateItem {
    BYTE kind = kItemLiteral;
    BYTE code = 0;  // fields only: the parsed field code
    int p1 = 0;
    int p2 = 0;
    int p3 = 0;
    int p4 = 0;

    bool operator==(const CTemplateItem&) const = default;
};

// Template errors.
enum : int {
    kTemplateOK = 0,
    kTemplateUnopenedGroup = 1,  // a » with no open group (the last one's position)
    kTemplateUnclosedGroup = 2,  // a « never closed (position: the text's end)
};

class CTemplateParse {
public:
    int GetSize() const { return static_cast<int>(m_items.size()); }
    const CTemplateItem& GetAt(int index) const { return m_items.at(static_cast<std::size_t>(index)); }
    const std::vector<CTemplateItem>& GetItems() const { return m_items; }
    // Deletes the items; the error stays.
    void RemoveAll() { m_items.clear(); }

    std::vector<CTemplateItem> m_items;
    int m_nError = kTemplateOK;
    int m_nErrorPos = 0;
};

// Splits text (up to its first NUL) into items with table's field codes,
// appending to parse (which should be empty, error 0). See the .cpp for the
// rules.
void ParseTemplate(const CFieldCodeTable& table, std::string_view text, CTemplateParse& parse);

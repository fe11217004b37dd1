/*
 * Converts a template between its display and stored forms by way of two tables that share one
 * index rule. A conversion fills the table of the form it starts from, parses with it, then swaps
 * each code found for the entry at the same index of the other table. The parse supplies the
 * character ranges, so it must come from the very text being rewritten, and its positions no
 * longer fit that text afterwards.
 */
#include "formatting/template_field_table.h"

#include <cstdio>

#include "storage/db/workform.h"
#include "storage/value/styled_string.h"

namespace {

// The stored byte of the record number and the generic codes; fields 1..45
// store their number.
constexpr BYTE kStoredRecordNumber = 0xFF;
// Ordered as table indices 46 to 50. These bytes are not the parsed codes: Title is stored as 0xFC
// but parsed as 254.
constexpr std::array<BYTE, 5> kStoredGeneric = {0xFE, 0xFD, 0xFC, 0xFB, 0xFA};

// No stored code holds a zero byte, because ParseTemplate stops at the first NUL; the record
// number, whose parsed code is 0, needs another byte for that reason. Field 4 becomes 3C 01 04 3E.
CString StoredCode(BYTE c) { return CString{'\x3C', '\x01', static_cast<char>(c), '\x3E'}; }

}  // namespace

void BuildStoredFieldTable(CFieldCodeTable& table) {
    table[0] = StoredCode(kStoredRecordNumber);
    for (int n = 1; n <= kMaxTemplateField; ++n) table[static_cast<std::size_t>(n)] = StoredCode(static_cast<BYTE>(n));
    for (std::size_t i = 0; i < kStoredGeneric.size(); ++i) {
        table[kFieldIndexAuthor + i] = StoredCode(kStoredGeneric[i]);
    }
}

// Only the number goes through the fixed buffer, which has room for any int; the name is joined on
// afterwards and so is never cut.
CString DisplayFieldCode(int n, const CString& name) {
    char number[16];
    std::snprintf(number, sizeof number, "%02d", n);
    return "<" + CString(number) + " " + name + ">";
}

void BuildDisplayFieldTable(CFieldCodeTable& table, bool includeCitationNumber, const CWorkform& workform) {
    table[0] = "<Record Number>";
    for (int n = 1; n <= kMaxTemplateField; ++n) {
        table[static_cast<std::size_t>(n)] = workform.HasField(n) ? DisplayFieldCode(n, workform.GetFieldName(n)) : "";
    }
    table[kFieldIndexAuthor] = "<Author>";
    table[kFieldIndexAuthorTitle] = "<Author-Title>";
    table[kFieldIndexTitle] = "<Title>";
    table[kFieldIndexCitationNumber] = includeCitationNumber ? "<Citation Number>" : "";
    table[kFieldIndexDate] = "<Date>";
}

int ReplaceFieldCodes(CStyledString& text, const CTemplateParse& parse, const CFieldCodeTable& table) {
    int deleted = 0;
    const std::vector<CTemplateItem>& items = parse.GetItems();
    // Going backwards keeps the offsets still to be visited valid: replacing "<04 Title>" with
    // four stored bytes moves only the text after it, by six.
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        if (it->kind != kItemField) continue;
        const int index = IndexOfFieldCode(it->code);
        if (index < 0) continue;
        const CString& entry = table[static_cast<std::size_t>(index)];
        if (entry.empty()) ++deleted;
        text.ReplaceText(it->p2, it->p3, entry.data(), static_cast<int>(entry.size()));
    }
    return deleted;
}

int ConvertTemplateToStored(CStyledString& text, bool includeCitationNumber, const CWorkform& workform,
                            CTemplateParse& parse) {
    CFieldCodeTable display;
    BuildDisplayFieldTable(display, includeCitationNumber, workform);
    ParseTemplate(display, text.GetText(), parse);
    if (parse.m_nError != kTemplateOK) return parse.m_nError;
    CFieldCodeTable stored;
    BuildStoredFieldTable(stored);
    ReplaceFieldCodes(text, parse, stored);
    return kTemplateOK;
}

int ConvertTemplateToDisplay(CStyledString& text, bool includeCitationNumber, const CWorkform& workform,
                             CTemplateParse& parse) {
    CFieldCodeTable stored;
    BuildStoredFieldTable(stored);
    ParseTemplate(stored, text.GetText(), parse);
    CFieldCodeTable display;
    BuildDisplayFieldTable(display, includeCitationNumber, workform);
    // The result counts deletions; a parse error has to be read from parse.m_nError.
    return ReplaceFieldCodes(text, parse, display);
}

UINT TemplateSaveErrorMessage(int error) {
    switch (error) {
        case kTemplateUnopenedGroup:
            return 5183;  // "There is a missing «, please correct this error."
        case kTemplateUnclosedGroup:
            return 5127;  // "There is a missing », please correct this error."
        default:
            return 0;
    }
}

UINT TemplateShowErrorMessage(int error) {
    switch (error) {
        case kTemplateUnopenedGroup:
            return 5136;  // "This style has a missing «. One was added to the beginning ..."
        case kTemplateUnclosedGroup:
            return 5135;  // "This style has a missing ». One was added to the end ..."
        default:
            return 0;
    }
}

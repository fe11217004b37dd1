// Parses arbitrary bytes as a template, in both forms, and checks that every
// item lies inside the text and that converting between the forms keeps the
// styled string whole. Templates come from style files, so any bytes may
// reach the parser.
//
// The first byte chooses the citation-number flag (bit 0) and whether the
// text carries three style runs (bit 1); the rest is the template text.

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "formatting/template_field_table.h"
#include "storage/db/workform.h"
#include "storage/value/styled_string.h"

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

void CheckItems(const CTemplateParse& parse, std::string_view text) {
    const std::size_t nul = text.find('\0');
    const int len = static_cast<int>(nul == std::string_view::npos ? text.size() : nul);
    for (const CTemplateItem& item : parse.GetItems()) {
        Check(item.kind <= kItemLiteral);
        Check(0 <= item.p1 && item.p1 <= item.p2);
        if (item.kind == kItemField) {
            Check(item.p2 < item.p3 && item.p3 <= item.p4 && item.p4 <= len);
            Check(IndexOfFieldCode(item.code) >= 0);
        } else {
            Check(item.p2 <= len);
        }
    }
    if (parse.m_nError == kTemplateUnclosedGroup) Check(parse.m_nErrorPos == len);
    if (parse.m_nError == kTemplateUnopenedGroup) Check(parse.m_nErrorPos < len);
}

CStyledString MakeText(std::string_view text, bool styled) {
    if (!styled || text.size() < 3) return CStyledString(CString(text));
    const int third = static_cast<int>(text.size() / 3);
    CStyleRunArray runs;
    runs.Add(CStyleRun(kStyleBold, 0, "", third));
    runs.Add(CStyleRun(kStyleItalic, 10, "Arial", third));
    runs.Add(CStyleRun(0, 0, "", static_cast<int>(text.size()) - 2 * third));
    return CStyledString(text, runs);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const bool citationNumber = (data[0] & 1) != 0;
    const bool styled = (data[0] & 2) != 0;
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    static const CWorkform workform("Fuzz", 3, StandardFieldNames(), "");

    CFieldCodeTable stored;
    BuildStoredFieldTable(stored);
    CFieldCodeTable display;
    BuildDisplayFieldTable(display, citationNumber, workform);
    for (const CFieldCodeTable* table : {&stored, &display}) {
        CTemplateParse parse;
        ParseTemplate(*table, text, parse);
        CheckItems(parse, text);
    }

    CStyledString shown = MakeText(text, styled);
    CTemplateParse toDisplay;
    ConvertTemplateToDisplay(shown, citationNumber, workform, toDisplay);
    Check(shown.GetRuns().GetTotalLength() == shown.GetLength());

    CStyledString saved = MakeText(text, styled);
    CTemplateParse toStored;
    const int error = ConvertTemplateToStored(saved, citationNumber, workform, toStored);
    Check(saved.GetRuns().GetTotalLength() == saved.GetLength());
    if (error != kTemplateOK) Check(saved == MakeText(text, styled));
    return 0;
}

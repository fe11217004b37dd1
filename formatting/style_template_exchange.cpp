/*
 * Carries templates between the style document and an editor control, changing field codes from
 * stored to display form and back. Loading copies the stored template, repairs a missing group
 * mark, swaps the codes and fills the control. Saving goes by the control's modified flag, parses
 * the shown text and stores it only if the parse succeeds. Both directions work on a local copy,
 * so neither a repair nor a failed parse reaches the document.
 */
#include "formatting/style_template_exchange.h"

#include <algorithm>

#include "formatting/output_style_doc.h"
#include "formatting/template_field_table.h"
#include "platform/core/ui_services.h"
#include "storage/db/workform.h"
#include "storage/value/styled_string.h"

namespace {

constexpr char kGroupBegin = '\xAB';
constexpr char kGroupEnd = '\xBB';

// The display table, with the stored code standing in for every entry the
// workform has no display code for.
void BuildShowingTable(CFieldCodeTable& table, bool includeCitationNumber, const CWorkform& workform) {
    BuildDisplayFieldTable(table, includeCitationNumber, workform);
    CFieldCodeTable stored;
    BuildStoredFieldTable(stored);
    // Both tables are indexed alike, so slot i of the stored table holds the code for the same
    // field.
    for (std::size_t i = 0; i < table.size(); ++i)
        if (table[i].empty()) table[i] = stored[i];
}

CStyledString PlainMark(char mark) {
    CStyledString s;
    s.AppendRun(&mark, 1, CStyleRun{});
    return s;
}

// Parses a modified control's text with the display table; on success the
// text is in stored form. On an error the message is shown and the control
// keeps the error selected and modified.
bool ReadDisplayedTemplate(IStyleTemplateControl& control, bool includeCitationNumber, const CWorkform& workform,
                           CStyledString& text) {
    // The flag is cleared before parsing, so a successful save leaves the control unmodified.
    control.GetTemplate(text);
    control.SetModify(false);
    CTemplateParse parse;
    const int error = ConvertTemplateToStored(text, includeCitationNumber, workform, parse);
    if (error == kTemplateOK) return true;
    AfxMessageBox(TemplateSaveErrorMessage(error), MB_OK | MB_ICONEXCLAMATION);
    control.SelectErrorPosition(parse.m_nErrorPos);
    // Without this the next save would see an unmodified control and report kUnchanged, passing
    // over the text that failed.
    control.SetModify(true);
    return false;
}

}  // namespace

void ShowStoredTemplate(CStyledString& text, bool includeCitationNumber, const CWorkform& workform) {
    CFieldCodeTable stored;
    BuildStoredFieldTable(stored);
    CTemplateParse parse;
    ParseTemplate(stored, text.GetText(), parse);
    if (parse.m_nError != kTemplateOK) {
        AfxMessageBox(TemplateShowErrorMessage(parse.m_nError), MB_OK | MB_ICONEXCLAMATION);
        if (parse.m_nError == kTemplateUnopenedGroup) {
            // The clamp keeps the position inside the text. For "ab»c" with the error at 2, the
            // result is "ab«»c".
            const int at = std::min(std::max(parse.m_nErrorPos, 0), text.GetLength());
            text = text.Left(at) + PlainMark(kGroupBegin) + text.Mid(at);
        } else {
            text += PlainMark(kGroupEnd);
        }
        // The first parse describes the text before the repair, and an inserted « moves everything
        // after it by one. ReplaceFieldCodes needs positions that match the repaired text.
        parse = CTemplateParse{};
        ParseTemplate(stored, text.GetText(), parse);
    }
    CFieldCodeTable showing;
    BuildShowingTable(showing, includeCitationNumber, workform);
    ReplaceFieldCodes(text, parse, showing);
}

TemplateSave SaveInTextTemplate(COutputStyleDoc& doc, IStyleTemplateControl& control) {
    if (!control.GetModify()) return TemplateSave::kUnchanged;
    CStyledString text;
    if (!ReadDisplayedTemplate(control, true, GetWorkformList().GetDefault(), text)) return TemplateSave::kFailed;
    doc.m_inTextSection.m_template = text;
    return TemplateSave::kStored;
}

void LoadInTextTemplate(COutputStyleDoc& doc, IStyleTemplateControl& control) {
    CStyledString text = doc.m_inTextSection.m_template;
    ShowStoredTemplate(text, true, GetWorkformList().GetDefault());
    control.SetTemplate(text);
}

TemplateSave SaveWorkformTemplate(COutputStyleDoc& doc, std::uint16_t number, const CWorkform& workform,
                                  IStyleTemplateControl& control) {
    // Asked before the modified flag, because an empty control can mean a section to remove even
    // when it is unmodified.
    if (control.HoldsText()) {
        if (!control.GetModify()) return TemplateSave::kUnchanged;
        CStyledString text;
        if (!ReadDisplayedTemplate(control, false, workform, text)) return TemplateSave::kFailed;
        COutputStyleSection section;
        // The section is loaded first so that replacing the template keeps its other contents,
        // such as the option records.
        doc.LoadSection(number, section);
        section.m_template = text;
        doc.StoreSection(number, section);
        return TemplateSave::kStored;
    }
    // Empty: the user emptied it, or it was shown empty (the display form
    // keeps every code, so an unmodified empty control had an empty
    // template).
    control.SetModify(false);
    if (!doc.HasSection(number)) return TemplateSave::kUnchanged;
    doc.RemoveSection(number);
    return TemplateSave::kRemoved;
}

void LoadWorkformTemplate(COutputStyleDoc& doc, std::uint16_t number, const CWorkform& workform,
                          IStyleTemplateControl& control) {
    CStyledString text;
    if (doc.HasSection(number)) {
        COutputStyleSection section;
        doc.LoadSection(number, section);
        text = section.m_template;
        ShowStoredTemplate(text, false, workform);
    }
    // Also runs without a section, so the empty text replaces whatever the control showed for the
    // previous workform.
    control.SetTemplate(text);
}

bool HasWorkformTemplate(const COutputStyleDoc& doc, std::uint16_t number, std::uint16_t current,
                         bool currentHoldsText) {
    // Text typed for the current workform may have no section until it is saved, so the control is
    // consulted before the document.
    if (number == current && currentHoldsText) return true;
    return doc.HasSection(number) != FALSE;
}

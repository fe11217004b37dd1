/*
 * Moves dialog values between variables and controls and checks them on the way back.
 * m_bSaveAndValidate gives the direction: false fills the control, true reads it. Each DDX_
 * routine calls PrepareCtrl first, which names the control that a later failure concerns, so a
 * DDV_ check belongs directly after the DDX_ call for the same control. A refusal shows a message
 * and then calls Fail, which leaves the routine by an exception.
 */
#include "framework/exchange.h"

#include <charconv>
#include <optional>
#include <string>

#include "base/twips.h"
#include "platform/core/exceptions.h"
#include "platform/core/string_resource.h"
#include "platform/core/ui_services.h"
#include "storage/value/text_utils.h"

namespace {
// "Please enter no more than %1 characters."
constexpr UINT kMsgTooManyCharacters = 61716;
}  // namespace

CString EscapeControlText(const CString& value) {
    CString text = value;
    ReplaceAllSubstrings(text, "\t", "^t");
    ReplaceAllSubstrings(text, "\r", "^p");
    ReplaceAllSubstrings(text, "\n", "^l");
    return text;
}

CString UnescapeControlText(const CString& text) {
    CString value = text;
    ReplaceAllSubstrings(value, "^t", "\t");
    ReplaceAllSubstrings(value, "^l", "\n");
    ReplaceAllSubstrings(value, "^p", "\r");
    return value;
}

void DDX_EscapedText(CDataExchange& dx, int id, CString& value) {
    dx.PrepareCtrl(id);
    if (dx.m_bSaveAndValidate)
        value = UnescapeControlText(dx.m_pControls->GetControlText(id));
    else
        dx.m_pControls->SetControlText(id, EscapeControlText(value));
}

void DDX_LBStringArray(CDataExchange& dx, int id, CStringArray& value) {
    dx.PrepareCtrl(id);
    if (dx.m_bSaveAndValidate)
        value = dx.m_pControls->GetListItems(id);
    else
        dx.m_pControls->SetListItems(id, value);
}

// Saving parses into a separate optional, because Fail throws: the assignment at the end is
// reached only with a readable length, and value keeps its old content otherwise.
void DDX_Twips(CDataExchange& dx, int id, int& value) {
    dx.PrepareCtrl(id);
    if (!dx.m_bSaveAndValidate) {
        dx.m_pControls->SetControlText(id, FormatTwips(value));
        return;
    }
    const std::optional<int> twips = ParseTwips(dx.m_pControls->GetControlText(id));
    if (!twips) {
        AfxMessageBox(kTwipsParseMessage, MB_OK | MB_ICONEXCLAMATION);
        dx.Fail();
    }
    value = *twips;
}

// Both limits are allowed values. They are turned from twips into inches for the message, so 0 and
// 11520 read as 0.000 and 8.000.
void DDV_MinMaxTwips(CDataExchange& dx, int value, int minValue, int maxValue) {
    if (!dx.m_bSaveAndValidate)
        return;
    if (value >= minValue && value <= maxValue)
        return;
    const CString text = "The value should be between " +
                         FormatFixed3(static_cast<double>(minValue) / kTwipsPerInch) + " and " +
                         FormatFixed3(static_cast<double>(maxValue) / kTwipsPerInch) + " in.";
    AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
    dx.Fail();
}

void DDX_Text(CDataExchange& dx, int id, CString& value) {
    dx.PrepareCtrl(id);
    if (dx.m_bSaveAndValidate)
        value = dx.m_pControls->GetControlText(id);
    else
        dx.m_pControls->SetControlText(id, value);
}

void DDX_Text(CDataExchange& dx, int id, std::int32_t& value) {
    dx.PrepareCtrl(id);
    if (!dx.m_bSaveAndValidate) {
        dx.m_pControls->SetControlText(id, std::to_string(value));
        return;
    }
    const CString text = dx.m_pControls->GetControlText(id);
    // std::from_chars accepts neither leading blanks nor a '+', so both are removed first: " +12 "
    // is read as 12.
    std::string_view t(text);
    while (!t.empty() && (t.front() == ' ' || t.front() == '\t')) t.remove_prefix(1);
    while (!t.empty() && (t.back() == ' ' || t.back() == '\t')) t.remove_suffix(1);
    // A leading '+' is taken as the framework's number fields take it.
    if (!t.empty() && t.front() == '+') t.remove_prefix(1);
    std::int32_t parsed = 0;
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), parsed);
    // The whole text must be used up and fit 32 bits: "12x" stops early and 3000000000 is out of
    // range, so both are refused, as is a blank field.
    if (t.empty() || ec != std::errc() || end != t.data() + t.size()) {
        AfxMessageBox(kIntegerParseMessage, MB_OK | MB_ICONEXCLAMATION);
        dx.Fail();
    }
    value = parsed;
}

void DDV_MaxChars(CDataExchange& dx, const CString& value, int maxChars) {
    // A value of exactly maxChars passes.
    if (!dx.m_bSaveAndValidate || static_cast<int>(value.size()) <= maxChars)
        return;
    AfxMessageBox(FormatMessageId(kMsgTooManyCharacters, std::to_string(maxChars)), MB_OK | MB_ICONEXCLAMATION);
    dx.Fail();
}

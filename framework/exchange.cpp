#include "framework/exchange.h"

#include <optional>

#include "base/twips.h"
#include "platform/core/exceptions.h"
#include "platform/core/ui_services.h"
#include "storage/value/text_utils.h"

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

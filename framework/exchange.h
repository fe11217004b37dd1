#pragma once
// Dialog data exchange without windows: the routines that move a value into
// a dialog's control (loading) or read it back and check it (saving), over
// an abstraction of the controls that the Qt dialogs implement.
//
// A dialog's exchange routine calls DDX_/DDV_ routines in order for its
// controls. When saving, a routine that cannot accept the control's text
// shows its message and calls CDataExchange::Fail, which returns the focus
// to that control and abandons the rest of the exchange with CUserException;
// RunDataExchange turns that into false, so the dialog stays open.
//
//     bool ok = RunDataExchange(controls, true, [&](CDataExchange& dx) {
//         DDX_Twips(dx, IDC_FIRST_LINE, m_firstLine);
//         DDV_MinMaxTwips(dx, m_firstLine, 0, 11520);
//     });

#include <cstdint>

#include "platform/core/data_exchange.h"
#include "platform/core/types.h"

// Text in a single-line field: tab, carriage return and line feed are shown
// as "^t", "^p" and "^l"; saving turns "^t", "^l" and "^p" back into tab,
// line feed and carriage return, in that order.
void DDX_EscapedText(CDataExchange& dx, int id, CString& value);
CString EscapeControlText(const CString& value);
CString UnescapeControlText(const CString& text);

// The items of a list box, in order.
void DDX_LBStringArray(CDataExchange& dx, int id, CStringArray& value);

// A length in twips shown in inches ("1.000 in") and read in any of the
// units of base/twips.h. Unreadable text shows kTwipsParseMessage
// and fails the exchange; value is left unchanged.
void DDX_Twips(CDataExchange& dx, int id, int& value);
inline constexpr const char* kTwipsParseMessage =
    "Please enter a length in inches (in), centimetres (cm), points (pt), picas (pi) or lines (li).";

// When saving and value lies outside [minValue, maxValue]: shows "The value
// should be between %.3f and %.3f %s." with the limits in inches and "in"
// (exclamation icon) and fails the exchange.
void DDV_MinMaxTwips(CDataExchange& dx, int value, int minValue, int maxValue);

// Text of a field as it is.
void DDX_Text(CDataExchange& dx, int id, CString& value);

// A signed 32-bit integer as decimal text (spaces around it allowed). Text
// that is no such number shows kIntegerParseMessage and fails the exchange;
// value is left unchanged.
void DDX_Text(CDataExchange& dx, int id, std::int32_t& value);
inline constexpr const char* kIntegerParseMessage = "Please enter an integer.";

// When saving and value holds more than maxChars characters: shows message
// 61716 ("Please enter no more than %1 characters.") and fails the
// exchange. Loading does nothing: the control limits typing itself (a
// window-layer edit gets the same limit when it is made).
void DDV_MaxChars(CDataExchange& dx, const CString& value, int maxChars);

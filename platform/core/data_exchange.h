#pragma once
// The exchange context of dialog data exchange: what moves a value between a
// dialog's control and the program (loading shows the value, saving reads and
// checks it), over an abstraction of the controls that the window layer
// implements. The DDX_/DDV_ routines themselves live with their callers
// (framework/exchange.h); property pages in platform/ui run them through
// this context.
//
// When saving, a routine that cannot accept the control's text shows its
// message and calls CDataExchange::Fail, which returns the focus to that
// control and abandons the rest of the exchange with CUserException;
// RunDataExchange turns that into false, so the dialog stays open.

#include <functional>

#include "platform/core/types.h"

// What the exchange routines need of a dialog's controls, by control id.
// Texts are Windows-1252 (the implementation converts for its toolkit).
class IExchangeControls {
public:
    virtual ~IExchangeControls() = default;
    // The text of an edit field or combo box, and setting it.
    virtual CString GetControlText(int id) = 0;
    virtual void SetControlText(int id, const CString& text) = 0;
    // The items of a list box in order, and replacing them all.
    virtual CStringArray GetListItems(int id) = 0;
    virtual void SetListItems(int id, const CStringArray& items) = 0;
    // Gives a control the keyboard focus (and selects an edit field's text).
    virtual void FocusControl(int id) = 0;
};

class CDataExchange {
public:
    CDataExchange(IExchangeControls& controls, bool bSaveAndValidate)
        : m_bSaveAndValidate(bSaveAndValidate), m_pControls(&controls) {}

    // Remembers the control being exchanged, for Fail.
    void PrepareCtrl(int id) { m_idLastControl = id; }
    // Returns the focus to the last control prepared and abandons the
    // exchange (CUserException: the message has been shown already).
    [[noreturn]] void Fail();

    bool m_bSaveAndValidate;  // true: controls to values (and check them)
    IExchangeControls* m_pControls;
    int m_idLastControl = 0;
    bool m_bFailed = false;  // set by Fail
};

// Runs exchange on a new CDataExchange; false when it failed.
bool RunDataExchange(IExchangeControls& controls, bool bSaveAndValidate,
                     const std::function<void(CDataExchange&)>& exchange);

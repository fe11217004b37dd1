/*
 * Runs one exchange and turns a CUserException leaving it into false; exceptions of other types
 * pass on to the caller.
 */
#include "platform/core/data_exchange.h"

#include "platform/core/exceptions.h"

void CDataExchange::Fail() {
    m_bFailed = true;
    if (m_idLastControl != 0)
        m_pControls->FocusControl(m_idLastControl);
    throw CUserException();
}

bool RunDataExchange(IExchangeControls& controls, bool bSaveAndValidate,
                     const std::function<void(CDataExchange&)>& exchange) {
    CDataExchange dx(controls, bSaveAndValidate);
    try {
        exchange(dx);
    } catch (const CUserException&) {
        return false;
    }
    // Covers an exchange that caught Fail's exception itself.
    return !dx.m_bFailed;
}

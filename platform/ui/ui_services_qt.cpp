/*
 * The constructor swaps the three members in and keeps the returned pointers; the destructor hands
 * these back in reverse order while the members still exist.
 */
#include "platform/ui/ui_services_qt.h"

QtUiServices::QtUiServices()
    : m_previousMessageBox(ui::SetMessageBox(&m_messageBox)),
      m_previousProfile(ui::SetProfile(&m_profile)),
      m_previousClipboard(ui::SetClipboard(&m_clipboard)) {}

QtUiServices::~QtUiServices() {
    ui::SetClipboard(m_previousClipboard);
    ui::SetProfile(m_previousProfile);
    ui::SetMessageBox(m_previousMessageBox);
}

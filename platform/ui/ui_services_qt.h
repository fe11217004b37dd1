#pragma once
// Installs the Qt implementations of the core's user-interface services for
// the lifetime of this object (the application object owns one): message
// boxes, the profile and the clipboard. File prompts and the progress dialog
// keep their silent defaults until their window classes exist. On
// destruction the implementations installed before are put back.

#include "platform/ui/qt_clipboard.h"
#include "platform/ui/qt_message_box.h"
#include "platform/ui/qt_profile_store.h"

class QtUiServices {
public:
    QtUiServices();
    ~QtUiServices();
    QtUiServices(const QtUiServices&) = delete;
    QtUiServices& operator=(const QtUiServices&) = delete;

    QtMessageBox& MessageBox() { return m_messageBox; }
    QtProfileStore& Profile() { return m_profile; }
    QtClipboard& Clipboard() { return m_clipboard; }

private:
    QtMessageBox m_messageBox;
    QtProfileStore m_profile;
    QtClipboard m_clipboard;
    IMessageBox* m_previousMessageBox;
    IProfileStore* m_previousProfile;
    IClipboard* m_previousClipboard;
};

#pragma once
// Message boxes on QMessageBox behind IMessageBox. The style's low four bits
// choose the buttons, the next four the icon, the next four the default
// button, as the framework numbers them; the result is the id of the button
// pressed (IDOK ...). Closing the box without a button (Escape, the window's
// close button) answers the button that abandons least, ui::DefaultAnswer.
// Texts are shown as plain text, never as rich text ("<%1>" in a message is
// the user's text).

#include <QMessageBox>
#include <functional>
#include <vector>

#include "platform/core/ui_services.h"

// The buttons, icon and default of a message-box style.
struct MessageBoxLayout {
    struct Button {
        QMessageBox::StandardButton button;
        int id;  // IDOK, IDCANCEL, ...
    };
    std::vector<Button> buttons;  // in the order shown
    std::size_t defaultIndex = 0; // into buttons
    int escapeId = IDOK;          // the answer when the box is closed
    QMessageBox::Icon icon = QMessageBox::NoIcon;
};

MessageBoxLayout MessageBoxLayoutForStyle(UINT style);

class QtMessageBox : public IMessageBox {
public:
    int Show(const CString& text, UINT style, UINT helpId) override;

    // Builds the box Show would run (text converted to UTF-8, plain text,
    // the application's title, buttons, default, escape button and icon).
    static void Prepare(QMessageBox& box, const CString& text, const MessageBoxLayout& layout);

    // Test hook: runs in place of the modal exec() and returns the button to
    // press (nullptr: the box was closed without one).
    std::function<QAbstractButton*(QMessageBox&)> TEST_exec;
};

/*
 * Turns a numeric message box style into a QMessageBox and the user's answer back into a button
 * id. MessageBoxLayoutForStyle decodes the style without creating a widget, Prepare applies that
 * layout to a box, and Show runs the box and looks the pressed button up in the same layout. An
 * answer that matches no button of the layout ends as its escapeId.
 */
#include "platform/ui/qt_message_box.h"

#include <QApplication>
#include <QPushButton>

#include "platform/core/string_resource.h"
#include "platform/core/utf8.h"
#include "platform/ui/window_title.h"

namespace {

// The framework's string id of the application's title.
constexpr UINT kAppTitleId = 57344;

}  // namespace

MessageBoxLayout MessageBoxLayoutForStyle(UINT style) {
    MessageBoxLayout layout;
    using QB = QMessageBox;
    switch (style & MB_TYPEMASK) {
    case MB_OKCANCEL:
        layout.buttons = {{QB::Ok, IDOK}, {QB::Cancel, IDCANCEL}};
        break;
    case MB_ABORTRETRYIGNORE:
        layout.buttons = {{QB::Abort, IDABORT}, {QB::Retry, IDRETRY}, {QB::Ignore, IDIGNORE}};
        break;
    case MB_YESNOCANCEL:
        layout.buttons = {{QB::Yes, IDYES}, {QB::No, IDNO}, {QB::Cancel, IDCANCEL}};
        break;
    case MB_YESNO:
        layout.buttons = {{QB::Yes, IDYES}, {QB::No, IDNO}};
        break;
    case MB_RETRYCANCEL:
        layout.buttons = {{QB::Retry, IDRETRY}, {QB::Cancel, IDCANCEL}};
        break;
    default:  // MB_OK and types this program does not use
        layout.buttons = {{QB::Ok, IDOK}};
        break;
    }
    layout.escapeId = ui::DefaultAnswer(style);
    // For a type past MB_RETRYCANCEL the box has just an OK button, so the escape answer must be
    // IDOK whatever DefaultAnswer gave.
    if ((style & MB_TYPEMASK) > MB_RETRYCANCEL) layout.escapeId = IDOK;

    // A default past the last button falls back to the first.
    const std::size_t def = (style & MB_DEFMASK) >> 8;
    // With MB_YESNO and a default field of 2 there are two buttons, so 2 < 2 fails and index 0
    // (Yes) is used; a field of 1 gives No.
    layout.defaultIndex = def < layout.buttons.size() ? def : 0;

    switch (style & MB_ICONMASK) {
    case MB_ICONHAND:
        layout.icon = QB::Critical;
        break;
    case MB_ICONQUESTION:
        layout.icon = QB::Question;
        break;
    case MB_ICONEXCLAMATION:
        layout.icon = QB::Warning;
        break;
    case MB_ICONASTERISK:
        layout.icon = QB::Information;
        break;
    default:
        layout.icon = QB::NoIcon;
        break;
    }
    return layout;
}

void QtMessageBox::Prepare(QMessageBox& box, const CString& text, const MessageBoxLayout& layout) {
    CString title = LoadStringResource(kAppTitleId);
    // An empty title resource falls back to the application's display name.
    box.setWindowTitle(ProgramWindowTitle(title.empty() ? QApplication::applicationDisplayName()
                                                        : QString::fromStdString(ToUtf8(title))));
    box.setTextFormat(Qt::PlainText);
    box.setText(QString::fromStdString(ToUtf8(text)));
    box.setIcon(layout.icon);
    for (std::size_t i = 0; i < layout.buttons.size(); ++i) {
        QPushButton* button = box.addButton(layout.buttons[i].button);
        if (i == layout.defaultIndex) box.setDefaultButton(button);
        // Set explicitly because QMessageBox would otherwise pick an escape button by its own
        // rules, or ignore Escape when it finds none.
        if (layout.buttons[i].id == layout.escapeId) box.setEscapeButton(button);
    }
}

int QtMessageBox::Show(const CString& text, UINT style, UINT /*helpId: no help system yet*/) {
    const MessageBoxLayout layout = MessageBoxLayoutForStyle(style);
    QMessageBox box(QApplication::activeWindow());
    Prepare(box, text, layout);

    QAbstractButton* pressed = nullptr;
    if (TEST_exec) {
        pressed = TEST_exec(box);
    } else {
        box.exec();
        pressed = box.clickedButton();
    }
    // pressed is null when the box was closed without a button; that, or a button outside the
    // layout, gives escapeId.
    if (pressed) {
        const QMessageBox::StandardButton which = box.standardButton(pressed);
        for (const MessageBoxLayout::Button& b : layout.buttons)
            if (b.button == which) return b.id;
    }
    return layout.escapeId;
}

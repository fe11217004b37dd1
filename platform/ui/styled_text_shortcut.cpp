/*
 * Every key press of the application reaches the event filter at the bottom, which asks the
 * two-argument ProcessStyledTextShortcut; that one turns the receiver's window into a filter code,
 * and the three-argument one matches the key and acts on the control. The bool result travels back
 * unchanged to Qt, where true ends delivery of the event and false lets it go on to the receiver.
 */
#include "platform/ui/styled_text_shortcut.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QPointer>

#include "platform/ui/styled_text_control.h"

void ToggleStyledTextStyle(CStyledTextControl& control, unsigned bit, unsigned mask) {
    unsigned bits = 0;
    unsigned same = 0;
    control.GetSelStyle(bits, same);
    // Both words must carry the bit: a partly bold selection lacks it in same, so the toggle sets
    // bold everywhere, and only the next press clears it.
    const bool whole = (same & bit) == bit && (bits & bit) == bit;
    // mask can be wider than bit: subscript is written under kEnginePositionBits, which takes
    // superscript away in the same call.
    control.SetSelStyleBits(whole ? 0 : bit, mask, true);
}

bool ProcessStyledTextShortcut(int filterCode, QObject* receiver, QEvent* event) {
    if (filterCode != kDialogBoxFilterCode || event == nullptr || event->type() != QEvent::KeyPress) return false;
    auto* control = qobject_cast<CStyledTextControl*>(receiver);
    if (control == nullptr) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    // Only Ctrl is required and further modifiers are let through, so Ctrl+Shift+A also selects
    // all.
    if (!(key->modifiers() & Qt::ControlModifier)) return false;
    const bool shift = (key->modifiers() & Qt::ShiftModifier) != 0;
    switch (key->key()) {
    case Qt::Key_A:
        control->SelectAll(true);
        return true;
    case Qt::Key_C:
        control->copy();
        return true;
    case Qt::Key_X:
        // A read-only control still answers true, so the key is used up and goes no further.
        if (!control->isReadOnly()) control->cut();
        return true;
    case Qt::Key_V:
        if (!control->isReadOnly()) control->paste();
        return true;
    case Qt::Key_Z:
        if (control->CanUndo()) control->Undo();
        return true;
    default:
        break;
    }
    // Style keys are swallowed without effect here, while other keys are left to Qt.
    if (control->isReadOnly()) {
        switch (key->key()) {
        case Qt::Key_T:
        case Qt::Key_B:
        case Qt::Key_I:
        case Qt::Key_U:
        case Qt::Key_Equal:
        case Qt::Key_Plus:
            return true;
        default:
            return false;
        }
    }
    switch (key->key()) {
    case Qt::Key_T:
        control->SetSelStyleBits(0, kEngineAllBits, true);
        return true;
    case Qt::Key_B:
        ToggleStyledTextStyle(*control, kEngineBold, kEngineBold);
        return true;
    case Qt::Key_I:
        ToggleStyledTextStyle(*control, kEngineItalic, kEngineItalic);
        return true;
    case Qt::Key_U:
        ToggleStyledTextStyle(*control, kEngineUnderline, kEngineUnderline);
        return true;
    case Qt::Key_Equal:
        ToggleStyledTextStyle(*control, shift ? kEngineSuperscript : kEngineSubscript, kEnginePositionBits);
        return true;
    case Qt::Key_Plus:
        ToggleStyledTextStyle(*control, kEngineSuperscript, kEnginePositionBits);
        return true;
    default:
        return false;
    }
}

bool ProcessStyledTextShortcut(QObject* receiver, QEvent* event) {
    auto* widget = qobject_cast<QWidget*>(receiver);
    if (widget == nullptr) return false;
    // -1 differs from kDialogBoxFilterCode, so the other overload refuses controls outside a
    // dialog.
    const int code = qobject_cast<QDialog*>(widget->window()) != nullptr ? kDialogBoxFilterCode : -1;
    return ProcessStyledTextShortcut(code, receiver, event);
}

namespace {

class CStyledTextShortcutFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) return ProcessStyledTextShortcut(watched, event);
        return false;
    }
};

}  // namespace

void InstallStyledTextShortcuts() {
    // qApp owns the filter; the QPointer turns null when it is deleted, so a later application
    // object gets a new one.
    static QPointer<CStyledTextShortcutFilter> filter;
    if (filter != nullptr || qApp == nullptr) return;
    filter = new CStyledTextShortcutFilter(qApp);
    qApp->installEventFilter(filter);
}

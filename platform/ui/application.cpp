/*
 * Passes each event to QApplication inside CallGuarded and answers false when the guarded call
 * fails.
 */
#include "platform/ui/application.h"

#include "platform/core/report.h"

BxApplication::BxApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool BxApplication::notify(QObject* receiver, QEvent* event) {
    bool handled = false;
    if (!CallGuarded([&] { handled = QApplication::notify(receiver, event); })) return false;
    return handled;
}

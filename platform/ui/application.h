#pragma once
// The application object's window half: a QApplication whose event dispatch
// lets no exception through. Whatever escapes an event handler (a slot, an
// event override, a command) is reported with the program's error path
// (silently for CUserException, whose message was shown where the failure was
// found) and the event counts as not handled; the event loop then goes on
// with the next event. Command routing runs each command handler through
// CallGuarded (platform/core/report.h) for the same reason.

#include <QApplication>

class BxApplication : public QApplication {
public:
    BxApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;
};

/*
 * Opens Qt's shared session bus connection on first use and reports its state or error text.
 */
#include "platform/ui/session_bus.h"

#include <QDBusConnection>
#include <QDBusError>

bool ConnectSessionBus() { return QDBusConnection::sessionBus().isConnected(); }

QString SessionBusError() {
    const QDBusConnection bus = QDBusConnection::sessionBus();
    return bus.isConnected() ? QString() : bus.lastError().message();
}

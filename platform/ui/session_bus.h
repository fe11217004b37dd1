#pragma once
// The session bus (D-Bus) connection, where the program's automation
// objects live: connecting to it is the program's automation start-up.

#include <QString>

// Connects this process to the session bus; false when no session bus can
// be reached (DBUS_SESSION_BUS_ADDRESS unset or naming no bus).
bool ConnectSessionBus();
// The last connection error's text ("" when connected).
QString SessionBusError();

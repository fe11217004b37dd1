#include "platform/ui/window_title.h"

#include <QCoreApplication>
#include <QGuiApplication>

QString ProgramWindowTitle(const QString& title) {
    // Without a display name of its own the toolkit shows titles unchanged
    // (and applicationDisplayName() answers the application name).
    const QString name = QGuiApplication::applicationDisplayName();
    if (name.isEmpty() || name == QCoreApplication::applicationName()) return title;
    if (title == name || (!title.isEmpty() && name.startsWith(title + QLatin1Char(' ')))) return QString();
    return title;
}

#include "framework/ui/open_url_qt.h"

#include <QDesktopServices>
#include <QString>
#include <QUrl>

#include "framework/open_url.h"

void InstallQtUrlOpener() {
    SetUrlOpener([](const std::string& url) {
        // The check made the URL absolute; tolerant parsing encodes the
        // spaces and non-ASCII letters a stored address may hold.
        const QUrl qurl(QString::fromUtf8(url.data(), static_cast<qsizetype>(url.size())), QUrl::TolerantMode);
        if (!qurl.isValid() || qurl.isRelative())
            return false;
        return QDesktopServices::openUrl(qurl);
    });
}

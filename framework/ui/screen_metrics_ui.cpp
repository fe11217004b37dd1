/*
 * Collects the resolution, scroll bar size and icon size from Qt and hands them over in one
 * SetScreenMetrics call; without a screen or style the struct's initial values stay.
 */
#include "framework/ui/screen_metrics_ui.h"

#include <QApplication>
#include <QScreen>
#include <QStyle>
#include <cmath>

#include "base/screen_metrics.h"

void InitScreenMetrics() {
    ScreenMetrics m;
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        m.dpiX = static_cast<int>(std::lround(screen->logicalDotsPerInchX()));
        m.dpiY = static_cast<int>(std::lround(screen->logicalDotsPerInchY()));
        // A resolution that rounds to zero or less is replaced by 96 dots per inch.
        if (m.dpiX <= 0)
            m.dpiX = 96;
        if (m.dpiY <= 0)
            m.dpiY = 96;
    }
    if (const QStyle* style = QApplication::style()) {
        m.vScrollBarWidth = m.hScrollBarHeight = style->pixelMetric(QStyle::PM_ScrollBarExtent);
        m.iconWidth = m.iconHeight = style->pixelMetric(QStyle::PM_LargeIconSize);
    }
    SetScreenMetrics(m);
}

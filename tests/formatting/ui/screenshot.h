/*
 * Sizes a widget to its contents, grabs it and writes the image into a screenshots folder beside
 * the test program's own directory.
 */
#pragma once
// Saves what a window shows as <build>/screenshots/name.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QWidget>

namespace fmttest {

inline void SaveScreenshot(QWidget& window, const char* name) {
    window.adjustSize();
    const QString folder = QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/..")).absolutePath() +
                           QStringLiteral("/screenshots");
    // Saving an image does not create missing folders.
    QDir().mkpath(folder);
    EXPECT_TRUE(window.grab().save(folder + QStringLiteral("/") + QString::fromLatin1(name)));
}

}  // namespace fmttest

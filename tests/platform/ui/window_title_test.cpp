// Titles that would only repeat the display name the toolkit appends are
// left empty; the others are kept.

#include "platform/ui/window_title.h"

#include <gtest/gtest.h>

#include <QGuiApplication>

namespace {

TEST(ProgramWindowTitle, ATitleThatOnlyNamesTheProgramIsLeftToTheToolkit) {
    // No display name of the program's own: every title stays.
    EXPECT_EQ(ProgramWindowTitle(QStringLiteral("Bibrex 4")), QStringLiteral("Bibrex 4"));
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Bibrex 4"));
    const struct {
        const char* title;
        const char* kept;
    } cases[] = {
        {"Bibrex 4", ""},        // the main window
        {"Bibrex", ""},          // the program's short name (message boxes)
        {"", ""},
        {"Bibre", "Bibre"},      // not a whole word of the name
        {"Bibrex 4 Help", "Bibrex 4 Help"},
        {"Options", "Options"},
        {"papers", "papers"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ProgramWindowTitle(QString::fromUtf8(c.title)), QString::fromUtf8(c.kept)) << c.title;
    QGuiApplication::setApplicationDisplayName(QString());
}

}  // namespace

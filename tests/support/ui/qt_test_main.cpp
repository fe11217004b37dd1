// The main of every window test program: the program's own application
// class on the offscreen platform, so the real widgets run with no display
// and event dispatch reports exceptions as the program does; then
// GoogleTest. With --bx-child=NAME it runs a registered child main instead
// (child_process.h).
#include <cstdlib>
#include <gtest/gtest.h>

#include "platform/ui/application.h"
#include "tests/support/ui/child_process.h"

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    BxApplication app(argc, argv);
    if (bxtest::ChildMain child = bxtest::FindChildMain(argc, argv))
        return child(QCoreApplication::arguments().mid(2));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

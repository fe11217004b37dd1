#pragma once
// Tests that need a second process (a value written by one process and read
// by another) run a child main of this same test program: register it once
// with BX_CHILD_MAIN, then RunChild starts this program with
// --bx-child=NAME, and the shared test main runs that function instead of
// the tests, after the QApplication is made.

#include <QProcessEnvironment>
#include <QStringList>

namespace bxtest {

using ChildMain = int (*)(const QStringList& args);

// Registers fn under name (call it from a static initializer).
bool RegisterChildMain(const char* name, ChildMain fn);

// The child main for the arguments of this process, or null.
ChildMain FindChildMain(int argc, char** argv);

struct ChildResult {
    int exitCode = -1;     // -1 when it did not start or crashed
    QByteArray output;     // standard output and error, merged
};

// Runs child name with args and env; waits up to timeoutMs.
ChildResult RunChild(const char* name, const QStringList& args, const QProcessEnvironment& env,
                     int timeoutMs = 30000);

}  // namespace bxtest

#define BX_CHILD_MAIN(name, fn) \
    [[maybe_unused]] static const bool bx_child_registered_##fn = ::bxtest::RegisterChildMain(name, fn)

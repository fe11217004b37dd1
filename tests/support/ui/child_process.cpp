/*
 * Runs a named function of this test program in a second process. Static initializers fill the
 * registry in parent and child alike; RunChild starts the same executable with the name in a flag,
 * and the child finds its function by that flag.
 */
#include "tests/support/ui/child_process.h"

#include <QCoreApplication>
#include <QProcess>
#include <cstring>
#include <map>
#include <string>

namespace bxtest {
namespace {

constexpr const char* kFlag = "--bx-child=";

std::map<std::string, ChildMain>& Registry() {
    // Built on first use, so registration works whatever order the translation units are
    // initialized in.
    static std::map<std::string, ChildMain> registry;
    return registry;
}

}  // namespace

bool RegisterChildMain(const char* name, ChildMain fn) {
    Registry()[name] = fn;
    return true;
}

ChildMain FindChildMain(int argc, char** argv) {
    const std::size_t flagLength = std::strlen(kFlag);
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], kFlag, flagLength) == 0) {
            auto it = Registry().find(argv[i] + flagLength);
            // The first flag decides; an unknown name gives null.
            return it == Registry().end() ? nullptr : it->second;
        }
    }
    return nullptr;
}

ChildResult RunChild(const char* name, const QStringList& args, const QProcessEnvironment& env, int timeoutMs) {
    QProcess process;
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::MergedChannels);
    // The flag goes first, ahead of the caller's arguments; the test main skips two entries to
    // reach them.
    QStringList all{QString::fromLatin1(kFlag) + QString::fromLatin1(name)};
    all += args;
    process.start(QCoreApplication::applicationFilePath(), all);
    ChildResult result;
    if (!process.waitForStarted(timeoutMs) || !process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
        result.output = process.readAll();
        return result;
    }
    result.output = process.readAll();
    // A crash leaves exitCode at -1.
    if (process.exitStatus() == QProcess::NormalExit) result.exitCode = process.exitCode();
    return result;
}

}  // namespace bxtest

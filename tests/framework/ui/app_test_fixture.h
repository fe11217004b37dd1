#pragma once
// What the tests of the whole program need: a private D-Bus session bus for
// this test process, a profile and a single-instance socket of their own
// (ctest runs test cases in parallel processes), the program's folder (the
// build's bin folder, where the standard workforms are), and start options
// under which no modal dialog blocks: the first start's Open prompt is
// cancelled and message boxes are recorded and answered with OK.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <functional>
#include <QMessageBox>
#include <QProcess>
#include <QTest>
#include <cstdlib>
#include <memory>

#include "base/option_settings.h"
#include "framework/ui/application_window.h"
#include "framework/ui/main_frame.h"
#include "tests/support/temp_dir.h"

namespace apptest {

// Starts one session bus for this process (kept until the process ends) and
// points DBUS_SESSION_BUS_ADDRESS at it. false when dbus-daemon cannot run.
inline bool EnsurePrivateSessionBus() {
    static int state = 0;  // 0 not tried, 1 running, -1 failed
    if (state != 0) return state > 0;
    state = -1;
    // The daemon stays this process's child and is told to end when this
    // process ends, however it ends (a crashed test leaves no daemon behind).
    static QProcess* daemon = new QProcess;  // lives to the end of the process
    daemon->setChildProcessModifier([]() { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    daemon->start(QStringLiteral("dbus-daemon"),
                  {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1"),
                   QStringLiteral("--nosyslog")});
    if (!daemon->waitForStarted(10000)) return false;
    QByteArray address;
    while (!address.contains('\n') && daemon->waitForReadyRead(10000)) address += daemon->readAllStandardOutput();
    address = address.trimmed();
    if (address.isEmpty()) return false;
    qputenv("DBUS_SESSION_BUS_ADDRESS", address);
    static const qint64 pid = daemon->processId();
    std::atexit([]() {
        if (pid > 0) ::kill(static_cast<pid_t>(pid), SIGTERM);
    });
    state = 1;
    return true;
}

// The build's bin folder (beside the tests folder), with the program's data folders.
inline CString BuildBinFolder() {
    const QByteArray dir = QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/../bin")).absolutePath().toLocal8Bit();
    return CString(dir.constData(), static_cast<std::size_t>(dir.size()));
}

// The build folder itself (screenshots go there).
inline QString BuildFolder() { return QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/..")).absolutePath(); }

// Points XDG_CONFIG_HOME at a folder for the test's life.
class ConfigHome {
public:
    explicit ConfigHome(const std::string& path) : m_old(qgetenv("XDG_CONFIG_HOME")), m_hadOld(qEnvironmentVariableIsSet("XDG_CONFIG_HOME")) {
        qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(path));
    }
    ~ConfigHome() {
        if (m_hadOld)
            qputenv("XDG_CONFIG_HOME", m_old);
        else
            qunsetenv("XDG_CONFIG_HOME");
    }

private:
    QByteArray m_old;
    bool m_hadOld;
};

// Start options for a test; shift says whether Shift is held at start.
inline CAppStartOptions TestOptions(const bxtest::TempDir& dir, const bool* shift = nullptr) {
    CAppStartOptions options;
    options.instanceSocket = QString::fromStdString(dir.File("instance"));
    options.splashMilliseconds = 200;
    options.programFolder = BuildBinFolder();
    options.queryModifiers = [shift]() {
        return shift != nullptr && *shift ? Qt::KeyboardModifiers(Qt::ShiftModifier) : Qt::KeyboardModifiers();
    };
    return options;
}

// Makes the object's dialogs answer without running modally.
inline void Unattended(CBibrexWinApp& app, std::vector<QString>* messages = nullptr, int* prompts = nullptr) {
    app.FilePrompts().TEST_exec = [prompts](QFileDialog&) {
        if (prompts) ++*prompts;
        return int(QDialog::Rejected);
    };
    app.Services().MessageBox().TEST_exec = [messages](QMessageBox& box) -> QAbstractButton* {
        if (messages) messages->push_back(box.text());
        return box.buttons().isEmpty() ? nullptr : box.buttons().front();
    };
}

// Runs the event loop at the outermost level until done() holds or
// timeoutMs passed, waiting for events as the program's loop does (idle
// passes happen only when the loop waits; a quit request posted to the
// application is delivered only outside nested loops); done()'s last answer.
inline bool WaitFor(const std::function<bool()>& done, int timeoutMs = 3000) {
    QElapsedTimer clock;
    clock.start();
    QTimer tick;
    tick.start(5);  // wakes the wait
    while (!done() && clock.elapsed() < timeoutMs) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return done();
}

// One test's program: its own profile, socket and bus.
class AppTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!EnsurePrivateSessionBus()) GTEST_SKIP() << "dbus-daemon cannot start a session bus here";
        ResetOptionSettings();
    }
    void TearDown() override {
        app.reset();
        ResetOptionSettings();
    }

    // Starts the program with args; expects the start to succeed.
    CBibrexWinApp& Start(const QStringList& args = {}) {
        app.reset();
        ResetOptionSettings();
        CAppStartOptions options = TestOptions(dir, &shift);
        options.splashMilliseconds = splashMilliseconds;
        app = std::make_unique<CBibrexWinApp>(options);
        Unattended(*app, &messages, &openPrompts);
        if (beforeStart) beforeStart(*app);
        EXPECT_TRUE(app->InitInstance(args));
        QCoreApplication::processEvents();
        return *app;
    }
    CMainFrame& Frame() { return *app->GetMainFrame(); }
    // Closes the main window as the user does, then ends the object.
    void CloseAndEnd() {
        Frame().close();
        app->ExitInstance();
        app.reset();
    }

    bxtest::TempDir dir;
    ConfigHome config{dir.File("config")};
    bool shift = false;
    int splashMilliseconds = 200;  // short, so starts do not wait for it
    std::vector<QString> messages;
    int openPrompts = 0;
    std::function<void(CBibrexWinApp&)> beforeStart;  // runs before each InitInstance
    std::unique_ptr<CBibrexWinApp> app;
};

}  // namespace apptest

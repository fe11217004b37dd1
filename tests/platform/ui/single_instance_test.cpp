/*
 * Tests that one copy of the program takes a UNIX socket and later copies find it there. The first
 * test needs two live processes, so the test program starts itself again with a --bx-child
 * argument that names LaterCopyMain, and WaitUntil keeps this process's events running so the
 * first copy can answer. The child's exit code brings its Start result back. The other tests cover
 * a stale socket file, an unusable folder and the default path.
 */
#include "platform/ui/single_instance.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>

#include "tests/support/temp_dir.h"
#include "tests/support/ui/child_process.h"

namespace {

QString SocketIn(const bxtest::TempDir& dir) { return QString::fromStdString(dir.File("s")); }

// Runs pending events until done holds or about ms milliseconds pass, then asks once more, so a
// condition met in the last pass still counts.
bool WaitUntil(const std::function<bool()>& done, int ms) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

// A later copy in a process of its own: prints its result.
int LaterCopyMain(const QStringList& args) {
    if (args.isEmpty()) return 2;
    CSingleInstance instance(args[0]);
    return static_cast<int>(instance.Start(3000));
}
BX_CHILD_MAIN("single-instance-later", LaterCopyMain);

TEST(SingleInstance, TheFirstListensAndALaterCopyAsksItToComeForward) {
    bxtest::TempDir dir;
    CSingleInstance first(SocketIn(dir));
    int activations = 0;
    first.SetActivateHandler([&]() { ++activations; });
    ASSERT_EQ(first.Start(), CSingleInstance::Result::Primary);
    EXPECT_TRUE(first.IsPrimary());
    EXPECT_EQ(first.Start(), CSingleInstance::Result::Primary);  // asking again changes nothing

    // The socket is the user's alone.
    struct stat st {};
    ASSERT_EQ(::stat(SocketIn(dir).toLocal8Bit().constData(), &st), 0);
    // 077 picks out the group and other bits: mode 0600 gives 0, while 0644 would give 044.
    EXPECT_EQ(st.st_mode & 077, 0u);

    // The later copy runs in another process, while this one answers.
    QProcess later;
    later.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--bx-child=single-instance-later"), SocketIn(dir)});
    ASSERT_TRUE(later.waitForStarted(10000));
    // QProcess::waitForFinished would block without running the first copy's events, so the wait
    // goes through the event loop.
    ASSERT_TRUE(WaitUntil([&]() { return later.state() == QProcess::NotRunning; }, 15000));
    EXPECT_EQ(later.exitCode(), static_cast<int>(CSingleInstance::Result::AnotherRunning));
    EXPECT_TRUE(WaitUntil([&]() { return activations == 1; }, 2000));
    EXPECT_EQ(activations, 1);
}

TEST(SingleInstance, ASocketLeftByACrashedCopyIsTakenOver) {
    bxtest::TempDir dir;
    // A socket file that nobody listens on any more.
    const QByteArray path = SocketIn(dir).toLocal8Bit();
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, path.constData(), sizeof(addr.sun_path) - 1);
    // bind creates the file and close does not remove it; as listen was never called, a connection
    // to it is refused.
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ::close(fd);
    ASSERT_TRUE(QFileInfo::exists(SocketIn(dir)));

    QElapsedTimer timer;
    timer.start();
    CSingleInstance instance(SocketIn(dir));
    EXPECT_EQ(instance.Start(), CSingleInstance::Result::Primary);
    EXPECT_LT(timer.elapsed(), 1000);  // a refused connection is no wait
}

TEST(SingleInstance, AFolderThatCannotHoldTheSocketIsAFailureNotAHang) {
    CSingleInstance instance(QStringLiteral("/nonexistent-folder-for-bibrex/s"));
    EXPECT_EQ(instance.Start(200), CSingleInstance::Result::Failed);
    EXPECT_FALSE(instance.IsPrimary());
}

TEST(SingleInstance, TheDefaultSocketLiesInThePerUserFolder) {
    const QString path = CSingleInstance::DefaultSocketPath();
    ASSERT_FALSE(path.isEmpty());
    EXPECT_TRUE(path.endsWith(QStringLiteral("/bibrex4.instance")));
    struct stat st {};
    // Checks the folder, not the socket, so no copy has to be running, but the folder must already
    // exist.
    ASSERT_EQ(::stat(QFileInfo(path).absolutePath().toLocal8Bit().constData(), &st), 0);
    EXPECT_EQ(st.st_uid, ::getuid());
    EXPECT_EQ(st.st_mode & 077, 0u);
}

}  // namespace

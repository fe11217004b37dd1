// /TransferTaggedFile in the whole program on the test's private bus, with a
// component that never answers standing in beside the program: a call
// waiting on the component does not hold the bus's queue, a second call on
// the same object is refused while it waits, another client is refused, the
// caller paths are checked before anything is forwarded, and the component
// ends when its client leaves.
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusPendingReply>

#include <algorithm>
#include <filesystem>
#include <memory>

#include "base/path_parts.h"
#include "interchange/ui/automation_bus.h"
#include "tests/framework/ui/app_test_fixture.h"

namespace {

class TransferProxyTest : public apptest::AppTest {
protected:
    void TearDown() override {
        // The clients leave while the program still runs, and it is told so
        // before it ends: its bus objects outlive it within this process.
        QStringList clients;
        for (const char* name : {"first", "second"}) {
            const QDBusConnection client(QString::fromLatin1(name));
            if (client.isConnected()) clients << client.baseService();
            QDBusConnection::disconnectFromBus(QString::fromLatin1(name));
        }
        if (app) {
            apptest::WaitFor([&] {
                for (const QString& c : clients)
                    if (QDBusConnection::sessionBus().interface()->isServiceRegistered(c).value()) return false;
                return true;
            });
            for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
        }
        SetProgramFolder(apptest::BuildBinFolder());
        AppTest::TearDown();
    }
    static QDBusConnection Client(const char* name) {
        return QDBusConnection::connectToBus(QDBusConnection::SessionBus, QString::fromLatin1(name));
    }
    static QDBusPendingCall Send(QDBusConnection& client, const QString& path, const char* member,
                                 const QList<QVariant>& args = {}) {
        const char* interface = path == "/TransferTaggedFile" ? "org.halvern.Bibrex4.TransferTaggedFileFactory"
                                                              : "org.halvern.Bibrex4.TransferTaggedFile";
        QDBusMessage call = QDBusMessage::createMethodCall(QString::fromLatin1(kAutomationService), path,
                                                           QString::fromLatin1(interface), QString::fromLatin1(member));
        call.setArguments(args);
        return client.asyncCall(call, 20000);
    }
    static QString Created(QDBusConnection& client) {
        QDBusPendingCall create = Send(client, "/TransferTaggedFile", "Create");
        EXPECT_TRUE(apptest::WaitFor([&] { return create.isFinished(); }));
        EXPECT_FALSE(create.isError()) << create.error().message().toStdString();
        return QDBusPendingReply<QDBusObjectPath>(create).value().path();
    }
    static bool ComponentOnTheBus() {
        const QStringList names = QDBusConnection::sessionBus().interface()->registeredServiceNames().value();
        return std::any_of(names.begin(), names.end(),
                           [](const QString& n) { return n.startsWith("org.halvern.Bibrex4.TaggedTransfer."); });
    }
    static QString ErrorOf(QDBusPendingCall& call) {
        EXPECT_TRUE(apptest::WaitFor([&] { return call.isFinished(); }));
        return call.isError() ? call.error().name() + ": " + call.error().message() : QStringLiteral("(no error)");
    }
};

TEST_F(TransferProxyTest, ACallWaitingOnTheComponentHoldsNothingElseAndEndsWithItsClient) {
    Start();
    ASSERT_TRUE(InstallAutomation(*app));
    // The component beside the program is one that never answers.
    const std::string folder = dir.File("program");
    std::filesystem::create_directories(folder);
    std::filesystem::create_symlink(BX_SILENT_COMPONENT, folder + "/bibrex-tagged-transfer");
    SetProgramFolder(folder);

    // The first client's connection and calls are held only here, so that
    // dropping them lets the connection close.
    auto first = std::make_unique<QDBusConnection>(Client("first"));
    QDBusConnection second = Client("second");
    ASSERT_TRUE(first->isConnected() && second.isConnected());
    const QString object = Created(*first);
    ASSERT_TRUE(object.startsWith("/TransferTaggedFile/")) << object.toStdString();

    auto initialize = std::make_unique<QDBusPendingCall>(Send(*first, object, "Initialize"));
    ASSERT_TRUE(apptest::WaitFor([] { return ComponentOnTheBus(); }, 5000));
    EXPECT_FALSE(initialize->isFinished());

    // Meanwhile the bus goes on serving: another client's object is made and
    // its paths are checked while Initialize still waits (a proxy that waited
    // inside its handler would answer these only after Initialize).
    const QString other = Created(second);
    ASSERT_TRUE(other.startsWith("/TransferTaggedFile/"));
    for (const auto& [path, method] : {std::pair{QStringLiteral("/TransferTaggedFile"), "Create"},
                                       std::pair{other, "LastError"}}) {
        QDBusPendingCall call = second.asyncCall(QDBusMessage::createMethodCall(
            QString::fromLatin1(kAutomationService), path, "org.freedesktop.DBus.Introspectable", "Introspect"));
        ASSERT_TRUE(apptest::WaitFor([&] { return call.isFinished(); }));
        EXPECT_TRUE(QDBusPendingReply<QString>(call).value().contains(QStringLiteral("<method name=\"%1\"").arg(method)))
            << path.toStdString() << ": " << call.error().message().toStdString();
    }
    const std::pair<const char*, QString> refused[] = {
        {"SetTargetDatabase", QStringLiteral("relative.bdt")},
        {"SetTargetDatabase", QString::fromStdString(dir.File("notes.txt"))},
        {"SetImportFile", QString::fromStdString(dir.File("missing.txt"))},
    };
    for (const auto& [member, path] : refused) {
        QDBusPendingCall call = Send(second, other, member, {path});
        EXPECT_TRUE(ErrorOf(call).startsWith("org.freedesktop.DBus.Error.InvalidArgs"))
            << member << " " << path.toStdString() << ": " << ErrorOf(call).toStdString();
    }
    // A second call on the waiting object, and another client's call on it,
    // are refused.
    {
        QDBusPendingCall again = Send(*first, object, "ProcessFile");
        EXPECT_EQ(ErrorOf(again).toStdString(),
                  "org.halvern.Bibrex4.Error.Automation: The transfer object is still answering an earlier call.");
    }
    QDBusPendingCall foreign = Send(second, object, "ProcessFile");
    EXPECT_TRUE(ErrorOf(foreign).startsWith("org.freedesktop.DBus.Error.AccessDenied")) << ErrorOf(foreign).toStdString();
    EXPECT_FALSE(initialize->isFinished());

    // The client leaves: its object goes and the component with it.
    initialize.reset();
    first.reset();
    QDBusConnection::disconnectFromBus("first");
    EXPECT_TRUE(apptest::WaitFor([] { return !ComponentOnTheBus(); }, 5000)) << "the component outlived its client";
}

}  // namespace

// The automation objects in the whole program on the test's private bus:
// a call that arrives while another call's handler is under a message box
// waits, and is answered once the box has been answered.
#include <QAbstractButton>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusPendingReply>
#include <QMessageBox>

#include <fstream>

#include "interchange/ui/automation_bus.h"
#include "platform/ui/qt_message_box.h"
#include "tests/framework/ui/app_test_fixture.h"

namespace {

class AutomationQueueTest : public apptest::AppTest {
protected:
    // A client of its own: a bus connection with its own unique name.
    static QDBusConnection Client(const char* name) {
        return QDBusConnection::connectToBus(QDBusConnection::SessionBus, QString::fromLatin1(name));
    }
    static QDBusPendingCall Send(QDBusConnection& client, const QString& path, const char* interface,
                                 const char* member, const QList<QVariant>& args = {}) {
        QDBusMessage call = QDBusMessage::createMethodCall(QString::fromLatin1(kAutomationService), path,
                                                           QString::fromLatin1(interface), QString::fromLatin1(member));
        call.setArguments(args);
        return client.asyncCall(call, 20000);
    }
};

TEST_F(AutomationQueueTest, ACallDuringAMessageBoxIsAnsweredAfterTheBox) {
    Start();
    ASSERT_TRUE(InstallAutomation(*app));
    const std::string existing = dir.File("kept.bdt");
    { std::ofstream(existing) << "not replaced"; }

    QDBusConnection first = Client("first");
    QDBusConnection second = Client("second");
    ASSERT_TRUE(first.isConnected() && second.isConnected());

    QDBusPendingCall server = Send(second, "/Application", "org.halvern.Bibrex4.Application", "GetWorkformServer");
    ASSERT_TRUE(apptest::WaitFor([&] { return server.isFinished(); }));
    ASSERT_FALSE(server.isError()) << server.error().message().toStdString();
    const QString serverPath = QDBusPendingReply<QDBusObjectPath>(server).value().path();

    // Under the box (its own event loop, as a modal box runs one) the second
    // client asks for the workform count and waits.
    int boxes = 0;
    bool answeredInsideTheBox = true;
    std::unique_ptr<QDBusPendingCall> count;
    app->Services().MessageBox().TEST_exec = [&](QMessageBox& box) -> QAbstractButton* {
        ++boxes;
        messages.push_back(box.text());
        count = std::make_unique<QDBusPendingCall>(
            Send(second, serverPath, "org.halvern.Bibrex4.WorkformServer", "GetWorkformCount"));
        answeredInsideTheBox = apptest::WaitFor([&] { return count->isFinished(); }, 500);
        return box.button(QMessageBox::No);
    };
    QDBusPendingCall create = Send(first, "/Application", "org.halvern.Bibrex4.Application", "CreateDatabase",
                                   {QString::fromStdString(existing)});
    ASSERT_TRUE(apptest::WaitFor([&] { return create.isFinished(); }, 10000));

    ASSERT_EQ(boxes, 1);
    EXPECT_TRUE(messages.back().contains(QStringLiteral("Do you want to replace it?")));
    EXPECT_FALSE(answeredInsideTheBox) << "the second call ran inside the first one's handler";
    ASSERT_FALSE(create.isError()) << create.error().message().toStdString();
    EXPECT_EQ(QDBusPendingReply<QDBusObjectPath>(create).value().path(), QStringLiteral("/")) << "declined";
    ASSERT_TRUE(count != nullptr);
    ASSERT_TRUE(apptest::WaitFor([&] { return count->isFinished(); }));
    ASSERT_FALSE(count->isError()) << count->error().message().toStdString();
    EXPECT_GT(QDBusPendingReply<short>(*count).value(), 0);
    std::ifstream in(existing);
    std::string kept;
    std::getline(in, kept);
    EXPECT_EQ(kept, "not replaced");
}

}  // namespace

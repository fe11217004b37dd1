// A stand-in for the tagged-file transfer component that takes the bus name
// it is given and serves /TaggedTransfer without ever answering: the
// driver's tests use it for a component that hangs.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>

namespace {

class CSilentObject : public QDBusVirtualObject {
public:
    bool handleMessage(const QDBusMessage&, const QDBusConnection&) override { return true; }
    QString introspect(const QString&) const override { return {}; }
};

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 2) return 2;
    CSilentObject object;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.registerVirtualObject(QStringLiteral("/TaggedTransfer"), &object) ||
        !bus.registerService(QString::fromLocal8Bit(argv[1])))
        return 2;
    return app.exec();
}

// bibrex-tagged-transfer: the tagged-file transfer component. The program
// starts one per transfer, beside itself, with the bus name to take:
//
//   bibrex-tagged-transfer org.halvern.Bibrex4.TaggedTransfer.P<pid>N<n>
//
// It serves /TaggedTransfer (interchange/automation/TaggedTransfer.xml) on
// the session bus: the steps of CTaggedTransfer (interchange/
// tagged_transfer.h), answering only callers of its own user, and adds the
// records to the program through the program's import object. It ends when
// the program that started it ends (the parent-death signal) or when the
// program ends it. Exit 2: the name was not given or could not be taken.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVirtualObject>
#include <QFile>

#include <csignal>
#include <cstdio>

#include <sys/prctl.h>
#include <unistd.h>

#include "interchange/automation_wire.h"
#include "interchange/tagged_transfer.h"
#include "interchange/tagged_transfer_bus.h"
#include "interchange/ui/automation_bus.h"
#include "platform/core/utf8.h"

namespace {

// A call to the program that failed is told as the core's errors are: a
// message that is the whole explanation, which becomes LastError.
using CBusCallError = CTaggedFormatError;

// The program's import object for one database, over the bus.
class CBusImportTarget : public ITaggedImportTarget {
public:
    explicit CBusImportTarget(QDBusConnection bus) : m_bus(std::move(bus)) {}

    bool Open(const CString& databasePath) override {
        const QList<QVariant> out = Call(QString::fromLatin1(kImportApplicationPath),
                                         QString::fromLatin1(kImportApplicationInterface), "GetImportInterface",
                                         {QString::fromStdString(databasePath)});
        m_object = out.value(0).value<QDBusObjectPath>().path();
        if (m_object == "/") m_object.clear();
        return !m_object.isEmpty();
    }
    bool BeginImport(bool discardDuplicates) override {
        return CallImport("BeginImport", {discardDuplicates}).value(0).toBool();
    }
    bool AddRecord(std::span<const BYTE> image, long& recordId) override {
        const QList<QVariant> out = CallImport(
            "AddRecord", {QByteArray(reinterpret_cast<const char*>(image.data()), static_cast<qsizetype>(image.size()))});
        recordId = out.value(1).toInt();
        return out.value(0).toBool();
    }
    void EndImport() override { CallImport("EndImport", {}); }
    void Close() override {
        if (m_object.isEmpty()) return;
        const QString object = m_object;
        m_object.clear();
        Call(object, QString::fromLatin1(kImportInterface), "Release", {});
    }

private:
    QList<QVariant> CallImport(const char* member, const QList<QVariant>& args) {
        return Call(m_object, QString::fromLatin1(kImportInterface), member, args);
    }
    QList<QVariant> Call(const QString& path, const QString& interface, const char* member,
                         const QList<QVariant>& args) {
        QDBusMessage message = QDBusMessage::createMethodCall(QString::fromLatin1(kAutomationService), path,
                                                              interface, QString::fromLatin1(member));
        message.setArguments(args);
        // Below the driver's own 30 s, so that a silent program is reported
        // here rather than the component being given up.
        const QDBusMessage reply = m_bus.call(message, QDBus::Block, 25000);
        if (reply.type() == QDBusMessage::ErrorMessage)
            throw CBusCallError(CString("The program refused ") + member + ": " +
                                TextFromBus(reply.errorMessage().toStdString().substr(0, kMaxTextBytes)));
        if (reply.type() != QDBusMessage::ReplyMessage)
            throw CBusCallError(CString("The program did not answer ") + member + ".");
        return reply.arguments();
    }

    QDBusConnection m_bus;
    QString m_object;
};

class CComponentObject : public QDBusVirtualObject {
public:
    explicit CComponentObject(QDBusConnection bus) : m_target(bus), m_transfer(m_target) {}

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        if (message.path() != QString::fromLatin1(kTaggedTransferPath)) return false;
        const auto uid = connection.interface()->serviceUid(message.service());
        QDBusMessage reply;
        if (!uid.isValid() || uid.value() != static_cast<uint>(::getuid()))
            reply = message.createErrorReply("org.freedesktop.DBus.Error.AccessDenied", "The caller is another user.");
        else
            reply = Serve(message);
        if (message.isReplyRequired()) connection.send(reply);
        return true;
    }

    // The object's own part of its description: the interface element.
    QString introspect(const QString& path) const override {
        if (path != QString::fromLatin1(kTaggedTransferPath)) return {};
        const QString xml = Description();
        const qsizetype from = xml.indexOf("<interface");
        const qsizetype to = xml.lastIndexOf("</interface>");
        return from < 0 || to < 0 ? QString() : xml.mid(from, to - from + 12);
    }

private:
    // interchange/automation/TaggedTransfer.xml, whole.
    static QString Description() {
        QFile file(QStringLiteral(":/automation/TaggedTransfer.xml"));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    QDBusMessage Serve(const QDBusMessage& message) {
        const QString member = message.member();
        const QList<QVariant> args = message.arguments();
        auto path = [&](bool& ok) {
            ok = args.size() == 1 && args[0].metaType().id() == QMetaType::QString &&
                 args[0].toString().toUtf8().size() <= static_cast<qsizetype>(kMaxPathBytes);
            return ok ? args[0].toString().toStdString() : std::string();
        };
        const auto invalid = [&] {
            return message.createErrorReply("org.freedesktop.DBus.Error.InvalidArgs",
                                            "The arguments do not match the method.");
        };
        auto yes = [&](BOOL b) { return message.createReply(QVariant(b != FALSE)); };
        auto number = [&](long n) { return message.createReply(QVariant::fromValue(static_cast<int>(n))); };
        const bool none = args.isEmpty();
        bool ok = true;
        // Every call on the object reaches here, introspection too.
        if (member == "Introspect" && message.interface() == "org.freedesktop.DBus.Introspectable" && none)
            return message.createReply(Description());
        if (member == "Initialize" && none) return yes(m_transfer.Initialize());
        if (member == "SetTargetDatabase") {
            const std::string p = path(ok);
            return ok ? yes(m_transfer.SetTargetDatabase(p)) : invalid();
        }
        if (member == "SetImportFormat") {
            const std::string p = path(ok);
            return ok ? yes(m_transfer.SetImportFormat(p)) : invalid();
        }
        if (member == "SetImportFile") {
            const std::string p = path(ok);
            return ok ? yes(m_transfer.SetImportFile(p)) : invalid();
        }
        if (member == "BeginImport" && none) return yes(m_transfer.BeginImport());
        if (member == "ProcessFile" && none) return yes(m_transfer.ProcessFile());
        if (member == "EndImport" && none) {
            m_transfer.EndImport();
            return message.createReply();
        }
        if (member == "GetProgressMax" && none) return number(m_transfer.GetProgressMax());
        if (member == "GetProgressValue" && none) return number(m_transfer.GetProgressValue());
        if (member == "GetImportedCount" && none) return number(m_transfer.GetImportedCount());
        if (member == "GetDiscardedCount" && none) return number(m_transfer.GetDiscardedCount());
        if (member == "LastError" && none)
            return message.createReply(QString::fromStdString(TextToBus(m_transfer.LastError())));
        return message.createErrorReply("org.freedesktop.DBus.Error.UnknownMethod", "No such method.");
    }

    CBusImportTarget m_target;
    CTaggedTransfer m_transfer;
};

}  // namespace

int main(int argc, char** argv) {
    // End with the program that started us, even when it could not end us.
    const pid_t parent = ::getppid();
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (::getppid() != parent) return 0;

    QCoreApplication app(argc, argv);
    const QString name = argc == 2 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (!name.startsWith(QString::fromLatin1(kTaggedTransferNamePrefix))) {
        std::fprintf(stderr, "usage: %s %sP<pid>N<n>\n", kTaggedTransferProgram, kTaggedTransferNamePrefix);
        return 2;
    }
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        std::fprintf(stderr, "%s: no session bus\n", kTaggedTransferProgram);
        return 2;
    }
    CComponentObject object(bus);
    if (!bus.registerVirtualObject(QString::fromLatin1(kTaggedTransferPath), &object) ||
        !bus.registerService(name)) {
        std::fprintf(stderr, "%s: the name %s could not be taken\n", kTaggedTransferProgram, argv[1]);
        return 2;
    }
    return app.exec();
}

#include "platform/ui/single_instance.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "platform/core/exceptions.h"
#include "platform/core/temp_file.h"

namespace {

constexpr const char* kActivate = "activate\n";
constexpr const char* kAnswer = "ok\n";

// An exclusive flock on a file beside the socket, for the length of Start.
class LockFile {
public:
    explicit LockFile(const QString& path) {
        const QByteArray name = path.toLocal8Bit();
        m_fd = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (m_fd >= 0 && ::flock(m_fd, LOCK_EX) != 0) {
            ::close(m_fd);
            m_fd = -1;
        }
    }
    ~LockFile() {
        if (m_fd >= 0) ::close(m_fd);  // closing releases the lock
    }
    LockFile(const LockFile&) = delete;
    LockFile& operator=(const LockFile&) = delete;
    bool Held() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

}  // namespace

CSingleInstance::CSingleInstance(QString socketPath, QObject* parent)
    : QObject(parent), m_path(socketPath.isEmpty() ? DefaultSocketPath() : std::move(socketPath)) {}

CSingleInstance::~CSingleInstance() {
    if (m_server != nullptr) m_server->close();  // removes the socket file
}

QString CSingleInstance::DefaultSocketPath() {
    try {
        const CString folder = GetTempFolder();
        return QString::fromLocal8Bit(folder.data(), static_cast<qsizetype>(folder.size())) +
               QStringLiteral("/bibrex4.instance");
    } catch (const CException&) {
        return {};
    }
}

CSingleInstance::Result CSingleInstance::Start(int timeoutMs) {
    if (m_server != nullptr) return Result::Primary;
    if (m_path.isEmpty()) return Result::Failed;
    LockFile lock(m_path + QStringLiteral(".lock"));
    if (!lock.Held()) return Result::Failed;

    QLocalSocket probe;
    probe.connectToServer(m_path);
    if (probe.waitForConnected(timeoutMs)) {
        probe.write(kActivate);
        probe.flush();
        probe.waitForBytesWritten(timeoutMs);
        // The answer says the first copy took the request; a first copy too
        // busy to answer in time still gets it, so this copy ends either way.
        probe.waitForReadyRead(timeoutMs);
        probe.disconnectFromServer();
        return Result::AnotherRunning;
    }

    // Nobody answers: a socket file left by a copy that ended without
    // removing it is taken over (the lock keeps a starting copy out).
    QLocalServer::removeServer(m_path);
    auto* server = new QLocalServer(this);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(m_path)) {
        delete server;
        return Result::Failed;
    }
    m_server = server;
    connect(m_server, &QLocalServer::newConnection, this, [this]() { OnNewConnection(); });
    return Result::Primary;
}

void CSingleInstance::OnNewConnection() {
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket]() { OnReadyRead(socket); });
        if (socket->bytesAvailable() > 0) OnReadyRead(socket);
    }
}

void CSingleInstance::OnReadyRead(QLocalSocket* socket) {
    // Only the one known line is read; anything longer or else is dropped.
    if (!socket->canReadLine()) {
        if (socket->bytesAvailable() > 64) socket->abort();
        return;
    }
    const QByteArray line = socket->readLine(64);
    if (line == kActivate) {
        socket->write(kAnswer);
        socket->flush();
        if (m_onActivate) m_onActivate();
    }
    socket->disconnectFromServer();
}

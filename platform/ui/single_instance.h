#pragma once
// One copy of the program per user: the first copy listens on a local
// socket in the user's own runtime folder ($XDG_RUNTIME_DIR/bibrex, else
// $TMPDIR/bibrex-UID: made 0700 and checked to be ours, platform/core/
// temp_file.h), so no other user can take the name or talk to it. A later
// copy connects, asks the first to come forward, waits for its answer and
// then ends.
//
// The decision is made under an exclusive lock on "<socket>.lock", so two
// copies started together never both become the first; a socket left behind
// by a copy that crashed answers nobody and is replaced.
//
// Protocol (one line each way, ASCII): the later copy sends "activate\n";
// the first runs its activate handler and answers "ok\n".

#include <QObject>
#include <QString>
#include <functional>

class QLocalServer;
class QLocalSocket;

class CSingleInstance : public QObject {
public:
    enum class Result {
        Primary,         // this is the first copy; it now listens
        AnotherRunning,  // another copy runs and was asked to come forward
        Failed,          // neither (the folder or the socket could not be made)
    };

    // socketPath "" is DefaultSocketPath().
    explicit CSingleInstance(QString socketPath = {}, QObject* parent = nullptr);
    ~CSingleInstance() override;

    // "<per-user runtime folder>/bibrex4.instance"; "" when the folder
    // cannot be made.
    static QString DefaultSocketPath();
    QString SocketPath() const { return m_path; }

    // Decides which copy this is; timeoutMs bounds the wait for the first
    // copy's answer.
    Result Start(int timeoutMs = 1500);
    bool IsPrimary() const { return m_server != nullptr; }

    // Runs (on the event loop) when a later copy asks this one to come forward.
    void SetActivateHandler(std::function<void()> handler) { m_onActivate = std::move(handler); }

private:
    void OnNewConnection();
    void OnReadyRead(QLocalSocket* socket);

    QString m_path;
    QLocalServer* m_server = nullptr;
    std::function<void()> m_onActivate;
};

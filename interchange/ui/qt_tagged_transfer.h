#pragma once
// CQtTaggedTransfer: the tagged-file transfer component as a child process
// on the session bus, the program's CTaggedTransferComponent.
//
// Start (Initialize, or StartAsync): the component's executable, by its
// absolute path beside the program (no shell), with the bus name
// org.halvern.Bibrex4.TaggedTransfer.P<our pid>N<counter>. The component is
// accepted only when that name appears on the bus within the start limit
// (5 s) owned by the child's own pid (the bus daemon's
// GetConnectionUnixProcessID); a name owned by anyone else is refused at
// once and the child ended.
//
// Calls: each is asynchronous on the bus with its own limit (30 s unless
// set). The synchronous steps wait for the reply in a nested event loop, so
// the program's own bus objects go on serving meanwhile (the component's
// AddRecord calls come in then). The asynchronous forms (for the bus proxy,
// whose handler must return at once) call back when the reply is there.
//
// Ending: a call that fails (no answer within its limit, an error reply, an
// answer of the wrong type), the child exiting, Cancel and destruction all
// end the child by its pid (SIGKILL) and fail every call still waiting with
// the reason. After that every step throws CTaggedTransferError until
// Initialize starts a new child.

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QString>

#include <functional>
#include <map>

#include "interchange/ui/tagged_transfer_component.h"

class QDBusPendingCallWatcher;
class QProcess;
class QTimer;

class CQtTaggedTransfer : public QObject, public CTaggedTransferComponent {
public:
    // A failure's text; empty on success.
    using StartDone = std::function<void(const CString& failure)>;
    // The reply (its arguments), or the failure's text.
    using CallDone = std::function<void(const QList<QVariant>& reply, const CString& failure)>;

    // componentPath: absolute; empty takes bibrex-tagged-transfer in the
    // program's folder. bus: where the program and the component meet (the
    // child is started with the program's environment, so its session bus).
    explicit CQtTaggedTransfer(QString componentPath = {}, QDBusConnection bus = QDBusConnection::sessionBus());
    ~CQtTaggedTransfer() override;

    void SetCallTimeout(int milliseconds) { m_callTimeout = milliseconds; }
    void SetStartTimeout(int milliseconds) { m_startTimeout = milliseconds; }
    bool IsRunning() const;
    qint64 ProcessId() const;
    const QString& BusName() const { return m_name; }

    // ---- asynchronous forms ------------------------------------------------------
    // Starts a new child (ending one that runs) and calls done once it is
    // accepted or refused.
    void StartAsync(StartDone done);
    // The component's method member with args; done is called exactly once,
    // possibly before CallAsync returns (nothing running).
    void CallAsync(const QString& member, const QList<QVariant>& args, CallDone done);
    // Ends the child; calls waiting fail with "cancelled".
    void Cancel();

    // ---- CTaggedTransferComponent ------------------------------------------------
    BOOL Initialize() override;
    BOOL SetTargetDatabase(const CString& path) override;
    BOOL SetImportFormat(const CString& path) override;
    BOOL SetImportFile(const CString& path) override;
    BOOL BeginImport() override;
    BOOL ProcessFile() override;
    void EndImport() override;
    long GetProgressMax() override;
    long GetProgressValue() override;
    long GetImportedCount() override;
    long GetDiscardedCount() override;
    CString LastError() override;

    // The component's path beside the program.
    static QString DefaultComponentPath();
    // The bus name the next start of any transfer takes.
    static QString TEST_NextBusName();

private:
    QList<QVariant> Wait(const QString& member, const QList<QVariant>& args);
    BOOL Flag(const QString& member, const QList<QVariant>& args = {});
    long Number(const QString& member);
    void PollName();
    void FinishStart(const CString& failure);
    // Ends the child and fails every waiting call and start with why.
    void End(const CString& why);

    QString m_path;
    QString m_name;
    QDBusConnection m_bus;
    QProcess* m_process = nullptr;
    QTimer* m_poll = nullptr;
    qint64 m_startedAt = 0;
    StartDone m_startDone;
    std::map<QDBusPendingCallWatcher*, std::pair<QString, CallDone>> m_pending;
    int m_callTimeout = 30000;
    int m_startTimeout = 5000;
};

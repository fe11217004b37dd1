/*
 * Runs the helper program as a child process and turns each transfer step into a D-Bus call to it.
 * StartAsync launches the child, and a timer then polls the bus until the expected name belongs to
 * that child's pid; until then CallAsync refuses to send. The synchronous steps go through Wait,
 * which runs a nested event loop until the callback has the reply, and Flag and Number check the
 * reply's type. Failures after launch meet in End, which kills the child and gives the reason to
 * whatever still waits. A filled m_startDone doubles as the "still starting" state.
 */
#include "interchange/ui/qt_tagged_transfer.h"

#include <QDBusConnectionInterface>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusReply>
#include <QDateTime>
#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QTimer>

#include <unistd.h>

#include "base/path_parts.h"
#include "interchange/automation_wire.h"
#include "interchange/tagged_transfer_bus.h"
#include "platform/core/utf8.h"

namespace {

CString Text(const QString& s) { return FromUtf8(s.toStdString()); }

// A time limit as a message gives it.
std::string Limit(int milliseconds) {
    // Whole seconds are given in seconds: 5000 gives "5 s", but 1500 gives "1500 ms".
    return milliseconds % 1000 == 0 ? std::to_string(milliseconds / 1000) + " s" : std::to_string(milliseconds) + " ms";
}

// One counter for the whole process, so two transfers living side by side get different bus names.
unsigned& NameCounter() {
    static unsigned counter = 0;
    return counter;
}

}  // namespace

QString CQtTaggedTransfer::DefaultComponentPath() {
    return QFileInfo(QString::fromStdString(GetProgramFolder() + kTaggedTransferProgram)).absoluteFilePath();
}

CQtTaggedTransfer::CQtTaggedTransfer(QString componentPath, QDBusConnection bus)
    : m_path(componentPath.isEmpty() ? DefaultComponentPath() : std::move(componentPath)), m_bus(std::move(bus)) {}

CQtTaggedTransfer::~CQtTaggedTransfer() { End("The transfer was closed."); }

bool CQtTaggedTransfer::IsRunning() const { return m_process != nullptr && m_process->state() != QProcess::NotRunning; }

qint64 CQtTaggedTransfer::ProcessId() const { return m_process != nullptr ? m_process->processId() : 0; }

void CQtTaggedTransfer::StartAsync(StartDone done) {
    // Must come first: it fails the old start and calls with this reason before their members are
    // reused below.
    End("A new transfer was started.");
    if (!QFileInfo(m_path).isAbsolute() || !QFileInfo(m_path).isExecutable()) {
        done("The tagged-file transfer component " + Text(m_path) + " is missing or cannot be run.");
        return;
    }
    if (!m_bus.isConnected()) {
        done("The tagged-file transfer component cannot be started: the session bus is not connected.");
        return;
    }
    // The name uses the counter plus one, so the counter may move only afterwards: at 0 the name
    // ends in N1, and the next start gets N2.
    m_name = TEST_NextBusName();
    ++NameCounter();
    // Stored before the process starts, because a failed start can be reported from inside start()
    // and End needs the callback to pass the reason on.
    m_startDone = std::move(done);
    m_process = new QProcess(this);
    m_process->setProgram(m_path);
    m_process->setArguments({m_name});
    m_process->setStandardOutputFile(QProcess::nullDevice());
    m_process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Only a failed start is handled here, since it brings no finished signal; a child that
    // crashes later reports through finished.
    QObject::connect(m_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            End("The tagged-file transfer component " + Text(m_path) + " could not be started: " +
                Text(m_process->errorString()));
    });
    QObject::connect(m_process, &QProcess::finished, this,
                     [this] { End("The tagged-file transfer component ended unexpectedly."); });
    m_poll = new QTimer(this);
    m_poll->setInterval(20);
    QObject::connect(m_poll, &QTimer::timeout, this, [this] { PollName(); });
    m_startedAt = QDateTime::currentMSecsSinceEpoch();
    m_process->start();
    // End has then also deleted the timer and cleared m_poll, so the lines below would use a null
    // pointer.
    if (m_process == nullptr) return;  // it could not be started
    m_poll->start();
    PollName();  // a name someone else already holds is refused at once
}

QString CQtTaggedTransfer::TEST_NextBusName() {
    return QString::fromLatin1(kTaggedTransferNamePrefix) + QStringLiteral("P%1N%2").arg(::getpid()).arg(NameCounter() + 1);
}

void CQtTaggedTransfer::PollName() {
    // The start is already settled, so a late poll must not report it twice.
    if (!m_startDone) return;
    // The pid is 0 until the child runs, and 0 must not be compared with the owner's pid.
    if (m_process != nullptr && m_process->processId() > 0) {
        // An invalid reply counts as "nobody owns the name yet", and polling goes on until the
        // limit.
        const QDBusReply<uint> owner = m_bus.interface()->servicePid(m_name);
        if (owner.isValid()) {
            if (static_cast<qint64>(owner.value()) == m_process->processId()) {
                FinishStart({});
            } else {
                End("The bus name " + Text(m_name) + " is owned by another process (" +
                    std::to_string(owner.value()) + "), not the transfer component; it was not used.");
            }
            return;
        }
    }
    // Checked after the owner, so a name that appears on the last poll is still accepted. With
    // 5000 ms and a 20 ms timer that is at most about 250 polls.
    if (QDateTime::currentMSecsSinceEpoch() - m_startedAt >= m_startTimeout)
        End("The tagged-file transfer component did not appear on the bus within " + Limit(m_startTimeout) + ".");
}

void CQtTaggedTransfer::FinishStart(const CString& failure) {
    if (m_poll != nullptr) m_poll->stop();
    // The callback is taken out and the member emptied before it runs, because CallAsync refuses
    // calls while m_startDone is set and the callback may want to make one.
    StartDone done = std::move(m_startDone);
    m_startDone = nullptr;
    if (done) done(failure);
}

void CQtTaggedTransfer::CallAsync(const QString& member, const QList<QVariant>& args, CallDone done) {
    if (!IsRunning() || m_startDone) {
        done({}, "The tagged-file transfer component is not running.");
        return;
    }
    QDBusMessage message = QDBusMessage::createMethodCall(m_name, QString::fromLatin1(kTaggedTransferPath),
                                                          QString::fromLatin1(kTaggedTransferInterface), member);
    message.setArguments(args);
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(message, m_callTimeout), this);
    // The map entry stands for the open call. Whoever takes it out, the reply below or End, also
    // calls the callback, which keeps that to exactly once.
    m_pending.emplace(watcher, std::make_pair(member, std::move(done)));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher] {
        const auto it = m_pending.find(watcher);
        if (it == m_pending.end()) return;
        auto [name, callback] = std::move(it->second);
        // Erased before the callback runs, so that End, if reached from here, does not answer this
        // call a second time.
        m_pending.erase(it);
        // Deletion waits for the event loop, so the watcher can still be read on the next line.
        watcher->deleteLater();
        const QDBusMessage reply = watcher->reply();
        if (reply.type() == QDBusMessage::ReplyMessage) {
            callback(reply.arguments(), {});
            return;
        }
        const QString error = reply.errorName();
        const CString why =
            error == QStringLiteral("org.freedesktop.DBus.Error.NoReply") ||
                    error == QStringLiteral("org.freedesktop.DBus.Error.Timeout")
                ? "The tagged-file transfer component did not answer " + Text(name) + " within " +
                      Limit(m_callTimeout) + "; it was ended."
                : "The tagged-file transfer component failed in " + Text(name) + ": " + Text(reply.errorMessage());
        // End fails the other waiting calls with the same reason; this one is no longer in the map
        // and gets its answer afterwards.
        End(why);
        callback({}, why);
    });
}

void CQtTaggedTransfer::Cancel() { End("The transfer was cancelled."); }

void CQtTaggedTransfer::End(const CString& why) {
    if (m_poll != nullptr) {
        m_poll->stop();
        m_poll->deleteLater();
        m_poll = nullptr;
    }
    if (m_process != nullptr) {
        QProcess* process = m_process;
        m_process = nullptr;
        // Without this, the kill below would emit finished and enter End again with "ended
        // unexpectedly".
        QObject::disconnect(process, nullptr, this, nullptr);
        if (process->state() != QProcess::NotRunning) {
            process->kill();  // SIGKILL to the child's pid
            // Waits up to two seconds for the killed child to be gone before the process object is
            // given up.
            process->waitForFinished(2000);
        }
        // Not deleted directly, since End may be running inside one of this object's own signals.
        process->deleteLater();
    }
    // Moved to a local map so that a callback which makes another call cannot change the map this
    // loop walks.
    auto pending = std::move(m_pending);
    m_pending.clear();
    for (auto& [watcher, call] : pending) {
        watcher->deleteLater();
        call.second({}, why);
    }
    FinishStart(m_startDone ? why : CString());
}

// ---- the synchronous steps ---------------------------------------------------------

QList<QVariant> CQtTaggedTransfer::Wait(const QString& member, const QList<QVariant>& args) {
    QEventLoop loop;
    bool finished = false;
    QList<QVariant> result;
    CString failure;
    CallAsync(member, args, [&](const QList<QVariant>& reply, const CString& why) {
        result = reply;
        failure = why;
        finished = true;
        loop.quit();
    });
    // The callback may already have run inside CallAsync. Its quit() would then have come before
    // exec() and been lost, and the loop would wait on with nothing left to wake it.
    if (!finished) loop.exec();
    if (!failure.empty()) throw CTaggedTransferError(failure);
    return result;
}

// A FALSE from the component is a normal answer and is returned. Anything but exactly one boolean
// ends the child before throwing, so later steps fail too instead of talking to a peer that
// answers wrongly.
BOOL CQtTaggedTransfer::Flag(const QString& member, const QList<QVariant>& args) {
    const QList<QVariant> reply = Wait(member, args);
    if (reply.size() != 1 || reply[0].metaType().id() != QMetaType::Bool) {
        End("The tagged-file transfer component answered " + Text(member) + " wrongly.");
        throw CTaggedTransferError("The tagged-file transfer component answered " + Text(member) + " wrongly.");
    }
    return reply[0].toBool() ? TRUE : FALSE;
}

long CQtTaggedTransfer::Number(const QString& member) {
    const QList<QVariant> reply = Wait(member, {});
    if (reply.size() != 1 || reply[0].metaType().id() != QMetaType::Int) {
        End("The tagged-file transfer component answered " + Text(member) + " wrongly.");
        throw CTaggedTransferError("The tagged-file transfer component answered " + Text(member) + " wrongly.");
    }
    return reply[0].toInt();
}

// Works in two stages: wait until the child is accepted on the bus, then call its own Initialize.
// A failed start throws, while a refusal by the component comes back as FALSE.
BOOL CQtTaggedTransfer::Initialize() {
    QEventLoop loop;
    bool finished = false;
    CString failure;
    StartAsync([&](const CString& why) {
        failure = why;
        finished = true;
        loop.quit();
    });
    if (!finished) loop.exec();
    if (!failure.empty()) throw CTaggedTransferError(failure);
    return Flag(QStringLiteral("Initialize"));
}

BOOL CQtTaggedTransfer::SetTargetDatabase(const CString& path) {
    return Flag(QStringLiteral("SetTargetDatabase"), {QString::fromStdString(path)});
}

BOOL CQtTaggedTransfer::SetImportFormat(const CString& path) {
    return Flag(QStringLiteral("SetImportFormat"), {QString::fromStdString(path)});
}

BOOL CQtTaggedTransfer::SetImportFile(const CString& path) {
    return Flag(QStringLiteral("SetImportFile"), {QString::fromStdString(path)});
}

BOOL CQtTaggedTransfer::BeginImport() { return Flag(QStringLiteral("BeginImport")); }
BOOL CQtTaggedTransfer::ProcessFile() { return Flag(QStringLiteral("ProcessFile")); }

// The reply's content is ignored; only a failed call matters, and that throws.
void CQtTaggedTransfer::EndImport() { Wait(QStringLiteral("EndImport"), {}); }

long CQtTaggedTransfer::GetProgressMax() { return Number(QStringLiteral("GetProgressMax")); }
long CQtTaggedTransfer::GetProgressValue() { return Number(QStringLiteral("GetProgressValue")); }
long CQtTaggedTransfer::GetImportedCount() { return Number(QStringLiteral("GetImportedCount")); }
long CQtTaggedTransfer::GetDiscardedCount() { return Number(QStringLiteral("GetDiscardedCount")); }

CString CQtTaggedTransfer::LastError() {
    // With no child there is nobody to ask, so the result is empty where the other steps would
    // throw.
    if (!IsRunning()) return {};
    const QList<QVariant> reply = Wait(QStringLiteral("LastError"), {});
    // Unlike in Flag, a reply of the wrong type only gives an empty text and leaves the child
    // running.
    if (reply.size() != 1 || reply[0].metaType().id() != QMetaType::QString) return {};
    return TextFromBus(reply[0].toString().toStdString().substr(0, kMaxTextBytes));
}

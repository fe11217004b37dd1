/*
 * Turns D-Bus calls into calls on the program's automation objects and sends the results or errors
 * back. A message enters at handleMessage, is queued, and passes through Serve, which checks the
 * sender and maps exceptions to error replies, to Dispatch, which picks a handler by object path
 * and member name. Factory calls store an entry in m_handed under a numbered path, and later calls
 * on that path find it again and must come from its owner. Release, or the client's leaving the
 * bus, removes entries, which may in turn close an automated program. Transfer calls are the
 * exception to the direct reply: their answer is sent later from a callback.
 */
#include "interchange/ui/automation_bus.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusServiceWatcher>
#include <QDBusVirtualObject>
#include <QFile>
#include <QMdiArea>
#include <QObject>
#include <QTimer>

#include <deque>
#include <map>
#include <memory>

#include <unistd.h>

#include "framework/document_ptr.h"
#include "framework/file_document.h"
#include "framework/ui/application_window.h"
#include "framework/ui/main_frame.h"
#include "framework/ui/mdi_child_frame.h"
#include "interchange/automation_objects.h"
#include "interchange/automation_wire.h"
#include "interchange/ui/qt_tagged_transfer.h"
#include "platform/core/file_system.h"
#include "platform/core/ui_services.h"
#include "platform/core/utf8.h"
#include "records/db_document.h"
#include "records/ui/record_list_frame.h"

namespace {


// Copies the bytes, so the vector may be a temporary that dies before the reply is sent.
QByteArray ToBus(const std::vector<BYTE>& image) {
    return QByteArray(reinterpret_cast<const char*>(image.data()), static_cast<qsizetype>(image.size()));
}

// The span borrows the array's bytes, so the QByteArray must outlive it. A temporary passed within
// one call expression is enough, because it lives to the end of that expression.
std::span<const BYTE> FromBus(const QByteArray& bytes) {
    return {reinterpret_cast<const BYTE*>(bytes.constData()), static_cast<std::size_t>(bytes.size())};
}

QString BusText(const CString& text) {
    return QString::fromStdString(TextToBus(text));
}

CString ProgramText(const QVariant& value) {
    return TextFromBus(value.toString().toStdString());
}

// A refusal to send as an error reply.
struct BusError {
    QString name;
    QString message;
};

// Leaves the handler by throwing; Serve catches the BusError and sends it. Being noreturn, it can
// end a handler that returns a value and can guard a lookup without an else.
[[noreturn]] void Refuse(const char* name, const char* message) {
    throw BusError{QString::fromLatin1(name), QString::fromLatin1(message)};
}

// Typed access to a message's arguments. A wrong type is refused rather than converted, so
// handlers can use the values without further type checks.
class CArguments {
public:
    explicit CArguments(const QDBusMessage& message) : m_args(message.arguments()) {}
    // The type must match exactly: a D-Bus INT32 arrives as an int and is refused where a Short is
    // asked for, even if its value would fit. The index is only checked against the upper end, so
    // callers pass constants from 0 up.
    QVariant At(int i, QMetaType::Type type) const {
        if (i >= m_args.size() || m_args.at(i).metaType().id() != type)
            Refuse("org.freedesktop.DBus.Error.InvalidArgs", "The arguments do not match the method.");
        return m_args.at(i);
    }
    CString Text(int i) const { return ProgramText(At(i, QMetaType::QString)); }
    std::string Path(int i) const { return At(i, QMetaType::QString).toString().toStdString(); }
    QByteArray Image(int i) const { return At(i, QMetaType::QByteArray).toByteArray(); }
    std::int16_t Short(int i) const { return static_cast<std::int16_t>(At(i, QMetaType::Short).toInt()); }
    bool Bool(int i) const { return At(i, QMetaType::Bool).toBool(); }
    // At notices only missing or mistyped arguments; surplus ones are caught here, so a handler
    // calls this before reading any.
    void Count(int n) const {
        if (m_args.size() != n)
            Refuse("org.freedesktop.DBus.Error.InvalidArgs", "The arguments do not match the method.");
    }

private:
    QList<QVariant> m_args;
};

// The kind decides the path prefix in HandOut and the handler in Dispatch, so a new one needs an
// entry in both, and in introspect for its description.
enum class Kind { database, workformServer, bibliography, import, transfer };

// One object held by a client. Only the member that belongs to the kind is filled; a workform
// server needs none, since its calls go to static functions. The unique_ptr members make an entry
// movable but not copyable.
struct Handed {
    Kind kind;
    QString owner;  // the client's unique bus name
    CDocumentPtr database;
    std::unique_ptr<CGenerateBibliographyObject> bibliography;
    std::unique_ptr<CImportInterfaceObject> import = nullptr;
    // A /TransferTaggedFile/N object: its component, and whether a call on
    // it is waiting for the component's answer.
    bool transferBusy = false;  // before transfer: it outlives the component's last callbacks
    std::unique_ptr<CQtTaggedTransfer> transfer = nullptr;
};

class CAutomationBus : public QDBusVirtualObject {
public:
    explicit CAutomationBus(CBibrexWinApp& app) : m_app(app), m_match(app) {
        m_watcher.setWatchMode(QDBusServiceWatcher::WatchForUnregistration);
        QObject::connect(&m_watcher, &QDBusServiceWatcher::serviceUnregistered, &m_watcher,
                         [this](const QString& service) { DropClient(service); });
    }

    // Has to run before the first HandOut, because the watcher reports departures only on the
    // connection it has been given.
    void SetConnection(const QDBusConnection& bus) { m_watcher.setConnection(bus); }

    // Returning true tells Qt that the message is taken care of, even when it has only been
    // queued. For example, if B arrives while A waits in a message box, the nested call queues B
    // and returns, and A's loop serves B once A is finished.
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        m_queue.push_back(message);
        if (m_busy) return true;  // answered once the running handler is done
        m_busy = true;
        while (!m_queue.empty()) {
            // The message is copied out and removed before it is served, because serving can run a
            // nested event loop that appends to the same queue.
            const QDBusMessage next = m_queue.front();
            m_queue.pop_front();
            Serve(next, connection);
        }
        m_busy = false;
        return true;
    }

    QString introspect(const QString& path) const override;

private:
    void Serve(const QDBusMessage& message, const QDBusConnection& connection) {
        QDBusMessage reply;
        try {
            // The bus itself is asked for the sender's uid, so nothing the caller writes in the
            // message counts. A sender that has already left gives an invalid reply and is refused
            // as well.
            const auto uid = connection.interface()->serviceUid(message.service());
            if (!uid.isValid() || uid.value() != static_cast<uint>(::getuid()))
                Refuse("org.freedesktop.DBus.Error.AccessDenied", "The caller is another user.");
            reply = message.createReply(Dispatch(message, connection));
        } catch (const BusError& e) {
            reply = message.createErrorReply(e.name, e.message);
        } catch (const CAutomationArgException& e) {
            // Indexed by m_kind: 0 gives InvalidArgs, 1 LimitsExceeded and 2 AccessDenied. The
            // order here must follow the values of that enumeration.
            static const char* const names[] = {"org.freedesktop.DBus.Error.InvalidArgs",
                                                "org.freedesktop.DBus.Error.LimitsExceeded",
                                                "org.freedesktop.DBus.Error.AccessDenied"};
            reply = message.createErrorReply(QString::fromLatin1(names[e.m_kind]), BusText(e.m_message));
        } catch (const CException& e) {
            reply = message.createErrorReply(QString::fromLatin1(kAutomationErrorName),
                                             BusText(AutomationDescription(e)));
        }
        // A delayed reply is sent by the handler that set it, later.
        if (!message.isReplyRequired() || message.isDelayedReply()) return;
        connection.send(reply);
    }

    QList<QVariant> Dispatch(const QDBusMessage& message, const QDBusConnection& connection);
    QList<QVariant> CallMatch(const QString& member, const CArguments& args);
    QList<QVariant> CallApplication(const QString& member, const CArguments& args, const QString& client);
    QList<QVariant> CallBibliography(CGenerateBibliographyObject& object, const QString& member,
                                     const CArguments& args);
    QList<QVariant> CallWorkformServer(const QString& member, const CArguments& args);
    QList<QVariant> CallImport(CImportInterfaceObject& object, const QString& member, const CArguments& args);
    void CallTransfer(Handed& entry, const QDBusMessage& message, const QDBusConnection& connection,
                      const CArguments& args);

    QDBusObjectPath HandOut(Kind kind, const QString& client, Handed entry);
    void DropClient(const QString& client);
    // A program a client started (/Automation) ends once the last object
    // handed out has gone and no document window is open.
    void EndWhenUnused();
    DBDocument* ActiveRecordList() const;

    CBibrexWinApp& m_app;
    CMatchCitationObject m_match;
    // A std::map keeps its elements in place while others are added or erased. CallTransfer relies
    // on this when it keeps a pointer into an entry until the component answers.
    std::map<QString, Handed> m_handed;  // by object path
    // Counts the entries of each client in m_handed: HandOut adds one, Release takes one off, and
    // DropClient removes the whole count. The two maps must change together or the limit drifts.
    std::map<QString, int> m_perClient;
    // One counter serves all kinds, so /Database/1 may be followed by /Import/2. It does not go
    // back on Release, so a stale path does not soon name a different object.
    unsigned m_nextId = 1;
    bool m_busy = false;
    std::deque<QDBusMessage> m_queue;
    // Declared last and therefore destroyed first. It is the context object of the departure
    // handler and of the timer in EndWhenUnused, so both are disconnected before the maps they use
    // are gone.
    QDBusServiceWatcher m_watcher;
};

// Fixed paths are tried before handed-out ones. A factory path with a member other than Create
// falls through to the lookup and ends as UnknownObject, since m_handed holds only numbered paths.
QList<QVariant> CAutomationBus::Dispatch(const QDBusMessage& message, const QDBusConnection& connection) {
    const QString path = message.path();
    const QString member = message.member();
    const CArguments args(message);
    // Every call reaches this object, introspection too: each interface's
    // description (interchange/automation/*.xml) is answered here.
    if (member == "Introspect" && message.interface() == "org.freedesktop.DBus.Introspectable") {
        const QString xml = introspect(path);
        // With no description for the path, the call goes on as an ordinary one and ends in one of
        // the refusals below.
        if (!xml.isEmpty()) return {xml};
    }
    if (path == "/MatchCitation") return CallMatch(member, args);
    if (path == "/Application") return CallApplication(member, args, message.service());
    if (path == "/GenerateBibliography" && member == "Create") {
        args.Count(0);
        Handed entry{Kind::bibliography, message.service(), {},
                     std::make_unique<CGenerateBibliographyObject>(m_app)};
        return {QVariant::fromValue(HandOut(Kind::bibliography, message.service(), std::move(entry)))};
    }
    if (path == "/TransferTaggedFile" && member == "Create") {
        args.Count(0);
        Handed entry{Kind::transfer, message.service(), {}, nullptr};
        entry.transfer = std::make_unique<CQtTaggedTransfer>(QString(), connection);
        return {QVariant::fromValue(HandOut(Kind::transfer, message.service(), std::move(entry)))};
    }
    const auto it = m_handed.find(path);
    if (it == m_handed.end()) Refuse("org.freedesktop.DBus.Error.UnknownObject", "No such object.");
    // For an incoming message, service() is the sender's unique name, which the bus assigns and
    // does not reuse. The check stands before Release, so a client cannot release another's object
    // either.
    if (it->second.owner != message.service())
        Refuse("org.freedesktop.DBus.Error.AccessDenied", "The object belongs to another client.");
    if (member == "Release") {
        args.Count(0);
        // The owner is read from the entry, so the count must be lowered before the entry is
        // erased. It may stay at 0; the client remains watched until it leaves the bus.
        --m_perClient[it->second.owner];
        m_handed.erase(it);  // a bibliography object deletes its file as it goes
        EndWhenUnused();
        return {};
    }
    switch (it->second.kind) {
        case Kind::bibliography:
            return CallBibliography(*it->second.bibliography, member, args);
        case Kind::workformServer:
            return CallWorkformServer(member, args);
        case Kind::import:
            return CallImport(*it->second.import, member, args);
        case Kind::transfer:
            CallTransfer(it->second, message, connection, args);
            return {};
        // A database object offers nothing but Release, which was handled above, so every other
        // member is refused.
        case Kind::database:
            break;
    }
    Refuse("org.freedesktop.DBus.Error.UnknownMethod", "No such method.");
}

QList<QVariant> CAutomationBus::CallMatch(const QString& member, const CArguments& args) {
    if (member == "Initialize") return {true};
    if (member == "FindMatchingRecords") {
        args.Count(2);
        const CString text = args.Text(0);
        const std::string given = args.Path(1);
        // An empty path is handed on as it is; only a given one is made canonical.
        const CString path = given.empty() ? CString() : CanonicalCallerPath(given);
        CRecordMatchList found = m_match.FindMatchingRecords(text, path);
        return {ToBus(WriteImage(found))};
    }
    if (member == "GetUnformattedCitation") {
        args.Count(2);
        CRecordReference reference;
        ReadImage(FromBus(args.Image(0)), reference);
        const CString options = args.Text(1);
        return {ToBus(WriteStyledStringImage(m_match.GetUnformattedCitation(reference, options)))};
    }
    if (member == "GetMarkedRecords") {
        args.Count(0);
        // ActiveRecordList may give null, when no record list window is active, and that null is
        // passed on.
        CRecordReferenceList marked = CMatchCitationObject::GetMarkedRecords(ActiveRecordList());
        return {ToBus(WriteImage(marked))};
    }
    Refuse("org.freedesktop.DBus.Error.UnknownMethod", "No such method.");
}

QList<QVariant> CAutomationBus::CallApplication(const QString& member, const CArguments& args,
                                                const QString& client) {
    if (member == "CreateDatabase" || member == "OpenDatabase" || member == "GetImportInterface") {
        args.Count(1);
        const CString path = CallerDatabasePath(args.Path(0));
        if (member == "CreateDatabase") {
            // Creating replaces the file: never without the user's consent.
            FileInfo info;
            // The question is asked only if Stat succeeds and reports a file. Any answer but Yes
            // returns "/" before the database is opened, so the existing file stays as it was.
            if (GetFileSystem().Stat(path, info) == 0 && info.bExists &&
                AfxMessageBox(FromUtf8(path) + " already exists.\nDo you want to replace it?", MB_YESNO) != IDYES)
                return {QVariant::fromValue(QDBusObjectPath("/"))};
        }
        const UINT flags = member == "CreateDatabase" ? (kOpenCreateNew | kOpenForWriting)
                                                      : (kOpenCreateIfMissing | kOpenForWriting);
        // The cast gives null both for a failed open and for a document of another type, and the
        // two are treated alike below.
        CDocumentPtr db(dynamic_cast<DBDocument*>(m_app.OpenDatabase(path, flags)));
        // A D-Bus object path cannot be empty, so "/" stands for no object. The component's Open
        // tests for the same value.
        if (!db) return {QVariant::fromValue(QDBusObjectPath("/"))};
        if (member == "GetImportInterface") {
            // The import object holds the database itself.
            Handed entry{Kind::import, client, {}, nullptr,
                         std::make_unique<CImportInterfaceObject>(*static_cast<DBDocument*>(db.Get()))};
            return {QVariant::fromValue(HandOut(Kind::import, client, std::move(entry)))};
        }
        Handed entry{Kind::database, client, db, nullptr};
        return {QVariant::fromValue(HandOut(Kind::database, client, std::move(entry)))};
    }
    if (member == "GetWorkformServer") {
        args.Count(0);
        Handed entry{Kind::workformServer, client, {}, nullptr};
        return {QVariant::fromValue(HandOut(Kind::workformServer, client, std::move(entry)))};
    }
    Refuse("org.freedesktop.DBus.Error.UnknownMethod", "No such method.");
}

// The object keeps its state between calls, so citations and format gathered by earlier calls are
// what later ones work on. The order of calls is not checked here.
QList<QVariant> CAutomationBus::CallBibliography(CGenerateBibliographyObject& object, const QString& member,
                                                 const CArguments& args) {
    if (member == "Initialize") return {true};
    if (member == "AddCitation") {
        args.Count(3);
        CRecordReference reference;
        ReadImage(FromBus(args.Image(0)), reference);
        // All arguments are read and checked before AddCitation is entered, so a mistyped one is
        // refused without a citation having been added.
        object.AddCitation(reference, args.Text(1), args.Bool(2) ? TRUE : FALSE);
        return {};
    }
    if (member == "SpecifyReferenceListFormat") {
        args.Count(2);
        CCitationSettings settings;
        ReadImage(FromBus(args.Image(0)), settings);
        object.SpecifyReferenceListFormat(settings, args.Short(1));
        return {};
    }
    if (member == "GenerateCitationsAndList") {
        args.Count(0);
        object.GenerateCitationsAndList();
        return {};
    }
    if (member == "GetFormattedCitation") {
        args.Count(1);
        return {ToBus(WriteStyledStringImage(object.GetFormattedCitation(args.Short(0))))};
    }
    if (member == "GetReferenceListFilename") {
        args.Count(0);
        // Only the name is returned. The file goes with the object, so the client has to read it
        // before calling Release or leaving the bus.
        return {QString::fromStdString(object.GetReferenceListFilename())};
    }
    if (member == "GetDefaultLayouts") {
        args.Count(1);
        const CString path = CallerReadFilePath(args.Path(0));
        CRefListSettings settings;
        CCitationFormat format;
        object.GetDefaultLayouts(path, settings, format);
        // The list elements become separate output arguments in this order: settings first, then
        // format.
        return {ToBus(WriteImage(settings)), ToBus(WriteImage(format))};
    }
    if (member == "GetPreviewData") return {false, QByteArray()};
    Refuse("org.freedesktop.DBus.Error.UnknownMethod", "No such method.");
}

QList<QVariant> CAutomationBus::CallWorkformServer(const QString& member, const CArguments& args) {
    using S = CWorkformServerObject;
    // The cast matters for the signature: BOOL is an integer type and would otherwise not be sent
    // as a D-Bus boolean.
    if (member == "WorkformExists") return {static_cast<bool>(S::WorkformExists(args.Short(0)))};
    if (member == "GetWorkformTitle") return {BusText(S::GetWorkformTitle(args.Short(0)))};
    if (member == "GetWorkformFieldName")
        return {BusText(S::GetWorkformFieldName(args.Short(0), args.Short(1)))};
    // fromValue keeps the function's own integer type. A short given directly to a QVariant would
    // be widened to int and sent with a different signature.
    if (member == "GetWorkformCount") return {QVariant::fromValue(S::GetWorkformCount())};
    if (member == "GetNthWorkformID") return {QVariant::fromValue(S::GetNthWorkformID(args.Short(0)))};
    if (member == "GetNthWorkformTitle") return {BusText(S::GetNthWorkformTitle(args.Short(0)))};
    if (member == "GetNthWorkformFieldName")
        return {BusText(S::GetNthWorkformFieldName(args.Short(0), args.Short(1)))};
    if (member == "FieldInWorkform") return {static_cast<bool>(S::FieldInWorkform(args.Short(0), args.Short(1)))};
    if (member == "GetDefaultWorkform") return {ToBus(S::GetDefaultWorkform())};
    if (member == "GetWorkform") return {ToBus(S::GetWorkform(args.Short(0)))};
    if (member == "GetNthWorkform") return {ToBus(S::GetNthWorkform(args.Short(0)))};
    Refuse("org.freedesktop.DBus.Error.UnknownMethod", "No such method.");
}

QList<QVariant> CAutomationBus::CallImport(CImportInterfaceObject& object, const QString& member,
                                          const CArguments& args) {
    if (member == "BeginImport") {
        args.Count(1);
        return {static_cast<bool>(object.BeginImport(args.Bool(0) ? TRUE : FALSE))};
    }
    if (member == "AddRecord") {
        args.Count(1);
        // Kept in a named variable because the span passed to AddRecord points into it.
        const QByteArray image = args.Image(0);
        // The client receives -1 if AddRecord leaves the id unset.
        std::int32_t id = -1;
        const BOOL ok = object.AddRecord(FromBus(image), id);
        // Two output arguments, success and id. The component's AddRecord reads them by position,
        // as value(0) and value(1), so their order is part of the contract.
        return {static_cast<bool>(ok), QVariant::fromValue(static_cast<int>(id))};
    }
    if (member == "EndImport") {
        args.Count(0);
        object.EndImport();
        return {};
    }
    Refuse("org.freedesktop.DBus.Error.UnknownMethod", "No such method.");
}

// The proxy's methods forward to the component's of the same name. The
// handler only starts the call and returns with a delayed reply, so the bus
// queue goes on serving (the component's AddRecord calls come through it);
// the reply goes to the client when the component has answered. A FALSE is
// passed on as it is; LastError gives its reason. A component that fails
// (or cannot be started) is an automation error with the reason, and is
// ended. One call at a time per object.
void CAutomationBus::CallTransfer(Handed& entry, const QDBusMessage& message, const QDBusConnection& connection,
                                  const CArguments& args) {
    const QString member = message.member();
    // Members forwarded without arguments. The component also answers GetImportedCount and
    // GetDiscardedCount, but these are not offered to clients here.
    static const QStringList plain = {"BeginImport", "ProcessFile", "EndImport", "GetProgressMax",
                                      "GetProgressValue", "LastError"};
    QList<QVariant> forward;
    if (member == "SetTargetDatabase") {
        args.Count(1);
        // Paths are checked in the program, before the component sees them: the target as a
        // database path, the format and import files as files to be read.
        forward = {QString::fromStdString(CallerDatabasePath(args.Path(0)))};
    } else if (member == "SetImportFormat" || member == "SetImportFile") {
        args.Count(1);
        forward = {QString::fromStdString(CallerReadFilePath(args.Path(0)))};
    } else if (member == "Initialize" || plain.contains(member)) {
        args.Count(0);
    } else {
        Refuse("org.freedesktop.DBus.Error.UnknownMethod", "No such method.");
    }
    // A second call is refused, not queued: while ProcessFile is unanswered, GetProgressValue on
    // the same object gets this error. All refusals stand before the two lines below, so a throw
    // leaves neither the flag nor the delayed mark set.
    if (entry.transferBusy)
        throw BusError{QString::fromLatin1(kAutomationErrorName),
                       QStringLiteral("The transfer object is still answering an earlier call.")};
    entry.transferBusy = true;
    message.setDelayedReply(true);
    bool* busy = &entry.transferBusy;  // the entry outlives its component's callbacks
    QDBusConnection bus = connection;
    // Runs after this handler has returned, so it holds its own copies of the message and the
    // connection. The flag is cleared before the reply is sent, so the client's next call is
    // accepted.
    auto answer = [message, bus, busy](const QList<QVariant>& reply, const CString& failure) {
        *busy = false;
        QDBusConnection out = bus;
        // An empty failure text means that the component answered, even if the answer was FALSE. A
        // longer text is cut, so 600 characters go out as the first 511.
        out.send(failure.empty() ? message.createReply(reply)
                                 : message.createErrorReply(QString::fromLatin1(kAutomationErrorName),
                                                            BusText(failure.substr(0, 511))));
    };
    CQtTaggedTransfer* transfer = entry.transfer.get();
    if (member == "Initialize") {
        // Initialize is forwarded only after the component has started. The object stays busy
        // across both steps, and the client gets one reply, from whichever step ends the call.
        transfer->StartAsync([transfer, answer](const CString& failure) {
            if (!failure.empty())
                answer({}, failure);
            else
                transfer->CallAsync(QStringLiteral("Initialize"), {}, answer);
        });
        return;
    }
    transfer->CallAsync(member, forward, answer);
}

// The entry is taken by value, so when the limit refuses it, the object inside is destroyed on the
// way out and nothing is recorded.
QDBusObjectPath CAutomationBus::HandOut(Kind kind, const QString& client, Handed entry) {
    int& count = m_perClient[client];
    // Tested before the new object is counted: a client one below the limit still gets one, and a
    // client at the limit does not. The number in the message is plain text and must be changed
    // along with the constant.
    if (static_cast<std::size_t>(count) >= kMaxObjectsPerClient)
        Refuse("org.freedesktop.DBus.Error.LimitsExceeded", "A client holds at most 256 objects.");
    // The prefixes must agree with those in introspect. The closing slash keeps a handed-out
    // object apart from its factory, as in /TransferTaggedFile/3 and /TransferTaggedFile.
    const char* base = kind == Kind::database         ? "/Database/"
                       : kind == Kind::workformServer ? "/WorkformServer/"
                       : kind == Kind::import         ? "/Import/"
                       : kind == Kind::transfer       ? "/TransferTaggedFile/"
                                                      : "/GenerateBibliography/";
    const QString path = QString::fromLatin1(base) + QString::number(m_nextId++);
    m_handed.emplace(path, std::move(entry));
    ++count;
    // A client is added to the watcher once, with its first object, however many it takes later.
    if (!m_watcher.watchedServices().contains(client)) m_watcher.addWatchedService(client);
    return QDBusObjectPath(path);
}

// Does for all of a departed client's objects what Release does for one. erase returns the next
// position, which keeps the loop valid while it removes entries.
void CAutomationBus::DropClient(const QString& client) {
    for (auto it = m_handed.begin(); it != m_handed.end();)
        it = it->second.owner == client ? m_handed.erase(it) : std::next(it);
    m_perClient.erase(client);
    m_watcher.removeWatchedService(client);
    EndWhenUnused();
}

// Called after each removal. A program started neither with m_bRunAutomated nor with
// m_bRunEmbedded set stays open, whatever its clients do.
void CAutomationBus::EndWhenUnused() {
    const CCommandLineInfo& started = m_app.GetCommandLine();
    if (!started.m_bRunAutomated && !started.m_bRunEmbedded) return;
    if (!m_handed.empty()) return;
    // After the reply has gone, and only if nothing has changed meanwhile.
    QTimer::singleShot(0, &m_watcher, [this] {
        CMainFrame* frame = m_app.GetMainFrame();
        // A client may have taken a new object since, or the timer may have fired inside a
        // handler's nested event loop, where m_busy is still true. In both cases the program
        // stays.
        if (!m_handed.empty() || m_busy || frame == nullptr) return;
        if (!frame->MdiArea().subWindowList().isEmpty()) return;
        frame->close();
    });
}

DBDocument* CAutomationBus::ActiveRecordList() const {
    CMainFrame* frame = m_app.GetMainFrame();
    if (frame == nullptr) return nullptr;
    // dynamic_cast passes null through, so the next test covers both no active child and a child
    // of another type.
    auto* child = dynamic_cast<DBRecordListFrame*>(frame->GetActiveChild());
    if (child == nullptr || child->GetActiveView() == nullptr) return nullptr;
    return dynamic_cast<DBDocument*>(child->GetActiveDocument());
}

QString CAutomationBus::introspect(const QString& path) const {
    QString name;
    if (path == "/MatchCitation") name = "MatchCitation";
    else if (path == "/Application") name = "Application";
    else if (path == "/GenerateBibliography") name = "GenerateBibliographyFactory";
    else if (path == "/TransferTaggedFile") name = "TransferTaggedFileFactory";
    else if (path.startsWith("/TransferTaggedFile/")) name = "TransferTaggedFile";
    else if (path.startsWith("/GenerateBibliography/")) name = "GenerateBibliography";
    else if (path.startsWith("/WorkformServer/")) name = "WorkformServer";
    else if (path.startsWith("/Database/")) name = "Database";
    else if (path.startsWith("/Import/")) name = "Import";
    if (name.isEmpty()) return {};
    QFile file(QStringLiteral(":/automation/") + name + QStringLiteral(".xml"));
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll());
}

}  // namespace

bool InstallAutomation(CBibrexWinApp& app) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return false;
    static std::unique_ptr<CAutomationBus> object;
    object = std::make_unique<CAutomationBus>(app);
    // The connection is set before registration, so the watcher is ready when the first call comes
    // in.
    object->SetConnection(bus);
    // SubPath sends calls for every path below "/" to this one object, so HandOut can make up new
    // paths without registering them.
    if (!bus.registerVirtualObject("/", object.get(), QDBusConnection::SubPath)) {
        object.reset();
        return false;
    }
    // The name is taken last, so a client that finds it also finds the objects behind it.
    if (!bus.registerService(QString::fromLatin1(kAutomationService))) {
        // The object is unregistered before it is deleted, so the connection is not left with a
        // pointer to it.
        bus.unregisterObject("/", QDBusConnection::UnregisterTree);
        object.reset();
        return false;
    }
    return true;
}

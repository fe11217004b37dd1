// The tagged-file transfer driven as the program drives it: the component
// (bibrex-tagged-transfer) as a child process on a private session bus,
// adding records through an import object this test serves on the same bus
// (the real CImportInterfaceObject over a database), while the driver waits
// for each step in a nested event loop; and the driver's refusals: a
// component that never answers, a bus name someone else holds, a missing or
// vanishing component, Cancel and destruction ending the child.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVirtualObject>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>

#include <cerrno>
#include <csignal>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "interchange/automation_objects.h"
#include "interchange/ui/qt_tagged_transfer.h"
#include "tests/citations/citation_fixture.h"

namespace {

const char* const kShippedConfig = BX_FIXTURES_DIR "/../../resources/config/Tagged.cfg";

// Signal 0 delivers nothing and only checks that the process exists. A child that has exited but
// was not yet waited for still exists, so true also means it was reaped. The pid > 0 test matters
// because kill with pid 0 addresses the caller's whole process group.
bool ProcessGone(qint64 pid) { return pid > 0 && ::kill(static_cast<pid_t>(pid), 0) == -1 && errno == ESRCH; }

// The program's side of the import on the test's bus: /Application's
// GetImportInterface for the one database, and /Import/1 over the real
// import object. Every call is logged.
class CImportStandIn : public QDBusVirtualObject {
public:
    CImportStandIn(DBDocument& db, QString path) : m_db(db), m_path(std::move(path)) {}

    // Dispatches on path and member. The /Import/1 branches also need m_import, so a call before
    // GetImportInterface or after Release falls through to the UnknownMethod error instead of
    // touching a null object.
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        const QString member = message.member();
        const QList<QVariant> args = message.arguments();
        // Logged before the dispatch, so calls that end in an error reply appear in the log too.
        m_calls.push_back((message.path() + " " + member).toStdString());
        // This empty reply is what EndImport and Release send back; the other branches replace it.
        QDBusMessage reply = message.createReply();
        if (message.path() == "/Application" && member == "GetImportInterface") {
            // A plain string comparison: another spelling of the same path counts as unknown, and
            // a missing argument reads as an empty string.
            const bool known = args.value(0).toString() == m_path;
            if (known) m_import = std::make_unique<CImportInterfaceObject>(m_db);
            // An object path cannot be empty on D-Bus, so "/" stands for no import object.
            reply = message.createReply(QVariant::fromValue(QDBusObjectPath(known ? "/Import/1" : "/")));
        } else if (message.path() == "/Import/1" && m_import && member == "BeginImport") {
            // Extends the entry just logged, so the test can see which duplicate mode was asked
            // for.
            m_calls.back() += args.value(0).toBool() ? " discarding" : " keeping";
            reply = message.createReply(static_cast<bool>(m_import->BeginImport(args.value(0).toBool())));
        } else if (message.path() == "/Import/1" && m_import && member == "AddRecord") {
            const QByteArray image = args.value(0).toByteArray();
            std::int32_t id = -1;
            // The span only borrows the bytes of image, which stays alive until the call returns.
            const BOOL ok = m_import->AddRecord(
                {reinterpret_cast<const BYTE*>(image.constData()), static_cast<std::size_t>(image.size())}, id);
            // The casts fix the types on the wire: a boolean followed by a 32-bit integer.
            reply = message.createReply({static_cast<bool>(ok), QVariant::fromValue(static_cast<int>(id))});
        } else if (message.path() == "/Import/1" && m_import && member == "EndImport") {
            m_import->EndImport();
        } else if (message.path() == "/Import/1" && m_import && member == "Release") {
            m_import.reset();
        } else {
            reply = message.createErrorReply("org.freedesktop.DBus.Error.UnknownMethod", "No such method.");
        }
        connection.send(reply);
        // True tells QtDBus that the message was handled; with false it would send an error reply
        // of its own.
        return true;
    }
    QString introspect(const QString&) const override { return {}; }

    std::vector<std::string> m_calls;

private:
    DBDocument& m_db;
    QString m_path;
    // Null until a known database is asked for and again after Release. A second
    // GetImportInterface for that database replaces the object.
    std::unique_ptr<CImportInterfaceObject> m_import;
};

class TaggedTransferDriverTest : public citetest::CitationTest {
protected:
    void SetUp() override {
        CitationTest::SetUp();
        // With --nofork the daemon stays the direct child of m_daemon, so that TearDown's kill
        // reaches it. The address comes on standard output, which is read below.
        m_daemon.start(BX_DBUS_DAEMON, {"--session", "--nofork", "--print-address=1"});
        ASSERT_TRUE(m_daemon.waitForStarted(5000));
        ASSERT_TRUE(m_daemon.waitForReadyRead(5000));
        const QByteArray address = m_daemon.readLine().trimmed();
        // The component is started with our environment: its session bus is
        // the private one (the test's own, given back at the end).
        m_oldAddress = qgetenv("DBUS_SESSION_BUS_ADDRESS");
        // Kept apart from the value because qgetenv returns an empty array both for an unset
        // variable and for an empty one.
        m_hadAddress = qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS");
        qputenv("DBUS_SESSION_BUS_ADDRESS", address);
        // A connection of its own under the name "tagged", by which TearDown closes it, rather
        // than the shared sessionBus(), which is bound to one bus for the life of the process.
        m_bus = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(QString::fromLatin1(address), "tagged"));
        ASSERT_TRUE(m_bus->isConnected());
        db = OpenDatabase("target.bdt");
        ASSERT_NE(db, nullptr);
        standIn = std::make_unique<CImportStandIn>(*db, QString::fromStdString(File("target.bdt")));
        // SubPath lets the one object answer for "/" and the paths below it, so /Application and
        // /Import/1 need no registration of their own.
        ASSERT_TRUE(m_bus->registerVirtualObject("/", standIn.get(), QDBusConnection::SubPath));
        // The name is claimed last, so whoever finds it on the bus also finds the objects behind
        // it.
        ASSERT_TRUE(m_bus->registerService("org.halvern.Bibrex4"));
    }
    void TearDown() override {
        m_bus->unregisterObject("/", QDBusConnection::UnregisterTree);
        standIn.reset();
        QDBusConnection::disconnectFromBus("tagged");
        m_bus.reset();
        m_daemon.kill();
        m_daemon.waitForFinished(2000);
        if (m_hadAddress)
            qputenv("DBUS_SESSION_BUS_ADDRESS", m_oldAddress);
        else
            qunsetenv("DBUS_SESSION_BUS_ADDRESS");
        CitationTest::TearDown();
    }

    std::unique_ptr<CQtTaggedTransfer> Driver(const char* component = BX_TRANSFER_COMPONENT) {
        return std::make_unique<CQtTaggedTransfer>(QString::fromLatin1(component), *m_bus);
    }
    // Binary mode keeps the bytes as given, which the progress figures rely on. The temporary
    // stream closes at the end of its statement, so the file is complete when the path is
    // returned.
    CString WriteText(const CString& name, const std::string& text) {
        std::ofstream(File(name), std::ios::binary) << text;
        return File(name);
    }
    // Gives one map per record in the order of the record set, walked from -1 until GetNext
    // returns -1. Key 0 holds the workform ID; keys 1 to 45 appear only for fields that are not
    // empty.
    std::vector<std::map<int, std::string>> StoredFields() {
        std::vector<std::map<int, std::string>> out;
        const DBRecordSet& all = db->GetDatabase().GetAllRecords();
        for (int id = all.GetNext(-1); id != -1; id = all.GetNext(id)) {
            DBRecord r;
            // The record is a local variable, so automatic deletion is switched off.
            r.m_bAutoDelete = false;
            r.SetDatabase(&db->GetDatabase());
            EXPECT_TRUE(r.Load(id));
            std::map<int, std::string> fields{{0, std::to_string(r.GetWorkformID())}};
            for (int n = 1; n <= 45; ++n)
                if (!r.GetField(n).IsEmpty()) fields[n] = r.GetField(n).GetText();
            out.push_back(fields);
        }
        return out;
    }
    // Runs the event loop until done() or the time is up.
    static void Until(const std::function<bool()>& done, int milliseconds = 10000) {
        // Each pass handles pending events for at most 20 ms and then asks done() again. Running
        // out of time is not reported, so callers have to check their condition afterwards.
        QElapsedTimer clock;
        clock.start();
        while (!done() && clock.elapsed() < milliseconds) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }

    QProcess m_daemon;
    QByteArray m_oldAddress;
    bool m_hadAddress = false;
    std::unique_ptr<QDBusConnection> m_bus;
    std::unique_ptr<CImportStandIn> standIn;
    DBDocument* db = nullptr;
};

// The author is UTF-8 here (C3 BC) and is expected in the database as the single byte FC. The two
// AU lines become one field joined by "//", and SP 5 with EP 8 becomes "5-8".
const std::string kRecordA =
    "TY  - JOUR\nAU  - M\xC3\xBCller, K.\nAU  - Jones, P.\nTI  - Gamma\nPY  - 2001\nSP  - 5\nEP  - 8\nER  - \n";
// A different type from kRecordA: it lands in workform 1, with its author in field 7 and title in
// field 9 instead of 1 and 4.
const std::string kRecordB = "TY  - BOOK\nAU  - Adams, Q.\nTI  - Whole\nPY  - 1999\nER  - \n";

TEST_F(TaggedTransferDriverTest, RecordsGoThroughTheComponentIntoTheDatabase) {
    // The third record repeats the first, so three are sent, two are imported and one is
    // discarded.
    const std::string text = kRecordA + kRecordB + kRecordA;
    const CString file = WriteText("in.txt", text);
    auto t = Driver();
    ASSERT_TRUE(t->Initialize());
    EXPECT_TRUE(t->BusName().startsWith("org.halvern.Bibrex4.TaggedTransfer.P"));
    const QDBusMessage description = m_bus->call(QDBusMessage::createMethodCall(
        t->BusName(), "/TaggedTransfer", "org.freedesktop.DBus.Introspectable", "Introspect"));
    EXPECT_TRUE(description.arguments().value(0).toString().contains("<method name=\"ProcessFile\">"))
        << description.errorMessage().toStdString();
    EXPECT_TRUE(t->SetImportFile(file));
    EXPECT_TRUE(t->SetImportFormat(kShippedConfig));
    EXPECT_TRUE(t->SetTargetDatabase(File("target.bdt")));
    ASSERT_TRUE(t->BeginImport()) << t->LastError();
    EXPECT_EQ(t->GetProgressMax(), static_cast<long>(text.size()));
    // ProcessFile returns false at the end of the file as well as on failure; the empty LastError
    // below tells the two apart.
    while (t->ProcessFile()) {
    }
    EXPECT_EQ(t->LastError(), "");
    EXPECT_EQ(t->GetProgressValue(), static_cast<long>(text.size()));
    t->EndImport();
    EXPECT_EQ(t->GetImportedCount(), 2);
    EXPECT_EQ(t->GetDiscardedCount(), 1);
    // Three AddRecord calls for two stored records show that the duplicate crosses the bus and is
    // dropped on the import object's side.
    EXPECT_EQ(standIn->m_calls,
              (std::vector<std::string>{"/Application GetImportInterface", "/Import/1 BeginImport discarding",
                                        "/Import/1 AddRecord", "/Import/1 AddRecord", "/Import/1 AddRecord",
                                        "/Import/1 EndImport", "/Import/1 Release"}));
    EXPECT_EQ(StoredFields(),
              (std::vector<std::map<int, std::string>>{
                  {{0, "0"}, {1, "M\xFCller, K.//Jones, P."}, {4, "Gamma"}, {20, "2001"}, {25, "5-8"}},
                  {{0, "1"}, {7, "Adams, Q."}, {9, "Whole"}, {20, "1999"}}}));
    // Read before the driver is destroyed, as nothing could supply it afterwards.
    const qint64 pid = t->ProcessId();
    t.reset();
    EXPECT_TRUE(ProcessGone(pid)) << "the component outlived its driver";
}

TEST_F(TaggedTransferDriverTest, FalseStepsLeaveTheirReasonInLastError) {
    const CString good = WriteText("good.txt", kRecordA);
    const CString bad = WriteText("long.txt", kRecordB + "TI  - " + std::string(70000, 'x') + "\n");
    struct Case {
        const char* name;
        std::function<BOOL(CTaggedTransferComponent&)> steps;
        const char* error;
    };
    const std::string target = File("target.bdt");
    // Each chain of && stops at the first false step, so LastError belongs to that step.
    const Case cases[] = {
        {"a text as the format", [&](CTaggedTransferComponent& t) { return t.SetImportFormat(good); },
         "Line 1 of good.txt: \"TY\" is not a directive of a tagged-format description."},
        {"a database the program gives no import object for",
         [&](CTaggedTransferComponent& t) {
             return t.SetImportFile(good) && t.SetImportFormat(kShippedConfig) &&
                    t.SetTargetDatabase(File("other.bdt")) && t.BeginImport();
         },
         "other.bdt could not be opened for the import."},
        {"a line too long",
         [&](CTaggedTransferComponent& t) {
             // The first ProcessFile call already reports the error, although a complete record
             // stands before the long line.
             return t.SetImportFile(bad) && t.SetImportFormat(kShippedConfig) && t.SetTargetDatabase(target) &&
                    t.BeginImport() && t.ProcessFile();
         },
         "Line 6 of long.txt: the line is longer than 64 KiB."},
    };
    for (const Case& c : cases) {
        // A new driver, and so a new child, for each case keeps one case's error out of the next.
        auto t = Driver();
        ASSERT_TRUE(t->Initialize()) << c.name;
        EXPECT_FALSE(c.steps(*t)) << c.name;
        const CString error = t->LastError();
        EXPECT_NE(error.find(c.error), CString::npos) << c.name << ": " << error;
        t->EndImport();
    }
}

TEST_F(TaggedTransferDriverTest, ASilentComponentIsEndedAfterItsLimit) {
    auto t = Driver(BX_SILENT_COMPONENT);
    t->SetCallTimeout(300);
    // Success is reported as an empty string, so the waiting value has to be something else.
    CString started = "(not yet)";
    t->StartAsync([&](const CString& failure) { started = failure; });
    Until([&] { return started != "(not yet)"; });
    ASSERT_EQ(started, "");
    const qint64 pid = t->ProcessId();
    ASSERT_GT(pid, 0);
    CString failure = "(not yet)";
    QElapsedTimer clock;
    clock.start();
    t->CallAsync("Initialize", {}, [&](const QList<QVariant>&, const CString& why) { failure = why; });
    Until([&] { return failure != "(not yet)"; });
    // Qt's default timers may fire up to 5% early, so the lower bound sits below the 300 ms limit.
    EXPECT_GE(clock.elapsed(), 250);
    EXPECT_EQ(failure, "The tagged-file transfer component did not answer Initialize within 300 ms; it was ended.");
    // The child is already reaped when the failure callback has run.
    EXPECT_TRUE(ProcessGone(pid));
    EXPECT_FALSE(t->IsRunning());
    // The synchronous form throws the same, after a new start.
    try {
        t->Initialize();
        ADD_FAILURE() << "a silent component answered";
    } catch (const CTaggedTransferError& e) {
        EXPECT_NE(e.m_strDescription.find("did not answer Initialize within 300 ms"), CString::npos);
    }
    // Unlike Initialize, ProcessFile does not start a child, so without one it throws.
    EXPECT_THROW(t->ProcessFile(), CTaggedTransferError);  // nothing runs any more
}

TEST_F(TaggedTransferDriverTest, ABusNameHeldByAnotherProcessIsRefused) {
    // The test takes the name that the next driver is going to use, so the component cannot
    // register it.
    ASSERT_TRUE(m_bus->registerService(CQtTaggedTransfer::TEST_NextBusName()));
    auto t = Driver(BX_SILENT_COMPONENT);
    try {
        t->Initialize();
        ADD_FAILURE() << "a name held by another process was taken for the component";
    } catch (const CTaggedTransferError& e) {
        EXPECT_NE(e.m_strDescription.find("is owned by another process"), CString::npos) << e.m_strDescription;
    }
    EXPECT_FALSE(t->IsRunning());
}

TEST_F(TaggedTransferDriverTest, CancelDestructionAndComponentsThatCannotRun) {
    // Cancel fails the waiting call and ends the child.
    {
        auto t = Driver(BX_SILENT_COMPONENT);
        CString started = "(not yet)";
        t->StartAsync([&](const CString& failure) { started = failure; });
        Until([&] { return started != "(not yet)"; });
        ASSERT_EQ(started, "");
        const qint64 pid = t->ProcessId();
        CString failure = "(not yet)";
        t->CallAsync("ProcessFile", {}, [&](const QList<QVariant>&, const CString& why) { failure = why; });
        t->Cancel();
        // Checked without running the event loop: Cancel calls the waiting callback before it
        // returns, and the child is gone by then too.
        EXPECT_EQ(failure, "The transfer was cancelled.");
        EXPECT_TRUE(ProcessGone(pid));
        // Destroying a driver with a running child ends it too.
        started = "(not yet)";
        // The same driver can be started again after Cancel.
        t->StartAsync([&](const CString& why) { started = why; });
        Until([&] { return t->IsRunning() && t->ProcessId() > 0 && started == ""; });
        const qint64 second = t->ProcessId();
        ASSERT_GT(second, 0);
        t.reset();
        EXPECT_TRUE(ProcessGone(second));
    }
    // The first path cannot be started at all; /bin/true starts but exits at once without serving
    // anything on the bus.
    const std::pair<const char*, const char*> cases[] = {
        {"/nonexistent/bibrex-tagged-transfer", "is missing or cannot be run."},
        {"/bin/true", "ended unexpectedly."},
    };
    for (const auto& [component, error] : cases) {
        auto t = Driver(component);
        try {
            t->Initialize();
            ADD_FAILURE() << component << " was accepted";
        } catch (const CTaggedTransferError& e) {
            EXPECT_NE(e.m_strDescription.find(error), CString::npos) << component << ": " << e.m_strDescription;
        }
    }
}

}  // namespace

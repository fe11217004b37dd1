// The program's start-up, run whole on the offscreen platform: templates,
// settings reset, splash, placement, toolbars, idle processing, quitting
// during a long operation, a second copy, and a screenshot of what a user
// sees.
#include <QAction>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHelpEvent>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QMdiArea>
#include <QMenuBar>
#include <QScreen>
#include <QSplashScreen>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include "base/window_placement.h"

#include "framework/file_document_template.h"
#include "framework/ui/mdi_child_frame.h"
#include "framework/ui/program_icon.h"
#include "framework/ui/qt_text.h"
#include "framework/workform_doc.h"
#include "platform/core/doc_manager.h"
#include "platform/core/doc_template.h"
#include "platform/core/ui_services.h"
#include "platform/ui/qt_profile_store.h"
#include "resources/commands.h"
#include "storage/db/workform.h"
#include "tests/framework/ui/app_test_fixture.h"
#include "tests/support/ui/child_process.h"

namespace {

using apptest::AppTest;

std::optional<CString> StoredString(const char* section, const char* entry) {
    return ui::Profile().GetString(section, entry);
}

TEST_F(AppTest, FreshStartRegistersTheSixTemplatesAndShowsTheDefaultBars) {
    CBibrexWinApp& a = Start();
    ASSERT_NE(a.GetMainFrame(), nullptr);

    // The six templates in their order, with their ids, kinds and versions.
    struct Expected {
        UINT id;
        int kind;  // -1: a plain template
        int version;
    };
    const Expected expected[] = {{2, 0x8002, 1030}, {9, 0x8005, 1025}, {11, 0x8006, 769},
                                 {10, 0x8007, 769}, {8, 0x8004, 768},  {6, -1, -1}};
    const auto& templates = a.GetDocManager()->GetTemplates();
    ASSERT_EQ(templates.size(), std::size(expected));
    for (std::size_t i = 0; i < templates.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(templates[i]->GetResourceID(), expected[i].id);
        auto* fileTemplate = dynamic_cast<CFileDocTemplate*>(templates[i]);
        if (expected[i].kind < 0) {
            EXPECT_EQ(fileTemplate, nullptr);
        } else {
            ASSERT_NE(fileTemplate, nullptr);
            EXPECT_EQ(fileTemplate->GetFileKind(), expected[i].kind);
            EXPECT_EQ(fileTemplate->GetFileVersion(), expected[i].version);
        }
    }
    CString filter;
    templates[0]->GetDocString(filter, CDocTemplate::filterName);
    EXPECT_EQ(filter, "Databases (*.bdt)");

    // Start-up data: the standard workforms and the program's path.
    EXPECT_GT(GetWorkformList().GetCount(), 10);
    EXPECT_TRUE(StoredString("Application Options", "Application Pathname").has_value());

    // Nothing to reopen: the Open prompt was shown (and cancelled).
    EXPECT_EQ(openPrompts, 1);
    EXPECT_TRUE(messages.empty());

    // No placement stored: maximised; the File and Text bars at the top,
    // the other two hidden.
    CMainFrame& frame = Frame();
    EXPECT_TRUE(frame.isVisible());
    EXPECT_TRUE(frame.isMaximized());
    for (UINT bar : {UINT(cmd::AFX_IDW_TOOLBAR), UINT(cmd::ID_BAR_TEXT)}) {
        ASSERT_NE(frame.FindToolBar(bar), nullptr);
        EXPECT_TRUE(frame.FindToolBar(bar)->isVisible()) << bar;
        EXPECT_EQ(frame.toolBarArea(frame.FindToolBar(bar)), Qt::TopToolBarArea);
    }
    for (UINT bar : {UINT(cmd::ID_BAR_BIBLIOGRAPHY), UINT(cmd::ID_BAR_COPY_SPECIAL)}) {
        ASSERT_NE(frame.FindToolBar(bar), nullptr);
        EXPECT_FALSE(frame.FindToolBar(bar)->isVisible()) << bar;
    }
    int menus = 0;
    for (QAction* action : frame.menuBar()->actions()) menus += action->menu() != nullptr && action->isVisible();
    EXPECT_EQ(menus, 6);
    CloseAndEnd();
}

TEST_F(AppTest, ToolbarCommandTogglesItsBarAndChecksItsMenuItem) {
    Start();
    CMainFrame& frame = Frame();
    QToolBar* bar = frame.FindToolBar(cmd::ID_BAR_BIBLIOGRAPHY);
    QAction* item = frame.Router().FindAction(cmd::ID_VIEW_TOOLBAR_BIBLIOGRAPHY);
    ASSERT_NE(item, nullptr);
    EXPECT_FALSE(item->isChecked());
    item->trigger();
    EXPECT_TRUE(bar->isVisible());
    EXPECT_TRUE(item->isChecked());
    item->trigger();
    EXPECT_FALSE(bar->isVisible());
    EXPECT_FALSE(item->isChecked());
    // The File bar goes the other way first.
    frame.Router().OnCommand(cmd::ID_VIEW_TOOLBAR_STANDARD);
    EXPECT_FALSE(frame.FindToolBar(cmd::AFX_IDW_TOOLBAR)->isVisible());
    EXPECT_FALSE(frame.Router().FindAction(cmd::ID_VIEW_TOOLBAR_STANDARD)->isChecked());
    CloseAndEnd();

    // The bar state outlives the run.
    Start();
    EXPECT_FALSE(Frame().FindToolBar(cmd::AFX_IDW_TOOLBAR)->isVisible());
    EXPECT_TRUE(Frame().FindToolBar(cmd::ID_BAR_TEXT)->isVisible());
    CloseAndEnd();
}

TEST_F(AppTest, ClosingMaximisedStartsMaximisedAndANormalPlacementIsKept) {
    Start();
    ASSERT_TRUE(Frame().isMaximized());
    CloseAndEnd();
    const auto stored = QtProfileStore().GetString("Application Options", "Window Placement");
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->substr(0, 4), "2,3,") << *stored;

    Start();
    EXPECT_TRUE(Frame().isMaximized());
    Frame().showNormal();
    Frame().setGeometry(40, 50, 700, 500);
    QCoreApplication::processEvents();
    CloseAndEnd();

    Start();
    EXPECT_FALSE(Frame().isMaximized());
    EXPECT_EQ(Frame().geometry(), QRect(40, 50, 700, 500));
    CloseAndEnd();
}

TEST_F(AppTest, APlacementOffEveryScreenIsMovedBack) {
    WindowPlacement wp;
    wp.left = 20000;
    wp.top = 20000;
    wp.right = 20600;
    wp.bottom = 20400;
    {
        QtProfileStore store;
        store.WriteString("Application Options", "Window Placement", FormatWindowPlacement(wp));
    }
    Start();
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_TRUE(screen.intersects(Frame().geometry())) << Frame().geometry().x() << "," << Frame().geometry().y();
    EXPECT_EQ(Frame().geometry().size(), QSize(600, 400));
    CloseAndEnd();
}

TEST_F(AppTest, ShiftHeldAtStartClearsEverySetting) {
    {
        QtProfileStore store;
        store.WriteInt("", "Show Splash Screen", 0);
        store.WriteString("Application Options", "Window Placement", "0,1,-1,-1,-1,-1,10,20,610,420");
        store.WriteString("Restored Files", "file1", "/nowhere/a.bdt");
        store.WriteString("Recent Databases", "file1", "/nowhere/b.bdt");
        store.WriteString("Edit Record Options", "Font Name", "Arial");
    }
    shift = true;
    Start();
    // Before anything read them: the splash shows, nothing reopened, the
    // window is maximised and the font box shows the default font.
    EXPECT_NE(app->GetSplash(), nullptr);
    EXPECT_TRUE(messages.empty());  // no "cannot open" for the restored file
    EXPECT_TRUE(Frame().isMaximized());
    QCoreApplication::processEvents();
    auto* font = qobject_cast<QComboBox*>(Frame().FindToolBar(cmd::ID_BAR_TEXT)->ControlOf(cmd::ID_TEXT_FONT));
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->currentText(), QStringLiteral("Times New Roman"));
    EXPECT_FALSE(ui::Profile().GetString("Restored Files", "file1").has_value());
    EXPECT_FALSE(ui::Profile().GetString("Edit Record Options", "Font Name").has_value());
    const auto recent = ui::Profile().GetString("Recent Databases", "file1");
    EXPECT_TRUE(!recent.has_value() || *recent != "/nowhere/b.bdt");
    CloseAndEnd();
}

TEST_F(AppTest, SplashShowsOnlyWhenTheSettingAndTheCommandLineAllow) {
    // On: shown, and gone after its time. The time is long enough that a
    // start slowed by a loaded machine cannot outlast it before the check.
    splashMilliseconds = 2000;
    Start();
    QPointer<QSplashScreen> splash = app->GetSplash();
    ASSERT_TRUE(splash);
    EXPECT_TRUE(splash->isVisible());
    EXPECT_TRUE(apptest::WaitFor([&]() { return !splash->isVisible(); }, 15000));
    CloseAndEnd();
    splashMilliseconds = 200;

    // Off.
    {
        QtProfileStore store;
        store.WriteInt("", "Show Splash Screen", 0);
    }
    Start();
    EXPECT_EQ(app->GetSplash(), nullptr);
    CloseAndEnd();

    // An automation start: no splash, no Open prompt, minimised.
    {
        QtProfileStore store;
        store.WriteInt("", "Show Splash Screen", 1);
    }
    openPrompts = 0;
    Start({QStringLiteral("-Automation")});
    EXPECT_EQ(app->GetSplash(), nullptr);
    EXPECT_EQ(openPrompts, 0);
    EXPECT_TRUE(Frame().isMinimized());
    CloseAndEnd();
}

TEST_F(AppTest, ACommandLineFileIsOpenedInsteadOfTheLastRunsDocuments) {
    {
        QtProfileStore store;
        store.WriteString("Restored Files", "file1", "/nowhere/restored.bwf");
    }
    Start({QString::fromStdString(dir.File("given.bwf"))});
    // Only the given file was tried (it does not exist: one message naming it).
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].contains(QStringLiteral("given.bwf"))) << messages[0].toStdString();
    EXPECT_EQ(openPrompts, 0);
    CloseAndEnd();
}

TEST_F(AppTest, AFileOfAKindNotYetAvailableIsRefusedWithAClearMessage) {
    // A database file: the common header with kind 0x8002, version 1030.
    const std::string path = dir.File("refs.bdt");
    {
        const unsigned char header[] = {0xB4, 0xF4, 0x5C, 0x00, 0x0C, 0xC0, 0x9A, 0x00,
                                        0x00, 0x00, 0x00, 0x00, 0x02, 0x80, 0x06, 0x04};
        FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(header, 1, sizeof header, f);
        std::vector<unsigned char> rest(2048, 0);
        std::fwrite(rest.data(), 1, rest.size(), f);
        std::fclose(f);
    }
    Start();
    messages.clear();
    EXPECT_EQ(app->OpenDocumentFile(CString(path)), nullptr);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].contains(QStringLiteral("cannot open database files yet"))) << messages[0].toStdString();
    EXPECT_EQ(app->GetDocManager()->GetOpenDocumentCount(), 0);
    EXPECT_TRUE(Frame().MdiArea().subWindowList().isEmpty());
    CloseAndEnd();
}

TEST_F(AppTest, ToolTipsSwitchedOffTakeEffectAtTheNextIdlePass) {
    Start();
    QWidget& plain = *new QWidget(&Frame());  // a widget without a tooltip of its own; the frame owns it
    auto tooltipSwallowed = [&plain]() {
        // Delivered, the request is ignored by the widget and its parents;
        // swallowed, it never arrives and stays accepted.
        QHelpEvent help(QEvent::ToolTip, QPoint(1, 1), plain.mapToGlobal(QPoint(1, 1)));
        QCoreApplication::sendEvent(&plain, &help);
        return help.isAccepted();
    };
    EXPECT_FALSE(app->ToolTipsSuppressed());
    EXPECT_FALSE(tooltipSwallowed());
    g_ShowToolTips.Set(0);
    EXPECT_FALSE(app->ToolTipsSuppressed());  // not before the idle pass
    EXPECT_TRUE(apptest::WaitFor([&]() { return app->ToolTipsSuppressed(); }, 2000));
    EXPECT_TRUE(tooltipSwallowed());
    g_ShowToolTips.Set(1);
    EXPECT_TRUE(apptest::WaitFor([&]() { return !app->ToolTipsSuppressed(); }, 2000));
    EXPECT_FALSE(tooltipSwallowed());
    CloseAndEnd();
}

TEST_F(AppTest, IdlePassesUpdateCommandsAndGiveTheHeapBack) {
    Start();
    QAction* cascade = Frame().Router().FindAction(cmd::ID_WINDOW_CASCADE);
    ASSERT_NE(cascade, nullptr);
    EXPECT_FALSE(cascade->isEnabled());  // no document windows
    // A key press starts a new idle period: one trim follows.
    const int before = app->HeapTrims();
    QTest::keyClick(&Frame(), Qt::Key_Shift);
    EXPECT_TRUE(apptest::WaitFor([&]() { return app->HeapTrims() > before; }, 2000));
    // Further idle passes without input do not trim again.
    apptest::WaitFor([]() { return false; }, 60);
    EXPECT_EQ(app->HeapTrims(), before + 1);
    CloseAndEnd();
}

TEST_F(AppTest, AQuitRequestDuringALongOperationIsHonouredWhenItEnds) {
    Start();
    QPointer<CMainFrame> frame = &Frame();
    std::unique_ptr<IProgress> progress = ui::Progress().Create();
    progress->Begin("Working", 1000);
    ASSERT_FALSE(frame->isEnabled());
    frame->close();  // the user closes the window meanwhile
    EXPECT_TRUE(frame->isVisible());
    bool stopped = false;
    for (long i = 1; i <= 1000 && !stopped; ++i) {
        stopped = !progress->Step(i);
        if (i % 50 == 0) QTest::qWait(15);
    }
    EXPECT_TRUE(stopped);
    EXPECT_TRUE(static_cast<QtProgress*>(progress.get())->QuitRequested());
    EXPECT_EQ(frame->TEST_refusedCloses, 1);
    EXPECT_TRUE(frame->isVisible());  // still open while the operation cleans up
    progress->End();
    progress.reset();
    EXPECT_TRUE(apptest::WaitFor([&]() { return !frame->isVisible(); }, 3000));
    app->ExitInstance();
    app.reset();
}

TEST_F(AppTest, ScreenshotOfTheMainWindowAt1280x800) {
    {
        QtProfileStore store;
        store.WriteInt("", "Show Splash Screen", 0);
        store.WriteString("Application Options", "Window Placement", "0,1,-1,-1,-1,-1,0,0,1280,800");
    }
    Start();
    CMainFrame& frame = Frame();
    frame.FindToolBar(cmd::ID_BAR_BIBLIOGRAPHY)->show();
    frame.statusBar()->showMessage(QStringLiteral("Ready"));
    frame.resize(1280, 800);
    QTest::qWait(50);
    const QImage shot = frame.grab().toImage();
    ASSERT_EQ(shot.size(), QSize(1280, 800));
    const QString file = apptest::BuildFolder() + QStringLiteral("/main_window_1280x800.png");
    ASSERT_TRUE(shot.save(file)) << file.toStdString();
    // A real picture: the menu bar, the toolbars and the status bar draw.
    EXPECT_GT(frame.menuBar()->height(), 10);
    EXPECT_NE(shot.pixel(5, 5), shot.pixel(640, 400));
    CloseAndEnd();
}

// A document window for workforms, as the editor's will be: a frame with a
// label for a view.
class LabelView : public CView {
public:
    void OnUpdate(CView*, long, CObject*) override {}
    void CloseFrame() override {
        if (frame) frame->CloseWithoutPrompt();
    }
    QPointer<SECMDIChildWndX> frame;
};

SECMDIChildWndX* MakeWorkformFrame(CDocTemplate&, CDocument& doc) {
    auto* frame = new SECMDIChildWndX;
    auto* view = new LabelView;  // lives as long as its frame
    view->frame = frame;
    QObject::connect(frame, &QObject::destroyed, [view]() { delete view; });
    doc.AddView(view);
    frame->SetView(new QLabel(QStringLiteral("workform")), view, nullptr);
    return frame;
}

// The program's own icon, not the toolkit's logo, on the application, the
// main window and a document window.
TEST_F(AppTest, TheProgramIconIsOnTheApplicationAndEveryWindow) {
    beforeStart = [](CBibrexWinApp& a) { a.Frames().RegisterFrameKind(8, MakeWorkformFrame); };
    const CString path = dir.File("mine.bwf");
    ASSERT_TRUE(QFile::copy(QString::fromStdString(apptest::BuildBinFolder() + "/Forms/journal_article.bwf"),
                            QString::fromStdString(path)));
    Start();
    ASSERT_NE(app->OpenDocumentFile(path), nullptr);
    ASSERT_EQ(Frame().MdiArea().subWindowList().size(), 1);
    const struct {
        const char* what;
        QIcon icon;
    } icons[] = {
        {"application", QApplication::windowIcon()},
        {"main window", Frame().windowIcon()},
        {"document window", Frame().MdiArea().subWindowList()[0]->windowIcon()},
    };
    for (const auto& each : icons) {
        SCOPED_TRACE(each.what);
        ASSERT_FALSE(each.icon.isNull());
        const QImage image = each.icon.pixmap(32, 32).toImage();
        ASSERT_EQ(image.width(), 32);
        EXPECT_EQ(image.pixel(3, 16), kProgramIconBoxColour);  // the box
        EXPECT_EQ(image.pixel(16, 10), 0xffffffffu);           // the card
        EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);               // a rounded corner
    }
    CloseAndEnd();
}

// What the toolkit shows in a title bar once the program has a display
// name: the title followed by the name, unless it already ends with it.
QString ShownTitle(const QString& title) {
    const QString name = QGuiApplication::applicationDisplayName();
    if (title.endsWith(name)) return title;
    return title.isEmpty() ? name : title + QStringLiteral(" \u2014 ") + name;
}

TEST_F(AppTest, TitlesSayTheProgramsNameOnce) {
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Bibrex 4"));
    beforeStart = [](CBibrexWinApp& a) { a.Frames().RegisterFrameKind(8, MakeWorkformFrame); };
    const CString path = dir.File("mine.bwf");
    ASSERT_TRUE(QFile::copy(QString::fromStdString(apptest::BuildBinFolder() + "/Forms/journal_article.bwf"),
                            QString::fromStdString(path)));
    Start();
    EXPECT_EQ(ShownTitle(Frame().windowTitle()), QStringLiteral("Bibrex 4"));

    CDocument* doc = app->OpenDocumentFile(path);
    ASSERT_NE(doc, nullptr);
    QMdiSubWindow* child = Frame().MdiArea().subWindowList()[0];
    child->showMaximized();
    QCoreApplication::processEvents();
    const QString maximised = ShownTitle(Frame().windowTitle());
    EXPECT_TRUE(maximised.contains(ToQString(doc->GetTitle()))) << maximised.toStdString();
    EXPECT_EQ(maximised.count(QStringLiteral("Bibrex")), 1) << maximised.toStdString();
    child->showNormal();
    QCoreApplication::processEvents();
    EXPECT_EQ(ShownTitle(Frame().windowTitle()), QStringLiteral("Bibrex 4"));

    QString boxTitle = QStringLiteral("none");
    app->Services().MessageBox().TEST_exec = [&](QMessageBox& box) -> QAbstractButton* {
        boxTitle = ShownTitle(box.windowTitle());
        return box.buttons().isEmpty() ? nullptr : box.buttons().front();
    };
    AfxMessageBox(CString("Something happened."), MB_OK, 0);
    EXPECT_EQ(boxTitle, QStringLiteral("Bibrex 4"));
    CloseAndEnd();
    QGuiApplication::setApplicationDisplayName(QString());
}

TEST_F(AppTest, DocumentsOpenAtExitReopenAtTheNextStart) {
    beforeStart = [](CBibrexWinApp& a) { a.Frames().RegisterFrameKind(8, MakeWorkformFrame); };
    const CString path = dir.File("mine.bwf");
    {
        CStringArray forms;
        const CString source = apptest::BuildBinFolder() + "/Forms/journal_article.bwf";
        ASSERT_TRUE(QFile::copy(QString::fromStdString(source), QString::fromStdString(path)));
    }
    Start();
    CDocument* doc = app->OpenDocumentFile(path);
    ASSERT_NE(doc, nullptr);
    ASSERT_EQ(Frame().MdiArea().subWindowList().size(), 1);
    EXPECT_EQ(Frame().MdiArea().subWindowList()[0]->windowTitle(), ToQString(doc->GetTitle()));
    CloseAndEnd();
    EXPECT_EQ(QtProfileStore().GetString("Restored Files", "file1"), std::optional<CString>(path));

    openPrompts = 0;
    Start();
    EXPECT_EQ(openPrompts, 0);  // reopened: no Open prompt
    EXPECT_EQ(app->GetDocManager()->GetOpenDocumentCount(), 1);
    EXPECT_EQ(Frame().MdiArea().subWindowList().size(), 1);
    CloseAndEnd();
}

// ---- Two copies ---------------------------------------------------------------------------

// The first copy: args are the config folder and the socket; prints when a
// later copy brings it forward, then quits.
int FirstCopyMain(const QStringList& args) {
    if (args.size() < 2) return 2;
    qputenv("XDG_CONFIG_HOME", args[0].toLocal8Bit());
    CAppStartOptions options;
    options.instanceSocket = args[1];
    options.programFolder = apptest::BuildBinFolder();
    options.queryModifiers = []() { return Qt::KeyboardModifiers(); };
    CBibrexWinApp app(options);
    apptest::Unattended(app);
    app.TEST_onActivated = []() {
        std::fputs("brought forward\n", stdout);
        std::fflush(stdout);
        QTimer::singleShot(0, []() { QCoreApplication::quit(); });
    };
    if (!app.InitInstance({})) return 3;
    std::fputs("running\n", stdout);
    std::fflush(stdout);
    QTimer::singleShot(20000, []() { QCoreApplication::exit(4); });
    return app.Run();
}
BX_CHILD_MAIN("app-first-copy", FirstCopyMain);

// A later copy, given a file name (which it does not pass on).
int SecondCopyMain(const QStringList& args) {
    if (args.size() < 2) return 2;
    qputenv("XDG_CONFIG_HOME", args[0].toLocal8Bit());
    CAppStartOptions options;
    options.instanceSocket = args[1];
    CBibrexWinApp app(options);
    apptest::Unattended(app);
    if (app.InitInstance({QStringLiteral("some.bdt")})) return 5;  // it must not start
    return app.GetStartFailureCode();
}
BX_CHILD_MAIN("app-second-copy", SecondCopyMain);

// No session bus: message 4117 and the end.
int NoBusMain(const QStringList& args) {
    if (args.size() < 2) return 2;
    qputenv("XDG_CONFIG_HOME", args[0].toLocal8Bit());
    CAppStartOptions options;
    options.instanceSocket = args[1];
    CBibrexWinApp app(options);
    std::vector<QString> texts;
    apptest::Unattended(app, &texts);
    const BOOL started = app.InitInstance({});
    for (const QString& t : texts) std::printf("message: %s\n", t.toUtf8().constData());
    return started ? 0 : 7;
}
BX_CHILD_MAIN("app-no-bus", NoBusMain);

TEST_F(AppTest, ASecondCopyEndsWithinTwoSecondsAndBringsTheFirstForward) {
    const QString configDir = QString::fromStdString(dir.File("config"));
    const QString socket = QString::fromStdString(dir.File("instance"));
    QProcess first;
    first.setProcessChannelMode(QProcess::MergedChannels);
    first.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--bx-child=app-first-copy"), configDir, socket});
    ASSERT_TRUE(first.waitForStarted(10000));
    QByteArray output;
    QElapsedTimer wait;
    wait.start();
    while (!output.contains("running") && wait.elapsed() < 30000 && first.state() == QProcess::Running) {
        first.waitForReadyRead(200);
        output += first.readAll();
    }
    ASSERT_TRUE(output.contains("running")) << output.toStdString();

    QElapsedTimer timer;
    timer.start();
    const bxtest::ChildResult second =
        bxtest::RunChild("app-second-copy", {configDir, socket}, QProcessEnvironment::systemEnvironment(), 10000);
    const qint64 elapsed = timer.elapsed();
    EXPECT_EQ(second.exitCode, 0) << second.output.toStdString();
    // Starting a process under the sanitizers costs part of the budget; the
    // copy itself must not wait for anything once it has asked.
    EXPECT_LT(elapsed, 2000);

    ASSERT_TRUE(first.waitForFinished(15000));
    output += first.readAll();
    EXPECT_TRUE(output.contains("brought forward")) << output.toStdString();
    EXPECT_EQ(first.exitCode(), 0) << output.toStdString();
}

TEST_F(AppTest, NoSessionBusIsMessage4117AndTheEnd) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
               QStringLiteral("unix:path=") + QString::fromStdString(dir.File("no-bus-here")));
    const bxtest::ChildResult result = bxtest::RunChild(
        "app-no-bus", {QString::fromStdString(dir.File("config")), QString::fromStdString(dir.File("instance"))},
        env, 20000);
    EXPECT_EQ(result.exitCode, 7) << result.output.toStdString();
    EXPECT_TRUE(result.output.contains("message: OLE initialization failed.  Make sure that the OLE libraries are the "
                                       "correct version."))
        << result.output.toStdString();
}

}  // namespace

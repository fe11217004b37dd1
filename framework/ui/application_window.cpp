#include "framework/ui/application_window.h"

#include "framework/file_document_template.h"

#include <QApplication>

#include <QAbstractEventDispatcher>
#include <QFont>
#include <QGuiApplication>
#include <QInputDialog>
#include <QLinearGradient>
#include <QPainter>
#include <QScreen>
#include <QSplashScreen>
#include <QTimer>
#include <malloc.h>
#include <vector>

#include "framework/app_pending_documents.h"
#include "framework/app_startup.h"
#include "base/option_settings.h"
#include "base/path_parts.h"
#include "framework/file_document_prompts.h"
#include "framework/ui/application_window_about.h"
#include "framework/ui/main_frame.h"
#include "framework/ui/program_icon.h"
#include "framework/ui/qt_text.h"
#include "framework/ui/window_placement_ui.h"
#include "platform/core/doc_manager.h"
#include "platform/core/doc_template.h"
#include "platform/core/report.h"
#include "platform/ui/application.h"
#include "platform/ui/session_bus.h"
#include "resources/commands.h"

namespace {

constexpr UINT kOleInitFailed = 4117;

}  // namespace

// Watches the event loop for the application: counts idle passes since the
// last input event, and (while tooltips are off) swallows tooltip requests.
class CBibrexWinApp::IdleFilter : public QObject {
public:
    explicit IdleFilter(CBibrexWinApp& app) : m_app(app) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::Wheel:
            m_app.m_nIdleCount = 0;
            break;
        case QEvent::ToolTip:
            if (m_app.m_bToolTipsOff) return true;
            break;
        case QEvent::Quit:
            // A quit request (the session ending, a progress window passing
            // one on) closes the main window the way the user does, so that
            // documents are saved or discarded first; a Cancel keeps the
            // program running. Once the window is gone the request ends the
            // event loop.
            if (watched == QCoreApplication::instance() && m_app.m_pMainFrame && m_app.m_pMainFrame->isVisible()) {
                m_app.m_pMainFrame->close();
                return true;
            }
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    CBibrexWinApp& m_app;
};

IMPLEMENT_DYNAMIC(CBibrexWinApp, CBibrexApp)

BEGIN_MESSAGE_MAP(CBibrexWinApp, CBibrexApp)
    ON_COMMAND(cmd::ID_APP_ABOUT, &CBibrexWinApp::OnAppAbout)
    ON_COMMAND(cmd::ID_FILE_NEW, &CBibrexWinApp::OnFileNewChoose)
    ON_COMMAND(cmd::ID_OPTIONS, &CBibrexWinApp::OnOptions)
    ON_UPDATE_COMMAND_UI(cmd::ID_OPTIONS, &CBibrexWinApp::OnUpdateOptions)
    ON_COMMAND(cmd::ID_FILE_PRINT_SETUP, &CBibrexWinApp::OnFilePrintSetup)
    ON_UPDATE_COMMAND_UI(cmd::ID_FILE_PRINT_SETUP, &CBibrexWinApp::OnUpdateFilePrintSetup)
END_MESSAGE_MAP()

CBibrexWinApp::CBibrexWinApp(CAppStartOptions options)
    : m_options(std::move(options)),
      m_previousDocPrompts(ui::SetFileDocumentPrompts(&m_docPrompts)),
      m_instance(m_options.instanceSocket) {
    if (!m_options.queryModifiers) m_options.queryModifiers = []() { return QGuiApplication::queryKeyboardModifiers(); };
    if (m_options.installWindows) m_options.installWindows(*this);
    QApplication::setWindowIcon(ProgramIcon());
}

CBibrexWinApp::~CBibrexWinApp() {
    // Documents still open (a start that failed half-way, a test) close
    // before their windows and templates go. Only then: closing through the
    // document manager rewrites "Restored Files", which the main window's
    // close has written already.
    if (m_pDocManager && m_pDocManager->GetOpenDocumentCount() > 0) m_pDocManager->CloseAllDocuments(FALSE);
    m_frames.SetMainFrame(nullptr);
    if (m_idle && qApp != nullptr) qApp->removeEventFilter(m_idle.get());
    m_pMainFrame.reset();
    if (m_splash) delete m_splash.data();
    ui::SetFileDocumentPrompts(m_previousDocPrompts);
}

BOOL CBibrexWinApp::InitInstance(const QStringList& args) {
    m_nStartFailure = 1;
    // 1. One copy per user: a later copy brings the first forward and ends.
    const CSingleInstance::Result instance = m_instance.Start();
    if (instance == CSingleInstance::Result::AnotherRunning) {
        m_nStartFailure = 0;
        return FALSE;
    }
    // A copy that cannot make its socket still runs, as its own first copy.
    m_instance.SetActivateHandler([this]() {
        if (m_pMainFrame) m_pMainFrame->BringToFront();
        if (TEST_onActivated) TEST_onActivated();
    });

    // 2. Automation lives on the session bus.
    if (!ConnectSessionBus()) {
        AfxMessageBox(kOleInitFailed);
        return FALSE;
    }

    // 3. The profile is the QtProfileStore installed with the services;
    // Shift held now starts from the defaults.
    ResetSettingsOnRequest((m_options.queryModifiers() & Qt::ShiftModifier) != 0);
    if (!m_options.programFolder.empty()) SetProgramFolder(m_options.programFolder);

    // 4. Command line, splash.
    CStringArray argv;
    for (const QString& arg : args) {
        const QByteArray bytes = arg.toLocal8Bit();
        argv.emplace_back(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    }
    m_cmdInfo = CCommandLineInfo();
    ParseCommandLine(argv, m_cmdInfo);
    if (m_cmdInfo.m_bShowSplash && g_ShowSplashScreen.Get() != 0) CreateSplash();

    // 5. Documents: the manager, the recent list, the six templates, and
    // what start-up loads.
    InitDocManager();
    CAppTemplateClasses classes = AppTemplateClasses();
    if (m_options.adjustTemplateClasses) m_options.adjustTemplateClasses(classes);
    RegisterDocTemplates(classes);
    LoadStartupData();

    // 6. The main frame.
    m_pMainFrame = std::make_unique<CMainFrame>(this);
    if (!m_pMainFrame->LoadFrame()) {
        m_pMainFrame.reset();
        return FALSE;
    }
    m_frames.SetMainFrame(m_pMainFrame.get());
    m_progress.Factory().SetMainWindow(m_pMainFrame.get());
    InstallIdleHook();
    ApplyStartPlacement();
    if (m_pMainFrame->isVisible() && !m_pMainFrame->isMinimized()) m_pMainFrame->activateWindow();
    if (m_splash) m_splash->raise();

    const bool automated = m_cmdInfo.m_bRunEmbedded || m_cmdInfo.m_bRunAutomated;
    if (automated) {
        // Documents of the last run reopen for the automation client; the
        // window stays minimised until the user takes it over.
        ReloadLastFiles();
        return TRUE;
    }
    // 7. The first documents; then the frame shows as the start asked.
    OpenFirstDocuments(*this, m_cmdInfo);
    if (!m_pMainFrame->isVisible()) m_pMainFrame->show();
    m_pMainFrame->UpdateCommandUI();
    return TRUE;
}

void CBibrexWinApp::ApplyStartPlacement() {
    const bool automated = m_cmdInfo.m_bRunEmbedded || m_cmdInfo.m_bRunAutomated;
    StartPlacement start = ChooseStartPlacement(automated, m_options.startShowCmd);
    CMainFrame& frame = *m_pMainFrame;
    if (start.hasPlacement) {
        std::vector<ScreenRect> screens;
        for (const QScreen* screen : QGuiApplication::screens()) {
            const QRect r = screen->availableGeometry();
            screens.push_back({r.left(), r.top(), r.left() + r.width(), r.top() + r.height()});
        }
        ClampPlacementToScreens(start.placement, screens);
        const WindowPlacement& wp = start.placement;
        if (wp.right > wp.left && wp.bottom > wp.top) frame.setGeometry(wp.left, wp.top, wp.right - wp.left, wp.bottom - wp.top);
    }
    switch (start.showCmd) {
    case SW_SHOWMAXIMIZED:
        frame.showMaximized();
        break;
    case SW_SHOWMINIMIZED:
    case SW_SHOWMINNOACTIVE:
        // Minimised and not activated; it comes back maximised when the
        // stored placement says so.
        frame.setAttribute(Qt::WA_ShowWithoutActivating);
        if (start.hasPlacement && (start.placement.flags & WPF_RESTORETOMAXIMIZED)) {
            frame.setWindowState(Qt::WindowMaximized | Qt::WindowMinimized);
            frame.show();
        } else {
            frame.showMinimized();
        }
        frame.setAttribute(Qt::WA_ShowWithoutActivating, false);
        break;
    default:
        frame.showNormal();
        break;
    }
}

void CBibrexWinApp::CreateSplash() {
    // The splash picture is drawn here: the program's name on its colours.
    QPixmap picture(480, 280);
    {
        QPainter p(&picture);
        QLinearGradient sky(0, 0, 0, 280);
        sky.setColorAt(0, QColor(30, 62, 110));
        sky.setColorAt(1, QColor(14, 30, 58));
        p.fillRect(picture.rect(), sky);
        p.setPen(QColor(232, 184, 64));
        p.drawRect(picture.rect().adjusted(0, 0, -1, -1));
        p.setRenderHint(QPainter::TextAntialiasing);
        QFont title(QStringLiteral("Times New Roman"));
        title.setPixelSize(64);
        title.setBold(true);
        p.setFont(title);
        p.setPen(Qt::white);
        p.drawText(QRect(0, 60, 480, 90), Qt::AlignCenter, ToQString(LoadStringResource(cmd::IDR_MAINFRAME)));
        QFont line(QStringLiteral("Arial"));
        line.setPixelSize(18);
        p.setFont(line);
        p.setPen(QColor(232, 184, 64));
        p.drawText(QRect(0, 150, 480, 30), Qt::AlignCenter, QStringLiteral("Reference Manager"));
        line.setPixelSize(12);
        p.setFont(line);
        p.setPen(QColor(200, 210, 225));
        p.drawText(QRect(0, 230, 480, 20), Qt::AlignCenter, QStringLiteral("Version 4.0.1"));
        p.drawText(QRect(0, 250, 480, 20), Qt::AlignCenter, QStringLiteral("Halvern Data Labs"));
    }
    auto* splash = new QSplashScreen(picture, Qt::WindowStaysOnTopHint);
    splash->setObjectName(QStringLiteral("Splash"));
    // Never the active window: dialogs take the active window as their
    // parent, and the splash goes while they may be open. It is hidden when
    // its time is up and deleted with the application object.
    splash->setAttribute(Qt::WA_ShowWithoutActivating);
    splash->show();
    splash->repaint();
    m_splash = splash;
    // It closes itself on its timer; clicking it closes it sooner.
    QTimer::singleShot(m_options.splashMilliseconds, splash, [splash]() { splash->close(); });
}

void CBibrexWinApp::InstallIdleHook() {
    if (m_idle) return;
    m_idle = std::make_unique<IdleFilter>(*this);
    qApp->installEventFilter(m_idle.get());
    QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, m_idle.get(),
                     [this]() {
                         if (m_bInIdle) return;
                         m_bInIdle = true;
                         CallGuarded([this]() { OnIdle(m_nIdleCount); });
                         if (m_nIdleCount < 2) ++m_nIdleCount;
                         m_bInIdle = false;
                     });
}

BOOL CBibrexWinApp::OnIdle(long lCount) {
    if (m_pMainFrame) m_pMainFrame->UpdateCommandUI();
    // Once per idle period after input: freed memory goes back to the system.
    if (lCount == 1) {
        malloc_trim(0);
        ++m_nHeapTrims;
    }
    ApplyToolTipSetting();
    return FALSE;
}

void CBibrexWinApp::ApplyToolTipSetting() {
    // Read through its setting object on every pass: Options changes it
    // while the program runs.
    m_bToolTipsOff = g_ShowToolTips.Get() == 0;
}

int CBibrexWinApp::Run() {
    const int code = QCoreApplication::exec();
    const int exitCode = ExitInstance();
    return code != 0 ? code : exitCode;
}

int CBibrexWinApp::ExitInstance() {
    BeforeExit();
    SaveStdProfileSettings();
    return 0;
}

void CBibrexWinApp::OnAppAbout() {
    CAboutDlg dlg(m_pMainFrame.get());
    dlg.exec();
}

void CBibrexWinApp::OnFileNewChoose() {
    if (!m_pDocManager) return;
    // The kinds that have a new-file name, as the framework's New dialog lists them.
    std::vector<CDocTemplate*> kinds;
    QStringList names;
    for (CDocTemplate* tmpl : m_pDocManager->GetTemplates()) {
        CString name;
        if (tmpl->GetDocString(name, CDocTemplate::fileNewName)) {
            kinds.push_back(tmpl);
            names.push_back(ToQString(name));
        }
    }
    if (kinds.empty()) return;
    int chosen = 0;
    if (kinds.size() > 1) {
        if (TEST_chooseNew) {
            chosen = TEST_chooseNew(names);
        } else {
            bool ok = false;
            const QString item = QInputDialog::getItem(m_pMainFrame.get(), QStringLiteral("New"),
                                                       QStringLiteral("&New"), names, 0, false, &ok);
            chosen = ok ? static_cast<int>(names.indexOf(item)) : -1;
        }
    }
    if (chosen < 0 || chosen >= static_cast<int>(kinds.size())) return;
    m_pDocManager->OnFileNew(kinds[static_cast<std::size_t>(chosen)]);
}

void CBibrexWinApp::OnOptions() { RunOptionsSheet(m_pMainFrame.get(), TEST_options); }

void CBibrexWinApp::OnUpdateOptions(CCmdUI* pCmdUI) { pCmdUI->Enable(TRUE); }

void CBibrexWinApp::OnFilePrintSetup() {
    if (m_printSetup) m_printSetup(m_pMainFrame.get());
}

void CBibrexWinApp::OnUpdateFilePrintSetup(CCmdUI* pCmdUI) { pCmdUI->Enable(m_printSetup ? TRUE : FALSE); }

void CBibrexWinApp::UpdateAllRecordDocuments(CView* pSender, long lHint, CObject* pHint) {
    if (m_options.updateRecordDocuments && m_pDatabaseTemplate != nullptr)
        m_options.updateRecordDocuments(*m_pDatabaseTemplate, pSender, lHint, pHint);
}

int RunBibrex(int argc, char** argv, CAppStartOptions options) {
    BxApplication qapp(argc, argv);
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Bibrex 4"));
    // The desktop entry (resources/desktop/bibrex.desktop) that names the
    // program's windows to the desktop; Wayland takes their icon from it.
    QGuiApplication::setDesktopFileName(QStringLiteral("bibrex"));
    CBibrexWinApp app(std::move(options));
    if (!app.InitInstance(QCoreApplication::arguments().mid(1))) return app.GetStartFailureCode();
    return app.Run();
}

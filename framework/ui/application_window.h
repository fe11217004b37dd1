#pragma once
// CBibrexWinApp: the application object with its windows. It adds to the
// application's open chain (framework/open_files.h) the start-up sequence,
// the main frame, the splash window, the idle processing and the exit:
//
//  InitInstance (FALSE ends the process):
//   1 single instance (platform/ui/single_instance.h): another copy is
//     asked to come forward and this one ends, without a message;
//   2 the session bus, where automation lives: none reachable is message
//     4117 and the end;
//   3 the profile (QtProfileStore, installed with the other Qt services
//     when the object is made); Shift held now deletes every setting;
//   4 the command line; the splash window (3500 ms) unless the command line
//     or "Show Splash Screen" says no;
//   5 the document manager, the File menu's recent list (4), the six
//     templates; LoadStartupData (workforms, recent lists ...);
//   6 the main frame; its placement (clamped to the screens there are);
//   7 the first documents; the frame shown.
//  Run: the event loop, with OnIdle before it waits (command states, the
//  tooltip setting, and giving freed heap back to the system).
//  ExitInstance: BeforeExit; the exit code.
//
// The object owns the Qt user-interface services (message boxes, profile,
// clipboard, progress, file prompts, the document dialogs) and the document
// window factory for its lifetime.

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <memory>

#include "framework/app_command_line.h"
#include "framework/app_pending_documents.h"
#include "framework/open_files.h"
#include "framework/ui/file_document_dialogs.h"
#include "framework/ui/options_pages.h"
#include "framework/ui/select_fields_dlg.h"
#include "framework/ui/mdi_child_frame_factory.h"
#include "framework/ui/progress_dialog.h"
#include "framework/ui/qt_file_prompt.h"
#include "platform/ui/single_instance.h"
#include "platform/ui/ui_services_qt.h"

class CBibrexWinApp;
class CMainFrame;
#include <QSplashScreen>

// What a start may be told (tests, and the program's defaults).
struct CAppStartOptions {
    // The single-instance socket ("" is the user's default).
    QString instanceSocket;
    // The keyboard state at start (default QGuiApplication::queryKeyboardModifiers).
    std::function<Qt::KeyboardModifiers()> queryModifiers;
    int splashMilliseconds = 3500;
    // The show command the program was started with.
    UINT startShowCmd = 1;
    // The program's folder ("" keeps the executable's).
    CString programFolder;
    // The document classes of the six templates, from the layers above the
    // framework (the database document lives in records/); empty keeps the
    // framework's own choice for every kind.
    std::function<void(CAppTemplateClasses&)> adjustTemplateClasses;
    // Tells the record documents of every open database (hint broadcast);
    // the database document layer provides it.
    std::function<void(CDocTemplate& databaseTemplate, CView* pSender, long lHint, CObject* pHint)>
        updateRecordDocuments;
    // Gives the application the windows of the layers above the framework
    // (their frame kinds and dialogs); runs once, when the object is made.
    std::function<void(CBibrexWinApp& app)> installWindows;
};

class CBibrexWinApp : public CBibrexApp {
    DECLARE_DYNAMIC(CBibrexWinApp)
    DECLARE_MESSAGE_MAP()

public:
    explicit CBibrexWinApp(CAppStartOptions options = {});
    ~CBibrexWinApp() override;

    // The start-up sequence; args without the program name (paths as the
    // system gives them).
    virtual BOOL InitInstance(const QStringList& args);
    // The event loop; returns ExitInstance's code.
    int Run();
    virtual int ExitInstance();
    // Hands the broadcast to the database document layer (start options).
    void UpdateAllRecordDocuments(CView* pSender, long lHint, CObject* pHint) override;
    // The code the process ends with when InitInstance failed (0 when
    // another copy was brought forward).
    int GetStartFailureCode() const { return m_nStartFailure; }

    // One idle pass (count 0 the first since input arrived): the command
    // states, the tooltip setting and, when count > 0, the heap. Returns
    // whether more idle work would be useful.
    virtual BOOL OnIdle(long lCount);
    virtual void BeforeExit() {}

    CMainFrame* GetMainFrame() const { return m_pMainFrame.get(); }
    QSplashScreen* GetSplash() const { return m_splash.data(); }
    const CCommandLineInfo& GetCommandLine() const { return m_cmdInfo; }
    QtUiServices& Services() { return m_services; }
    QtFilePrompt& FilePrompts() { return m_filePrompts.Prompt(); }
    QtFileDocumentPrompts& DocumentPrompts() { return m_docPrompts; }
    CChildFrameFactory& Frames() { return m_frames; }
    QtSelectFieldsPrompt& SelectFields() { return m_selectFields; }
    CSingleInstance& Instance() { return m_instance; }
    // Whether the tooltip filter is installed (tooltips off).
    bool ToolTipsSuppressed() const { return m_bToolTipsOff; }
    // The number of idle passes that gave heap back.
    int HeapTrims() const { return m_nHeapTrims; }

    // Runs when another copy asked this one to come forward (after the
    // frame was brought forward).
    std::function<void()> TEST_onActivated;
    // Runs in place of the modal New dialog: the index chosen of the kinds
    // offered, -1 to cancel.
    std::function<int(const QStringList& kinds)> TEST_chooseNew;

    // Runs in place of the Options sheet's modal loop (RunOptionsSheet).
    std::function<int(CPropertySheet&, CGeneralPage&, CFileLocationsPage&)> TEST_options;

    // Commands.
    void OnAppAbout();
    void OnFileNewChoose();
    // Options (33120): the Options sheet (framework/ui/options_pages.h).
    void OnOptions();
    void OnUpdateOptions(CCmdUI* pCmdUI);
    // Print Setup (57606): the printing layer's dialog, given by
    // SetPrintSetup; disabled while none is given.
    void SetPrintSetup(std::function<void(QWidget* parent)> printSetup) { m_printSetup = std::move(printSetup); }
    void OnFilePrintSetup();
    void OnUpdateFilePrintSetup(CCmdUI* pCmdUI);

private:
    void CreateSplash();
    void ApplyStartPlacement();
    void InstallIdleHook();
    void ApplyToolTipSetting();

    class IdleFilter;

    CAppStartOptions m_options;
    std::function<void(QWidget* parent)> m_printSetup;
    QtUiServices m_services;
    ScopedQtProgress m_progress;
    QtFilePromptScope m_filePrompts;
    QtFileDocumentPrompts m_docPrompts;
    IFileDocumentPrompts* m_previousDocPrompts;
    QtSelectFieldsPrompt m_selectFields;
    CChildFrameFactory m_frames;
    CSingleInstance m_instance;
    CCommandLineInfo m_cmdInfo;
    std::unique_ptr<CMainFrame> m_pMainFrame;
    QPointer<QSplashScreen> m_splash;
    std::unique_ptr<IdleFilter> m_idle;
    int m_nStartFailure = 1;
    long m_nIdleCount = 0;
    bool m_bToolTipsOff = false;
    bool m_bInIdle = false;
    int m_nHeapTrims = 0;
};

// The program: makes the Qt application and the application object, runs
// the start-up and the event loop; the process's exit code.
int RunBibrex(int argc, char** argv, CAppStartOptions options = {});

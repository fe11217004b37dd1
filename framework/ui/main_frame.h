#pragma once
// CMainFrame: the application's main window, a QMainWindow around an MDI
// area of document windows (mdi_child_frame.h), with menu 1 and accelerator
// table 1 (resources/menus.h, accelerators.h), the four default toolbars
// "File", "Text", "Bibliography" and "Copy Special" (resources/toolbars.h;
// the first two shown on a fresh start), and a status bar with the message
// pane and the OVR, CAP and NUM indicators.
//
// A document window may name a menu resource of its own (SECMDIChildWndX::
// GetMenuResource): its popups are shown in the menu bar, where menu 1 marks
// the place, while such a window is active.
//
// Every command goes through one CCommandRouter: the active document
// window's route (view, document, frame), then this frame, then the
// application object.
//
// Bar state: restored on creation and saved on close under "Application";
// the placement is saved on close under "Application Options" (with "restore
// to maximised" when the window is maximised), also when a save prompt then
// cancels the close.
//
// Closing: the bar state and placement are saved; the application saves or
// discards modified documents (a Cancel keeps the window open), the document
// manager writes "Restored Files" and closes the documents, and the window
// goes, which ends the event loop. While a long operation runs (the window
// is disabled by its progress window), a close request becomes a quit
// request, which the progress window holds until the operation has ended.

#include <QLabel>
#include <QMainWindow>
#include <QPointer>
#include <memory>

#include "framework/ui/frame_toolbar.h"
#include "framework/ui/mdi_child_frame.h"
#include "platform/core/cmd_target.h"
#include "platform/ui/command_routing.h"

class CWinApp;
class QComboBox;
class QMdiArea;
class QMdiSubWindow;

// The command target comes first, so that the handlers of its command map run
// on the object address the map was built for.
class CMainFrame : public CCmdTarget, public QMainWindow {
    DECLARE_DYNAMIC(CMainFrame)
    DECLARE_MESSAGE_MAP()

public:
    // app ends every command route (may be null in tests).
    explicit CMainFrame(CWinApp* app, QWidget* parent = nullptr);
    ~CMainFrame() override;

    // The creation steps: menus, accelerators, the four toolbars with the
    // button map, docking on every side, the status bar, then the bar state
    // of "Application". FALSE when a part cannot be made.
    BOOL LoadFrame();

    CCommandRouter& Router() { return m_router; }
    QMdiArea& MdiArea() { return *m_mdiArea; }
    CDockSite& Docking() { return m_dock; }
    CToolBarManager& ToolBarManager() { return m_toolBars; }
    CFrameToolBar* FindToolBar(UINT barId) const { return m_toolBars.FindToolBar(barId); }
    QLabel* Indicator(UINT id) const;

    // The active document window, or nullptr.
    SECMDIChildWndX* GetActiveChild() const;
    // The shown top-level menu of the menu bar titled title ("&File"), or nullptr.
    QMenu* FindMenuBarMenu(const QString& title) const;
    // Adds a document window to the MDI area at its cascade place.
    void AddChildFrame(SECMDIChildWndX* child);

    // The route: active child window's, this frame, the application.
    void GetCommandRoute(std::vector<CCmdTarget*>& route);
    // Updates every command's action and the indicators (idle processing).
    void UpdateCommandUI();

    // Brings the window forward (the request of a second copy): restored
    // when minimised, raised and activated.
    void BringToFront();

    // What OnClose does before closing: bar state and placement saved.
    void SaveFrameState();

    // The Insert key's overwrite toggle behind the OVR indicator.
    bool IsOverwriteOn() const { return m_bOverwrite; }
    void ToggleOverwrite() { m_bOverwrite = !m_bOverwrite; }

    // Test hooks: the number of closes refused, and a switch that skips the
    // application's save prompts.
    int TEST_refusedCloses = 0;

    // Command handlers.
    void OnToggleToolBar();
    void OnUpdateToolBarMenu(CCmdUI* pCmdUI);
    void OnViewStatusBar();
    void OnUpdateViewStatusBar(CCmdUI* pCmdUI);
    void OnUpdateFontName(CCmdUI* pCmdUI);
    void OnUpdateFontSize(CCmdUI* pCmdUI);
    void OnUpdateOverwrite(CCmdUI* pCmdUI);
    void OnUpdateKeyIndicator(CCmdUI* pCmdUI);
    void OnWindowCascade();
    void OnWindowTile();
    void OnWindowArrange();
    void OnWindowNew();
    void OnUpdateWindowCommand(CCmdUI* pCmdUI);
    void OnUpdateWindowNew(CCmdUI* pCmdUI);
    void OnAppExit();
    void OnContextHelp();
    void OnNextPane();
    void OnPrevPane();

    BOOL OnCommand(UINT id) override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FillRecentFiles(QMenu& menu);
    void FillWindowList(QMenu& menu);
    // Shows the menus of the active document window's menu resource (built
    // on first use) and hides those of other resources.
    void ShowDocumentMenus();
    void CreateStatusBar();
    // The bar of a View > Toolbars command.
    static UINT BarOfCommand(UINT id);

    CWinApp* m_pApp;
    CCommandRouter m_router;
    QMdiArea* m_mdiArea;
    CDockSite m_dock;
    CToolBarManager m_toolBars;
    std::map<UINT, QPointer<QLabel>> m_indicators;
    std::vector<QAction*> m_dynamicActions;  // recent files and window list entries
    std::map<UINT, std::vector<QMenu*>> m_documentMenus;  // by document window menu resource
    UINT m_nCurrentCommand = 0;
    bool m_bOverwrite = false;
};

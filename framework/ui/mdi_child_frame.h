#pragma once
// Docking bars of frames, and the base of the program's document windows.
//
// CDockSite gives a QMainWindow the docking of the program's frames: dock
// bars on the four sides (ids 0xE81B top, 0xE81E bottom, 0xE81C left,
// 0xE81D right, searched in that order), bars shown and hidden at once or at
// the next pass of the event loop, a toolbar manager, and the bar state kept
// in the profile under a section the frame names:
//   "Bar State"  binary: QMainWindow::saveState of the bars' places;
//   "Toolbars"   the toolbar manager's records (frame_toolbar.h).
// Loading first makes every stored toolbar the window lacks through the
// toolbar manager (a user-defined bar); a stored bar that exists neither way,
// or whose record the manager refuses (frame_toolbar.h), is dropped. Then the
// places are applied.
//
// SECMDIChildWndX is a document window in the main window's MDI area: a
// QMdiSubWindow holding an inner QMainWindow, so its bars dock on any of its
// four sides, with the view in the middle: the inner window's central
// widget is a permanent view area, and a new view widget takes the old
// one's place and rectangle inside it, so the docked bars never see the
// middle of the window go empty (which would let them take its room).
// Its command route is its view,
// the view's document and itself (platform/ui/command_routing.h). Closing the
// last window of a modified document asks to save it first; the document
// closes with its last window. Its title is the document's title, renewed
// whenever the document's title changes (CChildFrameFactory::
// UpdateFrameTitles); its icon is the program's.

#include <QMainWindow>
#include <QMdiSubWindow>
#include <QPointer>
#include <memory>
#include <string_view>
#include <vector>

#include "framework/ui/frame_toolbar.h"
#include "platform/core/cmd_target.h"
#include "platform/ui/command_routing.h"

class CDocument;
class CView;

// Alignment bits of bars and the dock sides they allow.
enum : DWORD {
    CBRS_ALIGN_LEFT = 0x1000,
    CBRS_ALIGN_TOP = 0x2000,
    CBRS_ALIGN_RIGHT = 0x4000,
    CBRS_ALIGN_BOTTOM = 0x8000,
    CBRS_ALIGN_ANY = 0xF000,
};

class CDockSite {
public:
    struct DockBar {
        UINT id;
        DWORD style;  // alignment and border bits
        Qt::ToolBarArea area;
    };
    // The four dock bars in creation and search order.
    static const DockBar kDockBars[4];

    explicit CDockSite(QMainWindow& window) : m_window(window) {}

    QMainWindow& Window() const { return m_window; }

    // Makes the dock bars of the allowed sides that are not there yet.
    void EnableDocking(DWORD dwDockStyle);
    // The ids of the dock bars made, in order.
    const std::vector<UINT>& DockBarIds() const { return m_dockBars; }
    bool HasDockBar(UINT id) const;

    // Docks bar into dock bar nDockBarId; 0 or an id this window has no
    // dock bar for takes the first dock bar whose side the bar allows. The
    // row says which row of that side (a row past the last starts a new one).
    void DockControlBarEx(QToolBar& bar, UINT nDockBarId = 0, int nCol = 0, int nRow = 0);
    // Shows or hides bar at once, or at the next pass of the event loop
    // when bDelay.
    void ShowControlBar(QToolBar& bar, BOOL bShow, BOOL bDelay);

    void SetToolBarManager(CToolBarManager* pManager) { m_pManager = pManager; }
    CToolBarManager* GetToolBarManager() const { return m_pManager; }

    // The bar state of section (see above). LoadBarState: TRUE when a stored
    // state was applied.
    BOOL LoadBarState(std::string_view section);
    void SaveBarState(std::string_view section) const;

private:
    Qt::ToolBarAreas AllowedAreas() const;

    QMainWindow& m_window;
    std::vector<UINT> m_dockBars;
    CToolBarManager* m_pManager = nullptr;
};

// The command target comes first (see CMainFrame).
class SECMDIChildWndX : public CCmdTarget, public QMdiSubWindow, public ICommandRoute {
    DECLARE_DYNAMIC(SECMDIChildWndX)

public:
    explicit SECMDIChildWndX(QWidget* parent = nullptr);
    ~SECMDIChildWndX() override;

    // The inner window, where the bars dock and the view lives.
    QMainWindow& Inner() { return *m_inner; }
    CDockSite& Docking() { return m_dock; }

    // The view: its widget (owned by the frame from now on; it replaces and
    // deletes the widget shown before, in its place, unless it now lives
    // inside the new one; nullptr keeps the widget shown), the view the document knows and the view's own command
    // target (either may be null).
    void SetView(QWidget* widget, CView* view, CCmdTarget* viewTarget);
    QWidget* GetViewWidget() const { return m_viewWidget; }
    // The permanent central widget that holds the view widget.
    QWidget& ViewArea() const { return *m_viewArea; }
    CView* GetActiveView() const { return m_pView; }
    CDocument* GetActiveDocument() const;

    // The toolbar manager the derived frame made (not owned: the frame
    // owns it, usually as a member).
    CToolBarManager* GetToolBarManager() const { return m_dock.GetToolBarManager(); }
    void SetToolBarManager(CToolBarManager* pManager) { m_dock.SetToolBarManager(pManager); }

    void EnableDocking(DWORD dwDockStyle) { m_dock.EnableDocking(dwDockStyle); }
    void DockControlBarEx(QToolBar& bar, UINT nDockBarId = 0, int nCol = 0, int nRow = 0) {
        m_dock.DockControlBarEx(bar, nDockBarId, nCol, nRow);
    }
    void ShowControlBar(QToolBar& bar, BOOL bShow, BOOL bDelay) { m_dock.ShowControlBar(bar, bShow, bDelay); }
    // Bar state under section, then the toolbar manager's own state.
    virtual BOOL LoadBarState(std::string_view section);
    virtual void SaveBarState(std::string_view section) const;

    // The area left to the view after the bars, in the frame's coordinates
    // (empty before the first layout).
    QRect GetViewArea() const;

    // The route: view target, the view's document, this frame.
    void AppendCommandRoute(std::vector<CCmdTarget*>& route) override;

    // Runs command id on this window's route (AppendCommandRoute) and, when
    // none of it handles the command, on mainRouter's; a handled command
    // updates every command's state. Exceptions are reported, not thrown.
    BOOL RouteCommandThenMain(UINT id, CCommandRouter& mainRouter);

    // The window title follows the document's title.
    void UpdateTitle();

    // The menu resource (resources/menus.h) whose menus the main window
    // shows while this window is active; 0 for none.
    virtual UINT GetMenuResource() const { return 0; }

    // Closes the frame; the document's save prompt is not asked (the
    // document closes its own frames that way).
    void CloseWithoutPrompt();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QMainWindow* m_inner;
    QWidget* m_viewArea;
    CDockSite m_dock;
    QPointer<QWidget> m_viewWidget;
    CView* m_pView = nullptr;
    CCmdTarget* m_pViewTarget = nullptr;
    bool m_bClosingWithoutPrompt = false;
};

#pragma once
// DBRecordListFrame: the document window of a record list (the base of the
// database's main window, records/ui/quick_search_frame.h). On the child
// frame with docking bars (framework/ui/mdi_child_frame.h) it adds:
//
//   - the status bar (id 59411) with four panes: 33141 the sort (stretching),
//     33139 "%ld Records Marked", 33138 "%ld Records in List" and 33140 "%ld
//     Records in Database". Their texts come from the update handlers on the
//     frame's command route (the list view fills them), asked at every idle
//     pass; a counting pane takes the width of its text whenever the text
//     changes.
//   - the toolbar (id 0xE800) made by the frame's toolbar manager from the
//     frame's button list and button map; docking on all four sides.
//   - routed views: command targets besides the active view that are
//     offered every command (the quick search bar's view). The route is:
//     the active view, its document, the other routed views in the order
//     they were added, this frame; the main window and the application
//     follow.
//   - the record list view: a DBRecordListWindow (records/ui/
//     record_list_window.h) in the frame's permanent view area, replaced as
//     a whole by ReplaceListView (the new window in the old one's place).
//   - Tab and Shift+Tab move the focus among the frame's panes.
//   - closing: the placement ("Window Placement", flags 2 when maximised)
//     and the bar state go under the frame's section, and, when the frame
//     is the only document window, "Default to Maximized" remembers whether
//     it was maximised. The views go before the document closes, so that
//     they still store what they keep (the list's column widths).
//
//   - the preview bar (records/ui/record_preview_view.h): "Record Preview"
//     (42009) docked at the bottom with the frame's share of the width and
//     height (PreviewBarShare, PreviewBarHeight; a share below 1 leaves the
//     bottom-left corner to the left dock area); its pane follows the list
//     view shown (ReplaceListView). Command 33059 shows or hides it at once
//     and is checked while it is visible.
//
// Lifecycle:
//   constructed --Create (status bar, toolbar, CreateControlBars, bar
//       state; FALSE: the frame is not usable)--> created
//   created --ReplaceListView--> showing a list (any number of times)
//   created --the user closes it (the document is asked to save when this
//       is its last window, a refusal keeps it open) or the document closes
//       it--> closing: state saved, views gone; the window is deleted by Qt

#include <QLabel>
#include <QPointer>
#include <map>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "framework/ui/frame_toolbar.h"
#include "framework/ui/mdi_child_frame.h"
#include "platform/core/document.h"
#include "records/ui/record_list_window.h"
#include "records/ui/record_preview_view.h"
#include "resources/commands.h"

class CCommandRouter;
class DBDocument;
class DBRecordListView;
class DBRecordSet;
class QStatusBar;

class DBRecordListFrame : public SECMDIChildWndX {
    DECLARE_MESSAGE_MAP()

public:
    static constexpr UINT kStatusBarId = 59411;
    static constexpr UINT kToolBarId = 0xE800;
    static constexpr UINT kFirstPaneId = 0xE900;
    // The status panes, in order.
    static constexpr UINT kPaneIds[4] = {33141, 33139, 33138, 33140};

    // router: the main window's, which carries the frame's commands.
    DBRecordListFrame(CCommandRouter& router, DBDocument& doc, QWidget* parent = nullptr);
    ~DBRecordListFrame() override;

    // The creation steps; FALSE when a part cannot be made.
    BOOL Create();

    DBDocument* GetDBDocument() const { return m_pDoc; }
    CCommandRouter& Router() const { return m_router; }
    QStatusBar* GetStatusBar() const { return m_pStatusBar; }
    QLabel* GetPane(UINT id) const;
    CToolBarManager& ToolBarManager() { return *m_pToolBars; }
    CFrameToolBar* GetToolBar() const;

    // ---- views ---------------------------------------------------------------------
    DBRecordListView* GetListView() const;
    DBRecordListWindow* GetListWindow() const { return m_listWindow; }
    // A new record list view on the frame's document in place of the present
    // one (see IQuickSearchHost::ReplaceListView, records/quick_search_view.h).
    // window: the new view's window (taken over); nullptr: MakeListWindow's.
    DBRecordListView* ReplaceListView(const DBRecordSet* records, DBRecordListWindow* window = nullptr);
    void AddRoutedView(CCmdTarget* view);
    void RemoveRoutedView(CCmdTarget* view);
    const std::vector<CCmdTarget*>& GetRoutedViews() const { return m_routedViews; }
    CCmdTarget* GetActiveTarget() const { return m_pActiveTarget; }

    // The route (see the top of this file).
    void AppendCommandRoute(std::vector<CCmdTarget*>& route) override;
    // Runs command id on this frame's route (also while another window is
    // active), then the main window's updates; TRUE when a handler ran.
    BOOL RouteCommand(UINT id);
    // The status panes from the route's update handlers, and what derived
    // frames keep up to date the same way; runs at every idle pass.
    virtual void UpdateFrameCommandUI();

    // The document closes this window: state saved, views gone, window
    // closed, all before returning.
    void CloseFromDocument();

    // The database menu (menu 2) while the window is active.
    UINT GetMenuResource() const override { return cmd::IDR_DATABASE; }

    // ---- what derived frames give --------------------------------------------------
    // The registry section of the frame's bar state and placement.
    virtual std::string_view GetSection() const = 0;
    // The toolbar's buttons (0 a separator) and its button map.
    virtual std::span<const unsigned> GetToolBarButtons() const = 0;
    virtual std::span<const resources::ButtonMapEntry> GetButtonMap() const = 0;

    // ---- preview bar ---------------------------------------------------------------
    DBRecordPreviewBar* GetPreviewBar() const { return m_previewBar; }
    DBRecordPreviewView* GetPreviewView() const;
    // The bar's share of the frame's width and its height in pixels.
    virtual double PreviewBarShare() const { return 1.0; }
    virtual int PreviewBarHeight() const { return 200; }

    // Command handlers.
    void OnUpdatePreviewPane(CCmdUI* pCmdUI);
    void OnPreviewPane();

protected:
    // The window of a new list view (a group frame's holds a group view, a
    // duplicates frame's the duplicates list), and the widget that goes into
    // the view area holding it (by default the window itself).
    virtual DBRecordListWindow* MakeListWindow() { return new DBRecordListWindow; }
    virtual QWidget* PlaceListWindow(DBRecordListWindow& window) { return &window; }
    // The first target of the route (the view that has the focus).
    void SetActiveTarget(CCmdTarget* target) { m_pActiveTarget = target; }
    // A control the toolbar has just made (on definition and whenever a
    // stored button list rebuilds the bar): derived frames fill theirs.
    virtual void OnToolBarControlCreated(UINT id, QWidget& control);
    virtual BOOL CreateStatusBar();
    // The toolbar and docking; derived frames add their bars.
    virtual BOOL CreateControlBars();
    // The preview bar at the bottom (CreateControlBars makes it).
    BOOL CreatePreviewBar();
    // Lets the frame's views go (each leaves the document); derived frames
    // let their own go first and call this.
    virtual void ReleaseViews();
    // A view of doc that this frame shows (the document's other views belong
    // to other windows).
    virtual bool OwnsView(const CView* view) const;

    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The view the document and the base frame know this window by: its
    // CloseFrame closes the frame. It is the document's first view of this
    // frame, so that the document's close reaches it before the list view.
    class FrameView : public CView {
    public:
        explicit FrameView(DBRecordListFrame& frame) : m_frame(frame) {}
        void OnUpdate(CView*, long, CObject*) override {}
        void CloseFrame() override { m_frame.CloseFromDocument(); }

    private:
        DBRecordListFrame& m_frame;
    };

    void SaveFrameState();
    void UpdatePane(QLabel& label, UINT id, const std::vector<CCmdTarget*>& route);

    CCommandRouter& m_router;
    DBDocument* m_pDoc;
    FrameView m_frameView;
    std::unique_ptr<CToolBarManager> m_pToolBars;
    QStatusBar* m_pStatusBar = nullptr;
    std::map<UINT, QPointer<QLabel>> m_panes;
    QPointer<DBRecordListWindow> m_listWindow;
    QPointer<DBRecordPreviewBar> m_previewBar;
    CCmdTarget* m_pActiveTarget = nullptr;
    std::vector<CCmdTarget*> m_routedViews;
    bool m_bClosing = false;
    bool m_bUpdating = false;
    QMetaObject::Connection m_idle;
};

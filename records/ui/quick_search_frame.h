#pragma once
// DBQuickSearchFrame: the main window of a database (the frame of the
// database document template, resource 2). A record list frame (records/ui/
// record_list_frame.h, section "QuickSearch") whose toolbar begins with the
// "Show: " label (33155) and the mode combo (33154), and which holds the
// quick search bar "Quick Search Contents" (id 42006), docked at the left:
// the term list of a DBQuickSearchView (records/quick_search_view.h) in a
// grid window with a term column and a count column.
//
// The frame is the quick search view's host: a mode command replaces the
// record list view by a new one in the same place (the focus stays in the
// list when it was there), shows the bar at the next pass of the event loop
// or hides it at once. A hide cancels a show still waiting, so the bar ends
// as the last mode asked. The mode alone shows and hides the bar: it moves
// and floats, but the user cannot close it.
//
// The mode combo lists the modes of string 5145 (item data: the command);
// a separator line passes the choice on to the item below it. In Groups
// mode the record list is a group view (records/group_view.h). Its width is that of its widest item
// plus the room of the drop-down arrow. At every idle pass it shows the
// view's mode, except while it has the keyboard focus.
//
// Every main window opens on all records: the view posts that mode to
// itself when it is first shown.

#include <QDockWidget>
#include <QPointer>
#include <memory>
#include <vector>

#include "framework/ui/grid_list_window.h"
#include "records/quick_search_view.h"
#include "records/ui/record_list_frame.h"

class QComboBox;

// The quick search bar's window: the grid kit of the term list of the
// DBQuickSearchView it owns; its context menu is 3182.
class DBQuickSearchWindow : public CGridListWindow {
public:
    explicit DBQuickSearchWindow(QWidget* parent = nullptr);
    ~DBQuickSearchWindow() override;

    DBQuickSearchView& View() { return *m_view; }
    // The router whose actions the context menu shows.
    void SetRouter(CCommandRouter* router) { m_router = router; }

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    std::unique_ptr<DBQuickSearchView> m_view;
    QPointer<CCommandRouter> m_router;
};

class DBQuickSearchFrame : public DBRecordListFrame, public IQuickSearchHost {
    DECLARE_MESSAGE_MAP()

public:
    static constexpr UINT kQuickSearchBarId = 42006;
    static constexpr const char* kSection = "QuickSearch";

    DBQuickSearchFrame(CCommandRouter& router, DBDocument& doc, QWidget* parent = nullptr);
    ~DBQuickSearchFrame() override;

    // Create, then the first record list view and the quick search view's
    // initial update (which posts All Records). FALSE when a part cannot be
    // made.
    BOOL CreateWindows();

    std::string_view GetSection() const override { return kSection; }
    double PreviewBarShare() const override { return 0.75; }
    int PreviewBarHeight() const override { return 250; }
    std::span<const unsigned> GetToolBarButtons() const override;
    std::span<const resources::ButtonMapEntry> GetButtonMap() const override;

    QDockWidget* GetQuickSearchBar() const { return m_bar; }
    DBQuickSearchView* GetQuickSearchView() const;
    DBQuickSearchWindow* GetQuickSearchWindow() const { return m_termWindow; }
    QComboBox* GetModeCombo() const;
    const std::vector<QuickSearchModeItem>& GetModeItems() const { return m_modeItems; }
    // The user chose item in the mode combo (its activation).
    void OnModeChosen(int item);

    // ---- IQuickSearchHost ----------------------------------------------------------
    DBRecordListView* GetListView() override { return DBRecordListFrame::GetListView(); }
    DBRecordListView* ReplaceListView(const DBRecordSet* records, ListKind kind) override;
    void ShowQuickSearchBar(bool show) override;
    void PostCommand(UINT id) override;

    void UpdateFrameCommandUI() override;

    // Command handlers.
    void OnUpdateModeControl(CCmdUI* pCmdUI);

protected:
    // Fills the mode combo each time the toolbar makes it.
    void OnToolBarControlCreated(UINT id, QWidget& control) override;
    BOOL CreateControlBars() override;
    void ReleaseViews() override;
    bool OwnsView(const CView* view) const override;

private:
    void FillModeCombo(QComboBox& combo);

    QPointer<QDockWidget> m_bar;
    QPointer<DBQuickSearchWindow> m_termWindow;
    std::vector<QuickSearchModeItem> m_modeItems;
    // What the last mode asked of the bar (a show waiting for the event
    // loop checks it).
    bool m_bBarWanted = false;
};

// The frame kind of the database template: a DBQuickSearchFrame for doc,
// created with its windows; nullptr when it cannot be made.
DBQuickSearchFrame* MakeQuickSearchFrame(CCommandRouter& router, DBDocument& doc);

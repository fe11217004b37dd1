/*
 * Runs the MDI child window that shows a document's record list, with a toolbar, a status bar and
 * a preview pane that follows the list. Create builds the bars, and ReplaceListView puts in a list
 * window and swaps it later. Commands and status pane updates walk one route, built afresh each
 * time from the active view, the document, the other routed views and the frame. Closing, whether
 * begun by the user or by the document, sets m_bClosing, saves the layout and then releases the
 * views, and that flag keeps later calls from working on a frame that is going away.
 */
#include "records/ui/record_list_frame.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMdiArea>
#include <QStatusBar>
#include <QTableView>
#include <algorithm>
#include <memory>

#include "base/window_placement.h"
#include "framework/ui/qt_text.h"
#include "framework/ui/tab_focus.h"
#include "framework/ui/window_placement_ui.h"
#include "platform/core/report.h"
#include "platform/ui/command_routing.h"
#include "records/db_document.h"
#include "records/record_list_view.h"
#include "records/ui/record_list_images.h"
#include "records/ui/record_list_window.h"
#include "records/ui/record_preview_view.h"
#include "resources/accelerators.h"
#include "resources/commands.h"

namespace {

// A CCmdUI on a status pane: it keeps the text an update handler sets.
class CPaneCmdUI : public CCmdUI {
public:
    // The flag tells a handler that set an empty text apart from one that set none: the first
    // blanks the pane, the second leaves it as it was.
    explicit CPaneCmdUI(UINT id) : CCmdUI(id) {}
    void SetText(const CString& text) override {
        CCmdUI::SetText(text);
        m_bTextSet = true;
    }
    bool m_bTextSet = false;
};

// Horizontal room a pane's frame and margins take besides its text.
constexpr int kPanePadding = 8;

}  // namespace

BEGIN_MESSAGE_MAP(DBRecordListFrame, SECMDIChildWndX)
    ON_UPDATE_COMMAND_UI(cmd::ID_VIEW_PREVIEW_PANE, &DBRecordListFrame::OnUpdatePreviewPane)
    ON_COMMAND(cmd::ID_VIEW_PREVIEW_PANE, &DBRecordListFrame::OnPreviewPane)
END_MESSAGE_MAP()

DBRecordListFrame::DBRecordListFrame(CCommandRouter& router, DBDocument& doc, QWidget* parent)
    : SECMDIChildWndX(parent), m_router(router), m_pDoc(&doc), m_frameView(*this) {
    // The frame registers a view of its own, so it counts among the document's views even before a
    // list window exists.
    doc.AddView(&m_frameView);
    SetView(nullptr, &m_frameView, nullptr);
    // The filter sits on the application because key events go to the focused child widget, not to
    // this frame.
    qApp->installEventFilter(this);
    // Status panes and the frame's controls follow the route at every idle
    // pass, as the main window's commands do.
    m_idle = QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this,
                              [this]() { UpdateFrameCommandUI(); });
}

DBRecordListFrame::~DBRecordListFrame() {
    // The idle connection is cut first, so that no pane update runs on a half-destroyed frame.
    QObject::disconnect(m_idle);
    if (qApp != nullptr) qApp->removeEventFilter(this);
    // A frame destroyed without closing (its main window went first) still
    // lets its views go and leaves its document.
    if (!m_bClosing) ReleaseViews();
}

// The order matters: the control hook is set before CreateControlBars defines the toolbar, and the
// saved bar state is loaded only once the bars it describes exist. FALSE means that a bar could
// not be made.
BOOL DBRecordListFrame::Create() {
    if (!CreateStatusBar()) return FALSE;
    m_pToolBars = std::make_unique<CToolBarManager>(Inner(), m_router, GetButtonMap());
    m_pToolBars->SetControlCreated([this](UINT id, QWidget& control) { OnToolBarControlCreated(id, control); });
    SetToolBarManager(m_pToolBars.get());
    if (!CreateControlBars()) return FALSE;
    LoadBarState(GetSection());
    UpdateTitle();
    return TRUE;
}

void DBRecordListFrame::OnToolBarControlCreated(UINT /*id*/, QWidget& /*control*/) {}

BOOL DBRecordListFrame::CreateStatusBar() {
    auto* bar = new QStatusBar(&Inner());
    bar->setObjectName(QStringLiteral("Bar%1").arg(kStatusBarId));
    bar->setSizeGripEnabled(false);
    for (UINT id : kPaneIds) {
        auto* label = new QLabel(bar);
        label->setObjectName(QStringLiteral("Pane%1").arg(id));
        label->setFrameShape(QFrame::Panel);
        label->setFrameShadow(QFrame::Sunken);
        label->setContentsMargins(2, 0, 2, 0);
        // Only the first pane takes the spare width; the others are centred and get their width
        // from UpdatePane.
        const bool stretch = id == kPaneIds[0];
        if (!stretch) label->setAlignment(Qt::AlignCenter);
        bar->addWidget(label, stretch ? 1 : 0);
        m_panes[id] = label;
    }
    Inner().setStatusBar(bar);
    m_pStatusBar = bar;
    return TRUE;
}

BOOL DBRecordListFrame::CreateControlBars() {
    // The buttons that the main window's toolbars lack get their pictures
    // here (an action keeps the first picture it is given).
    for (unsigned id : GetToolBarButtons()) {
        // A zero entry names no command, so no action is looked up for it.
        if (id == 0) continue;
        QAction* action = m_router.Action(id);
        if (action->icon().isNull()) {
            const QIcon icon = RecordListButtonImage(id);
            if (!icon.isNull()) action->setIcon(icon);
        }
    }
    const resources::ToolBarDef def{kToolBarId, "Record List", GetToolBarButtons(), resources::DockSide::Top, 0, true};
    CFrameToolBar* bar = m_pToolBars->DefineDefaultToolBar(def);
    if (bar == nullptr || !bar->IsLoaded()) return FALSE;
    // The list's own keys (Ctrl+M, Ctrl+K, ...), routed like the menus.
    m_router.InstallAccelerators(resources::FindAccelerators(cmd::IDR_DATABASE), *this);
    EnableDocking(CBRS_ALIGN_ANY);
    return CreatePreviewBar();
}

BOOL DBRecordListFrame::CreatePreviewBar() {
    if (m_pDoc == nullptr) return FALSE;
    auto* bar = new DBRecordPreviewBar(*m_pDoc, &Inner());
    // By default Qt gives the bottom left corner to the bottom dock area. With a share below 1.0
    // the left area gets it, so bars docked at the left reach down beside the preview instead of
    // ending above it.
    if (PreviewBarShare() < 1.0) Inner().setCorner(Qt::BottomLeftCorner, Qt::LeftDockWidgetArea);
    Inner().addDockWidget(Qt::BottomDockWidgetArea, bar);
    Inner().resizeDocks({bar}, {PreviewBarHeight()}, Qt::Vertical);
    m_previewBar = bar;
    // If no list window exists yet, ReplaceListView makes the connection later.
    if (m_listWindow) bar->View().Follow(&m_listWindow->View());
    return TRUE;
}

DBRecordPreviewView* DBRecordListFrame::GetPreviewView() const {
    return m_previewBar ? &m_previewBar->View() : nullptr;
}

QLabel* DBRecordListFrame::GetPane(UINT id) const {
    auto it = m_panes.find(id);
    return it == m_panes.end() ? nullptr : it->second.data();
}

CFrameToolBar* DBRecordListFrame::GetToolBar() const {
    return m_pToolBars ? m_pToolBars->FindToolBar(kToolBarId) : nullptr;
}

// ---- views ----------------------------------------------------------------------------

DBRecordListView* DBRecordListFrame::GetListView() const { return m_listWindow ? &m_listWindow->View() : nullptr; }

// Takes ownership of made at once, so it is deleted even when the call is refused because the
// document is gone or the frame is closing. With a null made, MakeListWindow supplies the window.
// Returns the new view, or null when refused.
DBRecordListView* DBRecordListFrame::ReplaceListView(const DBRecordSet* records, DBRecordListWindow* made) {
    std::unique_ptr<DBRecordListWindow> given(made);
    if (m_pDoc == nullptr || m_bClosing) return nullptr;
    // The focus is noted before the swap, because the old window loses it when it goes.
    QWidget* focus = QApplication::focusWidget();
    const bool hadFocus = m_listWindow && focus != nullptr && (focus == m_listWindow || m_listWindow->isAncestorOf(focus));

    DBRecordListWindow* window = given ? given.release() : MakeListWindow();
    window->setObjectName(QStringLiteral("Pane%1").arg(kFirstPaneId));
    DBRecordListView& view = window->View();
    window->SetCommandFallback([this](UINT id) { RouteCommand(id); });
    view.SetCloseFrameHandler([this]() { CloseFromDocument(); });
    m_pDoc->AddView(&view);
    view.SetRecordSet(records);

    // The preview lets go of the old view, and the route and active target drop it, before its
    // window is destroyed; a pointer left in any of them would dangle.
    if (DBRecordPreviewView* preview = GetPreviewView()) preview->Follow(nullptr);
    if (DBRecordListWindow* old = m_listWindow) {
        RemoveRoutedView(&old->View());
        if (m_pActiveTarget == &old->View()) m_pActiveTarget = nullptr;
    }
    // The new window takes the old one's place and rectangle in the frame's
    // view area and the old one goes; it stores its column widths on its way
    // out, so the new one starts with them.
    m_listWindow = nullptr;
    // During this call m_listWindow is null, so GetListView and OwnsView see neither the old nor
    // the new window until the swap is done.
    SetView(PlaceListWindow(*window), &m_frameView, &view);
    m_listWindow = window;
    view.OnInitialUpdate();
    m_pActiveTarget = &view;
    AddRoutedView(&view);
    if (DBRecordPreviewView* preview = GetPreviewView()) preview->Follow(&view);
    if (hadFocus) window->GetView()->setFocus(Qt::OtherFocusReason);
    return &view;
}

void DBRecordListFrame::AddRoutedView(CCmdTarget* view) {
    // A view already on the list is not added again, so it is offered a command only once.
    if (view != nullptr && std::find(m_routedViews.begin(), m_routedViews.end(), view) == m_routedViews.end())
        m_routedViews.push_back(view);
}

void DBRecordListFrame::RemoveRoutedView(CCmdTarget* view) {
    m_routedViews.erase(std::remove(m_routedViews.begin(), m_routedViews.end(), view), m_routedViews.end());
}

// The active view is also in m_routedViews, hence the check that skips it there. With the list
// active and no other routed view, the route is list view, document, frame.
void DBRecordListFrame::AppendCommandRoute(std::vector<CCmdTarget*>& route) {
    if (m_pActiveTarget != nullptr) route.push_back(m_pActiveTarget);
    if (m_pDoc != nullptr && !m_bClosing) route.push_back(m_pDoc);
    for (CCmdTarget* view : m_routedViews)
        if (view != m_pActiveTarget) route.push_back(view);
    route.push_back(this);
}

// The first target that handles the command ends the walk. The panes are then refreshed at once
// instead of waiting for the next idle pass.
BOOL DBRecordListFrame::RouteCommand(UINT id) {
    std::vector<CCmdTarget*> route;
    AppendCommandRoute(route);
    bool handled = false;
    CallGuarded([&]() {
        for (CCmdTarget* target : route) {
            if (target->OnCommand(id)) {
                handled = true;
                break;
            }
        }
    });
    // The main window and the application come after the frame.
    if (!handled) return m_router.OnCommand(id) ? TRUE : FALSE;
    m_router.UpdateAll();
    UpdateFrameCommandUI();
    return TRUE;
}

bool DBRecordListFrame::OwnsView(const CView* view) const {
    return view == &m_frameView || (m_listWindow && view == &m_listWindow->View()) ||
           (m_previewBar && view == &m_previewBar->View());
}

// The preview is released before the list view it follows, and m_listWindow is cleared before the
// delete so that nothing run by the window's destructor finds it through the frame. Afterwards
// m_pDoc is null, which the other methods test before using the document.
void DBRecordListFrame::ReleaseViews() {
    m_pActiveTarget = nullptr;
    if (DBRecordPreviewView* preview = GetPreviewView()) preview->Release();
    if (DBRecordListWindow* window = m_listWindow) {
        RemoveRoutedView(&window->View());
        m_listWindow = nullptr;
        delete window;
    }
    m_routedViews.clear();
    SetView(nullptr, nullptr, nullptr);
    if (m_pDoc != nullptr) m_pDoc->RemoveView(&m_frameView);
    m_pDoc = nullptr;
}

// ---- status panes ---------------------------------------------------------------------

void DBRecordListFrame::UpdatePane(QLabel& label, UINT id, const std::vector<CCmdTarget*>& route) {
    // The first target that answers decides the pane, even if it sets no text; in that case the
    // old text stays.
    CPaneCmdUI state(id);
    for (CCmdTarget* target : route)
        if (target->OnUpdateCommand(&state)) break;
    if (!state.m_bTextSet) return;
    const QString text = ToQString(state.m_strText);
    // Unchanged text ends here, which spares a new layout at every idle pass.
    if (label.text() == text) return;
    label.setText(text);
    // A counting pane is as wide as its text; the sort pane stretches.
    if (id != kPaneIds[0]) {
        // For a text 40 pixels wide, the margins of 2 on each side and the padding of 8 give a
        // pane of 52.
        const int width = QFontMetrics(label.font()).horizontalAdvance(text) + kPanePadding +
                          label.contentsMargins().left() + label.contentsMargins().right();
        label.setFixedWidth(width);
    }
}

void DBRecordListFrame::UpdateFrameCommandUI() {
    // The flag stops a nested call, should an update handler lead back here.
    if (m_bUpdating || m_bClosing) return;
    m_bUpdating = true;
    CallGuarded([this]() {
        std::vector<CCmdTarget*> route;
        AppendCommandRoute(route);
        for (UINT id : kPaneIds)
            if (QLabel* label = GetPane(id)) UpdatePane(*label, id, route);
    });
    m_bUpdating = false;
}

void DBRecordListFrame::OnUpdatePreviewPane(CCmdUI* pCmdUI) {
    pCmdUI->Enable(m_previewBar ? TRUE : FALSE);
    // isVisibleTo asks whether the bar would show if the inner window did, so the check mark stays
    // right while the frame itself is hidden.
    pCmdUI->SetCheck(m_previewBar && m_previewBar->isVisibleTo(&Inner()) ? 1 : 0);
}

void DBRecordListFrame::OnPreviewPane() {
    if (!m_previewBar) return;
    m_previewBar->setVisible(!m_previewBar->isVisibleTo(&Inner()));
}

// ---- keys and closing -----------------------------------------------------------------

bool DBRecordListFrame::eventFilter(QObject* watched, QEvent* event) {
    // Tab and Backtab pressed in a widget of this frame go to the frame's own focus handling.
    // Widgets of another top-level window are left alone.
    if (event->type() == QEvent::KeyPress && watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) && isAncestorOf(widget) &&
            widget->window() == window())
            return PreTranslateTabKey(*key, Inner());
    }
    return SECMDIChildWndX::eventFilter(watched, event);
}

void DBRecordListFrame::SaveFrameState() {
    const std::string_view section = GetSection();
    CallGuarded([&]() {
        if (QMdiArea* area = mdiArea()) {
            // Only the sole child window sets the maximized default; with several open, closing
            // one leaves it unchanged.
            if (CountChildWindows(*area) == 1) SetDefaultToMaximized(isMaximized());
        }
        SaveWindowPlacement(*this, section);
        SaveBarState(section);
    });
}

// The document's way to close the frame: nobody is asked about changes, and a second call returns
// at once.
void DBRecordListFrame::CloseFromDocument() {
    if (m_bClosing) return;
    m_bClosing = true;
    SaveFrameState();
    ReleaseViews();
    CloseWithoutPrompt();
}

void DBRecordListFrame::closeEvent(QCloseEvent* event) {
    if (m_bClosing) {
        QMdiSubWindow::closeEvent(event);
        return;
    }
    // The document is kept in a local because ReleaseViews clears m_pDoc, and it is still needed
    // at the end.
    DBDocument* doc = m_pDoc;
    // One view belonging to another window is enough to make this false; the frame then closes
    // alone and the document stays open.
    bool last = doc != nullptr;
    if (doc != nullptr)
        for (const CView* view : doc->GetViews())
            if (!OwnsView(view)) last = false;
    // The last window of the database closes it: modified record editors
    // are asked about first, and a refusal keeps the window.
    if (last && !doc->SaveModified()) {
        event->ignore();
        return;
    }
    m_bClosing = true;
    SaveFrameState();
    ReleaseViews();
    QMdiSubWindow::closeEvent(event);
    // The document closes only after this frame has removed its views from it.
    if (last) doc->OnCloseDocument();
}

/*
 * Builds a database's main window around two linked views: the record list and the quick search
 * terms in a bar at its side. A choice in the mode combo becomes a command that is routed to the
 * views; the quick search view answers by calling back through the host methods, which swap the
 * list view and show or hide the bar. The combo then follows the view's mode, which is the one
 * true state. The term window, and with it the quick search view, must go before the record list
 * view, both in the destructor and in ReleaseViews.
 */
#include "records/ui/quick_search_frame.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDockWidget>
#include <QMainWindow>
#include <QFontMetrics>
#include <QMenu>
#include <QStyle>
#include <QTimer>

#include "framework/term_grid_list_box.h"
#include "framework/ui/context_menu.h"
#include "framework/ui/qt_text.h"
#include "platform/core/report.h"
#include "platform/ui/command_routing.h"
#include "records/db_command_state.h"
#include "records/db_document.h"
#include "records/group_view.h"
#include "records/record_list_view.h"
#include "records/ui/record_list_menus.h"
#include "resources/commands.h"

namespace {

using resources::ButtonMapEntry;

constexpr UINT kShowLabelString = 5316;  // "Show: "
constexpr unsigned kChildVisible = 0x50000000;
constexpr unsigned kChildVisibleTabStop = 0x50010000;
constexpr unsigned kDropDownList = 3;
constexpr unsigned kComboWidth = 150;
constexpr unsigned kComboListHeight = 300;

constexpr ButtonMapEntry kButtonMap[] = {
    {resources::kButtonMapText, cmd::ID_QUICK_MODE_LABEL, 0, kShowLabelString, kChildVisible, 0, 0, 0},
    {resources::kButtonMapCombo, cmd::ID_QUICK_MODE_COMBO, 0, cmd::ID_QUICK_MODE_COMBO,
     kChildVisibleTabStop | kDropDownList, resources::MakeButtonSize(kComboWidth, 0), kComboListHeight,
     kComboListHeight},
    {resources::kButtonMapEnd, 0, 0, 0, 0, 0, 0, 0},
};

constexpr unsigned kButtons[] = {
    cmd::ID_QUICK_MODE_LABEL,     cmd::ID_QUICK_MODE_COMBO, 0,
    ID_DB_CLEAR_MARKED,           cmd::ID_RECORD_MARK_ALL,  cmd::ID_RECORD_TOGGLE_MARKS, 0,
    cmd::ID_CONFIGURE_RECORD_LIST, cmd::ID_VIEW_PREVIEW_PANE, 0,
    cmd::ID_RECORD_FIND,          cmd::ID_RECORD_TOOLBAR_FIRST, cmd::ID_RECORD_TOOLBAR_PREVIOUS,
    cmd::ID_RECORD_TOOLBAR_NEXT,  cmd::ID_RECORD_TOOLBAR_LAST,
};

// The width a bar docked at the side starts with.
constexpr int kBarStartWidth = 200;

// The quick search bar: a docking bar that the user can move and float but
// not close (the mode shows and hides it), not even floating, where the
// window system could still send it a close. It closes with a hidden frame
// (the program ending).
class CQuickSearchBar : public QDockWidget {
public:
    CQuickSearchBar(const QString& title, QMainWindow& frame) : QDockWidget(title, &frame), m_frame(frame) {
        setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
        toggleViewAction()->setVisible(false);  // not in the window's menu of bars
    }

protected:
    void closeEvent(QCloseEvent* event) override {
        // The base handles the event first, so the ignore comes last and decides. With the frame
        // hidden, the base's answer stands and the bar can close.
        QDockWidget::closeEvent(event);
        if (m_frame.isVisible()) event->ignore();
    }

private:
    QMainWindow& m_frame;
};

}  // namespace

// ---- DBQuickSearchWindow ---------------------------------------------------------------

DBQuickSearchWindow::DBQuickSearchWindow(QWidget* parent)
    : CGridListWindow(parent, false, false), m_view(std::make_unique<DBQuickSearchView>()) {
    setObjectName(QStringLiteral("QuickSearchTerms"));
    // The list belongs to the view, so the view is already made in the initialiser list.
    SetList(&m_view->GetTermList());
    m_view->AttachKit(this);
}

DBQuickSearchWindow::~DBQuickSearchWindow() {
    // The term list stops being painted before the view (which owns it) goes.
    SetList(nullptr);
    m_view.reset();
}

void DBQuickSearchWindow::contextMenuEvent(QContextMenuEvent* event) {
    // Accepted even when there is no router, so that the request does not travel on to the parent
    // widget.
    event->accept();
    if (!m_router) return;
    QMenu menu(this);
    BuildPopupMenu(menu, RecordContextMenu(cmd::IDR_QUICK_SEARCH_CONTEXT),
                   *m_router);
    // A request from the keyboard has no meaningful pointer position; -1, -1 is passed in its
    // place.
    const bool keyboard = event->reason() == QContextMenuEvent::Keyboard;
    ShowContextMenu(*this, keyboard ? -1 : event->globalPos().x(), keyboard ? -1 : event->globalPos().y(), menu);
}

// ---- DBQuickSearchFrame ----------------------------------------------------------------

BEGIN_MESSAGE_MAP(DBQuickSearchFrame, DBRecordListFrame)
    ON_UPDATE_COMMAND_UI(cmd::ID_QUICK_MODE_COMBO, &DBQuickSearchFrame::OnUpdateModeControl)
    ON_UPDATE_COMMAND_UI(cmd::ID_QUICK_MODE_LABEL, &DBQuickSearchFrame::OnUpdateModeControl)
END_MESSAGE_MAP()

DBQuickSearchFrame::DBQuickSearchFrame(CCommandRouter& router, DBDocument& doc, QWidget* parent)
    : DBRecordListFrame(router, doc, parent), m_modeItems(GetQuickSearchModeItems()) {
    setObjectName(QStringLiteral("QuickSearchFrame"));
}

DBQuickSearchFrame::~DBQuickSearchFrame() {
    // The quick search view goes before the record list view it follows.
    if (m_termWindow) {
        // The view leaves the command route before the window that owns it is deleted. After
        // ReleaseViews the pointer is null and this step is skipped.
        RemoveRoutedView(&m_termWindow->View());
        delete m_termWindow.data();
    }
}

std::span<const unsigned> DBQuickSearchFrame::GetToolBarButtons() const { return kButtons; }

std::span<const resources::ButtonMapEntry> DBQuickSearchFrame::GetButtonMap() const { return kButtonMap; }

// Null until CreateControlBars has made the term window, and again once ReleaseViews has dropped
// it; callers must check.
DBQuickSearchView* DBQuickSearchFrame::GetQuickSearchView() const {
    return m_termWindow ? &m_termWindow->View() : nullptr;
}

QComboBox* DBQuickSearchFrame::GetModeCombo() const {
    CFrameToolBar* bar = GetToolBar();
    return bar != nullptr ? qobject_cast<QComboBox*>(bar->ControlOf(cmd::ID_QUICK_MODE_COMBO)) : nullptr;
}

BOOL DBQuickSearchFrame::CreateControlBars() {
    if (!DBRecordListFrame::CreateControlBars()) return FALSE;
    // The base call builds the toolbar, and with it the combo. Without the combo the user could
    // not change the mode, so the frame's creation fails.
    if (GetModeCombo() == nullptr) return FALSE;

    // The quick search bar at the left, holding the term list.
    auto* bar = new CQuickSearchBar(QStringLiteral("Quick Search Contents"), Inner());
    // Qt recognises a dock widget by its object name when it saves and restores a window's layout,
    // so the name must stay the same and be unique in the window.
    bar->setObjectName(QStringLiteral("Bar%1").arg(kQuickSearchBarId));
    bar->setAllowedAreas(Qt::AllDockWidgetAreas);
    auto* terms = new DBQuickSearchWindow(bar);
    terms->SetRouter(&Router());
    terms->SetCommandSink([this](UINT id) { RouteCommand(id); });
    bar->setWidget(terms);
    Inner().addDockWidget(Qt::LeftDockWidgetArea, bar);
    Inner().resizeDocks({bar}, {kBarStartWidth}, Qt::Horizontal);
    m_bar = bar;
    m_termWindow = terms;

    DBQuickSearchView& view = terms->View();
    // The host is set before the view joins the document and the command route, so that an update
    // or command arriving by either finds it in place.
    view.SetHost(this);
    GetDBDocument()->AddView(&view);
    AddRoutedView(&view);
    return TRUE;
}

// Works on the control it is handed, since the toolbar can make the combo anew; each new combo
// needs its items, width and connection again.
void DBQuickSearchFrame::OnToolBarControlCreated(UINT id, QWidget& control) {
    if (auto* combo = qobject_cast<QComboBox*>(&control); combo != nullptr && id == cmd::ID_QUICK_MODE_COMBO)
        FillModeCombo(*combo);
}

void DBQuickSearchFrame::FillModeCombo(QComboBox& combo) {
    combo.clear();
    int widest = 0;
    const QFontMetrics metrics(combo.font());
    for (const QuickSearchModeItem& item : m_modeItems) {
        const QString text = ToQString(item.text);
        combo.addItem(text, QVariant::fromValue(static_cast<uint>(item.command)));
        widest = std::max(widest, metrics.horizontalAdvance(text));
    }
    // The widest item, the drop-down arrow's room, the two edges and a margin.
    const QStyle* style = combo.style();
    const int arrow = style->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &combo);
    const int edge = style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, &combo);
    // For example, a widest text of 120 pixels, an arrow of 16 and edges of 2 give 120 + 16 + 4 +
    // 16 = 156.
    combo.setFixedWidth(widest + arrow + 2 * edge + 16);
    combo.setMaxVisibleItems(static_cast<int>(m_modeItems.size()));
    // The activated signal comes only from a user's choice. The setCurrentIndex calls in this
    // class do not raise it, so showing a mode never runs its command.
    QObject::connect(&combo, &QComboBox::activated, this, [this](int index) { OnModeChosen(index); });
}

void DBQuickSearchFrame::OnModeChosen(int item) {
    QComboBox* combo = GetModeCombo();
    DBQuickSearchView* view = GetQuickSearchView();
    const UINT command = ChooseQuickSearchMode(m_modeItems, item);
    if (command == 0) {
        // Not choosable: back to the present mode.
        if (combo != nullptr && view != nullptr) combo->setCurrentIndex(view->GetMode());
        return;
    }
    if (combo != nullptr) combo->setCurrentIndex(item);
    RouteCommand(command);
}

BOOL DBQuickSearchFrame::CreateWindows() {
    if (!Create()) return FALSE;
    // The window's first list: the records come with the first mode.
    if (ReplaceListView(nullptr, ListKind::Records) == nullptr) return FALSE;
    if (DBQuickSearchView* view = GetQuickSearchView()) view->OnInitialUpdate();
    return TRUE;
}

DBRecordListView* DBQuickSearchFrame::ReplaceListView(const DBRecordSet* records, ListKind kind) {
    // Only Groups needs a window with its own kind of view; for the other kinds the null leaves
    // the window to the base class.
    DBRecordListWindow* window =
        kind == ListKind::Group ? new DBRecordListWindow(std::make_unique<DBGroupView>()) : nullptr;
    return DBRecordListFrame::ReplaceListView(records, window);
}

void DBQuickSearchFrame::ShowQuickSearchBar(bool show) {
    // Recorded before anything else, because a waiting show reads it when it runs. After show and
    // then hide in one pass, the timer finds false and leaves the bar hidden.
    m_bBarWanted = show;
    if (!m_bar) return;
    if (!show) {
        m_bar->hide();
        return;
    }
    QPointer<DBQuickSearchFrame> self(this);
    QTimer::singleShot(0, this, [self]() {
        if (self && self->m_bBarWanted && self->m_bar) self->m_bar->show();
    });
}

// Runs the command at the next pass of the event loop, so the caller finishes first. It goes
// straight to the quick search view, not along the command route. The view is looked up when the
// timer fires, since it may have gone in the meantime, and the actions and the combo are refreshed
// afterwards because the command can change the mode.
void DBQuickSearchFrame::PostCommand(UINT id) {
    QPointer<DBQuickSearchFrame> self(this);
    QTimer::singleShot(0, this, [self, id]() {
        if (!self) return;
        if (DBQuickSearchView* view = self->GetQuickSearchView()) {
            CallGuarded([view, id]() { view->OnCommand(id); });
            self->Router().UpdateAll();
            self->UpdateFrameCommandUI();
        }
    });
}

void DBQuickSearchFrame::UpdateFrameCommandUI() {
    DBRecordListFrame::UpdateFrameCommandUI();
    QComboBox* combo = GetModeCombo();
    DBQuickSearchView* view = GetQuickSearchView();
    // A combo with the focus may be in the middle of a keyboard choice, which a reset at idle time
    // would undo.
    if (combo == nullptr || view == nullptr || combo->hasFocus()) return;
    if (combo->currentIndex() != view->GetMode()) combo->setCurrentIndex(view->GetMode());
}

void DBQuickSearchFrame::OnUpdateModeControl(CCmdUI* pCmdUI) { pCmdUI->Enable(GetQuickSearchView() != nullptr); }

void DBQuickSearchFrame::ReleaseViews() {
    if (DBQuickSearchWindow* terms = m_termWindow) {
        RemoveRoutedView(&terms->View());
        // Cleared before the delete, so that GetQuickSearchView and OwnsView no longer reach the
        // view while it is being destroyed. The local pointer keeps the window for the delete.
        m_termWindow = nullptr;
        delete terms;
    }
    DBRecordListFrame::ReleaseViews();
}

bool DBQuickSearchFrame::OwnsView(const CView* view) const {
    return (m_termWindow && view == &m_termWindow->View()) || DBRecordListFrame::OwnsView(view);
}

DBQuickSearchFrame* MakeQuickSearchFrame(CCommandRouter& router, DBDocument& doc) {
    auto* frame = new DBQuickSearchFrame(router, doc);
    // CreateWindows is a separate step from the constructor because it can fail, and because it
    // calls virtual functions that need the finished object.
    if (!frame->CreateWindows()) {
        delete frame;  // its views leave the document as it goes
        return nullptr;
    }
    return frame;
}

/*
 * Connects the record grid of a DBRecordListView to Qt: paints, drops, commands and context menu
 * requests that reach the window are handed to the view it owns. Two event filters on the table's
 * viewport take care of paint reports and drops, while the command sink tries the view before the
 * fallback. The constructor and destructor keep a list of live windows, through which the shared
 * context menu hook gets from a view back to its window. The drag service and the menu hook are
 * set through static functions, so they serve record lists in general and not one window.
 */
#include "records/ui/record_list_window.h"

#include <QContextMenuEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QApplication>
#include <QMenu>
#include <QEvent>
#include <QTableView>
#include <QTimer>
#include <algorithm>
#include <vector>

#include "framework/ui/context_menu.h"
#include "framework/ui/qt_text.h"
#include "platform/ui/command_routing.h"
#include "platform/ui/qt_drag.h"
#include "records/record_list_data.h"
#include "records/db_document.h"
#include "records/record_list_view.h"
#include "records/ui/record_list_images.h"
#include "records/ui/record_list_menus.h"
#include "resources/commands.h"

namespace {

// The live windows, so that the context menu hook finds the window of a view.
std::vector<DBRecordListWindow*>& LiveWindows() {
    static std::vector<DBRecordListWindow*> windows;
    return windows;
}

}  // namespace

// Works in two passes: the first takes out the old group items and notes the action that followed
// them, the second puts the current groups in at that place. A menu without an item in the group
// range is left as it is, so the function can run for a menu that is not the group submenu.
void FillRecordListGroupItems(QMenu& menu, DBRecordListView& view, CCommandRouter& router) {
    const QList<QAction*> actions = menu.actions();
    QAction* before = nullptr;
    bool holdsGroups = false;
    for (QAction* action : actions) {
        const UINT id = CCommandRouter::CommandId(action);
        if (id >= cmd::ID_RECORD_GROUP_FIRST && id <= cmd::ID_RECORD_GROUP_LAST) {
            holdsGroups = true;
            menu.removeAction(action);
        } else if (holdsGroups && before == nullptr) {
            // When the group items end the menu, before stays null, and insertAction with a null
            // position appends.
            before = action;
        }
    }
    if (!holdsGroups) return;
    DBDocument* doc = view.GetDBDocument();
    if (doc == nullptr) return;
    const CStringArray texts = GetGroupMenuTexts(doc->GetDatabase());
    // Both ends of the id range count, hence the + 1. Texts beyond the range have no command id
    // and are left out; three texts take the ids FIRST, FIRST + 1 and FIRST + 2.
    const std::size_t count = std::min<std::size_t>(
        texts.size(), cmd::ID_RECORD_GROUP_LAST - cmd::ID_RECORD_GROUP_FIRST + 1);
    QList<QAction*> added;
    for (std::size_t i = 0; i < count; ++i) {
        QAction* action = router.Action(cmd::ID_RECORD_GROUP_FIRST + static_cast<UINT>(i));
        // The action comes from the router rather than from this menu, so its text is set again at
        // each opening to follow the present groups.
        action->setText(ToQString(texts[i]));
        menu.insertAction(before, action);
        added.push_back(action);
    }
    // The menu's own update ran before this function was called, so the actions inserted here need
    // an update of their own.
    router.UpdateActions(added);
}

namespace {

// A row that could not be read while the list was painting is only noted
// then (a message box inside painting would paint again); once the paint is
// over, the next pass of the event loop shows the note.
class PaintReportFilter : public QObject {
public:
    PaintReportFilter(QObject* parent, CRecordGridListBox& grid) : QObject(parent), m_grid(grid) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && !m_bQueued) {
            // Several paints before the timer fires share one queued check.
            m_bQueued = true;
            QTimer::singleShot(0, this, [this]() {
                // Cleared before the report is shown, so that a paint caused by the message box
                // can queue the next check.
                m_bQueued = false;
                if (m_grid.HasPendingReport()) m_grid.ShowPendingReport();
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    CRecordGridListBox& m_grid;
    bool m_bQueued = false;
};

// The list as a drop target of records (record_list_data.h): the view
// answers a drag and copies what is dropped.
class DropTargetFilter : public QObject {
public:
    DropTargetFilter(QObject* parent, DBRecordListView& view) : QObject(parent), m_view(view) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop)
            return QObject::eventFilter(watched, event);
        // The three types let through above all derive from QDropEvent, which is what makes this
        // cast valid.
        auto* drop = static_cast<QDropEvent*>(event);
        const QtMimeDataObject offered(drop->mimeData());
        if (m_view.OnDragOver(offered) == DBRecordListView::kDropNone) {
            drop->ignore();
            // A refused drag is consumed too; otherwise the table's own drag handling would still
            // see the event.
            return true;
        }
        drop->setDropAction(Qt::MoveAction);
        drop->accept();
        if (type == QEvent::Drop) m_view.OnDrop(offered);
        return true;
    }

private:
    DBRecordListView& m_view;
};

}  // namespace

DBRecordListWindow::DBRecordListWindow(QWidget* parent)
    : DBRecordListWindow(std::make_unique<DBRecordListView>(), parent) {}

DBRecordListWindow::DBRecordListWindow(std::unique_ptr<DBRecordListView> view, QWidget* parent)
    : CGridListWindow(parent, true, true), m_view(std::move(view)) {
    setObjectName(QStringLiteral("RecordList"));
    SetSideImages(RecordMarkImage(false), RecordMarkImage(true));
    SetList(&m_view->GetGrid());
    m_view->AttachKit(this);
    m_pPaintReport = new PaintReportFilter(this, m_view->GetGrid());
    // A scroll area's paint and drop events arrive at its viewport, so the filters are installed
    // there and not on the table.
    GetView()->viewport()->installEventFilter(m_pPaintReport);
    GetView()->viewport()->setAcceptDrops(true);
    GetView()->setAcceptDrops(true);
    m_pDropTarget = new DropTargetFilter(this, *m_view);
    GetView()->viewport()->installEventFilter(m_pDropTarget);
    // m_fallback is read when a command arrives, so it may be set after construction. A command
    // that the view does not handle is dropped while there is no fallback.
    SetCommandSink([this](UINT id) {
        if (!m_view->OnCommand(id) && m_fallback) m_fallback(id);
    });
    LiveWindows().push_back(this);
}

DBRecordListWindow::~DBRecordListWindow() {
    // Both filters hold references to the view or its grid. As children they would be deleted by
    // QObject's destructor, after the view has gone, so they are deleted here first.
    delete m_pPaintReport;
    delete m_pDropTarget;
    auto& live = LiveWindows();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
    // The grid stops painting and taking keys here, yet keeps reading its
    // column widths from this window while the view stores them on its way
    // out; only then does the view go.
    SetList(nullptr);
    m_view->AttachKit(this);
    m_view.reset();
}

// Compares addresses and does not follow the pointer it is given.
DBRecordListWindow* DBRecordListWindow::WindowOf(const DBRecordListView* view) {
    for (DBRecordListWindow* window : LiveWindows())
        if (window->m_view.get() == view) return window;
    return nullptr;
}

void DBRecordListWindow::contextMenuEvent(QContextMenuEvent* event) {
    if (event->reason() == QContextMenuEvent::Keyboard) {
        // The menu key has no mouse position; -1, -1 tells the view so.
        m_view->OnContextMenu(-1, -1);
    } else {
        m_view->OnContextMenu(event->globalPos().x(), event->globalPos().y());
    }
    event->accept();
}

void InstallRecordDragService() {
    CRecordGridListBox::SetDragService(
        [](const std::vector<BYTE>& listData, const std::vector<BYTE>& sourceBlock, bool canMove) {
            // The widget with the focus stands as the drag's source; it is null when no widget of
            // the program has the focus.
            QWidget* source = QApplication::focusWidget();
            CMemDataObject data;
            data.SetData(kRecordListDataFormat, listData);
            data.SetData(kDragDropSourceFormat, sourceBlock);
            return RunDrag(source, data, canMove);
        });
}

void InstallRecordListContextMenu(CCommandRouter& router) {
    // The hook is static and may outlive the router. The guarded pointer becomes null when the
    // router is destroyed, and the hook then shows no menu.
    QPointer<CCommandRouter> guarded(&router);
    DBRecordListView::SetContextMenuHook([guarded](DBRecordListView& view, UINT menuId, int x, int y) {
        DBRecordListWindow* window = DBRecordListWindow::WindowOf(&view);
        if (window == nullptr || !guarded) return;
        CCommandRouter& r = *guarded;
        QMenu menu(window);
        // The menu and this callback both end with the hook call, so the references to view and
        // router need to hold no longer than that.
        BuildPopupMenu(menu, RecordContextMenu(menuId), r, [&view, &r](QMenu& shown) { FillRecordListGroupItems(shown, view, r); });
        ShowContextMenu(*window, x, y, menu);
    });
}

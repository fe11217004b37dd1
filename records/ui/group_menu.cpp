/*
 * Keeps menus titled "&Groups" in step with the database by rebuilding their group items each time
 * one is shown. An event filter on the application object catches the Show event, asks a callback
 * for the active document and calls RebuildGroupMenu. That function reads the group names and lets
 * RebuildMenuItems edit the menu through the QMenuItems adapter, which records the actions it
 * inserts so that their enabling can be refreshed afterwards.
 */
#include "records/ui/group_menu.h"

#include <QApplication>
#include <QEvent>
#include <QMenu>
#include <QPointer>

#include "framework/ui/qt_text.h"
#include "platform/ui/command_routing.h"
#include "records/db_document.h"
#include "records/menu_items.h"
#include "records/record_list_view.h"
#include "resources/commands.h"
#include "storage/db/db_database.h"

namespace {

// A QMenu seen as a list of command items.
class QMenuItems : public IMenuItems {
public:
    QMenuItems(QMenu& menu, CCommandRouter& router) : m_menu(menu), m_router(router) {}
    int GetItemCount() const override { return static_cast<int>(m_menu.actions().size()); }
    UINT GetItemId(int pos) const override { return CCommandRouter::CommandId(m_menu.actions().at(pos)); }
    void DeleteItem(int pos) override { m_menu.removeAction(m_menu.actions().at(pos)); }
    void InsertItem(int pos, UINT id, const CString& text) override {
        QAction* action = m_router.Action(id);
        action->setText(ToQString(text));
        const QList<QAction*> actions = m_menu.actions();
        // A null position action makes QMenu append, so a pos at or past the end puts the item
        // last.
        m_menu.insertAction(pos < actions.size() ? actions.at(pos) : nullptr, action);
        added.push_back(action);
    }
    QList<QAction*> added;

private:
    QMenu& m_menu;
    CCommandRouter& m_router;
};

class GroupMenuWatcher : public QObject {
public:
    GroupMenuWatcher(CCommandRouter& router, std::function<DBDocument*()> activeDocument)
        : QObject(&router), m_router(&router), m_activeDocument(std::move(activeDocument)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && m_router) {
            auto* menu = qobject_cast<QMenu*>(watched);
            if (menu != nullptr && menu->title() == QStringLiteral("&Groups")) {
                // With no active document the menu keeps the items it had.
                if (DBDocument* doc = m_activeDocument()) RebuildGroupMenu(*menu, *doc, *m_router);
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QPointer<CCommandRouter> m_router;
    std::function<DBDocument*()> m_activeDocument;
};

}  // namespace

void RebuildGroupMenu(QMenu& menu, DBDocument& doc, CCommandRouter& router) {
    CStringArray names;
    doc.GetDatabase().GetGroupNames(names);
    QMenuItems items(menu, router);
    const int count = RebuildMenuItems(items, cmd::ID_DB_GROUP_FIRST, names, DBRecordListView::kMsgNoGroups);
    router.UpdateActions(items.added);
    // With no groups the added item is only a message. It is disabled after UpdateActions so that
    // the refresh cannot leave it enabled.
    if (count == 0 && !items.added.isEmpty()) items.added.front()->setEnabled(false);
}

void InstallGroupMenu(CCommandRouter& router, std::function<DBDocument*()> activeDocument) {
    // While a watcher lives, further calls return without using their callback. The watcher is a
    // child of the router, so it dies with it; the pointer then turns null and a later call can
    // install a new one.
    static QPointer<GroupMenuWatcher> installed;
    if (installed) return;
    installed = new GroupMenuWatcher(router, std::move(activeDocument));
    qApp->installEventFilter(installed);
}

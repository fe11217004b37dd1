#pragma once
// The database window's Groups menu: each time it is shown, its run of
// group items (32915 onward) is rebuilt from the active database's group
// names (RebuildMenuItems, records/menu_items.h), or one disabled item
// "<This database does not contain any groups>".

#include <functional>

class CCommandRouter;
class DBDocument;
class QMenu;

// Rebuilds menu's group items for doc and updates their enabling.
void RebuildGroupMenu(QMenu& menu, DBDocument& doc, CCommandRouter& router);

// Watches every menu titled "&Groups" being shown; activeDocument gives the
// database of the active window (null: none).
void InstallGroupMenu(CCommandRouter& router, std::function<DBDocument*()> activeDocument);

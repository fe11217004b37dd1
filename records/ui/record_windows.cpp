/*
 * Ties frame resource ids to the functions that make the database layer's windows. A registered
 * callback checks the class of the document it gets and that the main window exists, and answers
 * nullptr when either check fails. The main window is looked up when a callback runs, so
 * registration can come before it is made; app is held by reference and must outlive the
 * callbacks. After the frame kinds, the installers of dialogs, sheets and services run.
 */
#include "records/ui/record_windows.h"

#include "records/ui/group_frame.h"
#include "records/ui/group_menu.h"

#include "framework/ui/application_window.h"
#include "framework/ui/main_frame.h"
#include "framework/ui/open_url_qt.h"
#include "records/db_document.h"
#include "records/ui/database_sheets.h"
#include "records/ui/global_ops_dialogs.h"
#include "records/ui/go_to_dialog.h"
#include "records/ui/group_name_dialog.h"
#include "records/ui/quick_search_frame.h"
#include "records/ui/record_edit_frame.h"
#include "records/ui/record_list_layout_page.h"
#include "records/ui/record_list_window.h"
#include "records/ui/search_frame.h"
#include "records/ui/insert_term_dialog.h"
#include "records/ui/record_edit_options_page.h"
#include "records/ui/default_custom_sort_pages.h"
#include "records/ui/workform_frame.h"
#include "resources/commands.h"
#include "storage/db/db_record.h"

namespace {

// The resource id of the database document template.
constexpr UINT kDatabaseTemplate = 2;

}  // namespace

void InstallRecordWindows(CBibrexWinApp& app) {
    app.Frames().RegisterFrameKind(kDatabaseTemplate, [&app](CDocTemplate&, CDocument& doc) -> SECMDIChildWndX* {
        auto* database = dynamic_cast<DBDocument*>(&doc);
        CMainFrame* main = app.GetMainFrame();
        // The two menu installers that follow need the main window's router, so they are called
        // here and not at registration; they run again for each database window made.
        if (database == nullptr || main == nullptr) return nullptr;
        // The menus of the windows carry the main window's actions.
        InstallRecordListContextMenu(main->Router());
        // The database is looked up at the moment of the call from the active child window. A
        // child that is not a record list frame, or no child, gives nullptr.
        InstallGroupMenu(main->Router(), [&app]() -> DBDocument* {
            CMainFrame* frame = app.GetMainFrame();
            auto* child = frame != nullptr ? dynamic_cast<DBRecordListFrame*>(frame->GetActiveChild()) : nullptr;
            return child != nullptr ? child->GetDBDocument() : nullptr;
        });
        return MakeQuickSearchFrame(main->Router(), *database);
    });
    // Group, search and duplicates windows show the same document class as the database window, so
    // the resource id alone decides which frame is made.
    app.Frames().RegisterFrameKind(DBDocument::kGroupResource, [&app](CDocTemplate&, CDocument& doc) -> SECMDIChildWndX* {
        auto* database = dynamic_cast<DBDocument*>(&doc);
        CMainFrame* main = app.GetMainFrame();
        if (database == nullptr || main == nullptr) return nullptr;
        return MakeGroupFrame(main->Router(), *database);
    });
    app.Frames().RegisterFrameKind(cmd::IDR_RECORD_EDITOR, [&app](CDocTemplate&, CDocument& doc) -> SECMDIChildWndX* {
        // In the editor the record itself is the document, so the cast goes to DBRecord and not to
        // DBDocument.
        auto* record = dynamic_cast<DBRecord*>(&doc);
        CMainFrame* main = app.GetMainFrame();
        if (record == nullptr || main == nullptr) return nullptr;
        return MakeRecordEditFrame(main->Router(), *record);
    });
    app.Frames().RegisterFrameKind(DBDocument::kSearchResource, [&app](CDocTemplate&, CDocument& doc) -> SECMDIChildWndX* {
        auto* database = dynamic_cast<DBDocument*>(&doc);
        CMainFrame* main = app.GetMainFrame();
        if (database == nullptr || main == nullptr) return nullptr;
        // May be nullptr too, when the frame could not create its windows; the same holds for
        // MakeDupeFrame below.
        return MakeSearchFrame(main->Router(), *database);
    });
    app.Frames().RegisterFrameKind(DBDocument::kDuplicatesResource, [&app](CDocTemplate&, CDocument& doc) -> SECMDIChildWndX* {
        auto* database = dynamic_cast<DBDocument*>(&doc);
        CMainFrame* main = app.GetMainFrame();
        if (database == nullptr || main == nullptr) return nullptr;
        return MakeDupeFrame(main->Router(), *database);
    });
    // These installers do not ask for the main window, so they can run straight away.
    InstallWorkformWindows(app);
    InstallDefaultCustomSortPages();
    InstallInsertTermDialog();
    InstallConfigureEditRecordSheet();
    InstallGoToPrompt();
    InstallGroupNameDialog();
    InstallGlobalOpsDialogs();
    InstallRecordListLayoutSheet();
    InstallDatabaseSheets();
    InstallQtUrlOpener();
    InstallRecordDragService();
}

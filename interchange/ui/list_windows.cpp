/*
 * Registers the same factory for both list kinds; each call looks up the main frame afresh and
 * returns null when the document is not a list or there is no main frame yet.
 */
#include "interchange/ui/list_windows.h"

#include "framework/ui/application_window.h"
#include "framework/ui/main_frame.h"
#include "interchange/list_doc.h"
#include "interchange/ui/list_frame.h"
#include "resources/commands.h"

void InstallListWindows(CBibrexWinApp& app) {
    for (UINT kind : {UINT{cmd::IDR_JOURNAL_LIST}, UINT{cmd::IDR_TERM_LIST}}) {
        app.Frames().RegisterFrameKind(kind, [&app](CDocTemplate&, CDocument& doc) -> SECMDIChildWndX* {
            auto* list = dynamic_cast<CGenericListDoc*>(&doc);
            CMainFrame* main = app.GetMainFrame();
            if (list == nullptr || main == nullptr) return nullptr;
            return MakeListFrame(main->Router(), *list);
        });
    }
}

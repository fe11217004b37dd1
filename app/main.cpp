// The program's entry point: the application object does the rest (start-up,
// the event loop and shut-down). Here the layers above the framework give it
// their document classes and windows: the database document of records/, its
// main window and its Rebuild Database command.
#include "framework/ui/application_window.h"
#include "records/database_conversion.h"
#include "records/db_document.h"
#include "records/ui/record_windows.h"

int main(int argc, char** argv) {
    CAppStartOptions options;
    options.adjustTemplateClasses = [](CAppTemplateClasses& classes) {
        classes.database = RUNTIME_CLASS(DBDocument);
    };
    options.updateRecordDocuments = [](CDocTemplate& databaseTemplate, CView* pSender, long lHint,
                                       CObject* pHint) {
        UpdateAllRecordDocuments(databaseTemplate, pSender, lHint, pHint);
    };
    options.installWindows = [](CBibrexWinApp& app) {
        InstallRecordWindows(app);
        InstallDatabaseConverters(app);
    };
    return RunBibrex(argc, argv, std::move(options));
}

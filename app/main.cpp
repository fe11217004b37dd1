// The program's entry point: the application object does the rest (start-up,
// the event loop and shut-down). Here the layers above the framework give it
// their document classes and windows: the database document of records/ and
// its main window, and the output style document of formatting/ (no window
// of its own yet: a style opened for a window is refused and closed), and
// the save dialog of saved bibliographies from output/.
#include "formatting/output_style_doc.h"
#include "framework/ui/application_window.h"
#include "output/ui/format_file_dialog.h"
#include "records/db_document.h"
#include "records/ui/record_windows.h"

int main(int argc, char** argv) {
    CAppStartOptions options;
    options.adjustTemplateClasses = [](CAppTemplateClasses& classes) {
        classes.database = RUNTIME_CLASS(DBDocument);
        classes.outputStyle = RUNTIME_CLASS(COutputStyleDoc);
    };
    options.updateRecordDocuments = [](CDocTemplate& databaseTemplate, CView* pSender, long lHint,
                                       CObject* pHint) {
        UpdateAllRecordDocuments(databaseTemplate, pSender, lHint, pHint);
    };
    options.installWindows = [](CBibrexWinApp& app) {
        InstallRecordWindows(app);
        // The save dialog of saved bibliographies, for the program's life.
        static QtFormatFilePromptScope formatFilePrompts;
    };
    return RunBibrex(argc, argv, std::move(options));
}

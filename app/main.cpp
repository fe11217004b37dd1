// The program's entry point: the application object does the rest (start-up,
// the event loop and shut-down). Here the layers above the framework give it
// their document classes and windows: the database document of records/, its
// main window and its Rebuild Database command, the output style document of
// formatting/ with its editor window, the term and journal list documents of interchange/
// with their windows, the import window, the save dialog of saved bibliographies and the RTF font table from output/,
// and the in-text citations of citations/.
#include "bibliography/ui/bibliography_preview.h"
#include "bibliography/ui/bibliography_sheets.h"
#include "bibliography/ui/subject_preview.h"
#include "citations/copy_in_text_citations.h"
#include "formatting/output_style_doc.h"
#include "formatting/ui/output_style_view.h"
#include "framework/ui/application_window.h"
#include "interchange/file_conversion.h"
#include "interchange/list_doc.h"
#include "interchange/ui/import_file_doc.h"
#include "interchange/ui/import_file_frame.h"
#include "interchange/ui/list_windows.h"
#include "interchange/ui/url_frame.h"
#include "interchange/previous_version_workforms.h"
#include "interchange/ui/automation_bus.h"
#include "interchange/ui/interchange_dialogs.h"
#include "interchange/ui/list_type_dialog.h"
#include "output/ui/font_table_provider.h"
#include "output/ui/format_file_dialog.h"
#include "output/ui/printer_setup.h"
#include "records/database_conversion.h"
#include "records/db_document.h"
#include "records/ui/record_windows.h"

int main(int argc, char** argv) {
    CAppStartOptions options;
    options.adjustTemplateClasses = [](CAppTemplateClasses& classes) {
        classes.database = RUNTIME_CLASS(DBDocument);
        classes.outputStyle = RUNTIME_CLASS(COutputStyleDoc);
        classes.termList = RUNTIME_CLASS(CTermListDoc);
        classes.journalList = RUNTIME_CLASS(CJournalListDoc);
        classes.importFile = RUNTIME_CLASS(CImportFileDoc);
    };
    options.updateRecordDocuments = [](CDocTemplate& databaseTemplate, CView* pSender, long lHint,
                                       CObject* pHint) {
        UpdateAllRecordDocuments(databaseTemplate, pSender, lHint, pHint);
    };
    options.installWindows = [](CBibrexWinApp& app) {
        InstallRecordWindows(app);
        InstallListWindows(app);
        InstallOutputStyleWindows(app);
        // Web-page records: their window, the network and the address prompt.
        InstallWebPageWindows(app);
        // The import window of Import Text File.
        InstallImportFileWindows(app);
        // The save dialog of saved bibliographies, for the program's life.
        static QtFormatFilePromptScope formatFilePrompts;
        // The font table of the RTF files the program writes.
        static QtFontTableProviderScope fontTable;
        // The workform steps of converting older databases; with them the
        // conversions are offered.
        InstallPreviousVersionWorkforms();
        InstallInterchangeDialogs();
        InstallDatabaseConverters(app);
        // The conversions of the other previous-version files and Convert
        // File (after the database's, which they call for databases).
        InstallFileConverters(app);
        InstallListTypeDialog();
        // Configure Bibliography and Configure Copy Special.
        InstallBibliographySheets();
        // The record lists' bibliography preview and printing.
        InstallBibliographyWindows();
        InstallSubjectBibliographyWindows();
        // The database window's Copy In-text Citations.
        InstallCopyInTextCitations();
        // File > Print Setup: the printer later printing starts from.
        app.SetPrintSetup([](QWidget* parent) { RunPrintSetup(parent); });
        // The automation objects on the session bus (none when it is not
        // reachable or another copy owns the name).
        InstallAutomation(app);
    };
    return RunBibrex(argc, argv, std::move(options));
}

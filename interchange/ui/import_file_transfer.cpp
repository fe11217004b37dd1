/*
 * Carries out one import of a text file into a database by one of two routes. The delimited route
 * opens the database as a document of the program and hands it to the importer. The tagged route
 * drives a component through a fixed series of calls and polls it for progress. Both end in
 * StoreDatabase, so a database joins the recent list here only after its import has run.
 * Exceptions are not caught here and pass to the caller.
 */
#include "interchange/ui/import_file_transfer.h"

#include <filesystem>

#include "framework/file_locations_recent.h"
#include "framework/open_files.h"
#include "framework/progress.h"
#include "interchange/delimited_import.h"
#include "interchange/ui/tagged_transfer_component.h"
#include "platform/core/report.h"
#include "platform/core/string_resource.h"
#include "platform/core/ui_services.h"
#include "platform/core/utf8.h"
#include "records/db_document.h"

namespace {

constexpr UINT kProgressCaption = 5323;  // "Importing Records..."
constexpr UINT kOpenForImport = 6;       // with its window, created when missing, for writing

constexpr const char* kRefusedWithoutReason = "The tagged-file transfer component could not transfer the file.";

// A step's FALSE, reported with the component's reason.
void ReportRefusal(CTaggedTransferComponent& component) {
    CString reason = component.LastError();
    if (reason.empty()) reason = kRefusedWithoutReason;
    AfxMessageBox(reason, MB_OK | MB_ICONEXCLAMATION);
}

void StoreDatabase(const CImportFileSettings& settings) {
    settings.SaveDatabase();
    GetRecentDatabases().Add(settings.database);
    GetRecentDatabases().WriteList();
}

}  // namespace

CString ImportFileTitle(const CString& path) { return FromUtf8(std::filesystem::path(path).filename().string()); }

bool TransferDelimitedFile(const CImportTransferRequest& request) {
    auto* app = dynamic_cast<CBibrexApp*>(AfxGetApp());
    if (app == nullptr) return false;
    // The cast gives null when the open fails and also when the document is of another type, so
    // one test covers both.
    auto* document = dynamic_cast<DBDocument*>(app->OpenDatabase(request.settings.database, kOpenForImport));
    if (document == nullptr) return false;
    // An exception from the import leaves before StoreDatabase, so the recent list stays as it
    // was.
    ImportDelimitedFile(document, request.textPath, ImportDelimitedFormat(request.settings.delimitedFormatType));
    StoreDatabase(request.settings);
    return true;
}

bool TransferTaggedFile(const CImportTransferRequest& request) {
    const CImportFileSettings& settings = request.settings;
    std::unique_ptr<CTaggedTransferComponent> component = CreateTaggedTransferComponent();
    if (!component) return false;
    CTaggedTransferComponent& c = *component;
    // The chain stops at the first step that returns FALSE, so LastError is read straight after
    // the step that failed. EndImport is not called on this path.
    if (!c.Initialize() || !c.SetImportFile(request.textPath) || !c.SetImportFormat(settings.configuration) ||
        !c.SetTargetDatabase(settings.database) || !c.BeginImport()) {
        ReportRefusal(c);
        return false;
    }
    bool failed = false;
    {
        // The inner scope closes the progress window before any message box appears.
        CProgressDlg progress(0, c.GetProgressMax(), kProgressCaption);
        while (true) {
            if (!c.ProcessFile()) {
                failed = !c.LastError().empty();
                break;
            }
            // Cancel leaves failed false, so the import is still ended, counted and stored below.
            if (!progress.Step(c.GetProgressValue())) break;
        }
    }
    // The reason is read before EndImport, so that call cannot replace it.
    if (failed) ReportRefusal(c);
    c.EndImport();
    if (failed) return false;
    const long imported = c.GetImportedCount();
    const long discarded = c.GetDiscardedCount();
    // Both counts must be 0 here: 0 imported and 3 discarded still gives the message with the
    // counts.
    if (imported == 0 && discarded == 0) {
        AfxMessageBox(kMsgNoRecordsFound, MB_OK | MB_ICONINFORMATION);
    } else {
        AfxMessageBox(FormatPrintfMarkers(LoadStringResource(kMsgImported),
                                          {request.textTitle, ImportFileTitle(settings.database),
                                           std::to_string(imported), std::to_string(discarded)}),
                      MB_OK | MB_ICONINFORMATION);
    }
    settings.SaveConfiguration();
    GetRecentConfigurations().Add(settings.configuration);
    GetRecentConfigurations().WriteList();
    StoreDatabase(settings);
    return true;
}

/*
 * Runs the subject bibliography commands in a fixed order: settings, field prompt, records, then
 * saving or the installed window hook. A missing document, unresolved settings or a cancelled
 * prompt ends the command before any records are chosen.
 */
#include "records/list_subject_bibliography.h"

#include <utility>

#include "bibliography/subject_print_view.h"
#include "records/db_document.h"
#include "records/list_bibliography.h"
#include "records/record_list_view.h"
#include "resources/commands.h"

namespace {

SubjectWindowsHook& WindowsHook() {
    static SubjectWindowsHook hook;
    return hook;
}

}  // namespace

// std::exchange stores the new hook and hands back the old one, so a caller can restore it.
SubjectWindowsHook SetSubjectWindowsHook(SubjectWindowsHook hook) {
    return std::exchange(WindowsHook(), std::move(hook));
}

bool HasSubjectWindows() { return static_cast<bool>(WindowsHook()); }

void RunListSubjectBibliographyCommand(DBRecordListView& view, UINT id) {
    DBDocument* doc = view.GetDBDocument();
    if (doc == nullptr)
        return;
    CSubjectBibliographySettings settings;
    if (!doc->GetSubjectBibliographySettings(settings))
        return;
    // Every command starts from the blank choice.
    CSubjectFieldChoice choice;
    // The choice is local, so fields picked in one run do not carry over to the next.
    choice.listAuthorsSeparately = TRUE;
    choice.splitOtherFields = FALSE;
    if (!RunSubjectFieldsPrompt(choice))
        return;
    const DBRecordSet records = ChooseListBibliographyRecords(view);
    if (id == cmd::ID_SUBJECT_BIBLIOGRAPHY_SAVE) {
        // Declared before the print view that is built on it, so it is destroyed after that view.
        DBDocumentBibliography source(*doc);
        CSubjectPrintView printView(source, NumberColumnMeasurer(), CPrinterGeometry{});
        printView.WriteToFile(records, nullptr, DBRecordSet(), settings, choice);
        return;
    }
    // Without a hook, preview and print end here with no effect, although the prompt has already
    // been answered.
    if (WindowsHook())
        WindowsHook()(view, id == cmd::ID_SUBJECT_BIBLIOGRAPHY_PRINT ? SubjectWindow::kPrint : SubjectWindow::kPreview,
                      records, settings, choice);
}

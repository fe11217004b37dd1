/*
 * Runs the bibliography and citation copy commands by resolving settings from the document,
 * choosing or receiving the records, and handing both to a job or an installed hook. Saving and
 * formatted copying reach the document through a DBDocumentBibliography adapter. Preview, print
 * and in-text citations depend on hooks held for the whole process, which stay empty until
 * installed.
 */
#include "records/list_bibliography.h"

#include "bibliography/bibliography_save.h"
#include "bibliography/record_choice.h"
#include "records/db_document.h"
#include "records/record_list_view.h"
#include "resources/commands.h"
#include "storage/db/db_database.h"

namespace {

// A function-local static is constructed on first use, so a hook can be installed even during
// static initialization of another source file.
BibliographyWindowsHook& WindowsHook() {
    static BibliographyWindowsHook hook;
    return hook;
}

CopyInTextCitationsHook& InTextHook() {
    static CopyInTextCitationsHook hook;
    return hook;
}

}  // namespace

DBDatabase& DBDocumentBibliography::GetOperationDatabase() { return m_document.GetDatabase(); }

DBRecord* DBDocumentBibliography::OpenRecordDocument(LONG id) { return m_document.OpenRecordDocument(id); }

CString DBDocumentBibliography::GetBibliographyPathName() { return m_document.GetDatabase().GetPathName(); }

BOOL DBDocumentBibliography::BuildSort(int slot) { return m_document.BuildSort(slot); }

DBSortIndex& DBDocumentBibliography::GetSortIndex(int slot) { return m_document.GetSortIndex(slot); }

// Passing an empty hook uninstalls the current one; the caller can keep the returned hook and put
// it back later.
BibliographyWindowsHook SetBibliographyWindowsHook(BibliographyWindowsHook hook) {
    BibliographyWindowsHook previous = std::move(WindowsHook());
    WindowsHook() = std::move(hook);
    return previous;
}

bool HasBibliographyWindows() { return static_cast<bool>(WindowsHook()); }

// Highlighted, marked and listed records are all offered to the choice; a view without a document
// gives an empty set.
DBRecordSet ChooseListBibliographyRecords(DBRecordListView& view) {
    DBDocument* doc = view.GetDBDocument();
    if (doc == nullptr)
        return {};
    return ChooseBibliographyRecords(view.GetGrid().GetHighlightedSet(), doc->GetDatabase().GetMarkedRecords(),
                                     view.GetGrid().GetListedSet());
}

// Settings are resolved before the records are chosen, so a failure there ends the command with no
// dialog or window.
void RunListBibliographyCommand(DBRecordListView& view, UINT id) {
    DBDocument* doc = view.GetDBDocument();
    if (doc == nullptr)
        return;
    CBibliographySettings settings;
    if (!doc->GetBibliographySettings(settings))
        return;
    const DBRecordSet records = ChooseListBibliographyRecords(view);
    if (id == cmd::ID_BIBLIOGRAPHY_SAVE) {
        // The adapter holds only a reference to the document and lives just for this call.
        DBDocumentBibliography source(*doc);
        SaveBibliographyWithDialog(source, records, settings);
        return;
    }
    // Any id other than save or print is treated as preview, which lets several preview commands
    // share this path.
    if (WindowsHook())
        WindowsHook()(view, id == cmd::ID_BIBLIOGRAPHY_PRINT ? BibliographyWindow::kPrint : BibliographyWindow::kPreview,
                      records, settings);
}

BOOL CopyFormattedRecordsOf(DBDocument& document, const DBRecordSet& records) {
    CCitationSettings settings;
    if (!document.GetCopySpecialSettings(settings))
        return FALSE;
    DBDocumentBibliography source(document);
    return CopyFormattedRecords(source, records, settings);
}

CopyInTextCitationsHook SetCopyInTextCitationsHook(CopyInTextCitationsHook hook) {
    CopyInTextCitationsHook previous = std::move(InTextHook());
    InTextHook() = std::move(hook);
    return previous;
}

bool HasCopyInTextCitations() { return static_cast<bool>(InTextHook()); }

// The hook is tested before the settings are resolved, because calling an empty std::function
// throws.
BOOL CopyInTextCitationsOf(DBDocument& document, const DBRecordSet& records) {
    if (!HasCopyInTextCitations())
        return FALSE;
    CCitationSettings settings;
    if (!document.GetCopySpecialSettings(settings))
        return FALSE;
    return InTextHook()(document, records, settings);
}

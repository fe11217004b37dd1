/*
 * Ties one open database to its windows, its record documents and the commands that work on them.
 * A command is enabled through a snapshot from GetCommandState, and its handler then changes
 * m_database, commits where records or settings were changed, and tells the views with a hint.
 * Record editors are documents of their own, held by m_pRecordTemplate, so closing, deleting and
 * sort changes must reach them as well as this document's views. Sort slots are built on demand
 * and emptied again by age, with the time stamps kept in the database.
 */
#include "records/db_document.h"

#include <algorithm>
#include <exception>
#include <new>
#include <utility>

#include "base/string_utils.h"
#include "framework/document_ptr.h"
#include "framework/file_document_template.h"
#include "framework/file_locations_recent.h"
#include "framework/open_files.h"
#include "framework/progress.h"
#include "platform/core/app_core.h"
#include "platform/core/doc_manager.h"
#include "platform/core/doc_template.h"
#include "platform/core/report.h"
#include "platform/core/string_resource.h"
#include "platform/core/utf8.h"
#include "records/dupe_view.h"
#include "records/global_ops_commands.h"
#include "records/search_view.h"
#include "storage/db/db_header_format.h"
#include "storage/db/key_file_rebuild.h"
#include "storage/value/record_set.h"
#include "records/configure_duplicates.h"
#include "records/configure_bibliography.h"
#include "records/configure_sorts.h"
#include "records/group_names.h"
#include "records/group_view.h"
#include "records/record_list_data.h"

// In the map below most commands share OnUpdateDatabaseCommand, which tells them apart by id. The
// two search windows and the export have update handlers of their own, because they also depend on
// a window kind or an installed command. The open-group range takes its update handler through an
// entry written out by hand.
IMPLEMENT_DYNCREATE(DBDocument, CBDocument)

BEGIN_MESSAGE_MAP(DBDocument, CBDocument)
    ON_COMMAND(ID_DB_NEW_RECORD, &DBDocument::OnNewRecord)
    ON_COMMAND(ID_DB_IMPORT_WEB_PAGE, &DBDocument::OnImportWebPage)
    ON_COMMAND(ID_DB_IMPORT_TEXT_FILE, &DBDocument::OnImportTextFile)
    ON_UPDATE_COMMAND_UI(ID_DB_IMPORT_TEXT_FILE, &DBDocument::OnUpdateDatabaseCommand)
    ON_UPDATE_COMMAND_UI(ID_DB_IMPORT_WEB_PAGE, &DBDocument::OnUpdateDatabaseCommand)
    ON_UPDATE_COMMAND_UI(ID_DB_NEW_RECORD, &DBDocument::OnUpdateDatabaseCommand)
    ON_COMMAND(ID_DB_CLEAR_MARKED, &DBDocument::OnClearMarkedSet)
    ON_UPDATE_COMMAND_UI(ID_DB_CLEAR_MARKED, &DBDocument::OnUpdateDatabaseCommand)
    ON_COMMAND(ID_DB_EXCHANGE_MARKED, &DBDocument::OnExchangeMarkedSet)
    ON_UPDATE_COMMAND_UI(ID_DB_EXCHANGE_MARKED, &DBDocument::OnUpdateDatabaseCommand)
    ON_COMMAND(ID_DB_COPY_MARKED, &DBDocument::OnCopyMarkedRecords)
    ON_UPDATE_COMMAND_UI(ID_DB_COPY_MARKED, &DBDocument::OnUpdateDatabaseCommand)
    ON_COMMAND(ID_DB_DELETE_MARKED, &DBDocument::OnDeleteMarkedRecords)
    ON_UPDATE_COMMAND_UI(ID_DB_DELETE_MARKED, &DBDocument::OnUpdateDatabaseCommand)
    ON_UPDATE_COMMAND_UI(ID_DB_SAVE_AS, &DBDocument::OnUpdateDatabaseCommand)
    ON_COMMAND(ID_DB_GLOBAL_EDIT, &DBDocument::OnGlobalEdit)
    ON_UPDATE_COMMAND_UI(ID_DB_GLOBAL_EDIT, &DBDocument::OnUpdateDatabaseCommand)
    ON_COMMAND(ID_DB_GLOBAL_REPLACE, &DBDocument::OnGlobalReplace)
    ON_UPDATE_COMMAND_UI(ID_DB_GLOBAL_REPLACE, &DBDocument::OnUpdateDatabaseCommand)
    ON_COMMAND(ID_DB_GLOBAL_CHANGE_WORKFORM, &DBDocument::OnGlobalChangeWorkform)
    ON_UPDATE_COMMAND_UI(ID_DB_GLOBAL_CHANGE_WORKFORM, &DBDocument::OnUpdateDatabaseCommand)
    ON_COMMAND(ID_DB_GLOBAL_MOVE_FIELD, &DBDocument::OnGlobalMoveField)
    ON_UPDATE_COMMAND_UI(ID_DB_GLOBAL_MOVE_FIELD, &DBDocument::OnUpdateDatabaseCommand)
    ON_COMMAND(ID_DB_RENUMBER, &DBDocument::OnRenumberDatabase)
    ON_UPDATE_COMMAND_UI(ID_DB_RENUMBER, &DBDocument::OnUpdateDatabaseCommand)
    ON_COMMAND(ID_DB_SEARCH, &DBDocument::OnSearch)
    ON_UPDATE_COMMAND_UI(ID_DB_SEARCH, &DBDocument::OnUpdateOpenWindow)
    ON_COMMAND(ID_DB_SEARCH_DUPLICATES, &DBDocument::OnSearchDuplicates)
    ON_UPDATE_COMMAND_UI(ID_DB_SEARCH_DUPLICATES, &DBDocument::OnUpdateOpenWindow)
    ON_COMMAND_RANGE(ID_DB_GROUP_FIRST, ID_DB_GROUP_LAST, &DBDocument::OnOpenGroup)
    {UINT(ID_DB_GROUP_FIRST), UINT(ID_DB_GROUP_LAST), nullptr,
     static_cast<AFX_PUPDATE>(static_cast<void (ThisClass::*)(CCmdUI*)>(&DBDocument::OnUpdateDatabaseCommand))},
    ON_COMMAND(ID_DB_NEW_GROUP, &DBDocument::OnNewGroup)
    ON_UPDATE_COMMAND_UI(ID_DB_NEW_GROUP, &DBDocument::OnUpdateDatabaseCommand)
    ON_COMMAND(ID_DB_CONFIGURE_SORTS, &DBDocument::OnConfigureSorts)
    ON_UPDATE_COMMAND_UI(ID_DB_CONFIGURE_SORTS, &DBDocument::OnUpdateDatabaseCommand)
    ON_COMMAND(ID_DB_CONFIGURE_BIBLIOGRAPHY, &DBDocument::OnConfigureBibliography)
    ON_UPDATE_COMMAND_UI(ID_DB_CONFIGURE_BIBLIOGRAPHY, &DBDocument::OnUpdateDatabaseCommand)
    ON_COMMAND(ID_DB_CONFIGURE_SUBJECT_BIBLIOGRAPHY, &DBDocument::OnConfigureSubjectBibliography)
    ON_UPDATE_COMMAND_UI(ID_DB_CONFIGURE_SUBJECT_BIBLIOGRAPHY, &DBDocument::OnUpdateDatabaseCommand)
    ON_COMMAND(ID_DB_CONFIGURE_COPY_SPECIAL, &DBDocument::OnConfigureCopySpecial)
    ON_UPDATE_COMMAND_UI(ID_DB_CONFIGURE_COPY_SPECIAL, &DBDocument::OnUpdateDatabaseCommand)
    ON_COMMAND(ID_DB_CONFIGURE_DUPLICATES, &DBDocument::OnConfigureDuplicates)
    ON_UPDATE_COMMAND_UI(ID_DB_CONFIGURE_DUPLICATES, &DBDocument::OnUpdateDatabaseCommand)
    ON_COMMAND(ID_DB_EXPORT_MARKED, &DBDocument::OnExportMarkedRecords)
    ON_UPDATE_COMMAND_UI(ID_DB_EXPORT_MARKED, &DBDocument::OnUpdateExportMarkedRecords)
END_MESSAGE_MAP()

namespace {

// The open-file dialog of Copy Marked Records: hide read-only, ask before
// creating a file, share-aware, no read-only file returned.
constexpr DWORD kOfnNoReadOnlyReturn = 0x00008000;
constexpr DWORD kCopyTargetFlags = OFN_HIDEREADONLY | OFN_CREATEPROMPT | OFN_SHAREAWARE | kOfnNoReadOnlyReturn;

// Null when the running application is of another class, so each caller tests the result before
// using it.
CBibrexApp* GetBibrexApp() { return dynamic_cast<CBibrexApp*>(AfxGetApp()); }

// Reports the exception held by error, if any; never throws.
void ReportHeld(const std::exception_ptr& error) noexcept {
    // Rethrowing an empty exception_ptr is undefined behaviour, so the empty case has to leave
    // first.
    if (!error)
        return;
    try {
        // ReportCurrentException works on the exception being handled; throwing the held one again
        // makes it current.
        std::rethrow_exception(error);
    } catch (...) {
        ReportCurrentException();
    }
}

}  // namespace

// The record template receives this document while it is still under construction, so its
// constructor may keep the pointer but must not call back through it.
DBDocument::DBDocument()
    : m_searchTemplate(kSearchResource, nullptr),
      m_dupesTemplate(kDuplicatesResource, nullptr),
      m_groupTemplate(kGroupResource, nullptr),
      m_pRecordTemplate(std::make_unique<DBURLRecordTemplate>(DBRecordTemplate::kRecordEditorResource, this,
                                                              cmd::IDR_URL_RECORD)) {}

// The reset stands in the body because that runs before any member is destroyed: records on their
// way out still find a whole document and database.
DBDocument::~DBDocument() {
    // The record template goes first (its records leave this document), then
    // the window templates and the database, in reverse order of making.
    m_pRecordTemplate.reset();
}

// Seconds, compared with kStaleSeconds by the sort eviction. A clock set in m_clock takes the
// place of the real time.
std::int32_t DBDocument::Now() const { return m_clock ? m_clock() : DBRecord::CurrentTime(); }

// ---- file document ------------------------------------------------------------------

void DBDocument::SetPathName(const CString& path, BOOL bAddToMRU) {
    // The base class takes the path first. The list of recent databases is written out at once,
    // and an empty path never enters it.
    CBDocument::SetPathName(path, bAddToMRU);
    if (bAddToMRU && !path.empty()) {
        CRecentFileList& recent = GetRecentDatabases();
        recent.Add(path);
        recent.WriteList();
    }
}

// The records close first, while the document and the database they refer to still exist.
void DBDocument::OnCloseDocument() {
    m_pRecordTemplate->CloseAllDocuments(FALSE);
    CBDocument::OnCloseDocument();
}

// The answer comes from the open records alone; the database has no unsaved state of its own to
// ask about here, since its changes are committed by the operations that make them.
BOOL DBDocument::SaveModified() { return m_pRecordTemplate->SaveAllModified(); }

// ---- records ------------------------------------------------------------------------

DBRecord* DBDocument::OpenRecord(LONG id, BOOL makeVisible) { return m_pRecordTemplate->OpenRecord(id, makeVisible); }

std::vector<DBRecord*> DBDocument::GetOpenRecords() { return m_pRecordTemplate->GetRecords(); }

void DBDocument::OnNewRecordStored(LONG id) { m_pRecordTemplate->OnNewRecordStored(id); }

void DBDocument::CommitAfterSave() {
    try {
        m_database.Commit();
    } catch (...) {
        // Back to the last commit, so that no later commit stores what the
        // failed one was to store (a rollback that fails is finished by the
        // next commit); the lists show what the database holds.
        try {
            m_database.Abort();
        } catch (...) {
        }
        // Sent before the exception leaves, since callers get no further chance to refresh the
        // lists from here.
        UpdateAllViews(nullptr, kHintRecordsChanged);
        // The inner handler has ended by now, so this passes on the exception of Commit, not one
        // thrown by Abort. The caller learns that its save failed.
        throw;
    }
    UpdateAllViews(nullptr, kHintRecordsChanged);
}

int DBDocument::WarnReadOnlyOnce(UINT msgId) {
    if (!IsReadOnly() || !m_bReadOnlyWarningPending)
        return 0;
    // Cleared before the box opens, so a second call made while the box is up does not show
    // another. A return of 0 means that no box was shown.
    m_bReadOnlyWarningPending = FALSE;
    return AfxMessageBox(msgId, MB_OK);
}

BOOL DBDocument::CopyRecordsFrom(const CString& sourcePath, const DBRecordSet& records, DBRecordSet& targetMarks,
                                 UINT progressTextId) {
    CBibrexApp* app = GetBibrexApp();
    if (app == nullptr)
        return FALSE;
    // Held until the copy ends: a source opened only for it closes then.
    CDocumentPtr source(app->OpenDatabase(sourcePath, kOpenNoWindow | kOpenReadOnly));
    // Null when the open failed or gave a document of another kind; targetMarks is then still
    // untouched.
    auto* sourceDoc = source.As<DBDocument>();
    if (sourceDoc == nullptr)
        return FALSE;
    return CopyRecordsFromDocument(*sourceDoc, records, targetMarks, progressTextId);
}

// Adds the given records of source to this database as new records and leaves their new ids in
// targetMarks. TRUE means that every record was copied and the commit succeeded. After a cancel or
// an ordinary failure the records already copied stay, so FALSE does not mean that nothing was
// added.
BOOL DBDocument::CopyRecordsFromDocument(DBDocument& source, const DBRecordSet& records, DBRecordSet& targetMarks,
                                         UINT progressTextId) {
    // Tested before targetMarks is emptied, so a refused copy leaves the marks alone. The
    // exception object is never thrown; it only gives the report its cause.
    if (!m_database.CanModify()) {
        const CFileException denied(CFileException::accessDenied, -1, GetPathName());
        ReportSaveLoadException(GetPathName(), &denied, true, AFX_IDP_FAILED_ACCESS_WRITE);
        return FALSE;
    }
    DBDatabase& from = source.GetDatabase();
    // The set may be the marked set of this database, which is emptied
    // below: walk a copy.
    const DBRecordSet ids(records);
    BOOL complete = TRUE;
    std::exception_ptr error;
    try {
        CProgressDlg progress(0, ids.GetCount(), progressTextId);
        // From here on the set holds only ids made by this copy.
        targetMarks.RemoveAll();
        int done = 0;
        // GetNext(-1) gives the first id, and a negative result ends the walk.
        for (int id = ids.GetNext(-1); id >= 0; id = ids.GetNext(id)) {
            // Step counts from 1: three records give 1, 2, 3. When it returns false the loop stops
            // before the next record is read.
            if (!progress.Step(++done)) {
                complete = FALSE;
                break;
            }
            // The set of ids can be older than the database it points into. A missing record ends
            // the whole copy instead of being skipped.
            if (!from.GetAllRecords().Contains(id)) {
                AfxMessageBox(FormatMessageId(kMsgRecordDeleted, FromUtf8(from.GetPathName())), MB_OK);
                complete = FALSE;
                break;
            }
            // A record of its own, read from the stored image: a record
            // document open on the same record (an editor with unsaved edits)
            // is neither read nor changed.
            DBRecord copy;
            // The record lives on the stack, so it must not delete itself as a document made with
            // new would.
            copy.m_bAutoDelete = false;
            // The record belongs to this database although its contents come from the other one;
            // Save therefore writes here.
            copy.SetDatabase(&m_database);
            from.LoadRecord(copy, id);
            copy.SetModifiedFlag(FALSE);
            if (!copy.Save(-1, 0)) {
                complete = FALSE;
                break;
            }
            // The id is asked of the saved copy, since the number it gets here need not be the one
            // it had in the source: record 7 there may be record 120 here.
            targetMarks.Add(copy.GetRecordID());
        }
    } catch (const DBChangesUndoneException&) {
        // The database went back to its last commit: no copy is left to
        // mark.
        error = std::current_exception();
        complete = FALSE;
        targetMarks.RemoveAll();
    } catch (...) {
        // Unlike the case above, the records copied so far are still in the database, so their
        // marks are kept.
        error = std::current_exception();
        complete = FALSE;
    }
    // What was copied stays, committed.
    try {
        m_database.Commit();
    } catch (...) {
        // The first error is the one reported; a commit that fails after it is most likely a
        // consequence and only adds to the failed result.
        if (!error)
            error = std::current_exception();
        complete = FALSE;
    }
    // The views are refreshed before the error is shown, so the lists behind the message already
    // match the database.
    UpdateAllViews(nullptr, kHintRecordsChanged);
    ReportHeld(error);
    return complete;
}

// ---- sort slots ---------------------------------------------------------------------

BOOL DBDocument::IsSortBuilt(int slot) {
    // An unknown slot counts as not built, so callers may ask about any number.
    if (slot < 0 || slot >= m_database.GetSortSlotCount())
        return FALSE;
    return m_database.GetSortIndex(slot).IsBuilt();
}

// Each fetch counts as a use of the sort: it renews the time stamp and may empty other slots,
// never this one. The slot must be valid, because the range check in the stamping only skips the
// stamp and does not stop the lookup below.
DBSortIndex& DBDocument::GetSortIndex(int slot) {
    StampSortUse(slot);
    return m_database.GetSortIndex(slot);
}

void DBDocument::StampSortUse(int slot) {
    // Views hear about it only when a slot was really emptied; a new time stamp alone changes
    // nothing they show.
    if (StampAndEvict(slot) > 0)
        UpdateSortViews();
}

// Takes the keys out of one sort and marks it as not built. It neither commits nor notifies the
// views; callers count the emptied slots and call UpdateSortViews once.
void DBDocument::EmptySortSlot(int slot) {
    DBSortIndex& index = m_database.GetSortIndex(slot);
    BTPagedFile* file = index.GetFile();
    if (file != nullptr && file->IsOpen() && file->IsWritable()) {
        index.RemoveAllKeys();
    } else {
        // The keys live in a file this database may not write (a read-only
        // key file): the slot lets go of them; the file keeps its pages.
        index.SetHeader(BTreeHeader{});
    }
    // Needed on both paths: otherwise an empty index would pass for a finished sort, and BuildSort
    // would return without filling it.
    index.SetBuilt(FALSE);
}

// Marks slot as used now, then empties other built sorts in two passes: first those unused for too
// long, then the oldest until kMaxBuiltSorts is met. Returns how many were emptied, 0 for an
// unknown slot.
int DBDocument::StampAndEvict(int slot) {
    const int count = m_database.GetSortSlotCount();
    if (slot < 0 || slot >= count)
        return 0;
    // Read once, so that the new stamp and all comparisons below use the same moment.
    const std::int32_t now = Now();
    m_database.SetSortTimeStamp(slot, now);

    auto builtCandidates = [&] {
        std::vector<int> slots;
        // Starts at 1: slot 0 is neither counted against the limits nor ever emptied.
        for (int s = 1; s < count; ++s)
            if (m_database.GetSortIndex(s).IsBuilt())
                slots.push_back(s);
        return slots;
    };
    std::vector<int> built = builtCandidates();
    // Includes the slot in use if it is built and not slot 0, although that slot cannot be
    // evicted.
    int remaining = static_cast<int>(built.size());
    int emptied = 0;
    // The evictable slots (never slot 0, never the slot in use), oldest first.
    std::vector<int> order;
    for (int s : built)
        if (s != slot)
            order.push_back(s);
    // With slots 1 to 4 built, stamps 50, 20, 100 and 70, and slot 3 in use, the order is 2, 1, 4.
    // Being stable, the sort leaves equal stamps in slot order.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return m_database.GetSortTimeStamp(a) < m_database.GetSortTimeStamp(b);
    });

    std::vector<int> kept;
    // Age matters only when enough sorts are built; below that, even a very old one stays. Once
    // the pass runs it empties every stale slot, not just enough to reach a limit.
    if (remaining > kStaleCheckAbove) {
        for (int s : order) {
            // Stale: unused for more than the limit (exactly the limit is not).
            const std::int64_t age = std::int64_t{now} - m_database.GetSortTimeStamp(s);
            if (age > kStaleSeconds) {
                EmptySortSlot(s);
                --remaining;
                ++emptied;
            } else {
                kept.push_back(s);
            }
        }
    } else {
        kept = order;
    }
    // Kept slots are still oldest first. With two more than kMaxBuiltSorts remaining and the order
    // 2, 1, 4, slots 2 and 1 go and 4 stays.
    for (int s : kept) {
        if (remaining <= kMaxBuiltSorts)
            break;
        // A sort stamped in this same second is kept even above the limit, as is one with a later
        // stamp after the clock was set back. The order makes all slots behind it just as new.
        if (m_database.GetSortTimeStamp(s) >= now)
            break;  // nothing older than now is left
        EmptySortSlot(s);
        --remaining;
        ++emptied;
    }
    return emptied;
}

BOOL DBDocument::BuildSort(int slot) {
    if (slot < 0 || slot >= m_database.GetSortSlotCount())
        return FALSE;
    // Runs for a sort that is already built as well, since asking for it counts as a use. Evicted
    // slots are remembered so that the views are told on each way out.
    const int emptied = StampAndEvict(slot);
    DBSortIndex& index = m_database.GetSortIndex(slot);
    if (index.IsBuilt()) {
        if (emptied > 0)
            UpdateSortViews();
        return TRUE;
    }
    // The build operation below is given the database but no slot number, so the slot has to be
    // marked before it runs.
    index.SetBuilt(TRUE);
    BOOL ok = FALSE;
    {
        CWaitCursor wait;
        DBIndexBuildOperation build(&m_database, kCaptionSortingDatabase);
        ok = build.Run();
    }
    // A failed or cancelled build has emptied the slot again.
    ok = ok && m_database.GetSortIndex(slot).IsBuilt() ? TRUE : FALSE;
    // A failed build that evicted nothing leaves the views as they were; evictions are announced
    // even when the build fails.
    if (ok || emptied > 0)
        UpdateSortViews();
    return ok;
}

void DBDocument::OnConfigureSorts() { RunConfigureSorts(*this); }
void DBDocument::OnConfigureBibliography() { RunConfigureBibliography(*this); }
void DBDocument::OnConfigureCopySpecial() { RunConfigureCopySpecial(*this); }
void DBDocument::OnConfigureSubjectBibliography() { RunConfigureSubjectBibliography(*this); }

void DBDocument::OnConfigureDuplicates() { RunConfigureDuplicates(*this); }

namespace {
ExportMarkedRecordsCommand& InstalledExportCommand() {
    // One command for all databases. As a local static it is made on first use, so it can be
    // installed during start-up whatever the order of initialization.
    static ExportMarkedRecordsCommand command;
    return command;
}
}  // namespace

// Returns the command that was installed before, so the caller can put it back. An empty command
// turns the export off.
ExportMarkedRecordsCommand SetExportMarkedRecordsCommand(ExportMarkedRecordsCommand command) {
    return std::exchange(InstalledExportCommand(), std::move(command));
}

void DBDocument::OnExportMarkedRecords() {
    // A copy: the command may install another while it runs (tests do).
    const ExportMarkedRecordsCommand command = InstalledExportCommand();
    // The state is tested again because the command can arrive without a menu having been updated
    // first.
    if (command && IsDatabaseCommandEnabled(ID_DB_EXPORT_MARKED, GetCommandState()))
        command(*this);
}

void DBDocument::OnUpdateExportMarkedRecords(CCmdUI* pCmdUI) {
    // Both must hold: something is installed to do the export, and a record is marked.
    pCmdUI->Enable(InstalledExportCommand() && IsDatabaseCommandEnabled(ID_DB_EXPORT_MARKED, GetCommandState()));
}

// Record windows belong to their own documents, which UpdateAllViews of this one does not reach;
// they need the second call.
void DBDocument::UpdateSortViews() {
    UpdateAllViews(nullptr, kHintSortsChanged);
    m_pRecordTemplate->UpdateAllRecords(nullptr, kHintSortsChanged);
}

// ---- commands -----------------------------------------------------------------------

DBCommandState DBDocument::GetCommandState() {
    DBCommandState state;
    // IsOpen comes first, so a closed database is never asked whether it can be changed.
    state.modifiable = m_database.IsOpen() && m_database.CanModify();
    state.recordCount = m_database.GetAllRecords().GetCount();
    state.markedCount = m_database.GetMarkedRecords().GetCount();
    state.groupCount = m_database.GetGroupCount();
    state.recordEditor = HasRecordEditor() != FALSE;
    return state;
}

BOOL DBDocument::HasRecordEditor() const {
    return ui::DocFrames().HasFrameKind(DBRecordTemplate::kRecordEditorResource) ? TRUE : FALSE;
}

void DBDocument::OnUpdateDatabaseCommand(CCmdUI* pCmdUI) {
    pCmdUI->Enable(IsDatabaseCommandEnabled(pCmdUI->m_nID, GetCommandState()));
}

void DBDocument::OnNewRecord() {
    CWaitCursor wait;
    // An id of -1 asks for a new record instead of a stored one.
    m_pRecordTemplate->OpenRecord(-1, TRUE);
}

void DBDocument::OnImportWebPage() {
    // The address is asked first; Cancel leaves everything as it was.
    CString url;
    if (!GetActiveURL(url)) return;
    CWaitCursor wait;
    m_pRecordTemplate->OpenNewURLRecord(url, nullptr);
}

void DBDocument::OnImportTextFile() {
    if (CBibrexApp* app = GetBibrexApp()) app->ImportTextFile(CString(), GetPathName());
}

void DBDocument::OnClearMarkedSet() {
    // Running out of memory or a database error ends the command quietly, and the views then get
    // no hint. The same holds for the exchange below.
    try {
        m_database.GetMarkedRecords().RemoveAll();
        UpdateAllViews(nullptr, kHintMarkedSetChanged);
    } catch (const CException&) {
    } catch (const std::bad_alloc&) {
    }
}

void DBDocument::OnExchangeMarkedSet() {
    CWaitCursor wait;
    try {
        // Exclusive or with the set of all records flips each mark: of records 1 to 4 with 2 and 4
        // marked, 1 and 3 are marked afterwards. A second exchange restores the first set.
        m_database.GetMarkedRecords() ^= m_database.GetAllRecords();
        UpdateAllViews(nullptr, kHintMarkedSetChanged);
    } catch (const CException&) {
    } catch (const std::bad_alloc&) {
    }
}

void DBDocument::OnCopyMarkedRecords() {
    CBibrexApp* app = GetBibrexApp();
    if (app == nullptr)
        return;
    CString path;
    if (!app->PromptForFileName(path, {}, AFX_IDS_OPENFILE, kCopyTargetFlags, TRUE, GetDocTemplate()))
        return;
    // The target is opened without a window and held by the pointer until the copy is done.
    CDocumentPtr target(app->OpenDatabase(path, kOpenNoWindow | kOpenCreateIfMissing | kOpenForWriting));
    auto* targetDoc = target.As<DBDocument>();
    if (targetDoc == nullptr)
        return;
    const DBRecordSet marked(m_database.GetMarkedRecords());
    // The copy runs on the target document, with this database as the source. The target's own
    // marked set is replaced by the records that arrive.
    targetDoc->CopyRecordsFrom(GetPathName(), marked, targetDoc->GetDatabase().GetMarkedRecords(), kCaptionCopyMarked);
}

void DBDocument::OnDeleteMarkedRecords() {
    // A copy, because the loop below deletes the very records the live set refers to.
    const DBRecordSet marked(m_database.GetMarkedRecords());
    if (marked.GetCount() == 0)
        return;
    if (AfxMessageBox(LoadCountedString(kMsgDeleteMarked, marked.GetCount()), MB_OKCANCEL | MB_ICONQUESTION,
                      kHelpDeleteMarked) != IDOK)
        return;
    try {
        CProgressDlg progress(0, marked.GetCount(), kCaptionDeleteMarked);
        int done = 0;
        for (int id = marked.GetNext(-1); id >= 0; id = marked.GetNext(id)) {
            // Cancel stops at this record. Those deleted before it stay deleted and are committed
            // below.
            if (!progress.Step(++done))
                break;
            // An editor open on the record closes without asking: the record
            // is going.
            if (DBRecord* open = m_pRecordTemplate->FindRecordDocument(id)) {
                // Clearing the flag drops unsaved edits, so closing has nothing to ask about or
                // write back.
                open->SetModifiedFlag(FALSE);
                open->OnCloseDocument();
                // One that its holders keep alive leaves the database: it can
                // no longer be saved over the freed id, nor be found for a
                // new record that gets the id later.
                if (DBRecord* held = m_pRecordTemplate->FindRecordDocument(id))
                    m_pRecordTemplate->RemoveDocument(held);
            }
            // Comes after the editor is gone, so no open document still refers to the record when
            // its id is freed.
            m_database.DeleteRecord(id);
        }
    } catch (...) {
        ReportCurrentException();
    }
    // Also reached after a cancel or an error, since some records may already be gone and the
    // clipboard must not go on naming them.
    PruneClipboardRecords();
    try {
        m_database.Commit();
    } catch (...) {
        ReportCurrentException();
    }
    UpdateAllViews(nullptr, kHintRecordsChanged);
}

void DBDocument::OnGlobalEdit() { RunGlobalEdit(*this); }
void DBDocument::OnGlobalReplace() { RunGlobalReplace(*this); }
void DBDocument::OnGlobalChangeWorkform() { RunChangeWorkform(*this); }
void DBDocument::OnGlobalMoveField() { RunMoveField(*this); }
void DBDocument::OnRenumberDatabase() { RunRenumberDatabase(*this); }

// Compares the clipboard's record list for this database, found by its path, with the records that
// still exist. A failure is reported here and returned as FALSE, never thrown, so the deletion can
// go on to its commit.
BOOL DBDocument::PruneClipboardRecords() {
    try {
        PruneClipboardRecordList(GetPathName(), m_database.GetAllRecords());
        return TRUE;
    } catch (...) {
        ReportCurrentException();
        return FALSE;
    }
}

// ---- every database -------------------------------------------------------------------

void UpdateAllRecordDocuments(CDocTemplate& databaseTemplate, CView* pSender, long lHint, CObject* pHint) {
    // The list is held by value, so a document that opens or closes during the updates does not
    // disturb the loop. Documents of other kinds are passed over.
    const std::vector<CDocument*> docs = databaseTemplate.GetDocuments();
    for (CDocument* doc : docs)
        if (auto* database = dynamic_cast<DBDocument*>(doc))
            database->GetRecordTemplate().UpdateAllRecords(pSender, lHint, pHint);
}

// ---- stored settings -------------------------------------------------------------------

BOOL DBDocument::GetRecordListLayout(DBColumnLayout& layout) {
    DBColumnLayout stored;
    bool ok = false;
    try {
        // Damage in the stored image reads as FALSE; a file that cannot be
        // read leaves the lists with the default columns as well.
        ok = m_database.IsOpen() && m_database.LoadObject(stored, dbformat::kObjColumnLayout) && !stored.WasDefaulted();
    } catch (const CException&) {
        ok = false;
    }
    // Reading goes into a local object first, so a load that breaks off cannot leave the caller
    // with half a layout.
    layout = ok ? stored : DBColumnLayout::Default();
    return ok ? TRUE : FALSE;
}

void DBDocument::SetRecordListLayout(const DBColumnLayout& layout) {
    // A layout that cannot be written is dropped without a message; the caller gets no sign of it.
    if (!m_database.IsOpen() || !m_database.CanModify() || IsReadOnly())
        return;
    DBColumnLayout stored = layout;
    for (int i = 0; i < DBColumnLayout::kColumnCount; ++i) {
        std::int32_t& w = stored.Column(i).width;
        // A width of 5 becomes 10 and one of 20000 becomes 10000, so widths cannot fail the check
        // below. An unknown field code, an overlong title or six hidden columns still can, and
        // then nothing is stored.
        w = std::clamp(w, DBColumnLayout::kMinWidth, DBColumnLayout::kMaxWidth);
    }
    if (!stored.IsSound())
        return;
    m_database.SaveObject(stored, dbformat::kObjColumnLayout);
    m_database.Commit();
}

// ---- the search and duplicates windows ------------------------------------------------

namespace {

// The open window whose view is a View activated; else a new one from
// tmpl. One search window and one duplicates window per database.
template <class View>
void OpenOrActivate(DBDocument& doc, CMultiDocTemplate& tmpl) {
    // Works through the views of this document only, so another database can have a window of the
    // same kind open.
    for (CView* view : doc.GetViews()) {
        if (dynamic_cast<View*>(view) != nullptr) {
            view->ActivateFrame();
            return;
        }
    }
    if (!tmpl.CreateNewFrame(&doc)) return;
    tmpl.InitialUpdateFrame(&doc, true);
}

}  // namespace

void DBDocument::OnUpdateOpenWindow(CCmdUI* pCmdUI) {
    // Only while the window layer can make the window.
    const UINT kind = pCmdUI->m_nID == ID_DB_SEARCH ? kSearchResource : kDuplicatesResource;
    pCmdUI->Enable(ui::DocFrames().HasFrameKind(kind) && IsDatabaseCommandEnabled(pCmdUI->m_nID, GetCommandState()));
}

void DBDocument::OnSearch() { OpenOrActivate<DBSearchView>(*this, m_searchTemplate); }

void DBDocument::OnSearchDuplicates() { OpenOrActivate<DBDupeView>(*this, m_dupesTemplate); }
// ---- groups ------------------------------------------------------------------------------

BOOL DBDocument::OnCommand(UINT id) {
    // The range handler OnOpenGroup takes no argument, so the id is kept here before the command
    // is dispatched.
    m_nCommand = id;
    return CDocument::OnCommand(id);
}

// Returns the view showing group, or null when no frame or no group view could be made.
DBGroupView* DBDocument::OpenGroupWindow(DBRecordSet* group) {
    for (CView* view : GetViews()) {
        // A group window of the group (the main window in Groups mode is
        // none).
        if (auto* groupView = dynamic_cast<DBGroupView*>(view);
            groupView != nullptr && groupView->GetGroup() == group && groupView->IsInGroupWindow()) {
            groupView->ActivateFrame();
            return groupView;
        }
    }
    // Taken before the frame is made: creation does not hand back the view, so the new one is
    // found as the view missing from this list.
    const std::vector<CView*> before = GetViews();
    if (!ui::DocFrames().CreateNewFrame(m_groupTemplate, *this))
        return nullptr;
    DBGroupView* made = nullptr;
    for (CView* view : GetViews()) {
        if (std::find(before.begin(), before.end(), view) != before.end())
            continue;
        if (auto* groupView = dynamic_cast<DBGroupView*>(view)) {
            made = groupView;
            break;
        }
    }
    // The view had its initial update with the frame: it shows the group now.
    if (made != nullptr)
        made->ShowGroup(group);
    ui::DocFrames().InitialUpdateFrame(m_groupTemplate, *this, true);
    return made;
}

void DBDocument::OnOpenGroup() {
    // The offset in the range is the group's index: 32915 gives 0 and 32917 gives 2. With three
    // groups, 32918 gives 3 and is ignored, which matters because the whole range is enabled once
    // one group exists.
    const int n = static_cast<int>(m_nCommand) - static_cast<int>(ID_DB_GROUP_FIRST);
    if (n < 0 || n >= m_database.GetGroupCount())
        return;
    OpenGroupWindow(m_database.GetGroup(n));
}

void DBDocument::OnNewGroup() {
    // The same limit as in IsDatabaseCommandEnabled, kept here for a command that arrives without
    // that check.
    if (m_database.GetGroupCount() >= kMaxGroups)
        return;
    try {
        // Only a warning: its result is not used, and the name is asked for either way.
        WarnReadOnlyOnce(kMsgReadOnlyGroups);
        CGroupNameDlg dlg(m_database, MakeUniqueGroupName(m_database));
        if (dlg.DoModal() != IDOK)
            return;
        DBRecordSet* group = m_database.AddGroup(dlg.GetName());
        if (group == nullptr)
            return;
        // The views learn of the group before its window opens, and the hint carries the group
        // itself.
        UpdateAllViews(nullptr, kHintGroupAdded, group);
        OpenGroupWindow(group);
    } catch (...) {
        ReportCurrentException();
    }
}

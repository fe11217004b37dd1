/*
 * Runs the editor of one record: walking to other records, new and deleted records, marks,
 * inserted text and the editor options. The view's document is the DBRecord shown, and the
 * database document is reached through that record's host, so both are out of reach while the view
 * is detached. Text lives in the form until UpdateData(TRUE) or OnDeactivate takes it into the
 * record; UpdateData(FALSE) writes the record back over the form. OnCommand stores the id in
 * m_nCommand for handlers that serve several commands. Moves search m_navigation in the order of
 * sort slot m_nNavSlot, and m_flags enables them.
 */
#include "records/record_edit_view.h"

#include "records/list_bibliography.h"

#include "base/option_settings.h"
#include "framework/open_url.h"
#include "framework/progress.h"
#include "platform/core/app_core.h"
#include "platform/core/report.h"
#include "platform/core/string_resource.h"
#include "records/db_document.h"
#include "records/db_hints.h"
#include "records/insert_term.h"
#include "records/record_grid.h"
#include "resources/commands.h"
#include "storage/db/db_database.h"
#include "storage/db/db_record.h"
#include "storage/db/sort_cursor.h"
#include "storage/db/workform.h"

// Handlers shared by several commands tell them apart by m_nCommand or the CCmdUI's m_nID. A
// further move command also needs its case in MoveOf, which takes unknown ids for Last, in
// IsMarkedMove if it walks marked records, and in OnUpdateMove, which disables unknown ids.
BEGIN_MESSAGE_MAP(RecordEditView, CCmdTarget)
    ON_COMMAND(cmd::ID_RECORD_FIRST, &RecordEditView::OnMove)
    ON_COMMAND(cmd::ID_RECORD_PREVIOUS, &RecordEditView::OnMove)
    ON_COMMAND(cmd::ID_RECORD_NEXT, &RecordEditView::OnMove)
    ON_COMMAND(cmd::ID_RECORD_LAST, &RecordEditView::OnMove)
    ON_COMMAND(cmd::ID_RECORD_FIRST_MARKED, &RecordEditView::OnMove)
    ON_COMMAND(cmd::ID_RECORD_PREVIOUS_MARKED, &RecordEditView::OnMove)
    ON_COMMAND(cmd::ID_RECORD_NEXT_MARKED, &RecordEditView::OnMove)
    ON_COMMAND(cmd::ID_RECORD_LAST_MARKED, &RecordEditView::OnMove)
    ON_UPDATE_COMMAND_UI(cmd::ID_RECORD_FIRST, &RecordEditView::OnUpdateMove)
    ON_UPDATE_COMMAND_UI(cmd::ID_RECORD_PREVIOUS, &RecordEditView::OnUpdateMove)
    ON_UPDATE_COMMAND_UI(cmd::ID_RECORD_NEXT, &RecordEditView::OnUpdateMove)
    ON_UPDATE_COMMAND_UI(cmd::ID_RECORD_LAST, &RecordEditView::OnUpdateMove)
    ON_UPDATE_COMMAND_UI(cmd::ID_RECORD_FIRST_MARKED, &RecordEditView::OnUpdateMove)
    ON_UPDATE_COMMAND_UI(cmd::ID_RECORD_PREVIOUS_MARKED, &RecordEditView::OnUpdateMove)
    ON_UPDATE_COMMAND_UI(cmd::ID_RECORD_NEXT_MARKED, &RecordEditView::OnUpdateMove)
    ON_UPDATE_COMMAND_UI(cmd::ID_RECORD_LAST_MARKED, &RecordEditView::OnUpdateMove)
    ON_COMMAND_RANGE(cmd::ID_RECORD_TOOLBAR_FIRST, cmd::ID_RECORD_TOOLBAR_LAST, &RecordEditView::OnToolbarMove)
    ON_UPDATE_COMMAND_UI(cmd::ID_RECORD_TOOLBAR_FIRST, &RecordEditView::OnUpdateMove)
    ON_UPDATE_COMMAND_UI(cmd::ID_RECORD_TOOLBAR_PREVIOUS, &RecordEditView::OnUpdateMove)
    ON_UPDATE_COMMAND_UI(cmd::ID_RECORD_TOOLBAR_NEXT, &RecordEditView::OnUpdateMove)
    ON_UPDATE_COMMAND_UI(cmd::ID_RECORD_TOOLBAR_LAST, &RecordEditView::OnUpdateMove)
    ON_COMMAND_RANGE(cmd::ID_RECORD_SORT_FIRST, cmd::ID_RECORD_SORT_LAST, &RecordEditView::OnSort)
    ON_UPDATE_COMMAND_UI(33083, &RecordEditView::OnUpdateSort)
    ON_UPDATE_COMMAND_UI(33084, &RecordEditView::OnUpdateSort)
    ON_UPDATE_COMMAND_UI(33085, &RecordEditView::OnUpdateSort)
    ON_UPDATE_COMMAND_UI(33086, &RecordEditView::OnUpdateSort)
    ON_UPDATE_COMMAND_UI(33087, &RecordEditView::OnUpdateSort)
    ON_UPDATE_COMMAND_UI(33088, &RecordEditView::OnUpdateSort)
    ON_UPDATE_COMMAND_UI(33089, &RecordEditView::OnUpdateSort)
    ON_UPDATE_COMMAND_UI(33090, &RecordEditView::OnUpdateSort)
    ON_COMMAND(cmd::ID_DB_NEW_RECORD, &RecordEditView::OnNewRecord)
    ON_COMMAND(cmd::ID_RECORD_DELETE, &RecordEditView::OnDeleteRecord)
    ON_UPDATE_COMMAND_UI(cmd::ID_RECORD_DELETE, &RecordEditView::OnUpdateDeleteRecord)
    ON_COMMAND(cmd::ID_EDIT_TOGGLE_MARK, &RecordEditView::OnToggleMark)
    ON_UPDATE_COMMAND_UI(cmd::ID_EDIT_TOGGLE_MARK, &RecordEditView::OnUpdateToggleMark)
    ON_COMMAND(cmd::ID_EDIT_INSERT_PREVIOUS_FIELD, &RecordEditView::OnInsertPreviousField)
    ON_UPDATE_COMMAND_UI(cmd::ID_EDIT_INSERT_PREVIOUS_FIELD, &RecordEditView::OnUpdateNeedsEdit)
    ON_COMMAND(cmd::ID_EDIT_INSERT_PREVIOUS_RECORD, &RecordEditView::OnInsertPreviousRecord)
    ON_UPDATE_COMMAND_UI(cmd::ID_EDIT_INSERT_PREVIOUS_RECORD, &RecordEditView::OnUpdateNeedsEdit)
    ON_COMMAND(cmd::ID_EDIT_INSERT_TERM, &RecordEditView::OnInsertTerm)
    ON_UPDATE_COMMAND_UI(cmd::ID_EDIT_INSERT_TERM, &RecordEditView::OnUpdateNeedsEdit)
    ON_COMMAND(cmd::ID_RECORD_OPEN_URL, &RecordEditView::OnOpenURL)
    ON_UPDATE_COMMAND_UI(cmd::ID_RECORD_OPEN_URL, &RecordEditView::OnUpdateOpenURL)
    ON_COMMAND(cmd::ID_RECORD_FIND, &RecordEditView::OnFind)
    ON_COMMAND(cmd::ID_EDIT_CONFIGURE_EDIT_RECORD, &RecordEditView::OnConfigureEditRecord)
    ON_COMMAND(cmd::ID_EDIT_SHOW_EMPTY_FIELDS, &RecordEditView::OnShowEmptyFields)
    ON_UPDATE_COMMAND_UI(cmd::ID_EDIT_SHOW_EMPTY_FIELDS, &RecordEditView::OnUpdateShowEmptyFields)
    ON_UPDATE_COMMAND_UI(cmd::ID_EDIT_WORKFORM_BOX, &RecordEditView::OnUpdateModifiable)
    ON_UPDATE_COMMAND_UI(cmd::ID_EDIT_RECORD_NUMBER, &RecordEditView::OnUpdateModifiable)
    ON_UPDATE_COMMAND_UI(cmd::ID_DB_SAVE_AS, &RecordEditView::OnUpdateDisabled)
    ON_UPDATE_COMMAND_UI(cmd::ID_RECORD_SORT_ASCENDING, &RecordEditView::OnUpdateDisabled)
    ON_COMMAND(cmd::ID_COPY_FORMATTED_RECORDS, &RecordEditView::OnCopyFormattedRecords)
    ON_UPDATE_COMMAND_UI(cmd::ID_COPY_FORMATTED_RECORDS, &RecordEditView::OnUpdateCopyFormattedRecords)
    ON_COMMAND(cmd::ID_COPY_INTEXT_CITATION, &RecordEditView::OnCopyInTextCitations)
    ON_UPDATE_COMMAND_UI(cmd::ID_COPY_INTEXT_CITATION, &RecordEditView::OnUpdateCopyInTextCitations)
END_MESSAGE_MAP()

namespace {

class NoInsertTermPrompt : public IInsertTermPrompt {
public:
    void Run(DBDocument&, CString&, const std::function<void(const CStyledString&)>&) override {}
};

NoInsertTermPrompt g_noInsertTerm;
// The progress caption of deleting records.
constexpr UINT kCaptionDeletingRecords = 5148;
IInsertTermPrompt* g_insertTerm = &g_noInsertTerm;

// The sort slot a navigation walks: the view's, else slot 0.
int WalkSlot(DBDocument& doc, int slot) {
    // Slot 0 is the fallback for a view without a slot and for a sort that is not built, so the
    // callers count on slot 0 being there.
    if (slot < 0 || !doc.IsSortBuilt(slot))
        return 0;
    return slot;
}

bool IsMarkedMove(UINT id) {
    return id == cmd::ID_RECORD_FIRST_MARKED || id == cmd::ID_RECORD_PREVIOUS_MARKED ||
           id == cmd::ID_RECORD_NEXT_MARKED || id == cmd::ID_RECORD_LAST_MARKED;
}

RecordMove MoveOf(UINT id) {
    switch (id) {
    case cmd::ID_RECORD_FIRST:
    case cmd::ID_RECORD_FIRST_MARKED:
    case cmd::ID_RECORD_TOOLBAR_FIRST: return RecordMove::First;
    case cmd::ID_RECORD_PREVIOUS:
    case cmd::ID_RECORD_PREVIOUS_MARKED:
    case cmd::ID_RECORD_TOOLBAR_PREVIOUS: return RecordMove::Previous;
    case cmd::ID_RECORD_NEXT:
    case cmd::ID_RECORD_NEXT_MARKED:
    case cmd::ID_RECORD_TOOLBAR_NEXT: return RecordMove::Next;
    default: return RecordMove::Last;
    }
}

}  // namespace

namespace {

ConfigureEditRecordPrompt& ConfigurePromptSlot() {
    static ConfigureEditRecordPrompt prompt;
    return prompt;
}

}  // namespace

void SetConfigureEditRecordPrompt(ConfigureEditRecordPrompt prompt) { ConfigurePromptSlot() = std::move(prompt); }

EditRecordOptions EditRecordOptions::FromSettings() {
    EditRecordOptions o;
    o.fontName = g_EditFontName.Get();
    o.fontSize = g_EditFontSize.Get();
    o.showInvisibles = g_ShowInvisibles.Get();
    o.showFieldNumbers = g_ShowFieldNumbers.Get();
    o.showEmptyFields = g_ShowEmptyFields.Get();
    o.showListButtons = g_ShowListButtons.Get();
    o.showRecordToolbar = g_ShowRecordToolbar.Get();
    o.recordNumberIncrement = g_RecordNumberIncrement.Get();
    return o;
}

// Returns nullptr when the built-in empty prompt was active, so passing the result back in later
// restores exactly the earlier state. The prompt is not owned and must outlive its use here.
IInsertTermPrompt* SetInsertTermPrompt(IInsertTermPrompt* prompt) {
    IInsertTermPrompt* previous = g_insertTerm == &g_noInsertTerm ? nullptr : g_insertTerm;
    g_insertTerm = prompt != nullptr ? prompt : &g_noInsertTerm;
    return previous;
}

IInsertTermPrompt& GetInsertTermPrompt() { return *g_insertTerm; }

// ---- navigation ------------------------------------------------------------------------

LONG FindNavigationRecord(DBDocument& doc, int slot, const DBRecordSet& records, LONG current, RecordMove move,
                          bool marked) {
    // Works in sort order, not in id order. With the sort giving 7, 3, 9, 5 and records holding 3
    // and 5, Next from 9 gives 5 and Previous gives 3: current need not belong to records. A
    // negative result means there is nothing to go to, and exceptions pass to the caller.
    DBDatabase& db = doc.GetDatabase();
    const DBRecordSet* set = &records;
    DBRecordSet both;
    if (marked) {
        both = records & db.GetMarkedRecords();
        set = &both;
    }
    if (set->GetCount() == 0)
        return -1;
    DBSortCursor cursor(&doc.GetSortIndex(WalkSlot(doc, slot)));
    switch (move) {
    case RecordMove::First: return cursor.MoveNext(*set, true);
    case RecordMove::Last: return cursor.MoveNext(*set, false);
    case RecordMove::Next:
    case RecordMove::Previous: {
        // A new record has id -1 and a deleted one is no longer in the set of all records; neither
        // has a place in the sort to start from.
        if (current < 0 || !db.GetAllRecords().Contains(current))
            return -1;
        // The stored record's key: edits not saved yet have not moved it.
        DBRecord stored;
        // stored lives on the stack, so it must not delete itself the way an auto-deleting
        // document does.
        stored.m_bAutoDelete = false;
        stored.SetDatabase(&db);
        db.LoadRecord(stored, current);
        stored.SetRecordID(current);
        if (!cursor.Seek(stored))
            return -1;
        return cursor.MoveNext(*set, move == RecordMove::Next);
    }
    }
    return -1;
}

// Runs the same search as the commands, so a true flag means a move from current finds a record.
// For a record that is not stored yet, or an empty set, the flags keep their defaults.
NavigationFlags ComputeNavigationFlags(DBDocument& doc, int slot, const DBRecordSet& records, LONG current) {
    NavigationFlags flags;
    if (current < 0 || records.GetCount() == 0)
        return flags;
    flags.next = FindNavigationRecord(doc, slot, records, current, RecordMove::Next, false) >= 0;
    flags.previous = FindNavigationRecord(doc, slot, records, current, RecordMove::Previous, false) >= 0;
    if (records.Intersects(doc.GetDatabase().GetMarkedRecords())) {
        flags.nextMarked = FindNavigationRecord(doc, slot, records, current, RecordMove::Next, true) >= 0;
        flags.previousMarked = FindNavigationRecord(doc, slot, records, current, RecordMove::Previous, true) >= 0;
    }
    return flags;
}

// ---- record operations -----------------------------------------------------------------

bool AppendPreviousRecord(DBRecord& record, const DBRecord& previous, int field) {
    // Any field number outside 1 to kRecordFieldCount, such as the 0 passed by InsertPrevious,
    // means the whole record; a valid number makes the loop below run once, for that field alone.
    const bool whole = field < 1 || field > kRecordFieldCount;
    if (whole && previous.GetWorkformID() != record.GetWorkformID())
        record.SetWorkformID(previous.GetWorkformID());
    bool changed = false;
    for (int n = whole ? 1 : field; n <= (whole ? kRecordFieldCount : field); ++n) {
        const CStyledString& from = previous.GetField(n);
        if (from.IsEmpty())
            continue;
        CStyledString& to = record.FieldAt(n);
        // The separator goes only between two texts: A and B become A, separator, B, while an
        // empty field becomes just B.
        if (!to.IsEmpty())
            to.AppendText(FieldSeparator(n));
        to += from;
        changed = true;
    }
    if (changed)
        record.SetModifiedFlag(TRUE);
    return changed;
}

// A record without an id cannot be in the marked set, so its mark waits in m_bMarkOnSave.
bool IsRecordMarked(DBDocument& doc, const DBRecord& record) {
    if (record.GetRecordID() == -1)
        return record.m_bMarkOnSave != FALSE;
    return doc.GetDatabase().GetMarkedRecords().Contains(record.GetRecordID());
}

void ToggleRecordMark(DBDocument& doc, DBRecord& record) {
    if (record.GetRecordID() == -1) {
        record.m_bMarkOnSave = record.m_bMarkOnSave ? FALSE : TRUE;
        return;
    }
    DBRecordSet one;
    one.Add(record.GetRecordID());
    // Exclusive or with a set of one flips that id alone: {2, 5} with 5 gives {2}, and once more
    // gives {2, 5}.
    doc.GetDatabase().GetMarkedRecords() ^= one;
    doc.UpdateAllViews(nullptr, kHintMarkedSetChanged);
}

void DeleteRecordsFromDatabase(DBDocument& doc, const DBRecordSet& ids) {
    DBDatabase& db = doc.GetDatabase();
    DBRecordTemplate& records = doc.GetRecordTemplate();
    // The callers' sets may change as records go (a list's highlighted
    // set): walk a copy.
    const DBRecordSet doomed(ids);
    try {
        CProgressDlg progress(0, doomed.GetCount(), kCaptionDeletingRecords);
        long done = 0;
        for (int id = doomed.GetNext(-1); id >= 0; id = doomed.GetNext(id)) {
            // Step counts from 1 and answers false on Cancel, before this record is touched; the
            // ones already deleted stay deleted.
            if (!progress.Step(++done))
                break;
            // An editor open on the record closes without asking: the
            // record is going.
            if (DBRecord* open = records.FindRecordDocument(id)) {
                open->SetModifiedFlag(FALSE);
                // The close may destroy the record object, so open is not used again; the template
                // is asked afresh below.
                open->OnCloseDocument();
                // One its holders keep alive leaves the database, so that it
                // can neither be saved over the freed id nor found for a new
                // record that gets the id later.
                if (DBRecord* held = records.FindRecordDocument(id))
                    records.RemoveDocument(held);
            }
            db.DeleteRecord(id);
        }
    } catch (...) {
        ReportCurrentException();
    }
    // Records deleted before a failure or Cancel are gone: take them off
    // the clipboard, commit them and let every list show it.
    doc.PruneClipboardRecords();
    // Commit has its own try block, so that the views are told of the deletions even when it
    // throws.
    try {
        db.Commit();
    } catch (...) {
        ReportCurrentException();
    }
    doc.UpdateAllViews(nullptr, kHintRecordsChanged);
}

// ---- the view ----------------------------------------------------------------------------

RecordEditView::RecordEditView() = default;
RecordEditView::~RecordEditView() = default;

DBRecord* RecordEditView::GetRecord() const { return dynamic_cast<DBRecord*>(GetDocument()); }

// Goes through the record, so callers that detach the view have to fetch the document first.
DBDocument* RecordEditView::GetDBDocument() const {
    DBRecord* record = GetRecord();
    return record != nullptr ? dynamic_cast<DBDocument*>(record->GetHost()) : nullptr;
}

bool RecordEditView::IsModifiable() const {
    DBRecord* record = GetRecord();
    DBDatabase* db = record != nullptr ? record->GetDatabase() : nullptr;
    return db != nullptr && db->CanModify();
}

// The move flags are not copied, as they depend on the record shown; OnInitialUpdate computes
// them, so the copy belongs before it.
void RecordEditView::CopyNavigationFrom(const RecordEditView& other) {
    m_bNewRecordMode = other.m_bNewRecordMode;
    m_nNavSlot = other.m_nNavSlot;
    m_navigation = other.m_navigation;
}

// The slot is taken from the document's sort at this moment; a later choice of another sort there
// does not by itself change m_nNavSlot. The flags are not computed here.
void RecordEditView::SetNavigation(const DBRecordSet& records, int position) {
    (void)position;  // the cursor finds the record's place by its key
    m_navigation = records;
    if (DBDocument* doc = GetDBDocument())
        m_nNavSlot = doc->GetCurrentSort();
}

void RecordEditView::ComputeNavigationState() {
    // Cleared first, so a missing record or a failed search leaves the defaults rather than the
    // flags of an earlier record.
    m_flags = {};
    DBRecord* record = GetRecord();
    DBDocument* doc = GetDBDocument();
    if (record == nullptr || doc == nullptr)
        return;
    try {
        m_flags = ComputeNavigationFlags(*doc, m_nNavSlot, m_navigation, record->GetRecordID());
    } catch (...) {
        ReportCurrentException();
    }
}

void RecordEditView::OnInitialUpdate() {
    // Once set, the mode stays: this method runs again after each change of record, and an editor
    // opened for a new record keeps it after moving to a stored one.
    if (DBRecord* record = GetRecord())
        m_bNewRecordMode = m_bNewRecordMode || record->GetRecordID() == -1;
    ComputeNavigationState();
    UpdateData(FALSE);
}

void RecordEditView::OnUpdate(CView* pSender, long lHint, CObject*) {
    // A change of sorts alters no field, so the form is not reloaded; only a slot whose sort is
    // gone falls back to 0.
    if (lHint == kHintSortsChanged) {
        DBDocument* doc = GetDBDocument();
        if (doc != nullptr && m_nNavSlot > 0 && !doc->IsSortBuilt(m_nNavSlot))
            m_nNavSlot = 0;
        return;
    }
    if (lHint == kHintRecordsChanged || lHint == kHintMarkedSetChanged)
        ComputeNavigationState();
    // Hint 0 reloads every editor (a workform saved with new names, the
    // editor options applied): what was typed and not yet taken into the
    // record goes there first, without a question, so the reload shows the
    // new labels over the user's unsaved text.
    if (lHint == 0 && pSender != this)
        OnDeactivate();
    UpdateData(FALSE);
}

// TRUE moves the form into the record and can fail when the form refuses; callers then stop. FALSE
// moves the record into the form. With no record or no form there is nothing to move, which counts
// as success.
BOOL RecordEditView::UpdateData(BOOL bSave) {
    DBRecord* record = GetRecord();
    if (record == nullptr || m_pForm == nullptr)
        return TRUE;
    if (bSave)
        return m_pForm->SaveForm(*record, true);
    m_pForm->LoadForm(*record);
    return TRUE;
}

// Unlike UpdateData(TRUE) it passes false to SaveForm and ignores the answer, so a refusal cannot
// hold up the switch away from this view.
void RecordEditView::OnDeactivate() {
    DBRecord* record = GetRecord();
    if (record != nullptr && m_pForm != nullptr)
        m_pForm->SaveForm(*record, false);
}

// The window layer's callback may take the view with it, so nothing follows the call. Without a
// callback the view just leaves its record.
void RecordEditView::CloseFrame() {
    if (closeFrame) {
        closeFrame();
        return;
    }
    if (GetDocument() != nullptr)
        GetDocument()->RemoveView(this);
}

void RecordEditView::ActivateFrame() {
    if (activateFrame)
        activateFrame();
}

// FALSE means the id is not one of this view's; a disabled command answers TRUE, so it is used up
// without running. A command whose update handler does not call Enable, or that has none, is let
// through.
BOOL RecordEditView::OnCommand(UINT id) {
    if (!HasCommand(id))
        return FALSE;
    // Keys send commands without asking whether they are enabled.
    CCmdUI state(id);
    OnUpdateCommand(&state);
    if (state.m_bEnableChanged && !state.m_bEnabled)
        return TRUE;
    // Stored before dispatch because the handlers take no id: OnMove, OnToolbarMove and OnSort
    // read it, and calling one of them directly would act on the last command.
    m_nCommand = id;
    return CCmdTarget::OnCommand(id);
}

// Moves this view to another record in the same window: save, detach from the old record, let
// OpenRecord attach it to the new one, reload. Returns false when the save is refused or the new
// record cannot be shown here.
bool RecordEditView::GoToRecord(LONG id) {
    DBRecord* old = GetRecord();
    DBDocument* doc = GetDBDocument();
    if (id == -1 || old == nullptr || doc == nullptr || m_pForm == nullptr)
        return false;
    if (!old->SaveModified(TRUE))
        return false;
    m_pForm->ClearForm();
    // Keeps the old record alive once its view is gone, because a failed opening needs it for
    // AddView.
    const DBRecordReference hold(old);
    old->RemoveView(this);
    DBRecord* opened = nullptr;
    try {
        opened = doc->GetRecordTemplate().OpenRecord(id, TRUE, m_pForm->GetEditFrame());
    } catch (...) {
        ReportCurrentException();
    }
    // A record may also come back without this view attached to it; the view then returns to the
    // old record, and OnInitialUpdate fills the cleared form again.
    if (opened == nullptr || GetDocument() == nullptr) {
        if (GetDocument() == nullptr)
            old->AddView(this);
        OnInitialUpdate();
        return false;
    }
    OnInitialUpdate();
    m_pForm->FocusField(m_pForm->GetCurrentField());
    return true;
}

void RecordEditView::OnMove() {
    DBRecord* record = GetRecord();
    DBDocument* doc = GetDBDocument();
    if (record == nullptr || doc == nullptr)
        return;
    CWaitCursor wait;
    LONG id = -1;
    try {
        id = FindNavigationRecord(*doc, m_nNavSlot, m_navigation, record->GetRecordID(), MoveOf(m_nCommand),
                                  IsMarkedMove(m_nCommand));
    } catch (...) {
        ReportCurrentException();
        return;
    }
    if (id >= 0 && id != record->GetRecordID())
        GoToRecord(id);
}

void RecordEditView::OnToolbarMove() {
    static constexpr UINT kPlain[] = {cmd::ID_RECORD_FIRST, cmd::ID_RECORD_PREVIOUS, cmd::ID_RECORD_NEXT,
                                      cmd::ID_RECORD_LAST};
    static constexpr UINT kMarked[] = {cmd::ID_RECORD_FIRST_MARKED, cmd::ID_RECORD_PREVIOUS_MARKED,
                                       cmd::ID_RECORD_NEXT_MARKED, cmd::ID_RECORD_LAST_MARKED};
    // The toolbar ids have to be consecutive in the order first, previous, next, last, as the two
    // tables are. The subtraction is unsigned, so an id below the range wraps to a large number
    // and fails the same test.
    const UINT which = m_nCommand - cmd::ID_RECORD_TOOLBAR_FIRST;
    if (which >= 4)
        return;
    const bool marked = m_pForm != nullptr && m_pForm->IsControlKeyDown();
    // Goes back through OnCommand, not straight to OnMove, so that m_nCommand holds the plain or
    // marked id and that command's own enabled state is checked.
    OnCommand(marked ? kMarked[which] : kPlain[which]);
}

void RecordEditView::OnUpdateMove(CCmdUI* pCmdUI) {
    bool on = false;
    switch (pCmdUI->m_nID) {
    case cmd::ID_RECORD_NEXT:
    case cmd::ID_RECORD_LAST:
    case cmd::ID_RECORD_TOOLBAR_NEXT:
    case cmd::ID_RECORD_TOOLBAR_LAST: on = m_flags.next; break;
    case cmd::ID_RECORD_FIRST:
    case cmd::ID_RECORD_PREVIOUS:
    case cmd::ID_RECORD_FIRST_MARKED:
    case cmd::ID_RECORD_TOOLBAR_FIRST:
    case cmd::ID_RECORD_TOOLBAR_PREVIOUS: on = m_flags.previous; break;
    case cmd::ID_RECORD_NEXT_MARKED:
    case cmd::ID_RECORD_LAST_MARKED: on = m_flags.nextMarked; break;
    case cmd::ID_RECORD_PREVIOUS_MARKED: on = m_flags.previousMarked; break;
    default: break;
    }
    pCmdUI->Enable(on ? TRUE : FALSE);
}

void RecordEditView::OnSort() {
    DBDocument* doc = GetDBDocument();
    // The ids of the range stand for slots 0 to 7 in order, so the third id gives slot 2.
    const int slot = static_cast<int>(m_nCommand - cmd::ID_RECORD_SORT_FIRST);
    if (doc == nullptr || slot < 0 || slot > 7)
        return;
    if (!doc->BuildSort(slot))
        return;
    m_nNavSlot = slot;
    ComputeNavigationState();
}

void RecordEditView::OnUpdateSort(CCmdUI* pCmdUI) {
    pCmdUI->SetCheck(static_cast<int>(pCmdUI->m_nID - cmd::ID_RECORD_SORT_FIRST) == m_nNavSlot ? 1 : 0);
}

// An editor opened on a stored record asks for the new one without handing over its own frame. An
// editor in new-record mode stores its record and takes the next new one into the same window,
// which allows entering records in a row.
void RecordEditView::OnNewRecord() {
    DBRecord* old = GetRecord();
    DBDocument* doc = GetDBDocument();
    if (old == nullptr || doc == nullptr || m_pForm == nullptr)
        return;
    CWaitCursor wait;
    DBRecordTemplate& records = doc->GetRecordTemplate();
    if (!m_bNewRecordMode) {
        records.OpenRecord(-1, TRUE);
        return;
    }
    // Has to come before IsEmpty, which looks at the record: text just typed counts only once it
    // has been taken over.
    if (!UpdateData(TRUE))
        return;
    if (old->IsEmpty()) {
        records.OpenRecord(-1, TRUE);
        return;
    }
    if (!old->SaveModified(FALSE))
        return;
    m_pForm->ClearForm();
    const DBRecordReference hold(old);
    old->RemoveView(this);
    DBRecord* opened = nullptr;
    try {
        opened = records.OpenRecord(-1, TRUE, m_pForm->GetEditFrame());
    } catch (...) {
        ReportCurrentException();
    }
    // Only a view that is attached to nothing goes back to the old record; a view that OpenRecord
    // already attached stays where it is.
    if (opened == nullptr && GetDocument() == nullptr)
        old->AddView(this);
    OnInitialUpdate();
    m_pForm->FocusField(m_pForm->GetCurrentField());
}

void RecordEditView::OnDeleteRecord() {
    DBRecord* record = GetRecord();
    DBDocument* doc = GetDBDocument();
    if (record == nullptr || doc == nullptr || record->GetRecordID() == -1)
        return;
    if (AfxMessageBox(kMsgDeleteRecord, MB_OKCANCEL | MB_ICONQUESTION, cmd::ID_RECORD_DELETE) != IDOK)
        return;
    DBRecordSet one;
    one.Add(record->GetRecordID());
    // The editor closes with the record: nothing of this view is used after.
    DeleteRecordsFromDatabase(*doc, one);
}

void RecordEditView::OnUpdateDeleteRecord(CCmdUI* pCmdUI) {
    DBRecord* record = GetRecord();
    pCmdUI->Enable(record != nullptr && record->GetRecordID() != -1 && IsModifiable() ? TRUE : FALSE);
}

void RecordEditView::OnToggleMark() {
    DBRecord* record = GetRecord();
    DBDocument* doc = GetDBDocument();
    if (record == nullptr || doc == nullptr)
        return;
    ToggleRecordMark(*doc, *record);
}

void RecordEditView::OnUpdateToggleMark(CCmdUI* pCmdUI) {
    DBRecord* record = GetRecord();
    DBDocument* doc = GetDBDocument();
    pCmdUI->SetCheck(record != nullptr && doc != nullptr && IsRecordMarked(*doc, *record) ? 1 : 0);
}

// Field 0 means that no field is current; the inserting commands are then disabled, the
// whole-record one included.
void RecordEditView::OnUpdateNeedsEdit(CCmdUI* pCmdUI) {
    pCmdUI->Enable(IsModifiable() && m_pForm != nullptr && m_pForm->GetCurrentField() != 0 ? TRUE : FALSE);
}

void RecordEditView::OnUpdateModifiable(CCmdUI* pCmdUI) { pCmdUI->Enable(IsModifiable() ? TRUE : FALSE); }

void RecordEditView::OnUpdateDisabled(CCmdUI* pCmdUI) { pCmdUI->Enable(FALSE); }

// Copy Formatted Records of the record shown, once it is stored.
void RecordEditView::OnUpdateCopyFormattedRecords(CCmdUI* pCmdUI) {
    DBRecord* record = GetRecord();
    pCmdUI->Enable(record != nullptr && record->GetRecordID() != -1 && GetDBDocument() != nullptr);
}

// Fills one with the id of the record shown and returns the database document; on nullptr one is
// left as it was. The copy commands use the pointer as their go-ahead.
DBDocument* RecordEditView::StoredRecordOnly(DBRecordSet& one) {
    DBRecord* record = GetRecord();
    DBDocument* doc = GetDBDocument();
    if (record == nullptr || doc == nullptr || record->GetRecordID() == -1)
        return nullptr;
    one.Add(record->GetRecordID());
    return doc;
}

void RecordEditView::OnCopyFormattedRecords() {
    DBRecordSet one;
    if (DBDocument* doc = StoredRecordOnly(one))
        CopyFormattedRecordsOf(*doc, one);
}

void RecordEditView::OnUpdateCopyInTextCitations(CCmdUI* pCmdUI) {
    DBRecord* record = GetRecord();
    pCmdUI->Enable(HasCopyInTextCitations() && record != nullptr && record->GetRecordID() != -1 &&
                   GetDBDocument() != nullptr);
}

void RecordEditView::OnCopyInTextCitations() {
    DBRecordSet one;
    if (DBDocument* doc = StoredRecordOnly(one))
        CopyInTextCitationsOf(*doc, one);
}

// ---- inserting -------------------------------------------------------------------------

void RecordEditView::OnInsertPreviousField() { InsertPrevious(false); }
void RecordEditView::OnInsertPreviousRecord() { InsertPrevious(true); }

void RecordEditView::InsertPrevious(bool wholeRecord) {
    DBRecord* record = GetRecord();
    DBDocument* doc = GetDBDocument();
    if (record == nullptr || doc == nullptr || m_pForm == nullptr)
        return;
    CWaitCursor wait;
    LONG id = -1;
    // The previous record may be this one (opened again from the list):
    // appending it to itself would double every field.
    if (!doc->GetRecordTemplate().GetPreviousRecordID(id) || id == record->GetRecordID()) {
        m_pForm->Beep();
        return;
    }
    const int field = m_pForm->GetCurrentField();
    if (!wholeRecord && (field == 0 || !IsModifiable()))
        return;
    try {
        const DBRecordReference previous(doc->OpenRecord(id, FALSE));
        if (previous.Get() == nullptr)
            return;
        // Text typed in the form goes into the record before the append, so the new text lands
        // after it and the reload below does not lose it.
        if (!UpdateData(TRUE))
            return;
        if (wholeRecord) {
            AppendPreviousRecord(*record, *previous.Get(), 0);
            SetDefaultWorkform(previous.Get()->GetWorkformID());
        } else {
            AppendPreviousRecord(*record, *previous.Get(), field);
        }
        UpdateData(FALSE);
    } catch (...) {
        ReportCurrentException();
    }
}

void RecordEditView::OnInsertTerm() {
    if (m_pForm != nullptr)
        InsertTerm(m_pForm->GetCurrentField());
}

// The button names its own field, which need not be the current one; focus goes there once the
// prompt is done, so typing goes on in that field.
void RecordEditView::OnListButton(int field) {
    if (m_pForm == nullptr || !IsModifiable())
        return;
    InsertTerm(field);
    m_pForm->FocusField(field);
}

void RecordEditView::InsertTerm(int field) {
    DBRecord* record = GetRecord();
    DBDocument* doc = GetDBDocument();
    if (record == nullptr || doc == nullptr || m_pForm == nullptr || field < 1 || field > kRecordFieldCount ||
        !IsModifiable())
        return;
    // source goes in as the field's remembered choice and, as Run may change it, is written back
    // afterwards even if no term was inserted.
    CString source = GetTermSourceSetting(field);
    const std::string_view separator = FieldSeparator(field);
    // The prompt gets a function to call with a chosen term. It holds plain pointers to this view
    // and the record, so it may only be called while both exist.
    GetInsertTermPrompt().Run(*doc, source, [this, field, separator, record](const CStyledString& term) {
        int start = 0, end = 0;
        // GetSelection takes no field number, so the field has to have the focus first; the
        // selection is read at each call because an inserted term can move it.
        m_pForm->FocusField(field);
        m_pForm->GetSelection(start, end);
        const CStyledString composed =
            ComposeInsertedTerm(m_pForm->GetFieldControlText(field), start, end, term, separator);
        m_pForm->InsertStyledText(field, composed);
        // The term is so far only in the form; the flag marks the record as changed before the
        // form is saved into it.
        record->SetModifiedFlag(TRUE);
    });
    SetTermSourceSetting(field, source);
}

// ---- other commands ----------------------------------------------------------------------

void RecordEditView::OnOpenURL() {
    DBRecord* record = GetRecord();
    if (record == nullptr || m_pForm == nullptr)
        return;
    CWaitCursor wait;
    try {
        // The selection's positions are applied to the record's text, so the form has to be in the
        // record before Mid cuts it: start 4 and end 10 take 6 characters from position 4.
        if (!UpdateData(TRUE))
            return;
        CString text;
        const int field = m_pForm->GetCurrentField();
        int start = 0, end = 0;
        if (field != 0)
            m_pForm->GetSelection(start, end);
        if (field != 0 && end > start)
            text = record->GetField(field).Mid(start, end - start).GetText();
        else
            text = record->GetField(kLocationField).GetText();
        if (text.empty()) {
            m_pForm->Beep();
            return;
        }
        // The checked opener: web and mail addresses, files after asking;
        // no shell sees the text.
        OpenURLInBrowser(text);
    } catch (...) {
        ReportCurrentException();
    }
}

// Looks at the form's text, so an address just typed enables the command before it reaches the
// record. The selection matters only when the location field is empty.
void RecordEditView::OnUpdateOpenURL(CCmdUI* pCmdUI) {
    bool on = false;
    if (m_pForm != nullptr) {
        on = !m_pForm->GetFieldControlText(kLocationField).empty();
        int start = 0, end = 0;
        if (!on && m_pForm->GetCurrentField() != 0) {
            m_pForm->GetSelection(start, end);
            on = end > start;
        }
    }
    pCmdUI->Enable(on ? TRUE : FALSE);
}

void RecordEditView::OnFind() {
    DBDocument* doc = GetDBDocument();
    const CRecordGridListBox::GoToPrompt& prompt = CRecordGridListBox::GetGoToPrompt();
    if (doc == nullptr || !prompt)
        return;
    CString text;
    // The prompt works on text and slot in place. A view without a slot, say -1, offers slot 0,
    // and since 0 then differs from -1, the test below builds that sort and adopts it.
    int slot = m_nNavSlot < 0 ? 0 : m_nNavSlot;
    if (!prompt(*doc, text, slot))
        return;
    if (slot != m_nNavSlot) {
        if (!doc->BuildSort(slot))
            return;
        m_nNavSlot = slot;
        ComputeNavigationState();
    }
    CWaitCursor wait;
    LONG id = -1;
    try {
        DBSortCursor cursor(&doc->GetSortIndex(WalkSlot(*doc, m_nNavSlot)));
        id = cursor.FindText(text, m_navigation, true);
    } catch (...) {
        ReportCurrentException();
        return;
    }
    if (DBRecord* record = GetRecord(); id >= 0 && record != nullptr && id != record->GetRecordID())
        GoToRecord(id);
}

void RecordEditView::OnConfigureEditRecord() {
    // Typed text is taken over first, because applying the options reloads the editors.
    if (!UpdateData(TRUE) || !ConfigurePromptSlot())
        return;
    EditRecordOptions options = EditRecordOptions::FromSettings();
    ConfigurePromptSlot()(options, [this](const EditRecordOptions& o) { ApplyEditRecordOptions(o); });
    if (m_pForm != nullptr)
        m_pForm->FocusField(m_pForm->GetCurrentField());
}

void RecordEditView::ApplyEditRecordOptions(const EditRecordOptions& o) {
    // An empty name keeps the stored font name; the other options are written as they come.
    if (!o.fontName.empty())
        g_EditFontName.Set(o.fontName);
    g_EditFontSize.Set(o.fontSize);
    g_ShowInvisibles.Set(o.showInvisibles);
    g_ShowFieldNumbers.Set(o.showFieldNumbers);
    g_ShowEmptyFields.Set(o.showEmptyFields);
    g_ShowListButtons.Set(o.showListButtons);
    g_ShowRecordToolbar.Set(o.showRecordToolbar);
    g_RecordNumberIncrement.Set(o.recordNumberIncrement);
    // The next new record of this database is numbered with it.
    if (DBDocument* doc = GetDBDocument())
        doc->GetDatabase().SetRecordNumberIncrement(o.recordNumberIncrement);
    // Last, so that the editors load again with the new settings already in place.
    ReloadAllEditors();
}

void RecordEditView::OnShowEmptyFields() {
    if (!UpdateData(TRUE))
        return;
    g_ShowEmptyFields.Set(g_ShowEmptyFields.Get() != 0 ? 0 : 1);
    ReloadAllEditors();
}

void RecordEditView::OnUpdateShowEmptyFields(CCmdUI* pCmdUI) {
    DBRecord* record = GetRecord();
    pCmdUI->SetCheck(g_ShowEmptyFields.Get() == 0 ? 1 : 0);
    pCmdUI->Enable(record != nullptr && record->GetRecordID() != -1 ? TRUE : FALSE);
}

// Sends hint 0 with no sender, so this editor also goes through OnDeactivate in OnUpdate and keeps
// its typed text. With a document template the update goes out through that template; without one
// it reaches only this database's records.
void RecordEditView::ReloadAllEditors() {
    DBDocument* doc = GetDBDocument();
    if (doc == nullptr)
        return;
    if (CDocTemplate* databases = doc->GetDocTemplate())
        UpdateAllRecordDocuments(*databases, nullptr, 0, nullptr);
    else
        doc->GetRecordTemplate().UpdateAllRecords(nullptr, 0);
}

void RecordEditView::OnWorkformChosen(int number, const CString& title) {
    DBRecord* record = GetRecord();
    if (record == nullptr || number == -1 || number == record->GetWorkformID())
        return;
    CWaitCursor wait;
    // The update sent at the end reloads the form from the record, so the typed text has to be in
    // the record before it.
    if (!UpdateData(TRUE))
        return;
    record->SetModifiedFlag(TRUE);
    SetDefaultWorkform(title);
    record->UpdateAllViews(nullptr, kHintRecordsChanged);
}

// Only marks the record as changed; this method does not itself read the new number from the form.
void RecordEditView::OnRecordNumberChanged() {
    if (DBRecord* record = GetRecord())
        record->SetModifiedFlag(TRUE);
}

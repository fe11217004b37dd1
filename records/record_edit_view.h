#pragma once
// RecordEditView: the record editor's view of one record document (DBRecord)
// without its window. It holds what the editor keeps besides the field
// controls (new-record mode, the list it was opened from with its sort, the
// four navigation flags) and runs the editor's commands that reach the
// record and the database: moving through the list, New, Delete, Toggle
// Mark, Insert Previous Field and Record, Insert Term, Open File/URL, the
// workform box, Show Empty Fields and the Sort menu. The window layer
// (records/ui/record_edit_window.h) implements IRecordEditForm with the
// field controls and runs the commands that only touch a control
// (clipboard, formatting, symbols).
//
// Life cycle (one view per editor window, moved from record to record):
//
//   made by the window layer, attached to a record by the record template
//     --OnInitialUpdate--> showing: new-record mode or-ed with (id == -1),
//        navigation flags computed, the form loaded
//     --GoToRecord(id) (the record's save question first; Cancel stays)-->
//        form cleared, view detached, the template opens id in this frame
//        (the view attached there), showing again; on failure the view goes
//        back to the old record
//     --the frame closes--> gone (the record closes with its last view)
//
// Exchange: UpdateData(TRUE) pulls the controls into the record and gives
// FALSE when a control's value is not acceptable (the form has said why);
// a pull on deactivation (OnDeactivate) never asks or shows anything, and
// neither does the pull that comes before the reload of hint 0 (a workform
// saved, the editor options applied), so unsaved text survives it.

#include <functional>

#include "platform/core/cmd_target.h"
#include "platform/core/document.h"
#include "records/db_record_template.h"
#include "storage/value/record_set.h"
#include "storage/value/styled_string.h"

class DBDocument;
class DBRecord;

// What the view asks of its window.
class IRecordEditForm {
public:
    virtual ~IRecordEditForm() = default;
    // The loading exchange: field controls made for the record's workform,
    // filled from the record and laid out; the toolbar shows its workform
    // and number.
    virtual void LoadForm(DBRecord& record) = 0;
    // The saving exchange into record. FALSE when a value is not acceptable.
    // With validate the form says why (a message) and stores nothing;
    // without it nothing is shown, and the fields are taken while the value
    // that is not acceptable is left as it was.
    virtual BOOL SaveForm(DBRecord& record, bool validate) = 0;
    // Every field control gone (before the view moves to another record).
    virtual void ClearForm() = 0;
    // The field (1..45) whose edit is current; 0 when none.
    virtual int GetCurrentField() const = 0;
    // The current edit's selection (character offsets).
    virtual void GetSelection(int& start, int& end) const = 0;
    // The text in field's edit; "" when the field has none.
    virtual CString GetFieldControlText(int field) const = 0;
    // Replaces the selection of field's edit by text (its runs applied over
    // the insertion point's style), relaying out when its height changed.
    virtual void InsertStyledText(int field, const CStyledString& text) = 0;
    // Field's edit takes the focus.
    virtual void FocusField(int field) = 0;
    // Ctrl is held (the toolbar moves then take the Marked forms).
    virtual bool IsControlKeyDown() const = 0;
    virtual void Beep() = 0;
    // The editor's frame (for the record template to reuse).
    virtual IRecordEditFrame* GetEditFrame() = 0;
};

// The Insert Term dialog, installed by the window layer: opens on the
// database document with source (the name of a term source); each term the
// user inserts goes to insert; source holds the source shown last when it
// closes. The default shows nothing.
class IInsertTermPrompt {
public:
    virtual ~IInsertTermPrompt() = default;
    virtual void Run(DBDocument& doc, CString& source, const std::function<void(const CStyledString&)>& insert) = 0;
};
IInsertTermPrompt* SetInsertTermPrompt(IInsertTermPrompt* prompt);
IInsertTermPrompt& GetInsertTermPrompt();

// The eight settings of the "Configure Edit Record" sheet.
struct EditRecordOptions {
    CString fontName;
    int fontSize = 10;
    int showInvisibles = 0;
    int showFieldNumbers = 1;
    int showEmptyFields = 1;
    int showListButtons = 1;
    int showRecordToolbar = 1;
    int recordNumberIncrement = 10;
    // From the settings ("Edit Record Options", and "Database Settings" for
    // the increment).
    static EditRecordOptions FromSettings();
};

// The sheet, installed by the window layer: runs it on options; each Apply
// (and OK) calls apply. FALSE on Cancel. The default shows nothing.
using ConfigureEditRecordPrompt =
    std::function<BOOL(EditRecordOptions& options, const std::function<void(const EditRecordOptions&)>& apply)>;
void SetConfigureEditRecordPrompt(ConfigureEditRecordPrompt prompt);

// The navigation moves.
enum class RecordMove { First, Previous, Next, Last };

struct NavigationFlags {
    bool next = false, previous = false, nextMarked = false, previousMarked = false;
};

// The record the move reaches in the sort of slot, within records (and the
// marked set with marked), from current (its stored key: edits not saved do
// not move it); -1 when there is none.
LONG FindNavigationRecord(DBDocument& doc, int slot, const DBRecordSet& records, LONG current, RecordMove move,
                          bool marked);
NavigationFlags ComputeNavigationFlags(DBDocument& doc, int slot, const DBRecordSet& records, LONG current);

// Insert Previous: appends previous's non-empty fields to record's (all of
// them, or field alone when field is 1..45), joined by the field's
// separator when the record's field holds text. The record form also takes
// previous's workform. TRUE when a field changed.
bool AppendPreviousRecord(DBRecord& record, const DBRecord& previous, int field);

// Toggle Mark: a new record flips its mark-on-save flag; a stored one flips
// its membership of the marked set (the document's views are told).
void ToggleRecordMark(DBDocument& doc, DBRecord& record);
bool IsRecordMarked(DBDocument& doc, const DBRecord& record);

// Deletes the records of ids from the database under a progress dialog,
// after closing the editors open on them (a record held elsewhere is
// detached from the database, so that nothing saves over a freed id), then
// commits and tells every list. Failures are shown. Used by the record
// list's Delete and the editor's Delete Record.
void DeleteRecordsFromDatabase(DBDocument& doc, const DBRecordSet& ids);

class RecordEditView : public CCmdTarget, public CView, public IRecordNavigationView {
    DECLARE_MESSAGE_MAP()

public:
    RecordEditView();
    ~RecordEditView() override;

    void SetForm(IRecordEditForm* form) { m_pForm = form; }
    IRecordEditForm* GetForm() const { return m_pForm; }

    DBRecord* GetRecord() const;
    DBDocument* GetDBDocument() const;
    // The database can be changed.
    bool IsModifiable() const;

    // ---- state -----------------------------------------------------------------------
    bool IsNewRecordMode() const { return m_bNewRecordMode; }
    // New Record from this view then opens a new window (the web-page
    // record's view turns the mode off after its first showing).
    void ClearNewRecordMode() { m_bNewRecordMode = false; }
    int GetNavigationSlot() const { return m_nNavSlot; }
    const DBRecordSet& GetNavigationSet() const { return m_navigation; }
    const NavigationFlags& GetNavigationFlags() const { return m_flags; }
    // A view made in a frame that shows another editor view copies its
    // mode, slot and list.
    void CopyNavigationFrom(const RecordEditView& other);
    void SetNavigation(const DBRecordSet& records, int position) override;
    void ComputeNavigationState();

    // ---- CView -----------------------------------------------------------------------
    // New-record mode, the flags, then the loading exchange.
    void OnInitialUpdate();
    // 0x8007: the slot falls back to 0 when it is no longer built; any other
    // hint reloads the form.
    void OnUpdate(CView* pSender, long lHint, CObject* pHint) override;
    BOOL UpdateData(BOOL bSave) override;
    void CloseFrame() override;
    void ActivateFrame() override;
    // The window lost the focus: the controls go into the record without
    // any question or message.
    void OnDeactivate();
    // Installed by the window layer: closes and activates the window.
    std::function<void()> closeFrame;
    std::function<void()> activateFrame;

    // ---- commands ----------------------------------------------------------------------
    BOOL OnCommand(UINT id) override;
    // Opens id in this window (the record's save question first).
    bool GoToRecord(LONG id);
    // The list button of field: the Insert Term dialog for that field.
    void OnListButton(int field);
    // The record toolbar's workform box chose workform number.
    void OnWorkformChosen(int number, const CString& title);
    void OnRecordNumberChanged();

    void OnMove();
    void OnToolbarMove();
    void OnSort();
    void OnNewRecord();
    void OnDeleteRecord();
    void OnToggleMark();
    void OnInsertPreviousField();
    void OnInsertPreviousRecord();
    void OnInsertTerm();
    void OnOpenURL();
    void OnShowEmptyFields();
    void OnFind();
    void OnConfigureEditRecord();
    // The sheet's Apply: the settings written, the database's record number
    // increment set, every editor reloaded.
    void ApplyEditRecordOptions(const EditRecordOptions& options);

    void OnUpdateMove(CCmdUI* pCmdUI);
    void OnUpdateSort(CCmdUI* pCmdUI);
    void OnUpdateDeleteRecord(CCmdUI* pCmdUI);
    void OnUpdateToggleMark(CCmdUI* pCmdUI);
    void OnUpdateNeedsEdit(CCmdUI* pCmdUI);
    void OnUpdateOpenURL(CCmdUI* pCmdUI);
    void OnUpdateShowEmptyFields(CCmdUI* pCmdUI);
    void OnUpdateModifiable(CCmdUI* pCmdUI);
    void OnUpdateDisabled(CCmdUI* pCmdUI);
    void OnUpdateCopyFormattedRecords(CCmdUI* pCmdUI);
    void OnCopyFormattedRecords();
    void OnUpdateCopyInTextCitations(CCmdUI* pCmdUI);
    void OnCopyInTextCitations();
    // The set of the stored record shown, and its database; nullptr (and
    // the set left empty) for a new record or one without its database.
    DBDocument* StoredRecordOnly(DBRecordSet& one);

    // Message ids.
    static constexpr UINT kMsgDeleteRecord = 5128;
    static constexpr int kLocationField = 38;

    // Every record editor reloads (the editor's options or font changed):
    // hint 0 to every record of every open database.
    void ReloadAllEditors();

private:
    void InsertPrevious(bool wholeRecord);
    void InsertTerm(int field);

    IRecordEditForm* m_pForm = nullptr;
    bool m_bNewRecordMode = false;
    DBRecordSet m_navigation;
    int m_nNavSlot = -1;
    NavigationFlags m_flags;
    UINT m_nCommand = 0;
};

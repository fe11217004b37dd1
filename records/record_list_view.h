#pragma once
// DBRecordListView: the window in which users see and handle the records of
// one database: one row per record of a record set, in the order of one of
// the database's sort slots, with up to six columns. Rows, columns,
// highlighting, mouse and keys are the embedded record grid's
// (CRecordGridListBox); the view adds the commands that act on the
// highlighted records, the marked set, the sort order, the groups and
// navigation, and fills the status bar panes of its frame.
//
// Three record sets meet here:
//   listed       the set the window shows (the grid keeps a copy);
//   highlighted  the grid's selection, per window;
//   marked       the database's marked set, shared by every window.
//
// Commands and when they are enabled (H highlighted, L listed):
//   33083-33090 sort by slot id-33083          always; the list's slot checked
//   33091 / 33093 ascending / descending       always; checked by direction
//   32776 Configure Record List                always
//   33075 Mark, 33081 Unmark, 33080 Toggle     H > 0
//   33076 Mark All, 57642 Select All           L > 0
//   33068 Edit Record                          H > 0
//   33067 Delete Record, 57632 Clear           writable and H > 0
//   33054 Open File/URL                        H = 1
//   32805 Find                                 L > 1
//   32806 First, 32811 Previous                L >= 2 and current row > 0
//   32809 Next, 32808 Last                     L >= 2 and current row < L-1
//   33221 First Marked, 32812 Previous Marked  as First and a listed record is marked
//   32810 Next Marked, 33222 Last Marked       as Last and a listed record is marked
//   33302-33305 toolbar moves                  as First..Last; Ctrl held: the
//                                              Marked moves
//   32813-32912 add to group id-32813          H > 0 and the group exists
//   33218 New Group                            H > 0 and fewer than 100 groups
//   33138, 33139, 33140, 33141                 status panes (texts)
//   57634 Copy                                 H > 0
//   57637 Paste                                writable, and the clipboard
//                                              holds record list data
//   32779 Copy Formatted Records               H > 0
//   32777 Copy In-text Citations               H > 0 and the citations library
//                                              installed it
//   57607-57609, 33242 preview, 32770 print    the database has a record and
//                                              the window layer installed them
//   32771 Save Bibliography                    the database has a record
//   (records/list_bibliography.h)
//   33244-33246 the subject bibliography       as the bibliography commands
//                                              (records/list_subject_bibliography.h)

#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "bibliography/bibliography_settings.h"
#include "records/db_column_layout.h"
#include "records/record_grid.h"

#include "platform/core/cmd_target.h"
#include "platform/core/document.h"
#include "resources/commands.h"

class DBDatabase;
class DBDocument;
class CRecordListData;
class IDataObject;
class DBRecordSet;
class IGridKit;

// What the Configure Record List sheet edits: the columns' shown flags,
// titles and field codes (the widths are not edited), the list font and,
// when the database has them (hasPreview), the preview pane's settings
// (object 2003: its style and Show flags) on the sheet's second page.
struct RecordListLayoutChoice {
    DBColumnLayout layout;
    CString fontName;
    int fontSize = 8;
    bool hasPreview = false;
    CBibliographySettings preview;
};

class DBRecordListView : public CCmdTarget, public CView {
    DECLARE_MESSAGE_MAP()

public:
    DBRecordListView();
    // When the document is still there, its database open and writable:
    // the layout is stored with the grid's present column widths.
    ~DBRecordListView() override;

    // ---- set-up by whoever makes the view ---------------------------------------
    // The record set to list (not owned; it outlives the view); nullptr: the
    // rows are supplied later through the grid. Set before OnInitialUpdate.
    void SetRecordSet(const DBRecordSet* records) { m_pRecordSet = records; }
    const DBRecordSet* GetRecordSet() const { return m_pRecordSet; }
    // The grid control of the view's window; nullptr detaches.
    void AttachKit(IGridKit* kit);
    CRecordGridListBox& GetGrid() { return m_grid; }
    DBDocument* GetDBDocument() const;

    // The grid takes the document, the stored layout (or the default), the
    // document's sort slot (slot 0 when that cannot be built) and
    // direction, and lists the record set.
    virtual void OnInitialUpdate();
    // 0x8000 re-reads the rows, 0x8001 repaints the marks, 0x8007 falls
    // back to slot 0 when the list's slot is gone, 0x8008 takes the list
    // font again.
    void OnUpdate(CView* pSender, long lHint, CObject* pHint) override;
    // Closes the frame through the installed handler; without one the view
    // only leaves its document.
    void CloseFrame() override;
    void SetCloseFrameHandler(std::function<void()> handler) { m_closeFrame = std::move(handler); }
    // Brings the view's frame to the front through the installed handler.
    void ActivateFrame() override {
        if (m_activateFrame)
            m_activateFrame();
    }
    void SetActivateFrameHandler(std::function<void()> handler) { m_activateFrame = std::move(handler); }

    // Remembers the command being run (range handlers read it).
    BOOL OnCommand(UINT id) override;

    // The context menu (3181) at screen point x, y, through the installed
    // hook.
    void OnContextMenu(int x, int y);
    // The menu resource of that context menu.
    virtual UINT GetContextMenuId() const { return cmd::IDR_RECORD_LIST_CONTEXT; }

    // ---- what the window layer installs ------------------------------------------
    // Runs the Configure Record List sheet on choice (filled from the stored
    // layout and the list font); true on OK.
    using ConfigurePrompt = std::function<bool(DBRecordListView& view, RecordListLayoutChoice& choice)>;
    static ConfigurePrompt SetConfigurePrompt(ConfigurePrompt prompt);
    // Shows menu resource menuId at x, y for the view.
    using ContextMenuHook = std::function<void(DBRecordListView& view, UINT menuId, int x, int y)>;
    static ContextMenuHook SetContextMenuHook(ContextMenuHook hook);

    // ---- commands ----------------------------------------------------------------
    void OnSort();
    void OnUpdateSort(CCmdUI* pCmdUI);
    void OnAscending();
    void OnDescending();
    void OnUpdateDirection(CCmdUI* pCmdUI);
    void OnConfigureRecordList();
    void OnMark();
    void OnUnmark();
    void OnToggleMarks();
    void OnMarkAll();
    void OnSelectAll();
    void OnEditRecord();
    void OnDeleteRecord();
    void OnOpenURL();
    void OnFind();
    void OnFirst();
    void OnPrevious();
    void OnNext();
    void OnLast();
    void OnFirstMarked();
    void OnPreviousMarked();
    void OnNextMarked();
    void OnLastMarked();
    void OnToolbarMove();
    void OnAddToGroup();
    void OnNewGroup();
    void OnUpdateListCommand(CCmdUI* pCmdUI);
    void OnUpdateGroupItem(CCmdUI* pCmdUI);
    void OnUpdateNotAvailable(CCmdUI* pCmdUI);
    // The bibliography commands and Copy Formatted Records.
    void OnBibliographyCommand();
    void OnSubjectBibliographyCommand();
    void OnCopyFormattedRecords();
    void OnCopyInTextCitations();
    void OnUpdateSortPane(CCmdUI* pCmdUI);
    void OnUpdateCountPane(CCmdUI* pCmdUI);
    // Copy: the document's path and the highlighted set on the clipboard.
    void OnEditCopy();
    // Paste: the clipboard's record list data, as a drop.
    void OnEditPaste();

    // ---- drag and drop -------------------------------------------------------------
    // Drop effects: the answer to a drag over the list. kDropMove only shapes
    // the cursor: the source never deletes what it dragged.
    static constexpr int kDropNone = 0;
    static constexpr int kDropCopy = 1;
    static constexpr int kDropMove = 2;
    // A drag over the list offering sourceBlock (the drag source format's
    // bytes, nothing when not offered) and, when offersListData, the
    // record list format: kDropNone without a source block, for a drag that
    // started in this very grid, and without list data; else kDropMove.
    virtual int GetDragEffect(const std::optional<std::vector<BYTE>>& sourceBlock, bool offersListData);
    // The same for what a drag offers (the window layer's drag data).
    int OnDragOver(const IDataObject& offered);
    // A drop (the drag's data) or Paste (the clipboard's): its record list
    // data as DropPayload takes it; FALSE when none is offered.
    BOOL OnDrop(const IDataObject& offered);
    // A drop or Paste of record list data: reads the payload (shown and
    // FALSE when it is damaged) and hands it to DropRecords.
    BOOL DropPayload(std::span<const BYTE> listData);
    // Copies the records of data into this database: they become its
    // marked set (the same database's records are duplicated). The source
    // path must be absolute and name an existing regular file, else a
    // message and nothing is copied.
    virtual BOOL DropRecords(const CRecordListData& data);

    // Whether command id (one of the table above) is enabled now.
    virtual BOOL IsCommandEnabled(UINT id);
    // Message ids.
    static constexpr UINT kMsgDeleteHighlighted = 5130;
    static constexpr UINT kCaptionDeleting = 5148;
    static constexpr UINT kMsgNoURL = 4123;
    static constexpr UINT kMsgNoGroups = 5164;
    static constexpr UINT kStringAscending = 5196;
    static constexpr UINT kStringDescending = 5197;
    static constexpr UINT kCaptionCopying = 5207;
    // The field that holds a record's location or URL.
    static constexpr int kLocationField = 38;

protected:
    void SendToAllViews(long hint, CObject* pHint = nullptr);
    void SendToOtherViews(long hint, CObject* pHint = nullptr);
    // FALSE (after a message) when data's path may not be opened.
    static BOOL CheckSourcePath(const CRecordListData& data);
    UINT GetRunningCommand() const { return m_nCommand; }

private:
    // Sets the current row with the grid's navigation flag on.
    void MoveTo(long row);
    // Rows to which the Marked moves go; -1 when there is none.
    long FindMarkedRow(bool next);
    long FindFirstMarkedRow(bool fromEnd);
    void MoveToMarked(long (DBRecordListView::*find)(bool), bool argument);
    void SetListDirection(BOOL ascending);
    bool ListedShareMarked();
    // The list font from "Record List Options" into the grid.
    void ApplyListFont();
    // The stored layout, or the default one.
    DBColumnLayout ReadLayout();

    CRecordGridListBox m_grid;
    const DBRecordSet* m_pRecordSet = nullptr;
    std::function<void()> m_closeFrame;
    std::function<void()> m_activateFrame;
    // The command being run (range handlers read it).
    UINT m_nCommand = 0;
    // The initial update ran: the grid has its document, layout and slot.
    bool m_bInitialized = false;
    // The layout whose columns the grid shows.
    DBColumnLayout m_shownColumns;
};

// The texts of the group list items (32813 onward): the database's group
// names in list order, or the one text 5164 when it has no group.
CStringArray GetGroupMenuTexts(DBDatabase& database);

/*
 * Runs a list of database records: it routes commands to the grid and the document, decides which
 * are enabled, and follows changes that arrive as hints. OnCommand is the gate: it asks
 * IsCommandEnabled, stores the id in m_nCommand and dispatches, and handlers that serve several
 * ids read m_nCommand to learn which one was chosen. OnInitialUpdate has to run first, since
 * commands and hints are ignored until it sets m_bInitialized. The grid holds the selection, sort
 * slot and direction, while marks and groups belong to the database, so changes to those are
 * announced to the views through the document.
 */
#include "records/record_list_view.h"

#include "records/list_bibliography.h"
#include "records/list_subject_bibliography.h"

#include <utility>

#include "base/profile_font.h"
#include "base/string_utils.h"
#include "framework/file_document_template.h"
#include "framework/open_url.h"
#include "framework/progress.h"
#include "platform/core/app_core.h"
#include "platform/core/charset.h"
#include "platform/core/data_object.h"
#include "platform/core/report.h"
#include "platform/core/string_resource.h"
#include "platform/core/ui_services.h"
#include "records/db_document.h"
#include "records/db_hints.h"
#include "records/record_list_data.h"
#include "records/group_names.h"
#include "records/record_edit_view.h"
#include "resources/commands.h"
#include "storage/db/db_database.h"
#include "storage/db/db_record.h"
#include "storage/db/sort_cursor.h"

// Update handlers over a run of ids (the groups, the sort slots, the panes).
#define BX_ON_UPDATE_COMMAND_UI_RANGE(id, idLast, memberFxn)                                      \
    {UINT(id), UINT(idLast), nullptr,                                                               \
     static_cast<AFX_PUPDATE>(static_cast<void (ThisClass::*)(CCmdUI*)>(memberFxn))},

// A handler bound to a range gets no id as an argument and works it out from m_nCommand. A new
// command needs its handler here, an update entry, and a case in IsCommandEnabled; without that
// case it falls to the default there and OnCommand swallows it.
BEGIN_MESSAGE_MAP(DBRecordListView, CCmdTarget)
    ON_COMMAND_RANGE(cmd::ID_RECORD_SORT_FIRST, cmd::ID_RECORD_SORT_LAST, &DBRecordListView::OnSort)
    BX_ON_UPDATE_COMMAND_UI_RANGE(cmd::ID_RECORD_SORT_FIRST, cmd::ID_RECORD_SORT_LAST, &DBRecordListView::OnUpdateSort)
    ON_COMMAND(cmd::ID_RECORD_SORT_ASCENDING, &DBRecordListView::OnAscending)
    ON_COMMAND(cmd::ID_RECORD_SORT_DESCENDING, &DBRecordListView::OnDescending)
    ON_UPDATE_COMMAND_UI(cmd::ID_RECORD_SORT_ASCENDING, &DBRecordListView::OnUpdateDirection)
    ON_UPDATE_COMMAND_UI(cmd::ID_RECORD_SORT_DESCENDING, &DBRecordListView::OnUpdateDirection)
    ON_COMMAND(cmd::ID_CONFIGURE_RECORD_LIST, &DBRecordListView::OnConfigureRecordList)
    ON_COMMAND(cmd::ID_RECORD_MARK, &DBRecordListView::OnMark)
    ON_COMMAND(cmd::ID_RECORD_UNMARK, &DBRecordListView::OnUnmark)
    ON_COMMAND(cmd::ID_RECORD_TOGGLE_MARKS, &DBRecordListView::OnToggleMarks)
    ON_COMMAND(cmd::ID_RECORD_MARK_ALL, &DBRecordListView::OnMarkAll)
    ON_COMMAND(cmd::ID_EDIT_SELECT_ALL, &DBRecordListView::OnSelectAll)
    ON_COMMAND(cmd::ID_RECORD_EDIT, &DBRecordListView::OnEditRecord)
    ON_COMMAND(cmd::ID_RECORD_DELETE, &DBRecordListView::OnDeleteRecord)
    ON_COMMAND(cmd::ID_EDIT_CLEAR, &DBRecordListView::OnDeleteRecord)
    ON_COMMAND(cmd::ID_RECORD_OPEN_URL, &DBRecordListView::OnOpenURL)
    ON_COMMAND(cmd::ID_RECORD_FIND, &DBRecordListView::OnFind)
    ON_COMMAND(cmd::ID_RECORD_FIRST, &DBRecordListView::OnFirst)
    ON_COMMAND(cmd::ID_RECORD_PREVIOUS, &DBRecordListView::OnPrevious)
    ON_COMMAND(cmd::ID_RECORD_NEXT, &DBRecordListView::OnNext)
    ON_COMMAND(cmd::ID_RECORD_LAST, &DBRecordListView::OnLast)
    ON_COMMAND(cmd::ID_RECORD_FIRST_MARKED, &DBRecordListView::OnFirstMarked)
    ON_COMMAND(cmd::ID_RECORD_PREVIOUS_MARKED, &DBRecordListView::OnPreviousMarked)
    ON_COMMAND(cmd::ID_RECORD_NEXT_MARKED, &DBRecordListView::OnNextMarked)
    ON_COMMAND(cmd::ID_RECORD_LAST_MARKED, &DBRecordListView::OnLastMarked)
    ON_COMMAND_RANGE(cmd::ID_RECORD_TOOLBAR_FIRST, cmd::ID_RECORD_TOOLBAR_LAST, &DBRecordListView::OnToolbarMove)
    ON_COMMAND_RANGE(cmd::ID_RECORD_GROUP_FIRST, cmd::ID_RECORD_GROUP_LAST, &DBRecordListView::OnAddToGroup)
    BX_ON_UPDATE_COMMAND_UI_RANGE(cmd::ID_RECORD_GROUP_FIRST, cmd::ID_RECORD_GROUP_LAST,
                                  &DBRecordListView::OnUpdateGroupItem)
    ON_COMMAND(cmd::ID_RECORD_NEW_GROUP, &DBRecordListView::OnNewGroup)
    // One update handler for the commands whose enabling is a rule of
    // IsCommandEnabled.
    ON_UPDATE_COMMAND_UI(cmd::ID_CONFIGURE_RECORD_LIST, &DBRecordListView::OnUpdateListCommand)
    ON_UPDATE_COMMAND_UI(cmd::ID_RECORD_MARK, &DBRecordListView::OnUpdateListCommand)
    ON_UPDATE_COMMAND_UI(cmd::ID_RECORD_UNMARK, &DBRecordListView::OnUpdateListCommand)
    ON_UPDATE_COMMAND_UI(cmd::ID_RECORD_TOGGLE_MARKS, &DBRecordListView::OnUpdateListCommand)
    ON_UPDATE_COMMAND_UI(cmd::ID_RECORD_MARK_ALL, &DBRecordListView::OnUpdateListCommand)
    ON_UPDATE_COMMAND_UI(cmd::ID_EDIT_SELECT_ALL, &DBRecordListView::OnUpdateListCommand)
    ON_UPDATE_COMMAND_UI(cmd::ID_RECORD_EDIT, &DBRecordListView::OnUpdateListCommand)
    ON_UPDATE_COMMAND_UI(cmd::ID_RECORD_DELETE, &DBRecordListView::OnUpdateListCommand)
    ON_UPDATE_COMMAND_UI(cmd::ID_EDIT_CLEAR, &DBRecordListView::OnUpdateListCommand)
    ON_UPDATE_COMMAND_UI(cmd::ID_RECORD_OPEN_URL, &DBRecordListView::OnUpdateListCommand)
    ON_UPDATE_COMMAND_UI(cmd::ID_RECORD_FIND, &DBRecordListView::OnUpdateListCommand)
    ON_UPDATE_COMMAND_UI(cmd::ID_RECORD_FIRST, &DBRecordListView::OnUpdateListCommand)
    ON_UPDATE_COMMAND_UI(cmd::ID_RECORD_PREVIOUS, &DBRecordListView::OnUpdateListCommand)
    ON_UPDATE_COMMAND_UI(cmd::ID_RECORD_NEXT, &DBRecordListView::OnUpdateListCommand)
    ON_UPDATE_COMMAND_UI(cmd::ID_RECORD_LAST, &DBRecordListView::OnUpdateListCommand)
    ON_UPDATE_COMMAND_UI(cmd::ID_RECORD_FIRST_MARKED, &DBRecordListView::OnUpdateListCommand)
    ON_UPDATE_COMMAND_UI(cmd::ID_RECORD_PREVIOUS_MARKED, &DBRecordListView::OnUpdateListCommand)
    ON_UPDATE_COMMAND_UI(cmd::ID_RECORD_NEXT_MARKED, &DBRecordListView::OnUpdateListCommand)
    ON_UPDATE_COMMAND_UI(cmd::ID_RECORD_LAST_MARKED, &DBRecordListView::OnUpdateListCommand)
    BX_ON_UPDATE_COMMAND_UI_RANGE(cmd::ID_RECORD_TOOLBAR_FIRST, cmd::ID_RECORD_TOOLBAR_LAST,
                                  &DBRecordListView::OnUpdateListCommand)
    ON_UPDATE_COMMAND_UI(cmd::ID_RECORD_NEW_GROUP, &DBRecordListView::OnUpdateListCommand)
    // Not available yet: bound so that no other target takes them, and
    // disabled.
    ON_COMMAND(cmd::ID_EDIT_COPY, &DBRecordListView::OnEditCopy)
    ON_COMMAND(cmd::ID_EDIT_PASTE, &DBRecordListView::OnEditPaste)
    ON_UPDATE_COMMAND_UI(cmd::ID_EDIT_COPY, &DBRecordListView::OnUpdateListCommand)
    ON_UPDATE_COMMAND_UI(cmd::ID_EDIT_PASTE, &DBRecordListView::OnUpdateListCommand)
    ON_COMMAND(cmd::ID_COPY_FORMATTED_RECORDS, &DBRecordListView::OnCopyFormattedRecords)
    ON_UPDATE_COMMAND_UI(cmd::ID_COPY_FORMATTED_RECORDS, &DBRecordListView::OnUpdateListCommand)
    ON_COMMAND(cmd::ID_COPY_INTEXT_CITATION, &DBRecordListView::OnCopyInTextCitations)
    ON_UPDATE_COMMAND_UI(cmd::ID_COPY_INTEXT_CITATION, &DBRecordListView::OnUpdateListCommand)
    ON_COMMAND_RANGE(cmd::ID_FILE_PRINT, cmd::ID_FILE_PRINT_PREVIEW, &DBRecordListView::OnBibliographyCommand)
    ON_COMMAND(cmd::ID_BIBLIOGRAPHY_PREVIEW, &DBRecordListView::OnBibliographyCommand)
    ON_COMMAND(cmd::ID_BIBLIOGRAPHY_PRINT, &DBRecordListView::OnBibliographyCommand)
    ON_COMMAND(cmd::ID_BIBLIOGRAPHY_SAVE, &DBRecordListView::OnBibliographyCommand)
    BX_ON_UPDATE_COMMAND_UI_RANGE(cmd::ID_FILE_PRINT, cmd::ID_FILE_PRINT_PREVIEW,
                                  &DBRecordListView::OnUpdateListCommand)
    ON_UPDATE_COMMAND_UI(cmd::ID_BIBLIOGRAPHY_PREVIEW, &DBRecordListView::OnUpdateListCommand)
    ON_UPDATE_COMMAND_UI(cmd::ID_BIBLIOGRAPHY_PRINT, &DBRecordListView::OnUpdateListCommand)
    ON_UPDATE_COMMAND_UI(cmd::ID_BIBLIOGRAPHY_SAVE, &DBRecordListView::OnUpdateListCommand)
    ON_COMMAND_RANGE(cmd::ID_SUBJECT_BIBLIOGRAPHY_PREVIEW, cmd::ID_SUBJECT_BIBLIOGRAPHY_SAVE,
                     &DBRecordListView::OnSubjectBibliographyCommand)
    BX_ON_UPDATE_COMMAND_UI_RANGE(cmd::ID_SUBJECT_BIBLIOGRAPHY_PREVIEW, cmd::ID_SUBJECT_BIBLIOGRAPHY_SAVE,
                                  &DBRecordListView::OnUpdateListCommand)
    // Status bar panes.
    ON_UPDATE_COMMAND_UI(cmd::ID_INDICATOR_SORT, &DBRecordListView::OnUpdateSortPane)
    BX_ON_UPDATE_COMMAND_UI_RANGE(cmd::ID_INDICATOR_RECORDS_IN_LIST, cmd::ID_INDICATOR_RECORDS_IN_DATABASE,
                                  &DBRecordListView::OnUpdateCountPane)
END_MESSAGE_MAP()

namespace {

// The profile section of the list font. It is read and written under this one name, so the font is
// shared by the lists of every database.
constexpr const char* kListOptions = "Record List Options";
// Both ends of the id range count, hence the + 1.
constexpr int kSortMenuSlots = cmd::ID_RECORD_SORT_LAST - cmd::ID_RECORD_SORT_FIRST + 1;

// The prompt lives in a function-local static, so it exists at first use whatever the order of
// static initialisation. It is empty until SetConfigurePrompt installs one, and
// OnConfigureRecordList then does nothing.
DBRecordListView::ConfigurePrompt& InstalledConfigurePrompt() {
    static DBRecordListView::ConfigurePrompt prompt;
    return prompt;
}

DBRecordListView::ContextMenuHook& InstalledContextMenuHook() {
    static DBRecordListView::ContextMenuHook hook;
    return hook;
}

// String id with its "%ld" replaced by n (the status panes' texts hold one
// form for every count).
CString FormatCount(UINT id, long n) {
    CString text = LoadStringResource(id);
    // Only the first "%ld" is replaced, and a text without one comes back unchanged. For example
    // "%ld records" with 12 gives "12 records".
    const std::size_t at = text.find("%ld");
    if (at != CString::npos)
        text.replace(at, 3, IntToString(n));
    return text;
}

// The two layouts show the same columns (widths aside).
bool SameColumns(const DBColumnLayout& a, const DBColumnLayout& b) {
    for (int i = 0; i < DBColumnLayout::kColumnCount; ++i) {
        const DBColumnSpec& x = a.Column(i);
        const DBColumnSpec& y = b.Column(i);
        // The shown flags are compared as truth values, so 1 and 2 count as the same.
        if ((x.shown != 0) != (y.shown != 0) || x.title != y.title || x.fieldCode != y.fieldCode)
            return false;
    }
    return true;
}

// The shown flags, titles and field codes of from, widths left as they are.
void TakeColumns(DBColumnLayout& layout, const DBColumnLayout& from) {
    for (int i = 0; i < DBColumnLayout::kColumnCount; ++i) {
        DBColumnSpec& column = layout.Column(i);
        column.shown = from.Column(i).shown;
        column.title = from.Column(i).title;
        column.fieldCode = from.Column(i).fieldCode;
    }
}

// Empty text is blank too, as the loop then finds nothing to object to. The cast keeps bytes from
// 128 up from turning negative where char is signed.
bool IsBlank(const CString& text) {
    for (char c : text)
        if (!charset::IsSpace(static_cast<unsigned char>(c)))
            return false;
    return true;
}

// Sets the grid's navigation flag for the life of the object.
class NavigationScope {
public:
    // The destructor clears the flag even when the move throws. It sets FALSE rather than the
    // earlier value, so these scopes must not be nested on one grid.
    explicit NavigationScope(CRecordGridListBox& grid) : m_grid(grid) { m_grid.SetNavigation(TRUE); }
    ~NavigationScope() { m_grid.SetNavigation(FALSE); }
    NavigationScope(const NavigationScope&) = delete;
    NavigationScope& operator=(const NavigationScope&) = delete;

private:
    CRecordGridListBox& m_grid;
};

}  // namespace

CStringArray GetGroupMenuTexts(DBDatabase& database) {
    // With no groups the result is one placeholder text instead of an empty list. Group index 0 is
    // not below a group count of 0, so IsCommandEnabled keeps the first group command disabled
    // meanwhile.
    CStringArray names;
    database.GetGroupNames(names);
    if (names.empty())
        names.push_back(LoadStringResource(DBRecordListView::kMsgNoGroups));
    return names;
}

DBRecordListView::DBRecordListView() = default;

// Stores the column widths if the list was set up and the database is open and can be modified,
// then leaves the document. Failures are reported here, because an exception that left a
// destructor would end the program.
DBRecordListView::~DBRecordListView() {
    DBDocument* doc = GetDBDocument();
    if (doc == nullptr)
        return;
    try {
        DBDatabase& db = doc->GetDatabase();
        if (m_bInitialized && db.IsOpen() && db.CanModify()) {
            // The widths belong to the columns this grid shows: they are
            // kept only over those same columns.
            DBColumnLayout layout = ReadLayout();
            if (SameColumns(layout, m_shownColumns)) {
                m_grid.ReadColumnWidths(layout);
                doc->SetRecordListLayout(layout);
            }
        }
    } catch (...) {
        ReportCurrentException();
    }
    // Outside the try block, so that the document drops its pointer to this dying view even when
    // storing the widths failed.
    doc->RemoveView(this);
}

// Gives null both without a document and with a document of another class, which is why the
// callers test the result.
DBDocument* DBRecordListView::GetDBDocument() const { return dynamic_cast<DBDocument*>(GetDocument()); }

void DBRecordListView::AttachKit(IGridKit* kit) { m_grid.Attach(kit); }

void DBRecordListView::CloseFrame() {
    // The callback takes over the closing completely. Nothing of this object is touched after it,
    // since it may have destroyed the view. Without a callback the view is just taken off its
    // document.
    if (m_closeFrame) {
        m_closeFrame();
        return;
    }
    if (GetDocument() != nullptr)
        GetDocument()->RemoveView(this);
}

DBRecordListView::ConfigurePrompt DBRecordListView::SetConfigurePrompt(ConfigurePrompt prompt) {
    // The former prompt is returned, so that a caller can put it back later.
    return std::exchange(InstalledConfigurePrompt(), std::move(prompt));
}

DBRecordListView::ContextMenuHook DBRecordListView::SetContextMenuHook(ContextMenuHook hook) {
    return std::exchange(InstalledContextMenuHook(), std::move(hook));
}

void DBRecordListView::OnContextMenu(int x, int y) {
    // The hook is shared by the lists of the process and gets this list as its first argument.
    // With none installed, nothing is shown.
    if (const ContextMenuHook& hook = InstalledContextMenuHook())
        hook(*this, GetContextMenuId(), x, y);
}

// ---- set-up and hints -----------------------------------------------------------------

DBColumnLayout DBRecordListView::ReadLayout() {
    DBColumnLayout layout;
    DBDocument* doc = GetDBDocument();
    // A missing document and a document with no stored layout both end in the default, so callers
    // need no failure path.
    if (doc == nullptr || !doc->GetRecordListLayout(layout))
        layout = DBColumnLayout::Default();
    return layout;
}

void DBRecordListView::ApplyListFont() { m_grid.SetFont(ReadProfileFont(kListOptions)); }

// Sets up the grid in a fixed order: document, columns, sort, and the records last, so that the
// rows are first read with their final columns and order.
void DBRecordListView::OnInitialUpdate() {
    DBDocument* doc = GetDBDocument();
    if (doc == nullptr)
        return;
    m_grid.SetDocument(doc);
    const DBColumnLayout layout = ReadLayout();
    m_grid.ApplyLayout(layout);
    m_shownColumns = layout;
    int slot = doc->GetCurrentSort();
    // The remembered slot may fail to build. The list then falls back to slot 0 and the document
    // remembers that, so the next list does not start with the failing slot.
    if (!doc->BuildSort(slot)) {
        slot = 0;
        doc->SetCurrentSort(0);
    }
    m_grid.SetSort(slot, doc->IsSortAscending());
    // From here on OnUpdate and IsCommandEnabled do their work; before this they turn everything
    // away.
    m_bInitialized = true;
    if (m_pRecordSet != nullptr)
        m_grid.SetRecordSet(*m_pRecordSet);
}

void DBRecordListView::OnUpdate(CView* pSender, long lHint, CObject* pHint) {
    (void)pSender;
    (void)pHint;
    DBDocument* doc = GetDBDocument();
    // A hint that comes before set-up can be dropped, because OnInitialUpdate reads the current
    // layout, sort and records itself.
    if (doc == nullptr || !m_bInitialized)
        return;
    switch (lHint) {
    case kHintRecordsChanged:
        // The set itself may have changed, so the grid is given it again. A list without a set has
        // nothing to refresh.
        if (m_pRecordSet != nullptr)
            m_grid.RefreshRecordSet(*m_pRecordSet);
        break;
    case kHintMarkedSetChanged:
        // Marks change neither the rows nor their order, so a redraw of the side is enough and the
        // list is not read again.
        if (IGridKit* kit = m_grid.GetKit())
            kit->RedrawSide();
        break;
    case kHintSortsChanged:
        // Only a list whose slot was emptied has to move; re-reading every
        // list after each build elsewhere would walk big lists for nothing.
        if (!doc->IsSortBuilt(m_grid.GetSortSlot())) {
            // The list goes to slot 0 ascending, whatever its direction was. The document's
            // current sort is left alone, as this is not a choice of the user.
            m_grid.SetSort(0, TRUE);
            m_grid.Resort();
        }
        break;
    case kHintListOptionsChanged: {
        // The font, and the columns when another list of this database
        // stored other ones: a list that kept the old columns would store
        // them back with its widths when it closes.
        const DBColumnLayout stored = ReadLayout();
        // Widths are not part of the comparison, so a list that merely stored other widths does
        // not disturb this one.
        if (!SameColumns(stored, m_shownColumns)) {
            m_grid.ApplyLayout(stored);
            m_grid.FitColumns();
            // Has to follow what the grid shows: the destructor compares it with the stored layout
            // to decide whether the widths may be kept.
            m_shownColumns = stored;
            m_grid.Resort();
        } else {
            ApplyListFont();
        }
        break;
    }
    default:
        break;
    }
}

BOOL DBRecordListView::OnCommand(UINT id) {
    // FALSE says that the command is not one of this list's, which leaves it open to another
    // target. A known but disabled command returns TRUE below and so counts as handled.
    if (!HasCommand(id))
        return FALSE;
    // Keys and the grid send commands without asking whether they are
    // enabled (Delete, Enter): a disabled command does nothing.
    if (!IsCommandEnabled(id))
        return TRUE;
    // Set before the dispatch, because OnSort, OnAddToGroup, OnToolbarMove and the bibliography
    // handlers read it. A nested OnCommand overwrites it.
    m_nCommand = id;
    return CCmdTarget::OnCommand(id);
}

// ---- enabling -----------------------------------------------------------------------------

bool DBRecordListView::ListedShareMarked() {
    // Marks on records outside the list do not count: listed {1, 2} with marked {7} gives false.
    DBDocument* doc = GetDBDocument();
    return doc != nullptr && m_grid.GetListedSet().Intersects(doc->GetDatabase().GetMarkedRecords());
}

// The one set of rules for both the look of a command and its effect: OnUpdateListCommand and
// OnCommand ask here, so a greyed item cannot be run by a key either.
BOOL DBRecordListView::IsCommandEnabled(UINT id) {
    DBDocument* doc = GetDBDocument();
    if (doc == nullptr || !m_bInitialized)
        return FALSE;
    DBDatabase& db = doc->GetDatabase();
    // H counts the selected rows and L the listed ones; the rules below are written in these two.
    const long H = m_grid.GetSelectedCount();
    const long L = m_grid.GetListCount();
    IGridKit* kit = m_grid.GetKit();
    // Without a kit the current row is -1, which makes both moves below impossible.
    const long current = kit != nullptr ? kit->GetCurrentRow() : -1;
    // With 5 rows, row 0 can only go on, row 4 can only go back and row 2 can do both. A list of
    // one row can do neither.
    const bool canGoBack = L >= 2 && current > 0;
    const bool canGoOn = L >= 2 && current >= 0 && current < L - 1;

    if (id >= cmd::ID_RECORD_SORT_FIRST && id <= cmd::ID_RECORD_SORT_LAST)
        return TRUE;
    // The distance from the first id is the group's index, so the third item has index 2 and needs
    // at least three groups.
    if (id >= cmd::ID_RECORD_GROUP_FIRST && id <= cmd::ID_RECORD_GROUP_LAST)
        return H > 0 && static_cast<int>(id - cmd::ID_RECORD_GROUP_FIRST) < db.GetGroupCount();
    switch (id) {
    case cmd::ID_RECORD_SORT_ASCENDING:
    case cmd::ID_RECORD_SORT_DESCENDING:
    case cmd::ID_CONFIGURE_RECORD_LIST:
        return TRUE;
    case cmd::ID_RECORD_MARK:
    case cmd::ID_RECORD_UNMARK:
    case cmd::ID_RECORD_TOGGLE_MARKS:
        return H > 0;
    case cmd::ID_RECORD_EDIT:
        return H > 0 && doc->HasRecordEditor();
    case cmd::ID_RECORD_MARK_ALL:
    case cmd::ID_EDIT_SELECT_ALL:
        return L > 0;
    case cmd::ID_RECORD_DELETE:
    case cmd::ID_EDIT_CLEAR:
        return db.CanModify() && H > 0;
    case cmd::ID_RECORD_OPEN_URL:
        // Exactly one, since OnOpenURL opens a single record and takes the first of the
        // highlighted set.
        return H == 1;
    case cmd::ID_RECORD_FIND:
        return L > 1;
    case cmd::ID_RECORD_FIRST:
    case cmd::ID_RECORD_PREVIOUS:
    // The toolbar buttons follow the plain moves. When Ctrl turns a click into a marked move,
    // OnToolbarMove sends that move's own id through this method again.
    case cmd::ID_RECORD_TOOLBAR_FIRST:
    case cmd::ID_RECORD_TOOLBAR_PREVIOUS:
        return canGoBack;
    case cmd::ID_RECORD_NEXT:
    case cmd::ID_RECORD_LAST:
    case cmd::ID_RECORD_TOOLBAR_NEXT:
    case cmd::ID_RECORD_TOOLBAR_LAST:
        return canGoOn;
    case cmd::ID_RECORD_FIRST_MARKED:
    case cmd::ID_RECORD_PREVIOUS_MARKED:
        // The sets are compared only when a move is possible at all. The result says that some
        // marked record is listed, not that one lies in this direction; if none does, the search
        // returns -1 and MoveTo ignores it.
        return canGoBack && ListedShareMarked();
    case cmd::ID_RECORD_NEXT_MARKED:
    case cmd::ID_RECORD_LAST_MARKED:
        return canGoOn && ListedShareMarked();
    case cmd::ID_RECORD_NEW_GROUP:
        // The limit is tested before adding: the command goes off once the count reaches
        // kMaxGroups.
        return H > 0 && db.GetGroupCount() < kMaxGroups;
    case cmd::ID_EDIT_COPY:
    case cmd::ID_COPY_FORMATTED_RECORDS:
        return H > 0;
    case cmd::ID_COPY_INTEXT_CITATION:
        return H > 0 && HasCopyInTextCitations();
    case cmd::ID_FILE_PRINT:
    case cmd::ID_FILE_PRINT_DIRECT:
    case cmd::ID_FILE_PRINT_PREVIEW:
    case cmd::ID_BIBLIOGRAPHY_PREVIEW:
    case cmd::ID_BIBLIOGRAPHY_PRINT:
        // The count is that of the whole database, so an empty list does not disable these
        // commands.
        return HasBibliographyWindows() && db.GetAllRecords().GetCount() > 0;
    case cmd::ID_BIBLIOGRAPHY_SAVE:
    case cmd::ID_SUBJECT_BIBLIOGRAPHY_SAVE:
        // Saving does not depend on the preview and print windows being there.
        return db.GetAllRecords().GetCount() > 0;
    case cmd::ID_SUBJECT_BIBLIOGRAPHY_PREVIEW:
    case cmd::ID_SUBJECT_BIBLIOGRAPHY_PRINT:
        return HasSubjectWindows() && db.GetAllRecords().GetCount() > 0;
    case cmd::ID_EDIT_PASTE:
        // Tests only that the format is present. Whether the data can be read shows when it is
        // pasted, in DropPayload.
        return db.CanModify() && ui::Clipboard().HasFormat(kRecordListDataFormat);
    default:
        // The commands that are not available yet, and anything else.
        return FALSE;
    }
}

void DBRecordListView::OnUpdateListCommand(CCmdUI* pCmdUI) { pCmdUI->Enable(IsCommandEnabled(pCmdUI->m_nID)); }

void DBRecordListView::OnUpdateNotAvailable(CCmdUI* pCmdUI) { pCmdUI->Enable(FALSE); }

// Print, preview and save share this handler, and the stored id tells them apart.
void DBRecordListView::OnBibliographyCommand() { RunListBibliographyCommand(*this, m_nCommand); }

void DBRecordListView::OnSubjectBibliographyCommand() { RunListSubjectBibliographyCommand(*this, m_nCommand); }

void DBRecordListView::OnCopyFormattedRecords() {
    if (DBDocument* doc = GetDBDocument())
        CopyFormattedRecordsOf(*doc, m_grid.GetHighlightedSet());
}

void DBRecordListView::OnCopyInTextCitations() {
    if (DBDocument* doc = GetDBDocument())
        CopyInTextCitationsOf(*doc, m_grid.GetHighlightedSet());
}

void DBRecordListView::OnUpdateSort(CCmdUI* pCmdUI) {
    pCmdUI->Enable(TRUE);
    // Exactly the item of the current slot is checked: with slot 2 it is the one at the first id
    // plus 2.
    pCmdUI->SetCheck(static_cast<int>(pCmdUI->m_nID - cmd::ID_RECORD_SORT_FIRST) == m_grid.GetSortSlot() ? 1 : 0);
}

void DBRecordListView::OnUpdateDirection(CCmdUI* pCmdUI) {
    pCmdUI->Enable(TRUE);
    const bool ascending = m_grid.IsAscending() != FALSE;
    // Compares "this is the Ascending item" with "the list is ascending". When both are true or
    // both false the item is checked, so one of the two items always is and the other is not.
    pCmdUI->SetCheck((pCmdUI->m_nID == cmd::ID_RECORD_SORT_ASCENDING) == ascending ? 1 : 0);
}

void DBRecordListView::OnUpdateGroupItem(CCmdUI* pCmdUI) { pCmdUI->Enable(IsCommandEnabled(pCmdUI->m_nID)); }

void DBRecordListView::OnUpdateSortPane(CCmdUI* pCmdUI) {
    DBDocument* doc = GetDBDocument();
    if (doc == nullptr || !m_bInitialized)
        return;
    // Read without stamping: showing the name is no use of the slot.
    const DBSortIndex& index = doc->GetDatabase().GetSortIndex(m_grid.GetSortSlot());
    pCmdUI->Enable(TRUE);
    // The name comes from the sort spec held by the index, so the pane describes the order this
    // grid really uses, not the one the document keeps for the next list.
    pCmdUI->SetText(GetSortSpecName(index.GetSortSpec()) +
                    LoadStringResource(m_grid.IsAscending() ? kStringAscending : kStringDescending));
}

void DBRecordListView::OnUpdateCountPane(CCmdUI* pCmdUI) {
    DBDocument* doc = GetDBDocument();
    if (doc == nullptr || !m_bInitialized)
        return;
    DBDatabase& db = doc->GetDatabase();
    long n = 0;
    switch (pCmdUI->m_nID) {
    case cmd::ID_INDICATOR_RECORDS_IN_LIST:
        n = m_grid.GetListCount();
        break;
    case cmd::ID_INDICATOR_RECORDS_MARKED:
        n = db.GetMarkedRecords().GetCount();
        break;
    // The map sends only the pane range here, so what is left is the count for the whole database.
    default:
        n = db.GetAllRecords().GetCount();
        break;
    }
    pCmdUI->Enable(TRUE);
    // The id of the pane is also the id of its text.
    pCmdUI->SetText(FormatCount(pCmdUI->m_nID, n));
}

// ---- sorting ------------------------------------------------------------------------------

void DBRecordListView::OnSort() {
    DBDocument* doc = GetDBDocument();
    const int slot = static_cast<int>(m_nCommand - cmd::ID_RECORD_SORT_FIRST);
    // The slot is checked here as well, so a stale m_nCommand from outside the sort range cannot
    // pick a slot.
    if (doc == nullptr || slot < 0 || slot >= kSortMenuSlots)
        return;
    // Built before the grid is told: when the build fails, the list keeps its old order and the
    // document its old sort.
    if (!doc->BuildSort(slot))
        return;
    m_grid.SetSort(slot, m_grid.IsAscending());
    m_grid.Resort();
    doc->SetCurrentSort(slot);
}

// The list's direction, re-read in it; the document keeps it for the next
// list of the database.
void DBRecordListView::SetListDirection(BOOL ascending) {
    DBDocument* doc = GetDBDocument();
    if (doc == nullptr)
        return;
    // The slot stays and nothing is built, since one index serves both directions and is just
    // walked the other way.
    m_grid.SetSort(m_grid.GetSortSlot(), ascending);
    m_grid.Resort();
    doc->SetSortAscending(ascending);
}

void DBRecordListView::OnAscending() { SetListDirection(TRUE); }
void DBRecordListView::OnDescending() { SetListDirection(FALSE); }

void DBRecordListView::OnConfigureRecordList() {
    DBDocument* doc = GetDBDocument();
    const ConfigurePrompt& prompt = InstalledConfigurePrompt();
    // Without an installed prompt there is nobody to ask, and the settings stay as they are.
    if (doc == nullptr || !prompt)
        return;
    // The old layout and font are kept to find out afterwards what really changed. Cancelling
    // returns before anything is written.
    const DBColumnLayout stored = ReadLayout();
    const LogFont oldFont = ReadProfileFont(kListOptions);
    RecordListLayoutChoice choice;
    choice.layout = stored;
    choice.fontName = oldFont.faceName;
    // A font height can be negative, which by convention means character height, while the prompt
    // works with a positive point size.
    choice.fontSize = std::abs(FontHeightToPoints(oldFont.height));
    choice.hasPreview = doc->GetPreviewSettings(choice.preview) != FALSE;
    if (!prompt(*this, choice))
        return;
    try {
        // The page edits what is shown; widths start from the default.
        DBColumnLayout layout = DBColumnLayout::Default();
        TakeColumns(layout, choice.layout);
        const LogFont font = MakeLogFont(choice.fontName, choice.fontSize);
        WriteProfileFont(kListOptions, font);
        // The font is read back before comparing, so both sides have been through the profile and
        // a difference that is lost in storing does not count as a change.
        const bool fontChanged = !(ReadProfileFont(kListOptions) == oldFont);
        const bool layoutChanged = !(layout == stored);
        if (layoutChanged) {
            // Takes the widths now on the screen into the new layout. It has to come before
            // ApplyLayout, which would otherwise put the default widths on the grid.
            m_grid.ReadColumnWidths(layout);
            m_grid.ApplyLayout(layout);
            m_grid.FitColumns();
            m_grid.Resort();
            m_shownColumns = layout;
            // In a database that cannot be modified the new columns still show in this list, but
            // they are not stored.
            if (doc->GetDatabase().CanModify())
                doc->SetRecordListLayout(layout);
        } else if (fontChanged) {
            ApplyListFont();
        }
        // A change of the font alone also reaches every open list.
        if (layoutChanged || fontChanged) {
            // The font is shared by all databases, so the hint goes to the documents of the
            // template, not just to this one. With another kind of template, only this document's
            // views hear it. This list is passed as the sender because it has already changed
            // itself.
            if (auto* tmpl = dynamic_cast<CFileDocTemplate*>(doc->GetDocTemplate()))
                tmpl->UpdateAllDocuments(this, kHintListOptionsChanged, nullptr);
            else
                doc->UpdateAllViews(this, kHintListOptionsChanged);
        }
        // The preview page's settings are stored whether or not the columns
        // changed, and every preview pane of the database formats again.
        if (choice.hasPreview) {
            doc->SetPreviewSettings(choice.preview);
            doc->UpdateAllViews(this, kHintPreviewSettingsChanged);
        }
    } catch (...) {
        ReportCurrentException();
    }
}

// ---- marking ------------------------------------------------------------------------------

void DBRecordListView::SendToAllViews(long hint, CObject* pHint) {
    // The null sender means that no view is skipped: this list gets the hint too and redraws
    // through its own OnUpdate.
    if (DBDocument* doc = GetDBDocument())
        doc->UpdateAllViews(nullptr, hint, pHint);
}

void DBRecordListView::SendToOtherViews(long hint, CObject* pHint) {
    // This view is named as the sender and therefore skipped.
    if (DBDocument* doc = GetDBDocument())
        doc->UpdateAllViews(this, hint, pHint);
}

void DBRecordListView::OnMark() {
    DBDocument* doc = GetDBDocument();
    if (doc == nullptr)
        return;
    try {
        // A union, so records that were marked before stay marked and highlighted ones that
        // already are make no difference.
        doc->GetDatabase().GetMarkedRecords() |= m_grid.GetHighlightedSet();
        SendToAllViews(kHintMarkedSetChanged);
    } catch (...) {
        // Marking shows no message: the marks are as far as they got.
    }
}

void DBRecordListView::OnUnmark() {
    DBDocument* doc = GetDBDocument();
    if (doc == nullptr)
        return;
    CWaitCursor wait;
    try {
        DBRecordSet& marked = doc->GetDatabase().GetMarkedRecords();
        const DBRecordSet& highlighted = m_grid.GetHighlightedSet();
        // GetNext(-1) starts the walk and a negative id ends it. The ids are removed from the
        // other set, so the set being walked does not change underway.
        for (int id = highlighted.GetNext(-1); id >= 0; id = highlighted.GetNext(id)) marked.Remove(id);
        SendToAllViews(kHintMarkedSetChanged);
    } catch (...) {
    }
}

// Treats the highlighted records as one: if any is unmarked, all become marked, and only a fully
// marked selection is unmarked. With {3, 4} highlighted and {3} marked, the first call marks both
// and the second unmarks both.
void DBRecordListView::OnToggleMarks() {
    DBDocument* doc = GetDBDocument();
    if (doc == nullptr)
        return;
    CWaitCursor wait;
    const DBRecordSet& marked = doc->GetDatabase().GetMarkedRecords();
    const DBRecordSet& highlighted = m_grid.GetHighlightedSet();
    bool someUnmarked = false;
    // Stops at the first unmarked record, as one is enough to decide.
    for (int id = highlighted.GetNext(-1); id >= 0 && !someUnmarked; id = highlighted.GetNext(id))
        someUnmarked = !marked.Contains(id);
    if (someUnmarked)
        OnMark();
    else
        OnUnmark();
}

void DBRecordListView::OnMarkAll() {
    DBDocument* doc = GetDBDocument();
    if (doc == nullptr)
        return;
    try {
        // Uses the listed records, not the highlighted ones. Marks on records outside the list
        // stay.
        doc->GetDatabase().GetMarkedRecords() |= m_grid.GetListedSet();
        SendToAllViews(kHintMarkedSetChanged);
    } catch (...) {
    }
}

void DBRecordListView::OnSelectAll() { m_grid.SelectAll(); }

// ---- records ------------------------------------------------------------------------------

void DBRecordListView::OnEditRecord() {
    DBDocument* doc = GetDBDocument();
    if (doc == nullptr)
        return;
    CWaitCursor wait;
    // The first id in the set's own order, which need not be the topmost highlighted row.
    const LONG id = m_grid.GetHighlightedSet().GetNext(-1);
    if (id < 0)
        return;
    // The editor steps through this list in this list's order.
    const DBRecordSet listed(m_grid.GetListedSet());
    // The pointer to the local copy is valid only while this call runs. The sort slot goes along
    // because the set alone carries no order.
    doc->GetRecordTemplate().OpenRecord(id, TRUE, nullptr, &listed, m_grid.GetSortSlot());
}

void DBRecordListView::OnDeleteRecord() {
    DBDocument* doc = GetDBDocument();
    if (doc == nullptr)
        return;
    DBDatabase& db = doc->GetDatabase();
    // The grid changes its highlighted set as rows go: work on a copy.
    const DBRecordSet doomed(m_grid.GetHighlightedSet());
    const long count = doomed.GetCount();
    // IsCommandEnabled has the same rule, but a direct call must not ask about deleting zero
    // records either.
    if (count == 0 || !db.CanModify())
        return;
    // The copied set is what the user is asked about and also what is deleted, even if the
    // highlighting changes while the question is open.
    if (AfxMessageBox(LoadCountedString(kMsgDeleteHighlighted, count), MB_OKCANCEL | MB_ICONQUESTION,
                      cmd::ID_RECORD_DELETE) != IDOK)
        return;
    DeleteRecordsFromDatabase(*doc, doomed);
}

void DBRecordListView::OnOpenURL() {
    DBDocument* doc = GetDBDocument();
    if (doc == nullptr)
        return;
    CWaitCursor wait;
    const LONG id = m_grid.GetHighlightedSet().GetNext(-1);
    if (id < 0)
        return;
    try {
        const DBRecordReference held(doc->OpenRecord(id, FALSE));
        DBRecord* record = held.Get();
        if (record == nullptr)
            return;
        const CString text = record->GetField(kLocationField).GetText();
        // A field with nothing but spaces is treated like an empty one: the user gets a message
        // and no browser is started.
        if (IsBlank(text)) {
            AfxMessageBox(kMsgNoURL, MB_OK);
            return;
        }
        OpenURLInBrowser(text);
    } catch (...) {
        ReportCurrentException();
    }
}

// ---- navigation ---------------------------------------------------------------------------

void DBRecordListView::OnFind() { m_grid.GoTo(CString()); }

// The plain and the marked moves end here, and a row outside the list is ignored. Callers can
// therefore pass -1 for "not found" or step past the end: on the last of 5 rows OnNext asks for
// row 5 and nothing happens.
void DBRecordListView::MoveTo(long row) {
    IGridKit* kit = m_grid.GetKit();
    if (kit == nullptr || row < 0 || row >= m_grid.GetListCount())
        return;
    // The flag is up just while the row changes, so whatever the grid does in answer to the change
    // sees it.
    NavigationScope navigation(m_grid);
    kit->SetCurrentRow(row);
}

// In an empty list row 0 is not below the count of 0, so MoveTo does nothing.
void DBRecordListView::OnFirst() { MoveTo(0); }

void DBRecordListView::OnLast() { MoveTo(m_grid.GetListCount() - 1); }

void DBRecordListView::OnNext() {
    // With no current row, -1 + 1 asks for row 0, the first one.
    if (IGridKit* kit = m_grid.GetKit())
        MoveTo(kit->GetCurrentRow() + 1);
}

void DBRecordListView::OnPrevious() {
    if (IGridKit* kit = m_grid.GetKit())
        MoveTo(kit->GetCurrentRow() - 1);
}

// Finds the nearest marked row after or before the current one, or -1. It walks the sort index
// instead of the grid's rows: the cursor is set on the current record and tells how many listed
// records away the next marked one is.
long DBRecordListView::FindMarkedRow(bool next) {
    DBDocument* doc = GetDBDocument();
    IGridKit* kit = m_grid.GetKit();
    const LONG id = m_grid.GetCurrentRecord();
    if (doc == nullptr || kit == nullptr || id < 0)
        return -1;
    const long current = kit->GetCurrentRow();
    // The record itself is opened because Seek finds its place in the index from it, not from the
    // id.
    const DBRecordReference held(doc->OpenRecord(id, FALSE));
    DBRecord* record = held.Get();
    if (record == nullptr)
        return -1;
    // Asked of the document, unlike in OnUpdateSortPane, which goes to the database so as not to
    // count as a use of the slot.
    DBSortCursor cursor(&doc->GetSortIndex(m_grid.GetSortSlot()));
    cursor.Seek(*record);
    const bool ascending = m_grid.IsAscending() != FALSE;
    // Down the list is forward in the index only when the list is ascending. In a descending list
    // Next walks the index backward and Previous forward.
    const LONG k = cursor.SkipToMember(m_grid.GetListedSet(), doc->GetDatabase().GetMarkedRecords(),
                                       next ? ascending : !ascending);
    // A distance of 0 or less means that no marked record was found on that side.
    if (k <= 0)
        return -1;
    // The distance is in rows: from row 3 with k = 2 the result is row 5 for next and row 1 for
    // previous.
    return next ? current + k : current - k;
}

long DBRecordListView::FindFirstMarkedRow(bool fromEnd) {
    DBDocument* doc = GetDBDocument();
    if (doc == nullptr)
        return -1;
    const DBRecordSet& listed = m_grid.GetListedSet();
    const DBRecordSet& marked = doc->GetDatabase().GetMarkedRecords();
    const long last = m_grid.GetListCount() - 1;
    // From the end, the list is walked in the other direction.
    const bool forward = (m_grid.IsAscending() != FALSE) != fromEnd;
    DBSortCursor cursor(&doc->GetSortIndex(m_grid.GetSortSlot()));
    // Row 0 in the chosen direction is the record at the end where the search begins. A negative
    // id means that there is none.
    const LONG first = cursor.SeekRow(0, listed, forward);
    if (first < 0)
        return -1;
    // The starting record is tested by itself, because the skip below counts from it and could not
    // report it with a distance above 0.
    if (marked.Contains(first))
        return fromEnd ? last : 0;
    const LONG k = cursor.SkipToMember(listed, marked, forward);
    if (k <= 0)
        return -1;
    // The distance is counted from the end the walk began at: with 10 rows and k = 2 this is row 7
    // from the end and row 2 from the start.
    return fromEnd ? last - k : k;
}

// The marked moves run under the wait cursor; what they throw is reported.
void DBRecordListView::MoveToMarked(long (DBRecordListView::*find)(bool), bool argument) {
    CWaitCursor wait;
    try {
        // The argument is "next" for FindMarkedRow and "from the end" for FindFirstMarkedRow. A
        // result of -1 leaves the current row where it is.
        MoveTo((this->*find)(argument));
    } catch (...) {
        ReportCurrentException();
    }
}

void DBRecordListView::OnNextMarked() { MoveToMarked(&DBRecordListView::FindMarkedRow, true); }
void DBRecordListView::OnPreviousMarked() { MoveToMarked(&DBRecordListView::FindMarkedRow, false); }
void DBRecordListView::OnFirstMarked() { MoveToMarked(&DBRecordListView::FindFirstMarkedRow, false); }
void DBRecordListView::OnLastMarked() { MoveToMarked(&DBRecordListView::FindFirstMarkedRow, true); }

void DBRecordListView::OnToolbarMove() {
    IGridKit* kit = m_grid.GetKit();
    // Ctrl is looked up when the command runs and turns the four buttons into marked moves.
    // Without a kit they stay plain.
    const bool marked = kit != nullptr && (kit->GetKeyState() & kGridKeyCtrl) != 0;
    // Both tables are indexed by the distance from the first toolbar id, so their entries must
    // stay in the order of those ids.
    static constexpr UINT kPlain[] = {cmd::ID_RECORD_FIRST, cmd::ID_RECORD_PREVIOUS, cmd::ID_RECORD_NEXT,
                                      cmd::ID_RECORD_LAST};
    static constexpr UINT kMarked[] = {cmd::ID_RECORD_FIRST_MARKED, cmd::ID_RECORD_PREVIOUS_MARKED,
                                       cmd::ID_RECORD_NEXT_MARKED, cmd::ID_RECORD_LAST_MARKED};
    // Worked out before the nested OnCommand replaces m_nCommand. The value is unsigned, so an id
    // below the first one wraps to a huge number and fails the same test.
    const UINT which = m_nCommand - cmd::ID_RECORD_TOOLBAR_FIRST;
    if (which >= 4)
        return;
    // Through OnCommand, so that a Marked move that is not possible does
    // nothing.
    OnCommand(marked ? kMarked[which] : kPlain[which]);
}

// ---- groups -------------------------------------------------------------------------------

void DBRecordListView::OnAddToGroup() {
    DBDocument* doc = GetDBDocument();
    if (doc == nullptr)
        return;
    DBDatabase& db = doc->GetDatabase();
    const int n = static_cast<int>(m_nCommand - cmd::ID_RECORD_GROUP_FIRST);
    // The group count can be smaller than the range of menu ids, so the index is checked before
    // GetGroup uses it.
    if (n < 0 || n >= db.GetGroupCount())
        return;
    try {
        // The warning comes before the group is touched.
        doc->WarnReadOnlyOnce(DBDocument::kMsgReadOnlyGroups);
        DBRecordSet* group = db.GetGroup(n);
        *group |= m_grid.GetHighlightedSet();
        db.SaveGroup(group);
        // The group goes along as the hint object, so a view can tell whether it is the one it
        // shows. This list is left out, and OnUpdate has no case for the hint.
        SendToOtherViews(kHintGroupMembersChanged, group);
    } catch (...) {
        ReportCurrentException();
    }
}

void DBRecordListView::OnNewGroup() {
    DBDocument* doc = GetDBDocument();
    if (doc == nullptr)
        return;
    DBDatabase& db = doc->GetDatabase();
    try {
        doc->WarnReadOnlyOnce(DBDocument::kMsgReadOnlyGroups);
        // The dialog starts with a name that is not taken yet.
        CGroupNameDlg dlg(db, MakeUniqueGroupName(db));
        if (dlg.DoModal() != IDOK)
            return;
        DBRecordSet* group = db.AddGroup(dlg.GetName());
        // No group was added, so there is nothing to fill, save or announce.
        if (group == nullptr)
            return;
        *group |= m_grid.GetHighlightedSet();
        db.SaveGroup(group);
        // The views hear of the new group before they hear of its members. This goes to all views,
        // this one included, while the news about the members skips it.
        SendToAllViews(kHintGroupAdded, group);
        SendToOtherViews(kHintGroupMembersChanged, group);
    } catch (...) {
        ReportCurrentException();
    }
}

// ---- clipboard and drag and drop ------------------------------------------------------

void DBRecordListView::OnEditCopy() {
    DBDocument* doc = GetDBDocument();
    // An empty selection must not replace what the clipboard holds.
    if (doc == nullptr || m_grid.GetHighlightedSet().GetCount() == 0)
        return;
    try {
        // Just the path and the ids travel, not the records. Pasting reads the records from the
        // database at that path, so what is pasted is its state at that time.
        PutRecordListOnClipboard(doc->GetPathName(), m_grid.GetHighlightedSet());
    } catch (...) {
        ReportCurrentException();
    }
}

// Pasting is a drop whose data object is the clipboard, so both go through the same reading and
// path checks. The result is not needed, as failures have been reported on the way.
void DBRecordListView::OnEditPaste() { OnDrop(CClipboardDataObject(ui::Clipboard())); }

int DBRecordListView::OnDragOver(const IDataObject& offered) {
    // While dragging, the list data is only looked for, not read. Damage in it shows at the drop.
    return GetDragEffect(offered.GetData(kDragDropSourceFormat), offered.HasFormat(kRecordListDataFormat));
}

BOOL DBRecordListView::OnDrop(const IDataObject& offered) {
    const std::optional<std::vector<BYTE>> bytes = offered.GetData(kRecordListDataFormat);
    if (!bytes)
        return FALSE;
    return DropPayload(*bytes);
}

int DBRecordListView::GetDragEffect(const std::optional<std::vector<BYTE>>& sourceBlock, bool offersListData) {
    // A drag without a source block is refused, and so is one that began in this very grid. Two
    // lists of one process share the token but differ in serial, so dragging between them is
    // accepted.
    if (!sourceBlock || IsOwnDragSource(*sourceBlock, m_grid.GetDragSerial()))
        return kDropNone;
    return offersListData ? kDropMove : kDropNone;
}

BOOL DBRecordListView::DropPayload(std::span<const BYTE> listData) {
    // Declared outside the try block so that DropRecords runs after it: reading errors are
    // reported here and copying errors there, each once.
    CRecordListData data;
    try {
        data = CRecordListData::FromBytes(listData);
    } catch (...) {
        ReportCurrentException();
        return FALSE;
    }
    return DropRecords(data);
}

BOOL DBRecordListView::CheckSourcePath(const CRecordListData& data) {
    if (IsUsableSourcePath(data.m_path))
        return TRUE;
    // Built for its message and reported, not thrown. A relative path, a directory or a device is
    // announced in the same way as a missing file.
    const CFileException missing(CFileException::fileNotFound, -1, data.m_path);
    ReportException(missing);
    return FALSE;
}

BOOL DBRecordListView::DropRecords(const CRecordListData& data) {
    DBDocument* doc = GetDBDocument();
    // The path comes from the payload, so it is checked before CopyRecordsFrom gets to open it.
    if (doc == nullptr || !CheckSourcePath(data))
        return FALSE;
    try {
        // The database's own marked set is handed over, not a copy, so the marks can change during
        // the copying. That is why the hint about marks follows.
        doc->CopyRecordsFrom(data.m_path, data.m_records, doc->GetDatabase().GetMarkedRecords(), kCaptionCopying);
        SendToAllViews(kHintMarkedSetChanged);
        return TRUE;
    } catch (...) {
        ReportCurrentException();
        return FALSE;
    }
}

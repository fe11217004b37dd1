#pragma once
// DBQuickSearchView: the quick search bar of a database's main window. A
// mode, chosen in the window's mode combo or the term list's context menu,
// decides what the window's record list shows: all records, the marked set,
// or the records of one term of the authors, journal, titles, keywords or
// workform index. In the term modes the bar lists the index's terms with
// their record counts, and choosing a term lists its records.
//
// Every mode command replaces the window's record list view by a new one
// (its highlighted rows and scroll position start afresh; the sort slot and
// direction come from the document). The window around the bar does the
// replacing and shows or hides the bar; it implements IQuickSearchHost.
//
// Groups mode lists the database's groups with their member counts; its
// record list is a group view (records/group_view.h) on the chosen group,
// whose Remove Record(s), Rename and Delete act on that group. Whenever a
// group is added, renamed, deleted or changes its members (hints 0x8003 to
// 0x8006) the names are read again and the list shows the group now
// current. Deleting the group shown keeps the main window open: only group
// windows close with their group.
//
//   mode item  text              command  list shows            bar     terms
//   0          All Records       33121    all records           hidden  none
//   1          Marked Records    33126    the marked set        hidden  none
//   2          Groups            33123    the chosen group      shown   the database's groups
//   3          separator
//   4          Authors           33122    the chosen term's     shown   author index
//   5          Journals          33124    records               shown   journal index
//   6          Titles            33132                          shown   title index
//   7          Keywords          33125                          shown   keyword index
//   8          separator
//   9          Workforms         33135                          shown   workform index

#include <memory>
#include <vector>

#include "platform/core/cmd_target.h"
#include "platform/core/document.h"
#include "platform/core/types.h"

class BTStringKeyStore;
class CTermCountListBox;
class DBDocument;
class DBRecordListView;
class DBRecordSet;
class IGridKit;

// What the quick search view asks of the window that holds it and the
// record list.
class IQuickSearchHost {
public:
    // The class of a new record list view: the record list view, or a group
    // view (Groups mode).
    enum class ListKind { Records, Group };

    virtual ~IQuickSearchHost() = default;

    // The record list view the window shows now; nullptr before the first.
    virtual DBRecordListView* GetListView() = 0;
    // Replaces the window's record list view (or makes the first one) by a
    // new view of kind (a DBRecordListView, or a DBGroupView) on the same
    // document that lists records (nullptr: no record set; its rows are
    // supplied later through its grid). The host
    // creates the view and its grid window in the old view's place and with
    // its control id (the first pane id, 0xE900, on first use), adds it to
    // the document, gives it the record set (SetRecordSet), takes the old
    // view out of the routed views and destroys it, runs the new view's
    // OnInitialUpdate, makes it the active view and a routed view, moves the
    // focus to it when the old view had the focus, and lets the preview pane
    // follow it. Returns the new view, nullptr when none could be made.
    virtual DBRecordListView* ReplaceListView(const DBRecordSet* records, ListKind kind) = 0;
    // show: the quick search bar appears with the toolkit's delayed show;
    // !show: it is hidden at once.
    virtual void ShowQuickSearchBar(bool show) = 0;
    // Posts command id to this quick search view: it arrives through the
    // event loop after the present event (OnCommand).
    virtual void PostCommand(UINT id) = 0;
};

// One item of the mode combo.
struct QuickSearchModeItem {
    CString text;
    UINT command = 0;  // 0: a separator line, which cannot be chosen
};

// The mode combo's items: the lines of string 5145 in order, each with its
// command; a line of dashes is a separator.
std::vector<QuickSearchModeItem> GetQuickSearchModeItems();
// The user chose item in the combo: a separator moves the choice to the
// next item (item is updated). Returns the command to send to the combo's
// parent, or 0 when the item cannot be chosen (an index outside the table,
// separators to the end): the combo then goes back to the view's mode.
UINT ChooseQuickSearchMode(const std::vector<QuickSearchModeItem>& items, int& item);
// The combo item of a mode command; -1 for any other id.
int QuickSearchModeOfCommand(UINT id);

class DBQuickSearchView : public CCmdTarget, public CView {
    DECLARE_MESSAGE_MAP()

public:
    // The view's control id and the term list's selection notification.
    static constexpr UINT kViewId = 59649;
    static constexpr UINT kTermListId = 120;

    // Which index a term mode lists.
    enum class TermSource { None, Authors, Journals, Titles, Keywords, Workforms, Groups };

    DBQuickSearchView();
    ~DBQuickSearchView() override;

    // The window that holds the bar (not owned; it outlives the view).
    void SetHost(IQuickSearchHost* host) { m_pHost = host; }
    // The grid control of the term list (the view's own window); nullptr
    // detaches. The term list tells the view of a new current term itself
    // (OnTermChosen): the window layer need not pass the grid's row-change
    // notification on.
    void AttachKit(IGridKit* kit);
    DBDocument* GetDBDocument() const;

    // Reads the list font, gives it to the term list (rows the font's height
    // plus 3), takes the host's present list view and posts 33121, so that
    // every main window opens on all records.
    void OnInitialUpdate();
    // 0x8000: in a term mode, the terms are read again and the list shows
    // the current term's records afresh (RefreshRecordSet); 0x8003 to
    // 0x8006 in Groups mode: the group names again and the group now
    // current shown; 0x8008: the list font again. Other hints are ignored.
    void OnUpdate(CView* pSender, long lHint, CObject* pHint) override;
    // The window layer closes the bar with its frame.
    void CloseFrame() override {}

    // The term list's selection changed: the list shows the records of the
    // current term (an empty set when there is none); in Groups mode the
    // group view shows the group of that name (none without a current
    // term).
    void OnTermChosen();

    int GetMode() const { return m_nMode; }
    BOOL IsTermMode() const { return m_bTermMode; }
    DBRecordListView* GetListView() const { return m_pListView; }
    CTermCountListBox& GetTermList() { return *m_pTermList; }
    // The tree a term source lists (an index, the groups); nullptr for
    // TermSource::None.
    BTStringKeyStore* GetTermStore(TermSource source);

    // ---- commands ----------------------------------------------------------------
    void OnAllRecords();
    void OnMarkedRecords();
    void OnAuthors();
    void OnJournals();
    void OnTitles();
    void OnKeywords();
    void OnWorkforms();
    void OnGroups();
    void OnUpdateMode(CCmdUI* pCmdUI);

private:
    // Steps 1-4 of every mode command.
    void SwitchMode(int item, const DBRecordSet* records, TermSource source);
    // Groups mode: the terms again, then the group now current.
    void ReloadGroups();
    void ApplyListFont();

    // Set while the term list's own row changes (a new tree, a reload) must
    // not refill the record list.
    class QuietScope {
    public:
        explicit QuietScope(bool& flag) : m_flag(flag), m_old(flag) { m_flag = true; }
        ~QuietScope() { m_flag = m_old; }
        QuietScope(const QuietScope&) = delete;
        QuietScope& operator=(const QuietScope&) = delete;

    private:
        bool& m_flag;
        bool m_old;
    };

    IQuickSearchHost* m_pHost = nullptr;
    bool m_bQuiet = false;
    std::unique_ptr<CTermCountListBox> m_pTermList;
    DBRecordListView* m_pListView = nullptr;
    BOOL m_bTermMode = FALSE;
    TermSource m_source = TermSource::None;
    int m_nMode = 0;
};

/*
 * Switches a database window between its list modes and keeps its record list in step with the
 * term list. A mode command goes to SwitchMode, which has the host replace the record list view
 * and points the term list at the tree of the chosen source; OnTermChosen then hands the current
 * term's records to the new list. m_source picks the path for a term or a group, and m_bQuiet
 * holds back the term list's notifications while its rows are rebuilt. SetHost must come before
 * OnInitialUpdate, or no first mode is posted.
 */
#include "records/quick_search_view.h"

#include <cstdlib>

#include "base/profile_font.h"
#include "base/string_utils.h"
#include "framework/term_grid_list_box.h"
#include "platform/core/report.h"
#include "records/db_document.h"
#include "records/db_hints.h"
#include "records/group_view.h"
#include "records/record_list_view.h"
#include "resources/commands.h"
#include "storage/db/db_database.h"
#include "storage/db/db_indexes.h"
#include "storage/value/record_set.h"

BEGIN_MESSAGE_MAP(DBQuickSearchView, CCmdTarget)
    ON_COMMAND(cmd::ID_QUICK_ALL_RECORDS, &DBQuickSearchView::OnAllRecords)
    ON_COMMAND(cmd::ID_QUICK_MARKED_RECORDS, &DBQuickSearchView::OnMarkedRecords)
    ON_COMMAND(cmd::ID_QUICK_AUTHORS, &DBQuickSearchView::OnAuthors)
    ON_COMMAND(cmd::ID_QUICK_JOURNALS, &DBQuickSearchView::OnJournals)
    ON_COMMAND(cmd::ID_QUICK_TITLES, &DBQuickSearchView::OnTitles)
    ON_COMMAND(cmd::ID_QUICK_KEYWORDS, &DBQuickSearchView::OnKeywords)
    ON_COMMAND(cmd::ID_QUICK_WORKFORMS, &DBQuickSearchView::OnWorkforms)
    ON_COMMAND(cmd::ID_QUICK_GROUPS, &DBQuickSearchView::OnGroups)
    ON_UPDATE_COMMAND_UI(cmd::ID_QUICK_ALL_RECORDS, &DBQuickSearchView::OnUpdateMode)
    ON_UPDATE_COMMAND_UI(cmd::ID_QUICK_MARKED_RECORDS, &DBQuickSearchView::OnUpdateMode)
    ON_UPDATE_COMMAND_UI(cmd::ID_QUICK_AUTHORS, &DBQuickSearchView::OnUpdateMode)
    ON_UPDATE_COMMAND_UI(cmd::ID_QUICK_JOURNALS, &DBQuickSearchView::OnUpdateMode)
    ON_UPDATE_COMMAND_UI(cmd::ID_QUICK_TITLES, &DBQuickSearchView::OnUpdateMode)
    ON_UPDATE_COMMAND_UI(cmd::ID_QUICK_KEYWORDS, &DBQuickSearchView::OnUpdateMode)
    ON_UPDATE_COMMAND_UI(cmd::ID_QUICK_WORKFORMS, &DBQuickSearchView::OnUpdateMode)
    ON_UPDATE_COMMAND_UI(cmd::ID_QUICK_GROUPS, &DBQuickSearchView::OnUpdateMode)
END_MESSAGE_MAP()

namespace {

// The lines of this string and kModeCommands are matched by position, so an item added, moved or
// removed in one has to change in the other.
constexpr UINT kModeStrings = 5145;
constexpr const char* kListOptions = "Record List Options";

// The command of each mode item (0: a separator line).
constexpr UINT kModeCommands[] = {
    cmd::ID_QUICK_ALL_RECORDS, cmd::ID_QUICK_MARKED_RECORDS, cmd::ID_QUICK_GROUPS,
    0,                         cmd::ID_QUICK_AUTHORS,        cmd::ID_QUICK_JOURNALS,
    cmd::ID_QUICK_TITLES,      cmd::ID_QUICK_KEYWORDS,       0,
    cmd::ID_QUICK_WORKFORMS,
};
constexpr int kModeCount = static_cast<int>(sizeof(kModeCommands) / sizeof(kModeCommands[0]));

// An empty line is not a separator: without the first test the loop would find no other character
// and answer true. "---" gives true, "-a" gives false.
bool IsSeparatorLine(const CString& line) {
    if (line.empty())
        return false;
    for (char c : line)
        if (c != '-')
            return false;
    return true;
}

}  // namespace

std::vector<QuickSearchModeItem> GetQuickSearchModeItems() {
    CStringArray lines;
    LoadStringArray(lines, kModeStrings);
    std::vector<QuickSearchModeItem> items;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        QuickSearchModeItem item;
        item.text = lines[i];
        // A line past the end of the table keeps command 0, so ChooseQuickSearchMode passes over
        // it like a separator.
        if (!IsSeparatorLine(lines[i]) && i < std::size(kModeCommands))
            item.command = kModeCommands[i];
        items.push_back(item);
    }
    return items;
}

// Takes item 3, a separator, on to item 4 and returns the authors command. When only separators
// follow, item is left on the last index, but an index out of range leaves item untouched.
UINT ChooseQuickSearchMode(const std::vector<QuickSearchModeItem>& items, int& item) {
    const int count = static_cast<int>(items.size());
    if (item < 0 || item >= count)
        return 0;
    while (item < count && items[static_cast<std::size_t>(item)].command == 0) ++item;
    if (item >= count) {
        item = count - 1;
        return 0;
    }
    return items[static_cast<std::size_t>(item)].command;
}

// Id 0 is turned away first because the separators hold 0 in the table; otherwise it would be
// found at position 3. The authors command gives 4.
int QuickSearchModeOfCommand(UINT id) {
    if (id == 0)
        return -1;
    for (int i = 0; i < kModeCount; ++i)
        if (kModeCommands[i] == id)
            return i;
    return -1;
}

// The term list calls back into this view through the captured pointer, which the view can allow
// because it owns the list. Only code 1 outside a QuietScope reaches OnTermChosen.
DBQuickSearchView::DBQuickSearchView() : m_pTermList(std::make_unique<CTermCountListBox>()) {
    m_pTermList->SetParentNotify([this](int code) {
        if (code == 1 && !m_bQuiet)
            OnTermChosen();
    });
}

// Leaves the document's view list, so that later UpdateAllViews calls do not reach a destroyed
// view.
DBQuickSearchView::~DBQuickSearchView() {
    if (GetDocument() != nullptr)
        GetDocument()->RemoveView(this);
}

DBDocument* DBQuickSearchView::GetDBDocument() const { return dynamic_cast<DBDocument*>(GetDocument()); }

void DBQuickSearchView::AttachKit(IGridKit* kit) {
    const QuietScope quiet(m_bQuiet);
    m_pTermList->SetIndex(kit, m_pTermList->GetTree(), TRUE);
}

BTStringKeyStore* DBQuickSearchView::GetTermStore(TermSource source) {
    DBDocument* doc = GetDBDocument();
    if (doc == nullptr)
        return nullptr;
    DBIndexes& indexes = doc->GetDatabase().GetIndexes();
    switch (source) {
    case TermSource::Authors:
        return &indexes.GetAuthorsIndex().GetStore();
    case TermSource::Journals:
        return &indexes.GetJournalIndex().GetStore();
    case TermSource::Titles:
        return &indexes.GetTitlesIndex().GetStore();
    case TermSource::Keywords:
        return &indexes.GetKeywordsIndex().GetStore();
    case TermSource::Workforms:
        return &indexes.GetWorkformIndex().GetStore();
    case TermSource::Groups:
        return &doc->GetDatabase().GetGroupStore();
    case TermSource::None:
        break;
    }
    return nullptr;
}

void DBQuickSearchView::ApplyListFont() {
    const LogFont font = ReadProfileFont(kListOptions);
    m_pTermList->SetFont(font);
    // A font height may be negative, as in Windows fonts, hence the absolute value: -11 gives rows
    // of 14. With no grid attached the row height is not set.
    if (IGridKit* kit = m_pTermList->GetKit())
        kit->SetRowHeight(std::abs(font.height) + 3);
}

void DBQuickSearchView::OnInitialUpdate() {
    ApplyListFont();
    if (m_pHost == nullptr)
        return;
    m_pListView = m_pHost->GetListView();
    // Every main window opens on all records.
    m_pHost->PostCommand(cmd::ID_QUICK_ALL_RECORDS);
}

void DBQuickSearchView::OnUpdate(CView* pSender, long lHint, CObject* pHint) {
    (void)pSender;
    (void)pHint;
    switch (lHint) {
    case kHintRecordsChanged:
        // Groups mode leaves m_bTermMode FALSE, so this hint does not touch a group view; groups
        // have hints of their own below.
        if (m_bTermMode) {
            DBRecordSet records;
            {
                // Reload may move the current row; the list is refreshed once below instead,
                // through RefreshRecordSet rather than OnTermChosen's SetRecordSet.
                const QuietScope quiet(m_bQuiet);
                m_pTermList->Reload();
            }
            if (!m_pTermList->GetCurrentEntry(records))
                records.RemoveAll();
            if (m_pListView != nullptr)
                m_pListView->GetGrid().RefreshRecordSet(records);
        }
        break;
    case kHintGroupAdded:
    case kHintGroupRenamed:
    case kHintGroupDeleted:
    case kHintGroupMembersChanged:
        if (m_source == TermSource::Groups)
            ReloadGroups();
        break;
    case kHintListOptionsChanged:
        ApplyListFont();
        break;
    default:
        break;
    }
}

void DBQuickSearchView::OnTermChosen() {
    if (m_source == TermSource::Groups) {
        // The group view shares the database's own set of the group, so that
        // its commands change the group itself.
        auto* groupView = dynamic_cast<DBGroupView*>(m_pListView);
        DBDocument* doc = GetDBDocument();
        if (groupView == nullptr || doc == nullptr)
            return;
        CStyledString name;
        DBRecordSet* group = m_pTermList->GetCurrentTerm(name) ? doc->GetDatabase().FindGroup(name.GetText()) : nullptr;
        groupView->ShowGroup(group);
        return;
    }
    DBRecordSet records;
    if (!m_pTermList->GetCurrentEntry(records))
        records.RemoveAll();
    if (m_pListView != nullptr)
        m_pListView->GetGrid().SetRecordSet(records);
}

void DBQuickSearchView::ReloadGroups() {
    {
        // The reload is quiet and OnTermChosen is called afterwards in any case, because the group
        // may have changed its members while the current row stayed the same.
        const QuietScope quiet(m_bQuiet);
        m_pTermList->Reload();
    }
    OnTermChosen();
}

// The new list view has to be in m_pListView and the new source in m_source before OnTermChosen
// runs, since it casts the one and branches on the other. Failures are reported here and do not
// reach the command's caller.
void DBQuickSearchView::SwitchMode(int item, const DBRecordSet* records, TermSource source) {
    if (m_pHost == nullptr)
        return;
    try {
        const bool groups = source == TermSource::Groups;
        m_pListView = m_pHost->ReplaceListView(
            records, groups ? IQuickSearchHost::ListKind::Group : IQuickSearchHost::ListKind::Records);
        // The main window stays when the group it shows is deleted.
        if (auto* groupView = dynamic_cast<DBGroupView*>(m_pListView))
            groupView->SetInGroupWindow(false);
        m_source = source;
        const bool terms = source != TermSource::None;
        m_pHost->ShowQuickSearchBar(terms);
        {
            // SetTree makes row 0 current; the list is filled once, below.
            const QuietScope quiet(m_bQuiet);
            if (terms)
                m_pTermList->SetTree(GetTermStore(source));
            else
                m_pTermList->ClearTree();
        }
        if (terms)
            OnTermChosen();
        // Groups count as terms for the bar and the list, but not for m_bTermMode, which steers
        // the records-changed hint in OnUpdate.
        m_bTermMode = terms && !groups ? TRUE : FALSE;
        // Written last: if a step above throws, the check mark stays on the earlier item.
        m_nMode = item;
    } catch (...) {
        ReportCurrentException();
    }
}

void DBQuickSearchView::OnAllRecords() {
    if (DBDocument* doc = GetDBDocument())
        SwitchMode(QuickSearchModeOfCommand(cmd::ID_QUICK_ALL_RECORDS), &doc->GetDatabase().GetAllRecords(),
                   TermSource::None);
}

void DBQuickSearchView::OnMarkedRecords() {
    if (DBDocument* doc = GetDBDocument())
        SwitchMode(QuickSearchModeOfCommand(cmd::ID_QUICK_MARKED_RECORDS),
                   &doc->GetDatabase().GetMarkedRecords(), TermSource::None);
}

// No record set is passed: the list starts without rows and OnTermChosen fills it from the current
// term.
void DBQuickSearchView::OnAuthors() {
    SwitchMode(QuickSearchModeOfCommand(cmd::ID_QUICK_AUTHORS), nullptr, TermSource::Authors);
}

void DBQuickSearchView::OnJournals() {
    SwitchMode(QuickSearchModeOfCommand(cmd::ID_QUICK_JOURNALS), nullptr, TermSource::Journals);
}

void DBQuickSearchView::OnTitles() {
    SwitchMode(QuickSearchModeOfCommand(cmd::ID_QUICK_TITLES), nullptr, TermSource::Titles);
}

void DBQuickSearchView::OnKeywords() {
    SwitchMode(QuickSearchModeOfCommand(cmd::ID_QUICK_KEYWORDS), nullptr, TermSource::Keywords);
}

void DBQuickSearchView::OnWorkforms() {
    SwitchMode(QuickSearchModeOfCommand(cmd::ID_QUICK_WORKFORMS), nullptr, TermSource::Workforms);
}

void DBQuickSearchView::OnGroups() {
    SwitchMode(QuickSearchModeOfCommand(cmd::ID_QUICK_GROUPS), nullptr, TermSource::Groups);
}

// m_nMode starts at 0, so All Records is already checked before the first mode command arrives.
void DBQuickSearchView::OnUpdateMode(CCmdUI* pCmdUI) {
    pCmdUI->Enable(GetDBDocument() != nullptr && m_pHost != nullptr);
    pCmdUI->SetCheck(QuickSearchModeOfCommand(pCmdUI->m_nID) == m_nMode ? 1 : 0);
}


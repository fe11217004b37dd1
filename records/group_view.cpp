/*
 * Shows the records of one group and lets the user remove records, rename or delete the group, and
 * drop records into it. The view keeps a plain pointer to the group, which other views may share.
 * Membership edits change the group in memory, save it, refresh this grid and send a hint so that
 * other views follow. Deletion sends a hint that makes the views drop their pointers before the
 * group is destroyed.
 */
#include "records/group_view.h"

#include <algorithm>
#include <memory>

#include "platform/core/report.h"
#include "platform/core/string_resource.h"
#include "platform/core/ui_services.h"
#include "records/db_document.h"
#include "records/db_hints.h"
#include "records/group_names.h"
#include "records/record_list_data.h"
#include "resources/commands.h"
#include "storage/db/db_database.h"

BEGIN_MESSAGE_MAP(DBGroupView, DBRecordListView)
    ON_COMMAND(cmd::ID_GROUP_REMOVE_RECORDS, &DBGroupView::OnRemoveRecords)
    ON_COMMAND(cmd::ID_GROUP_RENAME, &DBGroupView::OnRenameGroup)
    ON_COMMAND(cmd::ID_GROUP_DELETE, &DBGroupView::OnDeleteGroup)
    ON_UPDATE_COMMAND_UI(cmd::ID_GROUP_REMOVE_RECORDS, &DBGroupView::OnUpdateGroupCommand)
    ON_UPDATE_COMMAND_UI(cmd::ID_GROUP_RENAME, &DBGroupView::OnUpdateGroupCommand)
    ON_UPDATE_COMMAND_UI(cmd::ID_GROUP_DELETE, &DBGroupView::OnUpdateGroupCommand)
END_MESSAGE_MAP()

void DBGroupView::SetGroup(DBRecordSet* group) {
    m_pGroup = group;
    SetRecordSet(group);
}

void DBGroupView::ShowGroup(DBRecordSet* group) {
    SetGroup(group);
    // Without a group the grid gets an empty set, so no rows of the previous group stay behind.
    GetGrid().SetRecordSet(group != nullptr ? *group : DBRecordSet());
}

// A group with an empty name can be shown, but not edited through the group commands.
bool DBGroupView::HasNamedGroup() const { return m_pGroup != nullptr && !m_pGroup->GetName().GetText().empty(); }

void DBGroupView::OnUpdate(CView* pSender, long lHint, CObject* pHint) {
    // The test for null keeps a hint without an object from matching a view that has no group.
    if (lHint == kHintGroupDeleted && pHint != nullptr && pHint == m_pGroup) {
        // The group goes once every view has had this hint: forget it now
        // (the window closes after the command that deleted it).
        SetGroup(nullptr);
        GetGrid().SetRecordSet(DBRecordSet());
        return;
    }
    // The base class handles the hint first; the grid is then refreshed only when the hint is
    // about this view's group.
    DBRecordListView::OnUpdate(pSender, lHint, pHint);
    if (lHint == kHintGroupMembersChanged && m_pGroup != nullptr && pHint == m_pGroup)
        GetGrid().RefreshRecordSet(*m_pGroup);
}

BOOL DBGroupView::IsCommandEnabled(UINT id) {
    switch (id) {
    case cmd::ID_GROUP_REMOVE_RECORDS:
        return HasNamedGroup() && GetGrid().GetHighlightedSet().GetCount() > 0 ? TRUE : FALSE;
    case cmd::ID_GROUP_RENAME:
    case cmd::ID_GROUP_DELETE:
        return HasNamedGroup() ? TRUE : FALSE;
    default:
        return DBRecordListView::IsCommandEnabled(id);
    }
}

void DBGroupView::OnUpdateGroupCommand(CCmdUI* pCmdUI) { pCmdUI->Enable(IsCommandEnabled(pCmdUI->m_nID)); }

void DBGroupView::OnRemoveRecords() {
    DBDocument* doc = GetDBDocument();
    if (doc == nullptr || !HasNamedGroup())
        return;
    try {
        doc->WarnReadOnlyOnce(DBDocument::kMsgReadOnlyGroups);
        // Walk a copy: the highlighted set follows the rows.
        const DBRecordSet highlighted(GetGrid().GetHighlightedSet());
        // The walk starts at -1 and ends on a negative id: with records 3 and 8 highlighted it
        // removes 3, then 8.
        for (int id = highlighted.GetNext(-1); id >= 0; id = highlighted.GetNext(id)) m_pGroup->Remove(id);
        // The grid gets the shortened set before the save, so it matches the group in memory even
        // if SaveGroup throws.
        GetGrid().SetRecordSet(*m_pGroup);
        doc->GetDatabase().SaveGroup(m_pGroup);
        GetGrid().RefreshRecordSet(*m_pGroup);
        SendToOtherViews(kHintGroupMembersChanged, m_pGroup);
    } catch (...) {
        ReportCurrentException();
    }
}

void DBGroupView::OnRenameGroup() {
    DBDocument* doc = GetDBDocument();
    if (doc == nullptr || !HasNamedGroup())
        return;
    try {
        doc->WarnReadOnlyOnce(DBDocument::kMsgReadOnlyGroups);
        CGroupRenameDlg dlg(doc->GetDatabase(), m_pGroup->GetName().GetText());
        if (dlg.DoModal() != IDOK)
            return;
        doc->GetDatabase().RenameGroup(m_pGroup, dlg.GetName());
        SendToOtherViews(kHintGroupRenamed, m_pGroup);
    } catch (...) {
        ReportCurrentException();
    }
}

namespace {

std::vector<DBGroupView*> GroupViewsShowing(CDocument& doc, const DBRecordSet* group) {
    std::vector<DBGroupView*> views;
    // A document can have views of other kinds, hence the cast. Group views outside a group window
    // are left out, so they are not closed with it.
    for (CView* view : doc.GetViews())
        if (auto* groupView = dynamic_cast<DBGroupView*>(view);
            groupView != nullptr && groupView->GetGroup() == group && groupView->IsInGroupWindow())
            views.push_back(groupView);
    return views;
}

}  // namespace

void CloseGroupWindows(CDocument& doc, const DBRecordSet* group) {
    // Each close may take views out of the document: walk again after each.
    std::vector<DBGroupView*> pending = GroupViewsShowing(doc, group);
    // Views already asked to close. Their pointers are compared but not used again, as the view
    // may be gone, and a view that stays in the document is not closed twice, so the loop ends.
    std::vector<DBGroupView*> closed;
    while (!pending.empty()) {
        DBGroupView* view = pending.front();
        closed.push_back(view);
        view->CloseFrame();
        pending.clear();
        for (DBGroupView* v : GroupViewsShowing(doc, group))
            if (std::find(closed.begin(), closed.end(), v) == closed.end())
                pending.push_back(v);
    }
}

void DBGroupView::OnDeleteGroup() {
    DBDocument* doc = GetDBDocument();
    if (doc == nullptr || !HasNamedGroup())
        return;
    const CString name = m_pGroup->GetName().GetText();
    if (AfxMessageBox(FormatMessageId(kMsgDeleteGroup, name), MB_YESNO | MB_ICONQUESTION, kMsgDeleteGroup) != IDYES)
        return;
    // The windows to close are those showing the group now; they close
    // after the group has gone and every view had the hint, this one last
    // (its frame may destroy it).
    std::vector<DBGroupView*> closing = GroupViewsShowing(*doc, m_pGroup);
    // Owns the group once it is out of the database and keeps it alive until this method returns,
    // through the hint and the closing of the windows.
    std::unique_ptr<DBRecordSet> taken;
    try {
        doc->WarnReadOnlyOnce(DBDocument::kMsgReadOnlyGroups);
        taken = doc->GetDatabase().TakeGroup(name);
    } catch (...) {
        ReportCurrentException();
    }
    // Nothing was taken, so the group still stands for the views and their windows stay open.
    if (taken == nullptr)
        return;
    // Each group view showing the group forgets it here, which is why the list of windows was made
    // beforehand.
    doc->UpdateAllViews(nullptr, kHintGroupDeleted, taken.get());
    // Moves this view behind the others without changing their order: this, B, C becomes B, C,
    // this.
    std::stable_partition(closing.begin(), closing.end(), [this](DBGroupView* v) { return v != this; });
    for (DBGroupView* view : closing) {
        // The document's views are looked up again each time, because closing one frame may remove
        // others. A listed view is used only if it is still among them.
        const std::vector<CView*>& views = doc->GetViews();
        if (std::find(views.begin(), views.end(), view) != views.end())
            view->CloseFrame();
    }
}

int DBGroupView::GetDragEffect(const std::optional<std::vector<BYTE>>& sourceBlock, bool offersListData) {
    // An unnamed group still accepts drops; only a missing one refuses them.
    if (m_pGroup == nullptr)
        return kDropNone;
    return DBRecordListView::GetDragEffect(sourceBlock, offersListData);
}

BOOL DBGroupView::DropRecords(const CRecordListData& data) {
    DBDocument* doc = GetDBDocument();
    if (doc == nullptr || m_pGroup == nullptr)
        return FALSE;
    DBDatabase& db = doc->GetDatabase();
    // A drop from the same database just adds ids to the group, while one from another path needs
    // the records copied first.
    if (data.m_path == doc->GetPathName()) {
        // Groups hold stored records only: ids the database lacks stay out.
        try {
            DBRecordSet held(data.m_records);
            held &= db.GetAllRecords();
            *m_pGroup |= held;
            db.SaveGroup(m_pGroup);
            db.Commit();
        } catch (...) {
            ReportCurrentException();
        }
        // Runs after a failed save too, so the views show the group as it is in memory.
        GetGrid().RefreshRecordSet(*m_pGroup);
        SendToOtherViews(kHintGroupMembersChanged, m_pGroup);
        return TRUE;
    }
    if (!CheckSourcePath(data))
        return FALSE;
    CopyIntoGroup(data);
    return TRUE;
}

void DBGroupView::CopyIntoGroup(const CRecordListData& data) {
    DBDocument* doc = GetDBDocument();
    DBDatabase& db = doc->GetDatabase();
    // A reference to the database's own marked set, so the copies made below become marked records
    // as well.
    DBRecordSet& marked = db.GetMarkedRecords();
    // What is copied stays, also when the copy stops half-way: the copies
    // made are in the marked set, and join the group.
    try {
        doc->CopyRecordsFrom(data.m_path, data.m_records, marked, kCaptionCopying);
    } catch (...) {
        ReportCurrentException();
    }
    // A separate try, so that a copy that failed above does not skip joining and saving.
    try {
        *m_pGroup |= marked;
        db.SaveGroup(m_pGroup);
        db.Commit();
    } catch (...) {
        ReportCurrentException();
    }
    GetGrid().RefreshRecordSet(*m_pGroup);
    // The marked set belongs to the whole database, so this view is told as well.
    SendToAllViews(kHintMarkedSetChanged);
    SendToOtherViews(kHintGroupMembersChanged, m_pGroup);
}

#pragma once
// DBGroupView: a record list of one group of the database (the database's
// own set of the group, not a copy). Besides every command of the record
// list view:
//   33015 Remove Record(s)   takes the highlighted records out of the group
//                            (enabled with one highlighted)
//   33016 Rename...          renames the group (CGroupRenameDlg)
//   32913 Delete             asks (4101), then deletes the group: the group
//                            windows showing it close after the command
// A drop or Paste of records of this same database adds the ids the
// database holds to the group; records of another database are copied into
// this one, and the copies become its marked set and members of the group.
//
// Group windows close through the frame-closing handler of the list view;
// the document's other views (the main window in Groups mode) get hint
// 0x8005 with the deleted group, which stays alive until every view has
// had it.

#include "records/record_list_view.h"

class DBGroupView : public DBRecordListView {
    DECLARE_MESSAGE_MAP()

public:
    DBGroupView() = default;

    // The group shown; set before OnInitialUpdate (null: none).
    void SetGroup(DBRecordSet* group);
    DBRecordSet* GetGroup() const { return m_pGroup; }
    // Whether the view is a group window's (the default): such a window is
    // the one OpenGroupWindow activates for its group, and it closes when
    // its group is deleted. The main window's view in Groups mode is not:
    // it stays and shows the group its term list makes current.
    void SetInGroupWindow(bool inGroupWindow) { m_bInGroupWindow = inGroupWindow; }
    bool IsInGroupWindow() const { return m_bInGroupWindow; }
    // Shows another group (the View Group combo's choice): the first row
    // becomes current and highlighted.
    void ShowGroup(DBRecordSet* group);

    // The record list's hints; then 0x8006 for this view's group refreshes
    // the rows from the group.
    void OnUpdate(CView* pSender, long lHint, CObject* pHint) override;

    void OnRemoveRecords();
    void OnRenameGroup();
    void OnDeleteGroup();
    void OnUpdateGroupCommand(CCmdUI* pCmdUI);
    BOOL IsCommandEnabled(UINT id) override;

    int GetDragEffect(const std::optional<std::vector<BYTE>>& sourceBlock, bool offersListData) override;
    BOOL DropRecords(const CRecordListData& data) override;

    static constexpr UINT kMsgDeleteGroup = 4101;

private:
    bool HasNamedGroup() const;
    // Records of another database: copied into this one, into the marked
    // set and the group.
    void CopyIntoGroup(const CRecordListData& data);

    DBRecordSet* m_pGroup = nullptr;
    bool m_bInGroupWindow = true;
};

// Closes every group window of doc showing group (their views' frames are
// closed after the walk); views that do not close with their group stay.
void CloseGroupWindows(CDocument& doc, const DBRecordSet* group);

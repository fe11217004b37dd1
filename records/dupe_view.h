#pragma once
// DBDupeView: the record list of a database's duplicates window. It lists
// the database's duplicates set (every record that shares its duplicate key
// with another), so records saved or deleted elsewhere join or leave it at
// the next hint 0x8000; hint 0x8002 (the criteria changed and the index was
// rebuilt or emptied) re-reads it as well.
//
// Besides the record list's commands:
//   33265 Mark by Date   marked set := the duplicates but the oldest of each
//                        group (creation time, the first in id order on a tie)
//   33143 Mark by Size   marked set := the duplicates but the one with the
//                        most text of each group
// Both are enabled while the duplicates set is not empty; the previous marks
// are replaced, and every view is told (0x8001). A cancelled or failed pass
// changes nothing.

#include "records/record_list_view.h"

class DBDupeView : public DBRecordListView {
    DECLARE_MESSAGE_MAP()

public:
    DBDupeView() = default;

    // Lists the database's duplicates set.
    void OnInitialUpdate() override;
    void OnUpdate(CView* pSender, long lHint, CObject* pHint) override;
    void ActivateFrame() override {
        if (m_activate) m_activate();
    }
    void SetActivateHandler(std::function<void()> activate) { m_activate = std::move(activate); }

    BOOL OnCommand(UINT id) override;
    // Menu 3189.
    UINT GetContextMenuId() const override { return kDupeContextMenu; }
    static constexpr UINT kDupeContextMenu = 3189;
    void OnMarkByDate();
    void OnMarkBySize();
    void OnUpdateMarkBy(CCmdUI* pCmdUI);

private:
    void MarkBy(bool bySize);
    std::function<void()> m_activate;
};

/*
 * Keeps a grid of duplicate records in step with the database and turns two commands into a new
 * marked set. The grid gets the duplicates set first and re-reads it on one hint. Both commands,
 * by message map or by OnCommand, end in MarkBy, which fills a local set from the index, then
 * swaps the marks and tells the views.
 */
#include "records/dupe_view.h"

#include "platform/core/report.h"
#include "records/db_document.h"
#include "records/db_hints.h"
#include "storage/db/duplicate_index.h"

BEGIN_MESSAGE_MAP(DBDupeView, DBRecordListView)
    ON_COMMAND(kCmdMarkByDate, &DBDupeView::OnMarkByDate)
    ON_UPDATE_COMMAND_UI(kCmdMarkByDate, &DBDupeView::OnUpdateMarkBy)
    ON_COMMAND(kCmdMarkBySize, &DBDupeView::OnMarkBySize)
    ON_UPDATE_COMMAND_UI(kCmdMarkBySize, &DBDupeView::OnUpdateMarkBy)
END_MESSAGE_MAP()

void DBDupeView::OnInitialUpdate() {
    // The set is handed over before the base class initialises, so the list already has its
    // records by then.
    if (DBDocument* doc = GetDBDocument()) SetRecordSet(&doc->GetDatabase().GetDuplicateRecords());
    DBRecordListView::OnInitialUpdate();
}

void DBDupeView::OnUpdate(CView* pSender, long lHint, CObject* pHint) {
    DBRecordListView::OnUpdate(pSender, lHint, pHint);
    DBDocument* doc = GetDBDocument();
    // Until the grid has a document there is no list to refresh, so an early hint is dropped.
    if (lHint == kHintDuplicatesChanged && doc != nullptr && GetGrid().GetDocument() != nullptr)
        GetGrid().RefreshRecordSet(doc->GetDatabase().GetDuplicateRecords());
}

BOOL DBDupeView::OnCommand(UINT id) {
    // The list view's enabling table does not know these two.
    if (id == kCmdMarkByDate || id == kCmdMarkBySize) {
        MarkBy(id == kCmdMarkBySize);
        return TRUE;
    }
    return DBRecordListView::OnCommand(id);
}

void DBDupeView::OnMarkByDate() { MarkBy(false); }

void DBDupeView::OnMarkBySize() { MarkBy(true); }

void DBDupeView::MarkBy(bool bySize) {
    DBDocument* doc = GetDBDocument();
    if (doc == nullptr) return;
    DBDatabase& db = doc->GetDatabase();
    if (db.GetDuplicateRecords().GetCount() == 0) return;
    CallGuarded([&]() {
        // The index fills this local set, so the old marks stay intact until the pass reports
        // success.
        DBRecordSet result;
        DBDupeIndex& index = GetDupeIndex(db);
        const BOOL done = bySize ? index.MarkAllButLargest(doc, result) : index.MarkAllButOldest(doc, result);
        if (!done) return;
        // The marks are replaced, the set keeps its own name.
        DBRecordSet& marked = db.GetMarkedRecords();
        marked.RemoveAll();
        marked |= result;
        doc->UpdateAllViews(nullptr, kHintMarkedSetChanged);
    });
}

void DBDupeView::OnUpdateMarkBy(CCmdUI* pCmdUI) {
    DBDocument* doc = GetDBDocument();
    pCmdUI->Enable(doc != nullptr && doc->GetDatabase().GetDuplicateRecords().GetCount() > 0);
}

#pragma once
// Record list views on fake grids over a database "list.bdt" of the test
// folder: the fixture of the record list view tests and of the views built
// on it (groups, clipboard and drag and drop).

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "records/record_list_view.h"
#include "tests/records/records_fixture.h"
#include "tests/support/fake_grid_kit.h"

namespace rectest {

constexpr std::int32_t kNow = 1700000000;
constexpr int kDay = 86400;

// A list view with its own fake grid; the view leaves its document when it
// goes.
struct ListWindow {
    explicit ListWindow(std::unique_ptr<DBRecordListView> v) : owned(std::move(v)), view(*owned) {}
    FakeGridKit kit;
    std::unique_ptr<DBRecordListView> owned;
    DBRecordListView& view;
};

class RecordListViewTest : public RecordsTest {
protected:
    void SetUp() override {
        RecordsTest::SetUp();
        doc = Open("list.bdt");
        ASSERT_NE(doc, nullptr);
        doc->TEST_SetClock([] { return kNow; });
        // Rows in record-number order unless a test sorts otherwise.
        doc->SetCurrentSort(0);
    }

    // Records with titles "Title 0" .. and record numbers in id order.
    void AddRecords(int n) {
        for (int i = 0; i < n; ++i) AddRecord(doc, "Title " + std::to_string(i));
    }
    LONG AddWithField(int field, const CString& text) {
        const LONG id = AddRecord(doc, "With field");
        DBRecord r;
        r.m_bAutoDelete = false;
        r.SetDatabase(&doc->GetDatabase());
        doc->GetDatabase().LoadRecord(r, id);
        r.SetField(field, CStyledString(text));
        doc->GetDatabase().UpdateRecord(r);
        doc->GetDatabase().Commit();
        return id;
    }

    // A list view of set (nullptr: none) on d, initially updated.
    DBRecordListView& MakeList(const DBRecordSet* set, DBDocument* d = nullptr) {
        return MakeListOf(std::make_unique<DBRecordListView>(), set, d);
    }
    // The same for a view of a class derived from the list view.
    DBRecordListView& MakeListOf(std::unique_ptr<DBRecordListView> made, const DBRecordSet* set,
                                 DBDocument* d = nullptr) {
        windows.push_back(std::make_unique<ListWindow>(std::move(made)));
        ListWindow& w = *windows.back();
        (d != nullptr ? d : doc)->AddView(&w.view);
        w.view.SetRecordSet(set);
        w.kit.Bind(w.view.GetGrid());
        w.view.OnInitialUpdate();
        return w.view;
    }
    DBRecordListView& ListOfAll() { return MakeList(&doc->GetDatabase().GetAllRecords()); }
    FakeGridKit& KitOf(DBRecordListView& view) {
        for (auto& w : windows)
            if (&w->view == &view)
                return w->kit;
        throw std::logic_error("no such list");
    }

    // Exactly rows highlighted, the current row as given (-1 leaves it).
    void Highlight(DBRecordListView& view, const std::vector<long>& rows, long current = -1) {
        if (current >= 0)
            KitOf(view).SetCurrentRow(current);
        view.GetGrid().ClearSelection();
        for (long r : rows) view.GetGrid().AddRow(r);
    }
    void MarkRows(DBRecordListView& view, const std::vector<long>& rows) {
        DBRecordSet& marked = doc->GetDatabase().GetMarkedRecords();
        marked.RemoveAll();
        for (long r : rows) marked.Add(view.GetGrid().GetRow(r).recordId);
    }
    std::vector<int> HighlightedRows(DBRecordListView& view) {
        std::vector<int> rows;
        for (long r = 0; r < view.GetGrid().GetListCount(); ++r)
            if (view.GetGrid().IsRowSelected(r))
                rows.push_back(static_cast<int>(r));
        return rows;
    }
    static BOOL Enabled(DBRecordListView& view, UINT id) {
        CCmdUI state(id);
        EXPECT_TRUE(view.OnUpdateCommand(&state)) << id;
        return state.m_bEnabled ? TRUE : FALSE;
    }
    static int Checked(DBRecordListView& view, UINT id) {
        CCmdUI state(id);
        view.OnUpdateCommand(&state);
        return state.m_nCheck;
    }
    static CString PaneText(DBRecordListView& view, UINT id) {
        CCmdUI state(id);
        EXPECT_TRUE(view.OnUpdateCommand(&state));
        return state.m_strText;
    }

    DBDocument* doc = nullptr;
    // Last: the lists leave their documents before the fixture closes them.
    std::vector<std::unique_ptr<ListWindow>> windows;
};

}  // namespace rectest

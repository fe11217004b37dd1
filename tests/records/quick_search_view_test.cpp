/*
 * Drives the quick search bar through its commands and document hints, and checks the mode, the
 * term list and the record list that result. A mode command makes the bar ask its host for a new
 * list view, which the fake host builds on a fake grid. Where the mode fills the term list, its
 * current row then decides which records are listed. The bar and the list views share one
 * document, and the tests send hints after changing its data directly. The last tests check the
 * mode table by itself, without a window.
 */
#include "records/quick_search_view.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "base/profile_font.h"
#include "framework/term_grid_list_box.h"
#include "records/db_hints.h"
#include "records/group_view.h"
#include "records/record_list_view.h"
#include "resources/commands.h"
#include "tests/records/records_fixture.h"
#include "tests/support/fake_grid_kit.h"

namespace rectest {
namespace {

// The window around a quick search bar: makes each new list view with a
// fake grid and records what the bar asked of it.
class FakeHost : public IQuickSearchHost {
public:
    // Members are destroyed in reverse order, so the view in owned goes while the kit its grid is
    // bound to still exists. The reference view is initialised from owned and therefore has to be
    // declared after it.
    struct ListWindow {
        explicit ListWindow(ListKind kind)
            : owned(kind == ListKind::Group ? std::make_unique<DBGroupView>() : std::make_unique<DBRecordListView>()),
              view(*owned) {}
        FakeGridKit kit;
        std::unique_ptr<DBRecordListView> owned;
        DBRecordListView& view;
    };

    explicit FakeHost(DBDocument& doc) : m_doc(doc) {}

    DBRecordListView* GetListView() override { return current ? &current->view : nullptr; }
    // The new view is attached to the document, given its set and bound to its grid before its
    // initial update. By then current already holds it, so a call to GetListView during that
    // update gets the new view. The set is null in the modes with terms.
    DBRecordListView* ReplaceListView(const DBRecordSet* records, ListKind kind) override {
        auto window = std::make_unique<ListWindow>(kind);
        m_doc.AddView(&window->view);
        window->view.SetRecordSet(records);
        window->kit.Bind(window->view.GetGrid());
        // The old view goes before the new one's initial update.
        current = std::move(window);
        current->view.OnInitialUpdate();
        ++replacements;
        lastRecords = records;
        return &current->view;
    }
    void ShowQuickSearchBar(bool show) override { barShown = show; }
    // Only records the id: a posted command runs later, so Start plays it once the bar's initial
    // update is over.
    void PostCommand(UINT id) override { posted.push_back(id); }

    std::vector<int> Listed() { return Members(current->view.GetGrid().GetListedSet()); }

    std::unique_ptr<ListWindow> current;
    int replacements = 0;
    const DBRecordSet* lastRecords = nullptr;
    bool barShown = false;
    std::vector<UINT> posted;

private:
    DBDocument& m_doc;
};

class QuickSearchViewTest : public RecordsTest {
protected:
    void SetUp() override {
        RecordsTest::SetUp();
        doc = Open("quick.bdt");
        ASSERT_NE(doc, nullptr);
        doc->SetCurrentSort(0);
        //       author                 title    journal    keywords
        Add("Brown, B.", "Zebra", "Nature", "fish/birds");       // 0
        Add("Adams, A.", "Apple", "Science", "birds");           // 1
        Add("Adams, A.//Clark, C.", "Mango", "Nature", "fish");  // 2
        doc->GetDatabase().GetMarkedRecords().Add(1);
        host = std::make_unique<FakeHost>(*doc);
        Start(bar, termKit, *host);
    }
    void TearDown() override {
        host.reset();
        RecordsTest::TearDown();
    }

    // Returns the id the record is stored under, which is what the expected lists hold: 0, 1 and 2
    // for the records of SetUp, 3 for the next one. No view is told, so a test that adds a record
    // later has to send kHintRecordsChanged itself.
    LONG Add(const CString& author, const CString& title, const CString& journal, const CString& keywords) {
        DBDatabase& db = doc->GetDatabase();
        DBRecord r;
        r.m_bAutoDelete = false;
        r.SetDatabase(&db);
        r.SetField(1, CStyledString(author));
        r.SetField(4, CStyledString(title));
        r.SetField(10, CStyledString(journal));
        r.SetField(45, CStyledString(keywords));
        r.SetRecordNumber(db.GetNextRecordNumber());
        const LONG id = db.GetFreeRecordNumber();
        db.AddRecord(r, id);
        db.Commit();
        return id;
    }
    // The host and the grid have to be in place before the initial update, which already posts a
    // command. The posted ids stay in the list for tests to check. The loop walks that list
    // itself, so a command run here must not post another: growing the vector could invalidate the
    // loop.
    void Start(DBQuickSearchView& view, FakeGridKit& kit, FakeHost& h) {
        doc->AddView(&view);
        view.SetHost(&h);
        kit.Bind(view.GetTermList());
        view.OnInitialUpdate();
        // The posted command arrives.
        for (UINT id : h.posted) view.OnCommand(id);
    }
    static BOOL Enabled(DBQuickSearchView& view, UINT id) {
        CCmdUI state(id);
        view.OnUpdateCommand(&state);
        return state.m_bEnabled ? TRUE : FALSE;
    }

    DBDocument* doc = nullptr;
    FakeGridKit termKit;
    std::unique_ptr<FakeHost> host;
    DBQuickSearchView bar;
};

TEST_F(QuickSearchViewTest, OpensOnAllRecordsWithTheBarHidden) {
    EXPECT_EQ(host->posted, (std::vector<UINT>{cmd::ID_QUICK_ALL_RECORDS}));
    ASSERT_NE(host->current, nullptr);
    EXPECT_EQ(host->lastRecords, &doc->GetDatabase().GetAllRecords());
    EXPECT_EQ(host->Listed(), (std::vector<int>{0, 1, 2}));
    EXPECT_FALSE(host->barShown);
    EXPECT_EQ(bar.GetMode(), 0);
    EXPECT_FALSE(bar.IsTermMode());
    EXPECT_EQ(bar.GetListView(), &host->current->view);
    // The term list has the list font and rows three pixels taller.
    EXPECT_EQ(termKit.m_font, ReadProfileFont("Record List Options"));
    // A Windows font height may be negative, meaning character height, so the row height is taken
    // from its absolute value.
    EXPECT_EQ(termKit.m_rowHeight, std::abs(termKit.m_font.height) + 3);
}

TEST_F(QuickSearchViewTest, ModesSwitchTheListTheBarAndTheTerms) {
    struct Case {
        UINT command;
        int mode;
        bool terms;
        long termRows;          // rows of the term list
        std::vector<int> listed;  // the first term's records, or the set
    };
    // The cases run one after another on the same bar, so the last two also show the term list
    // being emptied. Terms are sorted and the first is current: ADAMS A has records 1 and 2, since
    // record 2 names two authors with // between them; the keywords fish/birds split at the slash,
    // so BIRDS has records 0 and 1.
    const Case cases[] = {
        {cmd::ID_QUICK_AUTHORS, 4, true, 3, {1, 2}},     // ADAMS A, BROWN B, CLARK C
        {cmd::ID_QUICK_JOURNALS, 5, true, 2, {0, 2}},    // NATURE, SCIENCE
        {cmd::ID_QUICK_TITLES, 6, true, 3, {1}},         // APPLE, MANGO, ZEBRA
        {cmd::ID_QUICK_KEYWORDS, 7, true, 2, {0, 1}},    // BIRDS, FISH
        {cmd::ID_QUICK_WORKFORMS, 9, true, 1, {0, 1, 2}},
        {cmd::ID_QUICK_MARKED_RECORDS, 1, false, 0, {1}},
        {cmd::ID_QUICK_ALL_RECORDS, 0, false, 0, {0, 1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        const int before = host->replacements;
        EXPECT_TRUE(bar.OnCommand(c.command));
        EXPECT_EQ(host->replacements, before + 1);
        EXPECT_EQ(bar.GetListView(), &host->current->view);
        EXPECT_EQ(host->barShown, c.terms);
        EXPECT_EQ(bar.IsTermMode(), c.terms ? TRUE : FALSE);
        EXPECT_EQ(bar.GetMode(), c.mode);
        EXPECT_EQ(termKit.GetRowCount(), c.termRows);
        EXPECT_EQ(host->Listed(), c.listed);
        // Term modes give the new list no set of its own.
        EXPECT_EQ(host->lastRecords == nullptr, c.terms);
        // The mode's item is checked in the context menu.
        CCmdUI state(c.command);
        bar.OnUpdateCommand(&state);
        EXPECT_EQ(state.m_nCheck, 1);
    }
}

TEST_F(QuickSearchViewTest, ChoosingATermListsItsRecords) {
    EXPECT_TRUE(bar.OnCommand(cmd::ID_QUICK_AUTHORS));
    // Moving the current row is enough, no command is sent: row 1 is BROWN B with record 0, row 2
    // is CLARK C with record 2.
    termKit.SetCurrentRow(1);
    EXPECT_EQ(host->Listed(), (std::vector<int>{0}));
    termKit.SetCurrentRow(2);
    EXPECT_EQ(host->Listed(), (std::vector<int>{2}));
    // The new list shows its first record current and highlighted.
    EXPECT_EQ(host->current->view.GetGrid().GetSelectedCount(), 1);
}

TEST_F(QuickSearchViewTest, RecordChangesReloadTheTermsAndTheList) {
    EXPECT_TRUE(bar.OnCommand(cmd::ID_QUICK_AUTHORS));
    ASSERT_EQ(host->Listed(), (std::vector<int>{1, 2}));
    Add("Adams, A.", "Pear", "Cell", "");
    Add("Young, Y.", "Plum", "Cell", "");
    // The new records are 3 and 4. Record 3 joins ADAMS A, which stays current, and YOUNG Y
    // becomes the fourth term.
    doc->UpdateAllViews(nullptr, kHintRecordsChanged);
    EXPECT_EQ(termKit.GetRowCount(), 4);
    EXPECT_EQ(host->Listed(), (std::vector<int>{1, 2, 3}));
}

TEST_F(QuickSearchViewTest, MarkedModeFollowsTheMarkedSetAtTheNextRecordChange) {
    EXPECT_TRUE(bar.OnCommand(cmd::ID_QUICK_MARKED_RECORDS));
    ASSERT_EQ(host->Listed(), (std::vector<int>{1}));
    doc->GetDatabase().GetMarkedRecords().Add(2);
    doc->UpdateAllViews(nullptr, kHintMarkedSetChanged);
    // Record 2 is in the marked set by now, but this hint does not make the list show it.
    EXPECT_EQ(host->Listed(), (std::vector<int>{1}));
    doc->UpdateAllViews(nullptr, kHintRecordsChanged);
    EXPECT_EQ(host->Listed(), (std::vector<int>{1, 2}));
}

TEST_F(QuickSearchViewTest, ListOptionsGiveTheTermListTheNewFont) {
    WriteProfileFont("Record List Options", MakeLogFont("Arial", 14));
    doc->UpdateAllViews(nullptr, kHintListOptionsChanged);
    EXPECT_EQ(termKit.m_font.faceName, "Arial");
    EXPECT_EQ(termKit.m_rowHeight, std::abs(termKit.m_font.height) + 3);
}

class GroupsModeTest : public QuickSearchViewTest {
protected:
    // Hands back the database's own set, so tests can compare it by address with the group a view
    // shows. No view is told: a group made while the groups mode is on needs kHintGroupAdded to
    // appear.
    DBRecordSet* MakeGroup(const CString& name, std::initializer_list<int> ids) {
        DBDatabase& db = doc->GetDatabase();
        DBRecordSet* group = db.AddGroup(name);
        for (int id : ids) group->Add(id);
        db.SaveGroup(group);
        return group;
    }
    // Null when the list is a plain record list. Fetched anew for each use, since a mode change
    // destroys the old view.
    DBGroupView* GroupView() { return dynamic_cast<DBGroupView*>(bar.GetListView()); }
    void Highlight(long row) {
        // A new list starts with its first record highlighted, so that is cleared first to leave
        // just the given row.
        host->current->view.GetGrid().ClearSelection();
        host->current->view.GetGrid().AddRow(row);
    }
    // The term list's rows as "name count".
    std::vector<CString> Terms() {
        std::vector<CString> rows;
        for (long r = 0; r < termKit.GetRowCount(); ++r) {
            const CTermGridListBox::RowEntry& e = bar.GetTermList().GetRow(r);
            rows.push_back(e.texts[0] + " " + e.texts[1]);
        }
        return rows;
    }
};

TEST_F(GroupsModeTest, TheListIsAGroupViewOnTheChosenGroup) {
    DBRecordSet* fish = MakeGroup("Fish", {0, 2});
    MakeGroup("Apples", {1});
    EXPECT_TRUE(Enabled(bar, cmd::ID_QUICK_GROUPS));
    ASSERT_TRUE(bar.OnCommand(cmd::ID_QUICK_GROUPS));
    EXPECT_EQ(bar.GetMode(), 2);
    // Groups fills the term list and shows the bar, yet does not count as a term mode.
    EXPECT_FALSE(bar.IsTermMode());
    EXPECT_TRUE(host->barShown);
    EXPECT_EQ(Terms(), (std::vector<CString>{"Apples 1", "Fish 2"}));
    ASSERT_NE(GroupView(), nullptr);
    // The main window's group view stays when its group goes.
    EXPECT_FALSE(GroupView()->IsInGroupWindow());
    EXPECT_EQ(host->Listed(), (std::vector<int>{1}));

    // Another term: the view shares the database's own set of that group.
    termKit.SetCurrentRow(1);
    EXPECT_EQ(GroupView()->GetGroup(), fish);
    EXPECT_EQ(host->Listed(), (std::vector<int>{0, 2}));
    // Its commands act on that group.
    Highlight(0);
    EXPECT_TRUE(GroupView()->OnCommand(cmd::ID_GROUP_REMOVE_RECORDS));
    EXPECT_EQ(Members(*fish), (std::vector<int>{2}));
    // The test sends no hint here: the command itself gets the count and the list brought up to
    // date.
    EXPECT_EQ(Terms(), (std::vector<CString>{"Apples 1", "Fish 1"}));
    EXPECT_EQ(host->Listed(), (std::vector<int>{2}));

    // Back to All Records: a plain list again, the bar hidden.
    ASSERT_TRUE(bar.OnCommand(cmd::ID_QUICK_ALL_RECORDS));
    EXPECT_EQ(GroupView(), nullptr);
    EXPECT_FALSE(host->barShown);
}

TEST_F(GroupsModeTest, WithoutGroupsTheListIsEmptyAndItsGroupCommandsOff) {
    ASSERT_TRUE(bar.OnCommand(cmd::ID_QUICK_GROUPS));
    ASSERT_NE(GroupView(), nullptr);
    EXPECT_EQ(GroupView()->GetGroup(), nullptr);
    EXPECT_TRUE(host->Listed().empty());
    for (UINT id : {cmd::ID_GROUP_REMOVE_RECORDS, cmd::ID_GROUP_RENAME, cmd::ID_GROUP_DELETE}) {
        CCmdUI state(id);
        GroupView()->OnUpdateCommand(&state);
        EXPECT_FALSE(state.m_bEnabled) << id;
    }
    // A group made elsewhere appears and is shown.
    DBRecordSet* made = MakeGroup("New Group", {1});
    doc->UpdateAllViews(nullptr, kHintGroupAdded);
    EXPECT_EQ(Terms(), (std::vector<CString>{"New Group 1"}));
    EXPECT_EQ(GroupView()->GetGroup(), made);
    EXPECT_EQ(host->Listed(), (std::vector<int>{1}));
}

// The current row is kept by position, not by group. With row 1 of Alpha, Beta, Gamma current,
// renaming Beta to Aardvark puts Alpha on row 1, and deleting Alpha puts Gamma there. Deleting
// Gamma leaves one row, so row 0 becomes current and shows beta, still the same set under its new
// name.
TEST_F(GroupsModeTest, DeletingOrRenamingTheGroupShownShowsTheGroupNowCurrent) {
    MakeGroup("Alpha", {0});
    DBRecordSet* beta = MakeGroup("Beta", {1});
    DBRecordSet* gamma = MakeGroup("Gamma", {2});
    ASSERT_TRUE(bar.OnCommand(cmd::ID_QUICK_GROUPS));
    termKit.SetCurrentRow(1);
    ASSERT_EQ(GroupView()->GetGroup(), beta);
    int closes = 0;
    GroupView()->SetCloseFrameHandler([&closes] { ++closes; });

    // Renamed elsewhere to sort first: the names again, row 1 is now Alpha.
    doc->GetDatabase().RenameGroup(beta, "Aardvark");
    doc->UpdateAllViews(nullptr, kHintGroupRenamed, beta);
    EXPECT_EQ(Terms(), (std::vector<CString>{"Aardvark 1", "Alpha 1", "Gamma 1"}));
    EXPECT_EQ(GroupView()->GetGroup()->GetName().GetText(), "Alpha");
    EXPECT_EQ(host->Listed(), (std::vector<int>{0}));

    // Deleted by the view itself: the main window stays and shows the group
    // now current (row 1 again: Gamma).
    ui.messages.QueueAnswers({IDYES});
    EXPECT_TRUE(GroupView()->OnCommand(cmd::ID_GROUP_DELETE));
    EXPECT_EQ(closes, 0);
    EXPECT_EQ(doc->GetDatabase().FindGroup("Alpha"), nullptr);
    EXPECT_EQ(Terms(), (std::vector<CString>{"Aardvark 1", "Gamma 1"}));
    EXPECT_EQ(GroupView()->GetGroup(), gamma);
    EXPECT_EQ(host->Listed(), (std::vector<int>{2}));

    // The last row deleted: the current row moves up to the new last.
    ui.messages.QueueAnswers({IDYES});
    EXPECT_TRUE(GroupView()->OnCommand(cmd::ID_GROUP_DELETE));
    EXPECT_EQ(closes, 0);
    EXPECT_EQ(Terms(), (std::vector<CString>{"Aardvark 1"}));
    EXPECT_EQ(GroupView()->GetGroup(), beta);
    EXPECT_EQ(host->Listed(), (std::vector<int>{1}));
}

TEST_F(QuickSearchViewTest, TwoMainWindowsKeepTheirOwnModes) {
    FakeHost secondHost(*doc);
    FakeGridKit secondKit;
    DBQuickSearchView second;
    Start(second, secondKit, secondHost);
    EXPECT_TRUE(second.OnCommand(cmd::ID_QUICK_KEYWORDS));
    EXPECT_EQ(second.GetMode(), 7);
    EXPECT_EQ(bar.GetMode(), 0);
    EXPECT_EQ(host->Listed(), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(secondHost.Listed(), (std::vector<int>{0, 1}));
    // The document outlives this local view, so the view is taken off the document before it goes
    // out of scope.
    doc->RemoveView(&second);
    secondHost.current.reset();
}

TEST(QuickSearchModeItems, TheComboItemsComeFromTheStringTable) {
    const std::vector<QuickSearchModeItem> items = GetQuickSearchModeItems();
    const std::vector<std::pair<CString, UINT>> expected = {
        {"All Records", 33121}, {"Marked Records", 33126}, {"Groups", 33123},
        {"--------------------", 0}, {"Authors", 33122}, {"Journals", 33124},
        {"Titles", 33132}, {"Keywords", 33125}, {"--------------------", 0},
        {"Workforms", 33135},
    };
    ASSERT_EQ(items.size(), expected.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
        EXPECT_EQ(items[i].text, expected[i].first) << i;
        EXPECT_EQ(items[i].command, expected[i].second) << i;
        // Separators have command 0 and no mode, but they take up an index. A mode is the index of
        // its item, so Authors is 4 rather than 3, and moving an item changes the mode numbers.
        if (items[i].command != 0) {
            EXPECT_EQ(QuickSearchModeOfCommand(items[i].command), static_cast<int>(i));
        }
    }
}

TEST(QuickSearchModeItems, ChoosingAnItem) {
    struct Case {
        int chosen;
        UINT command;  // 0: refused
        int item;      // the item the combo shows afterwards (when chosen)
    };
    const Case cases[] = {
        {0, 33121, 0}, {1, 33126, 1},
        {2, 33123, 2},  // Groups
        {3, 33122, 4},  // a separator moves to the next item
        {8, 33135, 9}, {9, 33135, 9},
        {10, 0, 10}, {-1, 0, -1},
    };
    const std::vector<QuickSearchModeItem> items = GetQuickSearchModeItems();
    for (const Case& c : cases) {
        // Passed by reference: a separator is stepped over, 3 becoming 4 and 8 becoming 9, and the
        // combo has to show the new item. Indexes outside 0 to 9 give command 0.
        int item = c.chosen;
        EXPECT_EQ(ChooseQuickSearchMode(items, item), c.command) << c.chosen;
        if (c.command != 0) {
            EXPECT_EQ(item, c.item) << c.chosen;
        }
    }
    // A command that selects no mode gives -1, which cannot be mistaken for All Records at 0.
    EXPECT_EQ(QuickSearchModeOfCommand(cmd::ID_RECORD_EDIT), -1);
}

}  // namespace
}  // namespace rectest

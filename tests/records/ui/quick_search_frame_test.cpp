// The quick search side of the database's main window: the mode combo, the
// term bar, replacing the list, and the context menus.

#include <QAction>
#include <QApplication>
#include <QMenu>

#include "framework/term_grid_list_box.h"
#include "framework/ui/main_frame.h"
#include "records/ui/record_list_menus.h"
#include "records/ui/record_list_window.h"
#include "resources/commands.h"
#include "tests/records/ui/record_window_fixture.h"

namespace {

using rectest::RecordWindowTest;

constexpr long kRecords = 80;

std::vector<int> Members(const DBRecordSet& set) {
    std::vector<int> ids;
    for (int id = set.GetNext(-1); id >= 0; id = set.GetNext(id)) ids.push_back(id);
    return ids;
}

class QuickSearchTest : public RecordWindowTest {
protected:
    void SetUp() override {
        RecordWindowTest::SetUp();
        if (IsSkipped()) return;
        frame = StartWithDatabase("papers.bdt", kRecords, path);
        ASSERT_NE(frame, nullptr);
    }

    DBQuickSearchView& Quick() { return *frame->GetQuickSearchView(); }
    CTermCountListBox& Terms() { return Quick().GetTermList(); }
    bool BarShown() const { return frame->GetQuickSearchBar()->isVisible(); }

    CString path;
    DBQuickSearchFrame* frame = nullptr;
};

TEST_F(QuickSearchTest, ComboChoicesGoToTheModeTheyStandFor) {
    struct Case {
        int start;     // mode before
        int chosen;    // combo item the user picks
        int mode;      // mode after
        bool bar;      // quick search bar shown after the event loop ran
    };
    const Case cases[] = {
        {0, 4, 4, true},    // Authors
        {0, 3, 4, true},    // the separator passes the choice to Authors
        {0, 8, 9, true},    // the second separator to Workforms
        {4, 0, 0, false},   // back to All Records
        {0, 1, 1, false},   // Marked Records
        {4, 2, 2, true},    // Groups
        {1, 2, 2, true},
        {0, 7, 7, true},    // Keywords
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "from " << c.start << " choose " << c.chosen);
        frame->OnModeChosen(c.start);
        Settle();
        ASSERT_EQ(Quick().GetMode(), c.start);
        frame->OnModeChosen(c.chosen);
        Settle();
        EXPECT_EQ(Quick().GetMode(), c.mode);
        EXPECT_EQ(frame->GetModeCombo()->currentIndex(), c.mode);
        EXPECT_EQ(BarShown(), c.bar);
        EXPECT_EQ(Quick().IsTermMode() != FALSE, c.mode >= 4);
    }
}

TEST_F(QuickSearchTest, ATermModeListsTheRecordsOfTheChosenTerm) {
    DBRecordListView* before = frame->GetListView();
    frame->OnModeChosen(4);  // Authors
    // A new list view in the old one's place; the bar comes with the event loop.
    DBRecordListView* after = frame->GetListView();
    EXPECT_NE(after, before);
    EXPECT_EQ(frame->GetListWindow()->parentWidget(), &frame->ViewArea());
    EXPECT_EQ(frame->Inner().centralWidget(), &frame->ViewArea());
    EXPECT_FALSE(BarShown());
    Settle();
    EXPECT_TRUE(BarShown());

    CGridListWindow& terms = *frame->GetQuickSearchWindow();
    ASSERT_GT(terms.GetRowCount(), 2);
    EXPECT_EQ(terms.GetColumnCount(), 2);
    EXPECT_EQ(terms.GetCurrentRow(), 0);
    // The list holds the records of the current term, as many as its count.
    auto countOf = [&](long row) {
        return std::stol(Terms().GetRow(row).texts[1]);
    };
    EXPECT_EQ(after->GetGrid().GetListCount(), countOf(0));
    terms.SetCurrentRow(2);
    Settle();
    EXPECT_EQ(frame->GetListView(), after);  // choosing a term keeps the view
    EXPECT_EQ(after->GetGrid().GetListCount(), countOf(2));
    DBRecordSet expected;
    ASSERT_TRUE(Terms().GetCurrentEntry(expected));
    EXPECT_EQ(Members(after->GetGrid().GetListedSet()), Members(expected));
}

TEST_F(QuickSearchTest, AHideCancelsAShowStillWaiting) {
    frame->OnModeChosen(4);
    frame->OnModeChosen(0);  // before the event loop showed the bar
    EXPECT_FALSE(BarShown());
    Settle();
    EXPECT_FALSE(BarShown());
    EXPECT_EQ(Quick().GetMode(), 0);
}

TEST_F(QuickSearchTest, TheFocusStaysWhereItWasAcrossAModeSwitch) {
    frame->GetListWindow()->GetView()->setFocus();
    Settle();
    ASSERT_EQ(QApplication::focusWidget(), frame->GetListWindow()->GetView());
    frame->OnModeChosen(7);
    Settle();
    EXPECT_EQ(QApplication::focusWidget(), frame->GetListWindow()->GetView());

    // With the focus in the term list, the new list does not take it.
    frame->GetQuickSearchWindow()->GetView()->setFocus();
    Settle();
    frame->OnModeChosen(4);
    Settle();
    EXPECT_EQ(QApplication::focusWidget(), frame->GetQuickSearchWindow()->GetView());
}

TEST_F(QuickSearchTest, TheComboFollowsTheModeUnlessItHasTheFocus) {
    EXPECT_TRUE(Frame().Router().OnCommand(cmd::ID_QUICK_KEYWORDS));
    frame->UpdateFrameCommandUI();
    EXPECT_EQ(frame->GetModeCombo()->currentIndex(), 7);
    // While the user is in the combo, the mode does not move its selection.
    frame->GetModeCombo()->setFocus();
    Settle();
    ASSERT_TRUE(frame->GetModeCombo()->hasFocus());
    EXPECT_TRUE(Frame().Router().OnCommand(cmd::ID_QUICK_TITLES));
    frame->UpdateFrameCommandUI();
    EXPECT_EQ(frame->GetModeCombo()->currentIndex(), 7);
    EXPECT_EQ(Quick().GetMode(), 6);
}

TEST_F(QuickSearchTest, TheTermListMenuOffersTheModes) {
    QMenu menu;
    BuildPopupMenu(menu, RecordContextMenu(cmd::IDR_QUICK_SEARCH_CONTEXT), Frame().Router());
    QStringList texts;
    for (QAction* a : menu.actions())
        if (!a->isSeparator()) texts << a->text();
    EXPECT_EQ(texts, (QStringList{"&All Records", "&Marked Record", "&Groups", "A&uthors", "&Journals", "&Titles",
                                  "&Keywords", "&Workforms"}));
    emit menu.aboutToShow();
    QAction* groups = Frame().Router().Action(cmd::ID_QUICK_GROUPS);
    EXPECT_TRUE(groups->isEnabled());
    QAction* authors = Frame().Router().Action(cmd::ID_QUICK_AUTHORS);
    ASSERT_TRUE(authors->isEnabled());
    authors->trigger();
    EXPECT_EQ(Quick().GetMode(), 4);
}

TEST_F(QuickSearchTest, TheRecordListMenuListsTheDatabasesGroups) {
    DBRecordListView& view = *frame->GetListView();
    QMenu menu;
    BuildPopupMenu(menu, RecordContextMenu(cmd::IDR_RECORD_LIST_CONTEXT), Frame().Router(),
                   [&](QMenu& m) { FillRecordListGroupItems(m, view, Frame().Router()); });
    QMenu* groups = nullptr;
    for (QAction* a : menu.actions())
        if (a->menu() != nullptr && a->text() == QStringLiteral("Add to &Group")) groups = a->menu();
    ASSERT_NE(groups, nullptr);
    auto groupTexts = [&]() {
        QStringList texts;
        for (QAction* a : groups->actions()) {
            const UINT id = CCommandRouter::CommandId(a);
            if (id >= cmd::ID_RECORD_GROUP_FIRST && id <= cmd::ID_RECORD_GROUP_LAST)
                texts << a->text() + (a->isEnabled() ? "" : " (disabled)");
            else if (!a->isSeparator())
                texts << QStringLiteral("[") + a->text() + QStringLiteral("]");
        }
        return texts;
    };
    emit groups->aboutToShow();
    EXPECT_EQ(groupTexts(), (QStringList{"<This database does not contain any groups> (disabled)", "[New Group...]"}));

    DBDatabase& db = frame->GetDBDocument()->GetDatabase();
    for (const char* name : {"Reading", "Thesis"}) {
        DBRecordSet* group = db.AddGroup(name);
        ASSERT_NE(group, nullptr);
        db.SaveGroup(group);
    }
    // Opening the menu again lists the groups now there, once each.
    emit groups->aboutToShow();
    EXPECT_EQ(groupTexts(), (QStringList{"Reading", "Thesis", "[New Group...]"}));
    emit groups->aboutToShow();
    EXPECT_EQ(groupTexts(), (QStringList{"Reading", "Thesis", "[New Group...]"}));
}

}  // namespace

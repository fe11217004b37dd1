/*
 * Exercises the search view, the saved expression dialog's model and the duplicates view against
 * real test databases, with fakes in place of the form, the grid and the frames. The plain tests
 * call text functions directly. The others send a command to a view, which reads the fake form,
 * works on the database and reports through the grid, the message list or a hint. The views are
 * fixture members attached to the document, so each fixture detaches them before the base class
 * tears down. Records added straight to the database reach an open view only when a test sends the
 * matching hint.
 */
#include "records/search_view.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "records/dupe_view.h"
#include "records/record_list_view.h"
#include "records/search_dialogs.h"
#include "storage/db/duplicate_index.h"
#include "storage/search/search_database.h"
#include "storage/search/search_parser.h"
#include "tests/records/records_fixture.h"
#include "tests/support/fake_grid_kit.h"

namespace rectest {
namespace {

// ---- the insertion rules ---------------------------------------------------------------

struct InsertionCase {
    const char* name;
    const char* text;
    // The selection is a pair of character offsets into text. Equal offsets mean a caret with
    // nothing selected.
    int selStart;
    int selEnd;
    SearchInsertKind kind;
    const char* item;
    // Only the text that replaces the selection, with its spaces and quotes, not the whole
    // expression afterwards.
    const char* inserted;
};

// The character before selStart decides the leading space: a space there suppresses it, while a
// letter or the very start of the text asks for it. Operators and expressions end in a space
// regardless, but a tag drops its own when the text after the selection already begins with one,
// so at offset 1 of "x  = 1" the tag becomes " #12". A term gets no trailing space, and after a
// closing quote it is joined with a comma. Its quotes are chosen from its content: double quotes
// normally, apostrophes when it holds a double quote, and the bytes 0x93 and 0x94 when it holds
// both.
const InsertionCase kInsertions[] = {
    {"operator at the start", "", 0, 0, SearchInsertKind::Operator, "=", " = "},
    {"operator after a space", "title ", 6, 6, SearchInsertKind::Operator, "=", "= "},
    {"operator after a letter", "title", 5, 5, SearchInsertKind::Operator, "AND NOT", " AND NOT "},
    {"operator over a selection", "a xx b", 2, 4, SearchInsertKind::Operator, "OR", "OR "},
    {"expression after a letter", "war", 3, 3, SearchInsertKind::Expression, "title = x", " title = x "},
    {"expression after a space", "war ", 4, 4, SearchInsertKind::Expression, "title = x", "title = x "},
    {"empty expression: nothing", "war", 3, 3, SearchInsertKind::Expression, "", ""},
    {"tag, no space after the selection", "", 0, 0, SearchInsertKind::FieldTag, "Author", " Author "},
    {"tag, a space after the selection", "x  = 1", 1, 1, SearchInsertKind::FieldTag, "#12", " #12"},
    {"tag after a space", "a ", 2, 2, SearchInsertKind::FieldTag, "Group", "Group "},
    {"term after a double quote", "author = \"smith\"", 16, 16, SearchInsertKind::Term, "jones", ", \"jones\""},
    {"term after an apostrophe", "title = 'a'", 11, 11, SearchInsertKind::Term, "b", ", \"b\""},
    {"term after a space", "author = ", 9, 9, SearchInsertKind::Term, "smith", "\"smith\""},
    {"term after a letter", "author =x", 9, 9, SearchInsertKind::Term, "smith", " \"smith\""},
    {"term holding a double quote", "title = ", 8, 8, SearchInsertKind::Term, "The \"new\" physics",
     "'The \"new\" physics'"},
    {"term holding both quotes", "title = ", 8, 8, SearchInsertKind::Term, "O'Neil's \"x\"",
     "\x93O'Neil's \"x\"\x94"},
};

TEST(SearchInsertion, FollowsTheCharactersAroundTheSelection) {
    // The loop uses EXPECT, so one failing row does not hide the rest, and the row's name
    // identifies it in the output.
    for (const InsertionCase& c : kInsertions)
        EXPECT_EQ(ComposeSearchInsertion(c.text, c.selStart, c.selEnd, c.kind, c.item), CString(c.inserted)) << c.name;
}

TEST(SearchInsertion, LineEndsReachTheParserAsLineFeeds) {
    // A carriage return followed by a line feed counts as one line end, a lone one also becomes a
    // line feed, and existing line feeds stay as they are.
    EXPECT_EQ(NormalizeSearchLineEnds("a\r\nb\rc\nd\r"), CString("a\nb\nc\nd\n"));
    // The first carriage return stands alone and the second pairs with the line feed, so three
    // characters become two line ends.
    EXPECT_EQ(NormalizeSearchLineEnds("\r\r\n"), CString("\n\n"));
}

// ---- with a database -------------------------------------------------------------------

// The form as a test drives it.
class FakeForm : public ISearchForm {
public:
    CString GetExpression() override { return text; }
    void SetExpression(const CString& t) override { text = t; }
    void GetSelection(int& start, int& end) override {
        start = selStart;
        end = selEnd;
    }
    // Works like typing over a selection: the old range goes, t takes its place and the caret ends
    // up behind it. With "a xx b" selected from 2 to 4, inserting "OR " gives "a OR  b" and a
    // caret at 5. Both offsets must lie within text, with selStart not above selEnd. Later
    // insertions in a test depend on this caret, because the view looks at the character before
    // it.
    void ReplaceSelection(const CString& t) override {
        text = text.substr(0, static_cast<std::size_t>(selStart)) + t + text.substr(static_cast<std::size_t>(selEnd));
        selStart = selEnd = selStart + static_cast<int>(t.size());
    }
    void FocusExpression() override { ++focused; }
    int GetLookIn() override { return lookIn; }
    // The selection chosen by the view is written to lookIn, the same field GetLookIn returns, so
    // a refill changes the scope of the next search just as a real combo box would. The counter
    // lets a test prove that no refill happened.
    void FillLookIn(const CStringArray& i, int selected) override {
        items = i;
        lookIn = selected;
        ++fills;
    }
    void Beep() override { ++beeps; }
    void ActivateList() override { ++listActivations; }
    // chosen is filled even when savedOk is false, so a test can show that the view ignores the
    // text of a cancelled dialog.
    bool ChooseSavedExpression(const CString&, CString& chosen) override {
        chosen = savedChoice;
        return savedOk;
    }
    bool ChooseSearchField(DBDocument&, CString& line) override {
        line = fieldLine;
        return true;
    }
    // Each term goes through the callback while the call is still running, as a dialog that stays
    // open would do it. The source is recorded as the view passed it in and is left unchanged.
    void RunInsertTerm(DBDocument&, CString& source, const std::function<void(const CString&)>& insert) override {
        termSource = source;
        for (const CString& t : terms) insert(t);
    }
    bool ChooseSymbol(unsigned char& s) override {
        s = 0xA9;
        return true;
    }
    bool CanEdit(UINT) override { return false; }
    void Edit(UINT) override {}
    // Sets the text and puts the caret at its end, as if it had just been typed. SetExpression
    // leaves the offsets alone, so a test that inserts something afterwards should start from
    // here.
    void Place(const CString& t) {
        text = t;
        selStart = selEnd = static_cast<int>(t.size());
    }

    CString text;
    int selStart = 0;
    int selEnd = 0;
    int lookIn = 0;
    CStringArray items;
    int fills = 0;
    int beeps = 0;
    int focused = 0;
    int listActivations = 0;
    CString savedChoice;
    bool savedOk = true;
    CString fieldLine;
    CStringArray terms;
    CString termSource;
};

// A database of six records with a search view and a record list on the same document. Tests refer
// to records by position in ids: 0 is "War and Peace", 1 "Peace Talks", 2 the title with quotes, 3
// "smith", 4 "Gardens" and 5 "War Diaries". Adding a title in the middle would shift these
// positions and break the expected results.
class SearchViewTest : public RecordsTest {
protected:
    void SetUp() override {
        RecordsTest::SetUp();
        doc = Open("search.bdt");
        ASSERT_NE(doc, nullptr);
        doc->SetCurrentSort(0);
        for (const char* title : {"War and Peace", "Peace Talks", "The \"new\" physics", "smith", "Gardens",
                                  "War Diaries"})
            ids.push_back(AddRecord(doc, title));
        // Each view is connected before its initial update: the list gets its grid first, and the
        // search view gets its form and the already initialised list.
        doc->AddView(&view);
        view.SetForm(&form);
        doc->AddView(&list);
        kit.Bind(list.GetGrid());
        list.OnInitialUpdate();
        view.SetListView(&list);
        view.OnInitialUpdate();
    }
    // The document holds pointers to views that belong to this fixture, so they are taken out
    // while both sides still exist.
    void TearDown() override {
        doc->RemoveView(&view);
        doc->RemoveView(&list);
        RecordsTest::TearDown();
    }
    DBDatabase& Db() { return doc->GetDatabase(); }
    // What a search of text over all records finds within scope (bxdb
    // search's records there).
    std::vector<int> Expected(const CString& text, const DBRecordSet& scope) {
        // The search runs over all records and the scope is applied afterwards by intersection.
        // This reaches the scoped result by another route than the view takes, so a scope the view
        // ignores or mixes up shows as a difference.
        DBRecordSet all;
        EXPECT_TRUE(SearchDatabase(text, Db(), Db().GetAllRecords(), all));
        return Members(all & scope);
    }
    // A true return from OnCommand means that the command was handled, not that something matched;
    // the tests with empty text and with no match come through here as well. A failing ASSERT
    // leaves only this helper, and the calling test goes on.
    void Run(const CString& text, int lookIn) {
        form.Place(text);
        form.lookIn = lookIn;
        ASSERT_TRUE(view.OnCommand(searchcmd::kSearch));
    }

    DBDocument* doc = nullptr;
    std::vector<LONG> ids;
    FakeForm form;
    DBSearchView view;
    FakeGridKit kit;
    DBRecordListView list;
};

TEST_F(SearchViewTest, EachLookInSearchesItsScope) {
    // The sets overlap only in part: the group holds records 0 and 1, the marked set 1 and 5. A
    // search for "war", which matches 0 and 5, therefore gives only 5 among the marked records.
    DBRecordSet* group = Db().AddGroup("Reading");
    group->Add(static_cast<int>(ids[0]));
    group->Add(static_cast<int>(ids[1]));
    Db().SaveGroup(group);
    Db().GetMarkedRecords().Add(static_cast<int>(ids[1]));
    Db().GetMarkedRecords().Add(static_cast<int>(ids[5]));
    // The group was saved without a hint to the views, so the list of scopes has to be refilled by
    // hand before it can be checked.
    view.FillLookIn();
    // Three fixed entries come first, so the first group has index 3. The numbers passed to Run
    // below rely on this order.
    ASSERT_EQ(form.items, (CStringArray{"All Records", "Marked Records", "Search Results", "Reading"}));

    const CString peace = "title = peace";
    const CString war = "title = war";
    struct Case {
        const char* name;
        CString text;
        int lookIn;
    };
    // Results while empty: all records; then the last result ("war").
    DBRecordSet warOnly;
    ASSERT_TRUE(SearchDatabase(war, Db(), Db().GetAllRecords(), warOnly));
    const Case cases[] = {{"all", war, 0}, {"marked", war, 1}, {"group", peace, 3}};
    for (const Case& c : cases) {
        view.OnCommand(searchcmd::kNewSearch);
        Run(c.text, c.lookIn);
        const DBRecordSet& scope = GetSearchScope(Db(), c.lookIn, DBRecordSet());
        EXPECT_EQ(Members(view.GetLastResult()), Expected(c.text, scope)) << c.name;
        EXPECT_EQ(Members(list.GetGrid().GetListedSet()), Members(view.GetLastResult())) << c.name;
    }
    view.OnCommand(searchcmd::kNewSearch);
    Run(war, 2);  // no last result: all records
    EXPECT_EQ(Members(view.GetLastResult()), Expected(war, Db().GetAllRecords()));
    Run(peace, 2);  // within "war"
    EXPECT_EQ(Members(view.GetLastResult()), Expected(peace, warOnly));
    // "war" left records 0 and 5, "peace" matches 0 and 1, and only 0 is in both.
    EXPECT_EQ(Members(view.GetLastResult()), std::vector<int>{static_cast<int>(ids[0])});
    // One activation for each successful search: three from the table and two from the searches
    // that follow it.
    EXPECT_EQ(form.listActivations, 5);
}

TEST_F(SearchViewTest, EmptyTextBeepsAndNoMatchKeepsTheLastResult) {
    // Empty text is answered with a beep alone. No message box appears and no search is run.
    Run("", 0);
    EXPECT_EQ(form.beeps, 1);
    EXPECT_TRUE(ui.messages.Messages().empty());

    Run("title = gardens", 0);
    const std::vector<int> found = Members(view.GetLastResult());
    // The later comparisons prove that a result was kept, which would mean little if this one were
    // empty.
    ASSERT_EQ(found.size(), 1u);
    // Compared as a difference, so focus calls made by the earlier searches do not matter.
    const int focusBefore = form.focused;
    Run("title = nothinglikethis", 0);
    EXPECT_EQ(ui.messages.Single().text, CString("No matching records were found."));
    EXPECT_EQ(form.focused, focusBefore + 1);
    EXPECT_EQ(Members(view.GetLastResult()), found);
    EXPECT_EQ(Members(list.GetGrid().GetListedSet()), found);

    // A syntax error (its message shown by the search) changes nothing.
    ui.messages.Clear();
    Run("title = (", 0);
    EXPECT_EQ(ui.messages.Messages().size(), 1u);
    EXPECT_EQ(Members(view.GetLastResult()), found);
}

TEST_F(SearchViewTest, LineEndsInTheExpressionDoNotJoinTheTerm) {
    // The line end stands after the term or between the operator and the term. Were a carriage
    // return to stay in the text, it could become part of the word, and "smith" would no longer
    // match.
    for (const char* text : {"title = smith\r\n", "title = smith\r", "title =\r\nsmith"}) {
        view.OnCommand(searchcmd::kNewSearch);
        Run(text, 0);
        EXPECT_EQ(Members(view.GetLastResult()), std::vector<int>{static_cast<int>(ids[3])}) << text;
    }
    EXPECT_TRUE(ui.messages.Messages().empty());
}

TEST_F(SearchViewTest, AnInsertedTermHoldingQuotesFindsItsRecord) {
    form.Place("title = ");
    form.terms = {"The \"new\" physics"};
    // The caret follows a space, so the term goes in without a leading one. Since it holds double
    // quotes it is wrapped in apostrophes, and the text becomes title = 'The "new" physics', which
    // the search then has to read back as one term.
    view.OnCommand(searchcmd::kInsertTerm);
    // The dialog is handed "Authors" as its source, although the text before the caret names the
    // title field.
    EXPECT_EQ(form.termSource, CString("Authors"));
    view.OnCommand(searchcmd::kSearch);
    EXPECT_TRUE(ui.messages.Messages().empty());
    EXPECT_EQ(Members(view.GetLastResult()), std::vector<int>{static_cast<int>(ids[2])});
}

TEST_F(SearchViewTest, InsertedOperatorsTagsAndTermsParse) {
    // "AND NOT" after a term, a second term after a closing quote.
    form.Place("title = war");
    // Adds " AND NOT ", with a leading space because the caret follows a letter; the complete text
    // is checked below.
    view.OnCommand(33044);
    // Stands for typing by the user. It leaves the caret behind a closing quote, which is what
    // makes the next term start with a comma.
    form.ReplaceSelection("title = \"talks\"");
    form.terms = {"peace"};
    view.OnCommand(searchcmd::kInsertTerm);
    EXPECT_EQ(form.text, CString("title = war AND NOT title = \"talks\", \"peace\""));
    EXPECT_NE(ParseSearchExpression(form.text, &Db()), nullptr);

    // Every Search Fields line's tag before "= 1" parses (a group "1" exists).
    Db().SaveGroup(Db().AddGroup("1"));
    for (const CString& line : GetSearchFieldLines()) {
        // Some lines of the list, such as the one at index 8, are not tags and cannot be chosen.
        if (!IsSearchFieldLineChoosable(line)) continue;
        form.Place("");
        form.fieldLine = line;
        view.OnCommand(searchcmd::kInsertField);
        // The tag was inserted into empty text and so ends in a space: "Author" gives " Author =
        // 1".
        form.ReplaceSelection("= 1");
        EXPECT_NE(ParseSearchExpression(form.text, &Db()), nullptr) << line;
    }
    EXPECT_TRUE(ui.messages.Messages().empty());
}

TEST_F(SearchViewTest, SavedExpressionAndSymbolGoInAtTheSelection) {
    form.Place("war");
    form.savedChoice = "title = peace";
    view.OnCommand(searchcmd::kInsertExpression);
    // The caret followed a letter, so the saved expression received a space on both sides.
    EXPECT_EQ(form.text, CString("war title = peace "));
    // Two ways of inserting nothing: the dialog is cancelled although it offers a text, or it is
    // accepted with an empty one.
    for (bool ok : {false, true}) {
        form.savedOk = ok;
        form.savedChoice = ok ? "" : "ignored";
        view.OnCommand(searchcmd::kInsertExpression);
        EXPECT_EQ(form.text, CString("war title = peace ")) << ok;
    }
    view.OnCommand(searchcmd::kInsertSymbol);
    // A symbol goes in exactly at the caret with no space added, since it may belong to a word.
    EXPECT_EQ(form.text, CString("war title = peace \xA9"));
}

TEST_F(SearchViewTest, LookInIsChosenAgainByItsExactText) {
    // "Smith" is only the beginning of "Smithson", and that is not enough: without an equal entry
    // the choice falls back to index 0, all records.
    EXPECT_EQ(ReselectLookIn({"All Records", "Marked Records", "Search Results", "All", "Smithson"}, "Smith"), 0);
    // "All" is also the beginning of "All Records" at index 0, yet the equal entry at 3 is chosen.
    EXPECT_EQ(ReselectLookIn({"All Records", "Marked Records", "Search Results", "All"}, "All"), 3);

    Db().SaveGroup(Db().AddGroup("Smith"));
    Db().SaveGroup(Db().AddGroup("Smithson"));
    doc->UpdateAllViews(nullptr, kHintGroupAdded);
    form.lookIn = 3;
    ASSERT_EQ(form.items.at(3), CString("Smith"));
    // "Smithson" now moves up to index 3, the place "Smith" had. Keeping the old index would
    // silently search the wrong group.
    Db().DeleteGroup("Smith");
    doc->UpdateAllViews(nullptr, kHintGroupDeleted);
    EXPECT_EQ(form.items.size(), 4u);
    EXPECT_EQ(form.lookIn, 0) << "a deleted group's scope must not pass to another group";

    form.lookIn = 3;
    Db().SaveGroup(Db().AddGroup("All"));
    doc->UpdateAllViews(nullptr, kHintGroupRenamed);
    // The new group can change the position of the chosen one, so the check goes by the text at
    // the selected index and not by a number.
    EXPECT_EQ(form.items.at(static_cast<std::size_t>(form.lookIn)), CString("Smithson"));
    const int fills = form.fills;
    doc->UpdateAllViews(nullptr, kHintGroupMembersChanged);
    // A change of members leaves the names alone, so the list of scopes is not filled again.
    EXPECT_EQ(form.fills, fills);
}

TEST_F(SearchViewTest, ARecordDeletedElsewhereLeavesTheResultWithoutAnEmptyRow) {
    Run("title = war", 0);
    ASSERT_EQ(view.GetLastResult().GetCount(), 2);
    // The deletion goes directly to the database. The view and its list learn of it from the hint
    // below.
    Db().DeleteRecord(ids[0]);
    Db().Commit();
    doc->UpdateAllViews(nullptr, kHintRecordsChanged);
    EXPECT_EQ(Members(view.GetLastResult()), std::vector<int>{static_cast<int>(ids[5])});
    // One row must remain, not two with one of them blank, so the list has to be rebuilt from the
    // reduced result.
    ASSERT_EQ(list.GetGrid().GetListCount(), 1);
    EXPECT_EQ(list.GetGrid().GetRow(0).recordId, ids[5]);
}

TEST_F(SearchViewTest, SearchActivatesTheOpenSearchWindow) {
    int activations = 0;
    view.SetFrameHandlers([&] { ++activations; }, nullptr);
    // Forgets the frames requested so far, so that anything found afterwards comes from the
    // commands below.
    frames.resources.clear();
    // With a search view already attached, the command calls the activation handler and creates no
    // second window.
    doc->OnSearch();
    EXPECT_EQ(activations, 1);
    EXPECT_TRUE(frames.resources.empty());
    // No duplicates window yet: one is made.
    doc->OnSearchDuplicates();
    EXPECT_EQ(frames.resources, std::vector<UINT>{DBDocument::kDuplicatesResource});
    // Without the window layer's kind, the command is off.
    for (UINT id : {cmd::ID_DB_SEARCH, cmd::ID_DB_SEARCH_DUPLICATES}) {
        CCmdUI on(id);
        doc->OnUpdateCommand(&on);
        EXPECT_TRUE(on.m_bEnabled) << id;
    }
    frames.missingKinds = {DBDocument::kSearchResource, DBDocument::kDuplicatesResource};
    for (UINT id : {cmd::ID_DB_SEARCH, cmd::ID_DB_SEARCH_DUPLICATES}) {
        CCmdUI off(id);
        doc->OnUpdateCommand(&off);
        EXPECT_FALSE(off.m_bEnabled) << id;
    }
}

// ---- saved expressions -----------------------------------------------------------------

class SavedExpressionsTest : public ::testing::Test {
protected:
    // Reads the raw profile value, bypassing the code that removes the added backslash. The result
    // is empty when the key does not exist.
    std::optional<CString> Stored(const CString& key) { return ui.profile.GetString(kSearchOptionsSection, key); }
    bxtest::ScriptedUi ui;
};

TEST_F(SavedExpressionsTest, QuotedAndBackslashedExpressionsReadBackUnchanged) {
    // The first three begin with a double quote or a backslash, the characters that get a
    // backslash in front when stored; the last needs none. A text that starts with two backslashes
    // is stored with three and must come back with two.
    const SavedExpressions written = {
        {"quoted", "\"smith\" or jones"}, {"slash", "\\x"}, {"double", "\\\\y"}, {"plain", "title = war"}};
    WriteSavedExpressions(written, 0);
    EXPECT_EQ(ReadSavedExpressions(), written);
    int count = 0;
    ReadSavedExpressions(&count);
    EXPECT_EQ(count, 4);
    // The stored forms carry one backslash in front.
    CStringArray stored;
    // Keys are numbered from 1. A missing key becomes "?", which matches none of the expected
    // texts, and the searches below do not depend on the order.
    for (int i = 1; i <= 4; ++i) stored.push_back(Stored("Expression" + std::to_string(i)).value_or("?"));
    EXPECT_NE(std::find(stored.begin(), stored.end(), CString("\\\"smith\" or jones")), stored.end());
    EXPECT_NE(std::find(stored.begin(), stored.end(), CString("\\\\x")), stored.end());
    EXPECT_NE(std::find(stored.begin(), stored.end(), CString("title = war")), stored.end());
    // A backslash is removed only in front of a quote or another backslash, so this text stays
    // whole.
    EXPECT_EQ(UnescapeSavedExpression("\\q"), CString("\\q"));
}

TEST_F(SavedExpressionsTest, TheDialogStoresOnOkOnly) {
    WriteSavedExpressions({{"ab", "1"}, {"c", "2"}, {"d", "3"}}, 0);
    {
        // All changes stay inside the model until Accept. This one is destroyed without it, which
        // is how a cancelled dialog ends.
        CSearchExpressionsModel model("title = war");
        ASSERT_EQ(model.GetListedNames(), (CStringArray{"ab", "c", "d"}));
        model.Select(1);
        model.DeleteSelected();
        model.Add("a", "title = war");  // "ab" begins with it: stored, not listed
        EXPECT_EQ(model.GetListedNames(), (CStringArray{"ab", "d"}));
        // Cancel: the profile keeps the three.
    }
    EXPECT_EQ(ReadSavedExpressions().size(), 3u);
    {
        CSearchExpressionsModel model("");
        model.Select(1);
        model.DeleteSelected();  // c
        // Deleting "c" moved "d" up to index 1, so the same index now means the next entry.
        model.Select(1);
        model.DeleteSelected();  // d
        model.Select(0);
        // Accept stores the list and returns the expression of the selected name, here the "1" of
        // "ab".
        EXPECT_EQ(model.Accept(), CString("1"));
    }
    EXPECT_EQ(ReadSavedExpressions(), (SavedExpressions{{"ab", "1"}}));
    // Three entries were stored before and one remains, so the numbered keys beyond it must be
    // removed. Otherwise old entries would stay in the profile.
    EXPECT_FALSE(Stored("Expression Name2").has_value());
    EXPECT_FALSE(Stored("Expression3").has_value());
    {
        CSearchExpressionsModel model("");
        model.Add("a", "title = war");
        EXPECT_EQ(model.GetListedNames(), (CStringArray{"ab"}));
        model.Select(0);
        model.Edit("renamed", "x");  // the old name stays listed
        EXPECT_EQ(model.GetListedNames(), (CStringArray{"ab"}));
        // With nothing selected, Accept returns an empty text but still stores the changes, as the
        // next model shows.
        model.Select(-1);
        EXPECT_EQ(model.Accept(), CString());
    }
    // A new model lists everything in the profile, including the names the previous one stored
    // without listing.
    CSearchExpressionsModel again("");
    EXPECT_EQ(again.GetListedNames(), (CStringArray{"a", "ab", "renamed"}));
    EXPECT_EQ(again.GetExpressionOf("a"), CString("title = war"));
}

TEST(SearchFieldLines, StartWithTheStandardTagsThenEveryField) {
    const CStringArray lines = GetSearchFieldLines();
    // Nine lines come before the numbered fields, so field n stands at index n + 8: #1 at 9 and
    // #45 at 53. The tag is separated from its description by a tab.
    ASSERT_EQ(lines.size(), 9u + 45u);
    EXPECT_EQ(lines[0], CString("Author\tFields 1, 7, 16, 30"));
    EXPECT_FALSE(IsSearchFieldLineChoosable(lines[8]));
    EXPECT_EQ(lines[9].substr(0, 3), CString("#1\t"));
    EXPECT_EQ(lines[53].substr(0, 4), CString("#45\t"));
}

// ---- the duplicates view ---------------------------------------------------------------

class DupeViewTest : public RecordsTest {
protected:
    void SetUp() override {
        RecordsTest::SetUp();
        doc = Open("dupes.bdt");
        ASSERT_NE(doc, nullptr);
        doc->SetCurrentSort(0);
        // The criteria are set while the database is still empty, so the records each test adds
        // are entered in the duplicate index as they arrive.
        ASSERT_TRUE(ApplyDupeCriteria(doc->GetDatabase(), DBDupeCriteria{254}));
    }
    void TearDown() override {
        // A test that stops before OpenView has no attached view to remove.
        if (viewOpen) doc->RemoveView(&view);
        RecordsTest::TearDown();
    }
    // Called after the first records are added, so that the initial update loads the duplicates
    // already present.
    void OpenView() {
        doc->AddView(&view);
        kit.Bind(view.GetGrid());
        view.OnInitialUpdate();
        viewOpen = true;
    }
    // Adds a record with the given creation time. A positive extraText also fills field 2 with
    // that many characters, which makes the record larger; this needs a second pass, since the
    // record must exist before it can be loaded and updated.
    LONG Add(const CString& title, std::int32_t created, int extraText = 0) {
        const LONG id = AddRecord(doc, title, created);
        if (extraText > 0) {
            DBRecord r;
            // The record lives on the stack here and must not delete itself.
            r.m_bAutoDelete = false;
            r.SetDatabase(&doc->GetDatabase());
            doc->GetDatabase().LoadRecord(r, id);
            r.SetField(2, CStyledString(CString(static_cast<std::size_t>(extraText), 'x')));
            doc->GetDatabase().UpdateRecord(r);
            doc->GetDatabase().Commit();
        }
        return id;
    }
    BOOL Enabled(UINT id) {
        CCmdUI state(id);
        view.OnUpdateCommand(&state);
        return state.m_bEnabled;
    }
    std::vector<int> Marked() { return Members(doc->GetDatabase().GetMarkedRecords()); }

    DBDocument* doc = nullptr;
    FakeGridKit kit;
    DBDupeView view;
    bool viewOpen = false;
};

TEST_F(DupeViewTest, MarkByDateKeepsTheOldestOfEachPair) {
    // Pairs whose younger record comes first in id order, and one alone.
    const LONG a2 = Add("Alpha", 5000);
    const LONG a1 = Add("Alpha", 1000);
    const LONG b1 = Add("Beta", 1000);
    const LONG b2 = Add("Beta", 2000);
    const LONG c2 = Add("Gamma", 9000);
    const LONG c1 = Add("Gamma", 3000);
    const LONG alone = Add("Delta", 100);
    (void)a1, (void)b1, (void)c1;
    // This record has no duplicate and is marked beforehand. It is missing from the expected set,
    // which shows that the command replaces the marks and does not add to them.
    doc->GetDatabase().GetMarkedRecords().Add(static_cast<int>(alone));
    OpenView();
    EXPECT_EQ(view.GetGrid().GetListCount(), 6);
    FakeView* watcher = Watch(doc);
    ASSERT_TRUE(view.OnCommand(kCmdMarkByDate));
    // The kept records are those created at 1000, 1000 and 3000; the younger one of each pair is
    // marked.
    std::vector<int> expected = {static_cast<int>(a2), static_cast<int>(b2), static_cast<int>(c2)};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Marked(), expected);
    // One hint covers the whole command, not one for each marked record.
    EXPECT_EQ(watcher->Count(kHintMarkedSetChanged), 1);
}

TEST_F(DupeViewTest, MarkBySizeKeepsTheLargestOfAGroup) {
    const LONG small = Add("Alpha", 1000, 3);
    // The largest record is not the oldest, so keeping by date would give a different result: it
    // would keep the one with 3 characters.
    const LONG large = Add("Alpha", 2000, 40);
    const LONG middle = Add("Alpha", 3000, 10);
    OpenView();
    ASSERT_TRUE(view.OnCommand(kCmdMarkBySize));
    std::vector<int> expected = {static_cast<int>(small), static_cast<int>(middle)};
    EXPECT_EQ(Marked(), expected);
    (void)large;
}

TEST_F(DupeViewTest, MarkingIsDisabledWithoutDuplicates) {
    Add("Alpha", 1000);
    Add("Beta", 1000);
    // This mark must survive the command below. If the command ran without duplicates, it would
    // replace the set and lose it.
    doc->GetDatabase().GetMarkedRecords().Add(0);
    OpenView();
    EXPECT_FALSE(Enabled(kCmdMarkByDate));
    EXPECT_FALSE(Enabled(kCmdMarkBySize));
    view.OnCommand(kCmdMarkByDate);
    EXPECT_EQ(Marked(), std::vector<int>{0});
    Add("Alpha", 2000);
    // The command state follows the duplicate index at once; no hint has been sent to the view.
    EXPECT_TRUE(Enabled(kCmdMarkByDate));
    EXPECT_TRUE(Enabled(kCmdMarkBySize));
}

TEST_F(DupeViewTest, ShowsItsOwnContextMenu) {
    OpenView();
    std::vector<UINT> shown;
    auto previous = DBRecordListView::SetContextMenuHook(
        [&shown](DBRecordListView&, UINT menu, int, int) { shown.push_back(menu); });
    view.OnContextMenu(5, 5);
    DBRecordListView plain;
    plain.OnContextMenu(5, 5);
    // The hook is shared by all lists and captures a local vector by reference, so the previous
    // one is put back before the test ends.
    DBRecordListView::SetContextMenuHook(previous);
    EXPECT_EQ(shown, (std::vector<UINT>{3189, 3181}));
}

TEST_F(DupeViewTest, TheListFollowsTheDuplicateIndex) {
    Add("Alpha", 1000);
    Add("Beta", 1000);
    OpenView();
    EXPECT_EQ(view.GetGrid().GetListCount(), 0);
    // A record saved as a new duplicate: both join at the next 0x8000.
    Add("Alpha", 2000);
    doc->UpdateAllViews(nullptr, kHintRecordsChanged);
    EXPECT_EQ(view.GetGrid().GetListCount(), 2);
    // New criteria (every record its own title... and author): 0x8002 reloads.
    ASSERT_TRUE(ApplyDupeCriteria(doc->GetDatabase(), DBDupeCriteria{}));
    doc->UpdateAllViews(nullptr, kHintDuplicatesChanged);
    EXPECT_EQ(view.GetGrid().GetListCount(), 0);
}

}  // namespace
}  // namespace rectest

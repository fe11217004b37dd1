// The list windows' rules without a window: the grid's highlight under
// clicks, drags and keys, the highlight after the rows change, the column
// widths, the shown row, the edit with its key check, and the delete by keys.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

#include "framework/open_files.h"
#include "interchange/list_doc.h"
#include "interchange/list_grid.h"
#include "interchange/list_view_rules.h"
#include "tests/support/fake_grid_kit.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/temp_dir.h"

namespace {

using Texts = std::vector<std::array<CString, 3>>;

// Each test runs on a real journal list in its own temporary directory, with message answers
// scripted through ui and the grid drawn on a fake kit. Members are destroyed in reverse order, so
// the grid goes before its kit, and the document before the directory that holds its file.
class ListRulesTest : public ::testing::Test {
protected:
    // Tests also call this by hand after TearDown to reopen the list: the first call creates
    // j.bjl, a later one finds the stored entries. Assigning a new document destroys the previous
    // one, so that one must have been closed already.
    void SetUp() override {
        doc = std::make_unique<CJournalListDoc>();
        // The unique_ptr owns the document. By the MFC convention a document with this flag set
        // deletes itself in OnCloseDocument, which would free it twice.
        doc->m_bAutoDelete = false;
        ASSERT_TRUE(doc->OpenFile(dir.File("j.bjl"), kOpenCreateIfMissing));
    }
    void TearDown() override {
        // The pointer stays set after closing, so a TearDown called inside a test must be followed
        // by SetUp, or the framework's own TearDown closes the same document again.
        if (doc) doc->OnCloseDocument();
    }
    CListFile& File() { return doc->GetFile(); }
    // Entries "Title A" .. with abbreviations "A." ...
    void AddTitles(int n) {
        // Titles sort by letter, so on an empty list row i holds the i-th letter, which the row
        // numbers in the tests rely on. Letters run out after n = 26. A failed ASSERT here leaves
        // only this helper, not the calling test.
        for (int i = 0; i < n; ++i) {
            const CString letter(1, static_cast<char>('A' + i));
            CListEntry e(CStyledString("Title " + letter), CStyledString(letter + "."), CStyledString());
            ASSERT_TRUE(File().AddEntry(e));
        }
        File().Commit();
    }
    Texts Entries() {
        Texts out;
        CListEntry e;
        // GetEntryAt returning false past the last row ends the loop. The result is in row order
        // and holds plain text only, without the style runs.
        for (int row = 0; File().GetEntryAt(e, row); ++row)
            out.push_back({e.m_texts[0].GetText(), e.m_texts[1].GetText(), e.m_texts[2].GetText()});
        return out;
    }
    // The grid over the file, on a fake kit of 600 pixels.
    void ShowGrid() {
        kit.Bind(grid);
        grid.SetHeadings(doc->GetColumnHeadings());
        grid.SetFile(&File());
    }
    // The mouse as the grid kit reports it.
    void Press(long row, UINT keys = 0) {
        GridNotify n;
        n.row = row;
        n.keys = keys;
        n.buttonDown = true;
        kit.HoldKeys(keys);
        if (row == kit.GetCurrentRow()) {
            m_press = 1;
            grid.OnCellClick(n);
        } else {
            m_press = 2;
            grid.OnOtherCellClick(n);
            kit.SetCurrentRow(row);
        }
    }
    // A drag sends no click: the grid learns of it only through the change of current row, so
    // staying on the same row reports nothing.
    void Move(long row) {
        if (row != kit.GetCurrentRow()) kit.SetCurrentRow(row);
    }
    // The release goes to the same handler as the press, even if the drag has since changed the
    // current row, and carries the row where the drag ended. The modifier keys stay held until the
    // handler has returned.
    void Release() {
        GridNotify n;
        n.row = kit.GetCurrentRow();
        n.buttonDown = false;
        if (m_press == 1)
            grid.OnCellClick(n);
        else
            grid.OnOtherCellClick(n);
        kit.HoldKeys(0);
    }
    void Click(long row, UINT keys = 0) {
        Press(row, keys);
        Release();
    }
    // A key move has no click notification, so the modifiers are visible to the grid only through
    // the kit, and only while the current row changes.
    void Key(long row, UINT keys = 0) {
        kit.HoldKeys(keys);
        kit.SetCurrentRow(row);
        kit.HoldKeys(0);
    }

    bxtest::TempDir dir;
    bxtest::ScriptedUi ui;
    std::unique_ptr<CJournalListDoc> doc;
    FakeGridKit kit{600, 20};
    CListGrid grid;
    // Which handler took the last press: 1 for the current row, 2 for another row, 0 before the
    // first press.
    int m_press = 0;
};

// ---- highlight ----------------------------------------------------------------------------

TEST_F(ListRulesTest, ClicksDragsAndKeysHighlightTheRowsTheUserChose) {
    AddTitles(10);
    ShowGrid();
    // Releases and "select all" ignore row and keys, and moves ignore keys; the table fills those
    // with 0.
    struct Step {
        char what;  // c click, p press, m move, r release, k key, a select all
        long row;
        UINT keys;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        std::vector<long> highlighted;
    };
    const UINT ctrl = kGridKeyCtrl, shift = kGridKeyShift;
    // A drag lights the span from the pressed row to the present one, computed afresh at each
    // move: pressing 4 and moving to 6 gives 4 to 6, and moving on to 2 gives 2 to 4, with 5 and 6
    // dark again. With ctrl, rows lit before the press are kept beside that span.
    const Case cases[] = {
        {"plain click", {{'c', 3, 0}}, {3}},
        {"second plain click replaces", {{'c', 3, 0}, {'c', 5, 0}}, {5}},
        {"click on the current row", {{'c', 0, 0}}, {0}},
        {"ctrl adds", {{'c', 2, 0}, {'c', 4, ctrl}, {'c', 6, ctrl}}, {2, 4, 6}},
        {"ctrl toggles off", {{'c', 2, 0}, {'c', 4, ctrl}, {'c', 2, ctrl}}, {4}},
        {"ctrl on the current row toggles it", {{'c', 2, 0}, {'c', 2, ctrl}}, {}},
        {"shift from the last touched", {{'c', 2, 0}, {'c', 5, shift}}, {2, 3, 4, 5}},
        {"shift upwards", {{'c', 6, 0}, {'c', 3, shift}}, {3, 4, 5, 6}},
        {"shift after ctrl starts at the ctrl row", {{'c', 1, 0}, {'c', 4, ctrl}, {'c', 6, shift}}, {4, 5, 6}},
        {"drag down", {{'p', 2, 0}, {'m', 3, 0}, {'m', 5, 0}, {'r', 0, 0}}, {2, 3, 4, 5}},
        {"drag shrinks back", {{'p', 2, 0}, {'m', 6, 0}, {'m', 3, 0}, {'r', 0, 0}}, {2, 3}},
        {"drag past the anchor", {{'p', 4, 0}, {'m', 6, 0}, {'m', 2, 0}, {'r', 0, 0}}, {2, 3, 4}},
        {"ctrl drag keeps the rows before", {{'c', 0, 0}, {'p', 4, ctrl}, {'m', 6, 0}, {'m', 5, 0}, {'r', 0, 0}},
         {0, 4, 5}},
        {"move after release changes nothing but by keys", {{'p', 2, 0}, {'m', 4, 0}, {'r', 0, 0}, {'k', 7, 0}},
         {7}},
        {"shift key extends from the anchor", {{'c', 3, 0}, {'k', 4, shift}, {'k', 5, shift}}, {3, 4, 5}},
        {"ctrl key leaves the highlight", {{'c', 3, 0}, {'k', 6, ctrl}}, {3}},
        {"select all", {{'c', 3, 0}, {'a', 0, 0}}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
    };
    for (const Case& c : cases) {
        // All cases share one grid and kit. Without this reset the row left by one case would
        // decide which handler the next case's first press reaches, and old highlights would leak
        // into its result.
        grid.SetFile(nullptr);
        kit.SetCurrentRow(-1);
        grid.SetFile(&File());
        grid.ClearHighlight();
        for (const Step& s : c.steps) {
            switch (s.what) {
                case 'c': Click(s.row, s.keys); break;
                case 'p': Press(s.row, s.keys); break;
                case 'm': Move(s.row); break;
                case 'r': Release(); break;
                case 'k': Key(s.row, s.keys); break;
                case 'a': grid.SelectAll(); break;
                default: break;
            }
        }
        EXPECT_EQ(grid.GetHighlightedRows(), c.highlighted) << c.name;
    }
}

TEST_F(ListRulesTest, AfterTheRowsChangeOnlyTheShownRowStaysHighlighted) {
    AddTitles(6);
    ShowGrid();
    Click(1);
    Click(3, kGridKeyCtrl);
    Click(5, kGridKeyCtrl);
    ASSERT_EQ(grid.GetHighlightCount(), 3);

    // Another window deleted an entry: nothing the user chose stays lit.
    CListEntry b;
    ASSERT_TRUE(File().GetEntryAt(b, 1));
    // The entry is deleted directly in the file, so the grid knows nothing of it until
    // RowsChanged. Called without a row, that leaves no highlight at all, since row numbers may
    // now mean other entries.
    ASSERT_TRUE(File().DeleteEntry(b));
    grid.RowsChanged();
    EXPECT_TRUE(grid.GetHighlightedRows().empty());
    EXPECT_EQ(kit.GetRowCount(), 5);

    // This window shows an entry: that row alone, and current.
    Click(0);
    Click(2, kGridKeyCtrl);
    grid.RowsChanged(4);
    EXPECT_EQ(grid.GetHighlightedRows(), std::vector<long>{4});
    EXPECT_EQ(kit.GetCurrentRow(), 4);
    // Past the end: the last row.
    grid.RowsChanged(40);
    EXPECT_EQ(grid.GetHighlightedRows(), std::vector<long>{4});

    // Cells: highlighted rows in the highlight colours, others in the window's.
    GridNotify n;
    // With Title B gone, rows 0 to 4 are A, C, D, E, F, so column 1 of row 4 reads "F.".
    n.row = 4;
    n.column = 1;
    ASSERT_TRUE(grid.OnGetCellText(n));
    EXPECT_EQ(n.backColor, GridColor::Highlight);
    EXPECT_EQ(n.text, "F.");
    // The same notification is reused and still carries the highlight colour, so this also shows
    // that the grid sets the colour for plain rows.
    n.row = 3;
    ASSERT_TRUE(grid.OnGetCellText(n));
    EXPECT_EQ(n.backColor, GridColor::Window);

    // The current entry's text 1, with its runs.
    CStyledString styled("Bold Title");
    styled.AppendStyledChar('!', 1);
    CListEntry bold(styled, CStyledString("B."), CStyledString());
    ASSERT_TRUE(File().AddEntry(bold));
    // The key BOLD TITLE sorts before TITLE A, so the new entry is shown at row 0 and becomes the
    // current one.
    grid.RowsChanged(ListRowOfText(File(), "Bold Title!"));
    CStyledString term;
    ASSERT_TRUE(grid.GetCurrentTerm(term));
    EXPECT_EQ(term, styled);
}

// ---- widths -------------------------------------------------------------------------------

TEST_F(ListRulesTest, StoredWidthsThatCannotBeSharesGiveTheDefaults) {
    struct Case {
        const char* value;
        int columns;
        ListColumnWidths widths;
    };
    // Three numbers are needed even for a list of two columns, so "5,6,x" falls back there too.
    // Single zeros are accepted, but a negative share or a sum of zero is not. Blanks around
    // numbers and one trailing comma do no harm. The defaults for two columns have 0 as the third
    // share.
    const Case cases[] = {
        {"40,40,20", 3, {40, 40, 20}},   {"0,0,0", 3, {50, 25, 25}},     {"-5,50,50", 3, {50, 25, 25}},
        {"a,b", 3, {50, 25, 25}},        {"", 3, {50, 25, 25}},          {"1,2", 3, {50, 25, 25}},
        {"1,2,3,", 3, {1, 2, 3}},        {"0,0,7", 3, {0, 0, 7}},        {"", 2, {50, 25, 0}},
        {"60,40,0", 2, {60, 40, 0}},     {" 5 , 6 , 7 ", 3, {5, 6, 7}}, {"5,6,x", 2, {50, 25, 0}},
    };
    for (const Case& c : cases) EXPECT_EQ(ParseListColumnWidths(c.value, c.columns), c.widths) << c.value;

    // The arguments are share, client width and sum of shares: 50 * 600 / 100 = 300.
    EXPECT_EQ(ScaleColumnWidth(50, 600, 100), 300);
    EXPECT_EQ(ScaleColumnWidth(1, 3, 2), 2);  // 1.5 rounds up
    // 25 * 601 / 100 is 150.25, which rounds down.
    EXPECT_EQ(ScaleColumnWidth(25, 601, 100), 150);
    // A sum of 0 gives width 0 instead of a division by zero.
    EXPECT_EQ(ScaleColumnWidth(7, 600, 0), 0);
    // The product, 4 * 10^18, does not fit in 32 bits but does in 64.
    EXPECT_EQ(ScaleColumnWidth(2000000000, 2000000000, 2000000000), 2000000000);
}

TEST_F(ListRulesTest, ColumnsTakeTheirSharesOfTheClientWidth) {
    AddTitles(3);
    ShowGrid();
    EXPECT_FALSE(grid.HasLaidOut());
    grid.SetWidthShares(LoadListColumnWidths(doc->GetColumnWidthsKey(), grid.GetListColumnCount()));
    grid.ApplyColumnWidths();
    EXPECT_TRUE(grid.HasLaidOut());
    EXPECT_EQ(kit.m_widths, (std::vector<int>{300, 150, 150}));
    EXPECT_EQ(grid.GetHeading(0), "Journal Title");
    EXPECT_EQ(grid.GetHeading(2), "Note");

    // Two columns: the third width is 0 when stored.
    CListGrid terms;
    FakeGridKit termKit(600, 20);
    termKit.Bind(terms);
    terms.SetHeadings("Term\nNote");
    // Only the shares of columns that exist count: 50 and 25 make a sum of 75, so 600 pixels split
    // into 400 and 200.
    terms.SetWidthShares(kDefaultListColumnWidths);
    terms.ApplyColumnWidths();
    EXPECT_EQ(termKit.m_widths, (std::vector<int>{400, 200}));
    // Three shares rounded up together never exceed the client width.
    FakeGridKit odd(706, 20);
    CListGrid oddGrid;
    odd.Bind(oddGrid);
    oddGrid.SetHeadings("a\nb\nc");
    // No shares were set, so the defaults 50, 25, 25 apply. A quarter of 706 is 176.5, rounded to
    // 177; 353 + 177 + 177 would be 707, so the last column gives up one pixel.
    oddGrid.ApplyColumnWidths();
    EXPECT_EQ(odd.m_widths, (std::vector<int>{353, 177, 176}));
    EXPECT_EQ(FormatListColumnWidths(terms.GetPixelWidths()), "400,200,0");

    // A window of no width never laid its columns out.
    FakeGridKit narrow(0, 20);
    CListGrid unseen;
    narrow.Bind(unseen);
    unseen.SetHeadings("Term\nNote");
    unseen.ApplyColumnWidths();
    EXPECT_FALSE(unseen.HasLaidOut());
}

// ---- the shown row ------------------------------------------------------------------------

TEST_F(ListRulesTest, TheShownRowIsTheRowOfTheEntrysListKey) {
    // Added out of order on purpose: rows follow the keys, not the order of adding.
    for (const char* title : {"Lancet", "Science", "Nature", "The Science Digest", "Theory Today"}) {
        CListEntry e(CStyledString(title), CStyledString("x"), CStyledString());
        ASSERT_TRUE(File().AddEntry(e));
    }
    // Keys in order: LANCET, NATURE, SCIENCE, SCIENCE DIGEST, THEORY TODAY.
    EXPECT_EQ(ListRowOfText(File(), "The Lancet"), 0);
    // Sorted by raw title, "The Lancet" would stand near the end; its key LANCET puts it at row 0,
    // which leaves Science at row 2.
    EXPECT_EQ(ListRowOfText(File(), "Science"), 2);
    EXPECT_EQ(ListRowOfText(File(), "The Science Digest"), 3);
    EXPECT_EQ(ListRowOfText(File(), "Zoology"), 4);  // past the end: the last row
}

// ---- edit ---------------------------------------------------------------------------------

TEST_F(ListRulesTest, EditReplacesMovesOrAsksAndNeverLosesTheEntry) {
    struct Case {
        const char* name;
        const char* title;
        const char* abbreviation;
        int answer;  // 0: no question expected
        ListEditResult result;
        Texts after;
    };
    // Each case edits Title B at row 1. "title b" keeps the key TITLE B and asks nothing. "The
    // Title C" has the key TITLE C, which another entry holds: yes replaces that entry and removes
    // Title B, leaving two entries, while no and cancel leave all three as they were.
    const Case cases[] = {
        {"same key", "title b", "Bee.", 0, ListEditResult::Stored,
         {{"Title A", "A.", ""}, {"title b", "Bee.", ""}, {"Title C", "C.", ""}}},
        {"free key", "Title D", "D.", 0, ListEditResult::Stored,
         {{"Title A", "A.", ""}, {"Title C", "C.", ""}, {"Title D", "D.", ""}}},
        {"taken key, yes", "The Title C", "C2.", IDYES, ListEditResult::Stored,
         {{"Title A", "A.", ""}, {"The Title C", "C2.", ""}}},
        {"taken key, no", "The Title C", "C2.", IDNO, ListEditResult::Unchanged,
         {{"Title A", "A.", ""}, {"Title B", "B.", ""}, {"Title C", "C.", ""}}},
        {"taken key, cancel", "The Title C", "C2.", IDCANCEL, ListEditResult::Unchanged,
         {{"Title A", "A.", ""}, {"Title B", "B.", ""}, {"Title C", "C.", ""}}},
    };
    for (const Case& c : cases) {
        // The list must be closed before its file is removed; SetUp then creates an empty one, so
        // no case sees the entries of another.
        TearDown();
        std::remove(dir.File("j.bjl").c_str());
        SetUp();
        AddTitles(3);
        ui.messages.Clear();
        if (c.answer != 0) ui.messages.QueueAnswers({c.answer});
        CListEntry old;
        ASSERT_TRUE(File().GetEntryAt(old, 1));
        CListEntry edited(CStyledString(c.title), CStyledString(c.abbreviation), CStyledString());
        EXPECT_EQ(EditListEntry(File(), old, edited), c.result) << c.name;
        EXPECT_EQ(ui.messages.Messages().size(), c.answer != 0 ? 1u : 0u) << c.name;
        if (c.answer != 0) {
            // The question quotes the title already stored first, then the new one, as typed
            // rather than as keys.
            EXPECT_EQ(ui.messages.Single().text, "Replace existing \"Title C\" with \"The Title C\"?") << c.name;
        }
        EXPECT_EQ(Entries(), c.after) << c.name;
        // Committed: the file reopened holds the same.
        TearDown();
        SetUp();
        EXPECT_EQ(Entries(), c.after) << c.name << " after reopening";
    }
}

TEST_F(ListRulesTest, AnEditThatCannotStorePutsTheOldEntryBack) {
    // Enough entries that a long new one needs a page the file may not grow.
    for (int i = 0; i < 200; ++i) {
        CListEntry e(CStyledString("Entry " + std::to_string(1000 + i)), CStyledString(CString(40, 'a')),
                     CStyledString());
        ASSERT_TRUE(File().AddEntry(e));
    }
    File().Commit();
    const Texts before = Entries();
    CListEntry old;
    ASSERT_TRUE(File().GetEntryAt(old, 5));
    // The limit is static, so it holds for every paged file in the process. Set to the present end
    // of the page area, it lets edits use free room in existing pages but makes any new page fail.
    BTPagedFile::TEST_SetFileEndLimit(File().GetPageAreaEnd());
    CListEntry edited(CStyledString("Entry 1005 " + CString(200, 'z')), CStyledString(CString(255, 'b')),
                      CStyledString(CString(255, 'c')));
    ListEditResult result = ListEditResult::Stored;
    // Each try fills the pages further; one of them needs a page.
    for (int tries = 0; tries < 40 && result == ListEditResult::Stored; ++tries) {
        // A stored edit moves its entry to the end, as "Entry 30.." sorts after "Entry 1...", so
        // row 5 is then the next short entry and must be read again. When the loop stops on a
        // failure, old is the entry that has to be back.
        ASSERT_TRUE(File().GetEntryAt(old, 5));
        edited.m_texts[0] = CStyledString("Entry " + std::to_string(3000 + tries) + CString(200, 'z'));
        result = EditListEntry(File(), old, edited);
    }
    // Reset before the assertions, because a failing ASSERT_EQ returns at once and would leave the
    // limit on for later tests.
    BTPagedFile::TEST_SetFileEndLimit(0);
    ASSERT_EQ(result, ListEditResult::Failed);
    EXPECT_FALSE(ui.messages.Messages().empty());  // the failure was reported
    CListEntry back;
    EXPECT_TRUE(File().FindEntry(old.m_texts[0].GetText(), back));
    EXPECT_EQ(back, old);
    // Each successful edit swaps one entry for another, so the count is 200 however many tries
    // came before the failure.
    EXPECT_EQ(File().GetEntryCount(), 200);
    // The committed file holds the old entry as well.
    TearDown();
    SetUp();
    EXPECT_TRUE(File().FindEntry(old.m_texts[0].GetText(), back));
    EXPECT_EQ(File().GetEntryCount(), 200);
}

// ---- delete -------------------------------------------------------------------------------

TEST_F(ListRulesTest, DeletingHighlightedRowsDeletesExactlyThoseEntries) {
    AddTitles(10);
    CString first;
    // Rows are turned into keys before anything is deleted, since deleting row 2 would make the
    // old row 3 the new row 2. The optional last argument receives the first row's title as text,
    // not its key.
    const std::vector<CString> keys = ListKeysOfRows(File(), {2, 3, 7}, &first);
    EXPECT_EQ(keys, (std::vector<CString>{"TITLE C", "TITLE D", "TITLE H"}));
    EXPECT_EQ(first, "Title C");
    const ListDeleteResult r = DeleteListKeys(File(), keys);
    EXPECT_EQ(r.deleted, 3);
    EXPECT_FALSE(r.failed);
    Texts left;
    for (const char* t : {"A", "B", "E", "F", "G", "I", "J"})
        left.push_back({CString("Title ") + t, CString(t) + ".", ""});
    EXPECT_EQ(Entries(), left);
}

TEST_F(ListRulesTest, ADeleteFailingAtTheSecondKeyStopsAndReports) {
    AddTitles(5);
    // The keys are taken while Title B still exists, so the list of keys is out of date by the
    // time it is used.
    const std::vector<CString> keys = ListKeysOfRows(File(), {0, 1, 2});
    // Another window on the list deleted the second one meanwhile.
    CListEntry b;
    ASSERT_TRUE(File().GetEntryAt(b, 1));
    ASSERT_TRUE(File().DeleteEntry(b));
    const ListDeleteResult r = DeleteListKeys(File(), keys);
    // Title A is deleted and stays deleted; the failure at TITLE B does not undo it.
    EXPECT_EQ(r.deleted, 1);
    EXPECT_TRUE(r.failed);
    ASSERT_EQ(ui.messages.Messages().size(), 1u);
    EXPECT_NE(ui.messages.Single().text.find("TITLE B"), CString::npos);
    // Title C was in the keys and could have been deleted; that it remains shows that nothing
    // after the failing key is tried.
    EXPECT_EQ(Entries(), (Texts{{"Title C", "C.", ""}, {"Title D", "D.", ""}, {"Title E", "E.", ""}}));
}

}  // namespace

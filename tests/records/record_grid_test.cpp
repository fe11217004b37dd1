// The record grid on a recording grid kit, over a database of 5,000
// generated records: rows against a reference walk of the sort slot with
// their cursor costs, the selection rules as a table of scripts, the
// heading click's choice of slot, the mark column, Go To, column widths,
// and rows that cannot be read.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>

#include "base/profile_font.h"
#include "base/string_utils.h"
#include "records/db_column_layout.h"
#include "records/db_document.h"
#include "records/record_grid.h"
#include "resources/commands.h"
#include "storage/db/db_record_generator.h"
#include "storage/db/index_check.h"
#include "storage/db/sort_cursor.h"
#include "tests/records/records_fixture.h"
#include "tests/support/fake_grid_kit.h"

namespace rectest {
namespace {

// The tests name rows such as 1234, 2345 and 4999 directly and expect results such as kRecords -
// 2, so a smaller value would break them.
constexpr int kRecords = 5000;
const CString kDamaged =
    "An error occurred while accessing or updating this database. This database should be repaired using the "
    "Rebuild command under the Tools menu.";

// The generated database, made once and copied for each test.
class GeneratedDatabase {
public:
    // The function-local static is built on the first call and lives until the process ends. The
    // temporary folder it owns therefore outlasts each test, and the returned reference stays
    // valid.
    static const CString& Path() {
        static GeneratedDatabase once;
        return once.m_path;
    }

private:
    // Checks in here must be EXPECT: gtest's ASSERT macros return from the function, which a
    // constructor does not allow.
    GeneratedDatabase() {
        bxtest::ScriptedUi ui;
        m_path = m_dir.File("gen.bdt");
        DBDatabase db;
        db.SetPathName(m_path);
        db.Create();
        EXPECT_TRUE(db.Open(CFile::modeReadWrite | CFile::shareExclusive));
        DBRecordGenerator gen(21);
        for (int i = 0; i < kRecords; ++i) {
            DBRecord r;
            r.m_bAutoDelete = false;
            gen.Fill(r);
            // The record number and the record id come from separate calls. Tests that compare a
            // number must load the record by its id first, as CellTextsComeFromTheRecords does.
            r.SetRecordNumber(db.GetNextRecordNumber());
            db.AddRecord(r, db.GetFreeRecordNumber());
        }
        // These are the slots that the tests walk without changing their definition. Slots 8 and
        // 53 are not filled here; HeadingClickChoosesTheSlot redefines them itself.
        for (int slot : {0, 1, 4})
            if (!db.GetSortIndex(slot).IsBuilt())
                FillSortSlot(db, slot);
        // Closed before Path() returns, because each test then copies the two files from disk
        // while nothing holds them open exclusively.
        db.Close();
    }
    bxtest::TempDir m_dir;
    CString m_path;
};

// Gives each test its own copy of the database, opened without a window, with the grid bound to a
// fake kit and sorted ascending by slot 1. No list is set, so each test calls SetRecordSet before
// it reads rows.
class RecordGridTest : public RecordsTest {
protected:
    void SetUp() override {
        RecordsTest::SetUp();
        const CString& from = GeneratedDatabase::Path();
        const CString to = File("list.bdt");
        std::filesystem::copy_file(from, to);
        // The index file lies beside the data file under the same stem: dropping the last four
        // characters turns gen.bdt into gen, then gen.bdx. Without it the copy would lack the sort
        // slots filled above.
        std::filesystem::copy_file(from.substr(0, from.size() - 4) + ".bdx", to.substr(0, to.size() - 4) + ".bdx");
        doc = Open("list.bdt", kOpenNoWindow);
        // A fatal failure in SetUp makes gtest skip the test body, so no test goes on with a null
        // document.
        ASSERT_NE(doc, nullptr);
        kit.Bind(grid);
        grid.SetDocument(doc);
        grid.ApplyLayout(DBColumnLayout::Default());
        grid.SetSort(1, TRUE);
    }
    // The Go To prompt is static and outlives the grid, while the test that sets it passes a
    // lambda holding references to its own locals. Clearing it keeps a later test from calling
    // into a dead stack frame.
    void TearDown() override {
        CRecordGridListBox::SetGoToPrompt({});
        RecordsTest::TearDown();
    }

    DBDatabase& Db() { return doc->GetDatabase(); }
    // The record ids of set in the slot's order, from a cursor of its own.
    std::vector<LONG> Reference(int slot, const DBRecordSet& set, bool ascending) {
        // A separate cursor keeps this walk out of the grid's own step and seek counters. A
        // negative id ends the walk, so id 0 counts as a record.
        DBSortCursor c(&Db().GetSortIndex(slot));
        std::vector<LONG> ids;
        for (LONG id = c.MoveNext(set, ascending); id >= 0; id = c.MoveNext(set, ascending)) ids.push_back(id);
        return ids;
    }
    // What the kit would ask for when it paints the visible rows.
    void Paint() {
        // The second bound matters for lists shorter than a page and for the last page, where rows
        // past the end must not be asked for.
        for (long r = kit.m_top; r < kit.m_top + kit.GetRowsPerPage() && r < kit.m_rows; ++r) {
            // Each row is asked for once per shown column and once more for its side cell. The
            // cost checks thus also show that repeated requests for one row are served from the
            // cache.
            for (int c = 0; c < grid.GetShownColumnCount(); ++c) {
                GridNotify n;
                n.row = r;
                n.column = c;
                grid.OnGetCellText(n);
            }
            GridNotify side;
            side.row = r;
            grid.OnGetSideImage(side);
        }
    }

    DBDocument* doc = nullptr;
    // 600 is the pixel width that the column tests share out, and 20 is the page height the
    // scrolling tests count on. The grid is declared after the kit, so it is destroyed before the
    // kit it is bound to.
    FakeGridKit kit{600, 20};
    CRecordGridListBox grid;
};

// ---- rows -----------------------------------------------------------------------------

TEST_F(RecordGridTest, RowsEqualAReferenceWalkAtOneStepEach) {
    DBRecordSet half;
    // The fixed seed and the plain rng() % 2 give the same half on each run. The standard fixes
    // the output of mt19937 but not that of its distributions.
    std::mt19937 rng(7);
    for (int id = Db().GetAllRecords().GetNext(-1); id >= 0; id = Db().GetAllRecords().GetNext(id))
        if (rng() % 2 == 0)
            half.Add(id);
    const DBRecordSet all = Db().GetAllRecords();
    for (const DBRecordSet* set : std::vector<const DBRecordSet*>{&all, &half}) {
        for (bool ascending : {true, false}) {
            SCOPED_TRACE(testing::Message() << set->GetCount() << (ascending ? " ascending" : " descending"));
            const std::vector<LONG> ref = Reference(1, *set, ascending);
            // Stops here if the slot and the set disagree on the count, since the loops below
            // index ref by row up to n - 1.
            ASSERT_EQ(static_cast<long>(ref.size()), set->GetCount());
            const long n = static_cast<long>(ref.size());
            grid.SetSort(1, ascending ? TRUE : FALSE);

            // Forward: row 0 was read by SetRecordSet; each further row is
            // one step from the row before it.
            grid.SetRecordSet(*set);
            // Reset after SetRecordSet so that its read of row 0 is left out: 5,000 rows then cost
            // 4,999 steps and 4,999 fills.
            grid.ResetCounters();
            // ASSERT ends the test at the first wrong row, since one slip would put each later row
            // out as well and flood the output.
            for (long r = 0; r < n; ++r) ASSERT_EQ(grid.GetRow(r).recordId, ref[static_cast<std::size_t>(r)]) << r;
            EXPECT_EQ(grid.GetCounters().seeks, 0);
            EXPECT_EQ(grid.GetCounters().steps, n - 1);
            EXPECT_EQ(grid.GetCounters().fills, n - 1);

            // Backward from the end: one seek from the far end, then one
            // step per row (row 0 left the cache on the way).
            grid.SetRecordSet(*set);
            grid.ResetCounters();
            for (long r = n - 1; r >= 0; --r) ASSERT_EQ(grid.GetRow(r).recordId, ref[static_cast<std::size_t>(r)]) << r;
            EXPECT_EQ(grid.GetCounters().seeks, 1);
            EXPECT_EQ(grid.GetCounters().steps, n - 1);
            EXPECT_EQ(grid.GetCounters().fills, n);

            // Scrolling row by row down and up from the middle, painting as
            // a grid does: one step for each row that comes into view.
            grid.SetRecordSet(*set);
            // Jumping to the middle may need a seek and a full page of reads. Painting once before
            // the reset keeps that cost out of the scrolling counts.
            kit.SetCurrentRow(1000);
            Paint();
            grid.ResetCounters();
            const long top = kit.m_top;
            // With 20 rows on a page, going down brings in rows top + 20 to top + 39, and going up
            // brings in top - 1 to top - 20. That makes 40 steps, provided the rows from top on
            // are still cached when the scroll turns round.
            for (long t = top + 1; t <= top + 20; ++t) {
                kit.SetTopRow(t);
                Paint();
            }
            for (long t = top - 1; t >= top - 20; --t) {
                kit.SetTopRow(t);
                Paint();
            }
            EXPECT_EQ(grid.GetCounters().seeks, 0);
            EXPECT_EQ(grid.GetCounters().steps, 40);
            // Checked after the counters are read, because these 60 reads may cost steps of their
            // own.
            for (long r = top - 20; r < top + 40; ++r)
                EXPECT_EQ(grid.GetRow(r).recordId, ref[static_cast<std::size_t>(r)]);
        }
    }
    EXPECT_TRUE(ui.messages.Messages().empty());
}

TEST_F(RecordGridTest, CellTextsComeFromTheRecords) {
    DBColumnLayout layout;
    // Showing all six columns makes the index into texts equal to the layout column number.
    for (int i = 0; i < 6; ++i) layout.Column(i).shown = 1;
    grid.ApplyLayout(layout);
    ASSERT_EQ(grid.GetShownColumnCount(), 6);
    grid.SetRecordSet(Db().GetAllRecords());
    // A workform number the global list does not know.
    GetWorkformList().RemoveAll();
    // The first row, its neighbour, one from the middle and the last row of the 5,000.
    for (long r : {0L, 1L, 777L, 4999L}) {
        const auto& e = grid.GetRow(r);
        DBRecord rec;
        rec.m_bAutoDelete = false;
        Db().LoadRecord(rec, e.recordId);
        EXPECT_EQ(e.texts[0], IntToString(rec.GetRecordNumber()));
        // Codes 255, 254 and 253 are resolved through the record itself, while column 4 reads
        // field 45 directly. Cell text is cut at 255 characters, so the expected text is cut the
        // same way.
        EXPECT_EQ(e.texts[1], rec.GetField(rec.ResolveFieldCode(255)).GetText().substr(0, 255));
        EXPECT_EQ(e.texts[2], rec.GetField(rec.ResolveFieldCode(254)).GetText().substr(0, 255));
        EXPECT_EQ(e.texts[3], rec.GetField(rec.ResolveFieldCode(253)).GetText().substr(0, 255));
        EXPECT_EQ(e.texts[4], rec.GetField(45).GetText().substr(0, 255));
    }
    // The row cache was filled before the workforms went: re-read.
    grid.Resort();
    EXPECT_EQ(grid.GetRow(3).texts[5], "<Unknown>");

    // Highlighted rows are drawn in the highlight colours.
    GridNotify n;
    // SetRecordSet leaves row 0 current and highlighted, so rows 0 and 1 give one cell of each
    // colour.
    n.row = 0;
    n.column = 1;
    ASSERT_TRUE(grid.OnGetCellText(n));
    EXPECT_EQ(n.backColor, GridColor::Highlight);
    n.row = 1;
    ASSERT_TRUE(grid.OnGetCellText(n));
    EXPECT_EQ(n.backColor, GridColor::Window);
    EXPECT_EQ(n.textColor, GridColor::WindowText);
}

TEST_F(RecordGridTest, CacheCoversTwoScreensAndGrowsWithTheWindow) {
    EXPECT_EQ(grid.GetCacheSize(), static_cast<std::size_t>(CRecordGridListBox::kMinCacheRows));
    grid.SetRecordSet(Db().GetAllRecords());
    kit.SetRowsPerPage(40);
    grid.RecalcLayout();
    // Two screens plus two rows: 2 * 40 + 2 = 82 here, and 2 * 100 + 2 = 202 after the next
    // growth. With the fixture's smaller page the size was the fixed minimum.
    EXPECT_EQ(grid.GetCacheSize(), 82u);
    for (long r = 0; r < 40; ++r) grid.GetRow(r);
    kit.SetRowsPerPage(100);
    grid.RecalcLayout();
    EXPECT_EQ(grid.GetCacheSize(), 202u);
    // The rows read before the growth are still there.
    grid.ResetCounters();
    for (long r = 0; r < 40; ++r) grid.GetRow(r);
    // No step and no seek means that growing the cache carried the 40 rows over instead of
    // dropping them.
    EXPECT_EQ(grid.GetCounters().steps + grid.GetCounters().seeks, 0);
}

// ---- selection --------------------------------------------------------------------------

// One user action of a selection script.
struct Act {
    // Click is a press and a release in one; Press, Move and Release make up a drag. Only Click,
    // Press, Move and Nav use the row. Release leaves it at 0 wherever the drag ended, so the grid
    // cannot rely on the row in a release.
    enum Kind { Click, Press, Move, Release, Down, Up, Home, End, Nav } kind;
    long row = 0;
    UINT keys = 0;
};

// The current row is kept apart from the highlighted ones because it need not be among them:
// Ctrl-clicking row 2 off leaves row 5 highlighted and row 2 current.
struct SelectionCase {
    const char* what;
    std::vector<Act> script;
    std::vector<long> highlighted;  // rows
    long current;
};

TEST_F(RecordGridTest, SelectionTable) {
    const UINT ctrl = kGridKeyCtrl, shift = kGridKeyShift;
    using K = Act::Kind;
    // A range runs from its anchor to the current row and is worked out anew on each move.
    // Pressing row 3 and dragging to 6 covers 3 to 6; coming back to 4 leaves 3 and 4. Pressing 6,
    // going up to 4 and then down to 7 leaves 6 and 7.
    const SelectionCase cases[] = {
        {"a click", {{K::Click, 5}}, {5}, 5},
        {"a click on the current row", {{K::Click, 0}}, {0}, 0},
        {"Ctrl-click adds", {{K::Click, 2}, {K::Click, 5, ctrl}}, {2, 5}, 5},
        {"Ctrl-click again removes", {{K::Click, 2}, {K::Click, 5, ctrl}, {K::Click, 2, ctrl}}, {5}, 2},
        {"Ctrl-click on the current row toggles it", {{K::Click, 3}, {K::Click, 3, ctrl}}, {}, 3},
        {"Shift+Down twice", {{K::Click, 3}, {K::Down, 0, shift}, {K::Down, 0, shift}}, {3, 4, 5}, 5},
        {"Shift+Up", {{K::Click, 3}, {K::Up, 0, shift}}, {2, 3}, 2},
        {"Down without Shift moves the one highlight", {{K::Click, 3}, {K::Down}}, {4}, 4},
        {"Shift-click extends", {{K::Click, 3}, {K::Click, 7, shift}}, {3, 4, 5, 6, 7}, 7},
        {"Shift-click upwards", {{K::Click, 7}, {K::Click, 4, shift}}, {4, 5, 6, 7}, 4},
        {"a drag that shrinks back",
         {{K::Press, 3}, {K::Move, 4}, {K::Move, 5}, {K::Move, 6}, {K::Move, 4}, {K::Release}},
         {3, 4},
         4},
        {"a drag upwards past the press row",
         {{K::Press, 6}, {K::Move, 5}, {K::Move, 4}, {K::Move, 7}, {K::Release}},
         {6, 7},
         7},
        {"a drag from the current row", {{K::Press, 0}, {K::Move, 1}, {K::Move, 2}, {K::Release}}, {0, 1, 2}, 2},
        {"moves after the release select one row", {{K::Press, 3}, {K::Move, 5}, {K::Release}, {K::Down}}, {6}, 6},
        {"Ctrl-drag keeps the other rows",
         {{K::Click, 10}, {K::Press, 3, ctrl}, {K::Move, 4, ctrl}, {K::Release}},
         {3, 4, 10},
         4},
        {"Shift+Home", {{K::Click, 4}, {K::Home, 0, shift}}, {0, 1, 2, 3, 4}, 0},
        {"End", {{K::Click, 4}, {K::End}}, {kRecords - 1}, kRecords - 1},
        {"a navigation move ignores Shift", {{K::Click, 4}, {K::Nav, 9, shift}}, {9}, 9},
    };
    const std::vector<LONG> ref = Reference(1, Db().GetAllRecords(), true);
    for (const SelectionCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Setting the list again puts the current row and the highlight back to row 0, so no
        // script inherits the selection of the one before.
        grid.SetRecordSet(Db().GetAllRecords());
        kit.HoldKeys(0);
        // Remembered from press to release. By the release a drag has moved the current row, so
        // comparing again would send the notification to the wrong handler.
        bool pressedCurrent = false;
        for (const Act& a : c.script) {
            // Held in the kit as well as put into the notification: row changes through
            // SetCurrentRow pass no notification from here, so Shift+Down reaches the grid only
            // through the held keys. An action without keys lets go of those before it.
            kit.HoldKeys(a.keys);
            GridNotify n;
            n.keys = a.keys;
            n.row = a.row;
            switch (a.kind) {
            case K::Click:
            case K::Press:
                n.buttonDown = true;
                pressedCurrent = a.row == kit.GetCurrentRow();
                if (pressedCurrent) {
                    grid.OnCellClick(n);
                } else {
                    // The grid is told of the click before the current row changes. The row change
                    // that follows can then be taken as part of that click, with its anchor and
                    // keys.
                    grid.OnOtherCellClick(n);
                    kit.SetCurrentRow(a.row);
                }
                // The release goes to the same handler as the press. A plain Press skips this, so
                // the button still counts as down for the Moves after it.
                if (a.kind == K::Click) {
                    n.buttonDown = false;
                    pressedCurrent ? grid.OnCellClick(n) : grid.OnOtherCellClick(n);
                }
                break;
            // A drag reaches the grid as nothing more than row changes between a press and a
            // release.
            case K::Move:
                kit.SetCurrentRow(a.row);
                break;
            case K::Release:
                n.buttonDown = false;
                pressedCurrent ? grid.OnCellClick(n) : grid.OnOtherCellClick(n);
                break;
            case K::Down:
                kit.SetCurrentRow(kit.GetCurrentRow() + 1);
                break;
            case K::Up:
                kit.SetCurrentRow(kit.GetCurrentRow() - 1);
                break;
            // Home and End go through OnKey, and the grid itself has to move the current row; the
            // script does not do it here.
            case K::Home:
                n.ch = kGridKeyHome;
                grid.OnKey(n);
                break;
            case K::End:
                n.ch = kGridKeyEnd;
                grid.OnKey(n);
                break;
            // The navigation flag is on just around the row change. With Shift held, the move from
            // row 4 to row 9 would otherwise extend to rows 4 to 9 instead of selecting row 9
            // alone.
            case K::Nav:
                grid.SetNavigation(TRUE);
                kit.SetCurrentRow(a.row);
                grid.SetNavigation(FALSE);
                break;
            }
        }
        kit.HoldKeys(0);
        std::vector<int> expected;
        for (long r : c.highlighted) expected.push_back(ref[static_cast<std::size_t>(r)]);
        // The rows were turned into ids in sort-slot order, which need not be id order, so they
        // are sorted before being compared with the set's members.
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(Members(grid.GetHighlightedSet()), expected);
        EXPECT_EQ(kit.GetCurrentRow(), c.current);
        EXPECT_EQ(grid.GetCurrentRecord(), ref[static_cast<std::size_t>(c.current)]);
        EXPECT_EQ(grid.GetSelectedCount(), static_cast<long>(expected.size()));
    }
}

TEST_F(RecordGridTest, ListOperationsKeepTheSelectionWhereItStillExists) {
    grid.SetRecordSet(Db().GetAllRecords());
    const std::vector<LONG> ref = Reference(1, Db().GetAllRecords(), true);
    // One record: current and highlighted.
    DBRecordSet one;
    // The record comes from row 10, so its current row must change to 0 in the one-row list.
    one.Add(ref[10]);
    grid.SetRecordSet(one);
    EXPECT_EQ(Members(grid.GetHighlightedSet()), std::vector<int>{ref[10]});
    EXPECT_EQ(kit.GetCurrentRow(), 0);

    grid.SetRecordSet(Db().GetAllRecords());
    GridNotify n;
    n.buttonDown = true;
    n.row = 30;
    // Rows 30 and 40 are highlighted with presses alone, each followed by its row change. The
    // second press, with Ctrl, makes row 40 the anchor.
    grid.OnOtherCellClick(n);
    kit.SetCurrentRow(30);
    kit.HoldKeys(kGridKeyCtrl);
    n.row = 40;
    n.keys = kGridKeyCtrl;
    grid.OnOtherCellClick(n);
    kit.SetCurrentRow(40);
    kit.HoldKeys(0);
    // The anchor (row 40) leaves the list: the first highlighted record in
    // list order becomes current, the others stay highlighted.
    DBRecordSet without = Db().GetAllRecords();
    without.Remove(ref[40]);
    // RefreshRecordSet carries the selection over to the new list, unlike SetRecordSet, which
    // starts again at row 0.
    grid.RefreshRecordSet(without);
    EXPECT_EQ(Members(grid.GetHighlightedSet()), std::vector<int>{ref[30]});
    EXPECT_EQ(grid.GetCurrentRecord(), ref[30]);
    EXPECT_EQ(kit.m_rows, kRecords - 1);
    // None left: row 0 current and highlighted.
    without.Remove(ref[30]);
    grid.RefreshRecordSet(without);
    EXPECT_EQ(kit.GetCurrentRow(), 0);
    // ref[0] is still the first row, as the two records taken out came from rows 30 and 40.
    EXPECT_EQ(Members(grid.GetHighlightedSet()), std::vector<int>{ref[0]});

    grid.SelectAll();
    // 4,998 records are left after the two removals, and each of them is highlighted.
    EXPECT_EQ(grid.GetSelectedCount(), kRecords - 2);
    grid.ClearSelection();
    EXPECT_EQ(grid.GetSelectedCount(), 0);
}

TEST_F(RecordGridTest, KeysClicksAndTheMarkColumn) {
    FakeView* view = Watch(doc);
    grid.SetRecordSet(Db().GetAllRecords());
    GridNotify n;
    n.ch = kGridKeyDelete;
    grid.OnKey(n);
    grid.OnEnterKey(n);
    grid.OnCellDoubleClick(n);
    EXPECT_EQ(kit.m_commands, (std::vector<UINT>{cmd::ID_RECORD_DELETE, cmd::ID_RECORD_EDIT, cmd::ID_RECORD_EDIT}));

    // The side cell shows and toggles the mark.
    const LONG id = grid.GetRow(2).recordId;
    GridNotify side;
    side.row = 2;
    EXPECT_FALSE(grid.OnGetSideImage(side));
    grid.OnSideClick(side);
    EXPECT_TRUE(Db().GetMarkedRecords().Contains(id));
    EXPECT_TRUE(grid.OnGetSideImage(side));
    // One hint for each toggle, both when the mark is set and when it is cleared.
    EXPECT_EQ(view->Count(kHintMarkedSetChanged), 1);
    grid.OnSideClick(side);
    EXPECT_FALSE(Db().GetMarkedRecords().Contains(id));
    EXPECT_EQ(view->Count(kHintMarkedSetChanged), 2);
    // The highlighted set is not the marked set.
    EXPECT_EQ(grid.GetSelectedCount(), 1);

    // An empty list ignores keys, clicks and side clicks; a double click
    // still asks for Edit Record.
    grid.SetRecordSet(DBRecordSet());
    // Drops the three commands from above, so the check below sees just what the empty list sends.
    kit.m_commands.clear();
    n.ch = kGridKeyDelete;
    grid.OnKey(n);
    n.ch = 'k';
    grid.OnKey(n);
    // Row 0 does not exist in an empty list. The hint count staying at 2 at the end shows that
    // this click marked nothing.
    side.row = 0;
    grid.OnSideClick(side);
    n.buttonDown = true;
    n.row = 0;
    grid.OnCellClick(n);
    grid.OnCellDoubleClick(n);
    EXPECT_EQ(kit.m_commands, std::vector<UINT>{cmd::ID_RECORD_EDIT});
    EXPECT_EQ(grid.GetSelectedCount(), 0);
    EXPECT_EQ(grid.GetCurrentRecord(), -1);
    EXPECT_EQ(view->Count(kHintMarkedSetChanged), 2);
}

// ---- sorting by a heading ------------------------------------------------------------------

// Slot definitions a case puts in place before the click.
enum class Redefine { None, TitleAuthorIn8, TitleAuthorIn8OtherOption, KeywordsDescendingIn53 };

// When no slot fits the heading, slot and ascending hold the values from before the click and
// beeps is 1.
struct HeadingCase {
    const char* what;
    int fromSlot;
    int column;  // in the layout below
    Redefine redefine;
    int slot;  // the list's slot afterwards
    bool ascending;
    int beeps;
};

TEST_F(RecordGridTest, HeadingClickChoosesTheSlot) {
    // Columns: Record Number, Author, Title, Date, Keywords.
    DBColumnLayout layout;
    // The default layout shows columns 1 to 3. Adding 0 and 4 makes shown positions 0 to 4 equal
    // to the layout's column numbers, which the constants below rely on.
    layout.Column(0).shown = 1;
    layout.Column(4).shown = 1;
    grid.ApplyLayout(layout);
    ASSERT_EQ(grid.GetShownColumnCount(), 5);
    const int kRecordNumber = 0, kAuthor = 1, kTitle = 2, kKeywords = 4;
    // Copies of the definitions as they were at the start; the loop uses them to undo one case's
    // change before the next.
    const DBSortSpec slot8 = Db().GetSortIndex(8).GetSortSpec();
    const DBSortSpec slot53 = Db().GetSortIndex(53).GetSortSpec();
    // The title heading takes slot 8 when that is title then author with the same options as the
    // slot in use. With yearOnly flipped it falls back to slot 4, title alone. When slot 53 holds
    // keywords descending, no slot starts with them ascending, so slot 1 stays and the kit beeps.
    const HeadingCase cases[] = {
        {"the first key reverses", 1, kAuthor, Redefine::None, 1, false, 0},
        {"title prefers title then author", 1, kTitle, Redefine::TitleAuthorIn8, 8, true, 0},
        {"an option that differs does not match", 1, kTitle, Redefine::TitleAuthorIn8OtherOption, 4, true, 0},
        {"title alone", 1, kTitle, Redefine::None, 4, true, 0},
        {"record number", 1, kRecordNumber, Redefine::None, 0, true, 0},
        {"keywords: the slot of field 45", 1, kKeywords, Redefine::None, 53, true, 0},
        {"no slot starts with keywords ascending", 1, kKeywords, Redefine::KeywordsDescendingIn53, 1, true, 1},
        {"from a title slot, the author", 4, kAuthor, Redefine::None, 1, true, 0},
    };
    for (const HeadingCase& c : cases) {
        SCOPED_TRACE(c.what);
        DBSortSpec eight = slot8, fiftyThree = slot53;
        const DBSortSpec& from = Db().GetSortIndex(1).GetSortSpec();
        if (c.redefine == Redefine::TitleAuthorIn8 || c.redefine == Redefine::TitleAuthorIn8OtherOption) {
            // Starting from slot 1's definition gives slot 8 the same options, so just the keys
            // differ. Setting keyCount to 0 drops the copied keys before the new ones are added.
            eight = from;
            eight.keyCount = 0;
            eight.AddSortKey(kSortCodeTitle, true);
            eight.AddSortKey(kSortCodeAuthor, true);
            if (c.redefine == Redefine::TitleAuthorIn8OtherOption)
                eight.yearOnly = eight.yearOnly ? FALSE : TRUE;
        } else if (c.redefine == Redefine::KeywordsDescendingIn53) {
            fiftyThree.keyCount = 0;
            fiftyThree.AddSortKey(45, false);
        }
        // Runs for each case, also those without a redefinition, so that slots 8 and 53 go back to
        // their first definition. A slot that already matches keeps its keys.
        for (auto [slot, spec] : {std::pair{8, eight}, std::pair{53, fiftyThree}}) {
            DBSortIndex& index = Db().GetSortIndex(slot);
            if (!index.GetSortSpec().IsSame(spec)) {
                // The stored keys are in the order of the old definition, so the slot is emptied
                // and marked as not built. If the click chooses it, it must be filled again before
                // rows can be read from it.
                index.RemoveAllKeys();
                index.SetBuilt(FALSE);
                index.SetSortSpec(spec);
            }
        }
        // The grid and the document each hold a current slot. Both are set back, because the click
        // is expected to change both.
        grid.SetSort(c.fromSlot, TRUE);
        doc->SetCurrentSort(c.fromSlot);
        grid.SetRecordSet(Db().GetAllRecords());
        kit.m_beeps = 0;
        GridNotify n;
        n.column = c.column;
        grid.OnHeadingClick(n);
        EXPECT_EQ(grid.GetSortSlot(), c.slot);
        EXPECT_EQ(grid.IsAscending() != FALSE, c.ascending);
        EXPECT_EQ(kit.m_beeps, c.beeps);
        EXPECT_EQ(doc->GetCurrentSort(), c.slot);
        // The rows follow the new order.
        const std::vector<LONG> ref = Reference(c.slot, Db().GetAllRecords(), c.ascending);
        // Also shows that a slot emptied above was filled again by the click, with all 5,000
        // records, before ref[1234] is read.
        ASSERT_EQ(ref.size(), static_cast<std::size_t>(kRecords));
        EXPECT_EQ(grid.GetRow(0).recordId, ref.front());
        EXPECT_EQ(grid.GetRow(kRecords - 1).recordId, ref.back());
        EXPECT_EQ(grid.GetRow(1234).recordId, ref[1234]);
        // The same click again reverses (the slot's first key is that column
        // now).
        if (c.beeps == 0) {
            grid.OnHeadingClick(n);
            EXPECT_EQ(grid.GetSortSlot(), c.slot);
            EXPECT_EQ(grid.IsAscending() != FALSE, !c.ascending);
        }
    }
    EXPECT_TRUE(ui.messages.Messages().empty());
}

TEST_F(RecordGridTest, ReversingKeepsTheCurrentRecord) {
    grid.SetRecordSet(Db().GetAllRecords());
    kit.SetCurrentRow(1500);
    const LONG id = grid.GetCurrentRecord();
    grid.SetSort(1, FALSE);
    grid.Resort();
    EXPECT_EQ(grid.GetCurrentRecord(), id);
    // Reversing 5,000 rows sends row r to 4999 - r, so row 1500 becomes row 3499.
    EXPECT_EQ(kit.GetCurrentRow(), kRecords - 1 - 1500);
    EXPECT_EQ(Members(grid.GetHighlightedSet()), std::vector<int>{id});
    // From row 0 the record goes to the end, found from the far end.
    grid.SetRecordSet(Db().GetAllRecords());
    // The list is now descending and SetRecordSet has gone back to row 0, so this is the last
    // record in ascending order.
    const LONG first = grid.GetCurrentRecord();
    grid.SetSort(1, TRUE);
    grid.Resort();
    EXPECT_EQ(kit.GetCurrentRow(), kRecords - 1);
    EXPECT_EQ(grid.GetCurrentRecord(), first);
}

// ---- Go To ------------------------------------------------------------------------------

TEST_F(RecordGridTest, GoToJumpsAndNeverPastTheEnd) {
    struct Asked {
        CString text;
        int slot;
    };
    std::vector<Asked> asked;
    CString answer;
    int answerSlot = 0;
    bool ok = true;
    // text and slot go in and out: the values the grid offers are recorded first, then replaced by
    // the test's answer. FALSE stands for Cancel.
    CRecordGridListBox::SetGoToPrompt([&](DBDocument&, CString& text, int& slot) {
        asked.push_back({text, slot});
        text = answer;
        slot = answerSlot;
        return ok ? TRUE : FALSE;
    });
    grid.SetRecordSet(Db().GetAllRecords());
    const std::vector<LONG> byNumber = Reference(0, Db().GetAllRecords(), true);

    // Typing opens the dialog with the character; a space does not.
    GridNotify n;
    n.ch = ' ';
    grid.OnKey(n);
    EXPECT_TRUE(asked.empty());
    n.ch = 'k';
    answer = "k";
    answerSlot = 1;
    grid.OnKey(n);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].text, "k");
    // The prompt is offered the slot the grid is sorted by, which is 1 from SetUp.
    EXPECT_EQ(asked[0].slot, 1);

    // Another slot, and a record number in it.
    DBRecord rec;
    rec.m_bAutoDelete = false;
    // The record at row 2345 of slot 0 supplies the number to type. The jump must then land on
    // that very row, though the grid is still sorted by slot 1 when GoTo is called.
    Db().LoadRecord(rec, byNumber[2345]);
    answer = IntToString(rec.GetRecordNumber());
    answerSlot = 0;
    grid.GoTo("");
    EXPECT_EQ(grid.GetSortSlot(), 0);
    EXPECT_EQ(kit.GetCurrentRow(), 2345);
    EXPECT_EQ(grid.GetCurrentRecord(), byNumber[2345]);

    // Text after every key: the last row.
    answer = "99999999";
    grid.GoTo("9");
    EXPECT_EQ(kit.GetCurrentRow(), kRecords - 1);
    EXPECT_EQ(Members(grid.GetHighlightedSet()), std::vector<int>{byNumber.back()});
    // Descending: past the end is the last row as well.
    grid.SetSort(0, FALSE);
    grid.Resort();
    answer = "0";
    // In descending order 0 comes after the larger record numbers, so it is past the end just as
    // 99999999 was in ascending order.
    grid.GoTo("0");
    EXPECT_EQ(kit.GetCurrentRow(), kRecords - 1);

    // Cancel changes nothing.
    ok = false;
    // The prompt writes its answer and slot 4 even when it returns FALSE, so the grid has to
    // discard both and stay on slot 0.
    answerSlot = 4;
    kit.SetCurrentRow(17);
    grid.GoTo("x");
    EXPECT_EQ(kit.GetCurrentRow(), 17);
    EXPECT_EQ(grid.GetSortSlot(), 0);
    EXPECT_TRUE(ui.messages.Messages().empty());
}

// ---- columns ----------------------------------------------------------------------------

TEST_F(RecordGridTest, ColumnWidths) {
    // Three shown columns of 180 share 600 pixels.
    EXPECT_EQ(kit.m_widths, (std::vector<int>{200, 200, 200}));
    // The widths above come from scaling: three columns of 180 make 540, and 180 * 600 / 540 =
    // 200.
    EXPECT_TRUE(kit.m_lastFixed);
    DBColumnLayout layout;
    // 100 + 300 + 200 is 600 already, so these widths come through unscaled.
    layout.Column(1).width = 100;
    layout.Column(2).width = 300;
    layout.Column(3).width = 200;
    grid.ApplyLayout(layout);
    EXPECT_EQ(kit.m_widths, (std::vector<int>{100, 300, 200}));
    EXPECT_EQ(kit.m_font, MakeLogFont("MS Sans Serif", 8));
    // A stored font (the size keeps the sign of the height).
    WriteProfileFont("Record List Options", MakeLogFont("Arial", 16));
    grid.ApplyLayout(layout);
    EXPECT_EQ(kit.m_font, MakeLogFont("Arial", 16));
    // 16 points at 96 dots per inch is 16 * 96 / 72 = 21.3, cut to 21. The minus sign makes
    // Windows take it as character height, not cell height.
    EXPECT_EQ(kit.m_font.height, -21);
    EXPECT_EQ(kit.m_widths, (std::vector<int>{100, 300, 200}));

    struct ResizeCase {
        const char* what;
        std::vector<int> before;
        int column, width;
        std::vector<int> after;
    };
    // The widths add up to 600 before and after. Going from 200 to 500 needs 300: the next column
    // gives 190 and stops at 10, the one after gives 110 and keeps 90. Going to 700 needs 500, but
    // the two can give just 380, so the column ends at 580.
    const ResizeCase cases[] = {
        {"the next column takes the rest", {200, 200, 200}, 0, 150, {150, 250, 200}},
        {"growing into the next", {200, 200, 200}, 0, 300, {300, 100, 200}},
        {"never below 10", {200, 200, 200}, 1, 3, {200, 10, 390}},
        {"following columns give up width in order", {200, 200, 200}, 0, 500, {500, 10, 90}},
        {"what they cannot give comes off the column", {200, 200, 200}, 0, 700, {580, 10, 10}},
    };
    for (const ResizeCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one kit, so the widths left by the case before are overwritten first.
        for (int i = 0; i < 3; ++i) kit.SetColumnWidth(i, c.before[static_cast<std::size_t>(i)]);
        GridNotify n;
        n.column = c.column;
        EXPECT_TRUE(grid.OnColumnResizing(n, c.width));
        grid.OnColumnResized(n, c.width);
        EXPECT_EQ(kit.m_widths, c.after);
    }
    GridNotify last;
    last.column = 2;
    // The last column has no column to its right to take up the difference, so resizing it is
    // refused.
    EXPECT_FALSE(grid.OnColumnResizing(last, 50));

    // Read back into the layout's shown columns.
    for (int i = 0; i < 3; ++i) kit.SetColumnWidth(i, 100 + i);
    grid.ReadColumnWidths(layout);
    EXPECT_EQ(layout.Column(0).width, 180);  // hidden: kept
    EXPECT_EQ(layout.Column(1).width, 100);
    EXPECT_EQ(layout.Column(3).width, 102);

    // A window without width: nothing divides by zero, no width 0 is read.
    FakeGridKit narrow(0, 20);
    CRecordGridListBox other;
    narrow.Bind(other);
    other.SetDocument(doc);
    other.ApplyLayout(DBColumnLayout::Default());
    other.RecalcLayout();
    for (int w : narrow.m_widths) EXPECT_GT(w, 0);
    // A width of 0 is passed over when read back, so column 1 of the fresh layout keeps its
    // default 180.
    for (int i = 0; i < 3; ++i) narrow.SetColumnWidth(i, 0);
    DBColumnLayout read;
    other.ReadColumnWidths(read);
    EXPECT_TRUE(read.IsSound());
    EXPECT_EQ(read.Column(1).width, 180);
}

// ---- rows that cannot be read ------------------------------------------------------------

TEST_F(RecordGridTest, UnreadableRowsAreEmptyAndReportedOncePerRefresh) {
    // Taken before the deletion; the index still lists row 5, so the row numbers in ref stay right
    // afterwards.
    const std::vector<LONG> ref = Reference(1, Db().GetAllRecords(), true);
    // Row 5's record image is gone from the store (the indexes still have
    // it), and the listed set names a record no index knows.
    ASSERT_TRUE(Db().GetRecordStore().DeleteObject(static_cast<DWORD>(ref[5])));
    DBRecordSet listed = Db().GetAllRecords();
    // The list now counts 5,001 records while the slot can reach 5,000, which leaves one row at
    // the end with no record to show.
    listed.Add(90000);
    grid.SetRecordSet(listed);
    // Drops what setting the list may already have reported, so the counts below start at zero.
    ui.messages.Clear();

    Paint();
    // Nothing is shown while painting.
    EXPECT_TRUE(ui.messages.Messages().empty());
    EXPECT_TRUE(grid.HasPendingReport());
    const auto& e5 = grid.GetRow(5);
    for (const CString& t : e5.texts) EXPECT_TRUE(t.empty());
    // The damaged row must not stop or shift the walk: the row after it still shows its own
    // record.
    EXPECT_EQ(grid.GetRow(6).recordId, ref[6]);
    EXPECT_FALSE(grid.GetRow(6).texts[0].empty());
    // The next call that is not painting shows it, once.
    kit.SetCurrentRow(1);
    ASSERT_EQ(ui.messages.Messages().size(), 1u);
    EXPECT_EQ(ui.messages.Messages()[0].text, kDamaged);

    // The row past the last indexed record cannot be reached: empty, and
    // no other row's record in it, read from either side.
    const long last = listed.GetCount() - 1;
    // last is 5000, so the page covers rows 4981 to 5000 and ends on the row that cannot be
    // reached.
    kit.SetTopRow(last - 19);
    Paint();
    grid.ShowPendingReport();
    EXPECT_EQ(ui.messages.Messages().size(), 1u);  // the same refresh
    EXPECT_TRUE(grid.GetRow(last).texts[1].empty());
    EXPECT_NE(grid.GetRow(last).recordId, grid.GetRow(last - 1).recordId);
    EXPECT_EQ(grid.GetRow(last - 1).recordId, ref.back());

    // A refresh reports again, once.
    grid.Resort();
    kit.SetTopRow(0);
    Paint();
    // Painting just notes the damage again; the second message appears when ShowPendingReport is
    // called.
    EXPECT_EQ(ui.messages.Messages().size(), 1u);
    grid.ShowPendingReport();
    EXPECT_EQ(ui.messages.Messages().size(), 2u);
    // This page meets a different bad row than row 5, but within the same refresh, so it adds no
    // third message.
    kit.SetTopRow(last - 19);
    Paint();
    grid.ShowPendingReport();
    EXPECT_EQ(ui.messages.Messages().size(), 2u);
}

}  // namespace
}  // namespace rectest

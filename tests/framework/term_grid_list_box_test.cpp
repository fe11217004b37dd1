// Term lists over a real text-keyed tree on the in-memory file system: the
// row cache and the cursor moves it makes, rows against a reference walk,
// type-ahead through the kit's timer, Home and End, reloads, rows the
// cursor cannot reach, the count list's columns, and the Insert Term list's
// list files and stored widths.

#include "framework/term_grid_list_box.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <map>
#include <random>
#include <vector>

#include "framework/file_document.h"
#include "framework/open_files.h"
#include "platform/core/charset.h"
#include "platform/core/file_system.h"
#include "platform/core/mem_file_system.h"
#include "storage/file/b_file.h"
#include "storage/tree/object_store.h"
#include "storage/file/paged_file.h"
#include "storage/value/record_set.h"
#include "storage/value/styled_string.h"
#include "tests/support/fake_grid_kit.h"
#include "tests/support/scripted_ui.h"

namespace {

// A term index as the database keeps one: upper-cased keys, each holding a
// record set named by the term's display form. Its file lies on the file
// system the test installed.
class TermTree {
public:
    explicit TermTree(const CString& path = "/terms.bdx") {
        m_file.SetPathName(path);
        m_file.Open(CFile::modeCreate | CFile::modeReadWrite | CFile::shareExclusive);
    }
    ~TermTree() { m_file.Abort(); }

    void Add(const CString& name, const std::vector<int>& ids) {
        DBRecordSet set(name);
        for (int id : ids) set.Add(id);
        ASSERT_TRUE(m_store.WriteObject(set, charset::Upper(name)));
        m_names[charset::Upper(name)] = name;
    }
    void Remove(const CString& name) {
        ASSERT_TRUE(m_store.DeleteObject(charset::Upper(name)));
        m_names.erase(charset::Upper(name));
    }
    // Display names in tree order.
    std::vector<CString> Reference() const {
        std::vector<std::pair<CString, CString>> keyed(m_names.begin(), m_names.end());
        std::sort(keyed.begin(), keyed.end(),
                  [](const auto& a, const auto& b) { return charset::Collate(a.first, b.first) < 0; });
        std::vector<CString> out;
        for (const auto& k : keyed) out.push_back(k.second);
        return out;
    }
    BTStringKeyStore& Store() { return m_store; }

private:
    BTPagedFile m_file;
    BTStringKeyStore m_store{&m_file};
    std::map<CString, CString> m_names;
};

CString Name(int i) {
    char buf[16];
    const auto r = std::to_chars(buf, buf + sizeof buf, 100000 + i);
    return "Term " + CString(buf + 1, r.ptr);  // "Term 00042"
}

// Fills a tree with n terms; every seventh holds thousands of ids, so that
// its set takes several chunks of the tree.
void Fill(TermTree& tree, int n) {
    for (int i = 0; i < n; ++i) {
        std::vector<int> ids = {i};
        if (i % 7 == 0)
            for (int id = 1; id < 6000; id += 3) ids.push_back(id);
        tree.Add(Name(i), ids);
    }
}

using Counters = CTermGridListBox::Counters;

bool SameCounters(const Counters& a, const Counters& b) {
    return a.steps == b.steps && a.ends == b.ends && a.seeks == b.seeks && a.misses == b.misses;
}

std::string Show(const Counters& c) {
    return "steps " + std::to_string(c.steps) + " ends " + std::to_string(c.ends) + " seeks " +
           std::to_string(c.seeks) + " misses " + std::to_string(c.misses);
}

class TermListTest : public ::testing::Test {
protected:
    void Show(int terms) {
        Fill(tree, terms);
        kit.Bind(list);
        list.SetIndex(&kit, &tree.Store(), 2);
    }
    // The text of column 0 as the grid asks for it.
    CString Cell(long row, int column = 0) {
        GridNotify n;
        n.row = row;
        n.column = column;
        EXPECT_TRUE(list.OnGetCellText(n));
        return n.text;
    }
    void Key(int ch) {
        GridNotify n;
        n.ch = ch;
        list.OnKey(n);
    }

    bxtest::ScriptedUi ui;
    CMemFileSystem fs;
    CFileSystemScope scope{fs};
    TermTree tree;
    FakeGridKit kit{600, 20};
    CTermCountListBox list;
};

TEST_F(TermListTest, RowsAreTheTermsInTreeOrderWalkedOneStepEach) {
    Show(300);
    const std::vector<CString> ref = tree.Reference();
    // Rows are terms, not tree entries: the large sets take several entries.
    EXPECT_GT(tree.Store().GetEntryCount(), 300);
    ASSERT_EQ(kit.GetRowCount(), 300);
    EXPECT_EQ(kit.GetCurrentRow(), 0);

    list.Reload();
    list.ResetCounters();
    for (long r = 0; r < 300; ++r) ASSERT_EQ(Cell(r), ref[static_cast<std::size_t>(r)]) << r;
    EXPECT_TRUE(SameCounters(list.GetCounters(), {299, 1, 0, 0})) << ::Show(list.GetCounters());

    list.Reload();
    list.ResetCounters();
    for (long r = 299; r >= 0; --r) ASSERT_EQ(Cell(r), ref[static_cast<std::size_t>(r)]) << r;
    EXPECT_TRUE(SameCounters(list.GetCounters(), {299, 1, 0, 0})) << ::Show(list.GetCounters());

    // Jumps in any order still show the right terms.
    std::mt19937 rng(5);
    for (int i = 0; i < 200; ++i) {
        const long r = static_cast<long>(rng() % 300);
        ASSERT_EQ(Cell(r), ref[static_cast<std::size_t>(r)]) << r;
    }
}

struct CacheCase {
    const char* what;
    std::vector<long> reads;  // from an empty cache
    Counters expected;
};

TEST_F(TermListTest, RowCacheStepsFromANeighbourAndSeeksOnlyWhenCold) {
    Show(600);
    const CacheCase cases[] = {
        {"row 120 after row 119: one step", {119, 120}, {1, 0, 1, 0}},
        {"row 118 after row 119: one step back", {119, 118}, {1, 0, 1, 0}},
        {"row 500 cold: a seek", {500}, {0, 0, 1, 0}},
        {"row 0 cold: the first entry", {0}, {0, 1, 0, 0}},
        {"the last row cold: the last entry", {599}, {0, 1, 0, 0}},
        {"a cached row costs nothing", {300, 300, 300}, {0, 0, 1, 0}},
        // 17 and 67 share an entry: reading 67 pushes 17 out.
        {"rows 17 and 67 share an entry", {17, 67, 17}, {0, 0, 3, 0}},
        {"a page down walks from the page above", {40, 41, 42, 43, 44}, {4, 0, 1, 0}},
    };
    for (const CacheCase& c : cases) {
        list.Reload();
        list.ResetCounters();
        for (long r : c.reads) list.GetRow(r);
        EXPECT_TRUE(SameCounters(list.GetCounters(), c.expected)) << c.what << ": " << ::Show(list.GetCounters());
    }
    list.Reload();
    EXPECT_EQ(&list.GetRow(17), &list.GetRow(67));
    EXPECT_EQ(list.GetRow(67).row, 67);
    EXPECT_EQ(list.GetRow(67).texts[0], tree.Reference()[67]);
}

TEST_F(TermListTest, ARowTheCursorCannotReachIsEmptyNotTheRowBefore) {
    Show(100);
    // The header claims more terms than the leaves hold.
    tree.Store().SetObjectCount(120);
    list.Reload();
    ASSERT_EQ(kit.GetRowCount(), 120);
    EXPECT_EQ(Cell(99), tree.Reference()[99]);
    // Row 149 would share row 99's entry; 110 shares 60's.
    EXPECT_EQ(Cell(60), tree.Reference()[60]);
    list.ResetCounters();
    EXPECT_EQ(Cell(110), "");
    EXPECT_EQ(Cell(110, 1), "");
    EXPECT_EQ(list.GetCounters().misses, 1);
    // Neither row 111 steps from the unreached 110.
    EXPECT_EQ(Cell(111), "");
    kit.SetCurrentRow(110);
    DBRecordSet set;
    EXPECT_FALSE(list.GetCurrentEntry(set));
    CStyledString term;
    EXPECT_FALSE(list.GetCurrentTerm(term));
}

TEST_F(TermListTest, CountColumnIsRightAlignedAndSizedForFiveDigits) {
    tree.Add("Smith, J.", {3, 9, 12});
    Show(3);
    EXPECT_EQ(Cell(0), "Smith, J.");
    GridNotify n;
    n.row = 0;
    n.column = 1;
    ASSERT_TRUE(list.OnGetCellText(n));
    EXPECT_EQ(n.text, "3");
    EXPECT_EQ(n.cellFormat, kCellFormatRight);
    // The current row is drawn highlighted, the others not.
    EXPECT_EQ(n.backColor, GridColor::Highlight);
    EXPECT_EQ(n.textColor, GridColor::HighlightText);
    n.row = 1;
    n.column = 0;
    ASSERT_TRUE(list.OnGetCellText(n));
    EXPECT_EQ(n.cellFormat, kCellFormatLeft);
    EXPECT_EQ(n.backColor, GridColor::Window);
    EXPECT_EQ(n.text, "Term 00000");

    // "00000" is 35 pixels in the kit's font: the term takes the rest less 2.
    list.RecalcLayout();
    EXPECT_EQ(kit.m_widths, (std::vector<int>{563, 35}));
    kit.SetClientWidth(20);
    list.RecalcLayout();
    EXPECT_EQ(kit.m_widths, (std::vector<int>{0, 35}));

    // Outside the rows or columns the grid gets nothing.
    n.row = 9;
    EXPECT_FALSE(list.OnGetCellText(n));
}

TEST_F(TermListTest, CurrentEntryIsTheTermsRecordSet) {
    tree.Add("Nature", {4, 5, 2000});
    Show(2);
    const std::vector<CString> ref = tree.Reference();
    const long row = static_cast<long>(std::find(ref.begin(), ref.end(), "Nature") - ref.begin());
    kit.SetCurrentRow(row);
    DBRecordSet set;
    ASSERT_TRUE(list.GetCurrentEntry(set));
    EXPECT_EQ(set.GetCount(), 3);
    EXPECT_TRUE(set.Contains(2000));
    CStyledString term;
    ASSERT_TRUE(list.GetCurrentTerm(term));
    EXPECT_EQ(term.GetText(), "Nature");
}

TEST_F(TermListTest, RowChangesNotifyTheWindowAndTheParent) {
    std::vector<int> codes;
    list.SetParentNotify([&](int code) { codes.push_back(code); });
    Show(10);
    const int before = kit.m_rowNotifications;
    kit.m_redrawnRows.clear();
    kit.SetCurrentRow(4);
    EXPECT_EQ(kit.m_rowNotifications, before + 1);
    EXPECT_EQ(codes.back(), 1);
    // The highlight leaves row 0 and reaches row 4: both repaint.
    EXPECT_EQ(kit.m_redrawnRows, (std::vector<long>{0, 4}));
    GridNotify n;
    n.row = 4;
    list.OnCellDoubleClick(n);
    EXPECT_EQ(kit.m_commands, (std::vector<UINT>{CTermGridListBox::kEditTermCommand}));
}

// ---- type-ahead -------------------------------------------------------------------------

struct TypeCase {
    const char* what;
    const char* script;  // characters typed; '|' is the timer firing
    long expected;       // the current row afterwards
};

TEST_F(TermListTest, TypeAheadSearchesWhenTheTimerFires) {
    for (const char* name : {"Adams", "Baker", "Moore", "Morris", "Small", "Smith", "Smythe", "Stone", "Young"})
        tree.Add(name, {1});
    kit.Bind(list);
    list.SetIndex(&kit, &tree.Store(), 2);
    const TypeCase cases[] = {
        {"'sm' within the pause: one search", "sm|", 4},
        {"a pause between the letters: a second search for 'm'", "s|m|", 2},
        {"upper or lower case alike", "SMY|", 6},
        {"past the last term: the last row", "zz|", 8},
        {"before the first term: row 0", "0|", 0},
        {"digits count, other characters do not", "s-m |", 4},
        {"the text starts afresh after a search", "st|y|", 8},
    };
    for (const TypeCase& c : cases) {
        kit.SetCurrentRow(1);
        for (const char* p = c.script; *p != '\0'; ++p) {
            if (*p == '|') {
                kit.FireTypeAheadTimer();
                EXPECT_EQ(list.GetTypeAheadText(), "") << c.what;
            } else {
                Key(static_cast<unsigned char>(*p));
            }
        }
        EXPECT_EQ(kit.GetCurrentRow(), c.expected) << c.what;
    }

    // Every letter restarts the 400 ms timer; the row moves only when it fires.
    kit.SetCurrentRow(0);
    Key('s');
    EXPECT_TRUE(kit.m_timerRunning);
    EXPECT_EQ(kit.m_timerMs, 400);
    kit.StopTypeAheadTimer();
    Key('m');
    EXPECT_TRUE(kit.m_timerRunning);
    EXPECT_EQ(list.GetTypeAheadText(), "sm");
    EXPECT_EQ(kit.GetCurrentRow(), 0);
    kit.StopTypeAheadTimer();
    Key(' ');
    EXPECT_FALSE(kit.m_timerRunning);
    kit.FireTypeAheadTimer();
    EXPECT_EQ(kit.GetCurrentRow(), 4);

    // Home and End.
    Key(kGridKeyEnd);
    EXPECT_EQ(kit.GetCurrentRow(), 8);
    Key(kGridKeyHome);
    EXPECT_EQ(kit.GetCurrentRow(), 0);
    Key(kGridKeyDelete);
    EXPECT_EQ(kit.GetCurrentRow(), 0);

    // A new tree drops a half-typed text.
    Key('y');
    list.SetTree(&tree.Store());
    EXPECT_EQ(list.GetTypeAheadText(), "");
    EXPECT_FALSE(kit.m_timerRunning);
}

TEST_F(TermListTest, AnEmptyListIgnoresKeys) {
    kit.Bind(list);
    list.SetIndex(&kit, &tree.Store(), 2);
    EXPECT_EQ(kit.GetRowCount(), 0);
    Key('a');
    Key(kGridKeyEnd);
    EXPECT_FALSE(kit.m_timerRunning);
    EXPECT_EQ(list.GetTypeAheadText(), "");
    kit.FireTypeAheadTimer();
    EXPECT_EQ(kit.GetCurrentRow(), -1);
}

// ---- reload and clear ------------------------------------------------------------------------

TEST_F(TermListTest, ReloadKeepsTheCurrentRowOrTakesTheLast) {
    Show(300);
    kit.SetCurrentRow(250);
    EXPECT_EQ(Cell(250), Name(250));
    tree.Remove(Name(0));  // every row moves up by one
    list.Reload();
    EXPECT_EQ(kit.GetCurrentRow(), 250);
    EXPECT_EQ(Cell(250), Name(251));  // re-read, not the old cache
    for (int i = 1; i < 200; ++i) tree.Remove(Name(i));
    list.Reload();
    EXPECT_EQ(kit.GetRowCount(), 100);
    EXPECT_EQ(kit.GetCurrentRow(), 99);
    EXPECT_EQ(Cell(99), Name(299));

    kit.m_current = -1;
    list.Reload();
    EXPECT_EQ(kit.GetCurrentRow(), 0);

    list.ClearTree();
    EXPECT_EQ(kit.GetRowCount(), 0);
    EXPECT_EQ(list.GetTree(), nullptr);
    EXPECT_TRUE(kit.m_redraw);
    DBRecordSet set;
    EXPECT_FALSE(list.GetCurrentEntry(set));
    list.SetTree(&tree.Store());
    EXPECT_EQ(kit.GetRowCount(), 100);
    EXPECT_EQ(kit.GetCurrentRow(), 0);
}

// ---- the Insert Term list ----------------------------------------------------------------------

// A term or journal list document: its entries are kept in a tree like the
// real ones; their three texts come from a table.
class FakeListDoc : public CFileBasedDocument, public IListDocument {
public:
    FakeListDoc(WORD kind, TermTree& tree, std::map<CString, std::array<CString, 3>> entries)
        : m_kind(kind), m_tree(tree), m_entries(std::move(entries)) {
        m_bAutoDelete = false;
        for (const auto& e : m_entries) m_tree.Add(e.first, {0});
    }
    CBFile& GetFile() override { return m_file; }
    std::uint16_t GetFileKind() const override { return m_kind; }
    std::uint16_t GetFileVersion() const override { return 769; }
    std::int16_t GetHeaderTag1() const override { return 0; }
    std::int16_t GetHeaderTag2() const override { return 0; }
    BTStringKeyStore* GetListTree() override { return &m_tree.Store(); }
    BOOL ReadListEntry(const BTreeCursor& cursor, std::array<CString, 3>& texts) override {
        DBRecordSet set;
        if (!m_tree.Store().ReadObject(set, cursor)) return FALSE;
        auto it = m_entries.find(set.GetName().GetText());
        if (it == m_entries.end()) return FALSE;
        texts = it->second;
        return TRUE;
    }
    void LookupEntry(const CStyledString& text, CStyledString& result) override { result = text; }

private:
    WORD m_kind;
    TermTree& m_tree;
    std::map<CString, std::array<CString, 3>> m_entries;
    CBFile m_file;
};

// The application's open of list files, answered from a table.
class ListApp : public CBibrexApp {
public:
    CDocument* OpenListFile(const CString& path, UINT nOpenFlags) override {
        opened.push_back(path);
        flags = nOpenFlags;
        auto it = docs.find(path);
        return it != docs.end() ? it->second : nullptr;
    }
    std::map<CString, CDocument*> docs;
    std::vector<CString> opened;
    UINT flags = 0;
};

class InsertTermTest : public ::testing::Test {
protected:
    void Heading(int column, const char* expected) {
        GridNotify n;
        n.column = column;
        ASSERT_TRUE(list.OnGetHeadingText(n));
        EXPECT_EQ(n.text, expected);
    }
    CString Cell(long row, int column) {
        GridNotify n;
        n.row = row;
        n.column = column;
        EXPECT_TRUE(list.OnGetCellText(n));
        return n.text;
    }

    bxtest::ScriptedUi ui;
    CMemFileSystem fs;
    CFileSystemScope scope{fs};
    TermTree index;
    FakeGridKit kit{600, 20};
    CInsertTermListBox list;
};

struct WidthCase {
    const char* stored;  // nullptr: no value
    BOOL loaded;
    int term;
    int note;
};

TEST_F(InsertTermTest, StoredColumnWidthsLoadOnlyWhenTheyAreTwoSoundNumbers) {
    const WidthCase cases[] = {
        {nullptr, FALSE, 375, 174},  {"300", FALSE, 375, 174},      {"300,200", TRUE, 300, 200},
        {" 250, 90", TRUE, 250, 90}, {"300,", FALSE, 375, 174},     {"300;200", FALSE, 375, 174},
        {"abc", FALSE, 375, 174},    {"0,100", FALSE, 375, 174},    {"-5,100", FALSE, 375, 174},
        {"100,20000", FALSE, 375, 174}, {"99999999999,1", FALSE, 375, 174},
    };
    for (const WidthCase& c : cases) {
        CInsertTermListBox fresh;
        ui.profile.DeleteValue("Term List Options", "Column Widths.1");
        if (c.stored != nullptr) ui.profile.WriteString("Term List Options", "Column Widths.1", c.stored);
        EXPECT_EQ(fresh.LoadColumnWidths(), c.loaded) << (c.stored ? c.stored : "(none)");
        EXPECT_EQ(fresh.GetKeptWidth(0), c.term) << (c.stored ? c.stored : "(none)");
        EXPECT_EQ(fresh.GetKeptWidth(1), c.note) << (c.stored ? c.stored : "(none)");
    }
}

TEST_F(InsertTermTest, IndexModeShowsTermsInOneFittedColumn) {
    index.Add("Genetics", {1});
    index.Add("Ecology", {2});
    kit.Bind(list);
    list.Init(&kit, &index.Store());
    list.ShowIndex(&index.Store());
    EXPECT_EQ(kit.GetColumnCount(), 1);
    EXPECT_EQ(kit.m_widths, (std::vector<int>{600}));
    EXPECT_EQ(Cell(0, 0), "Ecology");
    EXPECT_EQ(Cell(1, 0), "Genetics");
    Heading(0, "Term");
    Heading(1, "Note");
    GridNotify n;
    n.column = 2;
    EXPECT_FALSE(list.OnGetHeadingText(n));
    CStyledString text;
    EXPECT_FALSE(list.GetSelectedListEntry(text));  // only with a list file

    // Without a list document the widths written are the kept ones.
    list.SaveColumnWidths();
    EXPECT_EQ(ui.profile.GetString("Term List Options", "Column Widths.1"), CString("375,174"));
}

TEST_F(InsertTermTest, AListFileThatDoesNotOpenLeavesNoDocumentAndNoRows) {
    index.Add("Genetics", {1});
    kit.Bind(list);
    list.Init(&kit, &index.Store());
    // No application at all.
    EXPECT_FALSE(list.ShowListFile("/lists/none.bjl"));
    EXPECT_EQ(list.GetListDocument(), nullptr);

    ListApp app;
    EXPECT_FALSE(list.ShowListFile("/lists/none.bjl"));
    EXPECT_EQ(app.opened, (std::vector<CString>{"/lists/none.bjl"}));
    EXPECT_EQ(app.flags, UINT{kOpenNoWindow | kOpenReadOnly});
    EXPECT_EQ(list.GetListDocument(), nullptr);
    EXPECT_EQ(kit.GetRowCount(), 0);
    EXPECT_EQ(list.GetTree(), nullptr);
}

TEST_F(InsertTermTest, ListFilesShowTheirEntriesAndAJournalListItsThirdText) {
    TermTree terms("/terms.btl");
    TermTree journals("/journals.bjl");
    FakeListDoc termDoc(0x8006, terms,
                        {{"Apoptosis", {"Apoptosis", "cell death", "x"}}, {"Mitosis", {"Mitosis", "", ""}}});
    FakeListDoc journalDoc(CInsertTermListBox::kJournalListKind, journals,
                           {{"J Biol Chem", {"J Biol Chem", "J. Biol. Chem.", "Journal of Biological Chemistry"}},
                            {"Nature", {"Nature", "", "Nature"}}});
    ListApp app;
    app.docs["/lists/terms.btl"] = &termDoc;
    app.docs["/lists/journals.bjl"] = &journalDoc;
    ui.profile.WriteString("Term List Options", "Column Widths.1", "400,200");

    // Declared after the documents, so that it lets them go first.
    CInsertTermListBox shown;
    index.Add("Genetics", {1});
    kit.Bind(shown);
    shown.Init(&kit, &index.Store());
    EXPECT_EQ(shown.GetKeptWidth(0), 400);
    auto cell = [&](long row, int column) {
        GridNotify n;
        n.row = row;
        n.column = column;
        EXPECT_TRUE(shown.OnGetCellText(n));
        return n.text;
    };

    ASSERT_TRUE(shown.ShowListFile("/lists/terms.btl"));
    EXPECT_EQ(shown.GetListDocument(), &termDoc);
    EXPECT_EQ(termDoc.GetRefCount(), 1);
    EXPECT_FALSE(shown.IsJournalList());
    EXPECT_EQ(kit.GetColumnCount(), 2);
    // 400:200 is 66 and 33 percent of 600: 396 and 198, and 6 spare pixels.
    EXPECT_EQ(kit.m_widths, (std::vector<int>{399, 201}));
    EXPECT_TRUE(kit.m_redraw);
    EXPECT_EQ(cell(0, 0), "Apoptosis");
    EXPECT_EQ(cell(0, 1), "cell death");
    CStyledString text;
    kit.SetCurrentRow(0);
    ASSERT_TRUE(shown.GetSelectedListEntry(text));
    EXPECT_EQ(text.GetText(), "Apoptosis");

    // The user widens the note; the next file keeps that layout.
    kit.SetColumnWidth(0, 300);
    kit.SetColumnWidth(1, 300);
    ASSERT_TRUE(shown.ShowListFile("/lists/journals.bjl"));
    EXPECT_EQ(termDoc.GetRefCount(), 0);
    EXPECT_EQ(journalDoc.GetRefCount(), 1);
    EXPECT_TRUE(shown.IsJournalList());
    EXPECT_EQ(kit.m_widths, (std::vector<int>{300, 300}));
    EXPECT_EQ(cell(0, 0), "J Biol Chem");
    EXPECT_EQ(cell(0, 1), "Journal of Biological Chemistry");
    ASSERT_TRUE(shown.GetSelectedListEntry(text));
    EXPECT_EQ(text.GetText(), "J. Biol. Chem.");
    // A journal without an abbreviation gives no text to insert.
    kit.SetCurrentRow(1);
    EXPECT_EQ(cell(1, 0), "Nature");
    EXPECT_FALSE(shown.GetSelectedListEntry(text));

    // Saving takes the grid's widths while a list is shown.
    kit.SetColumnWidth(0, 420);
    kit.SetColumnWidth(1, 180);
    shown.SaveColumnWidths();
    EXPECT_EQ(ui.profile.GetString("Term List Options", "Column Widths.1"), CString("420,180"));

    // A file that does not open afterwards: the journal list is let go and
    // its tree leaves the grid.
    EXPECT_FALSE(shown.ShowListFile("/lists/missing.bjl"));
    EXPECT_EQ(journalDoc.GetRefCount(), 0);
    EXPECT_EQ(shown.GetListDocument(), nullptr);
    EXPECT_EQ(shown.GetTree(), nullptr);
    EXPECT_EQ(kit.GetRowCount(), 0);
    EXPECT_EQ(shown.GetKeptWidth(0), 420);

    // Showing an index lets a list go too.
    ASSERT_TRUE(shown.ShowListFile("/lists/terms.btl"));
    shown.ShowIndex(&index.Store());
    EXPECT_EQ(termDoc.GetRefCount(), 0);
    EXPECT_EQ(shown.GetListDocument(), nullptr);
    EXPECT_EQ(kit.GetColumnCount(), 1);
    EXPECT_EQ(cell(0, 0), "Genetics");
}

TEST_F(InsertTermTest, DoubleClickAndEnterTellTheDialog) {
    std::vector<int> codes;
    list.SetParentNotify([&](int code) { codes.push_back(code); });
    index.Add("Genetics", {1});
    kit.Bind(list);
    list.Init(&kit, &index.Store());
    codes.clear();
    GridNotify n;
    list.OnCellDoubleClick(n);
    list.OnEnterKey(n);
    EXPECT_EQ(codes, (std::vector<int>{2, 2}));
    EXPECT_TRUE(kit.m_commands.empty());
}

}  // namespace

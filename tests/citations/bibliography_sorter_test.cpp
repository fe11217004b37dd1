// The bibliography sorter: the parts of its entries, the reference-list
// orders of a citing run, ties across databases, the profile's stop lists,
// the program's collation, and its temporary file (private, and gone on
// every way out).

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <string>
#include <vector>

#include "base/option_settings.h"
#include "citations/bibliography_sorter.h"
#include "platform/core/charset.h"
#include "platform/core/exceptions.h"
#include "platform/core/fault_file_system.h"
#include "platform/core/file.h"
#include "platform/core/file_system.h"
#include "platform/core/mem_file_system.h"
#include "platform/core/temp_file.h"
#include "storage/db/db_record.h"
#include "storage/file/paged_file_format.h"
#include "tests/support/scripted_ui.h"
#include "tests/citations/temp_folder_scope.h"

namespace {

// Turns small records of author, title and date into sort entries through CBibliographySorter and
// checks them on two levels. KeyOf builds a single entry with BuildKey and takes its bytes apart
// without storing it; Walk reads back what AddRecord stored, in sorted order. Both need the sort
// spec set beforehand, since it decides which parts an entry gets. The option settings are reset
// before each test, because the stop lists live there and one test writes its own. The last two
// tests look at the sorter's temporary file, first on the real file system and then on one in
// memory that fails on demand.
struct Fields {
    const char* author = "";
    const char* title = "";
    const char* date = "";
};

// Fields 1, 4 and 20 hold the author, title and date. Fields keeps bare pointers, so a string
// passed through c_str() must outlive this call.
std::unique_ptr<DBRecord> MakeRecord(LONG id, const Fields& f) {
    auto r = std::make_unique<DBRecord>();
    r->SetRecordID(id);
    r->SetField(1, CStyledString(f.author));
    r->SetField(4, CStyledString(f.title));
    r->SetField(20, CStyledString(f.date));
    return r;
}

// The parts of an entry as texts, and its database ordinal and record id.
struct Split {
    std::vector<std::string> parts;
    std::uint32_t database = 0;
    std::int32_t id = 0;
};

// An entry of n bytes is a length byte, the parts with a NUL after each, then 4 bytes of database
// ordinal and 4 of record id.
Split SplitEntry(const BYTE* e, int n) {
    Split s;
    std::string cur;
    // Stops before the last 8 bytes: the two numbers there may contain zero bytes, which would be
    // taken for ends of parts.
    for (int i = 1; i < n - 8; ++i) {
        if (e[i] == 0) {
            s.parts.push_back(cur);
            cur.clear();
        } else {
            cur += static_cast<char>(e[i]);
        }
    }
    // The ordinal is read unsigned but the id signed, as record ids can be negative (one test
    // below stores -2).
    s.database = pagedfile::Get32(e + n - 8);
    s.id = pagedfile::GetS32(e + n - 4);
    return s;
}

// Also checks the length byte of each entry it builds: it counts the bytes after itself, hence n
// is entry[0] + 1.
Split KeyOf(const CBibliographySorter& sorter, const DBRecord& record, std::uint32_t database = 0) {
    BYTE entry[CBibliographySorter::kMaxEntryLength];
    int n = sorter.BuildKey(record, database, entry);
    EXPECT_EQ(n, entry[0] + 1);
    return SplitEntry(entry, n);
}

// The walk as (database, id) pairs.
std::vector<std::pair<std::uint32_t, LONG>> Walk(CBibliographySorter& sorter) {
    std::vector<std::pair<std::uint32_t, LONG>> out;
    // Without the rewind the walk would depend on where an earlier one had stopped.
    sorter.Rewind();
    std::uint32_t db = 0;
    LONG id = 0;
    while (sorter.NextEntry(db, id)) out.emplace_back(db, id);
    return out;
}

using citetest::TempFolderScope;

// The reset keeps stop lists written by one test from changing the keys of the next.
struct SorterTest : ::testing::Test {
    bxtest::ScriptedUi ui;
    SorterTest() { ResetOptionSettings(); }
};

// ---- parts of an entry ---------------------------------------------------------

struct PartCase {
    const char* name;
    Fields fields;
    int order;             // MakeCitationSortSpec's order
    bool surnameOnly;
    bool yearOnly;
    std::vector<std::string> parts;
};

TEST_F(SorterTest, PartsOfAnEntry) {
    // Dates are expected as hex digits: 87C60600 is 0x7C6 = 1990 with the top bit set, then month
    // 06 and day 00. In the first row the article and the comma drop out, and the two authors
    // become one part joined by a full stop.
    const PartCase cases[] = {
        {"author, title, date", {"Smith, John // Jones, K.", "The Art of War", "June 1990"}, 1, false, false,
         {"SMITH JOHN.JONES K", "ART OF WAR", "87C60600"}},
        {"author, date, title", {"Smith, John", "Art of War", "1990"}, 2, false, false,
         {"SMITH JOHN", "87C60000", "ART OF WAR"}},
        {"author-title falls back on the title", {"", "The Royal Society", "1990"}, 3, false, false,
         {"ROYAL SOCIETY", "ROYAL SOCIETY", "87C60000"}},
        {"first author only", {"Smith, John // Jones, K.", "T", "1990"}, 4, false, false,
         {"SMITH JOHN", "T", "87C60000"}},
        {"surname only", {"Smith, John", "T", "1990"}, 1, true, false, {"SMITH", "T", "87C60000"}},
        {"an = name drops a generic stop word", {"=The Royal Society", "T", ""}, 1, false, false,
         {"ROYAL SOCIETY", "T", ""}},
        {"an = name keeps a word the generic list lacks", {"=Royal Society", "T", ""}, 1, false, false,
         {"ROYAL SOCIETY", "T", ""}},
        {"a plain name keeps an article (the author list is empty)", {"The, Band", "T", ""}, 1, false, false,
         {"THE BAND", "T", ""}},
        {"year only clears month and day", {"A", "T", "June 5, 1990"}, 1, false, true, {"A", "T", "87C60000"}},
        {"a range gives the end date too", {"A", "T", "1990-1991"}, 1, false, false,
         {"A", "T", "87C6000087C70000"}},
        {"a B.C. year has bit 31 clear", {"A", "T", "44 B.C."}, 1, false, false, {"A", "T", "002C0000"}},
        {"a date without a year is its text", {"A", "T", "n.d."}, 1, false, false, {"A", "T", "N D"}},
    };
    // One sorter serves all the cases, so a new spec must fully replace the one before it. Nothing
    // is added to it; the entries are just built.
    CBibliographySorter sorter;
    for (const PartCase& c : cases) {
        SCOPED_TRACE(c.name);
        CSortSpec spec = MakeCitationSortSpec(c.order);
        spec.surnameOnly = c.surnameOnly ? TRUE : FALSE;
        spec.yearOnly = c.yearOnly ? TRUE : FALSE;
        sorter.SetSortSpec(spec);
        auto record = MakeRecord(7, c.fields);
        Split s = KeyOf(sorter, *record, 3);
        EXPECT_EQ(s.parts, c.parts);
        EXPECT_EQ(s.database, 3u);
        EXPECT_EQ(s.id, 7);
    }
}

TEST_F(SorterTest, PartsFillingTheBudgetDropTheRemainingKeys) {
    CBibliographySorter sorter;
    CSortSpec spec = MakeCitationSortSpec(1);
    // A fourth key after author, title and date, there to show what happens to a key for which no
    // room remains.
    spec.AddSortKey(kSortCodeRecordNumber);
    sorter.SetSortSpec(spec);
    // The author part (1 + NUL) leaves 117 bytes; the title stops 3 short
    // of them, the date gets the 2 bytes left (one digit), and nothing is
    // left for the record number.
    std::string longTitle(200, 'X');
    auto record = MakeRecord(1, {"A", longTitle.c_str(), "1990"});
    Split s = KeyOf(sorter, *record);
    // The three parts with their NULs take 2 + 115 + 2 = 119 bytes. The record number leaves no
    // part at all, not even an empty one.
    EXPECT_EQ(s.parts, (std::vector<std::string>{"A", std::string(114, 'X'), "8"}));
    // The id at the end lies outside the budget of the parts, so it survives even when they fill
    // it.
    EXPECT_EQ(s.id, 1);
}

TEST_F(SorterTest, StopListsComeFromTheProfile) {
    CStringArray authors;
    authors.push_back("von");
    // The lists are written before the sorter is made and given its spec, so the test doesn't show
    // whether a later change would reach an existing sorter.
    g_AuthorStopList.Write(authors);
    CStringArray generic;
    generic.push_back("der");
    g_GenericStopList.Write(generic);
    CBibliographySorter sorter;
    sorter.SetSortSpec(MakeCitationSortSpec(1));
    auto record = MakeRecord(1, {"von Neumann, John", "Der Spiegel", ""});
    EXPECT_EQ(KeyOf(sorter, *record).parts, (std::vector<std::string>{"NEUMANN JOHN", "SPIEGEL", ""}));
    auto article = MakeRecord(2, {"A", "The Times", ""});
    // The written generic list replaces the default one instead of adding to it: with "der" alone
    // in it, "The" stays.
    EXPECT_EQ(KeyOf(sorter, *article).parts[1], "THE TIMES");
}

// ---- orders --------------------------------------------------------------------

TEST_F(SorterTest, ReferenceListOrders) {
    // id: author, title, date
    const std::vector<std::pair<LONG, Fields>> records = {
        {1, {"Smith, J.", "Beta", "1990"}},
        {2, {"Smith, J.", "Alpha", "1995"}},
        {3, {"Adams, K. // Zorn, P.", "Gamma", "1980"}},
        {4, {"Adams, K. // Baker, L.", "Omega", "1985"}},
        {5, {"", "Delta", "1970"}},
    };
    struct OrderCase {
        int order;
        std::vector<LONG> ids;
    };
    // The two Smiths show which key follows the author: 2 before 1 means title (Alpha, Beta), 1
    // before 2 means date (1990, 1995). The two Adams records show whether the second author
    // counts: if so, Baker puts 4 before 3; if not, the title (Gamma, Omega) or the date (1980,
    // 1985) puts 3 first.
    const OrderCase cases[] = {
        // A record without author comes first (empty values first).
        {1, {5, 4, 3, 2, 1}},
        {2, {5, 4, 3, 1, 2}},
        // Author-title takes the title when there is no author: Delta sorts
        // among the authors' names.
        {3, {4, 3, 5, 2, 1}},
        // Only the first author: Adams's two by title, then date.
        {4, {5, 3, 4, 2, 1}},
        {5, {5, 3, 4, 1, 2}},
        {6, {3, 4, 5, 2, 1}},
    };
    for (const OrderCase& c : cases) {
        SCOPED_TRACE(c.order);
        // A new sorter for each order, so that the walk meets the five records once and under one
        // spec.
        CBibliographySorter sorter;
        sorter.SetSortSpec(MakeCitationSortSpec(c.order));
        // The record is destroyed at the end of the statement; the later walk has to manage with
        // what the sorter kept.
        for (const auto& [id, f] : records) sorter.AddRecord(*MakeRecord(id, f), 0);
        std::vector<LONG> ids;
        for (const auto& [db, id] : Walk(sorter)) ids.push_back(id);
        EXPECT_EQ(ids, c.ids);
    }
}

// An order out of range gives a spec without keys rather than an error, so a caller can tell by
// keyCount.
TEST_F(SorterTest, OrdersOutsideOneToSixHaveNoKeys) {
    for (int order : {-1, 0, 7, 8}) {
        SCOPED_TRACE(order);
        EXPECT_EQ(MakeCitationSortSpec(order).keyCount, 0);
    }
    CSortSpec spec = MakeCitationSortSpec(2);
    EXPECT_EQ(spec.keyCount, 3);
    EXPECT_TRUE(spec.emptyValuesFirst);
    EXPECT_FALSE(spec.firstAuthorOnly);
    EXPECT_FALSE(spec.surnameOnly);
    EXPECT_FALSE(spec.yearOnly);
}

TEST_F(SorterTest, EqualPartsGoByDatabaseThenRecordIdAndTheSameRecordIsStoredOnce) {
    CBibliographySorter sorter;
    sorter.SetSortSpec(MakeCitationSortSpec(1));
    // The same title with and without its article; two databases with equal
    // record ids.
    auto with = MakeRecord(9, {"Smith, J.", "The Art of War", "1990"});
    auto without = MakeRecord(4, {"Smith, J.", "Art of War", "1990"});
    auto negative = MakeRecord(-2, {"Smith, J.", "Art of War", "1990"});
    EXPECT_EQ(KeyOf(sorter, *with).parts, KeyOf(sorter, *without).parts);
    sorter.AddRecord(*with, 1);
    sorter.AddRecord(*without, 1);
    sorter.AddRecord(*with, 0);
    sorter.AddRecord(*without, 0);
    sorter.AddRecord(*negative, 0);
    sorter.AddRecord(*with, 1);  // again
    // The record count goes up with each AddRecord call, the repeated one included; the entry
    // count tells what is stored. Hence 6 against 5.
    EXPECT_EQ(sorter.GetRecordCount(), 6);
    EXPECT_EQ(sorter.GetEntryCount(), 5);
    using P = std::pair<std::uint32_t, LONG>;
    // The id is compared as a signed number: -2 comes before 4, while its bytes read as unsigned
    // would put it last.
    EXPECT_EQ(Walk(sorter), (std::vector<P>{{0, -2}, {0, 4}, {0, 9}, {1, 4}, {1, 9}}));
}

TEST_F(SorterTest, DatesAndEmptyValues) {
    CBibliographySorter sorter;
    sorter.SetSortSpec(MakeCitationSortSpec(2));
    sorter.AddRecord(*MakeRecord(1, {"Smith", "T", "1990"}), 0);
    sorter.AddRecord(*MakeRecord(2, {"Smith", "T", "44 B.C."}), 0);
    sorter.AddRecord(*MakeRecord(3, {"Smith", "T", ""}), 0);
    sorter.AddRecord(*MakeRecord(4, {"Smith", "T", "1066"}), 0);
    std::vector<LONG> ids;
    for (const auto& [db, id] : Walk(sorter)) ids.push_back(id);
    // Author and title are equal, so the date part decides: empty, then 002C0000 (44 B.C.),
    // 842A0000 (1066) and 87C60000 (1990). The top bit of the later years is what puts them after
    // the B.C. one.
    EXPECT_EQ(ids, (std::vector<LONG>{3, 2, 4, 1}));

    CSortSpec last = MakeCitationSortSpec(2);
    // With this flag off the same empty date goes behind 1990, although it was added first.
    last.emptyValuesFirst = FALSE;
    CBibliographySorter other;
    other.SetSortSpec(last);
    other.AddRecord(*MakeRecord(3, {"Smith", "T", ""}), 0);
    other.AddRecord(*MakeRecord(1, {"Smith", "T", "1990"}), 0);
    EXPECT_EQ(Walk(other).front().second, 1);
}

TEST_F(SorterTest, PartsCompareByTheProgramsCollationNotByBytes) {
    // In byte order 0xC9 (E acute) comes after every ASCII letter; the
    // collation puts it with E.
    CBibliographySorter sorter;
    sorter.SetSortSpec(MakeCitationSortSpec(1));
    sorter.AddRecord(*MakeRecord(1, {"Zola, E.", "T", ""}), 0);
    // The literal is split because a hex escape takes in all hex digits after it, and the "c" of
    // "cole" is one.
    sorter.AddRecord(*MakeRecord(2, {"\xC9" "cole, A.", "T", ""}), 0);
    sorter.AddRecord(*MakeRecord(3, {"Edgar, B.", "T", ""}), 0);
    sorter.AddRecord(*MakeRecord(4, {"Dupont, C.", "T", ""}), 0);
    std::vector<LONG> ids;
    for (const auto& [db, id] : Walk(sorter)) ids.push_back(id);
    EXPECT_EQ(ids, (std::vector<LONG>{4, 2, 3, 1}));
}

TEST_F(SorterTest, ManyRecordsWalkInKeyOrder) {
    // Enough entries for a tree of several levels.
    CBibliographySorter sorter;
    sorter.SetSortSpec(MakeCitationSortSpec(1));
    for (LONG id = 0; id < 3000; ++id) {
        // 7919 and 3000 have no common factor, so the 3000 ids give 3000 different authors in
        // scattered order: id 1 gives 1919, id 2 gives 838. The entries therefore arrive unsorted
        // and none are equal.
        std::string author = "Author" + std::to_string((id * 7919) % 3000);
        sorter.AddRecord(*MakeRecord(id, {author.c_str(), "T", ""}), static_cast<std::uint32_t>(id % 3));
    }
    auto walked = Walk(sorter);
    ASSERT_EQ(walked.size(), 3000u);
    std::string previous;
    for (const auto& [db, id] : walked) {
        // The author is worked out again from the id, in capitals as in the key.
        std::string author = "AUTHOR" + std::to_string((id * 7919) % 3000);
        // Neighbours are compared with the program's collation, the same rule the tree has to
        // follow; a byte or number comparison could disagree.
        EXPECT_LE(charset::Collate(previous, author), 0) << author;
        previous = author;
    }
}

// ---- the temporary file ---------------------------------------------------------

TEST_F(SorterTest, TheFileIsPrivateAndRemovedWithTheSorter) {
    // Must be in place before the sorter is made, as the sorter's file is expected in this folder.
    TempFolderScope temp;
    CString path;
    {
        CBibliographySorter sorter;
        // Kept outside the block, since the sorter can't be asked for its path once it is gone.
        path = sorter.GetFilePath();
        ASSERT_EQ(path.rfind(temp.Folder() + "/bx", 0), 0u) << path;
        struct stat st {};
        ASSERT_EQ(::stat(path.c_str(), &st), 0);
        // The mask leaves out the file type and keeps the permission and special bits, so just
        // reading and writing by the owner passes.
        EXPECT_EQ(st.st_mode & 07777, 0600u);
        sorter.SetSortSpec(MakeCitationSortSpec(1));
        sorter.AddRecord(*MakeRecord(1, {"A", "T", ""}), 0);
    }
    EXPECT_FALSE(CFile::Exists(path));
}

TEST_F(SorterTest, AFileThatCannotBeMadeOrOpenedLeavesNothingBehind) {
    // The name is made first; then the file is created (open 1) and opened
    // (open 2).
    for (int failing : {1, 2}) {
        SCOPED_TRACE(failing);
        CMemFileSystem mem;
        CFaultFileSystem faults(mem);
        // The sorter takes no file system argument; the scope puts the failing one in its place
        // for the constructor call below.
        CFileSystemScope scope(faults);
        faults.FailOpen(failing, EACCES);
        // A constructor that throws gets no destructor call for its own object, so the file has to
        // be removed on the way out of the constructor.
        EXPECT_THROW(CBibliographySorter(), CFileException);
        faults.Reset();
        CStringArray names;
        // Asks the memory file system directly, past the layer of faults.
        ASSERT_EQ(mem.ListFolder("/tmp", names), 0);
        // The message is evaluated only on failure, when there is a first name to show.
        EXPECT_TRUE(names.empty()) << names.front();
    }
}

}  // namespace

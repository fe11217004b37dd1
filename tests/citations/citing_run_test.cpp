// The citing run's reference list: the orders over two databases with
// equal record ids, reference numbers and year letters written back into
// the citations, a record that cannot be loaded, a run over no citations,
// unknown output kinds, and golden RTF, HTML and text lists.

#include "citations/citing_run.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "bibliography/bibliography_settings.h"
#include "citations/bibliography_sorter.h"
#include "platform/core/exceptions.h"
#include "platform/core/file.h"
#include "tests/citations/citation_fixture.h"
#include "tests/citations/temp_folder_scope.h"

namespace {

using citetest::Cite;

// Reference list: numbered "n. Author. Date. Title."; in-text: author and
// date.
const char* const kStyle = R"style(bibrex-style 1
layout title="References" order=2 ascending=1 numbering=1 start=1 prefix="" suffix=". " alignment=2
section in-text
template "<Author> <Date>"
punctuation left="(" right=")" separator="; " ranges=0 range-separator="-" sort=1
date 20 year-format=0
section default
template "<Author>. <Date>. <Title>."
date 20 year-format=0
)style";

// Binary mode keeps the CR LF ends as written, which the byte-for-byte golden comparison needs. A
// file that cannot be opened reads as an empty string, so a missing golden file shows up as a
// mismatch, not as an exception.
std::string ReadFile(const CString& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The lines of a plain-text list (CR LF ends), empty lines dropped.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::string cur;
    // CR and LF each end a line. In "A\r\nB" the CR stores "A" and the LF finds cur empty and adds
    // nothing, so the pair counts once. Blank paragraphs vanish in the same way, so no test built
    // on this helper can see them.
    for (char c : text) {
        if (c == '\r' || c == '\n') {
            if (!cur.empty()) lines.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    // A last line without a line end is still kept.
    if (!cur.empty()) lines.push_back(cur);
    return lines;
}

// Fixture for runs that take the style as an open document. Tests change settings.m_refList, call
// List, then read the numbers and letters the run wrote into their citations.
class CitingRunTest : public citetest::CitationTest {
protected:
    void SetUp() override {
        CitationTest::SetUp();
        style = MakeStyle(kStyle);
        // A fatal failure in SetUp keeps the test body from running, so the tests may dereference
        // style without checking it.
        ASSERT_NE(style, nullptr);
        settings.m_refList.m_title = CStyledString("References");
        settings.m_refList.m_bNumbering = 1;
        settings.m_refList.m_nStart = 1;
    }

    // Writes the list of kind; returns its text and removes the file.
    std::string List(CCitationItemArray& citations, int kind = kCitationOutputText) {
        CString path;
        // The run writes numbers and letters into citations, which is why List takes them by
        // non-const reference. A test has to call List before it looks at Numbers or Letters.
        WriteReferenceList(citations, settings, *style, nullptr, kind, path);
        // EXPECT, because the ASSERT macros return without a value and do not compile in a
        // function that returns a string.
        EXPECT_FALSE(path.empty());
        std::string text = ReadFile(path);
        CFile::Remove(path);
        return text;
    }

    // The folder the lists are written to. Tests ask it for the files left behind, so each list
    // has to be removed once it has been read.
    citetest::TempFolderScope temp;
    COutputStyleDoc* style = nullptr;
    CCitationSettings settings;
};

// The numbers in the order of the citations, not of the list. A reference cited twice shows its
// number twice.
std::vector<int> Numbers(const CCitationItemArray& citations) {
    std::vector<int> out;
    for (const auto& c : citations) out.push_back(c.m_nReferenceNumber);
    return out;
}

// The year letters as indexes, in citation order: 0 is no letter, 1 is "a", 2 is "b".
std::vector<int> Letters(const CCitationItemArray& citations) {
    std::vector<int> out;
    for (const auto& c : citations) out.push_back(c.m_nLetterIndex);
    return out;
}

// A reference is identified by database and record id together. Five citations name four
// references: the fourth repeats the first, and the others differ in the database, the id or both.
TEST_F(CitingRunTest, OrdersOverTwoDatabasesWithEqualRecordIds) {
    DBDocument* a = OpenDatabase("a.bdt");
    DBDocument* b = OpenDatabase("b.bdt");
    const LONG a1 = AddRecord(a, {{1, "Smith, J."}, {4, "Beta"}, {20, "1990"}});
    const LONG a2 = AddRecord(a, {{1, "Jones, K."}, {4, "Alpha"}, {20, "1991"}});
    const LONG b1 = AddRecord(b, {{1, "Adams, P."}, {4, "Gamma"}, {20, "1995"}});
    const LONG b2 = AddRecord(b, {{1, "Smith, J."}, {4, "Beta"}, {20, "1990"}});
    // Without equal ids the test would still pass but prove nothing: only then would a run that
    // looks at the id alone merge Smith of a with Adams of b.
    ASSERT_EQ(a1, b1);
    ASSERT_EQ(a2, b2);
    struct Case {
        int order;
        std::vector<int> numbers;  // per citation: a1, b1, a2, a1 again, b2
        // The expected entries without the title; left empty, only their count and the numbers are
        // checked.
        std::vector<std::string> lines;
    };
    // Numbers in a column of tabs; the author's period merges with the
    // template's.
    auto entry = [](int n, const std::string& text) { return "\t" + std::to_string(n) + ". \t" + text; };
    const std::string smith = "Smith, J. 1990. Beta.";
    const std::string smithA = "Smith, J. 1990a. Beta.";
    const std::string smithB = "Smith, J. 1990b. Beta.";
    const std::string adams = "Adams, P. 1995. Gamma.";
    const std::string jones = "Jones, K. 1991. Alpha.";
    // Numbers follow the list and are then read back per citation. In order 1 the list is Adams 1,
    // Jones 2, Smith of a 3, Smith of b 4, so the citations a1, b1, a2, a1, b2 get 3, 1, 2, 3, 4.
    // In order 7 it is a1, a2, b1, b2, which gives 1, 3, 2, 1, 4.
    const Case cases[] = {
        // Citation order: no letters.
        {0, {1, 2, 3, 1, 4}, {entry(1, smith), entry(2, adams), entry(3, jones), entry(4, smith)}},
        {-3, {1, 2, 3, 1, 4}, {entry(1, smith), entry(2, adams), entry(3, jones), entry(4, smith)}},
        // The two Smiths are equal but for their database: the first
        // cited database first.
        {1, {3, 1, 2, 3, 4}, {entry(1, adams), entry(2, jones), entry(3, smithA), entry(4, smithB)}},
        {2, {3, 1, 2, 3, 4}, {}},
        {3, {3, 1, 2, 3, 4}, {}},
        {4, {3, 1, 2, 3, 4}, {}},
        {5, {3, 1, 2, 3, 4}, {}},
        {6, {3, 1, 2, 3, 4}, {}},
        // No keys: database, then record id.
        {7, {1, 3, 2, 1, 4}, {entry(1, smithA), entry(2, jones), entry(3, adams), entry(4, smithB)}},
        {9, {1, 3, 2, 1, 4}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.order);
        settings.m_refList.m_nOrder = c.order;
        // Built anew for each order, since the run before has written its numbers and letters into
        // the array.
        CCitationItemArray citations = {Cite(a, a1), Cite(b, b1), Cite(a, a2), Cite(a, a1), Cite(b, b2)};
        std::vector<std::string> lines = Lines(List(citations));
        // Fatal, because front and erase below are undefined on an empty vector.
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.front(), "References");
        lines.erase(lines.begin());
        if (!c.lines.empty()) {
            EXPECT_EQ(lines, c.lines);
        }
        // Four entries for five citations: the repeated one adds no second entry.
        EXPECT_EQ(lines.size(), 4u);
        EXPECT_EQ(Numbers(citations), c.numbers);
    }
}

// The start value is given to the first entry of the list, not to the first citation. In order 2
// Adams leads the list and gets 10, so Smith, cited first, gets 11.
TEST_F(CitingRunTest, NumbersStartAtTheListsStartValue) {
    DBDocument* a = OpenDatabase("a.bdt");
    const LONG r1 = AddRecord(a, {{1, "Smith, J."}, {4, "Beta"}, {20, "1990"}});
    const LONG r2 = AddRecord(a, {{1, "Adams, P."}, {4, "Gamma"}, {20, "1995"}});
    settings.m_refList.m_nStart = 10;
    for (int order : {0, 2}) {
        SCOPED_TRACE(order);
        settings.m_refList.m_nOrder = order;
        CCitationItemArray citations = {Cite(a, r1), Cite(a, r2), Cite(a, r1)};
        // Called only for the numbers it writes back; the text is not needed.
        List(citations);
        EXPECT_EQ(Numbers(citations), order == 0 ? (std::vector<int>{10, 11, 10}) : (std::vector<int>{11, 10, 11}));
    }
}

// Letters go to references that share author and year, counted in list order even when another
// label stands between them. In the first case Alpha gets "a", Amber of 1985 gets none, and Beta
// still continues with "b".
TEST_F(CitingRunTest, YearLettersGoByLabelOverTheWholeList) {
    DBDocument* a = OpenDatabase("a.bdt");
    struct Rec {
        const char* author;
        const char* title;
        const char* date;
    };
    struct Case {
        const char* name;
        int order;
        std::vector<Rec> records;
        std::vector<int> letters;  // per record, cited in this order
    };
    const Case cases[] = {
        // Title before date: Amber (1985) lies between the two 1990 papers.
        {"order 1 with another label between", 1,
         {{"Smith, J.", "Alpha", "1990"}, {"Smith, J.", "Amber", "1985"}, {"Smith, J.", "Beta", "1990"}}, {1, 0, 2}},
        {"order 2: three in a row, then back to 0", 2,
         {{"Smith, J.", "C", "1990"}, {"Smith, J.", "A", "1990"}, {"Smith, J.", "B", "1990"}, {"Smith, J.", "D", "1991"}},
         {3, 1, 2, 0}},
        {"labels compare normalised", 2,
         {{"Smith, J.", "A", "1990"}, {"SMITH, J.", "B", "1990"}, {"Jones, K.", "C", "1990"}}, {1, 2, 0}},
        {"citation order gives no letters", 0, {{"Smith, J.", "A", "1990"}, {"Smith, J.", "B", "1990"}}, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        settings.m_refList.m_nOrder = c.order;
        CCitationItemArray citations;
        // Records of earlier cases stay in the database. They do not disturb later ones, because a
        // list holds only what is cited.
        for (const Rec& r : c.records)
            citations.push_back(Cite(a, AddRecord(a, {{1, r.author}, {4, r.title}, {20, r.date}})));
        std::string text = List(citations);
        EXPECT_EQ(Letters(citations), c.letters);
        // The one case where the text is checked too: the lettered entries must print 1990a and
        // 1990b with the unlettered 1985 between them.
        if (c.order == 1) {
            EXPECT_EQ(Lines(text), (std::vector<std::string>{"References", "\t1. \tSmith, J. 1990a. Alpha.",
                                                              "\t2. \tSmith, J. 1985. Amber.",
                                                              "\t3. \tSmith, J. 1990b. Beta."}));
        }
    }
}

// Whether letters are given depends on the in-text template. The list's template here does print
// the date, yet no letters are assigned.
TEST_F(CitingRunTest, NoDateInTheInTextTemplateGivesNoLetters) {
    COutputStyleDoc* noDate = MakeStyle(R"(bibrex-style 1
section in-text
template "<Author>"
section default
template "<Author>. <Date>."
)");
    ASSERT_NE(noDate, nullptr);
    DBDocument* a = OpenDatabase("a.bdt");
    // Same author and same year, so the pair shares a label and would be lettered if the in-text
    // template printed the date.
    CCitationItemArray citations = {Cite(a, AddRecord(a, {{1, "Smith, J."}, {20, "1990"}})),
                                    Cite(a, AddRecord(a, {{1, "Smith, J."}, {20, "1990"}}))};
    // Order 0 gives no letters with any template, so it would not show what the template does.
    settings.m_refList.m_nOrder = 2;
    CString path;
    // Called directly because List passes the fixture's own style, whose in-text template has a
    // date.
    WriteReferenceList(citations, settings, *noDate, nullptr, kCitationOutputText, path);
    CFile::Remove(path);
    EXPECT_EQ(Letters(citations), (std::vector<int>{0, 0}));
}

// A failed run must leave nothing behind: no path, no file and no changed numbers. It is tried in
// citation order and in a sorted order.
TEST_F(CitingRunTest, ARecordThatCannotBeLoadedFailsTheRunAndLeavesNoFile) {
    DBDocument* a = OpenDatabase("a.bdt");
    const LONG r1 = AddRecord(a, {{1, "Smith, J."}, {20, "1990"}});
    for (int order : {0, 2}) {
        SCOPED_TRACE(order);
        settings.m_refList.m_nOrder = order;
        // Emptied for each order, as exactly one message is expected below.
        ui.messages.Clear();
        // The numbers 7 and 8 differ from the 1 and 2 a finished run would give, so any write-back
        // before the failure would show. No record has the id r1 + 100.
        CCitationItemArray citations = {Cite(a, r1, 7), Cite(a, r1 + 100, 8)};
        // Set to a value first, so that the empty path below proves that the run itself cleared
        // it.
        CString path = "untouched";
        EXPECT_THROW(WriteReferenceList(citations, settings, *style, nullptr, kCitationOutputText, path),
                     CUserException);
        EXPECT_TRUE(path.empty());
        EXPECT_TRUE(temp.Files().empty());
        // The record's own message, once; the numbers are not half-assigned.
        ASSERT_EQ(ui.messages.Messages().size(), 1u);
        EXPECT_NE(ui.messages.Single().text.find("a.bdt"), CString::npos);
        EXPECT_EQ(Numbers(citations), (std::vector<int>{7, 8}));
    }
}

// An empty run is not an error. A file is still written, as List expects a path, and it holds just
// the title.
TEST_F(CitingRunTest, NoCitationsGiveTheTitleOnly) {
    for (int order : {0, 2}) {
        SCOPED_TRACE(order);
        settings.m_refList.m_nOrder = order;
        CCitationItemArray none;
        EXPECT_EQ(Lines(List(none)), (std::vector<std::string>{"References"}));
    }
}

// 4 and -1 are no output kinds. They raise CNotSupportedException, not the CUserException of a bad
// record, and the folder must stay empty.
TEST_F(CitingRunTest, UnknownKindsFailBeforeAFileExists) {
    DBDocument* a = OpenDatabase("a.bdt");
    CCitationItemArray citations = {Cite(a, AddRecord(a, {{1, "Smith, J."}}))};
    for (int kind : {4, -1}) {
        SCOPED_TRACE(kind);
        CString path;
        EXPECT_THROW(WriteReferenceList(citations, settings, *style, nullptr, kind, path), CNotSupportedException);
        EXPECT_TRUE(path.empty());
        EXPECT_TRUE(temp.Files().empty());
    }
}

TEST_F(CitingRunTest, TheListsFileIsPrivate) {
    DBDocument* a = OpenDatabase("a.bdt");
    CCitationItemArray citations = {Cite(a, AddRecord(a, {{1, "Smith, J."}}))};
    CString path;
    WriteReferenceList(citations, settings, *style, nullptr, kCitationOutputRtf, path);
    // rfind with position 0 matches only at the start, so this tests that the path begins with the
    // folder and "bx".
    EXPECT_EQ(path.rfind(temp.Folder() + "/bx", 0), 0u) << path;
    // The mask drops the set-id and sticky bits. What remains must be exactly read and write for
    // the owner, with nothing for group or others.
    EXPECT_EQ(std::filesystem::status(path).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    CFile::Remove(path);
}

// The list is Jones 1, Smith's Alpha 2, Smith's Beta 3. Cited as Beta, Jones, Alpha, the numbers
// are 3, 1, 2 in every output kind.
TEST_F(CitingRunTest, GoldenLists) {
    DBDocument* a = OpenDatabase("a.bdt");
    DBDocument* b = OpenDatabase("b.bdt");
    const LONG s1 = AddRecord(a, {{1, "Smith, J."}, {4, "Alpha"}, {20, "1990"}});
    const LONG s2 = AddRecord(a, {{1, "Smith, J."}, {4, "Beta"}, {20, "1990"}});
    // The byte E9 puts a letter outside ASCII into the list, so each golden file also fixes how
    // its format writes one.
    const LONG j1 = AddRecord(b, {{1, "Jones, K. // Zorn, P."}, {4, "Caf\xE9 Society"}, {20, "1991"}});
    settings.m_refList.m_nOrder = 2;
    struct Case {
        int kind;
        const char* file;
    };
    for (const Case& c : {Case{kCitationOutputRtf, "reference_list.rtf"}, Case{kCitationOutputRtfWordPerfect, "reference_list_wp.rtf"},
                          Case{kCitationOutputHtml, "reference_list.htm"}, Case{kCitationOutputText, "reference_list.txt"}}) {
        SCOPED_TRACE(c.file);
        CCitationItemArray citations = {Cite(a, s2), Cite(b, j1), Cite(a, s1)};
        const std::string got = List(citations, c.kind);
        const std::string golden = std::string(BX_FIXTURES_DIR) + "/citations/" + c.file;
        // With this variable set the golden file is overwritten before it is read, so the
        // comparison below then passes for any output. Check the changed files by eye before
        // keeping them.
        if (std::getenv("BX_UPDATE_GOLDEN") != nullptr) {
            // The temporary stream closes at the end of this statement, so ReadFile sees the
            // complete file.
            std::ofstream(golden, std::ios::binary) << got;
        }
        EXPECT_EQ(got, ReadFile(golden));
        EXPECT_EQ(Numbers(citations), (std::vector<int>{3, 1, 2}));
    }
}

}  // namespace

namespace {

// Fixture for GenerateCitationOutput, which opens the style from the path in the settings. The
// style therefore has to be saved to disk with UseStyle before the run.
class GenerateTest : public CitingRunTest {
protected:
    // Saves a style made from text under name and names it in the settings.
    void UseStyle(const std::string& text, const CString& name) {
        COutputStyleDoc* doc = NewStyle();
        ASSERT_NE(doc, nullptr);
        CString error;
        // A failed ASSERT leaves only UseStyle; the calling test goes on with the style path it
        // had before.
        ASSERT_TRUE(ReadStyleText(text, *doc, error)) << error;
        SaveAndClose(doc, File(name));
        settings.m_strStylePath = File(name);
    }

    // The plain texts of the in-text citations.
    static std::vector<std::string> Texts(const CStyledStringArray& formatted) {
        std::vector<std::string> out;
        for (int i = 0; i < formatted.GetSize(); ++i) out.push_back(formatted.GetAt(i).GetText());
        return out;
    }
};

// The joined pair prints in the entry of its first citation and leaves the second entry empty.
// Jones comes before Smith in it although Smith is cited first. Beta follows Alpha in the list, so
// s2 is 1990b and number 3.
TEST_F(GenerateTest, InTextCitationsByTheKindOfTemplate) {
    struct Case {
        const char* name;
        const char* inText;
        std::vector<std::string> texts;
    };
    // Citations: s2, then j joined to it, then s1, then s2 alone again.
    const Case cases[] = {
        {"author and date", "<Author> <Date>", {"(Jones, K. and Zorn, P. 1991; Smith, J. 1990b)", "", "(Smith, J. 1990a)", "(Smith, J. 1990b)"}},
        {"numbers only", "<Citation Number>", {"(1; 3)", "", "(2)", "(3)"}},
        // A mixed template prints each citation's own number.
        {"number and author", "<Citation Number>. <Author>", {"(1. Jones, K. and Zorn, P.; 3. Smith, J.)", "", "(2. Smith, J.)", "(3. Smith, J.)"}},
    };
    DBDocument* a = OpenDatabase("a.bdt");
    DBDocument* b = OpenDatabase("b.bdt");
    const LONG s1 = AddRecord(a, {{1, "Smith, J."}, {4, "Alpha"}, {20, "1990"}});
    const LONG s2 = AddRecord(a, {{1, "Smith, J."}, {4, "Beta"}, {20, "1990"}});
    const LONG j = AddRecord(b, {{1, "Jones, K. // Zorn, P."}, {4, "Gamma"}, {20, "1991"}});
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text = std::string(kStyle);
        // 15 is the length of "<Author> <Date>". Only the in-text template has that exact text;
        // the default one has a period after the author.
        text.replace(text.find("<Author> <Date>"), 15, c.inText);
        UseStyle(text, "style" + std::to_string(++n) + ".bos");
        settings.m_refList.m_nOrder = 2;
        // Orders the citations inside a group, apart from the order of the list set above.
        settings.m_citation.m_nSortOrder = 1;
        CCitationItemArray citations = {Cite(a, s2), Cite(b, j, 0, TRUE), Cite(a, s1), Cite(a, s2)};
        CStyledStringArray formatted;
        CString path;
        GenerateCitationOutput(citations, settings, kCitationOutputText, formatted, path);
        EXPECT_EQ(Texts(formatted), c.texts);
        EXPECT_EQ(Numbers(citations), (std::vector<int>{3, 1, 2, 3}));
        // The title and three entries, as s2 is cited twice.
        EXPECT_EQ(Lines(ReadFile(path)).size(), 4u);
        CFile::Remove(path);
    }
}

// The style is opened before the list is written, so a missing one leaves neither a path nor a
// file.
TEST_F(GenerateTest, AStyleThatDoesNotOpenFailsBeforeAFileExists) {
    DBDocument* a = OpenDatabase("a.bdt");
    CCitationItemArray citations = {Cite(a, AddRecord(a, {{1, "Smith, J."}}))};
    settings.m_strStylePath = File("missing.bos");
    CStyledStringArray formatted;
    CString path;
    EXPECT_THROW(GenerateCitationOutput(citations, settings, kCitationOutputText, formatted, path), CUserException);
    EXPECT_TRUE(path.empty());
    EXPECT_TRUE(temp.Files().empty());
}

TEST_F(GenerateTest, NoCitationsGiveTheTitleAndNoCitations) {
    UseStyle(kStyle, "style.bos");
    CCitationItemArray none;
    CStyledStringArray formatted;
    CString path;
    GenerateCitationOutput(none, settings, kCitationOutputText, formatted, path);
    EXPECT_EQ(formatted.GetSize(), 0);
    EXPECT_EQ(Lines(ReadFile(path)), (std::vector<std::string>{"References"}));
    CFile::Remove(path);
}

}  // namespace

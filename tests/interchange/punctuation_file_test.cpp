// Punctuation files read into output styles: the records, the element
// lines, both byte tables, the bounds, the workform questions and the
// option tables.

#include "interchange/punctuation_file.h"

#include <gtest/gtest.h>

#include <array>
#include <fstream>

#include "formatting/output_style_doc.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/temp_dir.h"

namespace {

// Answers Select Workform from a list (nullopt: Cancel) and records the names.
class ScriptedSelect : public ISelectWorkformPrompt {
public:
    // Installs itself for the lifetime of the object and restores the earlier prompt afterwards.
    ScriptedSelect() : m_previous(SetSelectWorkformPrompt(this)) {}
    ~ScriptedSelect() override { SetSelectWorkformPrompt(m_previous); }
    bool SelectWorkform(const CString& name, std::int16_t& workform) override {
        asked.push_back(name);
        // The name is recorded before this test, so a cancelled question still counts as asked. An
        // empty list also cancels, so a test must supply as many answers as the file has unknown
        // names. A cancelling answer is not removed and would cancel further questions too.
        if (answers.empty() || answers.front() < -1) return false;
        workform = static_cast<std::int16_t>(answers.front());
        answers.erase(answers.begin());
        return true;
    }
    std::vector<int> answers;  // below -1: Cancel
    std::vector<CString> asked;

private:
    ISelectWorkformPrompt* m_previous;
};

class PunctuationTest : public ::testing::Test {
protected:
    // doc is a member of the fixture and must not delete itself. OnNewDocument gives it its
    // initial state before anything is read into it.
    void SetUp() override {
        doc.m_bAutoDelete = false;
        ASSERT_TRUE(doc.OnNewDocument());
    }
    // Reads bytes as a punctuation file into doc.
    bool Read(const std::string& bytes) {
        const std::string path = dir.File("in.bnc");
        // Binary mode keeps the CR and LF bytes as given, and the dialect tests depend on them.
        // The temporary stream is destroyed at the end of the statement, so the file is flushed
        // and closed before it is read.
        std::ofstream(path, std::ios::binary) << bytes;
        return ReadPunctuationFile(path, doc);
    }
    // Returns the template in escaped form, in which "<\x01\x04>" is the marker of field 4 and
    // bytes outside plain text show as hex. A missing section fails the test, but the helper still
    // returns a string.
    std::string Template(std::uint16_t number) {
        COutputStyleSection section;
        EXPECT_TRUE(doc.HasSection(number)) << number;
        EXPECT_TRUE(doc.LoadSection(number, section));
        return EscapeStyledText(section.m_template);
    }
    COutputStyleSection Section(std::uint16_t number) {
        COutputStyleSection section;
        EXPECT_TRUE(doc.LoadSection(number, section));
        return section;
    }

    bxtest::TempDir dir;
    bxtest::ScriptedUi ui;
    COutputStyleDoc doc;
};

// "@@" ends the reading at once, so the workform list after it creates no section. The in-text
// template is there all the same.
TEST_F(PunctuationTest, EndMarkFirstLeavesOnlyTheCitationNumber) {
    EXPECT_TRUE(Read("@@\r\n $IF @A\r\n(@4@)\r\n"));
    EXPECT_TRUE(doc.GetSectionNumbers().empty());
    EXPECT_EQ(EscapeStyledText(doc.m_inTextSection.m_template), "<\\x01\\xFB>");
}

// A percent sign starts a comment when nothing but blanks comes before it. Later in an element
// line it is text, and the empty line adds nothing.
TEST_F(PunctuationTest, CommentsAreSkippedAndOtherLinesAreElements) {
    EXPECT_TRUE(Read(" $IF @A\r\n \t% a comment @4@\r\n\r\n(@4@) % not a comment\r\n"));
    EXPECT_EQ(Template(0), "|(<\\x01\\x04>) % not a comment");
}

// 0xAE and 0xAF open and close a group and come out as 0xAB and 0xBB. The blank after the closing
// byte ends up inside the group, since the closing mark is written after the trailing text. The 3
// in the author record sets both list numbers.
TEST_F(PunctuationTest, GroupAroundAnAuthorElement) {
    EXPECT_TRUE(Read(" $IF @A @B\r\n $AUTHOR @0@3@0@0@0@0@0@0@0@0@\r\n\xAE(@1@)\xAF \r\n"));
    for (std::uint16_t n : {0, 1}) {
        EXPECT_EQ(Template(n), "\\xAB|(<\\x01\\x01>) \\xBB") << n;
        const CAuthorListPage list = Section(n).m_authorFormat[0].m_listPage;
        EXPECT_EQ(list.m_bAbbreviated, 1);
        EXPECT_EQ(list.m_nListFirst, 3);
        EXPECT_EQ(list.m_nIfAtLeast, 3);
    }
}

// The names A to D stand for sections 0 to 3. The second list names A alone, so section 0 loses
// its two elements and receives field 9, while section 1 keeps what it had.
TEST_F(PunctuationTest, EachWorkformListEmptiesItsTargets) {
    EXPECT_TRUE(Read(" $IF @A @B\r\n@4@.\r\n@10@,\r\n $IF @A\r\n@9@;\r\n"));
    EXPECT_EQ(Template(0), "<\\x01\\x09>;");
    EXPECT_EQ(Template(1), "<\\x01\\x04>.<\\x01\\x0A>,");
}

TEST_F(PunctuationTest, ElementsBeforeAnyWorkformListHaveNoTarget) {
    EXPECT_TRUE(Read("@4@.\r\n"));
    EXPECT_TRUE(doc.GetSectionNumbers().empty());
}

// The texts come in pairs around day, month and year: "a" and "b", "(" and "c", "d" and ").".
// Layout 10 is month, day, year, so "(" leads, "c" + "a" and "b" + "d" form the separators, and
// ")." is the tail.
TEST_F(PunctuationTest, DateLayoutTenWritesItsLeadAndTail) {
    EXPECT_TRUE(Read(" $IF @A\r\n $DATE @10@1@1@1@a@b@(@c@d@).@0@\r\n@12@\r\n"));
    EXPECT_EQ(Template(0), "|(<\\x01\\x0C>).");
    const CDateFormatDlg date = Section(0).m_dateFormat[0];
    EXPECT_EQ(date.m_nFirstComponent, kDateComponentMonth);
    EXPECT_EQ(date.m_nSecondComponent, kDateComponentDay);
    EXPECT_EQ(date.m_nThirdComponent, kDateComponentYear);
    EXPECT_EQ(date.m_strFirstSeparator.GetText(), "ca");
    EXPECT_EQ(date.m_strSecondSeparator.GetText(), "bd");
    EXPECT_EQ(date.m_bEnabled, 1);
}

TEST_F(PunctuationTest, MacintoshFileTranslatesAndReadsNumbersAsBytes) {
    // The lone CR after the first line makes the file a Macintosh file.
    EXPECT_TRUE(Read(" $IF @A\r\xA5@-2@\r"));
    // The bullet is translated from 0xA5 to 0x95. The number -2 is taken as a byte, 256 - 2 = 254
    // or 0xFE, whereas in a DOS file the same number gives 0xFF.
    EXPECT_EQ(Template(0), "|\\x95<\\x01\\xFE>");
}

TEST_F(PunctuationTest, DosElementNumbers) {
    // -2 is the author (type 0, code 255); -3, -1 and 0 skip the line; -5
    // is a byte.
    EXPECT_TRUE(Read(" $IF @A\r\n@-2@\r\n@-3@x\r\n@-1@y\r\n@0@z\r\nno fields\r\n@-5@\r\n"));
    // The letters x, y and z are missing because their whole lines are skipped, as is the line
    // without an element. The last marker is 256 - 5 = 251, or 0xFB.
    EXPECT_EQ(Template(0), "<\\x01\\xFF><\\x01\\xFB>");
}

TEST_F(PunctuationTest, ToggleBytesBecomeStylesInBothDialects) {
    // DOS: 0xCC bold, 0xBA italic, 0xC0 underline; the toggles carry over
    // lines and are reset by a workform list.
    EXPECT_TRUE(Read(" $IF @A\r\n\xCC>x@4@\xBAy\r\n@9@\xC0z\xBA\xC0\xCC.\r\n $IF @B\r\n@4@\r\n"));
    // Traced: bold on for ">x", italic added for "y", underline added for "z" on the next line,
    // then three toggles clear all of them before the full stop. The ">" after a toggle byte stays
    // ordinary text.
    EXPECT_EQ(Template(0), "|{b}>x<\\x01\\x04>{bi}y<\\x01\\x09>{biu}z{}.");
    EXPECT_EQ(Template(1), "<\\x01\\x04>");
    // Macintosh: 0xB0 and 0xE0 bold, 0xA4 italic, 0x5F and 0xE4 underline.
    EXPECT_TRUE(Read(" $IF @A\r\xB0@4@\xA4_a\xE0\xE4\xA4_b\r"));
    // Both bytes for a style switch the same state: bold goes on with 0xB0 and off with 0xE0.
    // After "a" bold, underline and italic go off one by one, and the underscore switches
    // underline on again for "b".
    EXPECT_EQ(Template(0), "|{b}<\\x01\\x04>{biu}a{u}b");
}

// "^" becomes the byte 0x0A. A ">" at the start, or after "^", is not kept as text but puts a
// second "|" behind the leading text. In the last case the group opens before "p" and closes after
// "s", although its marks stood further in.
TEST_F(PunctuationTest, LeadingTextRules) {
    EXPECT_TRUE(Read(" $IF @A @B @C @D\r\n"
                     " $IF @A\r\n^>x@4@\r\n $IF @B\r\n>y@4@\r\n $IF @C\r\n^z@4@\r\n"
                     " $IF @D\r\n^>p\xAE^q@4@r\xAFs\r\n"));
    EXPECT_EQ(Template(0), "|\\x0Ax|<\\x01\\x04>");
    EXPECT_EQ(Template(1), "|y|<\\x01\\x04>");
    EXPECT_EQ(Template(2), "|\\x0Az<\\x01\\x04>");
    EXPECT_EQ(Template(3), "\\xAB|\\x0Ap||\\x0Aq<\\x01\\x04>rs\\xBB");
}

TEST_F(PunctuationTest, LongLinesKeepTheirFirst255Bytes) {
    const std::string tail = "x@7@" + std::string(296, 'z');
    // The element line is cut inside its trailing text; the rest of it is not
    // read as a line of its own (it would add an element of field 7).
    EXPECT_TRUE(Read(" $IF @A\r\n@4@" + std::string(252, 'a') + tail + "\r\n@9@\r\n"));
    // "@4@" takes 3 bytes and the letters 252, exactly 255 together, so the cut falls right before
    // "x@7@". Reading resumes at the next line, which is why field 9 follows directly.
    EXPECT_EQ(Template(0), "<\\x01\\x04>" + std::string(252, 'a') + "<\\x01\\x09>");
}

TEST_F(PunctuationTest, UnknownWorkformAsksAndUsesTheChosenNumber) {
    ScriptedSelect select;
    // One number for each unknown name, in the order of the list. Both names then receive the
    // elements that follow.
    select.answers = {7, 1234};
    const std::string longName(32, 'Q');
    EXPECT_TRUE(Read(" $IF @NoSuchForm @" + longName + "\r\n@4@\r\n"));
    ASSERT_EQ(select.asked.size(), 2u);
    EXPECT_EQ(select.asked[0], "NoSuchForm");
    EXPECT_EQ(select.asked[1], longName);
    EXPECT_EQ(ui.messages.Texts()[0], "The workform \"NoSuchForm\" couldn't be found, please select the correct workform.");
    // The sections carry the chosen numbers, 7 and 1234.
    EXPECT_EQ(doc.GetSectionNumbers(), (std::vector<std::uint16_t>{7, 1234}));
    EXPECT_EQ(Template(1234), "<\\x01\\x04>");
}

TEST_F(PunctuationTest, CancelInSelectWorkformAbandons) {
    ScriptedSelect select;
    // A value below -1 makes the script cancel. "A" is known and is not asked about, so one
    // question is recorded, and the read reports false.
    select.answers = {-5};
    EXPECT_FALSE(Read(" $IF @A @NoSuchForm\r\n@4@\r\n"));
    EXPECT_EQ(select.asked.size(), 1u);
}

// The two ways to fail differ: a cancelled question returns false, while a file that cannot be
// opened throws.
TEST_F(PunctuationTest, MissingFileThrowsItsFileError) {
    EXPECT_THROW(ReadPunctuationFile(dir.File("none.bnc"), doc), CFileException);
}

TEST_F(PunctuationTest, TextsOfRecordsReachTheAuthorOptions) {
    // The literal is split after \xBA because the "e" of "et al." is a hex digit and would
    // otherwise be read as part of the escape.
    EXPECT_TRUE(Read(" $IF @A\r\n $DASH @1@\xCC---\xCC\r\n $SEPS @; @ & @\xBA" "et al.\xBA\r\n"
                     " $AUTHOR @0@99@0@0@0@0@0@0@0@0@\r\n@1@\r\n@16@\r\n"));
    // Field 1 uses author sheet 0 and field 16 uses sheet 2, so both must show the texts of the
    // records read before them. The 99 in second place leaves the list unabbreviated, where a 3
    // switched abbreviation on.
    for (std::size_t sheet : {0u, 2u}) {
        const CAuthorFormatSheet s = Section(0).m_authorFormat[sheet];
        EXPECT_EQ(s.m_listPage.m_bAbbreviated, 0);
        EXPECT_EQ(s.m_listPage.m_nRepeatedAuthors, kRepeatedAuthorsReplace);
        EXPECT_EQ(EscapeStyledText(s.m_listPage.m_strReplacement), "{b}---");
        EXPECT_EQ(EscapeStyledText(s.m_listPage.m_strAbbreviation), "{i}et al.");
        EXPECT_EQ(s.m_separatorsPage.m_strBetweenEach.GetText(), "; ");
        EXPECT_EQ(s.m_separatorsPage.m_strBeforeLast.GetText(), " & ");
    }
    // Sheet 1 (field 7) had no element: defaults.
    EXPECT_EQ(Section(0).m_authorFormat[1].m_listPage.m_nRepeatedAuthors, kRepeatedAuthorsPrint);
}

TEST_F(PunctuationTest, PartialRecordsKeepWhatParsed) {
    // "$SEPS" with one text sets only the first separator; "$AUTHOR" with
    // nine numbers is ignored; "$DATE" with its numbers only sets formats.
    EXPECT_TRUE(Read(" $IF @A\r\n $SEPS @; \r\n $AUTHOR @0@1@1@1@1@0@0@0@0@\r\n $DATE @4@3@3@3@x\r\n@1@\r\n@12@\r\n"));
    const COutputStyleSection s = Section(0);
    const CAuthorFormatSheet defaults;
    EXPECT_EQ(s.m_authorFormat[0].m_separatorsPage.m_strBetweenEach.GetText(), "; ");
    EXPECT_EQ(s.m_authorFormat[0].m_separatorsPage.m_strBeforeLast, defaults.m_separatorsPage.m_strBeforeLast);
    EXPECT_EQ(s.m_authorFormat[0].m_listPage.m_bAbbreviated, defaults.m_listPage.m_bAbbreviated);
    // The third number of the incomplete record is 1, which in a complete record would set the
    // first author's capitals to 1. The 0 here shows that none of its values was applied.
    EXPECT_EQ(s.m_authorFormat[0].m_namesPage.m_nFirstCapitals, 0);
    EXPECT_EQ(s.m_dateFormat[0].m_nDayFormat, kDayFormatRoman);
    EXPECT_EQ(s.m_dateFormat[0].m_nMonthFormat, kMonthFormatRoman);
    EXPECT_EQ(s.m_dateFormat[0].m_nYearFormat, kYearFormatRoman);
    // Layout 4 with empty texts: the date is written by its layout.
    EXPECT_EQ(s.m_dateFormat[0].m_nThirdComponent, kDateComponentDay);
    EXPECT_EQ(Template(0), "<\\x01\\x01><\\x01\\x0C>");
}

// ---- The option tables ------------------------------------------------------

struct NamesCase {
    int a2, a3, a4, a7, a8, a9;
    int firstCaps, otherCaps, firstOrder, otherOrder, firstInitials, otherInitials;
};

// Defaults of the names page: order 1 and 1, initials 0 and 0, capitals 0
// and 0; -1 below stands for "left as it was" (the default).
constexpr int kDefaultOrder = kNameOrderLastCommaFirstMiddle;
// A 5 in an input column is outside the lists and leaves its target at the default. For initials,
// a4 = 1 sets the first author and 99 sets both. The value is 2, plus 2 for a7, plus 1 for a8; the
// first author counts 1 and 99, the others count 99 alone. So a4, a7, a8 of 99, 1, 99 give 2 + 2 +
// 1 = 5 and 2 + 1 = 3.
const NamesCase kNamesCases[] = {
    // a2
    {0, 5, 5, 0, 0, 5, 0, 0, kDefaultOrder, kDefaultOrder, 0, 0},
    {1, 5, 5, 0, 0, 5, 1, 0, kDefaultOrder, kDefaultOrder, 0, 0},
    {99, 5, 5, 0, 0, 5, 1, 1, kDefaultOrder, kDefaultOrder, 0, 0},
    // a3 with a9
    {5, 0, 5, 0, 0, 0, 0, 0, 2, 2, 0, 0},
    {5, 0, 5, 0, 0, 1, 0, 0, 2, 1, 0, 0},
    {5, 0, 5, 0, 0, 99, 0, 0, 1, 1, 0, 0},
    {5, 1, 5, 0, 0, 0, 0, 0, 1, kDefaultOrder, 0, 0},
    {5, 1, 5, 0, 0, 1, 0, 0, 1, kDefaultOrder, 0, 0},
    {5, 1, 5, 0, 0, 99, 0, 0, 0, 2, 0, 0},
    {5, 99, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    // a4 with a7, a8
    {5, 5, 0, 1, 1, 5, 0, 0, kDefaultOrder, kDefaultOrder, 0, 0},
    {5, 5, 1, 0, 0, 5, 0, 0, kDefaultOrder, kDefaultOrder, 2, 0},
    {5, 5, 1, 0, 1, 5, 0, 0, kDefaultOrder, kDefaultOrder, 3, 0},
    {5, 5, 1, 0, 99, 5, 0, 0, kDefaultOrder, kDefaultOrder, 3, 0},
    {5, 5, 1, 1, 0, 5, 0, 0, kDefaultOrder, kDefaultOrder, 4, 0},
    {5, 5, 1, 99, 0, 5, 0, 0, kDefaultOrder, kDefaultOrder, 4, 0},
    {5, 5, 1, 1, 1, 5, 0, 0, kDefaultOrder, kDefaultOrder, 5, 0},
    {5, 5, 1, 99, 99, 5, 0, 0, kDefaultOrder, kDefaultOrder, 5, 0},
    {5, 5, 99, 0, 0, 5, 0, 0, kDefaultOrder, kDefaultOrder, 2, 2},
    {5, 5, 99, 0, 1, 5, 0, 0, kDefaultOrder, kDefaultOrder, 3, 2},
    {5, 5, 99, 0, 99, 5, 0, 0, kDefaultOrder, kDefaultOrder, 3, 3},
    {5, 5, 99, 1, 0, 5, 0, 0, kDefaultOrder, kDefaultOrder, 4, 2},
    {5, 5, 99, 1, 1, 5, 0, 0, kDefaultOrder, kDefaultOrder, 5, 2},
    {5, 5, 99, 1, 99, 5, 0, 0, kDefaultOrder, kDefaultOrder, 5, 3},
    {5, 5, 99, 99, 0, 5, 0, 0, kDefaultOrder, kDefaultOrder, 4, 4},
    {5, 5, 99, 99, 1, 5, 0, 0, kDefaultOrder, kDefaultOrder, 5, 4},
    {5, 5, 99, 99, 99, 5, 0, 0, kDefaultOrder, kDefaultOrder, 5, 5},
    // values outside the lists leave their targets
    {5, 5, 99, 2, 0, 5, 0, 0, kDefaultOrder, kDefaultOrder, 0, 0},
};

TEST_F(PunctuationTest, AuthorNumbersSetTheNamesPage) {
    for (const NamesCase& c : kNamesCases) {
        const std::string record = " $AUTHOR @0@99@" + std::to_string(c.a2) + "@" + std::to_string(c.a3) + "@" +
                                   std::to_string(c.a4) + "@0@0@" + std::to_string(c.a7) + "@" +
                                   std::to_string(c.a8) + "@" + std::to_string(c.a9) + "@";
        // Clears the options of the previous row, since many rows expect defaults.
        doc.DeleteContents();
        ASSERT_TRUE(Read(" $IF @A\r\n" + record + "\r\n@30@\r\n")) << record;
        // Field 30 reads its options from author sheet 3.
        const CAuthorNamesPage names = Section(0).m_authorFormat[3].m_namesPage;
        EXPECT_EQ(names.m_nFirstCapitals, c.firstCaps) << record;
        EXPECT_EQ(names.m_nOtherCapitals, c.otherCaps) << record;
        EXPECT_EQ(names.m_nFirstOrder, c.firstOrder) << record;
        EXPECT_EQ(names.m_nOtherOrder, c.otherOrder) << record;
        EXPECT_EQ(names.m_nFirstInitials, c.firstInitials) << record;
        EXPECT_EQ(names.m_nOtherInitials, c.otherInitials) << record;
    }
}

// Describes one date layout and how the six texts are shared out. The component shown first gives
// the lead and the last one the tail. A separator is the text after one component joined to the
// text before the next. Layout 5 is year, day, month: lead "5", separators "6" + "1" and "2" +
// "3", tail "4".
struct LayoutCase {
    int layout;
    std::array<int, 3> components;
    const char* lead;
    const char* tail;
    const char* sep1;  // nullptr: left as it was
    const char* sep2;
};

constexpr int kM = kDateComponentMonth, kD = kDateComponentDay, kY = kDateComponentYear, kN = kDateComponentNone;
// Texts: S1 "1" S2 "2" (day), S3 "3" S4 "4" (month), S5 "5" S6 "6" (year).
const LayoutCase kLayouts[] = {
    {1, {kY, kN, kN}, "5", "6", nullptr, nullptr},  {2, {kY, kM, kN}, "5", "4", "63", nullptr},
    {3, {kY, kD, kN}, "5", "2", "61", nullptr},     {4, {kY, kM, kD}, "5", "2", "63", "41"},
    {5, {kY, kD, kM}, "5", "4", "61", "23"},        {6, {kM, kN, kN}, "3", "4", nullptr, nullptr},
    {7, {kM, kY, kN}, "3", "6", "45", nullptr},     {8, {kM, kD, kN}, "3", "2", "41", nullptr},
    {9, {kM, kY, kD}, "3", "2", "45", "61"},        {10, {kM, kD, kY}, "3", "6", "41", "25"},
    {11, {kD, kN, kN}, "1", "2", nullptr, nullptr}, {12, {kD, kM, kN}, "1", "4", "23", nullptr},
    {13, {kD, kY, kN}, "1", "6", "25", nullptr},    {14, {kD, kY, kM}, "1", "4", "25", "63"},
    {15, {kD, kM, kY}, "1", "6", "23", "45"},
};

TEST_F(PunctuationTest, DateLayoutsAndFormats) {
    const CDateFormatDlg defaults;
    // Indexed by the record's value minus 1. Values 1 and 2 are both numeric for day and month;
    // they differ in the padding flag checked below.
    const int dayFormat[] = {kDayFormatNumeric, kDayFormatNumeric, kDayFormatRoman};
    const int monthFormat[] = {kMonthFormatNumeric, kMonthFormatNumeric, kMonthFormatRoman,
                               kMonthFormatFull,    kMonthFormatThreeLetters, kMonthFormatAbbreviated};
    const int yearFormat[] = {kYearFormatFourDigits, kYearFormatTwoDigits, kYearFormatRoman};
    for (const LayoutCase& c : kLayouts) {
        // Every value of d2, d3 and d4 comes up over the rows.
        const int d2 = 1 + c.layout % 3, d3 = 1 + c.layout % 6, d4 = 1 + (c.layout + 1) % 3, d5 = c.layout % 2;
        // The texts are the digits 1 to 6, so the result shows which text went where. For layout
        // 10 the record starts with 10, 2, 5, 3 and ends with 0: a padded numeric day, a
        // three-letter month, a Roman year, and an enabled format.
        const std::string record = " $DATE @" + std::to_string(c.layout) + "@" + std::to_string(d2) + "@" +
                                   std::to_string(d3) + "@" + std::to_string(d4) + "@1@2@3@4@5@6@" +
                                   std::to_string(d5) + "@";
        doc.DeleteContents();
        // Field 20 uses the second date record; B "b" comes before the lead.
        ASSERT_TRUE(Read(" $IF @A\r\n" + record + "\r\nb@20@a\r\n")) << record;
        // The element's own text stays outside the date's: for layout 10 the result is "|b3", the
        // marker of field 20 (0x14), then "6a".
        EXPECT_EQ(Template(0), std::string("|b") + c.lead + "<\\x01\\x14>" + c.tail + "a") << record;
        const CDateFormatDlg date = Section(0).m_dateFormat[1];
        EXPECT_EQ(date.m_nFirstComponent, c.components[0]) << record;
        EXPECT_EQ(date.m_nSecondComponent, c.components[1]) << record;
        EXPECT_EQ(date.m_nThirdComponent, c.components[2]) << record;
        EXPECT_EQ(date.m_strFirstSeparator.GetText(), c.sep1 ? c.sep1 : defaults.m_strFirstSeparator.GetText());
        EXPECT_EQ(date.m_strSecondSeparator.GetText(), c.sep2 ? c.sep2 : defaults.m_strSecondSeparator.GetText());
        EXPECT_EQ(date.m_nDayFormat, dayFormat[d2 - 1]) << record;
        EXPECT_EQ(date.m_nMonthFormat, monthFormat[d3 - 1]) << record;
        EXPECT_EQ(date.m_nYearFormat, yearFormat[d4 - 1]) << record;
        // One flag serves day and month, so a 2 in either place sets it.
        EXPECT_EQ(date.m_bPadWithZeros, d2 == 2 || d3 == 2 ? 1 : 0) << record;
        // The last number is inverted: 0 enables and 1 does not.
        EXPECT_EQ(date.m_bEnabled, d5 == 0 ? 1 : 0) << record;
        // The other date records keep their defaults.
        EXPECT_EQ(Section(0).m_dateFormat[0].m_nFirstComponent, defaults.m_nFirstComponent);
    }
}

// The table ends at 15. With 16 the texts 1 to 6 are not written around field 21, and the format
// values of 9 change nothing.
TEST_F(PunctuationTest, DateLayoutOutsideTheTableIsAnOrdinaryElement) {
    EXPECT_TRUE(Read(" $IF @A\r\n $DATE @16@9@9@9@1@2@3@4@5@6@0@\r\nb@21@a\r\n"));
    EXPECT_EQ(Template(0), "|b<\\x01\\x15>a");
    const CDateFormatDlg defaults;
    const CDateFormatDlg date = Section(0).m_dateFormat[2];
    EXPECT_EQ(date.m_nFirstComponent, defaults.m_nFirstComponent);
    EXPECT_EQ(date.m_nMonthFormat, defaults.m_nMonthFormat);
}

TEST_F(PunctuationTest, ArbitraryBytesStoreSectionsThatLoadBack) {
    // Pieces of records and bytes of every kind, in a fixed pseudo-random
    // order; every unknown name is answered.
    ScriptedSelect select;
    // The mix includes the end mark, both line ends, toggle and group bytes, and a 300-byte run
    // that exceeds the 255 bytes kept of a line.
    const std::vector<std::string> pieces = {" $IF ", " $DATE ", " $AUTHOR ", " $DASH ", " $SEPS ", "@", "@@", "-2",
                                             "12", "99", "\r", "\n", "\r\n", "^>", "\xAE", "\xAF", "\xCC", "\xB0",
                                             "%", " ", "A", "Q", std::string(40, 'w'), std::string(300, 'x')};
    std::uint32_t seed = 12345;
    // Assigns the new seed and returns 15 of its upper bits, because the low bits of such a
    // generator repeat after short periods. The fixed seed makes a failing round repeatable by its
    // number.
    const auto next = [&] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7FFF; };
    for (int round = 0; round < 200; ++round) {
        // All 64 answers of a round are the same section number from 0 to 39. They have to outlast
        // the unknown names, because an empty list means Cancel and the read would return false.
        select.answers.assign(64, static_cast<int>(next() % 40));
        std::string bytes;
        const int count = static_cast<int>(next() % 80);
        for (int i = 0; i < count; ++i) {
            if (next() % 4 == 0)
                bytes += static_cast<char>(next() & 0xFF);
            else
                bytes += pieces[next() % pieces.size()];
        }
        doc.DeleteContents();
        ASSERT_TRUE(Read(bytes)) << round;
        // Reading must accept these bytes, and whatever sections come out of them must load again;
        // their content is not checked.
        for (const std::uint16_t n : doc.GetSectionNumbers()) {
            COutputStyleSection section;
            EXPECT_TRUE(doc.LoadSection(n, section)) << round;
        }
    }
}

TEST(PunctuationToggles, ConvertStyleToggleCodesKeepsStatesAcrossCalls) {
    CStyledString text;
    // Split after the first code because "b" would extend the hex escape, and the same goes for
    // the letters that follow.
    text.SetText("a\x87" "b\x88" "c\x89" "d\x87" "e");
    // The three states are passed by reference and updated, in the order italic, underline, bold.
    // 0x87 switches bold, 0x88 italic and 0x89 underline; the second 0x87 turns bold off again,
    // which leaves the other two on.
    int italic = 0, underline = 0, bold = 0;
    ConvertStyleToggleCodes(text, italic, underline, bold);
    EXPECT_EQ(EscapeStyledText(text), "a{b}b{bi}c{biu}d{iu}e");
    EXPECT_EQ(bold, 0);
    EXPECT_EQ(italic, 1);
    EXPECT_EQ(underline, 1);
    CStyledString next;
    next.SetText("f");
    // This text has no codes of its own, so its styles come entirely from the states left by the
    // first call.
    ConvertStyleToggleCodes(next, italic, underline, bold);
    EXPECT_EQ(EscapeStyledText(next), "{iu}f");
}

}  // namespace

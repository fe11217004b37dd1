// The record formatter and its elements: sections chosen per workform, entry
// numbers, paragraph ends, journals through a journal list, alternate text,
// the reports of sections that cannot be used, titles in every case, groups
// and the in-text path with its citation number.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "formatting/output_sink.h"
#include "formatting/output_style_doc.h"
#include "formatting/record_formatter.h"
#include "framework/term_grid_list_box.h"
#include "output/text_writer.h"
#include "platform/core/archive.h"
#include "platform/core/mem_file.h"
#include "storage/db/db_record.h"
#include "tests/formatting/recording_writer.h"
#include "tests/formatting/style_test_app.h"

namespace {

using fmttest::RecordingWriter;

// A template in the stored form: "<N>" is field N, "<RN>" the record
// number, "<A>" Author, "<T>" Title, "<D>" Date, "<AT>" Author-Title, "<CN>"
// the citation number; everything else is copied.
CStyledString Stored(const std::string& text) {
    static const std::map<std::string, int> pseudo = {{"RN", 0xFF}, {"A", 0xFE}, {"AT", 0xFD},
                                                      {"T", 0xFC}, {"CN", 0xFB}, {"D", 0xFA}};
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const std::size_t close = text.find('>', i);
        if (text[i] == '<' && close != std::string::npos) {
            const std::string name = text.substr(i + 1, close - i - 1);
            int code = -1;
            if (auto it = pseudo.find(name); it != pseudo.end()) {
                code = it->second;
            } else if (!name.empty() && name.find_first_not_of("0123456789") == std::string::npos) {
                // An empty name is ruled out first: find_first_not_of gives npos for it as well,
                // and stoi would throw.
                code = std::stoi(name);
            }
            if (code >= 0) {
                // The marker is four bytes, with a single byte for the code: "<4>" becomes 3C 01
                // 04 3E and "<RN>" becomes 3C 01 FF 3E. The cast keeps only the low byte, so a
                // number above 255 would turn into another field's code.
                out += "\x3C\x01";
                out += static_cast<char>(code);
                out += '\x3E';
                i = close;
                continue;
            }
        }
        out += text[i];
    }
    return CStyledString(CString(out));
}

struct Rec {
    int form;
    long number;
    std::map<int, std::string> fields;
};

// A journal list answering from a table: title -> abbreviation.
class ScriptedJournalList : public CFileBasedDocument, public IListDocument {
public:
    // The list lives on the test's stack, so it must not delete itself when the formatter drops
    // the last reference.
    explicit ScriptedJournalList(std::map<CString, CString> entries) : m_entries(std::move(entries)) {
        m_bAutoDelete = false;
    }
    CBFile& GetFile() override { return m_file; }
    std::uint16_t GetFileKind() const override { return CInsertTermListBox::kJournalListKind; }
    std::uint16_t GetFileVersion() const override { return 769; }
    std::int16_t GetHeaderTag1() const override { return 0; }
    std::int16_t GetHeaderTag2() const override { return 0; }
    BTStringKeyStore* GetListTree() override { return nullptr; }
    BOOL ReadListEntry(const BTreeCursor&, std::array<CString, 3>&) override { return FALSE; }
    // Looks up the plain text by exact match. A listed title gives a string built from the
    // abbreviation alone, without the title's styles; an unlisted one comes back unchanged. A
    // blank abbreviation is returned as it is, so falling back to the title is left to the
    // formatter. Misses count in lookups too.
    void LookupEntry(const CStyledString& text, CStyledString& result) override {
        ++lookups;
        auto it = m_entries.find(text.GetText());
        result = it != m_entries.end() ? CStyledString(it->second) : text;
    }
    int lookups = 0;

private:
    std::map<CString, CString> m_entries;
    CBFile m_file;
};

// Gives each test a fresh output style and the means to run records through a real formatter into
// memory. Tests fill the style through Section or directly, then call Format or drive a formatter
// themselves; sections go in first, because formatting reads them from the style.
class FormatterTest : public fmttest::StyleTest {
protected:
    void SetUp() override {
        StyleTest::SetUp();
        style = NewStyle();
        ASSERT_NE(style, nullptr);
        hold = CDocumentPtr(style);
    }
    void TearDown() override {
        // Must come before the base TearDown, which releases documents until their count is zero
        // and closes them; a later release from hold would then be one too many.
        hold.Reset();
        StyleTest::TearDown();
    }

    void Section(std::uint16_t number, const std::string& text) {
        COutputStyleSection s;
        s.m_template = Stored(text);
        style->StoreSection(number, s);
    }

    std::unique_ptr<DBRecord> MakeRecord(const Rec& r) {
        auto record = std::make_unique<DBRecord>();
        record->m_bAutoDelete = false;
        record->SetWorkformID(r.form);
        record->SetRecordNumber(r.number);
        for (const auto& [f, text] : r.fields) record->SetField(f, CStyledString(CString(text)));
        return record;
    }

    struct Options {
        int numbered = 0;
        int alignment = 1;
        int start = 1;
        int spaceAfter = 0;
        BOOL alternate = FALSE;
        CString path;
        CDocument* journals = nullptr;
        CFieldSet printed{CFieldSet::kAllFields};
        // Looks at the formatter after the records, before End.
        std::function<void(CBibliographyFormatter&)> after;
    };

    // The text writer's bytes for the records formatted in one run.
    std::string Format(const std::vector<Rec>& recs, const Options& o) {
        // Declared first so that it outlives the writer, and the writer the formatter, since each
        // is given a pointer to the one before.
        CMemFile file;
        CTextWriter writer;
        writer.AttachFile(&file);
        // Set on the page before Begin, because Begin copies the page's paragraph over the
        // writer's current one.
        writer.page.para.spaceAfter = o.spaceAfter;
        CBibliographyFormatter formatter(style, o.journals, o.start);
        formatter.SetWriter(&writer);
        formatter.SetNumberingFlag(o.numbered);
        formatter.SetAlternateTextFlag(o.alternate);
        formatter.GetNumbering().Set(o.numbered, o.alignment, CStyledString("["), CStyledString("]"));
        formatter.SetPrintedFields(o.printed);
        formatter.Begin(o.path);
        for (const Rec& r : recs) formatter.FormatRecord(*MakeRecord(r));
        if (o.after) o.after(formatter);
        formatter.End();
        const std::vector<BYTE>& bytes = file.GetBytes();
        return std::string(bytes.begin(), bytes.end());
    }
    std::string Format(const std::vector<Rec>& recs) { return Format(recs, Options{}); }

    COutputStyleDoc* style = nullptr;
    CDocumentPtr hold;
};

TEST_F(FormatterTest, EachRecordGetsItsWorkformsSectionOrTheDefault) {
    Section(0, "J: <4>.");
    Section(2, "");                 // an empty section
    Section(3, "<CN>");             // a section of nothing but an unprintable code
    Section(COutputStyleDoc::kDefaultSection, "D: <4>.");
    // Form 1 has no section and form 2 an empty one, so both use the default. Form 3 has a section
    // with content, so the default stays out: "<CN>" prints nothing in a reference list and only
    // the paragraph end remains.
    EXPECT_EQ(Format({{0, 1, {{4, "own"}}},
                      {1, 2, {{4, "none"}}},
                      {2, 3, {{4, "empty"}}},
                      {3, 4, {{4, "code 251"}}}}),
              "J: own.\r\nD: none.\r\nD: empty.\r\n\r\n");
    EXPECT_TRUE(ui.messages.Messages().empty());
}

TEST_F(FormatterTest, AStyleWithoutADefaultSectionFormatsNothingForOtherWorkforms) {
    Section(0, "<4>");
    EXPECT_EQ(Format({{1, 1, {{4, "lost"}}}, {0, 2, {{4, "kept"}}}}), "kept\r\n");
}

TEST_F(FormatterTest, EntryNumbersFollowTheAlignmentAndTheCounterAlwaysAdvances) {
    Section(COutputStyleDoc::kDefaultSection, "<4>");
    const std::vector<Rec> recs = {{0, 1, {{4, "A"}}}, {0, 2, {{4, "B"}}}};
    struct Case {
        int numbered;
        int alignment;
        const char* expected;
    };
    // Alignment 0 puts a tab after the number, 1 a tab on both sides, 2 none at all. The counter
    // starts at 5, so the second entry shows 6; the last row drops number and tabs together.
    const std::vector<Case> cases = {
        {1, 0, "[5]\tA\r\n[6]\tB\r\n"},
        {1, 1, "\t[5]\tA\r\n\t[6]\tB\r\n"},
        {1, 2, "[5]A\r\n[6]B\r\n"},
        {0, 1, "A\r\nB\r\n"},
    };
    for (const Case& c : cases) {
        Options o;
        o.numbered = c.numbered;
        o.alignment = c.alignment;
        o.start = 5;
        EXPECT_EQ(Format(recs, o), c.expected) << c.numbered << " " << c.alignment;
    }
    // With numbering off the counter still moves.
    Options o;
    // Two records from a start of 1 leave the counter at 3, the number the next entry would take.
    // The checks run inside the callback because the formatter exists only within Format.
    o.after = [](CBibliographyFormatter& formatter) {
        EXPECT_EQ(formatter.m_nEntryCounter, 3);
        formatter.Restart(TRUE);
        EXPECT_EQ(formatter.m_nEntryCounter, 1);
    };
    Format(recs, o);
}

TEST_F(FormatterTest, EveryEntryEndsItsParagraphWithTheDefaultSpaceAfter) {
    // The line break in the template stands outside any field, so it prints even when field 11 is
    // empty: with no extra space, record B gives "B", the break, and then its own paragraph end,
    // "B\r\n\r\n".
    Section(COutputStyleDoc::kDefaultSection, "<4>\n<11>");
    const std::vector<Rec> recs = {{0, 1, {{4, "A"}, {11, "a"}}}, {0, 2, {{4, "B"}}}};
    struct Case {
        int spaceAfter;
        const char* expected;
    };
    // A line break inside the entry gets no extra space; Page Break adds a
    // form feed after the paragraph end.
    for (const Case& c : std::vector<Case>{{0, "A\r\na\r\nB\r\n\r\n"},
                                          {1, "A\r\na\r\n\r\nB\r\n\r\n\r\n"},
                                          {4, "A\r\na\r\n\fB\r\n\r\n\f"}}) {
        Options o;
        o.spaceAfter = c.spaceAfter;
        EXPECT_EQ(Format(recs, o), c.expected) << c.spaceAfter;
    }
}

TEST_F(FormatterTest, AHeadingIsWrittenBeforeTheNextEntryAndCanRestartTheNumbers) {
    Section(COutputStyleDoc::kDefaultSection, "<4>");
    RecordingWriter writer;
    writer.page.para.leftIndent = 360;
    CBibliographyFormatter formatter(style, nullptr, 1);
    formatter.SetWriter(&writer);
    formatter.GetNumbering().Set(1, 0, CStyledString(""), CStyledString(". "));
    formatter.Begin("");
    formatter.FormatRecord(*MakeRecord({0, 11, {{4, "A"}}}));
    formatter.FormatRecord(*MakeRecord({0, 12, {{4, "B"}}}));
    // A reference into the formatter, so the last checks see what formatting did to it: writing
    // the heading clears pending.
    CHeadingFields& heading = formatter.Heading();
    heading.pending = TRUE;
    heading.lead = CStyledString("== ");
    heading.term = CStyledString("Cats");
    heading.termStyle = CStyleRun(kStyleBold, 0, "", 0);
    heading.count = TRUE;
    heading.recordNumber = TRUE;
    heading.separatorChoice = 2;
    heading.closing = CStyledString("\r");
    heading.restartNumbering = TRUE;
    formatter.Restart(FALSE);
    formatter.FormatRecord(*MakeRecord({0, 13, {{4, "C"}}}));
    formatter.FormatRecord(*MakeRecord({0, 14, {{4, "D"}}}));
    formatter.End();
    EXPECT_EQ(writer.all, "1. \tA\r2. \tB\r== Cats   (1)   13\r1. \tC\r2. \tD\r");
    // Finds the term only if it was written as a piece of its own, separate from the lead "== ",
    // which is what lets it carry its own style.
    const auto bold = std::find_if(writer.pieces.begin(), writer.pieces.end(),
                                   [](const fmttest::WrittenPiece& p) { return p.text == "Cats"; });
    ASSERT_NE(bold, writer.pieces.end());
    EXPECT_EQ(bold->style, kStyleBold);
    EXPECT_FALSE(heading.pending);
    EXPECT_EQ(writer.para.leftIndent, 360);  // the default paragraph is back
}

TEST_F(FormatterTest, TheWriterIsDrivenInItsOrder) {
    Section(COutputStyleDoc::kDefaultSection, "<4>");
    RecordingWriter writer;
    writer.page.para.leftIndent = 720;
    // Page and current paragraph are made to differ: Begin must replace the current one, so the
    // indent becomes 720 and the alignment goes from 2 back to 0.
    writer.para.alignment = 2;
    {
        CBibliographyFormatter formatter(style, nullptr, 1);
        formatter.SetWriter(&writer);
        formatter.SetNumberingFlag(FALSE);
        EXPECT_TRUE(formatter.Begin(""));
        EXPECT_EQ(writer.para.leftIndent, 720);
        EXPECT_EQ(writer.para.alignment, 0);
        formatter.Begin("");  // a second Begin does nothing
        formatter.FormatRecord(*MakeRecord({0, 1, {{4, "A"}}}));
        formatter.End();
    }
    EXPECT_EQ(writer.calls, "begin-document;begin-body;end-body;end-document;");
    EXPECT_EQ(writer.all, "A\r");
}

TEST_F(FormatterTest, JournalsAreAbbreviatedThroughTheListAndNeverVanish) {
    COutputStyleSection s;
    s.m_template = Stored("<10>.");
    s.m_journalFormat.m_nTitleCase = kCaseUpper;
    style->StoreSection(COutputStyleDoc::kDefaultSection, s);
    ScriptedJournalList list({{"Journal of Things", "J Things"}, {"Blank Review", ""}});
    const std::vector<Rec> recs = {{0, 1, {{10, "Journal of Things"}}},
                                   {0, 2, {{10, "Unlisted News"}}},
                                   {0, 3, {{10, "Blank Review"}}},
                                   {0, 4, {{10, "=Exact name"}}}};
    Options o;
    o.journals = &list;
    // The case change comes after the lookup, so "J Things" is printed as "J THINGS". An empty
    // abbreviation gives way to the full title, and a leading "=" is dropped and keeps the name
    // out of the case change.
    EXPECT_EQ(Format(recs, o), "J THINGS.\r\nUNLISTED NEWS.\r\nBLANK REVIEW.\r\nExact name.\r\n");
    EXPECT_EQ(list.lookups, 4);
    EXPECT_EQ(list.GetRefCount(), 0);  // held only while the formatter lives
    EXPECT_EQ(Format(recs), "JOURNAL OF THINGS.\r\nUNLISTED NEWS.\r\nBLANK REVIEW.\r\nExact name.\r\n");
}

TEST_F(FormatterTest, AlternateTextIsSubstitutedOnlyWhenTheSettingsSaySo) {
    {
        std::ofstream alt(File("ALTERNAT.TXT"));
        alt << "JACS{J. Am. Chem. Soc.}\n";
    }
    Section(COutputStyleDoc::kDefaultSection, "<4>");
    const std::vector<Rec> recs = {{0, 1, {{4, "see \xABJACS\xBB now"}}}};
    Options o;
    o.path = File("refs.bdt");
    o.alternate = TRUE;
    EXPECT_EQ(Format(recs, o), "see J. Am. Chem. Soc now\r\n");
    o.alternate = FALSE;
    EXPECT_EQ(Format(recs, o), "see \xABJACS\xBB now\r\n");
}

TEST_F(FormatterTest, ASectionThatDoesNotParseIsReportedOncePerRunAndWorkform) {
    // One section opens a group it never closes, the other closes one it never opened. Both are
    // rejected and their records use the default section.
    Section(5, "\xAB<4>");
    Section(6, "<4>\xBB");
    Section(COutputStyleDoc::kDefaultSection, "d <4>");
    const std::vector<Rec> recs = {
        {5, 1, {{4, "a"}}}, {5, 2, {{4, "b"}}}, {6, 3, {{4, "c"}}}, {5, 4, {{4, "d"}}}};
    EXPECT_EQ(Format(recs), "d a\r\nd b\r\nd c\r\nd d\r\n");
    // Workform 5 comes up three times, with 6 in between, and still gives one message, so the
    // formatter must remember more than the last workform it reported.
    ASSERT_EQ(ui.messages.Messages().size(), 2u);
    for (const auto& m : ui.messages.Messages()) {
        EXPECT_EQ(m.helpId, kMsgStyleSyntaxError);
        EXPECT_NE(m.text.find("There is a syntax error in the output style definition for workform"), CString::npos);
        EXPECT_EQ(m.style & MB_ICONEXCLAMATION, static_cast<UINT>(MB_ICONEXCLAMATION));
    }
    // A new run reports again.
    Format(recs);
    EXPECT_EQ(ui.messages.Messages().size(), 4u);
}

TEST_F(FormatterTest, ASectionThatDoesNotReadWholeIsReportedOnceAndUsedAsFarAsItReads) {
    // A style file whose section 9 image is cut after its template.
    COutputStyleSection stored;
    stored.m_template = Stored("cut <4>");
    std::vector<BYTE> image;
    {
        CMemFile f;
        CArchive ar(&f, CArchive::store);
        stored.Serialize(ar);
        ar.Close();
        image = f.GetBytes();
    }
    // The image must be at least 40 bytes long, or the unsigned subtraction would wrap. The cut
    // has to lose later settings while the template stays whole.
    image.resize(image.size() - 40);
    auto store = [](CObject& object) {
        CMemFile f;
        CArchive ar(&f, CArchive::store);
        object.Serialize(ar);
        ar.Close();
        return f.GetBytes();
    };
    // The file is put together in the order it is read: fixed leading bytes, in-text section,
    // section table, section image, reference list settings. A part out of place would make the
    // rest be read from wrong positions.
    std::vector<BYTE> bytes = {0xB4, 0xF4, 0x5C, 0x00, 0x0C, 0xC1, 0x9A, 0x00, 0xFF, 0xFF,
                               0xFF, 0xFF, 0x05, 0x80, 0x01, 0x04, 0x00, 0x00, 0x00};
    CInTextSection inText;
    const std::vector<BYTE> inTextBytes = store(inText);
    bytes.insert(bytes.end(), inTextBytes.begin(), inTextBytes.end());
    // The section number 9 and the image length are stored low byte first: a length of 300 would
    // be 2C 01. The length is that of the cut image, so the settings after it are still found
    // where they begin.
    bytes.insert(bytes.end(), {1, 0, 9, 0, static_cast<BYTE>(image.size() & 0xFF), static_cast<BYTE>(image.size() >> 8)});
    bytes.insert(bytes.end(), image.begin(), image.end());
    CRefListSettings layout;
    const std::vector<BYTE> layoutBytes = store(layout);
    bytes.insert(bytes.end(), layoutBytes.begin(), layoutBytes.end());
    fmttest::WriteAll(File("cut.bos"), bytes);

    hold.Reset();
    style = Open(File("cut.bos"));
    ASSERT_NE(style, nullptr);
    hold = CDocumentPtr(style);
    // The template survived the cut, so entries print by it and not by a default. Two records of
    // workform 9 give one message.
    EXPECT_EQ(Format({{9, 1, {{4, "one"}}}, {9, 2, {{4, "two"}}}}), "cut one\r\ncut two\r\n");
    ASSERT_EQ(ui.messages.Messages().size(), 1u);
    EXPECT_EQ(ui.messages.Messages()[0].helpId, kMsgStyleSectionDamaged);
}

TEST_F(FormatterTest, GroupsPrintOnlyAroundFieldsThatPrint) {
    Section(COutputStyleDoc::kDefaultSection, "<4>\xAB (<20>)\xBB. \xAB[<22>, <24>]\xBB.");
    // A group disappears whole when none of its fields print, its brackets and spaces included. In
    // the third record field 22 is empty, so the ", " between the fields goes too and "[3]"
    // remains. The closing period shows only in entries whose second group printed.
    EXPECT_EQ(Format({{0, 1, {{4, "T"}, {20, "1990"}}},
                      {0, 2, {{4, "T"}}},
                      {0, 3, {{4, "T"}, {24, "3"}}},
                      {0, 4, {{4, "T"}, {22, "7"}, {24, "3"}}}}),
              // The date prints by the section's default date options: two-digit years.
              "T (90). \r\nT. \r\nT. [3].\r\nT. [7, 3].\r\n");
}

TEST_F(FormatterTest, FieldsOutsideThePrintedSetOrPastFortyFivePrintNothing) {
    // Field 11 has text but is taken out of the printed set, and the citation number prints
    // nothing in a reference list. The "; " before each of them goes with it, leaving "42: Title".
    Section(COutputStyleDoc::kDefaultSection, "<RN>: <4>|; <11>|; <CN>");
    Options o;
    o.printed.Remove(11);
    EXPECT_EQ(Format({{0, 42, {{4, "Title"}, {11, "hidden"}}}}, o), "42: Title\r\n");
}

TEST_F(FormatterTest, TheCitationNumberIsTheNumberOfTheEntryBeingFormatted) {
    style->m_inTextSection.m_template = Stored("<CN>: <4>");
    const CCitationTemplate citation(*style);
    RecordingWriter writer;
    CRecordFormatter formatter;
    formatter.SetWriter(&writer);
    formatter.m_bInTextMode = TRUE;
    // No Begin runs here, so the sink is made by hand, once the writer and the in-text mode are
    // set.
    formatter.CreateSink();
    const auto record = MakeRecord({0, 1, {{4, "Title"}}});
    for (int number : {1, 7}) {
        // The sorted in-text formatter sets the counter so that the field
        // prints that number.
        formatter.m_nEntryCounter = number;
        writer.all.clear();
        auto list = citation.BuildElementList(*record, FALSE);
        ASSERT_NE(list, nullptr);
        list->FormatEntry(formatter, *record);
        EXPECT_EQ(writer.all, std::to_string(number) + ": Title");
    }
}

TEST(CapitalizeText, TitleCasesChangeOnlyCharacterCodes) {
    struct Case {
        int mode;
        const char* in;
        const char* out;
    };
    // Headline case leaves small words such as "the", "of" and "an" alone even at the start, and
    // starts a new word after a hyphen. First-letter case skips leading blanks and brackets and
    // begins again after a colon. A leading "=" is removed and stops the change. A mode outside
    // the known ones, here 5, gives an empty string.
    const std::vector<Case> cases = {
        {kCaseUnchanged, "the Art", "the Art"},
        {kCaseUpper, "war and peace", "WAR AND PEACE"},
        {kCaseLower, "THE Lower CASE", "the lower case"},
        {kCaseHeadline, "the art of war", "the Art of War"},
        {kCaseHeadline, "x-ray findings", "X-Ray Findings"},
        {kCaseHeadline, "vitamin a and b", "Vitamin a and b"},
        {kCaseHeadline, "an into", "an into"},
        {kCaseFirstLetters, "methods: a review", "Methods: A review"},
        {kCaseFirstLetters, "  (no colon here)", "  (No colon here)"},
        {kCaseUpper, "=exact Text", "exact Text"},
        {kCaseHeadline, "=the art", "the art"},
        {5, "any", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CapitalizeText(CStyledString(c.in), c.mode).GetText(), c.out) << c.mode << " " << c.in;
    }
    CStyleRunArray runs;
    runs.Add(CStyleRun(kStyleItalic, 0, "", 3));
    runs.Add(CStyleRun(kStyleBold, 0, "", 4));
    const CStyledString styled(std::string_view("abcdefg"), runs);
    EXPECT_EQ(CapitalizeText(styled, kCaseUpper).GetRuns(), runs);
}

TEST(UnescapeTemplateText, ThreeEscapesBecomeTheirCharacterInTheBackslashsStyle) {
    struct Case {
        const char* in;
        const char* out;
    };
    // Only a backslash before another backslash or a group mark is dropped; before "q" or at the
    // end it stays. The result is not scanned again: four backslashes make two pairs and so two
    // characters.
    for (const Case& c : std::vector<Case>{{"a\\\\b", "a\\b"},
                                          {"\\\xAB" "x\\\xBB", "\xABx\xBB"},
                                          {"\\q", "\\q"},
                                          {"end\\", "end\\"},
                                          {"\\\\\\\\", "\\\\"}}) {
        EXPECT_EQ(UnescapeTemplateText(CStyledString(c.in)).GetText(), c.out) << c.in;
    }
    // The first backslash is bold, the second italic along with the "x". The pair collapses into
    // one character that takes the first one's style, so the output begins with a bold run of
    // length 1.
    CStyleRunArray runs;
    runs.Add(CStyleRun(kStyleBold, 0, "", 1));
    runs.Add(CStyleRun(kStyleItalic, 0, "", 2));
    const CStyledString styled(std::string_view("\\\\x"), runs);
    const CStyledString out = UnescapeTemplateText(styled);
    EXPECT_EQ(out.GetText(), "\\x");
    ASSERT_GE(out.GetRuns().GetSize(), 1);
    EXPECT_EQ(out.GetRuns()[0].flags, kStyleBold);
    EXPECT_EQ(out.GetRuns()[0].length, 1);
}

}  // namespace

TEST_F(FormatterTest, TheInTextTemplateBuildsCitationAuthorsFromItsOwnSheet) {
    style->m_inTextSection.m_template = Stored("<A> <20>");
    CInTextAuthorListPage& list = style->m_inTextSection.m_authorFormat[0].m_listPage;
    // A first citation is shortened from 3 authors up, a later one from 2. The record has two, so
    // the first reads "Smith & Jones" and the later one "Smith and others".
    list.m_bFirstAbbreviated = 1;
    list.m_nFirstIfAtLeast = 3;
    list.m_nFirstListFirst = 1;
    list.m_strFirstAbbreviation = CStyledString(" et al.");
    list.m_bLaterAbbreviated = 1;
    list.m_nLaterIfAtLeast = 2;
    list.m_nLaterListFirst = 1;
    list.m_strLaterAbbreviation = CStyledString(" and others");
    style->m_inTextSection.m_authorFormat[0].m_namesPage.m_nFirstOrder = kNameOrderLast;
    style->m_inTextSection.m_authorFormat[0].m_namesPage.m_nOtherOrder = kNameOrderLast;
    style->m_inTextSection.m_authorFormat[0].m_separatorsPage.m_strBetweenTwo = CStyledString(" & ");
    style->m_inTextSection.m_dateFormat[1].m_nYearFormat = kYearFormatFourDigits;
    const CCitationTemplate citation(*style);
    RecordingWriter writer;
    CRecordFormatter formatter;
    formatter.SetWriter(&writer);
    formatter.m_bInTextMode = TRUE;
    formatter.CreateSink();
    const auto record = MakeRecord({0, 1, {{1, "Smith, J.//Jones, K."}, {20, "1990"}}});
    struct Case {
        BOOL later;
        int letter;
        const char* out;
    };
    for (const Case& c : std::vector<Case>{{FALSE, 0, "Smith & Jones 1990"}, {TRUE, 2, "Smith and others 1990b"}}) {
        formatter.m_bSubsequentCitation = c.later;
        // The letter counts from 1, with 0 for none: 2 appends "b" to the year.
        formatter.m_nYearLetter = c.letter;
        writer.all.clear();
        auto elements = citation.BuildElementList(*record, FALSE);
        ASSERT_NE(elements, nullptr);
        elements->FormatEntry(formatter, *record);
        EXPECT_EQ(writer.all, c.out);
    }
}

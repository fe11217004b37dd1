// The text form of output styles: a style written and read back saves to
// the same bytes (styled runs, odd characters, journal list paths in and
// outside the program folder, every kind of section); partial texts take
// defaults; bad lines are refused with their line number; a template that
// does not parse is kept; a damaged section image is marked.

#include <gtest/gtest.h>

#include "formatting/output_style_doc.h"
#include "formatting/style_text.h"
#include "formatting/template_field_table.h"
#include "platform/core/archive.h"
#include "platform/core/mem_file.h"
#include "tests/formatting/record_bytes.h"
#include "tests/formatting/style_test_app.h"

using namespace fmttest;

namespace {

using StyleTextTest = StyleTest;

// The braces build the string from single characters, so a byte such as 0xFE, once cast to char,
// goes in as it is. The result is four characters long; Code(0xFE) is what the text form shows as
// <Author>.
CString Code(int n) { return CString{'<', '\x01', static_cast<char>(n), '>'}; }

// The file bytes a style document saves to.
Bytes FileBytes(COutputStyleDoc& doc) {
    // The document is attached to the archive before Serialize runs, and the archive is closed
    // before the bytes are taken, since a storing archive can hold buffered output until then.
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    ar.m_pDocument = &doc;
    doc.Serialize(ar);
    ar.Close();
    return file.GetBytes();
}

// A style made from text; fails the test on an error.
std::unique_ptr<COutputStyleDoc> Make(const CString& text) {
    auto doc = std::make_unique<COutputStyleDoc>();
    // The unique_ptr owns the document, so the document must not delete itself as well.
    doc->m_bAutoDelete = false;
    CString error;
    // EXPECT is used because a gtest ASSERT cannot stand in a function that returns a value. After
    // an error the caller still gets a document.
    EXPECT_TRUE(ReadStyleText(text, *doc, error)) << error;
    return doc;
}

// Comparing saved bytes covers whatever Serialize writes without a check for each member.
// Comparing the second text with the first shows that writing is stable too.
TEST_F(StyleTextTest, WrittenAndReadBackSavesTheSameBytes) {
    COutputStyleDoc doc;
    doc.m_bAutoDelete = false;
    doc.SetTitleText("Caf\xE9 \"quoted\" \\ style");
    // Newline and tab come out as \n and \t. The bytes 01 and 81 have no printable Windows-1252
    // character, so they come out as \x escapes.
    doc.SetComments("two\nlines\twith a tab and \x01 and \x81");
    // The title holds its accented letter as the single byte E9, while this path holds the UTF-8
    // pair C3 A9. The text form writes the title's letter as C3 A9, but the path must come back
    // with its bytes unchanged.
    doc.m_strJournalListPath = File("Lists/ab\xC3\xA9.bjl");
    CStyleRunArray runs;
    // The run lengths must add up to the text they style: 4 for the stored code and 5 for the
    // characters after it, 9 in total.
    runs.Add(CStyleRun(kStyleBold | kStyleSuperscript, 0, "", 4));
    runs.Add(CStyleRun(kStyleItalic, 14, "Face;with]odd/chars", 5));
    doc.m_inTextSection.m_template.Set(Code(251) + " \xABx|\xBB", runs);
    doc.m_inTextSection.m_leftDelimiter.SetText("\xAB");
    doc.m_inTextSection.m_nSortOrder = 3;
    // 65535 is the largest value of an unsigned 16-bit count, and the negative indent below checks
    // that a sign survives the trip.
    doc.m_inTextSection.m_authorFormat[3].m_listPage.m_nLaterIfAtLeast = 65535;
    doc.m_refListSettings.m_nHangingIndent = -11520;
    doc.m_refListSettings.m_title.Set("", [] {
        CStyleRunArray r;
        r.Add(CStyleRun(0, 0, "", 0));  // an empty text with one run of length 0
        return r;
    }());
    // The sections are stored out of order, with 7 last, although the reader refuses numbers that
    // do not ascend. The text therefore has to list them as 0, 7, 18 and then 0xFFFF, which is
    // written as "default". Section 7 leaves its group open, so the trip must also work for a
    // template that does not parse.
    struct Section {
        std::uint16_t number;
        CString stored;
    } sections[] = {
        {0, Code(1) + ". " + Code(4) + " " + Code(0xFE) + Code(0xFD) + Code(0xFC) + Code(0xFA) + Code(0xFF)},
        {18, "\xAB" + Code(45) + "|" + Code(25) + "\xBB \\\xAB tail"},
        {0xFFFF, "by " + Code(20)},
        {7, "\xABnever closed " + Code(9)},
    };
    for (const Section& s : sections) {
        COutputStyleSection section;
        section.m_template.SetText(s.stored);
        // Two records besides the template get values of their own, so that losing either of them
        // would change the saved bytes.
        section.m_dateFormat[2].m_strSecondSeparator.SetText(", ");
        section.m_pageNumberFormat.m_nRangeFormat = 4;
        doc.StoreSection(s.number, section);
    }

    const CString text = WriteStyleText(doc);
    auto again = Make(text);
    EXPECT_EQ(FileBytes(*again), FileBytes(doc));
    EXPECT_EQ(WriteStyleText(*again), text);
    EXPECT_EQ(again->m_strJournalListPath, File("Lists/ab\xC3\xA9.bjl"));
    // The display form shows the codes by name.
    EXPECT_NE(text.find("template \"<01 Author, Analytic>. <04 Title, Analytic> <Author><Author-Title><Title><Date>"
                        "<Record Number>\"\n"),
              CString::npos)
        << text;
    // Lengths count the display text here: the 4-character stored code is shown as <Citation
    // Number>, so its run grows from 4 to 17, and the second run stays 5. The characters ; ] and /
    // delimit the run list, so inside a face name they are written as \x3B, \x5D and \x2F.
    EXPECT_NE(text.find("[17/257/0/;5/2/14/Face\\x3Bwith\\x5Dodd\\x2Fchars]"), CString::npos) << text;
    EXPECT_NE(text.find("header title=\"Caf\xC3\xA9 \\\"quoted\\\" \\\\ style\" comments=\"two\\nlines\\twith a tab "
                        "and \\x01 and \\x81\"\n"),
              CString::npos)
        << text;
}

TEST_F(StyleTextTest, APathOutsideTheProgramFolderStaysAsItIs) {
    // The three paths are one outside the temporary folder, one inside it given in full, and an
    // empty one. Each must be read as typed and then survive being written and read again.
    for (const CString& path : {CString("/srv/lists/law.bjl"), File("Lists/med.bjl"), CString()}) {
        SCOPED_TRACE(path);
        auto doc = Make("bibrex-style 1\njournal-list \"" + path + "\"\n");
        EXPECT_EQ(doc->m_strJournalListPath, path);
        auto again = Make(WriteStyleText(*doc));
        EXPECT_EQ(FileBytes(*again), FileBytes(*doc));
    }
}

TEST_F(StyleTextTest, MissingLinesAndKeysKeepTheirDefaults) {
    auto doc = Make(
        "# a comment\n"
        "bibrex-style 1\n"
        "layout order=2 hanging-indent=720\n"
        "section in-text\n"
        "punctuation right=\"]\" sort=1\n"
        "section 3\n"
        "title 9 case=3\n"
        "section default\n"
        "template \"<Author>, <Date>\"\n");
    COutputStyleDoc defaults;
    EXPECT_EQ(doc->m_refListSettings.m_nOrder, 2);
    EXPECT_EQ(doc->m_refListSettings.m_nHangingIndent, 720);
    // The layout line gives no title, so the title keeps its default. In the same way the
    // punctuation line gives just the right delimiter, and the left one stays "(".
    EXPECT_EQ(doc->m_refListSettings.m_title.GetText(), "Reference List");
    EXPECT_EQ(doc->m_inTextSection.m_leftDelimiter.GetText(), "(");
    EXPECT_EQ(doc->m_inTextSection.m_rightDelimiter.GetText(), "]");
    EXPECT_EQ(doc->m_inTextSection.m_nSortOrder, 1);
    // "section default" is kept under the number 0xFFFF, which also places it after the numbered
    // sections.
    EXPECT_EQ(doc->GetSectionNumbers(), (std::vector<std::uint16_t>{3, 0xFFFF}));
    COutputStyleSection s3, sd, fresh;
    ASSERT_TRUE(doc->LoadSection(3, s3));
    EXPECT_EQ(s3.m_titleFormat[1].m_nTitleCase, 3);
    fresh.m_titleFormat[1].m_nTitleCase = 3;
    // Field 9 has its title record at index 1. Comparing the whole image with a fresh section
    // changed in that one place shows that no other record was touched.
    EXPECT_EQ(doc->GetSectionImage(3), Store(fresh));
    ASSERT_TRUE(doc->LoadSection(0xFFFF, sd));
    EXPECT_EQ(sd.m_template.GetText(), Code(0xFE) + ", " + Code(0xFA));
}

TEST_F(StyleTextTest, BadLinesAreRefusedWithTheirNumber) {
    // In each case the line named in the error is the first one the reader cannot take, counting
    // from 1. In the Windows-1252 case the first character, the euro sign, does exist there; the
    // second one causes the refusal. In the run case a length of 2 is given for the 3 characters
    // of "abc".
    struct Case {
        const char* text;
        const char* error;
    } cases[] = {
        {"", "line 1: the first line must be \"bibrex-style 1\""},
        {"bibrex-style 2\n", "line 1: this reads version 1 of the text form only"},
        {"bibrex-style 1\nsection 5\nauthor 5 abbreviated=1\n", "line 3: a section has no author record for field 5"},
        {"bibrex-style 1\nsection 5\ntitle 10 case=1\n", "line 3: a section has no title record for field 10"},
        {"bibrex-style 1\nlayout start=1 order=2\n", "line 2: key \"order\" is out of order"},
        {"bibrex-style 1\nlayout colour=1\n", "line 2: unknown key \"colour\""},
        {"bibrex-style 1\nsection in-text\npunctuation sort=256\n", "line 3: \"sort\" must be 0 to 255"},
        {"bibrex-style 1\nsection 1\nauthor 1 list-first=65536\n", "line 3: \"list-first\" must be 0 to 65535"},
        {"bibrex-style 1\nsection 1\nsection 1\n", "line 3: sections must be in ascending order"},
        {"bibrex-style 1\nsection default\nsection 4\n", "line 3: sections must be in ascending order"},
        {"bibrex-style 1\nsection 2\nsection in-text\n", "line 3: the in-text section comes once, before the workform sections"},
        {"bibrex-style 1\nsection 2\npunctuation left=\"[\"\n", "line 3: only the in-text section has punctuation"},
        {"bibrex-style 1\nsection 2\ndate 20 pad=1\ntemplate \"x\"\n", "line 4: this line is out of order"},
        {"bibrex-style 1\nsection 2\nauthor 7\nauthor 1\n", "line 4: this line is out of order"},
        {"bibrex-style 1\ntemplate \"x\"\n", "line 2: \"template\" belongs in a section"},
        {"bibrex-style 1\nlayout\nheader\n", "line 3: this line is out of order"},
        {"bibrex-style 1\nsection 70000\n", "line 2: a section is \"in-text\", \"default\" or a number 0 to 65535"},
        {"bibrex-style 1\nlayout title=\"open\n", "line 2: the text has no closing quote"},
        {"bibrex-style 1\nlayout title=\"a\\q\"\n", "line 2: unknown escape \\q"},
        {"bibrex-style 1\nlayout title=\"a\\x4\"\n", "line 2: \\x needs two hex digits"},
        {"bibrex-style 1\nlayout title=\"\xE2\x82\xAC\xE4\xB8\x80\"\n",
         "line 2: the text holds a character Windows-1252 does not have"},
        {"bibrex-style 1\nlayout title=\"abc\"[2/0/0/]\n", "line 2: the run lengths do not add up to the text"},
        {"bibrex-style 1\nlayout title=\"abc\"[3/0/0/Arial\n", "line 2: the runs have no closing ]"},
        {"bibrex-style 1\nlayout title=\"abc\"[3/0]\n", "line 2: a run is length/flags/size/face"},
        {"bibrex-style 1\nlayout start=x\n", "line 2: a number was expected"},
        {"bibrex-style 1\nlayout start\n", "line 2: key=value expected after \"start\""},
        {"bibrex-style 1\nsection 1\nsummary 3\n", "line 3: unknown line \"summary\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // A fresh document for each case keeps whatever a refused text had already set from
        // reaching the next one.
        COutputStyleDoc doc;
        doc.m_bAutoDelete = false;
        CString error;
        EXPECT_FALSE(ReadStyleText(c.text, doc, error));
        EXPECT_EQ(error, c.error);
    }
}

TEST_F(StyleTextTest, ATemplateThatDoesNotParseIsKeptWithItsCodesConverted) {
    auto doc = Make("bibrex-style 1\nsection 2\ntemplate \"«<01 Author, Analytic> » » <date>\"\n");
    COutputStyleSection s;
    ASSERT_TRUE(doc->LoadSection(2, s));
    // The UTF-8 group marks become the single bytes AB and BB, and <date> is recognised in lower
    // case. The second closing mark has no opening mark, so the parse fails, yet the codes before
    // and after it are still converted.
    EXPECT_EQ(s.m_template.GetText(), "\xAB" + Code(1) + " \xBB \xBB " + Code(0xFA));
    EXPECT_EQ(FindTemplateThatDoesNotParse(*doc), "the template of section 2");
    auto fine = Make("bibrex-style 1\nsection 2\ntemplate \"«<01 Author, Analytic>»\"\n");
    // With the stray mark gone the same kind of template parses, and an empty string reports that
    // nothing was found.
    EXPECT_EQ(FindTemplateThatDoesNotParse(*fine), "");
}

TEST_F(StyleTextTest, ADamagedSectionImageIsMarked) {
    auto doc = Make("bibrex-style 1\nsection 4\ntemplate \"kept\"\n");
    // The image cut short inside its records, through a file.
    Bytes file = FileBytes(*doc);
    const Bytes image = doc->GetSectionImage(4);
    // The image is located from the end of the file, where 68 bytes follow it. A change to what is
    // saved after the sections would move this position.
    const std::size_t imageAt = file.size() - 68 - image.size();
    // The first 20 bytes of the image stay, and the template text is among them, as the check on
    // "kept" below shows.
    file.erase(file.begin() + static_cast<long>(imageAt + 20), file.begin() + static_cast<long>(imageAt + image.size()));
    // The two bytes before the image hold its length, low byte first. They are set to the new
    // length of 20 so that what follows the image is still read from the right place.
    file[imageAt - 2] = 20;
    file[imageAt - 1] = 0;
    const CString path = File("damaged.bos");
    WriteAll(path, file);
    COutputStyleDoc* opened = Open(path);
    ASSERT_NE(opened, nullptr);
    const CString text = WriteStyleText(*opened);
    EXPECT_NE(text.find("section 4\ndamaged\ntemplate \"kept\"\n"), CString::npos) << text;
    // The marked text still reads.
    auto again = Make(text);
    EXPECT_EQ(again->GetSectionNumbers(), std::vector<std::uint16_t>{4});
}

}  // namespace

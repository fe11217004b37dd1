// The RTF writer: the header and font table, paragraph definitions and
// character groups, escapes, the 80-column lines, both dialects and the
// page-number groups.

#include "output/rtf_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "output/writer_factory.h"
#include "tests/output/writer_test_support.h"

namespace {

using namespace writer_test;

// Writes short documents through the RTF writer into memory and compares the bytes, either whole
// or by fragments that must or must not appear. A document is a list of steps run against the
// writer, some adding text and others changing the font or paragraph format in force. Font numbers
// come from a fixed font table counted from 1 in the order given here, so Arial is \f1 and Times
// New Roman, the page font, is \f2. The writer uses the table through a pointer, so the table has
// to outlive it.
CFixedFontTable ExampleFonts() {
    return CFixedFontTable({MakeFontTableEntry("Arial", kFontFamilySwiss),
                            MakeFontTableEntry("Times New Roman", kFontFamilyRoman)});
}

std::string WriteRtf(int dialect, IFontTableProvider& fonts, std::initializer_list<Step> steps,
                     const std::function<void(CRTFWriter&)>& setup = {}) {
    CRTFWriter writer(dialect, &fonts);
    // Runs before the document begins, so that page settings are in place when the header is
    // written.
    if (setup) setup(writer);
    return WriteDocument(writer, steps);
}

// The two entries of the worked example.
std::initializer_list<Step> ExampleSteps() {
    // Static because an initializer list does not own its elements: returning a local one would
    // leave the caller with a dead array.
    static const std::initializer_list<Step> steps = {
        Text("Smith, J. "), Font(kFontItalic), Text("A title"), Font(0), Text(". 1999.\r"),
        Text("Jones, A. "), Font(kFontSuperscript), Text("2"), Font(0), Text(" Caf\xe9 {x}\r")};
    return steps;
}

// The first line breaks inside the face name because the column limit of 80 falls there, after
// "Times New R". Text may be split like this, and a reader of RTF ignores the line break. The
// tokens \deff2 and \fs24 come from the page font: the second table entry, and 12 points counted
// in half points.
const char* const kExampleHead =
    "{\\rtf1\\ansi\\deff2\\deflang1033{\\fonttbl{\\f1\\fswiss Arial;}{\\f2\\froman Times New R\r\n"
    "oman;}}\r\n"
    "\r\n"
    "\\margl1800\\margr1800\\margt1440\\margb1440\\sectd\r\n"
    "\r\n"
    "\\pard\\li0\\ri0\\fi0\\f2\\fs24\r\n"
    "{\\f2\\fs24 Smith, J. }{\\f2\\fs24\\i A title}{\\f2\\fs24 . 1999.\\par }\r\n";

TEST(CRTFWriter, WritesTheTwoEntryExampleInBothDialects) {
    CFixedFontTable fonts = ExampleFonts();
    // The second paragraph has the same format as the first, so dialect 0 goes straight on with
    // its character groups. The last brace closes the document's own group.
    std::string expected0 = std::string(kExampleHead) +
                            "{\\f2\\fs24 Jones, A. }{\\f2\\fs24\\super 2}{\\f2\\fs24  Caf\\'e9 \\{x\\}\\par }}";
    std::string got0 = WriteRtf(0, fonts, ExampleSteps());
    EXPECT_EQ(got0, expected0);
    EXPECT_EQ(got0.size(), 306u);

    // Dialect 1 gives the unchanged second paragraph its own definition.
    std::string expected1 = std::string(kExampleHead) + "\\pard\\li0\\ri0\\fi0\\f2\\fs24\r\n" +
                            "{\\f2\\fs24 Jones, A. }{\\f2\\fs24\\super 2}{\\f2\\fs24  Caf\\'e9 \\{x\\}\\par }}";
    std::string got1 = WriteRtf(1, fonts, ExampleSteps());
    EXPECT_EQ(got1, expected1);
    // The repeated definition is 25 characters and a line end, 27 bytes in all: 306 + 27 = 333.
    EXPECT_EQ(got1.size(), 333u);
}

TEST(CRTFWriter, WordAndWordPerfectKindsWriteTheSameBytes) {
    CFixedFontTable fonts = ExampleFonts();
    // CreateFileWriter takes only the format, so the font table has to reach the writer through
    // this shared provider, set before the writer is made.
    ui::SetFontTableProvider(&fonts);
    std::string files[2];
    for (int format : {0, 1}) {
        std::unique_ptr<CFileOutputWriter> writer = CreateFileWriter(format);
        files[format] = WriteDocument(*writer, ExampleSteps());
    }
    // The provider is shared by the whole program and points at a local table, so it is cleared
    // before that table goes out of scope.
    ui::SetFontTableProvider(nullptr);
    EXPECT_EQ(files[0], files[1]);
    // The size is that of the dialect 0 example, so both kinds write that dialect.
    EXPECT_EQ(files[0].size(), 306u);
}

TEST(CRTFWriter, EdgeCases) {
    // Each case names fragments that must occur somewhere in the output and others that must not.
    // An absent fragment is searched for in the whole file, so it has to be one that no other part
    // could produce.
    struct Case {
        const char* name;
        int dialect;
        bool exampleFonts;
        std::function<void(CRTFWriter&)> setup;
        std::vector<Step> steps;
        std::vector<std::string> present;
        std::vector<std::string> absent;
    };
    CParaFormat tabbed;
    tabbed.tabCount = 1;
    tabbed.tabs[0] = {720, 0};
    // Replaces the whole paragraph format between steps, unlike the setups below, which change the
    // page's format before the document begins.
    auto setPara = [](CParaFormat format) { return [format](COutputWriter& w) { w.para = format; }; };
    auto indentedTab = [](CRTFWriter& w) {
        // With this indent a stop at 720 is written as \tx720 in dialect 0 and as 720 - 360 =
        // \tx360 in dialect 1, which measures from the indent.
        w.page.para.leftIndent = 360;
        w.page.para.tabCount = 1;
        w.page.para.tabs[0] = {720, 0};
    };
    auto numbered = [](int first, BOOL title, int position, int alignment, bool asked) {
        // Captures by value because the returned function runs after these parameters are gone.
        return [=](CRTFWriter& w) {
            w.page.pageNumbers = TRUE;
            w.page.firstPageNumber = first;
            w.page.titlePage = title;
            w.page.numberPosition = position;
            w.page.numberAlignment = alignment;
            // Page numbers need this flag as well as the page setting: the last case switches only
            // the setting on and gets no header, footer or restart.
            w.pageNumbersWanted = asked ? TRUE : FALSE;
        };
    };
    const std::string field = "{\\field{\\*\\fldinst PAGE}}\\par }";
    // Two details of the control byte case matter. Its length of 8 is given outright because the
    // text holds a zero byte, which would otherwise end it early. The literal is split after \x01
    // because the hex escape would also take the following b as a digit.
    const Case cases[] = {
        {"no printer: no default font and no font number anywhere", 0, false, {},
         {Text("a"), Font(kFontBold), Text("b\r")},
         {"{\\rtf1\\ansi\\deflang1033{\\fonttbl}\r\n\r\n", "\\pard\\li0\\ri0\\fi0\\fs24\r\n",
          "{\\fs24 a}{\\fs24\\b b\\par }}"},
         {"\\deff", "\\f1", "\\f2"}},
        {"superscript at size 8 takes the page font's size", 0, true, {},
         {Font(kFontSuperscript, 8), Text("8\r")},
         {"\\f2\\fs24\r\n{\\f2\\fs24\\super 8\\par }"}, {"\\fs16"}},
        {"tab stop in dialect 0 from the text edge", 0, true, indentedTab, {Text("a\tb\r")},
         {"\\pard\\li360\\ri0\\fi0\\tx720\\f2\\fs24"}, {}},
        {"tab stop in dialect 1 from the left indent", 1, true, indentedTab, {Text("a\tb\r")},
         {"\\pard\\li360\\ri0\\fi0\\tx360\\f2\\fs24"}, {}},
        {"text without CR written by EndBody", 0, true, {}, {Text("a\r"), Text("tail")},
         {"{\\f2\\fs24 a\\par }\r\n{\\f2\\fs24 tail}}"}, {}},
        {"an equal paragraph gets no definition in dialect 0", 0, true, {},
         {Text("a\r"), Text("b\r")}, {"\\par }\r\n{\\f2\\fs24 b\\par }}"}, {}},
        {"a paragraph without tab stops after one with them gets a definition", 0, true, {},
         {setPara(tabbed), Text("a\tb\r"), setPara(CParaFormat()), Text("c\r")},
         {"\\tx720", "\\par }\r\n\\pard\\li0\\ri0\\fi0\\f2\\fs24\r\n{\\f2\\fs24 c\\par }}"}, {}},
        {"alignment, spacing, space after and tab types", 0, true, {},
         {Para([](CParaFormat& p) {
              p.alignment = 3;
              // Line spacing 1 is written as \sl360 with \slmult1, one and a half times a 240 twip
              // line. Space after 2 is written as \sa360, in twips.
              p.lineSpacing = 1;
              p.spaceAfter = 2;
              p.tabCount = 3;
              // The second value is the kind of stop: 1, 2 and 3 put \tqc, \tqr and \tqdec before
              // the position, while kind 0 in the other cases has no prefix.
              p.tabs[0] = {1000, 1};
              p.tabs[1] = {2000, 2};
              p.tabs[2] = {3000, 3};
          }),
          Text("a\r")},
         {"\\pard\\qj\\li0\\ri0\\fi0\\sl360\\slmult1\\sa360\\tqc\\tx1000\\tqr\\tx2000\\tqdec\\tx3000"},
         {}},
        {"style tokens; superscript wins over subscript", 0, true, {},
         {Font(kFontBold | kFontUnderline | kFontSubscript), Text("a"),
          Font(kFontSuperscript | kFontSubscript), Text("b\r")},
         {"{\\f2\\fs24\\b\\ul\\sub a}{\\f2\\fs24\\super b\\par }"}, {"\\sub b"}},
        {"special characters", 0, true, {}, {Text("a\tb\nc\\d\fe\r")},
         {"{\\f2\\fs24 a\\tab b\\line c\\\\d\\page \r\ne\\par }"}, {}},
        {"control bytes as hex escapes", 0, true, {}, {Text(std::string("a\x01" "b\x1f\x0b\0z\r", 8))},
         {"a\\'01b\\'1f\\'0b\\'00z\\par "}, {}},
        {"page numbers asked: restart at 5, title page, footer on the right", 0, true,
         numbered(5, TRUE, 1, 2, true), {Text("a\r")},
         {"\\sectd\\titlepg\\pgnstarts5\\pgnrestart",
          "\r\n{\\footer \\pard\\qr\\li0\\ri0\\fi0\\f2\\fs24" + field + "\r\n"},
         {"\\header"}},
        {"page numbers asked from 1: header centred, no restart", 0, true,
         numbered(1, FALSE, 0, 1, true), {Text("a\r")},
         {"\\sectd\r\n{\\header \\pard\\qc\\li0\\ri0\\fi0\\f2\\fs24" + field + "\r\n"},
         {"\\pgnstarts", "\\footer", "\\titlepg"}},
        {"page numbers asked, face not in the table: no font number", 0, false,
         numbered(1, FALSE, 0, 0, true), {Text("a\r")},
         {"{\\header \\pard\\li0\\ri0\\fi0\\fs24" + field}, {"\\f1", "\\f2"}},
        {"page numbers not asked: only the title page", 0, true, numbered(5, TRUE, 1, 2, false),
         {Text("a\r")}, {"\\sectd\\titlepg\r\n"}, {"\\pgnstarts", "\\footer", "\\header", "PAGE"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The empty table stands for having no printer; every \f token then has to disappear,
        // since there is no entry to number.
        CFixedFontTable fonts = c.exampleFonts ? ExampleFonts() : CFixedFontTable();
        CRTFWriter writer(c.dialect, &fonts);
        if (c.setup) c.setup(writer);
        CMemFile file;
        writer.AttachFile(&file);
        writer.BeginDocument();
        // Carries the indents and tabs a setup put on the page over to the text. It has to follow
        // the setup and come before the first step, or those cases would write default paragraphs.
        writer.para = writer.page.para;
        writer.BeginBody();
        for (const Step& step : c.steps) step(writer);
        writer.EndBody();
        writer.EndDocument();
        // Built from a range, so zero bytes do not cut the text short.
        std::string got(file.GetBytes().begin(), file.GetBytes().end());
        for (const std::string& part : c.present) {
            EXPECT_NE(got.find(part), std::string::npos) << "missing: " << part << "\nin:\n" << got;
        }
        for (const std::string& part : c.absent) {
            EXPECT_EQ(got.find(part), std::string::npos) << "present: " << part << "\nin:\n" << got;
        }
    }
}

TEST(CRTFWriter, FaceNamesAreEscapedInTheFontTable) {
    CFixedFontTable fonts({MakeFontTableEntry("A{b}\\", kFontFamilyDecor),
                           MakeFontTableEntry("Caf\xe9", kFontFamilyModern)});
    std::string got = WriteRtf(0, fonts, {Text("x\r")});
    // An unescaped brace in a face name would close or open a group and upset the rest of the
    // table. The name's own backslash is doubled, so it cannot join the semicolon that ends the
    // entry.
    EXPECT_NE(got.find("{\\fonttbl{\\f1\\fdecor A\\{b\\}\\\\;}{\\f2\\fmodern Caf\\'e9;}}"),
              std::string::npos)
        << got;
}

// Every line of the file, its CR LF taken off.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t at; (at = text.find("\r\n", start)) != std::string::npos; start = at + 2) {
        lines.push_back(text.substr(start, at - start));
    }
    // What follows the last line end is kept even when it is empty, so a file that ends in CR LF
    // gives a final empty line.
    lines.push_back(text.substr(start));
    return lines;
}

TEST(CRTFWriter, ALongWordIsCutAtTheColumnAndTokensNeverAre) {
    CFixedFontTable fonts = ExampleFonts();
    // Long enough to cross two line ends: 47 letters on the first line, 80 on the second and the
    // last 73 on the third.
    std::string word(200, 'w');
    std::string got = WriteRtf(0, fonts, {Text("Lead "), Font(kFontBold | kFontItalic | kFontUnderline),
                                          Text(word + "\r")});
    std::vector<std::string> lines = Lines(got);
    for (const std::string& line : lines) EXPECT_LE(line.size(), 80u) << line;
    // The group "{\f2\fs24 Lead }" (16) and "{\f2\fs24\b\i\ul " (17) leave 47 on the line.
    auto first = std::find_if(lines.begin(), lines.end(),
                              [](const std::string& l) { return l.rfind("{\\f2\\fs24 Lead ", 0) == 0; });
    // Stops the test here if the line is missing, because the checks below step on from this
    // position.
    ASSERT_NE(first, lines.end()) << got;
    EXPECT_EQ(*first, "{\\f2\\fs24 Lead }{\\f2\\fs24\\b\\i\\ul " + std::string(47, 'w'));
    EXPECT_EQ(first[1], std::string(80, 'w'));
    // The closing braces fill the line to 80, which ends it.
    EXPECT_EQ(first[2], std::string(73, 'w') + "\\par }}");
    // The third line is full at 73 + 7 = 80, so a line end follows it though nothing is left to
    // write.
    EXPECT_EQ(first[3], "");

    // A token that does not fit on the line starts the next one whole.
    // "{\f2\fs24 " and 69 bytes leave 1: the escape "\{" goes to the next line.
    std::string split = WriteRtf(0, fonts, {Text(std::string(69, 'f') + "{\r")});
    EXPECT_NE(split.find("{\\f2\\fs24 " + std::string(69, 'f') + "\r\n\\{\\par "),
              std::string::npos)
        << split;
}

TEST(CRTFWriter, AParagraphReachesTheFileOnlyAtItsCarriageReturn) {
    CFixedFontTable fonts = ExampleFonts();
    CRTFWriter writer(0, &fonts);
    CMemFile file;
    writer.AttachFile(&file);
    writer.BeginDocument();
    writer.para = writer.page.para;
    writer.BeginBody();
    // With no carriage return the piece stays gathered in the writer, and it is EndBody that
    // writes its group, without a \par.
    writer.WriteString("held");
    writer.EndBody();  // hands everything gathered to the file
    std::string got(file.GetBytes().begin(), file.GetBytes().end());
    EXPECT_NE(got.find("{\\f2\\fs24 held}"), std::string::npos) << got;

    // The format in force at the CR is the paragraph's: a centred format set
    // after the first piece still centres it.
    std::string centred = WriteRtf(0, fonts, {Text("first "), Para([](CParaFormat& p) { p.alignment = 1; }),
                                              Text("piece\r")});
    // The definition stands ahead of the paragraph's groups, so it can carry the later alignment
    // only because nothing of the paragraph is written before its carriage return.
    EXPECT_NE(centred.find("\\pard\\qc\\li0"), std::string::npos) << centred;
}

}  // namespace

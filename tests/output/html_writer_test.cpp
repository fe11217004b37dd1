// The HTML writer: the fixed head and end, paragraph ends, style tags,
// centring, escapes, Windows-1252 bytes and the ordered list made from a
// number column, with its numbering.

#include "output/html_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/output/writer_test_support.h"

namespace {

using namespace writer_test;

const std::string kHead = "<html>\r\n\r\n<title>Title</title>\r\n\r\n<body>\r\n";
const std::string kEnd = "</body>\r\n</html>\r\n";

std::string Body(std::initializer_list<Step> steps) {
    CHTMLWriter writer;
    return WriteDocument(writer, steps);
}

// A list entry as the number column writes it: lone TAB, number and TAB, text.
std::vector<Step> Entry(const std::string& number, const std::string& text) {
    // The split into three writes matters: a lone TAB followed by a piece ending in TAB marks a
    // list entry, while the same characters sent in one write would contain no lone TAB.
    return {Text("\t"), Text(number + "\t"), Text(text + "\r")};
}

TEST(CHTMLWriter, WritesTheExampleParagraphInsideTheHeadAndEnd) {
    std::string got = Body({Text("Jones, A. "), Font(kFontItalic), Text("Caf\xe9"), Font(0),
                            Text(" &\r")});
    EXPECT_EQ(got, kHead + "Jones, A. <i>Caf&#233;</i> &amp;<p>\r\n" + kEnd);
}

TEST(CHTMLWriter, EdgeCases) {
    struct Case {
        const char* name;
        std::vector<Step> steps;
        std::string body;  // between the head and the end
    };
    auto centred = Para([](CParaFormat& p) { p.alignment = 1; });
    auto spaceAfter = [](int n) { return Para([n](CParaFormat& p) { p.spaceAfter = n; }); };
    // Space after 1 adds nothing to the p tag that ends a paragraph; 2 and 3 both add one further
    // p tag, as centring does. The control-byte string is given its length, 7, because it contains
    // a zero byte, and is split before the b, which would otherwise be read as part of the hex
    // escape.
    const Case cases[] = {
        {"paragraphs without a lone TAB have no list", {Text("a\tb\r"), Text("c\r")},
         "a\tb<p>\r\nc<p>\r\n"},
        {"centred paragraph", {centred, Text("a "), Text("b\r")}, "<center>a b</center><p>\r\n<p>\r\n"},
        {"space after 1", {spaceAfter(1), Text("a\r")}, "a<p>\r\n"},
        {"space after 2", {spaceAfter(2), Text("a\r")}, "a<p>\r\n<p>\r\n"},
        {"space after 3", {spaceAfter(3), Text("a\r")}, "a<p>\r\n<p>\r\n"},
        {"a lone TAB inside a paragraph is written", {Text("a"), Text("\t"), Text("b\r")}, "a\tb<p>\r\n"},
        {"superscript and subscript together open and close only sup",
         {Font(kFontSuperscript | kFontSubscript), Text("x"), Font(0), Text("y\r")},
         "<sup>x</sup>y<p>\r\n"},
        {"tags close and open in their order",
         {Font(kFontBold | kFontItalic | kFontUnderline), Text("a"), Font(kFontSubscript), Text("b"),
          Font(kFontItalic), Text("c\r")},
         "<b><i><u>a</b></i></u><sub>b</sub><i>c<p>\r\n</i>"},
        {"a face or size change alone writes no tag",
         {Font(0, 20, "Arial"), Text("a"), Font(0, 8, "Courier"), Text("b\r")}, "ab<p>\r\n"},
        {"line feed, form feed, quote, less and greater",
         {Text("a\n"), Text("b\f"), centred, Text("\"<c>\"\r")},
         "a<br>\r\nb<hr>\r\n<center>&quot;&lt;c&gt;&quot;</center><p>\r\n<p>\r\n"},
        {"Windows-1252 bytes by their characters, undefined ones dropped",
         {Text("\x93q\x94 \x80\x81\x8d\x8f\x90\x9d \x9f\xa0\xff\r")},
         "&#8220;q&#8221; &#8364; &#376;&#160;&#255;<p>\r\n"},
        {"control bytes dropped", {Text(std::string("a\x01\x0b\0\x1f" "b\r", 7))}, "ab<p>\r\n"},
        {"styles still open are closed at the end", {Font(kFontBold | kFontSuperscript), Text("a")},
         "<b><sup>a</b></sup>"},
        {"styles still open are closed before the list's end",
         {Text("\t"), Text("1.\t"), Font(kFontItalic), Text("A\r")},
         "\r\n<ol>\r\n<li><i>A<p>\r\n</i>\r\n</ol>\r\n"},
        {"numbers at the left edge are written as they are", {Text("1.\t"), Text("Text\r")},
         "1.\tText<p>\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CHTMLWriter writer;
        // One lambda is handed over as the only step and replays the stored steps in order on the
        // writer.
        std::string got = WriteDocument(writer, {[&](COutputWriter& w) {
                                            for (const Step& step : c.steps) step(w);
                                        }});
        EXPECT_EQ(got, kHead + c.body + kEnd);
    }
}

// The numbers disappear from the text and the list tags carry them instead. An entry gets an
// attribute where counting on would give another number: 95 as the first needs start, then 96
// follows by itself; after 1 and 2 the list would give 3, so 7 needs value.
TEST(CHTMLWriter, ANumberColumnBecomesAnOrderedListNumberedLikeTheEntries) {
    struct Case {
        const char* name;
        std::vector<std::string> numbers;
        std::string items;  // from the list's opening on
    };
    // Digits are found between other characters, as in [7], and entries without digits are simply
    // counted on.
    const Case cases[] = {
        {"1, 2, 3", {"1.", "2.", "3."}, "\r\n<ol>\r\n<li>A<p>\r\n\r\n<li>B<p>\r\n\r\n<li>C<p>\r\n"},
        {"from 95", {"95.", "96."}, "\r\n<ol start=\"95\">\r\n<li>A<p>\r\n\r\n<li>B<p>\r\n"},
        {"a gap", {"[1]", "[2]", "[7]"},
         "\r\n<ol>\r\n<li>A<p>\r\n\r\n<li>B<p>\r\n\r\n<li value=\"7\">C<p>\r\n"},
        {"no digits", {"a.", "b."}, "\r\n<ol>\r\n<li>A<p>\r\n\r\n<li>B<p>\r\n"},
    };
    const char* const texts[] = {"A", "B", "C"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Step> steps;
        for (std::size_t i = 0; i < c.numbers.size(); ++i) {
            for (Step& s : Entry(c.numbers[i], texts[i])) steps.push_back(s);
        }
        CHTMLWriter writer;
        std::string got = WriteDocument(writer, {[&](COutputWriter& w) {
                                            for (const Step& step : steps) step(w);
                                        }});
        EXPECT_EQ(got, kHead + c.items + "\r\n</ol>\r\n" + kEnd);
    }
}

// A list ends when a paragraph of another kind begins, and the entry after the heading opens a new
// one. A list would count from 1 again, so start carries the 2 and the reader sees the numbering
// run on.
TEST(CHTMLWriter, ListsCloseBeforeAParagraphOfTheOtherKindAndNumberAcrossHeadings) {
    std::vector<Step> steps;
    for (Step& s : Entry("1.", "A")) steps.push_back(s);
    // A heading: a lone TAB whose next piece does not end with TAB.
    steps.push_back(Text("\t"));
    // The style change between the TAB and the heading does not count as a piece of text. The
    // heading ends in CR, so the TAB is not a number column and leaves no trace in the output.
    steps.push_back(Font(kFontBold));
    steps.push_back(Text("Heading\r"));
    steps.push_back(Font(0));
    for (Step& s : Entry("2.", "B")) steps.push_back(s);
    CHTMLWriter writer;
    std::string got = WriteDocument(writer, {[&](COutputWriter& w) {
                                        for (const Step& step : steps) step(w);
                                    }});
    EXPECT_EQ(got, kHead + "\r\n<ol>\r\n<li>A<p>\r\n\r\n</ol>\r\n<b>Heading<p>\r\n" +
                       "\r\n<ol start=\"2\"></b>\r\n<li>B<p>\r\n\r\n</ol>\r\n" + kEnd);
}

TEST(CHTMLWriter, NothingPassesFromOneDocumentToTheNext) {
    // The first document ends with a paragraph holding only a lone TAB.
    CHTMLWriter first;
    // The lone TAB is the last text, so no next piece decides what it was. If that state were kept
    // outside the writer object, the second document's leading number and TAB would be taken for a
    // number column and open a list.
    WriteDocument(first, {Text("a\r"), Text("\t")});
    CHTMLWriter second;
    std::string got = WriteDocument(second, {Text("1.\t"), Text("Text\r")});
    EXPECT_EQ(got, kHead + "1.\tText<p>\r\n" + kEnd);
}

}  // namespace

// The HTML converter: pages as tables of exact converted lines (title,
// "|" text lines with their style marks, how it ended; html_page_dump.h),
// the lexer's tokens inside tags, and the work growing linearly with the
// page.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "interchange/html_lexer.h"
#include "interchange/html_page_dump.h"
#include "interchange/html_parser.h"
#include "output/styled_string_writer.h"
#include "platform/core/fault_file_system.h"
#include "platform/core/file.h"
#include "platform/core/mem_file_system.h"

namespace {

// The page converted into a styled string as bxdb html2text prints it, the
// lines joined by "\n".
std::string Convert(std::string_view page) {
    CStyledStringWriter writer;
    writer.font = CFontSpec("Times New Roman", 0, 10);
    CString title;
    CString error;
    const bool complete = ConvertHTMLPage(page, writer, title, error);
    std::string joined;
    for (const std::string& line : DumpConvertedPage(title, writer.result, complete, error)) {
        if (!joined.empty()) joined += "\n";
        joined += line;
    }
    return joined;
}

struct PageCase {
    std::string_view page;
    std::string lines;
};

void ExpectPages(const std::vector<PageCase>& cases) {
    for (const PageCase& c : cases) EXPECT_EQ(Convert(c.page), c.lines) << "page: " << c.page;
}

constexpr const char* kEof = "SSYacc0106e: Error token failed, eof";

TEST(HtmlConverter, ParagraphsAndBreaksCountLineEnds) {
    ExpectPages({
        {"x<P>y", "title:\n|x\n|\n|y\nend: complete"},
        {"x<BR><BR>y", "title:\n|x\n|y\nend: complete"},
        // The count starts at 0, so a first paragraph writes its two ends.
        {"<P>x", "title:\n|\n|\n|x\nend: complete"},
        {"x<P><P><BR>y", "title:\n|x\n|\n|y\nend: complete"},
        {"x<H1>T</H1>y", "title:\n|x\n|\n|{b}T\n|\n|{}y\nend: complete"},
        {"a<UL><LI>b<LI>c</UL>d", "title:\n|a\n|b\n|c\n|\n|d\nend: complete"},
        {"a<OL><LI>b</OL>c", "title:\n|a\n|b\n|\n|c\nend: complete"},
        {"a<DL><DT>t<DD>d</DL>e", "title:\n|a\n|t\n|d\n|e\nend: complete"},
        {"<BLOCKQUOTE>q</BLOCKQUOTE>z", "title:\n|\n|\n|q\n|\n|z\nend: complete"},
        {"<MENU>m</MENU>", "title:\n|\n|\n|m\n|\nend: complete"},
        {"x<HR>y", "title:\n|x\n|-----\n|y\nend: complete"},
        // Closing tags without an action of their own.
        {"a</P>b</LI>c</DD>d", "title:\n|abcd\nend: complete"},
    });
}

TEST(HtmlConverter, WhitespaceBecomesOneBlankAfterText) {
    ExpectPages({
        {"  a \n\t b  ", "title:\n|a b \nend: complete"},
        // After a line end a blank is not written.
        {"a<P> b", "title:\n|a\n|\n|b\nend: complete"},
        {"a<BR> \n b", "title:\n|a\n|b\nend: complete"},
        // <HTML> and <BODY> turn the rule back to ignore.
        {"a<BODY> b", "title:\n|ab\nend: complete"},
        {"<HTML><BODY>a  b</BODY></HTML>c", "title:\n|a b\n|c\nend: complete"},
        // After </BODY> the text is dropped until </HTML>.
        {"a</BODY>b c", "title:\n|a\nend: complete"},
        {"   ", "title:\nend: complete"},
    });
}

TEST(HtmlConverter, TagsWithAttributesTheyTakeActOthersAreGivenUp) {
    ExpectPages({
        {"x<P ALIGN=left>y", "title:\n|xy\nend: complete"},
        {"x<HR SIZE=3>y", "title:\n|x\n|-----\n|y\nend: complete"},
        {"x<HR ALIGN=LEFT WIDTH=\"50%\" SIZE=\"\">y", "title:\n|x\n|-----\n|y\nend: complete"},
        {"x<hr align=Top width=100%>y", "title:\n|x\n|-----\n|y\nend: complete"},
        // An alignment must be one of the keywords.
        {"x<HR ALIGN=\"left\">y", "title:\n|xy\nend: complete"},
        {"x<HR ALIGN=center>y", "title:\n|xy\nend: complete"},
        // A valued attribute without its value: the ">" ends the giving up.
        {"x<HR SIZE>y", "title:\n|xy\nend: complete"},
        // The slash is dropped inside the tag.
        {"x<BR/>y", "title:\n|x\n|y\nend: complete"},
        {"x<br />y", "title:\n|x\n|y\nend: complete"},
        // CL, AS, S= and x each end where no attribute name goes on.
        {"x<P CLASS=x>y", "title:\n|x\n|\n|y\nend: complete"},
        {"x<p class=\"box\">y", "title:\n|x\n|\n|y\nend: complete"},
        // ... but the N of "note" is an attribute name, which <P> does not take.
        {"x<p class=\"note\">y", "title:\n|xy\nend: complete"},
        // ID is dropped, "=" and the name stay: the tag is given up.
        {"x<P ID=x>y", "title:\n|xy\nend: complete"},
        // A quoted value ends at ">"; the rest is text.
        {"x<P ID=\"a>b\">y", "title:\n|xb\">y\nend: complete"},
        {"x<A HREF=\"u\">link</A>y", "title:\n|xlinky\nend: complete"},
        {"x<A>y<IMG>z", "title:\n|xyz\nend: complete"},
        {"<DL COMPACT><DT>a</DL>", "title:\n|\n|a\nend: complete"},
        // "N" is taken, then "E>" reaches no rule's end and is dropped with
        // its ">": the tag runs on to the end of the page.
        {"x<HR NOSHADE>y", std::string("title:\n|x\nend: error ") + kEof},
    });
}

TEST(HtmlConverter, CharacterDataEntitiesAndReferences) {
    ExpectPages({
        {"x &ouml; y", "title:\n|x \\xF6 y\nend: complete"},
        {"&lt;&gt;&amp;&quot;&ntilde;&Egrave;", "title:\n|<>&\"\\xF1\\xC8\nend: complete"},
        // Any other entity, or one in another case, gives nothing.
        {"a&nbsp;b&LT;c&Ouml;d", "title:\n|abcd\nend: complete"},
        {"&#160;&#39;&#065;&#999;", "title:\n|\\xA0'A\\xE7\nend: complete"},
        // Four digits, hex and one digit are no reference.
        {"&#8217; &#x27; &#7;", "title:\n|&#8217; &#x27; &#7;\nend: complete"},
        {"a & b &amp c", "title:\n|a & b &amp c\nend: complete"},
        // A CR from a reference ends a line; a TAB stays.
        {"a&#13;b&#09;c", "title:\n|a\n|b\\x09c\nend: complete"},
    });
}

TEST(HtmlConverter, ControlCharactersAreNeverWritten) {
    ExpectPages({
        {"a\x01" "b\x0C" "c\x1F" "d", "title:\n|abcd\nend: complete"},
        {std::string_view("a\0b", 3), "title:\n|ab\nend: complete"},
        {"a&#12;b&#00;c&#256;d&#27;e", "title:\n|abcde\nend: complete"},
        {"<\x01x", "title:\n|<x\nend: complete"},
        {"<TITLE>A&#01;B\x02</TITLE>", "title: AB\nend: complete"},
        // The sink still takes its action: the count of line ends restarts.
        {"<P>&#00;<P>", "title:\n|\n|\n|\n|\nend: complete"},
    });
}

TEST(HtmlConverter, LessThanSignsThatStartNoTag) {
    ExpectPages({
        {"a < b", "title:\n|a < b\nend: complete"},
        {"a<<b", "title:\n|a<<b\nend: complete"},
        {"x</ y", "title:\n|x</ y\nend: complete"},
        // A closing tag with a blank before ">": nothing, then " >" as text.
        {"a</b >c", "title:\n|a >c\nend: complete"},
        {"a</b", "title:\n|a\nend: complete"},
        {"a</div>b</x1>c", "title:\n|abc\nend: complete"},
        // "<" before LF or at the end is the text "<".
        {"a<\nb", "title:\n|a< b\nend: complete"},
        {"a<", "title:\n|a<\nend: complete"},
        {"a</", "title:\n|a</\nend: complete"},
    });
}

TEST(HtmlConverter, DeclarationsAndUnknownElements) {
    ExpectPages({
        {"<!DOCTYPE html>x", "title:\n|x\nend: complete"},
        // A comment ends at its first ">".
        {"a<!-- x > y -->b", "title:\n|a y -->b\nend: complete"},
        {"a<!-- x", "title:\n|a\nend: complete"},
        // The content of an unknown element is text.
        {"<script>var s = 1;</script>", "title:\n|var s = 1;\nend: complete"},
        {"<STYLE>p { }</STYLE>", "title:\n|p \\{ \\}\nend: complete"},
        {"<div class=\"a>b\">x</div>", "title:\n|b\">x\nend: complete"},
        // "a<b" inside a script opens <B>; "=" gives the tag up at "</div>".
        {"<script>if (a<b) x=\"</div>\";</script>", "title:\n|if (a\";\nend: complete"},
        {"<CITE>c</CITE><CODE>d</CODE><TT>t</TT>", "title:\n|cdt\nend: complete"},
    });
}

TEST(HtmlConverter, TitleComesFromTheFirstTitleElement) {
    ExpectPages({
        {"<TITLE>One</TITLE><TITLE>Two</TITLE>x", "title: One\n|x\nend: complete"},
        // The rule of the title is single blank, under the line-end count.
        {"<TITLE> A  B </TITLE>", "title:  A B \nend: complete"},
        {"<P><TITLE>A B</TITLE>", "title: AB\n|\n|\nend: complete"},
        {"<TITLE>A&amp;B</TITLE>", "title: A&B\nend: complete"},
        // An empty first title leaves the next one to fill it.
        {"<TITLE></TITLE><TITLE>Second</TITLE>", "title: Second\nend: complete"},
        {"<TITLE>T<HR>U</TITLE>", "title: T-----U\n|\nend: complete"},
    });
}

TEST(HtmlConverter, StylesAndPreformattedText) {
    ExpectPages({
        {"<PRE>a  b\nc</PRE>d", "title:\n|{m}a  b\n|c{}d\nend: complete"},
        {"<XMP><b>x</b></XMP>", "title:\n|{bm}x\nend: complete"},
        {"<KBD>k</KBD>", "title:\n|{m}k\nend: complete"},
        {"<B>b<I>bi</B>i</I>", "title:\n|{b}b{bi}bi{i}i\nend: complete"},
        {"<STRONG>s</STRONG><EM>e</EM>", "title:\n|{b}se\nend: complete"},
        {"<H2>a<B>b</B>c</H2>", "title:\n|\n|\n|{b}ab{}c\n|\nend: complete"},
        // A CR LF pair is read as one LF; a lone CR is a blank.
        {"<PRE>a\r\nb\rc</PRE>", "title:\n|{m}a\n|b\n|c\nend: complete"},
        {"a<\r\nb", "title:\n|a< b\nend: complete"},
    });
}

TEST(HtmlConverter, PagesEndingInsideATagOrWithoutItemsReportTheKitError) {
    const std::string eof = std::string("\nend: error ") + kEof;
    const std::string cases[][2] = {
        {"", "title:"},
        {"<!DOCTYPE html>", "title:"},
        {"x<b", "title:\n|x"},
        {"x<IMG SRC=\"a", "title:\n|x"},
        {"x<div", "title:\n|x"},
        {"x<P ID=y", "title:\n|x"},
        {"x<HR SIZE=\">y", "title:\n|x"},
        {"<TITLE>T</TITLE><B>x<b", "title: T\n|{b}x"},
    };
    for (const auto& c : cases) EXPECT_EQ(Convert(c[0]), c[1] + eof) << "page: " << c[0];
}

TEST(HtmlConverter, NothingThePageNamesIsOpened) {
    // Every address a page can name points at a file that exists. The
    // first open after the conversion fails on purpose: had the converter
    // opened anything, that open would have taken the fault.
    CMemFileSystem mem;
    CFileSystemScope memScope(mem);
    mem.MakeFolder("/pages");
    {
        CFile file("/pages/secret.txt", CFile::modeCreate | CFile::modeWrite);
        file.Write("SECRET", 6);
    }
    CFaultFileSystem faults(mem);
    CFileSystemScope scope(faults);
    faults.FailOpen(1);
    EXPECT_EQ(Convert("<BASE HREF=\"file:///pages/\"><LINK REL=x HREF=\"/pages/secret.txt\">"
                      "<IMG SRC=\"/pages/secret.txt\" ALT=a><A HREF=\"file:///pages/secret.txt\">a</A>"
                      "<FRAME SRC=\"secret.txt\"><SCRIPT SRC=\"/pages/secret.txt\"></SCRIPT>"
                      "<META HTTP-EQUIV=refresh CONTENT=\"0;url=file:///pages/secret.txt\">"
                      "<INPUT TYPE=IMAGE SRC=\"/pages/secret.txt\">b"),
              "title:\n|ab\nend: complete");
    CFile file;
    EXPECT_FALSE(file.Open("/pages/secret.txt", CFile::modeRead));
}

TEST(HtmlConverter, EndDocumentOnlyWhenThePageIsComplete) {
    struct CountingWriter : CStyledStringWriter {
        void BeginDocument() override { ++begun; }
        void EndDocument() override { ++ended; }
        int begun = 0;
        int ended = 0;
    };
    for (const auto& [page, complete] : {std::pair<std::string_view, bool>{"x", true}, {"x<b", false}}) {
        CountingWriter writer;
        CString title = "old";
        CString error;
        EXPECT_EQ(ConvertHTMLPage(page, writer, title, error), complete);
        EXPECT_EQ(writer.begun, 1);
        EXPECT_EQ(writer.ended, complete ? 1 : 0);
        EXPECT_EQ(title, "");
        EXPECT_EQ(writer.result.GetText(), "x");
        EXPECT_EQ(error, complete ? "" : kEof);
    }
}

// The tokens of a page as names, for the rules inside tags.
std::string Tokens(std::string_view page) {
    CHTMLLexer lexer(page);
    std::string out;
    for (CHTMLToken t = lexer.Next(); t.kind != HtmlTokenKind::kEnd; t = lexer.Next()) {
        if (!out.empty()) out += " ";
        switch (t.kind) {
        case HtmlTokenKind::kOpenTag: out += "<" + std::string(HtmlTagName(t.tag)) + ">"; break;
        case HtmlTokenKind::kCloseTag: out += "</" + std::string(HtmlTagName(t.tag)) + ">"; break;
        case HtmlTokenKind::kAttribute: out += "attr:" + std::string(t.text); break;
        case HtmlTokenKind::kEquals: out += "="; break;
        case HtmlTokenKind::kTagEnd: out += ">"; break;
        case HtmlTokenKind::kName: out += "name:" + std::string(t.text); break;
        case HtmlTokenKind::kNumber: out += "n:" + std::string(t.text); break;
        case HtmlTokenKind::kPercent: out += "n%:" + std::string(t.text); break;
        case HtmlTokenKind::kString: out += "string:" + std::string(t.text); break;
        case HtmlTokenKind::kNullString: out += "nullstring"; break;
        case HtmlTokenKind::kKeyword: out += "keyword:" + std::string(t.text); break;
        case HtmlTokenKind::kUnknownTag: out += "<UNKNOWN>"; break;
        case HtmlTokenKind::kUnknownContent: out += "UNKNOWN:" + std::string(t.text); break;
        case HtmlTokenKind::kUnknownEndTag: out += "</UNKNOWN>"; break;
        case HtmlTokenKind::kUnknownEndTagOpen: out += "</UNKNOWN"; break;
        default: out += "data:" + std::string(t.text); break;
        }
    }
    return out;
}

TEST(HtmlLexer, LongestMatchInsideTagsBacksUpOrDrops) {
    const std::pair<const char*, const char*> cases[] = {
        {"<P CLASS=x>", "<P> >"},
        {"<P ID=x>", "<P> = name:x >"},
        {"<HR SIZE=50% WIDTH=50 ALIGN=top>",
         "<HR> attr:SIZE = n%:50% attr:WIDTH = n:50 attr:ALIGN = keyword:top >"},
        // SRC backs up from SRCS; SET then reaches no name's end.
        {"<IMG SRCSET=a>", "<IMG> attr:SRC = name:a >"},
        {"<A NAMES=1>", "<A> attr:NAME >"},
        {"<A N=1 HREF=\"x\" NAME=\"\">", "<A> attr:N = n:1 attr:HREF = string:\"x\" attr:NAME = nullstring >"},
        {"<INPUT TYPE=Text SIZE=5px>", "<INPUT> attr:TYPE = keyword:Text attr:SIZE = name:5px >"},
        // In value mode ">" is dropped and the mode goes on.
        {"<a href=>x>", "<A> attr:href = name:x >"},
        {"<A HREF=\"x y>z", "<A> attr:HREF = string:\"x y > data:z"},
        {"<A HREF=\"\"\">", "<A> attr:HREF = nullstring >"},
        {"<div id=\"a\">", "<UNKNOWN> UNKNOWN: id=\"a\" >"},
        {"</TITLE></title ></LI>", "</TITLE> </UNKNOWN data:  data:> </UNKNOWN>"},
    };
    for (const auto& [page, tokens] : cases) EXPECT_EQ(Tokens(page), tokens) << page;
}

// The lexer's work for a page made of copies of a piece.
std::uint64_t WorkFor(std::string_view piece, std::size_t copies, std::string_view tail = "") {
    std::string page;
    page.reserve(piece.size() * copies + tail.size());
    for (std::size_t i = 0; i < copies; ++i) page += piece;
    page += tail;
    CStyledStringWriter writer;
    CString title;
    CHTMLParser parser(writer, title);
    parser.Parse(page);
    return parser.TEST_CharactersRead();
}

TEST(HtmlConverter, WorkGrowsLinearlyWithThePage) {
    // Shapes that make a lexer back up or scan ahead: attribute prefixes,
    // "&" with letters and no ";", an unclosed quote, unknown and nested
    // tags, long words.
    const std::string_view pieces[] = {
        "<p class=\"x\" id=y>Some text &amp; more&nbsp;<b>bold</b> <a href=\"u\">l</a>\n",
        "<div><span><b><i>",
        "&abcdefghijklmnop &#1234 <A NAMESNAMES ALIGNALIGN=\"x",
        "<!-- a > b --> <script>if (a<b) {}</script>",
    };
    for (std::string_view piece : pieces) {
        const std::size_t copies = (1u << 20) / piece.size();
        const std::uint64_t one = WorkFor(piece, copies, "</b>");
        const std::uint64_t two = WorkFor(piece, 2 * copies, "</b>");
        EXPECT_GE(one, copies * piece.size()) << piece;
        EXPECT_LE(two, 3 * one) << piece;
    }
    // A 16 MiB page of copies of the current-page fixture against 8 MiB.
    std::ifstream in(std::string(BX_FIXTURES_DIR) + "/html/modern_page.html", std::ios::binary);
    const std::string modern((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(modern.empty());
    const std::size_t copies = (8u << 20) / modern.size();
    const std::uint64_t eight = WorkFor(modern, copies);
    const std::uint64_t sixteen = WorkFor(modern, 2 * copies);
    EXPECT_LE(sixteen, 3 * eight);
    EXPECT_LE(sixteen, 3 * 2 * copies * modern.size());
    // 100,000 nested tags convert without recursion.
    std::string nested;
    for (int i = 0; i < 100000; ++i) nested += "<div><b>";
    nested += "x";
    for (int i = 0; i < 100000; ++i) nested += "</b></div>";
    EXPECT_EQ(Convert(nested), "title:\n|{b}x\nend: complete");
}

}  // namespace

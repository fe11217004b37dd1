#pragma once
// CHTMLParser: turns an HTML page into styled text through any output writer
// (the page pane's CPaigeWriter, a styled-string writer in tools and tests)
// and collects the page's title on the way.
//
// The grammar is flat, so the parser is a loop over the lexer's tokens
// (html_lexer.h), never a recursion, whatever the nesting of the page:
//
//   page  = item { item }
//   item  = character data ("text", "literal", "whitespace", "&", "&c", "&#")
//         | a closing tag | "</UNKNOWN>" | "</UNKNOWN"
//         | "<UNKNOWN>" [ "UNKNOWN" ] ">"
//         | an opening tag { attribute } ">"
//
// Tags are neither paired nor checked for order. Each opening tag takes the
// attributes of its row in kAttributeRules (html_parser.cpp), in any order
// and number (a valued one as name "=" value); A, BASE, IMG, INPUT, LINK and
// NEXTID need at least one. Any other token inside a tag gives the tag up:
// the tokens up to and including the next ">" are dropped and the tag takes
// no action. The page ending inside a tag or while a tag is given up, and a
// page without any item (empty, or declarations only), is the error
// kEndOfPageError: the conversion ends there and what was written stays.
//
// The conversion state: the text sink (body, title, preformatted, ignore),
// the whitespace rule (ignore, single blank, preformatted), the count of
// line ends ("\r") written since the last character data (0-2), the
// writer's current font and the title. It starts as body, ignore, 0, the
// writer's face plain, title empty. The actions, at a tag's ">":
//
//   text, literal, "&"    the text to the sink
//   "&c"                  &lt; &gt; &amp; &quot; &ouml; &ntilde; &Egrave; (exact)
//                         their character to the sink; any other nothing
//   "&#" nnn ";"          the byte nnn mod 256 to the sink
//   whitespace            the whitespace rule
//   <HTML> <BODY> </TITLE>  sink body, rule ignore
//   </HTML>               sink body
//   </BODY>               line break; sink and rule ignore
//   <TITLE>               title still empty: sink title, rule single blank;
//                         else sink and rule ignore
//   <H1>-<H6>             blank line, bold on
//   </H1>-</H6>           bold off, blank line
//   <P> <MENU> </MENU> </OL> </UL> <BLOCKQUOTE> </BLOCKQUOTE>    blank line
//   <BR> <LI> <DD> <DT> <OL> <UL> </DL>                          line break
//   <B> <STRONG> <EM> / </B> </STRONG> </EM>   bold on / off
//   <I> / </I>            italic on / off
//   <KBD> / </KBD>        face "Courier New" / the default face
//   <PRE> <XMP>           "Courier New", sink and rule preformatted
//   </PRE> </XMP>         default face, sink body, rule ignore
//   <HR>                  line break, "-----" to the sink, line break, rule ignore
//
// Sinks: body sets the count to 0 and the rule to single blank and writes;
// preformatted sets the count to 0 and writes; title appends to the title;
// ignore drops. Rules: single blank sends " " to the sink when the count is
// 0; preformatted writes the blanks with LF as CR. A line break writes "\r"
// when the count is 0 (count 1); a blank line writes "\r" while the count is
// below 2.
//
// Nothing of the page is followed or fetched: links, images, frames and
// scripts are markup like any other. A C0 control other than TAB, LF and CR,
// raw or from "&#", is never written (the sink still takes its action): a
// form feed would break the pane's page, and controls would reach records.

#include <cstdint>
#include <string_view>

#include "interchange/html_lexer.h"
#include "output/output_writer.h"

class CHTMLParser {
public:
    // The parser kit's message for an error at the end of the page.
    static constexpr const char* kEndOfPageError = "SSYacc0106e: Error token failed, eof";
    // The face of <KBD>, <PRE> and <XMP>.
    static constexpr const char* kFixedFace = "Courier New";

    // The default face is the writer's current face; title is emptied at
    // the start of Parse.
    CHTMLParser(COutputWriter& writer, CString& title);

    // Converts the page, the bytes of the page file as text (a CR LF pair is
    // read as one LF). True when the page was read to its end; false on the
    // error above (GetErrorText), with what was written so far handed to the
    // writer. BeginDocument and EndDocument are the caller's.
    bool Parse(std::string_view page);

    const CString& GetErrorText() const { return m_error; }

    // The lexer's work in the last Parse (CHTMLLexer::TEST_CharactersRead).
    std::uint64_t TEST_CharactersRead() const { return m_read; }

private:
    enum class Sink : std::uint8_t { kBody, kTitle, kPreformatted, kIgnore };
    enum class Space : std::uint8_t { kIgnore, kSingleBlank, kPreformatted };

    // Reads an opening tag after its token; false at the end of the page.
    bool ReadTag(CHTMLLexer& lexer, HtmlTag tag);
    // Drops tokens from token up to and including the next ">"; false at
    // the end of the page.
    static bool GiveUp(CHTMLLexer& lexer, CHTMLToken token);

    void CharacterData(const CHTMLToken& token);
    void OpenTag(HtmlTag tag);
    void CloseTag(HtmlTag tag);

    void ToSink(std::string_view text);
    void Whitespace(std::string_view blanks);
    void LineBreak();
    void BlankLine();
    void SetStyle(int bit, bool on);
    void SetFace(const char* face);

    // Adds text to what goes to the writer next, without C0 controls
    // other than TAB, LF and CR.
    void Emit(std::string_view text);
    // Hands the gathered text to the writer (before every font change).
    void Flush();

    COutputWriter& m_writer;
    CString& m_title;
    CString m_defaultFace;
    CString m_pending;
    CString m_error;
    Sink m_sink = Sink::kBody;
    Space m_space = Space::kIgnore;
    int m_lineEnds = 0;
    std::uint64_t m_read = 0;
};

// What the page pane does with a page file's bytes: BeginDocument, Parse,
// and EndDocument when the page was read to its end. False with the error's
// text in errorText otherwise (the pane shows it; the text stays).
bool ConvertHTMLPage(std::string_view page, COutputWriter& writer, CString& title, CString& errorText);

#pragma once
// CHTMLLexer: cuts an HTML page (program text, LF line ends) into the tokens
// of the page grammar that CHTMLParser reads.
//
// The lexer works in five modes kept on a stack; it starts in main mode and
// at each point takes the longest run of characters that a rule of the
// current mode matches (a keyword or a number wins over "name" on a run of
// the same length). Letters are A-Z and a-z only; tag names, attribute names
// and keywords match without regard to case. Blanks are TAB, LF, CR and
// space.
//
//   main         blanks -> whitespace; a run of anything but blanks, "&" and
//                "<" -> text; "&" letters ";" -> entity; "&#" and two or
//                three digits ";" -> character reference; any other "&" ->
//                ampersand;
//                "<!" -> (no token) declaration mode on top;
//                "<" name (letters and digits) -> the opening tag when the
//                name is one (tag mode on top), else unknown tag (unknown
//                mode on top);
//                "</" name ">" -> the closing tag when the name is one, else
//                unknown end tag; "</" name without ">" directly after it ->
//                unknown end-tag opening; "</" without a letter or digit
//                after it -> literal "</";
//                "<" and one character other than LF, a letter, a digit, "!"
//                or "/" -> literal of the two; "<" before LF or at the end ->
//                literal "<".
//   tag          blanks dropped; "=" -> equals (value mode on top); ">" ->
//                tag end (mode left); an attribute name -> its token.
//   value        blanks dropped; a double quote, characters other than the
//                double quote and ">", and a closing double quote (or none
//                when ">" or the end follows) -> string, quotes included;
//                two double quotes -> null string; digits -> number; digits
//                "%" -> percentage; a keyword -> that keyword; any other run
//                of characters but blanks, the double quote and ">" -> name.
//                Each token leaves the mode.
//   declaration  everything up to and including the next ">" dropped, then
//                the mode is left.
//   unknown      a run of characters other than ">" -> unknown content; ">"
//                -> tag end (mode left).
//
// In tag and value mode, when the characters read reach no rule's end, the
// characters read, up to and including the first one with which no rule can
// go on, are dropped without a token and the lexer goes on in the same mode:
// inside a tag "CLASS=x" is dropped as "CL", "AS", "S=" and "x".
//
// Work is linear in the page: a rule that backs up backs up at most the
// length of the longest attribute name, and every other rule reads each
// character once (an "&" with letters and no ";" reads its letters twice).

#include <cstddef>
#include <cstdint>
#include <string_view>

// The tags the grammar knows. Every one is an opening tag; kHasEndTag below
// says which also have a closing tag.
enum class HtmlTag : std::uint8_t {
    kA, kAddress, kB, kBase, kBlockquote, kBody, kBr, kCite, kCode, kDd, kDfn, kDir, kDl, kDt, kEm,
    kForm, kH1, kH2, kH3, kH4, kH5, kH6, kHead, kHeader, kHr, kHtml, kI, kImg, kInput, kIsindex,
    kKbd, kLi, kLink, kMenu, kNextid, kOl, kOption, kP, kPre, kSamp, kSelect, kStrong, kTextarea,
    kTitle, kTt, kUl, kVar, kXmp,
    kCount
};

// The attribute names a tag may hold.
enum class HtmlAttribute : std::uint8_t {
    kAction, kAlign, kAlt, kBorder, kChecked, kCols, kCompact, kEnctype, kHeight, kHref, kIsmap,
    kMaxlength, kMethod, kMethods, kMultiple, kN, kName, kRef, kRel, kRev, kRows, kSelected, kSize,
    kSrc, kTitle, kType, kUrn, kValue, kWidth,
    kCount
};

// The keywords of attribute values.
enum class HtmlKeyword : std::uint8_t {
    kBottom, kCheckbox, kGet, kHidden, kImage, kLeft, kMiddle, kPost, kRadio, kReset, kRight,
    kSubmit, kText, kTop,
    kCount
};

enum class HtmlTokenKind : std::uint8_t {
    kEnd,               // the end of the page
    kText,              // "text"
    kLiteral,           // "literal": "<" and what the rule took with it
    kWhitespace,        // "whitespace"
    kAmpersand,         // "&" alone
    kEntity,            // "&c": "&", letters, ";"
    kCharRef,           // "&#": "&#", two or three digits, ";"
    kUnknownTag,        // "<UNKNOWN>": "<" and a name that is no tag
    kUnknownEndTag,     // "</UNKNOWN>": "</", a name that is no closing tag, ">"
    kUnknownEndTagOpen, // "</UNKNOWN": "</" and a name without ">" after it
    kUnknownContent,    // "UNKNOWN": the inside of an unknown tag
    kOpenTag,           // a known opening tag; tag says which
    kCloseTag,          // a known closing tag; tag says which
    kEquals,            // "=" inside a tag
    kTagEnd,            // ">" ending a tag
    kAttribute,         // an attribute name; attribute says which
    kName,              // values: "name"
    kNumber,            // "n"
    kPercent,           // "n%"
    kString,            // "string"
    kNullString,        // "nullstring"
    kKeyword,           // a keyword; keyword says which
};

struct CHTMLToken {
    HtmlTokenKind kind = HtmlTokenKind::kEnd;
    HtmlTag tag = HtmlTag::kCount;
    HtmlAttribute attribute = HtmlAttribute::kCount;
    HtmlKeyword keyword = HtmlKeyword::kCount;
    std::string_view text;  // the characters the token took, in the page
};

// True when the tag has a closing tag of the grammar ("</LI>" has none).
bool HtmlTagHasEndTag(HtmlTag tag);
// The tag's name in capitals ("BLOCKQUOTE").
std::string_view HtmlTagName(HtmlTag tag);

class CHTMLLexer {
public:
    // page must outlive the lexer; tokens point into it.
    explicit CHTMLLexer(std::string_view page);

    // The next token; kEnd at the end of the page, and again on every later
    // call.
    CHTMLToken Next();

    // Characters looked at so far, those read again after backing up
    // counted again: the lexer's work, for tests of its growth.
    std::uint64_t TEST_CharactersRead() const { return m_read; }

private:
    enum class Mode : std::uint8_t { kMain, kTag, kValue, kDeclaration, kUnknown };

    bool NextMain(CHTMLToken& token);
    bool NextTag(CHTMLToken& token);
    bool NextValue(CHTMLToken& token);
    bool NextUnknown(CHTMLToken& token);
    void SkipDeclaration();
    bool NextLessThan(CHTMLToken& token);
    bool NextAmpersand(CHTMLToken& token);

    // The end of the run of blanks at start (the page's end at most).
    std::size_t BlankRunEnd(std::size_t start);
    // Makes token of kind from [start, end) and moves on to end.
    bool Take(CHTMLToken& token, HtmlTokenKind kind, std::size_t start, std::size_t end);
    void Push(Mode mode);
    void Pop();
    Mode Top() const { return m_modes[m_depth - 1]; }

    std::string_view m_page;
    std::size_t m_pos = 0;
    std::uint64_t m_read = 0;
    // main at the bottom; at most main, tag and value above one another.
    Mode m_modes[4] = {Mode::kMain, Mode::kMain, Mode::kMain, Mode::kMain};
    int m_depth = 1;
};

/*
 * Converts the lexer's tokens into styled text for a COutputWriter and a plain title. Parse pulls
 * the tokens: character data goes through CharacterData to ToSink or Whitespace, while an opening
 * tag acts in OpenTag only after ReadTag has checked its attributes against a table. m_sink says
 * where text goes, m_space what becomes of blanks, and m_lineEnds how many line ends the break
 * methods have added since the last text. Text gathers in m_pending and goes out under the
 * writer's current font, so a font change must flush first.
 */
#include "interchange/html_parser.h"

#include <array>
#include <cstring>
#include <initializer_list>

#include "output/font_spec.h"

namespace {

// What an opening tag lets an attribute be.
enum class ValueRule : std::uint8_t {
    // Must stay first: MakeRuleTable starts from a zeroed table, and zero has to mean not taken.
    kNotTaken,    // the tag does not take the attribute
    kNoValue,     // the name alone
    kAny,         // "=" and a name, number, percentage, string, null string or keyword
    kNumber,      // "=" and a number
    kAlignment,   // "=" and TOP, MIDDLE, BOTTOM, LEFT or RIGHT
    kMethod,      // "=" and GET or POST
    kInputType,   // "=" and CHECKBOX, HIDDEN, IMAGE, RADIO, RESET, SUBMIT or TEXT
};

struct AttributeRule {
    HtmlTag tag;
    HtmlAttribute attribute;
    ValueRule rule;
};

using T = HtmlTag;
using A = HtmlAttribute;
using V = ValueRule;

// The attributes of the opening tags that take any; every other tag takes
// none.
constexpr AttributeRule kAttributeRules[] = {
    {T::kA, A::kHref, V::kAny},           {T::kA, A::kName, V::kAny},
    {T::kA, A::kRef, V::kAny},            {T::kA, A::kTitle, V::kAny},
    {T::kBase, A::kHref, V::kAny},
    {T::kDl, A::kCompact, V::kNoValue},
    {T::kForm, A::kAction, V::kAny},      {T::kForm, A::kEnctype, V::kAny},
    {T::kForm, A::kMethod, V::kMethod},
    {T::kHr, A::kAlign, V::kAlignment},   {T::kHr, A::kSize, V::kAny},
    {T::kHr, A::kWidth, V::kAny},
    {T::kImg, A::kAlign, V::kAlignment},  {T::kImg, A::kAlt, V::kAny},
    {T::kImg, A::kBorder, V::kAny},       {T::kImg, A::kHeight, V::kAny},
    {T::kImg, A::kSrc, V::kAny},          {T::kImg, A::kWidth, V::kAny},
    {T::kImg, A::kIsmap, V::kNoValue},
    {T::kInput, A::kAlign, V::kAlignment}, {T::kInput, A::kMaxlength, V::kNumber},
    {T::kInput, A::kSize, V::kNumber},    {T::kInput, A::kName, V::kAny},
    {T::kInput, A::kSrc, V::kAny},        {T::kInput, A::kValue, V::kAny},
    {T::kInput, A::kType, V::kInputType},
    {T::kLink, A::kHref, V::kAny},        {T::kLink, A::kMethods, V::kAny},
    {T::kLink, A::kRel, V::kAny},         {T::kLink, A::kRev, V::kAny},
    {T::kLink, A::kTitle, V::kAny},       {T::kLink, A::kUrn, V::kAny},
    {T::kNextid, A::kN, V::kAny},
    {T::kOption, A::kSelected, V::kNoValue}, {T::kOption, A::kValue, V::kAny},
    {T::kSelect, A::kMultiple, V::kNoValue}, {T::kSelect, A::kName, V::kAny},
    {T::kSelect, A::kSize, V::kNumber},
    {T::kTextarea, A::kCols, V::kNumber}, {T::kTextarea, A::kRows, V::kNumber},
    {T::kTextarea, A::kName, V::kAny},
};

constexpr std::size_t kTagCount = static_cast<std::size_t>(HtmlTag::kCount);
constexpr std::size_t kAttributeCount = static_cast<std::size_t>(HtmlAttribute::kCount);
using RuleTable = std::array<std::array<ValueRule, kAttributeCount>, kTagCount>;

constexpr RuleTable MakeRuleTable() {
    RuleTable table{};
    for (const AttributeRule& r : kAttributeRules)
        table[static_cast<std::size_t>(r.tag)][static_cast<std::size_t>(r.attribute)] = r.rule;
    return table;
}

constexpr RuleTable kRules = MakeRuleTable();

ValueRule RuleOf(HtmlTag tag, HtmlAttribute attribute) {
    return kRules[static_cast<std::size_t>(tag)][static_cast<std::size_t>(attribute)];
}

// Tags that ReadTag passes to OpenTag only with at least one attribute. None of the six has a case
// there, so the check changes no output until one gets it.
bool NeedsAttribute(HtmlTag tag) {
    switch (tag) {
    case T::kA: case T::kBase: case T::kImg: case T::kInput: case T::kLink: case T::kNextid: return true;
    default: return false;
    }
}

bool IsKeyword(const CHTMLToken& t, std::initializer_list<HtmlKeyword> keywords) {
    if (t.kind != HtmlTokenKind::kKeyword) return false;
    for (HtmlKeyword k : keywords)
        if (t.keyword == k) return true;
    return false;
}

// The kind of token counts, not its letters: in ALIGN=LEFT the value is a keyword and fits
// kAlignment, in ALIGN="LEFT" it is a string and does not, and ReadTag then gives up the whole
// tag.
bool ValueFits(ValueRule rule, const CHTMLToken& t) {
    using K = HtmlKeyword;
    switch (rule) {
    case V::kAny:
        switch (t.kind) {
        case HtmlTokenKind::kName: case HtmlTokenKind::kNumber: case HtmlTokenKind::kPercent:
        case HtmlTokenKind::kString: case HtmlTokenKind::kNullString: case HtmlTokenKind::kKeyword:
            return true;
        default: return false;
        }
    case V::kNumber: return t.kind == HtmlTokenKind::kNumber;
    case V::kAlignment: return IsKeyword(t, {K::kTop, K::kMiddle, K::kBottom, K::kLeft, K::kRight});
    case V::kMethod: return IsKeyword(t, {K::kGet, K::kPost});
    case V::kInputType:
        return IsKeyword(t, {K::kCheckbox, K::kHidden, K::kImage, K::kRadio, K::kReset, K::kSubmit, K::kText});
    case V::kNotTaken: case V::kNoValue: return false;
    }
    return false;
}

// The character of one of the seven entities the page may use; nullptr
// for any other.
const char* EntityText(std::string_view entity) {
    struct Entity {
        std::string_view name;
        const char* text;
    };
    static constexpr Entity kEntities[] = {
        {"&lt;", "<"},       {"&gt;", ">"},         {"&amp;", "&"},       {"&quot;", "\""},
        {"&ouml;", "\xF6"},  {"&ntilde;", "\xF1"},  {"&Egrave;", "\xC8"},
    };
    // The match is exact in case, so "&LT;" finds nothing. The accented letters are single bytes
    // of ISO 8859-1.
    for (const Entity& e : kEntities)
        if (e.name == entity) return e.text;
    return nullptr;
}

bool IsDroppedControl(unsigned char c) { return c < 0x20 && c != '\t' && c != '\n' && c != '\r'; }

// The page file read as text: every CR LF pair becomes LF.
std::string_view ReadAsText(std::string_view page, CString& copy) {
    // Without a CR the page itself is returned and copy stays untouched; otherwise the result
    // points into copy, which must outlive the lexer that reads it.
    if (std::memchr(page.data(), '\r', page.size()) == nullptr) return page;
    copy.clear();
    copy.reserve(page.size());
    for (std::size_t i = 0; i < page.size(); ++i) {
        // Only a CR directly before LF goes: "a\r\r\nb" becomes "a\r\nb". A CR that stays is a
        // blank to the lexer.
        if (page[i] == '\r' && i + 1 < page.size() && page[i + 1] == '\n') continue;
        copy.push_back(page[i]);
    }
    return copy;
}

constexpr std::size_t kFlushAt = 64 * 1024;

}  // namespace

// Takes the writer's present face as the default that Parse and the closing tags of KBD, PRE and
// XMP return to, so build the parser before changing the face. writer and title must outlive it.
CHTMLParser::CHTMLParser(COutputWriter& writer, CString& title)
    : m_writer(writer), m_title(title), m_defaultFace(writer.font.face) {}

bool CHTMLParser::Parse(std::string_view page) {
    m_title.clear();
    m_error.clear();
    m_pending.clear();
    m_sink = Sink::kBody;
    m_space = Space::kIgnore;
    m_lineEnds = 0;
    // Set directly, without a Flush: m_pending was just cleared, so no text waits for the old
    // font. Style bits other than bold and italic stay as they were.
    m_writer.font.SetFace(m_defaultFace.c_str());
    m_writer.font.style &= ~(kFontBold | kFontItalic);

    CString copy;
    CHTMLLexer lexer(ReadAsText(page, copy));
    bool anyItem = false;
    bool complete = true;
    for (;;) {
        const CHTMLToken token = lexer.Next();
        bool ok = true;
        switch (token.kind) {
        case HtmlTokenKind::kEnd:
            // A page that yields no token fails: one that is empty, or holds only a declaration
            // such as "<!X>".
            complete = anyItem;
            break;
        case HtmlTokenKind::kText: case HtmlTokenKind::kLiteral: case HtmlTokenKind::kWhitespace:
        case HtmlTokenKind::kAmpersand: case HtmlTokenKind::kEntity: case HtmlTokenKind::kCharRef:
            CharacterData(token);
            break;
        case HtmlTokenKind::kCloseTag:
            CloseTag(token.tag);
            break;
        case HtmlTokenKind::kUnknownEndTag: case HtmlTokenKind::kUnknownEndTagOpen:
            break;
        case HtmlTokenKind::kUnknownTag: {
            CHTMLToken next = lexer.Next();
            if (next.kind == HtmlTokenKind::kUnknownContent) next = lexer.Next();
            ok = GiveUp(lexer, next);
            break;
        }
        case HtmlTokenKind::kOpenTag:
            ok = ReadTag(lexer, token.tag);
            break;
        default:
            // Tokens of the inside of a tag outside one.
            ok = GiveUp(lexer, token);
            break;
        }
        if (token.kind == HtmlTokenKind::kEnd || !ok) {
            if (!ok) complete = false;
            break;
        }
        anyItem = true;
    }
    m_read = lexer.TEST_CharactersRead();
    // Runs on failure too, so the text converted up to that point still reaches the writer.
    Flush();
    if (!complete) m_error = kEndOfPageError;
    return complete;
}

// Drops the rest of a tag through its ">". The token already read is tested first: in "<A HREF>"
// it is the ">" itself, and reading on would swallow what follows the tag. False means the page
// ended before the tag did.
bool CHTMLParser::GiveUp(CHTMLLexer& lexer, CHTMLToken token) {
    while (token.kind != HtmlTokenKind::kTagEnd) {
        if (token.kind == HtmlTokenKind::kEnd) return false;
        token = lexer.Next();
    }
    return true;
}

// Acts only at the ">", so a tag with one bad attribute has no effect at all, while the page goes
// on. Attribute values are checked and then forgotten. False comes only from GiveUp, at the page's
// end.
bool CHTMLParser::ReadTag(CHTMLLexer& lexer, HtmlTag tag) {
    bool anyAttribute = false;
    for (;;) {
        CHTMLToken token = lexer.Next();
        if (token.kind == HtmlTokenKind::kTagEnd) {
            if (NeedsAttribute(tag) && !anyAttribute) return true;  // given up at its ">"
            OpenTag(tag);
            return true;
        }
        if (token.kind != HtmlTokenKind::kAttribute) return GiveUp(lexer, token);
        const ValueRule rule = RuleOf(tag, token.attribute);
        if (rule == ValueRule::kNotTaken) return GiveUp(lexer, token);
        // In "<DL COMPACT=x>" the name is accepted alone; the "=" is then no attribute, and the
        // next round gives the tag up.
        if (rule != ValueRule::kNoValue) {
            token = lexer.Next();
            if (token.kind != HtmlTokenKind::kEquals) return GiveUp(lexer, token);
            token = lexer.Next();
            if (!ValueFits(rule, token)) return GiveUp(lexer, token);
        }
        anyAttribute = true;
    }
}

void CHTMLParser::CharacterData(const CHTMLToken& token) {
    switch (token.kind) {
    case HtmlTokenKind::kWhitespace:
        Whitespace(token.text);
        break;
    case HtmlTokenKind::kEntity:
        if (const char* text = EntityText(token.text)) ToSink(text);
        break;
    case HtmlTokenKind::kCharRef: {
        unsigned number = 0;
        // Leaves out "&#" and ";": "&#65;" has 5 characters, so 2 digits from index 2 give 65.
        // Three digits can pass 255 and wrap: "&#321;" is 65 as well.
        for (char c : token.text.substr(2, token.text.size() - 3))
            number = number * 10 + static_cast<unsigned>(c - '0');
        const char byte = static_cast<char>(number % 256);
        ToSink(std::string_view(&byte, 1));
        break;
    }
    default:  // text, literal, "&"
        ToSink(token.text);
        break;
    }
}

void CHTMLParser::OpenTag(HtmlTag tag) {
    switch (tag) {
    case T::kHtml: case T::kBody:
        // Blanks before the first text are dropped; ToSink switches to kSingleBlank when that text
        // comes.
        m_sink = Sink::kBody;
        m_space = Space::kIgnore;
        break;
    case T::kTitle:
        // Only the first title that holds text counts; the text of a later one is ignored.
        if (m_title.empty()) {
            m_sink = Sink::kTitle;
            m_space = Space::kSingleBlank;
        } else {
            m_sink = Sink::kIgnore;
            m_space = Space::kIgnore;
        }
        break;
    case T::kH1: case T::kH2: case T::kH3: case T::kH4: case T::kH5: case T::kH6:
        // Line ends come before bold here and after it in CloseTag, which keeps them out of the
        // heading's style.
        BlankLine();
        SetStyle(kFontBold, true);
        break;
    case T::kP: case T::kMenu: case T::kBlockquote:
        BlankLine();
        break;
    case T::kBr: case T::kLi: case T::kDd: case T::kDt: case T::kOl: case T::kUl:
        LineBreak();
        break;
    case T::kB: case T::kStrong: case T::kEm:
        SetStyle(kFontBold, true);
        break;
    case T::kI:
        SetStyle(kFontItalic, true);
        break;
    case T::kKbd:
        SetFace(kFixedFace);
        break;
    case T::kPre: case T::kXmp:
        SetFace(kFixedFace);
        m_sink = Sink::kPreformatted;
        m_space = Space::kPreformatted;
        break;
    case T::kHr:
        LineBreak();
        ToSink("-----");
        LineBreak();
        m_space = Space::kIgnore;
        break;
    default:
        break;
    }
}

void CHTMLParser::CloseTag(HtmlTag tag) {
    switch (tag) {
    case T::kHtml:
        // Text ignored since "</BODY>" counts again from here. m_space is not touched, so blanks
        // around the two closing tags still vanish.
        m_sink = Sink::kBody;
        break;
    case T::kBody:
        LineBreak();
        m_sink = Sink::kIgnore;
        m_space = Space::kIgnore;
        break;
    case T::kTitle:
        m_sink = Sink::kBody;
        m_space = Space::kIgnore;
        break;
    case T::kH1: case T::kH2: case T::kH3: case T::kH4: case T::kH5: case T::kH6:
        SetStyle(kFontBold, false);
        BlankLine();
        break;
    case T::kMenu: case T::kOl: case T::kUl: case T::kBlockquote:
        BlankLine();
        break;
    case T::kDl:
        LineBreak();
        break;
    case T::kB: case T::kStrong: case T::kEm:
        SetStyle(kFontBold, false);
        break;
    case T::kI:
        SetStyle(kFontItalic, false);
        break;
    case T::kKbd:
        SetFace(m_defaultFace.c_str());
        break;
    case T::kPre: case T::kXmp:
        SetFace(m_defaultFace.c_str());
        m_sink = Sink::kBody;
        m_space = Space::kIgnore;
        break;
    default:
        break;
    }
}

// Only kBody sets m_space, which ends the dropping of blanks; kPreformatted leaves it alone so
// that blanks stay as written. Clearing m_lineEnds lets the next break add line ends again.
void CHTMLParser::ToSink(std::string_view text) {
    switch (m_sink) {
    case Sink::kBody:
        m_lineEnds = 0;
        m_space = Space::kSingleBlank;
        Emit(text);
        break;
    case Sink::kPreformatted:
        m_lineEnds = 0;
        Emit(text);
        break;
    case Sink::kTitle:
        for (char c : text)
            if (!IsDroppedControl(static_cast<unsigned char>(c))) m_title.push_back(c);
        break;
    case Sink::kIgnore:
        break;
    }
}

void CHTMLParser::Whitespace(std::string_view blanks) {
    switch (m_space) {
    case Space::kIgnore:
        break;
    case Space::kSingleBlank:
        // A run of blanks is one token and gives one blank, but "a <B> b" has two runs and gives
        // two. Directly after a line break the blank is dropped, as it would start the line.
        if (m_lineEnds == 0) ToSink(" ");
        break;
    case Space::kPreformatted:
        for (char c : blanks) m_pending.push_back(c == '\n' ? '\r' : c);
        break;
    }
}

// Adds a line end only when none has been added since the last text, so "<BR><BR>" gives one.
void CHTMLParser::LineBreak() {
    if (m_lineEnds == 0) {
        m_pending.push_back('\r');
        m_lineEnds = 1;
    }
}

// Tops up to two line ends: after text it adds 2, after LineBreak 1, after another BlankLine none.
void CHTMLParser::BlankLine() {
    while (m_lineEnds < 2) {
        m_pending.push_back('\r');
        ++m_lineEnds;
    }
}

// Nesting is not counted: in "<B>a<STRONG>b</STRONG>c</B>" the inner closing tag already clears
// the bit, so "c" is plain.
void CHTMLParser::SetStyle(int bit, bool on) {
    const int style = on ? (m_writer.font.style | bit) : (m_writer.font.style & ~bit);
    if (style == m_writer.font.style) return;
    Flush();
    m_writer.font.style = style;
}

void CHTMLParser::SetFace(const char* face) {
    if (std::strcmp(m_writer.font.face, face) == 0) return;
    // Pending text belongs to the old face and has to go out before the change.
    Flush();
    m_writer.font.SetFace(face);
}

void CHTMLParser::Emit(std::string_view text) {
    // Start of the stretch not yet appended; a dropped control ends it, so "a", byte 1, "b"
    // appends "a" and then "b".
    const char* run = text.data();
    const char* const end = run + text.size();
    for (const char* p = run; p != end; ++p) {
        if (IsDroppedControl(static_cast<unsigned char>(*p))) {
            m_pending.append(run, p);
            run = p + 1;
        }
    }
    m_pending.append(run, end);
    if (m_pending.size() >= kFlushAt) Flush();
}

void CHTMLParser::Flush() {
    if (m_pending.empty()) return;
    m_writer.Write(m_pending.data(), static_cast<int>(m_pending.size()));
    m_pending.clear();
}

bool ConvertHTMLPage(std::string_view page, COutputWriter& writer, CString& title, CString& errorText) {
    writer.BeginDocument();
    CHTMLParser parser(writer, title);
    if (!parser.Parse(page)) {
        // EndDocument is not called on this path, and writer and title may already hold part of
        // the page.
        errorText = parser.GetErrorText();
        return false;
    }
    errorText.clear();
    writer.EndDocument();
    return true;
}

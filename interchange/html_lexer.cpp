/*
 * Cuts an HTML page into tokens, one for each call of Next, steered by a stack of modes. The mode
 * on top chooses the rule method, which either makes a token or only moves the position, in which
 * case Next goes round again. A known tag pushes tag mode and "=" inside it pushes value mode; a
 * finished value drops back to tag mode and ">" from there to main mode. Tokens are cut from a
 * view of the page, so its characters must stay in place while the lexer is used. m_read adds up
 * the characters looked at, which can exceed the page size when a rule gives characters back.
 */
#include "interchange/html_lexer.h"

#include <array>
#include <cstring>
#include <vector>

namespace {

// Character classes of the lexical rules (ASCII letters only).
enum : std::uint8_t {
    // Each class is a bit of its own, so one lookup can test several at once, as for the letters
    // and digits of a tag name.
    kBlank = 0x01,      // TAB, LF, CR, space
    kLetter = 0x02,     // A-Z, a-z
    kDigit = 0x04,      // 0-9
    kTextStop = 0x08,   // ends a text run: blanks, "&", "<"
    kValueStop = 0x10,  // ends a value name: blanks, '"', ">"
};

// Bytes left at zero, including those from 128 up, belong to no class: they run on in text and in
// unquoted values but end a tag or attribute name.
constexpr std::array<std::uint8_t, 256> MakeClasses() {
    std::array<std::uint8_t, 256> classes{};
    for (int c : {'\t', '\n', '\r', ' '})
        classes[c] = kBlank | kTextStop | kValueStop;
    for (int c = 'A'; c <= 'Z'; ++c) classes[c] = kLetter;
    for (int c = 'a'; c <= 'z'; ++c) classes[c] = kLetter;
    for (int c = '0'; c <= '9'; ++c) classes[c] = kDigit;
    classes['&'] = kTextStop;
    classes['<'] = kTextStop;
    classes['"'] = kValueStop;
    classes['>'] = kValueStop;
    return classes;
}

constexpr std::array<std::uint8_t, 256> kClasses = MakeClasses();

// The cast comes first because char may be signed: byte 0xE9 would otherwise index the table at
// -23.
inline std::uint8_t ClassOf(char c) { return kClasses[static_cast<unsigned char>(c)]; }
inline char UpperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// hasEndTag decides how an end tag is read: "</BR>" comes out as kUnknownEndTag although "<BR>" is
// a known tag.
struct TagInfo {
    std::string_view name;
    bool hasEndTag;
};

// In the order of HtmlTag.
constexpr TagInfo kTags[] = {
    {"A", true},        {"ADDRESS", true}, {"B", true},        {"BASE", false},   {"BLOCKQUOTE", true},
    {"BODY", true},     {"BR", false},     {"CITE", true},     {"CODE", true},    {"DD", false},
    {"DFN", true},      {"DIR", true},     {"DL", true},       {"DT", false},     {"EM", true},
    {"FORM", true},     {"H1", true},      {"H2", true},       {"H3", true},      {"H4", true},
    {"H5", true},       {"H6", true},      {"HEAD", true},     {"HEADER", true},  {"HR", false},
    {"HTML", true},     {"I", true},       {"IMG", false},     {"INPUT", false},  {"ISINDEX", false},
    {"KBD", true},      {"LI", false},     {"LINK", false},    {"MENU", true},    {"NEXTID", false},
    {"OL", true},       {"OPTION", false}, {"P", true},        {"PRE", true},     {"SAMP", true},
    {"SELECT", true},   {"STRONG", true},  {"TEXTAREA", true}, {"TITLE", true},   {"TT", true},
    {"UL", true},       {"VAR", true},     {"XMP", true},
};
// This checks the count only. FindTag turns an index into an HtmlTag, so the order of the table
// must be kept by hand.
static_assert(std::size(kTags) == static_cast<std::size_t>(HtmlTag::kCount));

// In the order of HtmlAttribute.
constexpr std::string_view kAttributes[] = {
    "ACTION", "ALIGN",    "ALT",    "BORDER",  "CHECKED",  "COLS", "COMPACT", "ENCTYPE",
    "HEIGHT", "HREF",     "ISMAP",  "MAXLENGTH", "METHOD", "METHODS", "MULTIPLE", "N",
    "NAME",   "REF",      "REL",    "REV",     "ROWS",     "SELECTED", "SIZE", "SRC",
    "TITLE",  "TYPE",     "URN",    "VALUE",   "WIDTH",
};
// These names must also be made of A to Z alone, since the trie indexes its branches by the
// distance from 'A'.
static_assert(std::size(kAttributes) == static_cast<std::size_t>(HtmlAttribute::kCount));

// In the order of HtmlKeyword.
constexpr std::string_view kKeywords[] = {
    "BOTTOM", "CHECKBOX", "GET", "HIDDEN", "IMAGE", "LEFT",   "MIDDLE",
    "POST",   "RADIO",    "RESET", "RIGHT", "SUBMIT", "TEXT", "TOP",
};
static_assert(std::size(kKeywords) == static_cast<std::size_t>(HtmlKeyword::kCount));

// Both limits must grow with the tables, or a longer new name is rejected before it is compared.
constexpr std::size_t kLongestTag = 10;      // BLOCKQUOTE
constexpr std::size_t kLongestKeyword = 8;   // CHECKBOX

// Compares the letters of text, upper-cased, with name (already upper case).
bool EqualsUpper(std::string_view text, std::string_view name) {
    if (text.size() != name.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (UpperAscii(text[i]) != name[i]) return false;
    return true;
}

bool FindTag(std::string_view name, HtmlTag& tag) {
    if (name.size() > kLongestTag) return false;
    for (std::size_t i = 0; i < std::size(kTags); ++i) {
        if (EqualsUpper(name, kTags[i].name)) {
            tag = static_cast<HtmlTag>(i);
            return true;
        }
    }
    return false;
}

bool FindKeyword(std::string_view name, HtmlKeyword& keyword) {
    // Three is the length of the shortest keywords, GET and TOP; a shorter one would need this
    // bound lowered. keyword is left alone when nothing matches.
    if (name.size() < 3 || name.size() > kLongestKeyword) return false;
    for (std::size_t i = 0; i < std::size(kKeywords); ++i) {
        if (EqualsUpper(name, kKeywords[i])) {
            keyword = static_cast<HtmlKeyword>(i);
            return true;
        }
    }
    return false;
}

// The attribute names as a trie over the 26 letters: the longest name that
// a run of letters starts with is found in one pass, and the pass ends at
// the first letter with which no name goes on.
class AttributeTrie {
public:
    AttributeTrie() {
        m_nodes.reserve(128);
        // Node 0 is the root. No branch leads back to it, so 0 in next can stand for "no branch".
        m_nodes.emplace_back();
        for (std::size_t i = 0; i < std::size(kAttributes); ++i) {
            int node = 0;
            for (char c : kAttributes[i]) {
                const int letter = c - 'A';
                if (m_nodes[node].next[letter] == 0) {
                    // The index of the node about to be added is stored before emplace_back, which
                    // may move the nodes. For the same reason the walk keeps an index and not a
                    // reference.
                    m_nodes[node].next[letter] = static_cast<std::int16_t>(m_nodes.size());
                    m_nodes.emplace_back();
                }
                node = m_nodes[node].next[letter];
            }
            // A name may end inside a longer one: on the way to METHODS the node after METHOD
            // carries its own attribute.
            m_nodes[node].attribute = static_cast<HtmlAttribute>(i);
        }
    }

    // The node after letter c from node, or 0 when no name goes on with it.
    int Step(int node, char c) const {
        // Without this test a digit or "=" would give an index outside the 26 branches.
        if (!(ClassOf(c) & kLetter)) return 0;
        return m_nodes[node].next[UpperAscii(c) - 'A'];
    }
    // The attribute whose name ends at node (kCount when none).
    HtmlAttribute AttributeAt(int node) const { return m_nodes[node].attribute; }

private:
    struct Node {
        std::int16_t next[26] = {};
        HtmlAttribute attribute = HtmlAttribute::kCount;
    };
    std::vector<Node> m_nodes;
};

const AttributeTrie& Attributes() {
    static const AttributeTrie trie;
    return trie;
}

}  // namespace

// tag must be a real tag: kCount would index past the table.
bool HtmlTagHasEndTag(HtmlTag tag) { return kTags[static_cast<std::size_t>(tag)].hasEndTag; }

std::string_view HtmlTagName(HtmlTag tag) { return kTags[static_cast<std::size_t>(tag)].name; }

// The call builds the shared trie now, so its cost does not fall on the first tag read.
CHTMLLexer::CHTMLLexer(std::string_view page) : m_page(page) { Attributes(); }

CHTMLToken CHTMLLexer::Next() {
    CHTMLToken token;
    // The loop ends because each rule moves m_pos forward by at least one character, even when it
    // makes no token.
    while (m_pos < m_page.size()) {
        // Inside a tag, blanks are dropped in tag and value mode alike.
        if ((Top() == Mode::kTag || Top() == Mode::kValue) && (ClassOf(m_page[m_pos]) & kBlank)) {
            m_pos = BlankRunEnd(m_pos);
            continue;
        }
        bool made = false;
        switch (Top()) {
        case Mode::kMain: made = NextMain(token); break;
        case Mode::kTag: made = NextTag(token); break;
        case Mode::kValue: made = NextValue(token); break;
        case Mode::kUnknown: made = NextUnknown(token); break;
        case Mode::kDeclaration: SkipDeclaration(); break;
        }
        if (made) return token;
    }
    // m_pos stays at the end, so further calls give kEnd again, with an empty text placed at the
    // end of the page.
    token.kind = HtmlTokenKind::kEnd;
    token.text = m_page.substr(m_page.size());
    return token;
}

// Sets the position to end, whatever the rule had looked at beyond it; this is how characters are
// given back. The constant true lets a rule return the call directly.
bool CHTMLLexer::Take(CHTMLToken& token, HtmlTokenKind kind, std::size_t start, std::size_t end) {
    token.kind = kind;
    token.text = m_page.substr(start, end - start);
    m_pos = end;
    return true;
}

void CHTMLLexer::Push(Mode mode) {
    // Only main mode pushes tag, unknown or declaration mode, and only tag
    // mode pushes value mode, so three levels are the most ever held.
    if (m_depth < static_cast<int>(std::size(m_modes))) m_modes[m_depth++] = mode;
}

void CHTMLLexer::Pop() {
    // The bottom mode stays, so a surplus Pop cannot leave the lexer without a mode.
    if (m_depth > 1) --m_depth;
}

bool CHTMLLexer::NextMain(CHTMLToken& token) {
    const std::size_t start = m_pos;
    const char c = m_page[start];
    if (c == '<') return NextLessThan(token);
    if (c == '&') return NextAmpersand(token);
    if (ClassOf(c) & kBlank) return Take(token, HtmlTokenKind::kWhitespace, start, BlankRunEnd(start));
    // The first character needs no test, since "<", "&" and blanks have left above. A ">" or a
    // quotation mark is plain text here.
    std::size_t end = start + 1;
    const std::size_t size = m_page.size();
    while (end < size && !(ClassOf(m_page[end]) & kTextStop)) ++end;
    // The character that ended the run was looked at too: "ab<" adds 3, but "ab" at the end of the
    // page adds 2.
    m_read += end - start + (end < size ? 1 : 0);
    return Take(token, HtmlTokenKind::kText, start, end);
}

std::size_t CHTMLLexer::BlankRunEnd(std::size_t start) {
    const std::size_t size = m_page.size();
    std::size_t end = start + 1;
    while (end < size && (ClassOf(m_page[end]) & kBlank)) ++end;
    m_read += end - start + (end < size ? 1 : 0);
    return end;
}

// A reference counts only with its ";". "&amp;" gives one kEntity, while "&amp " gives kAmpersand
// for the "&" alone and "amp" is read again as text.
bool CHTMLLexer::NextAmpersand(CHTMLToken& token) {
    const std::size_t start = m_pos;
    const std::size_t size = m_page.size();
    std::size_t i = start + 1;
    if (i < size && m_page[i] == '#') {
        // "&#", two or three digits, ";"; a fourth digit ends the rule.
        ++i;
        // Reading up to four digits is enough to tell three from too many. "&#65;" has a count of
        // 2 and is taken; "&#1234;" reaches 4, so only "&" is taken and "#1234;" follows as text.
        const std::size_t digits = i;
        while (i < size && i - digits < 4 && (ClassOf(m_page[i]) & kDigit)) ++i;
        const std::size_t count = i - digits;
        m_read += i - start + (i < size ? 1 : 0);
        if ((count == 2 || count == 3) && i < size && m_page[i] == ';')
            return Take(token, HtmlTokenKind::kCharRef, start, i + 1);
        return Take(token, HtmlTokenKind::kAmpersand, start, start + 1);
    }
    while (i < size && (ClassOf(m_page[i]) & kLetter)) ++i;
    m_read += i - start + (i < size ? 1 : 0);
    if (i > start + 1 && i < size && m_page[i] == ';')
        return Take(token, HtmlTokenKind::kEntity, start, i + 1);
    return Take(token, HtmlTokenKind::kAmpersand, start, start + 1);
}

bool CHTMLLexer::NextLessThan(CHTMLToken& token) {
    const std::size_t start = m_pos;
    const std::size_t size = m_page.size();
    const std::size_t next = start + 1;
    // "<" before LF or at the end: no rule takes it; it is read as "<".
    if (next == size || m_page[next] == '\n') {
        m_read += next - start + (next < size ? 1 : 0);
        return Take(token, HtmlTokenKind::kLiteral, start, next);
    }
    const char c = m_page[next];
    if (c == '!') {
        m_read += 2;
        // No token is made: the position moves past the "!" and the next round of Next runs
        // SkipDeclaration.
        m_pos = next + 1;
        Push(Mode::kDeclaration);
        return false;
    }
    const auto nameEnd = [&](std::size_t from) {
        std::size_t end = from;
        while (end < size && (ClassOf(m_page[end]) & (kLetter | kDigit))) ++end;
        return end;
    };
    if (ClassOf(c) & (kLetter | kDigit)) {
        // The name is read to its full length before the lookup, so "<BRX" is one unknown tag and
        // not BR followed by an X. Digits belong to it because of H1 to H6.
        const std::size_t end = nameEnd(next);
        m_read += end - start + (end < size ? 1 : 0);
        if (FindTag(m_page.substr(next, end - next), token.tag)) {
            Push(Mode::kTag);
            return Take(token, HtmlTokenKind::kOpenTag, start, end);
        }
        // In this mode attributes are not taken apart; NextUnknown hands over the rest up to ">"
        // whole.
        Push(Mode::kUnknown);
        return Take(token, HtmlTokenKind::kUnknownTag, start, end);
    }
    if (c == '/') {
        const std::size_t name = next + 1;
        if (name < size && (ClassOf(m_page[name]) & (kLetter | kDigit))) {
            const std::size_t end = nameEnd(name);
            m_read += end - start + (end < size ? 1 : 0);
            // An end tag is complete only when ">" directly follows the name. "</B >" gives
            // kUnknownEndTagOpen for "</B", and as no mode was pushed, the blank and the ">" are
            // then read in main mode.
            if (end < size && m_page[end] == '>') {
                HtmlTag tag;
                if (FindTag(m_page.substr(name, end - name), tag) && HtmlTagHasEndTag(tag)) {
                    token.tag = tag;
                    return Take(token, HtmlTokenKind::kCloseTag, start, end + 1);
                }
                return Take(token, HtmlTokenKind::kUnknownEndTag, start, end + 1);
            }
            return Take(token, HtmlTokenKind::kUnknownEndTagOpen, start, end);
        }
        m_read += 2 + (name < size ? 1 : 0);
        return Take(token, HtmlTokenKind::kLiteral, start, name);
    }
    // The other character goes into the literal with the "<", so in "a < b" the token is "< " with
    // its blank.
    m_read += 2;
    return Take(token, HtmlTokenKind::kLiteral, start, next + 1);
}

bool CHTMLLexer::NextTag(CHTMLToken& token) {
    const std::size_t start = m_pos;
    const std::size_t size = m_page.size();
    const char c = m_page[start];
    if (c == '=') {
        ++m_read;
        Push(Mode::kValue);
        return Take(token, HtmlTokenKind::kEquals, start, start + 1);
    }
    if (c == '>') {
        ++m_read;
        Pop();
        return Take(token, HtmlTokenKind::kTagEnd, start, start + 1);
    }
    // The longest attribute name the letters start with, backing up to it
    // from the first letter with which no name goes on.
    const AttributeTrie& trie = Attributes();
    // accepted marks the end of the last whole name and i the furthest letter reached. For "NAB",
    // N is a name and NA only begins one, so at B i is start + 2 but accepted is start + 1: the
    // token is N and "A" is read again.
    int node = 0;
    std::size_t i = start;
    std::size_t accepted = start;
    HtmlAttribute attribute = HtmlAttribute::kCount;
    while (i < size) {
        const int step = trie.Step(node, m_page[i]);
        if (step == 0) break;
        node = step;
        ++i;
        if (trie.AttributeAt(node) != HtmlAttribute::kCount) {
            accepted = i;
            attribute = trie.AttributeAt(node);
        }
    }
    m_read += i - start + (i < size ? 1 : 0);
    // With "ALX=5" no name ends before the X, so accepted is still start. All three letters are
    // dropped, and the "=" is the next to be read.
    if (accepted > start) {
        token.attribute = attribute;
        return Take(token, HtmlTokenKind::kAttribute, start, accepted);
    }
    // No rule reached its end: drop what was read, the failing character
    // included.
    m_pos = i < size ? i + 1 : size;
    return false;
}

// Each value token pops back to tag mode, so one "=" yields one value. The paths that return false
// keep value mode, and the search for the value goes on.
bool CHTMLLexer::NextValue(CHTMLToken& token) {
    const std::size_t start = m_pos;
    const std::size_t size = m_page.size();
    const char c = m_page[start];
    if (c == '>') {
        // No value rule starts with ">": dropped, still in value mode.
        ++m_read;
        m_pos = start + 1;
        return false;
    }
    if (c == '"') {
        std::size_t i = start + 1;
        // Tested ahead of the scan below, which would stop at once on the second mark and drop the
        // empty string as a stray quotation mark.
        if (i < size && m_page[i] == '"') {
            m_read += 2;
            Pop();
            return Take(token, HtmlTokenKind::kNullString, start, i + 1);
        }
        while (i < size && m_page[i] != '"' && m_page[i] != '>') ++i;
        m_read += i - start + (i < size ? 1 : 0);
        if (i == start + 1) {
            // A quotation mark directly before ">" (or the end): dropped,
            // the ">" with it.
            m_pos = i < size ? i + 1 : size;
            return false;
        }
        // The scan also stops at ">", so a string without its closing mark cannot swallow the rest
        // of the page. For "ab> after an opening mark, the token text keeps only that opening mark
        // and the ">" is left to close the tag; readers of kString must allow for both forms.
        Pop();
        if (i < size && m_page[i] == '"')
            return Take(token, HtmlTokenKind::kString, start, i + 1);
        return Take(token, HtmlTokenKind::kString, start, i);
    }
    // The first character is neither a blank, a quotation mark nor ">", so the run holds at least
    // one character and an empty run cannot pass as a number below.
    std::size_t end = start + 1;
    while (end < size && !(ClassOf(m_page[end]) & kValueStop)) ++end;
    m_read += end - start + (end < size ? 1 : 0);
    const std::string_view run = m_page.substr(start, end - start);
    std::size_t digits = 0;
    while (digits < run.size() && (ClassOf(run[digits]) & kDigit)) ++digits;
    // The tests go from narrow to wide: "100" is all digits and a number, "50%" has 2 digits and
    // one sign and is a percentage, "left" matches LEFT as a keyword, and "5x" stays a name.
    HtmlTokenKind kind = HtmlTokenKind::kName;
    if (digits == run.size())
        kind = HtmlTokenKind::kNumber;
    else if (digits > 0 && digits + 1 == run.size() && run.back() == '%')
        kind = HtmlTokenKind::kPercent;
    else if (FindKeyword(run, token.keyword))
        kind = HtmlTokenKind::kKeyword;
    Pop();
    return Take(token, kind, start, end);
}

bool CHTMLLexer::NextUnknown(CHTMLToken& token) {
    const std::size_t start = m_pos;
    // The closing ">" is a token of its own: "<FOO a=b>" gives "<FOO", then " a=b" with its blank
    // kept, then ">". Without a ">" the content runs to the end of the page.
    if (m_page[start] == '>') {
        ++m_read;
        Pop();
        return Take(token, HtmlTokenKind::kTagEnd, start, start + 1);
    }
    const void* found = std::memchr(m_page.data() + start, '>', m_page.size() - start);
    const std::size_t end =
        found ? static_cast<std::size_t>(static_cast<const char*>(found) - m_page.data()) : m_page.size();
    m_read += end - start + (found ? 1 : 0);
    return Take(token, HtmlTokenKind::kUnknownContent, start, end);
}

// The first ">" ends the declaration, whatever stands before it, and is skipped with it:
// "<!DOCTYPE HTML>x" goes on at "x" in main mode. One that is never closed takes the rest of the
// page, and Next then gives kEnd.
void CHTMLLexer::SkipDeclaration() {
    const std::size_t start = m_pos;
    const void* found = std::memchr(m_page.data() + start, '>', m_page.size() - start);
    const std::size_t end =
        found ? static_cast<std::size_t>(static_cast<const char*>(found) - m_page.data()) + 1 : m_page.size();
    m_read += end - start;
    m_pos = end;
    Pop();
}

// The RTF reader and writer of styled strings.
//
// What the reader understands (everything else is ignored):
//   - Control words are read whole: a backslash, letters (a word of more than
//     32 matches none), an optional signed number (digits past the tenth
//     ignored) and one optional space; "\ulc0" is the word "ulc", not "ul".
//     Unknown words and symbols are ignored.
//   - \'hh is one Windows-1252 byte. \uN is the code point N (N < 0: N +
//     65536) as Windows-1252, "?" when it has none (a surrogate pair gives one
//     "?"); the next \ucN characters (default 1) are its fallback and skipped.
//   - The font table: \fN starts an entry, the text up to ";" is its name
//     (\falt and starred parts skipped); a name over 31 bytes gives no face.
//     \deffN is the font of \plain.
//   - Character formatting, kept per group: \b \i, every \ul kind (\ul \uld
//     \uldash \uldashd \uldashdd \uldb \ulhwave \ulldash \ulth \ulthd
//     \ulthdash \ulthdashd \ulthdashdd \ulthldash \ululdbwave \ulw \ulwave),
//     each turned off by the number 0, \ulnone; \super \sub \nosupersub, \upN
//     and \dnN (N > 0 raise or lower, 0 neither); \fN; \fsN in half points (the
//     size clamped to 1..255); \plain: font \deff, 12 points, no flags, not
//     hidden. \v hides text until \v0 or \plain: hidden text is dropped. The
//     associated-font words (\af \afs \ab \ai \rtlch \ltrch \loch \hich
//     \dbch) are ignored.
//   - \par and a backslash before a line break give CR, \line LF, \tab and
//     \cell a tab, \row CR, \~ 0xA0, \- 0xAD, \_ "-", \lquote \rquote
//     \ldblquote \rdblquote \bullet \endash \emdash their Windows-1252 bytes.
//     Line breaks in the source are ignored. A \par that ends the text is
//     dropped (the writer closes with one).
//   - Destinations skipped whole: any group opened with \*, and \colortbl
//     \stylesheet \info \pict \object \header(l/r/f) \footer(l/r/f) \footnote
//     \fldinst \falt and the other tables below; \fldrslt is read as text.
//     \binN skips N raw bytes.
//   - Groups nested deeper than 1,000 are skipped whole; input over 64 MB is
//     refused; input cut anywhere gives what was read up to the cut. Reading
//     ends at the brace that closes the document.

#include "storage/value/styled_string_rtf.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <vector>

#include "platform/core/utf8.h"

namespace {

constexpr int kRtfDefaultPoints = 12;
constexpr std::size_t kMaxWordLetters = 32;

std::uint16_t WithFlag(std::uint16_t flags, std::uint16_t flag, bool on) {
    return static_cast<std::uint16_t>(on ? (flags | flag) : (flags & ~flag));
}

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

enum class Destination { kText, kFontTable, kSkip };

// The formatting a group opens with and restores when it closes.
struct GroupState {
    std::uint16_t flags = 0;
    int font = -1;  // -1: the \deff font
    int points = kRtfDefaultPoints;
    bool hidden = false;
    int unicodeSkip = 1;  // \uc
    Destination destination = Destination::kText;
};

const std::array<std::string_view, 17> kUnderlineWords = {
    "ul",      "uld",       "uldash",     "uldashd",   "uldashdd",   "uldb",      "ulhwave",
    "ulldash", "ulth",      "ulthd",      "ulthdash",  "ulthdashd",  "ulthdashdd", "ulthldash",
    "ululdbwave", "ulw",    "ulwave"};

// Destinations whose content is not text of the document.
const std::array<std::string_view, 30> kSkippedDestinations = {
    "colortbl", "stylesheet", "info",      "pict",     "object",    "header",   "headerl",
    "headerr",  "headerf",    "footer",    "footerl",  "footerr",   "footerf",  "footnote",
    "fldinst",  "falt",       "listtable", "listoverridetable", "revtbl", "rsidtbl", "filetbl",
    "xmlnstbl", "themedata",  "colorschememapping", "datastore", "latentstyles", "generator",
    "nonshppict", "pgdsctbl", "annotation"};

struct SymbolWord {
    std::string_view word;
    char byte;
};
const std::array<SymbolWord, 12> kSymbolWords = {{{"par", '\r'},
                                               {"line", '\n'},
                                               {"tab", '\t'},
                                               {"cell", '\t'},
                                               {"row", '\r'},
                                               {"lquote", '\x91'},
                                               {"rquote", '\x92'},
                                               {"ldblquote", '\x93'},
                                               {"rdblquote", '\x94'},
                                               {"bullet", '\x95'},
                                               {"endash", '\x96'},
                                               {"emdash", '\x97'}}};

class RtfReader {
public:
    explicit RtfReader(std::string_view rtf) : m_in(rtf) {}

    CStyledString Read() {
        // m_in begins with "{\rtf": the first brace opens the document.
        while (m_pos < m_in.size() && !m_done) Step();
        if (m_lastParEnd > 0 && m_lastParEnd == m_text.size()) DropLastChar();
        CStyledString out;
        out.Set(m_text, m_runs);
        return out;
    }

private:
    GroupState& State() { return m_stack.back(); }
    bool Skipping() const { return m_depth > kMaxRtfGroupDepth || m_stack.back().destination == Destination::kSkip; }

    void Step() {
        const char c = m_in[m_pos++];
        switch (c) {
        case '{': OpenGroup(); break;
        case '}': CloseGroup(); break;
        case '\\': ControlSequence(); break;
        case '\r':
        case '\n': break;
        default: Character(c); break;
        }
    }

    void OpenGroup() {
        m_fallback = 0;
        ++m_depth;
        if (m_depth <= kMaxRtfGroupDepth) {
            GroupState copy = m_stack.empty() ? GroupState() : State();
            m_stack.push_back(copy);
        }
    }

    void CloseGroup() {
        m_fallback = 0;
        if (m_depth <= 0) return;
        if (m_depth <= kMaxRtfGroupDepth) {
            if (State().destination == Destination::kFontTable) CommitFontName(false);
            m_stack.pop_back();
        }
        --m_depth;
        if (m_depth == 0) m_done = true;
    }

    // One character of the source text (or of a \'hh): a fallback being
    // skipped, a font name, hidden or skipped text, or text of the document.
    void Character(char c) {
        if (m_fallback > 0) {
            --m_fallback;
            return;
        }
        Emit(c);
    }

    void Emit(char c) {
        m_highSurrogate = false;
        if (m_stack.empty() || Skipping()) return;
        if (State().destination == Destination::kFontTable) {
            if (c == ';' && !m_literal) {
                CommitFontName(true);
            } else if (m_fontName.size() <= CStyleRun::kFaceBytes) {
                m_fontName += c;
            }
            return;
        }
        if (State().hidden) return;
        const GroupState& s = State();
        CStyleRun run(s.flags, s.points, FaceOf(s.font), 1);
        m_text += c;
        if (!m_runs.IsEmpty() && m_runs[m_runs.GetUpperBound()].HasSameStyle(run))
            ++m_runs[m_runs.GetUpperBound()].length;
        else
            m_runs.Add(run);
    }

    void DropLastChar() {
        m_text.pop_back();
        CStyleRun& last = m_runs[m_runs.GetUpperBound()];
        if (--last.length == 0) m_runs.RemoveAt(m_runs.GetUpperBound());
    }

    std::string_view FaceOf(int font) const {
        auto it = m_fonts.find(font < 0 ? m_defaultFont : font);
        return it == m_fonts.end() ? std::string_view() : std::string_view(it->second);
    }

    // The name gathered for the current font-table entry; at a ";" (or the
    // end of the entry's group) it becomes the entry's face.
    void CommitFontName(bool atSemicolon) {
        if (m_fontNumber >= 0 && (atSemicolon || !m_fontName.empty())) {
            std::string name = m_fontName;
            const auto first = name.find_first_not_of(' ');
            name = first == std::string::npos ? std::string() : name.substr(first);
            while (!name.empty() && name.back() == ' ') name.pop_back();
            if (name.size() > static_cast<std::size_t>(CStyleRun::kMaxFaceLength) ||
                name.find('\0') != std::string::npos)
                name.clear();
            m_fonts.emplace(m_fontNumber, name);
            m_fontNumber = -1;
        }
        m_fontName.clear();
    }

    void ControlSequence() {
        if (m_pos >= m_in.size()) return;
        const char c = m_in[m_pos];
        if (!IsLetter(c)) {
            ++m_pos;
            ControlSymbol(c);
            return;
        }
        std::size_t start = m_pos;
        while (m_pos < m_in.size() && IsLetter(m_in[m_pos])) ++m_pos;
        // A word longer than the format allows is read whole and matches none.
        const std::string_view word =
            m_pos - start <= kMaxWordLetters ? m_in.substr(start, m_pos - start) : std::string_view("?");
        bool hasParam = false;
        bool negative = false;
        long long param = 0;
        if (m_pos < m_in.size() && m_in[m_pos] == '-' && m_pos + 1 < m_in.size() && IsDigit(m_in[m_pos + 1])) {
            negative = true;
            ++m_pos;
        }
        int digits = 0;
        while (m_pos < m_in.size() && IsDigit(m_in[m_pos])) {
            if (digits < 10) param = param * 10 + (m_in[m_pos] - '0');
            ++digits;
            ++m_pos;
            hasParam = true;
        }
        if (negative) param = -param;
        if (m_pos < m_in.size() && m_in[m_pos] == ' ') ++m_pos;
        const int value = static_cast<int>(std::clamp<long long>(param, -2147483647LL, 2147483647LL));
        if (word == "bin") {
            // Raw bytes that are not RTF; they may hold any brace.
            const std::size_t n = hasParam && value > 0 ? static_cast<std::size_t>(value) : 0;
            m_pos += std::min(n, m_in.size() - m_pos);
            if (m_fallback > 0) --m_fallback;
            return;
        }
        if (m_fallback > 0) {
            --m_fallback;
            return;
        }
        ControlWord(word, hasParam, value);
    }

    void ControlSymbol(char c) {
        switch (c) {
        case '\'': {
            int hi = m_pos < m_in.size() ? HexValue(m_in[m_pos]) : -1;
            int lo = m_pos + 1 < m_in.size() ? HexValue(m_in[m_pos + 1]) : -1;
            if (hi < 0 || lo < 0) {
                m_pos = std::min(m_pos + 2, m_in.size());
                return;
            }
            m_pos += 2;
            m_literal = true;
            Character(static_cast<char>(hi * 16 + lo));
            m_literal = false;
            return;
        }
        case '\\':
        case '{':
        case '}': Character(c); return;
        case '\r':
        case '\n': Symbol('\r', true); return;
        case '~': Symbol('\xA0', false); return;
        case '-': Symbol('\xAD', false); return;
        case '_': Symbol('-', false); return;
        case '*':
            if (m_fallback > 0) {
                --m_fallback;
                return;
            }
            if (!m_stack.empty() && m_depth <= kMaxRtfGroupDepth) State().destination = Destination::kSkip;
            return;
        default:
            if (m_fallback > 0) --m_fallback;
            return;
        }
    }

    // A character given by a control word or symbol.
    void Symbol(char c, bool isPar) {
        if (m_fallback > 0) {
            --m_fallback;
            return;
        }
        if (m_stack.empty() || Skipping() || State().destination != Destination::kText || State().hidden) return;
        Emit(c);
        if (isPar) m_lastParEnd = m_text.size();
    }

    void Unicode(int value) {
        long long cp = value < 0 ? value + 65536LL : value;
        if (m_stack.empty()) return;
        m_fallback = 0;
        if (cp >= 0xDC00 && cp <= 0xDFFF && m_highSurrogate) {
            // The second half of a pair whose "?" is already written.
            m_highSurrogate = false;
        } else {
            const char byte = cp >= 0 && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF)
                       ? Cp1252FromCodePoint(static_cast<char32_t>(cp))
                       : '?';
            m_literal = true;
            Emit(byte);
            m_literal = false;
            m_highSurrogate = cp >= 0xD800 && cp <= 0xDBFF;
        }
        m_fallback = std::max(0, State().unicodeSkip);
    }

    void ControlWord(std::string_view word, bool hasParam, int value) {
        if (m_stack.empty()) return;
        if (m_depth > kMaxRtfGroupDepth) return;
        GroupState& s = State();
        const bool on = !hasParam || value != 0;
        for (const SymbolWord& sym : kSymbolWords) {
            if (word == sym.word) {
                Symbol(sym.byte, word == "par");
                return;
            }
        }
        if (word == "u") {
            if (hasParam) Unicode(value);
            return;
        }
        if (std::find(kSkippedDestinations.begin(), kSkippedDestinations.end(), word) != kSkippedDestinations.end()) {
            s.destination = Destination::kSkip;
            return;
        }
        if (std::find(kUnderlineWords.begin(), kUnderlineWords.end(), word) != kUnderlineWords.end()) {
            s.flags = WithFlag(s.flags, kStyleUnderline, on);
            return;
        }
        if (word == "fonttbl") {
            if (s.destination == Destination::kText) s.destination = Destination::kFontTable;
        } else if (word == "f") {
            const int n = hasParam ? value : 0;
            if (s.destination == Destination::kFontTable) {
                CommitFontName(false);
                m_fontNumber = n;
            } else {
                s.font = n;
            }
        } else if (word == "deff") {
            m_defaultFont = hasParam ? value : 0;
        } else if (word == "fs") {
            const long long half = hasParam ? value : 2 * kRtfDefaultPoints;
            s.points = static_cast<int>(std::clamp<long long>(half / 2, 1, CStyleRun::kMaxPointSize));
        } else if (word == "plain") {
            s.flags = 0;
            s.font = -1;
            s.points = kRtfDefaultPoints;
            s.hidden = false;
        } else if (word == "b") {
            s.flags = WithFlag(s.flags, kStyleBold, on);
        } else if (word == "i") {
            s.flags = WithFlag(s.flags, kStyleItalic, on);
        } else if (word == "ulnone") {
            s.flags = WithFlag(s.flags, kStyleUnderline, false);
        } else if (word == "super") {
            SetPosition(s, on ? kStyleSuperscript : 0);
        } else if (word == "sub") {
            SetPosition(s, on ? kStyleSubscript : 0);
        } else if (word == "nosupersub") {
            SetPosition(s, 0);
        } else if (word == "up") {
            SetPosition(s, !hasParam || value > 0 ? kStyleSuperscript : 0);
        } else if (word == "dn") {
            SetPosition(s, !hasParam || value > 0 ? kStyleSubscript : 0);
        } else if (word == "v") {
            s.hidden = on;
        } else if (word == "uc") {
            s.unicodeSkip = hasParam ? std::max(0, value) : 1;
        }
    }

    static void SetPosition(GroupState& s, std::uint16_t position) {
        s.flags = static_cast<std::uint16_t>(WithFlag(s.flags, kStyleSuperscript | kStyleSubscript, false) | position);
    }

    std::string_view m_in;
    std::size_t m_pos = 0;
    int m_depth = 0;
    bool m_done = false;
    std::vector<GroupState> m_stack;
    int m_fallback = 0;          // \uc characters still to skip
    bool m_highSurrogate = false;
    bool m_literal = false;      // the character came from \'hh or \u
    std::map<int, std::string> m_fonts;
    int m_defaultFont = 0;
    int m_fontNumber = -1;
    std::string m_fontName;
    CString m_text;
    CStyleRunArray m_runs;
    std::size_t m_lastParEnd = 0;
};

const char kHex[] = "0123456789abcdef";

void AppendEscaped(CString& out, char ch, bool inFontName) {
    const auto c = static_cast<unsigned char>(ch);
    if (ch == '\\' || ch == '{' || ch == '}') {
        out += '\\';
        out += ch;
    } else if (c >= 0x80 || c < 0x20 || (inFontName && ch == ';')) {
        out += "\\'";
        out += kHex[c >> 4];
        out += kHex[c & 0xF];
    } else {
        out += ch;
    }
}

}  // namespace

RtfReadStatus ReadStyledStringRtf(std::string_view rtf, CStyledString& out) {
    out.Empty();
    if (rtf.size() > kMaxRtfBytes) return RtfReadStatus::kTooLarge;
    if (rtf.substr(0, 5) != "{\\rtf") return RtfReadStatus::kNotRtf;
    out = RtfReader(rtf).Read();
    return RtfReadStatus::kOk;
}

CString WriteStyledStringRtf(const CStyledString& string, std::string_view defaultFace, int defaultSize) {
    const CStyleRunArray& runs = string.GetRuns();
    std::vector<std::string_view> faces;
    auto faceOf = [&](const CStyleRun& run) { return run.GetFace().empty() ? defaultFace : run.GetFace(); };
    auto fontNumber = [&](std::string_view face) {
        auto it = std::find(faces.begin(), faces.end(), face);
        if (it != faces.end()) return static_cast<int>(it - faces.begin());
        faces.push_back(face);
        return static_cast<int>(faces.size()) - 1;
    };
    fontNumber(defaultFace);
    for (int i = 0; i < runs.GetSize(); ++i) fontNumber(faceOf(runs[i]));

    CString out = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl";
    for (std::size_t f = 0; f < faces.size(); ++f) {
        out += "{\\f" + std::to_string(f) + "\\fnil ";
        for (char ch : faces[f]) AppendEscaped(out, ch, true);
        out += ";}";
    }
    out += "}\n";

    const CString& text = string.GetText();
    std::size_t pos = 0;
    for (int i = 0; i < runs.GetSize() && pos < text.size(); ++i) {
        const CStyleRun& run = runs[i];
        if (run.length <= 0) continue;
        const int size = run.pointSize > 0 ? run.pointSize : defaultSize;
        out += "\\plain\\f" + std::to_string(fontNumber(faceOf(run))) + "\\fs" + std::to_string(2 * size);
        if (run.flags & kStyleBold) out += "\\b";
        if (run.flags & kStyleItalic) out += "\\i";
        if (run.flags & kStyleUnderline) out += "\\ul";
        // Both positions together are written as neither.
        const std::uint16_t position = run.flags & (kStyleSuperscript | kStyleSubscript);
        if (position == kStyleSuperscript) out += "\\super";
        if (position == kStyleSubscript) out += "\\sub";
        out += ' ';
        const std::size_t end = std::min(text.size(), pos + static_cast<std::size_t>(run.length));
        for (; pos < end; ++pos) {
            switch (text[pos]) {
            case '\r': out += "\\par\n"; break;
            case '\n': out += "\\line "; break;
            case '\t': out += "\\tab "; break;
            default: AppendEscaped(out, text[pos], false); break;
            }
        }
    }
    out += "\\par\n}\n";
    return out;
}

CStyledString MergeSameStyleRuns(const CStyledString& string) {
    CStyledString out;
    const CString& text = string.GetText();
    const CStyleRunArray& runs = string.GetRuns();
    std::size_t pos = 0;
    for (int i = 0; i < runs.GetSize() && pos < text.size(); ++i) {
        const std::size_t n = std::min(text.size() - pos, static_cast<std::size_t>(std::max(0, runs[i].length)));
        out.AppendRun(text.data() + pos, static_cast<int>(n), runs[i]);
        pos += n;
    }
    return out;
}

CStyledString MapDefaultFont(const CStyledString& string, std::string_view defaultFace, int defaultSize) {
    CStyleRunArray runs = string.GetRuns();
    for (int i = 0; i < runs.GetSize(); ++i) {
        CStyleRun& run = runs[i];
        if (run.GetFace() == defaultFace) run.SetFace("");
        if (run.pointSize == defaultSize) run.pointSize = 0;
    }
    CStyledString mapped;
    mapped.Set(string.GetText(), runs);
    return MergeSameStyleRuns(mapped);
}

/*
 * Renders a converted page as escaped lines. DumpConvertedPage walks the characters and the style
 * runs side by side, gets the letters for a run's flags and face from StyleOf, and passes each
 * character other than "\r" through AppendEscaped, which EscapePageText also applies to the title
 * and the error text. The calls share no state.
 */
#include "interchange/html_page_dump.h"

#include "interchange/html_parser.h"
#include "platform/core/charset.h"

namespace {

void AppendEscaped(std::string& out, char c) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    // Where char is signed, 0xF6 would be negative and index before kHex; as unsigned it gives 15
    // and 6, so "\xF6".
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\\' || c == '{' || c == '}') {
        out.push_back('\\');
        out.push_back(c);
    } else if (byte >= 0x20 && byte <= 0x7E) {
        out.push_back(c);
    } else {
        out += "\\x";
        out.push_back(kHex[byte >> 4]);
        out.push_back(kHex[byte & 0x0F]);
    }
}

// The style letters of a run: b, i, m.
std::string StyleOf(const CStyleRun& run) {
    std::string letters;
    if (run.flags & kStyleBold) letters.push_back('b');
    if (run.flags & kStyleItalic) letters.push_back('i');
    if (charset::CompareNoCase(run.GetFace(), CHTMLParser::kFixedFace) == 0) letters.push_back('m');
    return letters;
}

}  // namespace

std::string EscapePageText(std::string_view text) {
    std::string out;
    for (char c : text) AppendEscaped(out, c);
    return out;
}

std::vector<std::string> DumpConvertedPage(const CString& title, const CStyledString& text, bool complete,
                                           const CString& errorText) {
    std::vector<std::string> lines;
    lines.push_back(title.empty() ? "title:" : "title: " + EscapePageText(title));
    const CString& chars = text.GetText();
    const CStyleRunArray& runs = text.GetRuns();
    std::string line = "|";
    std::string style;  // of the last character written: plain at the start
    std::string here;   // of run styledRun
    int styledRun = -1;
    int run = 0;
    // Index just past the current run; without runs it is the end of the text, and everything
    // counts as plain.
    int runEnd = runs.GetSize() > 0 ? runs[0].length : static_cast<int>(chars.size());
    for (int i = 0; i < static_cast<int>(chars.size()); ++i) {
        while (run + 1 < runs.GetSize() && i >= runEnd) runEnd += runs[++run].length;
        const char c = chars[static_cast<std::size_t>(i)];
        if (c == '\r') {
            lines.push_back(line);
            line = "|";
            continue;
        }
        if (run != styledRun) {
            here = run < runs.GetSize() ? StyleOf(runs[run]) : std::string();
            styledRun = run;
        }
        // Compares letters, not runs: neighbours that differ in none of b, i and m get no mark,
        // and a style carries on over "\r".
        if (here != style) {
            line += "{" + here + "}";
            style = here;
        }
        AppendEscaped(line, c);
    }
    if (line.size() > 1) lines.push_back(line);
    lines.push_back(complete ? "end: complete" : "end: error " + EscapePageText(errorText));
    return lines;
}

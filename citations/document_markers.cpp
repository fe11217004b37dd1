/*
 * Finds brace markers in plain text and picks the options out of a marker's inner text.
 * FindDocumentMarkers moves its position and line count forward together, so no text is counted
 * twice.
 */
#include "citations/document_markers.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::vector<CDocumentMarker> FindDocumentMarkers(std::string_view text) {
    std::vector<CDocumentMarker> markers;
    long line = 1;
    std::size_t i = 0;
    auto advance = [&](std::size_t to) {
        for (; i < to; ++i) {
            // A CR before an LF is passed over and the LF counts, so "\r\n" adds one line.
            if (text[i] == '\n' || (text[i] == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n')))
                ++line;
        }
    };
    while (i < text.size()) {
        const std::size_t open = text.find('{', i);
        if (open == std::string_view::npos)
            break;
        // The search ignores further opening braces, so "{a{b}" is one marker.
        const std::size_t close = text.find('}', open + 1);
        if (close == std::string_view::npos)
            break;
        advance(open);
        CDocumentMarker m;
        m.start = open;
        m.end = close + 1;
        m.line = line;
        // In "{a}{b}" the first marker ends at 3 and the second starts at 3, so it is joined.
        m.joined = !markers.empty() && markers.back().end == open;
        markers.push_back(m);
        advance(close + 1);
    }
    return markers;
}

std::string_view MarkerOptionsText(std::string_view inner) {
    std::size_t after = std::string_view::npos;
    for (std::size_t i = 0; i < inner.size(); ++i) {
        if (inner[i] != '#' || (i > 0 && !IsBlank(inner[i - 1])))
            continue;
        std::size_t j = i + 1;
        while (j < inner.size() && IsDigit(inner[j])) ++j;
        if (j == i + 1 || (j < inner.size() && !IsBlank(inner[j])))
            continue;
        // Later tokens overwrite earlier ones: "#12 #7 /x" gives " /x".
        after = j;
    }
    return after == std::string_view::npos ? inner : inner.substr(after);
}

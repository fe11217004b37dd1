#pragma once
// The unformatted citation markers of a document's text, as a word
// processor's add-in finds them: a marker runs from "{" to the next "}"
// (a "{" without a "}" after it starts none); a marker that starts right
// after another's "}" is joined to it, so the two stand for one in-text
// citation.

#include <string_view>
#include <vector>

struct CDocumentMarker {
    std::size_t start = 0;  // the "{"
    std::size_t end = 0;    // just past the "}"
    long line = 1;          // of the "{", from 1; lines end at LF, CR or CR LF
    bool joined = false;    // starts right after the marker before
    bool operator==(const CDocumentMarker&) const = default;
};

std::vector<CDocumentMarker> FindDocumentMarkers(std::string_view text);

// The options part of a marker's inner text: what follows its last
// record-number token ("#" and at least one digit, the "#" at the start or
// after a blank, the digits running to a blank or the end); the whole text
// when there is none.
std::string_view MarkerOptionsText(std::string_view inner);

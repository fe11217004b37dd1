// Markers in a document's text and the options part of a marker.

#include "citations/document_markers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A marker holds its start, the offset just past its closing brace, the line of its opening brace
// counted from 1, and the joined flag. In "see {A #1}." the braces stand at 4 and 9, giving 4 and
// 10. Joined means that it starts exactly where the one before ends; a single space breaks the
// join.
TEST(DocumentMarkers, MarkersLinesAndJoins) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<CDocumentMarker> markers;
    };
    const Case cases[] = {
        {"none", "no markers", {}},
        {"one", "see {A #1}.", {{4, 10, 1, false}}},
        {"adjacent ones are joined", "{A #1}{B #2} {C #3}", {{0, 6, 1, false}, {6, 12, 1, true}, {13, 19, 1, false}}},
        {"lines by LF, CR LF and CR", "a\nb\r\nc\r{A #1}", {{7, 13, 4, false}}},
        {"a marker spanning lines counts them", "{A\n#1}\n{B #2}", {{0, 6, 1, false}, {7, 13, 3, false}}},
        {"a brace inside runs to the first close", "{A {B} C}", {{0, 6, 1, false}}},
        {"an unclosed brace starts none", "{A #1} {B", {{0, 6, 1, false}}},
        {"empty", "{}", {{0, 2, 1, false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FindDocumentMarkers(c.text), c.markers);
    }
}

// The result is what follows the last "#" number that stands as its own word, with its leading
// space. Without such a number the whole text comes back unchanged.
TEST(DocumentMarkers, OptionsFollowTheLastRecordNumber) {
    struct Case {
        const char* inner;
        const char* options;
    };
    const Case cases[] = {
        {"Smith 1990 #12 /pt \"see \"", " /pt \"see \""},
        {"#12 /d", " /d"},
        // Only the last number token counts.
        {"Smith #3 #12 /h", " /h"},
        // Not tokens: glued to a word, no digits, digits glued to more.
        {"Smith#12 /d", "Smith#12 /d"},
        {"Smith # /d", "Smith # /d"},
        {"Smith #12a /d", "Smith #12a /d"},
        {"Smith\t#7", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.inner);
        EXPECT_EQ(MarkerOptionsText(c.inner), c.options);
    }
}

}  // namespace

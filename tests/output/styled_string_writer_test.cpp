// The styled-string writer: pieces kept as one styled string with runs from
// the current font.

#include "output/styled_string_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Feeds text to the writer under changing fonts and compares the text and the font runs that build
// up in its result. Runs flattens the styled string into RunView values, whose defaulted equality
// lets a whole list of runs be compared at once. The font is a public field that must be set
// before Write, because a run takes the font current at that moment.
struct RunView {
    int length;
    int flags;
    int size;
    std::string face;
    bool operator==(const RunView&) const = default;
};

std::vector<RunView> Runs(const CStyledString& s) {
    std::vector<RunView> runs;
    for (int i = 0; i < s.GetRuns().GetSize(); ++i) {
        const CStyleRun& r = s.GetRuns()[i];
        runs.push_back({r.length, r.flags, r.pointSize, std::string(r.GetFace())});
    }
    return runs;
}

TEST(CStyledStringWriter, KeepsPiecesAsRunsOfTheCurrentFont) {
    struct Piece {
        CFontSpec font;
        std::string text;
    };
    struct Case {
        const char* name;
        std::vector<Piece> pieces;
        std::string text;
        // Run lengths count bytes of the joined text and add up to its size: "Smith" and "1999"
        // give 5 and 4 for the 9 bytes of "Smith1999".
        std::vector<RunView> runs;
    };
    const CFontSpec plain;
    const Case cases[] = {
        {"plain then superscript",
         {{plain, "Smith"}, {CFontSpec("Times New Roman", kFontSuperscript, 12), "1999"}},
         "Smith1999",
         {{5, 0, 12, "Times New Roman"}, {4, 0x100, 12, "Times New Roman"}}},
        {"equal fonts give one run", {{plain, "a\tb"}, {plain, "c"}}, "a\tbc", {{4, 0, 12, "Times New Roman"}}},
        {"a CR stays in the text", {{plain, "x\r"}}, "x\r", {{2, 0, 12, "Times New Roman"}}},
        {"style bits, face and size",
         {{CFontSpec("Arial", kFontBold | kFontSubscript, 9), "b"}, {CFontSpec("", kFontItalic, 0), "i"}},
         "bi",
         {{1, 0x201, 9, "Arial"}, {1, 0x002, 0, ""}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The result keeps growing across writes, so each case needs a writer of its own.
        CStyledStringWriter writer;
        writer.BeginDocument();
        writer.BeginBody();
        for (const Piece& p : c.pieces) {
            writer.font = p.font;
            writer.Write(p.text.data(), static_cast<int>(p.text.size()));
        }
        writer.EndBody();
        writer.EndDocument();
        EXPECT_EQ(writer.result.GetText(), c.text);
        EXPECT_EQ(Runs(writer.result), c.runs);
    }
}

TEST(CStyledStringWriter, TheResultGrowsUntilTheCallerEmptiesIt) {
    CStyledStringWriter writer;
    writer.WriteString("one ");
    writer.WriteString("two");
    EXPECT_EQ(writer.result.GetText(), "one two");
    writer.result.Empty();
    writer.WriteString("three");
    EXPECT_EQ(writer.result.GetText(), "three");
    // One run is enough here, since the only write after Empty used a single font.
    EXPECT_EQ(writer.result.GetRuns().GetSize(), 1);
}

}  // namespace

// The output sink: punctuation merged where texts meet, held endings, and the
// font set for every run.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formatting/output_sink.h"
#include "tests/formatting/recording_writer.h"

namespace {

using fmttest::RecordingWriter;

// One step: 'W' Write, 'A' Append (no override), 'R' Reset.
struct Step {
    // RunSteps skips a step whose letter is none of these three.
    char op;
    // An 'R' step does not use its text and passes an empty one.
    const char* text;
};

// The output is the writer's complete text after the last step, and the name only labels a
// failure.
struct SinkCase {
    const char* name;
    std::vector<Step> steps;
    const char* output;
};

// Plays the steps on a new sink, so nothing is held when a case begins. The writer belongs to the
// caller, who can look at its pieces after the sink is gone. A held ending appears in the result
// only after a reset, so each list of steps ends with 'R'.
std::string RunSteps(const std::vector<Step>& steps, RecordingWriter& writer) {
    COutputSink sink(&writer);
    for (const Step& s : steps) {
        if (s.op == 'W') sink.Write(CStyledString(s.text));
        if (s.op == 'A') sink.Append(CStyledString(s.text), nullptr);
        if (s.op == 'R') sink.Reset();
    }
    return writer.all;
}

TEST(OutputSink, MergesPunctuationWhereTextsMeet) {
    // A closing comma or colon is held, while a period goes out at once but is remembered. After
    // "Smith, J." the period of ". 1990" is dropped. After "Title," a period replaces the held
    // comma. After "Title, " the new comma is swallowed but its space is not, which leaves two
    // spaces before "Journal". A comma directly after a period is written, yet one after a period
    // and a space is dropped. Append skips this merging at its start, and Reset forgets the tail,
    // so both give "x.. y".
    const std::vector<SinkCase> cases = {
        {"period after period dropped", {{'A', "Smith, J."}, {'W', ". 1990"}, {'R', ""}}, "Smith, J. 1990"},
        {"text with leading space kept whole", {{'A', "Smith, J."}, {'W', " 1990."}, {'R', ""}}, "Smith, J. 1990."},
        {"held comma gives way to a period", {{'A', "Title,"}, {'W', ". Journal"}, {'R', ""}}, "Title. Journal"},
        {"held comma and space swallow a comma", {{'A', "Title, "}, {'W', ", Journal"}, {'R', ""}}, "Title,  Journal"},
        {"comma after period without spaces is written", {{'A', "Title."}, {'W', ","}, {'R', ""}}, "Title.,"},
        {"comma after period and space is dropped", {{'A', "Title. "}, {'W', ","}, {'R', ""}}, "Title. "},
        {"held end written once at the end of the entry", {{'A', "Pages, "}, {'R', ""}}, "Pages, "},
        {"spaces alone lengthen the tail", {{'A', "x."}, {'W', "  "}, {'W', ","}, {'R', ""}}, "x.  "},
        {"held comma before ordinary text", {{'A', "Title,"}, {'W', " Journal"}, {'R', ""}}, "Title, Journal"},
        {"held colon swallows a semicolon", {{'A', "Place:"}, {'W', "; Publisher"}, {'R', ""}}, "Place: Publisher"},
        {"held comma followed by question mark", {{'A', "Why,"}, {'W', "?"}, {'R', ""}}, "Why?"},
        {"plain end never merges", {{'A', "Title"}, {'W', ". x"}, {'R', ""}}, "Title. x"},
        {"append does not merge at its start", {{'A', "x."}, {'A', ". y"}, {'R', ""}}, "x.. y"},
        {"nothing merges across a reset", {{'A', "x."}, {'R', ""}, {'W', ". y"}, {'R', ""}}, "x.. y"},
        {"held comma with nothing after stays held", {{'A', "a, "}, {'W', ","}, {'W', ","}, {'R', ""}}, "a, "},
    };
    for (const SinkCase& c : cases) {
        RecordingWriter writer;
        EXPECT_EQ(RunSteps(c.steps, writer), c.output) << c.name;
    }
}

TEST(OutputSink, EachJoinReachesTheWriterInThesePiecesAndFonts) {
    struct PieceCase {
        std::vector<Step> steps;
        std::vector<std::string> pieces;
    };
    // The joined text alone would not show when each part was sent. "Title" goes out first without
    // its comma, and the comma leaves together with the next text in one piece, ",  Journal".
    // Where the two differ in style they go out separately, as
    // AFieldsHeldEndKeepsTheFieldsOverride shows.
    const std::vector<PieceCase> cases = {
        {{{'A', "Smith, J."}, {'W', ". 1990"}, {'R', ""}}, {"Smith, J.", " 1990"}},
        {{{'A', "Smith, J."}, {'W', " 1990."}, {'R', ""}}, {"Smith, J.", " 1990."}},
        {{{'A', "Title,"}, {'W', ". Journal"}, {'R', ""}}, {"Title", ". Journal"}},
        {{{'A', "Title, "}, {'W', ", Journal"}, {'R', ""}}, {"Title", ",  Journal"}},
        {{{'A', "Title."}, {'W', ","}, {'R', ""}}, {"Title.", ","}},
        {{{'A', "Title. "}, {'W', ","}, {'R', ""}}, {"Title. "}},
        {{{'A', "Pages, "}, {'R', ""}}, {"Pages", ", "}},
        {{{'A', "x."}, {'W', "  "}, {'W', ","}, {'R', ""}}, {"x.", "  "}},
    };
    for (const PieceCase& c : cases) {
        RecordingWriter writer;
        RunSteps(c.steps, writer);
        std::vector<std::string> pieces;
        for (const auto& p : writer.pieces) {
            pieces.push_back(p.text);
            // The runs here name no face or size, so the page font of the writer fills in both.
            EXPECT_EQ(p.face, "Times New Roman");
            EXPECT_EQ(p.size, 12);
            EXPECT_EQ(p.style, 0);
        }
        // The failure message reads the first two steps, so a case in this table needs at least
        // two.
        EXPECT_EQ(pieces, c.pieces) << c.steps[0].text << " + " << c.steps[1].text;
    }
}

TEST(OutputSink, AHeldEndIsNotWrittenUntilWhatFollowsIsKnown) {
    RecordingWriter writer;
    COutputSink sink(&writer);
    sink.Append(CStyledString("Pages, "), nullptr);
    // The space after the comma is held along with it, so only the word itself has been written.
    EXPECT_EQ(writer.all, "Pages");
    EXPECT_TRUE(sink.IsCommaHeld());
    sink.Reset();
    EXPECT_EQ(writer.all, "Pages, ");
    EXPECT_FALSE(sink.IsCommaHeld());
    // A second reset has nothing left to send, so the ending is not written twice.
    sink.Reset();
    EXPECT_EQ(writer.all, "Pages, ");
}

TEST(OutputSink, RunFlagsBecomeFontBitsAndTheOverrideFillsIn) {
    struct RunCase {
        std::uint16_t runFlags;
        int runSize;
        const char* runFace;
        std::uint16_t overrideFlags;
        int overrideSize;
        const char* overrideFace;
        bool withOverride;
        int style;
        int size;
        const char* face;
    };
    // Flags of run and override are combined, while size and face come from the override only
    // where the run leaves them at 0 or empty. Bold with an italic subscript override gives 0x01 |
    // 0x02 | 0x40 = 0x43 in Arial 9, but a run with its own Courier 14 keeps both and gains only
    // the italic. What neither names comes from the page font. Superscript wins when a run has
    // both raised and lowered flags.
    const std::vector<RunCase> cases = {
        {kStyleSuperscript, 0, "", 0, 0, "", false, 0x20, 12, "Times New Roman"},
        {kStyleSubscript, 0, "", 0, 0, "", false, 0x40, 12, "Times New Roman"},
        {kStyleSuperscript | kStyleSubscript, 0, "", 0, 0, "", false, 0x20, 12, "Times New Roman"},
        {kStyleBold | kStyleUnderline, 0, "", 0, 0, "", false, 0x05, 12, "Times New Roman"},
        {kStyleBold, 0, "", kStyleItalic | kStyleSubscript, 9, "Arial", true, 0x43, 9, "Arial"},
        {0, 14, "Courier", kStyleItalic, 9, "Arial", true, 0x02, 14, "Courier"},
        {0, 0, "", kStyleItalic, 0, "", true, 0x02, 12, "Times New Roman"},
    };
    for (const RunCase& c : cases) {
        RecordingWriter writer;
        COutputSink sink(&writer);
        CStyleRunArray runs;
        // The run length of 4 covers "text" exactly, so one piece is expected.
        runs.Add(CStyleRun(c.runFlags, c.runSize, c.runFace, 4));
        // The override has length 0 and still applies to the whole text: its length plays no part.
        const CStyleRun override(c.overrideFlags, c.overrideSize, c.overrideFace, 0);
        sink.Append(CStyledString("text", runs), c.withOverride ? &override : nullptr);
        ASSERT_EQ(writer.pieces.size(), 1u);
        EXPECT_EQ(writer.pieces[0].style, c.style) << c.runFlags << " " << c.overrideFlags;
        EXPECT_EQ(writer.pieces[0].size, c.size);
        EXPECT_EQ(writer.pieces[0].face, c.face);
    }
}

TEST(OutputSink, AHeldCommaIsWrittenInItsOwnStyleBeforeAnItalicField) {
    RecordingWriter writer;
    // A page font other than the usual one shows that face and size are taken from the page and
    // are not fixed in the sink.
    writer.page.font = CFontSpec("Arial", 0, 10);
    COutputSink sink(&writer);
    CStyleRunArray bold;
    // Seven characters cover "Title, " with its comma and space, so the part held back is bold
    // too.
    bold.Add(CStyleRun(kStyleBold, 0, "", 7));
    sink.Append(CStyledString("Title, ", bold), nullptr);
    const CStyleRun italic(kStyleItalic, 0, "", 0);
    // Append sends the held comma first, as a piece of its own. Otherwise it would take on the
    // italic of the text that follows.
    sink.Append(CStyledString("Journal"), &italic);
    sink.Reset();
    ASSERT_EQ(writer.pieces.size(), 3u);
    EXPECT_EQ(writer.pieces[0].text, "Title");
    EXPECT_EQ(writer.pieces[1].text, ", ");
    EXPECT_EQ(writer.pieces[1].style, kStyleBold);
    EXPECT_EQ(writer.pieces[2].text, "Journal");
    EXPECT_EQ(writer.pieces[2].style, kStyleItalic);
    EXPECT_EQ(writer.pieces[2].face, "Arial");
    EXPECT_EQ(writer.pieces[2].size, 10);
}

TEST(OutputSink, AFieldsHeldEndKeepsTheFieldsOverride) {
    // The comma ending an italic field is held; when it goes out later it is
    // still italic.
    RecordingWriter writer;
    COutputSink sink(&writer);
    const CStyleRun italic(kStyleItalic, 0, "", 0);
    sink.Append(CStyledString("Journal,"), &italic);
    // The text starts with a space and not with punctuation, so the held comma is kept and written
    // before it.
    sink.Write(CStyledString(" 12"));
    sink.Reset();
    EXPECT_EQ(writer.all, "Journal, 12");
    ASSERT_EQ(writer.pieces.size(), 3u);
    EXPECT_EQ(writer.pieces[1].text, ",");
    EXPECT_EQ(writer.pieces[1].style, kStyleItalic);
    EXPECT_EQ(writer.pieces[2].text, " 12");
    // The override belonged to the earlier field only and must not carry over to this text.
    EXPECT_EQ(writer.pieces[2].style, 0);
}

TEST(OutputSink, RunsAreWrittenOneByOneAndARunPastTheEndIsNot) {
    RecordingWriter writer;
    COutputSink sink(&writer);
    CStyleRunArray runs;
    // The first three runs use 2 + 0 + 2 = 4 of the six characters. The last one asks for 5 where
    // only 2 remain, so it is left out as a whole and "ef" is not written. The run of length 0
    // produces no piece and does not stop the runs after it.
    runs.Add(CStyleRun(kStyleBold, 0, "", 2));
    runs.Add(CStyleRun(0, 0, "", 0));
    runs.Add(CStyleRun(kStyleItalic, 0, "", 2));
    runs.Add(CStyleRun(0, 0, "", 5));  // reaches past the text's end
    sink.Append(CStyledString(std::string_view("abcdef"), runs), nullptr);
    ASSERT_EQ(writer.pieces.size(), 2u);
    EXPECT_EQ(writer.pieces[0].text, "ab");
    EXPECT_EQ(writer.pieces[1].text, "cd");
}

}  // namespace

/*
 * Puts styled text through a text control and checks what comes back: text, style runs, caret,
 * modified state and clipboard forms. Strings built by small helpers are loaded into a control and
 * read out again, then compared after neighbouring runs of equal style are merged. Inserting,
 * dialog data exchange and copy and paste are tested on top of that same load and read pair. Two
 * pieces of state lie outside the controls: the default edit font, which a scope object changes
 * and restores, and the clipboard codec, which the clipboard fixture installs before each of its
 * tests and removes after.
 */
#include "storage/ui/styled_text_exchange.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMimeData>
#include <map>

#include "platform/core/archive.h"
#include "platform/core/mem_file.h"
#include "platform/ui/styled_text_control.h"
#include "storage/value/styled_string_rtf.h"

namespace {

// Joins the parts in order, one run appended for each. The length comes from strlen and is passed
// beside the style, so the zero length that Style() puts into its run does no harm. A part cannot
// hold a NUL byte, since strlen would stop there.
CStyledString Styled(std::initializer_list<std::pair<const char*, CStyleRun>> parts) {
    CStyledString s;
    for (const auto& [text, run] : parts) s.AppendRun(text, static_cast<int>(std::strlen(text)), run);
    return s;
}

// Size 0 and an empty face mean "the default font" and not a real size or name, so a test names
// just the attributes it cares about. The last argument is the run's length, left at 0 for
// Styled() to supply.
CStyleRun Style(std::uint16_t flags, int size = 0, const char* face = "") {
    return CStyleRun(flags, size, face, 0);
}

// A new control for each call keeps styles of an earlier value from colouring the result.
CStyledString RoundTrip(const CStyledString& value) {
    CStyledTextControl control;
    SetControlStyledText(control, value);
    CStyledString back;
    GetControlStyledText(control, back);
    return back;
}

// Serves the failure messages: a bold "ab" of default font prints its text, then a bracket with
// length 2, the flag value, size 0 and an empty face.
std::string Describe(const CStyledString& s) {
    std::string out = "\"" + s.GetText() + "\"";
    for (int i = 0; i < s.GetRuns().GetSize(); ++i) {
        const CStyleRun& r = s.GetRuns()[i];
        out += " [" + std::to_string(r.length) + " f" + std::to_string(r.flags) + " s" + std::to_string(r.pointSize) +
               " '" + std::string(r.GetFace()) + "']";
    }
    return out;
}

// Run boundaries are not part of what is promised, only the style of each character. A bold "ab"
// followed by a bold "cd" therefore counts as equal to one bold "abcd", and both sides are merged
// before the comparison. The message prints the unmerged runs, which show where a difference
// arose.
void ExpectSameAfterMerge(const CStyledString& expected, const CStyledString& actual) {
    EXPECT_EQ(MergeSameStyleRuns(expected), MergeSameStyleRuns(actual))
        << "expected " << Describe(expected) << "\n  actual " << Describe(actual);
}

TEST(StyledTextRoundTrip, EveryFlagSetComesBack) {
    // The five flags give 32 sets; each set rides between plain text so a
    // flag that leaks into a neighbour shows too.
    const std::uint16_t flagBits[] = {kStyleBold, kStyleItalic, kStyleUnderline, kStyleSuperscript, kStyleSubscript};
    // Bit b of the counter switches flagBits[b] on, so set 5 (binary 00101) is bold with
    // underline. Sets 24 to 31 hold superscript and subscript together, and even that pair has to
    // come back as both flags.
    for (unsigned set = 0; set < 32; ++set) {
        std::uint16_t flags = 0;
        for (int b = 0; b < 5; ++b) {
            if (set & (1u << b)) flags |= flagBits[b];
        }
        const CStyledString value = Styled({{"ab", Style(0)}, {"styled", Style(flags)}, {"cd", Style(0)}});
        ExpectSameAfterMerge(value, RoundTrip(value));
    }
}

TEST(StyledTextRoundTrip, FacesAndSizesDefaultAndNamed) {
    // Face and size are independent: a run may set one and leave the other at its default. The
    // last part checks that a face is kept by name even when no such font is likely to be
    // installed, so a substitute font's name must not leak into the value.
    const CStyledString value = Styled({{"default ", Style(0)},
                                        {"arial ", Style(0, 0, "Arial")},
                                        {"big ", Style(0, 24)},
                                        {"both ", Style(kStyleBold, 14, "Times New Roman")},
                                        {"unknown face", Style(0, 0, "No Such Face Anywhere")}});
    ExpectSameAfterMerge(value, RoundTrip(value));
}

TEST(StyledTextRoundTrip, TheDefaultPairReadsBackAsEmptyFaceAndSizeZero) {
    CStyledTextControl control;
    const CStyledString named = Styled({{"x", Style(0, 10, "Times New Roman")}, {"y", Style(0, 12, "Arial")}});
    {
        // While this scope lives, Times New Roman at 10 points is the default pair. "x" has
        // exactly that font and so reads back as empty face and size 0, while "y" differs and
        // keeps its name and size.
        CDefaultEditFontScope font("Times New Roman", 10);
        SetControlStyledText(control, named);
        CStyledString back;
        GetControlStyledText(control, back);
        ExpectSameAfterMerge(Styled({{"x", Style(0)}, {"y", Style(0, 12, "Arial")}}), back);
    }
    // Outside the scope the pair is back to its start.
    EXPECT_EQ(GetDefaultEditFace(), "MS Sans Serif");
    EXPECT_EQ(GetDefaultEditPointSize(), 8);
    CStyledString back;
    // Nothing was loaded in between. The same content now yields the explicit name for "x",
    // because the default has changed back and Times New Roman at 10 points no longer equals it.
    // What a reader gets thus depends on the default at reading time.
    GetControlStyledText(control, back);
    ExpectSameAfterMerge(named, back);
}

// An empty text still has one run, of length zero and default style, so code that looks at the
// first run needs no special case for it.
TEST(StyledTextRoundTrip, EmptyControlIsOneRunOfLengthZero) {
    CStyledTextControl control;
    CStyledString back;
    GetControlStyledText(control, back);
    EXPECT_EQ(back.GetText(), "");
    ASSERT_EQ(back.GetRuns().GetSize(), 1);
    EXPECT_EQ(back.GetRuns()[0].length, 0);
    EXPECT_TRUE(back.GetRuns()[0].IsDefaultStyle());

    // Bold text goes in first so that a style left behind by the removed characters would show up
    // in the empty control's single run.
    SetControlStyledText(control, Styled({{"gone", Style(kStyleBold)}}));
    SetControlStyledText(control, CStyledString());
    GetControlStyledText(control, back);
    EXPECT_EQ(back.GetText(), "");
    ASSERT_EQ(back.GetRuns().GetSize(), 1);
    EXPECT_TRUE(back.GetRuns()[0].IsDefaultStyle()) << "an emptied control starts plain again";
}

TEST(StyledTextRoundTrip, EveryByteAndTheBreaksInsideRuns) {
    std::string all;
    // Counting starts at 1, which leaves NUL out. The cast turns values above 127 into the bytes
    // of the 8-bit text.
    for (int b = 1; b <= 255; ++b) all.push_back(static_cast<char>(b));
    ExpectSameAfterMerge(CStyledString(all), RoundTrip(CStyledString(all)));

    // Carriage return, line feed and tab inside and at the edges of styled
    // runs keep their run.
    const CStyledString breaks = Styled({{"\rbold\rpara\r", Style(kStyleBold)},
                                         {"it\nline\n", Style(kStyleItalic)},
                                         {"\ttab\t", Style(kStyleUnderline, 12, "Arial")},
                                         {"\r", Style(kStyleSuperscript)},
                                         {"end\r\r", Style(0)}});
    ExpectSameAfterMerge(breaks, RoundTrip(breaks));
}

TEST(StyledTextRoundTrip, NoBreakSpaceAndLineBreakAreBytesNotSpaces) {
    // The literal is split after \xA0 because a hex escape takes in as many hex digits as follow,
    // and "b" is one. The text is seven bytes long: a, 0xA0, b, line feed, c, carriage return, d.
    const CStyledString value("a\xA0" "b\nc\rd");
    CStyledTextControl control;
    SetControlStyledText(control, value);
    EXPECT_EQ(control.GetTextLength(), 7);
    // Five bytes from position 1 on, which takes in the no-break space and both breaks. None of
    // them may turn into a space or a pair of characters, or later positions would shift.
    EXPECT_EQ(control.GetTextRange(1, 5), "\xA0" "b\nc\r");
}

TEST(StyledTextLoad, LeavesControlUnmodifiedCaretAtStartNothingToUndo) {
    CStyledTextControl control;
    control.SetSel(0, 0);
    control.InsertText("typed", -1);
    // Typing and then selecting gives the control a modified flag, something to undo and a
    // selection away from the start, so the checks after the load cannot pass by chance.
    control.SetSel(3, 5);
    ASSERT_TRUE(control.GetModify());
    SetControlStyledText(control, Styled({{"loaded text", Style(kStyleBold)}}));
    EXPECT_FALSE(control.GetModify());
    EXPECT_FALSE(control.CanUndo());
    long start = -1;
    long end = -1;
    control.GetSel(start, end);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, 0);
}

TEST(StyledTextInsert, RunsSetOnlyWhatTheyHave) {
    struct Case {
        const char* name;
        CStyleRun target;
        CStyleRun inserted;
        CStyleRun expected;
    };
    // An attribute the inserted run leaves at its default is taken from the text around the caret,
    // and one it sets wins. Flags add up, so italic into bold gives both, whereas a face or size
    // replaces the old one: 9 points into Arial 14 gives Arial 9.
    const Case cases[] = {
        {"plain into bold stays bold", Style(kStyleBold), Style(0), Style(kStyleBold)},
        {"italic into bold is both", Style(kStyleBold), Style(kStyleItalic), Style(kStyleBold | kStyleItalic)},
        {"a face replaces the face", Style(0, 14, "Arial"), Style(0, 0, "Times New Roman"), Style(0, 14, "Times New Roman")},
        {"a size replaces the size", Style(0, 14, "Arial"), Style(0, 9), Style(0, 9, "Arial")},
    };
    for (const Case& c : cases) {
        CStyledTextControl control;
        SetControlStyledText(control, Styled({{"abcd", c.target}}));
        control.SetSel(2, 2);
        InsertControlStyledText(control, Styled({{"XY", c.inserted}}));
        CStyledString back;
        GetControlStyledText(control, back);
        CStyleRun whole = c.expected;
        // The expected value is put together in three pieces: "ab" cut from a string in the target
        // style, "XY" in the combined style and "cd" in the target style again. The text around
        // the insertion must keep its look.
        ExpectSameAfterMerge(Styled({{"abXYcd", c.target}}).Left(2) + Styled({{"XY", whole}}) +
                                 Styled({{"cd", c.target}}),
                             back);
        long start = 0;
        long end = 0;
        control.GetSel(start, end);
        // The caret started at 2 and two characters went in, so it stands behind them at 4 with
        // nothing selected.
        EXPECT_EQ(start, 4) << c.name;
        EXPECT_EQ(end, 4) << c.name;
    }
}

TEST(StyledTextInsert, ReplacesTheSelectionAndEmptyDeletesIt) {
    CStyledTextControl control;
    SetControlStyledText(control, CStyledString("hello world"));
    control.SetSel(0, 5);
    InsertControlStyledText(control, Styled({{"bye", Style(kStyleItalic)}}));
    EXPECT_EQ(control.GetText(), "bye world");
    // "bye world" has nine characters, so 3 to 9 selects the space and "world". Inserting an empty
    // value over a selection is how text is deleted through this call.
    control.SetSel(3, 9);
    InsertControlStyledText(control, CStyledString());
    EXPECT_EQ(control.GetText(), "bye");
    EXPECT_TRUE(control.GetModify());
}

// A form with styled controls by id.
class Host : public IExchangeControls, public IStyledTextControlHost {
public:
    // The exchange interface asks for these plain-control calls too, but the tests here exchange
    // styled text alone, so they return empty values or do nothing.
    CString GetControlText(int) override { return {}; }
    void SetControlText(int, const CString&) override {}
    CStringArray GetListItems(int) override { return {}; }
    void SetListItems(int, const CStringArray&) override {}
    void FocusControl(int) override {}
    // Null is the answer for an id that has no styled control. The lookup uses find, since
    // operator[] would add an entry to the map.
    CStyledTextControl* GetStyledTextControl(int id) override {
        auto it = controls.find(id);
        return it == controls.end() ? nullptr : it->second;
    }
    // Borrowed pointers: the controls are local variables of the test, declared before the host so
    // that they outlive it.
    std::map<int, CStyledTextControl*> controls;
};

TEST(StyledTextExchange, SingleLineShowsEscapesAndSavesBreaksBack) {
    CStyledTextControl single;
    single.SetMultiLine(false);
    CStyledTextControl multi;
    Host host;
    host.controls = {{1, &single}, {2, &multi}};
    CStyledString value("a\tb\nc\rd");
    CStyledString multiValue = value;
    // False moves the values into the controls and true, further down, reads them back. Both
    // directions run the same two DDX calls with the same ids.
    ASSERT_TRUE(RunDataExchange(host, false, [&](CDataExchange& dx) {
        DDX_StyledText(dx, 1, value);
        DDX_StyledText(dx, 2, multiValue);
    }));
    // A single-line control cannot show breaks, so tab, line feed and carriage return appear as
    // ^t, ^l and ^p. The multi-line control beside it gets the bytes unchanged.
    EXPECT_EQ(single.GetText(), "a^tb^lc^pd");
    EXPECT_EQ(value.GetText(), "a\tb\nc\rd") << "the value itself is not changed";
    EXPECT_EQ(multi.GetText(), "a\tb\nc\rd");

    // Text is typed into both controls so that the save has an edit to bring back. For the
    // single-line one the escapes must become the original bytes again, with the new "x" in front.
    single.SetSel(0, 0);
    single.InsertText("x", -1);
    multi.SetSel(0, 0);
    multi.InsertText("y", -1);
    ASSERT_TRUE(RunDataExchange(host, true, [&](CDataExchange& dx) {
        DDX_StyledText(dx, 1, value);
        DDX_StyledText(dx, 2, multiValue);
    }));
    EXPECT_EQ(value.GetText(), "xa\tb\nc\rd");
    EXPECT_EQ(multiValue.GetText(), "ya\tb\nc\rd");
}

// Stored text may itself contain the two characters ^t, which look just like a shown tab.
// Converting on a save without edits would turn "50^t60" into 50, tab, 60, so an untouched control
// has to give the stored text back as it was.
TEST(StyledTextExchange, UntouchedSingleLineKeepsAStoredCaretT) {
    CStyledTextControl single;
    single.SetMultiLine(false);
    Host host;
    host.controls = {{7, &single}};
    CStyledString value("50^t60");
    ASSERT_TRUE(RunDataExchange(host, false, [&](CDataExchange& dx) { DDX_StyledText(dx, 7, value); }));
    ASSERT_TRUE(RunDataExchange(host, true, [&](CDataExchange& dx) { DDX_StyledText(dx, 7, value); }));
    EXPECT_EQ(value.GetText(), "50^t60");
}

// --- The clipboard -----------------------------------------------------------

class StyledTextClipboard : public ::testing::Test {
protected:
    // The codec is set through the class and not through one control, so it is shared state.
    // TearDown clears it to keep tests outside this fixture from running with it.
    void SetUp() override { InstallStyledTextClipboard(); }
    void TearDown() override { CStyledTextControl::SetMimeCodec(nullptr); }
};

TEST_F(StyledTextClipboard, CopyGivesArchiveRtfAndPlainNoHtml) {
    CStyledTextControl control;
    // The control's own default font and the scope's default pair are the same while loading, so
    // the runs without a font of their own mean Times New Roman at 10 points here.
    control.SetDefaultFont("Times New Roman", 10);
    {
        CDefaultEditFontScope font("Times New Roman", 10);
        SetControlStyledText(control, Styled({{"one ", Style(0)}, {"two", Style(kStyleBold)}, {"\rthree", Style(0)}}));
    }
    // In "one two", carriage return, "three" the positions 4 to 11 take in "two", the return at 7
    // and "thr". The selection thus crosses a style change and a break.
    control.SetSel(4, 11);
    control.copy();
    const QMimeData* data = QApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    EXPECT_FALSE(data->hasHtml());
    // Plain text leaves with a line feed where the control holds a carriage return.
    EXPECT_EQ(data->text(), QStringLiteral("two\nthr"));
    CStyledString fromRtf;
    const QByteArray rtf = data->data(QStringLiteral("text/rtf"));
    ASSERT_EQ(ReadStyledStringRtf(std::string_view(rtf.constData(), static_cast<std::size_t>(rtf.size())), fromRtf),
              RtfReadStatus::kOk);
    // RTF has to name its fonts, so the default comes back as Times New Roman at 10 points.
    // MapDefaultFont turns that pair into the empty face and size 0 again before the comparison.
    // The archive form below compares without such a step.
    ExpectSameAfterMerge(Styled({{"two", Style(kStyleBold)}, {"\rthr", Style(0)}}),
                         MapDefaultFont(fromRtf, "Times New Roman", 10));
    const QByteArray archive = data->data(QString::fromLatin1(kStyledTextMimeType));
    CMemFile file(std::span<const BYTE>(reinterpret_cast<const BYTE*>(archive.constData()),
                                        static_cast<std::size_t>(archive.size())));
    CArchive ar(&file, CArchive::load);
    CStyledString fromArchive;
    ReadStyledString(ar, fromArchive);
    ExpectSameAfterMerge(Styled({{"two", Style(kStyleBold)}, {"\rthr", Style(0)}}), fromArchive);
}

TEST_F(StyledTextClipboard, PasteTakesTheFirstFormPresent) {
    struct Case {
        const char* name;
        bool archive;
        bool rtf;
        const char* plain;
        CStyledString expected;  // inserted into plain "[]"
        // Preset to false, so that just the row about a damaged archive has to mention it.
        bool cutArchive = false;
    };
    const Case cases[] = {
        {"archive first", true, true, "plain", Styled({{"arch", Style(kStyleItalic)}})},
        {"then RTF", false, true, "plain", Styled({{"rtf", Style(kStyleBold)}})},
        {"then plain text", false, false, "plain", CStyledString("plain")},
        {"plain text through Windows-1252", false, false, "a\xF0\x9F\x98\x80" "b\r\nc", CStyledString("a?b\rc")},
        {"a cut archive falls back to RTF", true, true, "plain", Styled({{"rtf", Style(kStyleBold)}}), true},
    };
    // Each row puts its forms on the clipboard together and expects the richest readable one to
    // win. In the Windows-1252 row the four-byte emoji is one character without a counterpart and
    // becomes one "?", and CR LF becomes a single carriage return.
    for (const Case& c : cases) {
        // Allocated with new and not deleted here, because the Qt clipboard takes ownership in
        // setMimeData.
        auto* data = new QMimeData;
        {
            CMemFile file;
            CArchive ar(&file, CArchive::store);
            WriteStyledString(ar, Styled({{"arch", Style(kStyleItalic)}}));
            // The archive is closed before the file's bytes are read, so that nothing written is
            // still waiting in its buffer.
            ar.Close();
            if (c.archive) {
                // A cut archive keeps only its first bytes (the text's length
                // promises more than follows).
                const std::size_t size = c.cutArchive ? 3 : file.GetBytes().size();
                data->setData(QString::fromLatin1(kStyledTextMimeType),
                              QByteArray(reinterpret_cast<const char*>(file.GetBytes().data()),
                                         static_cast<qsizetype>(size)));
            }
        }
        if (c.rtf) {
            // The font given here is the default edit pair, so after pasting the run reads back
            // with empty face and size 0, as the expected value has it.
            const CString rtf = WriteStyledStringRtf(Styled({{"rtf", Style(kStyleBold)}}), "MS Sans Serif", 8);
            data->setData(QStringLiteral("text/rtf"), QByteArray(rtf.data(), static_cast<qsizetype>(rtf.size())));
        }
        // Plain text is present in each row, which makes the rows with a richer form prove that it
        // is preferred.
        data->setText(QString::fromUtf8(c.plain));
        QApplication::clipboard()->setMimeData(data);

        CStyledTextControl control;
        SetControlStyledText(control, CStyledString("[]"));
        control.SetSel(1, 1);
        control.paste();
        CStyledString back;
        GetControlStyledText(control, back);
        ExpectSameAfterMerge(CStyledString("[") + c.expected + CStyledString("]"), back);
        EXPECT_TRUE(control.GetModify()) << c.name;
    }
}

}  // namespace

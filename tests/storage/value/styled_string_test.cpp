/*
 * Fixes the archive bytes of styled strings and checks the run arithmetic behind editing them.
 * Write and Read wrap the CArchive routines over byte vectors, so the archive tests can compare
 * stored bytes, feed damaged ones to the reader and see whether anything stays unread. The
 * operation tests build strings with Styled and compare the text and the run lengths, looking at
 * flags, size or face where the style matters. One rule ties both halves together: the run lengths
 * must add up to the length of the text, after a repair on reading just as after cutting or
 * replacing.
 */
#include "storage/value/styled_string.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/core/archive.h"
#include "platform/core/exceptions.h"
#include "storage/value/styled_string_array.h"
#include "tests/storage/archive_bytes.h"

namespace {

using archive_bytes::Bytes;
using archive_bytes::Concat;
using archive_bytes::Hex;
using archive_bytes::Text;

// The length comes first and the rest has defaults, so {4} is a plain run of four characters.
// CStyleRun takes its length last, and Runs does the reordering.
struct Run {
    int length;
    std::uint16_t flags = 0;
    int size = 0;
    const char* face = "";
};

CStyleRunArray Runs(std::initializer_list<Run> runs) {
    CStyleRunArray out;
    for (const Run& r : runs) out.Add(CStyleRun(r.flags, r.size, r.face, r.length));
    return out;
}

// Runs of length 0 stay visible as 0, and several tests rely on that to tell an empty run from no
// run.
std::vector<int> Lengths(const CStyleRunArray& runs) {
    std::vector<int> out;
    for (int i = 0; i < runs.GetSize(); ++i) out.push_back(runs[i].length);
    return out;
}

CStyledString Styled(const std::string& text, std::initializer_list<Run> runs) {
    return CStyledString(text, Runs(runs));
}

Bytes Write(const CStyledString& s) {
    return archive_bytes::Store([&](CArchive& ar) { WriteStyledString(ar, s); });
}

CStyledString Read(const Bytes& bytes, std::size_t* left = nullptr) {
    CStyledString s;
    // The count that Load returns lets callers check that the reader took exactly the bytes of one
    // string. They start their variable at 1, so a 0 must have been written here.
    std::size_t rest = archive_bytes::Load(bytes, [&](CArchive& ar) { ReadStyledString(ar, s); });
    if (left != nullptr) *left = rest;
    return s;
}

Bytes Zeros(std::size_t n) { return Bytes(n, 0); }

// Face field: the name, then zeros to 32 bytes.
Bytes Face(std::string_view name) {
    Bytes b = Text(name);
    b.resize(32, 0);
    return b;
}

// After the text comes a marker. 00 stands for a single default-styled run and is followed by its
// length alone. 01 is the full form: a 16-bit run count, then for each run its length, flags and
// size as 16-bit values and a 32-byte face. In the bold case, 01 00 is the count, 03 00 the
// length, 01 00 the flags and 00 00 the size.
TEST(StyledStringArchive, WritesAndReadsTheDocumentedBytes) {
    const std::string ten = "abcdefghij";
    // 0x7FFF is the first run length that takes two words: the high word with its top bit set,
    // then the low word. It gives 00 80 FF 7F.
    const std::string len7fff(0x7FFF, 'x');
    // This length passes 16 bits, so both long forms are needed. The text count escapes through FF
    // and FF FF to four bytes, and the run length splits into 0x8001 and 0x2345, stored as 01 80
    // 45 23.
    const std::string len12345(0x12345, 'y');
    struct Case {
        const char* name;
        CStyledString value;
        Bytes bytes;
    };
    const std::vector<Case> cases = {
        {"plain ten", CStyledString(ten), Concat({Hex("0A"), Text(ten), Hex("00 0A 00")})},
        {"plain 0x7FFF takes the long length", CStyledString(len7fff),
         Concat({Hex("FF FF 7F"), Text(len7fff), Hex("00 00 80 FF 7F")})},
        {"plain 0x12345, long text and long length", CStyledString(len12345),
         Concat({Hex("FF FF FF 45 23 01 00"), Text(len12345), Hex("00 01 80 45 23")})},
        {"bold run", Styled("abc", {{3, kStyleBold}}),
         Concat({Hex("03 61 62 63 01 01 00 03 00 01 00 00 00"), Zeros(32)})},
        {"empty string: full form, no runs", CStyledString(), Hex("00 01 00 00")},
        {"two runs with face and size", Styled("abcd", {{1, 0, 0, ""}, {3, kStyleItalic | kStyleSubscript, 12, "Arial"}}),
         Concat({Hex("04 61 62 63 64 01 02 00"), Hex("01 00 00 00 00 00"), Zeros(32),
                 Hex("03 00 02 02 0C 00"), Face("Arial")})},
        {"one default-styled run with a face is not plain", Styled("ab", {{2, 0, 0, "Symbol"}}),
         Concat({Hex("02 61 62 01 01 00 02 00 00 00 00 00"), Face("Symbol")})},
        {"long run in full form", Styled(len7fff, {{0x7FFF, kStyleUnderline, 255, ""}}),
         Concat({Hex("FF FF 7F"), Text(len7fff), Hex("01 01 00 00 80 FF 7F 04 00 FF 00"), Zeros(32)})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both directions are held against the same literal bytes, so a writer and a reader that
        // share a mistake cannot pass together.
        EXPECT_EQ(Write(c.value), c.bytes);
        std::size_t left = 1;
        CStyledString back = Read(c.bytes, &left);
        EXPECT_EQ(left, 0u);
        EXPECT_EQ(back, c.value);
    }
}

TEST(StyledStringArchive, ReaderRepairsRunsThatBreakTheRules) {
    // The face is always zeros, so a case differs from a valid record only in the fields it names.
    auto fullRun = [](const char* len, const char* flags, const char* size) {
        return Concat({Hex(len), Hex(flags), Hex(size), Zeros(32)});
    };
    // repaired means that the stored runs were thrown away as a whole, and one default run over
    // the text took their place.
    struct Case {
        const char* name;
        Bytes bytes;
        std::string text;
        std::vector<int> lengths;  // all default style when repaired
        bool repaired;
    };
    // A size of 00 01 is 256, one over the limit, and FF FF reads as -1. Flag 0x0008 is none of
    // the five style bits. The text with a NUL is cut from five characters to two, so its stored
    // length of 5 no longer fits and becomes 2. Bad runs under an empty text give no run at all,
    // whereas a plain length of 0 is valid and keeps its zero run.
    const std::vector<Case> cases = {
        {"valid two runs stay", Concat({Hex("03 61 62 63 01 02 00"), fullRun("01 00", "01 00", "00 00"), fullRun("02 00", "02 00", "0C 00")}),
         "abc", {1, 2}, false},
        {"sum too large", Concat({Hex("03 61 62 63 01 01 00"), fullRun("04 00", "01 00", "00 00")}), "abc", {3}, true},
        {"sum too small", Concat({Hex("03 61 62 63 01 01 00"), fullRun("02 00", "01 00", "00 00")}), "abc", {3}, true},
        {"plain length wrong", Hex("03 61 62 63 00 05 00"), "abc", {3}, true},
        {"invalid flag 0x0008", Concat({Hex("03 61 62 63 01 01 00"), fullRun("03 00", "08 00", "00 00")}), "abc", {3}, true},
        {"point size 256", Concat({Hex("03 61 62 63 01 01 00"), fullRun("03 00", "00 00", "00 01")}), "abc", {3}, true},
        {"negative point size", Concat({Hex("03 61 62 63 01 01 00"), fullRun("03 00", "00 00", "FF FF")}), "abc", {3}, true},
        {"no runs under a text", Hex("03 61 62 63 01 00 00"), "abc", {3}, true},
        {"NUL in the text cuts it", Hex("05 61 62 00 63 64 00 05 00"), "ab", {2}, true},
        {"empty text, plain length 0 keeps a zero run", Hex("00 00 00 00"), "", {0}, false},
        {"empty text, bad runs give no run", Concat({Hex("00 01 01 00"), fullRun("02 00", "00 00", "00 00")}), "", {}, true},
        {"any nonzero marker is the full form", Concat({Hex("01 61 7F 01 00"), fullRun("01 00", "01 00", "00 00")}), "a", {1}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::size_t left = 1;
        CStyledString s = Read(c.bytes, &left);
        EXPECT_EQ(left, 0u);
        EXPECT_EQ(s.GetText(), c.text);
        EXPECT_EQ(Lengths(s.GetRuns()), c.lengths);
        if (c.repaired) {
            // A repair must drop the style too, even where only the length was wrong.
            for (int i = 0; i < s.GetRuns().GetSize(); ++i) EXPECT_TRUE(s.GetRuns()[i].IsDefaultStyle());
        }
    }
}

TEST(StyledStringArchive, FaceWithoutNulKeepsThirtyOneCharactersAndWritesZeros) {
    // All 32 bytes are letters, so the reader has to give up the last one to make room for the
    // terminating NUL.
    Bytes face(32, 'F');
    Bytes bytes = Concat({Hex("01 61 01 01 00 01 00 01 00 00 00"), face});
    CStyledString s = Read(bytes);
    ASSERT_EQ(s.GetRuns().GetSize(), 1);
    EXPECT_EQ(s.GetRuns()[0].GetFace(), std::string(31, 'F'));
    // Bytes after the NUL in a stored face are not kept.
    Bytes junk = Concat({Hex("01 61 01 01 00 01 00 01 00 00 00"), Text("Ab"), Hex("00 58 59"), Zeros(27)});
    Bytes clean = Concat({Hex("01 61 01 01 00 01 00 01 00 00 00"), Face("Ab")});
    // The junk field is also 32 bytes, 2 + 3 + 27. Reading it and writing it back must turn 58 59
    // into zeros, so equal strings give equal bytes.
    EXPECT_EQ(Write(Read(junk)), clean);
}

TEST(StyledStringArchive, ShortReadsRaiseEndOfFile) {
    // Unlike runs that break the rules, missing bytes are not repaired. The last case announces
    // 65535 runs with nothing behind them, and the reader must end with the same exception rather
    // than invent runs.
    const Bytes cases[] = {
        Hex("03 61 62"),                                          // text cut
        Hex("03 61 62 63"),                                       // no marker
        Hex("03 61 62 63 00 03"),                                 // half a length
        Concat({Hex("03 61 62 63 01 01 00 03 00 01 00 00 00"), Zeros(31)}),  // face short by one
        Hex("03 61 62 63 01 FF FF"),                              // 65535 runs announced, none there
    };
    for (const Bytes& b : cases) {
        SCOPED_TRACE(testing::PrintToString(b));
        try {
            Read(b);
            // Reached only when Read returns normally, which would mean that a cut record was
            // accepted.
            ADD_FAILURE() << "no exception";
        } catch (const CArchiveException& e) {
            EXPECT_EQ(e.m_cause, CArchiveException::endOfFile);
        }
    }
}

TEST(StyledStringArchive, RandomStringsRoundTrip) {
    // The fixed seed makes a failing round come back on the next run of the same build, and the
    // trace names its number.
    std::mt19937 rng(12345);
    const char* faces[] = {"", "Arial", "Times New Roman", "MS Sans Serif", "Symbol"};
    const std::uint16_t flagChoices[] = {0, kStyleBold, kStyleItalic, kStyleUnderline | kStyleBold,
                                         kStyleSuperscript, kStyleSubscript | kStyleItalic};
    for (int round = 0; round < 300; ++round) {
        CStyledString s;
        int runs = static_cast<int>(rng() % 6);
        for (int r = 0; r < runs; ++r) {
            // About a third of the pieces may be up to 39999 long, which passes 0x7FFF and so
            // reaches the long length form. The others stay below 20 and can be empty.
            int len = static_cast<int>(rng() % 3 == 0 ? rng() % 40000 : rng() % 20);
            std::string text;
            // Bytes run from 1 to 255. A zero is left out because the reader cuts the text at a
            // NUL, and the round trip would then fail by design.
            for (int i = 0; i < len; ++i) text.push_back(static_cast<char>(1 + rng() % 255));
            CStyleRun run(flagChoices[rng() % 6], static_cast<int>(rng() % 4 == 0 ? rng() % 256 : 0),
                          faces[rng() % 5], len);
            s.AppendRun(text.data(), len, run);
        }
        Bytes bytes = Write(s);
        std::size_t left = 1;
        EXPECT_EQ(Read(bytes, &left), s) << "round " << round;
        EXPECT_EQ(left, 0u);
    }
}

TEST(StyledStringArray, ArchivesCountThenElementsAndAsAnObject) {
    CStyledStringArray a;
    a.SetAtGrow(0, CStyledString("a"));
    // Setting index 2 in an array of one element also creates index 1, as an empty string without
    // runs.
    a.SetAtGrow(2, Styled("bc", {{1, kStyleBold}, {1}}));
    EXPECT_EQ(a.GetSize(), 3);
    EXPECT_TRUE(a[1].IsEmpty());
    EXPECT_EQ(a[1].GetRuns().GetSize(), 0);

    Bytes bytes = archive_bytes::Store([&](CArchive& ar) { a.Serialize(ar); });
    // A 16-bit count of 3 comes first, then each element in the form of a single string: "a" in
    // the short form, the empty one in the full form with no runs, and "bc" with two runs.
    Bytes expected = Concat({Hex("03 00"), Hex("01 61 00 01 00"), Hex("00 01 00 00"),
                             Hex("02 62 63 01 02 00 01 00 01 00 00 00"), Zeros(32),
                             Hex("01 00 00 00 00 00"), Zeros(32)});
    EXPECT_EQ(bytes, expected);

    CStyledStringArray b;
    // The target starts with six elements, so a size of 3 afterwards shows that loading replaces
    // the content instead of adding to it.
    b.SetAtGrow(5, CStyledString("old"));
    archive_bytes::Load(bytes, [&](CArchive& ar) { b.Serialize(ar); });
    ASSERT_EQ(b.GetSize(), 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(b[i], a[i]) << i;

    // Read back by class name, as a document does.
    Bytes object = archive_bytes::Store([&](CArchive& ar) { ar << &a; });
    CStyledStringArray* read = nullptr;
    // Reading through a pointer creates a new object, which the caller owns, hence the unique_ptr
    // below.
    archive_bytes::Load(object, [&](CArchive& ar) { ar >> read; });
    ASSERT_NE(read, nullptr);
    std::unique_ptr<CStyledStringArray> owned(read);
    ASSERT_EQ(owned->GetSize(), 3);
    EXPECT_EQ((*owned)[2], a[2]);
}

TEST(StyledStringArray, SetSizeEmptiesDroppedElementsAndZeroFreesAll) {
    CStyledStringArray a;
    a.SetSize(3, 10);
    a[2] = CStyledString("x");
    // Shrinking and growing again must not bring the old "x" back at index 2.
    a.SetSize(2);
    a.SetSize(3);
    EXPECT_TRUE(a[2].IsEmpty());
    a.SetSize(0);
    EXPECT_EQ(a.GetSize(), 0);
}

// --- operations ---

TEST(StyledString, ConstructionAndAppending) {
    // Empty text gives no run at all, not a run of length 0.
    EXPECT_EQ(CStyledString("").GetRuns().GetSize(), 0);
    EXPECT_EQ(Lengths(CStyledString("abc").GetRuns()), std::vector<int>{3});

    // A bold string appended to a string ending in the same bold run merges.
    CStyledString a = Styled("xab", {{1}, {2, kStyleBold, 10, "Arial"}});
    CStyledString b = Styled("cd", {{2, kStyleBold, 10, "Arial"}});
    // The last run of a and the first of b agree in flags, size and face, so 2 + 2 become one run
    // of 4.
    CStyledString ab = a + b;
    EXPECT_EQ(ab.GetText(), "xabcd");
    EXPECT_EQ(Lengths(ab.GetRuns()), (std::vector<int>{1, 4}));
    // A different face does not merge.
    EXPECT_EQ(Lengths((a + Styled("cd", {{2, kStyleBold, 10, "Arial Black"}})).GetRuns()),
              (std::vector<int>{1, 2, 2}));
    // Source and target are the same object, so the append must not read text or runs that it has
    // just added. The bold end and the plain start differ, so nothing merges at the seam.
    a += a;
    EXPECT_EQ(a.GetText(), "xabxab");
    EXPECT_EQ(Lengths(a.GetRuns()), (std::vector<int>{1, 2, 1, 2}));

    // Plain text takes the last run's style.
    CStyledString bold = Styled("ab", {{2, kStyleBold}});
    bold.AppendText("cd");
    bold.AppendChar('e');
    bold.AppendText("");
    EXPECT_EQ(bold.GetText(), "abcde");
    ASSERT_EQ(bold.GetRuns().GetSize(), 1);
    EXPECT_EQ(bold.GetRuns()[0].length, 5);
    EXPECT_EQ(bold.GetRuns()[0].flags, kStyleBold);

    CStyledString none;
    // There is no last run to take a style from, so a default one is created.
    none.AppendText("xy");
    EXPECT_EQ(Lengths(none.GetRuns()), std::vector<int>{2});
    EXPECT_TRUE(none.GetRuns()[0].IsDefaultStyle());

    // A styled character keeps the last run's size and face.
    CStyledString sized = Styled("a", {{1, 0, 14, "Arial"}});
    // The flags passed in replace those of the last run instead of adding to them. "c" has the
    // same style as "b" and joins it, while "d" with flags 0 opens a new run, giving 1, 2, 1.
    sized.AppendStyledChar('b', kStyleItalic);
    sized.AppendStyledChar('c', kStyleItalic);
    sized.AppendStyledChar('d', 0);
    ASSERT_EQ(Lengths(sized.GetRuns()), (std::vector<int>{1, 2, 1}));
    EXPECT_EQ(sized.GetRuns()[1].pointSize, 14);
    EXPECT_EQ(sized.GetRuns()[1].GetFace(), "Arial");
    EXPECT_EQ(sized.GetRuns()[2].GetFace(), "Arial");

    CStyledString runs;
    runs.AppendRun("abc", 3, CStyleRun(kStyleBold, 0, "", 99));  // length taken from n
    runs.AppendRun("de", 2, CStyleRun(kStyleBold, 0, "", 2));
    // With a count of 0 neither the text nor the italic run is added.
    runs.AppendRun("f", 0, CStyleRun(kStyleItalic, 0, "", 0));
    EXPECT_EQ(runs.GetText(), "abcde");
    EXPECT_EQ(Lengths(runs.GetRuns()), std::vector<int>{5});
}

TEST(StyledString, SubstringsTakeTheRunsOfTheirRange) {
    const CStyledString s = Styled("abcdefg", {{4}, {3, kStyleItalic}});
    struct Case {
        const char* name;
        CStyledString got;
        std::string text;
        std::vector<int> lengths;
    };
    // Mid(2,3) covers positions 2 to 4, which is two characters of the first run and one of the
    // second. A negative start moves to 0 without shortening the count, so Mid(-2,3) still gives
    // three characters. A range that touches a boundary leaves no empty run on the far side.
    const Case cases[] = {
        {"Mid(2,3)", s.Mid(2, 3), "cde", {2, 1}},
        {"Mid(4,3) starts at the boundary", s.Mid(4, 3), "efg", {3}},
        {"Mid(0,4) stops at the boundary", s.Mid(0, 4), "abcd", {4}},
        {"Mid(-2,3) clamps the start", s.Mid(-2, 3), "abc", {3}},
        {"Mid(5,100) clips the range", s.Mid(5, 100), "fg", {2}},
        {"Mid(7,1) past the end", s.Mid(7, 1), "", {}},
        {"Mid(3)", s.Mid(3), "defg", {1, 3}},
        {"Left(0)", s.Left(0), "", {}},
        {"Right(0)", s.Right(0), "", {}},
        {"Left(5)", s.Left(5), "abcde", {4, 1}},
        {"Right(4)", s.Right(4), "defg", {1, 3}},
        {"Right(99)", s.Right(99), "abcdefg", {4, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.got.GetText(), c.text);
        EXPECT_EQ(Lengths(c.got.GetRuns()), c.lengths);
        EXPECT_EQ(c.got.GetRuns().GetTotalLength(), c.got.GetLength());
    }
    EXPECT_EQ(s.Mid(2, 3).GetRuns()[1].flags, kStyleItalic);
}

TEST(StyledString, ReplaceTextAdjustsTheRuns) {
    struct Case {
        const char* name;
        std::vector<int> before;
        int start, end;
        std::string inserted;
        std::vector<int> after;
    };
    // Inserted text joins the run that holds the start, and a start on a boundary belongs to the
    // following run. That starting run stays even at length 0, while later runs that are emptied
    // disappear. Deleting 2 to 10 from 5, 3, 4 takes 3, 3 and 2 characters and leaves 2, 2.
    // Replacing 4 to 6 with "Z" gives 5 - 1 + 1 = 5 and 3 - 1 = 2.
    const Case cases[] = {
        {"delete across three runs", {5, 3, 4}, 2, 10, "", {2, 2}},
        {"delete a whole middle run leaves it empty", {5, 3, 4}, 5, 8, "", {5, 0, 4}},
        {"insert inside a run", {5, 3, 4}, 6, 6, "XY", {5, 5, 4}},
        {"insert at a boundary goes to the next run", {5, 3, 4}, 5, 5, "XY", {5, 5, 4}},
        {"insert at the end lies in the last run", {5, 3, 4}, 12, 12, "XY", {5, 3, 6}},
        {"replace within one run", {5, 3, 4}, 1, 3, "abc", {6, 3, 4}},
        {"replace into the next run", {5, 3, 4}, 4, 6, "Z", {5, 2, 4}},
        {"delete everything leaves a zero run", {5, 3, 4}, 0, 12, "", {0}},
        {"clipped range", {5, 3, 4}, 10, 99, "", {5, 3, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CStyleRunArray runs;
        std::string text;
        for (int i = 0; i < static_cast<int>(c.before.size()); ++i) {
            // Each run gets its own flags value, so no two share a style and a merge cannot hide a
            // wrong length.
            runs.Add(CStyleRun(static_cast<std::uint16_t>(i), 0, "", c.before[i]));
            text.append(static_cast<std::size_t>(c.before[i]), static_cast<char>('a' + i));
        }
        CStyledString s(text, runs);
        s.ReplaceText(c.start, c.end, c.inserted.data(), static_cast<int>(c.inserted.size()));
        EXPECT_EQ(Lengths(s.GetRuns()), c.after);
        EXPECT_EQ(s.GetRuns().GetTotalLength(), s.GetLength());
    }
}

TEST(StyledString, ReplaceTextOnAStringWithoutRunsGivesOneDefaultRun) {
    CStyledString s("", CStyleRunArray());
    s.ReplaceText(0, 0, "abc", 3);
    EXPECT_EQ(s.GetText(), "abc");
    EXPECT_EQ(Lengths(s.GetRuns()), std::vector<int>{3});
    EXPECT_TRUE(s.GetRuns()[0].IsDefaultStyle());
}

TEST(StyledString, TrimRightKeepsTheRunsOfWhatRemains) {
    CStyledString s = Styled("ab. \r\n", {{2, kStyleBold}, {4}});
    // The argument is a set of characters, not a suffix. Four characters go, exactly the second
    // run, and no empty run is left in its place.
    s.TrimRight(" \r\n.");
    EXPECT_EQ(s.GetText(), "ab");
    EXPECT_EQ(Lengths(s.GetRuns()), std::vector<int>{2});
    CStyledString all("   ");
    all.TrimRight(" ");
    EXPECT_TRUE(all.IsEmpty());
    // Trimming everything leaves no run, unlike ReplaceText, which keeps one of length 0.
    EXPECT_EQ(all.GetRuns().GetSize(), 0);
}

TEST(StyledString, ReplaceAllKeepsStylesAndInsertsPlainText) {
    // The bold run covers "a" and the first \r, and the italic one the rest. Each replacement is
    // plain and so splits its surroundings into five runs of one character.
    CStyledString s = Styled("a\rb\rc", {{2, kStyleBold}, {3, kStyleItalic}});
    ReplaceAllInStyledString(s, "\r", "\n");
    EXPECT_EQ(s.GetText(), "a\nb\nc");
    ASSERT_EQ(Lengths(s.GetRuns()), (std::vector<int>{1, 1, 1, 1, 1}));
    const std::uint16_t flags[] = {kStyleBold, 0, kStyleItalic, 0, kStyleItalic};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(s.GetRuns()[i].flags, flags[i]) << i;

    // Default-styled neighbours merge with the plain replacement.
    CStyledString plain("x--y--z");
    ReplaceAllInStyledString(plain, "--", "+");
    EXPECT_EQ(plain.GetText(), "x+y+z");
    EXPECT_EQ(Lengths(plain.GetRuns()), std::vector<int>{5});

    // A replacement holding the searched text does not loop.
    CStyledString self("a.b");
    // The search has to go on after the inserted text, otherwise the new dots would be found
    // again.
    ReplaceAllInStyledString(self, ".", "..");
    EXPECT_EQ(self.GetText(), "a..b");
    // Removing text, and an empty find that does nothing.
    CStyledString gone = Styled("a\rb", {{1, kStyleBold}, {2}});
    ReplaceAllInStyledString(gone, "\r", "");
    EXPECT_EQ(gone.GetText(), "ab");
    EXPECT_EQ(Lengths(gone.GetRuns()), (std::vector<int>{1, 1}));
    // An empty search text would match at every position, so it must leave the string alone.
    ReplaceAllInStyledString(gone, "", "x");
    EXPECT_EQ(gone.GetText(), "ab");
}

// --- run list ---

TEST(StyleRunArray, MidReplaceRangeAndGrowth) {
    // The middle run has length 0 and sits at offset 2, between the two runs with text.
    CStyleRunArray runs = Runs({{2}, {0, kStyleBold}, {3, kStyleItalic}});
    // Mid skips the zero run at a boundary start and keeps zero runs inside.
    EXPECT_EQ(Lengths(runs.Mid(2, 2)), std::vector<int>{2});
    // Offsets 1 to 3 take one character of the first run, the empty bold run and two italic
    // characters. Offset 5 is the end of the list and gives nothing.
    EXPECT_EQ(Lengths(runs.Mid(1, 3)), (std::vector<int>{1, 0, 2}));
    EXPECT_EQ(Lengths(runs.Mid(5, 1)), std::vector<int>{});
    EXPECT_EQ(Lengths(CStyleRunArray().Mid(0, 3)), std::vector<int>{});

    CStyleRunArray grow;
    grow.SetSize(2, 10);
    EXPECT_EQ(grow.GetSize(), 2);
    EXPECT_GE(grow.GetCapacity(), 2);
    grow.SetSize(3);
    EXPECT_GE(grow.GetCapacity(), 10);  // capacity + grow-by beyond the old capacity
    EXPECT_EQ(grow[2].length, 0);
    // Size 0 also gives up the storage, so the capacity drops to 0 instead of staying for reuse.
    grow.SetSize(0);
    EXPECT_EQ(grow.GetCapacity(), 0);

    CStyleRunArray ins;
    ins.InsertAt(2, CStyleRun(kStyleBold, 0, "", 4), 2);  // past the end: zero runs before
    EXPECT_EQ(Lengths(ins), (std::vector<int>{0, 0, 4, 4}));
    // Positions here count runs, not characters, and the runs from index 1 on move up by one.
    ins.InsertAt(1, CStyleRun(0, 0, "", 7));
    EXPECT_EQ(Lengths(ins), (std::vector<int>{0, 7, 0, 4, 4}));
    // The list has five runs, so index 5 is filled in and the size becomes 7.
    ins.SetAtGrow(6, CStyleRun(0, 0, "", 1));
    EXPECT_EQ(ins.GetSize(), 7);

    // Appending merges only at the seam.
    CStyleRunArray a = Runs({{1, kStyleBold}});
    // The bold run of 1 joins the first incoming run to make 3. The second incoming run keeps its
    // place although its style is the same.
    a.Append(Runs({{2, kStyleBold}, {3, kStyleBold}}));
    EXPECT_EQ(Lengths(a), (std::vector<int>{3, 3}));
}

TEST(StyleRun, FaceIsCutAndCompared) {
    CStyleRun r(0, 0, std::string(40, 'a'), 1);
    // The field holds 32 bytes, so 40 letters are cut to 31 and the NUL takes the last place.
    EXPECT_EQ(r.GetFace().size(), 31u);
    EXPECT_EQ(r.face[31], '\0');
    // Length plays no part in the comparison, 1 against 9 here, but the face is compared with its
    // case.
    EXPECT_TRUE(CStyleRun(1, 2, "Arial", 1).HasSameStyle(CStyleRun(1, 2, "Arial", 9)));
    EXPECT_FALSE(CStyleRun(1, 2, "Arial", 1).HasSameStyle(CStyleRun(1, 2, "arial", 1)));
    EXPECT_FALSE(CStyleRun(1, 2, "Arial", 1).HasSameStyle(CStyleRun(1, 3, "Arial", 1)));
    EXPECT_TRUE(CStyleRun(0, 0, "", 5).IsDefaultStyle());
    // 0x0400 lies outside the known style bits, so the style counts as invalid even with a good
    // size and face.
    EXPECT_FALSE(CStyleRun(0x0400, 0, "", 5).HasValidStyle());
}

}  // namespace

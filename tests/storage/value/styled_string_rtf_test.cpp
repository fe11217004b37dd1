/*
 * Checks the conversion between RTF bytes and CStyledString in both directions. The reader cases
 * feed short documents to ReadStyledStringRtf and compare the text and runs in the compact form
 * that Describe gives, while the refusal cases check the status and that the target string is
 * emptied. The writer cases fix the exact bytes of WriteStyledStringRtf, then send strings out and
 * back through the reader. On the way back MapDefaultFont turns the default face and size, which
 * the writer spells out, into an empty face and size 0 again.
 */
#include "storage/value/styled_string_rtf.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// "text" then one "length/flags/size/face" per run.
std::string Describe(const CStyledString& s) {
    std::string out = s.GetText();
    for (int i = 0; i < s.GetRuns().GetSize(); ++i) {
        const CStyleRun& r = s.GetRuns()[i];
        char buf[32];
        // Flags print in hex, so 107 means bold 1, italic 2, underline 4 and superscript 100
        // together. The face is appended outside the buffer, so its length does not count against
        // the 32 bytes.
        std::snprintf(buf, sizeof buf, "|%d/%x/%d/", r.length, r.flags, r.pointSize);
        out += buf;
        out += r.GetFace();
    }
    return out;
}

std::string Repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

// The input is a std::string because some cases are assembled from repeated pieces.
struct ReadCase {
    const char* what;
    std::string rtf;
    std::string expected;  // Describe() of the result
};

TEST(StyledStringRtfRead, Cases) {
    // The second entry nests a \falt group, which must not leak into the name "Times". Font 7 is
    // missing from the table, so selecting it gives an empty face.
    const std::string fonts = "{\\fonttbl{\\f0\\fswiss Arial;}{\\f1\\froman Times{\\*\\falt Foo};}}";
    // 31 bytes is the longest face a run can hold. One byte more in the font table and the reader
    // gives no face at all, rather than a cut one.
    const std::string name31(31, 'n');
    const std::vector<ReadCase> cases = {
        {"plain text, 12 points, no font table", "{\\rtf1 abc}", "abc|3/0/12/"},
        {"whole words: \\ulc0 is not \\ul", "{\\rtf1 a\\ulc0 b}", "ab|2/0/12/"},
        {"unknown words and symbols ignored", "{\\rtf1 a\\foo12 \\bogus\\|b}", "ab|2/0/12/"},
        {"a word over 32 letters matches none, whole",
         "{\\rtf1 a\\" + std::string(32, 'b') + " b\\b" + std::string(40, 'x') + " c}", "abc|3/0/12/"},
        {"\\'hh as Windows-1252", "{\\rtf1 \\'e9\\'80\\'41}", "\xE9\x80" "A|3/0/12/"},
        {"\\u with its fallback skipped", "{\\rtf1 \\u233?x}", "\xE9x|2/0/12/"},
        {"\\u beyond Windows-1252 gives ?", "{\\rtf1 \\u1055?x}", "?x|2/0/12/"},
        {"negative \\u is N + 65536", "{\\rtf1 \\u-1279?x\\u-8192?}", "?x?|3/0/12/"},
        {"a surrogate pair gives one ?", "{\\rtf1 a\\u-10179?\\u-8704?b}", "a?b|3/0/12/"},
        {"\\uc2 skips a \\'hh and a byte", "{\\rtf1\\uc2 \\u8364\\'80xy}", "\x80y|2/0/12/"},
        {"\\uc0 skips nothing", "{\\rtf1\\uc0 \\u8364 x}", "\x80x|2/0/12/"},
        {"\\uc is kept per group", "{\\rtf1 {\\uc2 \\u8364 xy}\\u8364 zw}", "\x80\x80w|3/0/12/"},
        {"a brace ends the fallback", "{\\rtf1\\uc3 \\u8364{x}y}", "\x80xy|3/0/12/"},
        {"font table, \\deff and \\f", "{\\rtf1\\deff1" + fonts + "a\\f0 b\\f7 c}", "abc|1/0/12/Times|1/0/12/Arial|1/0/12/"},
        {"\\falt without \\* skipped", "{\\rtf1{\\fonttbl{\\f0 Arial{\\falt Helv};}}x}", "x|1/0/12/Arial"},
        {"font table without groups", "{\\rtf1{\\fonttbl\\f0 Arial;\\f1 Courier New;}\\f1 x}", "x|1/0/12/Courier New"},
        {"a face of 31 bytes kept", "{\\rtf1{\\fonttbl{\\f0 " + name31 + ";}}x}", "x|1/0/12/" + name31},
        {"a face over 31 bytes: none", "{\\rtf1{\\fonttbl{\\f0 " + name31 + "n;}}x}", "x|1/0/12/"},
        {"\\'hh in a face name", "{\\rtf1{\\fonttbl{\\f0 Caf\\'e9\\'3bX;}}x}", "x|1/0/12/Caf\xE9;X"},
        {"\\b \\i and their 0", "{\\rtf1 \\b a\\i b\\b0 c\\i0 d}", "abcd|1/1/12/|1/3/12/|1/2/12/|1/0/12/"},
        {"every underline kind, 0 and \\ulnone",
         "{\\rtf1 \\uld a\\ul0 b\\ulwave c\\ulnone d\\ulthdashdd e\\ulthdashdd0 f\\ululdbwave g\\ulw0 h}",
         "abcdefgh|1/4/12/|1/0/12/|1/4/12/|1/0/12/|1/4/12/|1/0/12/|1/4/12/|1/0/12/"},
        {"super, sub, nosupersub, up and dn",
         "{\\rtf1 \\super a\\sub b\\nosupersub c\\up6 d\\dn4 e\\up0 f\\super g\\super0 h}",
         "abcdefgh|1/100/12/|1/200/12/|1/0/12/|1/100/12/|1/200/12/|1/0/12/|1/100/12/|1/0/12/"},
        {"\\fs in half points, clamped to 1..255", "{\\rtf1 \\fs21 a\\fs0 b\\fs600 c\\fs-4 d\\fs e}",
         "abcde|1/0/10/|1/0/1/|1/0/255/|1/0/1/|1/0/12/"},
        {"\\plain: \\deff, 12 points, no flags",
         "{\\rtf1\\deff0" + fonts + "\\f1\\fs40\\b\\i\\ul\\super a\\plain b}", "ab|1/107/20/Times|1/0/12/Arial"},
        {"associated-font words ignored", "{\\rtf1 \\ab\\ai\\af1\\afs40\\rtlch\\ltrch\\loch\\hich\\dbch a}", "a|1/0/12/"},
        {"paragraph, line, tab, cell, row and symbols", "{\\rtf1 a\\par b\\line c\\tab d\\cell e\\row f\\~g\\-h\\_i}",
         "a\rb\nc\td\te\rf\xA0g\xADh-i|17/0/12/"},
        {"quote, dash and bullet words", "{\\rtf1 \\lquote\\rquote\\ldblquote\\rdblquote\\endash\\emdash\\bullet}",
         "\x91\x92\x93\x94\x96\x97\x95|7/0/12/"},
        {"escaped backslash and braces", "{\\rtf1 \\\\\\{\\}}", "\\{}|3/0/12/"},
        {"source line breaks ignored, backslash-newline is \\par", "{\\rtf1 a\r\nb\\\nc}", "ab\rc|4/0/12/"},
        {"\\* destinations skipped", "{\\rtf1 a{\\*\\foo hidden{x}}b}", "ab|2/0/12/"},
        {"known destinations skipped, \\fldrslt kept",
         "{\\rtf1 a{\\colortbl;\\red0;}{\\stylesheet{\\s0 Normal;}}{\\info{\\title T}}{\\pict 0102}"
         "{\\object x}{\\header H}{\\headerr H}{\\footer F}{\\footerl F}{\\footnote N}"
         "{\\field{\\*\\fldinst HYPERLINK \"u\"}{\\fldrslt link}}{\\field{\\fldinst X}{\\fldrslt !}}b}",
         "alink!b|7/0/12/"},
        {"\\bin bytes skipped whole", "{\\rtf1 a{\\pict\\bin3 }{}}b\\bin2 {}c}", "abc|3/0/12/"},
        {"hidden text dropped", "{\\rtf1 a\\v hidden\\v0 b{\\v c}d\\v e\\par\\plain f}", "abdf|4/0/12/"},
        {"the last \\par dropped", "{\\rtf1 a\\par}", "a|1/0/12/"},
        {"only the last \\par dropped", "{\\rtf1 a\\par\\par\r\n}", "a\r|2/0/12/"},
        {"a \\par followed by text kept", "{\\rtf1 a\\par b}", "a\rb|3/0/12/"},
        {"a closing \\line kept", "{\\rtf1 a\\line}", "a\n|2/0/12/"},
        {"a \\par followed only by hidden text dropped", "{\\rtf1 a\\par{\\v x}}", "a|1/0/12/"},
        {"groups restore the formatting", "{\\rtf1 a{\\b\\fs40 b}c}", "abc|1/0/12/|1/1/20/|1/0/12/"},
        {"neighbours of one style merged", "{\\rtf1 {a}{b}\\b0 c}", "abc|3/0/12/"},
        {"groups 1,000 deep read", "{\\rtf1 a" + Repeat("{", 999) + "k" + Repeat("}", 999) + "b}", "akb|3/0/12/"},
        {"groups over 1,000 deep skipped whole",
         "{\\rtf1 a" + Repeat("{", 999) + "k{\\b s{t}\\par}" + Repeat("}", 999) + "b}", "akb|3/0/12/"},
        {"cut input gives what was read", "{\\rtf1 ab\\b c{\\i d", "abcd|2/0/12/|1/1/12/|1/3/12/"},
        {"cut inside \\'hh and \\u", "{\\rtf1 a\\'e", "a|1/0/12/"},
        {"cut control word", "{\\rtf1 a\\b", "a|1/0/12/"},
        {"text after the document ignored", "{\\rtf1 a}b", "a|1/0/12/"},
        {"an empty document", "{\\rtf1}", ""},
    };
    for (const ReadCase& c : cases) {
        CStyledString s;
        ASSERT_EQ(ReadStyledStringRtf(c.rtf, s), RtfReadStatus::kOk) << c.what;
        EXPECT_EQ(Describe(s), c.expected) << c.what;
        // Also guards the table itself: an expected value whose run lengths do not add up to the
        // text would fail here.
        EXPECT_EQ(s.GetRuns().GetTotalLength(), s.GetLength()) << c.what;
    }
}

TEST(StyledStringRtfRead, RefusesWhatIsNotRtf) {
    // The signature must start at the first byte and be in lower case, so a leading blank or
    // "\RTF" is refused.
    for (const std::string& bytes : {std::string(), std::string("hello"), std::string("{\\rt"),
                                     std::string(" {\\rtf1 a}"), std::string("{\\RTF1 a}")}) {
        // Starting with text in the string shows that a refusal clears the target instead of
        // leaving the old content.
        CStyledString s("left over");
        EXPECT_EQ(ReadStyledStringRtf(bytes, s), RtfReadStatus::kNotRtf) << bytes;
        EXPECT_TRUE(s.IsEmpty());
    }
    CStyledString s;
    // The bare signature is enough, without a version number or a closing brace.
    EXPECT_EQ(ReadStyledStringRtf("{\\rtf", s), RtfReadStatus::kOk);
}

TEST(StyledStringRtfRead, RefusesInputOver64MB) {
    std::string big = "{\\rtf1 ";
    // resize keeps the valid start and pads to one byte over the limit, so only the size can cause
    // the refusal.
    big.resize(kMaxRtfBytes + 1, 'a');
    CStyledString s("left over");
    EXPECT_EQ(ReadStyledStringRtf(big, s), RtfReadStatus::kTooLarge);
    EXPECT_TRUE(s.IsEmpty());
}

TEST(StyledStringRtfWrite, WritesTheDocument) {
    CStyleRunArray runs;
    runs.Add(CStyleRun(kStyleBold | kStyleUnderline, 0, "", 3));
    runs.Add(CStyleRun(kStyleItalic | kStyleSuperscript, 14, "Arial", 5));
    runs.Add(CStyleRun(kStyleSuperscript | kStyleSubscript, 0, "Arial", 5));
    runs.Add(CStyleRun(kStyleSubscript, 0, "", 0));
    // The literal is split after \xE9 because a following "b" would be read as another hex digit.
    CStyledString s("a{\xE9" "b\\}\tc\rd\ne", runs);
    // Each run opens with \plain and states its font and size in full, so it does not depend on
    // the run before. Size 0 becomes the default 10, written as \fs20, and an empty face becomes
    // \f0. A run with both positions set gets neither word, and the run of length 0 writes
    // nothing.
    EXPECT_EQ(WriteStyledStringRtf(s, "Times New Roman", 10),
              "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fnil Times New Roman;}{\\f1\\fnil Arial;}}\n"
              "\\plain\\f0\\fs20\\b\\ul a\\{\\'e9"
              "\\plain\\f1\\fs28\\i\\super b\\\\\\}\\tab c"
              "\\plain\\f1\\fs20 \\par\nd\\line e"
              "\\par\n}\n");
    // A semicolon ends a name in the font table, so one inside the face is written as \'3b. The
    // closing \par is written even for an empty string, and the reader drops it again.
    EXPECT_EQ(WriteStyledStringRtf(CStyledString(), "F;{x}", 12),
              "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fnil F\\'3b\\{x\\};}}\n\\par\n}\n");
}

// Runs with every flag set, faces and sizes (default and named), over the
// bytes 0x01-0xFF: writing and reading back gives the same string after
// merging same-style neighbours, the default face and size mapped back and
// both positions together dropped, as the writer writes them.
TEST(StyledStringRtfWrite, RoundTrips) {
    const std::uint16_t bits[] = {kStyleBold, kStyleItalic, kStyleUnderline, kStyleSuperscript, kStyleSubscript};
    // The fourth face holds the characters that need escaping, and the fifth has 36 letters, over
    // the 31 a run keeps.
    const char* faces[] = {"", "Arial", "Courier New", "Odd;{Face}\\\xE9", "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghij"};
    const int sizes[] = {0, 1, 9, 12, 255};
    std::string bytes;
    for (int b = 1; b <= 0xFF; ++b) bytes += static_cast<char>(b);
    // The text ends in a carriage return, so the test would notice if the reader dropped the
    // string's own last paragraph along with the one the writer adds.
    bytes += "\r\r\n\t\r";

    CStyledString s;
    CStyledString expected;
    std::size_t at = 0;
    // The low five bits of the counter select the flags, so neighbouring runs differ and do not
    // merge in s. Pieces of 1, 2, 3 and 4 bytes take 10 bytes per four runs, which splits the 260
    // bytes into 104 runs and covers all 32 flag combinations.
    for (int i = 0; at < bytes.size(); ++i) {
        std::uint16_t flags = 0;
        for (int bit = 0; bit < 5; ++bit)
            if ((i % 32) & (1 << bit)) flags |= bits[bit];
        const std::size_t n = std::min<std::size_t>(1 + i % 4, bytes.size() - at);
        CStyleRun run(flags, sizes[i % 5], faces[(i / 3) % 5], 0);
        s.AppendRun(bytes.data() + at, static_cast<int>(n), run);
        // The expected copy loses both position flags where both are set, since the writer emits
        // neither.
        if ((flags & (kStyleSuperscript | kStyleSubscript)) == (kStyleSuperscript | kStyleSubscript))
            run.flags &= static_cast<std::uint16_t>(~(kStyleSuperscript | kStyleSubscript));
        expected.AppendRun(bytes.data() + at, static_cast<int>(n), run);
        at += n;
    }
    ASSERT_GT(s.GetRuns().GetSize(), 32);
    // A face over 31 bytes is cut when the run is made, so it is read back.
    CStyledString back;
    ASSERT_EQ(ReadStyledStringRtf(WriteStyledStringRtf(s, "Times New Roman", 10), back), RtfReadStatus::kOk);
    // Neither size 10 nor "Times New Roman" appears in the tables above, so mapping the defaults
    // back cannot touch a style that was set explicitly. Clearing the position flags can make
    // neighbours alike, hence the merge on the expected side.
    EXPECT_EQ(Describe(MapDefaultFont(back, "Times New Roman", 10)), Describe(MergeSameStyleRuns(expected)));

    ASSERT_EQ(ReadStyledStringRtf(WriteStyledStringRtf(CStyledString(), "Times New Roman", 10), back),
              RtfReadStatus::kOk);
    EXPECT_TRUE(back.IsEmpty());
    EXPECT_EQ(back.GetRuns().GetSize(), 0);
}

TEST(StyledStringRtfWrite, MapDefaultFontMergesWhatBecomesAlike) {
    CStyleRunArray runs;
    runs.Add(CStyleRun(0, 10, "Times New Roman", 2));
    runs.Add(CStyleRun(0, 0, "", 1));
    runs.Add(CStyleRun(0, 0, "", 0));
    runs.Add(CStyleRun(kStyleBold, 11, "times new roman", 1));
    CStyledString s("abcd", runs);
    // The first run maps to the default style and joins the next one, 2 + 1 = 3, and the zero run
    // disappears. The last face differs from the default only in case, which is enough to keep it.
    EXPECT_EQ(Describe(MapDefaultFont(s, "Times New Roman", 10)), "abcd|3/0/0/|1/1/11/times new roman");
}

}  // namespace

/*
 * Checks the replacement of text between guillemets by entries of an alternate-text map, including
 * stray or crossed markers and the styles of the result. The map comes from the real parser, so
 * its trimming rules show in the expected values. Inputs are run through the substitution with the
 * option on or off, and both the text and the run lengths are examined.
 */
#include "storage/value/alternate_text_subst.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Guillemets as text: "<<" stands for 0xAB and ">>" for 0xBB.
std::string G(std::string s) {
    // Each pass replaces the first pair left and the loop ends when none is found. A replacement
    // puts in one byte that is no angle bracket, so it cannot form a new pair.
    for (std::size_t p; (p = s.find("<<")) != std::string::npos;) s.replace(p, 2, "\xAB");
    for (std::size_t p; (p = s.find(">>")) != std::string::npos;) s.replace(p, 2, "\xBB");
    return s;
}

AlternateTextMap Map() {
    AlternateTextMap map;
    // Three kinds of entry: a value that loses its final full stop in parsing, a key with an empty
    // value, and a value that contains its own key.
    ParseAlternateText("J Am Chem Soc{J. Am. Chem. Soc.}\nibid\nab{x ab y}\n", map);
    return map;
}

TEST(AlternateTextSubst, ReplacesMarkedTextByTheMap) {
    const AlternateTextMap map = Map();
    ASSERT_EQ(map.at("J Am Chem Soc"), "J. Am. Chem. Soc");
    struct Case {
        const char* name;
        std::string in;
        bool enabled;
        std::string out;
    };
    const Case cases[] = {
        {"substituted", G("see <<J Am Chem Soc>> 12"), true, "see J. Am. Chem. Soc 12"},
        {"off keeps the markers", G("see <<J Am Chem Soc>> 12"), false, G("see <<J Am Chem Soc>> 12")},
        {"a key mapped to nothing vanishes", G("<<ibid>>, p. 4"), true, ", p. 4"},
        {"an unknown key stays without its markers", G("<<Unknown Journal>>"), true, "Unknown Journal"},
        {"empty key", G("a<<>>b"), true, "ab"},
        {"close before open: no substitution, markers dropped", G("x>>y<<J Am Chem Soc>>"), true,
         "xyJ Am Chem Soc"},
        {"several marked texts", G("<<ibid>><<J Am Chem Soc>> and <<Other>>"), true,
         "J. Am. Chem. Soc and Other"},
        {"stray markers are deleted", G("<<ibid>> >> << z"), true, "   z"},
        {"value holding its own key is inserted once", G("<<ab>>|<<ab>>"), true, "x ab y|x ab y"},
        {"carriage returns become line feeds", "a\rb", true, "a\nb"},
        {"carriage returns also when off", "a\rb", false, "a\nb"},
        {"no markers", "plain", true, "plain"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CStyledString out = ApplyAlternateText(map, c.enabled, CStyledString(c.in));
        EXPECT_EQ(out.GetText(), c.out);
        // The runs must still cover the text exactly after markers are dropped and text of another
        // length is put in.
        EXPECT_EQ(out.GetRuns().GetTotalLength(), out.GetLength());
    }
}

TEST(AlternateTextSubst, ValueWithMarkersAroundItsOwnKeyTerminates) {
    AlternateTextMap map;
    // The inserted value is not searched again. Otherwise it would bring in its own marked key
    // without end; instead its markers are dropped and "1k2" remains.
    map["k"] = G("<<k>>");
    CStyledString out = ApplyAlternateText(map, true, CStyledString(G("1<<k>>2")));
    EXPECT_EQ(out.GetText(), "1k2");
}

TEST(AlternateTextSubst, ReplacementTakesTheStyleOfTheOpeningMarker) {
    CStyleRunArray runs;
    runs.Add(CStyleRun(0, 0, "", 2));                     // "a "
    runs.Add(CStyleRun(kStyleItalic, 0, "", 8));          // "<<ibid>>" as bytes: 6 + 2 markers
    runs.Add(CStyleRun(kStyleBold, 0, "", 15));           // "<<J Am Chem Soc>>"
    runs.Add(CStyleRun(0, 0, "", 2));                     // " b"
    // "ibidxx" is no key, so it merely loses its markers: 8 bytes become 6. The journal name goes
    // from 15 to 16, in bold like its opening marker.
    const std::string text = G("a <<ibidxx>><<J Am Chem Soc>> b");
    ASSERT_EQ(text.size(), 27u);
    CStyledString in(text, runs);
    CStyledString out = ApplyAlternateText(Map(), true, in);
    EXPECT_EQ(out.GetText(), "a ibidxxJ. Am. Chem. Soc b");
    std::vector<int> lengths;
    for (int i = 0; i < out.GetRuns().GetSize(); ++i) lengths.push_back(out.GetRuns()[i].length);
    EXPECT_EQ(lengths, (std::vector<int>{2, 6, 16, 2}));
    EXPECT_EQ(out.GetRuns()[1].flags, kStyleItalic);
    EXPECT_EQ(out.GetRuns()[2].flags, kStyleBold);
}

}  // namespace

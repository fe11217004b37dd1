// Text routines: the folding table against the reviewed byte fixture, the
// scanners, replace-all against a model of its repeated search, the code-page
// tables, and CStringArrayEx.

#include "storage/value/text_utils.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The fixture row order is byte, upper, lower, fold, written in hexadecimal. The upper and lower
// columns are read so that the fourth can be reached, and the fold column is the one compared with
// SortFoldTable.
TEST(SortFoldTable, MatchesReviewedFixture) {
    const auto path = std::filesystem::path(BX_FIXTURES_DIR) / "text" / "cp1252_classes.txt";
    std::ifstream in(path);
    // Stopping here reports the path of a fixture that cannot be opened, instead of a bare row
    // count of 0 at the end.
    ASSERT_TRUE(in.good()) << path;
    InitSortFoldTable();
    int rows = 0;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        int byte = -1;
        int upper = -1;
        int lower = -1;
        int fold = -1;
        // std::hex stays in force for the following reads too, so one manipulator covers the four
        // numbers of a row.
        fields >> std::hex >> byte >> upper >> lower >> fold;
        // The range test has to come before the lookup below, because byte is used directly as an
        // index into a table with one entry per byte value.
        ASSERT_TRUE(fields && byte >= 0 && byte < 256) << line;
        EXPECT_EQ(SortFoldTable[byte], fold) << line;
        ++rows;
    }
    // The loop body would pass on an empty or truncated fixture, so the row count is part of the
    // check. Blank lines and lines that start with '#' are not counted.
    EXPECT_EQ(rows, 256);
}

TEST(SortFoldTable, FoldsWords) {
    EXPECT_EQ(SortFolded("\xC9mile"), "EMILE");
    // The literal is split because a hex escape takes in every hex digit that follows. Unsplit,
    // the letter e would become part of the escape after DF.
    EXPECT_EQ(SortFolded("stra\xDF" "e"), "STRA\xDF" "E");  // sharp s is not changed
    // Curly quotes fold to plain ones: 0x93 and 0x94 become '"' and 0x92 becomes an apostrophe, so
    // both typing styles sort together.
    EXPECT_EQ(SortFolded("\x93Na\xEFve\x94 caf\xE9\x92s"), "\"NAIVE\" CAFE'S");
    CString s = "\xC5ngstr\xF6m 12";
    SortFoldString(s);
    EXPECT_EQ(s, "ANGSTROM 12");
}

TEST(TextCaseWrappers, OneCharacterAndBuffers) {
    EXPECT_EQ(ToUpperChar('\xE9'), '\xC9');
    // This pair is not 0x20 apart like 0xE9 and 0xC9 above, so a conversion that merely adds or
    // subtracts 0x20 fails here.
    EXPECT_EQ(ToLowerChar('\x9F'), '\xFF');
    // Sharp s has no one-byte upper case in this code page, so it must come back unchanged.
    EXPECT_EQ(ToUpperChar('\xDF'), '\xDF');
    EXPECT_TRUE(IsAlphaChar('\xF1'));
    EXPECT_FALSE(IsAlphaChar('7'));
    EXPECT_TRUE(IsAlphaNumericChar('7'));
    EXPECT_FALSE(IsAlphaNumericChar('\xB2'));  // superscript two is no digit
    EXPECT_TRUE(IsUpperCaseChar('\xC7'));
    EXPECT_FALSE(IsUpperCaseChar('\xE7'));
    CString s = "d\xE9j\xE0 Vu";
    UpperCaseString(s);
    EXPECT_EQ(s, "D\xC9J\xC0 VU");
    char buf[] = "ABC\xC9" "DEF";
    // The count of 4 ends exactly on the accented letter at index 3. That byte must still change
    // while the D right after it must not.
    LowerCaseBuffer(buf, 4);  // only the first four bytes
    EXPECT_STREQ(buf, "abc\xE9" "DEF");
}

// A WordRange names its first and last character, both included, and {-1, -1} means that no word
// was found. This differs from TextSpan in the tests below, whose end is one past the last
// character.
TEST(FindWordInRange, Table) {
    struct Case {
        const char* text;
        int count;
        int start;
        WordRange expected;
    };
    // In the second row start 4 is the blank between the words, so the scan moves on to 5 and the
    // run ends at 6. A negative start such as -5 gives the same result as 0.
    const Case cases[] = {
        {"  ab cd", 7, 0, {2, 3}},
        {"  ab cd", 7, 4, {5, 6}},
        {"  ab cd", 7, 3, {3, 3}},       // a start inside a word begins the run there
        {"abcdef", 3, 0, {0, 2}},        // the run stops at count
        {"abc", 99, 0, {0, 2}},          // count is cut to the text
        {"abc", 3, -5, {0, 2}},
        {"  ab", 2, 0, {-1, -1}},        // nothing before count
        {"...", 3, 0, {-1, -1}},
        {"", 0, 0, {-1, -1}},
        {"abc", 0, 0, {-1, -1}},
        {"x \xE9t\xE9!", 6, 1, {2, 4}},  // accented letters are alphanumeric
        {"ab", 2, 5, {-1, -1}},          // start past the end
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FindWordInRange(c.text, c.count, c.start), c.expected)
            << '"' << c.text << "\" " << c.count << ' ' << c.start;
    }
}

// The span runs from the first alphanumeric to one past the last, and punctuation between them
// stays. In the first row J is at 2 and the final c at 17, giving {2, 18}. Without any
// alphanumeric both ends equal the text length, as in {3, 3} for three dots.
TEST(FindAlnumSpan, Table) {
    struct Case {
        const char* text;
        TextSpan expected;
        const char* trimmed;
    };
    const Case cases[] = {
        {"  J. Am. Chem. Soc.  ", {2, 18}, "J. Am. Chem. Soc"},
        {"ibid", {0, 4}, "ibid"},
        {"(1999)", {1, 5}, "1999"},
        {"...", {3, 3}, ""},
        {"", {0, 0}, ""},
        {"\xAB\xE9l\xE8ve\xBB", {1, 6}, "\xE9l\xE8ve"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FindAlnumSpan(c.text), c.expected) << c.text;
        EXPECT_EQ(TrimToAlnum(c.text), c.trimmed) << c.text;
    }
}

// All words that FindFirstWord yields, going on after each.
std::vector<std::string> Words(std::string_view text) {
    std::vector<std::string> words;
    // The end of a span is exclusive, so passing w.end as the next start skips no character and
    // repeats none. The empty span returned when no word is left ends the loop.
    for (TextSpan w = FindFirstWord(text); !w.Empty(); w = FindFirstWord(text, w.end)) {
        words.emplace_back(text.substr(w.start, w.Length()));
    }
    return words;
}

TEST(FindFirstWord, FindsRunsOfAlphanumerics) {
    EXPECT_EQ(FindFirstWord("  hello, world"), (TextSpan{2, 7}));
    // A failed search gives an empty span at the end of the text, here {5, 5}, and not -1. A start
    // past the end is cut to the text length in the same way, so 10 on "abc" gives {3, 3}.
    EXPECT_EQ(FindFirstWord("-- !!"), (TextSpan{5, 5}));
    EXPECT_EQ(FindFirstWord(""), (TextSpan{0, 0}));
    EXPECT_EQ(FindFirstWord("abc", 10), (TextSpan{3, 3}));
    // The plus signs and punctuation yield no words of their own, and digits join letters, so 2nd
    // is one word.
    EXPECT_EQ(Words("The C++ way, 2nd ed. (\xC9" "cole)"),
              (std::vector<std::string>{"The", "C", "way", "2nd", "ed", "\xC9" "cole"}));
}

// All items a scanner yields, going on after each until an empty one.
template <typename Scan>
std::vector<std::string> Items(std::string_view text, Scan scan) {
    std::vector<std::string> items;
    // The scanner must return either an empty span or one that ends past its start argument,
    // otherwise this loop would not advance.
    for (TextSpan it = scan(text, 0); !it.Empty(); it = scan(text, it.end)) {
        items.emplace_back(text.substr(it.start, it.Length()));
    }
    return items;
}

TEST(FindNextAuthorItem, SplitsAuthorFields) {
    struct Case {
        const char* text;
        std::vector<std::string> items;
    };
    // Items end at a double slash, a semicolon, CR or LF. Blanks, slashes and separators in front
    // of an item are skipped, so CR LF together produce no empty item between two authors.
    const Case cases[] = {
        {"Smith, J.//Jones, K.", {"Smith, J.", "Jones, K."}},
        {"Smith, J.; Jones, K.\r\nBrown, L.", {"Smith, J.", "Jones, K.", "Brown, L."}},
        {" ;/\r\n", {}},
        {"", {}},
        {"AC/DC Group//Lee", {"AC/DC Group", "Lee"}},   // a single '/' stays in the item
        {"Lee/", {"Lee/"}},                             // a trailing lone '/' too
        {"Lee ", {"Lee "}},                             // blanks end no item
        {"/Lee", {"Lee"}},                              // leading '/' is skipped
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Items(c.text, [](std::string_view t, std::size_t f) { return FindNextAuthorItem(t, f); }),
                  c.items)
            << c.text;
    }
    // Text made of nothing but blanks and separators gives the empty span at its end, which is
    // what stops Items.
    EXPECT_EQ(FindNextAuthorItem("  ;"), (TextSpan{3, 3}));
}

TEST(FindNextSlashItem, SplitsKeywordFields) {
    struct Case {
        const char* text;
        std::vector<std::string> items;
    };
    // One slash is enough to end an item here, unlike in author fields. Blanks after a slash are
    // skipped but blanks before it are kept, hence "bees " with its trailing blank, and the double
    // slash adds no empty item.
    const Case cases[] = {
        {"birds/ bees //flowers", {"birds", "bees ", "flowers"}},
        {"one\rtwo\nthree", {"one", "two", "three"}},
        {"a; b/c", {"a; b", "c"}},   // ';' separates authors, not keywords
        {" / /", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Items(c.text, [](std::string_view t, std::size_t f) { return FindNextSlashItem(t, f); }),
                  c.items)
            << c.text;
    }
}

// The repeated search exactly as described: replace the first occurrence,
// search again from the start. Only for replacements without find in them.
std::string ReplaceModel(std::string s, const std::string& find, const std::string& repl) {
    // The limit turns a rewrite that keeps producing new occurrences into a test failure instead
    // of a hang. An empty find would also run into it, since it matches at position 0 again and
    // again.
    for (int guard = 0; guard < 100000; ++guard) {
        const std::size_t pos = s.find(find);
        if (pos == std::string::npos) return s;
        // Because the next search begins at 0, an occurrence formed across the seam is found too:
        // removing ab from aabb leaves ab, which is removed in turn.
        s = s.substr(0, pos) + repl + s.substr(pos + find.size());
    }
    ADD_FAILURE() << "model did not end";
    return s;
}

TEST(ReplaceAllSubstrings, Table) {
    struct Case {
        const char* text;
        const char* find;
        const char* repl;
        const char* expected;
        // This counts the replacements made, not the occurrences in the original text. Four blanks
        // shrink to three, two and one, which is 3 replacements.
        std::size_t count;
    };
    // When the replacement contains find, the search goes on behind the inserted text. For aaa
    // with aa to aaa, the first two letters become three, the one left over does not match, and
    // the result is aaaa after 1 replacement.
    const Case cases[] = {
        {"a^tb^tc", "^t", "\t", "a\tb\tc", 2},
        {"line^lnext^p", "^l", "\n", "line\nnext^p", 1},
        {"a    b", "  ", " ", "a b", 3},          // searching from the start collapses runs
        {"aabb", "ab", "", "", 2},                 // a removal can make a new occurrence
        {"abc", "", "x", "abc", 0},                // empty find: nothing to do
        {"abc", "x", "y", "abc", 0},
        {"banana", "a", "aa", "baanaanaa", 3},     // replacement holds find: one pass
        {"aaa", "aa", "aaa", "aaaa", 1},
        {"", "a", "b", "", 0},
    };
    for (const Case& c : cases) {
        CString s = c.text;
        EXPECT_EQ(ReplaceAllSubstrings(s, c.find, c.repl), c.count) << c.text;
        EXPECT_EQ(s, c.expected) << c.text << " / " << c.find << " / " << c.repl;
    }
}

TEST(ReplaceAllSubstrings, AgreesWithRepeatedSearchModel) {
    // The fixed seed makes a failure repeat on the same standard library. The distributions may
    // give other values on another library.
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> len(0, 12);
    // Three letters and texts of at most 12 characters make matches, overlaps and newly formed
    // occurrences frequent.
    std::uniform_int_distribution<int> letter(0, 2);
    auto text = [&](int n) {
        std::string s;
        while (n-- > 0) s += static_cast<char>('a' + letter(rng));
        return s;
    };
    int checked = 0;
    while (checked < 3000) {
        // The remainder gives find a length of 1 to 3, so it is never empty, while the replacement
        // below has 0 to 3 characters.
        const std::string find = text(1 + len(rng) % 3);
        const std::string repl = text(len(rng) % 4);
        // The model would not end on such a pair. Skipped pairs do not raise checked, so 3000
        // comparisons are still made.
        if (repl.find(find) != std::string::npos) continue;
        // Shrinking or equal-length rewrites always end, and so does the
        // model; longer replacements are covered by the table.
        if (repl.size() > find.size()) continue;
        const std::string original = text(len(rng));
        CString s = original;
        ReplaceAllSubstrings(s, find, repl);
        ASSERT_EQ(s, ReplaceModel(original, find, repl)) << original << " / " << find << " / " << repl;
        ++checked;
    }
}

// Characters with no counterpart in the target code page become a plain look-alike: line-drawing
// 0xC4 and 0xC5 turn into '-' and '+', and superscript n at 0xFC turns into n.
TEST(CodePages, DosTable) {
    struct Case {
        unsigned char from;
        unsigned char to;
    };
    // A sample of the table, one per kind of entry.
    const Case cases[] = {
        {0x14, 0x0D}, {0x80, 0xC7}, {0x81, 0xFC}, {0x82, 0xE9}, {0x9E, 0x50}, {0xA5, 0xD1},
        {0xB0, 0x5F}, {0xB3, 0xA6}, {0xC4, 0x2D}, {0xC5, 0x2B}, {0xE1, 0xDF}, {0xE6, 0xB5},
        {0xF6, 0xF7}, {0xF8, 0xB0}, {0xFC, 0x6E}, {0xFD, 0xB2}, {0xFF, 0x5F}, {0x41, 0x41},
        {0x0A, 0x0A}, {0x7F, 0x7F},
    };
    // The cast prints the failing byte as a number, since an unsigned char would be streamed as a
    // character.
    for (const Case& c : cases) EXPECT_EQ(DosToAnsiChar(c.from), c.to) << int(c.from);
    // Below 0x80 only 0x14 changes; every byte from 0x80 on is in the table.
    for (int c = 0; c < 0x80; ++c) {
        if (c != 0x14) {
            EXPECT_EQ(DosToAnsiChar(static_cast<unsigned char>(c)), c);
        }
    }
    CString s = "Caf\x82 M\x81nchen\x14";
    DosToAnsiString(s);
    EXPECT_EQ(s, "Caf\xE9 M\xFCnchen\r");
}

// The conversion is one byte for one byte, so a sign the target lacks gets a single substitute:
// not-equal at 0xAD becomes '='. Curly quotes exist in both sets and stay curly, as 0xD2 to 0x93
// shows.
TEST(CodePages, MacTable) {
    struct Case {
        unsigned char from;
        unsigned char to;
    };
    const Case cases[] = {
        {0x14, 0x0D}, {0x80, 0x41}, {0x8E, 0xE9}, {0x9F, 0xFC}, {0xA0, 0x86}, {0xA2, 0xA2},
        {0xA3, 0xA3}, {0xA7, 0xDF}, {0xAD, 0x3D}, {0xB1, 0xB1}, {0xCA, 0xA0}, {0xD2, 0x93},
        {0xD5, 0x92}, {0xDE, 0x66}, {0xE2, 0x2C}, {0xF4, 0xB9}, {0xF5, 0x80}, {0xFF, 0x80},
        {0x61, 0x61},
    };
    for (const Case& c : cases) EXPECT_EQ(MacToAnsiChar(c.from), c.to) << int(c.from);
    CString s = "Caf\x8E \xD2" "ok\xD3";
    MacToAnsiString(s);
    EXPECT_EQ(s, "Caf\xE9 \x93ok\x94");
}

TEST(CodePages, MacBufferWritesNoTerminator) {
    // The filler shows how far the call writes: three bytes are converted and the '#' at index 3
    // must survive.
    char target[8] = {'#', '#', '#', '#', '#', '#', '#', '#'};
    MacToAnsiBuffer("a\x8E\x14", target);
    EXPECT_EQ(std::string(target, 5), std::string("a\xE9\r##"));
    // Source and target may be the same buffer. The array's own terminator is left in place, which
    // is why a C string comparison works here but not above.
    char inPlace[] = "\x87t\x8E";
    MacToAnsiBuffer(inPlace, inPlace);
    EXPECT_STREQ(inPlace, "\xE1t\xE9");
}

TEST(CStringArrayEx, SplitsAtLineFeeds) {
    struct Case {
        const char* text;
        std::vector<std::string> elements;
    };
    // The number of elements is the number of line feeds plus one, so a final line feed adds an
    // empty element and "" gives one. A null pointer gives none. CR is not a separator and stays
    // at the end of its element.
    const Case cases[] = {
        {nullptr, {}},
        {"", {""}},
        {"a\nb\n", {"a", "b", ""}},
        {"one", {"one"}},
        {"\n", {"", ""}},
        {"a\r\nb", {"a\r", "b"}},
    };
    for (const Case& c : cases) {
        const CStringArrayEx array(c.text);
        EXPECT_EQ(static_cast<const CStringArray&>(array), c.elements)
            << (c.text != nullptr ? c.text : "(null)");
    }
    EXPECT_EQ(CStringArrayEx(CString("x\ny")).size(), 2u);
}

TEST(CStringArrayEx, CopiesElementByElement) {
    const CStringArrayEx original("a\nb");
    CStringArrayEx copy(original);
    EXPECT_EQ(copy, original);
    // Writing through the copy and then reading the original shows that the two do not share
    // element storage.
    copy[0] = "changed";
    EXPECT_EQ(original[0], "a");
    CStringArrayEx assigned;
    assigned = original;
    EXPECT_EQ(assigned, original);
    const CStringArray plain = {"p", "q"};
    // Assignment from the plain base array is a case of its own, next to assignment from another
    // CStringArrayEx above.
    assigned = plain;
    EXPECT_EQ(static_cast<const CStringArray&>(assigned), plain);
}

}  // namespace

// The alternate-text file: parsing good and damaged bytes, and finding the
// file beside a database or in the program's folder on an in-memory file
// system.

#include "storage/value/alternate_text.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "base/path_parts.h"
#include "platform/core/mem_file_system.h"
#include "storage/value/text_utils.h"

namespace {

// Starts from an empty map, so a case sees the entries of its own bytes and nothing else.
AlternateTextMap Parse(std::string_view bytes) {
    AlternateTextMap map;
    ParseAlternateText(bytes, map);
    return map;
}

TEST(ParseAlternateText, Lines) {
    struct Case {
        const char* name;
        std::string bytes;
        AlternateTextMap expected;
    };
    // The first open brace ends the key and the first close brace after it ends the value; both
    // are then trimmed to alphanumerics at the ends. In "a{b{c}" the value is therefore "b{c".
    // Encoding is judged before that: 0xC3 followed by an ordinary character is not valid UTF-8,
    // so those bytes stay as they are and the trim then removes the "(". The NUL row passes its
    // length of 7, since a plain literal would end at the NUL.
    const std::vector<Case> cases = {
        {"value cut after its last alphanumeric",
         "J Am Chem Soc{J. Am. Chem. Soc.}\n", {{"J Am Chem Soc", "J. Am. Chem. Soc"}}},
        {"line without brace maps to empty", "ibid\n", {{"ibid", ""}}},
        {"last line without newline keeps its last character", "ibid\nop cit", {{"ibid", ""}, {"op cit", ""}}},
        {"CR LF line ends", "a{b}\r\nc{d}\r\n", {{"a", "b"}, {"c", "d"}}},
        {"key and value trimmed to alphanumerics", "  (Phys. Rev.)  {  \"Physical Review\"  }\n",
         {{"Phys. Rev", "Physical Review"}}},
        {"later line replaces earlier", "k{one}\nk{two}\n", {{"k", "two"}}},
        {"keys keep their case", "k{lower}\nK{upper}\n", {{"k", "lower"}, {"K", "upper"}}},
        {"value without closing brace runs to line end", "k{value rest.\n", {{"k", "value rest"}}},
        {"text after the closing brace is ignored", "k{v} trailing{x}\n", {{"k", "v"}}},
        {"second open brace belongs to the value", "a{b{c}\n", {{"a", "b{c"}}},
        {"empty key adds nothing", "{orphan}\n\n   \n...{x}\n", {}},
        {"empty file", "", {}},
        {"Windows-1252 text", "M\xFCller{M\xFCller, J.}\n", {{"M\xFCller", "M\xFCller, J"}}},
        {"UTF-8 text is converted", "M\xC3\xBCller{\xC3\x89mile}\n", {{"M\xFCller", "\xC9mile"}}},
        {"UTF-8 byte-order mark", "\xEF\xBB\xBFibid\n", {{"ibid", ""}}},
        {"UTF-8 character without a Windows-1252 form", "x{a \xE2\x88\x9E b}\n", {{"x", "a ? b"}}},
        {"invalid UTF-8 is taken as Windows-1252", "\xC3{\xC3\x28}\n", {{"\xC3", "\xC3"}}},
        {"a NUL byte is an ordinary byte", std::string("a\0b{c}\n", 7), {{std::string("a\0b", 3), "c"}}},
    };
    for (const Case& c : cases) EXPECT_EQ(Parse(c.bytes), c.expected) << c.name;
}

TEST(ParseAlternateText, OverlongLineIsCutNotSplit) {
    // A line holds at most 2047 bytes; the rest of that line is dropped and
    // does not turn into an entry of its own.
    const std::string value(3000, 'x');
    // Of the 2047 bytes kept, "k{" takes two, which leaves 2045 for the value. The closing brace
    // falls into the dropped part, so the value runs to the cut.
    const AlternateTextMap map = Parse("k{" + value + "}\nnext{n}\n");
    ASSERT_EQ(map.size(), 2u);
    EXPECT_EQ(map.at("k"), std::string(2045, 'x'));
    EXPECT_EQ(map.at("next"), "n");
}

TEST(ParseAlternateText, DamagedBytesNeverBreakIt) {
    // A fixed seed makes a failing round repeat in the same way on the next run.
    std::mt19937 rng(99);
    std::uniform_int_distribution<int> len(0, 300);
    std::uniform_int_distribution<int> byte(0, 255);
    std::uniform_int_distribution<int> special(0, 7);
    for (int round = 0; round < 500; ++round) {
        std::string bytes;
        for (int n = len(rng); n > 0; --n) {
            // Three of eight draws give a brace or a line feed. With evenly random bytes these
            // would be rare and most rounds would hardly reach the splitting code.
            const int s = special(rng);
            bytes += s == 0 ? '{' : s == 1 ? '}' : s == 2 ? '\n' : static_cast<char>(byte(rng));
        }
        const AlternateTextMap map = Parse(bytes);
        for (const auto& [key, value] : map) {
            // Every entry is trimmed to alphanumerics at both ends.
            ASSERT_FALSE(key.empty());
            ASSERT_EQ(TrimToAlnum(key), key);
            ASSERT_EQ(TrimToAlnum(value), value);
            // Key and value come from one line, so together they cannot be longer than the line
            // limit.
            ASSERT_LE(key.size() + value.size(), 2047u);
        }
    }
}

// A file system with a database folder and a program folder.
class LoadAlternateTextTest : public ::testing::Test {
protected:
    void SetUp() override {
        // MakeFolder reports success as 0. The assertion stops a test early when its folders could
        // not be made.
        ASSERT_EQ(m_fs.MakeFolder("/db"), 0);
        ASSERT_EQ(m_fs.MakeFolder("/prog"), 0);
    }
    // Puts the bytes in as given, without any conversion, so a test controls the exact file
    // content.
    void Plant(const CString& path, std::string_view text) {
        m_fs.TEST_SetBytes(path, std::vector<BYTE>(text.begin(), text.end()));
    }

    CMemFileSystem m_fs;
    // Makes m_fs the file system that the loading code finds, as that code is not handed one.
    // Members are destroyed in reverse order, so the scope ends before the file system it refers
    // to; the two must stay in this order.
    CFileSystemScope m_scope{m_fs};
};

TEST_F(LoadAlternateTextTest, PrefersTheDatabaseFolder) {
    Plant("/db/ALTERNAT.TXT", "ibid{from db}\n");
    Plant("/prog/ALTERNAT.TXT", "ibid{from program}\n");
    // The stale entry shows that loading replaces the map's content. The program folder's entry
    // must not be mixed in either: one file is chosen and the other is not read into the map.
    AlternateTextMap map = {{"stale", "entry"}};
    LoadAlternateText("/db/refs.bdt", map, "/prog/");
    EXPECT_EQ(map, (AlternateTextMap{{"ibid", "from db"}}));
}

TEST_F(LoadAlternateTextTest, FallsBackToTheProgramFolder) {
    Plant("/prog/ALTERNAT.TXT", "ibid{from program}\n");
    AlternateTextMap map = {{"stale", "entry"}};
    LoadAlternateText("/db/refs.bdt", map, "/prog/");
    EXPECT_EQ(map, (AlternateTextMap{{"ibid", "from program"}}));
    // The folder is given without its final slash this time, and both spellings have to work.
    LoadAlternateText("", map, "/prog");  // no path: the program folder only
    EXPECT_EQ(map, (AlternateTextMap{{"ibid", "from program"}}));
}

TEST_F(LoadAlternateTextTest, MatchesTheNameWithoutRegardToCase) {
    Plant("/db/Alternat.txt", "a{mixed}\n");
    AlternateTextMap map;
    LoadAlternateText("/db/refs.bdt", map, "/prog/");
    EXPECT_EQ(map, (AlternateTextMap{{"a", "mixed"}}));
    // The in-memory file system tells names apart by case, so this adds a second file beside
    // "Alternat.txt".
    Plant("/db/ALTERNAT.TXT", "a{exact}\n");  // an exact match wins
    LoadAlternateText("/db/refs.bdt", map, "/prog/");
    EXPECT_EQ(map, (AlternateTextMap{{"a", "exact"}}));
    // The answer carries the name as stored in the folder and not as asked for. A folder with or
    // without a final slash gives the same path.
    EXPECT_EQ(FindCompanionFile("/db", "alternat.TXT"), "/db/ALTERNAT.TXT");
    EXPECT_EQ(FindCompanionFile("/db/", "ALTERNAT.TXT"), "/db/ALTERNAT.TXT");
    EXPECT_EQ(FindCompanionFile("/prog", "ALTERNAT.TXT"), "");
    // A folder that does not exist gives the same empty result as one without the file.
    EXPECT_EQ(FindCompanionFile("/missing", "ALTERNAT.TXT"), "");
}

TEST_F(LoadAlternateTextTest, NoFileLeavesTheMapEmpty) {
    AlternateTextMap map = {{"stale", "entry"}};
    // Finding nothing still clears the map, so entries of a database opened earlier cannot stay in
    // use.
    LoadAlternateText("/db/refs.bdt", map, "/prog/");
    EXPECT_TRUE(map.empty());
    // A folder of that name is no file either.
    ASSERT_EQ(m_fs.MakeFolder("/prog/ALTERNAT.TXT"), 0);
    LoadAlternateText("/db/refs.bdt", map, "/prog/");
    EXPECT_TRUE(map.empty());
}

TEST_F(LoadAlternateTextTest, ReadFileAddsToTheMap) {
    Plant("/db/ALTERNAT.TXT", "b{2}");
    AlternateTextMap map = {{"a", "1"}};
    // Reading one file adds to what is there, unlike LoadAlternateText, which starts over. A
    // missing file returns false and leaves both entries in place.
    EXPECT_TRUE(ReadAlternateTextFile("/db/ALTERNAT.TXT", map));
    EXPECT_EQ(map, (AlternateTextMap{{"a", "1"}, {"b", "2"}}));
    EXPECT_FALSE(ReadAlternateTextFile("/db/none.txt", map));
    EXPECT_EQ(map.size(), 2u);
}

TEST_F(LoadAlternateTextTest, DefaultProgramFolder) {
    Plant("/prog/alternat.txt", "x{y}\n");
    SetProgramFolder("/prog");
    AlternateTextMap map;
    // With the third argument left out, the folder set by SetProgramFolder is searched.
    LoadAlternateText("", map);
    // The program folder is global state and would otherwise carry over into later tests.
    SetProgramFolder("");
    EXPECT_EQ(map, (AlternateTextMap{{"x", "y"}}));
}

}  // namespace

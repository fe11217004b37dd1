// The fixed Windows-1252 tables against a reviewed fixture, and the collation
// against its documented order and the laws of a total order.

#include "platform/core/charset.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct ByteRow {
    int upper = -1;
    int lower = -1;
    int fold = -1;
    bool alpha = false;
    bool alnum = false;
};

// tests/fixtures/text/cp1252_classes.txt: "byte upper lower fold alpha alnum".
std::array<ByteRow, 256> LoadClassFixture() {
    const auto path = std::filesystem::path(BX_FIXTURES_DIR) / "text" / "cp1252_classes.txt";
    std::ifstream in(path);
    EXPECT_TRUE(in.good()) << path;
    std::array<ByteRow, 256> rows{};
    std::vector<bool> seen(256, false);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        int byte = -1;
        int alpha = -1;
        int alnum = -1;
        ByteRow row;
        fields >> std::hex >> byte >> row.upper >> row.lower >> row.fold >> std::dec >> alpha >> alnum;
        EXPECT_TRUE(fields && byte >= 0 && byte < 256) << line;
        if (!fields || byte < 0 || byte >= 256) continue;
        EXPECT_FALSE(seen[byte]) << "byte listed twice: " << line;
        seen[byte] = true;
        row.alpha = alpha == 1;
        row.alnum = alnum == 1;
        rows[byte] = row;
    }
    EXPECT_EQ(std::count(seen.begin(), seen.end(), true), 256);
    return rows;
}

std::string Hex(int c) {
    static const char digits[] = "0123456789ABCDEF";
    return std::string("0x") + digits[(c >> 4) & 15] + digits[c & 15];
}

TEST(CharsetTables, MatchReviewedFixture) {
    const auto rows = LoadClassFixture();
    for (int c = 0; c < 256; ++c) {
        const auto b = static_cast<unsigned char>(c);
        SCOPED_TRACE(Hex(c));
        EXPECT_EQ(charset::ToUpper(b), rows[c].upper);
        EXPECT_EQ(charset::ToLower(b), rows[c].lower);
        EXPECT_EQ(charset::IsAlpha(b), rows[c].alpha);
        EXPECT_EQ(charset::IsAlnum(b), rows[c].alnum);
    }
}

TEST(CharsetTables, ClassesAgreeWithEachOther) {
    int upperCount = 0;
    for (int c = 0; c < 256; ++c) {
        const auto b = static_cast<unsigned char>(c);
        SCOPED_TRACE(Hex(c));
        EXPECT_EQ(charset::IsDigit(b), c >= '0' && c <= '9');
        EXPECT_EQ(charset::IsSpace(b), c == ' ' || (c >= 0x09 && c <= 0x0D));
        EXPECT_EQ(charset::IsXDigit(b), (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') ||
                                            (c >= 'a' && c <= 'f'));
        // Upper case is exactly "has a lower-case partner", and the pairs
        // go both ways.
        EXPECT_EQ(charset::IsUpper(b), charset::ToLower(b) != b);
        if (charset::IsUpper(b)) {
            ++upperCount;
            EXPECT_EQ(charset::ToUpper(charset::ToLower(b)), b);
            EXPECT_TRUE(charset::IsLower(charset::ToLower(b)));
        }
        if (charset::IsUpper(b) || charset::IsLower(b)) {
            EXPECT_TRUE(charset::IsAlpha(b));
        }
        EXPECT_FALSE(charset::IsUpper(b) && charset::IsLower(b));
        // Every printable byte is exactly one of letter, digit, space,
        // punctuation (0xA0, the no-break space, is none of them).
        if (c >= 0x20 && c != 0x7F && c != 0xA0 && c != 0x81 && c != 0x8D && c != 0x8F &&
            c != 0x90 && c != 0x9D) {
            EXPECT_EQ(charset::IsAlpha(b) + charset::IsDigit(b) + charset::IsSpace(b) +
                          charset::IsPunct(b),
                      1);
        }
    }
    EXPECT_EQ(upperCount, 26 + 30 + 4);  // A-Z, 0xC0-0xDE less 0xD7, 0x8A 0x8C 0x8E 0x9F
    // The lower-case letters without a single-byte capital.
    for (unsigned char c : {0xDF, 0xB5, 0x83}) {
        EXPECT_TRUE(charset::IsLower(c));
        EXPECT_EQ(charset::ToUpper(c), c);
    }
}

TEST(CharsetTables, StringCase) {
    std::string s = "\xC9mile Zola, stra\xDF" "e \xFF\x9A 12";
    charset::MakeUpper(s);
    EXPECT_EQ(s, "\xC9MILE ZOLA, STRA\xDF" "E \x9F\x8A 12");
    charset::MakeLower(s);
    EXPECT_EQ(s, "\xE9mile zola, stra\xDF" "e \xFF\x9A 12");
    EXPECT_EQ(charset::Upper("d\xE9j\xE0 vu"), "D\xC9J\xC0 VU");
    EXPECT_EQ(charset::Lower("\x8C" "UVRE"), "\x9C" "uvre");
}

TEST(CharsetTables, BaseLetter) {
    EXPECT_EQ(charset::BaseLetter(0xE9), 'E');
    EXPECT_EQ(charset::BaseLetter(0xDF), 'S');
    EXPECT_EQ(charset::BaseLetter(0xC6), 'A');
    EXPECT_EQ(charset::BaseLetter(0x9E), 'Z');
    EXPECT_EQ(charset::BaseLetter('q'), 'Q');
    EXPECT_EQ(charset::BaseLetter('7'), '7');
    EXPECT_EQ(charset::BaseLetter(0xB5), 0xB5);
}

int Sign(int v) { return (v > 0) - (v < 0); }

// The documented order of the collation (charset.cpp), strictly increasing.
const std::vector<std::string> kSortedWords = {
    "",
    "-",                    // ignorables only: after "", before everything else
    "\t",                   // spaces: tab and space tie until the byte pass
    " ",
    "!",                    // symbols in byte order
    "\"a\"",
    "\x93" "a\x94",         // curly quotes weigh as '"'; the byte pass puts them after
    "#",
    "007",                  // digits after symbols, compared digit by digit
    "10 a",
    "2",
    "9 lives",
    "a",                    // letters after digits
    "A",                    // case is the last letter pass: lower first
    "\xE0",                 // accent before case: a grave after A
    "\xC0",
    "a\tb",                 // tab and space tie until the byte pass
    "a b",
    "ab",
    "abc",
    "Abc",
    "ABC",
    "ae",
    "AE",
    "\xE6",                 // ae ligature weighs as A E, its accent after plain
    "\xC6",
    "af",
    "co op",                // space before letters
    "co-op",                // hyphen ignored: C O O P, then ...
    "coop",                 // ... the byte pass: '-' < 'o'
    "Coop",
    "cooperation",
    "cote",                 // accents left to right
    "cot\xE9",
    "c\xF4te",
    "c\xF4t\xE9",
    "emile",
    "Emile",
    "\xE9mile",
    "\xC9mile",
    "item10",
    "item9",
    "New York",
    "Newark",
    "news",
    "obrien",
    "Obrien",
    "O'Brien",              // apostrophe ignored until the byte pass
    "OBrien",
    "\xF8ster",             // o stroke: O with an accent
    "Strasse",
    "Stra\xDF" "e",         // sharp s weighs as S S, accent after plain s s
    "Strasser",
    "th",
    "\xFE",                 // thorn weighs as T H
    "tia",
    "Zebra",
    "\xB5m",                // the micro sign after Z
};

TEST(Collate, SortsWordListIntoDocumentedOrder) {
    for (std::size_t i = 0; i + 1 < kSortedWords.size(); ++i) {
        EXPECT_LT(charset::Collate(kSortedWords[i], kSortedWords[i + 1]), 0)
            << '"' << kSortedWords[i] << "\" < \"" << kSortedWords[i + 1] << '"';
        EXPECT_GT(charset::Collate(kSortedWords[i + 1], kSortedWords[i]), 0);
    }
    std::vector<std::string> shuffled = kSortedWords;
    std::mt19937 rng(12345);
    for (int round = 0; round < 20; ++round) {
        std::shuffle(shuffled.begin(), shuffled.end(), rng);
        std::sort(shuffled.begin(), shuffled.end(), [](const std::string& a, const std::string& b) {
            return charset::Collate(a, b) < 0;
        });
        ASSERT_EQ(shuffled, kSortedWords);
    }
}

TEST(Collate, PassesDecideInOrder) {
    struct Case {
        const char* a;
        const char* b;
        int expected;
    };
    const Case cases[] = {
        {"abc", "ABD", -1},           // case-insensitive first, though 'a' > 'A' as bytes
        {"\xE9tude", "etudf", -1},    // accent-insensitive first: e acute is an e
        {"\xC9TUDE", "etude", 1},     // then accent before case
        {"zz", "\xC0" "a", 1},        // A grave among the As, not after z
        {"1", "a", -1},               // digits before letters
        {"9", "A", -1},
        {"Z", "\xE0", 1},
        {"~", "0", -1},               // symbols before digits
        {"x", "x-", -1},              // a prefix first; the trailing hyphen only counts last
        {"abc", "abc", 0},
        {"\xE6on", "aeon", 1},
        {"\xDF", "ss", 1},
        {"\xDF", "st", -1},
        {"\x80", "\x81", 1},          // euro (a symbol) after an unassigned byte (a control)
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Sign(charset::Collate(c.a, c.b)), c.expected) << c.a << " vs " << c.b;
        EXPECT_EQ(Sign(charset::Collate(c.b, c.a)), -c.expected) << c.b << " vs " << c.a;
    }
}

// Random strings over bytes that exercise every pass: letters of both cases
// with and without accents, the two-weight letters, ignorables, spaces,
// digits, controls, and now and then any byte at all.
std::string RandomText(std::mt19937& rng) {
    static const std::string pool =
        "aAeEsSoO" "\xE0\xC0\xE9\xC9\xF4\xD4\xDF\xE6\xC6\x9C\x8C\xFE\xDE" "-'\x92\xAD \t\xA0"
        "019!\"\x93\x01\x7F";
    std::uniform_int_distribution<int> len(0, 6);
    std::uniform_int_distribution<std::size_t> pick(0, pool.size() - 1);
    std::uniform_int_distribution<int> any(0, 255);
    std::uniform_int_distribution<int> coin(0, 9);
    std::string s;
    for (int n = len(rng); n > 0; --n) {
        s += coin(rng) == 0 ? static_cast<char>(any(rng)) : pool[pick(rng)];
    }
    return s;
}

TEST(Collate, IsATotalOrderOnRandomSample) {
    std::mt19937 rng(2024);
    std::vector<std::string> sample;
    for (int i = 0; i < 600; ++i) sample.push_back(RandomText(rng));
    // Antisymmetry, and 0 exactly for equal strings.
    for (std::size_t i = 0; i < sample.size(); ++i) {
        for (std::size_t j = 0; j < sample.size(); ++j) {
            const int ab = charset::Collate(sample[i], sample[j]);
            const int ba = charset::Collate(sample[j], sample[i]);
            ASSERT_EQ(Sign(ab), -Sign(ba)) << i << ' ' << j;
            ASSERT_EQ(ab == 0, sample[i] == sample[j]) << i << ' ' << j;
        }
    }
    // Transitivity: after sorting, every earlier element is below every
    // later one (a non-transitive relation leaves some pair out of order).
    std::sort(sample.begin(), sample.end(), [](const std::string& a, const std::string& b) {
        return charset::Collate(a, b) < 0;
    });
    for (std::size_t i = 0; i < sample.size(); ++i) {
        for (std::size_t j = i + 1; j < sample.size(); ++j) {
            ASSERT_LE(charset::Collate(sample[i], sample[j]), 0) << i << ' ' << j;
        }
    }
    // And on random triples.
    std::uniform_int_distribution<std::size_t> pick(0, sample.size() - 1);
    for (int n = 0; n < 20000; ++n) {
        const auto& a = sample[pick(rng)];
        const auto& b = sample[pick(rng)];
        const auto& c = sample[pick(rng)];
        if (charset::Collate(a, b) < 0 && charset::Collate(b, c) < 0) {
            ASSERT_LT(charset::Collate(a, c), 0);
        }
    }
}

TEST(CompareNoCase, ComparesThroughUpperCase) {
    struct Case {
        const char* a;
        const char* b;
        int expected;
    };
    const Case cases[] = {
        {"abc", "ABC", 0},
        {"\xE9t\xE9", "\xC9T\xC9", 0},
        {"\xFF", "\x9F", 0},
        {"abc", "abd", -1},
        {"ab", "abc", -1},
        {"a", "_", -1},        // 'A' (0x41) < '_' (0x5F): compared as capitals
        {"\xE9", "f", 1},      // bytes, not base letters: 0xC9 > 'F'
        {"", "", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Sign(charset::CompareNoCase(c.a, c.b)), c.expected) << c.a << " vs " << c.b;
        EXPECT_EQ(Sign(charset::CompareNoCase(c.b, c.a)), -c.expected);
    }
}

}  // namespace

/*
 * Checks how library call numbers are cut into tokens, told apart as Library of Congress or Dewey,
 * and turned into sort keys. A tokenizer folds the text to upper case and types its pieces, the
 * two class tests look at those tokens, and the key builder pads the parts so that plain string
 * comparison gives shelf order. A key begins with C, D or O, which puts Library of Congress
 * numbers before Dewey numbers and the rest last. Tables cover each step, and a shuffled shelf
 * list checks the whole.
 */
#include "storage/value/call_number.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

struct TokenCase {
    const char* input;
    const char* tokens;  // "type:text" joined by spaces
    const char* folded;  // the folded text after '/' deletions
};

// An empty list gives an empty string, which is what the row of nothing but separators expects.
std::string Describe(const CCallNumberTokenList& list) {
    std::string s;
    for (std::size_t i = 0; i < list.count; ++i) {
        if (!s.empty()) s += ' ';
        s += std::to_string(list.tokens[i].type) + ":" + std::string(list.TokenText(i));
    }
    return s;
}

TEST(CallNumberTokens, ScanTable) {
    // Type 1 is digits alone, 2 digits with a point, 3 letters followed by digits, 4 a lone point
    // and 6 letters alone. Type 5 is a cutter: a point before the letter, or letters after the
    // digits, makes the difference, so "C55A" is 5 while "C55" in "C55/1" is 3.
    const TokenCase cases[] = {
        {"QA76.9.C55 1990", "3:QA76 2:.9 5:.C55 1:1990", "QA76.9.C55 1990"},
        {"qa76.9 .c55 1990", "3:QA76 2:.9 5:.C55 1:1990", "QA76.9 .C55 1990"},
        {"973.2 SMI", "2:973.2 6:SMI", "973.2 SMI"},
        {"76.", "2:76.", "76."},
        {".9", "2:.9", ".9"},
        {". A", "4:. 6:A", ". A"},
        {"C55A", "5:C55A", "C55A"},
        {".A1b", "5:.A1B", ".A1B"},
        {".C", "5:.C", ".C"},
        {"12A", "1:12 6:A", "12A"},
        {"330.9/73", "2:330.973", "330.973"},
        {"1/2/3", "1:123", "123"},
        {"330/", "1:330", "330/"},       // a '/' not between digits stays
        {"A/1", "6:A 1:1", "A/1"},       // nor one after letters
        {"C55/1", "3:C55 1:1", "C55/1"}, // nor in a cutter's digits
        {"\xC9mile 12", "6:EMILE 1:12", "EMILE 12"},
        {"\xDF" "12", "1:12", "\xDF" "12"},  // 0xDF is not a letter: it separates
        {"--  ", "", "--  "},
    };
    for (const TokenCase& c : cases) {
        CCallNumberTokenList list;
        TokenizeCallNumber(c.input, list);
        EXPECT_EQ(Describe(list), c.tokens) << c.input;
        EXPECT_EQ(list.text, c.folded) << c.input;
    }
}

TEST(CallNumberTokens, KeepsOnlyTwentyTokens) {
    std::string text;
    for (int i = 0; i < 30; ++i) text += "A1 ";
    CCallNumberTokenList list;
    TokenizeCallNumber(text, list);
    // Tokens past the limit are dropped without an error, but the folded text is complete: 30
    // times three characters.
    EXPECT_EQ(list.count, kMaxCallNumberTokens);
    EXPECT_EQ(list.text.size(), text.size());
}

TEST(CallNumberTokens, LongDigitRunWithSlashesIsLinearAndExact) {
    std::string text;
    for (int i = 0; i < 50000; ++i) text += "1/";
    // The closing digit puts the last slash between two digits as well, so all 50000 slashes go
    // and 50001 digits remain. Moving the rest of the text for each deletion would make this test
    // very slow.
    text += "1";
    CCallNumberTokenList list;
    TokenizeCallNumber(text, list);
    ASSERT_EQ(list.count, 1u);
    EXPECT_EQ(list.tokens[0].type, kCallNumberNumber);
    EXPECT_EQ(list.text, std::string(50001, '1'));
}

struct KeyCase {
    const char* text;
    const char* key;
};

TEST(CallNumberKey, KeyTable) {
    // For "QA76.9.C55 1990" the key is C, then QA, then 76 padded on the left to 0076, then the
    // decimal 9 padded on the right to eight places, then C with 55 padded likewise, and the year
    // after a space. Whole numbers need zeros in front to sort by size, and decimals need them
    // behind. Dewey keys pad the whole part to three digits, so 12 becomes 012.
    const KeyCase cases[] = {
        {"", ""},
        // A cutter after a space counts as the second cutter.
        {"QA76.9 .C55 1990", "CQA007690000000 C55000000 1990"},
        {"QA76.9.C55 1990", "CQA007690000000C55000000 1990"},
        {"973.2 SMI 1990", "D97320000000SMI19900000 "},
        {"A book", "OA BOOK"},
        {"KF 8742", "CKF874200000000"},
        {"QAB 76", "D07600000000"},  // three letters without K: not LC; two digits: Dewey
        {"KFN 5225", "CKFN522500000000"},
        {"12A", "D01200000000A00000000"},
        {"QA76", "CQA007600000000"},
        {"QA 76.9", "CQA007690000000"},
        {"qa76.9", "CQA007690000000"},
        {"PS3545.I345 Z5 1980", "CPS354500000000I34500000Z50000000 1980"},
        {"E184.A1 B4", "CE018400000000A10000000B40000000 "},
        {"HB171.5.S3 1980", "CHB017150000000S30000000 1980"},
        {"QA76.9.C55A 1990", "CQA007690000000 C55000000A1990"},  // work mark A
        {"020.5 B123", "D02050000000B12300000 "},
        {"813.54 .K48b 1990", "D81354000000K48000000B1990"},
        {"330.9/73", "D33097300000"},
        {"\xC9mile 12", "D01200000000"},
        {"Microfilm 123456", "OMICROFILM 123456"},
        {"QA12345", "OQA12345"},   // five class digits: neither LC nor Dewey
        {"1234", "O1234"},
    };
    for (const KeyCase& c : cases) EXPECT_EQ(MakeCallNumberSortKey(c.text), c.key) << c.text;
}

TEST(CallNumberKey, TwentyTokensDecideTheKindAndTheOKeyKeepsEverything) {
    // 19 letters and a number: the number is the 20th token, "T 12" is LC.
    const std::string twenty = "B C D E F G H I J K L M N O P Q R S T 12";
    EXPECT_EQ(MakeCallNumberSortKey(twenty).substr(0, 1), "C");
    // One more letter in front pushes the number out of the 20 tokens.
    const std::string more = "A " + twenty;
    // An O key is made from the folded text and not from the tokens, so the number that fell out
    // of the list is still in it.
    EXPECT_EQ(MakeCallNumberSortKey(more), "O" + more);
}

TEST(CallNumberKey, KeyIsAtMost255Characters) {
    const std::string lc = "QA76.9.C55 1990 " + std::string(600, 'X');
    const CString k1 = MakeCallNumberSortKey(lc);
    EXPECT_EQ(k1.size(), kMaxCallNumberKey);
    // The first 29 characters are the parts already seen in the table, and the trailing X's start
    // right after the year. The cut therefore takes away the tail and leaves the sorting parts
    // whole.
    EXPECT_EQ(k1.substr(0, 30), "CQA007690000000C55000000 1990X");
    const std::string other = std::string(600, 'x');
    const CString k2 = MakeCallNumberSortKey(other);
    // The leading O counts towards the 255, which leaves room for 254 letters.
    EXPECT_EQ(k2, "O" + std::string(254, 'X'));
}

TEST(CallNumberKey, ClassTests) {
    struct Case {
        const char* text;
        bool lc;
        bool dewey;
        std::size_t deciding;  // of the test that holds
    };
    const Case cases[] = {
        {"KF 8742", true, false, 0},
        {"QA 76.9", true, true, 0},
        {"QA76.9", true, true, 0},
        {"QAB 76", false, true, 1},
        {".C55 QA76", true, true, 1},   // cutters and points are passed over
        {"SMITH 76", false, true, 1},    // class letters of 5: not LC
        {"QA 12345", false, false, 0},   // five digits: neither
        {"973.2 SMI", false, true, 0},
        {"9732.1", false, false, 0},     // point after the fourth character
        {"A BOOK", false, false, 0},
    };
    for (const Case& c : cases) {
        CCallNumberTokenList list;
        TokenizeCallNumber(c.text, list);
        // Both tests write decidingIndex into the list, so the index for Library of Congress has
        // to be checked before IsDeweyCallNumber runs on the same list. Some rows satisfy both
        // tests, for example "QA 76.9"; the key table shows that such a number gets a C key.
        EXPECT_EQ(IsLCCallNumber(list), c.lc) << c.text;
        if (c.lc) {
            EXPECT_EQ(list.decidingIndex, c.deciding) << c.text;
        }
        EXPECT_EQ(IsDeweyCallNumber(list), c.dewey) << c.text;
        if (!c.lc && c.dewey) {
            EXPECT_EQ(list.decidingIndex, c.deciding) << c.text;
        }
    }
}

TEST(CallNumberKey, ShelfListSortsIntoLibraryOrder) {
    // In shelf order: Library of Congress numbers, then Dewey numbers, then
    // call numbers of neither kind.
    const std::vector<std::string> shelf = {
        "B72.A1 1990",
        "BF76.5.B3 1985",
        "BF121.M3 1990",
        "HA29.C8",
        "HB171.5.S3 1980",
        "HB171.5.S36 1975",
        "KF8742.A5",
        "PS3545.I345 Z5 1980",
        "QA76.73.C15 1995",
        "QA76.76.O63 1994",
        "QA76.9.C55 1990",
        "QA76.9.C55 2001",
        "QA76.9.C6 1985",
        "QA273.F45",
        "QC21.2.H35 1990",
        "Z253.U69 1993",
        "001.42 B12",
        "020.5 B123",
        "150 J23",
        "150.19 F889",
        "330.973 S55",
        "331.2 A12",
        "500 A1",
        "813.54 K48 1990",
        "813.54 K5",
        "973.2 SMI 1990",
        "973.2 SMI 2001",
        "973.3 A1",
        "A book",
        "Microfilm 123456",
    };
    // The fixed seed repeats the same ten shuffles in each run.
    std::mt19937 rng(77);
    for (int round = 0; round < 10; ++round) {
        std::vector<std::string> shuffled = shelf;
        std::shuffle(shuffled.begin(), shuffled.end(), rng);
        // A stable sort leaves equal keys in their shuffled order, so two neighbours on the shelf
        // that got the same key would fail the comparison. BF76.5 comes before BF121 because 0076
        // is less than 0121, and S3 comes before S36 because 30000000 is less than 36000000.
        std::stable_sort(shuffled.begin(), shuffled.end(), [](const std::string& a, const std::string& b) {
            return MakeCallNumberSortKey(a) < MakeCallNumberSortKey(b);
        });
        ASSERT_EQ(shuffled, shelf) << "round " << round;
    }
}

TEST(CallNumberKey, PadStrings) {
    // The number is a minimum width. A longer text comes back whole, and an empty one becomes
    // nothing but padding.
    EXPECT_EQ(PadLeftString("12", 4, '0'), "0012");
    EXPECT_EQ(PadLeftString("12345", 4, '0'), "12345");  // never cut
    EXPECT_EQ(PadLeftString("", 3, '0'), "000");
    EXPECT_EQ(PadRightString("55", 8, '0'), "55000000");
    EXPECT_EQ(PadRightString("123456789", 8, '0'), "123456789");
    EXPECT_EQ(PadRightString("A", 3, ' '), "A  ");
}

}  // namespace

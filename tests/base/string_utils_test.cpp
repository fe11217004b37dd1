/*
 * Pins the exact results of the string helpers: counted messages and line arrays loaded from
 * string resources, decimal and eight-digit hexadecimal text, and a search of a string array that
 * ignores case. The tests share no state. Those that need an absent string get its id from
 * MissingId, which probes the string table when called.
 */
#include "base/string_utils.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>

#include "resources/string_table.h"

namespace {

// An id the string table does not hold.
UINT MissingId() {
    // Probing upward from 64000 keeps the tests valid even if a string is later added at that id.
    UINT id = 64000;
    while (resources::FindString(id))
        ++id;
    return id;
}

TEST(LoadCountedString, SingularForOneElsePluralWithTheCount) {
    // String 5163 holds two lines, singular then plural. Only a count of exactly 1 takes the
    // first; zero and negative counts take the second, and the number is written without digit
    // grouping.
    EXPECT_EQ(LoadCountedString(5163, 1), "One record changed.");
    EXPECT_EQ(LoadCountedString(5163, 3), "3 records changed.");
    EXPECT_EQ(LoadCountedString(5163, 0), "0 records changed.");
    EXPECT_EQ(LoadCountedString(5163, -2), "-2 records changed.");
    EXPECT_EQ(LoadCountedString(5163, 1234567), "1234567 records changed.");
}

TEST(LoadCountedString, MissingStringIsEmpty) {
    EXPECT_EQ(LoadCountedString(MissingId(), 1), "");
    EXPECT_EQ(LoadCountedString(MissingId(), 2), "");
}

TEST(LoadStringArray, AppendsTheLinesOfTheString) {
    CStringArray lines = {"kept"};
    LoadStringArray(lines, 5163);
    EXPECT_EQ(lines, (CStringArray{"kept", "One record changed.", "%ld records changed."}));
    LoadStringArray(lines, MissingId());  // no such string: nothing added
    EXPECT_EQ(lines.size(), 3u);
}

TEST(IntToString, DecimalTextOfTheWholeRange) {
    EXPECT_EQ(IntToString(0), "0");
    EXPECT_EQ(IntToString(-42), "-42");
    EXPECT_EQ(IntToString(2147483647L), "2147483647");
    // The smallest long has no positive counterpart, so negating it before conversion would
    // overflow.
    EXPECT_EQ(IntToString(std::numeric_limits<long>::min()), std::to_string(std::numeric_limits<long>::min()));
}

TEST(FindStringNoCase, ComparesThePrefixOfTheTextWithWholeElements) {
    const CStringArray words = {"a", "the", "The", "an"};
    EXPECT_EQ(FindStringNoCase("THE", 3, words), 1);
    EXPECT_EQ(FindStringNoCase("THEORY", 3, words), 1);  // only the first three characters count
    EXPECT_EQ(FindStringNoCase("An", 2, words), 3);
    EXPECT_EQ(FindStringNoCase("A", 1, words), 0);
    EXPECT_EQ(FindStringNoCase("th", 2, words), -1);  // "th" is not a whole element
    EXPECT_EQ(FindStringNoCase("x", 1, words), -1);
    EXPECT_EQ(FindStringNoCase("", 0, words), -1);
    EXPECT_EQ(FindStringNoCase("\xC9T\xC9", 3, {"\xE9t\xE9"}), 0);  // accented letters fold too
}

TEST(Hex8, FormatsEightUpperCaseDigitsAndAZero) {
    // Eight digits and the terminator fill indexes 0 to 8; index 9 is a guard byte.
    char buffer[10];
    std::memset(buffer, '#', sizeof buffer);
    FormatHex8(0x00ABCDEFu, buffer);
    EXPECT_STREQ(buffer, "00ABCDEF");
    EXPECT_EQ(buffer[9], '#');  // nothing written past the terminator
    EXPECT_EQ(FormatHex8(0u), "00000000");
    EXPECT_EQ(FormatHex8(0xFFFFFFFFu), "FFFFFFFF");
    EXPECT_EQ(FormatHex8(0x12345678u), "12345678");
}

TEST(Hex8, ParsesWhatFormatWritesAndKeepsTheOldReading) {
    for (DWORD v : {0u, 1u, 0x9u, 0xAu, 0x10u, 0x7FFFFFFFu, 0x80000000u, 0xDEADBEEFu, 0xFFFFFFFFu})
        EXPECT_EQ(ParseHex8(FormatHex8(v)), v) << v;
    // Lower-case letters are not read as hexadecimal: 'a' counts 97 - 55 = 42.
    EXPECT_EQ(ParseHex8("0000000a"), 42u);
    // Upper-case 'A' is 65, and 65 - 55 gives the proper digit value 10.
    EXPECT_EQ(ParseHex8("0000000A"), 10u);
    // Only eight characters are read.
    EXPECT_EQ(ParseHex8("000000FF99"), 0xFFu);
}

}  // namespace

/*
 * Checks conversion between Windows-1252 bytes and UTF-8 in both directions. A shared table covers
 * the characters that map, a loop covers the full byte range, and a list of bad inputs fixes what
 * is substituted when nothing fits.
 */
#include "platform/core/utf8.h"

#include <gtest/gtest.h>

namespace {

// Windows-1252 bytes and their UTF-8 forms, from the published table.
const struct {
    const char* cp1252;
    const char* utf8;
} kTable[] = {
    {"", ""},
    {"plain ASCII 09~", "plain ASCII 09~"},
    {"\x80", "\xE2\x82\xAC"},          // euro sign U+20AC
    {"\x93quote\x94", "\xE2\x80\x9Cquote\xE2\x80\x9D"},  // U+201C, U+201D
    {"\x91\x92", "\xE2\x80\x98\xE2\x80\x99"},            // U+2018, U+2019
    {"\x85", "\xE2\x80\xA6"},          // ellipsis U+2026
    {"\x96\x97", "\xE2\x80\x93\xE2\x80\x94"},            // en and em dash
    {"\x8A\x9A\x8C\x9C\x8E\x9E\x9F", "\xC5\xA0\xC5\xA1\xC5\x92\xC5\x93\xC5\xBD\xC5\xBE\xC5\xB8"},
    {"\x83\x88\x98\x99", "\xC6\x92\xCB\x86\xCB\x9C\xE2\x84\xA2"},
    {"\xA0\xE9\xFC\xFF", "\xC2\xA0\xC3\xA9\xC3\xBC\xC3\xBF"},  // Latin-1 half
    {"\x81\x8D\x8F\x90\x9D", "\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D"},  // unassigned: C1 controls
};

TEST(Utf8, TableBothWays) {
    for (const auto& row : kTable) {
        SCOPED_TRACE(row.cp1252);
        EXPECT_EQ(ToUtf8(row.cp1252), row.utf8);
        EXPECT_EQ(FromUtf8(row.utf8), row.cp1252);
    }
}

TEST(Utf8, EveryByteRoundTrips) {
    // Starts with byte 0, so the text is built by appending characters; a conversion that stopped
    // at a zero would lose everything.
    CString all;
    for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
    const CString utf8 = ToUtf8(all);
    EXPECT_EQ(FromUtf8(utf8), all);
    for (int b = 0; b < 256; ++b) {
        EXPECT_EQ(Cp1252FromCodePoint(Cp1252ToCodePoint(static_cast<BYTE>(b))), static_cast<char>(b)) << b;
    }
}

TEST(Utf8, UnmappableAndMalformedBecomeQuestionMarks) {
    const struct {
        const char* name;
        const char* utf8;
        const char* cp1252;
    } cases[] = {
        {"CJK", "a\xE4\xB8\xAD" "b", "a?b"},
        {"emoji", "\xF0\x9F\x98\x80", "?"},
        {"U+0080 is not the euro sign", "\xC2\x80", "?"},
        {"lone continuation", "\x80x", "?x"},
        {"overlong slash", "\xC0\xAF", "??"},
        {"surrogate", "\xED\xA0\x80", "???"},
        {"cut sequence", "ok\xE2\x82", "ok??"},
        {"above U+10FFFF", "\xF4\x90\x80\x80", "????"},
        {"invalid lead", "\xFF\xFE", "??"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FromUtf8(c.utf8), c.cp1252);
    }
    EXPECT_EQ(Cp1252FromCodePoint(0x4E2D), '?');
    EXPECT_EQ(Cp1252FromCodePoint(0x20AC), '\x80');
}

TEST(Utf8, EmbeddedNulKept) {
    // The explicit length is needed, because the constructor from a plain literal would stop at
    // the zero and keep just "a".
    const CString s("a\0b", 3);
    EXPECT_EQ(ToUtf8(s), s);
    EXPECT_EQ(FromUtf8(s), s);
}

}  // namespace

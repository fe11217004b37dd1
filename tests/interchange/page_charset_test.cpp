// Decoding a downloaded page into program text by its charset.
#include <gtest/gtest.h>

#include <string>

#include "interchange/page_charset.h"

namespace {

TEST(PageCharset, NamesAsServersGiveThem) {
    const std::pair<const char*, PageCharset> cases[] = {
        {"UTF-8", PageCharset::kUtf8},          {"utf8", PageCharset::kUtf8},
        {" \"utf-8\" ", PageCharset::kUtf8},    {"ISO-8859-1", PageCharset::kLatin1},
        {"latin1", PageCharset::kLatin1},       {"Windows-1252", PageCharset::kWindows1252},
        {"cp1252", PageCharset::kWindows1252},  {"US-ASCII", PageCharset::kAscii},
        {"", PageCharset::kNone},               {"  ", PageCharset::kNone},
        {"koi8-r", PageCharset::kOther},        {"utf-16", PageCharset::kOther},
    };
    for (const auto& [name, charset] : cases) EXPECT_EQ(PageCharsetOf(name), charset) << name;
}

TEST(PageCharset, BytesBecomeWindows1252Text) {
    struct Case {
        std::string body;
        const char* charset;
        std::string text;
    };
    const Case cases[] = {
        // e acute, the right single quote, the euro sign and a CJK character.
        {"caf\xC3\xA9 \xE2\x80\x99 \xE2\x82\xAC \xE4\xB8\xAD", "utf-8", "caf\xE9 \x92 \x80 ?"},
        {"\xEF\xBB\xBFx", "UTF-8", "x"},
        {"bad \xC3 \xFF end", "utf-8", "bad ? ? end"},
        {"caf\xE9 \x80 \x81", "iso-8859-1", "caf\xE9 ? \x81"},
        {"caf\xE9 \x80 \x92", "windows-1252", "caf\xE9 \x80 \x92"},
        {"caf\xE9", "us-ascii", "caf?"},
        // No charset: valid UTF-8 as UTF-8, anything else as Windows-1252.
        {"caf\xC3\xA9", "", "caf\xE9"},
        {"caf\xE9 \xC3\xA9", "", "caf\xE9 \xC3\xA9"},
        {"\xEF\xBB\xBFx", "", "x"},
        {"caf\xE9", "koi8-r", "caf\xE9"},
        // NUL bytes are dropped in every charset.
        {std::string("a\0b\0", 4), "utf-8", "ab"},
        {std::string("a\0\xE9", 3), "iso-8859-1", "a\xE9"},
        {std::string("a\0\xE9", 3), "", "a\xE9"},
        {std::string("a\0b", 3), "us-ascii", "ab"},
    };
    for (const Case& c : cases) EXPECT_EQ(DecodePageText(c.body, c.charset), c.text) << c.charset << ": " << c.body;
}

}  // namespace

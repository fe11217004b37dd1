// The test writer of punctuation files: its bytes against the tables typed
// here, and the fixtures it made, written again byte for byte.

#include "tests/support/legacy/punctuation_writer.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <stdexcept>

using legacytest::PunctuationDialect;
using legacytest::WritePunctuationFile;

namespace {

TEST(PunctuationWriter, BytesOfBothDialects) {
    // "\x87(é@1@)\x88." with the toggles and é as each dialect writes them:
    // DOS 0xCC bold, 0x82 é, 0xBA italic; Macintosh 0xB0 bold, 0x8E é, 0xA4
    // italic.
    const std::vector<std::string> lines = {" $IF @A", "\x87(\xE9@1@)\x88."};
    const std::vector<std::uint8_t> dos = {0x20, 0x24, 0x49, 0x46, 0x20, 0x40, 0x41, 0x0D, 0x0A, 0xCC, 0x28, 0x82,
                                           0x40, 0x31, 0x40, 0x29, 0xBA, 0x2E, 0x0D, 0x0A};
    const std::vector<std::uint8_t> mac = {0x20, 0x24, 0x49, 0x46, 0x20, 0x40, 0x41, 0x0D, 0xB0, 0x28,
                                           0x8E, 0x40, 0x31, 0x40, 0x29, 0xA4, 0x2E, 0x0D};
    EXPECT_EQ(WritePunctuationFile(lines, PunctuationDialect::Dos), dos);
    EXPECT_EQ(WritePunctuationFile(lines, PunctuationDialect::Macintosh), mac);
}

TEST(PunctuationWriter, CharacterWithoutAByteFails) {
    // A Macintosh file has no byte for '_' (it is the underline toggle) nor
    // for 0xA7.
    EXPECT_THROW(WritePunctuationFile({"a_b"}, PunctuationDialect::Macintosh), std::invalid_argument);
    EXPECT_THROW(WritePunctuationFile({"\xA7"}, PunctuationDialect::Dos), std::invalid_argument);
}

struct FixtureCase {
    const char* name;
    PunctuationDialect dialect;
    std::vector<std::string> lines;
};

const FixtureCase kFixtures[] = {
    {"end_first.bnc", PunctuationDialect::Dos, {"@@", " $IF @A", "(@4@)"}},
    {"comments.bnc", PunctuationDialect::Dos, {" $IF @A", " \t% note @4@", "", "(@4@) % not a comment"}},
    {"group_author.bnc", PunctuationDialect::Dos, {" $IF @A @B", " $AUTHOR @0@3@0@0@0@0@0@0@0@0@", "\xAB(@1@)\xBB "}},
    {"two_lists.bnc", PunctuationDialect::Dos, {" $IF @A @B", "@4@.", "@10@,", " $IF @A", "@9@;"}},
    {"date_layout.bnc", PunctuationDialect::Dos, {" $IF @A", " $DATE @10@1@1@1@a@b@(@c@d@).@0@", "@12@"}},
    {"mac_types.bnc", PunctuationDialect::Macintosh, {" $IF @A", "\x95@-2@", "\x87@4@\x87"}},
    {"unknown_workform.bnc", PunctuationDialect::Dos, {" $IF @A @Nowhere", "@4@"}},
};

TEST(PunctuationWriter, FixturesAreWhatTheWriterWrites) {
    for (const FixtureCase& c : kFixtures) {
        std::ifstream in(std::string(BX_LEGACY_FIXTURES) + "/" + c.name, std::ios::binary);
        ASSERT_TRUE(in) << c.name;
        const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
        EXPECT_EQ(WritePunctuationFile(c.lines, c.dialect), bytes) << c.name;
    }
}

}  // namespace

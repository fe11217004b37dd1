// Tagged-format descriptions (".cfg") and the reader of tagged text by them:
// what a description may say, how lines become records, and the limits.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "interchange/tagged_format.h"
#include "interchange/tagged_reader.h"
#include "tests/support/temp_dir.h"

namespace {

// The tests feed descriptions and tagged text, mostly held in strings, to the parser and the
// reader, and compare what comes back with literals. Refusals are compared by message text, and
// records by a one-line text form that shows the workform, the starting line and the filled
// fields. The same text also goes through an input that gives short reads, because the records
// must not depend on where a read ends. The reader tests that check records or limits use the
// shipped description, so changing its mappings, joiners or default workform changes the results
// expected here.
const char* const kShippedConfig = BX_FIXTURES_DIR "/../../resources/config/Tagged.cfg";

// Gives the refusal's message, or "(parsed)" when the description was accepted. That marker
// contains none of the expected fragments, so a description that should have been refused fails
// its search and the marker shows in the failure output.
CString ErrorOf(std::string_view cfg) {
    try {
        CTaggedFormat::Parse(cfg, "test.cfg");
    } catch (const CTaggedFormatError& e) {
        return e.m_strMessage;
    }
    return "(parsed)";
}

// The records of text as "workform|n=text|n=text" lines.
class CRecordList {
public:
    // With report set, a refusal becomes a test failure and the records read before it stay in
    // m_lines. Without it the exception leaves the constructor, which the limits test relies on to
    // see the message.
    CRecordList(const CTaggedFormat& format, ITaggedInput& input, bool report = false) {
        if (report) {
            try {
                Read(format, input);
            } catch (const CTaggedFormatError& e) {
                ADD_FAILURE() << e.m_strMessage;
            }
            return;
        }
        Read(format, input);
    }
    // Drains the reader until Next returns false, using one record object for the whole run. If
    // Next throws, m_position keeps its 0, since it is set only after the loop.
    void Read(const CTaggedFormat& format, ITaggedInput& input) {
        CTaggedReader reader(format, input, "in.txt");
        CTaggedRecord record;
        while (reader.Next(record)) {
            std::string line = std::to_string(record.m_nWorkform) + "@" + std::to_string(record.m_nLine);
            // Fields are stored from index 0 but numbered from 1, so m_fields[3] prints as "4=".
            // Empty ones are left out, which keeps the expected strings short.
            for (std::size_t i = 0; i < record.m_fields.size(); ++i)
                if (!record.m_fields[i].empty()) line += "|" + std::to_string(i + 1) + "=" + record.m_fields[i];
            m_lines.push_back(line);
        }
        // Taken after the last Next, so it also covers lines that follow the final record or
        // belong to none.
        m_position = reader.GetPosition();
    }
    std::vector<std::string> m_lines;
    std::uint64_t m_position = 0;
};

// The span only refers to the text and copies nothing, so the string must outlive every use of the
// span.
std::span<const BYTE> Bytes(std::string_view text) {
    return {reinterpret_cast<const BYTE*>(text.data()), text.size()};
}

// Hands out its bytes a few at a time, so that lines and CR LF pairs fall
// across reads.
class CTrickleInput : public ITaggedInput {
public:
    CTrickleInput(std::string_view text, std::size_t step) : m_text(text), m_step(step) {}
    std::size_t Read(BYTE* buffer, std::size_t n) override {
        // The smallest of the caller's room, the step and what is left. "TY  - JOUR" in steps of 3
        // comes as 3, 3, 3 and 1 bytes, and then 0, which is how the end of the input shows.
        const std::size_t count = std::min({n, m_step, m_text.size() - m_pos});
        std::copy_n(m_text.data() + m_pos, count, buffer);
        m_pos += count;
        return count;
    }

private:
    std::string_view m_text;
    std::size_t m_step;
    std::size_t m_pos = 0;
};

CTaggedFormat Shipped() { return CTaggedFormat::ReadFile(kShippedConfig); }

TEST(TaggedFormat, DescriptionsThatAreRefusedNameTheirLine) {
    const std::string base = "end-tag ER\nfield AU 1\n";
    const std::pair<std::string, const char*> cases[] = {
        {base + "tag-width 9\n", "Line 3 of test.cfg: the tag width must be a number from 1 to 8, not \"9\"."},
        {base + "field TI 46\n", "Line 3 of test.cfg: the field number must be a number from 1 to 45"},
        {base + "field TI x4\n", "not \"x4\""},
        {base + "type JOUR 0\ntype JOUR 1\n", "Line 4 of test.cfg: the type \"JOUR\" is listed twice."},
        {base + "field AU 2\n", "Line 3 of test.cfg: the tag \"AU\" is listed twice."},
        {base + "field T 4\n", "Line 3 of test.cfg: the tag \"T\" is not 2 letters or digits."},
        {base + "field T- 4\n", "the tag \"T-\" is not 2 letters or digits."},
        {base + "tag-width 3\n", "Line 1 of test.cfg: the tag \"ER\" is not 3 letters or digits."},
        {base + "field TI\n", "Line 3 of test.cfg: \"field\" takes 2 or 3 values."},
        {base + "end-tag\n", "\"end-tag\" takes 1 value."},
        {base + "colour red\n", "\"colour\" is not a directive"},
        {base + "separator \"  - \n", "a quoted text is not closed."},
        {base + "separator \"a\\b\"\n", "a backslash in quotes must be followed by"},
        {base + "separator \"\"\n", "the separator must not be empty."},
        {base + "separator \"-\"x\n", "a quoted text must be followed by a space."},
        {"field AU 1\n", "test.cfg names no end-tag"},
        {"end-tag ER\n", "test.cfg maps no tag to a field."},
        {base + "field ER 2\n", "the end tag ER is also used"},
        {base + "type-tag TY\nfield TY 3\n", "the type tag TY is also mapped to a field."},
        {base + "workform-field 1 ER 3\n", "the tag ER cannot be mapped to a field."},
        {base + std::string(kMaxTaggedLineBytes + 1, '#') + "\n", "Line 3 of test.cfg: the line is longer than 64 KiB."},
    };
    // Only the first 80 characters are printed on failure, because one of the descriptions has a
    // line of more than 64 KiB.
    for (const auto& [cfg, expected] : cases)
        EXPECT_NE(ErrorOf(cfg).find(expected), CString::npos) << cfg.substr(0, 80) << " -> " << ErrorOf(cfg);
    // The length of 14 is needed to keep the NUL and the "x" behind it; built without it, the
    // string would stop after "field TI 4 " and hold nothing to refuse.
    EXPECT_NE(ErrorOf(base + std::string("field TI 4 \0x\n", 14)).find("Line 3 of test.cfg: the line holds a NUL"),
              CString::npos);
    // Blank lines are acceptable in a description, so one byte over the limit made of line feeds
    // alone can be refused only for its size.
    EXPECT_NE(ErrorOf(std::string(kMaxTaggedConfigBytes + 1, '\n')).find("larger than 1 MiB"), CString::npos);
}

// One description mixes CR LF, lone CR and lone LF line ends, so each must end a line by itself.
// The continuation's empty text is accepted, although an empty separator is refused.
TEST(TaggedFormat, DirectivesQuotingAndComments) {
    const CTaggedFormat f = CTaggedFormat::Parse(
        "# a comment\r\n"
        "  \t\r\n"
        "tag-width 3\r"
        "separator \"= \\\"\\\\ \"   # quote and backslash\n"
        "type-tag TYP\n"
        "type \"Journal Article\" 7\n"
        "default-workform 5\n"
        "end-tag END\n"
        "field AUT 1 \"; \"\n"
        "field KEY 45\n"
        "workform-field 7 AUT 16 \"//\"\n"
        "continuation \"\"\n",
        "x.cfg");
    EXPECT_EQ(f.m_nTagWidth, 3);
    EXPECT_EQ(f.m_strSeparator, "= \"\\ ");
    EXPECT_EQ(f.WorkformOfType("Journal Article"), 7);
    // Type names are matched with case, so the lower-case spelling is an unknown type and gets the
    // default workform 5.
    EXPECT_EQ(f.WorkformOfType("journal article"), 5);
    EXPECT_EQ(f.m_strEndTag, "END");
    EXPECT_EQ(f.m_strContinuationJoiner, "");
    // An assertion rather than an expectation, because the following lines dereference the rule.
    ASSERT_NE(f.FieldRule("AUT", 0), nullptr);
    EXPECT_EQ(f.FieldRule("AUT", 0)->m_nField, 1);
    EXPECT_EQ(f.FieldRule("AUT", 0)->m_strJoiner, "; ");
    // The rule for workform 7 wins over the general one for AUT, giving field 16 rather than 1.
    // KEY has no rule of its own for workform 7, so the lookup falls back to the general rule,
    // whose joiner is empty because none was given.
    EXPECT_EQ(f.FieldRule("AUT", 7)->m_nField, 16);
    EXPECT_EQ(f.FieldRule("KEY", 7)->m_strJoiner, "");
    EXPECT_EQ(f.FieldRule("ZZZ", 0), nullptr);
}

// One space after the dash belongs to the separator, so a second one stays in the value, while
// blanks at the end of the line are dropped. The separator's last space may be missing when there
// is no value, as in "ER  -". Lower-case tags split too and keep their case.
TEST(TaggedFormat, TagLines) {
    const CTaggedFormat f = Shipped();
    struct Case {
        const char* line;
        bool tagged;
        const char* tag;
        const char* value;
    };
    const Case cases[] = {
        {"AU  - Smith, J.", true, "AU", "Smith, J."},
        {"AU  - Smith, J. \t ", true, "AU", "Smith, J."},
        {"AU  -  two spaces", true, "AU", " two spaces"},
        {"ER  - ", true, "ER", ""},
        {"ER  -", true, "ER", ""},
        {"ER  ", false, "", ""},
        {"ER", false, "", ""},
        {"T1  - x", true, "T1", "x"},
        {"au  - lower case", true, "au", "lower case"},
        {"A-  - x", false, "", ""},
        {"AU - one space", false, "", ""},
        {"AUX - x", false, "", ""},
        {" AU  - indented", false, "", ""},
        {"", false, "", ""},
    };
    for (const Case& c : cases) {
        std::string_view tag, value;
        EXPECT_EQ(f.SplitTagLine(c.line, tag, value), c.tagged) << c.line;
        // For an untagged line only the returned false is checked; nothing is expected of tag and
        // value.
        if (!c.tagged) continue;
        EXPECT_EQ(tag, c.tag) << c.line;
        EXPECT_EQ(value, c.value) << c.line;
    }
}

// Repeated tags are joined by their rule, as in "Smith, J.//Jones, K.", and SP and EP share field
// 25: 100 and 109 give "100-109", an end page alone just "9". A continuation of an unknown tag is
// dropped with it. Encoding is settled line by line: the valid UTF-8 author line is converted to
// Windows-1252, while the title's lone 0xE9 is kept as it is.
TEST(TaggedReader, LinesBecomeRecordsByTheShippedDescription) {
    const CTaggedFormat f = Shipped();
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> records;
    };
    const Case cases[] = {
        {"a journal article with every tag",
         "TY  - JOUR\nAU  - Smith, J.\nAU  - Jones, K.\nTI  - A title\nJO  - Nature\nPY  - 1997\nVL  - 12\n"
         "IS  - 3\nSP  - 100\nEP  - 109\nKW  - cats\nKW  - dogs\nAB  - Short.\nUR  - http://x.org/a\nER  - \n",
         {"0@1|1=Smith, J.//Jones, K.|4=A title|10=Nature|20=1997|22=12|24=3|25=100-109|38=http://x.org/a"
          "|43=Short.|45=cats/dogs"}},
        {"continuation lines, blank lines and an unknown tag with its own continuation",
         "TY  - BOOK\r\nTI  - A long\r\n   title  \r\n\r\nN1  - a note\r\n  more note\r\nPY  - 2001\r\nER  -\r\n",
         {"1@1|9=A long title|20=2001"}},
        {"a book's authors and title as the monograph's; a chapter's as the analytic",
         "TY  - BOOK\nAU  - Adams, P.\nTI  - Whole\nER  - \nTY  - CHAP\nAU  - Brown, Q.\nTI  - Part\nER  - \n",
         {"1@1|7=Adams, P.|9=Whole", "2@5|1=Brown, Q.|4=Part"}},
        {"unknown and missing types take the default workform",
         "TY  - STRANGE\nTI  - a\nER  - \nTI  - b\nER  - \n", {"19@1|4=a", "19@4|4=b"}},
        {"text outside records is ignored; an empty record is passed over; the last one needs no end tag",
         "Exported from somewhere\n\nTY  - JOUR\nER  - \nTY  - JOUR\nTI  - kept\n", {"0@5|4=kept"}},
        {"an end page alone, and an empty value that a continuation fills",
         "TY  - JOUR\nEP  - 9\nAB  - \n  later text\nER  - \n", {"0@1|25=9|43=later text"}},
        {"CR line ends and a UTF-8 line beside a Windows-1252 one",
         "TY  - JOUR\rAU  - M\xC3\xBCller, \xE2\x82\xAC\rTI  - caf\xE9\rER  - \r",
         {"0@1|1=M\xFCller, \x80|4=caf\xE9"}},
        {"a byte-order mark before the first tag", "\xEF\xBB\xBFTY  - JOUR\nTI  - x\nER  - \n", {"0@1|4=x"}},
        {"nothing", "", {}},
    };
    for (const Case& c : cases) {
        CMemoryTaggedInput whole(Bytes(c.text));
        const CRecordList read(f, whole, true);
        EXPECT_EQ(read.m_lines, c.records) << c.name;
        // The position must reach the full size even when the text has a byte-order mark, ignored
        // lines or no end tag.
        EXPECT_EQ(read.m_position, c.text.size()) << c.name;
        // The same through reads of one and of three bytes.
        for (std::size_t step : {1, 3}) {
            // Each step needs a new input, since reading uses it up. Steps of one byte split every
            // CR LF pair, the byte-order mark and the multi-byte characters.
            CTrickleInput trickle(c.text, step);
            EXPECT_EQ(CRecordList(f, trickle, true).m_lines, c.records) << c.name << " in steps of " << step;
        }
    }
}

// Both records take 29 bytes, so half the text is exactly where the first one ends. The position
// counts lines consumed, not bytes already fetched from the input; otherwise it could stand at 58
// after the first record.
TEST(TaggedReader, ProgressCountsTheBytesOfTheLinesRead) {
    const CTaggedFormat f = Shipped();
    const std::string text = "TY  - JOUR\r\nTI  - a\r\nER  - \r\nTY  - JOUR\r\nTI  - b\r\nER  - \r\n";
    CMemoryTaggedInput input(Bytes(text));
    CTaggedReader reader(f, input, "in.txt");
    CTaggedRecord record;
    ASSERT_TRUE(reader.Next(record));
    EXPECT_EQ(reader.GetPosition(), text.size() / 2);
    ASSERT_TRUE(reader.Next(record));
    EXPECT_FALSE(reader.Next(record));
    EXPECT_EQ(reader.GetPosition(), text.size());
}

TEST(TaggedReader, LimitsAreRefusedNamingTheLine) {
    const CTaggedFormat f = Shipped();
    const std::string longest(kMaxTaggedLineBytes - 6, 'x');  // "TI  - " + this is exactly 64 KiB
    // A field of 4 MiB from 65 lines of (almost) 64 KiB joined by spaces.
    std::string big = "TY  - JOUR\nAB  - " + longest + "\n";
    for (int i = 0; i < 64; ++i) big += longest + "      \n";
    big += "ER  - \n";
    const std::pair<std::string, const char*> cases[] = {
        {"TY  - JOUR\nTI  - " + longest + "\nER  - \n", nullptr},
        {"TY  - JOUR\nTI  - " + longest + "x\nER  - \n", "Line 2 of in.txt: the line is longer than 64 KiB."},
        {"TY  - JOUR\n" + std::string(kMaxTaggedLineBytes + 1, 'y'), "Line 2 of in.txt: the line is longer than 64 KiB."},
        {std::string("TY  - JOUR\nTI  - a\0b\nER  - \n", 24), "Line 2 of in.txt: the line holds a NUL byte: this is not a text file."},
        {big, "Line 66 of in.txt: field 43 of the record that starts on line 1 is longer than 4 MiB."},
    };
    for (const auto& [text, expected] : cases) {
        CMemoryTaggedInput input(Bytes(text));
        CString error;
        try {
            // Report is left off so that the refusal reaches the catch below. If the text is
            // accepted, error stays empty, which is what a null expectation stands for.
            CRecordList list(f, input);
        } catch (const CTaggedFormatError& e) {
            error = e.m_strMessage;
        }
        if (expected == nullptr)
            EXPECT_EQ(error, "") << text.size();
        else
            EXPECT_EQ(error, expected) << text.size();
    }
}

// The size limit is exclusive: a file of exactly kMaxTaggedFileBytes is refused and one a byte
// shorter opens. Setting the length with ftruncate avoids writing the data.
TEST(TaggedReader, FilesOfTwoGiBAreRefusedAndMissingFilesNamed) {
    bxtest::TempDir dir;
    const std::string path = dir.File("huge.txt");
    const int fd = ::open(path.c_str(), O_CREAT | O_WRONLY, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(kMaxTaggedFileBytes)), 0);  // sparse
    ::close(fd);
    // The variable needs its name: CTaggedFileInput(path); as a statement would declare a new
    // variable called path instead of opening the file.
    EXPECT_THROW({ CTaggedFileInput input(path); }, CTaggedFormatError);
    const int again = ::open(path.c_str(), O_WRONLY);
    ASSERT_EQ(::ftruncate(again, static_cast<off_t>(kMaxTaggedFileBytes - 1)), 0);
    ::close(again);
    EXPECT_EQ(CTaggedFileInput(path).GetLength(), kMaxTaggedFileBytes - 1);
    // The failure line is reached only if the constructor returns. The message is searched for its
    // end part because the temporary directory's path may stand before it.
    try {
        CTaggedFileInput input(dir.File("missing.txt"));
        ADD_FAILURE() << "a missing file opened";
    } catch (const CTaggedFormatError& e) {
        EXPECT_NE(e.m_strMessage.find("missing.txt could not be opened"), CString::npos) << e.m_strMessage;
    }
    try {
        CTaggedFormat::ReadFile(dir.File("missing.cfg"));
        ADD_FAILURE() << "a missing description read";
    } catch (const CTaggedFormatError& e) {
        EXPECT_NE(e.m_strMessage.find("missing.cfg could not be read"), CString::npos) << e.m_strMessage;
    }
}

}  // namespace

// List keys, import lines, the DOS table and export lines: the text rules of
// term and journal lists, without a file.
#include <gtest/gtest.h>

#include <string>

#include "interchange/list_entry.h"
#include "interchange/list_text.h"
#include "storage/value/text_utils.h"
#include "platform/core/archive.h"
#include "platform/core/mem_file.h"

namespace {

struct KeyCase {
    const char* text;
    const char* key;
};

TEST(ListKey, WordsJoinedUpperCasedWithLeadingStopWordsDropped) {
    const KeyCase cases[] = {
        {"The Journal of Biology", "JOURNAL OF BIOLOGY"},
        {"journal of biology.", "JOURNAL OF BIOLOGY"},
        {"  journal,  of--biology!! ", "JOURNAL OF BIOLOGY"},
        {"The Lancet", "LANCET"},
        {"Lancet", "LANCET"},
        // Every leading stop word goes, in any case; later ones stay.
        {"A THE an La LE les l Revue de la Chimie", "REVUE DE LA CHIMIE"},
        {"L'Astronomie", "ASTRONOMIE"},
        {"Annals of the Academy", "ANNALS OF THE ACADEMY"},
        {"Theory of a Thing", "THEORY OF A THING"},  // "Theory" is no stop word
        // A title of stop words only has an empty key.
        {"The A An", ""},
        {"", ""},
        {"...,;", ""},
        // Letters of code page 1252 are word characters and upper-case.
        {"\xE9tudes \xE0 Paris", "\xC9TUDES \xC0 PARIS"},
        {"J. Biol. Chem. 2", "J BIOL CHEM 2"},
    };
    for (const KeyCase& c : cases) EXPECT_EQ(BuildListKey(c.text), c.key) << c.text;
}

TEST(ListKey, LongTextsStopPast252AndNeverExceed255) {
    const std::string w10(10, 'w');
    // 23 words of 10 and their spaces: 252 characters; the next word is added
    // and cut at 255.
    std::string text;
    for (int i = 0; i < 23; ++i) text += w10 + " ";
    std::string key = BuildListKey(text + "abcdefgh more words");
    EXPECT_EQ(key.size(), 255u);
    EXPECT_EQ(key.substr(250), "WW AB");

    // One word of 300 letters is cut at 255.
    EXPECT_EQ(BuildListKey(std::string(300, 'x')), std::string(255, 'X'));

    // A key of 253 characters takes no further word.
    EXPECT_EQ(BuildListKey(std::string(253, 'q') + " next"), std::string(253, 'Q'));

    // Exactly 252 still takes the next word.
    std::string t252 = std::string(252, 'q');
    EXPECT_EQ(BuildListKey(t252 + " ab"), std::string(252, 'Q') + " AB");
}

// ---- import lines ---------------------------------------------------------------------------

struct ParseCase {
    const char* line;
    const char* text1;
    const char* text2;
    const char* text3;
};

void ExpectParsed(ListKind kind, const ParseCase& c) {
    CListEntry entry(CStyledString("old 1"), CStyledString("old 2"), CStyledString("old 3"));
    ParseImportLine(kind, c.line, entry);
    EXPECT_EQ(entry.m_texts[0].GetText(), c.text1) << c.line;
    EXPECT_EQ(entry.m_texts[1].GetText(), c.text2) << c.line;
    EXPECT_EQ(entry.m_texts[2].GetText(), c.text3) << c.line;
    for (const CStyledString& t : entry.m_texts) {
        // One plain run over a text, none over an empty one.
        EXPECT_EQ(t, CStyledString(t.GetText())) << c.line;
        EXPECT_EQ(t.GetRuns().GetSize(), t.IsEmpty() ? 0 : 1) << c.line;
    }
}

TEST(ListImportLine, TermLists) {
    const ParseCase cases[] = {
        {"Apoptosis\tcell death", "Apoptosis", "cell death", ""},
        {"Apoptosis\tcell\tdeath", "Apoptosis", "cell\tdeath", ""},  // a second TAB stays
        {"Apoptosis\tcell death\t", "Apoptosis", "cell death", ""},  // the export's empty column
        {"Apoptosis\tcell death\t\t", "Apoptosis", "cell death\t", ""},
        {"Apoptosis\t", "Apoptosis", "", ""},
        {"\tnote only", "", "note only", ""},
        {"Apoptosis\tcell {death}", "Apoptosis", "cell {death}", ""},  // TAB wins over braces
        {"J Biol Chem {J. Biol. Chem.}", "J Biol Chem ", "J. Biol. Chem.", ""},
        {"Term{note} ignored", "Term", "note", ""},
        {"Term {}", "Term ", "", ""},
        {"Term {unclosed", "Term {unclosed", "", ""},
        {"Term } before {", "Term } before {", "", ""},
        {"Plain term", "Plain term", "", ""},
        {"Up to\nthe line feed\tx", "Up to", "", ""},
    };
    for (const ParseCase& c : cases) ExpectParsed(ListKind::term, c);
}

TEST(ListImportLine, JournalLists) {
    const ParseCase cases[] = {
        {"Journal of Biology\tJ Biol", "Journal of Biology", "J Biol", ""},
        {"Journal of Biology\tJ Biol\tweekly", "Journal of Biology", "J Biol", "weekly"},
        {"Journal of Biology\tJ Biol\tweekly\tsince 1901", "Journal of Biology", "J Biol", "weekly\tsince 1901"},
        {"Journal of Biology\tJ Biol\t", "Journal of Biology", "J Biol", ""},
        {"Journal of Biology\t\tnote", "Journal of Biology", "", "note"},
        {"Nature\t", "Nature", "", ""},
        {"J Biol Chem {J. Biol. Chem.}", "J Biol Chem ", "J. Biol. Chem.", ""},
        {"Science{Sci} rest", "Science", "Sci", ""},
        {"Science", "Science", "", ""},
        {"Title\tabbr\nnext\tline", "Title", "abbr", ""},
    };
    for (const ParseCase& c : cases) ExpectParsed(ListKind::journal, c);
}

// ---- the DOS table ----------------------------------------------------------------------

TEST(ListDosTable, EveryHighByteAndTheParagraphSign) {
    // Code page 437 0x80-0xFF in code page 1252, as hex pairs.
    const char* expected =
        "C7FCE9E2E4E0E5E7EAEBE8EFEEECC4C5"
        "C9E6C6F4F6F2FBF9FFD6DCA2A3A55083"
        "E1EDF3FAF1D1AABABF5FACBDBCA1ABBB"
        "5F5F5FA6A6A6A62B2BA6A62B2B2B2B2B"
        "2B2D2D2B2D2BA6A62B2B2D2DA62D2B2D"
        "2D2D2D2B2B2B2B2B2B2B2B5F5FA65F5F"
        "5FDF5FB65F5FB55F5F5F5F5F5F5F5F5F"
        "5FB15F5F5F5FF75FB095B75F6EB25F5F";
    for (int c = 0x80; c <= 0xFF; ++c) {
        const int want = std::stoi(std::string(expected + 2 * (c - 0x80), 2), nullptr, 16);
        EXPECT_EQ(DosToAnsiChar(static_cast<unsigned char>(c)), want) << std::hex << c;
    }
    for (int c = 0; c < 0x80; ++c)
        EXPECT_EQ(DosToAnsiChar(static_cast<unsigned char>(c)), c == 0x14 ? 0x0D : c) << std::hex << c;

    // Some letters by name: u umlaut, e acute, sharp s, the degree sign.
    CStyledString text("\x81\x82\xE1\xF8");
    TranslateDosText(text);
    EXPECT_EQ(text.GetText(), "\xFC\xE9\xDF\xB0");
    EXPECT_EQ(text.GetRuns().GetSize(), 1);
}

// ---- entries and export lines -----------------------------------------------------------

TEST(ListEntry, ArchiveFormIsThreeStyledStrings) {
    CStyledString italic("J. Biol.");
    italic.AppendStyledChar('!', 2);
    CListEntry entry(CStyledString("Journal"), italic, CStyledString());

    CMemFile mem;
    {
        CArchive ar(&mem, CArchive::store);
        entry.Serialize(ar);
    }
    std::vector<BYTE> image = mem.Detach();
    CMemFile expected;
    {
        CArchive ar(&expected, CArchive::store);
        WriteStyledString(ar, entry.m_texts[0]);
        WriteStyledString(ar, entry.m_texts[1]);
        WriteStyledString(ar, entry.m_texts[2]);
    }
    EXPECT_EQ(image, expected.Detach());

    CMemFile in(std::move(image), 0);
    CArchive ar(&in, CArchive::load);
    CListEntry read;
    read.Serialize(ar);
    EXPECT_EQ(read, entry);
}

TEST(ListEntry, ExportLinesAreThreeColumnsEndingInCrLf) {
    EXPECT_EQ(FormatExportLine(CListEntry("Nature", "Nat", "weekly")), "Nature\tNat\tweekly\r\n");
    EXPECT_EQ(FormatExportLine(CListEntry("Apoptosis", "cell death")), "Apoptosis\tcell death\t\r\n");
    EXPECT_EQ(FormatExportLine(CListEntry()), "\t\t\r\n");
}

}  // namespace

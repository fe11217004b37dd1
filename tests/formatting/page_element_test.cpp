// Page numbers: items and ranges parsed, the five range formats, the single
// and range texts, literal fields and items longer than the parse keeps.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "formatting/field_format.h"
#include "formatting/output_sink.h"
#include "formatting/page_element.h"
#include "formatting/record_formatter.h"
#include "storage/db/db_record.h"
#include "tests/formatting/recording_writer.h"

namespace {

// Runs one page field through a CPageElement and returns all the text the writer received. With
// texts set, the added words show which pair the element chose, the single or the range one.
std::string Pages(const std::string& field, int format, bool texts = false) {
    // Declared before the formatter, which keeps a pointer to it, so that it is destroyed after
    // the formatter.
    fmttest::RecordingWriter writer;
    CRecordFormatter formatter;
    formatter.SetWriter(&writer);
    formatter.CreateSink();
    DBRecord record;
    // The record lives on the stack and must not be deleted by anyone it is passed to.
    record.m_bAutoDelete = false;
    record.SetField(25, CStyledString(CString(field)));
    CPageElement element;
    CPageElement::Options o;
    o.rangeFormat = format;
    if (texts) {
        o.singlePreceding = CStyledString("p. ");
        o.singleFollowing = CStyledString(" [one]");
        o.rangePreceding = CStyledString("pp. ");
        o.rangeFollowing = CStyledString(" [range]");
    }
    element.SetOptions(o);
    // An empty field is never formatted, which is why it yields no text at all even when the
    // preceding and following texts are set.
    if (!element.IsEmpty(record, formatter)) element.Format(formatter, record);
    formatter.GetSink().Reset();
    return writer.all;
}

TEST(PageNumbers, TheFiveRangeFormats) {
    struct Case {
        const char* field;
        const char* full;
        const char* abbreviated;
        const char* chicago;
        const char* mla;
        const char* start;
    };
    // Abbreviated drops the leading digits that both ends share, so 558-561 gives 558-61 and 12-12
    // leaves nothing after the hyphen. MLA keeps two digits where it shortens, as in 101-04. Ends
    // of different length, such as 98-102, stay whole. The start format drops the end but keeps
    // the text behind it: "12 (note)". A leading "=" is removed and switches off all shortening.
    const std::vector<Case> cases = {
        {"52-53", "52-53", "52-3", "52-53", "52-53", "52"},
        {"101-104", "101-104", "101-4", "101-4", "101-04", "101"},
        {"200-203", "200-203", "200-3", "200-203", "200-03", "200"},
        {"110-115", "110-115", "110-5", "110-115", "110-15", "110"},
        {"558-561", "558-561", "558-61", "558-61", "558-61", "558"},
        {"871-879", "871-879", "871-9", "871-79", "871-79", "871"},
        {"1321-1325", "1321-1325", "1321-5", "1321-25", "1321-25", "1321"},
        {"98-102", "98-102", "98-102", "98-102", "98-102", "98"},
        {"12-12", "12-12", "12-", "12-12", "12-12", "12"},
        {"5-9", "5-9", "5-9", "5-9", "5-9", "5"},
        {"pp. 101-104", "pp. 101-104", "pp. 101-4", "pp. 101-4", "pp. 101-04", "pp. 101"},
        {"12/15", "12-15", "12-5", "12-15", "12-15", "12"},
        {"12 - 15", "12-15", "12-5", "12-15", "12-15", "12"},
        {"12a-15b", "12a-15b", "12a-5b", "12a-5b", "12a-5b", "12a"},
        {"12-15 (note)", "12-15 (note)", "12-5 (note)", "12-15 (note)", "12-15 (note)", "12 (note)"},
        {"iii, 12-15", "iii, 12-15", "iii, 12-5", "iii, 12-15", "iii, 12-15", "iii, 12"},
        {"12-15, 18-20", "12-15, 18-20", "12-5, 18-20", "12-15, 18-20", "12-15, 18-20", "12, 18"},
        {"=101-104", "101-104", "101-104", "101-104", "101-104", "101-104"},
        {"n.pag.", "n.pag.", "n.pag.", "n.pag.", "n.pag.", "n.pag."},
        {"12-", "12-", "12-", "12-", "12-", "12-"},
        {"12,", "12,", "12,", "12,", "12,", "12,"},
    };
    for (const Case& c : cases) {
        // The order must match the values of the range format, since the number of the format is
        // the index into this list.
        const std::vector<const char*> want = {c.full, c.abbreviated, c.chicago, c.mla, c.start};
        for (int format = 0; format < 5; ++format)
            EXPECT_EQ(Pages(c.field, format), want[static_cast<std::size_t>(format)]) << c.field << " format " << format;
    }
}

TEST(PageNumbers, SingleAndRangeTexts) {
    struct Case {
        const char* field;
        const char* out;
    };
    // The range texts go with a range or with several items, the single texts with one item. A
    // literal field is still judged by its content: "=101-104" takes the range texts and "=12" the
    // single ones.
    const std::vector<Case> cases = {
        {"12", "p. 12 [one]"},
        {"n.pag.", "p. n.pag. [one]"},
        {"12-15", "pp. 12-15 [range]"},
        {"iii, 12", "pp. iii, 12 [range]"},  // more than one item
        {"=101-104", "pp. 101-104 [range]"},
        {"=12", "p. 12 [one]"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(Pages(c.field, kPageRangeFull, true), c.out) << c.field;
}

TEST(PageNumbers, ItemsLongerThanTheParseKeeps) {
    // Not a range: printed whole, never read past its end.
    const std::string words(300, 'x');
    EXPECT_EQ(Pages(words, kPageRangeFull), words);
    // A range within the kept characters: the suffix ends there.
    const std::string range = "12-15" + std::string(295, 'y');
    // The parse keeps 255 characters. "12-15" uses five of them, so 250 of the 295 that follow are
    // printed.
    EXPECT_EQ(Pages(range, kPageRangeFull), "12-15" + std::string(250, 'y'));
    // A range past them is no range.
    const std::string late = std::string(254, 'z') + "1-2";
    // Here the 255th character is the "1", so the hyphen falls outside the part that is parsed.
    // The item counts as plain text and is printed in full, all 257 characters.
    EXPECT_EQ(Pages(late, kPageRangeAbbreviated), late);
    // Parsed directly as well, because the printed text cannot settle it: 1-2 has no shared digits
    // to drop and would look the same as a range.
    CPageRange item;
    item.Parse(CStyledString(CString(late)));
    EXPECT_FALSE(item.m_bRange);
}

}  // namespace

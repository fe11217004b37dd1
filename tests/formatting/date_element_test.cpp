// Dates: components in the style's order and separators, every month and
// day format, seasons, year formats with letters, uncertain digits and
// eras, the year-letter control, status words, formatting off, literal
// dates and ranges.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formatting/date_element.h"
#include "formatting/output_sink.h"
#include "formatting/record_formatter.h"
#include "storage/db/db_record.h"
#include "tests/formatting/recording_writer.h"

namespace {

using Options = CDateElement::Options;

// Fills the three component slots and the two separators between them, with full month names and
// four-digit years so that expected texts read like ordinary dates. The options not set here,
// among them enabled, dayFormat and pad, keep the values a new Options has, and a test that
// depends on one of them sets it on the result.
Options Order(int a, int b, int c, const char* first = " ", const char* second = ", ") {
    Options o;
    o.components[0] = a;
    o.components[1] = b;
    o.components[2] = c;
    o.firstSeparator = CStyledString(first);
    o.secondSeparator = CStyledString(second);
    o.monthFormat = kMonthFormatFull;
    o.yearFormat = kYearFormatFourDigits;
    return o;
}

constexpr int M = kDateComponentMonth, D = kDateComponentDay, Y = kDateComponentYear, N = kDateComponentNone;

// Runs one field text through a complete formatter and returns what reached the writer. Writer,
// formatter, record and element are new on each call, so no held punctuation or year letter
// carries over from one case to the next. A caller that needs the pieces and their styles passes
// seen and gets a copy, because the writer itself ends with the call.
std::string Date(const std::string& field, const Options& options, int yearLetter = 0,
                 fmttest::RecordingWriter* seen = nullptr) {
    fmttest::RecordingWriter writer;
    CRecordFormatter formatter;
    formatter.SetWriter(&writer);
    formatter.CreateSink();
    formatter.m_nYearLetter = yearLetter;
    DBRecord record;
    record.m_bAutoDelete = false;
    record.SetField(20, CStyledString(CString(field)));
    // The element reads field 20, the same number the text was stored under above. The two must
    // stay equal or the element would find no date.
    CDateElement element(20);
    element.SetOptions(options);
    CStyleRun bold;
    // A non-zero style lets a test tell text written with the element's style from text written
    // without it: AsTypedPaths looks for non-zero in the first case and 0 in the second.
    bold.flags = 1;
    element.SetStyle(bold);
    // The emptiness check comes before formatting, so an empty field returns an empty string
    // without Format being called.
    if (!element.IsEmpty(record, formatter)) element.Format(formatter, record);
    // The sink may hold back a closing comma until it knows what follows. Reset sends it on, so it
    // has to come before writer.all is read.
    formatter.GetSink().Reset();
    if (seen != nullptr) *seen = writer;
    return writer.all;
}

TEST(DateFormatting, EveryMonthInEveryFormat) {
    // Column 0 is both the text typed into the field and the result for format 0. The other
    // columns stand in the order of the month format values, so the format number serves as the
    // index. For "September", format 1 gives "Sept. 1995" and format 4 gives "IX 1995".
    const std::vector<std::vector<const char*>> months = {
        {"January", "Jan.", "Jan", "1", "I"},       {"February", "Feb.", "Feb", "2", "II"},
        {"March", "Mar.", "Mar", "3", "III"},       {"April", "Apr.", "Apr", "4", "IV"},
        {"May", "May", "May", "5", "V"},            {"June", "June", "Jun", "6", "VI"},
        {"July", "July", "Jul", "7", "VII"},        {"August", "Aug.", "Aug", "8", "VIII"},
        {"September", "Sept.", "Sep", "9", "IX"},   {"October", "Oct.", "Oct", "10", "X"},
        {"November", "Nov.", "Nov", "11", "XI"},    {"December", "Dec.", "Dec", "12", "XII"},
    };
    for (std::size_t m = 0; m < months.size(); ++m) {
        // The bound equals the number of columns, so a new month format needs a new column as well
        // as a higher bound.
        for (int format = 0; format < 5; ++format) {
            Options o = Order(M, Y, N);
            o.monthFormat = format;
            EXPECT_EQ(Date(std::string(months[m][0]) + " 1995", o),
                      std::string(months[m][static_cast<std::size_t>(format)]) + " 1995")
                << months[m][0] << " format " << format;
        }
    }
    Options padded = Order(M, Y, N, "/");
    padded.monthFormat = kMonthFormatNumeric;
    // Padding brings a one-digit month to two digits: 9 becomes 09.
    padded.pad = 1;
    EXPECT_EQ(Date("September 1995", padded), "09/1995");
}

TEST(DateFormatting, SeasonsWhateverTheMonthFormat) {
    struct Case {
        const char* field;
        const char* out;
    };
    // Seasons come out as they were typed. "Autumn" is not turned into "Fall", though both name
    // the same season.
    const std::vector<Case> cases = {
        {"Spring 1995", "Spring 1995"}, {"Summer 1995", "Summer 1995"}, {"Fall 1995", "Fall 1995"},
        {"Winter 1995", "Winter 1995"}, {"Autumn 1995", "Autumn 1995"},
    };
    for (const Case& c : cases) {
        // A season has no number or numeral, so the numeric and Roman formats must fall back to
        // the word and not print a month number.
        for (int format : {kMonthFormatFull, kMonthFormatNumeric, kMonthFormatRoman}) {
            Options o = Order(M, Y, N);
            o.monthFormat = format;
            EXPECT_EQ(Date(c.field, o), c.out) << c.field << " " << format;
        }
    }
}

TEST(DateFormatting, DaysNumericAndRoman) {
    struct Case {
        int format;
        int pad;
        const char* field;
        const char* out;
    };
    // Padding concerns digits only. With pad set, 5 September gives 05.09 in numeric form, but the
    // Roman day stays V while the month beside it is still padded to 09.
    const std::vector<Case> cases = {
        {kDayFormatNumeric, 0, "18 September 1995", "18.9.1995"},
        {kDayFormatNumeric, 0, "5 September 1995", "5.9.1995"},
        {kDayFormatNumeric, 1, "5 September 1995", "05.09.1995"},
        {kDayFormatRoman, 0, "18 September 1995", "XVIII.9.1995"},
        {kDayFormatRoman, 1, "5 September 1995", "V.09.1995"},
    };
    for (const Case& c : cases) {
        Options o = Order(D, M, Y, ".", ".");
        o.monthFormat = kMonthFormatNumeric;
        o.dayFormat = c.format;
        o.pad = c.pad;
        EXPECT_EQ(Date(c.field, o), c.out) << c.field << " " << c.format << " " << c.pad;
    }
}

TEST(DateFormatting, YearFormatsLettersUncertainDigitsAndEras) {
    struct Case {
        const char* field;
        int format;
        int pad;
        int letter;
        const char* out;
    };
    const std::vector<Case> cases = {
        {"1905", kYearFormatFourDigits, 0, 0, "1905"},
        {"1905", kYearFormatTwoDigits, 1, 0, "05"},
        {"1905", kYearFormatTwoDigits, 0, 0, "5"},
        {"1995", kYearFormatTwoDigits, 0, 0, "95"},
        {"2001", kYearFormatTwoDigits, 1, 0, "2001"},
        {"1995", kYearFormatRoman, 0, 0, "MCMXCV"},
        {"2001", kYearFormatRoman, 0, 0, "MMI"},
        {"1995 B.C.", kYearFormatTwoDigits, 0, 0, "1995 B.C."},
        {"50 B.C.", kYearFormatFourDigits, 0, 0, "50 B.C."},
        {"AD 50", kYearFormatFourDigits, 0, 0, "50 A.D."},
        {"199?", kYearFormatFourDigits, 0, 0, "199?"},
        {"19??", kYearFormatFourDigits, 0, 0, "19??"},
        {"19??", kYearFormatTwoDigits, 0, 0, "19??"},
        {"1990c", kYearFormatFourDigits, 0, 0, "1990c"},
        {"1990c", kYearFormatTwoDigits, 0, 0, "90c"},
        {"1995", kYearFormatFourDigits, 0, 2, "1995b"},
        {"1995", kYearFormatFourDigits, 0, 26, "1995z"},
        {"1995", kYearFormatFourDigits, 0, 27, "1995a1"},
        {"1995", kYearFormatFourDigits, 0, 52, "1995z1"},
        {"1995", kYearFormatFourDigits, 0, 53, "1995a2"},
        {"1995", kYearFormatRoman, 0, 2, "MCMXCVb"},
        {"50 B.C.", kYearFormatFourDigits, 0, 1, "50a B.C."},
    };
    for (const Case& c : cases) {
        // Only the year is shown, so no separator can appear in the result.
        Options o = Order(Y, N, N);
        o.yearFormat = c.format;
        o.pad = c.pad;
        EXPECT_EQ(Date(c.field, o, c.letter), c.out) << c.field << " format " << c.format << " letter " << c.letter;
    }
}

TEST(DateFormatting, UncertainDigitsNeverReachPastTheYearText) {
    CDatePart date;
    date.year = 5;
    date.era = kEraBC;
    date.uncertainty = 4;
    EXPECT_EQ(FormatYearText(kYearFormatFourDigits, date, FALSE, 0), "? B.C.");
    date.year = 50;
    EXPECT_EQ(FormatYearText(kYearFormatFourDigits, date, FALSE, 0), "?? B.C.");
    // The year 50 and the era are kept from the step before; only the uncertainty changes.
    date.uncertainty = 2;
    EXPECT_EQ(FormatYearText(kYearFormatFourDigits, date, FALSE, 0), "5? B.C.");
}

TEST(DateFormatting, RomanNumerals) {
    struct Case {
        int n;
        const char* out;
    };
    // Zero gives an empty text. Up to 3999 the numerals are the usual ones. Beyond that the
    // thousands digit decides: 4001 gives the digit 4 followed by I, and 12005 gives the same MMV
    // as 2005.
    const std::vector<Case> cases = {{0, ""},          {4, "IV"},           {9, "IX"},       {14, "XIV"},
                                     {40, "XL"},       {90, "XC"},          {400, "CD"},     {900, "CM"},
                                     {1995, "MCMXCV"}, {3999, "MMMCMXCIX"}, {4001, "4I"},    {12005, "MMV"}};
    for (const Case& c : cases) EXPECT_EQ(FormatRomanNumeral(c.n), c.out) << c.n;
}

TEST(DateFormatting, ComponentOrdersAndMissingComponents) {
    struct Case {
        Options options;
        const char* field;
        const char* out;
    };
    // The separator printed is the one directly before the later component. Without a day,
    // month-day-year gives "September, 1995" with the second separator. With an unused middle
    // slot, day and year are joined by "-" and the "/" is never used. A component that stands
    // alone gets no separator.
    const std::vector<Case> cases = {
        {Order(M, D, Y), "18 September 1995", "September 18, 1995"},
        {Order(M, D, Y), "September 1995", "September, 1995"},
        {Order(M, D, Y), "1995", "1995"},
        {Order(Y, M, D, " ", " "), "18 September 1995", "1995 September 18"},
        {Order(D, N, Y, "/", "-"), "18 September 1995", "18-1995"},
        {Order(N, N, Y), "18 September 1995", "1995"},
        {Order(N, N, N), "18 September 1995", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(Date(c.field, c.options), c.out) << c.field;
}

TEST(DateFormatting, AsTypedPaths) {
    Options off = Order(M, D, Y);
    // With formatting off the typed text passes through unchanged, so "Sept." is not expanded to
    // the full month name.
    off.enabled = 0;
    fmttest::RecordingWriter writer;
    EXPECT_EQ(Date("18 Sept. 1995", off, 0, &writer), "18 Sept. 1995");
    // An assertion is used because the next line reads the first piece, which must exist.
    ASSERT_FALSE(writer.pieces.empty());
    EXPECT_NE(writer.pieces[0].style, 0) << "as typed keeps the element's style";
    // A leading "=" marks the text as literal. The sign is removed and the rest printed as typed,
    // whether formatting is off, as here, or on, as in the next line.
    EXPECT_EQ(Date("=18 Sept. 1995", off), "18 Sept. 1995");
    EXPECT_EQ(Date("=18 Sept. 1995", Order(M, D, Y)), "18 Sept. 1995");
    // Text in which no date is found is printed unchanged instead of being lost.
    EXPECT_EQ(Date("no date here", Order(M, D, Y)), "no date here");
    // The status words as typed, without the style override.
    for (const char* status : {"In Press", "Forthcoming", "Submitted", "Unpublished"}) {
        // Each call overwrites the writer passed in, so the first piece checked below belongs to
        // this status word and not to the one before.
        EXPECT_EQ(Date(status, Order(M, D, Y), 0, &writer), status);
        ASSERT_FALSE(writer.pieces.empty());
        EXPECT_EQ(writer.pieces[0].style, 0) << status;
    }
    EXPECT_EQ(Date("", Order(M, D, Y)), "");
}

TEST(DateFormatting, Ranges) {
    struct Case {
        Options options;
        const char* field;
        const char* out;
    };
    // Both ends of a range are formatted in full with the same options and joined by "-", so "May
    // 5-7, 1990" becomes "May 5, 1990-May 7, 1990". The second end is left out when the shown
    // components do not differ: with months only, "May 1990-May 1991" prints just "May", because
    // the years that differ are not shown.
    const std::vector<Case> cases = {
        {Order(Y, N, N), "1990-1992", "1990-1992"},
        {Order(Y, N, N), "May-June 1990", "1990"},
        {Order(M, N, N), "May-June 1990", "May-June"},
        {Order(M, N, N), "May 1990-May 1991", "May"},
        // Month and year: equal months and years print once; a month slot
        // neither date shows leaves the years to decide.
        {Order(M, Y, N), "1990-1992", "1990-1992"},
        {Order(M, Y, N), "May-June 1990", "May 1990-June 1990"},
        {Order(M, Y, N), "May 1990-May 1991", "May 1990-May 1991"},
        {Order(M, D, Y), "1990-1992", "1990-1992"},
        {Order(M, Y, N), "December 1990-January 1991", "December 1990-January 1991"},
        {Order(M, D, Y), "May 5-7, 1990", "May 5, 1990-May 7, 1990"},
        {Order(D, N, N), "5-7 May 1990", "5-7"},
    };
    for (const Case& c : cases) EXPECT_EQ(Date(c.field, c.options), c.out) << c.field;
}

TEST(DateFormatting, TheEndIsRedundantOnlyWhenEveryShownComponentIsEqual) {
    struct Case {
        Options options;
        const char* field;
        bool redundant;
    };
    // A component missing from both dates does not settle the matter: for "1990-1992" with month
    // and year shown, the years still make the end worth printing. With no component shown the
    // answer is false, so an empty comparison does not count as equal.
    const std::vector<Case> cases = {
        {Order(Y, N, N), "1990-1990", true},
        {Order(Y, N, N), "1990-1992", false},
        {Order(M, N, N), "May 1990-May 1992", true},
        {Order(M, Y, N), "May 1990-May 1990", true},
        {Order(M, Y, N), "1990-1992", false},
        {Order(M, Y, N), "May 1990-June 1990", false},
        {Order(M, D, Y), "1990-1992", false},
        {Order(M, D, Y), "5 May 1990-5 May 1990", true},
        {Order(N, N, N), "1990-1990", false},
    };
    for (const Case& c : cases) {
        // The question is answered from the options and the parsed value alone, so no record,
        // writer or style is set up.
        CDateElement element(20);
        element.SetOptions(c.options);
        CDateValue value(false);
        value.Parse(c.field);
        // The result is compared with FALSE first, so any non-zero answer counts as true.
        EXPECT_EQ(element.IsEndRedundant(value) != FALSE, c.redundant) << c.field;
    }
}

}  // namespace

/*
 * Checks the reading of free-form publication dates and the comparisons built on them. A text is
 * split into tokens, the tokens are classified, and from the classes come a start, an end and a
 * range flag. The large table fixes both the classes and the resulting dates, so a failure shows
 * which stage went wrong. Later tests use parsed values for searching, for before and after
 * questions and for sorting, where a zero part means "not given" and special high years stand for
 * words such as "In Press".
 */
#include "storage/value/date_value.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

// The classes of a text's tokens as one string: a word's class byte as a
// character ('@' no role, '`' YYMMDD, 'A'...'I'), a plain separator ',' and a
// range separator '-'.
std::string ClassString(std::string_view text) {
    CDateTokens t;
    // Splitting has to come first, since ClassifyTokens works on the tokens that SplitTokens left
    // in the same object.
    CDateValue::SplitTokens(text, t);
    CDateValue::ClassifyTokens(t);
    std::string s;
    for (BYTE c : t.classes) {
        if (c == date_class::kRangeSeparator)
            s += '-';
        else if (c == date_class::kSeparator)
            s += ',';
        else
            s += static_cast<char>(c);
    }
    return s;
}

// Zero in a field means the text did not give that part: "May 1990" is 1990, 5, 0.
struct Ymd {
    int year, month, day;
};

struct DateCase {
    const char* text;
    const char* classes;
    Ymd start;
    Ymd end;
    bool range;
    // The letter after the year, counted from 1: "1990a" gives 1 and "1990c" gives 3. The default
    // 0 means no letter.
    int suffix = 0;       // of the start
    int uncertainty = 0;  // of the start
    // 0 when no era is written, 1 for AD and 2 for BC. The year stays positive either way, so "50
    // B.C." has year 50.
    int era = 0;          // of the start
};

// GoogleTest finds this function by argument type and uses it to name the row in its messages.
// Without it the struct would be printed as raw bytes.
void PrintTo(const DateCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

// The end year of a range without an end. It equals the year that "In Press" gets in the table,
// the highest of the four status years, so an open range reaches past any year that can be read.
constexpr int kOpen = 0x7FFF;

// Text -> token classes, start, end and range flag.
const DateCase kDates[] = {
    // Status words: the whole text, any case.
    {"In Press", "@,@", {0x7FFF, 0, 0}, {0x7FFF, 0, 0}, false},
    {"in press", "@,@", {0x7FFF, 0, 0}, {0x7FFF, 0, 0}, false},
    {"FORTHCOMING", "@", {0x7FFE, 0, 0}, {0x7FFE, 0, 0}, false},
    {"Submitted", "@", {0x7FFD, 0, 0}, {0x7FFD, 0, 0}, false},
    {"unpublished", "@", {0x7FFC, 0, 0}, {0x7FFC, 0, 0}, false},
    // Years, letters, uncertain digits, circa.
    {"1990", "A", {1990, 0, 0}, {1990, 0, 0}, false},
    {"1990a", "I", {1990, 0, 0}, {1990, 0, 0}, false, 1},
    {"1990c", "A", {1990, 0, 0}, {1990, 0, 0}, false, 3},
    {"199?", "A", {1990, 0, 0}, {1990, 0, 0}, false, 0, 2},
    {"19??", "A", {1900, 0, 0}, {1900, 0, 0}, false, 0, 3},
    {"1990?", "A", {1990, 0, 0}, {1990, 0, 0}, false, 0, 1},
    {"1???", "A", {1000, 0, 0}, {1000, 0, 0}, false, 0, 4},
    {"c1850", "A", {1850, 0, 0}, {1850, 0, 0}, false},
    {"circa1850", "A", {1850, 0, 0}, {1850, 0, 0}, false},
    {"c199?", "A", {1990, 0, 0}, {1990, 0, 0}, false, 0, 2},
    {"50", "A", {1950, 0, 0}, {1950, 0, 0}, false},
    // Eras.
    {"50 B.C.", "A,H,H,", {50, 0, 0}, {50, 0, 0}, false, 0, 0, 2},
    {"50BC", "I", {50, 0, 0}, {50, 0, 0}, false, 0, 0, 2},
    {"1990 AD", "A,H", {1990, 0, 0}, {1990, 0, 0}, false, 0, 0, 1},
    {"AD 50", "H,A", {50, 0, 0}, {50, 0, 0}, false, 0, 0, 1},
    {"A.D. 50", "H,H,A", {50, 0, 0}, {50, 0, 0}, false, 0, 0, 1},
    // Months and days in their many orders.
    {"May 1990", "B,A", {1990, 5, 0}, {1990, 5, 0}, false},
    {"1990 May", "A,B", {1990, 5, 0}, {1990, 5, 0}, false},
    {"5/1990", "F-A", {1990, 5, 0}, {1990, 5, 0}, false},
    {"May-1990", "B-A", {1990, 5, 0}, {1990, 5, 0}, false},
    {"Sept. 1990", "B,A", {1990, 9, 0}, {1990, 9, 0}, false},
    {"12/5/90", "G-F-A", {1990, 12, 5}, {1990, 12, 5}, false},
    {"25/12/90", "E-G-A", {1990, 12, 25}, {1990, 12, 25}, false},
    {"12 May 1990", "G,B,A", {1990, 5, 12}, {1990, 5, 12}, false},
    {"May 5, 1990", "B,F,A", {1990, 5, 5}, {1990, 5, 5}, false},
    {"March 3rd 1990", "B,D,A", {1990, 3, 3}, {1990, 3, 3}, false},
    {"900512", "`", {1990, 5, 12}, {1990, 5, 12}, false},
    // Roman months.
    {"12.V.1990", "G,B,A", {1990, 5, 12}, {1990, 5, 12}, false},
    {"XII 1990", "B,A", {1990, 12, 0}, {1990, 12, 0}, false},
    // Seasons (expanded).
    {"Spring 1987", "B,A", {1987, 3, 0}, {1987, 6, 0}, true},
    {"Winter 1987", "B,A", {1987, 12, 0}, {1988, 3, 0}, true},
    {"Spring-Summer 1990", "B-B,A", {1990, 3, 0}, {1990, 9, 0}, true},
    {"Fall-Winter 1990", "B-B,A", {1990, 9, 0}, {1991, 3, 0}, true},
    {"Winter 1990 - March 1991", "B,A-B,A", {1990, 12, 0}, {1991, 3, 0}, true},
    {"Winter 1990-1991", "B,A-A", {1990, 12, 0}, {1991, 3, 0}, true},
    // Closed ranges.
    {"1990-1992", "A-A", {1990, 0, 0}, {1992, 0, 0}, true},
    {"1990 - 1992", "A-A", {1990, 0, 0}, {1992, 0, 0}, true},
    {"1990/1991", "A-A", {1990, 0, 0}, {1991, 0, 0}, true},
    {"1990-92", "A-A", {1990, 0, 0}, {1992, 0, 0}, true},
    {"1992-1990", "A-A", {1992, 0, 0}, {0, 0, 0}, false},
    {"1990b-1990a", "I-I", {1990, 0, 0}, {1990, 0, 0}, false, 2},  // A, B may be eras: no range
    {"1990d-1990c", "A-A", {1990, 0, 0}, {0, 0, 0}, false, 4},     // the letter runs backwards
    {"1990c-1990d", "A-A", {1990, 0, 0}, {1990, 0, 0}, true, 3},
    {"1990c May-June", "A,B-B", {1990, 5, 0}, {1990, 6, 30}, true, 3},
    {"May-June 50 BC", "B-B,A,H", {50, 5, 0}, {50, 6, 30}, true, 0, 0, 2},
    {"December-January 1990", "B-B,A", {1990, 12, 0}, {1991, 1, 31}, true},
    {"May 1990-June 1991", "B,A-B,A", {1990, 5, 0}, {1991, 6, 30}, true},
    {"Dec. 1990 - Jan. 1991", "B,A-B,A", {1990, 12, 0}, {1991, 1, 31}, true},
    {"January-February 1992", "B-B,A", {1992, 1, 0}, {1992, 2, 28}, true},  // February always 28
    {"5-7 May 1990", "F-F,B,A", {1990, 5, 5}, {1990, 5, 7}, true},
    {"5 May - 7 June 1990", "F,B-F,B,A", {1990, 5, 5}, {1990, 6, 7}, true},
    {"12/5/90-12/6/90", "G-F-A-G-F-A", {1990, 12, 5}, {1990, 12, 6}, true},
    // Open ranges.
    {"1990-", "A-", {1990, 0, 0}, {kOpen, 0, 0}, true},
    {"May 1990 -", "B,A-", {1990, 5, 0}, {kOpen, 0, 0}, true},
    {"Summer 1990-", "B,A-", {1990, 6, 0}, {kOpen, 0, 0}, true},
    // Garbage and no year.
    {"", "", {0, 0, 0}, {0, 0, 0}, false},
    {"n.d.", "@,@,", {0, 0, 0}, {0, 0, 0}, false},
    {"garbage", "@", {0, 0, 0}, {0, 0, 0}, false},
    {"-1990", "@", {0, 0, 0}, {0, 0, 0}, false},  // a text that opens with a separator is not read
    {"12MAY", "@", {0, 0, 0}, {0, 0, 0}, false},
    {"901390", "A", {0, 0, 0}, {0, 0, 0}, false},  // not YYMMDD, and beyond any year
    {"19901990199019901990", "@", {0, 0, 0}, {0, 0, 0}, false},
    {"99999999999999999999999A", "I", {0, 0, 0}, {0, 0, 0}, false},
    {"C99999", "A", {0, 0, 0}, {0, 0, 0}, false},
    {"9????", "A", {0, 0, 0}, {0, 0, 0}, false},  // five unknown digits: beyond any year
};

class DateTable : public ::testing::TestWithParam<DateCase> {};

// Some rows need more than one rule. In "Fall-Winter 1990" each season becomes a span of months,
// September and December begin them, and the end falls in March of 1991. "December-January 1990"
// has one year for two months, and as January comes before December the end moves to 1991. A range
// that ends in a month gets that month's last day, so "May-June" ends on the 30th. "1992-1990"
// runs backwards and is therefore no range.
TEST_P(DateTable, ReadsStartEndAndClasses) {
    const DateCase& c = GetParam();
    EXPECT_EQ(ClassString(c.text), c.classes);
    const CDateValue v(c.text);
    EXPECT_EQ(v.Start().year, c.start.year);
    EXPECT_EQ(v.Start().month, c.start.month);
    EXPECT_EQ(v.Start().day, c.start.day);
    EXPECT_EQ(v.End().year, c.end.year);
    EXPECT_EQ(v.End().month, c.end.month);
    EXPECT_EQ(v.End().day, c.end.day);
    EXPECT_EQ(v.IsRange(), c.range);
    EXPECT_EQ(v.Start().suffix, c.suffix);
    EXPECT_EQ(v.Start().uncertainty, c.uncertainty);
    EXPECT_EQ(v.Start().era, c.era);
    if (v.IsRange() && c.start.year != 0) {
        // A year taken from the other end comes with its letter and era.
        EXPECT_EQ(v.End().era, v.Start().era);
        // A range must not end before it begins, even when the table's own numbers would allow it.
        EXPECT_GE(CompareDateParts(v.End(), v.Start()), 0);
    }
}

// Makes one separate test of each table row, so a bad row does not hide the ones after it.
INSTANTIATE_TEST_SUITE_P(Dates, DateTable, ::testing::ValuesIn(kDates));

TEST(DateValue, UnexpandedSeasonsKeepTheSeasonAsMonth) {
    // False turns the expansion of seasons off. "Spring 1987" then stays a single date with a
    // season code in the month field, where the table above expects a range from March to June.
    CDateValue v(false);
    v.Parse("Spring 1987");
    EXPECT_EQ(v.Start().month, kSpring);
    EXPECT_EQ(v.Start().year, 1987);
    EXPECT_FALSE(v.IsRange());
    v.Parse("Autumn 1990");
    EXPECT_EQ(v.Start().month, kAutumn);
    // A March end written as such is not moved a year on.
    v.Parse("Spring 1990 - March 1991");
    EXPECT_TRUE(v.IsRange());
    // The season survives in a written range too: the start keeps its code while the end is an
    // ordinary month.
    EXPECT_EQ(v.Start().month, kSpring);
    EXPECT_EQ(v.End().year, 1991);
    EXPECT_EQ(v.End().month, 3);
}

TEST(DateValue, ParseReplacesThePreviousValue) {
    CDateValue v("1990-1992");
    ASSERT_TRUE(v.IsRange());
    // One object is parsed again and again here, so an end or a range flag left over from
    // "1990-1992" would show after the empty text.
    v.Parse("");
    EXPECT_EQ(v.Start(), CDatePart{});
    EXPECT_EQ(v.End(), CDatePart{});
    EXPECT_FALSE(v.IsRange());
    v.Parse("May 1990", 3);  // only "May"
    EXPECT_EQ(v.Start().month, 5);
    // A month without a year is kept, with the year at 0. HasYear() is the way to tell such a
    // value from a full date.
    EXPECT_EQ(v.Start().year, 0);
    const CDateValue empty;
    EXPECT_FALSE(empty.HasYear());
    EXPECT_TRUE(empty.ExpandsSeasons());
}

TEST(DateValue, ReadsOnlyTheFirst255Characters) {
    // "MAY", 250 spaces, "1990": the cut leaves "19", a two-digit year.
    const std::string text = "May" + std::string(250, ' ') + "1990";
    const CDateValue v(text);
    // "May" and the spaces take 253 of the 255 characters, so two digits of the year get in. Two
    // digits are read as a year of the 1900s, which gives 1919.
    EXPECT_EQ(v.Start().month, 5);
    EXPECT_EQ(v.Start().year, 1919);
}

// Matches: the first value is searched for, the second is a record's date.
struct MatchCase {
    const char* searched;
    const char* record;
    bool matches;
};

TEST(DateValue, MatchesTable) {
    // Matching has a direction. A part missing in the searched date matches anything, but one
    // missing in the record does not: "1990" finds "May 1990", while "May 1990" does not find
    // "1990". With ranges it is enough that the two spans touch, as 1988-1990 and 1990-1992 do in
    // 1990. "Spring 1990" is a range as well, March to June, so it finds May and misses August.
    const MatchCase cases[] = {
        {"1990", "1988-1992", true},     // single within a range
        {"1993", "1988-1992", false},
        {"1990", "May 1990", true},      // the searched date's missing month matches any
        {"May 1990", "1990", false},     // but the record's missing month does not
        {"May 1990", "May 12, 1990", true},
        {"1990", "1990a", true},
        {"1990a", "1990", false},
        {"1988-1992", "1990", true},     // a searched range holds a single date
        {"1988-1992", "1993", false},
        {"1988-1990", "1990-1992", true},// ranges overlap at 1990
        {"1985-1987", "1988-1992", false},
        {"Spring 1990", "May 1990", true},
        {"Spring 1990", "August 1990", false},
        {"1990-", "2005", true},         // an open range reaches every later year
        {"1990-", "1989", false},
        {"In Press", "in press", true},
        {"1990", "In Press", false},
        {"12/5/90", "5/12/90", false},
        {"December 5, 1990", "12/5/90", true},
    };
    for (const MatchCase& c : cases) {
        // The order matters: the searched value is the object and the record is the argument.
        const CDateValue searched(c.searched), record(c.record);
        EXPECT_EQ(searched.Matches(record), c.matches) << c.searched << " ~ " << c.record;
    }
}

TEST(DateValue, ComparisonsTable) {
    struct Case {
        const char* value;
        const char* part;  // its start is the searched date part
        // Three of the answers hang together: where a row is equal it is also before-or-equal, but
        // neither before nor after.
        bool before, after, beforeOrEqual, equals;
    };
    // Parts that the searched date leaves at zero are skipped, so "May 1990" equals "1990". The
    // other way round the value's own missing month counts as 0, which is less than 5, so "1990"
    // lies before "May 1990". The letters follow the same rule: "1990a" equals "1990", but "1990"
    // is before "1990b". A text without a date has year 0 and comes before 1990.
    const Case cases[] = {
        {"1 December 1990", "15 May 1990", false, true, false, false},
        {"1 May 1990", "15 May 1990", true, false, true, false},
        {"1990", "May 1990", true, false, true, false},
        {"May 1990", "1990", false, false, true, true},
        {"1989", "1990", true, false, true, false},
        {"In Press", "2020", false, true, false, false},
        {"1990a", "1990", false, false, true, true},
        {"1990", "1990b", true, false, true, false},
        {"n.d.", "1990", true, false, true, false},
    };
    for (const Case& c : cases) {
        const CDateValue v(c.value);
        // Only the start is taken, so these four comparisons see a single date even if the text
        // were a range.
        const CDatePart part = CDateValue(c.part).Start();
        EXPECT_EQ(v.IsBefore(part), c.before) << c.value << " / " << c.part;
        EXPECT_EQ(v.IsAfter(part), c.after) << c.value << " / " << c.part;
        EXPECT_EQ(v.IsBeforeOrEqual(part), c.beforeOrEqual) << c.value << " / " << c.part;
        EXPECT_EQ(v.EqualsDate(part), c.equals) << c.value << " / " << c.part;
    }

    // Ends: a range's end, else the start.
    EXPECT_TRUE(CDateValue("1988-1992").IsEndAfter(CDateValue("1990")));
    // The end equals the searched year here, so it is not after it, and the next check shows that
    // after-or-equal does hold.
    EXPECT_FALSE(CDateValue("1988-1990").IsEndAfter(CDateValue("1990")));
    EXPECT_TRUE(CDateValue("1988-1990").IsEndAfterOrEqual(CDateValue("1990")));
    EXPECT_FALSE(CDateValue("1985").IsEndAfterOrEqual(CDateValue("1988-1990")));
    EXPECT_TRUE(CDateValue("1991").IsEndAfter(CDateValue("1988-1990")));
    // The open end is 0x7FFF, that is 32767, and so lies beyond the year 3000.
    EXPECT_TRUE(CDateValue("1990-").IsEndAfter(CDateValue("3000")));
}

TEST(DateValue, SortingAShuffledListGivesDateOrder) {
    const std::vector<std::string> expected = {
        "n.d.",        "50 B.C.",     "c1850",     "19??",          "50",
        "1989",        "1990",        "1990-1992", "1990-",         "Spring 1990",
        "5/1990",      "12/5/90",     "25/12/90",  "1990a",         "1990b",
        "1991",        "Winter 1991", "2005",      "Unpublished",   "Submitted",
        "Forthcoming", "In Press",
    };
    std::mt19937 rng(20240611);
    for (int round = 0; round < 20; ++round) {
        std::vector<std::string> texts = expected;
        std::shuffle(texts.begin(), texts.end(), rng);
        std::vector<CDateValue> values;
        for (const std::string& t : texts) values.emplace_back(t);
        std::vector<std::size_t> order(texts.size());
        // Indexes are sorted in place of the values, so each parsed date can be traced back to its
        // text afterwards.
        for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
        // std::sort may swap elements that compare equal, so a tie between two entries could come
        // out in either order. The expected list therefore relies on Compare telling each
        // neighbouring pair apart.
        std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
            return CDateValue::Compare(values[a], values[b]) < 0;
        });
        std::vector<std::string> sorted;
        for (std::size_t i : order) sorted.push_back(texts[i]);
        ASSERT_EQ(sorted, expected) << "round " << round;
    }
}

TEST(DateValue, CompareDatePartsOrdersYearSuffixMonthDay) {
    // Fields that are not named start at zero, so this date has no letter, while the next one has
    // the letter "a".
    CDatePart a{.month = 12, .day = 31, .year = 1990};
    CDatePart b{.month = 1, .day = 1, .year = 1990, .suffix = 1};
    EXPECT_LT(CompareDateParts(a, b), 0);  // the suffix outranks the month
    EXPECT_GT(CompareDateParts(b, a), 0);
    CDatePart status{.year = kYearUnpublished};
    CDatePart far{.year = kMaxReadYear};
    // Unpublished is the lowest of the status years in the table, so if it lies above the highest
    // year that can be read, the others do too.
    EXPECT_GT(CompareDateParts(status, far), 0);
    // Only the searched part's non-zero components count.
    EXPECT_EQ(CompareDateToSearched(a, CDatePart{.year = 1990}), 0);
    EXPECT_EQ(CompareDateToSearched(a, CDatePart{.month = 12}), 0);
    // With just a day to look for, the days alone decide: 31 against 30.
    EXPECT_GT(CompareDateToSearched(a, CDatePart{.day = 30}), 0);
}

}  // namespace

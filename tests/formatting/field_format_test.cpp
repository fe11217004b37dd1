// The title, journal, date, keyword and page number records: default bytes,
// the journal record's two layouts, round trips and the text limits.

#include <gtest/gtest.h>

#include "formatting/field_format.h"
#include "tests/formatting/record_bytes.h"

namespace fmttest {
namespace {

// Compares the defaults of five records with bytes written out by hand, so a changed default or
// member order shows up even where Store and Load still agree with each other. The title record is
// a single byte, and its caption id is checked on the object because it is not stored.
TEST(FieldFormatRecords, DefaultsArchiveAsTheLayoutTablesGive) {
    CTitleFormatDlg title(5297);
    EXPECT_EQ(Store(title), Bytes({0x00}));
    EXPECT_EQ(title.m_nCaptionID, 5297u);
    CTitleFormatDlg headline(5297, kTitleCaseHeadline);
    EXPECT_EQ(Store(headline), Bytes({0x03}));

    CJournalFormatDlg journal;
    // One byte for the title case and one for an empty string. This string is stored in the short
    // form, where empty takes 1 byte, unlike the texts of the date and page records, which take 4
    // even when empty.
    EXPECT_EQ(Store(journal), Bytes({0x00, 0x00}));

    CDateFormatDlg date(5143);
    ByteString d;
    // Each separator of one character takes 5 bytes, so the record is 2 + 5 + 1 + 5 + 5 = 18 bytes
    // long.
    d({0x01, 0x02}).Plain("/")({0x03}).Plain("/")({0x03, 0x03, 0x00, 0x01, 0x00});
    EXPECT_EQ(Store(date), d.bytes());
    EXPECT_EQ(d.bytes().size(), 18u);
    EXPECT_EQ(date.m_nCaptionID, 5143u);

    CKeywordFormatDlg keywords;
    EXPECT_EQ(Store(keywords), ByteString().Plain("/").bytes());

    CPageNumberFormatDlg pages;
    ByteString p;
    // Four empty texts come first and the range format byte last, 4 * 4 + 1 = 17 bytes in all.
    p.Plain("").Plain("").Plain("").Plain("")({0x00});
    EXPECT_EQ(Store(pages), p.bytes());
}

TEST(JournalFormatDlg, ThePathNeverReachesTheFileAndReadingKeepsIt) {
    CJournalFormatDlg journal;
    journal.m_nTitleCase = kTitleCaseUppercase;
    journal.m_strJournalListPath = "/home/u/Lists/Medicine.bjl";
    // The second byte is the length of an empty string, although a path is set. The place is kept
    // in the layout, but a path from one machine does not travel with the style.
    EXPECT_EQ(Store(journal), Bytes({0x01, 0x00}));

    // A path stored by someone else is dropped; the member stays.
    ByteString stored;
    // Title case 02, string length 03 and its three characters make 5 bytes. The 7E behind them
    // belongs to whatever follows and must stay unread.
    stored({0x02, 0x03})("abc")({0x7E});
    CJournalFormatDlg back;
    // A preset value separates the possible outcomes: taking over the stored path would give "abc"
    // and clearing the member would give an empty text.
    back.m_strJournalListPath = "kept";
    // The unwanted string still has to be read past. If it were left in place, the next record
    // would start in the middle of it.
    EXPECT_EQ(Load(stored.bytes(), back, 1025), 5u);
    EXPECT_EQ(back.m_nTitleCase, 2);
    EXPECT_EQ(back.m_strJournalListPath, "kept");
}

TEST(JournalFormatDlg, StylesBefore1024HaveALeadingByte) {
    // The same bytes read one byte further in a style older than 1024:
    // ignored byte 09, title case 03, empty string; else title case 09 and
    // the empty string 00.
    const Bytes bytes = {0x09, 0x03, 0x00, 0x7E};
    struct Case {
        std::uint16_t version;  // 0: no document on the archive
        std::size_t consumed;
        int titleCase;
    };
    // 1023 and 1024 lie on either side of the change. An archive without a document is read in the
    // newer layout, like 1024 and 1025.
    const Case cases[] = {{1000, 3, 3}, {1023, 3, 3}, {1024, 2, 9}, {1025, 2, 9}, {0, 2, 9}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        // The newer layout needs an input of its own. Given the four bytes above, it would take 09
        // as the title case and 03 as a string length, with only two bytes left to read. In both
        // inputs the 7E must remain unread.
        const Bytes input = c.consumed == 3 ? bytes : Bytes{0x09, 0x00, 0x7E};
        CJournalFormatDlg journal;
        EXPECT_EQ(Load(input, journal, c.version), c.consumed);
        EXPECT_EQ(journal.m_nTitleCase, c.titleCase);
    }
}

TEST(FieldFormatRecords, EveryMemberSurvivesARoundTrip) {
    CDateFormatDlg date;
    // The enabled flag and the padding flag are both set to the opposite of their defaults, so a
    // copy that kept its own values would not match.
    date.m_bEnabled = 0;
    date.m_nFirstComponent = kDateComponentMonth;
    date.m_strFirstSeparator = " ";
    date.m_nSecondComponent = kDateComponentDay;
    date.m_strSecondSeparator = ", ";
    date.m_nThirdComponent = kDateComponentYear;
    date.m_nMonthFormat = kMonthFormatRoman;
    date.m_nDayFormat = kDayFormatRoman;
    date.m_nYearFormat = kYearFormatRoman;
    date.m_bPadWithZeros = 1;
    const Bytes dateBytes = Store(date);
    CDateFormatDlg dateBack;
    EXPECT_EQ(Load(dateBytes, dateBack), dateBytes.size());
    // Comparing the stored images covers the members that are not checked by name afterwards.
    EXPECT_EQ(Store(dateBack), dateBytes);
    EXPECT_EQ(dateBack.m_nMonthFormat, kMonthFormatRoman);
    EXPECT_EQ(dateBack.m_strSecondSeparator.GetText(), ", ");
    EXPECT_EQ(dateBack.m_bPadWithZeros, 1);

    CPageNumberFormatDlg pages;
    pages.m_strSinglePreceding = "p. ";
    pages.m_strSingleFollowing = ".";
    pages.m_strRangePreceding = "pp. ";
    // An empty text between filled members shows that its length is stored too and that the range
    // format behind it is still found.
    pages.m_strRangeFollowing = "";
    pages.m_nRangeFormat = kPageRangeMLA;
    const Bytes pageBytes = Store(pages);
    CPageNumberFormatDlg pagesBack;
    EXPECT_EQ(Load(pageBytes, pagesBack), pageBytes.size());
    EXPECT_EQ(Store(pagesBack), pageBytes);
    EXPECT_EQ(pagesBack.m_nRangeFormat, kPageRangeMLA);
    EXPECT_EQ(pagesBack.m_strRangePreceding.GetText(), "pp. ");

    CKeywordFormatDlg keywords;
    keywords.m_strSeparator = "; ";
    CKeywordFormatDlg keywordsBack;
    Load(Store(keywords), keywordsBack);
    EXPECT_EQ(keywordsBack.m_strSeparator.GetText(), "; ");

    CTitleFormatDlg title(0, kTitleCaseLowercase);
    CTitleFormatDlg titleBack;
    // The caption id is passed as 0 and takes no part in the archive: one byte is the complete
    // record.
    EXPECT_EQ(Load(Store(title), titleBack), 1u);
    EXPECT_EQ(titleBack.m_nTitleCase, kTitleCaseLowercase);
}

TEST(PageNumberFormatDlg, RangeButtonsAreNotInValueOrder) {
    EXPECT_EQ(CPageNumberFormatDlg::RangeFormatOfButton(2249), kPageRangeFull);
    EXPECT_EQ(CPageNumberFormatDlg::RangeFormatOfButton(2250), kPageRangeAbbreviated);
    EXPECT_EQ(CPageNumberFormatDlg::RangeFormatOfButton(2251), kPageRangeChicago);
    EXPECT_EQ(CPageNumberFormatDlg::RangeFormatOfButton(2252), kPageRangeStartOnly);
    EXPECT_EQ(CPageNumberFormatDlg::RangeFormatOfButton(2253), kPageRangeMLA);
    // The id after the last button gives -1, which has to be told apart from a real range format
    // before the result is used.
    EXPECT_EQ(CPageNumberFormatDlg::RangeFormatOfButton(2254), -1);
}

TEST(FieldFormatRecords, TextsOfSixtyFourCharactersAreRefused) {
    const char* len63 = "Please enter no more than 63 characters.";
    const LimitCase cases[] = {
        {"date defaults", [] { return CDateFormatDlg().Validate(); }, nullptr, 0, 0, nullptr},
        {"date first separator of 63",
         [] {
             CDateFormatDlg d;
             // 63 characters is the longest text accepted, and 64 in the next case is the first
             // length refused.
             d.m_strFirstSeparator = Chars(63);
             return d.Validate();
         },
         nullptr, 0, 0, nullptr},
        {"date second separator of 64",
         [] {
             CDateFormatDlg d;
             d.m_strSecondSeparator = Chars(64);
             return d.Validate();
         },
         "m_strSecondSeparator", 3128, 2240, len63},
        {"keyword separator of 64",
         [] {
             CKeywordFormatDlg k;
             k.m_strSeparator = Chars(64);
             return k.Validate();
         },
         "m_strSeparator", 3131, 2239, len63},
        {"page texts of 63",
         [] {
             CPageNumberFormatDlg p;
             // All four texts stand at the limit together, so the case fails if any one of them
             // has a smaller limit.
             p.m_strSinglePreceding = p.m_strSingleFollowing = Chars(63);
             p.m_strRangePreceding = p.m_strRangeFollowing = Chars(63);
             return p.Validate();
         },
         nullptr, 0, 0, nullptr},
        {"page range preceding of 64",
         [] {
             CPageNumberFormatDlg p;
             p.m_strRangePreceding = Chars(64);
             return p.Validate();
         },
         "m_strRangePreceding", 3132, 2241, len63},
        {"title: no limits",
         [] {
             CTitleFormatDlg t;
             // Validate checks no range for the title case, so even 999 passes. Code that sets
             // this member has to supply a valid value itself.
             t.m_nTitleCase = 999;
             return t.Validate();
         },
         nullptr, 0, 0, nullptr},
    };
    ExpectLimits(cases);
}

}  // namespace
}  // namespace fmttest

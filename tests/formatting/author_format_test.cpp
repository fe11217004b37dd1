// The author option records: their defaults as bytes, the in-text page's
// archive order, every member surviving a round trip, and the limits that
// Validate enforces with the member and message it names.

#include <gtest/gtest.h>

#include "formatting/author_format.h"
#include "tests/formatting/record_bytes.h"

namespace fmttest {
namespace {

// Builds the bytes that both sheets archive after their list page, so a changed default of the
// separators, names or text page is entered once for both layouts. The three separators come
// first, then six single bytes for the names page, then the four empty texts. A text of n
// characters takes n + 4 bytes on file and an empty one still takes 4, which makes the block 9 + 6
// + 10 + 6 + 16 = 47 bytes long.
ByteString SharedPagesDefault() {
    ByteString b;
    b.Plain(" and ").Plain(", ").Plain(", and ");
    b({0x01, 0x00, 0x00, 0x01, 0x00, 0x00});
    b.Plain("").Plain("").Plain("").Plain("");
    return b;
}

TEST(AuthorFormatSheet, DefaultArchivesAsTheLayoutTableGives) {
    ByteString want;
    // Counts are 16-bit with the low byte first, so 01 00 is a list-first count of 1 and 04 00 an
    // if-at-least count of 4.
    want({0x00, 0x01, 0x00, 0x04, 0x00}).Plain(" and others")({0x00}).Plain("Anon.")({0x00}).Plain("-----");
    const Bytes shared = SharedPagesDefault().bytes();
    Bytes expected = want.bytes();
    expected.insert(expected.end(), shared.begin(), shared.end());

    CAuthorFormatSheet sheet(5121);
    const Bytes bytes = Store(sheet);
    // The list page takes 5 + 15 + 1 + 9 + 1 + 9 = 40 bytes and the shared pages 47. The size is
    // checked apart from the content so that a wrong string length in the helper and in the sheet
    // cannot agree unnoticed.
    EXPECT_EQ(bytes.size(), 87u);
    EXPECT_EQ(bytes, expected);
    // The caption id is held in memory only: the 87 bytes above have no place for it.
    EXPECT_EQ(sheet.m_nCaptionID, 5121u);
}

TEST(InTextAuthorFormatSheet, DefaultArchivesListFirstBeforeIfAtLeast) {
    ByteString want;
    // The first-citation block is 5 + 15 = 20 bytes long, so the later-citation block starts at
    // offset 20. After the two blocks this page has one byte and one text, without the
    // repeated-author byte and replacement of the other sheet: 20 + 20 + 1 + 9 + 47 = 97.
    want({0x00, 0x01, 0x00, 0x04, 0x00}).Plain(" and others");
    want({0x00, 0x01, 0x00, 0x04, 0x00}).Plain(" and others");
    want({0x00}).Plain("Anon.");
    const Bytes shared = SharedPagesDefault().bytes();
    Bytes expected = want.bytes();
    expected.insert(expected.end(), shared.begin(), shared.end());

    CInTextAuthorFormatSheet sheet;
    EXPECT_EQ(Store(sheet), expected);
    EXPECT_EQ(expected.size(), 97u);

    // With four different counts the order on file is first list first,
    // first if at least, later list first, later if at least.
    sheet.m_listPage.m_nFirstIfAtLeast = 0x11;
    // The defaults repeat 1 and 4 in both blocks, so they could not show two blocks being swapped.
    // Four distinct values can.
    sheet.m_listPage.m_nFirstListFirst = 0x22;
    sheet.m_listPage.m_nLaterIfAtLeast = 0x33;
    sheet.m_listPage.m_nLaterListFirst = 0x44;
    const Bytes bytes = Store(sheet);
    EXPECT_EQ(bytes[1], 0x22);
    EXPECT_EQ(bytes[3], 0x11);
    // Offset 21 is the later block's start at 20 plus its leading byte, and 23 lies one 16-bit
    // count further on. The offsets hold only while the first abbreviation is the 11-character
    // default, since a longer text would push the later block back.
    EXPECT_EQ(bytes[21], 0x44);
    EXPECT_EQ(bytes[23], 0x33);

    CInTextAuthorFormatSheet back;
    // Store and Load must agree on the unusual order. The returned size shows that the whole image
    // was consumed.
    EXPECT_EQ(Load(bytes, back), bytes.size());
    EXPECT_EQ(back.m_listPage.m_nFirstIfAtLeast, 0x11);
    EXPECT_EQ(back.m_listPage.m_nFirstListFirst, 0x22);
    EXPECT_EQ(back.m_listPage.m_nLaterIfAtLeast, 0x33);
    EXPECT_EQ(back.m_listPage.m_nLaterListFirst, 0x44);
}

TEST(AuthorFormatSheet, EveryMemberSurvivesARoundTrip) {
    CAuthorFormatSheet sheet;
    CAuthorListPage& list = sheet.m_listPage;
    list.m_bAbbreviated = 1;
    list.m_nListFirst = 3;
    // 32768 is 0x8000, the highest count this page accepts. Read back as a signed 16-bit number it
    // would turn into -32768, so the value guards the unsigned reading.
    list.m_nIfAtLeast = 32768;
    // The lambda is called on the spot to supply the run array. Its one italic run covers 4
    // characters, the full length of "abbr", so styled text is put through the archive as well as
    // plain text.
    list.m_strAbbreviation = CStyledString("abbr", [] {
        CStyleRunArray runs;
        runs.Add(CStyleRun(kStyleItalic, 12, "Arial", 4));
        return runs;
    }());
    list.m_nEmptyAuthor = kEmptyAuthorPrintText;
    list.m_strSubstitute = "sub";
    list.m_nRepeatedAuthors = kRepeatedAuthorsSuppress;
    // A new sheet starts with "-----" here, so an empty text proves that reading replaces the
    // default even when nothing was stored.
    list.m_strReplacement = "";
    sheet.m_separatorsPage.m_strBetweenTwo = " & ";
    sheet.m_separatorsPage.m_strBetweenEach = "; ";
    sheet.m_separatorsPage.m_strBeforeLast = "; & ";
    CAuthorNamesPage& names = sheet.m_namesPage;
    names.m_nFirstOrder = 2;
    names.m_nFirstInitials = 5;
    names.m_nFirstCapitals = 1;
    names.m_nOtherOrder = 3;
    names.m_nOtherInitials = 4;
    names.m_nOtherCapitals = 2;
    sheet.m_textPage.m_strSinglePreceding = "a";
    sheet.m_textPage.m_strSingleFollowing = "b";
    sheet.m_textPage.m_strMultiplePreceding = "c";
    sheet.m_textPage.m_strMultipleFollowing = "d";

    const Bytes bytes = Store(sheet);
    CAuthorFormatSheet back;
    EXPECT_EQ(Load(bytes, back), bytes.size());
    // Storing the copy again compares all archived members at once. It would still pass for a
    // member that Store leaves out, because both images would lack it, and the checks by name
    // below cover that for the members they list.
    EXPECT_EQ(Store(back), bytes);
    EXPECT_EQ(back.m_listPage.m_nIfAtLeast, 32768);
    EXPECT_EQ(back.m_listPage.m_strAbbreviation, list.m_strAbbreviation);
    EXPECT_EQ(back.m_listPage.m_strReplacement.GetText(), "");
    EXPECT_EQ(back.m_namesPage.m_nFirstInitials, 5);
    EXPECT_EQ(back.m_namesPage.m_nOtherCapitals, 2);
    EXPECT_EQ(back.m_textPage.m_strMultipleFollowing.GetText(), "d");
}

TEST(AuthorFormatSheet, IntMembersKeepTheirLowBitsOnFile) {
    CAuthorFormatSheet sheet;
    sheet.m_listPage.m_nListFirst = 0x12345;  // uint16: 0x2345
    sheet.m_namesPage.m_nFirstOrder = 0x1FF;  // byte: 0xFF
    const Bytes bytes = Store(sheet);
    EXPECT_EQ(bytes[1], 0x45);
    EXPECT_EQ(bytes[2], 0x23);
    CAuthorFormatSheet back;
    Load(bytes, back);
    // Storing does not refuse a value that is too large: 0x12345 loses its top digit and returns
    // as 0x2345. Range checks belong to Validate, which has to run before the sheet is stored.
    EXPECT_EQ(back.m_listPage.m_nListFirst, 0x2345);
    EXPECT_EQ(back.m_namesPage.m_nFirstOrder, 0xFF);  // zero-extended
}

TEST(AuthorFormatSheet, ACutImageIsAnEndOfFile) {
    CAuthorFormatSheet sheet;
    Bytes bytes = Store(sheet);
    // Of the 87 bytes, 40 are the list page and 9 the first separator, so the cut at 50 leaves
    // just one byte of the second separator. The read therefore fails inside a string, not neatly
    // between two members.
    bytes.resize(50);
    CAuthorFormatSheet back;
    try {
        Load(bytes, back);
        // Reached only if Load returns normally. An exception of another type is not caught here
        // and fails the test by itself.
        FAIL() << "read past the end";
    } catch (const CArchiveException& e) {
        EXPECT_EQ(e.m_cause, CArchiveException::endOfFile);
    }
}

TEST(AuthorFormatSheet, ValidateNamesTheFirstMemberOutsideItsLimit) {
    using S = CAuthorFormatSheet;
    using T = CInTextAuthorFormatSheet;
    // The upper limit depends on the sheet: 32768 passes for the first one, while the in-text
    // sheet refuses it and stops at 32000.
    const char* range32768 = "Please enter an integer between 0 and 32768.";
    const char* range32000 = "Please enter an integer between 0 and 32000.";
    // List page texts may have 255 characters, separators and text page entries 63. Each limit is
    // inclusive, which is why the cases come as 255 and 256 or 63 and 64.
    const char* len255 = "Please enter no more than 255 characters.";
    const char* len63 = "Please enter no more than 63 characters.";
    // A null member name marks a case that Validate must accept.
    const LimitCase cases[] = {
        {"defaults", With<S>([](S&) {}), nullptr, 0, 0, nullptr},
        {"in-text defaults", With<T>([](T&) {}), nullptr, 0, 0, nullptr},
        {"if at least 32768", With<S>([](S& s) { s.m_listPage.m_nIfAtLeast = 32768; }), nullptr, 0, 0, nullptr},
        {"counts of 0", With<S>([](S& s) { s.m_listPage.m_nIfAtLeast = s.m_listPage.m_nListFirst = 0; }),
         nullptr, 0, 0, nullptr},
        {"if at least 32769", With<S>([](S& s) { s.m_listPage.m_nIfAtLeast = 32769; }), "m_nIfAtLeast", 3123,
         2239, range32768},
        {"list first -1", With<S>([](S& s) { s.m_listPage.m_nListFirst = -1; }), "m_nListFirst", 3123, 2240,
         range32768},
        {"in-text if at least 32768", With<T>([](T& s) { s.m_listPage.m_nFirstIfAtLeast = 32768; }),
         "m_nFirstIfAtLeast", 3124, 2239, range32000},
        {"in-text counts at 32000 and 0",
         With<T>([](T& s) {
             // Each pair of counts has one member at the top of the range and one at 0, so both
             // ends are shown to be allowed.
             s.m_listPage.m_nFirstIfAtLeast = s.m_listPage.m_nLaterListFirst = 32000;
             s.m_listPage.m_nFirstListFirst = s.m_listPage.m_nLaterIfAtLeast = 0;
         }),
         nullptr, 0, 0, nullptr},
        {"in-text later list first 32001", With<T>([](T& s) { s.m_listPage.m_nLaterListFirst = 32001; }),
         "m_nLaterListFirst", 3124, 2243, range32000},
        {"abbreviation of 255", With<S>([](S& s) { s.m_listPage.m_strAbbreviation = Chars(255); }), nullptr, 0,
         0, nullptr},
        {"abbreviation of 256", With<S>([](S& s) { s.m_listPage.m_strAbbreviation = Chars(256); }),
         "m_strAbbreviation", 3123, 2241, len255},
        {"replacement of 256", With<S>([](S& s) { s.m_listPage.m_strReplacement = Chars(256); }),
         "m_strReplacement", 3123, 2243, len255},
        {"in-text substitute of 256", With<T>([](T& s) { s.m_listPage.m_strSubstitute = Chars(256); }),
         "m_strSubstitute", 3124, 2245, len255},
        {"separator of 63", With<S>([](S& s) { s.m_separatorsPage.m_strBetweenEach = Chars(63); }), nullptr, 0,
         0, nullptr},
        {"separator of 64", With<S>([](S& s) { s.m_separatorsPage.m_strBetweenEach = Chars(64); }),
         "m_strBetweenEach", 3126, 2240, len63},
        {"in-text separator of 64", With<T>([](T& s) { s.m_separatorsPage.m_strBeforeLast = Chars(64); }),
         "m_strBeforeLast", 3126, 2241, len63},
        {"text page of 64", With<S>([](S& s) { s.m_textPage.m_strMultipleFollowing = Chars(64); }),
         "m_strMultipleFollowing", 3127, 2242, len63},
        {"the first page is checked first",
         With<S>([](S& s) {
             // Two members are over their limits, and the text page is set first on purpose. The
             // expected answer is still the list page's substitute, so the order of checking
             // decides, not the order of assignment.
             s.m_textPage.m_strSinglePreceding = Chars(64);
             s.m_listPage.m_strSubstitute = Chars(256);
         }),
         "m_strSubstitute", 3123, 2242, len255},
    };
    ExpectLimits(cases);
}

}  // namespace
}  // namespace fmttest

/*
 * Checks two layers of message text: filling in numbered markers, and looking up stored texts by
 * numeric id. AfxFormatStrings is driven with literal patterns, while the later tests go through
 * the string table. The expected texts are pinned here word for word, so editing one of those
 * table entries means editing its expectation too.
 */
#include "platform/core/string_resource.h"

#include <gtest/gtest.h>

#include "platform/core/report.h"
#include "resources/string_table.h"

namespace {

// A marker is a percent sign followed by one digit from 1; the rest of the pattern passes through
// unchanged. In "%%1" the first percent sign is kept and "%1" becomes "a", giving "%a". A marker
// beyond the last insert becomes empty text.
TEST(AfxFormatStrings, ReplacesNumberedMarkersOnly) {
    const struct {
        const char* pattern;
        std::initializer_list<CString> inserts;
        const char* expected;
    } cases[] = {
        {"Cannot rename %1: taken.", {"Notes"}, "Cannot rename Notes: taken."},
        {"%2 before %1", {"a", "b"}, "b before a"},
        {"%1 and %1", {"x"}, "x and x"},
        {"missing %2 insert", {"a"}, "missing  insert"},
        {"no inserts %1", {}, "no inserts "},
        {"%ld records, %s", {"a"}, "%ld records, %s"},
        {"100% sure", {"a"}, "100% sure"},
        {"trailing %", {"a"}, "trailing %"},
        {"%0 is no marker", {"a"}, "%0 is no marker"},
        {"%%1", {"a"}, "%a"},
        // An insert is not scanned again.
        {"%1", {"%2"}, "%2"},
        {"%12", {"a"}, "a2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pattern);
        EXPECT_EQ(AfxFormatStrings(c.pattern, c.inserts), c.expected);
    }
}

TEST(StringTable, LoadsExactTexts) {
    CString text;
    EXPECT_TRUE(AfxLoadString(5163, text));
    EXPECT_EQ(text, "One record changed.\n%ld records changed.");
    // text still holds the message of 5163 here, so the next check proves that a failed load also
    // clears its output.
    EXPECT_FALSE(AfxLoadString(4095, text));
    EXPECT_EQ(text, "");
    EXPECT_EQ(LoadStringResource(4132), "A filename cannot contain any of the following characters:\n\t\\/:*?\"<>|");
    // Guillemets are Windows-1252 bytes 0xAB and 0xBB.
    EXPECT_EQ(LoadStringResource(5183), "There is a missing \xAB, please correct this error.");
    EXPECT_EQ(LoadStringResource(5127), "There is a missing \xBB, please correct this error.");

    CString formatted;
    AfxFormatString2(formatted, 4115, "Nature", "Nat.");
    EXPECT_EQ(formatted, "Replace existing \"Nature\" with \"Nat.\"?");
    AfxFormatString1(formatted, 4128, "Papers");
    EXPECT_EQ(formatted, "An attempt was made to access a record that has been deleted from Papers.");
}

TEST(StringTable, HoldsEveryMessageTheReportingPathShows) {
    for (UINT id : {AFX_IDP_NO_ERROR_AVAILABLE, AFX_IDP_INVALID_FILENAME, AFX_IDP_FAILED_TO_OPEN_DOC,
                    AFX_IDP_FAILED_TO_SAVE_DOC, AFX_IDP_ASK_TO_SAVE, AFX_IDP_FAILED_TO_CREATE_DOC}) {
        EXPECT_TRUE(resources::FindString(id).has_value()) << id;
    }
    // The file messages name the file.
    for (UINT id = AFX_IDP_FAILED_INVALID_FORMAT; id <= AFX_IDP_FAILED_IO_ERROR_WRITE; ++id) {
        SCOPED_TRACE(id);
        EXPECT_NE(LoadStringResource(id).find("%1"), CString::npos);
    }
    for (UINT cause = 1; cause <= 14; ++cause) {
        SCOPED_TRACE(cause);
        EXPECT_NE(LoadStringResource(AFX_IDP_FILE_CAUSE + cause).find("%1"), CString::npos);
    }
}

}  // namespace

// The import window's file text: how a file's bytes become the window's
// text (UTF-8 decoded, every line end one CR) and are written back in the
// form they were read in.
#include <gtest/gtest.h>

#include "interchange/import_file_text.h"

namespace {

struct TextCase {
    const char* name;
    CString bytes;
    CString text;       // what the window shows
    bool utf8;
    CString lineEnd;
    CString writtenBack;  // the window's text saved again
};

const TextCase kCases[] = {
    {"crlf", "TY  - JOUR\r\nER  - \r\n", "TY  - JOUR\rER  - \r", false, "\r\n", "TY  - JOUR\r\nER  - \r\n"},
    {"lf", "a\nb", "a\rb", false, "\n", "a\nb"},
    {"cr", "a\rb\r", "a\rb\r", false, "\r", "a\rb\r"},
    {"no line end", "one line", "one line", false, "\n", "one line"},
    {"empty", "", "", false, "\n", ""},
    {"mixed ends take the first", "a\r\nb\nc\rd", "a\rb\rc\rd", false, "\r\n", "a\r\nb\r\nc\r\nd"},
    {"utf8", "K\xC3\xB6ln\n\xE2\x82\xAC 5\n", "K\xF6ln\r\x80 5\r", true, "\n", "K\xC3\xB6ln\n\xE2\x82\xAC 5\n"},
    {"utf8 with mark", "\xEF\xBB\xBFK\xC3\xB6ln\r\n", "K\xF6ln\r", true, "\r\n", "\xEF\xBB\xBFK\xC3\xB6ln\r\n"},
    {"ascii with a mark", "\xEF\xBB\xBF" "abc", "abc", true, "\n", "\xEF\xBB\xBF" "abc"},
    {"windows-1252 bytes stay", "K\xF6ln\r\n", "K\xF6ln\r", false, "\r\n", "K\xF6ln\r\n"},
    {"a CR LF split over the end", "a\r", "a\r", false, "\r", "a\r"},
};

TEST(ImportFileTextTest, FileBytesBecomeTheWindowsTextAndGoBackTheSameWay) {
    for (const TextCase& c : kCases) {
        SCOPED_TRACE(c.name);
        CImportTextForm form;
        const CString text = DecodeImportFileText(c.bytes, form);
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(form.utf8, c.utf8);
        EXPECT_EQ(form.lineEnd, c.lineEnd);
        EXPECT_EQ(EncodeImportFileText(text, form), c.writtenBack);
    }
}

TEST(ImportFileTextTest, EditedTextIsWrittenInTheFilesForm) {
    CImportTextForm form;
    DecodeImportFileText("\xC3\xA9t\xC3\xA9\r\n", form);
    // A new line and a character of the program's own set.
    EXPECT_EQ(EncodeImportFileText("\xE9t\xE9\rNa\xEFve\r", form), "\xC3\xA9t\xC3\xA9\r\nNa\xC3\xAFve\r\n");
    // A character UTF-8 decoding cannot give the program is a question mark.
    EXPECT_EQ(DecodeImportFileText("\xE2\x98\x83\n", form), "?\r");
}

}  // namespace

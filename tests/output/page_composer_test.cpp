// Pagination: orphans, widows, form feeds, the last page, reading pages back
// from the temporary page file, its archive form, and storing under failing
// writes. Fixed metrics on the virtual printer: 54 lines of 12 points a page.

#include <gtest/gtest.h>

#include "page_test_support.h"
#include "platform/core/exceptions.h"
#include "platform/core/fault_file_system.h"

namespace {

using pagetest::Composition;
using pagetest::Paragraph;

std::string OneLiners(int n) {
    std::string text;
    for (int i = 1; i <= n; ++i) text += "line " + std::to_string(i) + "\r";
    return text;
}

TEST(CPageComposer, OrphansWidowsFormFeedsAndTheLastPage) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<int> lineCounts;
    };
    // Of three lines after 52, two would fit and leave the third alone on page 2; pulling one
    // would leave the first alone on page 1, so both move: 52 and 3. After 49, five of six fit;
    // pulling one leaves four and two, which is enough, hence 53 and 2. With 52 and six lines the
    // split is two and four, and nothing moves.
    const Case cases[] = {
        {"orphan: a first line never ends a page", OneLiners(53) + Paragraph(3), {53, 3}},
        {"widow: two lines pulled back", OneLiners(52) + Paragraph(3), {52, 3}},
        {"widow followed by more text", OneLiners(52) + Paragraph(3) + OneLiners(2), {52, 5}},
        {"room for 2 of 6 lines", OneLiners(52) + Paragraph(6), {54, 4}},
        {"room for 5 of 6 lines: one line pulled", OneLiners(49) + Paragraph(6), {53, 2}},
        {"a cut word fills the page to its bottom", OneLiners(52) + pagetest::LongWord(6), {54, 4}},
        {"a word that moves fills it too", OneLiners(53) + "x\t" + std::string(80, 'y') + "\r", {53, 3}},
        {"54 one-line paragraphs fill one page", OneLiners(54), {54}},
        {"55 go on to a second page", OneLiners(55), {54, 1}},
        {"a form feed starts a page", "a\rb\fc\r", {2, 1}},
        {"a form feed at the end adds no page", "a\rb\f", {2}},
        {"an empty document has one page", "", {0}},
    };
    for (const Case& c : cases) {
        Composition doc;
        doc.Compose(c.text);
        EXPECT_EQ(doc.LineCounts(), c.lineCounts) << c.name;
    }
}

TEST(CPageComposer, PulledAndMovedLinesKeepTheirOrderAndStartAtTheTop) {
    Composition doc;
    doc.Begin();
    doc.Write(OneLiners(52) + std::string(72, 'a') + std::string(72, 'b') + "c\r");
    doc.End();
    auto pages = doc.Texts();
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[0].back(), "line 52");
    EXPECT_EQ(pages[1], (std::vector<std::string>{std::string(72, 'a'), std::string(72, 'b'), "c"}));
    const CStyledPage& last = doc.Composer().GetPage(1);
    // Moved lines need new positions: they had been laid out at the foot of page 1 and now start
    // at the top margin, 1440, going down by 240. The baseline lies 192, four fifths of 240, below
    // the top of its line and has to move with the rectangle.
    EXPECT_EQ(last.lines[0].rect.top, 1440);
    EXPECT_EQ(last.lines[1].rect.top, 1680);
    EXPECT_EQ(last.lines[2].rect.top, 1920);
    EXPECT_EQ(last.lines[2].cells[0].baseline, 1920 + 192);
}

TEST(CPageComposer, TextAfterTheLastControlCharacterIsDrawn) {
    Composition doc;
    doc.Begin();
    doc.Write("first\rno paragraph end");
    doc.End();
    EXPECT_EQ(doc.AllLines(), (std::vector<std::string>{"first", "no paragraph end"}));
    CRecordingCanvas canvas;
    doc.writer.DrawPage(1, canvas);
    ASSERT_EQ(canvas.Items().size(), 2u);
    EXPECT_EQ(canvas.Items()[1].text, "no paragraph end");

    // Also after a tab, and when the open line is the page's last.
    Composition tab;
    tab.Begin();
    tab.Write(OneLiners(53) + "1.\tlast words");
    tab.End();
    EXPECT_EQ(tab.LineCounts(), (std::vector<int>{54}));
    EXPECT_EQ(tab.AllLines().back(), "1.|last words");
}

TEST(CPageComposer, GetPageReadsOnceAndAgainAfterARewrite) {
    Composition doc;
    doc.Begin();
    // Line feeds end lines but not the paragraph, so the page is stored at 54 lines while its last
    // paragraph can still grow.
    doc.Write(OneLiners(52) + "p1\np2\n");  // page 1 is stored full
    CPageComposer& composer = doc.Composer();
    ASSERT_EQ(composer.PageCount(), 1);
    EXPECT_EQ(composer.GetPage(0).lines.GetCount(), 54);
    EXPECT_EQ(composer.GetPage(0).lines.GetCount(), 54);
    EXPECT_EQ(composer.TEST_PageReads(), 1);
    doc.Write("p3\r");  // a widow: p1 and p2 move to page 2, page 1 is written again
    // Storing page 1 again has to discard the page read before, or the old 54 lines would come
    // back.
    EXPECT_EQ(composer.GetPage(0).lines.GetCount(), 52);
    EXPECT_EQ(composer.TEST_PageReads(), 2);
    doc.End();
    EXPECT_EQ(doc.Texts()[1], (std::vector<std::string>{"p1", "p2", "p3"}));
}

TEST(CPageComposer, GetPageChecksItsIndex) {
    Composition doc;
    doc.Begin();
    doc.Write("only\r");
    doc.End();
    // GetPage counts from 0, so with one page 1 is the first index past the end.
    for (int index : {-1, 1, 7}) {
        try {
            doc.Composer().GetPage(index);
            ADD_FAILURE() << index;
        } catch (const CArchiveException& e) {
            EXPECT_EQ(e.m_cause, CArchiveException::badIndex);
        }
    }
    CRecordingCanvas canvas;
    // DrawPage counts from 1: page 2 asks for index 1 and fails the same way.
    EXPECT_THROW(doc.writer.DrawPage(2, canvas), CArchiveException);
}

// The archive image of a stored page: read back and written again gives the
// same bytes; its head is as the format says.
TEST(CStyledPage, ArchiveImageRoundTripsByteForByte) {
    Composition doc;
    doc.Begin();
    doc.writer.para.tabCount = 1;
    doc.writer.para.tabs[0] = {540, 2};
    doc.writer.para.leftIndent = 720;
    doc.Write("\t1.\tAuthor, A. ");
    doc.writer.font.style = kFontItalic;
    doc.Write("A Title That Runs Long Enough To Take Two Lines Of The Page Or Even More");
    doc.writer.font.style = kFontSuperscript;
    doc.Write("12");
    doc.writer.font.style = 0;
    doc.Write(".\r");
    doc.End();
    CStyledPage page = doc.Composer().GetPage(0);
    auto image = [](CStyledPage& p) {
        CMemFile file;
        {
            // The inner block ends the archive before the bytes are fetched; a CArchive buffers,
            // and what it still holds reaches the file when it is closed.
            CArchive ar(&file, CArchive::store);
            p.Serialize(ar);
        }
        return file.GetBytes();
    };
    std::vector<BYTE> first = image(page);
    CMemFile file(first);
    CStyledPage back;
    {
        CArchive ar(&file, CArchive::load);
        back.Serialize(ar);
    }
    EXPECT_EQ(image(back), first);
    ASSERT_GE(first.size(), 24u);
    const std::vector<BYTE> head{2, 0, 0, 0};  // two lines
    EXPECT_EQ(std::vector<BYTE>(first.begin(), first.begin() + 4), head);

    CStyledPage empty;
    empty.Reset(RECT{1800, 1440, 10440, 14400}, 2);
    // The values in order, little-endian in four bytes each: the line count 0, the four edges of
    // the text area (0x0708 is 1800), then 1800 and 1440 once more, equal to the left and top of
    // that area, and last the 2 given to Reset.
    const std::vector<BYTE> expected{0,    0,    0,    0,    0x08, 0x07, 0,    0,    0xA0, 0x05, 0, 0,
                                     0xC8, 0x28, 0,    0,    0x40, 0x38, 0,    0,    0x08, 0x07, 0, 0,
                                     0xA0, 0x05, 0,    0,    2,    0,    0,    0};
    std::vector<BYTE> emptyImage = image(empty);
    EXPECT_EQ(std::vector<BYTE>(emptyImage.begin(), emptyImage.begin() + 32), expected);
}

TEST(CStyledPage, DamagedCountsAreArchiveErrors) {
    // The three images hold a huge count, a negative one, and a count of one line with too few
    // bytes behind it. The exception type matters: running out of memory on a count taken at face
    // value would not pass.
    for (std::vector<BYTE> bytes : {std::vector<BYTE>{0xFF, 0xFF, 0xFF, 0x7F, 0, 0},
                                    std::vector<BYTE>{0xFF, 0xFF, 0xFF, 0xFF},
                                    std::vector<BYTE>{1, 0, 0, 0, 2, 0}}) {
        CMemFile file(bytes);
        CArchive ar(&file, CArchive::load);
        CStyledPage page;
        EXPECT_THROW(page.Serialize(ar), CArchiveException);
    }
}

// Every write that stores a page may fail: the error reaches the caller,
// and ending the run leaves no temporary file.
TEST(CPageComposer, FailedWritesReachTheCallerAndLeaveNoFile) {
    // 60, 3, 100 and 4 lines make 167: three pages of 54 and five lines over, so four pages.
    const std::string text = OneLiners(60) + Paragraph(3) + OneLiners(100) + Paragraph(4);
    int failures = 0;
    // n picks the write that fails. The loop has no end condition of its own: once n exceeds the
    // number of writes a run makes, the run succeeds and leaves the loop.
    for (int n = 1;; ++n) {
        CMemFileSystem mem;
        CFaultFileSystem faults(mem);
        CFileSystemScope scope(faults);
        CFixedTextMeasurer measurer;
        bool failed = false;
        int pages = 0;
        {
            // The writer lives in an inner block so that it is gone, and its file with it, before
            // the check for left files, while the fault file system is still in place.
            CPageWriter writer;
            writer.BeginPrinting(measurer, VirtualDefaultPrinter());
            ASSERT_EQ(pagetest::Composition::TempFiles().size(), 1u);
            faults.FailWrite(n, ENOSPC);
            try {
                writer.BeginDocument();
                writer.para = writer.page.para;
                writer.BeginBody();
                writer.Write(text.data(), static_cast<int>(text.size()));
                writer.EndBody();
                writer.EndDocument();
                pages = writer.PageCount();
            } catch (const CFileException& e) {
                failed = true;
                EXPECT_EQ(e.m_cause, CFileException::diskFull) << n;
            }
            // Odd and even n take turns between the two ways to end a run, so both have to remove
            // the file after a failed write.
            if (n % 2 == 0) writer.EndPrinting();  // else the destructor ends it
        }
        EXPECT_TRUE(pagetest::Composition::TempFiles().empty()) << n;
        if (!failed) {
            EXPECT_EQ(pages, 4);  // 167 lines
            break;
        }
        ++failures;
        ASSERT_LT(n, 100);
    }
    EXPECT_GE(failures, 5);  // every write of every page, the rewrite included
}

// Pages one or two lines high: the widow and orphan moves give way and every
// character is composed once, in order.
TEST(CPageComposer, CompositionEndsOnPagesOneOrTwoLinesHigh) {
    for (int lines : {1, 2, 3}) {
        Composition doc;
        doc.writer.page.topMargin = 1440;
        doc.writer.page.bottomMargin = 15840 - 1440 - 240 * lines;
        doc.Begin();
        std::string text;
        std::string expected;
        for (int k = 1; k <= 6; ++k) {
            // A letter of its own for each word makes a lost, doubled or misplaced line show in
            // the joined text.
            std::string p = pagetest::LongWord(k, static_cast<char>('a' + k));
            text += p;
            expected += p.substr(0, p.size() - 1);
        }
        doc.Write(text);
        doc.End();
        std::string composed;
        for (const std::string& line : doc.AllLines()) composed += line;
        EXPECT_EQ(composed, expected) << lines;
        for (int count : doc.LineCounts()) EXPECT_GE(count, 1) << lines;
    }
}

TEST(CPageComposer, BeginAgainEndsTheEarlierComposition) {
    Composition doc;
    doc.Begin();
    doc.Write(OneLiners(60));
    CString first = doc.Composer().GetPath();
    doc.Begin();
    EXPECT_EQ(doc.Composer().PageCount(), 0);
    EXPECT_NE(doc.Composer().GetPath(), first);
    EXPECT_EQ(pagetest::Composition::TempFiles().size(), 1u);
    doc.writer.EndPrinting();
    EXPECT_TRUE(pagetest::Composition::TempFiles().empty());
}

// The temporary page file: mode 0600 in the user's temporary folder; when
// it cannot be opened, Begin reports the file's path and leaves nothing.
TEST(CPageComposer, TemporaryPageFileIsPrivateAndRemovedWhenItCannotBeOpened) {
    {
        Composition doc;
        doc.Begin();
        FileInfo info;
        ASSERT_EQ(GetFileSystem().Stat(doc.Composer().GetPath(), info), 0);
        EXPECT_EQ(info.nMode & 0777, 0600u);
        EXPECT_EQ(doc.Composer().GetPath().rfind("/tmp/bxpg", 0), 0u);
    }
    CMemFileSystem mem;
    CFaultFileSystem faults(mem);
    CFileSystemScope scope(faults);
    CFixedTextMeasurer measurer;
    CPageWriter writer;
    faults.FailOpen(1, EACCES);
    try {
        writer.BeginPrinting(measurer, VirtualDefaultPrinter());
        ADD_FAILURE() << "no exception";
    } catch (const CFileException& e) {
        EXPECT_EQ(e.m_cause, CFileException::accessDenied);
        EXPECT_EQ(e.m_strFileName.rfind("/tmp/bxpg", 0), 0u) << e.m_strFileName;
    }
    EXPECT_TRUE(pagetest::Composition::TempFiles().empty());
    EXPECT_EQ(writer.Composer().GetPath(), "");
}

}  // namespace

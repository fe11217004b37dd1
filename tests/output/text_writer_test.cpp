// The writer interface (cutting text into pieces) and the plain-text writer
// (the bytes it puts into files it opens or is given, and its write errors).

#include "output/text_writer.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "platform/core/fault_file_system.h"
#include "platform/core/file.h"
#include "platform/core/mem_file_system.h"

namespace {

// Records the pieces WriteText receives.
class PieceRecorder : public COutputWriter {
public:
    // Building the string from pointer and length keeps an embedded NUL, which the "a\0b" row
    // depends on.
    void WriteText(const char* piece, int length) override { pieces.emplace_back(piece, length); }
    std::vector<std::string> pieces;
};

// The cutting character stays at the end of its piece, so "a\tb\r\nc" gives "a\t", "b\r", "\n" and
// "c". CR LF is cut twice, and the line feed arrives as a piece of its own.
TEST(COutputWriter, SplitsAfterTabLineFeedFormFeedAndCarriageReturn) {
    struct Case {
        std::string text;
        std::vector<std::string> pieces;
    };
    const Case cases[] = {
        {"a\tb\r\nc", {"a\t", "b\r", "\n", "c"}},
        {"x\vy", {"x\vy"}},  // VT does not cut
        {"", {}},
        {"abc", {"abc"}},
        {"abc\r", {"abc\r"}},  // no empty piece after a last cutting character
        {"\r\r", {"\r", "\r"}},
        {"p1\fp2\n", {"p1\f", "p2\n"}},
        {"\t\t x", {"\t", "\t", " x"}},
        {std::string("a\0b", 3), {std::string("a\0b", 3)}},  // NUL is an ordinary byte
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        PieceRecorder writer;
        writer.Write(c.text.data(), static_cast<int>(c.text.size()));
        EXPECT_EQ(writer.pieces, c.pieces);
    }
}

TEST(COutputWriter, NegativeLengthsStringsAndCharactersGoThroughTheSameSplit) {
    PieceRecorder writer;
    // A negative length means no text; it is not a request to measure the string up to its NUL.
    writer.Write("abc", -1);
    EXPECT_TRUE(writer.pieces.empty());
    writer.WriteString("one\ttwo");
    writer.WriteChar('\r');
    writer.WriteString("");
    EXPECT_EQ(writer.pieces, (std::vector<std::string>{"one\t", "two", "\r"}));

    // SplitControls on its own hands the pieces to any sink.
    std::vector<std::string> seen;
    writer.SplitControls("k\nl", 3, [&](const char* piece, int n) { seen.emplace_back(piece, n); });
    EXPECT_EQ(seen, (std::vector<std::string>{"k\n", "l"}));
}

// A text writer on a file of the memory file system.
class TextWriterTest : public ::testing::Test {
protected:
    std::string Bytes(const char* path = "/out.txt") const {
        const std::vector<BYTE>* bytes = mem.TEST_GetBytes(path);
        return bytes == nullptr ? std::string("<none>") : std::string(bytes->begin(), bytes->end());
    }

    CMemFileSystem mem;
    // Declared after mem because it refers to it: members are destroyed in reverse order, so the
    // scope ends while the file system still exists.
    CFileSystemScope scope{mem};
};

struct WriteStep {
    std::string text;
    // Set on the writer's paragraph before the text is written. In the table 1 and 3 add that many
    // blank lines after a CR, while -1, 4 and 7 add none.
    int spaceAfter;
};

// CR and LF each come out as CR LF, so "a\r\nb" becomes "a\r\n\r\nb". Only a CR brings the space
// after: in the first row the piece ending in a tab adds nothing, and "Title.\r" is followed by
// one blank line.
TEST_F(TextWriterTest, WritesPiecesWithCrLfLineEndsAndBlankLinesAfterParagraphs) {
    struct Case {
        const char* what;
        std::vector<WriteStep> steps;
        std::string bytes;
    };
    const Case cases[] = {
        {"an entry with one step of space after",
         {{"Smith, J.\t", 1}, {"Title.\r", 1}},
         "Smith, J.\tTitle.\r\n\r\n"},
        {"line feed alone", {{"\n", 0}}, "\r\n"},
        {"line feed with space after adds nothing", {{"a\n", 3}}, "a\r\n"},
        {"form feed is written as it is", {{"page\f", 0}, {"next\r", 0}}, "page\fnext\r\n"},
        {"three steps", {{"x\r", 3}}, "x\r\n\r\n\r\n\r\n"},
        {"space after 4 (a page break) gives no blank line", {{"x\r", 4}, {"\f", 4}},
         "x\r\n\f"},
        {"space after out of range", {{"x\r", -1}, {"y\r", 7}}, "x\r\ny\r\n"},
        {"CR LF in one write", {{"a\r\nb", 0}}, "a\r\n\r\nb"},
        {"high bytes, TAB and VT unchanged", {{"\xE9t\xE9\t\v\x80\xFF", 0}},
         "\xE9t\xE9\t\v\x80\xFF"},
        {"nothing written", {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        {
            // Every case opens the same path again, which empties it, so no bytes are left over
            // from the row before.
            CTextWriter writer;
            writer.OpenFile("/out.txt");
            writer.BeginDocument();
            writer.para = writer.page.para;
            writer.BeginBody();
            for (const WriteStep& step : c.steps) {
                writer.para.spaceAfter = step.spaceAfter;
                writer.font = CFontSpec("Arial", kFontBold | kFontItalic, 20);  // leaves no mark
                writer.Write(step.text.data(), static_cast<int>(step.text.size()));
            }
            writer.EndBody();
            writer.EndDocument();
            EXPECT_EQ(Bytes(), c.bytes);
        }
    }
}

TEST_F(TextWriterTest, OpenFileEmptiesAnExistingFileAndEndDocumentClosesIt) {
    // The old content is longer than the new text, so any of it that survived the opening would
    // show up in the comparison.
    mem.TEST_SetBytes("/out.txt", std::vector<BYTE>(100, 'z'));
    CTextWriter writer;
    writer.OpenFile("/out.txt");
    EXPECT_TRUE(writer.ownsFile);
    ASSERT_NE(writer.file, nullptr);
    EXPECT_EQ(Bytes(), "");
    // The file is opened exclusively: nobody else may open it meanwhile.
    CFile other;
    // This open denies nothing to others, so a refusal can only come from the way the writer holds
    // the file.
    EXPECT_FALSE(other.Open("/out.txt", CFile::modeRead | CFile::shareDenyNone));

    writer.BeginDocument();
    writer.BeginBody();
    writer.WriteString("entry\r");
    writer.EndBody();
    writer.EndDocument();
    EXPECT_EQ(Bytes(), "entry\r\n");
    // Closed, though the object lives as long as the writer.
    ASSERT_NE(writer.file, nullptr);
    EXPECT_FALSE(writer.file->IsOpen());
    // The same open that was refused above now succeeds, so EndDocument released the file without
    // waiting for the writer's destructor.
    EXPECT_TRUE(other.Open("/out.txt", CFile::modeRead | CFile::shareDenyNone));
}

TEST_F(TextWriterTest, OpenFileThatFailsThrowsTheOpenExceptionAndLeavesNoFile) {
    CTextWriter writer;
    try {
        writer.OpenFile("/missing/folder/out.txt");
        FAIL() << "opened a file in a folder that does not exist";
    } catch (const CFileException& e) {
        EXPECT_EQ(e.m_cause, CFileException::fileNotFound);
        EXPECT_EQ(e.m_lOsError, ENOENT);
        EXPECT_EQ(e.m_strFileName, "/missing/folder/out.txt");
    }
    // A failed open leaves the writer as if no file had been given to it, the state in which the
    // calls below do nothing.
    EXPECT_EQ(writer.file, nullptr);
    EXPECT_FALSE(writer.ownsFile);
    // Driving it anyway writes nowhere and does not fail.
    writer.WriteString("lost\r");
    writer.EndBody();
    writer.EndDocument();
}

TEST_F(TextWriterTest, AnAttachedFileGetsEveryByteAndStaysOpenWithTheCaller) {
    CFile shared("/shared.txt", CFile::modeCreate | CFile::modeReadWrite);
    shared.Write("head:", 5);
    {
        CTextWriter writer;
        // Attaching neither empties the file nor takes it over: the text continues at the current
        // position, behind "head:", and EndDocument leaves the file open.
        writer.AttachFile(&shared);
        EXPECT_FALSE(writer.ownsFile);
        writer.BeginDocument();
        writer.BeginBody();
        writer.WriteString("one\rtwo\r");
        writer.EndBody();
        writer.EndDocument();
        // Checked while the writer still exists, so the bytes must have arrived by EndDocument and
        // not through the destructor.
        EXPECT_EQ(Bytes("/shared.txt"), "head:one\r\ntwo\r\n");
    }
    EXPECT_TRUE(shared.IsOpen());
    // The caller's next write lands right behind the writer's last byte, because both use the same
    // file object and its position.
    shared.Write("!", 1);
    EXPECT_EQ(Bytes("/shared.txt"), "head:one\r\ntwo\r\n!");
}

TEST_F(TextWriterTest, ALongDocumentArrivesWholeInOrder) {
    std::string expected;
    {
        CTextWriter writer;
        writer.OpenFile("/out.txt");
        writer.BeginDocument();
        writer.BeginBody();
        for (int i = 0; i < 5000; ++i) {
            std::string line = "Entry " + std::to_string(i) + ".\tpage " + std::to_string(i) + "\r";
            writer.WriteString(line.c_str());
            // The final CR is dropped and CR LF put in its place, the translation the writer is
            // expected to make.
            expected += line.substr(0, line.size() - 1) + "\r\n";
        }
        writer.EndBody();
        writer.EndDocument();
    }
    EXPECT_EQ(Bytes(), expected);
}

// Every write the file system refuses reaches the driver as the file's own
// exception, and what reached the file is a beginning of the document.
TEST(TextWriterFaults, AFailedWriteReachesTheDriver) {
    std::string expected;
    for (int i = 0; i < 3000; ++i) expected += "Reference number " + std::to_string(i) + "\r\n";

    // Each round makes a later write fail, until n exceeds the number of writes the document
    // needs. That round ends without an exception, compares the whole document and leaves the
    // loop.
    for (int n = 1;; ++n) {
        SCOPED_TRACE("write " + std::to_string(n));
        // A new file system and fault counter for each round, so that n counts from the first
        // write of this document.
        CMemFileSystem mem;
        CFaultFileSystem faults(mem);
        CFileSystemScope scope(faults);
        faults.FailWrite(n, ENOSPC);
        bool failed = false;
        {
            CTextWriter writer;
            // Opened outside the try block, so a failure to open is not mistaken for the failed
            // write under test.
            writer.OpenFile("/out.txt");
            try {
                writer.BeginDocument();
                writer.BeginBody();
                for (int i = 0; i < 3000; ++i) {
                    writer.WriteString(("Reference number " + std::to_string(i) + "\r").c_str());
                }
                writer.EndBody();
                writer.EndDocument();
            } catch (const CFileException& e) {
                // The writer is destroyed only after this handler, so its destructor also has to
                // cope with a file whose write has failed.
                failed = true;
                EXPECT_EQ(e.m_cause, CFileException::diskFull);
            }
        }
        const std::vector<BYTE>* bytes = mem.TEST_GetBytes("/out.txt");
        ASSERT_NE(bytes, nullptr);
        std::string written(bytes->begin(), bytes->end());
        if (!failed) {
            EXPECT_EQ(written, expected);
            break;
        }
        EXPECT_EQ(expected.compare(0, written.size(), written), 0);
        // Strictly shorter: a failed write must have cost some of the text, or the exception was
        // raised for nothing.
        EXPECT_LT(written.size(), expected.size());
        // With 3000 lines, ending within 100 rounds also requires that lines are gathered into
        // larger writes; one file system write per line would run into this limit.
        ASSERT_LT(n, 100) << "the writer never finished";
    }
}

}  // namespace

// The writer factory and the save dialog's core: which writer each kind
// gives, what the dialog is asked to show, and what is stored and opened
// after the user's answer.

#include "output/writer_factory.h"

#include <gtest/gtest.h>

#include <deque>
#include <optional>
#include <string>

#include "output/html_writer.h"
#include "output/rtf_writer.h"
#include "output/text_writer.h"
#include "platform/core/exceptions.h"
#include "platform/core/file.h"
#include "platform/core/mem_file_system.h"
#include "tests/support/scripted_ui.h"

namespace {

// The class of a writer and, for RTF, its dialect: "rtf0", "rtf1", "html", "text".
std::string KindOf(const CFileOutputWriter& writer) {
    // The dialect is asked only after IsKindOf has confirmed a CRTFWriter, which is what makes the
    // static_cast valid. A writer of no known class gives "?", which equals none of the expected
    // names, so the comparison fails with a readable value.
    if (writer.IsKindOf(RUNTIME_CLASS(CRTFWriter))) {
        return "rtf" + std::to_string(static_cast<const CRTFWriter&>(writer).dialect());
    }
    if (writer.IsKindOf(RUNTIME_CLASS(CHTMLWriter))) return "html";
    if (writer.IsKindOf(RUNTIME_CLASS(CTextWriter))) return "text";
    return "?";
}

TEST(CreateFileWriter, EachKindGivesItsWriterWithoutAFile) {
    // Formats 0 and 1 share RTF dialect 0 and only format 2 uses dialect 1, so the five dialog
    // kinds give four distinct writers. The list is indexed by format and has to keep that order.
    const char* const expected[kWordProcessorFormatCount] = {"rtf0", "rtf0", "rtf1", "html", "text"};
    for (int format = 0; format < kWordProcessorFormatCount; ++format) {
        std::unique_ptr<CFileOutputWriter> writer = CreateFileWriter(format);
        ASSERT_NE(writer, nullptr);
        EXPECT_EQ(KindOf(*writer), expected[format]) << "format " << format;
        EXPECT_EQ(writer->file, nullptr);
        EXPECT_FALSE(writer->ownsFile);
    }
    // The formats run from 0 to 4, so -1 and 5 are the nearest values outside at either end. Both
    // must throw, not fall back to a default writer.
    for (int format : {-1, 5, 1000}) {
        EXPECT_THROW(CreateFileWriter(format), CNotSupportedException) << "format " << format;
    }

    // The word-processor generation's numbering: RTF 0, RTF 1, HTML, text.
    const char* const kinds[] = {"rtf0", "rtf1", "html", "text"};
    for (int kind = 0; kind < 4; ++kind) {
        EXPECT_EQ(KindOf(*CreateWriterOfKind(kind)), kinds[kind]) << "kind " << kind;
    }
    for (int kind : {4, -1}) {
        EXPECT_THROW(CreateWriterOfKind(kind), CNotSupportedException) << "kind " << kind;
    }
}

TEST(WordProcessorExtension, EachKindHasItsExtension) {
    const char* expected[] = {"rtf", "rtf", "rtf", "htm", "txt"};
    for (int i = 0; i < kWordProcessorFormatCount; ++i) {
        EXPECT_STREQ(WordProcessorExtension(i), expected[i]);
    }
    EXPECT_STREQ(WordProcessorExtension(5), "");
    EXPECT_STREQ(WordProcessorExtension(-1), "");
}

// Records each request; answers from a queue (nullopt cancels).
struct Answer {
    int filterIndex;
    CString path;
};

class ScriptedFormatPrompt : public IFormatFilePrompt {
public:
    // The request is copied before it is changed, so requests holds what the dialog was asked to
    // show, not the answer. An empty queue and a queued nullopt both cancel, but the nullopt is
    // also taken off the queue, so the next call sees the next answer.
    bool Prompt(CFormatFileRequest& request) override {
        requests.push_back(request);
        if (answers.empty() || !answers.front()) {
            if (!answers.empty()) answers.pop_front();
            return false;
        }
        request.filterIndex = answers.front()->filterIndex;
        request.path = answers.front()->path;
        answers.pop_front();
        return true;
    }
    std::vector<CFormatFileRequest> requests;
    std::deque<std::optional<Answer>> answers;
};

class SaveDialogTest : public ::testing::Test {
protected:
    // Installing the scripted prompt returns the one it replaces. The destructor puts that one
    // back while prompt still exists, so the global setting does not keep pointing at a member of
    // a finished test.
    SaveDialogTest() : m_previous(ui::SetFormatFilePrompt(&prompt)) {}
    ~SaveDialogTest() override { ui::SetFormatFilePrompt(m_previous); }

    // Empty when the setting has never been written or was deleted, which lets a test tell
    // "nothing stored" from a stored 0.
    std::optional<int> Stored() { return profile.GetInt("Settings", "Word Processor Format"); }

    ScriptedFormatPrompt prompt;
    // Declaration order matters here: profile and mem come before the scopes that refer to them,
    // so they are built first and destroyed last.
    bxtest::MemoryProfileStore profile;
    bxtest::ScopedProfile profileScope{profile};
    CMemFileSystem mem;
    CFileSystemScope files{mem};

private:
    IFormatFilePrompt* m_previous;
};

TEST_F(SaveDialogTest, ShowsTheFiveKindsWithTheStoredOneChosen) {
    struct Case {
        std::optional<int> stored;
        int filterIndex;
    };
    // Nothing stored: the first kind. A number outside the list: the first.
    const Case cases[] = {{std::nullopt, 1}, {0, 1}, {2, 3}, {4, 5}, {9, 1}, {-3, 1}};
    // The profile is shared by all the rounds, so the case with nothing stored has to come first.
    // The stored number counts from 0 and the filter index from 1: a stored 2 preselects filter 3,
    // while 9 and -3 fall back to filter 1.
    for (const Case& c : cases) {
        if (c.stored) profile.WriteInt("Settings", "Word Processor Format", *c.stored);
        prompt.answers.push_back(std::nullopt);
        EXPECT_EQ(CreateWriterFromSaveDialog(), nullptr);
        ASSERT_FALSE(prompt.requests.empty());
        const CFormatFileRequest& request = prompt.requests.back();
        EXPECT_EQ(request.filterIndex, c.filterIndex) << "stored " << c.stored.value_or(-99);
        EXPECT_EQ(request.title, "Save As");
        EXPECT_EQ(request.typeLabel, "Save File as &Type:");
        EXPECT_EQ(request.filter,
                  "Microsoft Word (Rich Text Format)|*.rtf|WordPerfect (Rich Text Format)|*.rtf|"
                  "WordPerfect 6.x (Rich Text Format)|*.rtf|HTML|*.htm|Text Only|*.txt||");
        EXPECT_EQ(request.extensions, (CStringArray{"rtf", "rtf", "rtf", "htm", "txt"}));
    }
    // Cancelling stores nothing and makes no file.
    profile.DeleteValue("Settings", "Word Processor Format");
    prompt.answers.push_back(std::nullopt);
    EXPECT_EQ(CreateWriterFromSaveDialog(), nullptr);
    EXPECT_FALSE(Stored());
}

// Filter index 5 is stored as 4. The file starts with ten bytes of old content, so the test can
// tell an emptied file from one that is merely overwritten from the start.
TEST_F(SaveDialogTest, TextOnlyIsStoredAndOpensTheChosenFile) {
    mem.TEST_SetBytes("/old.txt", std::vector<BYTE>(10, 'q'));
    prompt.answers.push_back(Answer{5, "/old.txt"});
    std::unique_ptr<CFileOutputWriter> writer = CreateWriterFromSaveDialog();
    ASSERT_NE(writer, nullptr);
    EXPECT_TRUE(writer->IsKindOf(RUNTIME_CLASS(CTextWriter)));
    EXPECT_TRUE(writer->ownsFile);
    ASSERT_NE(writer->file, nullptr);
    EXPECT_TRUE(writer->file->IsOpen());
    EXPECT_EQ(Stored(), 4);
    EXPECT_TRUE(mem.TEST_GetBytes("/old.txt")->empty());  // emptied

    writer->BeginDocument();
    writer->BeginBody();
    // The lone carriage return ends the paragraph, and the text writer turns it into CR LF: three
    // characters go in, four bytes come out.
    writer->WriteString("A.\r");
    writer->EndBody();
    writer->EndDocument();
    const std::vector<BYTE>& bytes = *mem.TEST_GetBytes("/old.txt");
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "A.\r\n");

    // The next dialog opens on the kind chosen.
    prompt.answers.push_back(std::nullopt);
    // This dialog is cancelled. Only the request it recorded matters, and the stored 4 must come
    // back in it as filter index 5.
    CreateWriterFromSaveDialog();
    EXPECT_EQ(prompt.requests.back().filterIndex, 5);
}

TEST_F(SaveDialogTest, EveryKindIsStoredAndWritesItsFile) {
    // The first bytes each kind puts into the chosen file.
    const char* const starts[] = {"{\\rtf1", "{\\rtf1", "{\\rtf1", "<html>", "A."};
    // All the rounds write to the same path, so a later kind also has to replace the earlier
    // kind's content: the HTML round must start with its own tag, not with the RTF left by the
    // round before.
    for (int index = 1; index <= kWordProcessorFormatCount; ++index) {
        SCOPED_TRACE(index);
        prompt.answers.push_back(Answer{index, "/bib.out"});
        std::unique_ptr<CFileOutputWriter> writer = CreateWriterFromSaveDialog();
        ASSERT_NE(writer, nullptr);
        EXPECT_EQ(Stored(), index - 1);
        EXPECT_TRUE(writer->ownsFile);
        writer->BeginDocument();
        writer->BeginBody();
        writer->WriteString("A.\r");
        writer->EndBody();
        writer->EndDocument();
        // The writer is destroyed before the bytes are looked at, so they include whatever it or
        // its file still writes on the way out.
        writer.reset();
        const std::vector<BYTE>* bytes = mem.TEST_GetBytes("/bib.out");
        ASSERT_NE(bytes, nullptr);
        std::string text(bytes->begin(), bytes->end());
        EXPECT_EQ(text.rfind(starts[index - 1], 0), 0u) << text;
        EXPECT_NE(text.find("A."), std::string::npos) << text;
    }
}

TEST_F(SaveDialogTest, APathThatCannotBeOpenedThrowsTheOpenException) {
    prompt.answers.push_back(Answer{5, "/no/such/folder/bib.txt"});
    try {
        CreateWriterFromSaveDialog();
        FAIL() << "no exception";
    } catch (const CFileException& e) {
        EXPECT_EQ(e.m_cause, CFileException::fileNotFound);
        EXPECT_EQ(e.m_strFileName, "/no/such/folder/bib.txt");
    }
    // The choice is stored before the file is opened, so it survives the failure: filter 5 leaves
    // 4 in the profile although no writer was returned.
    EXPECT_EQ(Stored(), 4);
}

// This test uses no fixture, so it meets the prompt that is in place when no test has installed
// its own. It relies on SaveDialogTest restoring that prompt.
TEST(FormatFilePrompt, TheDefaultCancels) {
    CFormatFileRequest request;
    EXPECT_FALSE(ui::FormatFilePrompt().Prompt(request));
    EXPECT_EQ(CreateWriterFromSaveDialog(), nullptr);
}

}  // namespace

// The whole conversion of a punctuation file through the application: the
// questions in order, the one save of the new style, and every file left as
// it was when the user declines, cancels or names the old file.

#include <gtest/gtest.h>

#include <filesystem>

#include "formatting/output_style_doc.h"
#include "interchange/punctuation_file.h"
#include "platform/core/doc_template.h"
#include "platform/core/ui_services.h"
#include "tests/formatting/style_test_app.h"

namespace {

// Answers Select Workform with a cancel and leaves the number untouched. As with the other prompts
// here, the previous one is put back on destruction.
class CancelSelect : public ISelectWorkformPrompt {
public:
    CancelSelect() : m_previous(SetSelectWorkformPrompt(this)) {}
    ~CancelSelect() override { SetSelectWorkformPrompt(m_previous); }
    bool SelectWorkform(const CString&, std::int16_t&) override { return false; }

private:
    ISelectWorkformPrompt* m_previous;
};

// Frames that "open": the new style is shown in one.
class CountingFrames : public IDocFrameFactory {
public:
    // Replaces the application's frame factory, so the test can count windows without creating
    // any.
    CountingFrames() : m_previous(ui::SetDocFrames(this)) {}
    ~CountingFrames() override { ui::SetDocFrames(m_previous); }
    // The comma expression counts the call and then returns true, which reports that the frame was
    // created.
    bool CreateNewFrame(CDocTemplate&, CDocument&) override { return ++created, true; }
    void InitialUpdateFrame(CDocTemplate&, CDocument&, bool) override {}
    int created = 0;

private:
    IDocFrameFactory* m_previous;
};

class PunctuationConversionTest : public fmttest::StyleTest {
protected:
    CountingFrames frames;
    CString WriteOld(const std::string& text) {
        const CString path = File("old.bnc");
        fmttest::WriteAll(path, std::vector<BYTE>(text.begin(), text.end()));
        return path;
    }
    // Counts regular files and not folders. Comparing the count before and after a refused
    // conversion would also reveal a temporary file left behind, which checking the target alone
    // would miss.
    std::size_t FilesInFolder() const {
        std::size_t n = 0;
        for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
            if (entry.is_regular_file()) ++n;
        return n;
    }
};

TEST_F(PunctuationConversionTest, YesAndANameWriteTheStyleAndOpenIt) {
    const CString old = WriteOld(" $IF @A\r\n(@4@)\r\n");
    const CString dest = File("new.bos");
    // Queued in the order the conversion asks: the question first, then the name. The suggested
    // name keeps the old base name with the new extension, "old.bos".
    ui.messages.QueueAnswers({IDYES});
    ui.prompts.QueuePath(dest);
    COutputStyleDoc* doc = ConvertOldPunctuationFile(old);
    ASSERT_NE(doc, nullptr) << ::testing::PrintToString(ui.messages.Texts());
    EXPECT_EQ(ui.prompts.Requests().at(0).fileName.ends_with("old.bos"), true);
    ASSERT_TRUE(doc->HasSection(0));
    COutputStyleSection section;
    ASSERT_TRUE(doc->LoadSection(0, section));
    // The line "(@4@)" became its leading text, the marker of field 4 and its trailing text.
    EXPECT_EQ(EscapeStyledText(section.m_template), "|(<\\x01\\x04>)");
    EXPECT_TRUE(std::filesystem::exists(dest));
    EXPECT_EQ(frames.created, 1);
    EXPECT_FALSE(doc->IsReadOnly());
}

TEST_F(PunctuationConversionTest, CancelInSelectWorkformLeavesTheChosenFile) {
    // The unknown name forces the Select Workform question, which comes after the user has already
    // chosen a target.
    const CString old = WriteOld(" $IF @NoSuchForm\r\n(@4@)\r\n");
    const CString dest = File("kept.bos");
    const std::vector<BYTE> before = {'k', 'e', 'p', 't'};
    // The chosen target exists beforehand with known bytes. A conversion that created or emptied
    // it before reading the old file to the end would fail the comparison below.
    fmttest::WriteAll(dest, before);
    const std::size_t files = FilesInFolder();
    CancelSelect cancel;
    ui.messages.QueueAnswers({IDYES});
    ui.prompts.QueuePath(dest);
    EXPECT_EQ(ConvertOldPunctuationFile(old), nullptr);
    EXPECT_EQ(fmttest::ReadAll(dest), before);
    EXPECT_EQ(FilesInFolder(), files);
}

TEST_F(PunctuationConversionTest, NoOrCancelAsksNothingMoreAndWritesNothing) {
    const CString old = WriteOld(" $IF @A\r\n(@4@)\r\n");
    ui.messages.QueueAnswers({IDNO});
    EXPECT_EQ(ConvertOldPunctuationFile(old), nullptr);
    // After No the file name must not be asked for. The second half answers Yes and cancels the
    // name instead; old.bnc stays the single file in the folder.
    EXPECT_TRUE(ui.prompts.Requests().empty());
    ui.messages.QueueAnswers({IDYES});
    ui.prompts.QueueCancel();
    EXPECT_EQ(ConvertOldPunctuationFile(old), nullptr);
    EXPECT_EQ(FilesInFolder(), 1u);
}

TEST_F(PunctuationConversionTest, TheOldFileItselfIsRefusedAndAskedAgain) {
    const std::string text = " $IF @A\r\n(@4@)\r\n";
    const CString old = WriteOld(text);
    ui.messages.QueueAnswers({IDYES});
    // The first name is the source itself, so it is refused with a message and the prompt comes
    // again. The queued cancel then ends the loop, hence two requests.
    ui.prompts.QueuePath(old);
    ui.prompts.QueueCancel();
    EXPECT_EQ(ConvertOldPunctuationFile(old), nullptr);
    EXPECT_EQ(ui.prompts.Requests().size(), 2u);
    EXPECT_EQ(ui.messages.Texts().back(), old + " cannot be the new file: it is the file being converted, which stays as it is. Choose another name.");
    EXPECT_EQ(fmttest::ReadAll(old), std::vector<BYTE>(text.begin(), text.end()));
}

TEST_F(PunctuationConversionTest, AFileThatCannotBeOpenedIsReported) {
    const CString dest = File("new.bos");
    ui.messages.QueueAnswers({IDYES});
    ui.prompts.QueuePath(dest);
    EXPECT_EQ(ConvertOldPunctuationFile(File("missing.bnc")), nullptr);
    EXPECT_FALSE(std::filesystem::exists(dest));
    // At least two messages: the question answered with Yes, and the report of the failed open. No
    // target file may exist afterwards.
    EXPECT_GE(ui.messages.Messages().size(), 2u);
}

}  // namespace

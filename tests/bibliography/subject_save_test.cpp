// Saving a subject bibliography: every selected term and its references in
// the file; a save cancelled from its progress window ends the document
// over the terms written so far and tells how many of the selected terms
// the file holds; a write error removes the file and shows the error.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "bibliography/bibliography_save.h"
#include "output/writer_factory.h"
#include "platform/core/exceptions.h"
#include "platform/core/mem_file.h"
#include "tests/bibliography/subject_test_db.h"

namespace {

std::string ReadFile(const CString& path) {
    std::ifstream in(std::string(path), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::size_t Count(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

class SubjectSaveTest : public subjecttest::SubjectTest {
protected:
    // Terms Term01 .. Term<n>, each on one record titled "T<i>".
    void AddTerms(int n) {
        for (int i = 1; i <= n; ++i) {
            const std::string number = (i < 10 ? "0" : "") + std::to_string(i);
            Add({{45, "Term" + number}, {4, "T" + number}});
        }
        index = Build({45});
        ASSERT_NE(index, nullptr);
        for (int i = 0; i < n; ++i) selection.Add(i);
    }
    SaveResult Save(const CString& path, int kind) {
        auto writer = CreateFileWriter(kind);
        writer->OpenFile(path.c_str());
        return SaveSubjectBibliography(*document, *index, selection, settings, std::move(writer), path, nullptr,
                                       &done);
    }

    std::unique_ptr<CSubjectTermIndex> index;
    DBRecordSet selection;
    int done = -1;
};

TEST_F(SubjectSaveTest, SavesEverySelectedTermWithItsReferences) {
    AddTerms(6);
    selection.Remove(2);  // Term03
    const CString path = File("subject.rtf");
    EXPECT_EQ(Save(path, kWordProcessorMicrosoftWord), SaveResult::kSaved);
    const std::string bytes = ReadFile(path);
    EXPECT_EQ(Count(bytes, "Term0"), 5u) << bytes;
    EXPECT_EQ(bytes.find("Term03"), std::string::npos);
    EXPECT_NE(bytes.find("T06."), std::string::npos);
    EXPECT_EQ(bytes.back(), '}');
    EXPECT_EQ(done, 5);
    // The bar runs over the selected terms.
    const bxtest::ProgressLog& log = ui.progress.Last();
    EXPECT_EQ(log.totals.front(), 5);
    EXPECT_TRUE(log.ended);
}

TEST_F(SubjectSaveTest, ACancelledSaveEndsTheDocumentAndSaysHowManyTerms) {
    AddTerms(20);
    ui.progress.CancelAtStep(10);
    ui.messages.Clear();
    const CString path = File("cancel.rtf");
    EXPECT_EQ(Save(path, kWordProcessorMicrosoftWord), SaveResult::kCancelled);
    const std::string bytes = ReadFile(path);
    const std::size_t written = Count(bytes, "Term");
    EXPECT_GT(written, 0u);
    EXPECT_LT(written, 20u);
    EXPECT_EQ(static_cast<int>(written), done);
    // A whole document: every group closed.
    EXPECT_EQ(bytes.back(), '}');
    EXPECT_EQ(Count(bytes, "{"), Count(bytes, "}"));
    ASSERT_EQ(ui.messages.Texts().size(), 1u);
    EXPECT_EQ(ui.messages.Texts()[0], FormatPartialSubjectSaveText(done, 20));
    EXPECT_NE(ui.messages.Texts()[0].find(" of 20 selected terms"), CString::npos);
}

// A file whose writes fail as a full disk does.
class FullFile : public CMemFile {
public:
    void Write(const void*, UINT) override { throw CFileException(CFileException::diskFull, -1, "full.txt"); }
};

TEST_F(SubjectSaveTest, AWriteErrorRemovesTheFileAndShowsTheError) {
    AddTerms(3);
    const CString path = File("broken.txt");
    std::ofstream(std::string(path)) << "partial";
    FullFile full;
    auto writer = CreateFileWriter(kWordProcessorText);
    writer->AttachFile(&full);
    ui.messages.Clear();
    EXPECT_EQ(SaveSubjectBibliography(*document, *index, selection, settings, std::move(writer), path),
              SaveResult::kFailed);
    EXPECT_FALSE(std::ifstream(std::string(path)).good());
    EXPECT_EQ(ui.messages.Texts().size(), 1u);
}

}  // namespace

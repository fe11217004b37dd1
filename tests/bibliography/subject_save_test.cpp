// Saving a subject bibliography as the save command shows it: only the
// selected terms reach the file, under the progress window "Saving Subject
// Bibliography..." counting the selected terms. (The cancelled save and the
// write error are the subject job's tests.)

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "bibliography/bibliography_save.h"
#include "output/writer_factory.h"
#include "platform/core/string_resource.h"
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

class SubjectSaveProgressTest : public subjecttest::SubjectTest {};

TEST_F(SubjectSaveProgressTest, OnlySelectedTermsUnderTheSubjectSavesProgressWindow) {
    for (int i = 1; i <= 6; ++i) Add({{45, "Term0" + std::to_string(i)}, {4, "T0" + std::to_string(i)}});
    std::unique_ptr<CSubjectTermIndex> index = Build({45});
    ASSERT_NE(index, nullptr);
    DBRecordSet selection;
    for (int i : {0, 1, 3, 4, 5}) selection.Add(i);  // not Term03
    const CString path = File("subject.rtf");
    auto writer = CreateFileWriter(kWordProcessorMicrosoftWord);
    writer->OpenFile(path.c_str());
    CSubjectSaveCounts done;
    EXPECT_EQ(SaveSubjectBibliography(*document, *index, selection, settings, std::move(writer), path, nullptr,
                                      &done),
              SaveResult::kSaved);
    const std::string bytes = ReadFile(path);
    EXPECT_EQ(Count(bytes, "Term0"), 5u) << bytes;
    EXPECT_EQ(bytes.find("Term03"), std::string::npos);
    EXPECT_NE(bytes.find("T06."), std::string::npos);
    EXPECT_EQ(done.terms, 5);
    const bxtest::ProgressLog& log = ui.progress.Last();
    EXPECT_EQ(log.caption, LoadStringResource(kCaptionSavingSubjectBibliography));
    EXPECT_EQ(log.caption, "Saving Subject Bibliography...");
    EXPECT_EQ(log.totals.front(), 5);
    EXPECT_TRUE(log.ended);
}

}  // namespace

// bxdb subject over a database that keeps its own subject bibliography
// settings (object 2001): the stored subject section is used, and the
// command line's options override it.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "tests/bibliography/subject_test_db.h"
#include "tests/regression/run_tool.h"

namespace {

class SubjectCommandTest : public subjecttest::SubjectTest {
protected:
    // bxdb subject over the fixture's database with the fixture's style;
    // the text file it saved, or the tool's output when it failed.
    std::string Subject(std::vector<std::string> options) {
        std::vector<std::string> args = {"subject", db->GetPathName(), stylePath, "--fields", "45",
                                         "--format", "text", "--out", File("subject.txt")};
        args.insert(args.end(), options.begin(), options.end());
        const regression::ToolRun run = regression::RunTool(BXDB_PATH, args);
        figures = run.output;
        if (run.exitCode != 0) return "exit " + std::to_string(run.exitCode) + ": " + run.output;
        std::ifstream in(File("subject.txt"), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        std::string text = s.str();
        std::string out;
        for (char c : text)
            if (c != '\n') out += c == '\r' ? '|' : c;
        return out;
    }
    std::string figures;
};

TEST_F(SubjectCommandTest, TheStoredSubjectSectionIsUsedAndTheOptionsOverrideIt) {
    Add({{4, "Alpha"}, {45, "Cats"}}, 12);
    Add({{4, "Beta"}, {45, "Cats/Dogs"}}, 15);
    const CString path = db->GetPathName();
    settings.m_subject.m_bWithReferenceList = 0;
    settings.m_subject.m_bTermCounts = 1;
    settings.m_subject.m_textAfter = CStyledString("");
    db->SaveObject(settings, kSubjectBibliographySettingsId);
    db->Commit();
    CloseDatabase();
    db = std::make_unique<DBDatabase>();
    db->SetPathName(path);

    // The style's layout replaces the stored reference list (its title is
    // empty); the subject section is the stored one.
    EXPECT_EQ(Subject({}), "Cats   (2)|Dogs   (1)|");
    EXPECT_EQ(figures, "terms: 2\nselected: 2\nentries: 0\n");
    EXPECT_EQ(Subject({"--numbers", "same", "--descending"}), "Dogs   (1)   15|Cats   (2)   12, 15|");
    EXPECT_EQ(Subject({"--terms", "1", "--numbers", "next"}), "Dogs   (1)|15|");
    EXPECT_EQ(figures, "terms: 2\nselected: 1\nentries: 0\n");
}

TEST_F(SubjectCommandTest, WithoutStoredSettingsTheDefaultsApply) {
    Add({{4, "Alpha"}, {45, "Cats"}}, 12);
    Add({{4, "Beta"}, {45, "Cats/Dogs"}}, 15);
    const CString path = db->GetPathName();
    CloseDatabase();
    db = std::make_unique<DBDatabase>();
    db->SetPathName(path);
    // A reference list under each term, numbered anew, headings followed by
    // an empty paragraph, entries by the style's single line of space.
    EXPECT_EQ(Subject({}), "Cats||1. Alpha.||2. Beta.||Dogs||1. Beta.||");
    EXPECT_EQ(figures, "terms: 2\nselected: 2\nentries: 3\n");
    EXPECT_EQ(Subject({"--no-recycle", "--terms-only"}), "Cats||Dogs||");
    EXPECT_EQ(Subject({"--no-recycle"}), "Cats||1. Alpha.||2. Beta.||Dogs||3. Beta.||");
    EXPECT_EQ(Subject({"--repeat", "--counts"}),
              "Cats   (1)||1. Alpha.||Cats   (1)||1. Beta.||Dogs   (1)||1. Beta.||");
}

}  // namespace

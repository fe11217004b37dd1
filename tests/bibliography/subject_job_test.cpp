// The subject bibliography job over a real database and term index: what
// each term looks like under the settings, the chosen terms in either
// order, the styles of term, count and numbers, a record that cannot be
// opened, an index without terms, and one index serving several jobs.

#include "bibliography/subject_job.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "bibliography/bibliography_save.h"
#include "output/text_measurer.h"
#include "output/writer_factory.h"
#include "platform/core/exceptions.h"
#include "platform/core/mem_file.h"
#include "storage/db/record_operation.h"
#include "tests/bibliography/save_test_files.h"
#include "tests/bibliography/subject_test_db.h"
#include "tests/formatting/recording_writer.h"

namespace {

using fmttest::RecordingWriter;

// Runs subject jobs over a small database and compares what the writer received. Run does the
// work: it opens a job on an index and a selection of term ordinals, steps it to the end and
// leaves the builder's counts in terms and references, so those two describe only the latest Run.
class SubjectJobTest : public subjecttest::SubjectTest {
protected:
    void SetUp() override {
        SubjectTest::SetUp();
        // Terms only, each its own paragraph.
        SubjectSettings() = CSubjectSettings();
        SubjectSettings().m_bWithReferenceList = 0;
        SubjectSettings().m_textAfter = CStyledString();
    }
    CSubjectSettings& SubjectSettings() { return settings.m_subject; }

    // The three records of the walk table: Cats under 12, 15 and 40, Dogs
    // under 15.
    void AddTableRecords() {
        ids.push_back(Add({{4, "Alpha"}, {45, "Cats"}}, 12));
        // The slash splits this field into two terms, and "cats" below joins "Cats" under the one
        // key, which is how Cats comes to three records from three differently written fields.
        ids.push_back(Add({{4, "Beta"}, {45, "Cats/Dogs"}}, 15));
        ids.push_back(Add({{4, "Gamma"}, {45, "cats"}}, 40));
    }

    // Every selected term's output, paragraph ends shown as "|".
    std::string Run(CSubjectTermIndex& index, const DBRecordSet& selection, RecordingWriter* seen = nullptr) {
        RecordingWriter writer;
        {
            CSubjectBibliographyJob job(&writer);
            // EXPECT and not ASSERT, because a fatal check returns without a value and cannot be
            // used in a function that returns a string.
            EXPECT_TRUE(job.Open(*document, index, selection, settings, &measurer));
            job.Begin();
            // Next takes one step, not one term: a terms-only term needs two steps, so the number
            // of rounds does not tell how many terms were written.
            while (job.Next()) {
            }
            job.End();
            terms = job.GetBuilder()->GetTermsWritten();
            references = job.GetBuilder()->GetReferencesWritten();
        }
        if (seen != nullptr) *seen = writer;
        std::string text = writer.all;
        std::replace(text.begin(), text.end(), '\r', '|');
        return text;
    }
    // A selection of terms is a DBRecordSet holding ordinals in place of record ids; the order
    // given here does not matter.
    static DBRecordSet Ordinals(std::initializer_list<int> ordinals) {
        DBRecordSet set;
        for (int n : ordinals) set.Add(n);
        return set;
    }

    CFixedTextMeasurer measurer;
    std::vector<LONG> ids;
    int terms = 0;
    int references = 0;
};

// One row of the table. Rows are filled by position, so a field added or moved here shifts the
// values in them.
struct WalkCase {
    const char* name;
    int withReferenceList, repeating, recycle, counts, numbers, nextLine;
    const char* textBefore;
    const char* textAfter;
    const char* title;
    const char* expected;
};

// The settings object is shared between the rows, so the loop assigns each setting a row names and
// no row depends on the one before it.
TEST_F(SubjectJobTest, WhatATermLooksLike) {
    AddTableRecords();
    std::unique_ptr<CSubjectTermIndex> index = Build({45});
    ASSERT_NE(index, nullptr);
    // In a terms-only list the job adds the paragraph end when the closing text lacks one: ";"
    // gives "Cats;|", while "\r\r" gives "Cats||" with nothing added. Over a reference list the
    // text is kept as it is, so ":" puts the first reference on the heading's line, "Cats:1.
    // Alpha.|". Without recycling, Dogs goes on at 4 after the three references of Cats.
    const std::vector<WalkCase> cases = {
        {"counts off, list off", 0, 0, 1, 0, 0, 0, "", "", "", "Cats|Dogs|"},
        {"counts on", 0, 0, 1, 1, 0, 0, "", "", "", "Cats   (3)|Dogs   (1)|"},
        {"numbers on the same line", 0, 0, 1, 1, 1, 0, "", "", "", "Cats   (3)   12, 15, 40|Dogs   (1)   15|"},
        {"numbers on the next line", 0, 0, 1, 0, 1, 1, "", "", "", "Cats|12, 15, 40|Dogs|15|"},
        {"terms only between empty paragraphs", 0, 0, 1, 0, 0, 0, "", "\r\r", "", "Cats||Dogs||"},
        {"text before, text after without a paragraph end", 0, 0, 1, 0, 0, 0, "* ", ";", "", "* Cats;|* Dogs;|"},
        {"a title over a terms-only list", 0, 0, 1, 0, 0, 0, "", "", "Subjects", "Subjects||Cats|Dogs|"},
        {"reference list, recycling", 1, 0, 1, 0, 0, 0, "", "\r", "",
         "Cats|1. Alpha.|2. Beta.|3. Gamma.|Dogs|1. Beta.|"},
        {"reference list, numbers continue", 1, 0, 0, 0, 0, 0, "", "\r", "",
         "Cats|1. Alpha.|2. Beta.|3. Gamma.|Dogs|4. Beta.|"},
        {"reference list with counts and numbers", 1, 0, 1, 1, 1, 0, "", "\r", "",
         "Cats   (3)   12, 15, 40|1. Alpha.|2. Beta.|3. Gamma.|Dogs   (1)   15|1. Beta.|"},
        {"reference list, closing text kept as it is", 1, 0, 1, 0, 0, 0, "", ":", "",
         "Cats:1. Alpha.|2. Beta.|3. Gamma.|Dogs:1. Beta.|"},
        {"repeating terms, recycling", 1, 1, 1, 1, 1, 0, "", "\r", "",
         "Cats   (1)   12|1. Alpha.|Cats   (1)   15|1. Beta.|Cats   (1)   40|1. Gamma.|Dogs   (1)   15|1. Beta.|"},
        {"repeating terms, numbers continue, numbers on the next line", 1, 1, 0, 0, 1, 1, "", "\r", "",
         "Cats|12|1. Alpha.|Cats|15|2. Beta.|Cats|40|3. Gamma.|Dogs|15|4. Beta.|"},
    };
    for (const WalkCase& c : cases) {
        SCOPED_TRACE(c.name);
        CSubjectSettings& s = SubjectSettings();
        s.m_bWithReferenceList = c.withReferenceList;
        s.m_bRepeatingTerms = c.repeating;
        s.m_bRecycleNumbers = c.recycle;
        s.m_bTermCounts = c.counts;
        s.m_bRecordNumberList = c.numbers;
        s.m_nRecordNumbersOnNextLine = c.nextLine;
        s.m_textBefore = CStyledString(c.textBefore);
        s.m_textAfter = CStyledString(c.textAfter);
        settings.m_refList.m_title = CStyledString(c.title);
        RecordingWriter seen;
        EXPECT_EQ(Run(*index, Ordinals({0, 1}), &seen), c.expected);
        EXPECT_EQ(seen.calls, "begin-document;begin-body;end-body;end-document;");
        // Repeated headings do not count again: with repeating terms Cats is written three times,
        // but the total stays at two terms.
        EXPECT_EQ(terms, 2);
        // Beta is written under both terms, so three records give 3 + 1 = 4 references.
        EXPECT_EQ(references, c.withReferenceList ? 4 : 0);
    }
}

TEST_F(SubjectJobTest, TheChosenTermsInEitherOrder) {
    // Single digits keep key order equal to number order, so ordinal n is the term K followed by
    // n.
    for (int k = 0; k < 10; ++k) Add({{45, "K" + std::to_string(k)}}, k + 1);
    std::unique_ptr<CSubjectTermIndex> index = Build({45});
    ASSERT_NE(index, nullptr);
    ASSERT_EQ(index->GetTermCount(), 10);
    EXPECT_EQ(Run(*index, Ordinals({1, 4, 9})), "K1|K4|K9|");
    EXPECT_EQ(Run(*index, Ordinals({})), "");
    // Descending from the last term: the ordinals still name key ranks.
    SubjectSettings().m_bDescending = 1;
    // Counted from the end, ordinal 1 would be K8.
    EXPECT_EQ(Run(*index, Ordinals({1})), "K1|");
    EXPECT_EQ(terms, 1);
    EXPECT_EQ(Run(*index, Ordinals({0, 5, 9})), "K9|K5|K0|");
    // Ordinals past the last term select nothing.
    EXPECT_EQ(Run(*index, Ordinals({10, 11})), "");
}

TEST_F(SubjectJobTest, ReferencesFollowTheListsOrderWhileNumbersAscend) {
    // Stored out of record-number order, so that id order is not the list's.
    ids.push_back(Add({{4, "Gamma"}, {45, "Cats"}}, 40));
    ids.push_back(Add({{4, "Alpha"}, {45, "Cats"}}, 12));
    ids.push_back(Add({{4, "Beta"}, {45, "Cats"}}, 15));
    std::unique_ptr<CSubjectTermIndex> index = Build({45});
    ASSERT_NE(index, nullptr);
    CSubjectSettings& s = SubjectSettings();
    s.m_bWithReferenceList = 1;
    s.m_bRecordNumberList = 1;
    s.m_textAfter = CStyledString("\r");
    EXPECT_EQ(Run(*index, Ordinals({0})), "Cats   12, 15, 40|1. Alpha.|2. Beta.|3. Gamma.|");
    // Turning the list round reverses the references alone: the record numbers keep ascending, and
    // the numbering still starts at 1, now with Gamma.
    settings.m_refList.m_bAscending = 0;
    EXPECT_EQ(Run(*index, Ordinals({0})), "Cats   12, 15, 40|1. Gamma.|2. Beta.|3. Alpha.|");
}

TEST_F(SubjectJobTest, TermCountAndNumbersTakeTheirStyles) {
    AddTableRecords();
    std::unique_ptr<CSubjectTermIndex> index = Build({45});
    ASSERT_NE(index, nullptr);
    CSubjectSettings& s = SubjectSettings();
    s.m_termStyle = kStyleBold;
    s.m_countStyle = kStyleItalic;
    s.m_recordNumberStyle = kStyleUnderline;
    s.m_bTermCounts = 1;
    s.m_bRecordNumberList = 1;
    s.m_bUpperCase = 1;
    RecordingWriter seen;
    EXPECT_EQ(Run(*index, Ordinals({1}), &seen), "DOGS   (1)   15|");
    // Finds the first piece whose text matches exactly. The -1 for a missing piece differs from
    // the plain style 0, so a piece that was not written cannot pass for plain text.
    auto styleOf = [&](const std::string& text) {
        for (const fmttest::WrittenPiece& p : seen.pieces)
            if (p.text == text) return p.style;
        return -1;
    };
    EXPECT_EQ(styleOf("DOGS"), kStyleBold);
    // The count's piece includes the three spaces before it, whereas the gap before the numbers is
    // a piece of its own in the plain style.
    EXPECT_EQ(styleOf("   (1)"), kStyleItalic);
    EXPECT_EQ(styleOf("15"), kStyleUnderline);
    EXPECT_EQ(styleOf("   "), 0);
}

TEST_F(SubjectJobTest, ARecordThatCannotBeOpenedIsPassedOverAndTheTermGoesOn) {
    AddTableRecords();
    // Build reads the database directly, not the document, so the index still lists record 12
    // under Cats, and the job finds out only when it asks the document for it.
    std::unique_ptr<CSubjectTermIndex> index = Build({45});
    ASSERT_NE(index, nullptr);
    document->holes = {ids[0]};  // record 12, the first of Cats
    CSubjectSettings& s = SubjectSettings();
    s.m_bWithReferenceList = 1;
    s.m_bRecordNumberList = 1;
    s.m_textAfter = CStyledString("\r");
    ui.messages.Clear();
    // The record passed over leaves no gap: its number is missing from the heading, and Beta takes
    // reference number 1.
    EXPECT_EQ(Run(*index, Ordinals({0, 1})), "Cats   15, 40|1. Beta.|2. Gamma.|Dogs   15|1. Beta.|");
    EXPECT_EQ(references, 3);
    // Once, though the walk passed the record twice (number and reference).
    EXPECT_EQ(ui.messages.Texts(), CStringArray{FormatFailedRecordsText(1)});
}

TEST_F(SubjectJobTest, AnIndexWithoutTermsWritesNothing) {
    Add({{4, "Untitled"}});
    std::unique_ptr<CSubjectTermIndex> index = Build({45});
    ASSERT_NE(index, nullptr);
    EXPECT_EQ(index->GetTermCount(), 0);
    // A title is set to show that it is not written on its own: the writer gets no call at all,
    // not even the start of a document.
    settings.m_refList.m_title = CStyledString("Subjects");
    RecordingWriter seen;
    EXPECT_EQ(Run(*index, Ordinals({0}), &seen), "");
    EXPECT_EQ(seen.calls, "");
}

TEST_F(SubjectJobTest, OneIndexServesJobsInTurn) {
    AddTableRecords();
    std::unique_ptr<CSubjectTermIndex> index = Build({45});
    ASSERT_NE(index, nullptr);
    const std::string first = Run(*index, Ordinals({0, 1}));
    // A job stopped early (a preview showing its first page) leaves the
    // index as it was for the next.
    {
        RecordingWriter writer;
        CSubjectBibliographyJob job(&writer);
        ASSERT_TRUE(job.Open(*document, *index, Ordinals({0, 1}), settings, &measurer));
        job.Begin();
        // Two steps finish Cats, and the job is destroyed before Dogs and without End.
        EXPECT_TRUE(job.Next());
        EXPECT_TRUE(job.Next());
    }
    EXPECT_EQ(Run(*index, Ordinals({0, 1})), first);
    EXPECT_EQ(first, "Cats|Dogs|");
}

TEST_F(SubjectJobTest, RunWithProgressStepsToTheEndOrStopsOnCancel) {
    AddTableRecords();
    std::unique_ptr<CSubjectTermIndex> index = Build({45});
    ASSERT_NE(index, nullptr);
    {
        RecordingWriter writer;
        CSubjectBibliographyJob job(&writer);
        ASSERT_TRUE(job.Open(*document, *index, Ordinals({0, 1}), settings, &measurer));
        // RunWithProgress begins the job itself, so the test does not call Begin first.
        EXPECT_TRUE(job.GetBuilder()->RunWithProgress(TRUE));
        EXPECT_EQ(writer.all, "Cats\rDogs\r");
        const bxtest::ProgressLog& log = ui.progress.Last();
        EXPECT_EQ(log.caption, "Generating Subject Bibliography...");
        EXPECT_EQ(log.totals.front(), 2);
        EXPECT_TRUE(log.ended);
    }
    // Step 1 comes after Begin and step 2 after the first Next, which wrote the heading Cats.
    ui.progress.CancelAtStep(2);
    RecordingWriter writer;
    CSubjectBibliographyJob job(&writer);
    ASSERT_TRUE(job.Open(*document, *index, Ordinals({0, 1}), settings, &measurer));
    EXPECT_FALSE(job.GetBuilder()->RunWithProgress(TRUE));
    EXPECT_EQ(writer.all, "Cats\r");
    // A cancelled run leaves body and document open; a caller that wants a finished file has to
    // end it, as the cancelled save further down shows.
    EXPECT_EQ(writer.calls, "begin-document;begin-body;");
}

TEST_F(SubjectJobTest, OpenFailsWithoutItsStyle) {
    AddTableRecords();
    std::unique_ptr<CSubjectTermIndex> index = Build({45});
    ASSERT_NE(index, nullptr);
    settings.m_strStylePath = File("missing.bos");
    ui.messages.Clear();
    RecordingWriter writer;
    CSubjectBibliographyJob job(&writer);
    EXPECT_FALSE(job.Open(*document, *index, Ordinals({0}), settings, &measurer));
    EXPECT_FALSE(job.Next());
}

}  // namespace

// ---- saving ---------------------------------------------------------------------------

namespace {

using savetest::FullFile;
using savetest::ReadFile;

// Saves through real file writers with ten terms, all selected. A save only borrows the index,
// which must stay usable afterwards.
class SubjectSaveTest : public SubjectJobTest {
protected:
    void SetUp() override {
        SubjectJobTest::SetUp();
        for (int k = 0; k < 10; ++k) Add({{45, "K" + std::to_string(k)}, {4, "T" + std::to_string(k)}}, k + 1);
        index = Build({45});
        ASSERT_NE(index, nullptr);
        for (int k = 0; k < 10; ++k) selection.Add(k);
    }
    void TearDown() override {
        // The index goes before the base closes the database it was built over; as a member it
        // would otherwise last until the fixture is destroyed.
        index.reset();
        SubjectJobTest::TearDown();
    }
    // Opens a writer on path and hands its ownership to the save. The path is passed again because
    // the save removes the file by name after a write error.
    SaveResult Save(const CString& path, int kind, CSubjectSaveCounts* done = nullptr) {
        auto writer = CreateFileWriter(kind);
        writer->OpenFile(path.c_str());
        return SaveSubjectBibliography(*document, *index, selection, settings, std::move(writer), path, &measurer,
                                       done);
    }
    std::unique_ptr<CSubjectTermIndex> index;
    DBRecordSet selection;
};

TEST_F(SubjectSaveTest, SavesEveryKindWithTheSameIndex) {
    SubjectSettings().m_bWithReferenceList = 1;
    for (int kind = 0; kind < kWordProcessorFormatCount; ++kind) {
        SCOPED_TRACE(kind);
        const CString path = File("subject" + std::to_string(kind));
        CSubjectSaveCounts done;
        EXPECT_EQ(Save(path, kind, &done), SaveResult::kSaved);
        EXPECT_EQ(done.terms, 10);
        EXPECT_EQ(done.references, 10);
        const std::string bytes = ReadFile(path);
        EXPECT_NE(bytes.find("K9"), std::string::npos);
        EXPECT_NE(bytes.find("T9."), std::string::npos);
        // This relies on the order of the format constants: kinds up to kWordProcessorWordPerfect6
        // must close with a brace, later ones are only searched for their text.
        if (kind <= kWordProcessorWordPerfect6) {
            EXPECT_EQ(bytes.back(), '}');
        }
    }
}

TEST_F(SubjectSaveTest, ACancelledSaveEndsTheFileAndSaysHowManyTermsItHolds) {
    // Step 1 follows Begin, then one per step of the walk: a terms-only term
    // takes two, so the sixth Step call comes after the third heading.
    ui.progress.CancelAtStep(6);
    ui.messages.Clear();
    const CString path = File("cancel.rtf");
    CSubjectSaveCounts done;
    EXPECT_EQ(Save(path, kWordProcessorMicrosoftWord, &done), SaveResult::kCancelled);
    EXPECT_EQ(done.terms, 3);
    EXPECT_EQ(done.references, 0);
    const std::string bytes = ReadFile(path);
    EXPECT_NE(bytes.find("K2"), std::string::npos);
    EXPECT_EQ(bytes.find("K3"), std::string::npos);
    EXPECT_EQ(bytes.back(), '}');
    EXPECT_EQ(ui.messages.Texts(), CStringArray{FormatPartialSubjectSaveText(3, 10)});
    EXPECT_NE(FormatPartialSubjectSaveText(3, 10).find("3 of 10 selected terms"), CString::npos);
}

TEST_F(SubjectSaveTest, AWriteErrorRemovesTheFileAndShowsTheError) {
    const CString path = File("broken.txt");
    // The temporary stream closes at the end of the statement, leaving a real file whose removal
    // can be seen. The writer sends its output to full instead, where writing fails.
    std::ofstream(path) << "partial";
    FullFile full;
    auto writer = CreateFileWriter(kWordProcessorText);
    writer->AttachFile(&full);
    ui.messages.Clear();
    EXPECT_EQ(SaveSubjectBibliography(*document, *index, selection, settings, std::move(writer), path, &measurer),
              SaveResult::kFailed);
    EXPECT_FALSE(std::ifstream(path).good());
    EXPECT_EQ(ui.messages.Texts().size(), 1u);
    // The index outlives the failed save for the next job.
    EXPECT_EQ(Run(*index, Ordinals({0})), "K0|");
}

}  // namespace

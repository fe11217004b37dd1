// The term index of a subject bibliography: which terms each kind of field
// gives and in what order, agreement with the database's own indexes, the
// field codes of a choice, and the temporary file (removed on every path,
// a write that fails during the build included).

#include "bibliography/subject_index.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "platform/core/fault_file_system.h"
#include "platform/core/file.h"
#include "platform/core/file_system.h"
#include "platform/core/temp_file.h"
#include "storage/db/db_indexes.h"
#include "storage/db/term_index.h"
#include "tests/bibliography/private_temp_folder.h"
#include "tests/bibliography/subject_test_db.h"

namespace {

using subjecttest::Fields;
using Strings = std::vector<std::string>;

// Adds nothing to the shared fixture; it gives these tests a suite name of their own.
class SubjectIndexTest : public subjecttest::SubjectTest {};

bool Has(const Strings& list, const std::string& item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

std::string Joined(const Strings& list) {
    std::string out;
    for (const std::string& s : list) out += s + "\n";
    return out;
}

struct ExtractionCase {
    const char* name;
    // One entry for each record. The ids in the expected strings are positions in this list,
    // counted from 0.
    std::vector<Fields> records;
    std::vector<int> fields;
    // Passed on as listAuthorsSeparately: when false, an author field with several names gives a
    // single term made of its whole text.
    BOOL separately;
    // Passed on as splitOtherFields. Keywords (45) are split at slashes even when this is false;
    // call numbers (44) lose their shelving key and become plain text terms when it is true.
    BOOL split;
    Strings expected;  // "display:key=ids" in key order
};

TEST_F(SubjectIndexTest, TermsOfEachKindOfField) {
    // The text shown is the first one met, and fields are read by code, not in the order given: a
    // record with "Cats/cats" in 45 and "CATS" in 4 shows "CATS". Terms are matched by key, so
    // case makes no difference.
    const std::vector<ExtractionCase> cases = {
        {"an author in mixed case and in capitals is one term shown as first met",
         {{{1, "Smith, John"}}, {{1, "SMITH, JOHN"}}, {{7, "smith, john"}}},
         {1, 7},
         TRUE,
         FALSE,
         {"Smith, John:SMITH JOHN=0,1,2"}},
        {"authors listed separately",
         {{{1, "Smith, J.//Jones, A."}}},
         {1},
         TRUE,
         FALSE,
         {"Jones, A.:JONES A=0", "Smith, J.:SMITH J=0"}},
        {"authors as one whole text",
         {{{1, "Smith, J.//Jones, A."}}},
         {1},
         FALSE,
         FALSE,
         {"Smith, J.//Jones, A.:SMITH J JONES A=0"}},
        {"a slashed field split", {{{4, "Cats/Dogs"}}}, {4}, TRUE, TRUE, {"Cats:CATS=0", "Dogs:DOGS=0"}},
        {"a slashed field not split", {{{4, "Cats/Dogs"}}}, {4}, TRUE, FALSE, {"Cats/Dogs:CATS DOGS=0"}},
        {"keywords always split", {{{45, "Cats/Dogs"}}}, {45}, TRUE, FALSE, {"Cats:CATS=0", "Dogs:DOGS=0"}},
        {"a keyword that is only a stop word gives nothing and the next still counts",
         {{{45, "the/cats"}}, {{45, "The\rDogs"}}},
         {45},
         TRUE,
         FALSE,
         {"cats:CATS=0", "Dogs:DOGS=1"}},
        {"a record carrying a term twice counts once",
         {{{45, "Cats/cats"}, {4, "CATS"}}},
         {4, 45},
         TRUE,
         FALSE,
         {"CATS:CATS=0"}},
        {"call numbers of every kind give a term",
         {{{44, "QA76.9 .C55 1990"}}, {{44, "973.2 SMI 1990"}}, {{44, "Oversize shelf"}}},
         {44},
         TRUE,
         FALSE,
         {"QA76.9 .C55 1990:CQA007690000000 C55000000 1990=0", "973.2 SMI 1990:D97320000000SMI19900000 =1",
          "Oversize shelf:OOVERSIZE SHELF=2"}},
        {"call numbers split are whole-text terms",
         {{{44, "QA76.9/Oversize"}}},
         {44},
         TRUE,
         TRUE,
         {"Oversize:OVERSIZE=0", "QA76.9:QA76 9=0"}},
        {"an empty field gives nothing", {{{4, ""}, {45, "Cats"}}}, {4, 45}, TRUE, FALSE, {"Cats:CATS=0"}},
    };
    for (const ExtractionCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new database for each case makes the record ids start again at 0, which the expected
        // strings rely on.
        NewDatabase();
        ui.messages.Clear();
        for (const Fields& f : c.records) Add(f);
        CSubjectFieldChoice choice;
        for (int f : c.fields) choice.fields.Add(CSubjectFieldChoice::FieldBit(f));
        choice.listAuthorsSeparately = c.separately;
        choice.splitOtherFields = c.split;
        std::unique_ptr<CSubjectTermIndex> index = BuildSubjectTermIndex(*db, all, choice);
        ASSERT_NE(index, nullptr) << (ui.messages.Texts().empty() ? "" : ui.messages.Texts()[0]);
        EXPECT_EQ(Terms(*index), c.expected);
        EXPECT_EQ(index->GetTermCount(), static_cast<LONG>(c.expected.size()));
    }
}

TEST_F(SubjectIndexTest, DatesSortChronologicallyByTheirPackedKeys) {
    // Added out of order on purpose, with ids 0 to 7 in the order listed, so a result in date
    // order can only come from the keys.
    for (const char* date : {"1990", "In Press", "May 1985", "50 B.C.", "1850", "1990-1992", "no date here", "12/5/90"})
        Add({{12, date}});
    std::unique_ptr<CSubjectTermIndex> index = Build({12});
    ASSERT_NE(index, nullptr);
    EXPECT_EQ(Displays(*index), (Strings{"50 B.C.", "1850", "May 1985", "1990", "1990-1992", "12/5/90", "In Press",
                                         "no date here"}));
    const Strings terms = Terms(*index);
    // Era bit clear before the common era; year 1990 = 0x7C6; month and day
    // kept; a range carries its packed end.
    EXPECT_TRUE(Has(terms, "50 B.C.:00320000=3")) << Joined(terms);
    // The year is 0x8000 + 0x7C6 = 0x87C6, followed by month and day bytes, zero when absent.
    // 12/5/90 ends in 0C05 and so sorts after plain 1990. The range 1990-1992 begins with the same
    // eight digits as 1990 and comes directly behind it.
    EXPECT_TRUE(Has(terms, "1990:87C60000=0")) << Joined(terms);
    EXPECT_TRUE(Has(terms, "12/5/90:87C60C05=7")) << Joined(terms);
    EXPECT_TRUE(Has(terms, "1990-1992:87C6000087C80000=5")) << Joined(terms);
    EXPECT_TRUE(Has(terms, "no date here:NO DATE HERE=6")) << Joined(terms);
}

TEST_F(SubjectIndexTest, WorkformNamesAreTerms) {
    AddWorkform(3, {4});
    AddWorkform(5, {4});
    Add({{4, "A"}}, 0, 3);
    Add({{4, "B"}}, 0, 5);
    Add({{4, "C"}}, 0, 3);
    // No field is chosen, only the workform, so the terms come from each record's workform:
    // records 0 and 2 use workform 3, record 1 uses workform 5.
    std::unique_ptr<CSubjectTermIndex> index = Build({}, TRUE, FALSE, true);
    ASSERT_NE(index, nullptr);
    EXPECT_EQ(Terms(*index), (Strings{"Workform 3:WORKFORM 3=0,2", "Workform 5:WORKFORM 5=1"}));
}

TEST_F(SubjectIndexTest, TermsAddedAfterAFlushJoinTheSetsWrittenBefore) {
    CSubjectTermIndex index(db.get());
    // The arguments are record id, key and display text. Adding record 1 under the same key again
    // changes neither its set nor the text first shown.
    index.AddTerm(1, "CATS", "Cats");
    index.AddTerm(1, "CATS", "cats");
    index.AddTerm(4, "EELS", "Eels");
    index.Flush();
    // The set for CATS has already been written by the flush, so record 2 must be merged into it,
    // giving 1,2. Replacing the set would lose record 1, and the display text must remain "Cats".
    index.AddTerm(2, "CATS", "CATS");
    index.AddTerm(3, "DOGS", "Dogs");
    // An empty key, as a lone stop word leaves, adds no term; the count below stays at 3.
    index.AddTerm(5, "", "the");
    EXPECT_EQ(Terms(index), (Strings{"Cats:CATS=1,2", "Dogs:DOGS=3", "Eels:EELS=4"}));
    EXPECT_EQ(index.GetTermCount(), 3);
    DBRecordSet second;
    // Positions count from 0 in key order: CATS, DOGS, EELS. Position 3 lies past the end and
    // returns false.
    ASSERT_TRUE(index.GetTerm(1, second));
    EXPECT_EQ(second.GetName().GetText(), "Dogs");
    EXPECT_FALSE(index.GetTerm(3, second));
}

TEST(SubjectFieldChoice, CodesFollowTheBitsWithTheWorkformAs252) {
    CSubjectFieldChoice choice;
    // The list ends with a 0 byte, so an empty choice still gives one element.
    EXPECT_EQ(choice.GetFieldCodes(), (std::vector<BYTE>{0}));
    choice.fields.Add(CSubjectFieldChoice::FieldBit(45));
    choice.fields.Add(CSubjectFieldChoice::kWorkformBit);
    choice.fields.Add(CSubjectFieldChoice::FieldBit(1));
    // The order comes from the bits, not from the calls: 45, the workform and 1 were added in that
    // order, yet the workform's 252 leads and 1 precedes 45.
    EXPECT_EQ(choice.GetFieldCodes(), (std::vector<BYTE>{252, 1, 45, 0}));
}

// Every term set of a store as key=ids.
Strings StoredSets(BTStringKeyStore& store) {
    Strings out;
    for (const auto& [key, set] : term_store::ReadAll(store)) {
        std::string ids;
        // GetNext(-1) finds the first id, and a negative result ends the set. Starting from 0
        // would skip record 0.
        for (int id = set.GetNext(-1); id >= 0; id = set.GetNext(id)) ids += (ids.empty() ? "" : ",") + std::to_string(id);
        out.push_back(key + "=" + ids);
    }
    return out;
}

// Cuts each term after its first colon, leaving "key=ids", the form StoredSets gives. This works
// as long as no display text contains a colon itself.
Strings KeysAndIds(const Strings& terms) {
    Strings out;
    for (const std::string& t : terms) out.push_back(t.substr(t.find(':') + 1));
    return out;
}

TEST_F(SubjectIndexTest, AgreesWithTheDatabasesOwnIndexes) {
    AddGenerated(300, 7);
    // A record with known stop-word cases: "the" must give no keyword in either index, and an
    // author's name begins with "The". The check on CATS further down also needs this to be the
    // only record with that keyword.
    const LONG cats = Add({{45, "the/cats"}, {1, "The Author, A.//Jones, B."}});
    db->Commit();

    std::unique_ptr<CSubjectTermIndex> keywords = Build({45});
    ASSERT_NE(keywords, nullptr);
    const Strings keywordTerms = KeysAndIds(Terms(*keywords));
    // Guards against two empty or nearly empty lists agreeing with each other.
    EXPECT_GT(keywordTerms.size(), 10u);
    EXPECT_EQ(keywordTerms, StoredSets(db->GetIndexes().GetKeywordsIndex().GetStore()));
    EXPECT_NE(std::find(keywordTerms.begin(), keywordTerms.end(), "CATS=" + std::to_string(cats)),
              keywordTerms.end());

    // These four field codes together must produce the same sets as the database's single authors
    // index.
    std::unique_ptr<CSubjectTermIndex> authors = Build({1, 7, 16, 30});
    ASSERT_NE(authors, nullptr);
    const Strings authorTerms = KeysAndIds(Terms(*authors));
    EXPECT_GT(authorTerms.size(), 10u);
    EXPECT_EQ(authorTerms, StoredSets(db->GetIndexes().GetAuthorsIndex().GetStore()));
}

using subjecttest::PrivateTempFolder;

TEST_F(SubjectIndexTest, TheTemporaryFileIsPrivateAndGoesWithTheIndex) {
    Add({{45, "Cats"}});
    // Declared outside the inner block, so the folder setting is still in force when the index is
    // destroyed and the folder is listed afterwards.
    PrivateTempFolder temp(File("run"));
    {
        std::unique_ptr<CSubjectTermIndex> index = Build({45});
        ASSERT_NE(index, nullptr);
        const CString path = index->GetFilePath();
        EXPECT_EQ(path.rfind(GetTempFolder() + "/bx", 0), 0u) << path;
        struct stat info {};
        ASSERT_EQ(::stat(path.c_str(), &info), 0);
        // Only the owner may read and write the file; the mask drops the file-type bits that stat
        // returns along with the permissions.
        EXPECT_EQ(info.st_mode & 0777, 0600u);
        EXPECT_EQ(PrivateTempFolder::Files().size(), 1u);
    }
    EXPECT_TRUE(PrivateTempFolder::Files().empty());
}

TEST_F(SubjectIndexTest, ATemporaryFileThatDoesNotOpenIsReportedWithItsPath) {
    Add({{45, "Cats"}});
    PrivateTempFolder temp(File("run"));
    CFaultFileSystem faults(GetFileSystem());
    // Declared after the fault file system it installs, so it is destroyed first and the wrapper
    // outlives its use.
    CFileSystemScope scope(faults);
    faults.FailOpen(1, EACCES);
    ui.messages.Clear();
    EXPECT_EQ(Build({45}), nullptr);
    ASSERT_EQ(ui.messages.Texts().size(), 1u);
    EXPECT_NE(ui.messages.Texts()[0].find(GetTempFolder() + "/bx"), CString::npos) << ui.messages.Texts()[0];
    EXPECT_TRUE(PrivateTempFolder::Files().empty());
}

TEST_F(SubjectIndexTest, ACancelledBuildLeavesNoIndexAndNoFile) {
    for (int k = 0; k < 5; ++k) Add({{45, "K" + std::to_string(k)}});
    PrivateTempFolder temp(File("run"));
    // Five records give the build enough steps to be stopped part way, at the third.
    ui.progress.CancelAtStep(3);
    ui.messages.Clear();
    EXPECT_EQ(Build({45}), nullptr);
    EXPECT_EQ(ui.progress.Last().caption, "Building Subject Term List...");
    EXPECT_TRUE(ui.progress.Last().cancelled);
    // Cancelling is the user's choice, not an error: the build returns null without a message,
    // unlike the failures in the neighbouring tests.
    EXPECT_TRUE(ui.messages.Texts().empty());
    EXPECT_TRUE(PrivateTempFolder::Files().empty());
}

TEST_F(SubjectIndexTest, AFailingWriteDuringTheBuildIsReportedAndLeavesNoFile) {
    AddGenerated(400, 11);
    db->Commit();
    // The reference result is built before any fault is set up, and its index is released before
    // the temporary folder is moved, so its file cannot appear in the listings below.
    std::unique_ptr<CSubjectTermIndex> expected = Build({1, 7, 16, 30, 45});
    ASSERT_NE(expected, nullptr);
    const Strings whole = Terms(*expected);
    expected.reset();

    PrivateTempFolder temp(File("run"));
    CFaultFileSystem faults(GetFileSystem());
    CFileSystemScope scope(faults);
    int failures = 0;
    // Makes write n fail, one later in each round, so that every write of the build gets its turn.
    // Once n exceeds the number of writes, the build succeeds and the loop ends.
    for (int n = 1; n < 500; ++n) {
        SCOPED_TRACE(n);
        faults.Reset();
        faults.FailWrite(n, ENOSPC);
        ui.messages.Clear();
        std::unique_ptr<CSubjectTermIndex> index = Build({1, 7, 16, 30, 45});
        // A returned index must be complete and without a message; an ignored write error would
        // show here as missing terms.
        if (index != nullptr) {
            EXPECT_TRUE(ui.messages.Texts().empty());
            EXPECT_EQ(Terms(*index), whole);
            break;
        }
        ++failures;
        EXPECT_EQ(ui.messages.Texts().size(), 1u);
        EXPECT_TRUE(PrivateTempFolder::Files().empty());
    }
    // At least three rounds must have failed, which proves that the injected faults reached the
    // build's own writes.
    EXPECT_GT(failures, 2);
}

}  // namespace

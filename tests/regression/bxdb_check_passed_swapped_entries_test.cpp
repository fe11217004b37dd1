// `bxdb check` said "ok" on a database whose journal index held two leaf
// entries out of order, while the program refused the page ("The node's
// keys are not in ascending order."): the tool walked the trees without
// their concrete trees, so key order was never compared. It now opens the
// database read-only and checks every tree as the database knows it.

#include <gtest/gtest.h>

#include <filesystem>

#include "storage/db/db_database.h"
#include "storage/db/db_indexes.h"
#include "storage/file/damage.h"
#include "storage/tree/btree_check.h"
#include "tests/regression/run_tool.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/temp_dir.h"

namespace {

const std::string kNotAscending = "The node's keys are not in ascending order.";

// A copy of the fixture pair in a folder of the test's own.
std::string CopyFixture(const bxtest::TempDir& dir) {
    const auto fixtures = std::filesystem::path(BX_FIXTURES_DIR) / "storage";
    for (const char* ext : {".bdt", ".bdx"})
        std::filesystem::copy_file(fixtures / (std::string("swapped_entries") + ext),
                                   dir.File(std::string("swapped_entries") + ext));
    return dir.File("swapped_entries.bdt");
}

}  // namespace

TEST(Regression, BxdbCheckReportsSwappedLeafEntriesAsTheProgramDoes) {
    bxtest::ScriptedUi ui;
    bxtest::TempDir dir;
    const std::string data = CopyFixture(dir);
    const std::string key = dir.File("swapped_entries.bdx");

    // The program: the database opens, and reading the journal index meets
    // the damaged page.
    {
        DBDatabase db;
        db.SetPathName(data);
        ASSERT_TRUE(db.Open(CFile::modeRead | CFile::shareDenyWrite));
        BTCheckResult result = CheckPagedFile(db.GetKeyFile(), db.GetCheckTrees(true));
        ASSERT_FALSE(result.IsOk());
        EXPECT_NE(result.m_faults[0].find(kNotAscending), CString::npos) << result.m_faults[0];
        DBRecordSet found;
        try {
            db.GetIndexes().GetJournalIndex().FindTerms("American Journal of Sociology", found);
            ADD_FAILURE() << "the damaged page was read without a report";
        } catch (const BTDamageException& e) {
            CString text;
            e.GetErrorMessage(text);
            EXPECT_NE(text.find(kNotAscending), CString::npos) << text;
        }
        db.Close();
    }

    // The tool says the same about the key file, and "ok" about the data file.
    regression::ToolRun keyCheck = regression::RunTool(BXDB_PATH, {"check", key});
    EXPECT_EQ(keyCheck.exitCode, 1);
    EXPECT_EQ(keyCheck.output.rfind("journal index: page 5120: " + kNotAscending + "\n", 0), 0u) << keyCheck.output;
    regression::ToolRun dataCheck = regression::RunTool(BXDB_PATH, {"check", data});
    EXPECT_EQ(dataCheck.exitCode, 0);
    EXPECT_EQ(dataCheck.output, "ok\n");

    // Without the data file the database cannot open: the tool says so and
    // checks the structure only, which cannot see key order.
    std::filesystem::rename(key, dir.File("alone.bdx"));
    regression::ToolRun alone = regression::RunTool(BXDB_PATH, {"check", dir.File("alone.bdx")});
    EXPECT_EQ(alone.exitCode, 0);
    EXPECT_NE(alone.output.find("the database did not open ("), std::string::npos) << alone.output;
    EXPECT_NE(alone.output.find("): structural check only\nok\n"), std::string::npos) << alone.output;
}

// `bxdb dump --records` printed the quotes and backslashes of field texts as
// they were, so a dumped text in quotes could not be told from its end. They
// are now escaped (\" and \\), like the control characters before them.

#include <gtest/gtest.h>

#include "storage/db/db_database.h"
#include "storage/db/db_record.h"
#include "tests/regression/run_tool.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/temp_dir.h"

TEST(Regression, BxdbDumpEscapesQuotesAndBackslashesInFieldTexts) {
    bxtest::ScriptedUi ui;
    bxtest::TempDir dir;
    const std::string path = dir.File("quotes.bdt");
    {
        DBDatabase db;
        db.SetPathName(path);
        db.Create();
        ASSERT_TRUE(db.Open(CFile::modeReadWrite | CFile::shareExclusive));
        DBRecord r;
        r.m_bAutoDelete = false;
        r.SetRecordNumber(db.GetNextRecordNumber());
        r.SetField(4, CStyledString("say \"hi\" to C:\\Users\\x\tnow"));
        db.AddRecord(r, db.GetFreeRecordNumber());
        db.Commit();
        db.Close();
    }
    regression::ToolRun dump = regression::RunTool(BXDB_PATH, {"dump", path, "--records"});
    EXPECT_EQ(dump.exitCode, 0) << dump.output;
    EXPECT_NE(dump.output.find("  field 4: \"say \\\"hi\\\" to C:\\\\Users\\\\x\\tnow\"\n"), std::string::npos)
        << dump.output;
}

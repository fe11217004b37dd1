// A save that the 2 GB file limit would cut short is refused before it
// writes anything, with the database-full message (the limit is lowered
// here through the paged file's test hook).

#include <gtest/gtest.h>

#include "base/option_settings.h"
#include "storage/db/db_database.h"
#include "storage/db/db_record.h"
#include "storage/db/db_record_generator.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/temp_dir.h"

namespace {

struct LimitFixture : ::testing::Test {
    bxtest::ScriptedUi ui;
    bxtest::TempDir dir;
    DBDatabase db;
    DBRecordGenerator generator{3};

    LimitFixture() {
        ResetOptionSettings();
        db.SetPathName(dir.File("limit.bdt"));
        db.Create();
        EXPECT_TRUE(db.Open(CFile::modeReadWrite | CFile::shareExclusive));
    }
    ~LimitFixture() override {
        BTPagedFile::TEST_SetFileEndLimit(0);
        db.Close();
        ResetOptionSettings();
    }

    BOOL SaveNew() {
        DBRecord record;
        record.m_bAutoDelete = false;
        record.SetDatabase(&db);
        if (!record.InitNew())
            return FALSE;
        generator.Fill(record);
        return record.Save(-1, 0);
    }
};

}  // namespace

TEST_F(LimitFixture, ASaveThatWouldPassTheLimitIsRefusedBeforeWriting) {
    for (int i = 0; i < 30; ++i) ASSERT_TRUE(SaveNew());
    db.Commit();
    const LONG keyEnd = db.GetKeyFile().GetPageAreaEnd();
    const LONG dataEnd = db.GetPageAreaEnd();

    struct Case {
        const char* name;
        BTPagedFile* file;
    };
    for (const Case& c : {Case{"key file", &db.GetKeyFile()}, Case{"data file", &db}}) {
        SCOPED_TRACE(c.name);
        // Room for two more pages in the file: less than a record may need.
        BTPagedFile::TEST_SetFileEndLimit(c.file->GetPageAreaEnd() + 2 * 2048);
        ui.messages.Clear();
        EXPECT_FALSE(SaveNew());
        ASSERT_EQ(ui.messages.Messages().size(), 1u);
        EXPECT_NE(ui.messages.Messages()[0].text.find("The database is full"), CString::npos)
            << ui.messages.Messages()[0].text;
        EXPECT_EQ(db.GetAllRecords().GetCount(), 30);
        EXPECT_EQ(db.GetKeyFile().GetPageAreaEnd(), keyEnd);
        EXPECT_EQ(db.GetPageAreaEnd(), dataEnd);
        BTPagedFile::TEST_SetFileEndLimit(0);
    }
    // With the limit back the same save goes through.
    EXPECT_TRUE(SaveNew());
    EXPECT_EQ(db.GetAllRecords().GetCount(), 31);
}

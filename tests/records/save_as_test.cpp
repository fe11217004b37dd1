// Save As of a database: both files are copied to the new name and the
// document goes on there; the old pair stays as it was.

#include <gtest/gtest.h>

#include "platform/core/file.h"
#include "records/db_document.h"
#include "storage/db/index_check.h"
#include "tests/records/records_fixture.h"

namespace rectest {
namespace {

// Reads a whole file for comparison. Sharing is not denied, so it can read a database file that a
// document still has open. A file that cannot be opened gives an empty result, the same as an
// empty file, so callers must rule that out before trusting that two results are equal.
std::vector<BYTE> Bytes(const CString& path) {
    CFile file;
    CFileException error;
    if (!file.Open(path, CFile::modeRead | CFile::shareDenyNone, &error))
        return {};
    std::vector<BYTE> bytes(static_cast<std::size_t>(file.GetLength()));
    // An empty vector may have no buffer to read into, so a zero-length file skips the read.
    if (!bytes.empty())
        file.Read(bytes.data(), static_cast<UINT>(bytes.size()));
    return bytes;
}

class SaveAsTest : public RecordsTest {};

TEST_F(SaveAsTest, BothFilesAreCopiedAndTheCopyIsTheOpenDocument) {
    DBDocument* doc = Open("papers.bdt");
    ASSERT_NE(doc, nullptr);
    for (const char* title : {"One", "Two", "Three"}) AddRecord(doc, title);
    ASSERT_TRUE(doc->BuildSort(4));
    // The mark is left uncommitted on purpose; finding it in the reopened copy shows that it was
    // written before the files were copied.
    doc->GetDatabase().GetMarkedRecords().Add(1);
    // An uncommitted change goes with the copy (Save As commits first).
    const CString copy = File("copy.bdt");

    // The answer is queued before the command runs, because the command asks for the path while it
    // executes.
    ui.prompts.QueuePath(copy);
    CCmdUI state(ID_DB_SAVE_AS);
    ASSERT_TRUE(doc->OnUpdateCommand(&state));
    EXPECT_TRUE(state.m_bEnabled);
    EXPECT_TRUE(doc->OnCommand(ID_DB_SAVE_AS));

    EXPECT_TRUE(CFile::Exists(copy));
    EXPECT_TRUE(CFile::Exists(File("copy.bdx")));
    EXPECT_EQ(doc->GetPathName(), copy);
    EXPECT_EQ(doc->GetDatabase().GetPathName(), copy);
    EXPECT_EQ(doc->GetDatabase().GetKeyPathName(), File("copy.bdx"));
    // The application finds open documents by path, so the document must be known under the new
    // name and no longer under the old one.
    EXPECT_EQ(app->FindOpenDocument(copy), doc);
    EXPECT_EQ(app->FindOpenDocument(File("papers.bdt")), nullptr);

    // The document writes to the copy; the old pair keeps its bytes.
    const std::vector<BYTE> oldData = Bytes(File("papers.bdt"));
    const std::vector<BYTE> oldKeys = Bytes(File("papers.bdx"));
    // Two failed reads would compare equal, so the snapshot must hold data for the comparison
    // after the next AddRecord to mean something.
    ASSERT_FALSE(oldData.empty());
    AddRecord(doc, "Four");
    EXPECT_EQ(Bytes(File("papers.bdt")), oldData);
    EXPECT_EQ(Bytes(File("papers.bdx")), oldKeys);
    EXPECT_EQ(doc->GetDatabase().GetAllRecords().GetCount(), 4);
    EXPECT_TRUE(VerifyIndexes(doc->GetDatabase()).empty());
    ExpectSound(doc->GetDatabase());

    // Both pairs open on their own: the old one as it was, the copy with
    // everything, its built slot and its marks included.
    Close(doc);
    // Opened without the create flag, so a missing file cannot be replaced by a new empty
    // database. The old pair has 3 records, the copy 4, because "Four" was added after the switch.
    DBDocument* old = Open("papers.bdt", kOpenNoWindow);
    ASSERT_NE(old, nullptr);
    EXPECT_EQ(old->GetDatabase().GetAllRecords().GetCount(), 3);
    EXPECT_TRUE(VerifyIndexes(old->GetDatabase()).empty());
    DBDocument* reopened = Open("copy.bdt", kOpenNoWindow);
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(reopened->GetDatabase().GetAllRecords().GetCount(), 4);
    EXPECT_TRUE(reopened->IsSortBuilt(4));
    EXPECT_TRUE(reopened->GetDatabase().GetMarkedRecords().Contains(1));
    EXPECT_TRUE(VerifyIndexes(reopened->GetDatabase()).empty());
    ExpectSound(reopened->GetDatabase());
}

TEST_F(SaveAsTest, CancelledPromptChangesNothing) {
    DBDocument* doc = Open("papers.bdt");
    ASSERT_NE(doc, nullptr);
    AddRecord(doc, "One");
    ui.prompts.QueueCancel();
    doc->OnCommand(ID_DB_SAVE_AS);
    EXPECT_EQ(doc->GetPathName(), File("papers.bdt"));
    EXPECT_FALSE(CFile::Exists(File("copy.bdt")));
    // Adding a record after the cancel shows that the document still works on its own files: one
    // record before and one after make 2.
    AddRecord(doc, "Two");
    EXPECT_EQ(doc->GetDatabase().GetAllRecords().GetCount(), 2);
}

TEST_F(SaveAsTest, OverAnotherOpenDatabaseOrItsOwnKeyFileIsRefused) {
    DBDocument* doc = Open("papers.bdt");
    DBDocument* other = Open("other.bdt");
    ASSERT_NE(doc, nullptr);
    ASSERT_NE(other, nullptr);
    AddRecord(doc, "One");
    AddRecord(other, "Other");
    // Taken before the attempts, so the comparisons after the loop would reveal any write to the
    // other database or to this one's key file.
    const std::vector<BYTE> otherData = Bytes(File("other.bdt"));
    const std::vector<BYTE> ownKeys = Bytes(File("papers.bdx"));
    // Two targets are refused for different reasons: the first is open in another document, the
    // second is half of the pair being copied.
    for (const CString& target : {File("other.bdt"), File("papers.bdx")}) {
        SCOPED_TRACE(target);
        ui.prompts.QueuePath(target);
        doc->OnCommand(ID_DB_SAVE_AS);
        EXPECT_EQ(doc->GetPathName(), File("papers.bdt"));
    }
    EXPECT_EQ(Bytes(File("other.bdt")), otherData);
    EXPECT_EQ(Bytes(File("papers.bdx")), ownKeys);
    // A refused attempt must leave the document usable, so one more record is stored before the
    // indexes of both databases are verified.
    AddRecord(doc, "Two");
    EXPECT_TRUE(VerifyIndexes(doc->GetDatabase()).empty());
    EXPECT_TRUE(VerifyIndexes(other->GetDatabase()).empty());
    ExpectSound(other->GetDatabase());
}

}  // namespace
}  // namespace rectest

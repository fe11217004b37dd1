// A tree header read from a damaged file may count 2^31 - 1 objects (or a
// negative number); writing one more object added 1 to it, and deleting one
// subtracted 1 from the lowest count: signed overflow, which the sanitizers
// stop at. Found by the list file fuzz target on a list whose header's object
// count was 0x7FFFFFFF. The count now stays inside its range.

#include <gtest/gtest.h>

#include <limits>

#include "platform/core/mem_file_system.h"
#include "storage/file/paged_file.h"
#include "storage/tree/object_store.h"
#include "storage/value/record_set.h"

namespace {

class CountTree : public ::testing::Test {
protected:
    void SetUp() override {
        file.SetPathName("/count.bdx");
        file.Open(CFile::modeCreate | CFile::modeReadWrite | CFile::shareExclusive);
    }
    void TearDown() override { file.Abort(); }

    CMemFileSystem fs;
    CFileSystemScope scope{fs};
    BTPagedFile file;
    BTStringKeyStore store{&file};
};

TEST_F(CountTree, AWriteAtTheHighestCountKeepsIt) {
    DBRecordSet set("term");
    ASSERT_TRUE(store.WriteObject(set, "TERM"));
    BTreeHeader header = store.GetHeader();
    header.m_objectCount = std::numeric_limits<LONG>::max();
    store.SetHeader(header);
    DBRecordSet other("other");
    ASSERT_TRUE(store.WriteObject(other, "OTHER"));
    EXPECT_EQ(store.GetObjectCount(), std::numeric_limits<LONG>::max());
}

TEST_F(CountTree, ADeleteAtTheLowestCountGivesZero) {
    DBRecordSet set("term");
    ASSERT_TRUE(store.WriteObject(set, "TERM"));
    BTreeHeader header = store.GetHeader();
    header.m_objectCount = std::numeric_limits<LONG>::min();
    store.SetHeader(header);
    ASSERT_TRUE(store.DeleteObject("TERM"));
    EXPECT_EQ(store.GetObjectCount(), 0);
}

}  // namespace

// CBFile: the hooks around create, open, commit, close and abort, and the
// file operations (copy, rename, delete, exists).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/mem_file_system.h"
#include "storage/file/b_file.h"
#include "tests/storage/tree_file.h"

namespace {

// Records every hook; writes a marker byte in WriteHeader.
class HookFile : public CBFile {
public:
    std::vector<std::string> calls;
    // Makes ReadHeader throw after it has recorded its call, as a file of another format would.
    bool failRead = false;

protected:
    void InitNew() override { calls.push_back("InitNew"); }
    void ReadHeader() override {
        calls.push_back("ReadHeader");
        if (failRead)
            CArchiveException::Throw(CArchiveException::badSchema, m_strPathName);
    }
    void ReleaseContents() override { calls.push_back("ReleaseContents"); }
    void OnAbort() override {
        calls.push_back("OnAbort");
        // The base class does its own part of an abort, so the override must pass the call on.
        CBFile::OnAbort();
    }
    void WriteHeader() override {
        calls.push_back("WriteHeader");
        // The position may be anywhere by now. Going back to the start makes repeated commits
        // rewrite the same byte instead of adding more.
        Seek(0, begin);
        Write("H", 1);
    }
};

class BFileTest : public ::testing::Test {
protected:
    CMemFileSystem m_fs;
    // Declared after m_fs, so it is destroyed first and the scope ends while its file system still
    // exists.
    CFileSystemScope m_scope{m_fs};
    using Calls = std::vector<std::string>;
};

TEST_F(BFileTest, HookOrderOfEachOperation) {
    HookFile f;
    f.SetPathName("/f.x");
    EXPECT_FALSE(f.Exists());
    f.Create();
    // Create writes the header and releases the contents again, which leaves the file closed; a
    // caller has to open it before use.
    EXPECT_EQ(f.calls, (Calls{"InitNew", "WriteHeader", "ReleaseContents"}));
    EXPECT_FALSE(f.IsOpen());
    EXPECT_TRUE(f.Exists());

    struct Case {
        UINT flags;
        Calls open;
        Calls close;
    };
    // The cases share one object and one file, and each ends closed so that the next can open it.
    // Only read-write access writes a header; write-only does not. modeCreate reads back the
    // header it has just written.
    const Case cases[] = {
        {CFile::modeReadWrite | CFile::shareExclusive, {"ReadHeader"}, {"WriteHeader", "ReleaseContents"}},
        {CFile::modeRead | CFile::shareDenyWrite, {"ReadHeader"}, {"ReleaseContents"}},
        {CFile::modeWrite | CFile::shareExclusive, {"ReadHeader"}, {"ReleaseContents"}},
        {CFile::modeCreate | CFile::modeReadWrite | CFile::shareExclusive,
         {"InitNew", "WriteHeader", "ReadHeader"},
         {"WriteHeader", "ReleaseContents"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        f.calls.clear();
        ASSERT_TRUE(f.Open(c.flags));
        EXPECT_EQ(f.GetOpenFlags(), c.flags);
        EXPECT_EQ(f.calls, c.open);
        f.calls.clear();
        f.Commit();
        // The flags also carry share and create bits, so the access mode has to be masked out
        // before the comparison.
        const bool writable = (c.flags & CFile::modeMask) == CFile::modeReadWrite;
        EXPECT_EQ(f.IsWritable() != FALSE, writable);
        EXPECT_EQ(f.calls, writable ? Calls{"WriteHeader"} : Calls{});
        f.calls.clear();
        f.Close();
        // A writable file writes its header again on closing, even right after a commit with no
        // change in between.
        EXPECT_EQ(f.calls, c.close);
    }
    // Closed: writable, and Close / Commit do nothing.
    f.calls.clear();
    EXPECT_TRUE(f.IsWritable());
    f.Close();
    f.Commit();
    EXPECT_TRUE(f.calls.empty());
    // Abort closes without writing and runs OnAbort.
    ASSERT_TRUE(f.Open(CFile::modeReadWrite | CFile::shareExclusive));
    f.calls.clear();
    f.Abort();
    EXPECT_EQ(f.calls, (Calls{"OnAbort", "ReleaseContents"}));
    EXPECT_FALSE(f.IsOpen());
}

TEST_F(BFileTest, FailedOpenReportsTheCause) {
    HookFile f;
    f.SetPathName("/missing.x");
    CFileException e;
    // A file that cannot be opened gives FALSE and fills in the exception object, and no hook
    // runs. A header that cannot be read throws instead, as the next test shows.
    EXPECT_FALSE(f.Open(CFile::modeRead, &e));
    EXPECT_EQ(e.m_cause, CFileException::fileNotFound);
    EXPECT_TRUE(f.calls.empty());
    EXPECT_FALSE(f.IsOpen());
}

TEST_F(BFileTest, HeaderThatFailsToLoadIsNeverWrittenOver) {
    m_fs.TEST_SetBytes("/foreign.x", {'n', 'o', 't', ' ', 'o', 'u', 'r', 's'});
    HookFile f;
    f.SetPathName("/foreign.x");
    f.failRead = true;
    EXPECT_THROW(f.Open(CFile::modeReadWrite | CFile::shareExclusive), CArchiveException);
    EXPECT_FALSE(f.IsOpen());
    // The failed open has already released the contents, so this Close must add no call. A header
    // write here would put an "H" over the first byte of the foreign file.
    f.Close();
    EXPECT_EQ(f.calls, (Calls{"ReadHeader", "ReleaseContents"}));
    EXPECT_EQ(*m_fs.TEST_GetBytes("/foreign.x"), (std::vector<BYTE>{'n', 'o', 't', ' ', 'o', 'u', 'r', 's'}));
}

TEST_F(BFileTest, CopyTakesTheBytesOnDisk) {
    bxtest::TreeFile f("/src.bdx");
    f.Create();
    ASSERT_TRUE(f.Open(CFile::modeReadWrite | CFile::shareExclusive));
    auto e = bxtest::Entry("cached");
    f.m_tree.Insert(e.data(), static_cast<int>(e.size()));
    f.CopyTo("/copy1.bdx");  // the new page is only in the cache
    // A new page reaches the file when it is written: the copy has none.
    EXPECT_EQ(m_fs.TEST_GetBytes("/copy1.bdx")->size(), 1024u);
    // Writes the cached page out, so from here on the file on disk and a copy of it can be
    // compared byte for byte.
    f.Commit();
    f.CopyTo("/copy2.bdx");
    EXPECT_EQ(*m_fs.TEST_GetBytes("/copy2.bdx"), *m_fs.TEST_GetBytes("/src.bdx"));
    f.Close();
    // A closed file copies too; an existing target is cut first.
    m_fs.TEST_SetBytes("/copy3.bdx", std::vector<BYTE>(100000, 7));
    // The old target is filled with 100000 bytes of 7; a copy that only overwrote its front would
    // leave some of them behind.
    f.CopyTo("/copy3.bdx");
    EXPECT_EQ(*m_fs.TEST_GetBytes("/copy3.bdx"), *m_fs.TEST_GetBytes("/src.bdx"));
    // A target that cannot be opened names itself.
    try {
        f.CopyTo("/no/such/folder.bdx");
        FAIL() << "copied";
    } catch (const CFileException& ex) {
        // The name tells which side of the copy failed: it is the target, not the source.
        EXPECT_EQ(ex.m_strFileName, "/no/such/folder.bdx");
    }
}

TEST_F(BFileTest, RenameFileKeepsThePathAndDeleteRemoves) {
    HookFile f;
    f.SetPathName("/a.x");
    f.Create();
    f.RenameFile("/b.x");
    // Only the file on disk moves. The object still points to the old path, so SetPathName has to
    // follow before the renamed file can be opened.
    EXPECT_EQ(f.GetPathName(), "/a.x");
    EXPECT_EQ(m_fs.TEST_GetBytes("/a.x"), nullptr);
    f.SetPathName("/b.x");
    ASSERT_TRUE(f.Open(CFile::modeReadWrite | CFile::shareExclusive));
    // Called on an open file: Delete closes it as well as removing it.
    f.Delete();
    EXPECT_FALSE(f.IsOpen());
    EXPECT_EQ(m_fs.TEST_GetBytes("/b.x"), nullptr);
    EXPECT_FALSE(f.Exists());
}

}  // namespace

/*
 * Exercises the disk, memory and fault-injecting file systems, both directly and through CFile,
 * which works on whichever one a CFileSystemScope has installed. Direct calls return 0 or an errno
 * value, while CFile turns the same failures into CFileException causes. The fault layer wraps
 * another file system and makes a chosen write, sync or open fail, or simulates a crash. Tests can
 * then look beneath it to see what was really stored. Where a scope is used, the file system is
 * declared before it, so that the scope ends first.
 */
#include "platform/core/file_system.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>

#include "platform/core/fault_file_system.h"
#include "platform/core/file.h"
#include "platform/core/mem_file_system.h"
#include "tests/support/temp_dir.h"

namespace {

using Bytes = std::vector<BYTE>;

// Opens an existing file without truncating it, which leaves the position at the start, hence the
// seek. Closing is not a sync: under the fault layer, bytes written with sync false are lost in a
// crash.
void Append(const CString& path, const CString& text, bool sync) {
    CFile f(path, CFile::modeCreate | CFile::modeNoTruncate | CFile::modeWrite | CFile::shareExclusive);
    f.SeekToEnd();
    f.Write(text.data(), static_cast<UINT>(text.size()));
    if (sync) f.Sync();
    f.Close();
}

// Takes the file system as a parameter instead of using the installed one, so a test can read
// beneath a fault layer that refuses everything. A short read would leave zero bytes at the end
// and make the comparison fail.
CString Contents(IFileSystem& fs, const CString& path) {
    std::unique_ptr<IFileHandle> h;
    if (fs.Open(path, CFile::modeRead | CFile::shareDenyNone, h) != 0) return "<missing>";
    std::uint64_t size = 0;
    h->GetSize(size);
    CString text(static_cast<std::size_t>(size), '\0');
    std::size_t done = 0;
    h->Read(0, text.data(), text.size(), done);
    return text;
}

TEST(FileSystem, ScopeInstallsAndRestores) {
    CMemFileSystem a, b;
    EXPECT_EQ(&GetFileSystem(), &PosixFileSystem());
    {
        CFileSystemScope sa(a);
        EXPECT_EQ(&GetFileSystem(), &a);
        {
            CFileSystemScope sb(b);
            EXPECT_EQ(&GetFileSystem(), &b);
        }
        EXPECT_EQ(&GetFileSystem(), &a);
    }
    EXPECT_EQ(&GetFileSystem(), &PosixFileSystem());
}

// The folder operations behave alike on both file systems.
class FolderTest : public ::testing::TestWithParam<bool> {
protected:
    // The cast gives both branches the type IFileSystem&, so the conditional yields a reference to
    // the real object.
    IFileSystem& Fs() { return GetParam() ? static_cast<IFileSystem&>(m_mem) : PosixFileSystem(); }
    // The memory root is an empty string, so root + "/sub" becomes "/sub". Calls on the root
    // itself must therefore pass "/" instead.
    CString Root() const { return GetParam() ? CString() : m_dir.Path(); }
    bxtest::TempDir m_dir;
    CMemFileSystem m_mem;
};

INSTANTIATE_TEST_SUITE_P(FileSystems, FolderTest, ::testing::Values(false, true),
                         [](const auto& p) { return p.param ? "Memory" : "Posix"; });

TEST_P(FolderTest, MakeListRemove) {
    IFileSystem& fs = Fs();
    const CString root = Root();
    ASSERT_EQ(fs.MakeFolder(root + "/sub"), 0);
    EXPECT_EQ(fs.MakeFolder(root + "/sub"), EEXIST);
    // Missing parents are not created along the way.
    EXPECT_EQ(fs.MakeFolder(root + "/none/deeper"), ENOENT);
    for (const char* name : {"b.txt", "a.txt", "C.txt"}) {
        std::unique_ptr<IFileHandle> h;
        ASSERT_EQ(fs.Open(root + "/sub/" + name, CFile::modeCreate | CFile::modeWrite, h), 0);
    }
    CStringArray names;
    ASSERT_EQ(fs.ListFolder(root + "/sub", names), 0);
    // Names come back in byte order, whatever the order of creation: 'C' (0x43) sorts before 'a'
    // (0x61).
    EXPECT_EQ(names, (CStringArray{"C.txt", "a.txt", "b.txt"}));
    EXPECT_EQ(fs.ListFolder(root + "/missing", names), ENOENT);
    EXPECT_EQ(fs.RemoveFolder(root + "/sub"), ENOTEMPTY);
    FileInfo info;
    ASSERT_EQ(fs.Stat(root + "/sub", info), 0);
    EXPECT_TRUE(info.bDirectory);
    for (const char* name : {"b.txt", "a.txt", "C.txt"}) EXPECT_EQ(fs.Remove(root + "/sub/" + name), 0);
    EXPECT_EQ(fs.RemoveFolder(root + "/sub"), 0);
    EXPECT_EQ(fs.Stat(root + "/sub", info), ENOENT);
    // The same info was filled by the successful Stat above, so a failed Stat has to clear it
    // rather than leave the old answer.
    EXPECT_FALSE(info.bExists);
    std::uint64_t free = 0;
    EXPECT_EQ(fs.FreeSpace(root.empty() ? CString("/") : root, free), 0);
    EXPECT_GT(free, 0u);
}

TEST(MemFileSystem, FullDiskGivesDiskFullAndAShortWrite) {
    CMemFileSystem mem;
    CFileSystemScope scope(mem);
    mem.TEST_SetCapacity(10);
    CFile f("/full", CFile::modeCreate | CFile::modeWrite);
    f.Write("123456", 6);
    try {
        // Six of the ten bytes are taken, so only "789A" fits. Those four are stored before the
        // exception is thrown.
        f.Write("789ABC", 6);
        FAIL();
    } catch (const CFileException& e) {
        EXPECT_EQ(e.m_cause, CFileException::diskFull);
    }
    EXPECT_EQ(*mem.TEST_GetBytes("/full"), (Bytes{'1', '2', '3', '4', '5', '6', '7', '8', '9', 'A'}));
    // Starts at 1 so that the 0 checked below must have come from the call.
    std::uint64_t free = 1;
    EXPECT_EQ(mem.FreeSpace("/", free), 0);
    EXPECT_EQ(free, 0u);
}

TEST(MemFileSystem, RemovedFileStaysReadableThroughOpenHandles) {
    CMemFileSystem mem;
    CFileSystemScope scope(mem);
    mem.TEST_SetBytes("/gone", Bytes{'x', 'y'});
    CFile f("/gone", CFile::modeRead | CFile::shareDenyNone);
    // Removal takes away the name only; the open handle keeps the data alive, as on a POSIX
    // system.
    CFile::Remove("/gone");
    EXPECT_FALSE(CFile::Exists("/gone"));
    char buf[2];
    EXPECT_EQ(f.Read(buf, 2), 2u);
    EXPECT_EQ(buf[1], 'y');
}

TEST(FaultFileSystem, FailsExactlyTheNthWrite) {
    for (int n = 1; n <= 4; ++n) {
        SCOPED_TRACE(n);
        CMemFileSystem mem;
        CFaultFileSystem faults(mem);
        CFileSystemScope scope(faults);
        faults.FailWrite(n);
        CFile f("/w", CFile::modeCreate | CFile::modeWrite);
        int failedAt = 0;
        for (int i = 1; i <= 4; ++i) {
            try {
                f.Write("ab", 2);
            } catch (const CFileException& e) {
                EXPECT_EQ(e.m_cause, CFileException::hardIO);
                EXPECT_EQ(e.m_strFileName, "/w");
                EXPECT_EQ(failedAt, 0) << "only one write may fail";
                failedAt = i;
            }
        }
        EXPECT_EQ(failedAt, n);
        // The failed write is counted too, although it stored nothing: four calls, three of them
        // with two bytes, leave six bytes.
        EXPECT_EQ(faults.GetWriteCount(), 4);
        // The failed write wrote nothing; the position did not move for it.
        EXPECT_EQ(mem.TEST_GetBytes("/w")->size(), 6u);
    }
}

TEST(FaultFileSystem, PartialAndStickyWrites) {
    CMemFileSystem mem;
    CFaultFileSystem faults(mem);
    CFileSystemScope scope(faults);
    // The first write passes. From the second on, each one stores half of its four bytes and then
    // reports a full disk, until Reset.
    faults.FailWrite(2, ENOSPC, /*bPartial=*/true, /*bSticky=*/true);
    CFile f("/p", CFile::modeCreate | CFile::modeWrite);
    f.Write("1234", 4);
    for (int i = 0; i < 3; ++i) {
        try {
            f.Write("abcd", 4);
            FAIL();
        } catch (const CFileException& e) {
            EXPECT_EQ(e.m_cause, CFileException::diskFull);
        }
    }
    // Each failed write left half its bytes, and the position after them.
    EXPECT_EQ(*mem.TEST_GetBytes("/p"), (Bytes{'1', '2', '3', '4', 'a', 'b', 'a', 'b', 'a', 'b'}));
    faults.Reset();
    f.Write("!", 1);
}

TEST(FaultFileSystem, FailedSyncAndFailedOpen) {
    CMemFileSystem mem;
    CFaultFileSystem faults(mem);
    CFileSystemScope scope(faults);
    faults.FailSync(1);
    CFile f("/s", CFile::modeCreate | CFile::modeWrite);
    f.Write("x", 1);
    try {
        f.Sync();
        FAIL();
    } catch (const CFileException& e) {
        EXPECT_EQ(e.m_cause, CFileException::hardIO);
    }
    // FailSync is used up by one failure, so this sync goes through.
    f.Sync();
    // The count starts at this call, not at the first open of the test: "/s" has been opened
    // before, and the next open is still number one.
    faults.FailOpen(1, EMFILE);
    CFile g;
    CFileException e;
    // Given an exception object, Open reports the failure through it and returns false instead of
    // throwing.
    EXPECT_FALSE(g.Open("/s", CFile::modeRead, &e));
    EXPECT_EQ(e.m_cause, CFileException::tooManyOpenFiles);
}

// Fault loop: a log of five appends, each synced. A crash at sync n keeps
// exactly the appends synced before it, never part of one.
TEST(FaultFileSystem, CrashAtEachSyncKeepsWhatWasSynced) {
    const CString records[] = {"one;", "two;", "three;", "four;", "five;"};
    // The loop has no upper bound of its own. There are five syncs, so at n = 6 none of them
    // crashes, the explicit Crash runs instead, and the break below ends the loop.
    for (int n = 1;; ++n) {
        SCOPED_TRACE(n);
        CMemFileSystem mem;
        // Written straight into the memory file system, beneath the fault layer, so this content
        // counts as already stored.
        mem.TEST_SetBytes("/log", Bytes{'0', ';'});
        CFaultFileSystem faults(mem);
        bool crashed = false;
        {
            CFileSystemScope scope(faults);
            faults.CrashAtSync(n);
            try {
                for (const CString& r : records) Append("/log", r, true);
                // A file made but never synced disappears in a crash.
                Append("/scratch", "tmp", false);
                faults.Crash();
            } catch (const CFileException& e) {
                EXPECT_EQ(e.m_cause, CFileException::hardIO);
                crashed = true;
            }
            EXPECT_TRUE(faults.HasCrashed());
            EXPECT_FALSE(CFile::Exists("/log")) << "everything fails after a crash";
        }
        CString expect = "0;";
        // The sync that crashes does not save its own record. For n = 3 the first two records
        // survive, giving "0;one;two;"; for n = 6 all five do.
        for (int i = 0; i < std::min(n - 1, 5); ++i) expect += records[i];
        // Reads from mem directly, because the fault layer still refuses every call after the
        // crash.
        EXPECT_EQ(Contents(mem, "/log"), expect);
        EXPECT_EQ(mem.TEST_GetBytes("/scratch"), nullptr);
        if (!crashed) break;
    }
}

TEST(FaultFileSystem, CrashRestoresOverwrittenBytesAndFollowsRenames) {
    bxtest::TempDir dir;
    CFaultFileSystem faults(PosixFileSystem());
    CFileSystemScope scope(faults);
    const CString a = dir.File("a"), b = dir.File("b");
    {
        CFile f(a, CFile::modeCreate | CFile::modeReadWrite | CFile::shareExclusive);
        f.Write("synced", 6);
        f.Sync();
        f.SeekToBegin();
        // Overwrites the six synced bytes and makes the file longer. The close that follows does
        // not make this lasting.
        f.Write("CHANGED-AND-LONGER", 18);
        f.Close();
    }
    // The rename itself survives the crash, so the synced content must be restored under the new
    // name and the old name must stay gone.
    CFile::Rename(a, b);
    CFile open(b, CFile::modeReadWrite | CFile::shareExclusive);
    faults.Crash();
    EXPECT_THROW(open.Write("x", 1), CFileException);
    // Abort lets go of the handle without throwing, which matters here because the file system
    // still fails every call.
    open.Abort();
    faults.Reset();
    EXPECT_FALSE(CFile::Exists(a));
    CFile f(b, CFile::modeRead);
    // Filled with zeros so that the six bytes read end in a terminator for the string comparison.
    // Reading only six also shows that the old length came back.
    char buf[32] = {};
    EXPECT_EQ(f.Read(buf, sizeof buf), 6u);
    EXPECT_STREQ(buf, "synced");
}

// A file made with an explicit mode gets it (less the umask), one that
// exists keeps its own, and a folder sync reaches folders only; alike on
// disk (umask 0 for the test, 022 for the memory file system) and in memory.
TEST_P(FolderTest, CreateModeAndFolderSync) {
    // The umask belongs to the whole process, so the earlier value is kept and put back after the
    // loop.
    const mode_t previous = ::umask(GetParam() ? 022 : 0);
    struct Case {
        const char* name;
        UINT mode;      // 0: a plain Open
        UINT expectDisk, expectMemory;
    } const cases[] = {
        {"owner", 0600, 0600, 0600},
        {"plain", 0, 0666, 0644},
        {"group", 0660, 0660, 0640},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CString path = Root() + "/" + c.name;
        std::unique_ptr<IFileHandle> h;
        const UINT flags = CFile::modeCreate | CFile::modeReadWrite | CFile::shareExclusive;
        ASSERT_EQ(c.mode == 0 ? Fs().Open(path, flags, h) : Fs().OpenWithMode(path, flags, c.mode, h), 0);
        // The handle was opened for exclusive use, so it is released before the same path is
        // opened again.
        h.reset();
        FileInfo info;
        ASSERT_EQ(Fs().Stat(path, info), 0);
        EXPECT_EQ(info.nMode, GetParam() ? c.expectMemory : c.expectDisk);
        // Opening it again with another mode leaves the mode alone.
        ASSERT_EQ(Fs().OpenWithMode(path, flags, 0777, h), 0);
        h.reset();
        FileInfo again;
        Fs().Stat(path, again);
        EXPECT_EQ(again.nMode, info.nMode);
    }
    ::umask(previous);
    const CString folder = GetParam() ? CString("/") : Root();
    EXPECT_EQ(Fs().SyncFolder(folder), 0);
    EXPECT_EQ(Fs().SyncFolder(Root() + "/owner"), ENOTDIR);
    EXPECT_EQ(Fs().SyncFolder(Root() + "/missing"), ENOENT);
    if (GetParam()) {
        EXPECT_EQ(m_mem.TEST_GetFolderSyncCount("/"), 1);
    }
}

// A folder sync counts as a sync: it can fail or be where the crash comes,
// and the trace shows it in order with the other changes.
TEST(FaultFileSystem, FolderSyncCountsAsASync) {
    CMemFileSystem mem;
    mem.MakeFolder("/d");
    CFaultFileSystem faults(mem);
    faults.Trace(true);
    std::unique_ptr<IFileHandle> h;
    ASSERT_EQ(faults.OpenWithMode("/d/f", CFile::modeCreate | CFile::modeReadWrite, 0600, h), 0);
    std::size_t done = 0;
    h->Write(0, "ab", 2, done);
    h->Sync();
    // Counts from here, so the sync of the file above does not use it up and the next folder sync
    // is the one that fails.
    faults.FailSync(1, ENOSPC);
    EXPECT_EQ(faults.SyncFolder("/d"), ENOSPC);
    EXPECT_EQ(faults.SyncFolder("/d"), 0);
    // One file sync and two folder syncs, the failed one included. The memory file system saw only
    // one folder sync, since the failed one never reached it.
    EXPECT_EQ(faults.GetSyncCount(), 3);
    EXPECT_EQ(mem.TEST_GetFolderSyncCount("/d"), 1);
    EXPECT_EQ(faults.GetCreateMode("/d/f"), 0600u);
    faults.Remove("/d/f");
    faults.CrashAtSync(1);
    EXPECT_EQ(faults.SyncFolder("/d"), EIO);
    EXPECT_TRUE(faults.HasCrashed());
    EXPECT_EQ(mem.TEST_GetFolderSyncCount("/d"), 1);
    h.reset();
    // Only changes that took effect are listed: three folder syncs were tried, but the failed one
    // and the crashed one leave no entry. "/d" was made directly in mem, so it does not appear
    // either.
    EXPECT_EQ(faults.GetTrace(),
              (CStringArray{"create /d/f", "write /d/f 0", "sync /d/f", "syncfolder /d", "remove /d/f"}));
}

}  // namespace

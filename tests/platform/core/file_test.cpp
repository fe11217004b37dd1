/*
 * Runs CFile's reading, seeking, sharing, locking, renaming and error reporting through one set of
 * parameterised tests on two file systems, then adds tests that need real POSIX files. The fixture
 * selects the file system before a test body runs, and its helpers turn short names into full
 * paths, so the same body serves both. Failures are checked by the cause and system error carried
 * in CFileException, and contents are often read back after a refused operation to show that
 * nothing was lost. The last test checks the mapping from errno to cause without opening a file.
 */
#include "platform/core/file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

#include "platform/core/file_system.h"
#include "platform/core/mem_file_system.h"
#include "tests/support/temp_dir.h"

namespace {

// Runs each test on the POSIX file system (in a temporary folder) and on the
// in-memory one (in "/"), which must behave alike.
class FileTest : public ::testing::TestWithParam<bool> {
protected:
    // The scope must be in place before the first CFile call of a test, because the helpers pass
    // only a path and no file system. In the POSIX run no scope is created, so the file system
    // already in force is used.
    void SetUp() override {
        if (GetParam()) {
            m_scope = std::make_unique<CFileSystemScope>(m_mem);
            m_root = "";
        } else {
            m_root = m_dir.Path();
        }
    }
    // With the empty root of the in-memory run, "a.bin" becomes "/a.bin"; in the POSIX run it
    // lands below the temporary folder.
    CString Path(const CString& name) const { return m_root + "/" + name; }
    void Put(const CString& name, const CString& text) {
        CFile f(Path(name), CFile::modeCreate | CFile::modeWrite);
        f.Write(text.data(), static_cast<UINT>(text.size()));
        f.Close();
    }
    // Opens with shareDenyNone so that this read does not itself forbid other opens. The buffer is
    // sized from the file's length, so a short read fails the expectation; an empty file asks for
    // 0 bytes and returns "".
    CString Get(const CString& name) {
        CFile f(Path(name), CFile::modeRead | CFile::shareDenyNone);
        CString text(static_cast<std::size_t>(f.GetLength()), '\0');
        EXPECT_EQ(f.Read(text.data(), static_cast<UINT>(text.size())), text.size());
        return text;
    }
    // Returns the cause of a refused open, or none if it succeeds. The file is local, so a
    // successful probe is not held open after the return and cannot disturb the next open. Each
    // refusal must also name the path that was asked for.
    static int OpenCause(const CString& path, UINT flags) {
        CFile f;
        CFileException e;
        if (f.Open(path, flags, &e)) return CFileException::none;
        EXPECT_EQ(e.m_strFileName, path);
        return e.m_cause;
    }

    bxtest::TempDir m_dir;
    CMemFileSystem m_mem;
    // Declared after m_mem so that it is destroyed first: members go in reverse order, and the
    // scope must not outlive the file system it was given.
    std::unique_ptr<CFileSystemScope> m_scope;
    CString m_root;
};

// The lambda supplies the suffix of each test's name, so a failure shows at once which file system
// it came from.
INSTANTIATE_TEST_SUITE_P(FileSystems, FileTest, ::testing::Values(false, true),
                         [](const auto& p) { return p.param ? "Memory" : "Posix"; });

TEST_P(FileTest, ReadWriteSeekAndLength) {
    CFile f(Path("a.bin"), CFile::modeCreate | CFile::modeReadWrite);
    EXPECT_TRUE(f.IsOpen());
    f.Write("hello world", 11);
    EXPECT_EQ(f.GetLength(), 11u);
    EXPECT_EQ(f.GetPosition(), 11u);
    f.SeekToBegin();
    char buf[16] = {};
    EXPECT_EQ(f.Read(buf, 5), 5u);
    EXPECT_STREQ(buf, "hello");
    // Five back from the end of 11 bytes is offset 6, the start of "world". The next read asks for
    // 16 bytes and gets the 5 that remain, and the one after it gets 0, which is how the end of
    // the file shows.
    EXPECT_EQ(f.Seek(-5, CFile::end), 6u);
    EXPECT_EQ(f.Read(buf, 16), 5u);
    EXPECT_EQ(f.Read(buf, 16), 0u);

    // Seeking past the end is allowed and does not by itself lengthen the file. 11 + 3 gives
    // offset 14, and the single byte written there makes the length 15.
    EXPECT_EQ(f.Seek(3, CFile::end), 14u);
    f.Write("!", 1);
    EXPECT_EQ(f.GetLength(), 15u);
    f.SetLength(5);
    EXPECT_EQ(f.GetLength(), 5u);
    f.Sync();
    try {
        // The position was 15 after the last write, so going back 100 would land before the start
        // of the file. That has to be refused, not clamped to 0.
        f.Seek(-100, CFile::current);
        FAIL();
    } catch (const CFileException& e) {
        EXPECT_EQ(e.m_cause, CFileException::badSeek);
    }
    f.Close();
    EXPECT_FALSE(f.IsOpen());
    EXPECT_THROW(f.Read(buf, 1), CFileException);

    // A gap written past the end reads back as zeros.
    CFile g(Path("gap.bin"), CFile::modeCreate | CFile::modeReadWrite);
    g.Seek(4, CFile::begin);
    g.Write("x", 1);
    g.SeekToBegin();
    char gap[5];
    EXPECT_EQ(g.Read(gap, 5), 5u);
    // The explicit length of 5 is needed on both sides: without it the string would end at the
    // first zero byte.
    EXPECT_EQ(CString(gap, 5), CString("\0\0\0\0x", 5));
}

TEST_P(FileTest, CreateTruncatesUnlessNoTruncate) {
    Put("t.txt", "0123456789");
    {
        // modeNoTruncate turns modeCreate into "open, or create if absent", so the ten bytes
        // survive. The same open without it, further down, empties the file even though nothing is
        // written.
        CFile f(Path("t.txt"), CFile::modeCreate | CFile::modeNoTruncate | CFile::modeReadWrite);
        EXPECT_EQ(f.GetLength(), 10u);
    }
    EXPECT_EQ(Get("t.txt"), "0123456789");
    { CFile f(Path("t.txt"), CFile::modeCreate | CFile::modeWrite); }
    EXPECT_EQ(Get("t.txt"), "");
}

TEST_P(FileTest, PathParts) {
    CFile f(Path("report.final.bdt"), CFile::modeCreate | CFile::modeWrite);
    EXPECT_EQ(f.GetFilePath(), Path("report.final.bdt"));
    EXPECT_EQ(f.GetFileName(), "report.final.bdt");
    // Only the last extension is removed, so a dot inside the title stays.
    EXPECT_EQ(f.GetFileTitle(), "report.final");
    CFileStatus st;
    ASSERT_TRUE(f.GetStatus(st));
    EXPECT_TRUE(st.m_bExists);
    EXPECT_EQ(st.m_size, 0u);
}

// One pair of opens of the same file: the flags of the open that is held, the flags of the one
// tried meanwhile, and whether that one may succeed.
struct ShareCase {
    UINT first;
    UINT second;
    bool secondOpens;
};

TEST_P(FileTest, ShareModesConflictAsTheFrameworkDefines) {
    using F = CFile;
    // A conflict is looked for in both directions: the second open's access against what the first
    // denies, and the second's denials against the access the first already has. For example,
    // modeRead with shareDenyWrite is refused after a modeReadWrite open that itself allowed
    // everything, because the first can write. shareCompat acts here like shareExclusive.
    const ShareCase cases[] = {
        {F::modeRead | F::shareExclusive, F::modeRead | F::shareDenyNone, false},
        {F::modeRead | F::shareCompat, F::modeRead | F::shareDenyNone, false},
        {F::modeRead | F::shareDenyWrite, F::modeRead | F::shareDenyWrite, true},
        {F::modeRead | F::shareDenyWrite, F::modeReadWrite | F::shareDenyNone, false},
        {F::modeRead | F::shareDenyWrite, F::modeWrite | F::shareDenyNone, false},
        {F::modeReadWrite | F::shareDenyWrite, F::modeRead | F::shareDenyNone, true},
        {F::modeReadWrite | F::shareDenyWrite, F::modeRead | F::shareDenyWrite, false},
        {F::modeRead | F::shareDenyRead, F::modeRead | F::shareDenyNone, false},
        {F::modeRead | F::shareDenyRead, F::modeWrite | F::shareDenyNone, true},
        {F::modeRead | F::shareDenyNone, F::modeRead | F::shareExclusive, false},
        {F::modeRead | F::shareDenyNone, F::modeReadWrite | F::shareDenyNone, true},
        {F::modeReadWrite | F::shareDenyNone, F::modeReadWrite | F::shareDenyNone, true},
        {F::modeReadWrite | F::shareDenyNone, F::modeRead | F::shareDenyWrite, false},
        {F::modeReadWrite | F::shareExclusive | F::modeCreate, F::modeRead | F::shareDenyNone, false},
    };
    Put("s.bdt", "payload");
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << "first 0x" << c.first << " second 0x" << c.second);
        // modeNoTruncate is added for the row whose first open has modeCreate; otherwise that row
        // would empty the file and the final check for "payload" would fail.
        CFile first(Path("s.bdt"), c.first | F::modeNoTruncate);
        const int cause = OpenCause(Path("s.bdt"), c.second);
        EXPECT_EQ(cause, c.secondOpens ? CFileException::none : CFileException::sharingViolation);
        first.Close();
        // Once the first is closed, the second always opens.
        EXPECT_EQ(OpenCause(Path("s.bdt"), c.second), CFileException::none);
    }
    EXPECT_EQ(Get("s.bdt"), "payload");
}

TEST_P(FileTest, RefusedCreateDoesNotTruncateAFileInUse) {
    Put("db.bdt", "committed data");
    CFile holder(Path("db.bdt"), CFile::modeRead | CFile::shareDenyWrite);
    // This open asks for truncation as well as write access. The share check therefore has to come
    // before the file is cut, or the refused call would still destroy the holder's data.
    EXPECT_EQ(OpenCause(Path("db.bdt"), CFile::modeCreate | CFile::modeReadWrite | CFile::shareExclusive),
              CFileException::sharingViolation);
    holder.Close();
    EXPECT_EQ(Get("db.bdt"), "committed data");
}

TEST_P(FileTest, RenameNeverReplaces) {
    Put("old.bdt", "old");
    Put("new.bdt", "new");
    try {
        // A plain POSIX rename silently replaces an existing target, so CFile has to refuse this
        // itself. The exception names the target, the path that is in the way, and both files must
        // keep their contents.
        CFile::Rename(Path("old.bdt"), Path("new.bdt"));
        FAIL() << "rename replaced a file";
    } catch (const CFileException& e) {
        EXPECT_EQ(e.m_lOsError, EEXIST);
        EXPECT_EQ(e.m_strFileName, Path("new.bdt"));
    }
    EXPECT_EQ(Get("old.bdt"), "old");
    EXPECT_EQ(Get("new.bdt"), "new");

    CFile::Rename(Path("old.bdt"), Path("moved.bdt"));
    EXPECT_FALSE(CFile::Exists(Path("old.bdt")));
    EXPECT_EQ(Get("moved.bdt"), "old");
    try {
        // The source was moved away just above, so this time the missing source is the error.
        CFile::Rename(Path("old.bdt"), Path("again.bdt"));
        FAIL();
    } catch (const CFileException& e) {
        EXPECT_EQ(e.m_cause, CFileException::fileNotFound);
    }
}

TEST_P(FileTest, RemoveStatusAndExists) {
    Put("r.txt", "12345");
    CFileStatus st;
    ASSERT_TRUE(CFile::GetStatus(Path("r.txt"), st));
    EXPECT_TRUE(st.m_bExists);
    EXPECT_FALSE(st.m_bDirectory);
    EXPECT_EQ(st.m_size, 5u);
    // A lower bound shows that a real time is filled in, by the in-memory file system too, without
    // tying the test to the clock.
    EXPECT_GT(st.m_mtime, 1600000000);
    EXPECT_EQ(st.m_szFullName, Path("r.txt"));
    CFile::Remove(Path("r.txt"));
    EXPECT_FALSE(CFile::Exists(Path("r.txt")));
    // st still holds the values of the earlier successful call, so the next check shows that a
    // failed GetStatus clears m_bExists and does not leave it stale.
    EXPECT_FALSE(CFile::GetStatus(Path("r.txt"), st));
    EXPECT_FALSE(st.m_bExists);
    try {
        CFile::Remove(Path("r.txt"));
        FAIL();
    } catch (const CFileException& e) {
        EXPECT_EQ(e.m_cause, CFileException::fileNotFound);
        EXPECT_EQ(e.m_strFileName, Path("r.txt"));
    }
}

TEST_P(FileTest, OpenErrorCauses) {
    Put("plain", "x");
    ASSERT_EQ(GetFileSystem().MakeFolder(Path("folder")), 0);
    EXPECT_EQ(OpenCause(Path("missing"), CFile::modeRead), CFileException::fileNotFound);
    // A missing parent folder counts as fileNotFound, while a plain file used as a folder, as in
    // "plain/x", is badPath.
    EXPECT_EQ(OpenCause(Path("nofolder/x"), CFile::modeCreate | CFile::modeWrite), CFileException::fileNotFound);
    EXPECT_EQ(OpenCause(Path("plain/x"), CFile::modeCreate | CFile::modeWrite), CFileException::badPath);
    // POSIX lets a folder be opened read-only, so the refusal can't be left to the system call;
    // opening one for writing fails there by itself. Both must give the same cause.
    EXPECT_EQ(OpenCause(Path("folder"), CFile::modeRead), CFileException::accessDenied);
    EXPECT_EQ(OpenCause(Path("folder"), CFile::modeReadWrite), CFileException::accessDenied);

    // The throwing constructor carries the same cause.
    try {
        CFile f(Path("missing"), CFile::modeRead);
        FAIL();
    } catch (const CFileException& e) {
        EXPECT_EQ(e.m_cause, CFileException::fileNotFound);
        EXPECT_EQ(e.m_lOsError, ENOENT);
    }
}

TEST_P(FileTest, RangeLocksConflictBetweenOpens) {
    Put("l.bdt", "0123456789");
    // Both opens deny nothing, so a refusal below can come only from the range locks.
    CFile a(Path("l.bdt"), CFile::modeReadWrite | CFile::shareDenyNone);
    CFile b(Path("l.bdt"), CFile::modeReadWrite | CFile::shareDenyNone);
    a.LockRange(0, 4);
    try {
        // Bytes 2 to 5 overlap bytes 2 and 3 of the range 0 to 3 held by the other open. Both
        // opens are in one process, so locks owned by the process, as classic fcntl record locks
        // are, would not conflict here.
        b.LockRange(2, 4);
        FAIL();
    } catch (const CFileException& e) {
        EXPECT_EQ(e.m_cause, CFileException::lockViolation);
    }
    // Ranges that only touch do not conflict: this one starts at byte 4, just after the held range
    // ends.
    b.LockRange(4, 4);
    a.UnlockRange(0, 4);
    b.LockRange(0, 4);
}

TEST(PosixFile, NameTooLong) {
    bxtest::TempDir dir;
    CFile f;
    CFileException e;
    // 300 characters exceed the 255 that common file systems allow for one name, so the open fails
    // with ENAMETOOLONG, which maps to badPath.
    EXPECT_FALSE(f.Open(dir.File(CString(300, 'n')), CFile::modeCreate | CFile::modeWrite, &e));
    EXPECT_EQ(e.m_cause, CFileException::badPath);
}

TEST(PosixFile, PermissionDenied) {
    // Root can read a file of mode 0, so the refusal expected below would not happen.
    if (::geteuid() == 0) GTEST_SKIP() << "root ignores file permissions";
    bxtest::TempDir dir;
    CFile f;
    CFileException e;
    const CString path = dir.File("locked");
    { CFile w(path, CFile::modeCreate | CFile::modeWrite); }
    ASSERT_EQ(::chmod(path.c_str(), 0), 0);
    EXPECT_FALSE(f.Open(path, CFile::modeRead, &e));
    EXPECT_EQ(e.m_cause, CFileException::accessDenied);
    EXPECT_EQ(e.m_lOsError, EACCES);
}

TEST(PosixFile, ShareModesHoldAcrossProcesses) {
    bxtest::TempDir dir;
    const CString path = dir.File("shared.bdt");
    CFile holder(path, CFile::modeCreate | CFile::modeReadWrite | CFile::shareExclusive);
    // The fork comes after the exclusive open, so the child meets a file already held by its
    // parent. It makes its own open and does not use the inherited holder.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child reports through its exit code, 0 for the expected refusal. It leaves with _exit,
    // which skips destructors and exit handlers; otherwise it could remove the temporary folder
    // the parent still uses or continue running tests.
    if (child == 0) {
        CFile f;
        CFileException e;
        const bool opened = f.Open(path, CFile::modeRead | CFile::shareDenyNone, &e);
        ::_exit(!opened && e.m_cause == CFileException::sharingViolation ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the other process opened an exclusive file";
}

// EEXIST has no cause of its own and comes out as generic, so code that must recognise an existing
// target has to look at m_lOsError, as the rename test does. EBUSY stands for a share conflict and
// EAGAIN for a range lock conflict.
TEST(FileException, ErrnoMapsToTheFrameworkCauses) {
    const struct {
        int err;
        int cause;
    } cases[] = {
        {ENOENT, CFileException::fileNotFound},     {ENOTDIR, CFileException::badPath},
        {ENAMETOOLONG, CFileException::badPath},    {EMFILE, CFileException::tooManyOpenFiles},
        {ENFILE, CFileException::tooManyOpenFiles}, {EACCES, CFileException::accessDenied},
        {EPERM, CFileException::accessDenied},      {EROFS, CFileException::accessDenied},
        {EISDIR, CFileException::accessDenied},     {ENOSPC, CFileException::diskFull},
        {EDQUOT, CFileException::diskFull},         {EIO, CFileException::hardIO},
        {EBUSY, CFileException::sharingViolation},  {EAGAIN, CFileException::lockViolation},
        {EBADF, CFileException::invalidFile},       {EEXIST, CFileException::generic},
        {EINVAL, CFileException::generic},          {0, CFileException::none},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CFileException::OsErrorToCause(c.err), c.cause) << c.err;
    }
}

}  // namespace

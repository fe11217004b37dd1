/*
 * Exercises temporary files against the real file system and then against the in-memory one. The
 * fixture redirects the environment first, so GetTempFolder builds its folder inside a directory
 * that belongs to the test; NewTempFilePath then creates files in it, and CTempFile ties such a
 * file to a scope. The tests check permission bits, folder choice, refusal of a link, and who
 * removes a file.
 */
#include "platform/core/temp_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <set>

#include "platform/core/file.h"
#include "platform/core/mem_file_system.h"
#include "platform/core/file_system.h"
#include "tests/support/temp_dir.h"

namespace {

// Points TMPDIR at a fresh folder and clears XDG_RUNTIME_DIR for one test,
// restoring both afterwards.
class TempFileTest : public ::testing::Test {
protected:
    // The old values must be saved before the environment is changed, otherwise TearDown would
    // restore the test's own settings. The expected folder name ends in the effective user id,
    // which keeps users of a shared temporary directory apart.
    void SetUp() override {
        Save("TMPDIR", m_tmpdir);
        Save("XDG_RUNTIME_DIR", m_runtime);
        ::setenv("TMPDIR", m_dir.Path().c_str(), 1);
        ::unsetenv("XDG_RUNTIME_DIR");
        m_expected = m_dir.Path() + "/bibrex-" + std::to_string(::geteuid());
    }
    void TearDown() override {
        Restore("TMPDIR", m_tmpdir);
        Restore("XDG_RUNTIME_DIR", m_runtime);
    }
    // An unset variable leaves the slot without a value, which Restore turns back into unset; a
    // variable set to empty text stays distinct from that. The value is copied because a later
    // setenv may invalidate the pointer from getenv.
    static void Save(const char* name, std::optional<std::string>& slot) {
        if (const char* v = std::getenv(name)) slot = v;
    }
    static void Restore(const char* name, const std::optional<std::string>& slot) {
        if (slot) {
            ::setenv(name, slot->c_str(), 1);
        } else {
            ::unsetenv(name);
        }
    }
    // Uses lstat, so a symbolic link reports its own type and not that of its target.
    static mode_t ModeOf(const CString& path) {
        struct stat st {};
        EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
        return st.st_mode;
    }

    bxtest::TempDir m_dir;
    std::optional<std::string> m_tmpdir, m_runtime;
    CString m_expected;
};

TEST_F(TempFileTest, PrivateFolderAndFiles) {
    const CString folder = GetTempFolder();
    EXPECT_EQ(folder, m_expected);
    EXPECT_TRUE(S_ISDIR(ModeOf(folder)));
    EXPECT_EQ(ModeOf(folder) & 07777, 0700u);

    std::set<CString> names;
    for (int i = 0; i < 50; ++i) {
        const CString path = NewTempFilePath("bx");
        EXPECT_EQ(path.rfind(folder + "/bx", 0), 0u) << path;
        EXPECT_EQ(ModeOf(path) & 07777, 0600u);
        EXPECT_TRUE(S_ISREG(ModeOf(path)));
        // The files stay on disk until the loop is done, so each new name is chosen while the
        // earlier ones are still taken.
        EXPECT_TRUE(names.insert(path).second) << "name used twice: " << path;
    }
    for (const CString& p : names) CFile::Remove(p);
}

TEST_F(TempFileTest, RuntimeFolderWinsWhenSet) {
    const CString runtime = m_dir.File("run");
    ASSERT_EQ(::mkdir(runtime.c_str(), 0700), 0);
    ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    // The folder name carries no user id here, unlike the one below TMPDIR.
    EXPECT_EQ(GetTempFolder(), runtime + "/bibrex");
}

TEST_F(TempFileTest, ExistingFolderOpenToOthersIsTightened) {
    ASSERT_EQ(::mkdir(m_expected.c_str(), 0777), 0);
    // mkdir applies the process umask to its mode, so 0777 may come out narrower; chmod sets the
    // wide mode for certain.
    ASSERT_EQ(::chmod(m_expected.c_str(), 0777), 0);
    EXPECT_EQ(GetTempFolder(), m_expected);
    EXPECT_EQ(ModeOf(m_expected) & 07777, 0700u);
}

TEST_F(TempFileTest, SymbolicLinkInPlaceOfTheFolderIsRefused) {
    const CString elsewhere = m_dir.File("elsewhere");
    // The target is a proper folder with mode 0700, so the refusal can only come from the link
    // itself.
    ASSERT_EQ(::mkdir(elsewhere.c_str(), 0700), 0);
    ASSERT_EQ(::symlink(elsewhere.c_str(), m_expected.c_str()), 0);
    EXPECT_THROW(GetTempFolder(), CFileException);
    EXPECT_THROW(NewTempFilePath("bx"), CFileException);
}

TEST_F(TempFileTest, OwnerRemovesItsFile) {
    CString kept;
    {
        CTempFile t("bxown");
        ASSERT_TRUE(CFile::Exists(t.GetPath()));
        // Moving hands over the duty to remove the file and leaves the source with an empty path.
        // At the end of the block f is destroyed first, as the last one declared, so the file is
        // closed before its owner removes it.
        CTempFile moved(std::move(t));
        EXPECT_TRUE(t.GetPath().empty());
        kept = moved.GetPath();
        // Writing through CFile works on the path.
        CFile f(kept, CFile::modeWrite);
        f.Write("x", 1);
    }
    EXPECT_FALSE(CFile::Exists(kept));

    CString released;
    {
        CTempFile t;
        // Release gives up ownership, so the file outlives the object and the test has to remove
        // it.
        released = t.Release();
    }
    EXPECT_TRUE(CFile::Exists(released));
    CFile::Remove(released);

    // An exception on the way out still removes the file.
    try {
        CTempFile t;
        kept = t.GetPath();
        throw CUserException();
    } catch (const CUserException&) {
    }
    EXPECT_FALSE(CFile::Exists(kept));
}

TEST_F(TempFileTest, InMemoryFileSystemHasItsOwnTemporaryFiles) {
    CMemFileSystem mem;
    // Declared after mem, so the scope ends before the file system it refers to is destroyed.
    CFileSystemScope scope(mem);
    CString path;
    {
        CTempFile t("bx");
        path = t.GetPath();
        EXPECT_EQ(path.rfind("/tmp/bx", 0), 0u);
        EXPECT_NE(mem.TEST_GetBytes(path), nullptr);
        CTempFile other("bx");
        EXPECT_NE(other.GetPath(), path);
    }
    EXPECT_EQ(mem.TEST_GetBytes(path), nullptr);
}

}  // namespace

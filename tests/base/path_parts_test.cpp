/*
 * Checks how a path is split into folder, name and extension and joined again, how an extension is
 * replaced, and how paths are turned into ones relative to the program folder and back. The
 * program folder is state shared by the whole process, so tests that set it put it back when they
 * end.
 */
#include "base/path_parts.h"

#include <gtest/gtest.h>

namespace {

// One path and the parts expected of it. The path is also the expected result of joining the parts
// again, so splitting may lose nothing. folder is dir without its closing slash, except that the
// root stays "/".
struct PartsCase {
    const char* path;
    const char* dir;
    const char* name;
    const char* ext;
    const char* folder;
};

// Only the last dot after the last slash starts the extension: "archive.tar.gz" gives ".gz", the
// dot in "/data/v1.2/notes" belongs to the folder, and ".profile" is all extension with an empty
// name.
TEST(CPathParts, SplitsAndJoins) {
    const PartsCase cases[] = {
        {"/data/refs/main.bdt", "/data/refs/", "main", ".bdt", "/data/refs"},
        {"/main.bdt", "/", "main", ".bdt", "/"},
        {"main.bdt", "", "main", ".bdt", ""},
        {"Styles/A.bos", "Styles/", "A", ".bos", "Styles"},
        {"/data/refs/", "/data/refs/", "", "", "/data/refs"},
        {"/data/v1.2/notes", "/data/v1.2/", "notes", "", "/data/v1.2"},
        {"/data/archive.tar.gz", "/data/", "archive.tar", ".gz", "/data"},
        {"/home/u/.profile", "/home/u/", "", ".profile", "/home/u"},
        {"", "", "", "", ""},
    };
    for (const PartsCase& c : cases) {
        const CPathParts parts(c.path);
        EXPECT_EQ(parts.m_drive, "") << c.path;
        EXPECT_EQ(parts.m_dir, c.dir) << c.path;
        EXPECT_EQ(parts.m_name, c.name) << c.path;
        EXPECT_EQ(parts.m_ext, c.ext) << c.path;
        EXPECT_EQ(parts.GetFolder(), c.folder) << c.path;
        EXPECT_EQ(parts.GetPath(), c.path);
    }
}

TEST(ChangeFileExtension, ReplacesOnlyTheExtension) {
    EXPECT_EQ(ChangeFileExtension("/d/refs.bdt", ".bdx"), "/d/refs.bdx");
    EXPECT_EQ(ChangeFileExtension("/d/refs", ".bdx"), "/d/refs.bdx");
    EXPECT_EQ(ChangeFileExtension("/d.v2/refs", ".bdx"), "/d.v2/refs.bdx");
    // Only ".BDT" goes; the earlier ".old" is part of the name and stays.
    EXPECT_EQ(ChangeFileExtension("/d/refs.old.BDT", ".bdx"), "/d/refs.old.bdx");
    EXPECT_EQ(ChangeFileExtension("/d/refs.bdt", ""), "/d/refs");
}

class ProgramPaths : public ::testing::Test {
protected:
    // Set without a closing slash; GetProgramFolder returns the folder with one added.
    void SetUp() override { SetProgramFolder("/opt/bx"); }
    void TearDown() override { SetProgramFolder(""); }
};

TEST_F(ProgramPaths, RelativeBelowTheProgramFolderOnly) {
    EXPECT_EQ(GetProgramFolder(), "/opt/bx/");
    EXPECT_EQ(GetProgramRelativePath("/opt/bx/Styles/A.bos"), "Styles/A.bos");
    EXPECT_EQ(GetProgramRelativePath("/opt/bx/A.bos"), "A.bos");
    EXPECT_EQ(GetProgramRelativePath("/opt/bxtra/A.bos"), "/opt/bxtra/A.bos");  // not a folder boundary
    EXPECT_EQ(GetProgramRelativePath("/opt/BX/A.bos"), "/opt/BX/A.bos");        // names are case-sensitive
    EXPECT_EQ(GetProgramRelativePath("/home/u/A.bos"), "/home/u/A.bos");
    EXPECT_EQ(GetProgramRelativePath("Styles/A.bos"), "Styles/A.bos");
}

TEST_F(ProgramPaths, AbsoluteIsTheInverse) {
    EXPECT_EQ(GetProgramAbsolutePath("Styles/A.bos"), "/opt/bx/Styles/A.bos");
    EXPECT_EQ(GetProgramAbsolutePath("/home/u/A.bos"), "/home/u/A.bos");
    // An empty path stays empty instead of becoming the program folder.
    EXPECT_EQ(GetProgramAbsolutePath(""), "");
    for (const char* path : {"/opt/bx/Styles/A.bos", "/home/u/A.bos", "/opt/bx/x"})
        EXPECT_EQ(GetProgramAbsolutePath(GetProgramRelativePath(path)), path);
}

TEST(ProgramFolder, DefaultsToTheExecutablesFolder) {
    // Drops any folder set before, so that the default is what gets tested.
    SetProgramFolder("");
    const CString folder = GetProgramFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.front(), '/');
    EXPECT_EQ(folder.back(), '/');
    // The test programs are built into build/tests/.
    EXPECT_NE(folder.find("/tests/"), CString::npos) << folder;
}

}  // namespace

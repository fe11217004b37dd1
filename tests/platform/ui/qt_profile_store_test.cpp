/*
 * Checks that profile values survive in an INI file: where the file lies, which texts, numbers and
 * bytes come back unchanged, how values and trees are deleted, and how a failed write is reported.
 * Each test first points XDG_CONFIG_HOME at a temporary folder through ConfigHome, then makes its
 * stores. Reading is mostly done through a second store, so that the values have to come from the
 * file; the last test has a child process do the writing.
 */
#include "platform/ui/qt_profile_store.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSettings>

#include "tests/support/temp_dir.h"
#include "tests/support/ui/child_process.h"

namespace {

// Points XDG_CONFIG_HOME at a fresh folder for one test.
class ConfigHome {
public:
    // Both members are read before the body changes the variable. m_hadOld is needed because
    // qgetenv returns an empty array for an unset variable as well as for an empty one.
    ConfigHome() : m_old(qgetenv("XDG_CONFIG_HOME")), m_hadOld(qEnvironmentVariableIsSet("XDG_CONFIG_HOME")) {
        qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(m_dir.Path()));
    }
    // Runs before m_dir is destroyed, so the variable is put back while the folder object still
    // exists.
    ~ConfigHome() {
        if (m_hadOld)
            qputenv("XDG_CONFIG_HOME", m_old);
        else
            qunsetenv("XDG_CONFIG_HOME");
    }
    const std::string& Path() const { return m_dir.Path(); }

private:
    bxtest::TempDir m_dir;
    QByteArray m_old;
    bool m_hadOld;
};

std::vector<BYTE> AllBytes() {
    std::vector<BYTE> bytes;
    // Counts in an int, since a BYTE would wrap from 255 to 0 and the loop would not end.
    for (int i = 0; i < 256; ++i) bytes.push_back(static_cast<BYTE>(i));
    return bytes;
}

// Windows-1252 texts that the INI form must carry unchanged.
const CString kTexts[] = {
    "",
    "Times New Roman",
    "  leading and trailing  ",
    "a, b, c",
    "key=value; comment # not",
    "\"quoted\" and 'single'",
    "line one\nline two\ttab\r",
    "@ByteArray(not binary)",
    "back\\slash/slash %25",
    "Caf\xE9 \x80 \x93" "curly\x94 \xAB\xBB \xFF",
};

TEST(QtProfileStore, LivesInTheConfigHomeUnderApplicationSettings) {
    // Must come before the store, so that the file name is formed from the fresh folder.
    ConfigHome home;
    QtProfileStore store;
    EXPECT_EQ(store.FileName().toStdString(), home.Path() + "/Halvern Data Labs/Bibrex 4.ini");
    ASSERT_TRUE(store.WriteInt("Settings", "Show Splash Screen", 0));
    ASSERT_TRUE(store.WriteString("", "Show ToolTips", "1"));
    // A backslash in a section name opens a nested group, so this lands in Bars/Bar0, while the
    // empty section above puts its value directly under "Application Settings".
    ASSERT_TRUE(store.WriteInt("Bars\\Bar0", "Visible", 1));

    // The file is what QSettings' own user-scope INI store reads.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, QString::fromStdString(home.Path()));
    // setPath affects QSettings objects made after it, so this one has to follow. The first store
    // is still alive here, so its writes must already be in the file.
    QSettings qt(QSettings::IniFormat, QSettings::UserScope, "Halvern Data Labs", "Bibrex 4");
    EXPECT_EQ(qt.fileName(), store.FileName());
    EXPECT_EQ(qt.value("Application Settings/Settings/Show Splash Screen").toString(), "0");
    EXPECT_EQ(qt.value("Application Settings/Show ToolTips").toString(), "1");
    EXPECT_EQ(qt.value("Application Settings/Bars/Bar0/Visible").toString(), "1");
}

TEST(QtProfileStore, KeepsEveryKindOfValue) {
    ConfigHome home;
    {
        QtProfileStore store;
        for (std::size_t i = 0; i < std::size(kTexts); ++i)
            ASSERT_TRUE(store.WriteString("Strings", "S" + std::to_string(i), kTexts[i]));
        for (int v : {0, 1, -1, 1440, INT32_MIN, INT32_MAX})
            ASSERT_TRUE(store.WriteInt("Ints", "I" + std::to_string(v), v));
        ASSERT_TRUE(store.WriteBinary("Binary", "All", AllBytes()));
        ASSERT_TRUE(store.WriteBinary("Binary", "Empty", {}));
        // Slash and backslash would normally separate groups, and "%2F" looks like an escaped
        // slash; the name must still come back as one entry, spelled the same.
        ASSERT_TRUE(store.WriteString("Names", "Author/Title\\Date %2F", "odd name"));
    }
    // Read back through a fresh store, from the file.
    QtProfileStore store;
    for (std::size_t i = 0; i < std::size(kTexts); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(store.GetString("Strings", "S" + std::to_string(i)), kTexts[i]);
    }
    for (int v : {0, 1, -1, 1440, INT32_MIN, INT32_MAX}) EXPECT_EQ(store.GetInt("Ints", "I" + std::to_string(v)), v);
    EXPECT_EQ(store.GetBinary("Binary", "All"), AllBytes());
    EXPECT_EQ(store.GetBinary("Binary", "Empty"), std::vector<BYTE>());
    EXPECT_EQ(store.GetString("Names", "Author/Title\\Date %2F"), CString("odd name"));
    EXPECT_EQ(store.GetEntries("Names"), CStringArray{"Author/Title\\Date %2F"});

    // Absent values and values of another kind.
    EXPECT_FALSE(store.GetInt("Ints", "missing"));
    // "I0" exists under "Ints", so a lookup that ignored the section would be noticed.
    EXPECT_FALSE(store.GetString("Missing", "I0"));
    EXPECT_FALSE(store.GetBinary("Strings", "S1"));
    EXPECT_FALSE(store.GetString("Binary", "All"));
    EXPECT_FALSE(store.GetInt("Binary", "All"));
    EXPECT_FALSE(store.GetInt("Strings", "S1"));   // "Times New Roman"
    EXPECT_FALSE(store.GetInt("Strings", "S0"));   // ""
    // An integer can also be read as text, whereas text that is no number gives no integer.
    EXPECT_EQ(store.GetString("Ints", "I1440"), CString("1440"));
}

TEST(QtProfileStore, DeletesValuesAndTrees) {
    ConfigHome home;
    QtProfileStore store;
    store.WriteInt("Bars", "Count", 2);
    store.WriteInt("Bars\\Bar0", "Visible", 1);
    // Shares its first letters with "Bars" and must survive DeleteTree("Bars"), so sections have
    // to be matched by whole name and not by prefix.
    store.WriteInt("BarsExtra", "Keep", 1);
    store.WriteString("Preview", "Font Name", "Arial");
    store.WriteString("Preview", "Font Size", "10");

    EXPECT_TRUE(store.DeleteValue("Preview", "Font Size"));
    // The value is already gone, and deleting nothing reports false.
    EXPECT_FALSE(store.DeleteValue("Preview", "Font Size"));
    EXPECT_EQ(store.GetEntries("Preview"), CStringArray{"Font Name"});

    EXPECT_TRUE(store.DeleteTree("Bars"));
    QtProfileStore reread;
    EXPECT_FALSE(reread.GetInt("Bars", "Count"));
    EXPECT_FALSE(reread.GetInt("Bars\\Bar0", "Visible"));
    EXPECT_EQ(reread.GetInt("BarsExtra", "Keep"), 1);
    EXPECT_EQ(reread.GetString("Preview", "Font Name"), CString("Arial"));

    // An empty name stands for the whole tree.
    EXPECT_TRUE(reread.DeleteTree(""));
    EXPECT_FALSE(QtProfileStore().GetString("Preview", "Font Name"));
}

TEST(QtProfileStore, AReadOnlyFileReportsFailedWrites) {
    ConfigHome home;
    QtProfileStore store;
    ASSERT_TRUE(store.WriteInt("Settings", "A", 1));
    QFile::setPermissions(store.FileName(), QFile::ReadOwner);
    // Some accounts, such as root, can write despite the permissions, and the test would then
    // prove nothing. Append keeps this trial opening from truncating the file.
    if (QFile(store.FileName()).open(QIODevice::WriteOnly | QIODevice::Append))
        GTEST_SKIP() << "running with rights that ignore file permissions";
    EXPECT_FALSE(store.WriteInt("Settings", "A", 2));
}

// The child half of the two-process round trip: writes the values the
// parent then reads.
int WriteProfileChild(const QStringList&) {
    QtProfileStore store;
    bool ok = store.WriteInt("Settings", "Reload Last File", 0);
    // The write stands left of && so that it runs even after an earlier failure. The literal is
    // split because a hex escape takes in every hex digit that follows, and the c of "cher" is
    // one.
    ok = store.WriteString("Directories", "Databases", "/home/ada/Datenbanken;/srv/B\xFC" "cher") && ok;
    ok = store.WriteBinary("Database Settings", "Default Sort", AllBytes()) && ok;
    return ok ? 0 : 3;
}
// Registered under the name that the parent passes to RunChild.
BX_CHILD_MAIN("write-profile", WriteProfileChild);

TEST(QtProfileStore, ValuesWrittenByOneProcessAreReadByAnother) {
    ConfigHome home;
    QtProfileStore store;  // made before the child writes
    // Writes 1 first, so reading 0 at the end can come only from the child's write.
    ASSERT_TRUE(store.WriteInt("Settings", "Reload Last File", 1));

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Parent and child must share the folder, or they would use different files.
    env.insert("XDG_CONFIG_HOME", QString::fromStdString(home.Path()));
    const bxtest::ChildResult child = bxtest::RunChild("write-profile", {}, env);
    ASSERT_EQ(child.exitCode, 0) << child.output.toStdString();

    QtProfileStore fresh;
    EXPECT_EQ(fresh.GetInt("Settings", "Reload Last File"), 0);
    EXPECT_EQ(fresh.GetString("Directories", "Databases"), CString("/home/ada/Datenbanken;/srv/B\xFC" "cher"));
    EXPECT_EQ(fresh.GetBinary("Database Settings", "Default Sort"), AllBytes());
}

}  // namespace

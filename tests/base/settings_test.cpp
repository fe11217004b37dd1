/*
 * Checks the settings kept in the profile, using a memory store that counts reads and writes per
 * key. Integer and string settings read the store on the first Get, keep that value, and write
 * only when Set differs from what they hold; a setting that holds nothing yet writes whatever it
 * is given. String lists keep no copy and are stored as a binary image, which gives the default
 * list when it is damaged. The last tests go through the global option settings, whose cached
 * values outlive a single test and so need ResetOptionSettings around their use.
 */
#include "base/settings.h"

#include <gtest/gtest.h>

#include <variant>

#include "base/option_settings.h"
#include "base/string_list_image.h"
#include "tests/support/scripted_ui.h"

namespace {

using bxtest::MemoryProfileStore;
using bxtest::ScopedProfile;

// The store comes before install, which refers to it: members are destroyed in reverse order, so
// the profile is uninstalled while the store still exists.
class SettingsTest : public ::testing::Test {
protected:
    MemoryProfileStore store;
    ScopedProfile install{store};
};

TEST_F(SettingsTest, IntReadsOnceAndWritesOnlyChanges) {
    store.WriteInt("Sec", "Count", 7);
    // Clears the count of the preparing write, so that the numbers below belong to the setting
    // alone.
    store.ResetCounts();
    CIntSetting setting("Sec", "Count", 3);

    EXPECT_EQ(setting.Get(), 7);
    EXPECT_EQ(setting.Get(), 7);
    EXPECT_EQ(store.Reads("Sec", "Count"), 1);

    setting.Set(7);  // the cached value again
    EXPECT_EQ(store.TotalWrites(), 0);
    setting.Set(8);
    EXPECT_EQ(store.Writes("Sec", "Count"), 1);
    EXPECT_EQ(store.GetInt("Sec", "Count"), 8);
    setting.Set(8);
    EXPECT_EQ(store.Writes("Sec", "Count"), 1);
    EXPECT_EQ(setting.Get(), 8);
}

// A missing key still fills the cache, with the default 10. Set(10) then finds no change, and the
// key stays absent from the store.
TEST_F(SettingsTest, IntDefaultIsCachedSoSettingItWritesNothing) {
    CIntSetting setting("Sec", "Missing", 10);
    EXPECT_EQ(setting.Get(), 10);
    setting.Set(10);
    EXPECT_EQ(store.TotalWrites(), 0);
    EXPECT_FALSE(store.GetInt("Sec", "Missing").has_value());
}

// A cache that used -1 as its mark for "not read yet" would read the store on every Get here and
// would skip the write of -1 below. Whether a value is held must be known apart from the value.
TEST_F(SettingsTest, IntMinusOneIsAValueLikeAnyOther) {
    // -1 is cached (no read on every Get) and written.
    store.WriteInt("Sec", "Width", -1);
    store.ResetCounts();
    CIntSetting stored("Sec", "Width", 5);
    EXPECT_EQ(stored.Get(), -1);
    EXPECT_EQ(stored.Get(), -1);
    EXPECT_EQ(store.Reads("Sec", "Width"), 1);

    CIntSetting fresh("Sec", "Height", 5);
    fresh.Set(-1);  // never read: the stored value is unknown, so it is written
    EXPECT_EQ(store.Writes("Sec", "Height"), 1);
    EXPECT_EQ(store.GetInt("Sec", "Height"), -1);
    // The first Set filled the cache, so the same value is not written twice.
    fresh.Set(-1);
    EXPECT_EQ(store.Writes("Sec", "Height"), 1);
}

// The store holds 4, but the setting has not looked. If Set skipped the default as "nothing new",
// the 4 would stay and come back at the next start.
TEST_F(SettingsTest, SetWithoutGetWritesEvenTheDefault) {
    store.WriteInt("Sec", "N", 4);
    store.ResetCounts();
    CIntSetting setting("Sec", "N", 10);
    setting.Set(10);
    EXPECT_EQ(store.Writes("Sec", "N"), 1);
    EXPECT_EQ(store.GetInt("Sec", "N"), 10);
    EXPECT_EQ(store.Reads("Sec", "N"), 1);  // only the check above
}

// The setting holds 1 while the store moves on to 99. Set(1) matches the held value and writes
// nothing, so the 99 survives, and Get goes on giving 1 until Reset.
TEST_F(SettingsTest, SetComparesWithTheCacheNotTheStore) {
    CIntSetting setting("Sec", "N", 1);
    EXPECT_EQ(setting.Get(), 1);
    store.WriteInt("Sec", "N", 99);  // another copy of the program
    store.ResetCounts();
    setting.Set(1);
    EXPECT_EQ(store.TotalWrites(), 0);
    EXPECT_EQ(store.GetInt("Sec", "N"), 99);
    EXPECT_EQ(setting.Get(), 1);
    // Reset drops the held value without writing it; the next Get reads the store again.
    setting.Reset();
    EXPECT_EQ(setting.Get(), 99);
}

// The empty text counterpart of the -1 test: an unread setting must not pass for one that holds
// "". Otherwise clearing the path would write nothing and "/home/u/import" would stay stored.
TEST_F(SettingsTest, StringEmptyTextOverANeverReadValueIsWritten) {
    store.WriteString("Directories", "Initial Text Path", "/home/u/import");
    store.ResetCounts();
    CStringSetting setting("Directories", "Initial Text Path", "");
    setting.Set("");
    EXPECT_EQ(store.Writes("Directories", "Initial Text Path"), 1);
    EXPECT_EQ(store.GetString("Directories", "Initial Text Path"), CString(""));
    setting.Set("");
    EXPECT_EQ(store.Writes("Directories", "Initial Text Path"), 1);
}

TEST_F(SettingsTest, StringEmptyValueIsCachedAndCaseCounts) {
    store.WriteString("Sec", "Name", "");
    store.ResetCounts();
    CStringSetting setting("Sec", "Name", "fallback");
    // The fallback is for an absent key only.
    EXPECT_EQ(setting.Get(), "");  // a stored empty text is a value, not "absent"
    EXPECT_EQ(setting.Get(), "");
    EXPECT_EQ(store.Reads("Sec", "Name"), 1);

    setting.Set("Arial");
    setting.Set("Arial");
    EXPECT_EQ(store.Writes("Sec", "Name"), 1);
    setting.Set("ARIAL");  // differs only in case: written
    EXPECT_EQ(store.Writes("Sec", "Name"), 2);
    EXPECT_EQ(store.GetString("Sec", "Name"), CString("ARIAL"));
}

// As with integers, the default returned for an absent key is held, so setting the same text
// writes nothing.
TEST_F(SettingsTest, StringDefaultWhenAbsent) {
    CStringSetting setting("Edit Record Options", "Default Workform", "Journal, Article");
    EXPECT_EQ(setting.Get(), "Journal, Article");
    setting.Set("Journal, Article");
    EXPECT_EQ(store.TotalWrites(), 0);
}

// The stop-list images, byte by byte: a uint16 count, then each word as a
// length byte and its letters.
const std::vector<BYTE> kGenericStopListImage = {
    0x07, 0x00,                    // 7 words
    0x01, 'a',                     //
    0x02, 'a', 'n',                //
    0x03, 't', 'h', 'e',           //
    0x01, 'l',                     //
    0x02, 'l', 'a',                //
    0x02, 'l', 'e',                //
    0x03, 'l', 'e', 's',           //
};
// An empty list still has its count, so it is two bytes long and differs from an image of no
// bytes, which is damaged.
const std::vector<BYTE> kEmptyListImage = {0x00, 0x00};

// Nothing is stored at first, so Get gives the defaults. The expected bytes are written out by
// hand, because an image compared only with its own reader would hide a change of format.
TEST_F(SettingsTest, DefaultStopListsAndTheirImages) {
    EXPECT_EQ(g_GenericStopList.Get(), (CStringArray{"a", "an", "the", "l", "la", "le", "les"}));
    EXPECT_TRUE(g_AuthorStopList.Get().empty());
    EXPECT_EQ(MakeStringListImage(g_GenericStopList.GetDefault()), kGenericStopListImage);
    EXPECT_EQ(MakeStringListImage(g_AuthorStopList.GetDefault()), kEmptyListImage);

    g_GenericStopList.Write(g_GenericStopList.GetDefault());
    EXPECT_EQ(store.GetBinary("Database Settings", "Generic Stop List"), kGenericStopListImage);
    g_AuthorStopList.Write({});
    EXPECT_EQ(store.GetBinary("Database Settings", "Author Stop List"), kEmptyListImage);
}

TEST_F(SettingsTest, StoredListIsReadEveryTime) {
    // 300 letters do not fit in one length byte, so this word takes the longer form of the length;
    // the empty word must come back as an element too.
    const CStringArray words = {"von", "van", "de", std::string(300, 'x'), ""};
    g_AuthorStopList.Write(words);
    EXPECT_EQ(g_AuthorStopList.Get(), words);
    g_AuthorStopList.Write({"der"});  // no cache: the next Get sees it
    EXPECT_EQ(g_AuthorStopList.Get(), CStringArray{"der"});
    EXPECT_EQ(store.Writes("Database Settings", "Author Stop List"), 2);
}

// A list is taken whole or not at all. The image is 14 bytes, a count of 2 and three words of 4,
// and each cut from 0 to 13 must give the default; a cut at 10 leaves "und" and "die" complete,
// yet they are not returned.
TEST_F(SettingsTest, TruncatedOrDamagedImageGivesTheDefault) {
    const CStringArray defaults = g_GenericStopList.GetDefault();
    const std::vector<BYTE> image = MakeStringListImage({"und", "die", "der"});
    // Every cut short of the whole image loses a word or a letter.
    for (std::size_t length = 0; length < image.size(); ++length) {
        store.WriteBinary("Database Settings", "Generic Stop List",
                          std::vector<BYTE>(image.begin(), image.begin() + length));
        EXPECT_EQ(g_GenericStopList.Get(), defaults) << "cut at " << length;
    }
    // A count far beyond the bytes, and a length running past the end.
    for (const std::vector<BYTE>& damaged :
         {std::vector<BYTE>{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 0x01, 'a'},
          std::vector<BYTE>{0x01, 0x00, 0xFF, 0x00, 0x01, 'a'}}) {
        // The second image has a plausible count of one word, so it is the check of the length,
        // not of the count, that must refuse it.
        store.WriteBinary("Database Settings", "Generic Stop List", damaged);
        EXPECT_EQ(g_GenericStopList.Get(), defaults);
    }
    // Bytes after the last word do not spoil a complete image.
    std::vector<BYTE> longer = image;
    longer.push_back(0x00);
    store.WriteBinary("Database Settings", "Generic Stop List", longer);
    EXPECT_EQ(g_GenericStopList.Get(), (CStringArray{"und", "die", "der"}));
}

// Every option setting with its stored names and default: a typo in a name
// or a default shows here.
TEST_F(SettingsTest, EveryOptionSettingsSectionNameAndDefault) {
    using Default = std::variant<int, const char*>;
    // One global setting with what it should report. setting and def must hold matching kinds, an
    // integer setting with an int and a string setting with a text, since std::get throws on the
    // other kind.
    struct Row {
        std::variant<CIntSetting*, CStringSetting*> setting;
        const char* section;
        const char* key;
        Default def;
    };
    const Row rows[] = {
        {&g_ShowSplashScreen, "", "Show Splash Screen", 1},
        {&g_ReloadLastFile, "", "Reload Last File", 1},
        {&g_ShowToolTips, "", "Show ToolTips", 1},
        {&g_OpenFilesReadOnly, "", "Open Files Read-Only", 0},
        {&g_DatabaseFilePath, "Directories", "Database File Path", ""},
        {&g_WorkformFilePath, "Directories", "Workform File Path", ""},
        {&g_OutputStyleFilePath, "Directories", "Output Style File Path", ""},
        {&g_ListsFilePath, "Directories", "Lists File Path", ""},
        {&g_InitialApplicationPath, "Directories", "Initial Application Path", ""},
        {&g_InitialDatabasePath, "Directories", "Initial Database Path", ""},
        {&g_InitialWorkformPath, "Directories", "Initial Workform Path", ""},
        {&g_InitialOutputStylePath, "Directories", "Initial Output Style Path", ""},
        {&g_InitialListsPath, "Directories", "Initial Lists Path", ""},
        {&g_InitialTextPath, "Directories", "Initial Text Path", ""},
        {&g_StartingRecordNumber, "Database Settings", "Starting Record Number", 10},
        {&g_RecordNumberIncrement, "Database Settings", "Record Number Increment", 10},
        {&g_DiscardDuplicates, "Database Settings", "Discard Duplicates", 1},
        {&g_WarnDuplicates, "Database Settings", "Warn Duplicates", 0},
        {&g_DefaultWorkform, "Edit Record Options", "Default Workform", "Journal, Article"},
        {&g_EditFontName, "Edit Record Options", "Font Name", "Times New Roman"},
        {&g_EditFontSize, "Edit Record Options", "Font Size", 10},
        {&g_ShowInvisibles, "Edit Record Options", "Show Invisibles", 0},
        {&g_ShowFieldNumbers, "Edit Record Options", "Show Field Numbers", 1},
        {&g_ShowEmptyFields, "Edit Record Options", "Show Empty Fields", 1},
        {&g_ShowListButtons, "Edit Record Options", "Show List Buttons", 1},
        {&g_ShowRecordToolbar, "Edit Record Options", "Show Record Toolbar", 1},
        {&g_URLPaneHeight, "Edit Record Options", "URL Pane Height", 0},
        {&g_DisplayedRecords, "Preview", "Displayed Records", 0},
    };
    // Earlier tests may have left values in the globals. Without this a setting would answer from
    // its cache, and the count of exactly one read per key would fail.
    ResetOptionSettings();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.key);
        // get_if gives a pointer to the stored pointer, hence the double step (*i)-> below.
        if (auto* const* i = std::get_if<CIntSetting*>(&row.setting)) {
            EXPECT_EQ((*i)->GetSection(), row.section);
            EXPECT_EQ((*i)->GetKey(), row.key);
            EXPECT_EQ((*i)->GetDefault(), std::get<int>(row.def));
            EXPECT_EQ((*i)->Get(), std::get<int>(row.def));
        } else {
            CStringSetting* s = std::get<CStringSetting*>(row.setting);
            EXPECT_EQ(s->GetSection(), row.section);
            EXPECT_EQ(s->GetKey(), row.key);
            EXPECT_EQ(s->GetDefault(), std::get<const char*>(row.def));
            EXPECT_EQ(s->Get(), std::get<const char*>(row.def));
        }
        // Each read its own value, and nothing was written.
        EXPECT_EQ(store.Reads(row.section, row.key), 1);
    }
    EXPECT_EQ(store.TotalWrites(), 0);
    // Each key was read once, so a total equal to the number of rows shows that no other key was
    // touched. GetSection, GetKey and GetDefault cost no read.
    EXPECT_EQ(store.TotalReads(), static_cast<int>(std::size(rows)));

    // The binary lists and the Convert File pair.
    EXPECT_EQ(g_AuthorStopList.GetSection(), "Database Settings");
    EXPECT_EQ(g_AuthorStopList.GetKey(), "Author Stop List");
    // The author list starts out empty and has no default text, whereas the generic list keeps its
    // default as one text with a word per line.
    EXPECT_FALSE(g_AuthorStopList.HasDefaultText());
    EXPECT_EQ(g_GenericStopList.GetSection(), "Database Settings");
    EXPECT_EQ(g_GenericStopList.GetKey(), "Generic Stop List");
    EXPECT_EQ(g_GenericStopList.GetDefaultText(), "a\nan\nthe\nl\nla\nle\nles");
    // This pair is made by functions that return a setting, not kept as globals, so it has no
    // place in the table of pointers. Only names and defaults are checked; nothing is read.
    CIntSetting convertType = MakeInitialConvertTypeSetting();
    EXPECT_EQ(convertType.GetSection(), "Directories");
    EXPECT_EQ(convertType.GetKey(), "Initial Convert Type");
    EXPECT_EQ(convertType.GetDefault(), 1);
    CStringSetting convertPath = MakeInitialConvertPathSetting();
    EXPECT_EQ(convertPath.GetSection(), "Directories");
    EXPECT_EQ(convertPath.GetKey(), "Initial Convert Path");
    EXPECT_EQ(convertPath.GetDefault(), "");
    // Lets go of the values cached from this test's store before the next test installs its own.
    ResetOptionSettings();
}

// Set leaves 0 and "Arial" both in the store and in the cache, so deleting the keys is not enough:
// without the reset, Get would still return the old values. After it, both keys are found absent
// and the defaults 1 and "Times New Roman" return.
TEST_F(SettingsTest, ResetAfterTheKeyWasDeletedGivesDefaults) {
    g_ShowSplashScreen.Set(0);
    g_EditFontName.Set("Arial");
    store.DeleteTree("");
    ResetOptionSettings();
    EXPECT_EQ(g_ShowSplashScreen.Get(), 1);
    EXPECT_EQ(g_EditFontName.Get(), "Times New Roman");
    ResetOptionSettings();
}

}  // namespace

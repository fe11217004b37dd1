/*
 * Defines the global setting objects, each tying a profile section and value name to a default.
 * Building them reads nothing: the integer and string objects fetch their value at the first Get
 * and cache it, while the two stop lists load theirs at every Get. ResetOptionSettings drops the
 * caches by walking one table of integer settings and one of string settings, so a setting added
 * here with a cache must also be entered in its table.
 */
#include "base/option_settings.h"

using namespace profile;

// With constinit the build fails unless the object is initialised before any dynamic initialiser
// runs, so static initialisers elsewhere may use it.
constinit CIntSetting g_ShowSplashScreen(kApplicationKey, "Show Splash Screen", 1);
constinit CIntSetting g_ReloadLastFile(kApplicationKey, "Reload Last File", 1);
constinit CIntSetting g_ShowToolTips(kApplicationKey, "Show ToolTips", 1);
constinit CIntSetting g_OpenFilesReadOnly(kApplicationKey, "Open Files Read-Only", 0);

// Without constinit the compiler does not enforce constant initialisation for the string settings.
CStringSetting g_DatabaseFilePath(kDirectories, "Database File Path", "");
CStringSetting g_WorkformFilePath(kDirectories, "Workform File Path", "");
CStringSetting g_OutputStyleFilePath(kDirectories, "Output Style File Path", "");
CStringSetting g_ListsFilePath(kDirectories, "Lists File Path", "");
CStringSetting g_InitialApplicationPath(kDirectories, "Initial Application Path", "");
CStringSetting g_InitialDatabasePath(kDirectories, "Initial Database Path", "");
CStringSetting g_InitialWorkformPath(kDirectories, "Initial Workform Path", "");
CStringSetting g_InitialOutputStylePath(kDirectories, "Initial Output Style Path", "");
CStringSetting g_InitialListsPath(kDirectories, "Initial Lists Path", "");
CStringSetting g_InitialTextPath(kDirectories, "Initial Text Path", "");

constinit CIntSetting g_StartingRecordNumber(kDatabaseSettings, "Starting Record Number", 10);
constinit CIntSetting g_RecordNumberIncrement(kDatabaseSettings, "Record Number Increment", 10);
// Given no default text, this setting yields an empty list, not a list holding one empty string.
CStringListSetting g_AuthorStopList(kDatabaseSettings, "Author Stop List");
// The default is split at each line break, here into seven entries.
CStringListSetting g_GenericStopList(kDatabaseSettings, "Generic Stop List",
                                               "a\nan\nthe\nl\nla\nle\nles");
constinit CIntSetting g_DiscardDuplicates(kDatabaseSettings, "Discard Duplicates", 1);
constinit CIntSetting g_WarnDuplicates(kDatabaseSettings, "Warn Duplicates", 0);

CStringSetting g_DefaultWorkform(kEditRecordOptions, "Default Workform", "Journal, Article");
CStringSetting g_EditFontName(kEditRecordOptions, "Font Name", "Times New Roman");
constinit CIntSetting g_EditFontSize(kEditRecordOptions, "Font Size", 10);
constinit CIntSetting g_ShowInvisibles(kEditRecordOptions, "Show Invisibles", 0);
constinit CIntSetting g_ShowFieldNumbers(kEditRecordOptions, "Show Field Numbers", 1);
constinit CIntSetting g_ShowEmptyFields(kEditRecordOptions, "Show Empty Fields", 1);
constinit CIntSetting g_ShowListButtons(kEditRecordOptions, "Show List Buttons", 1);
constinit CIntSetting g_ShowRecordToolbar(kEditRecordOptions, "Show Record Toolbar", 1);
constinit CIntSetting g_URLPaneHeight(kEditRecordOptions, "URL Pane Height", 0);

constinit CIntSetting g_DisplayedRecords(kPreview, "Displayed Records", 0);

// Only the caches are dropped; the profile is not written. A string setting also clears its text,
// so a reference obtained earlier from its Get reads as empty until the next Get fills it again.
void ResetOptionSettings() {
    for (CIntSetting* s : {&g_ShowSplashScreen, &g_ReloadLastFile, &g_ShowToolTips,
                           &g_OpenFilesReadOnly, &g_StartingRecordNumber, &g_RecordNumberIncrement,
                           &g_DiscardDuplicates, &g_WarnDuplicates, &g_EditFontSize,
                           &g_ShowInvisibles, &g_ShowFieldNumbers, &g_ShowEmptyFields,
                           &g_ShowListButtons, &g_ShowRecordToolbar, &g_URLPaneHeight,
                           &g_DisplayedRecords})
        s->Reset();
    // The stop lists have no place in either table, because they cache nothing.
    for (CStringSetting* s : {&g_DatabaseFilePath, &g_WorkformFilePath, &g_OutputStyleFilePath,
                              &g_ListsFilePath, &g_InitialApplicationPath, &g_InitialDatabasePath,
                              &g_InitialWorkformPath, &g_InitialOutputStylePath, &g_InitialListsPath,
                              &g_InitialTextPath, &g_DefaultWorkform, &g_EditFontName})
        s->Reset();
}

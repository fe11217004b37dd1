#pragma once
// The option settings of the program: one global setting object per stored
// value, grouped by profile section. The names below are the stored names;
// they are FROZEN, since users' profiles hold them.
//
// Sections kept by other modules (each defines its own setting objects):
// "Record List Options", "Term List Options", "Search Database Options",
// "Settings", "OutputStyle Options", "Import File" (the import options),
// "Custom Export Options", "Custom Export Format", "User-Defined Workform
// Remap". The binary "Custom Sort" and "Duplicate Detection" values of
// "Database Settings" come with the database's sort definitions and
// duplicate criteria (their setting kinds are built on those archive forms).

#include <string_view>

#include "base/settings.h"

namespace profile {
// Section names. "" is the application key itself.
inline constexpr std::string_view kApplicationKey = "";
inline constexpr std::string_view kDirectories = "Directories";
inline constexpr std::string_view kDatabaseSettings = "Database Settings";
inline constexpr std::string_view kEditRecordOptions = "Edit Record Options";
inline constexpr std::string_view kPreview = "Preview";
inline constexpr std::string_view kApplicationOptions = "Application Options";
inline constexpr std::string_view kApplication = "Application";  // bar and toolbar state
inline constexpr std::string_view kRestoredFiles = "Restored Files";
inline constexpr std::string_view kImportFile = "Import File";
inline constexpr std::string_view kRecentDatabases = "Recent Databases";
inline constexpr std::string_view kRecentStyles = "Recent Styles";
inline constexpr std::string_view kRecentJournalLists = "Recent Journal Lists";
inline constexpr std::string_view kRecentConfigurations = "Recent Configurations";

// Values written without setting objects.
inline constexpr std::string_view kWindowPlacement = "Window Placement";        // placement text
inline constexpr std::string_view kApplicationPathname = "Application Pathname";  // in kApplicationOptions
inline constexpr std::string_view kDefaultToMaximized = "Default to Maximized";  // in kApplicationOptions
inline constexpr std::string_view kFontName = "Font Name";  // profile fonts, any section
inline constexpr std::string_view kFontSize = "Font Size";
inline constexpr std::string_view kCustomSort = "Custom Sort";                  // in kDatabaseSettings
inline constexpr std::string_view kDuplicateDetection = "Duplicate Detection";  // in kDatabaseSettings
}  // namespace profile

// Application options (the application key itself).
extern CIntSetting g_ShowSplashScreen;   // "Show Splash Screen", 1
extern CIntSetting g_ReloadLastFile;     // "Reload Last File", 1
extern CIntSetting g_ShowToolTips;       // "Show ToolTips", 1
extern CIntSetting g_OpenFilesReadOnly;  // "Open Files Read-Only", 0

// File locations ("Directories"; every default ""). The four search paths
// are extra folders separated by ";"; the initial paths are the first
// folders of the file dialogs, filled on first use when empty.
extern CStringSetting g_DatabaseFilePath;         // "Database File Path"
extern CStringSetting g_WorkformFilePath;         // "Workform File Path"
extern CStringSetting g_OutputStyleFilePath;      // "Output Style File Path"
extern CStringSetting g_ListsFilePath;            // "Lists File Path"
extern CStringSetting g_InitialApplicationPath;   // "Initial Application Path"
extern CStringSetting g_InitialDatabasePath;      // "Initial Database Path"
extern CStringSetting g_InitialWorkformPath;      // "Initial Workform Path"
extern CStringSetting g_InitialOutputStylePath;   // "Initial Output Style Path"
extern CStringSetting g_InitialListsPath;         // "Initial Lists Path"
extern CStringSetting g_InitialTextPath;          // "Initial Text Path"

// The Convert File command's two settings live only while the command runs:
// it makes them with these.
constexpr CIntSetting MakeInitialConvertTypeSetting() {
    return CIntSetting(profile::kDirectories, "Initial Convert Type", 1);
}
constexpr CStringSetting MakeInitialConvertPathSetting() {
    return CStringSetting(profile::kDirectories, "Initial Convert Path", "");
}

// Defaults for new databases ("Database Settings").
extern CIntSetting g_StartingRecordNumber;    // "Starting Record Number", 10
extern CIntSetting g_RecordNumberIncrement;   // "Record Number Increment", 10
extern CStringListSetting g_AuthorStopList;   // "Author Stop List", empty list
extern CStringListSetting g_GenericStopList;  // "Generic Stop List", a an the l la le les
extern CIntSetting g_DiscardDuplicates;       // "Discard Duplicates", 1
extern CIntSetting g_WarnDuplicates;          // "Warn Duplicates", 0

// Record editor options ("Edit Record Options").
extern CStringSetting g_DefaultWorkform;   // "Default Workform", "Journal, Article"
extern CStringSetting g_EditFontName;      // "Font Name", "Times New Roman"
extern CIntSetting g_EditFontSize;         // "Font Size", 10 (points)
extern CIntSetting g_ShowInvisibles;       // "Show Invisibles", 0
extern CIntSetting g_ShowFieldNumbers;     // "Show Field Numbers", 1
extern CIntSetting g_ShowEmptyFields;      // "Show Empty Fields", 1
extern CIntSetting g_ShowListButtons;      // "Show List Buttons", 1
extern CIntSetting g_ShowRecordToolbar;    // "Show Record Toolbar", 1
extern CIntSetting g_URLPaneHeight;        // "URL Pane Height", 0

// Bibliography output ("Preview"): 1 takes the marked set when no more than
// one record is highlighted.
extern CIntSetting g_DisplayedRecords;  // "Displayed Records", 0

// Forgets every cached value above, so the next reads see the profile (after
// the application key was deleted at start-up).
void ResetOptionSettings();

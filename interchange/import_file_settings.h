#pragma once
// The import window's settings: profile section "Import File".
//
//   value                              kind     default        meaning
//   "Type"                             int      1              0 Delimited, 1 Tagged
//   "Delimited Format Type"            int      0              0 Comma, 1 Tab, 2 Custom
//   "Configuration"                    string   ""             the tagged format's ".cfg" file
//   "Database"                         string   ""             the target database
//   "Custom Import Format Definition"   binary   the Tab preset CDelimitedFormat's archive form
//   "Default Font Name"                string   "Courier New"  the text's face
//   "Default Font Size"                int      10             the text's size in points
//   "Show Invisibles"                  int      0              tabs, spaces and line ends shown
//   "File"                             string   ""             the file Import Text File opened last
//
// A stored value out of its range (a type past the choices, an empty or too
// long face, a size the text cannot take) reads as its default. Paths are
// stored as profile text (PathToProfileText). The recent lists are the
// application's "Recent Configurations" and "Recent Databases".

#include "interchange/delimited_format.h"
#include "platform/core/types.h"

enum : int {
    kImportTypeDelimited = 0,
    kImportTypeTagged = 1,
    kDelimitedComma = 0,
    kDelimitedTab = 1,
    kDelimitedCustom = 2,
};

struct CImportFileSettings {
    int fileType = kImportTypeTagged;
    int delimitedFormatType = kDelimitedComma;
    CString configuration;
    CString database;
    CString fontName = "Courier New";
    int fontSize = 10;
    bool showInvisibles = false;

    // Every value above from the profile.
    static CImportFileSettings Load();

    // The bar's four values.
    void SaveBar() const;
    void SaveConfiguration() const;
    void SaveDatabase() const;
    void SaveFontName() const;
    void SaveFontSize() const;
    void SaveShowInvisibles() const;
};

// A face or size the window's text can take.
bool IsUsableImportFontName(const CString& face);
bool IsUsableImportFontSize(int points);

// The delimited format of a format type: the Comma or Tab preset, or the
// stored custom format.
CDelimitedFormat ImportDelimitedFormat(int delimitedFormatType);

// The entries of a recent list as the bar's combos show them: abbreviated
// against defaultFolder without extension ext.
CStringArray AbbreviatedRecentEntries(const CStringArray& entries, const CString& defaultFolder,
                                      const CString& ext);

#pragma once
// The option pages of the framework:
//
// CGeneralPage (dialog 3147 "General"): under "Startup Options" 2332 "&Show
//   splash screen" and 2333 "&Reload last file", under "Show" 2334
//   "&Tooltips" and 2335 "Status &Bar", under "Default Settings for New
//   Databases" the button 2050 "&Edit Defaults", which runs the Default
//   Database Settings sheet (default_database_settings.h). Four integers, 0
//   after construction.
// CFileLocationsPage (dialog 3102 "File Locations"): the extra folders of
//   the four search paths, each a text of folders separated by ";" of at
//   most 768 characters: 2148 "&Databases:", 2154 "&Workforms:", 2151
//   "&Output Styles:", 2150 "&Journal and Term Lists:", each with a "..."
//   button (2050 .. 2053) that asks for a folder ("Choose Directory", the
//   file prompt's folder picker) and adds it unless it is listed already.
//   Folders compare exactly: file names are case-sensitive here, as the
//   search paths compare them.
// CFilePropertiesGeneralPage (dialog 3140 "General"): the one page of every
//   file document's File Properties sheet: file name (2224) and folder
//   (2223) shown, comments (2222, at most 255 characters: typing stops
//   there) edited unless the document is read-only.
//
// RunOptionsSheet is the Options command (33120): sheet 5184 "Options"
// without Apply, the General page and the File Locations page, filled from
// the settings and the main window's status bar; OK hides or shows the
// status bar at once when its box changed and stores the settings (each
// written only when changed). New folders take effect at the next start.

#include <functional>

#include "platform/ui/property_page.h"

class CMainFrame;
class CPropertySheet;
class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// Typing into edit stops at maxChars characters; text set by the program
// is kept whole (DDV_MaxChars refuses it when the page is stored).
void LimitTyping(QLineEdit& edit, int maxChars);

class CGeneralPage : public CPropertyPage {
public:
    enum : int {
        IDD = 3147,
        IDC_SPLASH = 2332,
        IDC_RELOAD = 2333,
        IDC_TOOLTIPS = 2334,
        IDC_STATUS_BAR = 2335,
        IDC_EDIT_DEFAULTS = 2050,
    };

    CGeneralPage();

    void DoDataExchange(CDataExchange& dx) override;
    // Button 2050: the Default Database Settings sheet.
    void OnEditDefaults();

    QCheckBox& Check(int id) const;
    QPushButton& EditDefaultsButton() { return *m_editDefaults; }

    int m_bShowSplash = 0;
    int m_bReloadLastFile = 0;
    int m_bStatusBar = 0;
    int m_bToolTips = 0;

    // Runs in place of the Default Database Settings sheet (tests).
    std::function<void(CGeneralPage&)> TEST_editDefaults;

private:
    QCheckBox* m_splash;
    QCheckBox* m_reload;
    QCheckBox* m_tooltips;
    QCheckBox* m_statusBar;
    QPushButton* m_editDefaults;
};

class CFileLocationsPage : public CPropertyPage {
public:
    enum : int {
        IDD = 3102,
        IDC_DATABASES = 2148,
        IDC_WORKFORMS = 2154,
        IDC_STYLES = 2151,
        IDC_LISTS = 2150,
        IDC_BROWSE_DATABASES = 2050,
        IDC_BROWSE_WORKFORMS = 2051,
        IDC_BROWSE_STYLES = 2052,
        IDC_BROWSE_LISTS = 2053,
    };
    static constexpr int kMaxChars = 768;
    static constexpr const char* kChooseDirectory = "Choose Directory";

    CFileLocationsPage();

    void DoDataExchange(CDataExchange& dx) override;
    // Buttons 2050 .. 2053: a folder for edit editId.
    void OnBrowse(int editId);

    QLineEdit& Edit(int id) const;
    QPushButton& BrowseButton(int buttonId) const;

    CString m_strDatabases;
    CString m_strWorkforms;
    CString m_strStyles;
    CString m_strLists;

private:
    QLineEdit* m_edits[4];
    QPushButton* m_buttons[4];
};

// The text of a folder list after choosing folder: unchanged when the
// folder is one of its non-empty ";" items (exact comparison); otherwise
// text + ";" + folder, or folder alone when text is empty.
CString AddFolderToList(const CString& text, const CString& folder);

class CFilePropertiesGeneralPage : public CPropertyPage {
public:
    enum : int { IDD = 3140, IDC_COMMENTS = 2222, IDC_DIRECTORY = 2223, IDC_FILE_NAME = 2224 };
    static constexpr int kMaxComments = 255;

    CFilePropertiesGeneralPage();

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange& dx) override;

    QPlainTextEdit& CommentsEdit() { return *m_comments; }

    CString m_strComments;
    CString m_strDirectory;
    CString m_strFileName;
    int m_bReadOnly = 0;

private:
    QPlainTextEdit* m_comments;
    bool m_bLoading = false;
};

// The Options command. drive (tests) runs in place of the modal loop and
// returns the sheet's result. IDOK or IDCANCEL.
int RunOptionsSheet(CMainFrame* mainFrame,
                    const std::function<int(CPropertySheet&, CGeneralPage&, CFileLocationsPage&)>& drive = {});

#pragma once
// Previous-version workforms and the journal-title migration of a database
// conversion: the implementation of IWorkformMigration
// (records/workform_migration.h) that the program installs.
//
// The previous version kept its workforms in ".frm" files (the workform
// file of this version at an earlier version number) found through its
// settings file "Bibrex3.ini", and its journal titles in field 9. A
// conversion brings the ".frm" workforms over as ".bwf" files, lets the
// user pick the user workforms whose field 9 held journal titles (dialog
// 3184), rewrites those to use field 10, and moves field 9 to 10 in their
// records.
//
// "Bibrex3.ini" is looked for (name in any letter case) in the profile's
// folder, then beside the database being converted. Its values:
//   [Application Options] Application Pathname: the old program; its folder
//       followed by "Forms" is searched first;
//   [Directories] Workform File Path: searched second.
// Stored paths go through MapStoredPath; "*.frm" matches in any case.
//
// The user's choices are kept in the profile section "User-Defined Workform
// Remap", one integer per workform number (decimal key), default 0.
//
// Standard workform numbers (0..25, 17762, 21426) are never offered.

#include <vector>

#include "records/workform_migration.h"

// One line of dialog 3184's check list.
struct CJournalFieldsItem {
    CString title;
    std::int16_t number = 0;
    bool checked = false;
};

// Dialog 3184 "Update Journal Title Fields": items in the table's order;
// returns IDOK (items then hold the user's check states) or IDCANCEL. The
// window layer installs it; without one the answer is IDCANCEL, so nothing
// is converted unasked.
class IUpdateJournalFieldsPrompt {
public:
    virtual ~IUpdateJournalFieldsPrompt() = default;
    virtual int Run(std::vector<CJournalFieldsItem>& items) = 0;
};
IUpdateJournalFieldsPrompt* SetUpdateJournalFieldsPrompt(IUpdateJournalFieldsPrompt* prompt);

// The dialog's caption and its text (static 2352).
inline constexpr char kUpdateJournalFieldsCaption[] = "Update Journal Title Fields";
extern const char kUpdateJournalFieldsText[];

inline constexpr char kWorkformRemapSection[] = "User-Defined Workform Remap";
inline constexpr char kPreviousSettingsFile[] = "Bibrex3.ini";

class CPreviousVersionWorkforms : public IWorkformMigration {
public:
    // The folders "Bibrex3.ini" is looked for in, in order; empty: the
    // profile's folder, then the converted database's folder.
    void SetSettingsFolders(std::vector<CString> folders) { m_settingsFolders = std::move(folders); }
    void SetSourceDatabase(const CString& path) override { m_sourcePath = path; }

    BOOL ImportPreviousVersionWorkforms() override;
    void CollectRemapWorkforms(CWorkformRemapTable& table) override;
    int GetWorkformRemapSetting(int workform) override;
    void LoadWorkformRemapSettings(CWorkformRemapTable& table) override;
    int RunUpdateJournalFieldsDialog(CWorkformRemapTable& table) override;
    void SaveWorkformRemapSettings(const CWorkformRemapTable& table) override;
    void UpdateRemappedWorkforms(const CWorkformRemapTable& table) override;
    void RemapJournalTitleField(DBRecord& record, const CWorkformRemapTable* table) override;

    // The settings file found ("" none) and the two folders it names.
    CString FindSettingsFile() const;
    std::vector<CString> GetFormFolders() const;
    // Workforms brought over by the last ImportPreviousVersionWorkforms.
    int GetImportedCount() const { return m_nImported; }

private:
    std::vector<CString> m_settingsFolders;
    CString m_sourcePath;
    int m_nImported = 0;
};

// The profile's folder: $XDG_CONFIG_HOME (or $HOME/.config) followed by
// "/Halvern Data Labs".
CString GetProfileFolder();

// Installs the program's migration (the conversions are offered from then
// on, once InstallDatabaseConverters runs).
void InstallPreviousVersionWorkforms();

// A value of a settings file in the old INI form ("[Section]" lines, then
// "key=value"); section and key without regard to ASCII case; "" when
// absent. Values longer than 4096 characters are cut.
CString ReadPrivateProfileString(const std::vector<BYTE>& file, std::string_view section, std::string_view key);

#pragma once
// Where the program finds its files: the data folders below the program's
// folder, the four search paths built at start-up from them and the
// "Directories" settings, and unique short names for new files.
//
// Folders are paths (file-system bytes); a search path's directory list
// joins them with ";". The file patterns ("*.BDT", ...) match without
// regard to letter case, as they always did: a database named "a.bdt" or
// "A.BDT" is found either way.

#include "platform/core/types.h"

class CFileSearchPath {
public:
    CFileSearchPath() = default;

    const CString& GetDirectories() const { return m_strDirectories; }
    const CString& GetPattern() const { return m_strPattern; }
    void SetPattern(const CString& pattern) { m_strPattern = pattern; }
    // Replaces the directory list.
    void SetDirectories(const CString& text) { m_strDirectories = text; }
    // Appends each ";"-separated folder of text that is not yet in the list
    // and not empty. Folders are compared as whole items, exactly (so
    // "/refs/Ref" is still added after "/refs/Refs").
    void AddDirectories(const CString& text);
    // The folders in order.
    CStringArray GetFolders() const;

    // Appends folder + "/" + name of every file that matches the pattern in
    // every folder, folder by folder, each folder's files in byte order of
    // their names. Missing folders add nothing.
    void FindFiles(CStringArray& list) const;

    // A free short name in the first folder (or, when this user cannot write
    // it, the first folder that can be written: the user's own folder of an
    // installed copy, made when missing): the base name in capitals with
    // every character other than A-Z, 0-9 and _ ^ $ ~ ! # % & - { } ( ) @ '
    // ` made "_", then the first of NAME.EXT (8 characters), NAME0..9,
    // NAM10..99, NA100..999 (7, 6 and 5 characters of the name) that no file
    // in the folder has in any letter case. "" when all 1,101 are taken.
    CString MakeUniqueFileName(const CString& baseName, const CString& ext) const;

private:
    CString m_strDirectories;
    CString m_strPattern;
};

// The four search paths (databases "*.BDT", workforms "*.BWF", output styles
// "*.BOS", journal and term lists "*.BJL").
CFileSearchPath& GetDatabaseSearchPath();
CFileSearchPath& GetWorkformSearchPath();
CFileSearchPath& GetOutputStyleSearchPath();
CFileSearchPath& GetListSearchPath();

// Fills the four search paths: each first the program's own folder
// ("Database", "Forms", "Styles", "Lists"), then the folders of its setting
// ("Database File Path", "Workform File Path", "Output Style File Path",
// "Lists File Path"), older stored forms mapped (path_mapping.h), and last,
// when the program's folder of the kind cannot be written (an installed
// copy), the user's folder of the kind (GetUserFilesFolder). The shipped
// files are found in the program's folder either way.
void InitFileSearchPaths();

// This user's own data folder, "$XDG_DATA_HOME/Bibrex 4/" ("$HOME/.local/
// share/Bibrex 4/" when XDG_DATA_HOME is unset or not absolute), with a
// trailing '/'. Nothing is made on disk.
CString GetUserDataFolder();
// The folder where the user's own files of a kind ("Database", "Styles",
// "Lists", "Forms") go unless the user chose another: the program's folder
// of that name while this user can write it (the folder, or the program's
// folder when it is missing; IFileSystem::CanWriteFolder), else the user
// data folder's. Without a trailing '/'.
CString GetUserFilesFolder(const char* kind);
// Makes folder and its missing parents (a folder below the user data
// folder is made on first use); true when it exists afterwards.
bool EnsureFolder(const CString& folder);

// The program's data folders, each with a trailing '/'.
CString GetDefaultDatabaseFolder();  // "Database/"
CString GetDefaultStyleFolder();     // "Styles/"
CString GetDefaultConfigFolder();    // "Config/"
CString GetDefaultListFolder();      // "Lists/"

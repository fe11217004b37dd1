/*
 * Builds the folder lists in which the program looks for its files, searches them, and picks free
 * names for new files. InitFileSearchPaths must run first: until then the four shared search paths
 * have neither pattern nor folders. It joins the program's folder, the folders of a setting and
 * the user's folder through AddDirectories, which drops repeats. FindFiles and MakeUniqueFileName
 * then walk that list in order, so a folder's place in it is its priority.
 */
#include "framework/file_locations.h"

#include <algorithm>
#include <cstdlib>

#include "base/option_settings.h"
#include "base/path_parts.h"
#include "base/string_utils.h"
#include "framework/path_mapping.h"
#include "platform/core/charset.h"
#include "platform/core/file.h"
#include "platform/core/file_system.h"
#include "platform/core/recent_file_list.h"
#include "storage/db/workform.h"

namespace {

// Keeps empty items: "a;;b" gives three, and an empty text gives one empty item. Callers therefore
// skip empty items themselves.
CStringArray SplitList(const CString& text) {
    CStringArray items;
    std::size_t start = 0;
    for (;;) {
        const std::size_t semi = text.find(';', start);
        items.push_back(text.substr(start, semi == CString::npos ? CString::npos : semi - start));
        if (semi == CString::npos) break;
        start = semi + 1;
    }
    return items;
}

CString WithSlash(const CString& folder) {
    // An empty folder stays empty; adding a slash would turn a relative name into one below the
    // root.
    if (folder.empty() || folder.back() == '/') return folder;
    return folder + '/';
}

// Lower-case letters and bytes outside ASCII fail, so the name must be put in capitals before this
// test.
bool IsShortNameChar(unsigned char c) {
    if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
    constexpr std::string_view kAllowed = "_^$~!#%&-{}()@'`";
    return kAllowed.find(static_cast<char>(c)) != std::string_view::npos;
}

// Text setting to a ";"-list of folders as paths.
CString SettingFolders(CStringSetting& setting) {
    CString folders;
    for (const CString& item : SplitList(setting.Get())) {
        if (item.empty()) continue;
        if (!folders.empty()) folders += ';';
        folders += MapStoredPath(ProfileTextToPath(item));
    }
    return folders;
}

void FillSearchPath(CFileSearchPath& path, const char* pattern, const char* folder, CStringSetting& setting) {
    path.SetPattern(pattern);
    // Clearing the list first lets the path be filled again after a setting has changed, without
    // keeping old folders.
    path.SetDirectories({});
    path.AddDirectories(GetProgramFolder() + folder);
    path.AddDirectories(SettingFolders(setting));
    // While the program's folder is writable this is the same string as the first entry, and
    // AddDirectories drops it.
    path.AddDirectories(GetUserFilesFolder(folder));
}

bool IsFolder(const CString& path) {
    FileInfo info;
    return GetFileSystem().Stat(path, info) == 0 && info.bDirectory;
}

}  // namespace

void CFileSearchPath::AddDirectories(const CString& text) {
    CStringArray current = m_strDirectories.empty() ? CStringArray{} : SplitList(m_strDirectories);
    for (const CString& item : SplitList(text)) {
        if (item.empty()) continue;
        if (std::find(current.begin(), current.end(), item) != current.end()) continue;
        if (!m_strDirectories.empty()) m_strDirectories += ';';
        m_strDirectories += item;
        // Remembers what was just added, so repeats within text are dropped too: "/a" plus
        // "/b;/a;/b" becomes "/a;/b".
        current.push_back(item);
    }
}

CStringArray CFileSearchPath::GetFolders() const {
    CStringArray folders;
    for (const CString& item : SplitList(m_strDirectories))
        if (!item.empty()) folders.push_back(item);
    return folders;
}

void CFileSearchPath::FindFiles(CStringArray& list) const {
    for (const CString& item : GetFolders()) {
        const CString folder = WithSlash(item);
        CStringArray names;
        if (GetFileSystem().ListFolder(item, names) != 0) continue;
        // Sorting makes the result independent of the order in which the file system lists names.
        std::sort(names.begin(), names.end());
        for (const CString& name : names) {
            if (!MatchFilePattern(name, m_strPattern)) continue;
            FileInfo info;
            // Leaves out folders whose names match the pattern, and files that have vanished since
            // the listing.
            if (GetFileSystem().Stat(folder + name, info) != 0 || info.bDirectory) continue;
            list.push_back(folder + name);
        }
    }
}

CString CFileSearchPath::MakeUniqueFileName(const CString& baseName, const CString& ext) const {
    const CStringArray folders = GetFolders();
    CString folder = folders.empty() ? CString() : folders.front();
    if (!folder.empty() && !GetFileSystem().CanWriteFolder(folder)) {
        // An installed copy: the first folder of the path this user can
        // write, the user's own folder (made now) counting as writable.
        const CString userData = GetUserDataFolder();
        for (const CString& each : folders) {
            // The user data folder ends in '/', so this prefix test matches only folders below it,
            // not a neighbour whose name merely starts the same way.
            const bool own = each.compare(0, userData.size(), userData) == 0;
            // The user's own folder is made before it is judged, since it may not exist yet. When
            // no folder qualifies, the first one stays chosen.
            if ((own && EnsureFolder(each)) || GetFileSystem().CanWriteFolder(each)) {
                folder = each;
                break;
            }
        }
    }
    CString name = charset::Upper(baseName);
    for (char& c : name)
        if (!IsShortNameChar(static_cast<unsigned char>(c))) c = '_';

    CStringArray existing;
    // One listing serves all candidates. No file is created, so a second call returns the same
    // name until the caller has made the file.
    GetFileSystem().ListFolder(folder.empty() ? CString(".") : folder, existing);
    auto taken = [&](const CString& candidate) {
        return std::any_of(existing.begin(), existing.end(),
                           [&](const CString& e) { return EqualNoCaseAscii(e, candidate); });
    };
    const CString prefix = folder.empty() ? CString() : WithSlash(folder);

    // For "Referenzen" and ".BDT" the candidates are REFERENZ.BDT, REFEREN0 to REFEREN9, REFERE10
    // to REFERE99 and REFER100 to REFER999.
    CString candidate = name.substr(0, 8) + ext;
    if (!taken(candidate)) return prefix + candidate;
    struct Range {
        std::size_t keep;
        int first, last;
    };
    // Each range gives up one more letter for one more digit, keeping the name within 8
    // characters. Together with the plain name this makes 1 + 10 + 90 + 900 = 1001 candidates.
    for (const Range range : {Range{7, 0, 9}, Range{6, 10, 99}, Range{5, 100, 999}}) {
        for (int n = range.first; n <= range.last; ++n) {
            candidate = name.substr(0, range.keep) + IntToString(n) + ext;
            if (!taken(candidate)) return prefix + candidate;
        }
    }
    // The empty result means that no name is free, so callers must check for it before creating a
    // file.
    return {};
}

CFileSearchPath& GetDatabaseSearchPath() {
    static CFileSearchPath path;
    return path;
}
CFileSearchPath& GetWorkformSearchPath() {
    static CFileSearchPath path;
    return path;
}
CFileSearchPath& GetOutputStyleSearchPath() {
    static CFileSearchPath path;
    return path;
}
CFileSearchPath& GetListSearchPath() {
    static CFileSearchPath path;
    return path;
}

// Settings are read here and not at each search, so a changed folder setting takes effect only
// after another call.
void InitFileSearchPaths() {
    FillSearchPath(GetDatabaseSearchPath(), "*.BDT", "Database", g_DatabaseFilePath);
    FillSearchPath(GetWorkformSearchPath(), "*.BWF", kProgramWorkformFolder, g_WorkformFilePath);
    FillSearchPath(GetOutputStyleSearchPath(), "*.BOS", "Styles", g_OutputStyleFilePath);
    FillSearchPath(GetListSearchPath(), "*.BJL", "Lists", g_ListsFilePath);
}

CString GetUserDataFolder() {
    const char* data = std::getenv("XDG_DATA_HOME");
    CString base;
    // A relative XDG_DATA_HOME is ignored, as the XDG specification asks; it would make the folder
    // depend on the current directory.
    if (data != nullptr && data[0] == '/') {
        base = data;
    } else {
        const char* home = std::getenv("HOME");
        base = CString(home != nullptr ? home : "") + "/.local/share";
    }
    return WithSlash(base) + "Bibrex 4/";
}

CString GetUserFilesFolder(const char* kind) {
    const CString own = GetProgramFolder() + kind;
    // A missing folder cannot be tested itself, so the folder in which it would be made is tested
    // instead.
    const CString probe = IsFolder(own) ? own : GetProgramFolder();
    if (GetFileSystem().CanWriteFolder(probe)) return own;
    return GetUserDataFolder() + kind;
}

// Works from the top down by recursion: for "/a/b/c/" it first ensures "/a/b", which ensures "/a",
// and then makes the last level.
bool EnsureFolder(const CString& folder) {
    if (folder.empty()) return false;
    if (IsFolder(folder)) return true;
    CString parent = folder;
    while (parent.size() > 1 && parent.back() == '/') parent.pop_back();
    const std::size_t slash = parent.find_last_of('/');
    // A slash at position 0 means that the parent is the root, which ends the recursion.
    if (slash != CString::npos && slash > 0 && !EnsureFolder(parent.substr(0, slash))) return false;
    // The result of making the folder is not used; the check afterwards decides, so a folder that
    // someone else made in the meantime counts as success.
    GetFileSystem().MakeFolder(folder);
    return IsFolder(folder);
}

CString GetDefaultDatabaseFolder() { return GetProgramFolder() + "Database/"; }
CString GetDefaultStyleFolder() { return GetProgramFolder() + "Styles/"; }
CString GetDefaultConfigFolder() { return GetProgramFolder() + "Config/"; }
CString GetDefaultListFolder() { return GetProgramFolder() + "Lists/"; }

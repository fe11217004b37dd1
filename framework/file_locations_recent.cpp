/*
 * Keeps the four recent-file lists as function-local statics, so that each is built on its first
 * request and its callers share one object. At start-up a table pairs each list with a folder and
 * a file pattern; one loop reads the lists, seeds those with nothing stored in their first entry,
 * and writes the seeded ones back.
 */
#include "framework/file_locations_recent.h"

#include "base/option_settings.h"
#include "framework/file_locations.h"
#include "platform/core/ui_services.h"

CRecentFileList& GetRecentDatabases() {
    static CRecentFileList list(0, CString(profile::kRecentDatabases), "file%d", 30, 30);
    return list;
}
CRecentFileList& GetRecentStyles() {
    static CRecentFileList list(0, CString(profile::kRecentStyles), "file%d", 30, 30);
    return list;
}
CRecentFileList& GetRecentConfigurations() {
    static CRecentFileList list(0, CString(profile::kRecentConfigurations), "file%d", 30, 30);
    return list;
}
CRecentFileList& GetRecentJournalLists() {
    static CRecentFileList list(0, CString(profile::kRecentJournalLists), "file%d", 30, 30);
    return list;
}

void SeedRecentFileList(const CString& folders, const CString& pattern, CRecentFileList& list) {
    CFileSearchPath path;
    path.SetPattern(pattern);
    path.AddDirectories(folders);
    CStringArray files;
    path.FindFiles(files);
    // Add puts the newest entry first, so the list ends in the reverse of the order FindFiles
    // gave: A, B, C are listed as C, B, A.
    for (const CString& file : files) list.Add(file);
}

void LoadRecentFileLists() {
    struct Seed {
        CRecentFileList& list;
        CString folder;
        const char* pattern;
    };
    const Seed seeds[] = {
        {GetRecentDatabases(), GetDefaultDatabaseFolder(), "*.bdt"},
        {GetRecentStyles(), GetDefaultStyleFolder(), "*.bos"},
        {GetRecentJournalLists(), GetDefaultListFolder(), "*.bjl"},
        {GetRecentConfigurations(), GetDefaultConfigFolder(), "*.cfg"},
    };
    for (const Seed& seed : seeds) {
        seed.list.ReadList();
        // The first stored entry decides, not the entries that still exist.
        std::optional<CString> first = ui::Profile().GetString(seed.list.GetSection(), seed.list.GetEntryName(0));
        // A missing entry and a stored but empty one both lead to seeding.
        if (first && !first->empty()) continue;
        SeedRecentFileList(seed.folder, seed.pattern, seed.list);
        seed.list.WriteList();
    }
}

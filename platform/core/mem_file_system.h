#pragma once
// An in-memory file system for tests: files and folders live in maps, so a
// test can run storage code without touching the disk, look at the exact
// bytes of every file, and start from a known state. Share modes and range
// locks follow the same rule as the POSIX file system (file_system.h).
//
// Paths are taken as given (no "." or ".." resolution, no symbolic links);
// the folder "/" exists from the start, and a file or folder can be made only
// in an existing folder. A new file gets the mode it was opened with less a
// fixed umask of 022 (0644 for a plain Open); a planted file is 0644. Files outlive their handles; a removed file that is
// still open keeps its bytes for the open handles, as on POSIX.

#include <map>
#include <memory>
#include <set>
#include <vector>

#include "platform/core/file_system.h"

class CMemFileSystem : public IFileSystem {
public:
    CMemFileSystem();
    ~CMemFileSystem() override;

    int OpenWithMode(const CString& path, UINT nOpenFlags, UINT nCreateMode,
                     std::unique_ptr<IFileHandle>& out) override;
    int SyncFolder(const CString& path) override;
    int Remove(const CString& path) override;
    int RenameNoReplace(const CString& from, const CString& to) override;
    int ReplaceFile(const CString& from, const CString& to) override;
    int Stat(const CString& path, FileInfo& info) override;
    int ListFolder(const CString& path, CStringArray& names) override;
    int MakeFolder(const CString& path, UINT nMode = 0777) override;
    int RemoveFolder(const CString& path) override;
    int FreeSpace(const CString& path, std::uint64_t& bytes) override;
    // Every existing folder (the memory file system keeps no permissions).
    bool CanWriteFolder(const CString& path) override;
    int MakeTempFile(const CString& prefix, CString& path) override;

    // Test access to the bytes of a file (nullptr when there is none), and a
    // way to plant a file.
    const std::vector<BYTE>* TEST_GetBytes(const CString& path) const;
    void TEST_SetBytes(const CString& path, std::vector<BYTE> bytes);
    // Free space reported, and the size beyond which writes fail with ENOSPC
    // (total bytes of all files); unlimited by default.
    void TEST_SetCapacity(std::uint64_t bytes);
    // SyncFolder calls that named path (an existing folder).
    int TEST_GetFolderSyncCount(const CString& path) const;

    struct Node;

private:
    friend class CMemFileHandle;
    std::uint64_t UsedBytes() const;

    std::map<CString, std::shared_ptr<Node>> m_files;
    std::set<CString> m_folders;
    std::map<CString, int> m_folderSyncs;
    std::uint64_t m_nCapacity;
    unsigned m_nTempCounter = 0;
};

#pragma once
// A file system that wraps another and injects faults, for crash and error
// tests of the storage engine:
//
//   CMemFileSystem mem;
//   CFaultFileSystem faults(mem);
//   CFileSystemScope scope(faults);
//   faults.FailWrite(3);          // the third write from now fails with EIO
//   faults.CrashAtSync(2);        // the second sync from now crashes
//
// A folder sync (SyncFolder) counts as a sync: FailSync and CrashAtSync
// reach it too.
//
// Counting starts at the call that sets a fault (n = 1 is the next one).
//
// Crash model: every file keeps the image it had at its last successful Sync
// (or when this wrapper first wrote to it). A crash, at the n-th sync or by
// Crash(), puts every file written since its last sync back to that image
// (removing files created since and never synced) and makes every later call
// fail with EIO until Reset(). So after a crash the wrapped file system holds
// exactly what a machine losing power at that instant could keep, taking
// renames and removes as durable when they return (a journaling file system
// with ordered data).
//
// To keep those images it reads the files it wraps: a write-only open is made
// read-write on the wrapped file system (its share check then counts it as a
// reader too). Destroy every handle before the wrapper.

#include <cerrno>
#include <map>
#include <optional>
#include <vector>

#include "platform/core/file_system.h"

class CFaultFileSystem : public IFileSystem {
public:
    explicit CFaultFileSystem(IFileSystem& base);
    ~CFaultFileSystem() override;

    // The n-th write from now fails with err (0 turns it off). With
    // bPartial, half the bytes are written first and the write reports a
    // short count. With bSticky every write from the n-th on fails.
    void FailWrite(int n, int err = EIO, bool bPartial = false, bool bSticky = false);
    // The n-th sync from now fails with err, writing nothing durable.
    void FailSync(int n, int err = EIO);
    // The n-th open from now fails with err.
    void FailOpen(int n, int err = EIO);
    // Makes folder (and what lies below it) read-only for this user from now
    // on: CanWriteFolder answers false there and opens that create or write,
    // making folders and removing or renaming anything in it fail with
    // EACCES. Tests of a program installed where it cannot write use it
    // (permission bits do not stop root).
    void MakeReadOnly(const CString& folder);
    // The n-th sync from now does not happen: the machine crashes instead.
    void CrashAtSync(int n);
    // Crashes now.
    void Crash();
    // Clears every fault and the crashed state (files stay as they are).
    void Reset();
    bool HasCrashed() const { return m_bCrashed; }
    // Calls seen since construction or Reset.
    int GetWriteCount() const { return m_nWrites; }
    int GetSyncCount() const { return m_nSyncs; }
    // Mode bits asked for by the open that created path (through this
    // wrapper); 0 when none did.
    UINT GetCreateMode(const CString& path) const;
    // Records, from now on, one line per change that reaches the wrapped
    // file system, in order: "create PATH" (an open that made the file),
    // "write PATH OFFSET", "cut PATH LENGTH", "sync PATH", "syncfolder PATH",
    // "remove PATH", "rename FROM TO". Off again with false (the lines stay).
    void Trace(bool on) { m_bTrace = on; }
    const CStringArray& GetTrace() const { return m_trace; }
    void ClearTrace() { m_trace.clear(); }

    int OpenWithMode(const CString& path, UINT nOpenFlags, UINT nCreateMode,
                     std::unique_ptr<IFileHandle>& out) override;
    int SyncFolder(const CString& path) override;
    int Remove(const CString& path) override;
    int RenameNoReplace(const CString& from, const CString& to) override;
    // Traced as "replace FROM TO".
    int ReplaceFile(const CString& from, const CString& to) override;
    int Stat(const CString& path, FileInfo& info) override;
    int ResolvePath(const CString& path, CString& resolved) override;
    int ListFolder(const CString& path, CStringArray& names) override;
    int MakeFolder(const CString& path, UINT nMode = 0777) override;
    int RemoveFolder(const CString& path) override;
    int FreeSpace(const CString& path, std::uint64_t& bytes) override;
    bool CanWriteFolder(const CString& path) override;
    int MakeTempFile(const CString& prefix, CString& path) override;

private:
    bool IsReadOnly(const CString& path) const;
    friend class CFaultFileHandle;
    struct Fault {
        int nAt = 0;    // count at which it fires; 0 = off
        int nErr = EIO;
        bool bPartial = false;
        bool bSticky = false;
    };
    // Renames (replacing a file at to with bReplace), moving the synced
    // image and the open handles' names along.
    int MoveFile(const CString& from, const CString& to, bool bReplace);
    // Called by handles before changing a file: keeps its synced image.
    void RememberImage(const CString& path);
    void Synced(const CString& path);
    void Note(const CString& line) {
        if (m_bTrace) m_trace.push_back(line);
    }
    int CheckWrite(bool& bPartial);
    int CheckSync(bool& bCrash);

    IFileSystem& m_base;
    std::vector<CString> m_readOnly;  // folders, without a trailing '/'
    bool m_bCrashed = false;
    int m_nWrites = 0, m_nSyncs = 0, m_nOpens = 0;
    Fault m_write, m_sync, m_open, m_crashSync;
    // Synced images of files changed since their last sync; nullopt for a
    // file that did not exist then.
    std::map<CString, std::optional<std::vector<BYTE>>> m_images;
    std::map<CString, UINT> m_createModes;
    bool m_bTrace = false;
    CStringArray m_trace;
};

#pragma once
// BTJournal: the rollback journal that makes the commits of a group of paged
// files (a database's data file and key file) atomic and durable, and lets
// an abort put them back to their last commit while they stay open. The
// file format and its invariants are in journal_format.h.
//
// The paged files call the journal before they change their file: before a
// page is written (BeforeWrite) and before the file is cut (BeforeCut). The
// first such call of a transaction makes the journal file with every file's
// committed length; every call saves the committed images the change needs,
// together with those of every other dirty page of the files that lies in
// their committed part (one sync for many pages), and syncs the journal
// before it returns. Pages added since the last commit need no image: the
// committed length given back to the file removes them.
//
// States and transitions:
//
//            BeforeWrite / BeforeCut / Begin
//   CLEAN ------------------------------------> ACTIVE ---+
//     ^   (header and first images written and    |  ^    | BeforeWrite,
//     |   synced; a new journal file's folder     |  +----+ BeforeCut:
//     |   synced too)                             |         images appended
//     |                                           |         and synced
//     |  Commit: pages (key file first), lengths, |
//     |  headers written, each file synced, then  |
//     +-- the journal's header zeroed and synced -+
//     |   (a journal past 1 MB is then removed    |
//     |   and its folder synced)                  |
//     |                                           |
//     +-- Rollback: images written back, lengths -+
//         restored, files synced, journal removed;
//         every file drops its buffers and reloads
//
//   CLEAN   every file on disk is its last commit (pages beyond a file's
//           committed length may have been written since, which the next
//           journal's lengths cover). The journal file is either absent or
//           kept open with zeros in its header: recovery discards such a
//           file, so it is never applied.
//   ACTIVE  the journal file holds a valid header; every page of the
//           committed part that was overwritten or cut has a durable record.
//   Commit with nothing changed stays CLEAN and writes nothing.
// A failure inside Commit leaves the journal ACTIVE: Rollback (the
// database's Abort), or the recovery at the next open, undoes the partial
// commit. Close removes a kept journal file (a database closed cleanly has
// none) and leaves an ACTIVE one for the next open.
//
// Keeping the file between transactions saves, per commit, the file's
// creation and removal and the two folder syncs these need. The records a
// new transaction writes over an older one's carry a new salt (never the
// last one's), so the older records left behind it never pass as its own.
//
// Without a journal (Disabled, a benchmark's baseline) Commit does the same
// writes and syncs, and Rollback only reloads: nothing is saved.
//
// The journal file is made through the installed file system beside the
// data file, with mode 0600 (it holds database pages). Its folder is synced
// once the new file is durable, before the first database page is
// overwritten, and again after the file was removed: until then a crash
// could bring the journal back and roll the commit back.

#include <cstdint>
#include <memory>
#include <unordered_set>
#include <vector>

#include "platform/core/file.h"
#include "platform/core/types.h"

class BTPagedFile;

class BTJournal {
public:
    BTJournal();
    ~BTJournal();
    BTJournal(const BTJournal&) = delete;
    BTJournal& operator=(const BTJournal&) = delete;

    // The journal's path (a database: the data path + "-journal").
    // A journal file kept under the former path is removed first.
    void SetPathName(const CString& path);
    const CString& GetPathName() const { return m_strPath; }
    // Registers a file as index GetFileCount(); at most journal::kMaxFiles.
    // The file calls back into the journal from then on.
    void AddFile(BTPagedFile* file);
    int GetFileCount() const { return static_cast<int>(m_files.size()); }

    bool IsActive() const { return m_bActive; }
    // Records written to the journal file in this transaction.
    int GetRecordCount() const { return m_nRecords; }

    // ---- calls of the paged files -------------------------------------------------
    // Before the bytes at offset (0: the header area, else a page) of file
    // are overwritten.
    void BeforeWrite(BTPagedFile& file, LONG offset);
    // Before file is cut to newLength.
    void BeforeCut(BTPagedFile& file, std::int64_t newLength);

    // ---- transactions -------------------------------------------------------------
    // Makes the journal now (before a change that is not a page write, such
    // as making a missing file that a rollback must remove again).
    void Begin();
    // Writes every open, writable file's dirty pages (from the last
    // registered file to the first: a database registers its data file
    // first, so the key pages go first), sets each file's length to its
    // pages, writes the headers that changed, syncs each changed file, and
    // removes the journal.
    void Commit();
    // Drops every buffer of every file, puts the files back to their last
    // commit, removes the journal, and makes every open file reload its
    // header (BTPagedFile::ReloadCommitted).
    void Rollback();
    // The files are being closed: a journal file kept between transactions
    // is removed (and its folder synced); an ACTIVE one stays on disk for
    // the next open. Never throws.
    void Close();

    // Rolls back a journal left by a crash, before the files are opened:
    // filePaths in the journal's file order. Returns false with *pError
    // filled (the files stay as they are) when a file or the journal cannot
    // be opened for writing; true when there was nothing to do or the
    // journal was rolled back (or discarded as torn) and removed.
    static bool Recover(const CString& journalPath, const std::vector<CString>& filePaths,
                        CFileException* pError = nullptr);

    // Turns journaling off for the whole process (a benchmark's baseline:
    // the same commits without journal files). On by default.
    static void TEST_SetEnabled(bool enabled);
    static bool IsEnabled();

private:
    struct Saved {
        int file;
        LONG offset;
    };
    struct FileState {
        BTPagedFile* file = nullptr;
        std::int64_t committedLength = -1;  // as written into this journal's header
        std::unordered_set<LONG> journaled;
    };

    int IndexOf(const BTPagedFile& file) const;
    // Starts a transaction: a new salt, and the journal header with every
    // file's committed length into out.
    void StartHeader(std::vector<BYTE>& out);
    // Opens (making it, mode 0600) the journal file unless it is kept open;
    // true when it was opened now.
    bool OpenFile();
    // Closes and removes the journal file, ignoring errors.
    void DropFile();
    // Writes bytes at offset at and syncs; bStarts: the bytes start a
    // transaction (the file is opened first, and dropped on failure).
    void WriteDurably(const std::vector<BYTE>& bytes, std::uint64_t at, bool bStarts);
    // Starts a transaction with its header alone, synced.
    void Create();
    // Appends the committed images of the listed places and syncs (with the
    // header when the transaction starts here).
    void Append(const std::vector<Saved>& places);
    // Commit's last step: the transaction ends durably.
    void Finish();
    void EndTransaction();
    // The dirty pages of every file that a later write would need saved.
    void CollectDirty(std::vector<Saved>& out) const;
    bool NeedsImage(int file, LONG offset) const;
    void Remove();

    CString m_strPath;
    std::vector<FileState> m_files;
    std::unique_ptr<CFile> m_pFile;  // the journal file while ACTIVE, or kept
    bool m_bActive = false;
    std::uint32_t m_nSalt = 0;
    std::uint64_t m_nEnd = 0;        // where the next record goes
    int m_nRecords = 0;
};

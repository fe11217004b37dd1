#pragma once
// BTPagedFile: a CBFile laid out as a 1024-byte header area followed by
// 2048-byte pages (layout and header record: paged_file_format.h). It owns
// the common header every document file begins with, the chain of free pages,
// and its share of the process-wide page cache (page_cache.h).
//
// Pages reach the file only through WritePage: when the cache evicts a dirty
// buffer, and when WriteHeader (run by Close and Commit on a writable file)
// writes every dirty buffer, drops all buffers and then stores the header.
// A header image equal to the bytes already in the header area is not
// written again, so committing a file that did not change writes nothing.
// Before the first write of each page since the last commit, and before the
// header area is overwritten, OnFirstPageWrite is called.
//
// A file may belong to a rollback journal (SetJournal, journal.h). It then
// tells the journal before every page or header write and before its length
// is cut, and its commit is the journal's Commit, which writes the pages and
// headers of all the journal's files but keeps their (now clean) buffers.
//
// New pages are added at the end without growing the file: a page reaches
// the file when it is first written, and a commit sets the file's length to
// its pages (GetPageAreaEnd). So the file on disk grows only by whole pages
// that hold their contents, and a rollback gives a file back its length by
// cutting it to its committed length.
//
// Contents states (see CBFile for the open/close transitions):
//   NOT LOADED  not in the cache's list of open files, holds no buffers;
//   LOADED      from InitNew or ReadHeader until ReleaseContents (or the
//               destructor): in the list of open files, holds buffers.
// After WriteHeader the file holds no buffers; Abort closes the handle and
// keeps the buffers until ReleaseContents or destruction (a dirty buffer of a
// closed file is dropped, never written, when the cache evicts it).
//
// Everything read from the file is checked before use: a page offset that is
// not 1024 + 2048k or lies past the file's last whole page, a free chain that
// names a page which is not marked free, or a short read throws
// BTDamageException; nothing was changed then.

#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "storage/file/b_file.h"
#include "storage/file/page_cache.h"
#include "storage/file/paged_file_format.h"

class CArchive;
class BTJournal;

// The header record as stored, read without checking it against a kind (for
// diagnostics); m_nDataOffset is where the kind's header data begins.
struct BTHeaderRecord {
    std::int32_t m_magic1 = 0;
    std::int32_t m_magic2 = 0;
    std::int16_t m_tag1 = 0;
    std::int16_t m_tag2 = 0;
    WORD m_kind = 0;
    WORD m_version = 0;
    CString m_strTitle;
    CString m_strComments;
    LONG m_nFreePages = 0;
    LONG m_nFirstFree = 0;
    int m_nDataOffset = 0;
};

// Parses the record from the first bytes of a file (at most the 1024-byte
// header area); false when they end before the record does.
bool ParseHeaderRecord(const std::vector<BYTE>& area, BTHeaderRecord& out);

class BTPagedFile : public CBFile {
public:
    BTPagedFile(WORD kind = 0, WORD version = 0);
    ~BTPagedFile() override;

    WORD GetKind() const { return m_nKind; }
    void SetKind(WORD kind) { m_nKind = kind; }
    // The version of the file as loaded (an older file keeps its own version
    // until it is upgraded), else the object's current version.
    WORD GetVersion() const { return m_nVersion; }
    void SetVersion(WORD version) { m_nVersion = version; }
    LONG GetFreePageCount() const { return m_nFreePages; }
    LONG GetFirstFreePage() const { return m_nFirstFree; }

    int GetBufferCount() const { return m_buffers.Count(); }
    int GetBufferLimit() const { return m_buffers.Limit(); }
    // The per-file cache limit (the database's data file uses 50).
    void SetBufferLimit(int limit) { m_buffers.SetLimit(limit); }

    // A zero-filled, dirty, unpinned buffer for a new page: the first page of
    // the free chain, else a page added after the last one (the file grows
    // when the page is written). Throws
    // CFileException diskFull (with its own message) when the file would grow
    // past 2^31 bytes.
    virtual BTPageBuffer* AllocPage();
    // Puts a page at the head of the free chain; returns the free-page count.
    virtual LONG FreePage(LONG page);
    // The buffer of a page, read from the file when read is TRUE and the page
    // was not cached. The buffer keeps its pin state; the caller pins it while
    // it holds the address.
    virtual BTPageBuffer* GetPage(LONG page, BOOL read = TRUE);
    // Writes the buffer's 2048 bytes to its page and clears its dirty flag.
    virtual void WritePage(BTPageBuffer* buffer);
    // Loads the header record (and subclass data) from the header area, or
    // stores it; storing refuses a record longer than 1024 bytes before
    // anything is written.
    virtual void ArchiveHeader(bool bStoring);
    // Stores or loads the header record; subclasses append their header data
    // after calling it.
    virtual void SerializeHeader(CArchive& ar);

    // The end of the last whole page: pages lie in [1024, GetPageAreaEnd()).
    LONG GetPageAreaEnd() const { return static_cast<LONG>(m_nPageEnd); }
    LONG GetPageCount() const {
        return static_cast<LONG>((m_nPageEnd - pagedfile::kHeaderAreaSize) / pagedfile::kPageSize);
    }
    // The bytes the file can still give to new pages: its free pages and the
    // room between its end and the 2 GB limit.
    std::int64_t GetRoomLeft() const;
    // The message of a file that has reached the limit (CFileException
    // diskFull with it as its message): AllocPage throws it, and a caller
    // that can tell a change would not fit throws it before writing.
    [[noreturn]] void ThrowFull() const;
    // Tests only: a lower limit than 2 GB (0 puts the real one back).
    static void TEST_SetFileEndLimit(std::int64_t limit);

    // TRUE when page is 1024 + 2048k and lies inside the file's pages.
    BOOL IsValidPage(LONG page) const {
        return pagedfile::IsPageOffset(page) && std::int64_t(page) + pagedfile::kPageSize <= m_nPageEnd;
    }
    // The bytes a stored header record takes (title and comments included);
    // a caller can test a new title against the 1024-byte area with it.
    int GetHeaderRecordSize();

    // Drops every buffer without writing.
    void DiscardBuffers();

    // ---- rollback journal ------------------------------------------------------
    // Makes the file one of journal's files (null: none).
    void SetJournal(BTJournal* journal) { m_pJournal = journal; }
    BTJournal* GetJournal() const { return m_pJournal; }
    // The length of the file at its last commit (or when it was opened).
    std::int64_t GetCommittedLength() const { return m_nCommittedEnd; }
    // Empties the file: every buffer is dropped, no page and no free page
    // are left; the file is cut to its header area when it next commits
    // (through the journal, so that a rollback brings the pages back).
    void ResetContents();
    // After the file was put back to its last commit behind its back (a
    // rollback): drops every buffer and loads the header again.
    void ReloadCommitted();

    // ---- savepoint ---------------------------------------------------------------
    // A savepoint lets one change inside a transaction be undone alone,
    // leaving the changes before it in place (a database's record change).
    //
    //            BeginSavepoint: free chain and page end noted
    //   NONE ---------------------------------------------------> OPEN ---+
    //     ^                                                         |  ^   | GetPage of a page
    //     |  EndSavepoint: the images dropped, the change stays     |  +---+ below the noted end:
    //     +---------------------------------------------------------+       its image noted once,
    //     |                                                         |       before the caller can
    //     |  RestoreSavepoint: buffers of pages past the noted end  |       change it (WritePage
    //     |  dropped; each noted page whose bytes or disk copy      |       marks an image whose
    //     |  changed gets its image back in the cache (dirty when   |       page reached the file)
    //     |  it was dirty or reached the file since); free chain    |
    //     +-- and page end as noted ---------------------------------+
    //
    // The images live beside the cache, so a page the cache evicted (and
    // wrote, through the journal) during the change is still put back: it
    // comes back into the cache as a dirty buffer and reaches the file at
    // the next write or commit. A restore that cannot get a buffer (an
    // eviction whose write fails) throws; the savepoint is over then and
    // the file's state is undefined until the transaction is rolled back.
    void BeginSavepoint();
    void EndSavepoint();
    void RestoreSavepoint();
    bool InSavepoint() const { return m_bInSavepoint; }

    // Throws BTDamageException naming this file and the page.
    [[noreturn]] void ThrowDamage(LONG page, const CString& what) const;

protected:
    void InitNew() override;
    void ReadHeader() override;
    void ReleaseContents() override;
    void WriteHeader() override;
    void OnAbort() override {}

    // Called once before the first write of a page (offset >= 1024) since
    // the last commit, and before the header area (offset 0) is overwritten.
    virtual void OnFirstPageWrite(LONG offset) { (void)offset; }

private:
    friend class BTPageCache;
    friend class BTJournal;

    std::vector<BYTE> StoreHeaderImage();
    void WriteHeaderImage(const std::vector<BYTE>& image);
    bool HeaderOnDiskIs(const std::vector<BYTE>& image) const;
    void FreeBuffers(bool bWriteDirty);
    bool CanWriteBack() const;
    // The committed length and the page end from the file's length (after
    // the header was loaded).
    void TakeLengthFromFile();

    // The steps of a journal's commit.
    // Makes the header image; true when the file has anything to write.
    bool PrepareCommit();
    // Writes every dirty buffer in file order; the buffers stay.
    void WriteDirtyPages();
    // Sets the file's length to its pages (a cut is told to the journal).
    void FitLength();
    void WritePendingHeader();
    void MarkCommitted();

    WORD m_nKind;
    WORD m_nVersion;
    LONG m_nFreePages = 0;
    LONG m_nFirstFree = 0;
    std::int64_t m_nPageEnd = pagedfile::kHeaderAreaSize;

    BTFileBuffers m_buffers;
    // The cache's list of open paged files.
    BTPagedFile* m_pPrevOpen = nullptr;
    BTPagedFile* m_pNextOpen = nullptr;
    bool m_bInOpenList = false;

    // Pages (and 0 for the header area) written since the last commit.
    std::unordered_set<LONG> m_writtenSinceCommit;

    BTJournal* m_pJournal = nullptr;
    std::int64_t m_nCommittedEnd = 0;
    // The header area as it is on disk (empty when not known).
    std::vector<BYTE> m_diskHeader;
    // The header image a journal's commit is about to write.
    std::vector<BYTE> m_pendingHeader;

    // The open savepoint: what it noted, and the images of the pages handed
    // out since (kept between savepoints to reuse their memory).
    struct PageImage {
        LONG page = 0;
        bool dirty = false;    // the buffer was dirty when noted
        bool written = false;  // a write of the page was tried since
        BYTE bytes[pagedfile::kPageSize];
    };
    void NotePageImage(BTPageBuffer* buffer);
    // The cache lets go of a buffer (BTPageCache::Detach).
    void LeaveSavepointBuffer(const BTPageBuffer* buffer);
    bool m_bInSavepoint = false;
    std::uint32_t m_nSavepointMark = 0;
    LONG m_nSavedFreePages = 0;
    LONG m_nSavedFirstFree = 0;
    std::int64_t m_nSavedPageEnd = 0;
    std::vector<std::unique_ptr<PageImage>> m_pageImages;
    std::size_t m_nPageImages = 0;
    // The images of noted pages whose buffers left the cache meanwhile.
    std::unordered_map<LONG, std::uint32_t> m_leftImages;
};

// A new, empty paged file of kind and version in the per-user temporary
// folder (an unpredictable name, mode 0600; MakeTempFileName), open for
// reading and writing with exclusive sharing; its path name is the file's
// path. When it cannot be created or opened the file is removed again and
// the CFileException is thrown. The caller removes the file after closing it.
std::unique_ptr<BTPagedFile> OpenTempPagedFile(WORD kind, WORD version);

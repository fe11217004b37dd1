#pragma once
// Copying a database record by record into a new one: the rebuild that
// repairs a damaged database, and the conversion of a database of an earlier
// paged version.
//
// DBCopySourceFile reads the source's data file alone, read-only: its header
// record and the record store's tree header, the first object of a
// database's header data. Nothing else of the source is read (indexes, sets,
// groups and stored settings are not copied), and the file is never
// written. The header record it reads (little-endian, CArchive forms):
//
//   int32 6091956, int32 10141964    magic numbers   else archive cause 7
//   int16 0, int16 0                 tags            else archive cause 7
//   int16 kind, uint16 version       0x8002, <= 0x7FFF else archive cause 3
//   string title, string comments, int32 free-page count, int32 first free
//   22-byte tree header of the record store (btree_format.h)
//
// So every version of a database, older ones (below 1024) and ones newer
// than this program's (up to 0x7FFF) alike, can be copied.
//
// DBCopyRecords walks the source's record store with the recovering reader
// (BTIntKeyStore::ReadNextObject): a record with a missing or out-of-order
// chunk, a damaged page or an image that does not load is skipped, and the
// walk goes on with the next readable record; so is a record whose id no
// record set can hold (67,107,840 and above). A damaged root or first leaf
// does not end it: the first record is then found by the reader's scan of
// the file's pages. Each record read goes into the new database under the
// same id, with its record number, workform, times and fields; the new
// database's indexes are built once at the end (DBBulkAdd), and it is
// committed whether the copy ran to the end or was cancelled. An exception
// while adding rolls the new database back to its last commit and goes on
// to the caller.

#include <functional>

#include "storage/file/paged_file.h"
#include "storage/tree/object_store.h"

class DBDatabase;
class DBRecord;

class DBCopySourceFile : public BTPagedFile {
public:
    static constexpr WORD kKind = 0x8002;
    static constexpr WORD kHighestVersion = 0x7FFF;
    static constexpr int kBufferLimit = 50;

    DBCopySourceFile();
    ~DBCopySourceFile() override;

    // Opens the path read-only with exclusive sharing and reads the header.
    // FALSE (pError filled) when the file cannot be opened; a header that
    // does not match throws its CArchiveException (see above).
    BOOL OpenSource(const CString& path, CFileException* pError = nullptr);

    BTIntKeyStore& GetRecordStore() { return m_recordStore; }
    // The record store's object count (what the source says it holds).
    LONG GetRecordCount() const { return m_recordStore.GetObjectCount(); }

    void SerializeHeader(CArchive& ar) override;

protected:
    void WriteHeader() override {}

private:
    BTIntKeyStore m_recordStore;
};

struct DBCopyOutcome {
    LONG sourceCount = 0;  // the source's record count
    long handled = 0;      // records the walk reached (read or skipped)
    long copied = 0;       // records added to the new database
    bool cancelled = false;
    // Records the source counts that did not reach the new database (0 when
    // cancelled: those were not all tried).
    long NotRecovered() const {
        return cancelled || copied >= sourceCount ? 0 : static_cast<long>(sourceCount) - copied;
    }
};

struct DBCopyHooks {
    // After each record handled, with the count so far; false cancels.
    std::function<bool(long handled)> step;
    // Applied to each record read before it is added (the journal-title
    // field migration of a conversion). May be empty.
    std::function<void(DBRecord& record)> migrate;
    // Made when the first record is about to be read: the record the copy
    // reads into (a record document of the new database). Null ends the
    // copy with nothing added (the maker reported why). Empty: a plain
    // record of the target.
    std::function<DBRecord*()> makeRecord;
};

// Copies every readable record of source into target (open, writable,
// normally new and empty; records there keep their ids). Commits target.
// Throws what the adding throws, with target rolled back.
DBCopyOutcome DBCopyRecords(DBCopySourceFile& source, DBDatabase& target, const DBCopyHooks& hooks);

// TRUE when both paths name one existing file (same device and inode).
bool IsSameFile(const CString& a, const CString& b);

/*
 * Copies the readable records of one database file into another under their old ids. Opening the
 * source loads its header, which gives the record store its tree and count, so that must succeed
 * before DBCopyRecords walks the store. Records then pass through the optional hooks into one bulk
 * add.
 */
#include "storage/db/database_copy.h"

#include "platform/core/archive.h"
#include "platform/core/exceptions.h"
#include "platform/core/file_system.h"
#include "storage/db/bulk_add.h"
#include "storage/db/db_database.h"
#include "storage/db/db_record.h"
#include "storage/file/paged_file_format.h"
#include "storage/value/record_set.h"

DBCopySourceFile::DBCopySourceFile() : BTPagedFile(kKind, kHighestVersion), m_recordStore(nullptr) {
    m_recordStore.Attach(this);
    SetBufferLimit(kBufferLimit);
}

// An exception leaving a destructor would end the program, so a failing Close is swallowed here.
DBCopySourceFile::~DBCopySourceFile() {
    try {
        if (IsOpen())
            Close();
    } catch (const CException&) {
        // Read only: nothing is lost.
    }
}

BOOL DBCopySourceFile::OpenSource(const CString& path, CFileException* pError) {
    SetPathName(path);
    return Open(CFile::modeRead | CFile::shareExclusive, pError);
}

void DBCopySourceFile::SerializeHeader(CArchive& ar) {
    if (ar.IsStoring())
        return;  // never written
    std::int32_t magic1 = 0, magic2 = 0;
    ar >> magic1 >> magic2;
    if (magic1 != pagedfile::kMagic1 || magic2 != pagedfile::kMagic2)
        CArchiveException::Throw(CArchiveException::badSchema, m_strPathName);
    std::int16_t tag1 = 0, tag2 = 0;
    ar >> tag1 >> tag2;
    if (tag1 != 0 || tag2 != 0)
        CArchiveException::Throw(CArchiveException::badSchema, m_strPathName);
    std::int16_t kind = 0;
    WORD version = 0;
    ar >> kind >> version;
    // kind is signed, so 0x8002 is read as -32766; without the cast it would be compared with
    // 32770 and never match.
    if (static_cast<WORD>(kind) != kKind || version > kHighestVersion)
        CArchiveException::Throw(CArchiveException::endOfFile, m_strPathName);
    SetVersion(version);
    // The two page numbers are read only to bring the archive to the tree header that follows.
    LONG freePages = 0, firstFree = 0;
    ar >> m_strTitle >> m_strComments >> freePages >> firstFree;
    m_recordStore.Serialize(ar);
}

namespace {
constexpr DWORD kCopyIdLimit = static_cast<DWORD>(DBRecordSet::kMaxArchivedBlocks) * DBRecordSet::kIdsPerBlock;
}  // namespace

DBCopyOutcome DBCopyRecords(DBCopySourceFile& source, DBDatabase& target, const DBCopyHooks& hooks) {
    DBCopyOutcome outcome;
    outcome.sourceCount = source.GetRecordCount();
    BTIntKeyStore& store = source.GetRecordStore();
    BTreeCursor cursor(&store);
    store.SeekFirstObject(cursor);
    // With no record to read, sourceCount still stands: a source that claims 12 records reports 12
    // not recovered.
    if (!cursor.IsOnEntry()) {
        target.Commit();
        return outcome;
    }
    DBRecord plain;
    plain.m_bAutoDelete = false;
    plain.SetDatabase(&target);
    DBRecord* record = &plain;
    // The record is made before Begin, so a null answer returns with no bulk add started.
    if (hooks.makeRecord) {
        record = hooks.makeRecord();
        if (record == nullptr)
            return outcome;
    }

    // If a hook throws, the destructor of bulk finds the add unfinished and rolls target back.
    DBBulkAdd bulk(target);
    bulk.Begin();
    while (cursor.IsOnEntry()) {
        // One record object serves the whole walk, so it is emptied lest contents of the previous
        // record carry over.
        record->DeleteContents();
        DWORD id = 0;
        // An id no record set of a database can hold is damage (a stray
        // leaf the page scan found): left out like any unreadable record.
        if (store.ReadNextObject(*record, cursor, id) && id < kCopyIdLimit) {
            if (hooks.migrate)
                hooks.migrate(*record);
            bulk.AddKeeping(*record, static_cast<LONG>(id));
            ++outcome.copied;
        }
        ++outcome.handled;
        if (hooks.step && !hooks.step(outcome.handled)) {
            // Stopping after the last record is not a cancellation. Of 5 records, a stop at 3 sets
            // cancelled and a stop at 5 does not; the records added so far are committed either
            // way.
            outcome.cancelled = cursor.IsOnEntry();
            break;
        }
    }
    bulk.Commit();
    return outcome;
}

bool IsSameFile(const CString& a, const CString& b) {
    FileInfo x, y;
    IFileSystem& fs = GetFileSystem();
    if (fs.Stat(a, x) != 0 || fs.Stat(b, y) != 0 || !x.bExists || !y.bExists)
        return false;
    // An inode number is unique only within its device, so both must match.
    return x.nDevice == y.nDevice && x.nInode == y.nInode;
}

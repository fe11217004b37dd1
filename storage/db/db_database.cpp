// The database: its files, header data and typed blocks. The byte layout of
// the header data and of the typed blocks is described in db_header_format.h.
// Groups are in db_groups.cpp, the record changes and their index upkeep in
// db_record_changes.cpp.

#include "storage/db/db_database.h"

#include <algorithm>
#include <map>

#include "base/file_utils.h"
#include "base/option_settings.h"
#include "base/path_parts.h"
#include "base/string_utils.h"
#include "platform/core/archive.h"
#include "platform/core/report.h"
#include "platform/core/ui_services.h"
#include "platform/core/utf8.h"
#include "storage/file/damage.h"
#include "storage/db/db_header_format.h"
#include "storage/db/db_indexes.h"
#include "storage/db/duplicate_index.h"
#include "storage/db/db_record.h"
#include "storage/file/journal_format.h"
#include "storage/db/key_file_rebuild.h"
#include "storage/value/text_utils.h"

namespace {

DBKeyFileRebuilder g_rebuilder = nullptr;

// ---- typed blocks as objects ---------------------------------------------------------

// "STR#": a string array (count form, then each string).
class DBStringListBlock : public CObject {
public:
    explicit DBStringListBlock(CStringArray& list) : m_list(list) {}
    void Serialize(CArchive& ar) override {
        if (ar.IsStoring()) {
            ar.WriteCount(static_cast<DWORD>(m_list.size()));
            for (const CString& s : m_list) ar << s;
            return;
        }
        DWORD n = ar.ReadCount(1);
        CStringArray in;
        in.reserve(n);
        for (DWORD i = 0; i < n; ++i) {
            CString s;
            ar >> s;
            in.push_back(std::move(s));
        }
        m_list = std::move(in);
    }

private:
    CStringArray& m_list;
};

// "SMOD": the sort time stamps (count form, then int32 each).
class DBStampsBlock : public CObject {
public:
    explicit DBStampsBlock(std::vector<std::int32_t>& stamps) : m_stamps(stamps) {}
    void Serialize(CArchive& ar) override {
        if (ar.IsStoring()) {
            ar.WriteCount(static_cast<DWORD>(m_stamps.size()));
            for (std::int32_t t : m_stamps) ar << t;
            return;
        }
        DWORD n = ar.ReadCount(4);
        std::vector<std::int32_t> in(n);
        for (DWORD i = 0; i < n; ++i) ar >> in[i];
        m_stamps = std::move(in);
    }

private:
    std::vector<std::int32_t>& m_stamps;
};

// "SORT": the sort slots (count form, then each slot's 48-byte form). Read
// into new slots that replace the old ones only when the whole block loaded.
class DBSortBlock : public CObject {
public:
    DBSortBlock(std::vector<std::unique_ptr<DBSortIndex>>& slots, BTPagedFile* keyFile, DBDatabase* db)
        : m_slots(slots), m_pKeyFile(keyFile), m_pDatabase(db) {}
    void Serialize(CArchive& ar) override {
        if (ar.IsStoring()) {
            ar.WriteCount(static_cast<DWORD>(m_slots.size()));
            for (auto& slot : m_slots) slot->Serialize(ar);
            return;
        }
        DWORD n = ar.ReadCount(kSortSlotImageSize);
        std::vector<std::unique_ptr<DBSortIndex>> in;
        in.reserve(n);
        for (DWORD i = 0; i < n; ++i) {
            auto slot = std::make_unique<DBSortIndex>();
            slot->Attach(m_pKeyFile, m_pDatabase);
            slot->Serialize(ar);
            in.push_back(std::move(slot));
        }
        m_slots = std::move(in);
    }

private:
    std::vector<std::unique_ptr<DBSortIndex>>& m_slots;
    BTPagedFile* m_pKeyFile;
    DBDatabase* m_pDatabase;
};

}  // namespace

// ---- construction -------------------------------------------------------------------

DBDatabase::DBDatabase()
    : BTPagedFile(dbformat::kKindData, dbformat::kVersionData),
      m_keyFile(dbformat::kKindKey, dbformat::kVersionKey),
      m_dupeCriteria(GetDupeDetectionSetting().Get()) {
    SetBufferLimit(dbformat::kDataBufferLimit);
    // Journal file 0 is the data file, 1 the key file.
    m_journal.AddFile(this);
    m_journal.AddFile(&m_keyFile);
    m_headerTrees[kTreeRecords] = &m_recordStore;
    m_headerTrees[kTreeGroups] = &m_groupStore;
    m_headerTrees[kTreeTypedObjects] = &m_typedStore;
    AttachStores();
    for (int i = 0; i < kSortSlotCount; ++i) {
        auto slot = std::make_unique<DBSortIndex>();
        slot->Attach(&m_keyFile, this);
        m_sortSlots.push_back(std::move(slot));
    }
    m_sortStamps.assign(kSortSlotCount, 0);
    m_pIndexes = std::make_unique<DBIndexes>(*this);
    auto dupes = std::make_unique<DBDupeIndex>();
    dupes->Attach(this);
    m_pOwnedDupeIndex = std::move(dupes);
}

DBDatabase::~DBDatabase() {
    // Nothing is written from a destructor: an open database that was not
    // closed keeps its last commit.
    try {
        CloseWithoutWriting();
    } catch (...) {
    }
}

void DBDatabase::AttachStores() {
    m_recordStore.Attach(this);
    m_groupStore.Attach(this);
    m_typedStore.Attach(this);
}

void DBDatabase::SetKeyFileRebuilder(DBKeyFileRebuilder rebuilder) { g_rebuilder = rebuilder; }

namespace {
DBOldVersionConverter& OldVersionConverter() {
    static DBOldVersionConverter converter;
    return converter;
}
}  // namespace

void DBDatabase::SetOldVersionConverter(DBOldVersionConverter converter) {
    OldVersionConverter() = std::move(converter);
}

// ---- file operations ------------------------------------------------------------------

void DBDatabase::SetPathName(const CString& path) {
    BTPagedFile::SetPathName(path);
    m_keyFile.SetPathName(ChangeFileExtension(path, dbformat::kKeyExtension));
    m_journal.SetPathName(path + journal::kSuffix);
}

void DBDatabase::Create() {
    SetVersion(dbformat::kVersionData);
    BTPagedFile::Create();
    m_keyFile.SetVersion(dbformat::kVersionKey);
    m_keyFile.Create();
}

void DBDatabase::Delete() {
    Close();
    CFile::Remove(m_strPathName);
    m_keyFile.Delete();
}

void DBDatabase::CopyTo(const CString& path) {
    // Between commits the files hold pages of the open transaction that the
    // cache spilled, under the last commit's headers: commit first, so that
    // the copy is the database as it stands. A read-only database holds only
    // committed bytes.
    if (IsOpen() && IsWritable())
        Commit();
    BTPagedFile::CopyTo(path);
    m_keyFile.CopyTo(ChangeFileExtension(path, dbformat::kKeyExtension));
}

void DBDatabase::Rename(const CString& path) {
    CString newKey = ChangeFileExtension(path, dbformat::kKeyExtension);
    CFile::Rename(m_strPathName, path);
    try {
        CFile::Rename(m_keyFile.GetPathName(), newKey);
    } catch (...) {
        // Put the data file back so that the pair stays together.
        try {
            CFile::Rename(path, m_strPathName);
        } catch (...) {
        }
        throw;
    }
    bool open = CFile::IsOpen();
    SetPathName(path);
    if (open)
        SetFilePath(path);
    if (m_keyFile.IsOpen())
        m_keyFile.SetFilePath(newKey);
}

void DBDatabase::RenameFile(const CString& path) {
    CString newKey = ChangeFileExtension(path, dbformat::kKeyExtension);
    if (CFile::Exists(newKey))
        CFile::Remove(newKey);
    CFile::Rename(m_strPathName, path);
    CFile::Rename(m_keyFile.GetPathName(), newKey);
}

bool DBDatabase::IsOpen() const { return CFile::IsOpen(); }

BOOL DBDatabase::IsWritable() const { return (BTPagedFile::IsWritable() && m_keyFile.IsWritable()) ? TRUE : FALSE; }

BOOL DBDatabase::Exists() const { return (BTPagedFile::Exists() && m_keyFile.Exists()) ? TRUE : FALSE; }

void DBDatabase::Commit() { CommitFiles(); }
void DBDatabase::Close() { CloseFiles(); }
void DBDatabase::Abort() { AbortFiles(); }

void DBDatabase::CommitFiles() {
    if (!IsOpen())
        return;
    // A rollback that failed goes through first: nothing of what it was to
    // undo may be committed. Then the cached index sets reach their trees
    // (a failure there leaves the transaction as it was, cache included).
    FinishFailedRollback();
    WriteIndexSets();
    // The blocks first (they may add pages); then the journal writes the key
    // pages, the data pages and both headers, syncs both files and removes
    // itself.
    try {
        if (BTPagedFile::IsWritable())
            WriteBlocks();
        m_journal.Commit();
    } catch (...) {
        // The images no longer tell what the files hold.
        m_blockImages.clear();
        m_groupImages.clear();
        throw;
    }
    if (m_pScratchFile && m_pScratchFile->IsOpen())
        m_pScratchFile->Commit();
}

void DBDatabase::CloseFiles() {
    // Closing is committing (the one commit path), then letting go of the
    // files without writing anything more.
    CommitFiles();
    CloseWithoutWriting();
}

void DBDatabase::AbortFiles() {
    // The cached sets belong to the transaction that goes.
    m_pIndexes->DropCachedSets();
    if (!IsOpen())
        return;
    if (!BTPagedFile::IsWritable() || !m_keyFile.IsWritable()) {
        // Nothing of a read-only database reached its files: only the
        // changed pages are dropped (groups and sorts of the scratch file
        // stay).
        m_keyFile.DiscardBuffers();
        DiscardBuffers();
        return;
    }
    try {
        m_journal.Rollback();  // both files at their last commit, headers loaded again
    } catch (...) {
        // The files are part way back and the memory no longer tells what
        // they hold: nothing is written until a rollback goes through.
        m_bRollbackPending = true;
        throw;
    }
    m_bRollbackPending = false;
    ReloadAfterRollback();
}

void DBDatabase::RollBackQuietly() {
    if (!m_journal.IsActive())
        return;
    try {
        m_journal.Rollback();
    } catch (const CException&) {
        // The journal stays on disk: the next open rolls it back.
    }
}

void DBDatabase::ReloadAfterRollback() {
    m_nFreeIdHint = 0;
    // The images remembered are those of the last commit (CommitFiles forgets
    // them when a commit fails): the marked set and the groups are written
    // at the next commit only when they differ from it.
    ReadTypedBlocks(true);

    // The marked set and the groups keep what the user did, less the
    // records the rollback took away; they are written at the next commit.
    auto prune = [this](DBRecordSet& set) {
        std::vector<int> gone;
        for (int id = set.GetNext(-1); id >= 0; id = set.GetNext(id))
            if (!m_allRecords.Contains(id))
                gone.push_back(id);
        for (int id : gone) set.Remove(id);
    };
    prune(m_markedRecords);
    for (auto& group : m_groups) prune(*group);
}

void DBDatabase::CloseWithoutWriting() {
    m_pIndexes->DropCachedSets();
    RollBackQuietly();
    m_bRollbackPending = false;  // a journal left behind is applied at the next open
    CloseScratchFile();
    if (m_keyFile.IsOpen()) {
        m_keyFile.Abort();
        m_keyFile.DiscardBuffers();
    }
    if (IsOpen()) {
        AbortHandle();
        ReleaseContents();
    }
    // The journal file kept between commits goes with the files.
    m_journal.Close();
}

void DBDatabase::CloseScratchFile() {
    if (!m_pScratchFile)
        return;
    CString path = m_pScratchFile->GetPathName();
    if (m_groupStore.GetFile() == m_pScratchFile.get())
        m_groupStore.Attach(this);
    m_pScratchFile->Abort();
    m_pScratchFile.reset();
    try {
        if (!path.empty())
            CFile::Remove(path);
    } catch (const CException&) {
    }
}

BTPagedFile& DBDatabase::GetScratchFile() {
    if (m_pScratchFile && m_pScratchFile->IsOpen())
        return *m_pScratchFile;
    m_pScratchFile = OpenTempPagedFile(dbformat::kKindScratch, dbformat::kVersionScratch);
    return *m_pScratchFile;
}

// ---- open ---------------------------------------------------------------------------

BOOL DBDatabase::Open(UINT nOpenFlags, CFileException* pError) {
    SetVersion(dbformat::kVersionData);
    // A journal left by a crash puts both files back to their last commit
    // before anything is read (it needs the files for writing, also when the
    // database is opened read-only).
    if (!BTJournal::Recover(m_journal.GetPathName(), {m_strPathName, m_keyFile.GetPathName()}, pError))
        return FALSE;
    if (!BTPagedFile::Open(nOpenFlags, pError))
        return FALSE;

    const WORD version = GetVersion();
    if (version < dbformat::kVersionFirstPaged) {
        // Declining leaves the file exactly as it was: nothing is written.
        CloseWithoutWriting();
        if (AfxMessageBox(FormatMessageId(kMsgConvert, FromUtf8(m_strPathName)), MB_YESNO | MB_ICONQUESTION) ==
            IDYES &&
            OldVersionConverter()) {
            // The old file is only read; what the conversion makes opens in
            // a window of its own, and this open ends silently either way.
            const DBOldVersionConverter convert = OldVersionConverter();
            try {
                convert(m_strPathName);
            } catch (const CException& e) {
                ReportException(e);
            }
        }
        throw CUserException();
    }
    if (version < dbformat::kVersionData) {
        if (AfxMessageBox(FormatMessageId(kMsgUpdateVersion, FromUtf8(m_strPathName)), MB_OKCANCEL | MB_ICONQUESTION) !=
                IDOK ||
            !IsWritable()) {
            CloseWithoutWriting();
            throw CUserException();
        }
        PrepareKeyRebuild(true);
        if (!RebuildKeyFile(kCaptionUpdatingVersion)) {
            CloseWithoutWriting();
            throw CUserException();
        }
        m_keyFile.Close();
    }

    CFileException keyError;
    BOOL keyOpen = FALSE;
    try {
        keyOpen = m_keyFile.Open(nOpenFlags, &keyError);
    } catch (const CException& e) {
        CloseWithoutWriting();
        ReportSaveLoadException(m_keyFile.GetPathName(), &e, false, AFX_IDP_FAILED_TO_OPEN_DOC);
        throw CUserException();
    }
    if (keyOpen) {
        CheckBuiltSortSlots();
        return TRUE;
    }

    if (keyError.m_cause != CFileException::fileNotFound) {
        CloseWithoutWriting();
        if (keyError.m_strFileName.empty())
            keyError.m_strFileName = m_keyFile.GetPathName();
        ReportSaveLoadException(m_keyFile.GetPathName(), &keyError, false, AFX_IDP_FAILED_TO_OPEN_DOC);
        throw CUserException();
    }

    if (AfxMessageBox(FormatMessageId(kMsgKeyFileMissing, FromUtf8(m_keyFile.GetPathName())),
                      MB_OKCANCEL | MB_ICONQUESTION) != IDOK ||
        !IsWritable()) {
        CloseWithoutWriting();
        throw CUserException();
    }
    PrepareKeyRebuild(false);
    if (!RebuildKeyFile(kCaptionRebuildingKeys)) {
        CloseWithoutWriting();
        throw CUserException();
    }
    return TRUE;
}

void DBDatabase::PrepareKeyRebuild(bool bumpVersion) {
    std::int32_t now = DBRecord::CurrentTime();
    for (int s = 2; s < GetSortSlotCount(); ++s) {
        m_sortStamps[static_cast<std::size_t>(s)] = now;
        m_sortSlots[static_cast<std::size_t>(s)]->SetBuilt(FALSE);
    }
    m_nReservedA = 1;
    m_nReservedB = 1;
    if (bumpVersion)
        SetVersion(dbformat::kVersionData);
}

bool DBDatabase::RebuildKeyFile(UINT captionId) {
    if (g_rebuilder != nullptr)
        return g_rebuilder(*this, captionId);
    return RunKeyFileRebuild(*this, captionId);
}

void DBDatabase::ResetKeyFile() {
    m_pIndexes->DropCachedSets();
    if (!m_keyFile.IsOpen() && m_keyFile.Exists()) {
        // Opened to be emptied in place, so that the journal keeps its pages.
        CFileException error;
        bool opened = false;
        try {
            opened = m_keyFile.Open(CFile::modeReadWrite | CFile::shareExclusive, &error) != FALSE;
        } catch (const CException&) {
            opened = false;  // damaged or foreign: it is replaced below
        }
        if (!opened && error.m_cause == CFileException::sharingViolation) {
            error.m_strFileName = m_keyFile.GetPathName();
            throw error;
        }
    }
    if (m_keyFile.IsOpen()) {
        m_keyFile.ResetContents();
    } else {
        // The journal records the key file's length (or that it is missing)
        // before the file is made, so that a rollback takes it back.
        m_journal.Begin();
        m_keyFile.SetVersion(dbformat::kVersionKey);
        m_keyFile.Create();
        CFileException error;
        if (!m_keyFile.Open(CFile::modeReadWrite | CFile::shareExclusive, &error)) {
            error.m_strFileName = m_keyFile.GetPathName();
            throw error;
        }
    }
    // Every key tree starts empty in the new file.
    for (int t = kTreeWorkformIndex; t < kHeaderTreeCount; ++t) {
        m_rawHeaders[static_cast<std::size_t>(t)] = BTreeHeader{};
        if (BTree* tree = m_headerTrees[static_cast<std::size_t>(t)])
            tree->Attach(&m_keyFile);
    }
    for (auto& slot : m_sortSlots) slot->Attach(&m_keyFile, this);
}

// ---- hooks ----------------------------------------------------------------------------

void DBDatabase::DefineDefaultSortSlots(std::int32_t now) {
    m_sortSlots.clear();
    for (int s = 0; s < kSortSlotCount; ++s) {
        auto slot = std::make_unique<DBSortIndex>();
        slot->Attach(&m_keyFile, this);
        slot->SetSortSpec(MakeDefaultSortSpec(s));
        slot->SetBuilt(s <= 1 ? TRUE : FALSE);
        m_sortSlots.push_back(std::move(slot));
    }
    m_sortStamps.assign(kSortSlotCount, now);
}

void DBDatabase::InitNew() {
    BTPagedFile::InitNew();
    m_allRecords.RemoveAll();
    m_markedRecords.RemoveAll();
    m_duplicateRecords.RemoveAll();
    m_groups.clear();
    m_blockImages.clear();
    m_groupImages.clear();
    m_rawHeaders = {};
    m_nFreeIdHint = 0;

    m_typedStore.WriteObject(m_allRecords, kTypeRSET, dbformat::kSetAllRecords);
    m_typedStore.WriteObject(m_markedRecords, kTypeRSET, dbformat::kSetMarked);
    m_typedStore.WriteObject(m_duplicateRecords, kTypeRSET, dbformat::kSetDuplicates);

    m_authorStopList = g_AuthorStopList.Get();
    m_genericStopList = g_GenericStopList.Get();
    DBStringListBlock authors(m_authorStopList);
    DBStringListBlock generic(m_genericStopList);
    m_typedStore.WriteObject(authors, kTypeSTRN, dbformat::kAuthorStopList);
    m_typedStore.WriteObject(generic, kTypeSTRN, dbformat::kGenericStopList);

    DefineDefaultSortSlots(DBRecord::CurrentTime());
    DBSortBlock sorts(m_sortSlots, &m_keyFile, this);
    DBStampsBlock stamps(m_sortStamps);
    m_typedStore.WriteObject(sorts, kTypeSORT, 0);
    m_typedStore.WriteObject(stamps, kTypeSMOD, 0);

    m_dupeCriteria = GetDupeDetectionSetting().Get();
    m_typedStore.WriteObject(m_dupeCriteria, kTypeDUPE, 0);

    m_nReservedA = 1;
    m_nReservedB = 1;
    m_nStartNumber = g_StartingRecordNumber.Get();
    m_nIncrement = g_RecordNumberIncrement.Get();
    m_nRenumberOrder = 0;
    m_nReservedInt = 0;
}

void DBDatabase::ReadHeader() {
    m_rawHeaders = {};
    BTPagedFile::ReadHeader();
    m_nFreeIdHint = 0;
    m_blockImages.clear();
    m_groupImages.clear();
    if (GetVersion() < dbformat::kVersionFirstPaged)
        return;  // Open refuses it before anything else is read

    ReadTypedBlocks(false);
    ReadGroups();
    for (auto& group : m_groups)
        m_groupImages[NormalizeGroupName(group->GetName().GetText())] = BTObjectStore::ArchiveImage(*group);

    if (!BTPagedFile::IsWritable()) {
        // Groups of a read-only database are edited in the scratch file and
        // are lost at Close.
        BTPagedFile& scratch = GetScratchFile();
        m_groupStore.Attach(&scratch);
        for (auto& group : m_groups)
            m_groupStore.RewriteObject(*group, NormalizeGroupName(group->GetName().GetText()));
        scratch.Commit();
    }
}

void DBDatabase::ReadTypedBlocks(bool afterRollback) {
    // A damaged block leaves its member as it was and the database opens.
    // The image of each block read is remembered, so that a commit writes
    // only blocks that changed (and closing an unchanged database writes
    // nothing).
    auto read = [this](CObject& object, DWORD type, DWORD id) {
        try {
            if (m_typedStore.ReadObject(object, type, id))
                m_blockImages[std::make_pair(type, id)] = BTObjectStore::ArchiveImage(object);
        } catch (const BTDamageException&) {
        }
    };
    read(m_allRecords, kTypeRSET, dbformat::kSetAllRecords);
    if (!afterRollback)
        read(m_markedRecords, kTypeRSET, dbformat::kSetMarked);
    read(m_duplicateRecords, kTypeRSET, dbformat::kSetDuplicates);
    DBStringListBlock authors(m_authorStopList);
    DBStringListBlock generic(m_genericStopList);
    read(authors, kTypeSTRN, dbformat::kAuthorStopList);
    read(generic, kTypeSTRN, dbformat::kGenericStopList);
    if (afterRollback) {
        // The sort slots are read into new objects and copied into the ones
        // callers hold.
        std::vector<std::unique_ptr<DBSortIndex>> slots;
        DBSortBlock sorts(slots, &m_keyFile, this);
        read(sorts, kTypeSORT, 0);
        for (std::size_t i = 0; i < slots.size() && i < m_sortSlots.size(); ++i) {
            DBSortIndex& slot = *m_sortSlots[i];
            slot.Attach(&m_keyFile, this);
            slot.SetHeader(slots[i]->GetHeader());
            slot.SetSortSpec(slots[i]->GetSortSpec());
            slot.SetBuilt(slots[i]->IsBuilt());
        }
    } else {
        DBSortBlock sorts(m_sortSlots, &m_keyFile, this);
        read(sorts, kTypeSORT, 0);
    }
    DBStampsBlock stamps(m_sortStamps);
    read(stamps, kTypeSMOD, 0);
    CompleteSortIndexes();
    read(m_dupeCriteria, kTypeDUPE, 0);
}

void DBDatabase::ReadGroups() {
    m_groups.clear();
    BTreeCursor cursor(&m_groupStore);
    LONG count = m_groupStore.GetObjectCount();
    if (count <= 0 || !cursor.First())
        return;
    for (LONG i = 0; i < count; ++i) {
        auto group = std::make_unique<DBRecordSet>();
        if (m_groupStore.ReadObject(*group, cursor))
            m_groups.push_back(std::move(group));
        if (!cursor.NextKey())
            break;
    }
}

void DBDatabase::CheckBuiltSortSlots() {
    const bool writable = m_keyFile.IsOpen() && m_keyFile.IsWritable();
    for (int s = 1; s < GetSortSlotCount(); ++s) {
        DBSortIndex& slot = *m_sortSlots[static_cast<std::size_t>(s)];
        if (!slot.IsBuilt() || slot.GetEntryCount() == m_allRecords.GetCount())
            continue;
        if (writable)
            slot.RemoveAllKeys();
        slot.SetBuilt(FALSE);
    }
}

void DBDatabase::CompleteSortIndexes() {
    std::int32_t now = DBRecord::CurrentTime();
    if (m_sortSlots.size() > static_cast<std::size_t>(kSortSlotCount))
        m_sortSlots.resize(kSortSlotCount);
    while (m_sortSlots.size() < static_cast<std::size_t>(kSortSlotCount)) {
        auto slot = std::make_unique<DBSortIndex>();
        slot->Attach(&m_keyFile, this);
        m_sortSlots.push_back(std::move(slot));
    }
    m_sortStamps.resize(kSortSlotCount, now);
    for (int s = 7; s < kSortSlotCount; ++s) {
        DBSortIndex& slot = *m_sortSlots[static_cast<std::size_t>(s)];
        if (slot.GetKeyCount() != 0)
            continue;
        slot.SetSortSpec(MakeDefaultSortSpec(s));
        slot.SetBuilt(FALSE);
        m_sortStamps[static_cast<std::size_t>(s)] = now;
    }
}

void DBDatabase::WriteHeader() {
    WriteBlocks();
    BTPagedFile::WriteHeader();
}

void DBDatabase::WriteBlocks() {
    // Blocks and groups are rewritten only when their image changed since
    // they were last written: a commit after one record touches few pages.
    auto write = [this](CObject& object, DWORD type, DWORD id) {
        std::vector<BYTE> image = BTObjectStore::ArchiveImage(object);
        auto key = std::make_pair(type, id);
        auto it = m_blockImages.find(key);
        if (it != m_blockImages.end() && it->second == image)
            return;
        m_typedStore.RewriteObject(object, type, id);
        m_blockImages[key] = std::move(image);
    };
    write(m_allRecords, kTypeRSET, dbformat::kSetAllRecords);
    write(m_markedRecords, kTypeRSET, dbformat::kSetMarked);
    write(m_duplicateRecords, kTypeRSET, dbformat::kSetDuplicates);
    DBStringListBlock authors(m_authorStopList);
    DBStringListBlock generic(m_genericStopList);
    write(authors, kTypeSTRN, dbformat::kAuthorStopList);
    write(generic, kTypeSTRN, dbformat::kGenericStopList);
    DBSortBlock sorts(m_sortSlots, &m_keyFile, this);
    DBStampsBlock stamps(m_sortStamps);
    write(sorts, kTypeSORT, 0);
    write(stamps, kTypeSMOD, 0);
    write(m_dupeCriteria, kTypeDUPE, 0);

    if (m_groupStore.GetFile() == this) {
        for (auto& group : m_groups) {
            CString key = NormalizeGroupName(group->GetName().GetText());
            std::vector<BYTE> image = BTObjectStore::ArchiveImage(*group);
            auto it = m_groupImages.find(key);
            if (it != m_groupImages.end() && it->second == image)
                continue;
            m_groupStore.RewriteObject(*group, key);
            m_groupImages[key] = std::move(image);
        }
    }
}

void DBDatabase::ReleaseContents() {
    BTPagedFile::ReleaseContents();
    m_allRecords.RemoveAll();
    m_markedRecords.RemoveAll();
    m_duplicateRecords.RemoveAll();
    m_authorStopList.clear();
    m_genericStopList.clear();
    m_groups.clear();
    m_blockImages.clear();
    m_groupImages.clear();
    m_nFreeIdHint = 0;
    if (m_groupStore.GetFile() != this)
        m_groupStore.Attach(this);
}

void DBDatabase::OnAbort() {
    m_authorStopList.clear();
    m_genericStopList.clear();
}

// ---- header data ---------------------------------------------------------------------

BTreeHeader DBDatabase::GetTreeHeader(HeaderTree tree) const {
    const BTree* t = m_headerTrees[static_cast<std::size_t>(tree)];
    return t != nullptr ? t->GetHeader() : m_rawHeaders[static_cast<std::size_t>(tree)];
}

void DBDatabase::AttachHeaderTree(HeaderTree which, BTree* tree) {
    if (which < kTreeWorkformIndex || which >= kHeaderTreeCount)
        return;
    auto i = static_cast<std::size_t>(which);
    if (tree != nullptr) {
        tree->Attach(&m_keyFile);
        tree->SetHeader(m_rawHeaders[i]);
    } else if (m_headerTrees[i] != nullptr) {
        m_rawHeaders[i] = m_headerTrees[i]->GetHeader();
    }
    m_headerTrees[i] = tree;
}

void DBDatabase::SerializeTreeHeader(CArchive& ar, HeaderTree which) {
    auto i = static_cast<std::size_t>(which);
    if (BTree* tree = m_headerTrees[i]) {
        tree->Serialize(ar);
        return;
    }
    BYTE bytes[dbformat::kTreeHeaderSize];
    if (ar.IsStoring()) {
        m_rawHeaders[i].Store(bytes);
        ar.Write(bytes, sizeof bytes);
    } else {
        ar.ReadExact(bytes, sizeof bytes);
        m_rawHeaders[i].Load(bytes);
    }
}

void DBDatabase::SerializeOldSortSlot(CArchive& ar, int slot) {
    if (slot >= 0 && slot < GetSortSlotCount()) {
        m_sortSlots[static_cast<std::size_t>(slot)]->Serialize(ar);
    } else {
        DBSortIndex discard;
        discard.Serialize(ar);
    }
}

void DBDatabase::SerializeHeader(CArchive& ar) {
    BTPagedFile::SerializeHeader(ar);
    if (ar.IsStoring()) {
        for (int t = kTreeRecords; t <= kTreeWordIndex; ++t) SerializeTreeHeader(ar, static_cast<HeaderTree>(t));
        ar << m_nReservedA << m_nReservedB << m_nStartNumber << m_nIncrement << m_nRenumberOrder << m_nReservedInt;
        SerializeTreeHeader(ar, kTreeDupeIndex);
        return;
    }

    const WORD v = GetVersion();
    auto trees = [&](std::initializer_list<HeaderTree> list) {
        for (HeaderTree t : list) SerializeTreeHeader(ar, t);
    };
    auto numbers = [&]() {
        ar >> m_nReservedA >> m_nReservedB >> m_nStartNumber >> m_nIncrement >> m_nRenumberOrder >> m_nReservedInt;
    };
    auto discardTree = [&]() {
        BYTE bytes[dbformat::kTreeHeaderSize];
        ar.ReadExact(bytes, sizeof bytes);
    };
    trees({kTreeRecords, kTreeGroups, kTreeTypedObjects});
    const std::initializer_list<HeaderTree> keyTrees = {kTreeWorkformIndex, kTreeAuthorsIndex, kTreeJournalIndex,
                                                        kTreeTitlesIndex,   kTreeDateStart,    kTreeDateEnd,
                                                        kTreeKeywordsIndex, kTreeWordIndex};
    if (v >= dbformat::kVersionData) {
        trees(keyTrees);
        numbers();
        trees({kTreeDupeIndex});
    } else if (v == dbformat::kVersionSlotsWithStamps) {
        trees(keyTrees);
        std::int16_t count = 0;
        ar >> count;
        if (count < 0 || count > kSortSlotCount)
            CArchiveException::Throw(CArchiveException::endOfFile, m_strPathName);
        for (int s = 0; s < count; ++s) {
            SerializeOldSortSlot(ar, s);
            std::int32_t stamp = 0;
            ar >> stamp;
            m_sortStamps[static_cast<std::size_t>(s)] = stamp;
        }
        numbers();
        trees({kTreeDupeIndex});
        m_dupeCriteria.Serialize(ar);
    } else if (v > dbformat::kVersionFirstPaged) {
        trees(keyTrees);
        for (int s = 0; s < 8; ++s) SerializeOldSortSlot(ar, s);
        SerializeOldSortSlot(ar, -1);
        numbers();
        trees({kTreeDupeIndex});
        m_dupeCriteria.Serialize(ar);
    } else if (v == dbformat::kVersionFirstPaged) {
        trees(keyTrees);
        for (int s = 0; s < 8; ++s) SerializeOldSortSlot(ar, s);
        numbers();
    } else if (v >= 0x310) {
        trees({kTreeWorkformIndex, kTreeAuthorsIndex, kTreeTitlesIndex, kTreeDateStart, kTreeDateEnd,
               kTreeKeywordsIndex, kTreeWordIndex});
        for (int s = 0; s < 7; ++s) SerializeOldSortSlot(ar, s);
        numbers();
    } else if (v == 0x301) {
        trees({kTreeWorkformIndex, kTreeAuthorsIndex, kTreeTitlesIndex});
        discardTree();
        trees({kTreeDateStart, kTreeDateEnd, kTreeKeywordsIndex});
        for (int s = 0; s < 7; ++s) SerializeOldSortSlot(ar, s);
        std::int32_t values[5];
        for (std::int32_t& x : values) ar >> x;
        m_nReservedA = static_cast<std::int16_t>(values[0]);
        m_nReservedB = static_cast<std::int16_t>(values[1]);
        m_nStartNumber = values[2];
        m_nIncrement = values[3];
        m_nRenumberOrder = static_cast<std::int16_t>(values[4]);
    }
}

// ---- stored objects ------------------------------------------------------------------

BOOL DBDatabase::LoadObject(CObject& object, DWORD id) {
    try {
        return m_typedStore.ReadObject(object, kTypeObj, id);
    } catch (const BTDamageException&) {
        return FALSE;
    }
}

void DBDatabase::SaveObject(CObject& object, DWORD id) { m_typedStore.RewriteObject(object, kTypeObj, id); }

// ---- integrity -----------------------------------------------------------------------

std::vector<BTCheckTree> DBDatabase::GetCheckTrees(bool keyFile) {
    WriteIndexSets();
    std::vector<BTCheckTree> trees;
    if (!keyFile) {
        trees.push_back({"record store", m_recordStore.GetHeader(), &m_recordStore});
        if (m_groupStore.GetFile() == this)
            trees.push_back({"groups store", m_groupStore.GetHeader(), &m_groupStore});
        trees.push_back({"typed-object store", m_typedStore.GetHeader(), &m_typedStore});
        return trees;
    }
    static const char* const names[] = {"", "", "", "workform index", "authors index", "journal index",
                                        "titles index", "date index (start)", "date index (end)",
                                        "keywords index", "word index", "duplicate index"};
    for (int t = kTreeWorkformIndex; t < kHeaderTreeCount; ++t) {
        BTreeHeader h = GetTreeHeader(static_cast<HeaderTree>(t));
        if (h.m_root != 0 || m_headerTrees[static_cast<std::size_t>(t)] != nullptr)
            trees.push_back({names[t], h, m_headerTrees[static_cast<std::size_t>(t)]});
    }
    for (int s = 0; s < static_cast<int>(m_sortSlots.size()); ++s) {
        const DBSortIndex& slot = *m_sortSlots[static_cast<std::size_t>(s)];
        if (slot.GetRoot() != 0)
            trees.push_back({"sort slot " + IntToString(s), slot.GetHeader(), &slot});
    }
    return trees;
}

#pragma once
// DBRecord: the document that holds one record of a database while it is
// read, edited, created or processed: 45 styled fields, the workform number,
// the record id (the key of its image in the record store), the record
// number users see, and the creation and modification times.
//
// The record image (Serialize; what the record store keeps under the record
// id and what travels wherever records are archived). Little-endian:
//
//   current form                          old form (read only)
//   offset size field                     offset size field
//   0      2    marker 0x8888             0      2    workform number, int16
//   2      2    image version, 1          2      4    record number, int32
//   4      4    created, int32 seconds    6      ...  field entries, 0xFF
//   8      4    modified, int32 seconds
//   12     2    workform number, int16
//   14     4    record number, int32
//   18     ...  field entries, then 0xFF
//
// A field entry is one byte, the field index 0..44 (field 1..45), then the
// field's styled string in its archive form (storage/value/styled_string.cpp).
// Entries are written for non-empty fields only (a field with runs but no
// text is empty), in ascending index order. The record id is not part of
// the image.
//
// Reading: a first word other than 0x8888, or 0x8888 followed by version 0,
// is the old form (the word is then the workform number, and the times keep
// their values). An index byte of 45..254 is CArchiveException badIndex;
// 0xFF ends the image. Fields the image does not mention are not touched
// (Load empties the record first).
//
// Worked example: record number 26, workform 0, created 0x01020304 and
// modified 0x05060708, field 1 "Ab" with one default run:
//   88 88 01 00 04 03 02 01 08 07 06 05 00 00 1A 00 00 00
//   00 <"Ab" with its run> FF
//
// Times are signed 32-bit seconds since 1970 as stored: they end in January
// 2038; later clocks are stored as the largest value (the format is kept).
//
// FROZEN: the marker, the version, the layout and the field indexes.
//
// Life cycle: a record is new while its id is -1; the first successful Save
// gives it an id. Records are reference-counted (AddRef/Release); Release of
// the last reference closes a record that has no views and is auto-deleting.

#include <array>
#include <cstdint>
#include <vector>

#include "platform/core/app_core.h"
#include "platform/core/document.h"
#include "platform/core/exceptions.h"
#include "resources/commands.h"
#include "storage/value/styled_string.h"

class DBDatabase;
class DBRecord;

inline constexpr int kRecordFieldCount = 45;
inline constexpr WORD kRecordImageMarker = 0x8888;
inline constexpr WORD kRecordImageVersion = 1;
inline constexpr BYTE kRecordImageEnd = 0xFF;

// Save flags.
inline constexpr UINT kSaveSkipDuplicate = 1;  // a duplicate is skipped silently
inline constexpr UINT kSaveAskDuplicate = 2;   // ask before storing a new duplicate

// Pseudo-field codes, as bytes.
inline constexpr int kFieldCodeAuthor = 255;
inline constexpr int kFieldCodeAuthorTitle = 250;
inline constexpr int kFieldCodeTitle = 254;
inline constexpr int kFieldCodeDate = 253;

// Update hints.
inline constexpr long kHintRecordsChanged = 0x8000;
inline constexpr long kHintWorkformChanged = 1;

// What a record asks of the database document it belongs to (the document
// layer implements it; its record template is the container of the open
// records).
class DBRecordHost {
public:
    virtual ~DBRecordHost() = default;
    virtual DBDatabase* GetHostDatabase() = 0;
    // The records open in the same record template (this one included).
    virtual std::vector<DBRecord*> GetOpenRecords() = 0;
    // A new record was first stored under id: the remembered ids move on.
    virtual void OnNewRecordStored(LONG id) = 0;
    // After a save: commit the database and send hint 0x8000 to its views.
    virtual void CommitAfterSave() = 0;
};

class DBRecord : public CDocument {
    DECLARE_DYNCREATE(DBRecord)
    DECLARE_MESSAGE_MAP()

public:
    DBRecord();
    ~DBRecord() override;

    // ---- attachment ------------------------------------------------------------
    // The database document (the record template sets and clears it).
    void SetHost(DBRecordHost* host) { m_pHost = host; }
    DBRecordHost* GetHost() const { return m_pHost; }
    // A record used without a document (tools, batch code) names its
    // database directly; the host's database wins when both are set.
    void SetDatabase(DBDatabase* database) { m_pDatabase = database; }
    DBDatabase* GetDatabase() const;

    // ---- document operations ---------------------------------------------------
    // A blank new record: default workform, next record number.
    virtual BOOL InitNew();
    // Reads the stored record of id (4128 when it was deleted).
    virtual BOOL Load(LONG id);
    // Stores the record (flags: kSaveSkipDuplicate, kSaveAskDuplicate).
    // A failure is reported and gives FALSE, except DBChangesUndoneException
    // (every change since the last commit undone), which is thrown on to the
    // caller unreported.
    virtual BOOL Save(LONG id, UINT flags);
    // Stores the record as a new one under id: free-space guard, then the
    // database's add; no duplicate test, no time stamps, no modified change.
    // Failures as for Save.
    virtual BOOL SaveWithNumber(LONG id);
    // Shows the message for a failed load or save.
    virtual void ReportSaveException(LONG id, const CException* e, BOOL saving, UINT defaultId);
    // Asks (when prompt) and saves; FALSE: the caller must not close.
    virtual BOOL SaveModified(BOOL prompt);
    // UpdateData(save) on every view in order, stopping at the first FALSE.
    virtual BOOL UpdateAllViewsData(BOOL save);
    virtual void AddRef();
    virtual void Release();

    BOOL SaveModified() override { return SaveModified(TRUE); }
    void DeleteContents() override;
    void OnCloseDocument() override;
    void Serialize(CArchive& ar) override;

    // ---- members ---------------------------------------------------------------
    LONG GetRecordID() const { return m_nRecordID; }
    void SetRecordID(LONG id) { m_nRecordID = id; }
    std::int16_t GetWorkformID() const { return m_nWorkform; }
    void SetWorkformID(int workform);
    LONG GetRecordNumber() const { return m_nRecordNumber; }
    void SetRecordNumber(LONG number);
    std::int32_t GetCreated() const { return m_created; }
    std::int32_t GetModified() const { return m_modified; }
    void SetCreated(std::int32_t t) { m_created = t; }
    void SetModified(std::int32_t t) { m_modified = t; }
    int GetRefCount() const { return m_nRefCount; }
    BOOL m_bMarkOnSave = FALSE;

    // Field n (1..45); the four pseudo-codes give the first non-empty field
    // of their display lists (author 1, 7, 16, 30; author-title 1, 4, 7, 9,
    // 11, 16, 30, 32; title 4, 9, 11, 32; date 12, 20, 21), the list's first
    // when all are empty. Any other code gives an empty string.
    const CStyledString& GetField(int code) const;
    // Field n (1..45) for writing; the modified flag is the caller's.
    CStyledString& FieldAt(int n);
    void SetField(int n, const CStyledString& value);
    // The field number a code stands for in sort keys, duplicate keys, the
    // record grid and formatting (author 1, 7; author-title 1, 4, 7, 9, 10,
    // 11; title 4, 9, 10, 11; date 20, 21); other codes pass unchanged.
    int ResolveFieldCode(int code) const;
    BOOL IsEmpty() const;
    long GetTotalTextLength() const;

    // The current time as a stored record time (the largest value after
    // 2038-01-19).
    static std::int32_t CurrentTime();

    // ---- commands --------------------------------------------------------------
    void OnFileSave();
    void OnUpdateFileSave(CCmdUI* pCmdUI);

private:
    // The database or an exception: a record not attached cannot be stored.
    DBDatabase& RequireDatabase() const;
    // Before a save writes anything: room on the disk, and room in the key
    // file and the data file below their 2 GB limit for the record under
    // id (the save's message when there is none).
    void GuardFreeSpace(DBDatabase& db, LONG id) const;
    // Commits the database after a save; a failed commit rolls the
    // database back to its last commit and throws.
    void CommitAfterSave();
    // Save, then the commit: TRUE only when the record is stored in a
    // commit. A failed commit is reported once and leaves the record as it
    // was before the save (a new one without an id), modified.
    BOOL SaveAndCommit(UINT flags);
    UINT SaveFlagsFromSettings() const;

    DBRecordHost* m_pHost = nullptr;
    DBDatabase* m_pDatabase = nullptr;
    std::int32_t m_created = 0;
    std::int32_t m_modified = 0;
    LONG m_nRecordID = -1;
    std::int16_t m_nWorkform = -1;
    LONG m_nRecordNumber = -1;
    std::array<CStyledString, kRecordFieldCount> m_fields;
    int m_nRefCount = 0;
};

// The workform for new records: the "Default Workform" setting's title in
// the workform list, else "Journal, Article", else the list's first, else
// the built-in "<Default>" (-1).
int GetDefaultWorkform();
// Stores the title of workform number (or "<Default>") as the setting.
void SetDefaultWorkform(int number);
void SetDefaultWorkform(const CString& title);

// Commands of the record document (Close 57602 comes from CDocument; Save
// 57603 is the framework's id, from platform/core/app_core.h).
using cmd::ID_RECORD_SAVE;

// Holds one reference to a record document for the length of a scope; the
// last one let go closes a record opened without a window.
class DBRecordReference {
public:
    explicit DBRecordReference(DBRecord* record) : m_pRecord(record) {
        if (m_pRecord != nullptr)
            m_pRecord->AddRef();
    }
    ~DBRecordReference() {
        if (m_pRecord != nullptr)
            m_pRecord->Release();
    }
    DBRecordReference(const DBRecordReference&) = delete;
    DBRecordReference& operator=(const DBRecordReference&) = delete;

    DBRecord* Get() const { return m_pRecord; }

private:
    DBRecord* m_pRecord;
};

/*
 * Keeps one database record as a document and carries it between memory, the record store and its
 * views. Serialize is the single reader and writer of the record image; Load empties the record
 * and then has the database read that image into it. The save command and SaveModified go through
 * SaveAndCommit, which runs Save and then the commit, and marks the record modified again when the
 * commit did not keep it. Save adds a record while the id passed is -1 and otherwise updates the
 * stored one. The methods that need the database take the host's first, then the one set directly.
 */
#include "storage/db/db_record.h"

#include <algorithm>
#include <ctime>
#include <limits>

#include "base/file_utils.h"
#include "base/option_settings.h"
#include "platform/core/archive.h"
#include "platform/core/charset.h"
#include "platform/core/report.h"
#include "platform/core/string_resource.h"
#include "platform/core/utf8.h"
#include "storage/db/db_database.h"
#include "storage/db/workform.h"

IMPLEMENT_DYNCREATE(DBRecord, CDocument)

BEGIN_MESSAGE_MAP(DBRecord, CDocument)
    ON_COMMAND(ID_FILE_SAVE, &DBRecord::OnFileSave)
    ON_COMMAND(ID_RECORD_SAVE, &DBRecord::OnFileSave)
    ON_UPDATE_COMMAND_UI(ID_FILE_SAVE, &DBRecord::OnUpdateFileSave)
    ON_UPDATE_COMMAND_UI(ID_RECORD_SAVE, &DBRecord::OnUpdateFileSave)
END_MESSAGE_MAP()

namespace {

// Message ids of this Part.
constexpr UINT kMsgRecordDeleted = 4128;
constexpr UINT kMsgDuplicateAsk = 4125;

// A static object, so GetField can hand out a reference that outlives the call.
const CStyledString& EmptyField() {
    static const CStyledString empty;
    return empty;
}

// The first non-empty field of a list, else the list's first.
template <std::size_t N>
int FirstNonEmpty(const std::array<CStyledString, kRecordFieldCount>& fields, const int (&list)[N]) {
    // The lists hold field numbers from 1, the array counts from 0. With only field 20 filled,
    // kShowDate passes over 12 and gives 20.
    for (int f : list)
        if (!fields[static_cast<std::size_t>(f - 1)].IsEmpty())
            return f;
    return list[0];
}

// Lists for GetField, in order of preference: the first filled field wins, so reordering a list
// changes what is shown.
constexpr int kShowAuthor[] = {1, 7, 16, 30};
constexpr int kShowAuthorTitle[] = {1, 4, 7, 9, 11, 16, 30, 32};
constexpr int kShowTitle[] = {4, 9, 11, 32};
constexpr int kShowDate[] = {12, 20, 21};

// Lists for ResolveFieldCode. They differ from the display lists: a record with only field 30
// filled shows that field as its author, yet its author key resolves to the empty field 1.
constexpr int kKeyAuthor[] = {1, 7};
constexpr int kKeyAuthorTitle[] = {1, 4, 7, 9, 10, 11};
constexpr int kKeyTitle[] = {4, 9, 10, 11};
constexpr int kKeyDate[] = {20, 21};

}  // namespace

DBRecord::DBRecord() = default;
DBRecord::~DBRecord() = default;

// A host without a database falls through to the directly set one, so the result is null only when
// neither gives one.
DBDatabase* DBRecord::GetDatabase() const {
    if (m_pHost != nullptr) {
        if (DBDatabase* db = m_pHost->GetHostDatabase())
            return db;
    }
    return m_pDatabase;
}

// Turns a missing database into an exception, which Load and Save catch and report as a read or
// write error. InitNew has no such catch, so there it reaches the caller.
DBDatabase& DBRecord::RequireDatabase() const {
    DBDatabase* db = GetDatabase();
    if (db == nullptr)
        CFileException::Throw(CFileException::generic);
    return *db;
}

// Clamps at both ends, because a plain cast could wrap: 2147483648 is stored as 2147483647, and
// the -1 of a failed time call as 0.
std::int32_t DBRecord::CurrentTime() {
    std::time_t now = std::time(nullptr);
    if (now > std::numeric_limits<std::int32_t>::max())
        return std::numeric_limits<std::int32_t>::max();
    if (now < 0)
        return 0;
    return static_cast<std::int32_t>(now);
}

// ---- fields -----------------------------------------------------------------------

const CStyledString& DBRecord::GetField(int code) const {
    int n = code;
    switch (code) {
    case kFieldCodeAuthor: n = FirstNonEmpty(m_fields, kShowAuthor); break;
    case kFieldCodeAuthorTitle: n = FirstNonEmpty(m_fields, kShowAuthorTitle); break;
    case kFieldCodeTitle: n = FirstNonEmpty(m_fields, kShowTitle); break;
    case kFieldCodeDate: n = FirstNonEmpty(m_fields, kShowDate); break;
    default: break;
    }
    // Catches plain codes outside 1..45, such as 0 or 46; the four pseudo-codes have been replaced
    // by a listed field by now.
    if (n < 1 || n > kRecordFieldCount)
        return EmptyField();
    return m_fields[static_cast<std::size_t>(n - 1)];
}

// Throws where GetField would give an empty string: the caller writes through this reference, and
// the shared empty string must never be changed.
CStyledString& DBRecord::FieldAt(int n) {
    if (n < 1 || n > kRecordFieldCount)
        CArchiveException::Throw(CArchiveException::badIndex);
    return m_fields[static_cast<std::size_t>(n - 1)];
}

void DBRecord::SetField(int n, const CStyledString& value) { FieldAt(n) = value; }

// Gives a field number, not text. A code that is no pseudo-code comes back unchecked, so it may
// lie outside 1..45.
int DBRecord::ResolveFieldCode(int code) const {
    switch (code) {
    case kFieldCodeAuthor: return FirstNonEmpty(m_fields, kKeyAuthor);
    case kFieldCodeAuthorTitle: return FirstNonEmpty(m_fields, kKeyAuthorTitle);
    case kFieldCodeTitle: return FirstNonEmpty(m_fields, kKeyTitle);
    case kFieldCodeDate: return FirstNonEmpty(m_fields, kKeyDate);
    default: return code;
    }
}

BOOL DBRecord::IsEmpty() const {
    return std::all_of(m_fields.begin(), m_fields.end(), [](const CStyledString& f) { return f.IsEmpty(); })
               ? TRUE
               : FALSE;
}

long DBRecord::GetTotalTextLength() const {
    long total = 0;
    for (const CStyledString& f : m_fields) total += f.GetLength();
    return total;
}

// The number is narrowed to 16 bits, the width it has in the image. Unlike SetField, this marks
// the record modified itself.
void DBRecord::SetWorkformID(int workform) {
    m_nWorkform = static_cast<std::int16_t>(workform);
    SetModifiedFlag(TRUE);
}

void DBRecord::SetRecordNumber(LONG number) {
    m_nRecordNumber = number;
    SetModifiedFlag(TRUE);
}

// ---- the image --------------------------------------------------------------------

void DBRecord::Serialize(CArchive& ar) {
    // Each value goes out at the width of its member, so changing a member's type or the order
    // here changes the stored layout.
    if (ar.IsStoring()) {
        ar << kRecordImageMarker << kRecordImageVersion;
        ar << m_created << m_modified << m_nWorkform << m_nRecordNumber;
        for (int i = 0; i < kRecordFieldCount; ++i) {
            const CStyledString& f = m_fields[static_cast<std::size_t>(i)];
            if (f.IsEmpty())
                continue;
            // The entry carries the array index, not the field number: field 20 is written as 19.
            ar << static_cast<BYTE>(i);
            WriteStyledString(ar, f);
        }
        ar << kRecordImageEnd;
        return;
    }

    WORD first = 0;
    ar >> first;
    WORD version = 0;
    // The version stays 0 when the first word is not the marker, so one test below separates the
    // current form from the old one.
    if (first == kRecordImageMarker)
        ar >> version;
    if (version >= 1) {
        ar >> m_created >> m_modified >> m_nWorkform;
    } else {
        // In the old form the word already read is the workform number: 0x0005 gives 5 and 0xFFFF
        // gives -1.
        m_nWorkform = static_cast<std::int16_t>(first);
    }
    ar >> m_nRecordNumber;
    for (;;) {
        BYTE index = 0;
        ar >> index;
        // The end mark must be tested before the range, since 0xFF is also above the last index
        // and would be taken for a bad one.
        if (index == kRecordImageEnd)
            break;
        if (index >= kRecordFieldCount)
            CArchiveException::Throw(CArchiveException::badIndex, ar.GetFileName());
        ReadStyledString(ar, m_fields[index]);
    }
}

// Puts the record back to the new state, id -1, with the current time in both stamps. The host,
// the database, the reference count and the modified flag are left alone.
void DBRecord::DeleteContents() {
    m_nRecordID = -1;
    m_nWorkform = -1;
    m_nRecordNumber = -1;
    m_created = m_modified = CurrentTime();
    for (CStyledString& f : m_fields) f.Empty();
}

// ---- life cycle -------------------------------------------------------------------

void DBRecord::AddRef() { ++m_nRefCount; }

// May end in delete this, so a caller must not touch the record afterwards. A record with views
// stays open at count 0, and a release beyond the last one does not push the count below 0.
void DBRecord::Release() {
    if (m_nRefCount > 0)
        --m_nRefCount;
    if (m_nRefCount == 0 && !HasViews() && m_bAutoDelete)
        OnCloseDocument();
}

void DBRecord::OnCloseDocument() {
    bool autoDelete = m_bAutoDelete;
    // Off while the views close: a Release that comes from a closing view would otherwise find
    // auto-delete set and could delete the record inside this loop.
    m_bAutoDelete = false;
    while (!m_views.empty()) {
        CView* view = m_views.front();
        view->CloseFrame();
        // A frame that closed without taking its view off the list would keep the loop running
        // forever, so the view is removed here.
        if (!m_views.empty() && m_views.front() == view)
            RemoveView(view);
    }
    // Restored before the reference test, because the last Release needs it to come back here and
    // finish the close.
    m_bAutoDelete = autoDelete;
    if (m_nRefCount > 0)
        return;  // its holders release it later
    DeleteContents();
    if (m_bAutoDelete)
        delete this;
}

BOOL DBRecord::UpdateAllViewsData(BOOL save) {
    // Walks a copy of the list, so a view that changes m_views during UpdateData does not
    // invalidate the loop.
    for (CView* view : std::vector<CView*>(m_views))
        if (!view->UpdateData(save))
            return FALSE;
    return TRUE;
}

// ---- new, load, save --------------------------------------------------------------

int GetDefaultWorkform() {
    // The setting holds a title, not a number, so a title that is no longer in the list simply
    // falls through to the next choice.
    CWorkformList& list = GetWorkformList();
    if (const CWorkform* wf = list.FindEntryByTitle(g_DefaultWorkform.Get()))
        return wf->GetID();
    if (const CWorkform* wf = list.FindEntryByTitle("Journal, Article"))
        return wf->GetID();
    if (list.GetCount() > 0)
        return list.GetAt(0).GetID();
    return kDefaultWorkformID;
}

void SetDefaultWorkform(int number) { g_DefaultWorkform.Set(GetWorkformList().GetTitleByID(number)); }

void SetDefaultWorkform(const CString& title) { g_DefaultWorkform.Set(title); }

// Nothing is stored or reserved here: the id stays -1 and the record number is only a proposal
// until the record is saved.
BOOL DBRecord::InitNew() {
    if (!OnNewDocument())
        return FALSE;
    m_nRecordID = -1;
    m_nWorkform = static_cast<std::int16_t>(GetDefaultWorkform());
    DBDatabase& db = RequireDatabase();
    LONG number = db.GetNextRecordNumber();
    // Records open but not yet saved hold numbers the database does not
    // know of: step past each of them.
    if (m_pHost != nullptr) {
        std::vector<DBRecord*> open = m_pHost->GetOpenRecords();
        LONG increment = db.GetRecordNumberIncrement();
        bool bumped = true;
        // Each bump moves past one open record, so the walk ends after at
        // most as many rounds as there are open records (increment 0 would
        // never move: stop then).
        for (std::size_t round = 0; bumped && round <= open.size(); ++round) {
            bumped = false;
            for (DBRecord* other : open) {
                if (other != this && other->GetRecordNumber() == number && increment != 0) {
                    number += increment;
                    bumped = true;
                    // The scan starts over after each bump, since a record already passed may hold
                    // the new number. With next number 10, increment 1 and open records holding 11
                    // and 10, the rounds give 11, then 12, and the third finds no clash.
                    break;
                }
            }
        }
    }
    m_nRecordNumber = number;
    return TRUE;
}

// The former contents are gone even when the load fails. Emptying first also matters for success,
// because an image names only its non-empty fields.
BOOL DBRecord::Load(LONG id) {
    DeleteContents();
    SetModifiedFlag(FALSE);
    try {
        DBDatabase& db = RequireDatabase();
        // Tested ahead of the read so that a deleted record gets its own message instead of being
        // treated as damage by LoadRecord.
        if (id < 0 || !db.GetAllRecords().Contains(id)) {
            AfxMessageBox(FormatMessageId(kMsgRecordDeleted, FromUtf8(db.GetPathName())), MB_OK);
            return FALSE;
        }
        db.LoadRecord(*this, id);
        return TRUE;
    } catch (const CException& e) {
        // Showing the message may itself throw; that is swallowed so the caller still gets FALSE.
        try {
            ReportSaveException(id, &e, FALSE, AFX_IDP_FAILED_TO_OPEN_DOC);
        } catch (...) {
        }
        return FALSE;
    }
}

void DBRecord::GuardFreeSpace(DBDatabase& db, LONG id) const {
    // Asks for twice the text length: 3,000 characters need 6,000 free bytes. A disk whose free
    // space cannot be told is not refused.
    std::uint64_t need = 2 * static_cast<std::uint64_t>(GetTotalTextLength());
    std::uint64_t free = GetDiskFreeBytes(db.GetPathName());
    if (free != kDiskFreeUnknown && free < need)
        throw CFileException(CFileException::diskFull, -1, db.GetPathName());
    // The files' limit, from above: every word of the record, and each of
    // its other keys (workform, dates, duplicate key, sort keys), may start
    // or widen a record set, which the archive form keeps with 4 bytes for
    // each 1,024-id block below the id, and a page split may take two new
    // pages; the image and the all-records sets go into the data file. A
    // change that the limit would cut short is never started.
    std::int64_t terms = 16 + db.GetSortSlotCount();
    for (const CStyledString& f : m_fields) {
        bool inWord = false;
        for (char c : f.GetText()) {
            const bool alnum = charset::IsAlnum(static_cast<unsigned char>(c));
            // Counts the starts of words, a letter or digit after something else: "Red fox, 2
            // dens" adds 4. The state is reset for each field, so words never join across fields.
            terms += alnum && !inWord ? 1 : 0;
            inWord = alnum;
        }
    }
    // For id 5000 this is (4 + 1) * 4 + 512 = 532 bytes, so each term is charged 532 + 2 * 2048 =
    // 4,628 bytes of the key file.
    const std::int64_t setBytes = (std::max<LONG>(id, 0) / 1024 + 1) * 4 + 512;
    const std::int64_t pageBytes = 2048;
    if (db.GetKeyFile().GetRoomLeft() < terms * (setBytes + 2 * pageBytes))
        db.GetKeyFile().ThrowFull();
    // With 1,000 characters of text and id 5000: 2 * (1000 + 2880) + 3 * 532 + 4 * 2048 = 17,548
    // bytes must be left in the data file.
    if (db.GetRoomLeft() < 2 * (GetTotalTextLength() + 64 * kRecordFieldCount) + 3 * setBytes + 4 * pageBytes)
        db.ThrowFull();
}

// The id only chooses between add (-1) and update; an update goes to the record's own m_nRecordID.
// Nothing is committed here, that is left to the caller.
BOOL DBRecord::Save(LONG id, UINT flags) {
    try {
        // A value the editor cannot take (a bad record number) stops the
        // save before anything is stored; the record stays modified.
        if (!UpdateAllViewsData(TRUE))
            return FALSE;
        DBDatabase& db = RequireDatabase();
        // TRUE here means there was nothing to do: the record is not stored and its modified flag
        // stays as it was.
        if ((flags & kSaveSkipDuplicate) != 0 && db.IsDuplicate(*this))
            return TRUE;
        if ((flags & kSaveAskDuplicate) != 0 && id == -1 && db.IsDuplicate(*this)) {
            if (AfxMessageBox(kMsgDuplicateAsk, MB_YESNO | MB_ICONQUESTION) != IDYES)
                return FALSE;
        }
        // The guard needs the id the record will be stored under, because the size of a record set
        // grows with it. A new record therefore asks for the free id already here.
        GuardFreeSpace(db, id == -1 ? db.GetFreeRecordNumber() : m_nRecordID);
        if (id == -1) {
            std::int32_t now = CurrentTime();
            LONG newID = db.GetFreeRecordNumber();
            // The record keeps its times only once the add went through.
            std::int32_t oldCreated = m_created, oldModified = m_modified;
            // Set before the add, since AddRecord writes the image and the image contains both
            // times.
            m_created = m_modified = now;
            try {
                db.AddRecord(*this, newID);
            } catch (...) {
                m_created = oldCreated;
                m_modified = oldModified;
                // AddRecord gives the record its id before it writes. Without this reset a failed
                // new record would look stored, and the next save would try to update it.
                m_nRecordID = -1;
                throw;
            }
            if (m_pHost != nullptr)
                m_pHost->OnNewRecordStored(newID);
            if (m_bMarkOnSave)
                db.GetMarkedRecords().Add(newID);
        } else {
            std::int32_t oldModified = m_modified;
            m_modified = CurrentTime();
            try {
                db.UpdateRecord(*this);
            } catch (...) {
                m_modified = oldModified;
                throw;
            }
        }
        // Cleared before any commit; SaveAndCommit sets it again when the commit does not keep the
        // record.
        SetModifiedFlag(FALSE);
        return TRUE;
    } catch (const DBChangesUndoneException&) {
        // Not this record's failure alone: the caller ends its work and says
        // what was undone.
        throw;
    } catch (const CException& e) {
        try {
            ReportSaveException(id, &e, TRUE, AFX_IDP_FAILED_TO_SAVE_DOC);
        } catch (...) {
        }
        return FALSE;
    }
}

// Like Save, this leaves the commit to the caller.
BOOL DBRecord::SaveWithNumber(LONG id) {
    try {
        DBDatabase& db = RequireDatabase();
        GuardFreeSpace(db, id);
        db.AddRecord(*this, id);
        return TRUE;
    } catch (const DBChangesUndoneException&) {
        throw;
    } catch (const CException& e) {
        try {
            ReportSaveException(id, &e, TRUE, AFX_IDP_FAILED_TO_SAVE_DOC);
        } catch (...) {
        }
        return FALSE;
    }
}

// Chooses the message by exception type and cause; whatever no case names keeps defaultId. A
// CUserException shows nothing.
void DBRecord::ReportSaveException(LONG id, const CException* e, BOOL saving, UINT defaultId) {
    (void)id;
    if (dynamic_cast<const CUserException*>(e) != nullptr)
        return;
    UINT msg = defaultId;
    if (const auto* ae = dynamic_cast<const CArchiveException*>(e)) {
        switch (ae->m_cause) {
        case CArchiveException::endOfFile:
        // This is the cause Serialize throws for a field index out of range, so a damaged image is
        // reported as an invalid format.
        case CArchiveException::badIndex:
        case CArchiveException::badClass:
        case CArchiveException::badSchema: msg = AFX_IDP_FAILED_INVALID_FORMAT; break;
        default: break;
        }
    } else if (const auto* fe = dynamic_cast<const CFileException*>(e)) {
        switch (fe->m_cause) {
        // RequireDatabase throws this cause, so a record without a database is reported as an
        // input or output error, with an empty path.
        case CFileException::generic:
        case CFileException::tooManyOpenFiles:
        case CFileException::invalidFile:
        case CFileException::directoryFull:
        case CFileException::badSeek:
        case CFileException::hardIO:
            msg = saving ? AFX_IDP_FAILED_IO_ERROR_WRITE : AFX_IDP_FAILED_IO_ERROR_READ;
            break;
        case CFileException::fileNotFound:
        case CFileException::badPath: msg = AFX_IDP_FAILED_INVALID_PATH; break;
        case CFileException::accessDenied:
            msg = saving ? AFX_IDP_FAILED_ACCESS_WRITE : AFX_IDP_FAILED_ACCESS_READ;
            break;
        case CFileException::diskFull:
            // A file at its size limit says so in its own words.
            if (!fe->m_strMessage.empty()) {
                AfxMessageBox(fe->m_strMessage, MB_OK | MB_ICONEXCLAMATION, AFX_IDP_FAILED_DISK_FULL);
                return;
            }
            msg = AFX_IDP_FAILED_DISK_FULL;
            break;
        default: break;
        }
    }
    DBDatabase* db = GetDatabase();
    CString path = db != nullptr ? FromUtf8(db->GetPathName()) : CString();
    AfxMessageBox(FormatMessageId(msg, path), MB_OK | MB_ICONEXCLAMATION, msg);
}

// With the warning setting at 0 no duplicate test is asked for, and duplicates are stored without
// a question.
UINT DBRecord::SaveFlagsFromSettings() const { return g_WarnDuplicates.Get() != 0 ? kSaveAskDuplicate : 0; }

void DBRecord::CommitAfterSave() {
    if (m_pHost != nullptr) {
        m_pHost->CommitAfterSave();
    } else if (DBDatabase* db = GetDatabase()) {
        try {
            db->Commit();
        } catch (...) {
            // Back to the last commit: nothing of the failed save stays to
            // be committed by a later change (a rollback that fails is
            // finished by the next commit).
            try {
                db->Abort();
            } catch (...) {
            }
            throw;
        }
    }
}

// TRUE tells the caller it may close. After the answer No that is also the result, though the
// record is still marked modified.
BOOL DBRecord::SaveModified(BOOL prompt) {
    if (!IsModified())
        return TRUE;
    if (prompt) {
        // Brings the record's window to the front, so the user sees which record the question is
        // about.
        if (!m_views.empty())
            m_views.front()->ActivateFrame();
        int answer = AfxMessageBox(FormatMessageId(AFX_IDP_ASK_TO_SAVE, "database record"),
                                   MB_YESNOCANCEL | MB_ICONQUESTION, AFX_IDP_ASK_TO_SAVE);
        if (answer == IDCANCEL)
            return FALSE;
        if (answer == IDNO)
            return TRUE;
    }
    try {
        return SaveAndCommit(SaveFlagsFromSettings());
    } catch (const DBChangesUndoneException& e) {
        // The record keeps its edits and stays modified.
        ReportException(e);
        return FALSE;
    }
}

BOOL DBRecord::SaveAndCommit(UINT flags) {
    // Taken before Save, which overwrites the id and the times of a new record when it succeeds.
    const LONG id = m_nRecordID;
    const std::int32_t created = m_created, modified = m_modified;
    const BOOL saved = Save(id, flags);
    try {
        // Also runs when Save gave FALSE. A change that failed was already taken back to its
        // savepoint, so this commit holds nothing of it.
        CommitAfterSave();
    } catch (const CException& e) {
        // The database went back to its last commit (CommitAfterSave). A
        // new record is stored only when that commit holds it: a commit that
        // reached the disk before its failure was reported keeps it.
        DBDatabase* db = GetDatabase();
        // Can be true only for a new record, whose id shows whether the commit holds it. For an
        // update the id was there before and proves nothing, so a failed commit counts as not
        // saved.
        const bool kept = saved && id == -1 && db != nullptr && db->IsOpen() &&
                          db->GetAllRecords().Contains(m_nRecordID);
        if (saved && !kept) {
            if (id == -1) {
                // Back to -1, so that the next save adds the record again instead of updating an
                // id the database no longer has.
                m_nRecordID = -1;
                m_created = created;
                m_modified = modified;
            }
            SetModifiedFlag(TRUE);
        }
        if (!kept) {
            // A save that failed has been reported already.
            if (saved) {
                try {
                    ReportSaveException(id, &e, TRUE, AFX_IDP_FAILED_TO_SAVE_DOC);
                } catch (...) {
                }
            }
            return FALSE;
        }
    }
    return saved;
}

// ---- commands ---------------------------------------------------------------------

void DBRecord::OnFileSave() {
    CWaitCursor wait;
    // The result is not needed: a failed save or commit has shown its message by now.
    // DBChangesUndoneException still passes through to the caller.
    SaveAndCommit(SaveFlagsFromSettings());
}

void DBRecord::OnUpdateFileSave(CCmdUI* pCmdUI) { pCmdUI->Enable(IsModified()); }

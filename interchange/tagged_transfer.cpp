/*
 * Runs an import as a series of steps, each allowed or refused by m_state. The setters open the
 * file and parse the format early, so faults in them show before the target is touched.
 * BeginImport opens the target and builds the reader on both, ProcessFile passes records from
 * reader to target a slice at a time, and EndImport releases them. A CException from below becomes
 * text in m_strLastError instead of reaching the caller.
 */
#include "interchange/tagged_transfer.h"

#include "base/path_parts.h"
#include "interchange/automation_wire.h"
#include "platform/core/utf8.h"
#include "storage/db/db_record.h"

namespace {

CString MessageOf(const CException& e) {
    CString text;
    // The text must not be empty: an empty LastError after FALSE from ProcessFile means the file
    // is done, not that it failed.
    if (!e.GetErrorMessage(text) || text.empty()) text = "An unexpected error occurred.";
    return text;
}

bool IsAbsolute(const CString& path) { return !path.empty() && path.front() == '/'; }

}  // namespace

std::vector<BYTE> TaggedRecordImage(const CTaggedRecord& record, std::int32_t now) {
    DBRecord image;
    image.SetWorkformID(record.m_nWorkform);
    image.SetRecordNumber(0);
    image.SetCreated(now);
    image.SetModified(now);
    for (int n = 1; n <= kRecordFieldCount; ++n) {
        const CString& text = record.m_fields[static_cast<std::size_t>(n - 1)];
        // Empty fields are not set in the image at all. kRecordFieldCount must not exceed the 45
        // entries of m_fields.
        if (!text.empty()) image.SetField(n, CStyledString(text));
    }
    return WriteImage(image);
}

CTaggedTransfer::CTaggedTransfer(ITaggedImportTarget& target) : m_target(target) {}

// An exception leaving a destructor would end the program. An import still under way is closed
// here without the target's EndImport.
CTaggedTransfer::~CTaggedTransfer() {
    try {
        CloseTarget();
    } catch (const CException&) {
        // The target is going away with us; nothing is left to tell.
    }
}

BOOL CTaggedTransfer::Refuse(const CString& why) {
    m_strLastError = why;
    return FALSE;
}

void CTaggedTransfer::CloseTarget() {
    if (!m_bTargetOpen) return;
    // Cleared before the call, so a Close that throws is not tried again by a later step or the
    // destructor.
    m_bTargetOpen = false;
    m_target.Close();
}

BOOL CTaggedTransfer::Initialize() {
    m_strLastError.clear();
    if (m_state == State::importing || m_state == State::done || m_state == State::failed) EndImport();
    try {
        CloseTarget();
    } catch (const CException& e) {
        return Refuse(MessageOf(e));
    }
    m_strDatabase.clear();
    m_strFileName.clear();
    m_format.reset();
    m_reader.reset();
    m_input.reset();
    m_nFileSize = 0;
    m_nImported = m_nDiscarded = 0;
    m_state = State::ready;
    return TRUE;
}

BOOL CTaggedTransfer::SetTargetDatabase(const CString& path) {
    if (m_state != State::ready) return Refuse("The target database can only be set after Initialize and before BeginImport.");
    // A refused path leaves the one set earlier in force, unlike the format and file setters,
    // which drop theirs first.
    if (!IsAbsolute(path)) return Refuse("The target database must be given by an absolute path, not \"" + FromUtf8(path) + "\".");
    m_strDatabase = path;
    m_strLastError.clear();
    return TRUE;
}

BOOL CTaggedTransfer::SetImportFormat(const CString& path) {
    if (m_state != State::ready) return Refuse("The import format can only be set after Initialize and before BeginImport.");
    // Dropped before reading, so after a failure BeginImport refuses instead of using the earlier
    // format.
    m_format.reset();
    try {
        m_format = CTaggedFormat::ReadFile(path);
    } catch (const CException& e) {
        return Refuse(MessageOf(e));
    }
    m_strLastError.clear();
    return TRUE;
}

BOOL CTaggedTransfer::SetImportFile(const CString& path) {
    if (m_state != State::ready) return Refuse("The import file can only be set after Initialize and before BeginImport.");
    m_input.reset();
    m_nFileSize = 0;
    try {
        // The file is opened here and stays open until EndImport, Initialize or another call of
        // this step.
        m_input = std::make_unique<CTaggedFileInput>(path);
    } catch (const CException& e) {
        return Refuse(MessageOf(e));
    }
    const CPathParts parts(path);
    m_strFileName = FromUtf8(parts.m_name + parts.m_ext);
    m_nFileSize = m_input->GetLength();
    m_strLastError.clear();
    return TRUE;
}

// A failure leaves the state at ready, so the caller can correct a setting and call again without
// Initialize.
BOOL CTaggedTransfer::BeginImport() {
    if (m_state != State::ready) return Refuse("BeginImport must follow Initialize and come only once.");
    if (!m_input) return Refuse("No import file has been set.");
    if (!m_format) return Refuse("No import format has been set.");
    if (m_strDatabase.empty()) return Refuse("No target database has been set.");
    try {
        if (!m_target.Open(m_strDatabase))
            return Refuse("The database " + FromUtf8(m_strDatabase) + " could not be opened for the import.");
        // Set as soon as Open succeeds, so that CloseTarget does its work if the target's
        // BeginImport returns false or throws.
        m_bTargetOpen = true;
        if (!m_target.BeginImport(true)) {
            CloseTarget();
            return Refuse("The database " + FromUtf8(m_strDatabase) + " refused to begin the import.");
        }
    } catch (const CException& e) {
        const CString why = MessageOf(e);
        try {
            CloseTarget();
        } catch (const CException&) {
            // The first failure is the one to tell.
        }
        return Refuse(why);
    }
    // The reader keeps references to the format and the input. The setters refuse outside ready,
    // so neither is replaced while it lives.
    m_reader = std::make_unique<CTaggedReader>(*m_format, *m_input, m_strFileName);
    m_nImported = m_nDiscarded = 0;
    m_strLastError.clear();
    m_state = State::importing;
    return TRUE;
}

BOOL CTaggedTransfer::ProcessFile() {
    if (m_state == State::done) return Refuse({});
    if (m_state == State::failed) return FALSE;  // LastError still says why
    if (m_state != State::importing) return Refuse("ProcessFile must follow BeginImport.");
    try {
        CTaggedRecord record;
        // With 150 records the calls take 64, 64 and 22, the last returning FALSE. With exactly 64
        // the first returns TRUE and the second FALSE, so TRUE does not promise another record.
        for (int i = 0; i < kRecordsPerSlice; ++i) {
            if (!m_reader->Next(record)) {
                m_state = State::done;
                return Refuse({});
            }
            // Starts at -1, so a record whose id the target leaves unset counts as discarded.
            long id = -1;
            if (!m_target.AddRecord(TaggedRecordImage(record, DBRecord::CurrentTime()), id)) {
                m_state = State::failed;
                return Refuse("The record that starts on line " + std::to_string(record.m_nLine) + " of " +
                              m_strFileName + " could not be stored.");
            }
            ++(id == -1 ? m_nDiscarded : m_nImported);
        }
    } catch (const CException& e) {
        // Records handed over before the failure stay counted, and nothing here takes them back.
        m_state = State::failed;
        return Refuse(MessageOf(e));
    }
    m_strLastError.clear();
    return TRUE;
}

// Falls back to 0 after EndImport, which drops the reader; the counts stay until the next
// BeginImport or Initialize.
long CTaggedTransfer::GetProgressValue() const {
    return m_reader ? static_cast<long>(m_reader->GetPosition()) : 0;
}

void CTaggedTransfer::EndImport() {
    if (m_state != State::importing && m_state != State::done && m_state != State::failed) return;
    // Set first, so a second call does nothing even if the target throws below.
    m_state = State::ended;
    m_reader.reset();
    m_input.reset();
    try {
        m_target.EndImport();
    } catch (const CException& e) {
        m_strLastError = MessageOf(e);
    }
    // A separate try, so the target is closed even when its EndImport throws. A Close error is
    // kept only if no earlier one is waiting to be told.
    try {
        CloseTarget();
    } catch (const CException& e) {
        if (m_strLastError.empty()) m_strLastError = MessageOf(e);
    }
}

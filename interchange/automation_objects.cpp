/*
 * Carries out requests from other programs against the running application: searching for and
 * citing records, generating a bibliography, reading workforms and importing records. Databases
 * are reached by path through the application and held by counted references while in use. For a
 * bibliography, citations are collected first, then a run formats them, and only then can the
 * formatted texts be fetched by index. For an import, BeginImport clears the marked set, AddRecord
 * saves and marks records one by one, and EndImport commits them. Failures leave as exceptions,
 * which AutomationDescription turns into the text the caller sees.
 */
#include "interchange/automation_objects.h"

#include <algorithm>
#include <cstdio>

#include "base/option_settings.h"
#include "citations/citation_label.h"
#include "citations/citation_options_parser.h"
#include "citations/citation_search.h"
#include "citations/citing_run.h"
#include "formatting/output_style_doc.h"
#include "interchange/journal_field_remap.h"
#include "framework/file_document.h"
#include "framework/open_files.h"
#include "platform/core/doc_manager.h"
#include "platform/core/doc_template.h"
#include "platform/core/file_system.h"
#include "platform/core/string_resource.h"
#include "records/db_document.h"
#include "records/db_hints.h"
#include "storage/db/db_record.h"
#include "storage/db/workform.h"

CString AutomationDescription(const CException& e) {
    if (dynamic_cast<const CUserException*>(&e) != nullptr) return {};
    CString text;
    e.GetErrorMessage(text);
    if (text.size() > kMaxAutomationDescription) text.resize(kMaxAutomationDescription);
    return text;
}

namespace {

// A database through the application by path; a user exception when the
// application could not give it (it has told the user why).
DBDocument* DatabaseByPath(CBibrexApp& app, const CString& path, UINT nOpenFlags) {
    // The cast also gives null when the application returns a document of another class, so that
    // case ends in the same user exception as a failed open.
    auto* db = dynamic_cast<DBDocument*>(app.OpenDatabase(path, nOpenFlags));
    if (db == nullptr) throw CUserException();
    return db;
}

void CheckRecordInDatabase(DBDocument& db, const CRecordReference& reference) {
    if (!db.GetDatabase().GetAllRecords().Contains(reference.m_id))
        throw CAutomationException(FormatMessageId(kMsgCitationNotInDatabase, reference.m_path));
}

// A record's pseudo field (author 255, title 254, date 253) as the record
// resolves it.
const CStyledString& PseudoField(const DBRecord& record, int code) {
    return record.GetField(record.ResolveFieldCode(code));
}

// Loads a record and keeps a reference on it for as long as the object is in scope. The order of
// the members matters: record is initialised first and hold is then built from it.
struct LoadedRecord {
    DBRecord* record;
    DBRecordReference hold;
    explicit LoadedRecord(DBDocument* db, std::int32_t id)
        : record(LoadCitedRecord(CCitationItem(db, id, 0, FALSE, {}))), hold(record) {}
};

}  // namespace

// ---- Match Citation ----------------------------------------------------------------

CRecordMatchList CMatchCitationObject::FindMatchingRecords(const CString& text, const CString& path) {
    // The references keep the databases open through the whole search, including one that was
    // opened just for this call.
    std::vector<CDocumentPtr> databases;
    if (!path.empty()) {
        databases.emplace_back(DatabaseByPath(m_app, path, m_nOpenFlags));
    } else {
        for (CDocTemplate* pTemplate : m_app.GetDocManager()->GetTemplates()) {
            // The class must be exactly DBDocument; templates for other documents are skipped.
            if (pTemplate->GetDocClass() != RUNTIME_CLASS(DBDocument)) continue;
            for (CDocument* doc : pTemplate->GetDocuments())
                if (auto* db = dynamic_cast<DBDocument*>(doc)) databases.emplace_back(db);
        }
    }
    CRecordMatchList list;
    for (const CDocumentPtr& held : databases) {
        auto* db = static_cast<DBDocument*>(held.Get());
        DBRecordSet found;
        FindCitationRecords(text.c_str(), db, found);
        // None of this database's hits are listed, but matches from earlier databases stay. With
        // 20, 501 and 3 hits in three databases, the result is the first 20 matches with the flag
        // set, and the third is not searched. Exactly 500 hits are still listed in full.
        if (found.GetCount() > kMaxMatchesPerDatabase) {
            list.m_more = 1;
            break;
        }
        // -1 both starts the walk and marks its end.
        for (int id = found.GetNext(-1); id != -1; id = found.GetNext(id)) {
            LoadedRecord loaded(db, id);
            // The display text is author, title and date separated by tabs.
            CStyledString display = PseudoField(*loaded.record, 255);
            display += CStyledString("\t");
            display += PseudoField(*loaded.record, 254);
            display += CStyledString("\t");
            display += PseudoField(*loaded.record, 253);
            // The path goes with the id because ids only identify a record within its own
            // database; GetUnformattedCitation uses the path to open that database again.
            list.m_matches.emplace_back(CRecordReference(id, db->GetPathName()), std::move(display));
        }
    }
    return list;
}

CStyledString CMatchCitationObject::GetUnformattedCitation(const CRecordReference& reference,
                                                          const CString& options) {
    CDocumentPtr held(DatabaseByPath(m_app, reference.m_path, m_nOpenFlags));
    auto* db = static_cast<DBDocument*>(held.Get());
    CheckRecordInDatabase(*db, reference);
    // Declared after held, so the record is released before the document that it belongs to.
    LoadedRecord loaded(db, reference.m_id);
    const CCitationOptions parsed = ParseCitationOptions(options);
    return MakeCitationMarker(*loaded.record, parsed);
}

CRecordReferenceList CMatchCitationObject::GetMarkedRecords(DBDocument* activeList) {
    CRecordReferenceList list;
    if (activeList == nullptr) return list;
    const DBRecordSet& marked = activeList->GetDatabase().GetMarkedRecords();
    for (int id = marked.GetNext(-1); id != -1; id = marked.GetNext(id))
        list.m_references.emplace_back(id, activeList->GetPathName());
    return list;
}

// ---- Generate Bibliography -----------------------------------------------------------

CGenerateBibliographyObject::~CGenerateBibliographyObject() {
    RemoveReferenceListFile();
}

void CGenerateBibliographyObject::RemoveReferenceListFile() {
    // The result of Remove is ignored and the name is cleared either way, so a second call does
    // nothing.
    if (!m_fileName.empty()) GetFileSystem().Remove(m_fileName);
    m_fileName.clear();
}

void CGenerateBibliographyObject::AddCitation(const CRecordReference& reference, const CString& options,
                                              BOOL joined) {
    // Checked before the database is opened. With 99,999 citations held, one more is accepted; the
    // next call throws.
    if (m_citations.size() >= kMaxCitationsPerObject)
        CAutomationArgException::Throw(CAutomationArgException::limitsExceeded,
                                       "An object holds at most 100,000 citations.");
    DBDocument* db = DatabaseByPath(m_app, reference.m_path, m_nOpenFlags);
    // Held at once, so that a database opened for this call is released again if the record check
    // or the option parsing throws.
    CDocumentPtr held(db);
    CheckRecordInDatabase(*db, reference);
    const CCitationOptions parsed = ParseCitationOptions(options);
    // Databases are compared by document pointer, so one cited many times is stored once. The
    // stored reference keeps it open until this object goes, which the later marking of records
    // relies on.
    const bool known = std::any_of(m_databases.begin(), m_databases.end(),
                                   [&](const CDocumentPtr& p) { return p.Get() == db; });
    if (!known) m_databases.push_back(held);
    m_citations.emplace_back(db, reference.m_id, 0, joined, parsed);
}

void CGenerateBibliographyObject::SpecifyReferenceListFormat(const CCitationSettings& settings,
                                                             std::int16_t kind) {
    m_settings = settings;
    m_kind = kind;
}

void CGenerateBibliographyObject::GenerateCitationsAndList() {
    // The previous run's file goes before a new one is made, so a client
    // that runs again and again leaves one file behind at most.
    RemoveReferenceListFile();
    // The run writes into locals. If it throws, the earlier formatted citations and all marked
    // sets stay as they were, but the earlier list file is already gone and its name is empty.
    CStyledStringArray formatted;
    CString fileName;
    GenerateCitationOutput(m_citations, m_settings, m_kind, formatted, fileName);
    m_formatted = formatted;
    m_fileName = fileName;
    // All sets are emptied before any record is marked. Clearing inside the citation loop would
    // wipe marks made for earlier citations of the same database. The views are told last, once
    // for each database, when the sets are complete.
    for (const CDocumentPtr& held : m_databases)
        static_cast<DBDocument*>(held.Get())->GetDatabase().GetMarkedRecords().RemoveAll();
    for (const CCitationItem& citation : m_citations)
        citation.m_pDatabase->GetDatabase().GetMarkedRecords().Add(citation.m_nRecordID);
    for (const CDocumentPtr& held : m_databases) held->UpdateAllViews(nullptr, kHintMarkedSetChanged);
}

const CStyledString& CGenerateBibliographyObject::GetFormattedCitation(std::int16_t index) const {
    // Positions start at 0: after a run with three citations, 0 to 2 are valid and 3 throws.
    if (index < 0 || index >= m_formatted.GetSize())
        throw CAutomationException(LoadStringResource(kMsgCitationOutOfRange));
    return m_formatted.GetAt(index);
}

void CGenerateBibliographyObject::GetDefaultLayouts(const CString& stylePath, CRefListSettings& settings,
                                                    CCitationFormat& format) {
    CDocumentPtr held(m_app.OpenOutputStyle(stylePath, kOpenNoWindow));
    // A null or different document ends in a user exception, for which the caller sees an empty
    // description.
    auto* style = dynamic_cast<COutputStyleDoc*>(held.Get());
    if (style == nullptr) throw CUserException();
    // A copy, so that setting the order below does not alter the open style document.
    CRefListSettings refList = style->m_refListSettings;
    refList.m_nOrder = 2;
    const CInTextSection& inText = style->m_inTextSection;
    CCitationFormat citation;
    citation.m_nSortOrder = inText.m_nSortOrder;
    citation.m_leftDelimiter = inText.m_leftDelimiter;
    citation.m_rightDelimiter = inText.m_rightDelimiter;
    citation.m_separator = inText.m_separator;
    citation.m_bNumberRanges = inText.m_bNumberRanges;
    citation.m_rangeSeparator = inText.m_rangeSeparator;
    // The caller's objects are assigned only here, so a failure to open the style leaves them
    // unchanged.
    settings = refList;
    format = citation;
}

// ---- Workform Server -----------------------------------------------------------------

const CWorkform& CWorkformServerObject::Nth(std::int16_t n) {
    const CWorkformList& list = GetWorkformList();
    // Positions start at 0, so a list of three workforms accepts 0 to 2.
    if (n < 0 || n >= list.GetCount())
        CAutomationArgException::Throw(CAutomationArgException::invalidArgs, "No workform is at that position.");
    return list.GetAt(n);
}

const CString& CWorkformServerObject::FieldName(const CWorkform& workform, std::int16_t field) {
    if (field < 1 || field > kWorkformFieldCount)
        CAutomationArgException::Throw(CAutomationArgException::invalidArgs, "Fields are numbered 1 to 45.");
    return workform.GetFieldName(field);
}

BOOL CWorkformServerObject::WorkformExists(std::int16_t number) {
    // FindByID gives the default workform for an unknown number, and its id of -1 is what tells
    // the two apart. Asking for -1 itself therefore gives FALSE.
    return GetWorkformList().FindByID(number).GetID() != -1 ? TRUE : FALSE;
}

CString CWorkformServerObject::GetWorkformTitle(std::int16_t number) {
    // An unknown number does not throw here but gives the default workform's title, so callers who
    // need to know must ask WorkformExists.
    return GetWorkformList().FindByID(number).GetTitle();
}

CString CWorkformServerObject::GetWorkformFieldName(std::int16_t number, std::int16_t field) {
    return FieldName(GetWorkformList().FindByID(number), field);
}

std::int16_t CWorkformServerObject::GetWorkformCount() {
    // Capped at 32,767 because the result is a 16-bit signed number; a count of 40,000 would
    // otherwise come out as -25,536.
    return static_cast<std::int16_t>(std::min(GetWorkformList().GetCount(), 0x7FFF));
}

std::int16_t CWorkformServerObject::GetNthWorkformID(std::int16_t n) {
    return Nth(n).GetID();
}

CString CWorkformServerObject::GetNthWorkformTitle(std::int16_t n) {
    return Nth(n).GetTitle();
}

CString CWorkformServerObject::GetNthWorkformFieldName(std::int16_t n, std::int16_t field) {
    return FieldName(Nth(n), field);
}

BOOL CWorkformServerObject::FieldInWorkform(std::int16_t number, std::int16_t field) {
    // A field counts as absent when its name is exactly "---". An unknown workform number tests
    // the default workform, and a field outside 1 to 45 throws instead of giving FALSE.
    return GetWorkformFieldName(number, field) != "---" ? TRUE : FALSE;
}

namespace {
std::vector<BYTE> WorkformImage(const CWorkform& workform) {
    // WriteImage takes a non-const object because Serialize serves both directions, while the list
    // hands out const workforms; hence the copy.
    CWorkform copy(workform);
    return WriteImage(copy);
}
}  // namespace

std::vector<BYTE> CWorkformServerObject::GetDefaultWorkform() {
    return WorkformImage(GetWorkformList().GetDefault());
}

std::vector<BYTE> CWorkformServerObject::GetWorkform(std::int16_t number) {
    return WorkformImage(GetWorkformList().FindByID(number));
}

std::vector<BYTE> CWorkformServerObject::GetNthWorkform(std::int16_t n) {
    return WorkformImage(Nth(n));
}

// ---- Import Interface ----------------------------------------------------------------

namespace {

// The record image into record: read into a detached temporary first, so
// that a truncated image, a bad field index or bytes left over change
// nothing. The image holds the times, the workform, the record number and
// the non-empty fields; the record's id stays. An image of the old form
// holds no times: the record keeps its own.
void ReadRecordImage(std::span<const BYTE> image, DBRecord& record) {
    DBRecord temporary;
    temporary.m_bAutoDelete = false;
    temporary.SetCreated(record.GetCreated());
    temporary.SetModified(record.GetModified());
    ReadWholeImage(image, temporary);
    record.SetCreated(temporary.GetCreated());
    record.SetModified(temporary.GetModified());
    record.SetWorkformID(temporary.GetWorkformID());
    record.SetRecordNumber(temporary.GetRecordNumber());
    // Empty fields are skipped, so whatever the record already holds in them stays.
    for (int n = 1; n <= kRecordFieldCount; ++n)
        if (!temporary.GetField(n).IsEmpty()) record.SetField(n, temporary.GetField(n));
}

}  // namespace

CImportInterfaceObject::CImportInterfaceObject(DBDocument& database) : m_database(&database) {}

DBDocument& CImportInterfaceObject::GetDatabase() const {
    return *static_cast<DBDocument*>(m_database.Get());
}

BOOL CImportInterfaceObject::BeginImport(BOOL discardDuplicates) {
    DBDocument& doc = GetDatabase();
    // Emptied at the start so that, as AddRecord marks what it saves, the set comes to show the
    // records of this import.
    doc.GetDatabase().GetMarkedRecords().RemoveAll();
    doc.UpdateAllViews(nullptr, kHintMarkedSetChanged);
    m_bDiscardDuplicates = discardDuplicates;
    return TRUE;
}

BOOL CImportInterfaceObject::AddRecord(std::span<const BYTE> image, std::int32_t& recordId) {
    DBDocument& doc = GetDatabase();
    DBRecord* record = doc.OpenRecord(-1, FALSE);
    if (record == nullptr) return FALSE;
    DBRecordReference hold(record);  // a record not stored closes with it
    // Must be read before the image overwrites it. If the new record was given number 12 and the
    // image holds 0, the record ends up with 12; an image number of 7 is kept as 7.
    const LONG newNumber = record->GetRecordNumber();
    ReadRecordImage(image, *record);
    if (record->GetRecordNumber() == 0) record->SetRecordNumber(newNumber);
    // Done before the duplicate check and the save, so that both work on the remapped record.
    RemapJournalTitleField(*record, nullptr);
    DBDatabase& db = doc.GetDatabase();
    // The caller's flag and the user's setting must both be on before the database is asked about
    // duplicates. A discarded duplicate counts as handled: the result is TRUE and only the id of
    // -1 shows that nothing was stored.
    if (m_bDiscardDuplicates && g_DiscardDuplicates.Get() != 0 && db.IsDuplicate(*record)) {
        recordId = -1;
        return TRUE;
    }
    // On failure the record is not marked and recordId is not written; hold then lets go of the
    // record.
    if (!record->Save(-1, 0)) return FALSE;
    // Marked only after the save, because the id used here is that of the stored record.
    db.GetMarkedRecords().Add(static_cast<int>(record->GetRecordID()));
    recordId = record->GetRecordID();
    return TRUE;
}

void CImportInterfaceObject::EndImport() {
    // AddRecord does not commit, so an import has to end with this call, once after the last
    // record and not after each one.
    GetDatabase().CommitAfterSave();
}

#pragma once
// The automation objects' own logic, without the bus: what another program
// (a word-processor add-in, a script) asks of the running application. The
// bus adaptors (interchange/ui) read the arguments through the wire form
// (automation_wire.h), call these and write the results back.
//
//   CMatchCitationObject     finds records to cite, makes citation markers,
//                            lists the marked records of the active list
//   CGenerateBibliographyObject  collects citations, runs the citing run,
//                            hands out the formatted citations and the
//                            reference-list file (owned: deleted when a new
//                            run starts and when the object goes)
//   CWorkformServerObject    reads the global workform list
//   CImportInterfaceObject   adds records, given as record images, to one
//                            database (the tagged transfer component and
//                            other importers store through it)
//
// Errors. A method that fails throws; AutomationDescription gives the text
// the caller sees: empty for a user exception (the application has told the
// user already), an exception's own message otherwise, at most 511
// characters. Arguments out of range are CAutomationArgException
// (InvalidArgs, LimitsExceeded) and never touch any state.
//
// The program is single-threaded; these objects are too.

#include <cstdint>
#include <span>

#include "bibliography/bibliography_settings.h"
#include "citations/citation_item.h"
#include "framework/document_ptr.h"
#include "interchange/automation_wire.h"
#include "platform/core/exceptions.h"
#include "platform/core/types.h"
#include "storage/value/styled_string.h"
#include "storage/value/styled_string_array.h"

class CBibrexApp;
class CWorkform;
class DBDocument;

inline constexpr UINT kMsgCitationNotInDatabase = 4127;
inline constexpr UINT kMsgCitationOutOfRange = 4126;
// A search that stops at a database giving more hits than this.
inline constexpr int kMaxMatchesPerDatabase = 500;
inline constexpr std::size_t kMaxAutomationDescription = 511;

// A failure with the description the caller sees.
class CAutomationException : public CException {
public:
    explicit CAutomationException(CString description) : m_description(std::move(description)) {}
    bool GetErrorMessage(CString& text) const override {
        text = m_description;
        return true;
    }
    CString m_description;
};

// The description of any exception as the caller sees it (see above).
CString AutomationDescription(const CException& e);

class CMatchCitationObject {
public:
    // Databases are opened through the application with nOpenFlags (0: an
    // open one is used, any other opens in a window).
    explicit CMatchCitationObject(CBibrexApp& app, UINT nOpenFlags = 0) : m_app(app), m_nOpenFlags(nOpenFlags) {}

    // The records of text in the database at path, or in every open
    // database in the template's order when path is empty. A database with
    // more than 500 hits sets the more flag and ends the search.
    CRecordMatchList FindMatchingRecords(const CString& text, const CString& path);
    // "{label #number options}" for the referenced record.
    CStyledString GetUnformattedCitation(const CRecordReference& reference, const CString& options);
    // The marked records of the record list the user has active (null: no
    // record list is active), in ascending id.
    static CRecordReferenceList GetMarkedRecords(DBDocument* activeList);

private:
    CBibrexApp& m_app;
    UINT m_nOpenFlags;
};

class CGenerateBibliographyObject {
public:
    explicit CGenerateBibliographyObject(CBibrexApp& app, UINT nOpenFlags = 0)
        : m_app(app), m_nOpenFlags(nOpenFlags) {}
    ~CGenerateBibliographyObject();
    CGenerateBibliographyObject(const CGenerateBibliographyObject&) = delete;
    CGenerateBibliographyObject& operator=(const CGenerateBibliographyObject&) = delete;

    // LimitsExceeded beyond 100,000 citations; 4127 when the database does
    // not hold the record; nothing is added on a failure.
    void AddCitation(const CRecordReference& reference, const CString& options, BOOL joined);
    void SpecifyReferenceListFormat(const CCitationSettings& settings, std::int16_t kind);
    // Deletes the previous run's file first; on success the marked set of
    // each cited database is exactly its cited records.
    void GenerateCitationsAndList();
    // 4126 for an index out of range.
    const CStyledString& GetFormattedCitation(std::int16_t index) const;
    const CString& GetReferenceListFilename() const { return m_fileName; }
    // The style's reference-list settings (order 2) and in-text punctuation.
    void GetDefaultLayouts(const CString& stylePath, CRefListSettings& settings, CCitationFormat& format);
    // Deletes the reference-list file (if any).
    void RemoveReferenceListFile();

    int GetCitationCount() const { return static_cast<int>(m_citations.size()); }

private:
    CBibrexApp& m_app;
    UINT m_nOpenFlags;
    std::vector<CDocumentPtr> m_databases;  // each cited database once, in first-cited order
    CCitationItemArray m_citations;
    CCitationSettings m_settings;
    int m_kind = 0;
    CStyledStringArray m_formatted;
    CString m_fileName;
};

// The global workform list. Numbers not in the list give the built-in
// "<Default>" workform; positions outside 0..count-1 and fields outside
// 1..45 are InvalidArgs.
class CWorkformServerObject {
public:
    static BOOL WorkformExists(std::int16_t number);
    static CString GetWorkformTitle(std::int16_t number);
    static CString GetWorkformFieldName(std::int16_t number, std::int16_t field);
    static std::int16_t GetWorkformCount();
    static std::int16_t GetNthWorkformID(std::int16_t n);
    static CString GetNthWorkformTitle(std::int16_t n);
    static CString GetNthWorkformFieldName(std::int16_t n, std::int16_t field);
    static BOOL FieldInWorkform(std::int16_t number, std::int16_t field);
    static std::vector<BYTE> GetDefaultWorkform();
    static std::vector<BYTE> GetWorkform(std::int16_t number);
    static std::vector<BYTE> GetNthWorkform(std::int16_t n);

private:
    static const CWorkform& Nth(std::int16_t n);
    static const CString& FieldName(const CWorkform& workform, std::int16_t field);
};

// Records added to one database, one image at a time. The object holds a
// counted reference on the database document for as long as it lives.
//
//   BeginImport  empties the marked set (views get hint 0x8001) and stores
//                whether duplicates are to be discarded
//   AddRecord    a new record from a DBRecord image (Serialize's form): the
//                image is read whole or not at all (a bad one throws and
//                stores nothing); a record number 0 takes the number the new
//                record was given; the journal-title field is remapped
//                without a table. With the flag set, the "Discard
//                Duplicates" setting on and a duplicate in the database's
//                duplicate index, nothing is stored and the id is -1; else
//                the record is saved as new (not committed) and marked.
//   EndImport    commits the database (views get hint 0x8000)
class CImportInterfaceObject {
public:
    explicit CImportInterfaceObject(DBDocument& database);

    BOOL BeginImport(BOOL discardDuplicates);
    // FALSE when no new record could be opened or its save failed (the
    // save has reported why); recordId is then left as it was.
    BOOL AddRecord(std::span<const BYTE> image, std::int32_t& recordId);
    void EndImport();

    DBDocument& GetDatabase() const;

private:
    CDocumentPtr m_database;
    BOOL m_bDiscardDuplicates = FALSE;
};

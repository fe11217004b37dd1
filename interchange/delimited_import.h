#pragma once
// Import of delimited text (delimited_format.h, delimited_export.h) into a
// database: workform definition rows at the start of the file create the
// workforms that are missing, then every record line becomes a new record.
//
// The file is read whole into memory as Windows-1252 bytes; a file that
// starts with the UTF-8 byte-order mark, or is valid UTF-8 holding a
// multi-byte character, is decoded first. Offsets below are byte positions
// in those bytes. Refused before anything is made, each naming the line: a
// file of 2 GiB or more, a NUL or other control byte (TAB, CR, LF and the
// format's own characters aside), and in a UTF-8 file a character that
// Windows-1252 lacks.
//
// Line ends: with the terminator CR, a lone LF outside a quoted item also
// ends a record or a definition row, and a quote followed by LF closes an
// item; CR LF is one end.
//
// Errors met while reading stop the import with their message (4105-4111,
// or ours for a field over 4 MiB, a record too large for the record store
// and more than 100 new workforms): what was stored before stays, is marked
// and counted. Nothing is rolled back. The importer keeps the position
// where it stopped and its line.
//
// A run's state per user-defined workform letter U..Z: the workform chosen
// for it (-1 none yet), so the question is asked once per letter.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "interchange/delimited_format.h"
#include "platform/core/types.h"
#include "storage/value/record_set.h"

class DBBulkAdd;
class DBDatabase;
class DBDocument;
class DBRecord;

// What the import asks of the database it fills.
class IDelimitedImportTarget {
public:
    virtual ~IDelimitedImportTarget() = default;
    virtual DBDatabase& GetImportDatabase() = 0;
    // A new record of the database, not shown, unreferenced (nullptr: none).
    virtual DBRecord* OpenNewRecord() = 0;
    // The name message 4112 gives the database.
    virtual CString GetImportTitle() = 0;
    // After the import: hint 0x8000 to the windows.
    virtual void OnRecordsImported() {}
};

// A bare database (tools, tests, benchmarks).
class CDatabaseImportTarget : public IDelimitedImportTarget {
public:
    CDatabaseImportTarget(DBDatabase& database, CString title)
        : m_database(database), m_title(std::move(title)) {}
    DBDatabase& GetImportDatabase() override { return m_database; }
    DBRecord* OpenNewRecord() override;
    CString GetImportTitle() override { return m_title; }

private:
    DBDatabase& m_database;
    CString m_title;
};

// The question for a user-defined workform letter: chosen gets one of the
// titles; false is Cancel. The window layer installs the dialog; without
// one the answer is Cancel.
class IChooseWorkformPrompt {
public:
    virtual ~IChooseWorkformPrompt() = default;
    virtual bool ChooseWorkform(const CString& label, const CStringArray& titles, CString& chosen) = 0;
};
IChooseWorkformPrompt& ChooseWorkformPrompt();
IChooseWorkformPrompt* SetChooseWorkformPrompt(IChooseWorkformPrompt* prompt);

struct CByteSpan {
    std::int32_t start = 0;
    std::int32_t end = 0;
    bool IsEmpty() const { return end <= start; }
    std::int32_t Length() const { return end - start; }
};

struct CRecordSpans {
    std::int32_t count = 0;
    CByteSpan workformSpan;
    CByteSpan recordNumberSpan;
    std::array<CByteSpan, 45> fieldSpans{};
    // The workform the record's column names, once resolved (shared by the
    // parser and CreateRecord, so the letter question comes once).
    bool resolved = false;
    std::optional<int> workform;
};

// Limits of one import.
inline constexpr std::int64_t kMaxImportFileBytes = std::int64_t{1} << 31;
inline constexpr std::int32_t kMaxImportFieldBytes = 4 * 1024 * 1024;
inline constexpr int kMaxNewWorkformsPerImport = 100;
// Files from this size into an empty database without duplicate criteria
// (or with duplicates kept) are stored by one bulk add.
inline constexpr std::size_t kBulkImportBytes = 256 * 1024;

// Messages.
inline constexpr UINT kMsgBadDefinition = 4105;
inline constexpr UINT kMsgCannotProcess = 4106;
inline constexpr UINT kMsgFileEnded = 4107;
inline constexpr UINT kMsgTooManyFields = 4108;
inline constexpr UINT kMsgTooFewFields = 4109;
inline constexpr UINT kMsgBadRecordNumber = 4110;
inline constexpr UINT kMsgBadWorkform = 4111;
inline constexpr UINT kMsgImported = 4112;
inline constexpr UINT kMsgNoRecordsFound = 4113;
inline constexpr UINT kMsgImportFileTooLarge = 4160;
inline constexpr UINT kMsgImportControlByte = 4161;
inline constexpr UINT kMsgImportUnmappableChar = 4162;
inline constexpr UINT kMsgImportFieldTooLong = 4163;
inline constexpr UINT kMsgImportRecordTooLarge = 4164;
inline constexpr UINT kMsgImportTooManyWorkforms = 4165;
inline constexpr UINT kMsgImportWorkformFileAppeared = 4166;
inline constexpr UINT kCaptionImporting = 5323;

// The program's bytes of a file's bytes: decoded from UTF-8 (see above) or
// taken as they are. On a character Windows-1252 lacks: nullopt, with
// *badOffset the offset in the file's bytes.
std::optional<std::vector<BYTE>> DecodeImportText(std::span<const BYTE> raw, std::size_t* badOffset);
// The line (1-based) of offset in bytes, by the line ends above.
long LineOfOffset(std::span<const BYTE> bytes, std::size_t offset);

class CDelimitedImporter {
public:
    CDelimitedImporter();
    ~CDelimitedImporter();
    // The whole import over bytes (the program's text). fileName names the
    // file in message 4112. Shows its messages; TRUE when it ran to the end
    // of the file (or to Cancel).
    BOOL Import(IDelimitedImportTarget& target, std::span<const BYTE> bytes, const CString& fileName,
                char separator, char terminator, char quoteChar, char replacementChar, BOOL quoteFields,
                BOOL includeRecordNumber, BOOL allFields, BOOL includeWorkform);

    // The steps (positions are in the bytes given to Import).
    BOOL ReadWorkformDefinition(CRecordSpans& spans);
    void CreateWorkformFromDefinition(const CRecordSpans& spans);
    BOOL ParseUnquotedRecord(CRecordSpans& spans);
    BOOL ParseQuotedRecord(CRecordSpans& spans);
    BOOL ResolveWorkform(CRecordSpans& spans, int& number);
    BOOL ParseRecordNumber(const CRecordSpans& spans, LONG& number);
    LONG CreateRecord(CRecordSpans& spans);

    // What the run reached.
    int GetWorkformsCreated() const { return m_nWorkformsCreated; }
    int GetImportedCount() const { return m_imported.GetCount(); }
    int GetDiscardedCount() const { return m_nDiscarded; }
    const DBRecordSet& GetImportedSet() const { return m_imported; }
    // The message that stopped the import (0: none) and its text as shown.
    UINT GetErrorId() const { return m_nErrorId; }
    const CString& GetErrorText() const { return m_errorText; }
    // The line where the import stopped (with an error: the line of the
    // record or row being read).
    long GetStopLine() const;
    bool WasCancelled() const { return m_bCancelled; }
    // The import stopped before the end of the file (an error, or Cancel of
    // the letter question).
    bool IsStopped() const { return m_bStopped; }
    // The workform remembered for a letter U..Z (index 0..5), -1 none.
    int GetLetterChoice(int index) const { return m_letters.at(static_cast<std::size_t>(index)); }

    // Shows id (our messages get the line and field number as %1 and %2)
    // and throws CUserException.
    [[noreturn]] void Fail(UINT id, std::size_t offset, int field = 0);
    // The same with a text as %2 (a file name).
    [[noreturn]] void Fail(UINT id, std::size_t offset, const CString& insert2);
    // The same with the line given (a line of the file's own bytes).
    [[noreturn]] void FailAtLine(UINT id, long line, int field = 0);

private:
    [[noreturn]] void FailWith(UINT id, long line, const CString& insert2);
    BYTE At(std::size_t pos) const { return m_bytes[pos]; }
    bool AtEnd() const { return m_pos >= m_bytes.size(); }
    // A lone LF stands for CR when the terminator is CR.
    bool IsTerminator(BYTE c) const;
    // Takes a completed column in the record's order; the field checks.
    void TakeColumn(CRecordSpans& spans, CByteSpan column, int& expected);
    BOOL FinishRecord(const CRecordSpans& spans, int expected);
    CString SpanText(CByteSpan span) const;
    void CheckPrescan();

    IDelimitedImportTarget* m_pTarget = nullptr;
    std::span<const BYTE> m_bytes;
    std::size_t m_pos = 0;
    std::size_t m_recordStart = 0;
    BYTE m_sep = '\t';
    BYTE m_term = '\r';
    BYTE m_quote = 0;
    BOOL m_bIncludeRecordNumber = FALSE;
    BOOL m_bAllFields = FALSE;
    BOOL m_bIncludeWorkform = FALSE;
    std::array<int, 6> m_letters{-1, -1, -1, -1, -1, -1};
    DBRecordSet m_imported;
    int m_nDiscarded = 0;
    int m_nWorkformsCreated = 0;
    UINT m_nErrorId = 0;
    CString m_errorText;
    std::size_t m_errorPos = 0;
    bool m_bDiscardDuplicates = true;
    std::unique_ptr<DBBulkAdd> m_pBulk;
    long m_nStopLine = 0;
    // The record being parsed: columns taken, the workform its fields follow.
    bool m_workformTaken = false;
    bool m_numberTaken = false;
    int m_expectedWorkform = -1;
    bool m_bStopped = false;
    bool m_bCancelled = false;
};

// Opens the file at path and imports it into the document (or target);
// every failure is reported. The importer is returned for its counts.
void ImportDelimitedFile(DBDocument* document, const CString& path, const CDelimitedFormat& format);
void ImportDelimitedFile(IDelimitedImportTarget& target, const CString& path, const CDelimitedFormat& format,
                         CDelimitedImporter& importer);

#pragma once
// The steps of the tagged-file transfer, as the component bibrex-tagged-
// transfer serves them (ids 1-11 on its bus object), without the bus: a
// tagged text file read by a ".cfg" description (tagged_format.h,
// tagged_reader.h) and its records handed one by one to the program that
// stores them (ITaggedImportTarget).
//
// States and the steps that move between them:
//
//   new --Initialize--> ready --SetImportFile, SetImportFormat,
//                               SetTargetDatabase (each once or again)--> ready
//   ready --BeginImport (all three set, target opened)--> importing
//   importing --ProcessFile (a slice of records; TRUE while more remain)--> importing
//   importing --ProcessFile at the end of the file--> done      (FALSE, no error)
//   importing --ProcessFile meeting an error--> failed          (FALSE, LastError)
//   importing, done, failed --EndImport (target ended, closed)--> ended
//   any --Initialize--> ready (an import under way is ended first)
//
// Every FALSE leaves its reason in LastError() (empty only for the FALSE
// that says the file is done); a step called out of order is FALSE with a
// text that says what must come first. Progress is in bytes of the file
// (below 2 GiB, so it fits a long). A record the target discards as a
// duplicate (record id -1) is counted as discarded, any other as imported.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>

#include "interchange/tagged_format.h"
#include "interchange/tagged_reader.h"
#include "platform/core/types.h"

// The program that stores the records: the component drives the program's
// import object over the bus; tests use a database directly. Each call may
// throw a CException whose message says what went wrong.
class ITaggedImportTarget {
public:
    virtual ~ITaggedImportTarget() = default;
    // The import object of the database at path; false when the program
    // gave none (it could not open or create the database).
    virtual bool Open(const CString& databasePath) = 0;
    virtual bool BeginImport(bool discardDuplicates) = 0;
    // One record image (DBRecord's form); false when it was not stored.
    // recordId is the new record's id, -1 for a discarded duplicate.
    virtual bool AddRecord(std::span<const BYTE> image, long& recordId) = 0;
    virtual void EndImport() = 0;
    // Lets go of the import object (also when EndImport was not reached).
    virtual void Close() = 0;
};

// A record as the image the import object reads: the workform, record
// number 0 (the database gives the next one), both times now, the fields.
std::vector<BYTE> TaggedRecordImage(const CTaggedRecord& record, std::int32_t now);

class CTaggedTransfer {
public:
    // Records handed to the target by one ProcessFile.
    static constexpr int kRecordsPerSlice = 64;

    explicit CTaggedTransfer(ITaggedImportTarget& target);
    ~CTaggedTransfer();
    CTaggedTransfer(const CTaggedTransfer&) = delete;
    CTaggedTransfer& operator=(const CTaggedTransfer&) = delete;

    BOOL Initialize();
    BOOL SetTargetDatabase(const CString& path);
    BOOL SetImportFormat(const CString& path);
    BOOL SetImportFile(const CString& path);
    BOOL BeginImport();
    BOOL ProcessFile();
    void EndImport();
    long GetProgressMax() const { return static_cast<long>(m_nFileSize); }
    long GetProgressValue() const;
    long GetImportedCount() const { return m_nImported; }
    long GetDiscardedCount() const { return m_nDiscarded; }
    const CString& LastError() const { return m_strLastError; }

private:
    enum class State { fresh, ready, importing, done, failed, ended };

    BOOL Refuse(const CString& why);
    void CloseTarget();

    ITaggedImportTarget& m_target;
    State m_state = State::fresh;
    bool m_bTargetOpen = false;
    CString m_strDatabase;
    CString m_strFileName;
    std::optional<CTaggedFormat> m_format;
    std::unique_ptr<CTaggedFileInput> m_input;
    std::unique_ptr<CTaggedReader> m_reader;
    std::uint64_t m_nFileSize = 0;
    long m_nImported = 0;
    long m_nDiscarded = 0;
    CString m_strLastError;
};

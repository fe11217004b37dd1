#pragma once
// The global record operations: the changes Global Edit, Global
// Find/Replace, Global Change Workform and Global Move Field make to each
// marked record, and Renumber Database's walk over every record in the order
// of a sort slot. The dialogs and the command frame around them are in
// global_ops_commands.h.
//
// Separators join two pieces of text in a field: "//" in the author fields
// 1, 7, 16 and 30, "/" in the keywords field 45, one space in every other
// field.
//
// Every per-record step that changed its record sends hint 0 to the record's
// own views (an editor open on the record shows the change), saves the
// record in place with no duplicate test and, once it is stored, adds one to
// its settings' count; a failed save ends the pass (uncounted). An unchanged
// record is neither counted nor saved.

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "platform/core/types.h"
#include "storage/db/record_operation.h"
#include "storage/db/sort_index_def.h"
#include "storage/value/field_set.h"

class BTPagedFile;
class DBDatabase;
class CWorkform;
class DBRecord;

// ---- separators and text search ---------------------------------------------------

// The separator of field (1..45): "//", "/" or " ".
std::string_view GetFieldSeparator(int field);

// Global Edit: whether text added at the beginning (mode 0) or the end (mode
// 1) of field needs separator between them. Never for an empty field; mode
// 0 not when text ends or field begins with the separator, mode 1 not when
// text begins or field ends with it. Exact comparisons.
bool NeedsFieldSeparator(std::string_view field, std::string_view text, std::string_view separator, int mode);

// Global Move Field: whether source put at the beginning (mode 0) or the end
// (mode 1) of destination needs separator. Never for an empty destination;
// mode 0 not when source ends or destination begins with it, mode 1 not when
// destination ends or source begins with it.
bool NeedsMoveSeparator(std::string_view source, std::string_view destination, std::string_view separator,
                        int mode);

struct FoundText {
    int start = 0;
    int end = 0;
};
// The first occurrence of pattern in text: a plain substring search from
// the left (both lower-cased first without matchCase); with wholeWords a
// candidate counts only when it is not joined to a letter or digit on
// either side (a candidate whose own first or last character is not a
// letter or digit is not joined on that side). None for an empty pattern or
// text.
std::optional<FoundText> FindFieldText(std::string_view text, std::string_view pattern, bool wholeWords,
                                       bool matchCase);

// ---- the dialog settings (program-wide, kept while the program runs) ------------

struct CGlobalEditSettings {
    enum Mode : std::int16_t { kAddToBeginning = 0, kAddToEnd = 1, kReplaceField = 2, kClearField = 3 };
    CFieldSet fields;
    CString text;
    std::int16_t mode = kAddToBeginning;
    int changed = 0;
};

struct CGlobalReplaceSettings {
    CFieldSet fields;
    CString findText;
    CString replaceText;
    BOOL matchCase = FALSE;
    BOOL wholeWords = FALSE;
    int changed = 0;
};

struct CMoveFieldSettings {
    enum Mode : std::int16_t { kToBeginning = 0, kToEnd = 1, kReplaceDestination = 2 };
    BYTE source = 1;
    BYTE destination = 1;
    std::int16_t mode = kToBeginning;
    int changed = 0;
};

struct CChangeWorkformSettings {
    std::int16_t workform = 0;
    int changed = 0;
};

CGlobalEditSettings& GetGlobalEditSettings();
CGlobalReplaceSettings& GetGlobalReplaceSettings();
CMoveFieldSettings& GetMoveFieldSettings();
CChangeWorkformSettings& GetChangeWorkformSettings();
// Back to the initial values (tests).
void ResetGlobalOperationSettings();

// ---- the per-record changes (no saving) -------------------------------------------

// Each edits record as its command does and returns whether the record
// counts as changed. workform: the record's workform.
bool ApplyGlobalEdit(DBRecord& record, const CWorkform& workform, const CGlobalEditSettings& settings);
bool ApplyGlobalReplace(DBRecord& record, const CGlobalReplaceSettings& settings);
bool ApplyMoveField(DBRecord& record, const CWorkform& workform, const CMoveFieldSettings& settings);
// Replaces every occurrence in field (1..45) of its record; the number of
// replacements.
int ReplaceInField(CStyledString& value, int field, const CGlobalReplaceSettings& settings);

// A pass's saves share commits: the database commits when a second has gone
// since the last commit (and once more at the end of the pass), so that a
// crash loses at most the last second's records and never half of one.
class CPassCommitPacer {
public:
    void AfterSave(DBDatabase& db);
    // The time from one commit to the next (one second; tests shorten it).
    static std::chrono::milliseconds GetInterval();
    static void SetInterval(std::chrono::milliseconds interval);

private:
    std::chrono::steady_clock::time_point m_last = std::chrono::steady_clock::now();
};

// ---- the operations over the marked set ---------------------------------------------

// The shared step: apply the change; a changed record's views get hint 0, it
// is saved in place (its result is the step's) and, once stored, counted.
class DBGlobalRecordOperation : public DBRecordOperation {
public:
    DBGlobalRecordOperation(DBRecordDocumentSource* document, DBRecordSet* records, int* changed)
        : DBRecordOperation(document, records), m_pChanged(changed) {}
    BOOL ProcessRecord(DBRecord* record) override;
    // Set by a save that failed (the pass stopped there, not by Cancel).
    BOOL SaveFailed() const { return m_bSaveFailed; }

protected:
    virtual bool Apply(DBRecord& record) = 0;

private:
    int* m_pChanged;
    CPassCommitPacer m_pacer;
    BOOL m_bSaveFailed = FALSE;
};

class DBGlobalEditOperation : public DBGlobalRecordOperation {
public:
    DBGlobalEditOperation(DBRecordDocumentSource* document, DBRecordSet* records, CGlobalEditSettings* settings)
        : DBGlobalRecordOperation(document, records, &settings->changed), m_pSettings(settings) {}

protected:
    bool Apply(DBRecord& record) override;

private:
    CGlobalEditSettings* m_pSettings;
};

class DBGlobalReplaceOperation : public DBGlobalRecordOperation {
public:
    DBGlobalReplaceOperation(DBRecordDocumentSource* document, DBRecordSet* records,
                             CGlobalReplaceSettings* settings)
        : DBGlobalRecordOperation(document, records, &settings->changed), m_pSettings(settings) {}

protected:
    bool Apply(DBRecord& record) override { return ApplyGlobalReplace(record, *m_pSettings); }

private:
    CGlobalReplaceSettings* m_pSettings;
};

class DBChangeWorkformOperation : public DBGlobalRecordOperation {
public:
    DBChangeWorkformOperation(DBRecordDocumentSource* document, DBRecordSet* records,
                              CChangeWorkformSettings* settings)
        : DBGlobalRecordOperation(document, records, &settings->changed), m_pSettings(settings) {}

protected:
    bool Apply(DBRecord& record) override;

private:
    CChangeWorkformSettings* m_pSettings;
};

class DBMoveFieldOperation : public DBGlobalRecordOperation {
public:
    DBMoveFieldOperation(DBRecordDocumentSource* document, DBRecordSet* records, CMoveFieldSettings* settings)
        : DBGlobalRecordOperation(document, records, &settings->changed), m_pSettings(settings) {}

protected:
    bool Apply(DBRecord& record) override;

private:
    CMoveFieldSettings* m_pSettings;
};

// ---- Renumber ------------------------------------------------------------------------

// True when the definition has a record-number key: saving a renumbered
// record moves its key in such a slot, so the walk reads a copy.
bool SortSpecHasRecordNumber(const DBSortSpec& spec);

// Numbers the records of a set in ascending order of a built sort slot:
// start, start + increment, ... Each record's views get hint 0 and it is
// saved in place; a failed save stops the walk. When the slot's definition
// has a record-number key the walk reads a copy of the slot's keys in a
// temporary paged file (made in the constructor, which throws the file
// exception with its path when it cannot be made), closed and deleted when
// the operation goes.
class DBRenumberOperation : public DBSortedRecordOperation {
public:
    DBRenumberOperation(DBRecordDocumentSource* document, DBSortIndex* slot, const DBRecordSet& records,
                        LONG start, LONG increment);
    ~DBRenumberOperation() override;

    BOOL ProcessRecord(DBRecord* record) override;

    // The temporary file's path ("" when the walk reads the slot itself).
    const CString& GetTempFilePath() const { return m_tempPath; }
    BOOL SaveFailed() const { return m_bSaveFailed; }
    int GetRenumberedCount() const { return m_nRenumbered; }

private:
    void MakeSnapshot(DBSortIndex& slot);
    void RemoveSnapshot() noexcept;

    std::int64_t m_nNext;
    LONG m_nIncrement;
    std::unique_ptr<BTPagedFile> m_pTempFile;
    std::unique_ptr<DBSortIndex> m_pCopy;
    CString m_tempPath;
    CPassCommitPacer m_pacer;
    BOOL m_bSaveFailed = FALSE;
    int m_nRenumbered = 0;
};

// Renumber's limits: the increment 0..32767; the start 0..the largest
// number whose last record still fits in 31 bits (computed in 64 bits, so
// that it may be negative: then no start is accepted).
inline constexpr std::int64_t kMaxRenumberIncrement = 32767;
std::int64_t MaxRenumberStart(std::int64_t increment, int recordCount);
// The range message of the first value out of range (increment first),
// empty when both are accepted.
CString CheckRenumberValues(std::int64_t start, std::int64_t increment, int recordCount);

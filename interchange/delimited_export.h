#pragma once
// Export of records as delimited text (the format of delimited_format.h).
//
// A file is an optional block of workform definition rows, then one line
// per record, in ascending record-id order of the exported set.
//
// Workform definition row, one per workform of the program's list in list
// order, with fixed characters whatever the format says:
//   <Workform Definition>"TITLE","NAME1",...,"NAME45"\r\n
// A double quote inside a title or a field name is written as an
// apostrophe, so that every row reads back with the same number of items.
//
// Record line (Q the quote character when quoting, D the separator, T the
// terminator: "\r\n" for CR, else the character itself):
//   [Q WORKFORM Q] [D] [Q NUMBER Q] {D Q FIELD Q} T
// WORKFORM is "A".."T" for workforms 0..19, else the workform's title, with
// a short alias written in its long form ("Journal Article" as "Journal,
// Article"). The fields are 1..45 with allFields, else the workform's own
// fields in ascending order; a field outside the selected set, or empty,
// keeps its column empty. When quoting, the quote character inside a field
// becomes the replacement character (or is dropped when there is none);
// every other byte, CR and LF included, is written as it is.
//
// Failures: an error while creating the file or writing is reported and
// ends the export at once; the file keeps what was written. Cancel stops
// after the current record.

#include <cstdint>
#include <memory>

#include "interchange/delimited_format.h"
#include "platform/core/exceptions.h"
#include "storage/db/record_operation.h"

class CFile;
class DBDocument;
class CWorkform;

// The definition row of one workform, with its CR LF.
CString MakeWorkformDefinitionRow(const CWorkform& workform);

class CDelimitedExportOperation : public DBRecordOperation {
public:
    CDelimitedExportOperation(DBRecordDocumentSource* document, CFile* file, DBRecordSet* records);

    void SetOptions(char fieldSeparator, char recordTerminator, char quoteChar, char replacementChar,
                    BOOL quoteFields, BOOL includeRecordNumber, BOOL allFields, BOOL includeWorkform,
                    BOOL exportWorkformDefinitions, BOOL selectedFieldsOnly, const CFieldSet& fields);
    // The definition rows (when asked for), then every record under the
    // progress caption 5154. A write error is thrown on to the caller after
    // the pass stopped at that record.
    BOOL Run();
    using DBRecordOperation::Run;
    BOOL ProcessRecord(DBRecord* record) override;

    // The line of one record, terminator included (appended to line).
    void AppendRecordLine(const DBRecord& record, CString& line) const;
    // Record lines written.
    int GetLineCount() const { return m_nLines; }

private:
    CFile* m_pFile;
    CString m_separator;
    CString m_terminator;
    CString m_quote;
    CString m_replacement;
    BOOL m_bQuoteFields = FALSE;
    BOOL m_bIncludeRecordNumber = FALSE;
    BOOL m_bAllFields = FALSE;
    BOOL m_bIncludeWorkform = FALSE;
    BOOL m_bExportWorkformDefinitions = FALSE;
    BOOL m_bSelectedFieldsOnly = FALSE;
    CFieldSet m_fields;
    CString m_line;
    int m_nLines = 0;
    std::unique_ptr<CFileException> m_pWriteError;
};

inline constexpr UINT kCaptionExporting = 5154;

// Creates the file at path (replacing one there) and exports records of
// source into it. Returns the record lines written, or -1 when the export
// failed (reported).
int WriteDelimitedFile(DBRecordDocumentSource& source, DBRecordSet& records, const CString& path,
                       const CDelimitedFormat& format, const CDelimitedExportOptions& options);
// The export of the document's marked set.
int WriteDelimitedFile(DBDocument* document, const CString& path, const CDelimitedFormat& format,
                       const CDelimitedExportOptions& options);

/*
 * Writes database records to a file as delimited text. WriteDelimitedFile opens the file, hands
 * the format and options to an operation through SetOptions and calls Run, which writes the
 * definition rows if asked and then starts the base class's pass. The pass gives records to
 * ProcessRecord, which builds a line with AppendRecordLine and writes it. SetOptions must come
 * before Run, because until then the separator and terminator are empty. A write error waits in
 * m_pWriteError until the pass has ended, and Run then throws it.
 */
#include "interchange/delimited_export.h"

#include <charconv>
#include <memory>

#include "platform/core/file.h"
#include "platform/core/report.h"
#include "records/db_document.h"
#include "storage/db/db_database.h"
#include "storage/db/db_record.h"
#include "storage/db/workform.h"

namespace {

// A title or a field name of a definition row: a double quote would end
// its item early, so it is written as an apostrophe.
void AppendDefinitionItem(CString& row, const CString& text) {
    row += '"';
    // The conditional is evaluated before the append, so the title 5" disk becomes "5' disk".
    for (char c : text) row += c == '"' ? '\'' : c;
    row += '"';
}

void WriteText(CFile& file, const CString& text) {
    if (!text.empty())
        file.Write(text.data(), static_cast<UINT>(text.size()));
}

}  // namespace

CString MakeWorkformDefinitionRow(const CWorkform& workform) {
    CString row = "<Workform Definition>";
    AppendDefinitionItem(row, workform.GetTitle());
    for (int n = 1; n <= kWorkformFieldCount; ++n) {
        // The comma goes before the name because the title is already in the row; none stands
        // between the tag and the title.
        row += ',';
        AppendDefinitionItem(row, workform.GetFieldName(n));
    }
    row += "\r\n";
    return row;
}

CDelimitedExportOperation::CDelimitedExportOperation(DBRecordDocumentSource* document, CFile* file,
                                                     DBRecordSet* records)
    : DBRecordOperation(document, records), m_pFile(file) {}

void CDelimitedExportOperation::SetOptions(char fieldSeparator, char recordTerminator, char quoteChar,
                                           char replacementChar, BOOL quoteFields, BOOL includeRecordNumber,
                                           BOOL allFields, BOOL includeWorkform, BOOL exportWorkformDefinitions,
                                           BOOL selectedFieldsOnly, const CFieldSet& fields) {
    m_separator = CString(1, fieldSeparator);
    m_terminator = recordTerminator == '\r' ? CString("\r\n") : CString(1, recordTerminator);
    // Zero means no character here, so it becomes an empty string and not a NUL byte in the
    // output.
    m_quote = quoteChar != 0 ? CString(1, quoteChar) : CString();
    m_replacement = replacementChar != 0 ? CString(1, replacementChar) : CString();
    m_bQuoteFields = quoteFields;
    m_bIncludeRecordNumber = includeRecordNumber;
    m_bAllFields = allFields;
    m_bIncludeWorkform = includeWorkform;
    m_bExportWorkformDefinitions = exportWorkformDefinitions;
    m_bSelectedFieldsOnly = selectedFieldsOnly;
    m_fields = fields;
}

void CDelimitedExportOperation::AppendRecordLine(const DBRecord& record, CString& line) const {
    // The conditional yields a temporary copy, which this reference keeps alive to the end of the
    // method.
    const CString& q = m_bQuoteFields ? m_quote : CString();
    const char quoteCh = m_bQuoteFields && !m_quote.empty() ? m_quote[0] : 0;
    const CWorkformList& list = GetWorkformList();
    // Stays true until a column has been written, so no mix of options starts a line with a
    // separator.
    bool first = true;
    if (m_bIncludeWorkform) {
        CString name = list.GetDisplayName(record.GetWorkformID());
        // The alias views a literal in the table, not name, so assigning it to name is sound.
        if (auto longForm = LongAliasOf(name)) name = CString(*longForm);
        line += q;
        line += name;
        line += q;
        first = false;
    }
    if (m_bIncludeRecordNumber) {
        if (!first) line += m_separator;
        // 24 characters hold a 64-bit number with its sign (20 at most). to_chars writes no
        // terminating NUL, so the end comes from r.ptr.
        char digits[24];
        auto r = std::to_chars(digits, digits + sizeof digits, static_cast<long>(record.GetRecordNumber()));
        line += q;
        line.append(digits, r.ptr);
        line += q;
        first = false;
    }
    // One entry more than there are fields, so that even a full list of 45 ends in the zero that
    // stops the loop below.
    BYTE numbers[kWorkformFieldCount + 1] = {};
    if (m_bAllFields) {
        for (int n = 1; n <= kWorkformFieldCount; ++n) numbers[n - 1] = static_cast<BYTE>(n);
    } else {
        list.FindByID(record.GetWorkformID()).GetFieldNumbers(numbers);
    }
    for (int i = 0; i < kWorkformFieldCount && numbers[i] != 0; ++i) {
        const int n = numbers[i];
        if (!first) line += m_separator;
        first = false;
        line += q;
        // Only the text depends on the selection; separator and quotes are written regardless, so
        // later columns keep their place. With fields 1 to 3, field 2 unselected and comma format,
        // the line has "a","","c".
        if (!m_bSelectedFieldsOnly || m_fields.Contains(n)) {
            const CString& text = record.GetField(n).GetText();
            if (quoteCh == 0) {
                line += text;
            } else {
                for (char c : text) {
                    if (c == quoteCh)
                        line += m_replacement;
                    else
                        line += c;
                }
            }
        }
        line += q;
    }
    line += m_terminator;
}

BOOL CDelimitedExportOperation::ProcessRecord(DBRecord* record) {
    m_line.clear();
    AppendRecordLine(*record, m_line);
    try {
        WriteText(*m_pFile, m_line);
    } catch (const CFileException& e) {
        // The pass would drop the exception and go on with the next record,
        // so that the export looked done: keep it and stop here.
        m_pWriteError = std::make_unique<CFileException>(e);
        return FALSE;
    }
    // Counted only after the write returned, so a record whose write failed is not in the total.
    ++m_nLines;
    return TRUE;
}

BOOL CDelimitedExportOperation::Run() {
    if (m_bExportWorkformDefinitions) {
        const CWorkformList& list = GetWorkformList();
        CString rows;
        for (int i = 0; i < list.GetCount(); ++i) rows += MakeWorkformDefinitionRow(list.GetAt(i));
        WriteText(*m_pFile, rows);
    }
    const BOOL done = DBRecordOperation::Run(TRUE, kCaptionExporting);
    // Must follow the pass and precede the flush and the normal return; otherwise a failed export
    // would look like one that was merely stopped.
    if (m_pWriteError) throw *m_pWriteError;
    m_pFile->Flush();
    return done;
}

int WriteDelimitedFile(DBRecordDocumentSource& source, DBRecordSet& records, const CString& path,
                       const CDelimitedFormat& format, const CDelimitedExportOptions& options) {
    try {
        CFile file(path, CFile::modeCreate | CFile::modeReadWrite | CFile::shareExclusive);
        // The operation keeps a plain pointer to file, so file is declared first and outlives it.
        CDelimitedExportOperation op(&source, &file, &records);
        op.SetOptions(format.fieldSeparator, format.recordTerminator, format.quoteChar, format.replacementChar,
                      format.quoteFields, format.includeRecordNumber, format.allFields, format.includeWorkform,
                      options.exportWorkformDefinitions, options.selectedFieldsOnly, options.fields);
        // The result is not used: a cancelled run still returns the number of lines written so
        // far, not -1.
        op.Run();
        // Closed inside the try block, so an exception from closing is reported and gives -1
        // instead of a line count.
        file.Close();
        return op.GetLineCount();
    } catch (const CException& e) {
        ReportException(e);
        return -1;
    }
}

int WriteDelimitedFile(DBDocument* document, const CString& path, const CDelimitedFormat& format,
                       const CDelimitedExportOptions& options) {
    return WriteDelimitedFile(*document, document->GetDatabase().GetMarkedRecords(), path, format, options);
}

#pragma once
// A bibliography job's document over a bare database (tools, tests and
// benchmarks; the program's database document serves the job itself):
// records opened as records of the database, sort slots built by the index
// build pass, output styles opened through the application when one is
// current, else read-only as documents of their own that close with their
// last holder.

#include "bibliography/bibliography_job.h"

class DBDatabase;

class CDatabaseBibliographyDocument : public IBibliographyDocument {
public:
    explicit CDatabaseBibliographyDocument(DBDatabase& database);

    DBDatabase& GetOperationDatabase() override;
    DBRecord* OpenRecordDocument(LONG id) override;
    CString GetBibliographyPathName() override;
    BOOL BuildSort(int slot) override;
    DBSortIndex& GetSortIndex(int slot) override;
    CDocument* OpenOutputStyle(const CString& path) override;

private:
    DBDatabaseRecordSource m_records;
};

#pragma once
// The database of the bibliography benchmarks: n records of the record
// generator (seed 42, the same records as format_bench), record numbers
// 1..n, added in bulk, and a job's document over it with one sort slot
// built.

#include <memory>

#include "bench/generated_records.h"
#include "bibliography/database_bibliography_document.h"

namespace bench {

struct BibliographyDatabase {
    BibliographyDatabase(const CString& path, long n, int sortSlot) {
        db.SetPathName(path);
        db.Create();
        db.Open(CFile::modeReadWrite | CFile::shareExclusive);
        AddGeneratedRecords(db, n);
        document = std::make_unique<CDatabaseBibliographyDocument>(db);
        document->BuildSort(sortSlot);
    }
    ~BibliographyDatabase() {
        document.reset();
        db.Close();
    }
    BibliographyDatabase(const BibliographyDatabase&) = delete;
    BibliographyDatabase& operator=(const BibliographyDatabase&) = delete;

    DBDatabase db;
    std::unique_ptr<CDatabaseBibliographyDocument> document;
};

}  // namespace bench

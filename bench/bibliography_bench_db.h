#pragma once
// The database of the bibliography benchmarks: n records of the record
// generator (seed 42, the same records as format_bench), record numbers
// 1..n, added in bulk, and a job's document over it with one sort slot
// built; and the style they format with.

#include <cstdio>
#include <memory>

#include "base/path_parts.h"
#include "bench/generated_records.h"
#include "bibliography/database_bibliography_document.h"
#include "formatting/output_style_doc.h"
#include "framework/file_document.h"
#include "storage/db/workform.h"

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

// Loads the program folder's workforms and reads the reference list settings
// of its Author-Date style into refList, the style's path into stylePath;
// false, with a message naming program, when the style does not open.
inline bool LoadBenchStyle(const char* program, CString& stylePath, CRefListSettings& refList) {
    GetWorkformList().LoadFolder(GetProgramFolder() + kProgramWorkformFolder);
    stylePath = GetProgramFolder() + "Styles/Author-Date.bos";
    COutputStyleDoc style;
    style.m_bAutoDelete = false;
    if (!style.OpenFile(stylePath, kOpenReadOnly)) {
        std::fprintf(stderr, "%s: cannot open %s\n", program, stylePath.c_str());
        return false;
    }
    refList = style.m_refListSettings;
    style.OnCloseDocument();
    return true;
}

}  // namespace bench

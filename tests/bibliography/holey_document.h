#pragma once
// The database document of the bibliography tests, whose listed ids in
// holes cannot be opened (records deleted while a job runs).

#include <set>

#include "bibliography/database_bibliography_document.h"
#include "storage/db/db_record.h"

namespace bibtest {

class HoleyDocument : public CDatabaseBibliographyDocument {
public:
    using CDatabaseBibliographyDocument::CDatabaseBibliographyDocument;
    DBRecord* OpenRecordDocument(LONG id) override {
        return holes.count(id) != 0 ? nullptr : CDatabaseBibliographyDocument::OpenRecordDocument(id);
    }
    std::set<LONG> holes;
};

}  // namespace bibtest

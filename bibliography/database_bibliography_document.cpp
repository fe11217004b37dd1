/*
 * Serves a bibliography job from one bare database: most requests go straight to the record source
 * or the database, while building a sort slot and opening an output style have logic of their own
 * here.
 */
#include "bibliography/database_bibliography_document.h"

#include <memory>

#include "formatting/output_style_doc.h"
#include "framework/file_document.h"
#include "platform/core/app_core.h"
#include "storage/db/db_database.h"
#include "storage/db/key_file_rebuild.h"
#include "storage/db/sort_index_def.h"

CDatabaseBibliographyDocument::CDatabaseBibliographyDocument(DBDatabase& database) : m_records(database) {}

DBDatabase& CDatabaseBibliographyDocument::GetOperationDatabase() { return m_records.GetOperationDatabase(); }

DBRecord* CDatabaseBibliographyDocument::OpenRecordDocument(LONG id) { return m_records.OpenRecordDocument(id); }

CString CDatabaseBibliographyDocument::GetBibliographyPathName() { return GetOperationDatabase().GetPathName(); }

BOOL CDatabaseBibliographyDocument::BuildSort(int slot) {
    DBDatabase& db = GetOperationDatabase();
    if (slot < 0 || slot >= db.GetSortSlotCount())
        return FALSE;
    DBSortIndex& index = db.GetSortIndex(slot);
    if (index.IsBuilt())
        return TRUE;
    index.SetBuilt(TRUE);
    DBIndexBuildOperation build(&db, kCaptionSortingDatabase);
    const BOOL ok = build.Run();
    // The slot was marked built before the pass ran, so its mark alone proves nothing. Success
    // needs a completed run and a slot that still carries the mark afterwards.
    return ok && db.GetSortIndex(slot).IsBuilt() ? TRUE : FALSE;
}

DBSortIndex& CDatabaseBibliographyDocument::GetSortIndex(int slot) { return GetOperationDatabase().GetSortIndex(slot); }

CDocument* CDatabaseBibliographyDocument::OpenOutputStyle(const CString& path) {
    if (AfxGetApp() != nullptr)
        return IBibliographyDocument::OpenOutputStyle(path);
    // Until release, the pointer owns the document, so a style that fails to open is deleted on
    // the early return.
    auto style = std::make_unique<COutputStyleDoc>();
    if (!style->OpenFile(path, kOpenNoWindow | kOpenReadOnly))
        return nullptr;
    return style.release();  // closes (and deletes itself) with its last holder
}

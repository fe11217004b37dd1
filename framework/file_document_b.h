#pragma once
// CBDocument: the base of file documents whose every change goes to the file
// at once (the database, the journal and term lists). A new document of this
// kind first asks for its file's name and creates the file; Save is never
// enabled (there is never anything left to save).

#include "framework/file_document.h"

class CBDocument : public CFileBasedDocument {
    DECLARE_DYNAMIC(CBDocument)
    DECLARE_MESSAGE_MAP()

public:
    // The framework's new-document step; then the name of the new file is
    // asked for (Save As title, asking before replacing a file), the file
    // properties are edited, and the file is created and opened. FALSE when
    // cancelled or when the file cannot be made (reported with 61697).
    BOOL OnNewDocument() override;

protected:
    CBDocument();

    void OnFileSaveNever();
    void OnUpdateFileSaveNever(CCmdUI* pCmdUI);
};

#pragma once
// CImportFileDoc: the text file shown in the import window (the sixth
// template, a plain multi-document template with CImportFileFrame and
// CImportFileView).
//
// Opening keeps the framework's open: the frame and its view exist first,
// then the document's loading archive hands the file's bytes to the view
// (import_file_text.h: UTF-8 and line ends), which shows them with the
// insertion point at the start. An empty path (the application's own Import
// Text File) opens an empty window to paste into. Saving writes the view's
// text back in the form the file was read in. Save is enabled while the
// document is modified; every change of the text marks it modified. The
// path never enters the recent-file list; the title is the file's name.

#include "interchange/import_file_text.h"
#include "platform/core/document.h"

class CImportFileView;

class CImportFileDoc : public CDocument {
    DECLARE_DYNCREATE(CImportFileDoc)
    DECLARE_MESSAGE_MAP()

public:
    CImportFileDoc();

    BOOL OnOpenDocument(const CString& path) override;
    void Serialize(CArchive& ar) override;
    void SetPathName(const CString& path, BOOL bAddToMRU = TRUE) override;

    CImportFileView* GetImportView() const;
    const CImportTextForm& GetTextForm() const { return m_form; }
    // The file's name as the transfer's messages show it.
    CString GetFileTitle() const;
    // The view's text as the file's bytes.
    CString GetFileBytes() const;

    void OnFileSave();
    void OnUpdateFileSave(CCmdUI* pCmdUI);

private:
    CImportTextForm m_form;
};

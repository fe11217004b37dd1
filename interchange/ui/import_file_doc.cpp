/*
 * Moves a text file between disk and the import window's view. Loading reads the raw bytes,
 * decodes them and passes the text to the view; saving takes the text from the view and encodes it
 * again. The document keeps no copy of the text, only m_form, which decoding fills in and encoding
 * uses, so a load must come before a save that is to keep the file's form.
 */
#include "interchange/ui/import_file_doc.h"

#include "interchange/ui/import_file_transfer.h"
#include "interchange/ui/import_file_view.h"
#include "platform/core/archive.h"
#include "platform/core/doc_template.h"
#include "platform/core/exceptions.h"
#include "platform/core/file.h"
#include "resources/commands.h"

IMPLEMENT_DYNCREATE(CImportFileDoc, CDocument)

BEGIN_MESSAGE_MAP(CImportFileDoc, CDocument)
    ON_COMMAND(cmd::ID_FILE_SAVE, &CImportFileDoc::OnFileSave)
    ON_UPDATE_COMMAND_UI(cmd::ID_FILE_SAVE, &CImportFileDoc::OnUpdateFileSave)
END_MESSAGE_MAP()

CImportFileDoc::CImportFileDoc() = default;

CImportFileView* CImportFileDoc::GetImportView() const {
    for (CView* view : GetViews())
        if (auto* import = dynamic_cast<CImportFileView*>(view)) return import;
    return nullptr;
}

BOOL CImportFileDoc::OnOpenDocument(const CString& path) {
    if (path.empty()) {
        // A form left from an earlier file would otherwise decide how pasted text is encoded.
        m_form = CImportTextForm();
        if (auto* tmpl = dynamic_cast<CMultiDocTemplate*>(GetDocTemplate())) {
            tmpl->SetDefaultTitle(this);
            ++tmpl->m_nUntitledCount;
        }
        return OnNewDocument();
    }
    return CDocument::OnOpenDocument(path);
}

// The second argument is ignored and FALSE passed on, whatever the caller asks for.
void CImportFileDoc::SetPathName(const CString& path, BOOL) {
    // A window without a file keeps its untitled title.
    if (path.empty()) m_strPathName.clear();
    else CDocument::SetPathName(path, FALSE);
}

CString CImportFileDoc::GetFileTitle() const {
    return m_strPathName.empty() ? m_strTitle : ImportFileTitle(m_strPathName);
}

// Without a view the encoded text is empty.
CString CImportFileDoc::GetFileBytes() const {
    CImportFileView* view = GetImportView();
    return EncodeImportFileText(view != nullptr ? view->GetText() : CString(), m_form);
}

void CImportFileDoc::Serialize(CArchive& ar) {
    CFile* file = ar.GetFile();
    if (file == nullptr) CArchiveException::Throw(CArchiveException::generic);
    if (ar.IsStoring()) {
        // The bytes go straight to the file, past the archive's buffer, so anything still buffered
        // has to be written first.
        ar.Flush();
        const CString bytes = GetFileBytes();
        file->Write(bytes.data(), static_cast<UINT>(bytes.size()));
        return;
    }
    const ULONGLONG length = file->GetLength();
    // The control holds a byte a character; a file past what a string can
    // index is refused as too large for the window.
    if (length > 0x7FFFFFF0ull) CFileException::Throw(CFileException::diskFull, file->GetFilePath());
    CString bytes(static_cast<std::size_t>(length), '\0');
    UINT got = 0;
    // A read may return less than asked: 10 bytes may arrive as 6 and then 4. Zero ends the loop
    // early, and the resize then drops the unfilled tail.
    while (got < length) {
        const UINT n = file->Read(bytes.data() + got, static_cast<UINT>(length - got));
        if (n == 0) break;
        got += n;
    }
    bytes.resize(got);
    const CString text = DecodeImportFileText(bytes, m_form);
    if (CImportFileView* view = GetImportView()) view->LoadText(text);
}

void CImportFileDoc::OnFileSave() { DoFileSave(); }

void CImportFileDoc::OnUpdateFileSave(CCmdUI* pCmdUI) { pCmdUI->Enable(IsModified()); }

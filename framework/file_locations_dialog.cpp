/*
 * Runs file dialogs through a replaceable prompt and offers ready-made pickers on top of them. A
 * picker fills a dialog object from the current path; DoModal packs the object's fields into a
 * request, passes it to the installed prompt and copies the answer back. The request travels both
 * ways: the prompt may change its filter index and read-only state, which the dialog then keeps.
 * Derived dialogs extend the request by overriding FillRequest.
 */
#include "framework/file_locations_dialog.h"

#include "base/path_parts.h"
#include "platform/core/string_resource.h"

namespace {

class PlainFileDialogPrompt : public IFileDialogPrompt {
public:
    CStringArray Prompt(CFileDialogRequest& request) override { return ui::FilePrompt().Prompt(request.prompt); }
};

PlainFileDialogPrompt g_plainPrompt;
// Null means that the plain prompt is in use. The pointer is not owned, so an installed prompt
// must outlive its installation.
IFileDialogPrompt* g_fileDialogPrompt = nullptr;

// Runs a picker's dialog.
template <class Dialog>
BOOL RunPicker(const CString& currentPath, CString& chosenPath, UINT titleId, const char* defExt, const char* filter,
               DWORD flags) {
    CString fileName, folder;
    if (!currentPath.empty()) {
        const CPathParts parts(currentPath);
        // The dialog takes name and folder separately, so the path is split; with no current path
        // both stay empty.
        fileName = parts.m_name + parts.m_ext;
        folder = parts.GetFolder();
    }
    Dialog dlg(TRUE, defExt, fileName, flags, filter);
    dlg.m_strTitle = LoadStringResource(titleId);
    dlg.m_strInitialDir = folder;
    // On cancel chosenPath keeps its value. It may be the same string as currentPath, because that
    // one is no longer read when the result is stored.
    if (dlg.DoModal() != IDOK) return FALSE;
    chosenPath = dlg.GetPathName();
    return TRUE;
}

constexpr DWORD kMustExistFlags = OFN_SHAREAWARE | OFN_FILEMUSTEXIST | OFN_HIDEREADONLY;  // 0x5004
// Differs in effect from the set above only in that mustExist stays false: FillRequest does not
// pass OFN_CREATEPROMPT on to the prompt.
constexpr DWORD kMayCreateFlags = OFN_SHAREAWARE | OFN_CREATEPROMPT | OFN_HIDEREADONLY;   // 0x6004

}  // namespace

namespace ui {
IFileDialogPrompt& FileDialogPrompt() { return g_fileDialogPrompt != nullptr ? *g_fileDialogPrompt : g_plainPrompt; }
// Returns the previous pointer so that a caller can restore it later. That may be null, which can
// be passed back as it is to return to the plain prompt.
IFileDialogPrompt* SetFileDialogPrompt(IFileDialogPrompt* impl) {
    IFileDialogPrompt* previous = g_fileDialogPrompt;
    g_fileDialogPrompt = impl;
    return previous;
}
}  // namespace ui

CFileDialog::CFileDialog(BOOL bOpenFileDialog, const CString& defExt, const CString& fileName, DWORD dwFlags,
                         const CString& filter)
    : m_dwFlags(dwFlags),
      m_bOpenFileDialog(bOpenFileDialog),
      m_strDefExt(defExt),
      m_strFileName(fileName),
      m_strFilter(filter) {}

// Translates flag bits into the request's separate fields. With the constructor's default flags,
// promptOverwrite is true and showReadOnly is false, since OFN_HIDEREADONLY is a negative flag and
// is inverted here.
void CFileDialog::FillRequest(CFileDialogRequest& request) const {
    FilePromptRequest& prompt = request.prompt;
    prompt.open = m_bOpenFileDialog != FALSE;
    prompt.title = m_strTitle;
    prompt.initialDir = m_strInitialDir;
    prompt.fileName = m_strFileName;
    prompt.defaultExt = m_strDefExt;
    prompt.filter = m_strFilter;
    prompt.filterIndex = m_nFilterIndex;
    prompt.allowMultiple = (m_dwFlags & OFN_ALLOWMULTISELECT) != 0;
    prompt.mustExist = (m_dwFlags & OFN_FILEMUSTEXIST) != 0;
    prompt.promptOverwrite = (m_dwFlags & OFN_OVERWRITEPROMPT) != 0;
    request.showReadOnly = (m_dwFlags & OFN_HIDEREADONLY) == 0;
    request.readOnly = (m_dwFlags & OFN_READONLY) != 0;
}

int CFileDialog::DoModal() {
    CFileDialogRequest request;
    FillRequest(request);
    m_paths = ui::FileDialogPrompt().Prompt(request);
    // Cancelling leaves filter index and flags alone, but the paths of an earlier run are already
    // gone, so GetPathName then gives "".
    if (m_paths.empty()) return IDCANCEL;
    m_nFilterIndex = request.prompt.filterIndex;
    // GetReadOnlyPref reads this bit after the dialog, and a second DoModal starts the check box
    // from it.
    if (request.readOnly) m_dwFlags |= OFN_READONLY;
    else m_dwFlags &= ~DWORD(OFN_READONLY);
    return IDOK;
}

CCustomFileDialog::CCustomFileDialog(BOOL bOpenFileDialog, const CString& defExt, const CString& fileName,
                                     DWORD dwFlags, const CString& filter)
    : CFileDialog(bOpenFileDialog, defExt, fileName, dwFlags, filter) {}

void CCustomFileDialog::FillRequest(CFileDialogRequest& request) const {
    // The base class fills the common fields first; only the button text is added here.
    CFileDialog::FillRequest(request);
    request.okText = m_strOkText;
}

// With bMustExist FALSE the user may name a database that does not exist yet, so the caller must
// be ready to create it. The other pickers accept existing files only.
BOOL ChooseDatabaseFile(const CString& currentPath, CString& chosenPath, BOOL bMustExist) {
    return RunPicker<CDatabaseDlg>(currentPath, chosenPath, 5160, "bdt",
                                   "Databases (*.bdt)|*.bdt|All Files (*.*)|*.*||",
                                   bMustExist ? kMustExistFlags : kMayCreateFlags);
}

BOOL ChooseOutputStyleFile(const CString& currentPath, CString& chosenPath) {
    return RunPicker<CFileDialog>(currentPath, chosenPath, 5161, "bos",
                                  "Output Styles (*.bos)|*.bos|All Files (*.*)|*.*||", kMustExistFlags);
}

BOOL ChooseConfigurationFile(const CString& currentPath, CString& chosenPath) {
    return RunPicker<CFileDialog>(currentPath, chosenPath, 5222, "cfg",
                                  "Configuration Files (*.cfg)|*.cfg|All Files (*.*)|*.*||", kMustExistFlags);
}

BOOL ChooseJournalListFile(const CString& currentPath, CString& chosenPath) {
    return RunPicker<CFileDialog>(currentPath, chosenPath, 5232, "bjl",
                                  "Journal Files (*.bjl)|*.bjl|All Files (*.*)|*.*||", kMustExistFlags);
}

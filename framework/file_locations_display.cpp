/*
 * Moves file paths between dialog controls and variables, showing them in a short form and
 * restoring the full path when the dialog is saved. The DDX functions choose folder and extension
 * for each kind of file and share ExchangeFileName, which relies on AbbreviatePath in one
 * direction and ExpandPath in the other. The DDV functions check the expanded path, so each must
 * follow the DDX call that fills its variable.
 */
#include "framework/file_locations_display.h"

#include "base/path_parts.h"
#include "framework/exchange.h"
#include "framework/file_locations.h"
#include "framework/path_mapping.h"
#include "platform/core/file.h"
#include "platform/core/report.h"
#include "platform/core/utf8.h"

namespace {

void ExchangeFileName(CDataExchange& dx, int id, CString& path, const CString& folder, const CString& ext,
                      bool noneForEmpty) {
    dx.PrepareCtrl(id);
    if (dx.m_bSaveAndValidate) {
        const CString text = dx.m_pControls->GetControlText(id);
        // The placeholder text stands for an empty path and must be caught before ExpandPath,
        // which would make a file name of it.
        if (noneForEmpty && text == kNoJournalListText) {
            path.clear();
            return;
        }
        path = ExpandPath(ToUtf8(text), folder, ext);
    } else {
        if (noneForEmpty && path.empty()) {
            dx.m_pControls->SetControlText(id, kNoJournalListText);
            return;
        }
        dx.m_pControls->SetControlText(id, FromUtf8(AbbreviatePath(path, folder, ext)));
    }
}

void RequireFile(CDataExchange& dx, const CString& path, bool emptyAllowed) {
    // Nothing is checked while the dialog is being filled, so a stored path whose file has gone
    // can still be shown.
    if (!dx.m_bSaveAndValidate) return;
    if (emptyAllowed && path.empty()) return;
    CFileStatus status;
    if (CFile::GetStatus(path, status) && status.m_bExists && !status.m_bDirectory) return;
    // The message comes before Fail, which in MFC leaves the exchange by an exception.
    AfxMessageBox(FormatMessageId(AFX_IDP_FAILED_INVALID_PATH, FromUtf8(path)), MB_ICONEXCLAMATION,
                  AFX_IDP_FAILED_INVALID_PATH);
    dx.Fail();
}

}  // namespace

// With the folder "/p/Styles/" and ".bos", "/p/Styles/old/APA.bos" is shown as "old/APA". The
// default folder must end in '/', or the shortened text would begin with one and be read back as
// absolute.
CString AbbreviatePath(const CString& path, const CString& defaultFolder, const CString& defaultExt) {
    const CPathParts parts(path);
    CString folder = parts.m_drive + parts.m_dir;
    if (!defaultFolder.empty() && folder.compare(0, defaultFolder.size(), defaultFolder) == 0)
        folder.erase(0, defaultFolder.size());
    CString text = folder + parts.m_name;
    // Compared exactly, so "APA.BOS" keeps its extension. Shown as "APA" it would be read back as
    // "APA.bos", another file where letter case counts.
    if (parts.m_ext != defaultExt) text += parts.m_ext;
    return text;
}

CString ExpandPath(const CString& text, const CString& defaultFolder, const CString& defaultExt) {
    if (text.empty()) return {};
    const CPathParts parts(text);
    // Only a leading '/' makes the text absolute; "old/APA" is still placed below the default
    // folder.
    CString path = !parts.m_dir.empty() && parts.m_dir.front() == '/' ? CString() : defaultFolder;
    path += parts.m_dir + parts.m_name + parts.m_ext;
    // Another extension is kept and the default one added after it, so a dot in a name does no
    // harm: "v1.2" becomes "v1.2.bos". ".BOS" counts as present and is left as typed.
    if (!EqualNoCaseAscii(parts.m_ext, defaultExt)) path += defaultExt;
    return path;
}

void DDX_DatabaseFileName(CDataExchange& dx, int id, CString& path) {
    ExchangeFileName(dx, id, path, GetDefaultDatabaseFolder(), ".bdt", false);
}
void DDX_OutputStyleFileName(CDataExchange& dx, int id, CString& path) {
    ExchangeFileName(dx, id, path, GetDefaultStyleFolder(), ".bos", false);
}
void DDX_ConfigurationFileName(CDataExchange& dx, int id, CString& path) {
    ExchangeFileName(dx, id, path, GetDefaultConfigFolder(), ".cfg", false);
}
void DDX_JournalListFileName(CDataExchange& dx, int id, CString& path) {
    ExchangeFileName(dx, id, path, GetDefaultListFolder(), ".bjl", true);
}

void DDV_OutputStyleFileExists(CDataExchange& dx, const CString& path) { RequireFile(dx, path, false); }
void DDV_ConfigurationFileExists(CDataExchange& dx, const CString& path) { RequireFile(dx, path, false); }
// An empty path passes here because the journal list is the one file for which the exchange
// accepts "none".
void DDV_JournalListFileExists(CDataExchange& dx, const CString& path) { RequireFile(dx, path, true); }

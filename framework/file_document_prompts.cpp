/*
 * Holds the checks behind the Rename dialog and the prompts object through which dialogs are run.
 * CRenameFileDlg splits the path once, then builds full paths from candidate names; OnOK stores a
 * name only after its checks pass, so a refusal leaves the previous one in place. Until an
 * implementation is installed, both dialogs count as cancelled.
 */
#include "framework/file_document_prompts.h"

#include <utility>

#include "base/path_parts.h"
#include "platform/core/file.h"
#include "platform/core/report.h"
#include "platform/core/utf8.h"
#include "storage/value/alternate_text.h"

namespace {

class CancelPrompts : public IFileDocumentPrompts {
public:
    bool EditFileProperties(CFilePropertiesData&) override { return false; }
    bool RunRenameDialog(CRenameFileDlg&) override { return false; }
};

CancelPrompts g_cancelPrompts;
IFileDocumentPrompts* g_prompts = nullptr;

constexpr UINT kInvalidCharactersMessage = 4132;
constexpr UINT kNameExistsMessage = 4133;
constexpr std::string_view kInvalidCharacters = "\\/:*?\"<>|";

}  // namespace

namespace ui {
IFileDocumentPrompts& FileDocumentPrompts() { return g_prompts != nullptr ? *g_prompts : g_cancelPrompts; }
IFileDocumentPrompts* SetFileDocumentPrompts(IFileDocumentPrompts* impl) {
    // Ownership stays with the caller, so impl must outlive its use here. The result may be null;
    // passing that back restores the cancelling default.
    IFileDocumentPrompts* previous = g_prompts;
    g_prompts = impl;
    return previous;
}
}  // namespace ui

CRenameFileDlg::CRenameFileDlg(const CString& path, CStringArray companionExtensions)
    : m_companions(std::move(companionExtensions)) {
    const CPathParts parts(path);
    m_strPathFolder = parts.m_drive + parts.m_dir;
    m_strCurrentName = FromUtf8(parts.m_name);
    m_strFolder = FromUtf8(m_strPathFolder);
    m_strExtension = parts.m_ext;
    m_strNewName = m_strCurrentName;
}

bool CRenameFileDlg::IsOkEnabled(const CString& text) const { return !text.empty() && text != m_strCurrentName; }

// With /data/Refs.abc as the document, the name New gives /data/New.abc.
CString CRenameFileDlg::MakePath(const CString& name) const { return m_strPathFolder + ToUtf8(name) + m_strExtension; }

CString CRenameFileDlg::GetNewPath() const { return MakePath(m_strNewName); }

bool CRenameFileDlg::OnOK(const CString& text) {
    // The cut comes before the conversion to UTF-8, where one character can take several bytes and
    // might be split.
    CString name = text.substr(0, kMaxNewName);
    if (name.find_first_of(kInvalidCharacters) != CString::npos || name.find('\0') != CString::npos ||
        name == "." || name == "..") {
        AfxMessageBox(FormatMessageId(kInvalidCharactersMessage), MB_ICONERROR, kInvalidCharactersMessage);
        return false;
    }
    // The unchanged name is refused here too, as long as the document's file exists.
    bool taken = CFile::Exists(MakePath(name));
    // A companion is found whatever the letter case of its extension.
    for (const CString& ext : m_companions)
        taken = taken || !FindCompanionFile(m_strPathFolder, ToUtf8(name) + ext).empty();
    if (taken) {
        AfxMessageBox(FormatMessageId(kNameExistsMessage, m_strCurrentName), MB_ICONERROR, kNameExistsMessage);
        return false;
    }
    m_strNewName = name;
    return true;
}

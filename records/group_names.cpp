/*
 * Proposes a free name for a new group and checks the names typed for new and renamed groups. Both
 * dialogs cut the text first, then refuse blank text, then ask the database whether the name is
 * taken; a name is stored only after all of that.
 */
#include "records/group_names.h"

#include <utility>

#include "base/string_utils.h"
#include "platform/core/charset.h"
#include "platform/core/string_resource.h"
#include "platform/core/ui_services.h"
#include "storage/db/db_database.h"

namespace {

constexpr const char* kBaseName = "New Group";

CGroupNameDlg::Prompt& InstalledPrompt() {
    static CGroupNameDlg::Prompt prompt;
    return prompt;
}

// Separate from the prompt above, so installing one leaves the other alone.
CGroupRenameDlg::Prompt& InstalledRenamePrompt() {
    static CGroupRenameDlg::Prompt prompt;
    return prompt;
}

CString Cut(const CString& text) {
    return text.size() > static_cast<std::size_t>(CGroupNameDlg::kMaxName) ? text.substr(0, CGroupNameDlg::kMaxName)
                                                                             : text;
}

}  // namespace

CString MakeUniqueGroupName(const DBDatabase& database) {
    // The bare name is tried first: with "New Group" and "New Group 1" in use the result is "New
    // Group 2".
    CString name = kBaseName;
    // Each group blocks at most one candidate, so this ends within
    // GetGroupCount() + 1 tries.
    for (long n = 1; database.IsGroupNameUsed(name); ++n) name = CString(kBaseName) + " " + IntToString(n);
    return name;
}

CGroupNameDlg::CGroupNameDlg(const DBDatabase& database, const CString& proposed)
    : m_database(database), m_strName(Cut(proposed)) {}

bool CGroupNameDlg::IsOkEnabled(const CString& text) const {
    for (char c : text)
        if (!charset::IsSpace(static_cast<unsigned char>(c)))
            return true;
    return false;
}

bool CGroupNameDlg::OnOK(const CString& text) {
    // The checks see the cut text, which is what would be stored: 63 spaces followed by letters
    // count as blank.
    const CString name = Cut(text);
    if (!IsOkEnabled(name))
        return false;
    if (m_database.IsGroupNameUsed(name)) {
        AfxMessageBox(FormatMessageId(kMsgNameUsed, name), MB_OK | MB_ICONEXCLAMATION, kMsgNameUsed);
        return false;
    }
    m_strName = name;
    return true;
}

int CGroupNameDlg::DoModal() {
    const Prompt& prompt = InstalledPrompt();
    return prompt && prompt(*this) ? IDOK : IDCANCEL;
}

CGroupNameDlg::Prompt CGroupNameDlg::SetPrompt(Prompt prompt) { return std::exchange(InstalledPrompt(), std::move(prompt)); }

CGroupRenameDlg::CGroupRenameDlg(const DBDatabase& database, const CString& oldName)
    : m_database(database), m_strOldName(oldName), m_strName(Cut(oldName)) {}

bool CGroupRenameDlg::IsOkEnabled(const CString& text) const {
    // A blank text names no group.
    const CString name = Cut(text);
    // With the old name "Sales", "SALES" leaves OK disabled. The temporary dialog object is made
    // just for its test for blank text.
    return charset::CompareNoCase(name, m_strOldName) != 0 && CGroupNameDlg(m_database, name).IsOkEnabled(name);
}

bool CGroupRenameDlg::OnOK(const CString& text) {
    const CString name = Cut(text);
    if (!IsOkEnabled(name))
        return false;
    if (m_database.IsGroupNameUsed(name)) {
        AfxMessageBox(FormatMessageId(kMsgNameUsed, m_strOldName), MB_OK | MB_ICONEXCLAMATION, kMsgNameUsed);
        return false;
    }
    // A refused text leaves the earlier name in place.
    m_strName = name;
    return true;
}

int CGroupRenameDlg::DoModal() {
    const Prompt& prompt = InstalledRenamePrompt();
    return prompt && prompt(*this) ? IDOK : IDCANCEL;
}

CGroupRenameDlg::Prompt CGroupRenameDlg::SetPrompt(Prompt prompt) {
    return std::exchange(InstalledRenamePrompt(), std::move(prompt));
}

#pragma once
// Names of new groups: the proposal of New Group and the checks of the
// group-name dialog (dialog 3091, "New Group"), apart from any window. The
// window layer shows the dialog (records/ui/group_name_dialog.h) through
// the installed prompt; without one the dialog is cancelled.
//
// Group names are compared as the database stores them (words joined by one
// space, a first stop word dropped, upper case: DBDatabase::IsGroupNameUsed),
// so "new  group" is taken when "New Group" exists.

#include <functional>

#include "platform/core/types.h"

class DBDatabase;

// "New Group" when no group uses that name, else the first of "New Group
// 1", "New Group 2", ... that no group uses.
CString MakeUniqueGroupName(const DBDatabase& database);

class CGroupNameDlg {
public:
    static constexpr UINT kDialogId = 3091;
    static constexpr int kMaxName = 63;
    static constexpr UINT kMsgNameUsed = 4103;
    static constexpr const char* kCaption = "New Group";

    // database: whose groups the name must not clash with; proposed: the
    // name shown first (cut to kMaxName).
    CGroupNameDlg(const DBDatabase& database, const CString& proposed);

    // OK is enabled while the text holds more than white space.
    bool IsOkEnabled(const CString& text) const;
    // OK was pressed with text (cut to kMaxName, as the edit takes no more):
    // true takes it as the name; false when it is blank or a group already
    // uses it (message 4103 with the name shown): the dialog stays open
    // with the focus on the edit.
    bool OnOK(const CString& text);

    const CString& GetName() const { return m_strName; }

    // Runs the dialog through the installed prompt: IDOK (GetName holds the
    // accepted name) or IDCANCEL.
    int DoModal();

    // Shows the dialog; true when the user pressed OK and OnOK accepted.
    using Prompt = std::function<bool(CGroupNameDlg& dlg)>;
    // Installs the prompt; returns the one installed before.
    static Prompt SetPrompt(Prompt prompt);

private:
    const DBDatabase& m_database;
    CString m_strName;
};

// The Rename Group dialog (dialog 3091 too, caption "New Group"): the name
// edit starts with the old name, OK is enabled only while the text differs
// from the old name in more than letter case and is not blank, and a name
// another group uses is refused with message 4102.
class CGroupRenameDlg {
public:
    static constexpr UINT kMsgNameUsed = 4102;

    CGroupRenameDlg(const DBDatabase& database, const CString& oldName);

    bool IsOkEnabled(const CString& text) const;
    // OK with text (cut to CGroupNameDlg::kMaxName): true takes it; false
    // (the dialog stays) when OK is not enabled for it or a group uses it
    // (message 4102 with the old name).
    bool OnOK(const CString& text);

    const CString& GetOldName() const { return m_strOldName; }
    const CString& GetName() const { return m_strName; }

    int DoModal();
    using Prompt = std::function<bool(CGroupRenameDlg& dlg)>;
    static Prompt SetPrompt(Prompt prompt);

private:
    const DBDatabase& m_database;
    CString m_strOldName;
    CString m_strName;
};

#pragma once
// The group-name dialog (3091, "New Group") on Qt: "Group &Name:" with the
// edit 2121 (at most 63 characters), OK and Cancel, over the checks of
// CGroupNameDlg (a new group) or CGroupRenameDlg (a new name for a group;
// records/group_names.h), which both show this caption. For a new group OK
// is enabled while the name is not blank; for a rename while the text
// differs from the old name in more than letter case, so it starts
// disabled. A name a group already uses keeps the dialog open with the
// focus on the edit.

#include <QDialog>
#include <functional>

#include "platform/core/types.h"

class CGroupNameDlg;
class CGroupRenameDlg;
class QLineEdit;
class QPushButton;

class CGroupNameDialog : public QDialog {
public:
    explicit CGroupNameDialog(CGroupNameDlg& model, QWidget* parent = nullptr);
    explicit CGroupNameDialog(CGroupRenameDlg& model, QWidget* parent = nullptr);

    QLineEdit& NameEdit() { return *m_name; }
    QPushButton& OkButton() { return *m_ok; }

    void accept() override;

private:
    CGroupNameDialog(const CString& name, std::function<bool(const CString&)> isOkEnabled,
                     std::function<bool(const CString&)> onOK, QWidget* parent);
    void UpdateOk();

    std::function<bool(const CString&)> m_isOkEnabled;
    std::function<bool(const CString&)> m_onOK;
    QLineEdit* m_name;
    QPushButton* m_ok;
};

// Installs the dialog as the prompt of CGroupNameDlg and of CGroupRenameDlg.
// exec (tests) replaces QDialog::exec, to drive the dialog without a modal
// loop.
void InstallGroupNameDialog(std::function<int(CGroupNameDialog&)> exec = {});

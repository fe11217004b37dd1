#pragma once
// The group-name dialog (3091, "New Group") on Qt: "Group &Name:" with the
// edit 2121 (at most 63 characters), OK and Cancel, over the checks of
// CGroupNameDlg (a new group) or CGroupRenameDlg (Rename: the edit starts
// with the old name) in records/group_names.h. OK is enabled while the
// model allows the text (a new name: not blank; a rename: more than a
// change of letter case); a name a group already uses keeps the dialog open
// with the focus on the edit.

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
    using Check = std::function<bool(const CString& text)>;
    CGroupNameDialog(const CString& name, Check okEnabled, Check onOk, QWidget* parent);
    void UpdateOk();

    Check m_okEnabled;
    Check m_onOk;
    QLineEdit* m_name;
    QPushButton* m_ok;
};

// Installs the dialog as the prompt of CGroupNameDlg and of CGroupRenameDlg.
// exec (tests) replaces QDialog::exec, to drive the dialog without a modal
// loop.
void InstallGroupNameDialog(std::function<int(CGroupNameDialog&)> exec = {});

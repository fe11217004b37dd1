#pragma once
// The group-name dialog (3091, "New Group") on Qt: "Group &Name:" with the
// edit 2121 (at most 63 characters), OK and Cancel, over CGroupNameDlg's
// checks (records/group_names.h). OK is enabled while the name is not blank;
// a name a group already uses keeps the dialog open with the focus on the
// edit.

#include <QDialog>
#include <functional>

class CGroupNameDlg;
class QLineEdit;
class QPushButton;

class CGroupNameDialog : public QDialog {
public:
    explicit CGroupNameDialog(CGroupNameDlg& model, QWidget* parent = nullptr);

    QLineEdit& NameEdit() { return *m_name; }
    QPushButton& OkButton() { return *m_ok; }

    void accept() override;

private:
    void UpdateOk();

    CGroupNameDlg& m_model;
    QLineEdit* m_name;
    QPushButton* m_ok;
};

// Installs the dialog as CGroupNameDlg's prompt. exec (tests) replaces
// QDialog::exec, to drive the dialog without a modal loop.
void InstallGroupNameDialog(std::function<int(CGroupNameDialog&)> exec = {});

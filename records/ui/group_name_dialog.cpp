#include "records/ui/group_name_dialog.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "framework/ui/qt_text.h"
#include "records/group_names.h"

CGroupNameDialog::CGroupNameDialog(CGroupNameDlg& model, QWidget* parent) : QDialog(parent), m_model(model) {
    setWindowTitle(ToQString(CGroupNameDlg::kCaption));
    m_name = new QLineEdit(ToQString(model.GetName()), this);
    m_name->setObjectName("2121");
    m_name->setMaxLength(CGroupNameDlg::kMaxName);
    auto* label = new QLabel(tr("Group &Name:"), this);
    label->setBuddy(m_name);
    auto* form = new QFormLayout;
    form->addRow(label, m_name);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_ok = buttons->button(QDialogButtonBox::Ok);
    connect(buttons, &QDialogButtonBox::accepted, this, &CGroupNameDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_name, &QLineEdit::textChanged, this, [this] { UpdateOk(); });

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    m_name->selectAll();
    m_name->setFocus();
    UpdateOk();
}

void CGroupNameDialog::UpdateOk() { m_ok->setEnabled(m_model.IsOkEnabled(FromQString(m_name->text()))); }

void CGroupNameDialog::accept() {
    if (!m_model.OnOK(FromQString(m_name->text()))) {
        m_name->setFocus();
        m_name->selectAll();
        return;
    }
    QDialog::accept();
}

void InstallGroupNameDialog(std::function<int(CGroupNameDialog&)> exec) {
    CGroupNameDlg::SetPrompt([exec = std::move(exec)](CGroupNameDlg& model) {
        CGroupNameDialog dialog(model, QApplication::activeWindow());
        const int result = exec ? exec(dialog) : dialog.exec();
        return result == QDialog::Accepted;
    });
}

/*
 * Runs one name dialog for two models, a new group and a rename. Each public constructor wraps its
 * model's two checks in functions and delegates to the private constructor, which builds the
 * controls. Every text change runs the first check to enable OK; pressing OK runs the second,
 * which may refuse and keep the dialog open. InstallGroupNameDialog registers the dialog as the
 * prompt of both models.
 */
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

// The functions hold the model by reference, so it must outlive the dialog.
CGroupNameDialog::CGroupNameDialog(CGroupNameDlg& model, QWidget* parent)
    : CGroupNameDialog(
          model.GetName(), [&model](const CString& text) { return model.IsOkEnabled(text); },
          [&model](const CString& text) { return model.OnOK(text); }, parent) {}

CGroupNameDialog::CGroupNameDialog(CGroupRenameDlg& model, QWidget* parent)
    : CGroupNameDialog(
          model.GetOldName(), [&model](const CString& text) { return model.IsOkEnabled(text); },
          [&model](const CString& text) { return model.OnOK(text); }, parent) {}

CGroupNameDialog::CGroupNameDialog(const CString& name, Check okEnabled, Check onOk, QWidget* parent)
    : QDialog(parent), m_okEnabled(std::move(okEnabled)), m_onOk(std::move(onOk)) {
    setWindowTitle(ToQString(CGroupNameDlg::kCaption));
    m_name = new QLineEdit(ToQString(name), this);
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
    // The starting text was set before textChanged was connected, so OK needs this first check by
    // hand.
    UpdateOk();
}

void CGroupNameDialog::UpdateOk() { m_ok->setEnabled(m_okEnabled(FromQString(m_name->text()))); }

void CGroupNameDialog::accept() {
    // A refused name leaves the dialog open with the whole text selected, so that typing replaces
    // it.
    if (!m_onOk(FromQString(m_name->text()))) {
        m_name->setFocus();
        m_name->selectAll();
        return;
    }
    QDialog::accept();
}

namespace {

// The dialog over model, run modally (or by exec); true on OK.
template <class Model>
bool RunGroupNameDialog(Model& model, const std::function<int(CGroupNameDialog&)>& exec) {
    CGroupNameDialog dialog(model, QApplication::activeWindow());
    // An empty exec means the normal modal loop; otherwise its return value is taken as the
    // dialog's result.
    const int result = exec ? exec(dialog) : dialog.exec();
    return result == QDialog::Accepted;
}

}  // namespace

void InstallGroupNameDialog(std::function<int(CGroupNameDialog&)> exec) {
    CGroupNameDlg::SetPrompt([exec](CGroupNameDlg& model) { return RunGroupNameDialog(model, exec); });
    CGroupRenameDlg::SetPrompt([exec](CGroupRenameDlg& model) { return RunGroupNameDialog(model, exec); });
}

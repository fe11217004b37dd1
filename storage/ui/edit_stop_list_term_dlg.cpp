/*
 * Asks for a single stop list term and hands it back in m_strTerm. Showing the dialog copies the
 * public strings into the widgets through Load, and accept copies the text back, so a cancelled
 * dialog leaves m_strTerm as the caller set it.
 */
#include "storage/ui/edit_stop_list_term_dlg.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/core/utf8.h"
#include "storage/value/stop_list.h"

namespace {
QString ToQ(const CString& text) { return QString::fromUtf8(ToUtf8(text).c_str()); }
CString FromQ(const QString& text) { return FromUtf8(text.toUtf8().toStdString()); }
}  // namespace

CEditStopListTermDlg::CEditStopListTermDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Edit Stop List Term"));
    m_term = new QLineEdit(this);
    m_term->setMaxLength(static_cast<int>(kStopListTermMax));
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Stop List &Term:"), m_term);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, this);
    m_ok = buttons->button(QDialogButtonBox::Ok);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &CEditStopListTermDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CEditStopListTermDlg::reject);
    connect(m_term, &QLineEdit::textChanged, this, [this]() { UpdateOk(); });
    // No textChanged signal has arrived yet, so the button's first state must be set by hand.
    UpdateOk();
}

void CEditStopListTermDlg::Load() {
    if (!m_strCaption.empty())
        setWindowTitle(ToQ(m_strCaption));
    m_term->setText(ToQ(m_strTerm.substr(0, kStopListTermMax)));
    m_term->selectAll();
    // setText emits textChanged only when the text really changes, so the button is refreshed here
    // in any case.
    UpdateOk();
}

void CEditStopListTermDlg::showEvent(QShowEvent* event) {
    // Runs at each showing, so text typed earlier but not accepted is replaced by m_strTerm.
    Load();
    QDialog::showEvent(event);
}

void CEditStopListTermDlg::UpdateOk() { m_ok->setEnabled(!m_term->text().isEmpty()); }

void CEditStopListTermDlg::accept() {
    // The disabled button does not stop a direct call to accept, so the empty text is refused here
    // too.
    if (m_term->text().isEmpty())
        return;
    m_strTerm = FromQ(m_term->text());
    QDialog::accept();
}

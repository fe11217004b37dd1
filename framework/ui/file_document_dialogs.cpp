/*
 * Runs two modal dialogs over the active window and hands back whether the user accepted. The
 * Rename dialog holds no naming rules of its own: each edit and each press of OK asks the
 * CRenameFileDlg model, which also carries the result. The properties sheet is filled from
 * CFilePropertiesData, and the data is written back only after IDOK.
 */
#include "framework/ui/file_document_dialogs.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "framework/ui/qt_text.h"
#include "platform/core/string_resource.h"
#include "platform/core/ui_services.h"
#include "platform/ui/property_sheet.h"

namespace {
constexpr UINT kFilePropertiesCaption = 5223;
}

// The model is held by reference, so it must outlive the dialog. The initial text is set before
// textChanged is connected, so the closing UpdateOk() call is what sets the first state of OK; it
// needs m_ok to be set by then.
CRenameFileDialog::CRenameFileDialog(CRenameFileDlg& model, QWidget* parent) : QDialog(parent), m_model(model) {
    setWindowTitle(tr("Rename"));
    auto* form = new QFormLayout;
    m_current = new QLabel(ToQString(model.GetCurrentName()), this);
    m_current->setObjectName("2345");
    // Plain text keeps a name such as "<b>a" from being rendered as markup.
    m_current->setTextFormat(Qt::PlainText);
    m_folder = new QLabel(ToQString(model.GetFolder()), this);
    m_folder->setObjectName("2346");
    m_folder->setTextFormat(Qt::PlainText);
    m_newName = new QLineEdit(ToQString(model.GetNewName()), this);
    m_newName->setObjectName("2344");
    m_newName->setMaxLength(CRenameFileDlg::kMaxNewName);
    form->addRow(tr("File Name:"), m_current);
    form->addRow(tr("Directory:"), m_folder);
    auto* label = new QLabel(tr("&New Name:"), this);
    label->setBuddy(m_newName);
    form->addRow(label, m_newName);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_ok = buttons->button(QDialogButtonBox::Ok);
    connect(buttons, &QDialogButtonBox::accepted, this, &CRenameFileDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_newName, &QLineEdit::textChanged, this, [this] { UpdateOk(); });

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    m_newName->selectAll();
    m_newName->setFocus();
    UpdateOk();
}

void CRenameFileDialog::UpdateOk() { m_ok->setEnabled(m_model.IsOkEnabled(FromQString(m_newName->text()))); }

// Tests the name again because accept() is public and can be called without the button. When OnOK
// refuses, the text is selected for retyping and QDialog::accept() is not reached, so the modal
// loop goes on.
void CRenameFileDialog::accept() {
    const CString text = FromQString(m_newName->text());
    if (!m_model.IsOkEnabled(text)) return;
    if (!m_model.OnOK(text)) {
        m_newName->setFocus();
        m_newName->selectAll();
        return;
    }
    QDialog::accept();
}

bool QtFileDocumentPrompts::EditFileProperties(CFilePropertiesData& data) {
    CFilePropertiesGeneralPage page;
    page.m_strFileName = data.fileName;
    page.m_strDirectory = data.folder;
    page.m_strComments = data.comments;
    page.m_bReadOnly = data.readOnly ? 1 : 0;
    // The sheet is given the page's address; declared after the page, it is destroyed first.
    CPropertySheet sheet(kFilePropertiesCaption, QApplication::activeWindow());
    sheet.ShowApplyButton(false);
    sheet.AddPage(&page);
    const int result = TEST_execProperties ? TEST_execProperties(sheet, page) : sheet.DoModal();
    if (result != IDOK) return false;
    // Only the comments travel back; the name, folder and read-only state are input for the page.
    data.comments = page.m_strComments;
    return true;
}

bool QtFileDocumentPrompts::RunRenameDialog(CRenameFileDlg& dlg) {
    CRenameFileDialog dialog(dlg, QApplication::activeWindow());
    const int result = TEST_execRename ? TEST_execRename(dialog) : dialog.exec();
    return result == QDialog::Accepted;
}

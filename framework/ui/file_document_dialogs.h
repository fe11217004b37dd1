#pragma once
// The dialogs of the file documents' commands on Qt: the Rename dialog
// (3181) over CRenameFileDlg's checks, and the File Properties sheet (5223)
// with its one page (CFilePropertiesGeneralPage, options_pages.h); QtFileDocumentPrompts puts them behind the core's
// IFileDocumentPrompts.

#include <QDialog>
#include <functional>

#include "framework/file_document_prompts.h"
#include "framework/ui/options_pages.h"

class QLabel;
class QLineEdit;
class QPushButton;
class CPropertySheet;

// "Rename": the file name (2345) and folder (2346) shown, the new name typed
// in (2344, at most 63 characters). OK is enabled while the new name is not
// empty and differs from the current one; pressing it runs the checks, and
// a refused name keeps the dialog open.
class CRenameFileDialog : public QDialog {
public:
    CRenameFileDialog(CRenameFileDlg& model, QWidget* parent = nullptr);

    QLineEdit& NewNameEdit() { return *m_newName; }
    QPushButton& OkButton() { return *m_ok; }
    QLabel& CurrentNameLabel() { return *m_current; }
    QLabel& FolderLabel() { return *m_folder; }

    void accept() override;

private:
    void UpdateOk();

    CRenameFileDlg& m_model;
    QLabel* m_current;
    QLabel* m_folder;
    QLineEdit* m_newName;
    QPushButton* m_ok;
};

class QtFileDocumentPrompts : public IFileDocumentPrompts {
public:
    bool EditFileProperties(CFilePropertiesData& data) override;
    bool RunRenameDialog(CRenameFileDlg& dlg) override;

    // Test hooks: run in place of the modal loops and return the result
    // (QDialog::Accepted / IDOK to accept).
    std::function<int(CRenameFileDialog&)> TEST_execRename;
    std::function<int(CPropertySheet&, CFilePropertiesGeneralPage&)> TEST_execProperties;
};

#pragma once
// CEditStopListTermDlg (dialog 3121 "Edit Stop List Term"): one edit field
// (2311, "Stop List &Term:", at most 63 characters) with OK, Cancel and
// Help. OK is enabled only while the term is not empty. A caption text, when
// not empty, replaces the dialog's caption ("New Stop List Term" for Add).

#include <QDialog>

#include "platform/core/types.h"

class QLineEdit;
class QPushButton;

class CEditStopListTermDlg : public QDialog {
public:
    enum : int { IDD = 3121, IDC_TERM = 2311 };

    explicit CEditStopListTermDlg(QWidget* parent = nullptr);

    // Set before showing; read after OK.
    CString m_strTerm;
    CString m_strCaption;

    // Loads the term and the caption into the dialog (done when it is
    // shown; tests call it to drive the dialog without a modal loop).
    void Load();
    // Takes the edit field's text into m_strTerm and closes with OK; nothing
    // while it is empty.
    void accept() override;

    QLineEdit& TermEdit() { return *m_term; }
    QPushButton& OkButton() { return *m_ok; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void UpdateOk();

    QLineEdit* m_term;
    QPushButton* m_ok;
};

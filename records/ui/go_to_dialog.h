#pragma once
// "Go to Record" (3071) on Qt over CGoToDlg: the sort combo (2340), the
// label that names the chosen sort's first key (2341) and the text to go to
// (2342, at most 255 characters), with the caret after the first character
// so that a letter typed in a list can be continued.
//
// InstallGoToPrompt makes this dialog the one the record grids ask
// (CRecordGridListBox::SetGoToPrompt); the program calls it at start-up.

#include <QDialog>

#include "records/go_to_dlg.h"

class QComboBox;
class QLabel;
class QLineEdit;

class CGoToDialog : public QDialog {
public:
    // model: its text and slot set by the caller; OnInitDialog runs here.
    CGoToDialog(CGoToDlg& model, QWidget* parent = nullptr);

    QComboBox& SortCombo() { return *m_combo; }
    QLabel& Label() { return *m_label; }
    QLineEdit& TextEdit() { return *m_text; }

    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The caret after the first character, nothing selected.
    void PlaceCaret();

    CGoToDlg& m_model;
    QComboBox* m_combo;
    QLabel* m_label;
    QLineEdit* m_text;
};

void InstallGoToPrompt();

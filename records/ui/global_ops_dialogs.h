#pragma once
// The dialogs of the global record operations and of Renumber Database on
// Qt, over the models of records/global_ops_commands.h:
//
//   CGlobalEditDialog      3085 "Global Edit": field list 2183 (several
//                          selected), count 2215, mode combo 2073, text 2087,
//                          Select All 33071, Select None 33077
//   CGlobalReplaceDialog   3086 "Global Find/Replace": list 2183, count 2215,
//                          find 2090, replace 2092, Match Case 2054, Whole
//                          Words 2055, Select All, Select None
//   CMoveFieldDialog       3087 "Global Move Field": from 2184, to 2189, mode
//                          2048
//   CChangeWorkformDialog  3089 "Global Change Workform": workform list 2190
//   CRenumberDialog        3088 "Renumber Database": sort 2074, start 2093,
//                          increment 2091
//
// Controls carry their ids as object names. Texts to add, find and replace
// show tab, CR and LF as "^t", "^p" and "^l". OK follows the models' rules
// on every change; Renumber's OK keeps the dialog open on a refused value
// with the focus on its field.

#include <QDialog>
#include <functional>

class CChangeWorkformDlg;
class CGlobalEditDlg;
class CGlobalReplaceDlg;
class CMoveFieldDlg;
class CRenumberDlg;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

class CGlobalEditDialog : public QDialog {
public:
    explicit CGlobalEditDialog(CGlobalEditDlg& model, QWidget* parent = nullptr);
    QListWidget& FieldList() { return *m_list; }
    QLabel& CountLabel() { return *m_count; }
    QComboBox& ModeCombo() { return *m_mode; }
    QLineEdit& TextEdit() { return *m_text; }
    QPushButton& OkButton() { return *m_ok; }
    QPushButton& SelectAllButton() { return *m_all; }
    QPushButton& SelectNoneButton() { return *m_none; }
    void accept() override;

private:
    void Update();
    CGlobalEditDlg& m_model;
    QListWidget* m_list;
    QLabel* m_count;
    QComboBox* m_mode;
    QLineEdit* m_text;
    QPushButton* m_ok;
    QPushButton* m_all;
    QPushButton* m_none;
};

class CGlobalReplaceDialog : public QDialog {
public:
    explicit CGlobalReplaceDialog(CGlobalReplaceDlg& model, QWidget* parent = nullptr);
    QListWidget& FieldList() { return *m_list; }
    QLabel& CountLabel() { return *m_count; }
    QLineEdit& FindEdit() { return *m_find; }
    QLineEdit& ReplaceEdit() { return *m_replace; }
    QCheckBox& MatchCase() { return *m_case; }
    QCheckBox& WholeWords() { return *m_whole; }
    QPushButton& OkButton() { return *m_ok; }
    void accept() override;

private:
    void Update();
    CGlobalReplaceDlg& m_model;
    QListWidget* m_list;
    QLabel* m_count;
    QLineEdit* m_find;
    QLineEdit* m_replace;
    QCheckBox* m_case;
    QCheckBox* m_whole;
    QPushButton* m_ok;
};

class CMoveFieldDialog : public QDialog {
public:
    explicit CMoveFieldDialog(CMoveFieldDlg& model, QWidget* parent = nullptr);
    QComboBox& FromCombo() { return *m_from; }
    QComboBox& ToCombo() { return *m_to; }
    QComboBox& ModeCombo() { return *m_mode; }
    QPushButton& OkButton() { return *m_ok; }
    void accept() override;

private:
    void Update();
    CMoveFieldDlg& m_model;
    QComboBox* m_from;
    QComboBox* m_to;
    QComboBox* m_mode;
    QPushButton* m_ok;
};

class CChangeWorkformDialog : public QDialog {
public:
    explicit CChangeWorkformDialog(CChangeWorkformDlg& model, QWidget* parent = nullptr);
    QComboBox& WorkformCombo() { return *m_combo; }
    QPushButton& OkButton() { return *m_ok; }
    void accept() override;

private:
    CChangeWorkformDlg& m_model;
    QComboBox* m_combo;
    QPushButton* m_ok;
};

class CRenumberDialog : public QDialog {
public:
    explicit CRenumberDialog(CRenumberDlg& model, QWidget* parent = nullptr);
    QComboBox& SortCombo() { return *m_sort; }
    QLineEdit& StartEdit() { return *m_start; }
    QLineEdit& IncrementEdit() { return *m_increment; }
    QPushButton& OkButton() { return *m_ok; }
    void accept() override;

private:
    CRenumberDlg& m_model;
    QComboBox* m_sort;
    QLineEdit* m_start;
    QLineEdit* m_increment;
    QPushButton* m_ok;
};

// Installs the five dialogs as the models' prompts (InstallRecordWindows
// calls it). exec (tests) replaces QDialog::exec for every one of them, to
// drive a dialog without a modal loop.
void InstallGlobalOpsDialogs(std::function<int(QDialog&)> exec = {});

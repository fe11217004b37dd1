#pragma once
// CSelectFieldsDlg (dialog 3079 "Selected Fields"): edits a caller's field
// set. List 2100 "&Selected Fields:" (multiple selection) shows fields 1 to
// 45 as "(%02d) %s" with the standard field names; item i stands for field
// i + 1. Label 2215 takes its own text "%d Field(s) Selected" as the format
// of the count of selected items, shown on opening, after Select All
// (33071), after Select None (33077) and after every change of the
// selection. The dialog is centred on its parent. On OK the caller's set
// holds exactly the fields of the selected items.
//
// QtSelectFieldsPrompt puts the dialog behind ISelectFieldsPrompt
// (framework/workform_doc.h) for the workform editor's Set Fields and the
// other users of the prompt; the application installs it for its life.

#include <QDialog>
#include <functional>

#include "framework/workform_doc.h"
#include "storage/value/field_set.h"

class QLabel;
class QListWidget;
class QPushButton;

// Adds one item per field 1 to 45 of the standard field names, as
// "(%02d) %s".
void FillFieldListBox(QListWidget& list);

class CSelectFieldsDlg : public QDialog {
public:
    enum : int {
        IDD = 3079,
        IDC_FIELDS = 2100,
        IDC_COUNT = 2215,
        IDC_SELECT_ALL = 33071,
        IDC_SELECT_NONE = 33077,
    };
    static constexpr const char* kCountFormat = "%d Field(s) Selected";

    CSelectFieldsDlg(CFieldSet& fields, QWidget* parent = nullptr);

    QListWidget& FieldList() { return *m_list; }
    QLabel& CountLabel() { return *m_count; }
    QPushButton& SelectAllButton() { return *m_all; }
    QPushButton& SelectNoneButton() { return *m_none; }

    void OnSelectAll();
    void OnSelectNone();
    void accept() override;

    // Runs the dialog modally (or through TEST_exec); true on OK.
    bool Run();
    std::function<int(CSelectFieldsDlg&)> TEST_exec;

private:
    void UpdateCount();

    CFieldSet& m_fields;
    QListWidget* m_list;
    QLabel* m_count;
    QPushButton* m_all;
    QPushButton* m_none;
};

class QtSelectFieldsPrompt : public ISelectFieldsPrompt {
public:
    QtSelectFieldsPrompt();
    ~QtSelectFieldsPrompt() override;
    QtSelectFieldsPrompt(const QtSelectFieldsPrompt&) = delete;
    QtSelectFieldsPrompt& operator=(const QtSelectFieldsPrompt&) = delete;

    bool SelectFields(CFieldSet& fields) override;

    // Runs in place of the modal loop (tests): the dialog, ready; returns
    // its result (QDialog::Accepted to accept).
    std::function<int(CSelectFieldsDlg&)> TEST_exec;

private:
    ISelectFieldsPrompt* m_previous;
};

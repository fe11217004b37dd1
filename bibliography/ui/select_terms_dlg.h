#pragma once
// CSelectTermsDlg (dialog 3138 "Subject Terms"): the terms of a subject
// term index to print. The dialog shows a text-keyed tree whose objects are
// record sets named by the displayed term (the term index's tree; any tree
// of that shape will do) and edits a selection of term ordinals (0 for the
// first term in key order).
//
// Control 2266 "&Selected Terms:" is the term list (CTermSelectListBox on
// a grid list window): the term and its record count, the selection
// starting as the caller's. Label 2215 keeps its own text "%ld Term(s)
// Selected" as the format of the number of selected rows; OK is enabled
// only while that number is above 0, so an empty index cannot be
// confirmed. The label and OK follow the list's selection-change
// notification, Select All (33071) and Select None (33077). On OK the
// caller's selection becomes the list's; on Cancel it stays as it was.

#include <QDialog>
#include <functional>
#include <memory>

#include "platform/core/types.h"
#include "storage/value/record_set.h"

class BTStringKeyStore;
class CGridListWindow;
class CTermSelectListBox;
class QLabel;
class QPushButton;

class CSelectTermsDlg : public QDialog {
public:
    enum : int {
        IDD = 3138,
        IDC_TERMS = 2266,
        IDC_COUNT = 2215,
        IDC_HELP = 57670,
        IDC_SELECT_ALL = 33071,
        IDC_SELECT_NONE = 33077,
    };

    // terms: not owned; it must outlive the dialog.
    CSelectTermsDlg(BTStringKeyStore* terms, DBRecordSet& selection, QWidget* parent = nullptr);
    ~CSelectTermsDlg() override;

    CTermSelectListBox& List() { return *m_pList; }
    CGridListWindow& Grid() { return *m_pGrid; }
    QLabel& CountLabel() { return *m_count; }
    QPushButton& OkButton() { return *m_ok; }

    void OnSelectAll();
    void OnSelectNone();
    // The label and OK from the list's selection.
    void UpdateCount();
    void accept() override;

    // Runs the dialog modally (or through TEST_exec); true on OK.
    bool Run();
    std::function<int(CSelectTermsDlg&)> TEST_exec;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    DBRecordSet& m_selection;
    CString m_countFormat;
    std::unique_ptr<CTermSelectListBox> m_pList;
    CGridListWindow* m_pGrid;
    QLabel* m_count;
    QPushButton* m_ok;
};

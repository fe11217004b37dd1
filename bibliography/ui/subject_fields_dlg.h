#pragma once
// CSubjectFieldsDlg (dialog 3137 "Subject Fields"): the fields whose
// contents become the terms of a subject bibliography.
//
// List 2100 "&Selected Fields:" (multiple selection): item 0 "Workforms"
// (the records' workform names), then item k for field k (1 to 45) as
// "(%02d) %s" with the standard field names. Item i stands for bit i + 1 of
// the field set: bit 1 the workform name, bit k + 1 field k. Label 2215
// keeps its own text "%d Field(s) Selected" as the format of the number of
// selected items; OK is enabled only while that number is above 0 (it is
// updated on opening, on every selection change, after Select All 33071
// and Select None 33077). Check boxes 2132 (list each author separately)
// and 2144 (split other fields at slashes and line ends). On OK the
// caller's values are replaced; on Cancel they stay as they were.

#include <QDialog>
#include <functional>

#include "platform/core/types.h"
#include "storage/value/field_set.h"

class QCheckBox;
class QLabel;
class QListWidget;
class QPushButton;

class CSubjectFieldsDlg : public QDialog {
public:
    enum : int {
        IDD = 3137,
        IDC_FIELDS = 2100,
        IDC_COUNT = 2215,
        IDC_AUTHORS = 2132,
        IDC_SPLIT = 2144,
        IDC_HELP = 57670,
        IDC_SELECT_ALL = 33071,
        IDC_SELECT_NONE = 33077,
    };
    // Items of the list: "Workforms" and fields 1 to 45.
    static constexpr int kItems = 46;

    CSubjectFieldsDlg(CFieldSet& fields, BOOL& listAuthorsSeparately, BOOL& splitOtherFields,
                      QWidget* parent = nullptr);

    QListWidget& FieldList() { return *m_list; }
    QLabel& CountLabel() { return *m_count; }
    QCheckBox& AuthorsBox() { return *m_authors; }
    QCheckBox& SplitBox() { return *m_split; }
    QPushButton& OkButton() { return *m_ok; }

    void OnSelectAll();
    void OnSelectNone();
    void accept() override;

    // Runs the dialog modally (or through TEST_exec); true on OK.
    bool Run();
    std::function<int(CSubjectFieldsDlg&)> TEST_exec;

private:
    void UpdateCount();

    CFieldSet& m_fields;
    BOOL& m_bAuthors;
    BOOL& m_bSplit;
    CString m_countFormat;
    QListWidget* m_list;
    QLabel* m_count;
    QCheckBox* m_authors;
    QCheckBox* m_split;
    QPushButton* m_ok;
};

#pragma once
// The interchange dialogs that stand alone: Choose Workform (3076), asked by
// the delimited import for a user-defined workform letter, and Update
// Journal Title Fields (3184), asked by the conversion of an older database.
// Each implements its core prompt (interchange/delimited_import.h,
// interchange/previous_version_workforms.h); InstallInterchangeDialogs
// installs both for the program's life.

#include <QDialog>
#include <functional>

#include "interchange/delimited_import.h"
#include "interchange/punctuation_file.h"
#include "interchange/previous_version_workforms.h"

class QComboBox;
class QLabel;
class QListWidget;

// Dialog 3076 "Choose Workform": label 2159, drop-down list 2284 of the
// titles given, sorted, the first one selected.
class CChooseWorkformDlg : public QDialog {
    Q_OBJECT
public:
    CChooseWorkformDlg(const CString& label, const CStringArray& titles, QWidget* parent = nullptr);
    CString GetChosen() const;
    QComboBox* List() const { return m_list; }
    QLabel* Label() const { return m_label; }

private:
    QLabel* m_label;
    QComboBox* m_list;
};

// Dialog 3184 "Update Journal Title Fields": static text 2352 and check
// list 2351, one checkable item per workform (its number as item data).
class CUpdateJournalFieldsDlg : public QDialog {
    Q_OBJECT
public:
    explicit CUpdateJournalFieldsDlg(const std::vector<CJournalFieldsItem>& items, QWidget* parent = nullptr);
    // The check states into items (OK).
    void ReadItems(std::vector<CJournalFieldsItem>& items) const;
    QListWidget* List() const { return m_list; }

private:
    QListWidget* m_list;
};

class QtChooseWorkformPrompt : public IChooseWorkformPrompt {
public:
    bool ChooseWorkform(const CString& label, const CStringArray& titles, CString& chosen) override;
    // Test hook: runs in place of the modal exec() and returns its result.
    std::function<int(CChooseWorkformDlg&)> TEST_exec;
};

class QtUpdateJournalFieldsPrompt : public IUpdateJournalFieldsPrompt {
public:
    int Run(std::vector<CJournalFieldsItem>& items) override;
    std::function<int(CUpdateJournalFieldsDlg&)> TEST_exec;
};

// Select Workform (3100) for a workform name of a punctuation file that is
// not found: the chosen entry's own number.
class QtSelectWorkformPrompt : public ISelectWorkformPrompt {
public:
    bool SelectWorkform(const CString& name, std::int16_t& workform) override;
};

// Installs the prompts and the sheet of Export Marked Records (once; for
// the program's life).
void InstallInterchangeDialogs();

#pragma once
// Dialog 3201 "New": which kind of list a text list of the previous version
// becomes when the name given for it is a new file. List box 100 holds the
// templates' file-new names ("Journal List", "Term List"), the first one
// selected; OK or a double click takes the selected one.

#include <QDialog>
#include <functional>

#include "interchange/file_conversion.h"

class QListWidget;

class CListTypeDlg : public QDialog {
    Q_OBJECT
public:
    explicit CListTypeDlg(const std::vector<CListTypeEntry>& entries, QWidget* parent = nullptr);
    // The template of the selected entry (nullptr when none is selected).
    CDocTemplate* GetSelectedTemplate() const;
    QListWidget* List() const { return m_list; }

private:
    std::vector<CListTypeEntry> m_entries;
    QListWidget* m_list;
};

class QtListTypePrompt : public IListTypePrompt {
public:
    CDocTemplate* ChooseListType(const std::vector<CListTypeEntry>& entries) override;
    // Test hook: runs in place of the modal exec() and returns its result.
    std::function<int(CListTypeDlg&)> TEST_exec;
};

// Installs the dialog as the list type prompt (once; for the program's life).
void InstallListTypeDialog();

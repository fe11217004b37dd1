#pragma once
// CInsertTermDlg (dialog 3078, "Insert Term") as the record editor uses it:
// a box of term sources (the database's Authors, Journals, Titles and
// Keywords indexes, then every term or journal list file found in the lists
// folders as "Term List: NAME"), the terms of the chosen source in a grid,
// "Insert Term" (also a double-click or Enter in the grid), "Insert Note"
// (the shown list's note of the entry) and Close. Each insertion hands the
// term to the caller and the dialog stays open, unless Ctrl is held, which
// closes it as OK does. A list that cannot be opened falls back to the
// first source. The source shown last goes back to the caller.

#include <QDialog>
#include <functional>
#include <memory>

#include "platform/core/types.h"
#include "storage/value/styled_string.h"

class CGridListWindow;
class CInsertTermListBox;
class DBDocument;
class QComboBox;
class QPushButton;

class CInsertTermDlg : public QDialog {
public:
    using InsertFunction = std::function<void(const CStyledString& term)>;

    // sourcesId: the string of the index sources (5173; the search window's
    // 5174 adds Workforms and Groups).
    CInsertTermDlg(DBDocument& doc, const CString& source, InsertFunction insert, QWidget* parent = nullptr,
                   UINT sourcesId = kSourcesId);
    ~CInsertTermDlg() override;

    // The source shown last.
    CString GetSource() const;
    QComboBox* SourceBox() const { return m_pSources; }
    CInsertTermListBox& List() { return *m_pList; }
    CGridListWindow* Grid() const { return m_pGrid; }

    // Shows the source at index of the box (a list that does not open:
    // the first source).
    void ShowSource(int index);
    void InsertTerm();
    void InsertNote();

    static constexpr UINT kSourcesId = 5173;
    static constexpr UINT kSearchSourcesId = 5174;

protected:
    // The term column keeps the grid's width.
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void FitTermColumn();
    void UpdateButtons();
    void Insert(const CStyledString& text);

    DBDocument& m_doc;
    InsertFunction m_insert;
    int m_nIndexSources = 0;  // the sources that are database indexes
    QComboBox* m_pSources;
    CGridListWindow* m_pGrid;
    std::unique_ptr<CInsertTermListBox> m_pList;
    QPushButton* m_pInsert;
    QPushButton* m_pNote;
};

// The search window's Insert Term dialog: the index sources with Workforms
// and Groups.
class CSearchInsertTermDlg : public CInsertTermDlg {
public:
    CSearchInsertTermDlg(DBDocument& doc, const CString& source, InsertFunction insert, QWidget* parent = nullptr)
        : CInsertTermDlg(doc, source, std::move(insert), parent, kSearchSourcesId) {}
};

// Installs the dialog as the record editor's Insert Term prompt.
void InstallInsertTermDialog();

#pragma once
// CStopListPage (property page, dialog 107 "Stop Lists"): the author and
// the generic stop list, one shown at a time. Combo 2298 "Stop &List:"
// chooses "Author" or "Generic"; list box 2299 shows the chosen list in
// alphabetical order without regard to case; buttons 2300 "&Add", 2301
// "&Edit" and 2302 "&Delete" change it.
//
// The owner fills m_authorList, m_genericList and m_bReadOnly before the
// sheet runs and reads the two lists back after OK (the Configure Sorts
// sheet of a database with its lists and read-only state; the Edit Defaults
// sheet with the profile's default lists).
//
// On opening the generic list is shown with its first entry selected.
// Switching lists stores the list box into the list shown so far first.
// Add and Edit open CEditStopListTermDlg; a word added that is already in
// the list in any case replaces that entry, so each word is kept once.
// Delete asks 5131 first. Add is enabled unless the page is read-only; Edit
// and Delete also need a selected entry.

#include <functional>

#include "platform/ui/property_page.h"

class QComboBox;
class QListWidget;
class QPushButton;
class CEditStopListTermDlg;

class CStopListPage : public CPropertyPage {
public:
    enum : int {
        IDD = 107,
        IDC_WHICH = 2298,
        IDC_LIST = 2299,
        IDC_ADD = 2300,
        IDC_EDIT = 2301,
        IDC_DELETE = 2302,
    };
    enum : int { kAuthorList = 0, kGenericList = 1 };

    CStopListPage();

    CStringArray m_authorList;
    CStringArray m_genericList;
    BOOL m_bReadOnly = FALSE;

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange& dx) override;

    // The commands (the buttons call them).
    void OnSelectList(int which);
    void OnAdd();
    void OnEdit();
    void OnDelete();

    // Runs the term dialog; the default shows it modally. Tests replace it.
    std::function<bool(CEditStopListTermDlg&)> m_runTermDialog;

    int GetShownList() const { return m_nShown; }
    QComboBox& ListChoice() { return *m_which; }
    QListWidget& ListBox() { return *m_list; }
    QPushButton& AddButton() { return *m_add; }
    QPushButton& EditButton() { return *m_edit; }
    QPushButton& DeleteButton() { return *m_delete; }

private:
    CStringArray& Shown() { return m_nShown == kAuthorList ? m_authorList : m_genericList; }
    // The list box from the list shown, with entry index selected (-1 none).
    void FillList(int select);
    void UpdateButtons();
    // Adds term to the list box (one entry per word, in order) and selects
    // it.
    void AddTerm(const CString& term);

    int m_nShown = kGenericList;
    QComboBox* m_which;
    QListWidget* m_list;
    QPushButton* m_add;
    QPushButton* m_edit;
    QPushButton* m_delete;
};

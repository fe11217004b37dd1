#pragma once
// The framework's file dialogs as the core runs them, and the file pickers
// for databases, output styles, configurations and journal lists.
//
// A CFileDialog is described by the framework's flags (OFN_ ...,
// doc_manager.h) and filter form ("Databases (*.bdt)|*.bdt|All Files
// (*.*)|*.*||") and run through the installed IFileDialogPrompt, which adds
// what the plain file prompt (ui_services.h) lacks: the OK button's text and
// the read-only check box. The default IFileDialogPrompt passes the plain
// part on to ui::FilePrompt() and leaves the check box as it was, so tests
// that script ui::FilePrompt() drive these dialogs too.

#include "platform/core/doc_manager.h"
#include "platform/core/types.h"
#include "platform/core/ui_services.h"

// What a framework file dialog asks of the window layer.
struct CFileDialogRequest {
    FilePromptRequest prompt;
    CString okText;             // the OK button's text ("" leaves the toolkit's)
    bool showReadOnly = false;  // the "Open as read-only" check box is shown
    bool readOnly = false;      // in: its first state; out: its state at OK
};

class IFileDialogPrompt {
public:
    virtual ~IFileDialogPrompt() = default;
    // The chosen paths, empty when cancelled.
    virtual CStringArray Prompt(CFileDialogRequest& request) = 0;
};

namespace ui {
IFileDialogPrompt& FileDialogPrompt();
IFileDialogPrompt* SetFileDialogPrompt(IFileDialogPrompt* impl);
}  // namespace ui

class CFileDialog {
public:
    CFileDialog(BOOL bOpenFileDialog, const CString& defExt = {}, const CString& fileName = {},
                DWORD dwFlags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, const CString& filter = {});
    virtual ~CFileDialog() = default;

    // IDOK or IDCANCEL.
    virtual int DoModal();

    // The chosen file (the first when several were chosen).
    CString GetPathName() const { return m_paths.empty() ? CString() : m_paths.front(); }
    const CStringArray& GetPathNames() const { return m_paths; }
    // The read-only box at OK.
    BOOL GetReadOnlyPref() const { return (m_dwFlags & OFN_READONLY) != 0 ? TRUE : FALSE; }

    // What the dialog was asked to show; callers set these before DoModal.
    CString m_strTitle;
    CString m_strInitialDir;
    int m_nFilterIndex = 1;
    DWORD m_dwFlags;

protected:
    virtual void FillRequest(CFileDialogRequest& request) const;

    BOOL m_bOpenFileDialog;
    CString m_strDefExt;
    CString m_strFileName;
    CString m_strFilter;
    CStringArray m_paths;
};

// The file dialog of the multi-select prompts, with an OK button text of
// its own (empty: the toolkit's).
class CCustomFileDialog : public CFileDialog {
public:
    CCustomFileDialog(BOOL bOpenFileDialog, const CString& defExt, const CString& fileName, DWORD dwFlags,
                      const CString& filter);

    CString m_strOkText;

protected:
    void FillRequest(CFileDialogRequest& request) const override;
};

// The database picker's dialog.
class CDatabaseDlg : public CFileDialog {
public:
    using CFileDialog::CFileDialog;
};

// The pickers: an Open dialog starting at the current file (its name, and
// its folder as the first folder) or, with no current path, nowhere in
// particular. TRUE with the chosen path on OK.
BOOL ChooseDatabaseFile(const CString& currentPath, CString& chosenPath, BOOL bMustExist);
BOOL ChooseOutputStyleFile(const CString& currentPath, CString& chosenPath);
BOOL ChooseConfigurationFile(const CString& currentPath, CString& chosenPath);
BOOL ChooseJournalListFile(const CString& currentPath, CString& chosenPath);

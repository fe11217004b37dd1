#pragma once
// The dialogs of the file documents' Properties and Rename commands, as
// the core sees them: the data they edit and the checks they make. The
// window layer shows them (framework/ui) by implementing
// IFileDocumentPrompts; tests install scripted ones. The default cancels
// every dialog, so a process without windows never renames or edits.
//
// Texts here are program text (Windows-1252) as a dialog shows them; paths
// are file-system bytes.

#include "platform/core/types.h"

// What the File Properties sheet (5223) shows and edits.
struct CFilePropertiesData {
    CString fileName;  // the document's file name without folder and extension
    CString folder;    // its folder, with the trailing '/'
    CString comments;  // edited by the user
    bool readOnly = false;
};

// The Rename dialog (3181): the file name, its folder and a new name, with
// the checks made when the user presses OK.
class CRenameFileDlg {
public:
    static constexpr int kMaxNewName = 63;

    // path: the document's file. companionExtensions: extensions of files
    // renamed with it (".bdx" beside a database), whose new names must be
    // free too.
    explicit CRenameFileDlg(const CString& path, CStringArray companionExtensions = {});

    const CString& GetCurrentName() const { return m_strCurrentName; }  // program text
    const CString& GetFolder() const { return m_strFolder; }            // program text, ends in '/'
    const CString& GetExtension() const { return m_strExtension; }      // path bytes, with its '.'

    // OK is enabled exactly when text is not empty and differs from the
    // current name (letter case counts).
    bool IsOkEnabled(const CString& text) const;
    // OK was pressed with text: on success the new name is taken and true
    // returned; otherwise the refusal has been shown and the dialog stays.
    //   - a name with \ / : * ? " < > | or a NUL byte, or the names "." and
    //     "..": message 4132;
    //   - a name whose file (or a companion's file) exists: message 4133
    //     with the current name.
    // Names longer than kMaxNewName are cut to it (the edit takes no more).
    bool OnOK(const CString& text);

    // The new name as accepted (program text); initially the current name.
    const CString& GetNewName() const { return m_strNewName; }
    // The folder, the new name and the extension (a path).
    CString GetNewPath() const;
    // The path for a name (the name given as program text).
    CString MakePath(const CString& name) const;

private:
    CString m_strPathFolder;  // path bytes, ends in '/'
    CString m_strCurrentName;
    CString m_strFolder;
    CString m_strExtension;
    CString m_strNewName;
    CStringArray m_companions;
};

class IFileDocumentPrompts {
public:
    virtual ~IFileDocumentPrompts() = default;
    // Runs the File Properties sheet on data; true on OK (data.comments then
    // holds what the user left).
    virtual bool EditFileProperties(CFilePropertiesData& data) = 0;
    // Runs the Rename dialog; true when the user pressed OK and dlg.OnOK
    // accepted the name.
    virtual bool RunRenameDialog(CRenameFileDlg& dlg) = 0;
};

namespace ui {
IFileDocumentPrompts& FileDocumentPrompts();
IFileDocumentPrompts* SetFileDocumentPrompts(IFileDocumentPrompts* impl);
}  // namespace ui

#pragma once
// CDocManager: the framework's document manager. It owns the document
// templates (in the order they were added, which is the order every file
// match visits them), opens a path with the template that matches it best,
// closes all documents, and runs the framework's file prompt for Save As.
//
// Generic open (OpenDocumentFile): every template is asked MatchDocType in
// order; a template that has the path open ends the search and its document
// is activated; otherwise the best answer wins (the first of equal ones) and
// that template opens the file. No template at all: message 61697.

#include <memory>
#include <vector>

#include "platform/core/types.h"

class CDocument;
class CDocTemplate;

// Flags of the common file dialogs, numbered as the framework's (callers
// combine them: 0x5200 is share-aware, file must exist, multiple selection).
enum : DWORD {
    OFN_READONLY = 0x00000001,
    OFN_OVERWRITEPROMPT = 0x00000002,
    OFN_HIDEREADONLY = 0x00000004,
    OFN_ALLOWMULTISELECT = 0x00000200,
    OFN_PATHMUSTEXIST = 0x00000800,
    OFN_FILEMUSTEXIST = 0x00001000,
    OFN_CREATEPROMPT = 0x00002000,
    OFN_SHAREAWARE = 0x00004000,
};

// Framework string ids the document code uses.
enum : UINT {
    AFX_IDS_OPENFILE = 61440,    // "Open"
    AFX_IDS_SAVEFILE = 61441,    // "Save As"
    AFX_IDS_ALLFILTER = 61442,   // "All Files (*.*)"
    AFX_IDS_UNTITLED = 61443,    // "Untitled"
};

// The filter entry of a template in the framework's form, "Name|*.ext|",
// or "" when its document string lacks a filter name or extension.
CString GetTemplateFilterEntry(const CDocTemplate& tmpl);

class CDocManager {
public:
    CDocManager();
    // Deletes the templates (close the documents first).
    virtual ~CDocManager();
    CDocManager(const CDocManager&) = delete;
    CDocManager& operator=(const CDocManager&) = delete;

    // Takes ownership of pTemplate.
    virtual void AddDocTemplate(CDocTemplate* pTemplate);
    const std::vector<CDocTemplate*>& GetTemplates() const { return m_templates; }
    // Every open document of every template, in template order.
    std::vector<CDocument*> GetDocuments() const;
    int GetOpenDocumentCount() const;

    // The framework's open of a path (see above); nullptr when none opened.
    virtual CDocument* OpenDocumentFile(const CString& path);
    // Shows an open document: activates its first view's frame.
    virtual void ActivateDocument(CDocument* pDoc);

    // The framework's file prompt for Save As and New: one file, the filter
    // of pTemplate (or of every template) and "All Files". fileName holds the
    // proposed name and, on TRUE, the chosen path.
    virtual BOOL DoPromptFileName(CString& fileName, UINT nIDSTitle, DWORD lFlags, BOOL bOpenFileDialog,
                                  CDocTemplate* pTemplate);

    // Closes every document of every template.
    virtual void CloseAllDocuments(BOOL bEndSession);
    virtual BOOL SaveAllModified();

    // The framework's New: a new untitled document of pTemplate, or of the
    // template SelectNewTemplate chooses when pTemplate is nullptr.
    virtual CDocument* OnFileNew(CDocTemplate* pTemplate = nullptr);

protected:
    // The first folder of DoPromptFileName ("" for the current one), and the
    // folder the user ended in after OK.
    virtual CString GetPromptInitialDir(CDocTemplate* pTemplate);
    virtual void OnPromptFolderChosen(CDocTemplate* pTemplate, const CString& folder);
    // The template of File New: the first whose document string has a
    // new-file name (the window layer may ask the user instead).
    virtual CDocTemplate* SelectNewTemplate();

    std::vector<CDocTemplate*> m_templates;
};

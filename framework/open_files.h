#pragma once
// CBibrexApp: the application object, its part without windows. Every file
// that the system opens by kind goes through it:
//
//   - the generic open (File Open, the recent lists, the command line,
//     dropped files, the documents of the last run): a document already open
//     is shown (given a window when it had none); a file of the previous
//     version is converted; otherwise the templates decide by the header;
//   - the opens by kind (OpenDatabase, OpenOutputStyle, OpenWorkform,
//     OpenJournalList, OpenListFile) give a document of a known class, with
//     or without a window, read-only or for writing (open flags,
//     file_document.h);
//   - the file prompts with their remembered folders ("Initial ... Path"
//     settings of "Directories");
//   - the commands it handles itself: Open, Delete, Import Text File,
//     Rebuild Database (once the records module gave it its converter),
//     Convert File (once a converter is installed); Options and Technical
//     Support stay disabled until the parts that do their work are there.
//
// The window layer derives its application from this class and adds the
// main frame, the start-up sequence around it and the message loop.

#include <cstdint>
#include <functional>

#include "platform/core/app_core.h"
#include "platform/core/doc_manager.h"
#include "resources/commands.h"

class CDocument;
class CDocTemplate;
class CFileDocTemplate;
class CMultiDocTemplate;
class CView;
class CWorkformDoc;
struct CRuntimeClass;

// Commands of the application object.
using cmd::ID_CONVERT_FILE;
using cmd::ID_FILE_DELETE;
using cmd::ID_IMPORT_TEXT_FILE;
using cmd::ID_OPTIONS;
using cmd::ID_REBUILD_DATABASE;
using cmd::ID_TECHNICAL_SUPPORT;

// The document classes of the six templates (null: that template is not
// registered, the rest keep their order).
struct CAppTemplateClasses {
    const CRuntimeClass* database = nullptr;     // resource 2, kind 0x8002, version 1030
    const CRuntimeClass* outputStyle = nullptr;  // resource 9, kind 0x8005, version 1025
    const CRuntimeClass* termList = nullptr;     // resource 11, kind 0x8006, version 769
    const CRuntimeClass* journalList = nullptr;  // resource 10, kind 0x8007, version 769
    const CRuntimeClass* workform = nullptr;     // resource 8, kind 0x8004, version 768
    const CRuntimeClass* importFile = nullptr;   // resource 6, a plain template
};

// The converters of files of older versions; the parts that convert fill
// them in. Each returns the converted document or nullptr.
struct CFileConverters {
    std::function<CDocument*(const CString& path, std::uint16_t kind, std::uint16_t version)> convertOldVersion;
    std::function<bool(const CString& path)> isLegacyDatabase;
    std::function<CDocument*(const CString& path)> convertLegacyDatabase;
    std::function<CDocument*(const CString& path)> convertOldPunctuation;
    // Text lists of the previous version (".lst" without the common
    // header): reached only through Convert File.
    std::function<bool(const CString& path)> isOldList;
    std::function<CDocument*(const CString& path)> convertOldList;
    // Rebuild Database on the chosen file (the command is enabled while it
    // is set).
    std::function<CDocument*(const CString& path)> rebuildDatabase;
};

// A path as the opens compare it: one leading double quote dropped and the
// text cut at the last one, made absolute and normal ("a/../b" is "b"), and
// a symbolic link replaced by what it names. Paths of any length.
CString NormalizeDocumentPath(const CString& path);

class CBibrexApp : public CWinApp {
    DECLARE_DYNAMIC(CBibrexApp)
    DECLARE_MESSAGE_MAP()

public:
    CBibrexApp();
    ~CBibrexApp() override;

    // ---- Start-up --------------------------------------------------------------
    // The document manager (CAppDocManager) and the File menu's recent list
    // of 4 entries.
    void InitDocManager();
    // The six templates in their order (database, output style, term list,
    // journal list, workform, import file).
    void RegisterDocTemplates(const CAppTemplateClasses& classes);
    // The search paths, the workform list (every workform file of the
    // workform search path, opened with flags 9 and held while it is
    // added), the sort folding table, "Application Pathname" and the four
    // recent-file lists.
    virtual void LoadStartupData();
    void LoadWorkforms();
    // Reopens the documents of the last run ("Restored Files") when "Reload
    // Last File" is on; TRUE when one opened.
    BOOL ReloadLastFiles();

    // ---- Opening ----------------------------------------------------------------
    // The generic open (see above); nullptr when nothing opened (reported).
    CDocument* OpenDocumentFile(const CString& path) override;
    // The open document of any template with this path, or nullptr.
    virtual CDocument* FindOpenDocument(const CString& path);
    // Through one template; lpszPath nullptr makes a new untitled document.
    virtual CDocument* OpenDocumentFileWithTemplate(const char* lpszPath, UINT nOpenFlags, CFileDocTemplate* pTemplate);
    virtual CDocument* OpenDatabase(const CString& path, UINT nOpenFlags);
    virtual CDocument* OpenOutputStyle(const CString& path, UINT nOpenFlags);
    virtual CWorkformDoc* OpenWorkform(const CString& path, UINT nOpenFlags);
    virtual CDocument* OpenJournalList(const CString& path, UINT nOpenFlags);
    // A journal or term list, by the file's header; neither: 61728.
    virtual CDocument* OpenListFile(const CString& path, UINT nOpenFlags);

    // ---- Prompts ----------------------------------------------------------------
    // One file of the template's kind; remembers its folder.
    virtual BOOL PromptForFileName(CString& path, const CString& defaultName, UINT nTitleId, DWORD dwFlags,
                                   BOOL bOpen, CDocTemplate* pTemplate);
    // Several files of any kind. nTitleId's text is "title\nOK text". The
    // read-only box starts as "Open Files Read-Only" and is stored back;
    // the folder of the chosen files is remembered.
    virtual BOOL PromptForFileNames(CStringArray& paths, const CString& defaultName, UINT nTitleId, DWORD dwFlags,
                                    BOOL bOpen);
    // The remembered folder of a template's kind, seeded on first use with
    // the second folder of the kind's search path (the user's folder of an
    // installed copy, file_locations.h) or its first; for no template the
    // user's database folder (GetUserFilesFolder). A folder below the user
    // data folder is made when it is missing.
    CString GetInitialDirectory(CDocTemplate* pTemplate);
    void SetInitialDirectory(CDocTemplate* pTemplate, const CString& folder);

    // ---- Other operations -------------------------------------------------------
    // Opens a text file for import into a database: the given file when it
    // exists, else one the user picks ("Open Import File").
    void ImportTextFile(const CString& textPath, const CString& databasePath);
    // Converts one file of the previous version: the first converter that
    // recognises it (old paged file, non-paged database, punctuation file,
    // text list) converts it and TRUE is returned when it gave a document.
    // None: message 5208 and FALSE.
    BOOL ConvertFile(const CString& path);
    // Asks 4131, then closes the file's document and deletes the file (and
    // a database's key file). A file in use is not deleted: the failure is
    // reported. TRUE when deleted.
    BOOL DeleteFileWithPrompt(const CString& path);
    // After a workform was saved: hint 0 to every database and record window.
    void UpdateWorkformWindows();
    // UpdateAllViews on every record document of every open database (none
    // until record documents exist).
    virtual void UpdateAllRecordDocuments(CView* pSender, long lHint, CObject* pHint);

    // ---- Commands ----------------------------------------------------------------
    void OnFileOpen();
    void OnFileDelete();
    void OnImportTextFile();
    // Rebuild Database: a database picked in an open dialog (title 61440,
    // flags 0x1004) is copied into a new one by the installed converter.
    void OnRebuildDatabase();
    void OnUpdateRebuildDatabase(CCmdUI* pCmdUI);
    void OnUpdateNotYetAvailable(CCmdUI* pCmdUI);
    // Convert File: the chosen files converted in order, stopping at the
    // first that gives no document. The dialog starts with the filter and
    // folder of the last time ("Initial Convert Type", "Initial Convert
    // Path" of "Directories").
    void OnConvertFile();
    void OnUpdateConvertFile(CCmdUI* pCmdUI);

    CFileDocTemplate* m_pDatabaseTemplate = nullptr;
    CFileDocTemplate* m_pOutputStyleTemplate = nullptr;
    CFileDocTemplate* m_pJournalListTemplate = nullptr;
    CFileDocTemplate* m_pTermListTemplate = nullptr;
    CFileDocTemplate* m_pWorkformTemplate = nullptr;
    CMultiDocTemplate* m_pImportFileTemplate = nullptr;

    CFileConverters m_converters;

private:
    // The converters the generic open and Convert File share, in their
    // order: a previous-version paged file, a non-paged database, a
    // punctuation file. recognised tells whether one of them took the file;
    // the result is its document (nullptr when declined or failed).
    CDocument* ConvertPreviousVersionFile(const CString& path, bool bReportErrors, bool& recognised);
};

// The application's document manager: it writes the documents open at exit
// into "Restored Files", starts the framework's Save As prompt in the
// remembered folder of the document's kind, and gives an already open
// document a window when the generic open reaches it.
class CAppDocManager : public CDocManager {
public:
    explicit CAppDocManager(CBibrexApp& app) : m_app(app) {}

    // "Restored Files" (10 entries) gets the path of every open document,
    // template by template, the last visited first; then all close.
    void CloseAllDocuments(BOOL bEndSession) override;
    void ActivateDocument(CDocument* pDoc) override;

protected:
    CString GetPromptInitialDir(CDocTemplate* pTemplate) override;
    void OnPromptFolderChosen(CDocTemplate* pTemplate, const CString& folder) override;

private:
    CBibrexApp& m_app;
};

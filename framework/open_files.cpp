/*
 * Carries the application's work with files: registering document templates, loading start-up
 * data, and opening, choosing, converting and deleting files. An open request has its path
 * normalised, is matched against the documents already open, is then offered to the conversion
 * hooks, and only after that reaches a template. The template pointers set at registration drive
 * both the typed open functions and the choice of remembered folder, so registration has to come
 * before either. Closing all documents stores their paths in the list from which the next start
 * can reopen them.
 */
#include "framework/open_files.h"

#include <filesystem>
#include <new>
#include <system_error>

#include "base/option_settings.h"
#include "base/path_parts.h"
#include "framework/document_ptr.h"
#include "framework/file_document.h"
#include "framework/file_document_template.h"
#include "framework/file_locations.h"
#include "framework/file_locations_dialog.h"
#include "framework/file_locations_recent.h"
#include "framework/old_version.h"
#include "framework/path_mapping.h"
#include "framework/workform_doc.h"
#include "platform/core/doc_template.h"
#include "platform/core/document.h"
#include "platform/core/file.h"
#include "platform/core/recent_file_list.h"
#include "platform/core/report.h"
#include "platform/core/string_resource.h"
#include "platform/core/utf8.h"
#include "storage/value/alternate_text.h"
#include "storage/file/paged_file_format.h"
#include "storage/value/text_utils.h"
#include "storage/db/workform.h"

IMPLEMENT_DYNAMIC(CBibrexApp, CWinApp)

BEGIN_MESSAGE_MAP(CBibrexApp, CWinApp)
    ON_COMMAND(ID_FILE_OPEN, &CBibrexApp::OnFileOpen)
    ON_COMMAND(ID_FILE_DELETE, &CBibrexApp::OnFileDelete)
    ON_COMMAND(ID_IMPORT_TEXT_FILE, &CBibrexApp::OnImportTextFile)
    ON_COMMAND(ID_REBUILD_DATABASE, &CBibrexApp::OnRebuildDatabase)
    ON_UPDATE_COMMAND_UI(ID_REBUILD_DATABASE, &CBibrexApp::OnUpdateRebuildDatabase)
    ON_COMMAND(ID_CONVERT_FILE, &CBibrexApp::OnConvertFile)
    ON_UPDATE_COMMAND_UI(ID_CONVERT_FILE, &CBibrexApp::OnUpdateConvertFile)
    ON_UPDATE_COMMAND_UI(ID_OPTIONS, &CBibrexApp::OnUpdateNotYetAvailable)
    ON_UPDATE_COMMAND_UI(ID_TECHNICAL_SUPPORT, &CBibrexApp::OnUpdateNotYetAvailable)
END_MESSAGE_MAP()

namespace {

constexpr UINT kDeletePromptMessage = 4131;
constexpr UINT kDeleteFileTitle = 5167;
constexpr UINT kOpenImportFileTitle = 5168;
constexpr UINT kUnknownFormatMessage = 5208;
constexpr UINT kConvertFileTitle = 5339;
// Multiple selection, hide read-only, ask before overwriting.
constexpr DWORD kConvertFileFlags = OFN_ALLOWMULTISELECT | OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT;  // 0x0206
constexpr const char* kConvertFileFilter =
    "Databases (*.dat)|*.dat|Output Styles (*.out;*.bnc)|*.out;*.bnc|Term/Journal Lists (*.lst)|*.lst|"
    "Workforms (*.frm)|*.frm|All Files (*.*)|*.*||";
constexpr DWORD kOpenFlags = OFN_SHAREAWARE | OFN_FILEMUSTEXIST | OFN_ALLOWMULTISELECT;  // 0x5200
constexpr DWORD kDeleteFlags = kOpenFlags | OFN_HIDEREADONLY;                            // 0x5204
// Begins with a semicolon because it is appended directly to the patterns collected from the
// templates.
constexpr const char* kOldFilePatterns = ";*.dat;*.out;*.bnc;*.lst;*.frm";

constexpr const char* kRestoredFilesSection = "Restored Files";
constexpr int kRestoredFilesCount = 10;

// Shared by the writer (CloseAllDocuments) and the reader (ReloadLastFiles), so that section,
// entry names and limit agree between one session and the next.
CRecentFileList MakeRestoredFilesList() {
    return CRecentFileList(0, kRestoredFilesSection, "file%d", kRestoredFilesCount, 30);
}

CString DocStringField(const CDocTemplate& tmpl, CDocTemplate::DocStringIndex index) {
    CString text;
    tmpl.GetDocString(text, index);
    return text;
}

// Fails with a sharing violation when another open (in this process or
// another) holds the file: a file in use is not deleted.
void RequireNotInUse(const CString& path) {
    CFile probe;
    CFileException error;
    if (!probe.Open(path, CFile::modeRead | CFile::shareExclusive, &error)) {
        // The error leaves with the path attached and is caught in DeleteFileWithPrompt, which
        // reports it and deletes nothing further.
        error.m_strFileName = path;
        throw error;
    }
    // The exclusive hold ends here, before the caller goes on to remove the file.
    probe.Close();
}

}  // namespace

// Gives one spelling per file, so that comparing paths can find a document already open. Quotes go
// first, then the path is made absolute, then "." and ".." are folded, then a link is followed.
// With the working folder /data, the text "sub/../x.bdt" in quotes becomes /data/x.bdt. Empty
// input, or quotes around nothing, gives an empty result.
CString NormalizeDocumentPath(const CString& path) {
    CString text = path;
    if (!text.empty() && text.front() == '"') text.erase(0, 1);
    // Cuts at the last quote, dropping the quote and whatever follows it. The leading one is
    // already gone, so an unquoted path passes through unchanged.
    const std::size_t quote = text.find_last_of('"');
    if (quote != CString::npos) text.resize(quote);
    if (text.empty()) return text;
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path full(text);
    if (!full.is_absolute()) {
        const fs::path cwd = fs::current_path(ec);
        // If the working folder cannot be read, the path stays relative; no exception is thrown.
        if (!ec) full = cwd / full;
    }
    full = full.lexically_normal();
    // Only a link in the last component starts the resolution; canonical then resolves the whole
    // path. A link whose target is missing makes canonical fail, and the path of the link itself
    // is kept.
    if (fs::is_symlink(full, ec)) {
        const fs::path target = fs::canonical(full, ec);
        if (!ec) full = target;
    }
    CString result = full.string();
    // A trailing slash is dropped, but the size test keeps the root folder "/" whole.
    if (result.size() > 1 && result.back() == '/') result.pop_back();
    return result;
}

// ---- Construction and start-up ---------------------------------------------------

CBibrexApp::CBibrexApp() = default;
CBibrexApp::~CBibrexApp() = default;

void CBibrexApp::InitDocManager() {
    SetDocManager(std::make_unique<CAppDocManager>(*this));
    LoadStdProfileSettings(4);
}

void CBibrexApp::RegisterDocTemplates(const CAppTemplateClasses& classes) {
    // Covers registration without a preceding InitDocManager; a manager that already exists is
    // kept, along with its templates.
    if (!m_pDocManager) SetDocManager(std::make_unique<CAppDocManager>(*this));
    auto add = [&](const CRuntimeClass* cls, UINT id, std::uint16_t kind, std::uint16_t version) -> CFileDocTemplate* {
        // A class that was not supplied registers nothing and leaves its template pointer null.
        // The open functions then return null for that type, as OpenDocumentFileWithTemplate tests
        // the pointer first.
        if (cls == nullptr) return nullptr;
        auto* tmpl = new CFileDocTemplate(id, cls, kind, version);
        AddDocTemplate(tmpl);
        return tmpl;
    };
    m_pDatabaseTemplate = add(classes.database, 2, pagedfile::kKindDatabaseData, pagedfile::kVersionDatabaseData);
    m_pOutputStyleTemplate = add(classes.outputStyle, 9, pagedfile::kKindOutputStyle, pagedfile::kVersionOutputStyle);
    m_pTermListTemplate = add(classes.termList, 11, pagedfile::kKindTermList, pagedfile::kVersionTermList);
    m_pJournalListTemplate =
        add(classes.journalList, 10, pagedfile::kKindJournalList, pagedfile::kVersionJournalList);
    m_pWorkformTemplate = add(classes.workform, 8, pagedfile::kKindWorkform, pagedfile::kVersionWorkform);
    if (classes.importFile != nullptr) {
        m_pImportFileTemplate = new CMultiDocTemplate(6, classes.importFile);
        AddDocTemplate(m_pImportFileTemplate);
    }
}

void CBibrexApp::LoadWorkforms() {
    CStringArray files;
    GetWorkformSearchPath().FindFiles(files);
    for (const CString& path : files) {
        // The holder closes the document again once its workform is listed;
        // a file that does not open has reported why.
        CDocumentPtr doc(OpenWorkform(path, kOpenNoWindow | kOpenReadOnly));
        if (auto* workform = doc.As<CWorkformDoc>()) AddWorkformFromDocument(GetWorkformList(), *workform);
    }
}

void CBibrexApp::LoadStartupData() {
    // Must come before LoadWorkforms, which looks for its files along the workform search path.
    InitFileSearchPaths();
    LoadWorkforms();
    InitSortFoldTable();
    std::error_code ec;
    // This link names the running executable. If it cannot be read, the pathname stored earlier
    // stays as it is.
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec)
        ui::Profile().WriteString(CString(profile::kApplicationOptions), CString(profile::kApplicationPathname),
                                  PathToProfileText(exe.string()));
    LoadRecentFileLists();
}

BOOL CBibrexApp::ReloadLastFiles() {
    if (g_ReloadLastFile.Get() == 0) return FALSE;
    CRecentFileList restored = MakeRestoredFilesList();
    restored.ReadList();
    BOOL any = FALSE;
    for (const CString& path : restored.GetEntries()) {
        // One file that fails to open does not stop the rest; the result is TRUE as soon as one of
        // them opened.
        if (OpenDocumentFile(path) != nullptr) any = TRUE;
    }
    return any;
}

// ---- Opening -----------------------------------------------------------------------

CDocument* CBibrexApp::FindOpenDocument(const CString& path) {
    if (!m_pDocManager) return nullptr;
    const CString full = NormalizeDocumentPath(path);
    for (CDocTemplate* tmpl : m_pDocManager->GetTemplates()) {
        CDocument* match = nullptr;
        // Only an exact yesAlreadyOpen counts. A template that merely could open the file is
        // passed over, and the search goes on to the next.
        if (tmpl->MatchDocType(full, match) == CDocTemplate::yesAlreadyOpen) return match;
    }
    return nullptr;
}

CDocument* CBibrexApp::OpenDocumentFile(const CString& path) {
    try {
        const CString full = NormalizeDocumentPath(path);
        // Looking for an open document comes before the conversion test, so a file already open is
        // brought forward and not converted again.
        if (CDocument* open = FindOpenDocument(full)) {
            m_pDocManager->ActivateDocument(open);
            return open;
        }
        // The probe stays quiet about a file it cannot open: the open below
        // reports it, once.
        bool recognised = false;
        CDocument* converted = ConvertPreviousVersionFile(full, false, recognised);
        // Tests recognised, not converted: a recognised file whose conversion gave null must not
        // go on to the ordinary open.
        if (recognised) return converted;
        return CWinApp::OpenDocumentFile(full);
    } catch (...) {
        ReportCurrentException();
        return nullptr;
    }
}

// Tries the installed converters in a fixed order and returns the result of the first that
// applies. The flag recognised says whether one applied; the returned document may be null even
// then. A converter that is not installed is skipped, and exceptions pass to the caller.
CDocument* CBibrexApp::ConvertPreviousVersionFile(const CString& path, bool bReportErrors, bool& recognised) {
    // Set in advance so that each early return below counts as recognised; only the fall-through
    // at the end takes it back.
    recognised = true;
    std::uint16_t kind = 0, version = 0;
    if (m_converters.convertOldVersion && IsOldVersionFile(path, kind, version, bReportErrors))
        return m_converters.convertOldVersion(path, kind, version);
    if (m_converters.isLegacyDatabase && m_converters.convertLegacyDatabase && m_converters.isLegacyDatabase(path))
        return m_converters.convertLegacyDatabase(path);
    // Goes by extension alone, and so comes last: a .bnc file whose header marks it as an output
    // style of version 1000 has already gone to convertOldVersion, if that is installed.
    if (m_converters.convertOldPunctuation && EqualNoCaseAscii(CPathParts(path).m_ext, ".bnc"))
        return m_converters.convertOldPunctuation(path);
    recognised = false;
    return nullptr;
}

CDocument* CBibrexApp::OpenDocumentFileWithTemplate(const char* lpszPath, UINT nOpenFlags,
                                                    CFileDocTemplate* pTemplate) {
    if (pTemplate == nullptr) return nullptr;
    // A null path is handed on as null, without normalising and without an entry in the recent
    // list.
    if (lpszPath == nullptr) return pTemplate->OpenDocumentFile(nullptr, nOpenFlags);
    CWaitCursor wait;
    const CString full = NormalizeDocumentPath(lpszPath);
    CDocument* doc = pTemplate->OpenDocumentFile(full.c_str(), nOpenFlags);
    // The path is taken from the document, not from the argument, and only after a successful open
    // with a window.
    if (doc != nullptr && (nOpenFlags & kOpenNoWindow) == 0) AddToRecentFileList(doc->GetPathName());
    return doc;
}

CDocument* CBibrexApp::OpenDatabase(const CString& path, UINT nOpenFlags) {
    return OpenDocumentFileWithTemplate(path.c_str(), nOpenFlags, m_pDatabaseTemplate);
}

CDocument* CBibrexApp::OpenOutputStyle(const CString& path, UINT nOpenFlags) {
    return OpenDocumentFileWithTemplate(path.c_str(), nOpenFlags, m_pOutputStyleTemplate);
}

CWorkformDoc* CBibrexApp::OpenWorkform(const CString& path, UINT nOpenFlags) {
    // Null means either that the open failed or that the template produced a document of another
    // class.
    return dynamic_cast<CWorkformDoc*>(OpenDocumentFileWithTemplate(path.c_str(), nOpenFlags, m_pWorkformTemplate));
}

CDocument* CBibrexApp::OpenJournalList(const CString& path, UINT nOpenFlags) {
    return OpenDocumentFileWithTemplate(path.c_str(), nOpenFlags, m_pJournalListTemplate);
}

// Opens a list file whose type the caller does not know. The journal list template is asked first,
// then the term list template, and the first sure match wins. A file already open is returned
// without being activated.
CDocument* CBibrexApp::OpenListFile(const CString& path, UINT nOpenFlags) {
    const CString full = NormalizeDocumentPath(path);
    for (CFileDocTemplate* tmpl : {m_pJournalListTemplate, m_pTermListTemplate}) {
        if (tmpl == nullptr) continue;
        CDocument* open = nullptr;
        // The match values rise with confidence, so this accepts a native match or an open
        // document and rejects the weaker "maybe" answers.
        if (tmpl->MatchDocType(full, open) >= CDocTemplate::yesAttemptNative) {
            if (open != nullptr) return open;
            return OpenDocumentFileWithTemplate(full.c_str(), nOpenFlags, tmpl);
        }
    }
    AfxMessageBox(FormatMessageId(AFX_IDP_FAILED_INVALID_FORMAT, FromUtf8(full)), MB_ICONEXCLAMATION,
                  AFX_IDP_FAILED_INVALID_FORMAT);
    return nullptr;
}

// ---- Prompts ------------------------------------------------------------------------

BOOL CBibrexApp::PromptForFileName(CString& path, const CString& defaultName, UINT nTitleId, DWORD dwFlags,
                                   BOOL bOpen, CDocTemplate* pTemplate) {
    CString filter;
    CString defExt;
    if (pTemplate != nullptr) {
        filter = GetTemplateFilterEntry(*pTemplate);
        const CString ext = DocStringField(*pTemplate, CDocTemplate::filterExt);
        // The dialog wants the extension without its dot: ".bdt" becomes "bdt". The size test
        // leaves the default empty when there is no more than a dot.
        if (!filter.empty() && ext.size() > 1) defExt = ext.substr(1);
    }
    filter += LoadStringResource(AFX_IDS_ALLFILTER) + "|*.*||";
    CFileDialog dlg(bOpen, defExt, defaultName, dwFlags, filter);
    dlg.m_strTitle = LoadStringResource(nTitleId);
    dlg.m_strInitialDir = GetInitialDirectory(pTemplate);
    dlg.m_nFilterIndex = 1;
    if (dlg.DoModal() != IDOK) return FALSE;
    path = dlg.GetPathName();
    // Reached only after OK, so a cancelled dialog leaves the remembered folder and the caller's
    // path unchanged.
    SetInitialDirectory(pTemplate, CPathParts(path).GetFolder());
    return TRUE;
}

BOOL CBibrexApp::PromptForFileNames(CStringArray& paths, const CString& defaultName, UINT nTitleId, DWORD dwFlags,
                                    BOOL bOpen) {
    // Presets the read-only box from the setting that is stored again after OK, so the choice
    // carries over to the next prompt.
    if (g_OpenFilesReadOnly.Get() != 0) dwFlags |= OFN_READONLY;

    const CString titleText = LoadStringResource(nTitleId);
    // The string resource may hold two texts, the title and the caption of the OK button, parted
    // by a newline. Without one, the whole string is the title and the caption stays empty.
    const std::size_t newline = titleText.find('\n');
    const CString title = titleText.substr(0, newline);
    const CString okText = newline == CString::npos ? CString() : titleText.substr(newline + 1);

    CString patterns;
    CString entries;
    if (m_pDocManager) {
        for (CDocTemplate* tmpl : m_pDocManager->GetTemplates()) {
            const CString entry = GetTemplateFilterEntry(*tmpl);
            if (entry.empty()) continue;
            // The separator goes before each pattern but the first: .bdt and .bos give
            // "*.bdt;*.bos", to which the old patterns are then joined in one combined filter.
            if (!patterns.empty()) patterns += ';';
            patterns += "*" + DocStringField(*tmpl, CDocTemplate::filterExt);
            entries += entry;
        }
    }
    const CString filter = CString("Any Bibrex File|") + patterns + kOldFilePatterns + "|" + entries +
                           LoadStringResource(AFX_IDS_ALLFILTER) + "|*.*||";

    CCustomFileDialog dlg(bOpen, {}, defaultName, dwFlags, filter);
    dlg.m_strTitle = title;
    dlg.m_strOkText = okText;
    dlg.m_strInitialDir = GetInitialDirectory(nullptr);
    if (dlg.DoModal() != IDOK) return FALSE;

    g_OpenFilesReadOnly.Set(dlg.GetReadOnlyPref() ? 1 : 0);
    // The folder of the chosen files (one file or several alike).
    SetInitialDirectory(nullptr, CPathParts(dlg.GetPathName()).GetFolder());
    paths.insert(paths.end(), dlg.GetPathNames().begin(), dlg.GetPathNames().end());
    return TRUE;
}

// Returns the folder in which a prompt starts. The template selects a setting, and for most types
// a search path too; a null or unmatched template keeps the application-wide setting. An empty
// setting is filled with a default and stored, so the default is worked out only until something
// is stored.
CString CBibrexApp::GetInitialDirectory(CDocTemplate* pTemplate) {
    CStringSetting* setting = &g_InitialApplicationPath;
    CFileSearchPath* search = nullptr;
    CString seed = GetUserFilesFolder("Database");
    if (pTemplate == nullptr) {
    } else if (pTemplate == m_pDatabaseTemplate) {
        setting = &g_InitialDatabasePath;
        search = &GetDatabaseSearchPath();
    } else if (pTemplate == m_pOutputStyleTemplate) {
        setting = &g_InitialOutputStylePath;
        search = &GetOutputStyleSearchPath();
    } else if (pTemplate == m_pJournalListTemplate || pTemplate == m_pTermListTemplate) {
        setting = &g_InitialListsPath;
        search = &GetListSearchPath();
    } else if (pTemplate == m_pWorkformTemplate) {
        setting = &g_InitialWorkformPath;
        search = &GetWorkformSearchPath();
    } else if (pTemplate == m_pImportFileTemplate) {
        setting = &g_InitialTextPath;
        seed = GetProgramFolder() + "Download";
    }
    if (setting->Get().empty()) {
        if (search != nullptr) {
            const CStringArray folders = search->GetFolders();
            // The second folder of the search path is preferred, then the first. With folders A, B
            // and C the seed is B, with A alone it is A, and with none it is empty.
            seed = folders.size() >= 2 ? folders[1] : folders.empty() ? CString() : folders[0];
        }
        setting->Set(PathToProfileText(seed));
    }
    const CString folder = ProfileTextToPath(setting->Get());
    // The user's own folders of an installed copy are made on first use.
    const CString userData = GetUserDataFolder();
    // Accepts folders below the user data folder and that folder itself written without its final
    // slash: for /u/data/ both /u/data/Styles and /u/data match. Folders elsewhere are not
    // created.
    if (folder.compare(0, userData.size(), userData) == 0 || folder + "/" == userData) EnsureFolder(folder);
    return folder;
}

void CBibrexApp::SetInitialDirectory(CDocTemplate* pTemplate, const CString& folder) {
    const CString text = PathToProfileText(folder);
    if (pTemplate != nullptr) {
        if (pTemplate == m_pDatabaseTemplate) g_InitialDatabasePath.Set(text);
        else if (pTemplate == m_pOutputStyleTemplate) g_InitialOutputStylePath.Set(text);
        else if (pTemplate == m_pJournalListTemplate || pTemplate == m_pTermListTemplate) g_InitialListsPath.Set(text);
        else if (pTemplate == m_pWorkformTemplate) g_InitialWorkformPath.Set(text);
        else if (pTemplate == m_pImportFileTemplate) g_InitialTextPath.Set(text);
    }
    // Written for every template as well as for none, so a prompt without a template starts in the
    // folder chosen last, whatever the type was.
    g_InitialApplicationPath.Set(text);
}

// ---- Other operations ------------------------------------------------------------------

void CBibrexApp::ImportTextFile(const CString& textPath, const CString& databasePath) {
    CString path = textPath;
    // A given path is used only if the file exists; otherwise the user is asked, and cancelling
    // returns before anything is written to the profile.
    if (path.empty() || !CFile::Exists(path)) {
        CFileDialog dlg(TRUE, "txt", {}, OFN_FILEMUSTEXIST | OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                        "Text Files (*.txt)|*.txt|All Files (*.*)|*.*||");
        dlg.m_strTitle = LoadStringResource(kOpenImportFileTitle);
        dlg.m_nFilterIndex = 1;
        if (dlg.DoModal() != IDOK) return;
        path = dlg.GetPathName();
    }
    const CString section(profile::kImportFile);
    // Both entries are written before the import document is opened, and also when no import
    // template is registered.
    ui::Profile().WriteString(section, "File", PathToProfileText(path));
    ui::Profile().WriteString(section, "Database", PathToProfileText(databasePath));
    if (m_pImportFileTemplate != nullptr) m_pImportFileTemplate->OpenDocumentFile(path.c_str(), TRUE);
}

BOOL CBibrexApp::DeleteFileWithPrompt(const CString& path) {
    if (AfxMessageBox(FormatMessageId(kDeletePromptMessage, FromUtf8(path)), MB_YESNO, kDeletePromptMessage) != IDYES)
        return FALSE;
    try {
        // An open document is closed first, because its own hold on the file would make the
        // exclusive probe below fail.
        if (CDocument* open = FindOpenDocument(path)) open->OnCloseDocument();
        const CString full = NormalizeDocumentPath(path);
        const CPathParts parts(full);
        CString companion;
        // A database is deleted together with its companion file: x.bdt with x.bdx, and x.dat with
        // x.key. Other types have none, and companion stays empty.
        if (EqualNoCaseAscii(parts.m_ext, ".bdt"))
            companion = FindCompanionFile(parts.m_drive + parts.m_dir, parts.m_name + ".bdx");
        else if (EqualNoCaseAscii(parts.m_ext, ".dat"))
            companion = FindCompanionFile(parts.m_drive + parts.m_dir, parts.m_name + ".key");
        // A document still held elsewhere keeps its file open: nothing is
        // deleted under it.
        RequireNotInUse(full);
        if (!companion.empty()) {
            // By now the main file has passed its probe, so both are known to be free before
            // either goes. The companion is removed first; if that fails, the main file is still
            // there.
            RequireNotInUse(companion);
            CFile::Remove(companion);
        }
        CFile::Remove(full);
        return TRUE;
    } catch (const CException& e) {
        ReportException(e);
    } catch (const std::bad_alloc&) {
        ReportException(CMemoryException());
    }
    return FALSE;
}

// Converts one file and returns TRUE only if a document came out. A recognised file that gave no
// document returns FALSE without the unknown-format message, which is kept for files that no
// converter claimed.
BOOL CBibrexApp::ConvertFile(const CString& path) {
    try {
        bool recognised = false;
        // Passes true, unlike OpenDocumentFile: no ordinary open follows here that would report a
        // file that cannot be read.
        CDocument* converted = ConvertPreviousVersionFile(path, true, recognised);
        // Old lists are tried only after the other converters have declined, and only when both
        // the test and the converter are installed.
        if (!recognised && m_converters.isOldList && m_converters.convertOldList && m_converters.isOldList(path)) {
            recognised = true;
            converted = m_converters.convertOldList(path);
        }
        if (recognised) return converted != nullptr ? TRUE : FALSE;
        AfxMessageBox(FormatMessageId(kUnknownFormatMessage, FromUtf8(path)), MB_OK | MB_ICONEXCLAMATION,
                      kUnknownFormatMessage);
    } catch (...) {
        ReportCurrentException();
    }
    return FALSE;
}

void CBibrexApp::UpdateWorkformWindows() {
    if (m_pDatabaseTemplate != nullptr) m_pDatabaseTemplate->UpdateAllDocuments(nullptr, 0, nullptr);
    UpdateAllRecordDocuments(nullptr, 0, nullptr);
}

void CBibrexApp::UpdateAllRecordDocuments(CView* pSender, long lHint, CObject* pHint) {
    (void)pSender;
    (void)lHint;
    (void)pHint;
}

// ---- Commands ----------------------------------------------------------------------------

void CBibrexApp::OnFileOpen() {
    CStringArray paths;
    if (!PromptForFileNames(paths, {}, AFX_IDS_OPENFILE, kOpenFlags, TRUE)) return;
    // OpenDocumentFile reports its own failures and returns null, so one bad file does not keep
    // the others from opening.
    for (const CString& path : paths) OpenDocumentFile(path);
}

void CBibrexApp::OnFileDelete() {
    CStringArray paths;
    if (!PromptForFileNames(paths, {}, kDeleteFileTitle, kDeleteFlags, TRUE)) return;
    // Each file has its own confirmation; answering No skips that file and goes on to the next.
    for (const CString& path : paths) DeleteFileWithPrompt(path);
}

void CBibrexApp::OnImportTextFile() {
    if (m_pImportFileTemplate != nullptr) m_pImportFileTemplate->OpenDocumentFile("", TRUE);
}

void CBibrexApp::OnUpdateNotYetAvailable(CCmdUI* pCmdUI) { pCmdUI->Enable(FALSE); }

void CBibrexApp::OnRebuildDatabase() {
    if (!m_converters.rebuildDatabase)
        return;
    CString path;
    if (!PromptForFileName(path, {}, AFX_IDS_OPENFILE, 0x1004, TRUE, m_pDatabaseTemplate))
        return;
    try {
        m_converters.rebuildDatabase(path);
    } catch (...) {
        ReportCurrentException();
    }
}

void CBibrexApp::OnConvertFile() {
    // The two settings live only while the command runs: each is read when
    // the command starts and written when it changed.
    CIntSetting initialType("Directories", "Initial Convert Type", 1);
    CStringSetting initialPath("Directories", "Initial Convert Path", "");
    CFileDialog dlg(TRUE, {}, {}, kConvertFileFlags, kConvertFileFilter);
    dlg.m_strTitle = LoadStringResource(kConvertFileTitle);
    dlg.m_nFilterIndex = initialType.Get();
    dlg.m_strInitialDir = ProfileTextToPath(initialPath.Get());
    if (dlg.DoModal() != IDOK) return;
    // The filter index and the folder are remembered once the dialog is confirmed, even if the
    // conversions below fail.
    initialType.Set(dlg.m_nFilterIndex);
    // Where the dialog ended: the folder of the chosen files.
    initialPath.Set(PathToProfileText(CPathParts(dlg.GetPathName()).GetFolder()));
    const CStringArray paths = dlg.GetPathNames();
    for (const CString& path : paths) {
        // The first file that fails ends the batch, while files already converted stay converted.
        // OnFileOpen, by contrast, carries on.
        if (!ConvertFile(path)) break;
    }
}

void CBibrexApp::OnUpdateConvertFile(CCmdUI* pCmdUI) {
    // One installed converter is enough to enable the command; the hooks that only recognise a
    // file do not count.
    const bool any = m_converters.convertOldVersion || m_converters.convertLegacyDatabase ||
                     m_converters.convertOldPunctuation || m_converters.convertOldList;
    pCmdUI->Enable(any ? TRUE : FALSE);
}

void CBibrexApp::OnUpdateRebuildDatabase(CCmdUI* pCmdUI) { pCmdUI->Enable(m_converters.rebuildDatabase ? TRUE : FALSE); }

// ---- CAppDocManager ----------------------------------------------------------------------

void CAppDocManager::CloseAllDocuments(BOOL bEndSession) {
    CRecentFileList restored = MakeRestoredFilesList();
    for (CDocTemplate* tmpl : m_templates) {
        for (CDocument* doc : tmpl->GetDocuments()) {
            // Documents never saved have no path to reopen and are left out. ReadList is not
            // called on this list, so it holds only documents open now.
            if (!doc->GetPathName().empty()) restored.Add(doc->GetPathName());
        }
    }
    // Has to precede the base call, which closes the documents the list is made from.
    restored.WriteList();
    CDocManager::CloseAllDocuments(bEndSession);
}

void CAppDocManager::ActivateDocument(CDocument* pDoc) {
    if (pDoc == nullptr) return;
    if (!pDoc->HasViews()) {
        // Open without a window (held by references): the user asked to see
        // it, so it gets one.
        if (auto* tmpl = dynamic_cast<CFileDocTemplate*>(pDoc->GetDocTemplate())) {
            tmpl->CreateAndShowFrame(pDoc);
            return;
        }
    }
    // Reached by documents that have a view, and by those without one whose template is not a
    // CFileDocTemplate.
    CDocManager::ActivateDocument(pDoc);
}

// This and OnPromptFolderChosen lead the manager's prompts to the same remembered folders that the
// application's own prompts use.
CString CAppDocManager::GetPromptInitialDir(CDocTemplate* pTemplate) { return m_app.GetInitialDirectory(pTemplate); }

void CAppDocManager::OnPromptFolderChosen(CDocTemplate* pTemplate, const CString& folder) {
    m_app.SetInitialDirectory(pTemplate, folder);
}

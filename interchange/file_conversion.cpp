/*
 * Turns old files into new ones, entered through the callbacks that InstallFileConverters puts
 * into the application. Paged files go by their kind through a small table of openers and
 * templates into one shared routine, while text lists are imported into a list document. Both ways
 * confirm first, then ask for a name until it differs from the old file, and touch the disk only
 * after that. The result is an open document, or nullptr when there is none to show.
 */
#include "interchange/file_conversion.h"

#include <functional>
#include <new>

#include "base/path_parts.h"
#include "formatting/output_style_doc.h"
#include "framework/document_ptr.h"
#include "framework/file_document.h"
#include "framework/file_document_template.h"
#include "framework/file_locations_dialog.h"
#include "framework/open_files.h"
#include "framework/path_mapping.h"
#include "framework/workform_doc.h"
#include "interchange/list_doc.h"
#include "interchange/punctuation_file.h"
#include "platform/core/doc_manager.h"
#include "platform/core/file.h"
#include "platform/core/report.h"
#include "platform/core/string_resource.h"
#include "platform/core/utf8.h"
#include "records/database_conversion.h"
#include "storage/db/database_copy.h"
#include "storage/db/workform.h"
#include "storage/file/paged_file_format.h"
#include "storage/value/text_utils.h"

namespace {

// Save dialog of the new file: hide read-only, ask before overwriting, the
// folder must exist.
constexpr DWORD kNewNameFlags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST;  // 0x0806
// The Open/Create dialog: hide read-only, offer to create a missing file,
// share-aware, no read-only return.
constexpr DWORD kNoReadOnlyReturn = 0x00008000;
constexpr DWORD kListNameFlags = OFN_HIDEREADONLY | OFN_CREATEPROMPT | OFN_SHAREAWARE | kNoReadOnlyReturn;
constexpr const char* kListFilter = "Journal/Term Lists (*.bjl)|*.bjl|All Files (*.*)|*.*||";

// Gives nullptr when there is no application object or it is of another class, so callers test the
// result before use.
CBibrexApp* App() { return dynamic_cast<CBibrexApp*>(AfxGetApp()); }

// Not owned: whoever installs a prompt keeps it alive until another is set. Null selects the
// cancelling default.
IListTypePrompt* g_listTypePrompt = nullptr;

class CancellingListTypePrompt : public IListTypePrompt {
public:
    CDocTemplate* ChooseListType(const std::vector<CListTypeEntry>&) override { return nullptr; }
};

// TRUE when both names lead to one file: the same path once made absolute
// and a link followed, or the same device and inode.
bool NamesSameFile(const CString& a, const CString& b) {
    return NormalizeDocumentPath(a) == NormalizeDocumentPath(b) || IsSameFile(a, b);
}

void RefuseOldFileAsNewName(const CString& newPath) {
    AfxMessageBox(FormatMessageId(kMsgNewNameIsOldFile, FromUtf8(newPath)), MB_OK | MB_ICONEXCLAMATION,
                  kMsgNewNameIsOldFile);
}

// Asks through prompt until the name is not the old file itself; false on
// Cancel.
bool AskNewName(const CString& oldPath, CString& newPath, const std::function<bool(CString&)>& prompt) {
    // The loop ends only by Cancel or by a name that passes. A refused name stays in newPath and
    // is handed to prompt again, so after a false return newPath may still hold it and must not be
    // used.
    for (;;) {
        if (!prompt(newPath)) return false;
        if (!NamesSameFile(newPath, oldPath)) return true;
        RefuseOldFileAsNewName(newPath);
    }
}

// Removes a temporary file unless it was handed on.
class CTempBeside {
public:
    // The temporary is made in the target's own folder, since a rename in one step needs both
    // names on one volume. For a target "new.bos" the name starts with ".new.bos.".
    explicit CTempBeside(const CString& target) {
        const CPathParts parts(target);
        m_path = CFile::MakeTempFileIn(parts.m_drive + parts.m_dir, "." + parts.m_name + parts.m_ext + ".", 0666);
    }
    ~CTempBeside() {
        // An empty path means MoveTo has handed the file on, so nothing is left to remove.
        if (m_path.empty()) return;
        // An exception leaving a destructor would end the program, so a failed removal is
        // swallowed.
        try {
            CFile::Remove(m_path);
        } catch (...) {
        }
    }
    // A copy would hold the same path, and the first of the two destroyed would remove the file
    // under the other.
    CTempBeside(const CTempBeside&) = delete;
    CTempBeside& operator=(const CTempBeside&) = delete;
    const CString& Path() const { return m_path; }
    // Renames the temporary onto target in one step (replacing a file the
    // user agreed to replace).
    void MoveTo(const CString& target) {
        // The path is cleared only after the rename has returned. If Replace throws, m_path still
        // names the temporary and the destructor removes it.
        CFile::Replace(m_path, target);
        m_path.clear();
    }

private:
    CString m_path;
};

// What ConvertPagedFile needs to know of a kind. The flag workform selects the save that keeps the
// number.
struct CPagedKind {
    const char* newExt;
    CFileDocTemplate* tmpl;
    std::function<CDocument*(const CString& path, UINT flags)> open;
    bool workform;
};

// Fills out and returns true for a kind the shared routine can convert, and leaves out untouched
// otherwise. The openers hold app by reference, so out must not outlive it.
bool KindOf(CBibrexApp& app, std::uint16_t kind, CPagedKind& out) {
    switch (kind) {
    case pagedfile::kKindOutputStyle:
        out = {".bos", app.m_pOutputStyleTemplate,
               [&app](const CString& p, UINT f) { return app.OpenOutputStyle(p, f); }, false};
        return true;
    case pagedfile::kKindWorkform:
        out = {".bwf", app.m_pWorkformTemplate,
               [&app](const CString& p, UINT f) -> CDocument* { return app.OpenWorkform(p, f); }, true};
        return true;
    case pagedfile::kKindTermList:
        // Opened as a journal list when the journal list template takes it.
        out = {".bjl", app.m_pTermListTemplate,
               [&app](const CString& p, UINT f) { return app.OpenListFile(p, f); }, false};
        return true;
    case pagedfile::kKindJournalList:
        out = {".bjl", app.m_pJournalListTemplate,
               [&app](const CString& p, UINT f) { return app.OpenJournalList(p, f); }, false};
        return true;
    default:
        return false;
    }
}

CDocument* ConvertPagedFile(CBibrexApp& app, const CString& path, const CPagedKind& kind) {
    if (!ConfirmConversion(path, kMsgConvertFile)) return nullptr;
    CString newPath;
    // An old "thesis.frm" is offered as "thesis.bwf": the title without its extension, plus the
    // extension of the kind.
    const CString defaultName = GetPathTitle(path) + kind.newExt;
    if (!AskNewName(path, newPath, [&](CString& chosen) {
            return app.PromptForFileName(chosen, defaultName, AFX_IDS_SAVEFILE, kNewNameFlags, FALSE, kind.tmpl) !=
                   FALSE;
        }))
        return nullptr;

    // The old file is read only: whatever its document class does on
    // opening, the file stays as it is.
    CDocumentPtr old(kind.open(path, kOpenNoWindow | kOpenReadOnly));
    auto* oldDoc = old.As<CFileBasedDocument>();
    // Nothing has been written yet, so giving up here leaves no file behind.
    if (oldDoc == nullptr) return nullptr;

    CTempBeside temp(newPath);
    // A workform keeps its number: the base's save, not the workform's
    // Save As, which would renumber it.
    const BOOL saved = kind.workform ? oldDoc->CFileBasedDocument::OnSaveDocument(temp.Path())
                                     : oldDoc->OnSaveDocument(temp.Path());
    // The old document is let go before the new file takes its place; oldDoc must not be used past
    // this line.
    old.Reset();
    // On a failed save the destructor of temp removes the partial file, and a file already at
    // newPath is not touched.
    if (!saved) return nullptr;
    temp.MoveTo(newPath);

    // Opened only after the rename, so the document carries its final name rather than the
    // temporary one.
    CDocument* converted = kind.open(newPath, kOpenForWriting);
    // A null converted fails this cast too, so a file that was written but could not be opened
    // skips the update and gives nullptr.
    if (auto* workform = dynamic_cast<CWorkformDoc*>(converted)) {
        GetWorkformList().UpdateFromDefinition(workform->ToDefinition());
        app.UpdateWorkformWindows();
    }
    return converted;
}

}  // namespace

BOOL HasExtension(const CString& path, const char* ext) {
    return EqualNoCaseAscii(CPathParts(path).m_ext, ext) ? TRUE : FALSE;
}

CString GetPathTitle(const CString& path) { return CPathParts(path).m_name; }

BOOL ConfirmConversion(const CString& path, UINT nMessageId) {
    return AfxMessageBox(FormatMessageId(nMessageId, FromUtf8(path)), MB_YESNO | MB_ICONQUESTION) == IDYES ? TRUE
                                                                                                           : FALSE;
}

BOOL IsOldListFile(const CString& path) { return HasExtension(path, ".lst"); }

CDocument* ConvertOldVersionFile(const CString& path, std::uint16_t kind, std::uint16_t version) {
    // The database kind leaves first, because its converter needs neither the application object
    // nor a CPagedKind, and KindOf would reject it.
    if (kind == pagedfile::kKindDatabaseData) return ConvertOldVersionDatabase(path, kind, version);
    CBibrexApp* app = App();
    CPagedKind paged;
    if (app == nullptr || !KindOf(*app, kind, paged)) return nullptr;
    return ConvertPagedFile(*app, path, paged);
}

BOOL PromptForListFileName(const CString& initialFolder, const CString& initialName, CString& path) {
    CFileDialog dlg(TRUE, "bjl", initialName, kListNameFlags, kListFilter);
    dlg.m_strTitle = LoadStringResource(kOpenCreateFileTitle);
    dlg.m_strInitialDir = initialFolder;
    dlg.m_nFilterIndex = 1;
    // On Cancel path keeps the value it came with.
    if (dlg.DoModal() != IDOK) return FALSE;
    path = dlg.GetPathName();
    return TRUE;
}

std::vector<CListTypeEntry> ListTypeEntries(const std::vector<CDocTemplate*>& templates) {
    std::vector<CListTypeEntry> entries;
    for (CDocTemplate* tmpl : templates) {
        if (tmpl == nullptr) continue;
        CString name;
        tmpl->GetDocString(name, CDocTemplate::fileNewName);
        if (!name.empty()) entries.push_back({name, tmpl});
    }
    return entries;
}

namespace ui {
IListTypePrompt& ListTypePrompt() {
    // Static, because a reference to it is returned and must stay valid after the call.
    static CancellingListTypePrompt cancelling;
    return g_listTypePrompt != nullptr ? *g_listTypePrompt : cancelling;
}
// Passing nullptr brings the cancelling default back. The pointer returned lets a caller restore
// the earlier prompt later.
IListTypePrompt* SetListTypePrompt(IListTypePrompt* impl) { return std::exchange(g_listTypePrompt, impl); }
}  // namespace ui

CDocTemplate* ChooseListTemplate(const std::vector<CDocTemplate*>& templates) {
    const std::vector<CListTypeEntry> entries = ListTypeEntries(templates);
    if (entries.empty()) return nullptr;
    if (entries.size() == 1) return entries.front().pTemplate;
    return ui::ListTypePrompt().ChooseListType(entries);
}

CDocument* ConvertOldListFile(const CString& path) {
    try {
        CBibrexApp* app = App();
        if (app == nullptr || !ConfirmConversion(path, kMsgConvertFile)) return nullptr;
        const CString folder = app->GetInitialDirectory(app->m_pJournalListTemplate);
        const CString name = GetPathTitle(path) + ".bjl";
        CString listPath;
        if (!AskNewName(path, listPath,
                        [&](CString& chosen) { return PromptForListFileName(folder, name, chosen) != FALSE; }))
            return nullptr;

        CDocumentPtr list;
        // Taken before the list is opened, because opening with kOpenCreateIfMissing can make the
        // file and the answer would then be lost. The cleanup below rests on it.
        const bool created = !CFile::Exists(listPath);
        if (!created) {
            // An existing file already has its list type, so the user is asked for one only in the
            // other branch.
            list = CDocumentPtr(app->OpenListFile(listPath, kOpenForWriting));
        } else {
            auto* picked = dynamic_cast<CFileDocTemplate*>(
                ChooseListTemplate({app->m_pJournalListTemplate, app->m_pTermListTemplate}));
            if (picked == nullptr) return nullptr;
            list = CDocumentPtr(
                app->OpenDocumentFileWithTemplate(listPath.c_str(), kOpenCreateIfMissing | kOpenForWriting, picked));
        }
        auto* listDoc = list.As<CGenericListDoc>();
        if (listDoc == nullptr) return nullptr;
        // The test of created protects a list that was there before: a failed import does not
        // delete it.
        if (!listDoc->ImportTextFile(path) && created) {
            // Nothing of a conversion that did not finish stays behind: the
            // list it made goes again.
            listDoc->OnCloseDocument();
            list.Reset();
            if (CFile::Exists(listPath)) CFile::Remove(listPath);
            return nullptr;
        }
        return listDoc;
    } catch (...) {
        // Exceptions are reported here and end in nullptr, whereas those of ConvertOldVersionFile
        // pass on to its caller.
        ReportCurrentException();
    }
    return nullptr;
}

void InstallFileConverters(CBibrexApp& app) {
    // The callbacks capture nothing. The converters look the application up when they run, so no
    // reference to app is kept in them.
    app.m_converters.convertOldVersion = [](const CString& path, std::uint16_t kind, std::uint16_t version) {
        return ConvertOldVersionFile(path, kind, version);
    };
    app.m_converters.isOldList = [](const CString& path) { return IsOldListFile(path) != FALSE; };
    app.m_converters.convertOldList = [](const CString& path) { return ConvertOldListFile(path); };
    app.m_converters.convertOldPunctuation = [](const CString& path) -> CDocument* {
        return ConvertOldPunctuationFile(path);
    };
}

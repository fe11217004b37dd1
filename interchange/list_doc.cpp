/*
 * Connects a list file to the commands that import and export it as text, and to callers that read
 * its entries by cursor. Import passes each line from the reader through the virtual
 * ParseImportLine, which the two concrete classes supply, into AddEntry, and calls Commit once at
 * the end. Export walks the tree in key order and gathers formatted lines into blocks for the
 * file. Both report their own failures, so the command handlers ignore the result.
 */
#include "interchange/list_doc.h"

#include "framework/file_locations_dialog.h"
#include "framework/file_locations_recent.h"
#include "framework/progress.h"
#include "platform/core/file.h"
#include "platform/core/report.h"
#include "platform/core/string_resource.h"
#include "platform/core/ui_services.h"
#include "storage/file/paged_file_format.h"

IMPLEMENT_DYNAMIC(CGenericListDoc, CBDocument)
IMPLEMENT_DYNCREATE(CTermListDoc, CGenericListDoc)
IMPLEMENT_DYNCREATE(CJournalListDoc, CGenericListDoc)

BEGIN_MESSAGE_MAP(CGenericListDoc, CBDocument)
    ON_COMMAND(ID_LIST_IMPORT_TEXT_FILE, &CGenericListDoc::OnImportTextFile)
    ON_UPDATE_COMMAND_UI(ID_LIST_IMPORT_TEXT_FILE, &CGenericListDoc::OnUpdateImportTextFile)
    ON_COMMAND(ID_LIST_EXPORT, &CGenericListDoc::OnExportList)
END_MESSAGE_MAP()

namespace {

constexpr UINT kTranslateDosPrompt = 5177;
constexpr UINT kImportCaption = 5170;
constexpr UINT kExportCaption = 5156;
constexpr UINT kTermHeadings = 5294;
constexpr UINT kJournalHeadings = 5175;

constexpr const char* kImportFilter = "Text Files (*.txt, *.lst)|*.txt;*.lst|All Files (*.*)|*.*||";
constexpr const char* kExportFilter = "Text Files (*.txt, *.lst)|*.txt;*.lst||";

// Export lines are gathered and written in blocks of about this size.
constexpr std::size_t kExportBlock = 64 * 1024;

}  // namespace

CGenericListDoc::CGenericListDoc(WORD kind) : m_file(kind) {}

CGenericListDoc::~CGenericListDoc() = default;

// Passes on plain text only; ReadListText is the one that hands out the styled string.
BOOL CGenericListDoc::ReadListEntry(const BTreeCursor& cursor, std::array<CString, 3>& texts) {
    CListEntry entry;
    if (!m_file.GetTree().ReadObject(entry, cursor)) return FALSE;
    for (std::size_t i = 0; i < texts.size(); ++i) texts[i] = entry.m_texts[i].GetText();
    return TRUE;
}

BOOL CGenericListDoc::ReadListText(const BTreeCursor& cursor, int index, CStyledString& text) {
    if (index < 0 || index >= CListEntry::kTextCount) return FALSE;
    CListEntry entry;
    if (!m_file.GetTree().ReadObject(entry, cursor)) return FALSE;
    text = entry.m_texts[static_cast<std::size_t>(index)];
    return TRUE;
}

BOOL CGenericListDoc::ImportTextFile(const CString& path) {
    const int answer = AfxMessageBox(kTranslateDosPrompt, MB_YESNOCANCEL | MB_ICONQUESTION);
    if (answer == IDCANCEL) return FALSE;
    const bool translate = answer == IDYES;

    BOOL whole = FALSE;
    // Entries added before a failure stay: the list is committed either way.
    const auto finish = [&] {
        // finish also runs inside the catch handler below, so an exception from Commit is handled
        // here; if it escaped, the views would not be updated nor the first failure reported.
        // whole is captured by reference, which lets a failed commit turn the result to FALSE.
        try {
            if (m_file.IsOpen() && m_file.IsWritable()) m_file.Commit();
        } catch (const CException& e) {
            whole = FALSE;
            ReportException(e);
        }
        UpdateAllViews(nullptr);
    };
    try {
        CFile text;
        CFileException error;
        if (!text.Open(path, CFile::modeRead | CFile::shareDenyWrite, &error)) {
            error.m_strFileName = path;
            // Caught by the handler at the end of this function, so a file that cannot be opened
            // takes the same finish and report path as a failure while reading.
            throw error;
        }
        // The range is the file's length in bytes because the loop steps by the reader's position;
        // the number of lines is not known beforehand.
        CProgressDlg progress(0, static_cast<std::int64_t>(text.GetLength()), kImportCaption);
        CListLineReader reader(text);
        CString line;
        CListEntry entry;
        whole = TRUE;
        while (reader.ReadLine(line)) {
            if (!progress.Step(reader.GetPosition())) {
                whole = FALSE;
                break;
            }
            if (line.size() < 2) continue;
            // entry is reused from line to line, so each ParseImportLine must leave nothing of the
            // previous line in it.
            ParseImportLine(line.data(), static_cast<int>(line.size()), entry);
            if (translate)
                for (CStyledString& t : entry.m_texts) TranslateDosText(t);
            if (!m_file.AddEntry(entry)) {
                whole = FALSE;
                break;
            }
        }
    } catch (const CException& e) {
        whole = FALSE;
        finish();
        ReportException(e);
        return FALSE;
    }
    finish();
    return whole;
}

BOOL CGenericListDoc::ExportList(const CString& path) {
    // Reset before opening, so a failed open does not leave the count of an earlier export.
    m_nExported = 0;
    CFile out;
    CFileException error;
    if (!out.Open(path, CFile::modeCreate | CFile::modeWrite | CFile::shareExclusive, &error)) {
        error.m_strFileName = path;
        ReportSaveLoadException(path, &error, TRUE, AFX_IDP_FAILED_TO_SAVE_DOC);
        return FALSE;
    }
    try {
        BTStringKeyStore& tree = m_file.GetTree();
        CProgressDlg progress(0, m_file.GetEntryCount(), kExportCaption);
        CString block;
        const auto flush = [&] {
            out.Write(block.data(), static_cast<UINT>(block.size()));
            block.clear();
        };
        BOOL whole = TRUE;
        BTreeCursor cursor(&tree);
        CListEntry entry;
        for (BOOL more = cursor.First(); more; more = cursor.NextKey()) {
            if (!tree.ReadObject(entry, cursor)) continue;
            block += FormatExportLine(entry);
            ++m_nExported;
            // The size is tested after a whole line is added, so a block can pass 65536 bytes but
            // never ends in the middle of a line.
            if (block.size() >= kExportBlock) flush();
            // The entry just counted is already in block when Stop is seen; the flush after the
            // loop writes it, which keeps the file and m_nExported in agreement.
            if (!progress.Step(m_nExported)) {
                whole = FALSE;
                break;
            }
        }
        flush();
        // Closed inside the try so that an error on closing is reported as a failed save and not
        // left to the destructor.
        out.Close();
        return whole;
    } catch (const CFileException& e) {
        out.Abort();
        ReportSaveLoadException(path, &e, TRUE, AFX_IDP_FAILED_TO_SAVE_DOC);
    } catch (const CException& e) {
        out.Abort();
        ReportException(e);
    }
    return FALSE;
}

void CGenericListDoc::OnImportTextFile() {
    if (!m_file.IsOpen() || !m_file.IsWritable()) return;
    CFileDialog dlg(TRUE, "txt", {}, OFN_FILEMUSTEXIST | OFN_HIDEREADONLY, kImportFilter);
    if (dlg.DoModal() != IDOK) return;
    ImportTextFile(dlg.GetPathName());
}

void CGenericListDoc::OnUpdateImportTextFile(CCmdUI* pCmdUI) {
    pCmdUI->Enable(m_file.IsOpen() && m_file.IsWritable() ? TRUE : FALSE);
}

void CGenericListDoc::OnExportList() {
    // The overwrite prompt belongs here because ExportList replaces an existing file without
    // asking.
    CFileDialog dlg(FALSE, {}, {}, OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY, kExportFilter);
    if (dlg.DoModal() != IDOK) return;
    ExportList(dlg.GetPathName());
}

// ---- the two kinds -------------------------------------------------------------

CTermListDoc::CTermListDoc() : CGenericListDoc(pagedfile::kKindTermList) {}

CString CTermListDoc::GetColumnHeadings() const { return LoadStringResource(kTermHeadings); }

// The line is passed on with its length, so it need not be zero-terminated.
void CTermListDoc::ParseImportLine(const char* line, int length, CListEntry& entry) {
    ParseTermImportLine(std::string_view(line, static_cast<std::size_t>(length)), entry);
}

CJournalListDoc::CJournalListDoc() : CGenericListDoc(pagedfile::kKindJournalList) {}

CString CJournalListDoc::GetColumnHeadings() const { return LoadStringResource(kJournalHeadings); }

void CJournalListDoc::ParseImportLine(const char* line, int length, CListEntry& entry) {
    ParseJournalImportLine(std::string_view(line, static_cast<std::size_t>(length)), entry);
}

void CJournalListDoc::SetPathName(const CString& path, BOOL bAddToMRU) {
    // The base call comes first, so a path it throws on does not reach the recent list.
    CGenericListDoc::SetPathName(path, bAddToMRU);
    if (bAddToMRU) GetRecentJournalLists().Add(path);
}
